// SPDX-License-Identifier: GPL-2.0-or-later

// The page as a screen reader meets it: the focus on an application that takes the game's
// keys, seen through Chromium's accessibility tree, and a whole game announced in words.

import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {expectScreen, referenceScreen, serveAndBrowse, typeKeys} from './harness.mjs';

const pages = serveAndBrowse();

// Every text the live region is given to read out, in order, recorded from before the page
// loads.
async function recordAnnouncements(page) {
  await page.evaluateOnNewDocument(() => {
    window.announcements = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('announced');
      new MutationObserver(() => window.announcements.push(region.textContent))
          .observe(region, {childList: true, subtree: true, characterData: true});
    });
  });
}

// Waits until what has been announced ends with `sentence`, and gives all of it, one text.
async function announcedUpTo(page, sentence) {
  try {
    await page.waitForFunction(
        (last) => window.announcements.join(' ').endsWith(last), {timeout: 10000}, sentence);
  } catch (error) {
    const heard = await page.evaluate(() => window.announcements);
    throw new Error(`waited for "${sentence}", heard ${JSON.stringify(heard)}`, {cause: error});
  }
  return page.evaluate(() => window.announcements.join(' '));
}

// The node that has the focus, in Chromium's accessibility tree.
function focusedNode(node) {
  if (node.focused) {
    return node;
  }
  for (const child of node.children || []) {
    const found = focusedNode(child);
    if (found) {
      return found;
    }
  }
  return null;
}

const title = [
  'noughts presents:',
  'D W E X vestridane (1990).',
  'Made by the noughts team.',
  'Type the number of a square, 1 to 9, then Enter. Three in a row wins!',
  'Between games: C new level, 0 new score, Esc quits, other: replay.',
  'Choose level (1=Weak,2=Medium,3=Unbeatable).',
];
const move = 'Give me your move (number from 1 to 9).';

// A whole game with the page's time of day, each answer typed once its question has been
// read out, as a player who listens types it: the keys, and what is then read out.
const game = [
  {keys: ['1', 'Enter'], heard: ['Your points 0, my points 0.', 'Who starts (0=EXIT,1=YOU,2=I) ?']},
  {keys: ['1', 'Enter'], heard: [move]},
  {keys: ['5', 'Enter'], heard: ['You took square 5.', 'I took square 1.', move]},
  {keys: ['3', 'Enter'], heard: ['You took square 3.', 'I took square 6.', move]},
  {
    keys: ['7', 'Enter'],
    heard: [
      'You took square 7.',
      'You win.',
      'Your points 1, my points 0.',
      "Press a key or 'C' for changing level or '0' for reinitialize points.",
    ],
  },
  {keys: ['Escape'], heard: []},
];

describe('for a screen reader', () => {
  it('has the focus on an application that says how to play and takes the keys', async () => {
    const {page} = await pages.openGame({prepare: recordAnnouncements});
    const tree = await page.accessibility.snapshot({interestingOnly: false});
    const focused = focusedNode(tree);
    assert.ok(focused, 'nothing has the focus');
    assert.equal(focused.role, 'application');
    assert.match(focused.name, /noughts and crosses/);
    assert.match(focused.description, /Type the number of a square, 1 to 9, then Enter/);
    assert.match(focused.description, /Esc quits/);
    // Typed at the focus as it came: the keys reach the game.
    await typeKeys(page, ['1', 'Enter', '2', 'Backspace', '1', 'Enter']);
    await expectScreen(page, referenceScreen(['1', 'Enter', '2', 'Backspace', '1', 'Enter']),
                       'the first move asked for');
    await page.close();
  });

  it('announces a whole game in words, in the order it is seen', async () => {
    const {page} = await pages.openGame({prepare: recordAnnouncements});
    const expected = [...title];
    let heard = await announcedUpTo(page, expected.at(-1));
    for (const step of game) {
      await typeKeys(page, step.keys);
      expected.push(...step.heard);
      if (step.heard.length > 0) {
        heard = await announcedUpTo(page, expected.at(-1));
      }
    }
    await page.waitForFunction(() => /program has ended/.test(
                                   document.getElementById('status').textContent));
    heard = await page.evaluate(() => window.announcements.join(' '));
    assert.equal(heard, expected.join(' '));
    // The whole screen stays there to be read on demand.
    assert.match(await page.evaluate(() => document.getElementById('screen-text').textContent),
                 /YOU/);
    await page.close();
  });
});
