// SPDX-License-Identifier: GPL-2.0-or-later

// The page audited by axe-core on a desktop and on an emulated phone, at the title, in the
// middle of a game and after a win: its landmarks, its heading, the names of the pad's keys
// and the rest of axe's rules.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import {describe, it} from 'node:test';

import {devices, tapKeys, touchSession} from './devices.mjs';
import {expectScreen, referenceScreen, serveAndBrowse, typeKeys} from './harness.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');

// With the page's time of day the Weak computer answers 5 with 1 and 3 with 4: 7 then wins.
const toFirstMove = ['1', 'Enter', '1', 'Enter', '5', 'Enter'];
const toWin = ['3', 'Enter', '7', 'Enter'];
const states = [
  {name: 'the title', keys: []},
  {name: 'the middle of a game', keys: toFirstMove},
  {name: 'a win', keys: [...toFirstMove, ...toWin]},
];

// The phone plays by its pad, so that the pad stays shown and is audited too.
const hands = {
  'a desktop': {
    viewport: undefined,
    type: (page, keys) => typeKeys(page, keys),
  },
  'a phone upright': {
    viewport: devices['a phone upright'],
    type: async (page, keys) => tapKeys(page, await touchSession(page), keys),
  },
};

const pages = serveAndBrowse();

// axe's results that fail or that it leaves to a person to review, with the rule that names
// a control other than its label shows enabled too (it is experimental, off by default). The
// Backspace key's arrow is a symbol, whose contrast axe leaves for review: yellow on blue,
// 12.5 to 1.
async function audit(page) {
  return page.evaluate(async () => {
    const found = await window.axe.run(document, {
      rules: {'label-content-name-mismatch': {enabled: true}},
      resultTypes: ['violations', 'incomplete'],
    });
    const brief = (result) => result.nodes.map((node) => ({
      rule: result.id,
      target: node.target.join(' '),
      why: [...node.any, ...node.all, ...node.none].map((check) => check.message).join('; '),
    }));
    const arrow = document.querySelector('#pad [data-key="Backspace"] [aria-hidden="true"]');
    const arrowContrast = (item) => item.rule === 'color-contrast' &&
        /only non-text characters/.test(item.why) &&
        document.querySelector(item.target) === arrow;
    return {
      violations: found.violations.flatMap(brief),
      incomplete: found.incomplete.flatMap(brief).filter((item) => !arrowContrast(item)),
    };
  });
}

describe('axe-core', () => {
  for (const [hand, {viewport, type}] of Object.entries(hands)) {
    it(`finds nothing on ${hand} at the title, in a game and after a win`, async () => {
      const {page, problems} = await pages.openGame({viewport});
      // Given to the page through the DevTools protocol, which its Content-Security-Policy
      // leaves alone.
      await page.evaluate(axeSource);
      let typed = [];
      for (const {name, keys} of states) {
        await type(page, keys.slice(typed.length));
        typed = keys;
        await expectScreen(page, referenceScreen(keys), `${name} on ${hand}`);
        assert.deepEqual(await audit(page), {violations: [], incomplete: []}, `${name} on ${hand}`);
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  it('names the pad\'s Backspace key "Backspace" to a reader', async () => {
    const {page} = await pages.openGame({viewport: devices['a phone upright']});
    const names = [];
    const walk = (node) => {
      if (node.role === 'button') {
        names.push(node.name);
      }
      (node.children || []).forEach(walk);
    };
    walk(await page.accessibility.snapshot());
    assert.deepEqual(names, ['1', '2', '3', 'Esc', '4', '5', '6', 'Backspace', '7', '8', '9', 'C',
                             '0', 'Enter']);
    await page.close();
  });
});
