// SPDX-License-Identifier: GPL-2.0-or-later

// The README's picture of the page on a phone, from a real run: headless Chromium as a phone
// upright (390 x 844 CSS pixels at 3 device pixels each, touch), a few moves tapped on the
// pad, the screen as the browser composed it.
//   node phone_screenshot.mjs OUTPUT.png     (scripts/phone-screenshot runs it)

import {devices, tapKeys, touchSession} from './devices.mjs';
import {expectScreen, launchBrowser, openGame, referenceScreen, startServer} from './harness.mjs';

const output = process.argv[2];
if (!output) {
  throw new Error('usage: node phone_screenshot.mjs OUTPUT.png');
}
const moves = ['1', 'Enter', '1', 'Enter', '5', 'Enter', '3', 'Enter'];
const {server, url} = await startServer();
const browser = await launchBrowser();
try {
  const {page} = await openGame(browser, url, {viewport: devices['a phone upright']});
  await tapKeys(page, await touchSession(page), moves);
  await expectScreen(page, referenceScreen(moves), 'the game on a phone');
  await page.screenshot({path: output});
} finally {
  await browser.close();
  server.close();
}
