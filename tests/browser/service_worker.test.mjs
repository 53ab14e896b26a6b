// SPDX-License-Identifier: GPL-2.0-or-later

// The page's service worker against servers that answer badly: a rebuild that has removed a
// file, another copy of the site under another path of the same origin, and a server that
// takes the connection and never answers. The page's own server serves the site; a server of
// the test's own stands in front of it, to answer as such a server would.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import {after, before, describe, it} from 'node:test';

import {serveFolder} from '../../scripts/serve-web.mjs';

import {
  expectScreen,
  launchBrowser,
  openGame,
  referenceScreen,
  site,
  typeKeys,
} from './harness.mjs';

let browser;
let backend;
before(async () => {
  backend = await serveFolder(site());
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  backend?.server.close();
});

// A server in front of the page's, on a port of its own (an origin of its own, with a worker of
// its own): `answer(path)` tells how to answer a request, {forward: path} to ask the page's
// server for that path, or {status} for an empty answer with that status.
async function frontServer(answer) {
  const server = http.createServer((request, response) => {
    const {pathname, search} = new URL(request.url, 'http://front');
    const how = answer(pathname);
    if (how.status) {
      response.writeHead(how.status, {'Content-Type': 'text/plain'});
      response.end();
      return;
    }
    const forwarded = http.request(new URL(how.forward + search, backend.url),
                                   {method: request.method, headers: request.headers},
                                   (back) => {
                                     response.writeHead(back.statusCode, back.headers);
                                     back.pipe(response);
                                   });
    forwarded.on('error', () => response.destroy());
    request.pipe(forwarded);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {
    server,
    port,
    url: `http://127.0.0.1:${port}/`,
    stop() {
      server.close();
      server.closeAllConnections();
    },
  };
}

// Until the page is controlled by its worker, which has kept the whole build by then.
async function controlledByWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
}

async function statusLine(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    return status.hidden ? '' : status.textContent;
  });
}

describe('the service worker', () => {
  it('answers a file of its build that a rebuild has removed from its copy, and plays',
     async () => {
       let removed = null;
       const front = await frontServer(
           (pathname) => (pathname === removed?.path ? {status: removed.status} :
                                                       {forward: pathname}));
       try {
         const first = await openGame(browser, front.url);
         await controlledByWorker(first.page);
         // What the server says of a file, and what the worker makes of it: a file of its build
         // not found comes from its copy; one gone for good, or one not of its build, as the
         // server says.
         const wasm = fs.readFileSync(`${site()}/noughts.wasm`).length;
         const cases = [
           {what: 'a file of the build not found', path: '/noughts.wasm', status: 404,
            answered: {status: 200, bytes: wasm}},
           {what: 'a file of the build gone for good', path: '/noughts.wasm', status: 410,
            answered: {status: 410, bytes: 0}},
           {what: 'a file not of the build not found', path: '/noughts.data', status: 404,
            answered: {status: 404, bytes: 0}},
         ];
         for (const {what, path, status, answered} of cases) {
           removed = {path, status};
           // Not stored: Chromium's cache would keep the 410 for good, as it is meant to.
           const got = await first.page.evaluate(async (file) => {
             const response = await fetch(file, {cache: 'no-store'});
             return {status: response.status, bytes: (await response.arrayBuffer()).byteLength};
           }, path.slice(1));
           assert.deepEqual(got, answered, what);
         }
         await first.page.close();
         // The whole page with its module removed by a rebuild in progress.
         removed = {path: '/noughts.wasm', status: 404};
         const {page, problems} = await openGame(browser, front.url);
         await expectScreen(page, referenceScreen([]), 'title with the module removed');
         await typeKeys(page, ['1']);
         await expectScreen(page, referenceScreen(['1']), 'a key with the module removed');
         assert.equal(await statusLine(page), '');
         assert.deepEqual(problems, []);
         await page.close();
       } finally {
         front.stop();
       }
     });
});
