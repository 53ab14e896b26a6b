// SPDX-License-Identifier: GPL-2.0-or-later

// The board played by pointing, as the keys play it: at the move prompt a click of the mouse or
// a tap of a finger on a square's compartment types the square's number and Enter; the square
// lights while it is held, and a press that slides off it types nothing. Between games a click
// is a key. On a picture zoomed by two fingers a tap lands on the square under it, and a double
// tap brings the picture back whole and types nothing.

import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  devices,
  doubleTap,
  fingersMoved,
  pageLayout,
  tap,
  tapKeys,
  touchDown,
  touchMove,
  touchSession,
  touchUp,
} from './devices.mjs';
import {
  canvasPixels,
  differingCells,
  expectScreen,
  frameDrawn,
  framesDrawn,
  inFirefox,
  referenceScreen,
  serveAndBrowse,
  typeKeys,
} from './harness.mjs';

// Firefox emulates a touch screen for the whole browser only: the phone has a browser of its
// own there.
const pages = serveAndBrowse();
const phonePages = inFirefox ? serveAndBrowse({touchScreen: true}) : pages;

// The strength and who starts, on the keys; then the squares of a won game at the fixed time
// of day.
const toMovePrompt = ['1', 'Enter', '1', 'Enter'];
const wonBy = [5, 3, 7];
const typedFor = (squares) => squares.flatMap((square) => [String(square), 'Enter']);

// Where the label of a free square stands on a screen: row and column, from 1.
function labelCell(screen, square) {
  for (let row = 6; row <= 10; ++row) {
    const column = [...screen.rows[row - 1]].indexOf(String(square), 34);
    if (column >= 0 && column < 45) {
      return {row, column: column + 1};
    }
  }
  throw new Error(`no label ${square} on\n${screen.rows.join('\n')}`);
}

// The middle of a cell of the screen as the page shows it now, in CSS pixels of the page;
// `offset` moves it within the cell, in cells.
async function cellPoint(page, {row, column}, offset = {x: 0, y: 0}) {
  const box = (await pageLayout(page)).picture;
  return {
    x: box.left + (column - 0.5 + offset.x) * box.width / 80,
    y: box.top + (row - 0.5 + offset.y) * box.height / 25,
  };
}

// Waits for a frame that differs from every blink phase of `reference`; gives the cells that
// differ from the closest phase.
async function cellsLitAgainst(page, reference, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const seen = await framesDrawn(page);
    const actual = await canvasPixels(page);
    const cells = reference.frames.map((frame) => differingCells(actual, frame))
                      .sort((a, b) => a.length - b.length)[0];
    if (cells.length > 0) {
      return cells;
    }
    if (!(await frameDrawn(page, seen, deadline - Date.now()))) {
      throw new Error('no frame showed the square pressed');
    }
  }
}

// Whether every cell of `cells` (row:column) lies in the compartment around a label.
function withinCompartment(cells, label) {
  return cells.every((cell) => {
    const [row, column] = cell.split(':').map(Number);
    return Math.abs(row - label.row) <= 1 && Math.abs(column - label.column) <= 2;
  });
}

// A new game's move prompt on `viewport` (a desktop's window where none), the strength and who
// starts typed on the keys, or tapped on the pad of a touch screen.
async function atMovePrompt(viewport) {
  const {page, problems} = await (viewport ? phonePages.openGame({viewport}) : pages.openGame());
  const touch = viewport ? await touchSession(page) : null;
  await (touch ? tapKeys(page, touch, toMovePrompt) : typeKeys(page, toMovePrompt));
  const prompt = referenceScreen(toMovePrompt);
  await expectScreen(page, prompt, 'the move prompt');
  return {page, problems, touch, prompt};
}

describe('the board by the mouse', () => {
  it('plays a whole game by clicks, and a click between games is a key', async () => {
    const {page, problems} = await atMovePrompt();
    const played = [];
    for (const square of wonBy) {
      const screen = referenceScreen([...toMovePrompt, ...typedFor(played)]);
      await expectScreen(page, screen, `the move prompt before ${square}`);
      // Beside the label, on the compartment's edge, where the click still lands on it.
      const at = await cellPoint(page, labelCell(screen, square), {x: 1.3, y: 0.4});
      await page.mouse.click(at.x, at.y);
      played.push(square);
    }
    const won = [...toMovePrompt, ...typedFor(wonBy)];
    await expectScreen(page, referenceScreen(won), 'a win by clicks');
    // Anywhere on the screen, here in its top left corner.
    const corner = await cellPoint(page, {row: 2, column: 2});
    await page.mouse.click(corner.x, corner.y);
    await expectScreen(page, referenceScreen([...won, 'Enter']), 'the next game by a click');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('lights the square held, and types nothing for a press let go off it', async () => {
    const {page, problems, prompt} = await atMovePrompt();
    const five = labelCell(prompt, 5);
    const onFive = await cellPoint(page, five);
    await page.mouse.move(onFive.x, onFive.y);
    await page.mouse.down();
    const lit = await cellsLitAgainst(page, prompt);
    assert.ok(lit.includes(`${five.row}:${five.column}`) && withinCompartment(lit, five),
              `lit: ${lit.join(' ')}`);
    // Off the square it goes dark again, and let go on another square it types nothing.
    const onSix = await cellPoint(page, labelCell(prompt, 6));
    await page.mouse.move(onSix.x, onSix.y, {steps: 3});
    await expectScreen(page, prompt, 'the prompt once the press has slid off');
    await page.mouse.up();
    // A press let go outside the page's picture types nothing either.
    await page.mouse.down();
    await page.mouse.move(2, 2, {steps: 3});
    await page.mouse.up();
    // The click on 1 is the only move: the screen after it is that of "1" and Enter.
    const onOne = await cellPoint(page, labelCell(prompt, 1));
    await page.mouse.click(onOne.x, onOne.y);
    await expectScreen(page, referenceScreen([...toMovePrompt, ...typedFor([1])]),
                       'the one move clicked');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('the board by touch', () => {
  it('plays a whole game on a phone by taps on the squares', async () => {
    const {page, problems, touch} = await atMovePrompt(devices['a phone upright']);
    const played = [];
    for (const square of wonBy) {
      const screen = referenceScreen([...toMovePrompt, ...typedFor(played)]);
      await expectScreen(page, screen, `the move prompt before ${square}`);
      const at = await cellPoint(page, labelCell(screen, square));
      await tap(touch, at.x, at.y);
      played.push(square);
    }
    await expectScreen(page, referenceScreen([...toMovePrompt, ...typedFor(wonBy)]),
                       'a win by taps on the board');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('types nothing for a finger that slides off, nor for a pinch begun on a square',
     async () => {
    const {page, problems, touch, prompt} = await atMovePrompt(devices['a phone upright']);
    const five = labelCell(prompt, 5);
    const onFive = await cellPoint(page, five);
    await touchDown(touch, onFive.x, onFive.y);
    const lit = await cellsLitAgainst(page, prompt);
    assert.ok(withinCompartment(lit, five), `lit: ${lit.join(' ')}`);
    const onSix = await cellPoint(page, labelCell(prompt, 6));
    await touchMove(touch, onSix.x, onSix.y);
    await touchUp(touch);
    await expectScreen(page, prompt, 'the prompt after a finger slid off');
    // Two fingers on the square are a pinch, not a tap: let go on it, they type nothing.
    await pinch(touch, onFive, 4, 4);
    const onOne = await cellPoint(page, labelCell(prompt, 1));
    await tap(touch, onOne.x, onOne.y);
    await expectScreen(page, referenceScreen([...toMovePrompt, ...typedFor([1])]),
                       'the one move tapped');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('on a zoomed picture types the square under a tap, and a double tap only unzooms',
     async () => {
    const {page, problems, touch, prompt} = await atMovePrompt(devices['a phone upright']);
    const whole = await pictureWidth(page);
    // Three times as large about square 5, which then fills much of the picture's box.
    await pinch(touch, await cellPoint(page, labelCell(prompt, 5)), 20, 60);
    assert.ok(await pictureWidth(page) > 2.5 * whole);
    const afterFive = referenceScreen([...toMovePrompt, ...typedFor([5]), '7']);
    const onFive = await cellPoint(page, labelCell(prompt, 5));
    // A key typed while the tap waits out a second one comes after it, as it was pressed.
    await tap(touch, onFive.x, onFive.y);
    await tapKeys(page, touch, ['7']);
    await expectScreen(page, afterFive, 'the move tapped on the zoomed picture, then a key');
    // Two taps on square 3 soon after each other: the picture comes back whole, and the move
    // after them is the only one.
    const onThree = await cellPoint(page, labelCell(afterFive, 3));
    await doubleTap(touch, onThree.x, onThree.y);
    await page.waitForFunction((width) => {
      const enlarged = document.getElementById('enlarged');
      const shown = enlarged.hidden ? document.getElementById('screen') : enlarged;
      return Math.abs(shown.getBoundingClientRect().width - width) < 0.5;
    }, {}, whole);
    await tapKeys(page, touch, ['Enter']);
    await expectScreen(page, referenceScreen([...toMovePrompt, ...typedFor([5, 7])]),
                       'the move after the double tap');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

async function pictureWidth(page) {
  return (await pageLayout(page)).picture.width;
}

// Two fingers about `centre`, `from` CSS pixels apart to `to` apart, across.
async function pinch(touch, centre, from, to) {
  const across = (half) => [{x: centre.x - half, y: centre.y}, {x: centre.x + half, y: centre.y}];
  await fingersMoved(touch, across(from / 2), across(to / 2));
}
