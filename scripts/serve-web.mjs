#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later

// Serves a built page's folder over HTTP on localhost, on a free port:
//   scripts/serve-web.mjs FOLDER     prints the address, serves until interrupted
// The browser tests import serveFolder to serve the page they test.
//
// What a browser or a build can do to it is answered, never fatal: a file that is rewritten
// while it is asked for is served whole or not at all, a download that is dropped gives its
// file back, a FIFO or a device is refused without opening it in a way that waits, and no
// name or symbolic link leads out of the folder.

import {constants as fsConstants, promises as fs} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {pipeline} from 'node:stream';
import {setTimeout as sleep} from 'node:timers/promises';
import {fileURLToPath} from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  // WebAssembly.instantiateStreaming takes nothing else.
  '.wasm': 'application/wasm',
  // The font goes out as it is stored; the page unpacks it itself.
  '.gz': 'application/gzip',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// The files a built page cannot do without.
const siteFiles = ['index.html', 'noughts.wasm'];

// A file changed less than this long ago may be in the middle of a rewrite by the build: it is
// read once it has stood still this long.
const settleMs = 500;
// How long a request waits for a file that keeps changing before it is told to come back.
const changingBudgetMs = 3000;
// Files up to this size are read whole before they are answered, so that the answer is one
// version of the file and holds no descriptor while the client takes it; larger ones are
// streamed from their open descriptor. The page's own files are a fraction of it.
const wholeReadLimit = 1024 * 1024;

// Opening for reading without waiting: a FIFO with no writer would otherwise hold a worker
// thread for good. O_NOFOLLOW: the name was resolved already, and a link put in its place since
// is not followed.
const openFlags = fsConstants.O_RDONLY | fsConstants.O_NONBLOCK | fsConstants.O_NOFOLLOW;

class Refusal extends Error {
  constructor(status, text, headers = {}) {
    super(text);
    this.status = status;
    this.headers = headers;
  }
}

const notFound = () => new Refusal(404, 'not found\n');

function refusalOf(error) {
  if (error instanceof Refusal) {
    return error;
  }
  switch (error.code) {
    case 'ENOENT':
    case 'ENOTDIR':
    case 'ELOOP':
    case 'ENAMETOOLONG':
    case 'EISDIR':
    case 'ERR_INVALID_ARG_VALUE':  // a name with a NUL in it
      return notFound();
    case 'EACCES':
    case 'EPERM':
      return new Refusal(403, 'not readable\n');
    case 'EMFILE':
    case 'ENFILE':
    case 'ENOMEM':
      return new Refusal(503, 'too busy, try again\n', {'Retry-After': '1'});
    default:
      return new Refusal(500, `cannot read it: ${error.code || error.message}\n`);
  }
}

function isInside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// An open regular file of the folder at `name` (a directory gives its index.html), with its
// fstat. The name is resolved through every link first and must stay in the real folder.
async function openInFolder(realRoot, name) {
  let file = path.join(realRoot, path.normalize(name));
  for (let depth = 0; depth < 2; ++depth) {
    if (!isInside(realRoot, file)) {
      throw notFound();
    }
    const real = await fs.realpath(file);
    if (!isInside(realRoot, real)) {
      throw notFound();
    }
    const handle = await fs.open(real, openFlags);
    let keep = false;
    try {
      const stat = await handle.stat();
      if (stat.isFile()) {
        keep = true;
        return {handle, stat, file: real};
      }
      if (!stat.isDirectory()) {
        throw notFound();  // a FIFO, a socket or a device
      }
    } finally {
      if (!keep) {
        await handle.close();
      }
    }
    file = path.join(real, 'index.html');
  }
  throw notFound();
}

function sameVersion(a, b) {
  return a.ino === b.ino && a.size === b.size && a.mtimeMs === b.mtimeMs &&
      a.ctimeMs === b.ctimeMs;
}

// Waits until the open file has stood still for settleMs; gives its fstat then.
async function settled(handle, deadline) {
  for (;;) {
    const stat = await handle.stat();
    const ageMs = Date.now() - Math.max(stat.mtimeMs, stat.ctimeMs);
    // A time far ahead of the clock is no write of now.
    if (ageMs >= settleMs || ageMs < -1000) {
      return stat;
    }
    if (Date.now() + settleMs - ageMs > deadline) {
      throw new Refusal(503, 'the file is being rewritten, try again\n', {'Retry-After': '1'});
    }
    await sleep(settleMs - ageMs);
  }
}

// The whole content of one version of the open file, and that version's fstat: read again
// while the file changes under the read.
async function readOneVersion(handle, deadline) {
  for (;;) {
    const before = await settled(handle, deadline);
    const bytes = Buffer.alloc(before.size);
    let filled = 0;
    while (filled < bytes.length) {
      const {bytesRead} = await handle.read(bytes, filled, bytes.length - filled, filled);
      if (bytesRead === 0) {
        break;
      }
      filled += bytesRead;
    }
    // A truncation sets the size before the times, so an empty file may be one that a rewrite
    // has just cut, still under the times of the version before: it is taken for empty once it
    // has stayed so a while.
    if (before.size === 0) {
      await sleep(settleMs);
    }
    if (filled === bytes.length && sameVersion(before, await handle.stat())) {
      return {bytes, stat: before};
    }
    if (Date.now() > deadline) {
      throw new Refusal(503, 'the file keeps changing, try again\n', {'Retry-After': '1'});
    }
  }
}

const etagOf = (stat) =>
  `"${stat.ino.toString(36)}-${stat.size.toString(36)}-${Math.floor(stat.mtimeMs * 1000).toString(36)}"`;

// Whether the client's copy is this version (If-None-Match first, as RFC 9110 orders them).
function notModified(request, etag, stat) {
  const ifNoneMatch = request.headers['if-none-match'];
  if (ifNoneMatch !== undefined) {
    return ifNoneMatch.trim() === '*' ||
        ifNoneMatch.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag);
  }
  const since = Date.parse(request.headers['if-modified-since'] ?? '');
  return !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
}

// The one byte range asked for, as {start, end} (inclusive); null for the whole file (no
// Range, an If-Range of another version, or several ranges, which a server may answer whole);
// 'unsatisfiable' for a range that lies past the end.
function rangeOf(request, etag, stat) {
  const header = request.headers.range;
  if (!header) {
    return null;
  }
  const ifRange = request.headers['if-range'];
  if (ifRange !== undefined && ifRange.trim() !== etag &&
      Date.parse(ifRange) !== Math.floor(stat.mtimeMs / 1000) * 1000) {
    return null;
  }
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) {
    return null;
  }
  const size = stat.size;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0 || size === 0) {
      return 'unsatisfiable';
    }
    return {start: Math.max(0, size - suffix), end: size - 1};
  }
  const start = Number(match[1]);
  const end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (match[2] !== '' && Number(match[2]) < start) {
    return null;  // not a valid range: ignored, as RFC 9110 allows
  }
  if (start >= size) {
    return 'unsatisfiable';
  }
  return {start, end};
}

// The page's Content-Security-Policy, sent as a header too: the policy of the page's own meta
// tag, so that the two can never differ. A header also holds the page when it is framed or
// saved without its meta tag.
function policyOf(html) {
  const meta = /<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"/i.exec(
      html.toString('utf8'));
  return meta ? meta[1].replace(/\s+/g, ' ').trim() : null;
}

async function answer(realRoot, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    throw new Refusal(405, 'only GET and HEAD\n', {'Allow': 'GET, HEAD'});
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    throw new Refusal(400, 'bad address\n');
  }
  const deadline = Date.now() + changingBudgetMs;
  const {handle, stat: opened, file} = await openInFolder(realRoot, name);
  let streaming = false;
  try {
    let stat = opened;
    let bytes = null;
    if (opened.size <= wholeReadLimit) {
      ({bytes, stat} = await readOneVersion(handle, deadline));
    } else {
      stat = await settled(handle, deadline);
    }
    const type = contentTypes[path.extname(file)] || 'application/octet-stream';
    const etag = etagOf(stat);
    const headers = {
      'Content-Type': type,
      'Cache-Control': 'no-cache',
      'ETag': etag,
      'Last-Modified': new Date(stat.mtimeMs).toUTCString(),
      'Accept-Ranges': 'bytes',
      'X-Content-Type-Options': 'nosniff',
    };
    const policy = bytes && type.startsWith('text/html') ? policyOf(bytes) : null;
    if (policy) {
      headers['Content-Security-Policy'] = policy;
    }
    if (notModified(request, etag, stat)) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    const range = rangeOf(request, etag, stat);
    if (range === 'unsatisfiable') {
      throw new Refusal(416, 'range not satisfiable\n', {'Content-Range': `bytes */${stat.size}`});
    }
    const start = range ? range.start : 0;
    const end = range ? range.end : stat.size - 1;
    headers['Content-Length'] = end - start + 1;
    if (range) {
      headers['Content-Range'] = `bytes ${start}-${end}/${stat.size}`;
    }
    response.writeHead(range ? 206 : 200, headers);
    if (request.method === 'HEAD' || end < start) {
      response.end();
    } else if (bytes) {
      response.end(bytes.subarray(start, end + 1));
    } else {
      // The stream owns the descriptor from here; pipeline destroys it, and so closes the
      // file, when the client goes away before the end.
      streaming = true;
      pipeline(handle.createReadStream({start, end}), response, () => {});
    }
  } finally {
    if (!streaming) {
      await handle.close();
    }
  }
}

// Checks that `folder` is a built page; gives its real path, or throws an Error whose message
// is the one line to show.
async function builtSite(folder) {
  let stat;
  try {
    stat = await fs.stat(folder);
  } catch (error) {
    throw new Error(error.code === 'ENOENT' ? `${folder} does not exist` :
                                              `${folder} cannot be read (${error.code})`);
  }
  if (!stat.isDirectory()) {
    throw new Error(`${folder} is not a folder`);
  }
  const root = await fs.realpath(folder);
  for (const name of siteFiles) {
    const file = await fs.stat(path.join(root, name)).catch(() => null);
    if (!file?.isFile()) {
      throw new Error(`${folder} is not a built page: it has no ${name} (scripts/build-web builds it)`);
    }
  }
  return root;
}

// Serves `folder` on 127.0.0.1 at a port the system chooses; resolves to {server, url}.
// Rejects with a one-line message when the folder is not a built page.
export async function serveFolder(folder) {
  const realRoot = await builtSite(folder);
  const server = http.createServer((request, response) => {
    answer(realRoot, request, response).catch((error) => {
      const {status, message, headers} = refusalOf(error);
      if (response.headersSent) {
        response.destroy();
        return;
      }
      response.writeHead(status, {
        'Content-Type': 'text/plain; charset=utf-8',
        'X-Content-Type-Options': 'nosniff',
        ...headers,
      });
      response.end(request.method === 'HEAD' ? undefined : message);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder || process.argv.length > 3) {
    console.error('usage: serve-web.mjs FOLDER');
    process.exit(2);
  }
  let url;
  try {
    ({url} = await serveFolder(folder));
  } catch (error) {
    console.error(`serve-web.mjs: ${error.message}`);
    process.exit(1);
  }
  console.log(`noughts is served at ${url}`);
  console.log('Open that address in a browser; Ctrl+C stops the server.');
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
