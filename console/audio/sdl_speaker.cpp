// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sdl_speaker.hpp"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/audio/sound_environment.hpp"
#include "console/audio/tone_synth.hpp"
#include "console/sdl/sdl_subsystem.hpp"

namespace noughts {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int wantedSampleRateHz = 48000;
constexpr Uint16 wantedBufferSamples = 512;  // about 10.7 ms at 48000 Hz
// SDL's native PipeWire driver asks the graph for blocks of the buffer's size, and the callback
// must fill each block in time, on a thread of the game's: with every core busy, blocks of 512
// samples went missing in a third of the sweeps, blocks of 1024 in none of 16, for 10 ms more
// lag.
constexpr Uint16 pipeWireBufferSamples = 1024;
// How long the device stays open after the last sound. SDL's audio thread runs for every
// buffer while the device is open, silent or not, so an open device costs about as much as
// a polling loop at 94 Hz. Half a second is far longer than any gap inside the game's
// phrases (their tones follow each other back to back, the alert lasts a quarter second) and
// than the gaps of keys refused in a row, so a phrase never waits for the device twice; yet
// the device is closed before anyone sits waiting for a key. Waiting longer would not save
// openings either: a player takes longer than that over a move.
constexpr std::chrono::milliseconds quietSpell{500};
// A sound that waited for the device and was over by more than this when the device became
// ready is dropped rather than played late.
constexpr PitDuration staleAfter{pitFrequencyHz / 10};
// An open device whose output has not asked for samples for this long has lost its sound
// server: SDL's PipeWire driver simply stops calling back when the server goes. Twenty
// buffers' time, so that a machine busy for a moment is not taken for it.
constexpr std::chrono::milliseconds stallLimit{200};
// While the sound server is away, sounds that wait try it again at this pace. A try starts
// SDL's audio anew, a few milliseconds of the device thread, so trying more often would cost
// for nothing; a server that is back is heard at most this much late.
constexpr std::chrono::milliseconds retryInterval{100};

}  // namespace

struct SdlSpeakerState {
    // closed: after a quiet spell, until something is queued; away: the sound server went
    // after the device had worked, until a sound finds it back; failed: for good, when the
    // first open found no device.
    enum class Device { opening, open, closing, closed, away, failed };

    struct Command {
        enum class Kind { tone, stop, alert, wake };  // wake: only opens the device
        Kind kind = Kind::tone;
        Tone tone{};
        PitDuration alertAt{0};
        // Queued to a device that turned out lost: it has waited for the loss to be found
        // as well as for the next opening, and sounds however late that makes it.
        bool waitedForLoss = false;
    };

    SdlSpeakerState(SteadyClock::time_point clockEpoch, std::function<void()> closingHook)
        : epoch(clockEpoch), whileClosing(std::move(closingHook)) {}

    PitDuration Now() const { return FromNanoseconds(SteadyClock::now() - epoch); }

    const SteadyClock::time_point epoch;
    const std::function<void()> whileClosing;

    // Guarded by `mutex`, which is never held across a call into SDL; the audio callback
    // holds it only to take the pending commands.
    std::mutex mutex;
    std::condition_variable changed;
    Device device = Device::opening;
    bool everOpened = false;
    bool quit = false;      // the speaker is gone; the device thread closes all and ends
    bool parked = false;    // the device thread waits with the device closed, in no SDL call
    bool finished = false;  // the device thread has closed all and is about to end
    int openings = 0;
    int sampleRateHz = 0;
    // SDL has found the device gone (its PulseAudio driver does when the connection to the
    // server breaks), and goes on calling back without a listener.
    bool lost = false;
    // When a command was last queued or the callback last found something to sound.
    SteadyClock::time_point lastBusy{};
    // When the callback last took the lock.
    SteadyClock::time_point lastRendered{};
    std::vector<Command> pending;

    // Used by the device thread while the device is closed, and by the audio callback alone
    // while it runs; the hand-over goes through `mutex` when the device thread publishes
    // `device` as open.
    std::optional<ToneSynth> synth;
    SDL_AudioDeviceID deviceId = 0;
    std::vector<Command> taken;
    std::vector<std::int16_t> block;
};

namespace {

using Device = SdlSpeakerState::Device;
using Command = SdlSpeakerState::Command;

// True for a sound whose end lies more than `staleAfter` before `now`. Only commands that
// waited for the device can be that late: the console hands tones over before they end.
bool Stale(const Command& command, PitDuration now) {
    if (command.waitedForLoss) {
        return false;
    }
    switch (command.kind) {
        case Command::Kind::tone:
            return command.tone.End() + staleAfter < now;
        case Command::Kind::alert:
            return command.alertAt + alertLength + staleAfter < now;
        case Command::Kind::stop:
        case Command::Kind::wake:
            break;
    }
    return false;
}

void Apply(ToneSynth& synth, const Command& command) {
    switch (command.kind) {
        case Command::Kind::tone:
            synth.Queue(command.tone);
            break;
        case Command::Kind::stop:
            synth.Stop();
            break;
        case Command::Kind::alert:
            synth.StartAlert(command.alertAt);
            break;
        case Command::Kind::wake:
            break;
    }
}

// The audio callback. While nothing sounds, the sample clock is lined up with the platform
// clock at every block, so that the sound card's drift against the steady clock never adds up
// and a phrase starts with the first block after its first tone was handed over: as soon as
// the device allows, which keeps the sound as close behind the screen as it can be. That
// first tone is late by the wait for that block, and the synthesiser moves the tones after it
// along, so that back-to-back tones stay back to back. While tones sound the sample clock
// alone counts, so that they keep their exact lengths; the console hands every later tone of
// a phrase over while the tone before it still sounds, so that they are all queued before
// they are due. Tones that waited for the device come late by its opening time, and move the
// same way.
//
// The callback never waits for the lock: SDL's audio thread runs at a higher priority than
// the game, and a game thread put aside by the scheduler while it holds the lock would hold
// the sound up with it. Commands that it cannot take now wait for the next block.
void SDLCALL RenderAudio(void* userdata, Uint8* stream, int lengthBytes) {
    SdlSpeakerState& state = *static_cast<SdlSpeakerState*>(userdata);
    ToneSynth& synth = *state.synth;
    const bool lost = SDL_GetAudioDeviceStatus(state.deviceId) == SDL_AUDIO_STOPPED;
    if (std::unique_lock lock(state.mutex, std::try_to_lock); lock.owns_lock()) {
        // While the device closes, and once it is lost, what is queued waits for the next
        // opening.
        if (lost && !state.lost) {
            state.lost = true;
            state.changed.notify_all();
        } else if (state.device == Device::open && !lost) {
            state.taken.swap(state.pending);
        }
        state.lastRendered = SteadyClock::now();
        if (!state.taken.empty() || !synth.Idle()) {
            state.lastBusy = SteadyClock::now();
        }
    }
    const PitDuration now = state.Now();
    if (synth.Idle()) {
        synth.Reanchor(now);
    }
    for (const Command& command : state.taken) {
        if (!Stale(command, now)) {
            Apply(synth, command);
        }
    }
    state.taken.clear();

    const std::size_t sampleCount = static_cast<std::size_t>(lengthBytes) / sizeof(std::int16_t);
    state.block.resize(sampleCount);
    synth.Render(state.block);
    std::memcpy(stream, state.block.data(), sampleCount * sizeof(std::int16_t));
}

// Returns the device, opened but paused, or 0 when there is none.
SDL_AudioDeviceID OpenDeviceOn(SdlSpeakerState& state) {
    SDL_AudioSpec wanted{};
    wanted.freq = wantedSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    const char* driver = SDL_GetCurrentAudioDriver();
    wanted.samples = driver != nullptr && std::strcmp(driver, "pipewire") == 0
                         ? pipeWireBufferSamples
                         : wantedBufferSamples;
    wanted.callback = RenderAudio;
    wanted.userdata = &state;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        return 0;
    }
    state.synth.emplace(obtained.freq);
    state.synth->Reanchor(state.Now());
    state.block.reserve(obtained.samples);
    state.taken.reserve(16);
    const std::lock_guard lock(state.mutex);
    state.sampleRateHz = obtained.freq;
    return device;
}

// True where PipeWire's own socket exists and the user has not chosen SDL's driver. SDL 2.26
// tries its PulseAudio driver first, which on PipeWire goes through PipeWire's pulse server;
// its native PipeWire driver kept more sweeps whole under load, at less lag (the README's
// figures).
bool PreferPipeWire() {
    if (SdlDriverChosen()) {
        return false;
    }
    const std::string name = EnvironmentSetting("PIPEWIRE_REMOTE").value_or("pipewire-0");
    if (name.front() == '/') {
        return SocketAt(name);
    }
    std::optional<std::string> folder = EnvironmentSetting("PIPEWIRE_RUNTIME_DIR");
    if (!folder) {
        folder = EnvironmentSetting("XDG_RUNTIME_DIR");
    }
    return folder && SocketAt(*folder + "/" + name);
}

// Starts SDL's audio, on its native PipeWire driver where that is preferred and starts.
void StartAudio(std::optional<SdlSubsystem>& audio) {
    audio.emplace(SDL_INIT_AUDIO);
    if (audio->Ready() && PreferPipeWire()) {
        const char* current = SDL_GetCurrentAudioDriver();
        if ((current == nullptr || std::strcmp(current, "pipewire") != 0) &&
            SDL_AudioInit("pipewire") != 0) {
            SDL_AudioInit(nullptr);
        }
    }
}

// Opens the device, starting SDL's audio first where it is not up. Audio that is up may hold
// a connection to a sound server that has gone since (SDL's PulseAudio and PipeWire drivers
// connect once, when audio starts, and never again): when the device does not open there,
// audio starts anew, which connects anew, and the device is tried once more. Without a device
// audio is left down.
SDL_AudioDeviceID OpenDevice(SdlSpeakerState& state, std::optional<SdlSubsystem>& audio) {
    const bool fresh = !audio;
    for (int attempt = fresh ? 1 : 0; attempt < 2; ++attempt) {
        if (!audio) {
            StartAudio(audio);
        }
        if (audio->Ready()) {
            if (const SDL_AudioDeviceID device = OpenDeviceOn(state); device != 0) {
                return device;
            }
        }
        audio.reset();
    }
    return 0;
}

// Keeps the device open while there is sound and for a quiet spell after it. Returns with the
// lock held: false when the spell is over or the speaker is gone, true when the device is
// lost, because the callback found SDL reporting it gone or because its output has stopped
// asking for samples. The callback notes every block with sound in `lastBusy`, so the wait
// ends only once per spell, not per block; the thread also looks at the output's pace five
// times a second, which costs nothing beside SDL's own thread waking for every block, so that
// a lost device is closed before the next phrase comes.
bool WaitForQuiet(SdlSpeakerState& state, std::unique_lock<std::mutex>& lock) {
    while (!state.quit) {
        const SteadyClock::time_point now = SteadyClock::now();
        const SteadyClock::time_point stalledFrom = state.lastRendered + stallLimit;
        if (state.lost || now >= stalledFrom) {
            return true;
        }
        const SteadyClock::time_point quietFrom = state.lastBusy + quietSpell;
        if (state.pending.empty() && now >= quietFrom) {
            return false;
        }
        state.changed.wait_until(lock,
                                 now < quietFrom ? std::min(quietFrom, stalledFrom) : stalledFrom);
    }
    return false;
}

// The device thread: every SDL call of the speaker is made here, but for the callback's look
// at the device's status. It holds its own share of the state, so that it may outlive a
// speaker that stopped waiting for it.
void RunDevice(std::shared_ptr<SdlSpeakerState> shared) {
    SdlSpeakerState& state = *shared;
#ifdef __linux__
    // A name of its own, so that its wake-ups are told from the game's in the thread lists.
    pthread_setname_np(pthread_self(), "noughts-speaker");
#endif
    // Audio stays up between openings, which keeps them cheap.
    std::optional<SdlSubsystem> audio;
    std::unique_lock lock(state.mutex);
    while (!state.quit) {
        lock.unlock();
        const SDL_AudioDeviceID device = OpenDevice(state, audio);
        lock.lock();
        if (device == 0 && (!state.everOpened || state.quit)) {
            break;
        }
        if (device == 0) {
            // The sound server has gone since the device last worked. The game goes on at
            // its pace in silence, and the sounds queued meanwhile try again, until they are
            // too late to play. A wake has had its try: without sounds the thread waits for
            // the next one, so that a game left alone with its server away costs nothing.
            std::erase_if(state.pending,
                          [](const Command& c) { return c.kind == Command::Kind::wake; });
            for (Command& command : state.pending) {
                command.waitedForLoss = false;
            }
            state.device = Device::away;
            state.parked = true;
            state.changed.notify_all();
            const SteadyClock::time_point retryAt = SteadyClock::now() + retryInterval;
            while (!state.quit) {
                const PitDuration now = state.Now();
                std::erase_if(state.pending, [now](const Command& c) { return Stale(c, now); });
                if (state.pending.empty()) {
                    state.changed.wait(lock);
                } else if (SteadyClock::now() < retryAt) {
                    state.changed.wait_until(lock, retryAt);
                } else {
                    break;
                }
            }
            state.parked = false;
            state.device = Device::opening;
            continue;
        }
        state.device = Device::open;
        state.deviceId = device;
        state.lost = false;
        state.everOpened = true;
        ++state.openings;
        state.lastBusy = SteadyClock::now();
        state.lastRendered = state.lastBusy;
        state.changed.notify_all();
        lock.unlock();
        SDL_PauseAudioDevice(device, 0);
        lock.lock();

        const bool lost = WaitForQuiet(state, lock);
        // Closing waits for a callback in progress, which takes the lock.
        state.device = Device::closing;
        lock.unlock();
        if (!lost && state.whileClosing) {
            state.whileClosing();
        }
        SDL_CloseAudioDevice(device);
        if (lost) {
            // Its connection to the server is of no more use: the next opening connects anew.
            audio.reset();
        }
        lock.lock();
        if (lost) {
            // These came at most the time it takes to find the loss ago: the phrase they
            // begin plays late rather than not at all.
            for (Command& command : state.pending) {
                command.waitedForLoss = true;
            }
        }
        if (state.pending.empty() && !state.quit) {
            state.device = Device::closed;
            state.parked = true;
            state.changed.notify_all();
            state.changed.wait(lock, [&state] { return state.quit || !state.pending.empty(); });
            state.parked = false;
        }
        state.device = Device::opening;
    }
    if (!state.quit) {
        state.device = Device::failed;
        state.pending.clear();
        state.changed.notify_all();
    }
    lock.unlock();
    audio.reset();
    // SDL keeps an error text per thread.
    SDL_TLSCleanup();
    lock.lock();
    state.finished = true;
    state.changed.notify_all();
}

// Queues `command`, and wakes the device thread when the device is closed for quiet. While
// the device is not open the commands whose sound is over drop out, so that a stuck open
// does not pile them up. Returns false, queuing nothing, without a device, and also while the
// first open is under way when `onceOpened` asks for a device known to work.
bool Enqueue(SdlSpeakerState& state, const Command& command, bool onceOpened) {
    const PitDuration now = state.Now();
    const std::lock_guard lock(state.mutex);
    if (state.device == Device::failed || (onceOpened && !state.everOpened)) {
        return false;
    }
    const bool away = state.device == Device::away;
    if (state.device != Device::open) {
        std::erase_if(state.pending, [now](const Command& c) { return Stale(c, now); });
    }
    // The caller of an alert sounds it another way when the server is away, so the alert only
    // asks for the next try.
    const bool alertInstead = away && command.kind == Command::Kind::alert;
    state.pending.push_back(alertInstead ? Command{Command::Kind::wake, Tone{}, PitDuration{0}}
                                         : command);
    state.lastBusy = SteadyClock::now();
    if (state.device == Device::closed || away) {
        state.changed.notify_all();
    }
    return !away;
}

}  // namespace

SdlSpeaker::SdlSpeaker(SteadyClock::time_point epoch, std::function<void()> whileClosing)
    : state_(std::make_shared<SdlSpeakerState>(epoch, std::move(whileClosing))),
      deviceThread_(RunDevice, state_) {}

SdlSpeaker::~SdlSpeaker() {
    std::unique_lock lock(state_->mutex);
    state_->quit = true;
    state_->changed.notify_all();
    // Leaving never waits for the device: an open in progress can take as long as the sound
    // server likes (one that does not answer holds it for seconds), and a close waits for
    // SDL's audio thread. A thread in either is left to finish on its own: it closes whatever
    // it opens, and a process that ends first releases the device anyway. A thread that waits
    // with the device closed has nothing left but to end, and is joined.
    const bool idle = state_->parked || state_->finished;
    lock.unlock();
    if (idle) {
        deviceThread_.join();
    } else {
        deviceThread_.detach();
    }
}

void SdlSpeaker::QueueTone(const Tone& tone) {
    Enqueue(*state_, {Command::Kind::tone, tone, PitDuration{0}}, false);
}

void SdlSpeaker::Stop() {
    const std::lock_guard lock(state_->mutex);
    state_->pending.clear();
    // A device that is not open starts with a silent synthesiser anyway; a stop for it must
    // not open it.
    if (state_->device == Device::open) {
        state_->pending.push_back({Command::Kind::stop, Tone{}, PitDuration{0}});
    }
}

bool SdlSpeaker::Alert() {
    return Enqueue(*state_, {Command::Kind::alert, Tone{}, state_->Now()}, true);
}

void SdlSpeaker::Prepare() {
    const std::lock_guard lock(state_->mutex);
    if (state_->device == Device::failed || !state_->everOpened) {
        return;
    }
    // While the device is open this only puts off the next quiet close.
    state_->lastBusy = SteadyClock::now();
    const bool closingOrClosed = state_->device == Device::closing ||
                                 state_->device == Device::closed || state_->device == Device::away;
    const bool wakeQueued =
        std::any_of(state_->pending.begin(), state_->pending.end(),
                    [](const Command& c) { return c.kind == Command::Kind::wake; });
    if (closingOrClosed && !wakeQueued) {
        state_->pending.push_back(Command{Command::Kind::wake, Tone{}, PitDuration{0}});
        state_->changed.notify_all();
    }
}

int SdlSpeaker::WaitForDevice(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(
        lock, timeout, [this] { return state_->everOpened || state_->device == Device::failed; });
    return state_->everOpened && state_->device != Device::failed ? state_->sampleRateHz : 0;
}

bool SdlSpeaker::WaitForQuietClose(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [this] {
        return state_->device == Device::closed && state_->pending.empty();
    });
}

int SdlSpeaker::DeviceOpenings() {
    const std::lock_guard lock(state_->mutex);
    return state_->openings;
}

}  // namespace noughts
