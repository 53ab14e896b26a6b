// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <memory>

#include "console/speaker.hpp"

namespace noughts {

// What the game thread and the stream's event thread share.
struct PulseSpeakerState;

// The speaker on a stream of a PulseAudio server (PulseAudio's own, or PipeWire's pulse
// server). It writes each tone into the server's buffer, rendered whole, as soon as the console
// hands it over, and writes nothing while nothing sounds:
// - the stream is deep while a phrase plays: the console hands every tone over while the one
//   before it still sounds, so the server holds a tone and more ahead, and neither this
//   program nor its threads can leave a gap by waking late on a busy machine;
// - a sound that follows silence is heard as soon as the server plays what it is given, since
//   no silence lies queued before it.
// An output that renders in the server's own pace (SDL's callback) has neither: its buffer is
// always full, of silence when nothing sounds, so every sample waits behind the whole buffer,
// and a deeper buffer only adds that much lag.
//
// A thread of libpulse's own keeps the connection and the stream; nothing of the game waits
// for it, at start-up or at the end. The stream ends after a quiet spell, so that the server
// has nothing of the game's to serve while it waits (a corked stream still kept PulseAudio's
// sink waking at the stream's pace), and opens again at Prepare (a key typed, ahead of the
// sound that follows it) or with the next sound. When the server goes away the speaker is
// silent, and the next sound or Prepare connects again (at most every tenth of a second while
// sounds wait), so that a restarted server or a new one on the same socket is heard from the
// next phrase on; the sounds queued meanwhile sound late once the stream is there, unless they
// would come absurdly late. A server that never answered leaves the speaker silent for good. Either
// way the console's timing goes on unchanged.
class PulseSpeaker final : public Speaker {
public:
    // True where a PulseAudio server is there to be asked: PULSE_SERVER names one, or the
    // server's socket stands in the user's runtime folder (XDG_RUNTIME_DIR/pulse/native), where
    // PulseAudio and PipeWire's pulse server both put it.
    static bool ServerAvailable();

    // `epoch` is the steady-clock instant at which the platform clock reads 0; tone start
    // times count from it.
    explicit PulseSpeaker(std::chrono::steady_clock::time_point epoch);
    ~PulseSpeaker() override;
    PulseSpeaker(const PulseSpeaker&) = delete;
    PulseSpeaker& operator=(const PulseSpeaker&) = delete;

    void QueueTone(const Tone& tone) override;
    void Stop() override;
    // True while the stream is there, or is being set up again after it has worked: the
    // alert sounds as soon as it is. False before the first connection, without a server,
    // and while the server is away.
    bool Alert() override;
    // Opens the stream again after a quiet spell, or connects again while the server is away.
    void Prepare() override;

    // Blocks until the stream is ready or the first connection has failed, for at most
    // `timeout`. Returns the stream's sample rate, or 0 without one.
    int WaitForStream(std::chrono::milliseconds timeout);
    // Blocks until the stream has ended after a quiet spell, with nothing waiting to sound, and
    // the server has let it go, for at most `timeout`. Returns whether it has.
    bool WaitForQuiet(std::chrono::milliseconds timeout);
    // Blocks until the speaker has found the server gone after its stream had worked, for at
    // most `timeout`. Returns whether it has, and not yet found a new stream since.
    bool WaitForServerGone(std::chrono::milliseconds timeout);
    // Blocks until the stream has become ready `count` times in all (a new one after the
    // server was away counts), for at most `timeout`. Returns whether it has.
    bool WaitForStreamsMade(int count, std::chrono::milliseconds timeout);
    // The prebuffer the server gave the stream, in frames: how much it waits for before it
    // plays, also after the stream has run dry between phrases. 0 without a stream.
    int PrebufferFrames();
    // How many times the speaker has tried to connect to the server so far.
    int ConnectionAttempts();
    // Where the sound written to the server so far ends, on the platform clock.
    PitDuration WrittenUntil();

private:
    std::unique_ptr<PulseSpeakerState> state_;
};

}  // namespace noughts
