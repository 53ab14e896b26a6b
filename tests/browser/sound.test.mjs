// SPDX-License-Identifier: GPL-2.0-or-later

// The page's tones as samples: every block of samples the page schedules on its audio context
// is recorded as it is handed over, then played again at the same frames on an offline audio
// context, and the rendered samples are read back as square waves and held against the tones
// that the console queues for the same keys on the headless console.

import assert from 'node:assert/strict';
import {before, describe, it} from 'node:test';

import {
  expectScreen,
  referenceScreen,
  serveAndBrowse,
  typeKeys,
} from './harness.mjs';
import {analyseWave} from './wave_analysis.mjs';

const pitFrequencyHz = 1193180;
// The synthesiser's peak level, as the page hands it to Web Audio (int16 / 32768).
const amplitude = 5000;
// The edges of a sample placed by its value: exact to much less than this, in samples.
const edgeTolerance = 0.02;

// The Weak computer's game that the player wins (see page.test.mjs), a move at a time, so that
// its phrases stand apart as they do when a person plays: the computer's pair after each of
// the player's first two moves, the sweep of the win after the third.
const moves = [['1', 'Enter', '1', 'Enter', '5', 'Enter'], ['3', 'Enter'], ['7', 'Enter']];

// Installed in the page before its own script runs: records the audio contexts made and every
// buffer started, with the frame it starts at and the context's clock at that moment.
function recordAudio() {
  window.recordedAudio = {contextsMade: 0, firstKeyAt: null, blocks: []};
  window.addEventListener('keydown', () => {
    window.recordedAudio.firstKeyAt ??= window.recordedAudio.contextsMade;
  }, {capture: true});
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.recordedAudio.contextsMade += 1;
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when, ...rest) {
    window.recordedAudio.blocks?.push({
      frames: when * this.buffer.sampleRate,
      contextFrame: this.context.currentTime * this.buffer.sampleRate,
      sampleRate: this.buffer.sampleRate,
      samples: this.buffer.getChannelData(0).slice(),
    });
    return start.call(this, when, ...rest);
  };
}

// Plays the recorded blocks at their frames on an offline context (the first block a tenth of
// a second in) and returns the rendered samples as int16 values, with the sample rate.
async function replayOffline() {
  // The offline context's own buffers are no blocks of the page's.
  const blocks = window.recordedAudio.blocks.splice(0);
  window.recordedAudio.blocks = null;
  const sampleRate = blocks[0].sampleRate;
  const origin = Math.round(blocks[0].frames) - Math.round(sampleRate / 10);
  const end = Math.max(...blocks.map((b) => Math.round(b.frames) + b.samples.length)) - origin;
  const offline = new OfflineAudioContext(1, end + sampleRate / 10, sampleRate);
  for (const block of blocks) {
    const buffer = offline.createBuffer(1, block.samples.length, sampleRate);
    buffer.copyToChannel(block.samples, 0);
    const source = offline.createBufferSource();
    source.buffer = buffer;
    source.connect(offline.destination);
    source.start((Math.round(block.frames) - origin) / sampleRate);
  }
  const rendered = (await offline.startRendering()).getChannelData(0);
  return {sampleRate, samples: Array.from(rendered, (value) => Math.round(value * 32768))};
}

// Waits until the page has handed over all its sound: no new block for half a second. The
// test stays off the page's thread meanwhile, so as not to hold up the game's timers.
async function soundOver(page) {
  let count = -1;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const now = await page.evaluate(() => window.recordedAudio.blocks.length);
    if (now === count) {
      return;
    }
    count = now;
  }
}

const pages = serveAndBrowse();

describe('the tones', () => {
  let recorded;
  let rendered;
  let expected;

  before(async () => {
    const game = await pages.openGame({prepare: (page) => page.evaluateOnNewDocument(recordAudio)});
    // The headless console types every key at once, so its tones follow each other back to
    // back; the phrases are the tones that each move adds.
    const typed = [];
    expected = [];
    let tonesBefore = 0;
    for (const move of moves) {
      await typeKeys(game.page, move);
      typed.push(...move);
      const reference = referenceScreen(typed);
      await soundOver(game.page);
      await expectScreen(game.page, reference, `after ${typed.join(' ')}`);
      expected.push(reference.tones.slice(tonesBefore));
      tonesBefore = reference.tones.length;
    }
    recorded = await game.page.evaluate(() => ({
      contextsMade: window.recordedAudio.contextsMade,
      firstKeyAt: window.recordedAudio.firstKeyAt,
      blocks: window.recordedAudio.blocks.map(({frames, contextFrame, samples}) =>
                                                  ({frames, contextFrame, length: samples.length})),
    }));
    rendered = await game.page.evaluate(replayOffline);
    assert.deepEqual(game.problems, []);
    await game.page.close();
  });

  it('wait for the first key to start the audio context, and need one only', () => {
    assert.equal(recorded.firstKeyAt, 0, 'no context before the first key');
    assert.equal(recorded.contextsMade, 1);
  });

  it('are scheduled ahead of the audio clock, on whole frames, each block after the last',
     () => {
       assert.ok(recorded.blocks.length > 0);
       let end = -Infinity;
       for (const block of recorded.blocks) {
         assert.ok(Math.abs(block.frames - Math.round(block.frames)) < 1e-6, `${block.frames}`);
         assert.ok(block.frames >= block.contextFrame, 'a block scheduled in the past');
         assert.ok(Math.round(block.frames) >= end, 'blocks overlap');
         end = Math.round(block.frames) + block.length;
       }
     });

  it('sound the pair and the sweep gapless, at their lengths and frequencies', () => {
    const {sampleRate, samples} = rendered;
    const samplesPerCount = sampleRate / pitFrequencyHz;
    const {runs, edges} = analyseWave(samples, amplitude);
    assert.deepEqual(expected.map((phrase) => phrase.length), [2, 2, 64]);
    assert.equal(runs.length, expected.length, 'one stretch of sound per phrase, without gaps');
    expected.forEach((phrase, p) => {
      const run = runs[p];
      const origin = phrase[0].startCounts;
      const lengthCounts = phrase.at(-1).startCounts + phrase.at(-1).lengthCounts - origin;
      assert.ok(Math.abs(run.end - run.start - lengthCounts * samplesPerCount) < edgeTolerance,
                `phrase ${p}: ${run.end - run.start} samples, not ${lengthCounts * samplesPerCount}`);
      for (const [t, tone] of phrase.entries()) {
        // Within a tone, every edge comes after a whole half cycle of its square wave: the
        // timer's count over two, one count longer for the high half of an odd divisor.
        const halves = [Math.ceil(tone.divisor / 2), Math.floor(tone.divisor / 2)]
                           .map((counts) => counts * samplesPerCount);
        const from = run.start + (tone.startCounts - origin) * samplesPerCount;
        const to = from + tone.lengthCounts * samplesPerCount;
        const within = edges.filter((edge) => edge > from + edgeTolerance && edge < to - edgeTolerance);
        assert.ok(within.length >= 1, `phrase ${p}, tone ${t}: no edge`);
        let previous = from;
        for (const edge of within) {
          const half = edge - previous;
          const fits = halves.some((length) => Math.abs(half - length) < edgeTolerance);
          assert.ok(fits, `phrase ${p}, tone ${t} (${pitFrequencyHz / tone.divisor} Hz): ` +
                              `a half cycle of ${half} samples, not ${halves.join(' or ')}`);
          previous = edge;
        }
        const expectedEdges = tone.lengthCounts * samplesPerCount / (halves[0] + halves[1]) * 2;
        assert.ok(Math.abs(within.length - expectedEdges) <= 1.5,
                  `phrase ${p}, tone ${t}: ${within.length} edges, not about ${expectedEdges}`);
      }
    });
  });
});

// Installed in the page before its own script runs: every source started, with the instant its
// sound ends on the context's clock and whether the page stopped it.
function recordSources() {
  window.recordedSources = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when = 0, ...rest) {
    window.recordedSources.push({node: this, context: this.context,
                                 end: when + this.buffer.duration, stopped: false});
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

describe('Esc during the sweep of a win', () => {
  it('silences every source scheduled', async () => {
    const game = await pages.openGame({prepare: (page) => page.evaluateOnNewDocument(recordSources)});
    await game.page.evaluate(watchStops);
    await typeKeys(game.page, moves.flat());
    // Well inside the sweep's 1.8 seconds.
    await new Promise((resolve) => setTimeout(resolve, 500));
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
