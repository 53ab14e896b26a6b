// SPDX-License-Identifier: GPL-2.0-or-later

// Hears the page's sound as the audio context renders it: a worklet of the tests' own listens
// to everything the page connects to the context's output, whichever way the page plays its
// samples, and keeps each stretch of sound (up to a quarter of a second of silence) with the
// frame of its first sample. Beside it, the moments the page painted the canvas and handed a
// block of samples over, on the page's clock, so that the lag from the screen to the sound can
// be read: a frame of the audio clock is put on the page's clock by the context's own output
// timestamp, which counts the output's latency in.
//
// installAudioTap is installed before the page's own script runs (evaluateOnNewDocument); the
// page must be opened with its Content-Security-Policy bypassed, as the tap's worklet comes
// from a blob.

// What is installed in the page.
export function installAudioTap() {
  const tapSource = `
    const quietFrames = Math.round(sampleRate / 4);
    registerProcessor('noughts-test-tap', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunks = [];
        this.startFrame = 0;
        this.silentFor = 0;
        this.port.onmessage = () => this.flush();
      }
      flush() {
        if (this.chunks.length === 0) {
          this.port.postMessage(null);
          return;
        }
        let length = this.chunks.reduce((sum, chunk) => sum + chunk.length, 0) - this.silentFor;
        const samples = new Float32Array(length);
        let at = 0;
        for (const chunk of this.chunks) {
          samples.set(chunk.subarray(0, Math.min(chunk.length, length - at)), at);
          at += chunk.length;
          if (at >= length) {
            break;
          }
        }
        this.port.postMessage({startFrame: this.startFrame, samples}, [samples.buffer]);
        this.chunks = [];
      }
      process(inputs) {
        const input = inputs[0] && inputs[0][0];
        const quantum = 128;
        let first = -1;
        if (input) {
          first = input.findIndex((value) => value !== 0);
        }
        if (this.chunks.length === 0) {
          if (first < 0) {
            return true;
          }
          this.port.postMessage('sounding');
          this.startFrame = currentFrame + first;
          this.chunks.push(input.slice(first));
          this.silentFor = 0;
          return true;
        }
        this.chunks.push(input ? input.slice() : new Float32Array(quantum));
        let last = -1;
        if (input) {
          for (let k = input.length - 1; k >= 0; --k) {
            if (input[k] !== 0) {
              last = k;
              break;
            }
          }
        }
        this.silentFor = last < 0 ? this.silentFor + quantum : quantum - 1 - last;
        if (this.silentFor >= quietFrames) {
          this.flush();
        }
        return true;
      }
    });`;
  const tapUrl = URL.createObjectURL(new Blob([tapSource], {type: 'text/javascript'}));
  const heard = {contextsMade: 0, contexts: [], runs: [], frames: [], blocks: [], latency: null};
  window.audioTap = heard;
  const taps = new Map();  // context -> promise of its tap node
  // What the tests wait on: a stretch beginning, a stretch ended; each waiter is called at
  // every such moment and stays until it returns true.
  let waiters = [];
  const news = () => {
    waiters = waiters.filter((waiter) => !waiter());
  };
  heard.stretchesBegun = 0;
  // Settles to true once `test()` holds, or to false after `timeoutMs`.
  heard.until = (test, timeoutMs) => new Promise((resolve) => {
    const check = () => {
      if (!test()) {
        return false;
      }
      clearTimeout(timer);
      resolve(true);
      return true;
    };
    const timer = setTimeout(() => {
      waiters = waiters.filter((waiter) => waiter !== check);
      resolve(false);
    }, timeoutMs);
    if (!check()) {
      waiters.push(check);
    }
  });
  // Settles once the tap of every context made so far listens: sound that a context renders
  // before then is not heard.
  heard.listening = () => Promise.all(taps.values()).then(() => true);
  const tapNodes = new Map();  // context -> its tap node, once made
  const addModule = AudioWorklet.prototype.addModule;
  // Taken now, so that a test may hide AudioWorklet from the page and the tap still has it.
  const workletOf = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet').get;

  function tapOf(context) {
    if (!taps.has(context)) {
      taps.set(context, addModule.call(workletOf.call(context), tapUrl).then(() => {
        const node = new AudioWorkletNode(context, 'noughts-test-tap', {
          numberOfInputs: 1, numberOfOutputs: 0, channelCount: 1,
          channelCountMode: 'explicit',
        });
        node.port.onmessage = ({data}) => {
          if (data === 'sounding') {
            heard.stretchesBegun += 1;
            news();
            return;
          }
          if (data) {
            const stamp = context.getOutputTimestamp();
            heard.runs.push({
              startFrame: data.startFrame,
              heardAt: stamp.performanceTime +
                  (data.startFrame / context.sampleRate - stamp.contextTime) * 1000,
              sampleRate: context.sampleRate,
              samples: data.samples,
            });
          }
          heard.flushed?.();
          news();
        };
        heard.latency = {output: context.outputLatency, base: context.baseLatency};
        tapNodes.set(context, node);
        heard.flush = () => new Promise((resolve) => {
          heard.flushed = resolve;
          node.port.postMessage('flush');
        });
        return node;
      }));
    }
    return taps.get(context);
  }

  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      heard.contextsMade += 1;
      heard.contexts.push(this);
      tapOf(this);
    }
  };
  // The page's own worklet, where it has one, is added once the tap is there, so that the tap
  // hears the first block.
  AudioWorklet.prototype.addModule = function(url, ...rest) {
    const context = [...taps.keys()].find((made) => workletOf.call(made) === this);
    const ready = context ? tapOf(context) : Promise.resolve();
    return ready.then(() => addModule.call(this, url, ...rest));
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(target, ...rest) {
    const result = connect.call(this, target, ...rest);
    // At once where the tap is there (as for the page's worklet, whose module waits for the
    // tap's): connected a task later, the tap could miss the first quanta.
    if (target instanceof AudioDestinationNode && tapNodes.has(this.context)) {
      connect.call(this, tapNodes.get(this.context));
    } else if (target instanceof AudioDestinationNode && taps.has(this.context)) {
      taps.get(this.context).then((tap) => connect.call(this, tap));
    }
    return result;
  };
  // The moments of the page's paints and of its blocks, once its script has made noughtsPage.
  document.addEventListener('DOMContentLoaded', () => {
    for (const [name, into] of [['showFrame', heard.frames], ['play', heard.blocks]]) {
      const original = noughtsPage[name];
      noughtsPage[name] = function(...args) {
        into.push(performance.now());
        return original.apply(this, args);
      };
    }
  });
}

// Opens the game with the tap installed (`options` as harness.mjs's openGame takes them).
export async function openTappedGame(openGame, options = {}) {
  return openGame({
    ...options,
    prepare: async (page) => {
      await page.setBypassCSP(true);
      await page.evaluateOnNewDocument(installAudioTap);
      await options.prepare?.(page);
    },
  });
}

// What the tap has heard so far, the stretch still sounding included: each stretch with its
// first sample's frame and moment, and its samples as int16 values; the paints and the blocks.
export async function heardSound(page) {
  return page.evaluate(async () => {
    const heard = window.audioTap;
    await heard.flush?.();
    return {
      contextsMade: heard.contextsMade,
      latency: heard.latency,
      frames: heard.frames,
      blocks: heard.blocks,
      runs: heard.runs.map((run) => ({
        startFrame: run.startFrame,
        heardAt: run.heardAt,
        sampleRate: run.sampleRate,
        samples: Array.from(run.samples, (value) => Math.round(value * 32768)),
      })),
    };
  });
}

// Waits until the tap of every audio context that the page has made listens.
export async function tapListening(page) {
  await page.evaluate(() => window.audioTap.listening());
}

// Waits until the tap has heard `count` stretches of sound end (up to `timeoutMs`, then the
// assertions tell what was heard). The test stays off the page's thread meanwhile, so as not
// to hold up the game's timers.
export async function stretchesHeard(page, count, timeoutMs = 20000) {
  return page.evaluate((wanted, timeout) => window.audioTap.until(
      () => window.audioTap.runs.length >= wanted, timeout), count, timeoutMs);
}

// Waits until the tap has heard `count` stretches of sound begin.
export async function stretchesBegun(page, count, timeoutMs = 20000) {
  return page.evaluate((wanted, timeout) => window.audioTap.until(
      () => window.audioTap.stretchesBegun >= wanted, timeout), count, timeoutMs);
}

// The lag of each stretch of sound from the paint that goes with it: the first paint after
// the block that began the stretch, which the page makes in the same task (the game changes
// the screen, hands its tone over and paints at the wait that follows). In milliseconds.
export function lagsFromScreen({runs, frames, blocks}) {
  const lags = [];
  let after = -Infinity;
  for (const run of runs) {
    const block = blocks.find((moment) => moment > after && moment <= run.heardAt);
    const paint = block === undefined ? undefined : frames.find((moment) => moment >= block);
    if (paint !== undefined) {
      lags.push(run.heardAt - paint);
    }
    after = run.heardAt + (run.samples.length / run.sampleRate) * 1000;
  }
  return lags;
}
