// SPDX-License-Identifier: GPL-2.0-or-later

// The page on emulated phones and a tablet, played by touch: where the picture and the key pad
// lie, the pad's keys, the screen's text for screen readers, and the app that installs and
// plays without a network.

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, describe, it} from 'node:test';

import {serveFolder} from '../../scripts/serve-web.mjs';

import {
  decodePng,
  devices,
  pageLayout,
  tap,
  tapKeys,
  touchDown,
  touchMove,
  touchSession,
  touchUp,
} from './devices.mjs';
import {
  expectScreen,
  frameHeight,
  frameWidth,
  inFirefox,
  lacksInFirefox,
  launchBrowser,
  openGame,
  referenceScreen,
  serveAndBrowse,
  site,
  typeKeys,
  waitForFirstFrame,
} from './harness.mjs';

// With the page's time of day the Weak computer answers 5 with 1 and 3 with 4: 7 then wins.
const toFirstMove = ['1', 'Enter', '1', 'Enter', '5', 'Enter'];
const toWin = ['3', 'Enter', '7', 'Enter'];

// Firefox emulates a touch screen for the whole browser only: a desktop has a browser of its
// own there.
const pages = serveAndBrowse({touchScreen: true});
const desktopPages = inFirefox ? serveAndBrowse() : pages;

// Chromium lays boxes out in 64ths of a CSS pixel.
const layoutUnit = 1 / 64;

function assertWithin(box, {width, height}, what) {
  assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= width + layoutUnit &&
                box.top + box.height <= height + layoutUnit,
            `${what} ${JSON.stringify(box)} leaves the ${width} x ${height} screen`);
}

function overlap(a, b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
      b.top < a.top + a.height;
}

// The picture as the browser composed it: the colour at the middle of each of its 720 x 400
// pixels, from a screenshot in device pixels.
async function composedPicture(page, picture, ratio) {
  const shot = decodePng(Buffer.from(await page.screenshot({encoding: 'binary'})));
  const rgba = Buffer.alloc(frameWidth * frameHeight * 4);
  for (let y = 0; y < frameHeight; ++y) {
    const shotY = Math.floor((picture.top + (y + 0.5) * picture.height / frameHeight) * ratio);
    for (let x = 0; x < frameWidth; ++x) {
      const shotX = Math.floor((picture.left + (x + 0.5) * picture.width / frameWidth) * ratio);
      shot.rgba.copy(rgba, (y * frameWidth + x) * 4, (shotY * shot.width + shotX) * 4,
                     (shotY * shot.width + shotX) * 4 + 4);
    }
  }
  return rgba;
}

// The device pixels of a picture at a whole multiple that do not show the colour of the picture
// pixel they belong to, in the blink phase that comes closest.
async function devicePixelsOff(page, picture, ratio, reference) {
  const shot = decodePng(Buffer.from(await page.screenshot({encoding: 'binary'})));
  const scale = Math.round(picture.width * ratio / frameWidth);
  const left = Math.round(picture.left * ratio);
  const top = Math.round(picture.top * ratio);
  return Math.min(...reference.frames.map((frame) => {
    let off = 0;
    for (let y = 0; y < frameHeight * scale; ++y) {
      for (let x = 0; x < frameWidth * scale; ++x) {
        const at = ((top + y) * shot.width + left + x) * 4;
        const expected = (Math.floor(y / scale) * frameWidth + Math.floor(x / scale)) * 4;
        if (shot.rgba.compare(frame, expected, expected + 3, at, at + 3) !== 0) {
          ++off;
        }
      }
    }
    return off;
  }));
}

// The number of picture pixels whose colour is further than `tolerance` from the reference's in
// any channel, in the blink phase that comes closest.
function pixelsOff(composed, reference, tolerance) {
  return Math.min(...reference.frames.map((frame) => {
    let off = 0;
    for (let i = 0; i < composed.length; i += 4) {
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(composed[i + c] - frame[i + c]) > tolerance) {
          ++off;
          break;
        }
      }
    }
    return off;
  }));
}

async function screenText(page) {
  return page.evaluate(() => document.getElementById('screen-text').innerText);
}

// Every name and text in the page's accessibility tree, one a line.
async function accessibleText(page) {
  const names = [];
  const walk = (node) => {
    if (node.name) {
      names.push(node.name);
    }
    for (const child of node.children || []) {
      walk(child);
    }
  };
  walk(await page.accessibility.snapshot({interestingOnly: false}));
  return names.join('\n');
}

describe('on phones and a tablet', () => {
  for (const [name, viewport] of Object.entries(devices)) {
    it(`${name}: the picture and the pad lie within the screen, side by side`, async () => {
      const {page, problems} = await pages.openGame({viewport});
      const layout = await pageLayout(page);
      // Nothing widened the layout viewport beyond the screen.
      assert.equal(layout.innerWidth, viewport.width);
      assert.equal(layout.scrollWidth, viewport.width);
      assert.deepEqual(layout.viewport, {width: viewport.width, height: viewport.height});
      assertWithin(layout.picture, viewport, 'the picture');
      assert.ok(layout.pad, 'a touch screen shows the pad');
      assertWithin(layout.pad, viewport, 'the pad');
      assert.ok(!overlap(layout.picture, layout.pad), 'the pad lies over the picture');
      if (viewport.height > viewport.width) {
        assert.ok(layout.pad.top >= layout.picture.top + layout.picture.height - layoutUnit);
      } else {
        assert.ok(layout.pad.left >= layout.picture.left + layout.picture.width - layoutUnit);
      }
      const keys = await page.evaluate(() => [...document.querySelectorAll('#pad button')].map(
          (button) => {
            const box = button.getBoundingClientRect();
            return {key: button.dataset.key, width: box.width, height: box.height};
          }));
      for (const key of keys) {
        assert.ok(key.width >= 44 && key.height >= 44, `${JSON.stringify(key)} is too small`);
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // A desktop at 1.5 device pixels to the CSS pixel too: its picture's edges fall between CSS
  // pixels as well.
  const wholeMultiples = {
    'a tablet upright': devices['a tablet upright'],
    'a desktop window at 1.5': {width: 1000, height: 600, deviceScaleFactor: 1.5},
  };
  for (const [name, viewport] of Object.entries(wholeMultiples)) {
    it(`${name}: a whole multiple, pixel for pixel`, async () => {
      const {page} = await (viewport.hasTouch ? pages : desktopPages).openGame({viewport});
      const {picture} = await pageLayout(page);
      const scale = picture.width * viewport.deviceScaleFactor / frameWidth;
      assert.ok(Math.abs(scale - Math.round(scale)) < 1e-4, `${picture.width} CSS pixels wide`);
      assert.equal(picture.rendering, 'pixelated');
      assert.equal(picture.prescale, 0);
      const reference = referenceScreen([]);
      await expectScreen(page, reference, `title on ${name}`);
      // As the browser composed it too: every picture pixel a square of exactly its colour.
      assert.equal(await devicePixelsOff(page, picture, viewport.deviceScaleFactor, reference), 0);
      await page.close();
    });
  }

  it('keeps the picture and the pad out of the areas of a notch and rounded corners',
     {skip: lacksInFirefox('safe area insets (Emulation.setSafeAreaInsetsOverride is CDP only)')},
     async () => {
       const insets = {left: 47, right: 47, top: 0, bottom: 21};
       const {page} = await pages.openGame({
         viewport: devices['a phone on its side'],
         prepare: async (page) => {
           const session = await page.createCDPSession();
           await session.send('Emulation.setSafeAreaInsetsOverride', {insets});
         },
       });
       const {picture, pad} = await pageLayout(page);
       const safe = {width: 844 - insets.left - insets.right, height: 390 - insets.bottom};
       for (const [what, box] of [['the picture', picture], ['the pad', pad]]) {
         assertWithin({...box, left: box.left - insets.left}, safe, what);
       }
       // The pad at the safe area's right edge, the picture in the middle of the rest.
       assert.equal(pad.left + pad.width, 844 - insets.right);
       assert.ok(Math.abs(picture.left + picture.width / 2 - (insets.left + pad.left) / 2) <= 1);
       await page.close();
     });

  it('lays out afresh when the phone turns, and in a window of 1 x 1', async () => {
    const {page, problems} = await pages.openGame({viewport: devices['a phone upright']});
    const fresh = await pages.openGame({viewport: devices['a phone on its side']});
    const onItsSide = await pageLayout(fresh.page);
    await fresh.page.close();
    // Which canvas shows the picture, and where. The old placing is kept in the page, which a
    // load of the page forgets: puppeteer loads the page again where the emulated device's
    // mobile or touch flags change, and the new page's "Loading noughts..." line, before its
    // first frame, widens a window of 1 x 1.
    const placement = () => [...document.querySelectorAll('canvas')]
                                .map((shown) => `${shown.hidden} ${shown.style.transform}`)
                                .join('; ');
    const placedAnew = async (change) => {
      await page.evaluate(`window.placedBefore = (${placement})()`);
      await change();
      assert.ok(await page.evaluate(() => 'placedBefore' in window), 'the page was loaded again');
      await page.waitForFunction(`(${placement})() !== window.placedBefore`);
    };
    const assertTiny = (tiny, what) => {
      assertWithin(tiny.picture, {width: 1, height: 1}, `the picture in ${what}`);
      assert.equal(tiny.scrollWidth, 1, what);
    };
    await placedAnew(() => page.setViewport(devices['a phone on its side']));
    assert.deepEqual(await pageLayout(page), onItsSide);
    await placedAnew(() => page.setViewport({...devices['a phone upright'], width: 1, height: 1}));
    assertTiny(await pageLayout(page), 'the phone\'s window');
    // Without touch, in a page loaded afresh, and laid out by its first frame.
    await page.setViewport({width: 1, height: 1});
    await waitForFirstFrame(page);
    assertTiny(await pageLayout(page), 'a window without touch');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The room above the pad upright, beside it on its side; the multiple the picture is enlarged
  // by nearest-neighbour, to 1440 device pixels to be brought to 1170 smoothly, or to 2160 for
  // 1944.
  const filled = {
    'a phone upright':
        {prescale: 2, room: (pad, viewport) => ({width: viewport.width, height: pad.top})},
    'a phone on its side':
        {prescale: 3, room: (pad, viewport) => ({width: pad.left, height: viewport.height})},
  };
  for (const [name, {prescale, room: roomOf}] of Object.entries(filled)) {
    it(`${name}: the picture fills the width of its room, sharp`, async () => {
      const viewport = devices[name];
      const {page} = await pages.openGame({viewport});
      const {picture, pad} = await pageLayout(page);
      const room = roomOf(pad, viewport);
      assert.ok(Math.abs(picture.left) < 0.01 && Math.abs(picture.width - room.width) < 0.01,
                JSON.stringify(picture));
      assert.ok(Math.abs(picture.height - room.width * frameHeight / frameWidth) < 0.5);
      // In the middle of its room.
      assert.ok(Math.abs(picture.top - (room.height - picture.height) / 2) < 0.5);
      assert.equal(picture.prescale, prescale);
      assert.equal(picture.rendering, 'auto');
      const reference = referenceScreen([]);
      await expectScreen(page, reference, `title on ${name}`);
      // The picture pixels keep their colours at their middles: the smoothing mixes only the one
      // device pixel at their edges. Smoothed from 720 pixels straight, it mixes whole pixels: a
      // thin stroke of a glyph, a single picture pixel of 1.625 device pixels, loses its colour,
      // and 1.7 % of the picture's pixels are off.
      const composed = await composedPicture(page, picture, viewport.deviceScaleFactor);
      const off = pixelsOff(composed, reference, 32);
      assert.ok(off < 0.01 * frameWidth * frameHeight, `${off} picture pixels off their colour`);
      await page.close();
    });
  }
});

describe('the pad', () => {
  it('plays a whole game by taps, and through the choice between games', async () => {
    const {page, problems} = await pages.openGame({viewport: devices['a phone upright']});
    const touch = await touchSession(page);
    // The first touch, even one on the picture that types nothing, makes the audio context,
    // as the first key does.
    assert.equal(await page.evaluate(() => noughtsPage.audioSampleRate()), 0);
    await tap(touch, 195, 300);
    assert.ok(await page.evaluate(() => noughtsPage.audioSampleRate()) > 0);
    await tapKeys(page, touch, [...toFirstMove, ...toWin]);
    await expectScreen(page, referenceScreen([...toFirstMove, ...toWin]), 'a win by taps');
    await tapKeys(page, touch, ['c']);
    const levelPrompt = referenceScreen([...toFirstMove, ...toWin, 'c']);
    assert.match(levelPrompt.rows.join('\n'), /Choose level/);
    await expectScreen(page, levelPrompt, 'the level prompt by a tap');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('leaves its keys clear of the line at the end, and a tap starts the program again',
     async () => {
       const {page} = await pages.openGame({viewport: devices['a phone upright']});
       const touch = await touchSession(page);
       // 0 at the who-starts prompt ends the program.
       await tapKeys(page, touch, ['1', 'Enter', '0', 'Enter']);
       await page.waitForFunction(
           () => /has ended/.test(document.getElementById('status').textContent));
       const {pad} = await pageLayout(page);
       const line = await page.evaluate(() => {
         const {left, top, width, height} =
             document.getElementById('status').getBoundingClientRect();
         return {left, top, width, height};
       });
       assert.ok(!overlap(line, pad), `the line ${JSON.stringify(line)} lies over the pad`);
       await Promise.all([page.waitForNavigation(), tapKeys(page, touch, ['Enter'])]);
       await waitForFirstFrame(page);
       await expectScreen(page, referenceScreen([]), 'title again');
       await page.close();
     });

  it('presses at once and types on release over the key, not elsewhere', async () => {
    const {page} = await pages.openGame({viewport: devices['a phone upright']});
    const touch = await touchSession(page);
    const centre = (key) => page.evaluate((wanted) => {
      const button = document.querySelector(`#pad button[data-key="${wanted}"]`);
      const box = button.getBoundingClientRect();
      return {x: box.left + box.width / 2, y: box.top + box.height / 2};
    }, key);
    const pressed = (key) => page.evaluate(
        (wanted) => document.querySelector(`#pad button[data-key="${wanted}"]`)
                        .classList.contains('pressed'),
        key);
    // The keys the page hands the game, and the touches it has seen end.
    await page.evaluate(() => {
      window.keysTyped = 0;
      window.touchesEnded = 0;
      const keyDown = Module._noughts_key_down;
      Module._noughts_key_down = (...args) => {
        window.keysTyped += 1;
        return keyDown(...args);
      };
      window.addEventListener('pointerup', () => {
        window.touchesEnded += 1;
      }, true);
    });
    const five = await centre('5');
    await touchDown(touch, five.x, five.y);
    assert.equal(await pressed('5'), true);
    // Slid off onto the picture and let go there: nothing is typed.
    await touchMove(touch, 20, 20);
    assert.equal(await pressed('5'), false);
    await touchUp(touch);
    // A tap on the picture types nothing either.
    await tap(touch, 195, 300);
    // Both touches have ended on the page, and neither handed the game a key.
    await page.waitForFunction(() => window.touchesEnded >= 2, {timeout: 5000});
    assert.equal(await page.evaluate(() => window.keysTyped), 0);
    await expectScreen(page, referenceScreen([]), 'nothing typed');
    await tap(touch, five.x, five.y);
    await expectScreen(page, referenceScreen(['5']), 'typed 5');
    assert.equal(await pressed('5'), false);
    await page.close();
  });

  it('goes with a hardware key, the picture taking its room, and comes back with a touch',
     async () => {
       const viewport = devices['a phone upright'];
       const {page} = await pages.openGame({viewport});
       const touch = await touchSession(page);
       const withPad = await pageLayout(page);
       await typeKeys(page, ['1']);
       await page.waitForFunction(() => document.getElementById('pad').hidden);
       const withoutPad = await pageLayout(page);
       assert.equal(withoutPad.pad, null);
       // Centred in the whole height now, where it stood in the room above the pad before.
       const centreY = (box) => box.top + box.height / 2;
       assert.ok(Math.abs(centreY(withoutPad.picture) - viewport.height / 2) < 1);
       assert.ok(centreY(withPad.picture) < withPad.pad.top / 2 + 1);
       await tap(touch, 195, 100);
       await page.waitForFunction(() => !document.getElementById('pad').hidden);
       assert.deepEqual(await pageLayout(page), withPad);
       await page.close();
     });
});

// Every text the live region is given to read out, in order, recorded from before the page
// loads.
async function recordAnnouncements(page) {
  await page.evaluateOnNewDocument(() => {
    window.announcements = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('announced');
      new MutationObserver(() => window.announcements.push(region.innerText))
          .observe(region, {childList: true, subtree: true, characterData: true});
    });
  });
}

// Waits for an announcement since the first `count` that matches `pattern`; gives the
// announcements since, the last the one that matched.
async function announcementAfter(page, count, pattern) {
  await page.waitForFunction(
      (from, source) =>
          window.announcements.slice(from).some((text) => new RegExp(source).test(text)),
      {timeout: 5000}, count, pattern.source);
  const since = await page.evaluate((from) => window.announcements.slice(from), count);
  return since.slice(0, since.findIndex((text) => pattern.test(text)) + 1);
}

describe('for screen readers', () => {
  const noTree =
      lacksInFirefox('the accessibility tree (puppeteer reads it through the DevTools protocol)');
  it('holds the screen as text in its accessibility tree', {skip: noTree}, async () => {
    const {page} = await pages.openGame({viewport: devices['a phone upright']});
    const touch = await touchSession(page);
    const title = await accessibleText(page);
    assert.match(title, /The screen of noughts/);
    assert.doesNotMatch(title, /needs a browser with canvas/);
    assert.match(title, /Choose level \(1=Weak,2=Medium,3=Unbeatable\) »/);
    await tapKeys(page, touch, toFirstMove);
    await expectScreen(page, referenceScreen(toFirstMove), 'first move');
    const game = await accessibleText(page);
    assert.match(game, /Give me your move \(number from 1 to 9\) »/);
    assert.match(game, /o │ 2 │ 3/);
    assert.match(game, /4 │ x │ 6/);
    await tapKeys(page, touch, toWin);
    await expectScreen(page, referenceScreen([...toFirstMove, ...toWin]), 'win');
    assert.match(await accessibleText(page), /YOU\s+WIN/);
    await page.close();
  });

  it('reads out the prompt, the moves and the result, and takes a click on a key', async () => {
    const {page} = await pages.openGame(
        {viewport: devices['a phone upright'], prepare: recordAnnouncements});
    const touch = await touchSession(page);
    await tapKeys(page, touch, toFirstMove);
    await expectScreen(page, referenceScreen(toFirstMove), 'first move');
    // The region reads out in words once the screen has settled, here after the computer's
    // answer and the prompt; the next keys wait for that reading, as a player who listens does.
    const atMove = (await announcementAfter(page, 0, /I took square 1\./)).join(' ');
    assert.match(atMove,
                 /You took square 5\. I took square 1\. Give me your move \(number from 1 to 9\)\.$/);
    const beforeWin = await page.evaluate(() => window.announcements.length);
    await tapKeys(page, touch, toWin);
    await expectScreen(page, referenceScreen([...toFirstMove, ...toWin]), 'win');
    const heard =
        (await announcementAfter(page, beforeWin, /Press a key or 'C' for changing level/))
            .join(' ');
    assert.equal(heard, 'You took square 3. I took square 6. ' +
                            'Give me your move (number from 1 to 9). You took square 7. ' +
                            'You win. Your points 1, my points 0. ' +
                            "Press a key or 'C' for changing level or '0' for reinitialize points.");
    // No drawing, no banner's runs, no prompt's sign is read out.
    assert.doesNotMatch(atMove + heard, /[\u2500-\u25A0»]/);
    assert.match(await screenText(page), /Your points: {2}1/);
    // A screen reader presses a key with a click alone, no pointer before it.
    await page.evaluate(() => document.querySelector('#pad button[data-key="c"]').click());
    await expectScreen(page, referenceScreen([...toFirstMove, ...toWin, 'c']),
                       'the level prompt by a screen reader');
    await page.close();
  });
});

describe('as an app', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  async function controlledByWorker(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                               {timeout: 10000});
  }

  it('has a manifest with its icons, and Chromium finds it installable',
     {skip: lacksInFirefox('installable web apps (Page.getAppManifest is CDP only)')}, async () => {
    const {page} = await pages.openGame({viewport: devices['a phone upright']});
    const session = await page.createCDPSession();
    const {errors} = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const manifest = await page.evaluate(
        async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.name, 'noughts');
    assert.equal(manifest.short_name, 'noughts');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.equal(manifest.background_color, '#AA5500');
    assert.equal(manifest.theme_color, '#AA5500');
    const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
      const bytes = new DataView(await (await fetch(icon.src)).arrayBuffer());
      return {
        ...icon,
        found: `${bytes.getUint32(16)}x${bytes.getUint32(20)}`,
      };
    })), manifest.icons);
    for (const icon of icons) {
      assert.equal(icon.found, icon.sizes, icon.src);
    }
    assert.deepEqual(icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512', '512x512']);
    assert.ok(icons.some((icon) => icon.purpose === 'maskable'));
    await controlledByWorker(page);
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await page.close();
  });

  it('plays on the second visit with the server gone', async () => {
    const {server, url} = await serveFolder(site());
    try {
      const first = await openGame(browser, url, {viewport: devices['a phone upright']});
      await controlledByWorker(first.page);
      // Every file of the site is kept, the worker aside, which the browser keeps itself.
      const kept = await first.page.evaluate(async () => {
        const cache = await caches.open((await caches.keys())[0]);
        return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
      });
      // The build's compressed copies (NAME.br, NAME.gz) are forms of the files, not files.
      const all = fs.readdirSync(site());
      const files = all.filter((file) => file !== 'service-worker.js' &&
                                   !(/\.(br|gz)$/.test(file) && all.includes(file.slice(0, -3))));
      assert.deepEqual(kept.sort(), ['', ...files].sort());
      await first.page.close();
    } finally {
      server.close();
      server.closeAllConnections();
    }
    const {page} = await openGame(browser, url, {viewport: devices['a phone upright']});
    await expectScreen(page, referenceScreen([]), 'title offline');
    await typeKeys(page, toFirstMove);
    await expectScreen(page, referenceScreen(toFirstMove), 'a move offline');
    await page.close();
  });

  it('uses a new build from the next load, leaving the page in play as it is',
     async () => {
       const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-site-'));
       fs.cpSync(site(), folder, {recursive: true});
       const {server, url} = await serveFolder(folder);
       try {
         const playing = await openGame(browser, url);
         await controlledByWorker(playing.page);
         await typeKeys(playing.page, ['1']);
         await playing.page.evaluate(() => {
           window.inPlay = true;
         });
         // A new build: another page, and the worker stamped for it as the build does.
         const index = path.join(folder, 'index.html');
         fs.writeFileSync(index, fs.readFileSync(index, 'utf8')
                                     .replace('<title>noughts</title>', '<title>noughts, new</title>'));
         const keptFiles = fs.readdirSync(folder).filter((file) => file !== 'service-worker.js');
         const web = fileURLToPath(new URL('../../web/', import.meta.url));
         execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${web}service-worker.js`,
                                `-DFILES=${keptFiles.join(';')}`, '-P',
                                `${web}stamp-service-worker.cmake`]);
         const version = /const version = '([0-9a-f]+)'/.exec(
             fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8'))[1];
         // The next load takes the new build from the server, and finds the new worker, which
         // keeps that build in place of the old one.
         const next = await openGame(browser, url);
         assert.equal(await next.page.title(), 'noughts, new');
         await next.page.waitForFunction(async (wanted) => {
           const names = await caches.keys();
           const registration = await navigator.serviceWorker.getRegistration();
           return names.length === 1 && names[0].endsWith(wanted) && !registration.installing &&
               !registration.waiting;
         }, {timeout: 10000}, version);
         await next.page.close();
         // With the server gone, the build kept is the new one.
         server.close();
         server.closeAllConnections();
         const latest = await openGame(browser, url);
         assert.equal(await latest.page.title(), 'noughts, new');
         await latest.page.close();
         assert.equal(await playing.page.evaluate(() => window.inPlay), true);
         await typeKeys(playing.page, ['Enter']);
         await expectScreen(playing.page, referenceScreen(['1', 'Enter']), 'still in play');
         await playing.page.close();
       } finally {
         server.close();
         fs.rmSync(folder, {recursive: true, force: true});
       }
     });

  it('says why it cannot run when opened from the disk', async () => {
    const page = await browser.newPage();
    await page.goto(`file://${path.join(site(), 'index.html')}`);
    await page.waitForFunction(
        () => /has to come from a web server/.test(document.getElementById('status').textContent),
        {timeout: 10000});
    await page.close();
  });
});

describe('zoomed in', {
  // A touch pinch through WebDriver BiDi goes to the page, which zooms the picture with it.
  skip: lacksInFirefox('a synthesized pinch of the browser\'s own zoom ' +
                       '(Input.synthesizePinchGesture is CDP only)'),
}, () => {
  // Whether the picture fills the width of what the screen shows of the page, the visual
  // viewport, and the picture and the pad lie within it; with what was found.
  const fitsShownPart = () => {
    const view = window.visualViewport;
    const shown = {left: view.offsetLeft, top: view.offsetTop, width: view.width,
                   height: view.height};
    const enlarged = document.getElementById('enlarged');
    const picture = (enlarged.hidden ? document.getElementById('screen') : enlarged)
                        .getBoundingClientRect();
    const pad = document.getElementById('pad').getBoundingClientRect();
    // Placed to 64ths of a CSS pixel, and at a scale of two.
    const near = (a, b) => Math.abs(a - b) < 0.5;
    const within = (box) => box.left >= shown.left - 0.5 && box.top >= shown.top - 0.5 &&
        box.right <= shown.left + shown.width + 0.5 && box.bottom <= shown.top + shown.height + 0.5;
    const fits = near(picture.left, shown.left) && near(picture.width, shown.width) &&
        within(picture) && within(pad);
    return {fits, shown, picture: picture.toJSON(), pad: pad.toJSON()};
  };

  it('lays out within the part of the page that a pinch and a pan leave shown', async () => {
    const {page, problems} = await pages.openGame({viewport: devices['a phone upright']});
    const session = await page.createCDPSession();
    const fitted = async (what) => {
      try {
        await page.waitForFunction(`(${fitsShownPart})().fits`, {timeout: 5000});
      } catch (error) {
        throw new Error(`${what}: ${JSON.stringify(await page.evaluate(fitsShownPart))}`,
                        {cause: error});
      }
      return (await page.evaluate(fitsShownPart)).shown;
    };
    // The page takes no pinch of its own (touch-action: none); the browser's zoom, as a
    // trackpad's pinch gives it, brings the screen's top left corner in to twice: the shown
    // part changes its size only.
    await session.send('Input.synthesizePinchGesture',
                       {x: 0, y: 0, scaleFactor: 2, gestureSourceType: 'mouse'});
    const pinched = await fitted('pinched in');
    assert.ok(Math.abs(pinched.width - 195) < 0.5, JSON.stringify(pinched));
    // In again, to three times, at the lower right of what is shown (in its own CSS pixels):
    // the shown part moves too.
    await session.send('Input.synthesizePinchGesture',
                       {x: 190, y: 410, scaleFactor: 1.5, gestureSourceType: 'mouse'});
    const moved = await fitted('pinched in at the lower right');
    assert.ok(moved.left > 30 && moved.top > 30, JSON.stringify(moved));
    // A pan moves the shown part alone, and the layout with it.
    await page.mouse.move(200, 400);
    await page.mouse.wheel({deltaX: -60, deltaY: -100});
    await page.waitForFunction((left) => window.visualViewport.offsetLeft !== left, {},
                               moved.left);
    const panned = await fitted('panned');
    assert.ok(panned.left < moved.left && panned.top < moved.top, JSON.stringify(panned));
    assert.deepEqual(problems, []);
    await page.close();
  });
});
