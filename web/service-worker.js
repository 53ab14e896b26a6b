// SPDX-License-Identifier: GPL-2.0-or-later

// Keeps every file of the site, so that the page loads and plays with no network and no server.
// The build fills in the files and a version derived from their contents
// (web/stamp-service-worker.cmake): a new build is a new worker, which fetches the new files
// while the page in play goes on and replaces the old ones. The page is never reloaded under
// the player.

'use strict';

const version = '@SITE_VERSION@';
const files = [@SITE_FILES@];
// The caches belong to the origin, which other copies of the site under other paths share.
const cachePrefix = `noughts ${self.registration.scope} `;
const cacheName = cachePrefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Each file checked with the server: the browser's own cache may still hold a file of the
    // build before. A server that answers "not modified" (by ETag or Last-Modified) sends
    // nothing again of what the page itself has just fetched.
    await cache.addAll(files.map((file) => new Request(file, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== cacheName) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

// How long a load waits for the server before it takes the files this worker keeps: long
// enough for a server on a slow link, short enough that a network that swallows requests does
// not hold the game from the player.
const networkWaitMs = 4000;
// Whether the server let a wait run out and has not answered since. The rest of that load then
// takes the kept files at once, rather than each file waiting its turn; a load's page itself
// always asks the server first.
let serverSilent = false;

function withinWait(promise) {
  let timer = 0;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      serverSilent = true;
      reject(new Error('no answer'));
    }, networkWaitMs);
  });
  const answered = promise.then((response) => {
    serverSilent = false;
    return response;
  });
  return Promise.race([answered, late]).finally(() => clearTimeout(timer));
}

// For each page, whether each file the server gave it is the kept build's own: a page of
// another build (a rebuild half written, its new script there and its new module not yet) is
// never given a file of the kept build in place of one the server has not found, as the two
// builds' files do not go together.
const keptBuildOnly = new Map();

async function sameBytes(first, second) {
  const [a, b] = (await Promise.all([first.arrayBuffer(), second.arrayBuffer()]))
                     .map((bytes) => new Uint8Array(bytes));
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

// Forgets the pages that have gone.
async function forgetClosedPages(current) {
  for (const page of keptBuildOnly.keys()) {
    if (page !== current && !(await self.clients.get(page))) {
      keptBuildOnly.delete(page);
    }
  }
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  const page = event.resultingClientId || event.clientId;
  if (event.request.mode === 'navigate') {
    event.waitUntil(forgetClosedPages(page));
  }
  // The server first, so that a new build is used from the next load; the files of the build
  // this worker keeps when the network or the server is gone, answers with an error of its own
  // or does not answer in time. A rebuild in progress removes files before it writes them
  // anew, so a file of the kept build that the server says it has not found (404) comes from
  // the kept build too, for a page of that build; one that the server says is gone for good
  // (410), or one the kept build does not have, is answered as the server answers it. The
  // page's query (?timeofday=) names no other file.
  event.respondWith((async () => {
    const kept = async () =>
      (await caches.open(cacheName)).match(event.request, {ignoreSearch: true});
    if (serverSilent && event.request.mode !== 'navigate') {
      const copy = await kept();
      if (copy) {
        return copy;
      }
    }
    try {
      const response = await withinWait(fetch(event.request));
      if (response.ok) {
        // Handed to the page at once; the comparison with the kept copy follows meanwhile.
        if (page) {
          const fetched = response.clone();
          const same = (async () => {
            const copy = await kept();
            if (!copy) {
              await fetched.body?.cancel();
              return true;
            }
            return sameBytes(fetched, copy);
          })().catch(() => false);
          keptBuildOnly.set(page, [...(keptBuildOnly.get(page) || []), same]);
          event.waitUntil(same);
        }
        return response;
      }
      if (response.status < 500 && response.status !== 404) {
        return response;
      }
      const copy = await kept();
      if (!copy ||
          (response.status === 404 &&
           !(await Promise.all(keptBuildOnly.get(page) || [])).every(Boolean))) {
        return response;
      }
      return copy;
    } catch {
      return (await kept()) || Response.error();
    }
  })());
});
