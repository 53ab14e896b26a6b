// SPDX-License-Identifier: GPL-2.0-or-later

// A key of the pad held down while a hardware key is pressed, on an emulated phone: the pad
// stays until the finger is up, and the held key types if the finger is let go over it.

import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {devices, touchDown, touchMove, touchSession, touchUp} from './devices.mjs';
import {expectScreen, referenceScreen, serveAndBrowse} from './harness.mjs';

// Firefox emulates a touch screen for the whole browser only.
const pages = serveAndBrowse({touchScreen: true});

async function keyCentre(page, key) {
  return page.evaluate((wanted) => {
    const box = document.querySelector(`#pad button[data-key="${wanted}"]`).getBoundingClientRect();
    return {x: box.left + box.width / 2, y: box.top + box.height / 2};
  }, key);
}

const padShown = (page) => page.evaluate(() => !document.getElementById('pad').hidden);

// Where the finger is let go, and the keys the game then has: the hardware 3, and the pad's 2
// only where the finger is let go over it.
const releases = [
  {where: 'over the key', at: (two) => two, typed: ['3', '2']},
  {where: 'on the picture', at: () => ({x: 20, y: 20}), typed: ['3']},
];

describe('a pad key held while a hardware key is pressed', () => {
  for (const {where, at, typed} of releases) {
    it(`keeps the pad until the finger is let go ${where}, then types ${typed.join(' ')}`,
       async () => {
         const {page, problems} = await pages.openGame({viewport: devices['a phone upright']});
         const touch = await touchSession(page);
         const two = await keyCentre(page, '2');
         await touchDown(touch, two.x, two.y);
         await page.keyboard.press('3');
         await expectScreen(page, referenceScreen(['3']), 'the hardware 3');
         assert.equal(await padShown(page), true, 'the pad went while the finger was down');
         const end = at(two);
         await touchMove(touch, end.x, end.y);
         await touchUp(touch);
         await page.waitForFunction(() => document.getElementById('pad').hidden);
         const reference = referenceScreen(typed);
         await expectScreen(page, reference, `let go ${where}`);
         assert.deepEqual(problems, []);
         await page.close();
       });
  }

  it('has cases that tell a lost 2 from a typed one', () => {
    const [overKey, offKey] = releases.map(({typed}) => referenceScreen(typed).rows.join('\n'));
    assert.notEqual(overKey, offKey);
  });
});
