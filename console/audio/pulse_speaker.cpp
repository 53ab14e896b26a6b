// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/pulse_speaker.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/audio/sound_environment.hpp"
#include "console/audio/sound_scheduler.hpp"

namespace noughts {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int sampleRateHz = 48000;
// The latency asked of the server for the stream: what a sound that follows silence waits
// before it is heard. It does not bound how much the stream holds: a phrase's tones are written
// as they come, however far ahead, and wait their turn in the server.
constexpr pa_usec_t targetLatencyUs = 20000;
// PipeWire's pulse server makes a quarter of the stream's target the latency of its node, and
// runs the sink's whole graph in blocks of the least latency that its nodes ask for. From
// 20 ms that gives blocks of 5.3 ms, each a deadline for the server's second process, and with
// every core busy some were missed: a block of silence in a sweep, counted as errors of the
// stream's node. Blocks of 10.7 ms (512 frames) broke 2 sweeps of 32 in the same load,
// against 13 of 32, and add 6 ms to the sound's lag. PulseAudio mixes in a thread of its own and
// renders its null sink ahead by its latency, so there the larger target would only move the sound
// towards the screen event.
constexpr std::uint32_t pipeWireBlockFrames = 512;
constexpr std::uint32_t pipeWireTargetFrames = 4 * pipeWireBlockFrames;
// How long the stream stays open after the last sound and the last call for it. Half a second
// is far longer than any gap inside a phrase and shorter than anyone takes over a move.
constexpr std::chrono::milliseconds quietSpell{500};
// How long the stream stays open after Prepare: a key was typed, and the sound that follows it
// (the computer's answer after Enter) may come seconds later, from a player who has typed a
// square's digit and weighs it. A stream opened with the sound itself is heard some 20 ms later
// than one already open.
constexpr std::chrono::milliseconds preparedSpell{3000};
// A sound that waited for the stream and was over by more than this when the stream became
// ready is dropped rather than played late.
constexpr PitDuration staleAfter{pitFrequencyHz / 10};
// Sound that the server still holds this long after it should have been heard was held up.
constexpr PitDuration heldUpAfter{pitFrequencyHz / 10};
// While the server is away, sounds that wait try it again at this pace.
constexpr std::chrono::milliseconds retryInterval{100};
// How long the tail of a phrase waits at least for a tone that would follow.
constexpr PitDuration finishGrace{pitFrequencyHz * 2 / 1000};
// A command due this soon is written now: the timer would wake for it no earlier.
constexpr PitDuration dueMargin{pitFrequencyHz * 2 / 1000};
// The least that is handed to the server at once, but for the end of a phrase: a server that
// is given a short first tone alone (the computer's 5 ms one) may play it in a block of its
// own, padded with silence, before the tone that follows reaches it. The console hands that
// tone over at once; a part held back waits no longer than `holdLimit` for it.
constexpr std::size_t minimumWriteSamples = 480;  // 10 ms
constexpr std::chrono::milliseconds holdLimit{1};
// Silence that begins each new stream (20 ms).
constexpr std::size_t primingSamples = 960;
// Silence written after the end of each phrase: a block of PipeWire's graph at its usual
// sizes and more (21 ms).
constexpr std::size_t paddingSamples = 1024;

// Each block is written as the next part of the stream. The stream's clock is taken to run
// with the platform clock from the moment a phrase begins, 10 ms behind it: a phrase starts
// with that much silence. The screen event a sound belongs to reaches the terminal or the
// window a moment after the console has handed the sound over, so a sound without that lead
// came a few milliseconds before its screen; and the server holds that much more than the
// sound that waits in it, which PipeWire's pulse server needs: it plays a stream only while it
// holds a whole block of its graph, and leaves a gap in the sound otherwise. The tones after
// the first are written while the sound before them still waits in the server.
//
// The sample across the end of a phrase waits for a tone that would share it, but no longer
// than the server allows: a server reads its streams ahead of what is heard, by the latency
// of its sink, and a sample written after it has read up to there would be heard on its own,
// after a gap. So the tail is due well before the phrase's end on the platform clock: after
// the console has handed over the tone that follows, which it does while the tone before
// still has its whole length to sound. PulseAudio was seen to have read a stream up to about
// 10 ms ahead of the end of its sound on the platform clock; with the tail due 12 ms before
// that end, this thread waking 5 ms late on a busy machine left the last, partly covered
// sample to be heard on its own 2 ms after the rest. 22 ms before the end leaves this thread
// 12 ms, and the console still 15 ms after the start of a game tone to hand over one that
// follows.
constexpr SoundScheduler::Timing streamTiming{
    .leadTime = PitDuration{pitFrequencyHz * 10 / 1000},
    .minimumLead = PitDuration{0},
    .joinGap = PitDuration{pitFrequencyHz * 20 / 1000},
    .finishDelay = PitDuration{-pitFrequencyHz * 22 / 1000},
};

}  // namespace

struct PulseSpeakerState {
    // resting: connected, the stream ended after a quiet spell until a sound or Prepare opens
    // it again; away: the server went after the stream had worked, until a sound finds it
    // back; failed: for good, when the first connection found no server.
    enum class Link { connecting, ready, resting, away, failed };

    struct Command {
        enum class Kind { tone, alert };
        Kind kind = Kind::tone;
        Tone tone{};
        PitDuration at{0};  // the alert's start
    };

    explicit PulseSpeakerState(SteadyClock::time_point clockEpoch) : epoch(clockEpoch) {}

    PitDuration Now() const { return FromNanoseconds(SteadyClock::now() - epoch); }
    static std::int64_t FrameAt(PitDuration instant) {
        return instant.count() * sampleRateHz / pitFrequencyHz;
    }

    const SteadyClock::time_point epoch;

    // Everything below is guarded by the mainloop's lock: the game thread takes it for each
    // call, and libpulse's thread holds it while it runs the callbacks.
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* timer = nullptr;
    Link link = Link::connecting;
    bool everReady = false;
    bool onPipeWire = false;
    SteadyClock::time_point lastTry{};
    int connectionAttempts = 0;
    // When a sound or Prepare last asked for the stream.
    SteadyClock::time_point lastBusy{};
    // When Prepare was last called.
    SteadyClock::time_point lastPrepared{};
    // Where the sound written so far ends, on the platform clock, and when the last tone was
    // written.
    PitDuration soundEnd{0};
    PitDuration lastToneAt{0};
    // The frame that follows the last block written.
    std::int64_t nextFrame = 0;
    std::vector<Command> pending;
    SoundScheduler scheduler{sampleRateHz, streamTiming};
    // Samples rendered but not yet handed to the server, and since when they wait.
    std::vector<std::int16_t> unsent;
    std::optional<SteadyClock::time_point> heldSince;
    // Sound has been written since the last silence after a phrase.
    bool unpadded = false;

    // For the waits of the tests, which must not take the mainloop's lock.
    std::mutex seamMutex;
    std::condition_variable seamChanged;
    int readyRateHz = 0;
    bool gaveUp = false;
    bool quiet = false;
    int streamsMade = 0;
    bool serverGone = false;
};

namespace {

using State = PulseSpeakerState;
using Link = State::Link;
using Command = State::Command;

bool Stale(const Command& command, PitDuration now) {
    const PitDuration end =
        command.kind == Command::Kind::tone ? command.tone.End() : command.at + alertLength;
    return end + staleAfter < now;
}

// Drops the waiting commands that would come absurdly late.
void DropStale(State& state) {
    const PitDuration now = state.Now();
    std::erase_if(state.pending, [now](const Command& c) { return Stale(c, now); });
}

// libpulse's thread holds the mainloop's lock while it runs the callbacks, and the game thread
// takes it for each call; but the library is not built with ThreadSanitizer, which sees neither
// that lock nor the library's own hand-overs between threads. Under the sanitizer the lock is
// marked, on an address of this speaker's own, where it is taken and given back, so that every
// access of the state is checked against the lock as it really is.
#if defined(__SANITIZE_THREAD__)
#define NOUGHTS_MARK_LOOP_LOCK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NOUGHTS_MARK_LOOP_LOCK 1
#endif
#endif

#ifdef NOUGHTS_MARK_LOOP_LOCK
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
void LockTaken(State& state) {
    __tsan_acquire(&state.loop);
}
void LockGiven(State& state) {
    __tsan_release(&state.loop);
}
#else
void LockTaken(State& /*state*/) {}
void LockGiven(State& /*state*/) {}
#endif

// A callback's run, with the lock that libpulse's thread holds for it.
class InLoop {
public:
    explicit InLoop(State& state) : state_(state) { LockTaken(state_); }
    ~InLoop() { LockGiven(state_); }
    InLoop(const InLoop&) = delete;
    InLoop& operator=(const InLoop&) = delete;

private:
    State& state_;
};

void ContextChanged(pa_context* context, void* userdata);
void StreamChanged(pa_stream* stream, void* userdata);
void Rearm(State& state);
void Tick(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* userdata);

void Release(pa_operation* operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

// Drops the sound not yet heard on this side; the next tone starts afresh.
void ForgetSound(State& state) {
    state.scheduler.Stop();
    state.unsent.clear();
    state.heldSince.reset();
    state.unpadded = false;
}

void DropStream(State& state) {
    if (state.stream != nullptr) {
        pa_stream_set_state_callback(state.stream, nullptr, nullptr);
        pa_stream_disconnect(state.stream);
        pa_stream_unref(state.stream);
        state.stream = nullptr;
    }
}

void DropContext(State& state) {
    DropStream(state);
    if (state.context != nullptr) {
        pa_context_set_state_callback(state.context, nullptr, nullptr);
        pa_context_disconnect(state.context);
        pa_context_unref(state.context);
        state.context = nullptr;
    }
}

// The server has gone, or never answered. The objects stay until the next connection replaces
// them: libpulse is in the middle of telling of their end.
void LinkLost(State& state) {
    if (state.link == Link::failed || state.link == Link::away) {
        return;
    }
    ForgetSound(state);
    if (!state.everReady) {
        state.link = Link::failed;
        state.pending.clear();
        const std::lock_guard seam(state.seamMutex);
        state.gaveUp = true;
        state.seamChanged.notify_all();
        return;
    }
    state.link = Link::away;
    {
        const std::lock_guard seam(state.seamMutex);
        state.serverGone = true;
        state.seamChanged.notify_all();
    }
    Rearm(state);
}

void Connect(State& state) {
    DropContext(state);
    state.lastTry = SteadyClock::now();
    ++state.connectionAttempts;
    state.link = Link::connecting;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(state.loop);
    state.context = pa_context_new(api, "noughts");
    if (state.context == nullptr) {
        LinkLost(state);
        return;
    }
    if (state.timer == nullptr) {
        // The event belongs to the mainloop and outlives this context; the context only
        // tells it which clock to count on.
        state.timer = pa_context_rttime_new(state.context, PA_USEC_INVALID, Tick, &state);
    }
    pa_context_set_state_callback(state.context, ContextChanged, &state);
    if (pa_context_connect(state.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        LinkLost(state);
    }
}

void NoteQuiet(State& state, bool quiet) {
    const std::lock_guard seam(state.seamMutex);
    state.quiet = quiet;
    state.seamChanged.notify_all();
}

void Flush(State& state) {
    state.heldSince.reset();
    if (state.unsent.empty() || state.stream == nullptr) {
        state.unsent.clear();
        return;
    }
    pa_stream_write(state.stream, state.unsent.data(), state.unsent.size() * sizeof(std::int16_t),
                    nullptr, 0, PA_SEEK_RELATIVE);
    state.unsent.clear();
}

void Write(State& state, const SoundScheduler::Block& block) {
    if (state.stream == nullptr) {
        return;
    }
    if (!block.samples.empty()) {
        // A phrase that begins after silence starts with the lead that the scheduler placed it
        // behind.
        const std::int64_t lead = std::clamp<std::int64_t>(block.startFrame - state.nextFrame, 0,
                                                           State::FrameAt(streamTiming.leadTime));
        state.unsent.insert(state.unsent.end(), static_cast<std::size_t>(lead), std::int16_t{0});
        state.nextFrame = block.startFrame + static_cast<std::int64_t>(block.samples.size());
    }
    state.unsent.insert(state.unsent.end(), block.samples.begin(), block.samples.end());
    state.unpadded = state.unpadded || !block.samples.empty();
    const bool phraseWritten = !state.scheduler.FinishDue();
    if (phraseWritten && state.unpadded) {
        // The sound is written to its end. A server that plays its streams in whole blocks of
        // its graph (PipeWire's pulse server) keeps a last part shorter than a block until more
        // comes, which would be heard with the next phrase: silence after the sound carries
        // it out.
        state.unsent.insert(state.unsent.end(), paddingSamples, std::int16_t{0});
        state.unpadded = false;
    }
    if (phraseWritten || state.unsent.size() >= minimumWriteSamples) {
        Flush(state);
    } else if (!state.unsent.empty() && !state.heldSince) {
        state.heldSince = SteadyClock::now();
    }
    const std::int64_t endFrame =
        block.startFrame + static_cast<std::int64_t>(block.samples.size());
    state.soundEnd =
        std::max(state.soundEnd, PitDuration{endFrame * pitFrequencyHz / sampleRateHz});
    state.lastBusy = SteadyClock::now();
}

void Apply(State& state, const Command& command) {
    const PitDuration now = state.Now();
    const std::int64_t frame = State::FrameAt(now);
    if (!state.scheduler.FinishDue() && state.unsent.empty() &&
        state.soundEnd + heldUpAfter < now) {
        // A new phrase, long after the sound written before should have been heard: what the
        // server still holds of it was held up (the server stalled) and is dropped, so that it
        // never sounds in this one's place.
        Release(pa_stream_flush(state.stream, nullptr, nullptr));
    }
    if (command.kind == Command::Kind::tone) {
        state.lastToneAt = now;
        Write(state, state.scheduler.Queue(command.tone, frame));
    } else {
        Write(state, state.scheduler.Alert(now, frame));
    }
}

// When a command is to be written: a tone at its start, but at once when it follows sound
// that is written already, so that it joins that sound as the synthesiser places it. A tone
// may come early: the console hands each tone over as soon as the sound before it is queued,
// and the sound before may not have been heard (it was queued while the server was away).
PitDuration DueAt(const Command& command) {
    return command.kind == Command::Kind::tone ? command.tone.start : command.at;
}

// Writes the waiting commands that are due, in order, while the stream is ready.
void ApplyDue(State& state) {
    if (state.link != Link::ready) {
        return;
    }
    const PitDuration now = state.Now();
    // Each tone written moves the end of the written sound, so that a phrase that waited for
    // the stream is written whole, as one handed over to a ready stream is.
    const auto written = [&] { return std::max(now, state.soundEnd) + dueMargin; };
    std::size_t applied = 0;
    while (applied < state.pending.size() && DueAt(state.pending[applied]) <= written()) {
        Apply(state, state.pending[applied]);
        ++applied;
    }
    state.pending.erase(state.pending.begin(),
                        state.pending.begin() + static_cast<std::ptrdiff_t>(applied));
}

// Connects again when the last try lies far enough back; otherwise the timer tries later.
void Retry(State& state) {
    if (SteadyClock::now() >= state.lastTry + retryInterval) {
        Connect(state);
    } else {
        Rearm(state);
    }
}

void StreamReady(State& state) {
    state.link = Link::ready;
    state.lastBusy = SteadyClock::now();
    if (!state.everReady) {
        // The game's first keys, and the sound that follows them, come soon after start.
        state.lastPrepared = state.lastBusy;
    }
    state.everReady = true;
    ForgetSound(state);
    const PitDuration now = state.Now();
    state.soundEnd = now;
    // A server sets its sink's pace to a new stream as it starts to play it, and the first
    // samples of the stream were heard cut off from those after them (on PulseAudio and on
    // PipeWire's pulse server alike): the stream starts with silence instead.
    state.unsent.assign(primingSamples, std::int16_t{0});
    Flush(state);
    DropStale(state);
    ApplyDue(state);
    {
        const std::lock_guard seam(state.seamMutex);
        state.readyRateHz = sampleRateHz;
        state.serverGone = false;
        ++state.streamsMade;
        state.seamChanged.notify_all();
    }
    Rearm(state);
}

void OpenStream(State& state) {
    const pa_sample_spec format{PA_SAMPLE_S16NE, sampleRateHz, 1};
    state.stream = pa_stream_new(state.context, "Speaker", &format, nullptr);
    if (state.stream == nullptr) {
        LinkLost(state);
        return;
    }
    pa_stream_set_state_callback(state.stream, StreamChanged, &state);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength =
        state.onPipeWire ? static_cast<std::uint32_t>(pipeWireTargetFrames * pa_frame_size(&format))
                         : static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatencyUs, &format));
    // Playback starts with the first sample written, also after the stream has run dry
    // between phrases.
    attributes.prebuf = static_cast<std::uint32_t>(pa_frame_size(&format));
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(state.stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr) < 0) {
        LinkLost(state);
    }
}

// The server has said what it is; the stream's request depends on it.
void ServerKnown(pa_context* context, const pa_server_info* info, void* userdata) {
    State& state = *static_cast<State*>(userdata);
    const InLoop held(state);
    if (context != state.context || state.link != Link::connecting) {
        return;
    }
    state.onPipeWire = info != nullptr && info->server_name != nullptr &&
                       std::strstr(info->server_name, "PipeWire") != nullptr;
    OpenStream(state);
}

// The server has answered what was asked after the stream's end, and so has ended it.
void StreamEnded(pa_context* context, const pa_server_info* /*info*/, void* userdata) {
    State& state = *static_cast<State*>(userdata);
    const InLoop held(state);
    if (context == state.context && state.link == Link::resting) {
        NoteQuiet(state, true);
    }
}

// Ends the stream after a quiet spell. Even corked, a stream kept PulseAudio's sink waking at
// the pace of the stream's latency (about 13,000 wake-ups a minute against 2,400 with no
// client, where no module suspends an idle sink); with no stream the server rests as if the
// game were not there. The context stays, so that a new stream takes one round trip.
void EndStream(State& state) {
    DropStream(state);
    ForgetSound(state);
    state.link = Link::resting;
    // The server handles a client's requests in order: once it answers this one, the stream
    // is gone from it.
    if (pa_operation* asked = pa_context_get_server_info(state.context, StreamEnded, &state)) {
        Release(asked);
    } else {
        LinkLost(state);
    }
}

// Opens the stream again after a quiet spell.
void Reopen(State& state) {
    state.link = Link::connecting;
    NoteQuiet(state, false);
    OpenStream(state);
}

void ContextChanged(pa_context* context, void* userdata) {
    State& state = *static_cast<State*>(userdata);
    const InLoop held(state);
    if (context != state.context) {
        return;
    }
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (pa_operation* asked = pa_context_get_server_info(context, ServerKnown, &state)) {
                Release(asked);
            } else {
                LinkLost(state);
            }
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            LinkLost(state);
            break;
        default:
            break;
    }
}

void StreamChanged(pa_stream* stream, void* userdata) {
    State& state = *static_cast<State*>(userdata);
    const InLoop held(state);
    if (stream != state.stream) {
        return;
    }
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            StreamReady(state);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            LinkLost(state);
            break;
        default:
            break;
    }
}

// When the tail of the phrase is to be written: by the stream's clock, which runs from where
// the written sound began, not by the tones' times. The two part when tones come early (the
// console hands a tone over as soon as the sound before it is queued, and a sound queued
// while the server was away was never heard) or late (after waiting for the stream).
// Never sooner than `finishGrace` after the last tone came: the console hands the tone that
// follows a short one (the computer's first) over at once.
std::optional<PitDuration> FinishDue(const State& state) {
    if (!state.scheduler.FinishDue()) {
        return std::nullopt;
    }
    return std::max(state.soundEnd + streamTiming.finishDelay, state.lastToneAt + finishGrace);
}

// When the stream is to end: a quiet spell after the sound and the last call for it, and a
// longer one after Prepare, while nothing waits to be written.
std::optional<SteadyClock::time_point> EndDue(const State& state) {
    if (state.link != Link::ready || state.scheduler.FinishDue() || !state.pending.empty()) {
        return std::nullopt;
    }
    const auto soundOver = state.epoch + ToNanosecondsCeil(state.soundEnd);
    return std::max(std::max(soundOver, state.lastBusy) + quietSpell,
                    state.lastPrepared + preparedSpell);
}

// The timer's next work: the tail of a phrase, a try while the server is away and sounds
// wait, or the stream's end after a quiet spell.
std::optional<SteadyClock::time_point> NextWork(const State& state) {
    std::optional<SteadyClock::time_point> next;
    const auto earliest = [&next](SteadyClock::time_point at) {
        next = next ? std::min(*next, at) : at;
    };
    if (state.heldSince) {
        earliest(*state.heldSince + holdLimit);
    }
    if (const auto due = FinishDue(state)) {
        earliest(state.epoch + ToNanosecondsCeil(*due));
    }
    if (state.link == Link::away && !state.pending.empty()) {
        earliest(state.lastTry + retryInterval);
    }
    if (state.link == Link::ready && !state.pending.empty()) {
        earliest(state.epoch + ToNanosecondsCeil(DueAt(state.pending.front()) - dueMargin));
    }
    if (const auto endAt = EndDue(state)) {
        earliest(*endAt);
    }
    return next;
}

void Rearm(State& state) {
    if (state.timer == nullptr || state.context == nullptr) {
        return;
    }
    const std::optional<SteadyClock::time_point> next = NextWork(state);
    if (!next) {
        pa_context_rttime_restart(state.context, state.timer, PA_USEC_INVALID);
        return;
    }
    const auto ahead = std::chrono::ceil<std::chrono::microseconds>(*next - SteadyClock::now());
    pa_context_rttime_restart(
        state.context, state.timer,
        pa_rtclock_now() + static_cast<pa_usec_t>(std::max<std::int64_t>(ahead.count(), 0)));
}

void Tick(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const struct timeval* /*when*/,
          void* userdata) {
    State& state = *static_cast<State*>(userdata);
    const InLoop held(state);
    const PitDuration now = state.Now();
    if (state.heldSince && SteadyClock::now() >= *state.heldSince + holdLimit) {
        Flush(state);
    }
    if (const auto due = FinishDue(state); due && *due <= now) {
        Write(state, state.scheduler.Finish(State::FrameAt(now)));
    }
    ApplyDue(state);
    if (state.link == Link::away) {
        DropStale(state);
        if (!state.pending.empty()) {
            Retry(state);
        }
    }
    if (const auto endAt = EndDue(state); endAt && SteadyClock::now() >= *endAt) {
        EndStream(state);
    }
    Rearm(state);
}

}  // namespace

bool PulseSpeaker::ServerAvailable() {
    if (EnvironmentSetting("PULSE_SERVER")) {
        return true;
    }
    const std::optional<std::string> folder = EnvironmentSetting("XDG_RUNTIME_DIR");
    return folder && SocketAt(*folder + "/pulse/native");
}

PulseSpeaker::PulseSpeaker(SteadyClock::time_point epoch)
    : state_(std::make_unique<PulseSpeakerState>(epoch)) {
    State& state = *state_;
    state.loop = pa_threaded_mainloop_new();
    if (state.loop == nullptr) {
        LinkLost(state);
        return;
    }
    pa_threaded_mainloop_set_name(state.loop, "noughts-pulse");
    Connect(state);
    // What was set up here is handed to the thread that starts.
    LockGiven(state);
    if (pa_threaded_mainloop_start(state.loop) < 0) {
        DropContext(state);
        state.link = Link::connecting;
        LinkLost(state);
    }
}

PulseSpeaker::~PulseSpeaker() {
    State& state = *state_;
    if (state.loop == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(state.loop);
    LockTaken(state);
    DropContext(state);
    if (state.timer != nullptr) {
        pa_threaded_mainloop_get_api(state.loop)->time_free(state.timer);
        state.timer = nullptr;
    }
    LockGiven(state);
    pa_threaded_mainloop_unlock(state.loop);
    // The thread only waits in poll: it ends at once.
    pa_threaded_mainloop_stop(state.loop);
    // Whatever the thread did last is done once it has ended.
    LockTaken(state);
    pa_threaded_mainloop_free(state.loop);
}

namespace {

// Runs `work` on the state under the mainloop's lock, unless there is no mainloop.
template <typename Work>
auto Locked(State& state, Work work) {
    if (state.loop == nullptr) {
        return decltype(work())();
    }
    pa_threaded_mainloop_lock(state.loop);
    LockTaken(state);
    auto result = work();
    LockGiven(state);
    pa_threaded_mainloop_unlock(state.loop);
    return result;
}

void Ask(State& state, const Command& command) {
    switch (state.link) {
        case Link::failed:
            return;
        case Link::ready:
            state.pending.push_back(command);
            ApplyDue(state);
            Rearm(state);
            return;
        case Link::connecting:
        case Link::resting:
        case Link::away:
            DropStale(state);
            state.pending.push_back(command);
            if (state.link == Link::away) {
                Retry(state);
            } else if (state.link == Link::resting) {
                Reopen(state);
            }
            return;
    }
}

}  // namespace

void PulseSpeaker::QueueTone(const Tone& tone) {
    Locked(*state_, [&] {
        Ask(*state_, Command{Command::Kind::tone, tone, PitDuration{0}});
        return 0;
    });
}

void PulseSpeaker::Stop() {
    Locked(*state_, [&] {
        State& state = *state_;
        state.pending.clear();
        ForgetSound(state);
        if (state.link == Link::ready) {
            Release(pa_stream_flush(state.stream, nullptr, nullptr));
        }
        state.soundEnd = state.Now();
        Rearm(state);
        return 0;
    });
}

bool PulseSpeaker::Alert() {
    return Locked(*state_, [&] {
        State& state = *state_;
        if (state.link == Link::failed || !state.everReady) {
            return false;
        }
        if (state.link == Link::away) {
            // The caller sounds it another way; the alert only asks for the next try.
            Retry(state);
            return false;
        }
        Ask(state, Command{Command::Kind::alert, Tone{}, state.Now()});
        return true;
    });
}

void PulseSpeaker::Prepare() {
    Locked(*state_, [&] {
        State& state = *state_;
        state.lastBusy = SteadyClock::now();
        state.lastPrepared = state.lastBusy;
        if (state.link == Link::away) {
            Retry(state);
        } else if (state.link == Link::resting) {
            Reopen(state);
        } else if (state.link == Link::ready) {
            Rearm(state);
        }
        return 0;
    });
}

int PulseSpeaker::WaitForStream(std::chrono::milliseconds timeout) {
    State& state = *state_;
    std::unique_lock lock(state.seamMutex);
    state.seamChanged.wait_for(lock, timeout,
                               [&state] { return state.readyRateHz != 0 || state.gaveUp; });
    return state.gaveUp ? 0 : state.readyRateHz;
}

bool PulseSpeaker::WaitForQuiet(std::chrono::milliseconds timeout) {
    State& state = *state_;
    std::unique_lock lock(state.seamMutex);
    return state.seamChanged.wait_for(lock, timeout, [&state] { return state.quiet; });
}

int PulseSpeaker::PrebufferFrames() {
    return Locked(*state_, [&] {
        State& state = *state_;
        const pa_buffer_attr* attributes =
            state.link == Link::ready ? pa_stream_get_buffer_attr(state.stream) : nullptr;
        return attributes != nullptr ? static_cast<int>(attributes->prebuf / sizeof(std::int16_t))
                                     : 0;
    });
}

int PulseSpeaker::ConnectionAttempts() {
    return Locked(*state_, [&] { return state_->connectionAttempts; });
}

PitDuration PulseSpeaker::WrittenUntil() {
    return Locked(*state_, [&] { return state_->soundEnd; });
}

bool PulseSpeaker::WaitForServerGone(std::chrono::milliseconds timeout) {
    State& state = *state_;
    std::unique_lock lock(state.seamMutex);
    return state.seamChanged.wait_for(lock, timeout, [&state] { return state.serverGone; });
}

bool PulseSpeaker::WaitForStreamsMade(int count, std::chrono::milliseconds timeout) {
    State& state = *state_;
    std::unique_lock lock(state.seamMutex);
    return state.seamChanged.wait_for(lock, timeout,
                                      [&state, count] { return state.streamsMade >= count; });
}

}  // namespace noughts
