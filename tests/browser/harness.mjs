// SPDX-License-Identifier: GPL-2.0-or-later

// What the browser tests share: a headless browser with a fresh profile, the page served from a
// local server, and the screens the native reference program paints for the same keys.
//
// The tests find their parts through the environment (scripts/test-web sets it):
//   NOUGHTS_SITE       the built page's folder
//   NOUGHTS_REFERENCE  the native noughts_reference_screen program
//   NOUGHTS_TEST_OUTPUT  where a failed comparison leaves its pictures
//   NOUGHTS_BROWSER    the engine: chromium (the default, through the DevTools protocol) or
//                      firefox (Firefox ESR through WebDriver BiDi)

import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {after, before} from 'node:test';

import puppeteer from 'puppeteer-core';

import {serveFolder} from '../../scripts/serve-web.mjs';

export const frameWidth = 720;
export const frameHeight = 400;
const frameBytes = frameWidth * frameHeight * 4;
// The blink phases the reference paints, in the order of its frames.
const phaseNames = ['all shown', 'cursor hidden', 'blinking cells hidden', 'both hidden'];

// The time of day the page is given, and the reference too: it seeds the random generator, so
// that the computer's moves are known. No field is zero, so that a page that reads any of them
// wrongly plays other games than the reference.
export const timeOfDay = '15:37:42.19';

function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set: run the browser tests through scripts/test-web`);
  }
  return value;
}

export const site = () => required('NOUGHTS_SITE');

export const engine = process.env.NOUGHTS_BROWSER || 'chromium';
if (!['chromium', 'firefox'].includes(engine)) {
  throw new Error(`NOUGHTS_BROWSER is ${engine}: chromium or firefox`);
}
// For a test's `skip` where Firefox lacks what it needs: the reason, or false in Chromium.
export const inFirefox = engine === 'firefox';
export const lacksInFirefox = (what) => inFirefox && `Firefox lacks ${what}`;

function findOnPath(names) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} is on PATH: scripts/test-web installs them`);
}

// Firefox's own connections to the network, all off: the tests reach nothing but their own
// servers, and no answer from outside changes what a test sees.
const firefoxQuietPrefs = {
  'app.update.auto': false,
  'app.update.enabled': false,
  'app.update.staging.enabled': false,
  'browser.aboutwelcome.enabled': false,
  'browser.discovery.enabled': false,
  'browser.newtabpage.activity-stream.feeds.section.topstories': false,
  'browser.newtabpage.activity-stream.feeds.snippets': false,
  'browser.newtabpage.activity-stream.showSponsoredTopSites': false,
  'browser.ping-centre.telemetry': false,
  'browser.region.network.url': '',
  'browser.region.update.enabled': false,
  'browser.safebrowsing.provider.google.updateURL': '',
  'browser.safebrowsing.provider.google4.updateURL': '',
  'browser.safebrowsing.provider.mozilla.updateURL': '',
  'browser.topsites.contile.enabled': false,
  'captivedetect.canonicalURL': '',
  'datareporting.healthreport.uploadEnabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'dom.push.connection.enabled': false,
  'extensions.blocklist.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'geo.provider.network.url': '',
  'media.gmp-gmpopenh264.enabled': false,
  'media.gmp-widevinecdm.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.predictor.enabled': false,
  'network.prefetch-next': false,
  'network.trr.mode': 5,
  'security.OCSP.enabled': 0,
  'security.remote_settings.crlite_filters.enabled': false,
  'toolkit.telemetry.archive.enabled': false,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'toolkit.telemetry.unified': false,
};

// Where puppeteer's preferences for Firefox differ from a player's Firefox in what the page
// meets: a page opened from the disk reads no other file there.
const firefoxAsPlayedPrefs = {
  'security.fileuri.strict_origin_policy': true,
};

// A touch screen in Firefox: emulated for the whole browser by these preferences, as its
// WebDriver BiDi takes no touch emulation for a page (a page's viewport with `hasTouch` leaves
// it without touch points, and its main pointer fine). Its main and only pointer is coarse and
// does not hover, as a phone's finger.
const firefoxTouchScreenPrefs = {
  'dom.maxtouchpoints.testing.value': 5,
  'dom.w3c_touch_events.enabled': 1,
  'ui.allPointerCapabilities': 1,
  'ui.primaryPointerCapabilities': 1,
};

// Firefox as the tests run it: headless, through WebDriver BiDi, with a profile of its own
// that puppeteer fills with its preferences and those above.
function launchFirefox(profile, {environment, prefs}) {
  return puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: findOnPath(['firefox-esr', 'firefox']),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {...firefoxQuietPrefs, ...firefoxAsPlayedPrefs, ...prefs},
    env: {...process.env, ...environment},
  });
}

// The browser as the tests run it (`engine`): headless, with a profile of its own that goes
// with it. `environment` adds settings to its environment (NAME: value), as a private sound
// server's; `args` adds switches (Chromium's: Firefox takes none of them), `firefoxPrefs`
// preferences (Firefox's); `touchScreen` makes Firefox a touch screen (Chromium's pages are
// one where their emulated viewport has `hasTouch`); with `keepLog` what the browser writes to
// its standard error is kept, and browser.log() gives it.
export async function launchBrowser({
  environment = {},
  args: extraArgs = [],
  firefoxPrefs = {},
  touchScreen = false,
  keepLog = false,
} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `noughts-${engine}-`));
  const prefs = {...(touchScreen ? firefoxTouchScreenPrefs : {}), ...firefoxPrefs};
  const browser = inFirefox ? await launchFirefox(profile, {environment, prefs})
                            : await launchChromium(profile, {environment, extraArgs});
  let log = '';
  if (keepLog) {
    browser.process().stderr.on('data', (data) => {
      log += data;
    });
  }
  browser.log = () => log;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// Chromium with the switches of every test's Chromium: no first-run pages, no GPU, none of its
// own connections, a profile of the test's. Headless, or with a window on the X server that
// `environment` names; and without the sandbox as root, where Chromium does not start with it.
export function launchChromium(profile, {environment = {}, extraArgs = [], headed = false} = {}) {
  const args = [
    ...(headed ? [] : ['--headless']),
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
    ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({
    executablePath: findOnPath(['chromium', 'chromium-browser']),
    ignoreDefaultArgs: true,
    args,
    pipe: true,
    // A window keeps its own size; a headless page gets puppeteer's.
    ...(headed ? {defaultViewport: null} : {}),
    env: {...process.env, ...environment},
  });
}

// An X server of the test's own: Xvfb chooses a free display and writes its number once it
// takes connections. Gives the process and the display's name.
export async function startXvfb(screen, environment = process.env) {
  const child = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', screen, '-nolisten', 'tcp',
                               '-noreset'],
                      {env: environment, stdio: ['ignore', 'pipe', 'ignore']});
  const number = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (data) => {
      text += data;
      if (text.includes('\n')) {
        resolve(text.slice(0, text.indexOf('\n')).trim());
      }
    });
    child.once('exit', (status) => reject(new Error(`Xvfb ended with status ${status}`)));
    child.once('error', reject);
  });
  return {child, display: `:${number}`};
}

export async function startServer() {
  return serveFolder(site());
}

// The page's server and the browser for the tests of one file: both start before its first
// test and stop after its last. Gives the server's address and openGame on the two. `options`
// go to launchBrowser.
export function serveAndBrowse(options = {}) {
  let browser;
  let server;
  let baseUrl;
  before(async () => {
    ({server, url: baseUrl} = await startServer());
    browser = await launchBrowser(options);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
  return {
    get baseUrl() {
      return baseUrl;
    },
    openGame: (options) => openGame(browser, baseUrl, options),
    newPage: () => browser.newPage(),
    newPageWithoutWorker: () => newPageWithoutWorker(browser),
  };
}

// A page that the service worker kept from the tests before does not answer for: Chromium's
// bypasses it; Firefox, which has no bypass, opens the page in a context of its own, where no
// worker is kept.
async function newPageWithoutWorker(browser) {
  if (!inFirefox) {
    const page = await browser.newPage();
    await page.setBypassServiceWorker(true);
    return page;
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.once('close', () => context.close().catch(() => {}));
  return page;
}

// A page of the game at `width` x `height` CSS pixels (or on a puppeteer `viewport`, an emulated
// device), with its console messages, failed requests and errors collected in `problems`, and
// every request's address in `requests`. `prepare` gets the page before it loads.
export async function openGame(browser, baseUrl,
                               {width = 1500, height = 900, viewport, prepare} = {}) {
  const page = await browser.newPage();
  if (prepare) {
    await prepare(page);
  }
  const problems = [];
  const requests = [];
  page.on('console', (message) => problems.push(`console ${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  // Firefox reports the page's data: icon as a request too; it never leaves the browser.
  page.on('request', (request) => {
    if (!request.url().startsWith('data:')) {
      requests.push(request.url());
    }
  });
  await page.setViewport(viewport || {width, height});
  await page.goto(`${baseUrl}?timeofday=${timeOfDay}`);
  await waitForFirstFrame(page);
  return {page, problems, requests};
}

export async function waitForFirstFrame(page) {
  await page.waitForFunction(
      () => performance.getEntriesByName('noughts-first-frame').length > 0,
      {polling: 20, timeout: 10000});
  return page.evaluate(() => performance.getEntriesByName('noughts-first-frame')[0].startTime);
}

// Types event keys at the page: "3", "Enter", "ArrowLeft", "Control+c".
export async function typeKeys(page, keys) {
  for (const key of keys) {
    if (key.startsWith('Control+')) {
      await page.keyboard.down('Control');
      await page.keyboard.press(key.slice('Control+'.length));
      await page.keyboard.up('Control');
    } else {
      await page.keyboard.press(key);
    }
  }
}

let fontFile = null;

// The page's own font, unpacked for the reference program.
function referenceFont() {
  if (!fontFile) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-font-'));
    fontFile = path.join(folder, 'default8x16.psf');
    fs.writeFileSync(fontFile,
                     zlib.gunzipSync(fs.readFileSync(path.join(site(), 'default8x16.psf.gz'))));
    process.on('exit', () => fs.rmSync(folder, {recursive: true, force: true}));
  }
  return fontFile;
}

// What the game shows after `keys` on the headless console: {frames (the four blink phases),
// border, rows, tones, alerts, exitStatus}.
export function referenceScreen(keys) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-reference-'));
  try {
    const prefix = path.join(folder, 'screen');
    execFileSync(required('NOUGHTS_REFERENCE'),
                 ['--time', timeOfDay, '--font', referenceFont(), '--out', prefix, ...keys]);
    const report = JSON.parse(fs.readFileSync(`${prefix}.json`, 'utf8'));
    const pixels = fs.readFileSync(`${prefix}.rgba`);
    if (pixels.length !== 4 * frameBytes) {
      throw new Error(`the reference wrote ${pixels.length} bytes of frames`);
    }
    report.frames = phaseNames.map((_, i) => pixels.subarray(i * frameBytes, (i + 1) * frameBytes));
    return report;
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// Installed in the page on the first call: counts the frames the page has drawn, and lets a
// test wait for the next (see frameDrawn).
function watchFrames() {
  if (!window.framesWatched) {
    window.framesWatched = {count: 0, waiters: []};
    const show = noughtsPage.showFrame;
    noughtsPage.showFrame = function(...args) {
      const result = show.apply(this, args);
      const watched = window.framesWatched;
      watched.count += 1;
      const waiters = watched.waiters;
      watched.waiters = [];
      waiters.forEach((wake) => wake());
      return result;
    };
  }
  return window.framesWatched.count;
}

// How many frames the page has drawn so far.
export async function framesDrawn(page) {
  return page.evaluate(watchFrames);
}

// Waits until the page has drawn more than `seen` frames (framesDrawn), or `timeoutMs` has
// passed; gives whether it has.
export async function frameDrawn(page, seen, timeoutMs = 10000) {
  return page.evaluate(`(${watchFrames})(), new Promise((resolve) => {
    const watched = window.framesWatched;
    if (watched.count > ${seen}) {
      resolve(true);
      return;
    }
    const timer = setTimeout(() => resolve(false), ${Math.max(0, timeoutMs)});
    watched.waiters.push(() => {
      clearTimeout(timer);
      resolve(true);
    });
  })`);
}

// Reads the canvas's 720 x 400 pixels as RGBA bytes through a copy of the test's own, so that
// the page's canvas stays as the page made it. Returns the bytes, or with `hashOnly` their
// hash alone: the page's thread then spends a millisecond on it rather than the tens that
// handing over a megabyte takes, which would hold up the game's timers.
async function readCanvas(page, hashOnly) {
  return page.evaluate((onlyHash) => {
    const canvas = document.getElementById('screen');
    const copy = new OffscreenCanvas(canvas.width, canvas.height)
                     .getContext('2d', {willReadFrequently: true});
    copy.drawImage(canvas, 0, 0);
    const bytes = copy.getImageData(0, 0, canvas.width, canvas.height).data;
    if (onlyHash) {
      const words = new Uint32Array(bytes.buffer);
      let hash = 0x811c9dc5;
      for (let i = 0; i < words.length; ++i) {
        hash = Math.imul(hash ^ words[i], 0x01000193) >>> 0;
      }
      return hash;
    }
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }, hashOnly);
}

export async function canvasPixels(page) {
  return Buffer.from(await readCanvas(page, false), 'base64');
}

// The hash of readCanvas, of RGBA bytes here.
function frameHash(rgba) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < rgba.length; i += 4) {
    hash = Math.imul(hash ^ rgba.readUInt32LE(i), 0x01000193) >>> 0;
  }
  return hash;
}

// The cells (row:column, from 1) where two frames of RGBA bytes differ.
export function differingCells(actual, expected) {
  const cells = new Set();
  for (let i = 0; i < frameBytes; i += 4) {
    if (actual.readUInt32LE(i) !== expected.readUInt32LE(i)) {
      const pixel = i / 4;
      const row = Math.floor(pixel / frameWidth / 16) + 1;
      const column = Math.floor((pixel % frameWidth) / 9) + 1;
      cells.add(`${row}:${column}`);
    }
  }
  return [...cells];
}

function saveForInspection(name, actual, expected) {
  const folder = process.env.NOUGHTS_TEST_OUTPUT;
  if (!folder) {
    return '';
  }
  fs.mkdirSync(folder, {recursive: true});
  const file = (what) => path.join(folder, `${name.replace(/[^a-z0-9]+/gi, '-')}-${what}.ppm`);
  for (const [what, rgba] of [['canvas', actual], ['expected', expected]]) {
    const rgb = Buffer.alloc(frameWidth * frameHeight * 3);
    for (let p = 0; p < frameWidth * frameHeight; ++p) {
      rgba.copy(rgb, p * 3, p * 4, p * 4 + 3);
    }
    fs.writeFileSync(file(what),
                     Buffer.concat([Buffer.from(`P6\n${frameWidth} ${frameHeight}\n255\n`), rgb]));
  }
  return ` (pictures in ${folder})`;
}

// The blink phase of the reference's screen that the canvas shows now, or null for none.
export async function shownPhase(page, reference) {
  const phase = reference.frames.map(frameHash).indexOf(await readCanvas(page, true));
  return phase >= 0 ? phaseNames[phase] : null;
}

// Waits until the canvas shows the reference's screen in one of its blink phases, and the
// page's surround its border colour; returns the phase. Fails with the cells that differ.
export async function expectScreen(page, reference, name, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  const hashes = reference.frames.map(frameHash);
  for (;;) {
    // Counted before the canvas is read: a frame drawn meanwhile is then not missed.
    const seen = await framesDrawn(page);
    const phase = hashes.indexOf(await readCanvas(page, true));
    if (phase >= 0 && (await canvasPixels(page)).equals(reference.frames[phase])) {
      const border = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const rgb = parseInt(reference.border, 16);
      const expected = `rgb(${rgb >> 16}, ${(rgb >> 8) & 255}, ${rgb & 255})`;
      if (border !== expected) {
        throw new Error(`${name}: the surround is ${border}, not the border colour ${expected}`);
      }
      return phaseNames[phase];
    }
    if (Date.now() > deadline) {
      const actual = await canvasPixels(page);
      const closest = reference.frames
                          .map((frame) => ({frame, cells: differingCells(actual, frame)}))
                          .sort((a, b) => a.cells.length - b.cells.length)[0];
      const saved = saveForInspection(name, actual, closest.frame);
      throw new Error(`${name}: the canvas differs from the native renderer's frame in ` +
                      `${closest.cells.length} cells (row:column) ` +
                      `${closest.cells.slice(0, 12).join(' ')}${saved}\nexpected:\n` +
                      reference.rows.join('\n'));
    }
    await frameDrawn(page, seen, deadline - Date.now());
  }
}
