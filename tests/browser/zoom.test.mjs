// SPDX-License-Identifier: GPL-2.0-or-later

// The page zoomed by the browser's own keys, in a Chromium with a window on an X server (Xvfb)
// and the keys typed through XTest (xdotool): the ratio of device pixels to CSS pixels changes
// as on a real desktop, which headless Chromium's emulated ratio does not do.

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';


import {serveFolder} from '../../scripts/serve-web.mjs';

import {launchChromium, site, startXvfb, timeOfDay, waitForFirstFrame} from './harness.mjs';

// The window's size in device pixels: what it holds of the page holds the picture twice at
// every zoom tried.
const windowWidth = 1500;
const windowHeight = 900;

let xvfb;
let display;
let server;
let url;
let browser;
let profile;

before(async () => {
  ({child: xvfb, display} = await startXvfb('1600x1000x24'));
  ({server, url} = await serveFolder(site()));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-chromium-'));
  browser = await launchChromium(profile, {
    headed: true,
    environment: {DISPLAY: display},
    extraArgs: [
      '--window-position=0,0',
      // A window of the page alone, with no tabs and no address bar.
      `--app=${url}?timeofday=${timeOfDay}`,
      `--window-size=${windowWidth},${windowHeight}`,
    ],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  xvfb?.kill();
  if (profile) {
    fs.rmSync(profile, {recursive: true, force: true});
  }
});

// The picture as placed, in device pixels, and the room it was placed in.
function placedPicture() {
  const ratio = window.devicePixelRatio;
  const box = document.getElementById('screen').getBoundingClientRect();
  return {
    ratio,
    left: box.left * ratio,
    top: box.top * ratio,
    width: box.width * ratio,
    height: box.height * ratio,
    roomWidth: window.innerWidth * ratio,
    roomHeight: window.innerHeight * ratio,
    rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
  };
}

describe('zoomed by the browser', () => {
  it('lays the picture out afresh at each ratio, twice its size in device pixels, centred',
     {timeout: 60000}, async () => {
       const [page] = await browser.pages();
       await waitForFirstFrame(page);
       const xdotool = (...args) =>
         execFileSync('xdotool', args, {env: {...process.env, DISPLAY: display}});
       // With no window manager the keys go to the window under the pointer.
       xdotool('mousemove', String(windowWidth / 2), String(windowHeight / 2));
       // The zoom levels Chromium steps through: 110 %, 125 %, back to 100 %, then 90 %.
       const steps = [['ctrl+plus', 1.1], ['ctrl+plus', 1.25], ['ctrl+0', 1], ['ctrl+minus', 0.9]];
       for (const [keys, ratio] of steps) {
         xdotool('key', keys);
         await page.waitForFunction((wanted) => Math.abs(window.devicePixelRatio - wanted) < 0.01,
                                    {timeout: 10000}, ratio);
         // The page's layout follows the ratio's change; until then the picture keeps its
         // size in CSS pixels, and its size in device pixels changes with the zoom.
         const fitted = `(${placedPicture})().width`;
         try {
           await page.waitForFunction(`Math.abs(${fitted} - 1440) < 0.05`, {timeout: 5000});
         } catch (error) {
           throw new Error(`at ${keys}: ${JSON.stringify(await page.evaluate(placedPicture))}`,
                           {cause: error});
         }
         const placed = await page.evaluate(placedPicture);
         const what = `at ${keys}: ${JSON.stringify(placed)}`;
         assert.ok(Math.abs(placed.height - 800) < 0.05, what);
         assert.ok(Math.abs(placed.left - (placed.roomWidth - 1440) / 2) < 1, what);
         assert.ok(Math.abs(placed.top - (placed.roomHeight - 800) / 2) < 1, what);
         assert.equal(placed.rendering, 'pixelated', what);
       }
     });
});
