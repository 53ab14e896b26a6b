// SPDX-License-Identifier: GPL-2.0-or-later

// The key pad on a screen whose touch the browser tells of by a media query alone, with no
// touch points: a laptop with a touch screen beside its touchpad, whose main pointer is fine.
// Firefox is told so through the preferences that give its pointers' capabilities. Chromium's
// emulated media takes `any-hover` but not `any-pointer`, and its touch emulation makes the
// main pointer coarse as well, which the phone tests cover.

import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {inFirefox, launchBrowser, openGame, startServer} from './harness.mjs';

// The bits of Firefox's pointer capabilities.
const coarse = 1;
const fine = 2;
const hover = 4;

const cases = [
  {screen: 'a desktop', allCapabilities: fine | hover, padShown: false},
  {screen: 'a touch screen beside a touchpad', allCapabilities: coarse | fine | hover,
   padShown: true},
];

const skip = !inFirefox && 'Chromium emulates no coarse any-pointer beside a fine main pointer';

for (const {screen, allCapabilities, padShown} of cases) {
  describe(screen, {skip}, () => {
    let server;
    let baseUrl;
    let browser;
    before(async () => {
      ({server, url: baseUrl} = await startServer());
      browser = await launchBrowser({
        firefoxPrefs: {
          'ui.primaryPointerCapabilities': fine | hover,
          'ui.allPointerCapabilities': allCapabilities,
        },
      });
    });
    after(async () => {
      await browser?.close();
      server?.close();
    });

    it(`${padShown ? 'shows' : 'hides'} the pad from the start, before any touch`, async () => {
      const {page, problems} = await openGame(browser, baseUrl, {width: 1000, height: 700});
      const seen = await page.evaluate(() => {
        const pad = document.getElementById('pad');
        return {
          pointerCoarse: matchMedia('(pointer: coarse)').matches,
          anyPointerCoarse: matchMedia('(any-pointer: coarse)').matches,
          touchPoints: navigator.maxTouchPoints,
          padWidth: pad.hidden ? 0 : pad.offsetWidth,
        };
      });
      assert.deepEqual({...seen, padWidth: seen.padWidth > 0}, {
        pointerCoarse: false,
        anyPointerCoarse: (allCapabilities & coarse) !== 0,
        touchPoints: 0,
        padWidth: padShown,
      });
      assert.deepEqual(problems, []);
      await page.close();
    });
  });
}
