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

const pitFrequencyHz = 1193180;
// The synthesiser's peak level, as the page hands it to Web Audio (int16 / 32768).
export const amplitude = 5000;
// The edges of a sample placed by its value: exact to much less than this, in samples.
const edgeTolerance = 0.02;

// What is wrong with `samples` (int16 values at `sampleRate`) as the sound of one phrase, the
// tones the console queued for it (with startCounts, lengthCounts and divisor): an empty list
// when it sounds as one unbroken stretch of the phrase's length, every tone at its frequency
// and length, each edge of its square wave after a whole half cycle.
export function phraseFaults(samples, sampleRate, phrase) {
  const samplesPerCount = sampleRate / pitFrequencyHz;
  const {runs, edges} = analyseWave(samples, amplitude);
  if (runs.length !== 1) {
    return [`${runs.length} stretches of sound, not one: ` +
            runs.map((run) => `${run.start.toFixed(2)}-${run.end.toFixed(2)}`).join(' ')];
  }
  const faults = [];
  const [run] = runs;
  const origin = phrase[0].startCounts;
  const lengthCounts = phrase.at(-1).startCounts + phrase.at(-1).lengthCounts - origin;
  if (Math.abs(run.end - run.start - lengthCounts * samplesPerCount) >= edgeTolerance) {
    faults.push(`${run.end - run.start} samples, not ${lengthCounts * samplesPerCount}`);
  }
  for (const [t, tone] of phrase.entries()) {
    // Within a tone, every edge comes after a whole half cycle of its square wave: the timer's
    // count over two, one count longer for the high half of an odd divisor.
    const halves = [Math.ceil(tone.divisor / 2), Math.floor(tone.divisor / 2)]
                       .map((counts) => counts * samplesPerCount);
    const from = run.start + (tone.startCounts - origin) * samplesPerCount;
    const to = from + tone.lengthCounts * samplesPerCount;
    const within = edges.filter((edge) => edge > from + edgeTolerance && edge < to - edgeTolerance);
    if (within.length === 0) {
      faults.push(`tone ${t}: no edge`);
      continue;
    }
    let previous = from;
    for (const edge of within) {
      const half = edge - previous;
      if (!halves.some((length) => Math.abs(half - length) < edgeTolerance)) {
        faults.push(`tone ${t} (${pitFrequencyHz / tone.divisor} Hz): a half cycle of ${half} ` +
                    `samples, not ${halves.join(' or ')}`);
        break;
      }
      previous = edge;
    }
    const expectedEdges = tone.lengthCounts * samplesPerCount / (halves[0] + halves[1]) * 2;
    if (Math.abs(within.length - expectedEdges) > 1.5) {
      faults.push(`tone ${t}: ${within.length} edges, not about ${expectedEdges}`);
    }
  }
  return faults;
}
