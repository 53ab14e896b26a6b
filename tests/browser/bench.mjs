// SPDX-License-Identifier: GPL-2.0-or-later

// Figures of the web page, measured in headless Chromium (scripts/test-web --bench):
// - the time from the start of navigation to the first frame on the canvas, the title;
// - the size of the module and its script, compressed as a web server would send them;
// - the bytes that the first visit's page takes from the server, with the encodings Chromium
//   asks for and with none;
// - the main thread's busy time while the game waits for a key, and how often it wakes;
// - on an emulated phone: the same with the key pad shown and hidden, the title time with the
//   CPU slowed down four times, and what the pad, the manifest, the icons and the worker add
//   to the first load;
// - the sound as the audio context renders it (audio_tap.mjs), quiet and with a busy loop on
//   every core: the computer's pairs and the sweeps of a win heard exact, the lag from the
//   paint of the screen to the first sample heard, and the whole browser's processor time
//   while the game waits after a sound;
// - the same sound as a real PulseAudio server and PipeWire's pulse server play it into their
//   sinks (sound_server.mjs), quiet, with 0.8 s pauses, with every core and with the memory
//   busy, the lag to the first sample that the sink's monitor gives;
// - Lighthouse's scores on its mobile and its desktop preset (lighthouse_scores.mjs), the lowest
//   of a few runs in each category.
// Nothing here passes or fails: the figures go to the README, against the budget.
// `node bench.mjs --sound-only` measures the sound alone, `--lighthouse-only` the scores,
// `--no-sound` all but the sound.
// `--recording-latency=MS` records the real servers' sinks at another latency than 100 ms.

import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {heardSound, lagsFromScreen, openTappedGame} from './audio_tap.mjs';
import {devices} from './devices.mjs';
import {
  launchBrowser,
  openGame,
  site,
  startServer,
  timeOfDay,
  typeKeys,
  waitForFirstFrame,
} from './harness.mjs';
import {lighthouseCategories, lighthouseRuns} from './lighthouse_scores.mjs';
import {
  launchBrowserOn,
  pageClockOffset,
  phrasesOf,
  serverKinds,
  startSoundServer,
  waitForPhrases,
  wonGameMoves,
} from './sound_server.mjs';
import {phraseFaults} from './wave_analysis.mjs';

const titleLoads = 15;
const idleSeconds = 10;
const lighthouseRunsEach = 3;

function kib(bytes) {
  return `${(bytes / 1024).toFixed(1)} KiB`;
}

function sizes() {
  let plain = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of ['noughts.js', 'noughts.wasm']) {
    const bytes = fs.readFileSync(path.join(site(), name));
    plain += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
    brotli += zlib.brotliCompressSync(bytes, {
      params: {[zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY},
    }).length;
  }
  return {plain, gzip, brotli};
}

async function titleTimes(browser, baseUrl, options = {}, loads = titleLoads) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const {page} = await openGame(browser, baseUrl, options);
    times.push(await page.evaluate(
        () => performance.getEntriesByName('noughts-first-frame')[0].startTime));
    await page.close();
  }
  return times.sort((a, b) => a - b);
}

// What the page of a first visit fetches, up to its first frame and a quiet network, as its
// Resource Timing gives it: the bytes on the wire (headers too), the bodies as sent and as
// unpacked. In a context of its own, with an empty cache and no worker; with `acceptEncoding`
// the page's requests ask for those encodings, not Chromium's own (gzip, deflate, br, zstd).
async function firstLoadBytes(browser, baseUrl, acceptEncoding = null) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (acceptEncoding) {
      await page.setExtraHTTPHeaders({'Accept-Encoding': acceptEncoding});
    }
    await page.goto(`${baseUrl}?timeofday=${timeOfDay}`, {waitUntil: 'networkidle0'});
    await waitForFirstFrame(page);
    return page.evaluate(() => {
      const entries = [...performance.getEntriesByType('navigation'),
                       ...performance.getEntriesByType('resource')]
                          .filter((entry) => !entry.name.startsWith('data:'));
      const sum = (field) => entries.reduce((total, entry) => total + entry[field], 0);
      return {
        files: entries.length,
        transfer: sum('transferSize'),
        encoded: sum('encodedBodySize'),
        decoded: sum('decodedBodySize'),
      };
    });
  } finally {
    await context.close();
  }
}

// The main thread's busy time over `seconds` of waiting, as a share of one core, and the
// frames drawn and sleeps begun per second.
async function countCalls(page) {
  await page.evaluate(() => {
    window.benchCounts = {frames: 0, sleeps: 0};
    for (const [name, counter] of [['showFrame', 'frames'], ['sleep', 'sleeps']]) {
      const original = noughtsPage[name];
      noughtsPage[name] = (...args) => {
        window.benchCounts[counter] += 1;
        return original(...args);
      };
    }
  });
}

async function idle(page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value;
  };
  await page.evaluate(() => {
    window.benchCounts = {frames: 0, sleeps: 0};
  });
  const before = await busy();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await busy();
  const counts = await page.evaluate(() => window.benchCounts);
  await session.detach();
  return {
    share: (after - before) / seconds,
    framesPerSecond: counts.frames / seconds,
    sleepsPerSecond: counts.sleeps / seconds,
  };
}

// What the browser itself costs for a blinking cursor: a page of nothing but a canvas of the
// same size and scale, on which a timer redraws one cell as often as the game's cursor blinks.
async function referenceBlink(browser, seconds) {
  const page = await browser.newPage();
  await page.setViewport({width: 1500, height: 900});
  await page.setContent(`<canvas width="720" height="400" style="position:absolute;left:30px;
      top:50px;width:1440px;height:800px;image-rendering:pixelated"></canvas>`);
  await page.evaluate(() => {
    const context = document.querySelector('canvas').getContext('2d', {alpha: false});
    const cell = new ImageData(9, 16);
    let lit = false;
    setInterval(() => {
      lit = !lit;
      cell.data.fill(lit ? 255 : 0);
      context.putImageData(cell, 9 * 45, 16 * 18);
    }, 114);
  });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => (await session.send('Performance.getMetrics'))
                              .metrics.find((metric) => metric.name === 'TaskDuration').value;
  const before = await busy();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const share = ((await busy()) - before) / seconds;
  await page.close();
  return share;
}

// The files that the first visit fetches for the phone and the app: the page itself (the pad's
// keys and styles are in it), the manifest and its icons, the worker, and the licence texts
// that the worker keeps with the rest of the site.
function appSizes() {
  let gzip = 0;
  for (const name of ['index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
                      'icon-maskable.png', 'service-worker.js', 'COPYING.txt',
                      'font-copyright.txt']) {
    gzip += zlib.gzipSync(fs.readFileSync(path.join(site(), name)), {level: 9}).length;
  }
  return gzip;
}

const phone = devices['a phone upright'];

async function slowPhone(page) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', {rate: 4});
}

// The Weak computer's game that the player wins, a move at a time with a pause after each, as
// a person plays: the computer's pair after each of the first two moves, the sweep after the
// third.
const soundMoves = wonGameMoves;
const soundPhrases = () => phrasesOf(soundMoves);
const soundGames = 6;
const movePauseMs = 1200;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Processor time of the browser and every process under it, in seconds, from /proc.
function browserCpuSeconds(browser) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
  const children = new Map();
  const times = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) {
      continue;
    }
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    if (!children.has(parent)) {
      children.set(parent, []);
    }
    children.get(parent).push(Number(name));
    times.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticks);
  }
  let total = 0;
  const pending = [browser.process().pid];
  while (pending.length > 0) {
    const pid = pending.pop();
    total += times.get(pid) || 0;
    pending.push(...(children.get(pid) || []));
  }
  return total;
}

async function browserCpuShare(browser, seconds) {
  const before = browserCpuSeconds(browser);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (browserCpuSeconds(browser) - before) / seconds;
}

// A busy loop on every core, until the returned function is called.
function loadAllCores() {
  const loops = Array.from({length: os.availableParallelism()},
                           () => spawn(process.execPath, ['-e', 'for (;;) {}'], {stdio: 'ignore'}));
  return () => loops.forEach((loop) => loop.kill());
}

// Eight loops that fill 64 MiB afresh each time, as the native benchmark's memory load does,
// until the returned function is called.
function loadMemory() {
  const loops = Array.from({length: 8}, () => spawn(process.execPath, [
    '-e', 'for (let v = 0;; v = (v + 1) & 255) Buffer.alloc(64 << 20, v);',
  ], {stdio: 'ignore'}));
  return () => loops.forEach((loop) => loop.kill());
}

// Plays soundGames wins and reads what the tap heard: the phrases exact, and the lags.
async function soundRuns(browser, baseUrl) {
  const phrases = soundPhrases();
  const figures = {pairs: 0, pairsExact: 0, sweeps: 0, sweepsExact: 0, lags: [], faults: [],
                   latency: null};
  for (let g = 0; g < soundGames; ++g) {
    const {page} = await openTappedGame((options) => openGame(browser, baseUrl, options));
    // The strength first, as a person types it a moment before the first move: the first key
    // makes the audio context and loads the worklet, which the first phrase would otherwise
    // wait for (its lag then is the one figure of its own below).
    await typeKeys(page, soundMoves[0].slice(0, 2));
    await new Promise((resolve) => setTimeout(resolve, movePauseMs));
    for (const move of [soundMoves[0].slice(2), ...soundMoves.slice(1)]) {
      await typeKeys(page, move);
      await new Promise((resolve) => setTimeout(resolve, movePauseMs));
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const heard = await heardSound(page);
    await page.close();
    figures.latency = heard.latency;
    figures.lags.push(...lagsFromScreen(heard));
    phrases.forEach((phrase, p) => {
      const sweep = phrase.length > 2;
      const run = heard.runs[p];
      const faults = run ? phraseFaults(run.samples, run.sampleRate, phrase) : ['not heard'];
      figures[sweep ? 'sweeps' : 'pairs'] += 1;
      figures[sweep ? 'sweepsExact' : 'pairsExact'] += faults.length === 0 ? 1 : 0;
      if (faults.length > 0) {
        figures.faults.push(`game ${g + 1}, phrase ${p + 1}: ${faults[0]}`);
      }
    });
    if (heard.runs.length !== phrases.length) {
      figures.faults.push(`game ${g + 1}: ${heard.runs.length} stretches of sound heard`);
    }
  }
  return figures;
}

// The same wins through a real sound server, as its sink's monitor gives them, each move
// `pauseMs` after the last: the phrases exact, and the lags from the paint to the first sample
// the server played, its moment put on the page's clock.
async function serverSoundRuns(browser, baseUrl, sound, pauseMs) {
  const phrases = soundPhrases();
  const figures = {pairs: 0, pairsExact: 0, sweeps: 0, sweepsExact: 0, lags: [], faults: [],
                   latency: null};
  for (let g = 0; g < soundGames; ++g) {
    const {page} = await openTappedGame((options) => openGame(browser, baseUrl, options));
    const offset = await pageClockOffset(page);
    const fromSample = (await sound.recording()).samples.length;
    await typeKeys(page, soundMoves[0].slice(0, 2));
    await new Promise((resolve) => setTimeout(resolve, pauseMs));
    for (const move of [soundMoves[0].slice(2), ...soundMoves.slice(1)]) {
      await typeKeys(page, move);
      await new Promise((resolve) => setTimeout(resolve, pauseMs));
    }
    const runs = (await waitForPhrases(sound, phrases.length, {fromSample, timeoutMs: 10000}))
                     .map((run) => ({...run, heardAt: run.heardAt - offset}));
    const heard = await heardSound(page);
    await page.close();
    figures.latency = heard.latency;
    figures.lags.push(...lagsFromScreen({runs, frames: heard.frames, blocks: heard.blocks}));
    phrases.forEach((phrase, p) => {
      const sweep = phrase.length > 2;
      const run = runs[p];
      const faults = run ? phraseFaults(run.samples, run.sampleRate, phrase) : ['not heard'];
      figures[sweep ? 'sweeps' : 'pairs'] += 1;
      figures[sweep ? 'sweepsExact' : 'pairsExact'] += faults.length === 0 ? 1 : 0;
      if (faults.length > 0) {
        // Whether the fault came after the context: the tap hears what it rendered.
        const rendered = heard.runs[p];
        const whole = rendered &&
            phraseFaults(rendered.samples, rendered.sampleRate, phrase).length === 0;
        figures.faults.push(`game ${g + 1}, phrase ${p + 1}: ${faults[0]} (the context ` +
                            `rendered it ${whole ? 'exact' : 'with faults too'})`);
      }
    });
    if (runs.length !== phrases.length) {
      figures.faults.push(`game ${g + 1}: ${runs.length} stretches of sound heard`);
    }
  }
  return figures;
}

// The rows through each real server: quiet, with pauses of 0.8 s before each move, with every
// core busy and with the memory busy. `--recording-latency=MS` records the sink's monitor at
// another latency than the tests' 100 ms.
async function serverSoundFigures(url) {
  const names = {pulseaudio: 'PulseAudio', pipewire: 'PipeWire'};
  const latency = process.argv.find((arg) => arg.startsWith('--recording-latency='));
  const recordingLatencyMs = latency ? Number(latency.split('=')[1]) : undefined;
  for (const kind of serverKinds) {
    const sound = await startSoundServer(kind, {recordingLatencyMs});
    const browser = await launchBrowserOn(sound);
    try {
      for (const {load, pauseMs, start} of [
        {load: 'quiet', pauseMs: movePauseMs},
        {load: '0.8 s pauses', pauseMs: 800},
        {load: 'all cores busy', pauseMs: movePauseMs, start: loadAllCores},
        {load: 'memory busy', pauseMs: movePauseMs, start: loadMemory},
      ]) {
        const unload = start?.();
        try {
          soundLine(`${names[kind]}, ${load}`, await serverSoundRuns(browser, url, sound, pauseMs),
                    'heard on the sink');
        } finally {
          unload?.();
        }
      }
    } finally {
      await browser.close();
      await sound.close();
    }
  }
}

// The lag of a page's first phrase when it follows the first key at once, as the computer's
// pair does when the first move is typed with the strength and the starter: the audio context
// is made and the worklet loaded meanwhile.
async function firstSoundLags(browser, baseUrl) {
  const lags = [];
  for (let g = 0; g < soundGames; ++g) {
    const {page} = await openTappedGame((options) => openGame(browser, baseUrl, options));
    await typeKeys(page, soundMoves[0]);
    await new Promise((resolve) => setTimeout(resolve, movePauseMs));
    lags.push(...lagsFromScreen(await heardSound(page)).slice(0, 1));
    await page.close();
  }
  return lags;
}

function soundLine(load, figures, where = null) {
  const {lags} = figures;
  const latency = figures.latency ?
      `output latency ${(figures.latency.output * 1000).toFixed(1)} ms, base ` +
          `${(figures.latency.base * 1000).toFixed(1)} ms` :
      'no latency reported';
  line(`sound, ${load}`,
       `sweeps ${figures.sweepsExact} of ${figures.sweeps}, pairs ${figures.pairsExact} of ` +
           `${figures.pairs} exact`,
       lags.length === 0 ? 'no lag measured' :
           `lag median ${median(lags).toFixed(1)} ms, earliest ${Math.min(...lags).toFixed(1)}, ` +
           `worst ${Math.max(...lags).toFixed(1)} (${lags.length} phrases; ` +
           `${where ? `${where}; ` : ''}${latency})`);
  for (const fault of figures.faults.slice(0, 6)) {
    console.log(`${''.padEnd(22)}${fault}`);
  }
}

function line(name, figure, against) {
  console.log(`${name.padEnd(21)} ${figure.padEnd(40)}${against}`);
}

async function soundFigures(browser, url) {
  soundLine('quiet', await soundRuns(browser, url));
  const first = await firstSoundLags(browser, url);
  line('sound, first key', `lag median ${median(first).toFixed(1)} ms, worst ` +
           `${Math.max(...first).toFixed(1)}`,
       `(${first.length} pages, the first phrase right after the first key)`);
  const unload = loadAllCores();
  try {
    soundLine('all cores busy', await soundRuns(browser, url));
  } finally {
    unload();
  }
  // The whole browser while the game waits: before the first key (no audio context yet), and
  // after a phrase, once the page has let its context rest.
  const {page} = await openGame(browser, url, {
    prepare: (opened) => opened.evaluateOnNewDocument(() => {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        constructor(...args) {
          super(...args);
          window.benchContext = this;
        }
      };
    }),
  });
  const beforeSound = await browserCpuShare(browser, idleSeconds);
  await typeKeys(page, soundMoves[0]);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const afterSound = await browserCpuShare(browser, idleSeconds);
  const state = await page.evaluate(() => window.benchContext?.state ?? 'none');
  line('idle, whole browser', `${(afterSound * 100).toFixed(2)}% of a core after a sound`,
       `before the first key ${(beforeSound * 100).toFixed(2)}% (all of Chromium's ` +
           `processes; the audio context then: ${state})`);
  await page.close();
  await serverSoundFigures(url);
}

const {server, url} = await startServer();
const browser = await launchBrowser();
try {
  if (process.argv.includes('--sound-only')) {
    await soundFigures(browser, url);
  } else if (process.argv.includes('--lighthouse-only')) {
    await lighthouseFigures(url);
  } else {
    await allFigures(browser, url);
  }
} finally {
  await browser.close();
  server.close();
}

async function allFigures(browser, url) {
  const {plain, gzip, brotli} = sizes();
  line('module+script', `${kib(gzip)} gzip -9, ${kib(brotli)} brotli`,
       `budget 400 KiB compressed (${kib(plain)} as built)`);

  const times = await titleTimes(browser, url);
  const median = times[Math.floor(times.length / 2)];
  line('title', `median ${median.toFixed(0)} ms, worst ${times.at(-1).toFixed(0)} ms`,
       `budget 1000 ms (${titleLoads} loads, navigation start to first frame)`);

  const asked = await firstLoadBytes(browser, url);
  const plainLoad = await firstLoadBytes(browser, url, 'identity');
  line('first load, sent', `${kib(asked.transfer)} in ${asked.files} files`,
       `${kib(plainLoad.transfer)} with Accept-Encoding: identity (bodies ${kib(asked.encoded)} ` +
           `and ${kib(plainLoad.encoded)} as sent, ${kib(asked.decoded)} unpacked; ` +
           'a first visit up to its first frame)');

  const reference = await referenceBlink(browser, idleSeconds);
  const {page} = await openGame(browser, url);
  await countCalls(page);
  const prompt = await idle(page, idleSeconds);
  line('idle at a prompt',
       `${(prompt.share * 100).toFixed(2)}% of a core`,
       `${prompt.framesPerSecond.toFixed(1)} frames/s, ${prompt.sleepsPerSecond.toFixed(1)} ` +
           `wake-ups/s (the cursor blinks; a bare canvas blinking a cell: ` +
           `${(reference * 100).toFixed(2)}%)`);
  await typeKeys(page, ['1', 'Enter', '1', 'Enter', '5', 'Enter', '3', 'Enter', '7', 'Enter']);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const between = await idle(page, idleSeconds);
  line('idle between games',
       `${(between.share * 100).toFixed(2)}% of a core`,
       `${between.framesPerSecond.toFixed(1)} frames/s, ${between.sleepsPerSecond.toFixed(1)} ` +
           'wake-ups/s (the winning line blinks)');
  await page.close();

  if (!process.argv.includes('--no-sound')) {
    await soundFigures(browser, url);
  }

  line('phone: page, app', `${kib(appSizes())} gzip -9`,
       'budget 30 KiB (index.html whole, manifest, icons, worker, licence texts)');
  const phoneBrowser = await launchBrowser();
  try {
    const slowPhoneLoad = {viewport: phone, prepare: slowPhone};
    const [first] = await titleTimes(phoneBrowser, url, slowPhoneLoad, 1);
    const slowTimes = await titleTimes(phoneBrowser, url, slowPhoneLoad);
    line('phone: title, CPU/4',
         `first ${first.toFixed(0)} ms, median ` +
             `${slowTimes[Math.floor(slowTimes.length / 2)].toFixed(0)}, ` +
             `worst ${slowTimes.at(-1).toFixed(0)}`,
         `budget 1000 ms (the first load from the server, ${titleLoads} more from the worker)`);
    const phonePage = (await openGame(phoneBrowser, url, {viewport: phone})).page;
    // Measured once the worker has kept the site and the page has settled.
    await phonePage.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await countCalls(phonePage);
    const withPad = await idle(phonePage, idleSeconds);
    // Shift types nothing, and like any hardware key it hides the pad.
    await typeKeys(phonePage, ['Shift']);
    const withoutPad = await idle(phonePage, idleSeconds);
    line('phone: idle, pad', `${(withPad.share * 100).toFixed(2)}% of a core`,
         `${withPad.framesPerSecond.toFixed(1)} frames/s, ${withPad.sleepsPerSecond.toFixed(1)} ` +
             `wake-ups/s; hidden: ${(withoutPad.share * 100).toFixed(2)}% of a core, ` +
             `${withoutPad.framesPerSecond.toFixed(1)} frames/s`);
    await phonePage.close();
  } finally {
    await phoneBrowser.close();
  }
  await lighthouseFigures(url);
}

// In a browser of its own, whose profile the earlier pages' service worker has not been in.
async function lighthouseFigures(url) {
  const lighthouseBrowser = await launchBrowser();
  try {
    for (const preset of ['mobile', 'desktop']) {
      const runs = await lighthouseRuns(lighthouseBrowser, url, preset, lighthouseRunsEach);
      const lowest = lighthouseCategories.map((id) => {
        const scores = runs.map((run) => run.scores[id]);
        return scores.includes(null) ? 'none' : String(Math.min(...scores));
      });
      const unscored = runs.filter((run) => run.error).map((run) => run.error);
      line(`lighthouse, ${preset}`, lowest.join(' / '),
           `${lighthouseCategories.join(' / ')}: budget 95 each, every run scored (lowest of ` +
               `${runs.length} runs${unscored.length > 0 ? `; no score: ${unscored.join(', ')}` :
                                                          ''})`);
      const costly = [...new Set(runs.flatMap((run) => run.costly))];
      if (costly.length > 0) {
        console.log(`${''.padEnd(22)}below full marks: ${costly.slice(0, 6).join('; ')}`);
      }
    }
  } finally {
    await lighthouseBrowser.close();
  }
}
