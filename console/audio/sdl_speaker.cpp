#include "console/audio/sdl_speaker.hpp"

#include <SDL.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "console/audio/tone_synth.hpp"

namespace noughts {

namespace {

constexpr int wantedSampleRateHz = 48000;
constexpr Uint16 wantedBufferSamples = 512;  // about 10.7 ms at 48000 Hz
// How long the exit waits for a device open still in progress before leaving it behind.
constexpr std::chrono::milliseconds exitGraceForOpen{100};

}  // namespace

struct SdlSpeakerState {
    enum class Status { opening, open, failed };

    struct Command {
        enum class Kind { tone, stop, alert };
        Kind kind = Kind::tone;
        Tone tone{};
        PitDuration alertAt{0};
    };

    explicit SdlSpeakerState(std::chrono::steady_clock::time_point clockEpoch)
        : epoch(clockEpoch) {}

    PitDuration Now() const { return FromNanoseconds(std::chrono::steady_clock::now() - epoch); }

    const std::chrono::steady_clock::time_point epoch;

    // Guarded by `mutex`; the audio callback holds it only to take the pending commands.
    std::mutex mutex;
    std::condition_variable statusChanged;
    Status status = Status::opening;
    bool abandoned = false;  // the speaker is gone; the opener closes what it opens
    std::vector<Command> pending;

    // Written by the opener before the device starts and before `status` says open; from
    // then on read by the others and, for the synthesiser, used by the audio callback alone.
    SDL_AudioDeviceID device = 0;
    int sampleRateHz = 0;
    PitDuration leadTime{0};
    std::optional<ToneSynth> synth;
    std::vector<Command> taken;
    std::vector<std::int16_t> block;
};

namespace {

void Apply(ToneSynth& synth, const SdlSpeakerState::Command& command) {
    switch (command.kind) {
        case SdlSpeakerState::Command::Kind::tone:
            synth.Queue(command.tone);
            break;
        case SdlSpeakerState::Command::Kind::stop:
            synth.Stop();
            break;
        case SdlSpeakerState::Command::Kind::alert:
            synth.StartAlert(command.alertAt);
            break;
    }
}

// The audio callback. The sample clock runs `leadTime` behind the platform clock, so that a
// tone handed over just before its start is already queued when the block holding that start
// is rendered. While nothing sounds the two clocks are lined up again, so that the sound
// card's drift against the steady clock never adds up; while tones sound the sample clock
// alone counts, so that they keep their exact lengths.
void SDLCALL RenderAudio(void* userdata, Uint8* stream, int lengthBytes) {
    SdlSpeakerState& state = *static_cast<SdlSpeakerState*>(userdata);
    {
        const std::lock_guard lock(state.mutex);
        state.taken.swap(state.pending);
    }
    ToneSynth& synth = *state.synth;
    if (synth.Idle()) {
        synth.Reanchor(state.Now() - state.leadTime);
    }
    for (const SdlSpeakerState::Command& command : state.taken) {
        Apply(synth, command);
    }
    state.taken.clear();

    const std::size_t sampleCount = static_cast<std::size_t>(lengthBytes) / sizeof(std::int16_t);
    state.block.resize(sampleCount);
    synth.Render(state.block);
    std::memcpy(stream, state.block.data(), sampleCount * sizeof(std::int16_t));
}

// Audio is all this program asks of SDL, so once it is shut down SDL_Quit may also free the
// hints and the per-thread error texts, which SDL_QuitSubSystem keeps.
void ShutDownSdl() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

// Returns the open device, or 0 when there is none.
SDL_AudioDeviceID OpenDevice(SdlSpeakerState& state) {
    // The terminal owns the signals; SDL must not install handlers of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_Quit();
        return 0;
    }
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
        ShutDownSdl();
        return 0;
    }
    state.sampleRateHz = obtained.freq;
    // Two buffers of lead keep the callback ahead of the tones handed over in time.
    state.leadTime = PitDuration{2 * static_cast<std::int64_t>(obtained.samples) * pitFrequencyHz /
                                 obtained.freq};
    state.synth.emplace(obtained.freq);
    state.synth->Reanchor(state.Now() - state.leadTime);
    state.block.reserve(obtained.samples);
    state.taken.reserve(16);
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void CloseDevice(SDL_AudioDeviceID device) {
    SDL_CloseAudioDevice(device);
    ShutDownSdl();
}

// The opener thread. It holds its own share of the state, so that it may outlive a speaker
// that stopped waiting for it.
void RunOpener(std::shared_ptr<SdlSpeakerState> state) {
    const SDL_AudioDeviceID device = OpenDevice(*state);
    // SDL keeps an error text per thread; this thread is done with SDL unless it has to close
    // the device, which frees the text again.
    SDL_TLSCleanup();
    std::unique_lock lock(state->mutex);
    if (state->abandoned) {
        lock.unlock();
        if (device != 0) {
            CloseDevice(device);
        }
        return;
    }
    state->device = device;
    state->status = device != 0 ? SdlSpeakerState::Status::open : SdlSpeakerState::Status::failed;
    state->statusChanged.notify_all();
}

}  // namespace

SdlSpeaker::SdlSpeaker(std::chrono::steady_clock::time_point epoch)
    : state_(std::make_shared<SdlSpeakerState>(epoch)), opener_(RunOpener, state_) {}

SdlSpeaker::~SdlSpeaker() {
    std::unique_lock lock(state_->mutex);
    const bool settled = state_->statusChanged.wait_for(lock, exitGraceForOpen, [this] {
        return state_->status != SdlSpeakerState::Status::opening;
    });
    if (!settled) {
        // The open is stuck (a sound server that does not answer can hold it for seconds).
        // Joining would hold up the exit, so the opener is left to finish on its own: it
        // closes whatever it opens, and the process ending first releases the device anyway.
        state_->abandoned = true;
        lock.unlock();
        opener_.detach();
        return;
    }
    const bool open = state_->status == SdlSpeakerState::Status::open;
    const SDL_AudioDeviceID device = state_->device;
    lock.unlock();
    opener_.join();
    if (open) {
        CloseDevice(device);
    }
}

void SdlSpeaker::QueueTone(const Tone& tone) {
    const std::lock_guard lock(state_->mutex);
    if (state_->status == SdlSpeakerState::Status::open) {
        state_->pending.push_back({SdlSpeakerState::Command::Kind::tone, tone, PitDuration{0}});
    }
}

void SdlSpeaker::Stop() {
    const std::lock_guard lock(state_->mutex);
    if (state_->status == SdlSpeakerState::Status::open) {
        state_->pending.clear();
        state_->pending.push_back({SdlSpeakerState::Command::Kind::stop, Tone{}, PitDuration{0}});
    }
}

bool SdlSpeaker::Alert() {
    const PitDuration now = state_->Now();
    const std::lock_guard lock(state_->mutex);
    if (state_->status != SdlSpeakerState::Status::open) {
        return false;
    }
    state_->pending.push_back({SdlSpeakerState::Command::Kind::alert, Tone{}, now});
    return true;
}

int SdlSpeaker::WaitForDevice(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->statusChanged.wait_for(
        lock, timeout, [this] { return state_->status != SdlSpeakerState::Status::opening; });
    return state_->status == SdlSpeakerState::Status::open ? state_->sampleRateHz : 0;
}

std::unique_ptr<Speaker> OpenSpeaker(std::chrono::steady_clock::time_point epoch) {
    return std::make_unique<SdlSpeaker>(epoch);
}

}  // namespace noughts
