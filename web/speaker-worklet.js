// SPDX-License-Identifier: GPL-2.0-or-later

// The page's speaker on the browser's audio thread (page.js loads it with
// audioWorklet.addModule): the synthesiser's blocks of samples, posted from the main thread,
// played back to back from a queue, so that a busy main thread never breaks a phrase that it
// has handed over.
//
// Each block names the frame it is to start at, on the audio clock as the scheduler sees it
// (console/audio/sound_scheduler), and plays at that frame moved by an offset. The offset is
// fixed when a block comes to an empty queue: the block plays from the first quantum rendered
// after it arrives, with no lead, and the offset is what it took to get there. While the queue
// holds sound, every block keeps its place against the one before: one that starts where the
// one before ended follows it to the sample, and a gap between them stays a gap of its length.
// The main thread is told the offset, which it takes from the audio clock it gives the
// scheduler, so that the scheduler sees the sound where it plays; and it is told when the queue
// has run dry, so that it can let the context rest.
//
// A block comes with its tail: the sample across the end of the sound so far, which the
// scheduler renders only once it knows that no tone follows (console/browser/worklet_timing).
// The tail plays after the last block of the queue, and a block that follows takes its place,
// so a phrase ends on time to the sample however late the main thread learns that it has ended.
//
// Messages in: {blocks: [{frame, samples, tail (Float32Arrays), id}]} the blocks that the game
// handed over at once; {stop: true} drops every block at once. Messages out: {offset} when the
// offset changes; {drained: id} when the sound ran out after block `id`.

'use strict';

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    // {start, samples, id}, start on the context's frames, in order; the last one's samples
    // end with its tail.
    this.blocks = [];
    this.end = 0;      // the frame after the last queued sample, the tail's not counted
    this.tailEnd = 0;  // the same with the tail
    this.offset = 0;
    this.toldOffset = 0;  // the offset the page knows
    // A block came to an empty queue, and its place waits for the next quantum rendered.
    this.restarting = false;
    this.port.onmessage = ({data}) => {
      if (data.stop) {
        this.stop();
      } else {
        data.blocks.forEach((block) => this.queue(block));
      }
    };
  }

  queue({frame, samples, tail, id}) {
    let start = frame + this.offset;
    // A tail not yet begun gives way to the block; one already playing is heard whole.
    const tailBegun = this.tailEnd > this.end && currentFrame > this.end;
    if (!tailBegun && this.blocks.length > 0) {
      const last = this.blocks[this.blocks.length - 1];
      last.samples = last.samples.subarray(0, this.end - last.start);
      this.tailEnd = this.end;
    }
    // A block never starts in the past, nor over the sound before it: the scheduler began a
    // new phrase where its clock said the last had ended, and that clock may lag the audio
    // thread's by a callback.
    const earliest = Math.max(currentFrame, this.tailEnd);
    if (start < earliest) {
      start = earliest;
    }
    if (this.blocks.length === 0) {
      this.restarting = true;  // the page is told the offset once it is settled
      this.offset = start - frame;
    } else {
      this.offset = start - frame;
      this.tellOffset();
    }
    const whole = new Float32Array(samples.length + tail.length);
    whole.set(samples);
    whole.set(tail, samples.length);
    this.blocks.push({start, samples: whole, id});
    this.end = start + samples.length;
    this.tailEnd = this.end + tail.length;
  }

  tellOffset() {
    if (this.offset !== this.toldOffset) {
      this.toldOffset = this.offset;
      this.port.postMessage({offset: this.offset});
    }
  }

  stop() {
    this.restarting = false;
    this.blocks = [];
    this.end = 0;
    this.tailEnd = 0;
  }

  process(inputs, outputs) {
    if (this.blocks.length === 0) {
      return true;  // the output stays silent; the page suspends the context when quiet
    }
    const output = outputs[0][0];
    const from = currentFrame;
    // The queue's sound starts no sooner than the first quantum rendered after it came: a node
    // just connected is rendered only from a later quantum on, and its first samples would be
    // lost. The offset is settled here, and the page told.
    if (this.restarting) {
      this.restarting = false;
      const late = Math.max(0, from - this.blocks[0].start);
      for (const block of this.blocks) {
        block.start += late;
      }
      this.end += late;
      this.tailEnd += late;
      this.offset += late;
      this.tellOffset();
    }
    const to = from + output.length;
    while (this.blocks.length > 0 && this.blocks[0].start < to) {
      const block = this.blocks[0];
      const first = Math.max(block.start, from);
      const last = Math.min(block.start + block.samples.length, to);
      if (last > first) {
        output.set(block.samples.subarray(first - block.start, last - block.start), first - from);
      }
      if (block.start + block.samples.length > to) {
        break;
      }
      this.blocks.shift();
      if (this.blocks.length === 0) {
        this.port.postMessage({drained: block.id});
      }
    }
    return true;
  }
}

registerProcessor('noughts-speaker', SpeakerProcessor);
