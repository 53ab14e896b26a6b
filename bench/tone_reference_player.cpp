// SPDX-License-Identifier: GPL-2.0-or-later

// The reference for the sound as heard: the game's phrases rendered inside SDL's own audio
// callback, with the game speaker's synthesiser and format and SDL's usual buffer of 512
// samples, so that nothing is ever handed over late. Whatever breaks its sound is the audio path's
// own doing (the sound server, SDL's audio thread, the machine's load). Usage:
//   noughts_bench_tone_reference REPEATS
// plays REPEATS times the computer's two tones and, 0.3 s later, the 64 tones of a win, with
// 0.3 s of silence after each, then ends.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "console/sdl/sdl_subsystem.hpp"
#include "console/tone.hpp"

namespace {

using noughts::PitDuration;
using noughts::Tone;

struct Player {
    std::vector<Tone> tones;  // on the sample clock, from the first callback on
    std::optional<noughts::ToneSynth> synth;
    PitDuration end{0};
    std::atomic<bool> done = false;
};

std::int32_t Divisor(int hz) {
    return static_cast<std::int32_t>(noughts::pitFrequencyHz / hz);
}

// The phrases, back to back as the game's timeline would place them, from `start`.
std::vector<Tone> Phrases(int repeats, PitDuration& at) {
    const PitDuration pause{noughts::pitFrequencyHz * 3 / 10};
    std::vector<Tone> tones;
    const auto add = [&](int hz, std::int64_t periods) {
        tones.push_back({at, noughts::playerPeriod * periods, Divisor(hz)});
        at = tones.back().End();
    };
    for (int r = 0; r < repeats; ++r) {
        add(523, 3);
        add(196, 16);
        at += pause;
        for (int i = 1; i <= 32; ++i) {
            add(5 * i + 37, 16);
            add(197 - 5 * i, 16);
        }
        at += pause;
    }
    return tones;
}

void SDLCALL Render(void* userdata, Uint8* stream, int lengthBytes) {
    Player& player = *static_cast<Player*>(userdata);
    const std::span samples(reinterpret_cast<std::int16_t*>(stream),
                            static_cast<std::size_t>(lengthBytes) / sizeof(std::int16_t));
    if (!player.tones.empty()) {
        // All of it at once, on the sample clock: nothing can come late.
        for (const Tone& tone : player.tones) {
            player.synth->Queue(tone);
        }
        player.tones.clear();
    }
    player.synth->Render(samples);
    if (player.synth->Position() >= player.end && !player.done) {
        player.done = true;
        player.done.notify_one();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 1;
    const noughts::SdlSubsystem audio(SDL_INIT_AUDIO);
    if (!audio.Ready()) {
        std::fprintf(stderr, "noughts_bench_tone_reference: %s\n", SDL_GetError());
        return 1;
    }
    Player player;
    PitDuration at{noughts::pitFrequencyHz / 10};
    player.tones = Phrases(repeats, at);
    player.end = at;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = Render;
    wanted.userdata = &player;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        std::fprintf(stderr, "noughts_bench_tone_reference: %s\n", SDL_GetError());
        return 1;
    }
    player.synth.emplace(obtained.freq);
    SDL_PauseAudioDevice(device, 0);
    player.done.wait(false);
    SDL_CloseAudioDevice(device);
    return 0;
}
