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
// server for that path, {status} for an empty answer with that status, or {body, type} for
// that body.
async function frontServer(answer) {
  const server = http.createServer((request, response) => {
    const {pathname, search} = new URL(request.url, 'http://front');
    const how = answer(pathname);
    if (how.status || how.body) {
      response.writeHead(how.status || 200,
                         {'Content-Type': how.type || 'text/plain', 'Cache-Control': 'no-cache'});
      response.end(how.body);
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
       let newScript = null;
       const front = await frontServer((pathname) => {
         if (pathname === removed?.path) {
           return {status: removed.status};
         }
         if (pathname === '/noughts.js' && newScript) {
           return {body: newScript, type: 'text/javascript; charset=utf-8'};
         }
         return {forward: pathname};
       });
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
         // A rebuild half written: the new script is there, its module not yet. The kept
         // module is not the new script's: the server's answer stands.
         newScript = Buffer.concat([fs.readFileSync(`${site()}/noughts.js`),
                                    Buffer.from('\n// another build\n')]);
         const half = await browser.newPage();
         await half.goto(front.url);
         await half.waitForFunction(
             () => /noughts\.wasm is missing or damaged/.test(
                 document.getElementById('status').textContent),
             {timeout: 10000});
         await half.close();
       } finally {
         front.stop();
       }
     });

  it('leaves the kept copy of another copy of the site on the same origin', async () => {
    // Two copies of the site, under /first/ and /second/.
    const front =
        await frontServer((pathname) => ({forward: pathname.replace(/^\/[a-z]+\//, '/')}));
    try {
      const keptNames = (page) => page.evaluate(async () => (await caches.keys()).sort());
      const first = await openGame(browser, `${front.url}first/`);
      await controlledByWorker(first.page);
      const firstKept = await keptNames(first.page);
      assert.equal(firstKept.length, 1);
      await first.page.close();
      // The second copy's worker has cleared away old builds by the time it controls its page.
      const second = await openGame(browser, `${front.url}second/`);
      await controlledByWorker(second.page);
      const bothKept = await keptNames(second.page);
      assert.equal(bothKept.length, 2, JSON.stringify(bothKept));
      assert.ok(bothKept.includes(firstKept[0]), JSON.stringify(bothKept));
      await second.page.close();
      // The first copy plays with the server gone.
      front.stop();
      const {page} = await openGame(browser, `${front.url}first/`);
      await expectScreen(page, referenceScreen([]), 'the first copy with the server gone');
      await page.close();
    } finally {
      front.stop();
    }
  });

  it('goes on from its copy when the server takes the connection and never answers',
     {timeout: 60000}, async () => {
       const front = await frontServer((pathname) => ({forward: pathname}));
       const held = [];
       let silent = null;
       try {
         const first = await openGame(browser, front.url);
         await controlledByWorker(first.page);
         await first.page.close();
         front.stop();
         // A server at the same address that takes every connection, reads what it is asked,
         // and says nothing.
         const asked = [];
         silent = net.createServer((socket) => {
           held.push(socket);
           socket.on('data', (data) => asked.push(...String(data).match(/^GET \S+/gm) || []));
         });
         await new Promise((resolve) => silent.listen(front.port, '127.0.0.1', resolve));
         const {page} = await openGame(browser, front.url);
         await expectScreen(page, referenceScreen([]), 'title from the kept copy');
         await typeKeys(page, ['1']);
         await expectScreen(page, referenceScreen(['1']), 'a key from the kept copy');
         assert.equal(await statusLine(page), '');
         // The load waited once, for its page: the files that page asked for next came from
         // the copy at once.
         assert.ok(asked.some((line) => line.startsWith('GET /?')), JSON.stringify(asked));
         for (const file of ['loading.js', 'noughts.js', 'noughts.wasm', 'default8x16.psf.gz']) {
           assert.ok(!asked.includes(`GET /${file}`), `${file} waited: ${JSON.stringify(asked)}`);
         }
         await page.close();
       } finally {
         front.stop();
         for (const socket of held) {
           socket.destroy();
         }
         silent?.close();
       }
     });
});
