// SPDX-License-Identifier: GPL-2.0-or-later

// Figures of the web page, measured in headless Chromium (scripts/test-web --bench):
// - the time from the start of navigation to the first frame on the canvas, the title;
// - the size of the module and its script, compressed as a web server would send them;
// - the main thread's busy time while the game waits for a key, and how often it wakes;
// - on an emulated phone: the same with the key pad shown and hidden, the title time with the
//   CPU slowed down four times, and what the pad, the manifest, the icons and the worker add
//   to the first load.
// Nothing here passes or fails: the figures go to the README, against the budget.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {devices} from './devices.mjs';
import {launchBrowser, openGame, site, startServer, typeKeys} from './harness.mjs';

const titleLoads = 15;
const idleSeconds = 10;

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

function line(name, figure, against) {
  console.log(`${name.padEnd(22)}${figure.padEnd(40)}${against}`);
}

const {server, url} = await startServer();
const browser = await launchBrowser();
try {
  const {plain, gzip, brotli} = sizes();
  line('module+script', `${kib(gzip)} gzip -9, ${kib(brotli)} brotli`,
       `budget 400 KiB compressed (${kib(plain)} as built)`);

  const times = await titleTimes(browser, url);
  const median = times[Math.floor(times.length / 2)];
  line('title', `median ${median.toFixed(0)} ms, worst ${times.at(-1).toFixed(0)} ms`,
       `budget 1000 ms (${titleLoads} loads, navigation start to first frame)`);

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
} finally {
  await browser.close();
  server.close();
}
