// SPDX-License-Identifier: GPL-2.0-or-later

// The speaker's worklet (web/speaker-worklet.js) by itself, in Node: its script runs with the
// little of the AudioWorkletGlobalScope it uses (currentFrame, AudioWorkletProcessor and its
// port, registerProcessor), and every quantum it renders is read back, sample by sample.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, it} from 'node:test';
import {fileURLToPath} from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, '../../web/speaker-worklet.js'), 'utf8');
const quantum = 128;

// A processor of the worklet at frame `startFrame`: send() hands it a message as the page's
// port would, render() runs it for `quanta` quanta and gives back what it played; `posted`
// holds what it told the page.
function speaker(startFrame = 1000) {
  const posted = [];
  const scope = {
    currentFrame: startFrame,
    sampleRate: 48000,
    AudioWorkletProcessor: class {
      constructor() {
        // Copied out of the script's realm, so that they compare as plain values.
        this.port = {onmessage: null,
                     postMessage: (message) => posted.push(JSON.parse(JSON.stringify(message)))};
      }
    },
    registerProcessor(name, processor) {
      scope.registered = {name, processor};
    },
  };
  vm.runInNewContext(source, scope);
  assert.equal(scope.registered.name, 'noughts-speaker');
  const processor = new scope.registered.processor();
  return {
    posted,
    get frame() {
      return scope.currentFrame;
    },
    send(data) {
      processor.port.onmessage({data});
    },
    // The audio clock moves on by `quanta` quanta that the processor is not asked to render.
    skip(quanta) {
      scope.currentFrame += quanta * quantum;
    },
    render(quanta) {
      const played = [];
      for (let q = 0; q < quanta; ++q) {
        const output = new Float32Array(quantum);
        assert.equal(processor.process([], [[output]]), true, 'the processor stays alive');
        played.push(...output);
        scope.currentFrame += quantum;
      }
      return played;
    },
  };
}

// A block of `length` samples of `value`, its tail one sample of `tail` (none when null); the
// values are exact in 32 bits.
function block(frame, length, value, id, tail = null) {
  return {frame, samples: new Float32Array(length).fill(value),
          tail: new Float32Array(tail === null ? 0 : 1).fill(tail ?? 0), id};
}

// The stretches of equal samples: [value, count] in order.
function stretches(played) {
  const result = [];
  for (const value of played) {
    if (result.length > 0 && result.at(-1)[0] === value) {
      result.at(-1)[1] += 1;
    } else {
      result.push([value, 1]);
    }
  }
  return result;
}

describe('the speaker worklet', () => {
  it('plays a block that comes to an empty queue at once, wherever its frame lies', () => {
    // The scheduler's frame of the block against the audio thread's frame, 1000.
    for (const frame of [1000, 400, -50000]) {
      const worklet = speaker(1000);
      worklet.send({blocks: [block(frame, 300, 0.5, 1)]});
      assert.deepEqual(stretches(worklet.render(4)), [[0.5, 300], [0, 212]], `frame ${frame}`);
      assert.deepEqual(worklet.posted[0], frame === 1000 ? {drained: 1} : {offset: 1000 - frame});
    }
  });

  it('keeps blocks against each other while its queue holds sound: back to back, gaps, tails',
     () => {
       const cases = [
         {name: 'back to back, in one message',
          messages: [[block(1000, 200, 0.5, 1, 0.125), block(1200, 100, -0.5, 2, 0.375)]],
          heard: [[0.5, 200], [-0.5, 100], [0.375, 1], [0, 211]]},
         {name: 'back to back, the second while the first plays',
          messages: [[block(1000, 300, 0.5, 1, 0.125)], [block(1300, 100, -0.5, 2, 0.375)]],
          heard: [[0.5, 300], [-0.5, 100], [0.375, 1], [0, 111]]},
         {name: 'a gap of 50 samples that the scheduler left',
          messages: [[block(1000, 300, 0.5, 1)], [block(1350, 100, -0.5, 2)]],
          heard: [[0.5, 300], [0, 50], [-0.5, 100], [0, 62]]},
         {name: 'the offset of the first block kept by the second',
          messages: [[block(700, 300, 0.5, 1)], [block(1000, 100, -0.5, 2)]],
          heard: [[0.5, 300], [-0.5, 100], [0, 112]]},
         {name: 'the tail of the last block',
          messages: [[block(1000, 300, 0.5, 1, 0.25)]],
          heard: [[0.5, 300], [0.25, 1], [0, 211]]},
       ];
       for (const c of cases) {
         const worklet = speaker(1000);
         const played = [];
         worklet.send({blocks: c.messages[0]});
         for (const message of c.messages.slice(1)) {
           played.push(...worklet.render(1));
           worklet.send({blocks: message});
         }
         played.push(...worklet.render(4 - (c.messages.length - 1)));
         assert.deepEqual(stretches(played), c.heard, c.name);
       }
     });

  it('plays a block that comes once its queue has run dry at once, not at its late frame', () => {
    const worklet = speaker(1000);
    worklet.send({blocks: [block(1000, 100, 0.5, 1)]});
    const first = worklet.render(2);
    // Named back to back with the first, it comes after the first has played.
    worklet.send({blocks: [block(1100, 100, -0.5, 2)]});
    const second = worklet.render(1);
    assert.deepEqual(stretches(first), [[0.5, 100], [0, 156]]);
    assert.deepEqual(stretches(second), [[-0.5, 100], [0, 28]]);
    assert.deepEqual(worklet.posted.filter((m) => 'offset' in m), [{offset: 156}]);
  });

  it('starts a queue at the first quantum it renders, not at the frame the block came at', () => {
    // A node just connected is rendered from a later quantum on: here three quanta later.
    const worklet = speaker(1000);
    worklet.send({blocks: [block(1000, 200, 0.5, 1), block(1200, 100, -0.5, 2, 0.25)]});
    worklet.skip(3);
    assert.deepEqual(stretches(worklet.render(3)), [[0.5, 200], [-0.5, 100], [0.25, 1], [0, 83]]);
    assert.deepEqual(worklet.posted, [{offset: 384}, {drained: 2}]);
  });

  it('waits for a block that names a frame ahead of the audio clock', () => {
    const worklet = speaker(1000);
    worklet.send({blocks: [block(1100, 50, 0.5, 1)]});
    assert.deepEqual(stretches(worklet.render(2)), [[0, 100], [0.5, 50], [0, 106]]);
  });

  it('drops every block at a stop, from the next quantum on', () => {
    const worklet = speaker(1000);
    worklet.send({blocks: [block(1000, 200, 0.5, 1), block(1200, 400, -0.5, 2, 0.75)]});
    const before = worklet.render(1);
    worklet.send({stop: true});
    assert.deepEqual(stretches([...before, ...worklet.render(6)]), [[0.5, 128], [0, 768]]);
    // A block after the stop plays at once, as after any silence.
    worklet.send({blocks: [block(100, 10, 0.5, 3)]});
    assert.deepEqual(stretches(worklet.render(1)), [[0.5, 10], [0, 118]]);
  });

  it('says when its queue has run dry, after the tail, with the last block', () => {
    const worklet = speaker(1000);
    worklet.send({blocks: [block(1000, 200, 0.5, 1), block(1200, 127, -0.5, 2, 0.75)]});
    worklet.render(2);
    assert.deepEqual(worklet.posted, []);
    worklet.render(1);
    assert.deepEqual(worklet.posted, [{drained: 2}]);
    worklet.render(3);
    assert.deepEqual(worklet.posted, [{drained: 2}], 'said once');
  });
});
