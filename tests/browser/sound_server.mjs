// SPDX-License-Identifier: GPL-2.0-or-later

// The page's sound through a real sound server: a private PulseAudio, or PipeWire with its
// pulse server, started by the native tests' own launcher (noughts_test_sound_server, found
// through NOUGHTS_SOUND_SERVER, which scripts/test-web sets), Chromium playing into its null
// sink, and the sink's monitor as recorded there, read back as stretches of sound with the
// moment each began on this process's monotonic clock.

import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import {launchBrowser, referenceScreen} from './harness.mjs';
import {amplitude, analyseWave} from './wave_analysis.mjs';

// The kinds of server, as the program names them.
export const serverKinds = ['pulseaudio', 'pipewire'];
// What each server's mixing of Chromium's two channels into the mono sink does to the level:
// PulseAudio averages them, PipeWire adds them at 3 dB down each (5000 comes back as 7071).
// Every sample is scaled alike, so the edges keep their places.
const mixGains = {pulseaudio: 1, pipewire: Math.SQRT2};

// Milliseconds on CLOCK_MONOTONIC, the clock the program stamps the monitor's chunks with.
export function monotonicMs() {
  return Number(process.hrtime.bigint()) / 1e6;
}

// Starts a server of `kind` and its recording, at the recording latency the native tests
// use unless `recordingLatencyMs` says otherwise. Gives {environment, sampleRate, kill(),
// restart(), recording(), waitForSilence(), close()}; the commands resolve once the program
// has carried them out, and reject with what it said when it could not.
export async function startSoundServer(kind, {recordingLatencyMs} = {}) {
  const program = process.env.NOUGHTS_SOUND_SERVER;
  if (!program) {
    throw new Error('NOUGHTS_SOUND_SERVER is not set: run the browser tests through ' +
                    'scripts/test-web');
  }
  const child = spawn(program, [kind, ...(recordingLatencyMs ? [`${recordingLatencyMs}`] : [])],
                      {stdio: ['pipe', 'pipe', 'inherit']});
  const lines = readline.createInterface({input: child.stdout});
  const waiting = [];
  let ended = null;
  lines.on('line', (line) => waiting.shift()?.resolve(JSON.parse(line)));
  child.on('exit', (code, signal) => {
    ended = new Error(`the sound server's program ended (${signal ?? code})`);
    waiting.splice(0).forEach(({reject}) => reject(ended));
  });
  const answer = () => new Promise((resolve, reject) => {
    if (ended) {
      reject(ended);
    } else {
      waiting.push({resolve, reject});
    }
  });
  const command = async (line) => {
    const answered = answer();
    child.stdin.write(`${line}\n`);
    const reply = await answered;
    if (reply.error) {
      throw new Error(`${kind}: ${line}: ${reply.error}`);
    }
    return reply;
  };
  const ready = await answer();
  if (ready.error) {
    throw new Error(`the ${kind} server did not start: ${ready.error}`);
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-monitor-'));
  return {
    kind,
    environment: ready.environment,
    sampleRate: ready.sampleRate,
    kill: () => command('kill'),
    restart: () => command('restart'),
    // Everything the monitor gave so far: {sampleRate, samples (Int16Array), segments,
    // mixGain}, a segment for each run of the server, with its samples' range and the chunks'
    // arrivals.
    async recording() {
      const file = path.join(folder, 'monitor.json');
      await command(`save ${file}`);
      const {sampleRate, segments} = JSON.parse(fs.readFileSync(file, 'utf8'));
      const raw = fs.readFileSync(`${file}.raw`);
      const samples = new Int16Array(raw.buffer, raw.byteOffset, raw.length / 2);
      return {sampleRate, samples, segments, mixGain: mixGains[kind]};
    },
    // Resolves once the monitor of the server's present run has given, from the sample
    // `fromSample` of the recording on, a sound and then `silenceMs` of silence: to true, or to
    // false when `timeoutMs` passed first or no server runs.
    async waitForSilence(fromSample, silenceMs, timeoutMs) {
      const reply = await command(
          `wait-silence ${fromSample} ${silenceMs} ${Math.max(0, Math.round(timeoutMs))}`);
      return reply.heard;
    },
    async close() {
      if (!ended) {
        const gone = new Promise((resolve) => child.once('exit', resolve));
        child.stdin.end('quit\n');
        await gone;
      }
      fs.rmSync(folder, {recursive: true, force: true});
    },
  };
}

// Chromium playing into `server`'s sink (launchBrowser's other options as it takes them).
export function launchBrowserOn(server, options = {}) {
  return launchBrowser({...options, environment: {...server.environment, ...options.environment}});
}

// The moment, in monotonic milliseconds, at which the sample at `position` of `segment` was
// played, as the native tests' Recording::TimeOf has it: no sample arrives before it was
// played, so the earliest arrival of a later sample within the next second, less the time
// between the two, bounds the moment from above.
function timeOf(segment, position, sampleRate) {
  let best = Infinity;
  for (const [endSample, arrivedNs] of segment.chunks) {
    const after = endSample - position;
    if (after >= 0 && after <= sampleRate) {
      best = Math.min(best, arrivedNs / 1e6 - (after / sampleRate) * 1000);
    }
  }
  return best;
}

// The stretches of sound that the monitor gave, each with its samples (a sample of silence
// either side, for the wave analysis) brought back to the synthesiser's level where the
// server's mixing raised it (mixGain), its place in the recording (start, end, and whether
// it is over) and `heardAt`, the moment of its first sample in monotonic milliseconds.
// Stretches end at a silence of a quarter of a second, or where one run of the server ended.
export function monitorRuns({sampleRate, samples, segments, mixGain}) {
  const runs = [];
  for (const segment of segments) {
    let own = samples.subarray(segment.firstSample, segment.endSample);
    if (mixGain !== 1) {
      own = Int16Array.from(own, (value) => Math.round(value / mixGain));
    }
    // As the tap hears a phrase: a silence of less than a quarter of a second inside one
    // leaves it one stretch, for the wave analysis to find.
    const stretches = [];
    for (const run of analyseWave(own, amplitude).runs) {
      if (stretches.length > 0 && run.start - stretches.at(-1).end < sampleRate / 4) {
        stretches.at(-1).end = run.end;
      } else {
        stretches.push({...run});
      }
    }
    for (const run of stretches) {
      const from = Math.max(0, Math.floor(run.start) - 1);
      const to = Math.min(own.length, Math.ceil(run.end) + 1);
      runs.push({
        start: segment.firstSample + run.start,
        end: segment.firstSample + run.end,
        // Over once the server has played a quarter of a second of silence after it.
        over: run.end < own.length - sampleRate / 4,
        heardAt: timeOf(segment, segment.firstSample + run.start, sampleRate),
        sampleRate,
        samples: Array.from(own.subarray(from, to)),
      });
    }
  }
  return runs;
}

// The offset from the page's clock (performance.now()) to the monotonic clock, in
// milliseconds: read across the shortest of a few round trips, so good to a fraction of one.
export async function pageClockOffset(page) {
  let best = {trip: Infinity, offset: 0};
  for (let i = 0; i < 8; ++i) {
    const before = monotonicMs();
    const pageNow = await page.evaluate(() => performance.now());
    const after = monotonicMs();
    if (after - before < best.trip) {
      best = {trip: after - before, offset: (before + after) / 2 - pageNow};
    }
  }
  return best.offset;
}

// Waits until the monitor has given `count` stretches of sound from the sample `fromSample`
// on, all over, and gives them; or gives those heard when `timeoutMs` has passed first.
export async function waitForPhrases(server, count, {timeoutMs = 15000, fromSample = 0} = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const over = monitorRuns(await server.recording()).filter((run) => run.over);
    const runs = over.filter((run) => run.start >= fromSample);
    if (runs.length >= count) {
      return runs;
    }
    // The next stretch is over once the program has recorded a sound after those that are,
    // and then the quarter of a second of silence that ends a stretch (monitorRuns).
    const after = Math.max(fromSample, ...over.map((run) => Math.ceil(run.end)));
    if (!(await server.waitForSilence(after, 250, deadline - Date.now()))) {
      return monitorRuns(await server.recording())
          .filter((run) => run.over && run.start >= fromSample);
    }
  }
}

// The Weak computer's game that the player wins (see page.test.mjs), a move at a time as a
// person plays it: the computer's pair after each of the first two moves, the sweep of the win
// after the third.
export const wonGameMoves = [
  ['1', 'Enter', '1', 'Enter', '5', 'Enter'], ['3', 'Enter'], ['7', 'Enter'],
];

// The tones that each of `moves` adds, as the headless console queues them.
export function phrasesOf(moves) {
  const phrases = [];
  const keys = [];
  let before = 0;
  for (const move of moves) {
    keys.push(...move);
    const {tones} = referenceScreen(keys);
    phrases.push(tones.slice(before));
    before = tones.length;
  }
  return phrases;
}
