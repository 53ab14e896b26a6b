// SPDX-License-Identifier: GPL-2.0-or-later

// The page's tones as samples, both ways the page plays them: through its speaker worklet, and
// where a browser has no AudioWorklet, each block by itself on an AudioBufferSourceNode. The
// sound is heard as the audio context renders it (audio_tap.mjs) and read back as square
// waves, held against the tones that the console queues for the same keys on the headless
// console.

import assert from 'node:assert/strict';
import {before, describe, it} from 'node:test';

import {
  heardSound,
  openTappedGame,
  stretchesBegun,
  stretchesHeard,
  tapListening,
} from './audio_tap.mjs';
import {
  expectScreen,
  referenceScreen,
  serveAndBrowse,
  typeKeys,
} from './harness.mjs';
import {phraseFaults} from './wave_analysis.mjs';

// The Weak computer's game that the player wins (see page.test.mjs), a move at a time, so that
// its phrases stand apart as they do when a person plays: the computer's pair after each of
// the player's first two moves, the sweep of the win after the third.
const moves = [['1', 'Enter', '1', 'Enter', '5', 'Enter'], ['3', 'Enter'], ['7', 'Enter']];

// Installed in the page before its own script runs, after the tap: the page finds no
// AudioWorklet, as in a browser that lacks it.
function hideAudioWorklet() {
  delete BaseAudioContext.prototype.audioWorklet;
}

// Installed in the page before its own script runs: every buffer started, with the frame it
// starts at and the context's clock at that moment.
function recordSources() {
  window.recordedSources = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when = 0, ...rest) {
    window.recordedSources.push({node: this, context: this.context,
                                 end: when + this.buffer.duration,
                                 frames: when * this.buffer.sampleRate, length: this.buffer.length,
                                 contextFrame: this.context.currentTime * this.buffer.sampleRate,
                                 stopped: false});
    return start.call(this, when, ...rest);
  };
  const stop = AudioBufferSourceNode.prototype.stop;
  AudioBufferSourceNode.prototype.stop = function(...args) {
    const source = window.recordedSources.find((recorded) => recorded.node === this);
    if (source) {
      source.stopped = true;
    }
    return stop.apply(this, args);
  };
}

// Installed in the page before its own script runs: every message posted to the speaker's
// worklet, as what it asks for: blocks or a stop.
function recordSpeakerMessages() {
  window.speakerMessages = [];
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function(message, ...rest) {
    if (message && message.blocks) {
      window.speakerMessages.push('blocks');
    } else if (message && message.stop) {
      window.speakerMessages.push('stop');
    }
    return post.call(this, message, ...rest);
  };
}

const ways = [
  {name: 'through the speaker worklet', worklet: true,
   prepare: (page) => page.evaluateOnNewDocument(recordSpeakerMessages)},
  {name: 'without AudioWorklet', worklet: false,
   prepare: async (page) => {
     await page.evaluateOnNewDocument(hideAudioWorklet);
     await page.evaluateOnNewDocument(recordSources);
   }},
];

// Types `keys`, the first of which may make the page's audio context: the keys after it wait
// until the context's tap listens. Without AudioWorklet nothing else waits for the tap, and on
// a busy machine a pair played at once can be over before the tap's module has loaded.
async function typeHeard(page, keys) {
  await typeKeys(page, keys.slice(0, 1));
  await tapListening(page);
  await typeKeys(page, keys.slice(1));
}

const pages = serveAndBrowse();

for (const way of ways) {
  describe(`the tones ${way.name}`, () => {
    let contextsBeforeKeys;
    let heard;
    let expected;
    let sources;
    let rested;

    before(async () => {
      const game = await openTappedGame(pages.openGame, {prepare: way.prepare});
      contextsBeforeKeys = await game.page.evaluate(() => window.audioTap.contextsMade);
      // The headless console types every key at once, so its tones follow each other back to
      // back; the phrases are the tones that each move adds.
      const typed = [];
      expected = [];
      let tonesBefore = 0;
      for (const move of moves) {
        await typeHeard(game.page, move);
        typed.push(...move);
        const reference = referenceScreen(typed);
        // A phrase is over once the tap has heard its stretch end, as a phrase may be handed
        // over whole long before it has sounded.
        await stretchesHeard(game.page, expected.length + 1);
        await expectScreen(game.page, reference, `after ${typed.join(' ')}`);
        expected.push(reference.tones.slice(tonesBefore));
        tonesBefore = reference.tones.length;
      }
      heard = await heardSound(game.page);
      sources = await game.page.evaluate(() => window.recordedSources?.map(
          ({frames, contextFrame, length}) => ({frames, contextFrame, length})));
      // Once the sound is over the page suspends the context, so that the audio thread rests.
      rested = await game.page.waitForFunction(
          () => window.audioTap.contexts[0].state === 'suspended', {timeout: 5000})
                   .then(() => true, () => false);
      assert.deepEqual(game.problems, []);
      await game.page.close();
    });

    it('wait for the first key to start the audio context, and need one only', () => {
      assert.equal(contextsBeforeKeys, 0, 'no context before the first key');
      assert.equal(heard.contextsMade, 1);
    });

    it('sound the pair and the sweep gapless, at their lengths and frequencies', () => {
      assert.deepEqual(expected.map((phrase) => phrase.length), [2, 2, 64]);
      assert.equal(heard.runs.length, expected.length, 'one stretch of sound per phrase');
      expected.forEach((phrase, p) => {
        const run = heard.runs[p];
        assert.deepEqual(phraseFaults(run.samples, run.sampleRate, phrase), [], `phrase ${p}`);
      });
    });

    it('let the audio context rest once the sound is over', () => {
      assert.ok(rested, 'the context still runs');
    });

    if (!way.worklet) {
      it('are scheduled ahead of the audio clock, on whole frames, each block after the last',
         () => {
           assert.ok(sources.length > 0);
           let end = -Infinity;
           for (const block of sources) {
             assert.ok(Math.abs(block.frames - Math.round(block.frames)) < 1e-6, `${block.frames}`);
             assert.ok(block.frames >= block.contextFrame, 'a block scheduled in the past');
             assert.ok(Math.round(block.frames) >= end, 'blocks overlap');
             end = Math.round(block.frames) + block.length;
           }
         });
    }
  });
}

// Wraps the page's stop: each call records how many sources were still to sound when it was
// made, and how many of those it left sounding.
function watchStops() {
  window.stopsSeen = [];
  const stop = noughtsPage.stop;
  noughtsPage.stop = function(...args) {
    const toSound = () => window.recordedSources.filter(
        (source) => source.end > source.context.currentTime);
    const before = toSound().length;
    const result = stop.apply(this, args);
    window.stopsSeen.push({toSound: before,
                           leftSounding: toSound().filter((source) => !source.stopped).length});
    return result;
  };
}

describe('a stop', () => {
  it('drops what the speaker worklet holds, at once', async () => {
    const game = await openTappedGame(pages.openGame);
    // A key makes the context; then two seconds of sound handed over, and the page's stop once
    // the sound is heard, as Esc or a new game would.
    await typeHeard(game.page, ['1']);
    await game.page.evaluate(() => {
      const samples = new Int16Array(2 * noughtsPage.audioSampleRate()).fill(5000);
      noughtsPage.play(samples, noughtsPage.audioFrame(), new Int16Array(0));
    });
    await stretchesBegun(game.page, 1);
    await game.page.evaluate(() => noughtsPage.stop());
    await stretchesHeard(game.page, 1);
    const {runs} = await heardSound(game.page);
    assert.equal(runs.length, 1);
    // Within half a second: the page lets the context rest half a second after a stop, which
    // would silence a worklet that had kept its queue by 0.7 s.
    assert.ok(runs[0].samples.length < runs[0].sampleRate / 2,
              `${runs[0].samples.length / runs[0].sampleRate} s of the 2 s sounded`);
    assert.deepEqual(game.problems, []);
    await game.page.close();
  });

  it('at Esc after the sweep of a win silences every source scheduled, without AudioWorklet',
     async () => {
    const game = await pages.openGame({prepare: async (page) => {
      await page.evaluateOnNewDocument(hideAudioWorklet);
      await page.evaluateOnNewDocument(recordSources);
    }});
    await game.page.evaluate(watchStops);
    await typeKeys(game.page, moves.flat());
    // Inside the sweep's 1.8 seconds: it is handed over whole, and only it has this many
    // blocks still to sound at once.
    await game.page.waitForFunction(() => window.recordedSources.filter(
        (source) => source.end > source.context.currentTime).length >= 16, {timeout: 20000});
    await typeKeys(game.page, ['Escape']);
    await game.page.waitForFunction(
        () => /has ended/.test(document.getElementById('status').textContent), {timeout: 5000});
    const stops = await game.page.evaluate(() => window.stopsSeen);
    assert.ok(stops.some((stop) => stop.toSound > 0),
              `no stop came while the sweep sounded: ${JSON.stringify(stops)}`);
    assert.deepEqual(stops.filter((stop) => stop.leftSounding > 0), []);
    assert.deepEqual(game.problems, []);
    await game.page.close();
  });
});

describe('an audio device that fails', () => {
  it('drops what the worklet was handed meanwhile, and the phrase after it is back sounds',
     async () => {
       const game = await openTappedGame(pages.openGame);
       const typed = [];
       const phrases = [];
       let tonesBefore = 0;
       // Plays a move and waits for `over`, which tells that its sound is over.
       async function play(move, over) {
         await typeHeard(game.page, move);
         typed.push(...move);
         const tones = referenceScreen(typed).tones;
         await over(tones.length);
         phrases.push(tones.slice(tonesBefore));
         tonesBefore = tones.length;
       }
       await play(moves[0], () => stretchesHeard(game.page, 1));
       // The device fails as the browser has it fail: it suspends the context and reports the
       // error; until the sound server is back, every resume fails, a little later.
       await game.page.evaluate(async () => {
         const context = window.audioTap.contexts[0];
         const resume = context.resume;
         window.deviceGone = true;
         window.resumesFailing = 0;
         context.resume = function(...args) {
           if (!window.deviceGone) {
             return resume.apply(this, args);
           }
           window.resumesFailing += 1;
           return new Promise((resolve, reject) => setTimeout(() => {
             window.resumesFailing -= 1;
             reject(new DOMException('no device', 'InvalidStateError'));
           }, 50));
         };
         await context.suspend();
         context.dispatchEvent(new Event('error'));
       });
       // The pair is over for the page once it has handed its tones over (a block each) and
       // every resume tried meanwhile has failed.
       await play(moves[1], (tones) => game.page.waitForFunction(
           (count) => window.audioTap.blocks.length >= count && window.resumesFailing === 0,
           {timeout: 20000}, tones));
       await game.page.evaluate(() => {
         window.deviceGone = false;
       });
       // The context takes its time to run again, and the sweep sounds that much later than
       // it was handed over.
       await play(moves[2], () => stretchesHeard(game.page, 2));
       const {runs} = await heardSound(game.page);
       // The first pair, and the sweep: the pair handed over while the device was gone is
       // never heard.
       assert.equal(runs.length, 2, `${runs.length} stretches of sound`);
       assert.deepEqual(phraseFaults(runs[0].samples, runs[0].sampleRate, phrases[0]), []);
       assert.deepEqual(phraseFaults(runs[1].samples, runs[1].sampleRate, phrases[2]), []);
       await game.page.close();
     });
});
