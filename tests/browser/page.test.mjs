// SPDX-License-Identifier: GPL-2.0-or-later

// The page in headless Chromium, typed at like a person: every screen it shows is compared,
// pixel for pixel, with the frame that the native renderer paints for the same keys.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import zlib from 'node:zlib';

import {
  expectScreen,
  frameDrawn,
  framesDrawn,
  inFirefox,
  lacksInFirefox,
  referenceScreen,
  serveAndBrowse,
  shownPhase,
  site,
  timeOfDay,
  typeKeys,
  waitForFirstFrame,
} from './harness.mjs';

// With the page's time of day the Weak computer answers 5 with 1 and 3 with 6: 7 then wins.
const weakLevel = ['1', 'Enter'];
const playerStarts = ['1', 'Enter'];
const firstMoves = ['5', 'Enter'];
const winningMoves = ['3', 'Enter', '7', 'Enter'];

const pages = serveAndBrowse();

// Installed in the page: whether the game sleeps until a key comes, with no time to wake at.
function watchKeyWaits() {
  window.waitingForKey = false;
  const sleep = noughtsPage.sleep;
  noughtsPage.sleep = function(timeoutMs) {
    window.waitingForKey = timeoutMs < 0;
    return sleep.call(this, timeoutMs).then(() => {
      window.waitingForKey = false;
    });
  };
}

// Installed in the page: how many blocks of sound the page has been handed.
function countBlocks() {
  window.blocksHanded = 0;
  const play = noughtsPage.play;
  noughtsPage.play = function(...args) {
    window.blocksHanded += 1;
    return play.apply(this, args);
  };
}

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
    const page = ['/', '/default8x16.psf.gz', '/loading.js', '/noughts.js', '/noughts.wasm'];
    for (const file of page) {
      assert.ok(files.has(file), `${file} was not fetched`);
    }
    // The browser fetches the manifest and its icon in its own time, and the speaker's worklet
    // with the first key, a fetch that Chromium does not report to the tests.
    const own = ['/manifest.webmanifest', '/icon-192.png', '/icon-512.png', '/icon-maskable.png',
                 '/speaker-worklet.js'];
    for (const file of files) {
      assert.ok([...page, ...own].includes(file), `${file} was fetched`);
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
    await page.evaluate(watchKeyWaits);
    const keys = ['2', 'Control+c'];
    await typeKeys(page, keys);
    const reference = referenceScreen(keys);
    assert.match(reference.rows.join('\n'), /2\*Break\*\s*\nHit any key to return to system/);
    await expectScreen(page, reference, 'break');
    // Keys typed during the break message's pause are dropped; one after it ends the program.
    // The pause is over once the game sleeps until a key.
    await page.waitForFunction(() => window.waitingForKey, {timeout: 5000});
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
       // A ratio of 1.5 device pixels to the CSS pixel alone, as on a screen of another
       // density, and no resize tells of it: the 1200 x 900 device pixels of 800 x 600 hold
       // the picture once, 720 x 400 of them, a box of 480 x 266.67 CSS pixels.
       await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1.5});
       // Headless Chromium takes the emulated ratio without looking at its media queries
       // again, as a change of screen makes it do: emulating the media type (the one it has)
       // makes it, and the queries that no longer match fire their change events. Firefox
       // looks at them again itself, and has no emulated media type through WebDriver BiDi.
       if (!inFirefox) {
         await page.emulateMediaType('screen');
       }
       await page.waitForFunction(
           () => Math.abs(document.getElementById('screen').getBoundingClientRect().width - 480) <
               0.01,
           {timeout: 5000});
       const box = await canvasBox(page);
       // The browser's layout holds positions to a 64th of a CSS pixel.
       for (const side of ['left', 'top', 'width', 'height']) {
         box[side] = Math.round(box[side] * 10) / 10;
       }
       assert.deepEqual(box, {left: 160, top: 166.7, width: 480, height: 266.7,
                              rendering: 'pixelated'});
       // Smaller than the screen: shrunk whole, no longer pixel for pixel.
       await page.setViewport({width: 600, height: 300});
       await page.waitForFunction(
           () => document.getElementById('screen').getBoundingClientRect().width === 540);
       assert.deepEqual(await canvasBox(page),
                        {left: 30, top: 0, width: 540, height: 300, rendering: 'auto'});
       await page.close();
     });

  it('keeps the game going when the page was frozen in the background and comes back',
     {skip: lacksInFirefox('a way to freeze a page (Page.setWebLifecycleState is CDP only)')},
     async () => {
       const {page, problems} = await pages.openGame();
       await page.evaluate(countBlocks);
       const session = await page.createCDPSession();
       const keys = [...weakLevel, ...playerStarts, ...firstMoves, ...winningMoves];
       await typeKeys(page, keys);
       // In the middle of the win's sweep, as a browser freezes a tab in the background: the
       // sweep is handed over whole, a block a tone, at its start, and lasts 1.8 seconds.
       const tones = referenceScreen(keys).tones.length;
       await page.waitForFunction((count) => window.blocksHanded >= count, {timeout: 10000},
                                  tones);
       await session.send('Page.setWebLifecycleState', {state: 'frozen'});
       // Real time has to pass while the tab is frozen: longer than the rest of the sweep, so
       // that its timers are all overdue when it comes back.
       await new Promise((resolve) => setTimeout(resolve, 1500));
       await session.send('Page.setWebLifecycleState', {state: 'active'});
       await expectScreen(page, referenceScreen(keys), 'win after freezing');
       await typeKeys(page, ['Enter']);
       await expectScreen(page, referenceScreen([...keys, 'Enter']), 'next game after freezing');
       assert.deepEqual(problems, []);
       await page.close();
     });
});

describe('the end', () => {
  it('shows the last screen with its blinking cells shown, whatever phase it ended in',
     async () => {
       const {page, problems} = await pages.openGame();
       const keys = [...weakLevel, ...playerStarts, ...firstMoves, ...winningMoves];
       await typeKeys(page, keys);
       const win = referenceScreen(keys);
       await expectScreen(page, win, 'win');
       // Esc while the winning line is hidden: the screen that stays must show it.
       const deadline = Date.now() + 5000;
       for (;;) {
         const seen = await framesDrawn(page);
         if (/blinking cells hidden|both hidden/.test(await shownPhase(page, win))) {
           break;
         }
         assert.ok(await frameDrawn(page, seen, deadline - Date.now()),
                   'the winning line never went out');
       }
       await typeKeys(page, ['Escape']);
       await page.waitForFunction(
           () => /has ended/.test(document.getElementById('status').textContent), {timeout: 5000});
       const end = referenceScreen([...keys, 'Escape']);
       assert.equal(await expectScreen(page, end, 'end'), 'all shown');
       // And it stays so, past a blink phase: real time has to pass, as what is checked is
       // that nothing comes.
       await new Promise((resolve) => setTimeout(resolve, 600));
       assert.equal(await shownPhase(page, end), 'all shown');
       assert.deepEqual(problems, []);
       await page.close();
     });
});

describe('a page that cannot start', () => {
  const fromSite = (name) => fs.readFileSync(path.join(site(), name));
  const rebuild = /build the page again \(\.\/play --web\) and reload it\.$/;
  // The page waits this long for its files, shortened from its 10 seconds by ?loadlimit=.
  const limitSeconds = 2;
  const waitedFor = new RegExp(`after ${limitSeconds} seconds: check that the server still runs, ` +
                               'and reload the page\\.$');
  // How each file is answered: a status, a body, 'reset' for a broken connection, 'never'.
  const cases = [
    {what: 'a missing module', file: 'noughts.wasm', answer: {status: 404},
     says: [/^The game's module noughts\.wasm is missing or damaged/, rebuild]},
    {what: 'a damaged module', file: 'noughts.wasm',
     answer: {contentType: 'application/wasm', body: Buffer.alloc(5000, 'damaged')},
     says: [/^The game's module noughts\.wasm is missing or damaged/, rebuild]},
    {what: 'a module cut short', file: 'noughts.wasm',
     answer: {contentType: 'application/wasm', body: () => fromSite('noughts.wasm').subarray(0, 40000)},
     says: [/^The game's module noughts\.wasm is missing or damaged/, rebuild]},
    {what: 'a module that never arrives', file: 'noughts.wasm', answer: 'never',
     says: [/^The game's module noughts\.wasm has not arrived/, waitedFor]},
    {what: 'a missing font', file: 'default8x16.psf.gz', answer: {status: 404},
     says: [/^The console font default8x16\.psf\.gz is missing from the server \(404/, rebuild]},
    {what: 'a font cut short', file: 'default8x16.psf.gz',
     answer: {contentType: 'application/gzip', body: () => fromSite('default8x16.psf.gz').subarray(0, 1000)},
     says: [/^The console font default8x16\.psf\.gz is cut short or damaged/, rebuild]},
    {what: 'a font whose connection breaks', file: 'default8x16.psf.gz', answer: 'reset',
     says: [/^The console font default8x16\.psf\.gz did not arrive whole/, /reload the page\.$/]},
    {what: 'a font that unpacks to 2 MiB', file: 'default8x16.psf.gz',
     answer: {contentType: 'application/gzip', body: () => zlib.gzipSync(Buffer.alloc(2 << 20))},
     says: [/^The console font default8x16\.psf\.gz unpacks to more than 1 MiB/, rebuild]},
    {what: 'a font that never arrives', file: 'default8x16.psf.gz', answer: 'never',
     says: [/^The console font default8x16\.psf\.gz has not arrived/, waitedFor]},
    {what: 'a missing noughts.js', file: 'noughts.js', answer: {status: 404},
     says: [/^The game's script noughts\.js is missing from the server/, rebuild]},
    {what: 'a noughts.js that never arrives', file: 'noughts.js', answer: 'never',
     says: [/^The game's script noughts\.js has not arrived/, waitedFor]},
  ];
  it('names a module that comes late, and starts the game when it comes', {timeout: 30000},
     async () => {
       // The page's worker, kept from the tests before, would answer from its cache.
       const page = await pages.newPageWithoutWorker();
       await page.setRequestInterception(true);
       let held = null;
       page.on('request', (request) => {
         if (new URL(request.url()).pathname === '/noughts.wasm') {
           held = request;
         } else {
           request.continue();
         }
       });
       page.goto(`${pages.baseUrl}?timeofday=${timeOfDay}&loadlimit=${limitSeconds}`)
           .catch(() => {});
       await page.waitForFunction(
           () => /noughts\.wasm has not arrived/.test(document.getElementById('status').textContent),
           {timeout: 20000, polling: 100});
       await held.respond({contentType: 'application/wasm', body: fromSite('noughts.wasm')});
       await waitForFirstFrame(page);
       await expectScreen(page, referenceScreen([]), 'title after a late module');
       assert.equal(await page.evaluate(() => document.getElementById('status').hidden), true);
       await typeKeys(page, ['1']);
       await expectScreen(page, referenceScreen(['1']), 'a key after a late module');
       await page.close();
     });

  for (const {what, file, answer, says} of cases) {
    it(`says in one sentence what to do about ${what}`, {timeout: 30000}, async () => {
      // The page's worker, kept from the tests before, would answer from its cache.
      const page = await pages.newPageWithoutWorker();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname !== `/${file}`) {
          request.continue();
        } else if (answer === 'reset') {
          request.abort('connectionreset');
        } else if (answer !== 'never') {
          const body = typeof answer.body === 'function' ? answer.body() : answer.body;
          request.respond({status: answer.status ?? 200, contentType: answer.contentType, body});
        }
      });
      // A file that never arrives is named once the limit has passed; the others are named at
      // once, and the default limit keeps the page from naming them as late meanwhile.
      page.goto(answer === 'never' ? `${pages.baseUrl}?loadlimit=${limitSeconds}` : pages.baseUrl)
          .catch(() => {});
      const line = () => page.evaluate(() => document.getElementById('status').textContent);
      try {
        await page.waitForFunction(
            (pattern) => new RegExp(pattern).test(document.getElementById('status').textContent),
            {timeout: 20000, polling: 100}, says[0].source);
      } catch (error) {
        throw new Error(`the page says "${await line()}"`, {cause: error});
      }
      const text = await line();
      for (const pattern of says) {
        assert.match(text, pattern);
      }
      // One sentence, the page's own.
      assert.equal(text.split(/[.:] [A-Z]/).length, 1, text);
      assert.doesNotMatch(text, /ASSERTIONS|Aborted|Failed to fetch|TypeError|undefined/);
      await page.close();
    });
  }
});

describe('a noughts.js that arrives and does not run', () => {
  const script = () => fs.readFileSync(path.join(site(), 'noughts.js'));
  // The script up to the first `text` after its middle; a cut there after ';' leaves a script
  // whose statements all parse.
  const cutAfter = (text) => {
    const whole = script();
    const after = whole.indexOf(text, Math.floor(whole.length / 2));
    assert.ok(after > 0, `no "${text}" after the middle of noughts.js`);
    return whole.subarray(0, after + (text.startsWith(';') ? 1 : text.length));
  };
  const cases = [
    {what: 'cut short inside a statement', body: () => cutAfter('function')},
    {what: 'cut short where a statement ends', body: () => cutAfter(';var ')},
    {what: 'a page of text in its place', body: () => Buffer.from('<h1>502 Bad Gateway</h1>\n')},
  ];
  for (const {what, body} of cases) {
    it(`is named damaged when ${what}`, {timeout: 30000}, async () => {
      // The page's worker, kept from the tests before, would answer from its cache.
      const page = await pages.newPageWithoutWorker();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname === '/noughts.js') {
          request.respond({contentType: 'text/javascript; charset=utf-8', body: body()});
        } else {
          request.continue();
        }
      });
      await page.goto(pages.baseUrl);
      await page.waitForFunction(() => {
        const status = document.getElementById('status');
        return !status.hidden && !/^Loading/.test(status.textContent);
      }, {timeout: 20000, polling: 100});
      assert.equal(await endedLine(page),
                   'The game\'s script noughts.js is damaged: build the page again ' +
                       '(./play --web) and reload it.');
      await page.close();
    });
  }
});
