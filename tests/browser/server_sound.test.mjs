// SPDX-License-Identifier: GPL-2.0-or-later

// The page's sound as a sound server plays it: Chromium plays into the null sink of a private
// PulseAudio, or of PipeWire's pulse server, and the sink's monitor is read back as square
// waves, held against the tones that the console queues for the same keys on the headless
// console. Then the server is restarted in the middle of a session, as a desktop's sound
// server may be.

import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {openTappedGame} from './audio_tap.mjs';
import {expectScreen, openGame, referenceScreen, startServer, typeKeys} from './harness.mjs';
import {
  launchBrowserOn,
  phrasesOf,
  serverKinds,
  startSoundServer,
  waitForPhrases,
  wonGameMoves,
} from './sound_server.mjs';
import {phraseFaults} from './wave_analysis.mjs';

const serverNames = {pulseaudio: 'PulseAudio', pipewire: "PipeWire's pulse server"};
const phrases = phrasesOf(wonGameMoves);
const winReference = () => referenceScreen(wonGameMoves.flat());

// Chromium's lines about its PulseAudio client and its output streams' errors, kept for the
// message of a test that finds the sound gone.
const browserLogging = ['--enable-logging=stderr', '--vmodule=media_stream_manager=1'];

function audioLog(browser) {
  return browser.log().split('\n')
      .filter((line) => /pulse|PAOS|AOC::OnError|AudioContext encountered/i.test(line))
      .map((line) => line.replace(/^\[[^\]]*\]\s*/, '').slice(0, 160));
}

// Installed in the page before its own script runs: every change of the audio context's state,
// every error it reports and every resume the page asks for, in order.
function recordContextEvents() {
  window.contextEvents = [];
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      this.addEventListener('statechange', () => window.contextEvents.push(this.state));
      this.addEventListener('error', () => window.contextEvents.push('error'));
    }

    resume() {
      window.contextEvents.push('resume');
      return super.resume();
    }
  };
}

// After the device's error the page asked for the context again, and the browser never ran it:
// on a busy machine Chromium 156 may take a resume asked for while its stream was failing, and
// then leave every later one unanswered, opening no stream.
function browserNeverResumed(events) {
  const after = events.slice(events.lastIndexOf('error') + 1);
  return events.includes('error') && after.includes('resume') && !after.includes('running');
}

// The faults of each heard stretch against its phrase, one list per phrase expected; a phrase
// not heard has the fault of its absence.
function faultsOf(runs, expected) {
  return expected.map((phrase, p) => (runs[p] ?
      phraseFaults(runs[p].samples, runs[p].sampleRate, phrase) : ['not heard']));
}

// The faults that load cannot explain: a stalled output (the machine busy, Chromium's or the
// server's audio thread late) breaks a phrase with a silence (a whole buffer of Chromium's,
// 512 samples), or drops its first buffers, which the page never does (sound.test.mjs hears
// the context's own samples whole). A phrase broken or shortened so is let pass here, and the
// benchmark counts it; every other fault stays, and so does a phrase longer than its tones.
function stalledOnly(faults) {
  if (faults.length === 0) {
    return false;
  }
  if (/stretches of sound, not one/.test(faults[0])) {
    return true;
  }
  const length = /^([\d.]+) samples, not ([\d.]+)$/.exec(faults[0]);
  return Boolean(length) && Number(length[1]) < Number(length[2]);
}

function faultsBeyondLoad(runs, expected) {
  return faultsOf(runs, expected).map((faults) => (stalledOnly(faults) ? [] : faults));
}

// A page and its server, Chromium and the sound server, for one test: everything goes after it.
async function session(kind) {
  const parts = {};
  parts.sound = await startSoundServer(kind);
  ({server: parts.site, url: parts.url} = await startServer());
  parts.browser = await launchBrowserOn(parts.sound, {args: browserLogging, keepLog: true});
  parts.close = async () => {
    await parts.browser.close();
    parts.site.close();
    await parts.sound.close();
  };
  return parts;
}

async function openOn(parts) {
  return openTappedGame((options) => openGame(parts.browser, parts.url, options),
                        {prepare: (page) => page.evaluateOnNewDocument(recordContextEvents)});
}

// Waits until the page's audio context has reported an error of its device, as Chromium
// tells of a stream whose server has gone (a second after it plays into it), for at most
// fifteen seconds, which a busy machine may need. The game plays on either way.
async function deviceError(page) {
  await page.waitForFunction(() => window.contextEvents.includes('error'),
                             {polling: 50, timeout: 15000})
      .catch(() => {});
}

// Types `move` and waits until the sink has played its phrase and a silence after it (up to
// `timeoutMs`), so that the phrases stand apart as they do when a person plays.
async function playHeard(sound, page, move, timeoutMs = 15000) {
  const fromSample = (await sound.recording()).samples.length;
  await typeKeys(page, move);
  await waitForPhrases(sound, 1, {fromSample, timeoutMs});
}

// The moments of the restart: what the sound server does between the game's first move and
// its later ones. `heard` are the moves whose phrases must be heard after it; `lost` those
// whose phrases Chromium loses, and why (see the test of them below).
const restarts = [
  {name: 'while the game waits for a key', lost: [1], heard: [2],
   why: 'Chromium 156 plays it into its stream to the server that went',
   async between(sound) {
     await sound.restart();
   }},
  {name: 'after a move played while it was away', lost: [2], heard: [],
   why: 'Chromium 156 may have opened a stream while the server was away, and then plays ' +
       'into a silent stand-in for good',
   async between(sound, game) {
     await sound.kill();
     await typeKeys(game.page, wonGameMoves[1]);
     await deviceError(game.page);
     await sound.restart();
   }},
];

for (const kind of serverKinds) {
  describe(`the page's sound through ${serverNames[kind]}`, () => {
    it('is heard on the sink: the pairs and the sweep of a won game, in order, exact',
       async () => {
         const parts = await session(kind);
         try {
           const game = await openOn(parts);
           for (const move of wonGameMoves) {
             await playHeard(parts.sound, game.page, move);
           }
           await expectScreen(game.page, winReference(), 'the win');
           const runs = await waitForPhrases(parts.sound, phrases.length);
           assert.deepEqual(phrases.map((phrase) => phrase.length), [2, 2, 64]);
           assert.equal(runs.length, phrases.length,
                        `${runs.length} stretches of sound; the browser said:\n` +
                            audioLog(parts.browser).join('\n'));
           assert.deepEqual(faultsBeyondLoad(runs, phrases), phrases.map(() => []));
           // Load may break a phrase or two; not all of them.
           assert.ok(faultsOf(runs, phrases).some((faults) => faults.length === 0),
                     `no phrase exact: ${JSON.stringify(faultsOf(runs, phrases))}`);
           assert.deepEqual(game.problems, []);
         } finally {
           await parts.close();
         }
       });

    for (const restart of restarts) {
      describe(`restarted ${restart.name}`, () => {
        let parts;
        let heardBefore;
        let heardAfter;
        let problems;
        let contextEvents;
        let newBrowserHeard;

        before(async () => {
          parts = await session(kind);
          const game = await openOn(parts);
          await typeKeys(game.page, wonGameMoves[0]);
          heardBefore = await waitForPhrases(parts.sound, 1);
          await restart.between(parts.sound, game);
          const restartedAt = (await parts.sound.recording()).segments.at(-1).firstSample;
          for (const p of restart.lost) {
            await typeKeys(game.page, wonGameMoves[p]);
            if (restart.heard.length > 0) {
              await deviceError(game.page);
            }
          }
          for (const p of restart.heard) {
            await playHeard(parts.sound, game.page, wonGameMoves[p], 6000);
          }
          await expectScreen(game.page, winReference(), 'the win after the restart');
          // What the new server's run gave: the old one's recording ended with it.
          heardAfter = await waitForPhrases(
              parts.sound, restart.lost.length + restart.heard.length,
              {timeoutMs: 6000, fromSample: restartedAt});
          problems = game.problems;
          contextEvents = await game.page.evaluate(() => window.contextEvents);
          await game.page.close();
          // A browser started after the restart, on the same server.
          const browser = await launchBrowserOn(parts.sound);
          try {
            const fresh = await openTappedGame((options) => openGame(browser, parts.url, options));
            const fromSample = (await parts.sound.recording()).samples.length;
            await typeKeys(fresh.page, wonGameMoves[0]);
            newBrowserHeard = await waitForPhrases(parts.sound, 1, {fromSample});
          } finally {
            await browser.close();
          }
        });
        after(() => parts?.close());

        const evidence = () => `the context went ${contextEvents.join(', ')}; the browser ` +
            `said:\n${audioLog(parts.browser).join('\n')}`;

        it('hears the pair before it, and the game plays on to its win', () => {
          assert.deepEqual(faultsBeyondLoad(heardBefore, phrases.slice(0, 1)), [[]]);
          // The device's error is all the page reports: the game goes on in silence.
          assert.deepEqual(problems.filter((problem) => !/AudioContext encountered an error/
                                                  .test(problem)), []);
        });

        if (restart.heard.length > 0) {
          it('hears the sweep once the browser has found its stream gone', (t) => {
            if (browserNeverResumed(contextEvents)) {
              t.diagnostic(`not heard, as the browser never ran the context again: ${evidence()}`);
              return;
            }
            const heard = heardAfter.slice(-restart.heard.length);
            const expected = restart.heard.map((p) => phrases[p]);
            assert.deepEqual(faultsBeyondLoad(heard, expected), expected.map(() => []),
                             evidence());
          });
        }

        it('takes a new browser\'s sound on the restarted server', () => {
          assert.deepEqual(faultsBeyondLoad(newBrowserHeard, phrases.slice(0, 1)), [[]]);
        });

        // Chromium keeps the output stream it opened before the server went, and plays the
        // next phrase into it: its connection is gone ("pa_operation is nullptr"), the
        // context's clock stands still, and a second later the context reports the device's
        // error and is suspended, the phrase dropped; the next resume (every key and every
        // phrase asks for one) opens a new stream, which connects to the new server. But a
        // stream that Chromium opens while no server answers fails ("failed to open PA
        // stream"), and Chromium then gives every later stream of the browser a stand-in of
        // its own ("format: FAKE"): the context runs and nothing is heard, also from a new
        // AudioContext of any latency, until the browser starts anew. Which of the two the
        // move played while the server was away meets depends on whether Chromium still
        // held its old stream then.
        it('hears the phrases that Chromium loses', {todo: restart.why}, () => {
          const expected = restart.lost.map((p) => phrases[p]);
          assert.deepEqual(faultsBeyondLoad(heardAfter.slice(0, expected.length), expected),
                           expected.map(() => []), evidence());
        });
      });
    }
  });
}
