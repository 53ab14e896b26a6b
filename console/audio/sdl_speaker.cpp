// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sdl_speaker.hpp"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "console/sdl/sdl_subsystem.hpp"

namespace noughts {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int wantedSampleRateHz = 48000;
constexpr Uint16 wantedBufferSamples = 512;  // about 10.7 ms at 48000 Hz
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

}  // namespace

struct SdlSpeakerState {
    // closed: after a quiet spell, until something is queued; failed: for good.
    enum class Device { opening, open, closing, closed, failed };

    struct Command {
        enum class Kind { tone, stop, alert, wake };  // wake: only opens the device
        Kind kind = Kind::tone;
        Tone tone{};
        PitDuration alertAt{0};
    };

    explicit SdlSpeakerState(SteadyClock::time_point clockEpoch) : epoch(clockEpoch) {}

    PitDuration Now() const { return FromNanoseconds(SteadyClock::now() - epoch); }

    const SteadyClock::time_point epoch;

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
    // When a command was last queued or the callback last found something to sound.
    SteadyClock::time_point lastBusy{};
    std::vector<Command> pending;

    // Used by the device thread while the device is closed, and by the audio callback alone
    // while it runs; the hand-over goes through `mutex` when the device thread publishes
    // `device` as open.
    std::optional<ToneSynth> synth;
    std::vector<Command> taken;
    std::vector<std::int16_t> block;
};

namespace {

using Device = SdlSpeakerState::Device;
using Command = SdlSpeakerState::Command;

// True for a sound whose end lies more than `staleAfter` before `now`. Only commands that
// waited for the device can be that late: the console hands tones over before they end.
bool Stale(const Command& command, PitDuration now) {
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
    if (std::unique_lock lock(state.mutex, std::try_to_lock); lock.owns_lock()) {
        // While the device closes, what is queued waits for the next opening.
        if (state.device == Device::open) {
            state.taken.swap(state.pending);
        }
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
SDL_AudioDeviceID OpenDevice(SdlSpeakerState& state) {
    SDL_AudioSpec wanted{};
    wanted.freq = wantedSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = wantedBufferSamples;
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

// Keeps the device open while there is sound and for a quiet spell after it. Returns with the
// lock held, when the spell is over or the speaker is gone. The callback notes every block
// with sound in `lastBusy`, so the wait ends only once per spell, not per block.
void WaitForQuiet(SdlSpeakerState& state, std::unique_lock<std::mutex>& lock) {
    while (!state.quit) {
        const SteadyClock::time_point quietFrom = state.lastBusy + quietSpell;
        if (SteadyClock::now() < quietFrom) {
            state.changed.wait_until(lock, quietFrom);
        } else if (state.pending.empty()) {
            return;
        } else {
            // Queued, but the callback has not run since: give it another spell.
            state.lastBusy = SteadyClock::now();
        }
    }
}

// The device thread: every SDL call of the speaker is made here. It holds its own share of
// the state, so that it may outlive a speaker that stopped waiting for it.
void RunDevice(std::shared_ptr<SdlSpeakerState> shared) {
    SdlSpeakerState& state = *shared;
#ifdef __linux__
    // A name of its own, so that its wake-ups are told from the game's in the thread lists.
    pthread_setname_np(pthread_self(), "noughts-speaker");
#endif
    // The subsystem stays up between openings, which keeps them cheap.
    std::optional<SdlSubsystem> audio{std::in_place, SDL_INIT_AUDIO};
    std::unique_lock lock(state.mutex);
    while (audio->Ready() && !state.quit) {
        lock.unlock();
        const SDL_AudioDeviceID device = OpenDevice(state);
        lock.lock();
        if (device == 0) {
            break;
        }
        state.device = Device::open;
        state.everOpened = true;
        ++state.openings;
        state.lastBusy = SteadyClock::now();
        state.changed.notify_all();
        lock.unlock();
        SDL_PauseAudioDevice(device, 0);
        lock.lock();

        WaitForQuiet(state, lock);
        // Closing waits for a callback in progress, which takes the lock.
        state.device = Device::closing;
        lock.unlock();
        SDL_CloseAudioDevice(device);
        lock.lock();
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
    if (state.device != Device::open) {
        std::erase_if(state.pending, [now](const Command& c) { return Stale(c, now); });
    }
    state.pending.push_back(command);
    state.lastBusy = SteadyClock::now();
    if (state.device == Device::closed) {
        state.changed.notify_all();
    }
    return true;
}

}  // namespace

SdlSpeaker::SdlSpeaker(SteadyClock::time_point epoch)
    : state_(std::make_shared<SdlSpeakerState>(epoch)), deviceThread_(RunDevice, state_) {}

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
    const bool closingOrClosed =
        state_->device == Device::closing || state_->device == Device::closed;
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
