// SPDX-License-Identifier: GPL-2.0-or-later

// The page in headless Chromium, typed at like a person: every screen it shows is compared,
// pixel for pixel, with the frame that the native renderer paints for the same keys.

import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {
  expectScreen,
  referenceScreen,
  serveAndBrowse,
  typeKeys,
  waitForFirstFrame,
} from './harness.mjs';

// With the page's time of day the Weak computer answers 5 with 1 and 3 with 4: 7 then wins.
const weakLevel = ['1', 'Enter'];
const playerStarts = ['1', 'Enter'];
const firstMoves = ['5', 'Enter'];
const winningMoves = ['3', 'Enter', '7', 'Enter'];

const pages = serveAndBrowse();

async function endedLine(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    return status.hidden ? '' : status.textContent;
  });
}

describe('a whole game', () => {
  let game;
  const typed = [];

  async function play(keys, name) {
    await typeKeys(game.page, keys);
    typed.push(...keys);
    const reference = referenceScreen(typed);
    await expectScreen(game.page, reference, name);
    return reference;
  }

  before(async () => {
    game = await pages.openGame();
  });

  after(async () => {
    await game?.page.close();
  });

  it('shows the title', async () => {
    await expectScreen(game.page, referenceScreen([]), 'title');
  });

  it('shows a game in progress', async () => {
    const reference = await play([...weakLevel, ...playerStarts, ...firstMoves], 'game');
    assert.match(reference.rows[5], /o │ 2 │ 3/);
  });

  it('shows the win, its line blinking', async () => {
    const reference = await play(winningMoves, 'win');
    assert.match(reference.rows[13], /YOU {3}WIN!/);
    assert.equal(reference.tones.length, 2 + 2 + 64);
  });

  it('ends with Esc between games, showing the last screen, and a key starts it again',
     async () => {
       const reference = await play(['Escape'], 'end');
       assert.equal(reference.exitStatus, 0);
       assert.match(await endedLine(game.page), /The program has ended\. Press a key/);
       await Promise.all([game.page.waitForNavigation(), typeKeys(game.page, ['x'])]);
       await waitForFirstFrame(game.page);
       await expectScreen(game.page, referenceScreen([]), 'title again');
       assert.equal(await endedLine(game.page), '');
     });

  it('sends nothing anywhere and says nothing on the console', () => {
    assert.deepEqual(game.problems, []);
    const origin = new URL(pages.baseUrl).origin;
    const elsewhere = game.requests.filter((url) => new URL(url).origin !== origin);
    assert.deepEqual(elsewhere, []);
    const files = new Set(game.requests.map((url) => new URL(url).pathname));
    for (const file of ['/', '/default8x16.psf.gz', '/noughts.js', '/noughts.wasm']) {
      assert.ok(files.has(file), `${file} was not fetched`);
    }
    // The browser fetches the manifest and its icon in its own time.
    const own = ['/manifest.webmanifest', '/icon-192.png', '/icon-512.png', '/icon-maskable.png'];
    for (const file of files) {
      assert.ok(['/', '/default8x16.psf.gz', '/noughts.js', '/noughts.wasm', ...own].includes(file),
                `${file} was fetched`);
    }
  });
});

describe('keys', () => {
  it('edit a typed answer as on the PC: arrows, Home, End, Delete, Backspace, Esc, Insert',
     async () => {
       const {page, problems} = await pages.openGame();
       const keys = ['1', '2', '3', 'ArrowLeft', 'ArrowLeft', 'Backspace', 'End', '4', 'Home',
                     'Delete', 'Insert', '9', 'ArrowRight', 'ArrowRight', 'Tab', 'F1', ' ',
                     'Escape', '8', 'ArrowLeft', 'x', 'Insert', '7'];
       await typeKeys(page, keys);
       await expectScreen(page, referenceScreen(keys), 'editing');
       assert.deepEqual(problems, []);
       await page.close();
     });

  it('Ctrl+C breaks the entry, and a key after the pause ends the program', async () => {
    const {page, problems} = await pages.openGame();
    const keys = ['2', 'Control+c'];
    await typeKeys(page, keys);
    const reference = referenceScreen(keys);
    assert.match(reference.rows.join('\n'), /2\*Break\*\s*\nHit any key to return to system/);
    await expectScreen(page, reference, 'break');
    // Keys typed during the break message's pause are dropped; one after it ends the program.
    await new Promise((resolve) => setTimeout(resolve, 700));
    await typeKeys(page, ['q']);
    await page.waitForFunction(
        () => /has ended/.test(document.getElementById('status').textContent), {timeout: 5000});
    await expectScreen(page, reference, 'after the break');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('leaves the browser its own keys', async () => {
    const {page} = await pages.openGame();
    const defaultPrevented = await page.evaluate(() => {
      const results = {};
      for (const init of [{key: 'F5', code: 'F5'}, {key: 'r', code: 'KeyR', ctrlKey: true},
                          {key: '+', code: 'Equal', ctrlKey: true}, {key: 'Shift', code: 'ShiftLeft'},
                          {key: 'l', code: 'KeyL', ctrlKey: true}, {key: 'd', code: 'KeyD', altKey: true},
                          {key: 'F6', code: 'F6'}, {key: '5', code: 'Digit5'}, {key: 'Tab', code: 'Tab'},
                          {key: 'q', code: 'KeyQ', altKey: true}]) {
        const event = new KeyboardEvent('keydown', {...init, bubbles: true, cancelable: true});
        window.dispatchEvent(event);
        const held = `${init.ctrlKey ? 'Ctrl+' : ''}${init.altKey ? 'Alt+' : ''}`;
        results[`${held}${init.key}`] = event.defaultPrevented;
      }
      return results;
    });
    // The address bar's keys (Ctrl+L, Alt+D, F6) stay the browser's, so that the keyboard can
    // always leave the page; Alt with another letter is the game's.
    assert.deepEqual(defaultPrevented, {
      'F5': false, 'Ctrl+r': false, 'Ctrl++': false, 'Shift': false, 'Ctrl+l': false,
      'Alt+d': false, 'F6': false, '5': true, 'Tab': true, 'Alt+q': true,
    });
    await page.close();
  });
});

describe('the window', () => {
  async function canvasBox(page) {
    return page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return {
        left: box.left, top: box.top, width: box.width, height: box.height,
        rendering: getComputedStyle(canvas).imageRendering,
      };
    });
  }

  it('holds the largest whole multiple of the screen, centred, and follows its size',
     async () => {
       const {page} = await pages.openGame({width: 1500, height: 900});
       assert.deepEqual(await canvasBox(page),
                        {left: 30, top: 50, width: 1440, height: 800, rendering: 'pixelated'});
       await page.setViewport({width: 800, height: 600});
       await page.waitForFunction(
           () => document.getElementById('screen').getBoundingClientRect().width === 720);
       assert.deepEqual(await canvasBox(page),
                        {left: 40, top: 100, width: 720, height: 400, rendering: 'pixelated'});
       // Two device pixels to the CSS pixel: 1600 x 1200 of them take 2 x.
       await page.setViewport({width: 800, height: 600, deviceScaleFactor: 2});
       await page.waitForFunction(
           () => document.getElementById('screen').getBoundingClientRect().top === 100);
       assert.deepEqual(await canvasBox(page),
                        {left: 40, top: 100, width: 720, height: 400, rendering: 'pixelated'});
       // Smaller than the screen: shrunk whole, no longer pixel for pixel.
       await page.setViewport({width: 600, height: 300});
       await page.waitForFunction(
           () => document.getElementById('screen').getBoundingClientRect().width === 540);
       assert.deepEqual(await canvasBox(page),
                        {left: 30, top: 0, width: 540, height: 300, rendering: 'auto'});
       await page.close();
     });

  it('keeps the game going when the page was frozen in the background and comes back',
     async () => {
       const {page, problems} = await pages.openGame();
       const session = await page.createCDPSession();
       const keys = [...weakLevel, ...playerStarts, ...firstMoves, ...winningMoves];
       await typeKeys(page, keys);
       // In the middle of the win's sweep, as a browser freezes a tab in the background.
       await new Promise((resolve) => setTimeout(resolve, 600));
       await session.send('Page.setWebLifecycleState', {state: 'frozen'});
       await new Promise((resolve) => setTimeout(resolve, 1500));
       await session.send('Page.setWebLifecycleState', {state: 'active'});
       await expectScreen(page, referenceScreen(keys), 'win after freezing');
       await typeKeys(page, ['Enter']);
       await expectScreen(page, referenceScreen([...keys, 'Enter']), 'next game after freezing');
       assert.deepEqual(problems, []);
       await page.close();
     });
});
