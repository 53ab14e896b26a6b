// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/kept_recording.hpp"

#include "tests/sound/wave_analysis.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace noughts::testing {

namespace {

// Shifting the value itself, not copying its memory, puts the lowest byte first whatever the
// host's byte order: 48000 is 0xBB80, so four bytes come out as 80 BB 00 00.
void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// The header takes 44 bytes and the samples follow it directly. Both sizes in it are computed
// before anything is written, so the stream never has to seek back.
void WriteWave(const std::filesystem::path& path, const Recording& recording) {
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(recording.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(recording.sampleRateHz);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 8 + 16 for the format chunk
    // and its heading, 8 for the data heading, which makes 36, and then the samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, 1, 2);  // mono
    PutLittleEndian(out, rate, 4);
    // Bytes per second, then bytes per frame, then bits per sample: 48000 Hz gives 96000, 2 and
    // 16. They must agree with the mono 16-bit layout written below.
    PutLittleEndian(out, rate * 2, 4);
    PutLittleEndian(out, 2, 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (const std::int16_t sample : recording.samples) {
        PutLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    }
}

// The phrases carry only the lengths of their silences, so the wave is analysed again here to show
// where the sound stops and resumes. Each phrase needs at least one tone, as its start and end
// come from the first and last.
void WriteReading(const std::filesystem::path& path, const Recording& recording,
                  const std::vector<HeardPhrase>& phrases, std::int16_t amplitude) {
    const WaveAnalysis wave(recording.samples, amplitude);
    std::ofstream out(path);
    out << "samples " << recording.samples.size() << " at " << recording.sampleRateHz << " Hz, in "
        << recording.chunks.size() << " chunks\n";
    for (std::size_t p = 0; p < phrases.size(); ++p) {
        const HeardPhrase& phrase = phrases[p];
        out << "phrase " << p << ": samples " << phrase.StartSample() << " to "
            << phrase.EndSample() << ", " << phrase.tones.size() << " tones\n";
        for (std::size_t t = 0; t < phrase.tones.size(); ++t) {
            const HeardTone& tone = phrase.tones[t];
            out << "  tone " << t << ": samples " << tone.startSample << " to " << tone.endSample
                << ", divisor " << tone.divisor << ", " << tone.LengthCounts(recording.sampleRateHz)
                << " counts, " << tone.pieces << (tone.pieces == 1 ? " piece" : " pieces")
                << (tone.cut ? ", cut" : "") << "\n";
        }
        for (const double gap : phrase.gapSamples) {
            out << "  silence of " << gap << " samples\n";
        }
        for (const SoundRun& run : wave.Runs()) {
            // Runs that overlap the phrase are listed; one that merely touches its start or end is
            // not.
            if (run.endSample > phrase.StartSample() && run.startSample < phrase.EndSample()) {
                out << "  sound from sample " << run.startSample << " to " << run.endSample << "\n";
            }
        }
        // When the samples of the phrase arrived here: a silence that the server played
        // arrives in the pace of the others, one that the recording lost does not.
        for (const Recording::Chunk& chunk : recording.chunks) {
            // The margin is 4800 samples, a tenth of a second at 48000 Hz. For a phrase from 48000
            // to 96000, chunks ending after 43200 and before 100800 are listed.
            if (chunk.endSample + 4800 > phrase.StartSample() &&
                chunk.endSample < phrase.EndSample() + 4800) {
                // Times count from the recording's first chunk, so they compare across phrases.
                out << "  chunk up to sample " << chunk.endSample << " arrived at "
                    << std::chrono::duration<double, std::milli>(chunk.arrived -
                                                                 recording.chunks.front().arrived)
                           .count()
                    << " ms\n";
            }
        }
    }
}

}  // namespace

std::string KeepRecording(const std::string& testName, const Recording& recording,
                          const std::vector<HeardPhrase>& phrases, std::int16_t amplitude) {
    const char* chosen = std::getenv("NOUGHTS_SOUND_EVIDENCE");
    const std::filesystem::path folder =
        chosen != nullptr ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    std::string name = testName;
    for (char& c : name) {
        // A slash, as in the names of parameterised tests, would otherwise be read as a folder
        // that does not exist.
        if (c == '/') {
            c = '_';
        }
    }
    // The process id keeps test processes running side by side apart, and the counter keeps
    // several recordings of one process apart, even under the same test name.
    static std::atomic<int> kept{0};
    const std::string stem = name + "-" + std::to_string(getpid()) + "-" + std::to_string(kept++);
    const std::filesystem::path wave = folder / (stem + ".wav");
    const std::filesystem::path reading = folder / (stem + ".txt");
    WriteWave(wave, recording);
    WriteReading(reading, recording, phrases, amplitude);
    return "the recording is kept in " + wave.string() + ", its reading in " + reading.string();
}

}  // namespace noughts::testing
