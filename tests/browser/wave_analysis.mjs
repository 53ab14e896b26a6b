// SPDX-License-Identifier: GPL-2.0-or-later

// Reads the square waves of the speaker out of rendered samples, the way the synthesiser's own
// tests do: a sample at the full level lies within one half of a cycle; a sample between the
// levels holds an edge, and its value tells where in it the edge lies.

// Stretches of sound between silences of at least two samples, and every change between the
// high and the low level, all in samples to a fraction of one.
export function analyseWave(samples, amplitude) {
  const runs = [];
  const edges = [];
  let fullLevel = 0;  // the last full level: +1, -1, or 0 in silence
  let partialBefore = false;
  let partialValue = 0;
  let silentRun = 2;
  for (let k = 0; k < samples.length; ++k) {
    const value = samples[k];
    if (value === 0) {
      ++silentRun;
      if (silentRun >= 2) {
        fullLevel = 0;
      }
    } else {
      if (silentRun >= 2) {
        runs.push({start: k + 1 - Math.abs(value) / amplitude, end: 0});
      }
      silentRun = 0;
      runs[runs.length - 1].end = k + Math.abs(value) / amplitude;
    }
    if (Math.abs(value) === amplitude) {
      const level = value > 0 ? 1 : -1;
      if (fullLevel === -level) {
        if (!partialBefore) {
          edges.push(k);
        } else {
          // The sample before held the old level for a fraction f of its length.
          const f = (1 - (level * partialValue) / amplitude) / 2;
          edges.push(k - 1 + f);
        }
      }
      fullLevel = level;
      partialBefore = false;
    } else {
      partialBefore = true;
      partialValue = value;
    }
  }
  return {runs, edges};
}
