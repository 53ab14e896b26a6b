// SPDX-License-Identifier: GPL-2.0-or-later

// The picture in the room the page has: on touch screens it fills the room beside or above
// the pad, and two fingers zoom and pan it as a photo, a double tap bringing it back, while the
// page and the pad keep their sizes; without a touch screen it keeps whole multiples.

import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  devices,
  doubleTap,
  fingersMoved,
  pageLayout,
  tap,
  touchScreens,
  touchSession,
} from './devices.mjs';
import {expectScreen, frameWidth, inFirefox, referenceScreen, serveAndBrowse} from './harness.mjs';

// Firefox emulates a touch screen for the whole browser only: the desktops have a browser of
// their own there.
const pages = serveAndBrowse({touchScreen: true});
const desktopPages = inFirefox ? serveAndBrowse() : pages;

// The room the picture has: the screen above a pad below it, or beside a pad at its right.
function freeRoom(viewport, {picture, pad}) {
  if (!pad) {
    return {width: viewport.width, height: viewport.height};
  }
  return pad.top >= picture.top + picture.height - 0.5 ?
      {width: viewport.width, height: pad.top} :
      {width: pad.left, height: viewport.height};
}

// What the picture takes of the room's side that limits it.
const share = (picture, room) => Math.max(picture.width / room.width, picture.height / room.height);

// Chromium lays boxes out in 64ths of a CSS pixel.
const layoutUnit = 1 / 64;

function assertWithin(picture, room, what) {
  assert.ok(picture.left >= -layoutUnit && picture.top >= -layoutUnit &&
                picture.left + picture.width <= room.width + layoutUnit &&
                picture.top + picture.height <= room.height + layoutUnit,
            `${what}: the picture ${JSON.stringify(picture)} leaves its room ${
                JSON.stringify(room)}`);
}

describe('the picture in its room', () => {
  for (const [name, viewport] of Object.entries(touchScreens)) {
    it(`${name}: fills the room beside or above the pad`, async () => {
      const {page, problems} = await pages.openGame({viewport});
      const layout = await pageLayout(page);
      const {picture} = layout;
      assert.ok(layout.pad, 'a touch screen shows the pad');
      const room = freeRoom(viewport, layout);
      assertWithin(picture, room, name);
      const ratio = viewport.deviceScaleFactor;
      const evidence = `${JSON.stringify(picture)} in ${JSON.stringify(room)}`;
      if (picture.rendering === 'pixelated') {
        // A whole multiple stays only where it leaves no more than a tenth of the room unused.
        const scale = picture.width * ratio / frameWidth;
        assert.ok(Math.abs(scale - Math.round(scale)) < 1e-4, evidence);
        assert.ok(share(picture, room) >= 0.9, evidence);
        assert.equal(picture.prescale, 0);
      } else {
        // Filled to a device pixel of the side that limits it, from a copy enlarged by the
        // least whole multiple that is at least as large.
        const limiting = picture.width / room.width >= picture.height / room.height ?
            room.width : room.height;
        assert.ok((1 - share(picture, room)) * limiting * ratio <= 1 + 1e-6, evidence);
        assert.equal(picture.rendering, 'auto');
        const deviceWidth = picture.width * ratio;
        assert.ok(picture.prescale * frameWidth >= deviceWidth - 1e-6 &&
                      (picture.prescale - 1) * frameWidth < deviceWidth,
                  `prescaled ${picture.prescale}: ${evidence}`);
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // Rooms that a whole multiple leaves largely unused, at ratios whole and not.
  const desktops = {
    'a laptop': {width: 1366, height: 768, deviceScaleFactor: 1},
    'a desktop window at 1.5': {width: 1000, height: 600, deviceScaleFactor: 1.5},
    'a desktop at 2': {width: 1280, height: 720, deviceScaleFactor: 2},
  };
  for (const [name, viewport] of Object.entries(desktops)) {
    it(`${name}: without a touch screen, a whole multiple and exact pixels`, async () => {
      const {page} = await desktopPages.openGame({viewport});
      const layout = await pageLayout(page);
      const {picture} = layout;
      assert.equal(layout.pad, null);
      const scale = picture.width * viewport.deviceScaleFactor / frameWidth;
      assert.ok(Math.abs(scale - Math.round(scale)) < 1e-4, JSON.stringify(picture));
      assert.equal(picture.rendering, 'pixelated');
      assert.equal(picture.prescale, 0);
      await page.close();
    });
  }
});

// The shown picture's box as zoomed, its transform, cut and rendering, what lies at points of the screen,
// the pad's box and what the screen shows of the page.
async function zoomState(page, points = []) {
  return page.evaluate((probes) => {
    const enlarged = document.getElementById('enlarged');
    const shown = enlarged.hidden ? document.getElementById('screen') : enlarged;
    const {left, top, width, height} = shown.getBoundingClientRect();
    const pad = document.getElementById('pad').getBoundingClientRect();
    return {
      picture: {left, top, width, height},
      transform: shown.style.transform,
      clipPath: shown.style.clipPath,
      rendering: getComputedStyle(shown).imageRendering,
      hits: probes.map(({x, y}) => {
        const hit = document.elementFromPoint(x, y);
        return hit === shown ? 'picture' : hit && hit.closest('#pad') ? 'pad' : 'page';
      }),
      pad: {left: pad.left, top: pad.top, width: pad.width, height: pad.height},
      view: {scale: visualViewport.scale, width: visualViewport.width,
             offsetLeft: visualViewport.offsetLeft, offsetTop: visualViewport.offsetTop},
      innerWidth: window.innerWidth,
    };
  }, points);
}

const near = (a, b) => Math.abs(a - b) < 0.05;

// Two fingers `half` CSS pixels either side of `centre`, level, moved by `shift`.
const across = (centre, half, shift = {x: 0, y: 0}) => [
  {x: centre.x - half + shift.x, y: centre.y + shift.y},
  {x: centre.x + half + shift.x, y: centre.y + shift.y},
];

describe('zoomed by two fingers', () => {
  for (const name of ['a phone upright', 'a phone on its side']) {
    it(`${name}: pinched and panned, the pad and the page not, and a double tap back`,
       async () => {
         const viewport = devices[name];
         const {page, problems} = await pages.openGame({viewport});
         const touch = await touchSession(page);
         // The keys the page hands the game: the gestures type none.
         await page.evaluate(() => {
           window.keysTyped = 0;
           const keyDown = Module._noughts_key_down;
           Module._noughts_key_down = (...args) => {
             window.keysTyped += 1;
             return keyDown(...args);
           };
         });
         // The first touch shows the pad on a page that has not seen one yet: the box is as
         // laid out then.
         await tap(touch, 5, 5);
         const box = (await zoomState(page)).picture;
         // The fingers at whole CSS pixels, where Firefox puts a touch: about the picture's
         // middle, and near its top left corner.
         const centre = {
           x: Math.round(box.left + box.width / 2),
           y: Math.round(box.top + box.height / 2),
         };
         // Just below the box, where the page shows, and inside it.
         const beside = {x: centre.x, y: box.top + box.height + 4};
         const inside = {x: box.left + 8, y: box.top + 8};
         const before = await zoomState(page, [beside, inside]);
         assert.deepEqual(before.hits, ['page', 'picture']);

         // Spread from 40 to 120 CSS pixels apart about the picture's middle: three times.
         await fingersMoved(touch, across(centre, 20), across(centre, 60));
         const zoomed = await zoomState(page, [beside, inside]);
         const evidence = JSON.stringify({before, zoomed});
         assert.ok(near(zoomed.picture.width, 3 * box.width), evidence);
         assert.ok(near(zoomed.picture.height, 3 * box.height), evidence);
         // The point of the picture under the fingers' midpoint stays under it.
         assert.ok(near(zoomed.picture.left + 3 * (centre.x - box.left), centre.x), evidence);
         assert.ok(near(zoomed.picture.top + 3 * (centre.y - box.top), centre.y), evidence);
         // A picture pixel of several device pixels is drawn sharp, not blurred further.
         assert.equal(zoomed.rendering, 'pixelated');
         // Cut to its box: the page beside it shows as before, and nothing else grew.
         assert.deepEqual(zoomed.hits, ['page', 'picture'], evidence);
         assert.deepEqual(zoomed.pad, before.pad);
         assert.deepEqual(zoomed.view, before.view);
         assert.equal(zoomed.innerWidth, before.innerWidth);

         // Both fingers moved together pan it: 30 CSS pixels right and 10 down.
         await fingersMoved(touch, across(centre, 40), across(centre, 40, {x: 30, y: 10}));
         const panned = await zoomState(page);
         assert.ok(near(panned.picture.left - zoomed.picture.left, 30), JSON.stringify(panned));
         assert.ok(near(panned.picture.top - zoomed.picture.top, 10), JSON.stringify(panned));
         // Pulled far to the lower right, in two strokes from its top left corner that stay on
         // the screen, and pinched back below its size: it still covers its box.
         for (let stroke = 0; stroke < 2; ++stroke) {
           const corner = {x: Math.round(box.left), y: Math.round(box.top)};
           const start =
               [{x: corner.x + 10, y: corner.y + 5}, {x: corner.x + 50, y: corner.y + 5}];
           await fingersMoved(touch, start, start.map(({x, y}) => ({
             x: x + 0.7 * box.width,
             y: y + 0.9 * box.height,
           })));
         }
         const pulled = (await zoomState(page)).picture;
         assert.ok(near(pulled.left, box.left) && near(pulled.top, box.top) &&
                       near(pulled.width, 3 * box.width), JSON.stringify(pulled));
         await fingersMoved(touch, across(centre, 60), across(centre, 5));
         const pinchedOut = await zoomState(page);
         assert.equal(pinchedOut.transform, before.transform);
         await fingersMoved(touch, across(centre, 20), across(centre, 40));
         assert.ok(near((await zoomState(page)).picture.width, 2 * box.width));

         // One tap leaves it zoomed; two soon after each other at one place, away from the
         // first, bring it back.
         await tap(touch, inside.x, inside.y);
         const tapped = await zoomState(page);
         assert.ok(near(tapped.picture.width, 2 * box.width), JSON.stringify(tapped));
         await doubleTap(touch, centre.x, centre.y);
         const back = await zoomState(page, [beside, inside]);
         assert.equal(back.transform, before.transform);
         assert.equal(back.clipPath, '');
         assert.equal(back.rendering, before.rendering);
         assert.deepEqual(back.hits, before.hits);
         assert.deepEqual(back.pad, before.pad);

         assert.equal(await page.evaluate(() => window.keysTyped), 0);
         await expectScreen(page, referenceScreen([]), `title after the gestures on ${name}`);
         assert.deepEqual(problems, []);
         await page.close();
       });
  }
});
