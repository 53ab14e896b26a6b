#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later

// Serves a built page's folder over HTTP (or HTTPS), by default on 127.0.0.1 at a free port:
//   scripts/serve-web.mjs [--host ADDRESS] [--port N] [--cert FILE --key FILE] FOLDER
// prints the addresses, serves until interrupted. The browser tests import serveFolder to serve
// the page they test.
//
// What a browser or a build can do to it is answered, never fatal: an answer is one whole
// version of a file or a broken connection, a download that is dropped gives its file back, a
// FIFO or a device is refused without opening it in a way that waits, and no name, symbolic or
// hard link, or folder swapped for a link, leads out of the folder. The memory an answer takes
// is bounded, whatever the size of the file.

import {constants as fsConstants, promises as fs} from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import {setTimeout as sleep} from 'node:timers/promises';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';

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

// The compressed copies that the build writes beside a file (NAME.br, NAME.gz), in the order
// they are preferred where a client takes both as readily.
const encodings = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];

// The files a built page cannot do without.
const siteFiles = ['index.html', 'noughts.wasm'];

// A file changed less than this long ago may be in the middle of a rewrite by the build: it is
// read once it has stood still this long.
const settleMs = 500;
// How long a request waits for a file that keeps changing before it is told to come back.
const changingBudgetMs = 3000;
// Files up to this size are read whole before they are answered, so that a change under the
// read is found before the status is sent and the request can wait for the next version; larger
// ones are sent in pieces of streamPieceBytes. The page's own files are a fraction of it.
const wholeReadLimit = 1024 * 1024;
const streamPieceBytes = 256 * 1024;

// Opening for reading without waiting: a FIFO with no writer would otherwise hold a worker
// thread for good, and a terminal is never made the process's own.
const openFlags = fsConstants.O_RDONLY | fsConstants.O_NONBLOCK | fsConstants.O_NOCTTY;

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

// Whether `file` lies in `root` and no name on the way from it is hidden (begins with a dot).
function isServable(root, file) {
  if (file === root) {
    return true;
  }
  if (!file.startsWith(root + path.sep)) {
    return false;
  }
  return !file.slice(root.length + 1).split(path.sep).some((part) => part.startsWith('.'));
}

// Opens `file` and checks what was opened, not the name: the folders on the way may be swapped
// for links at any moment, so the descriptor's own path, read back from the kernel, must lie in
// the folder. The name is checked first as well, so that a link out of the folder is not even
// opened in the usual case. A regular file with another name (a hard link) may be a file from
// outside, and is refused; one with no name left was removed after it was opened here. Gives
// {handle, stat, file} for a regular file or a directory.
async function openChecked(realRoot, file) {
  if (!isServable(realRoot, await fs.realpath(file))) {
    throw notFound();
  }
  const handle = await fs.open(file, openFlags);
  try {
    const opened = await fs.readlink(`/proc/self/fd/${handle.fd}`);
    const stat = await handle.stat();
    if (!isServable(realRoot, opened) || !(stat.isDirectory() || stat.isFile()) ||
        (stat.isFile() && stat.nlink > 1)) {
      throw notFound();
    }
    return {handle, stat, file: opened};
  } catch (error) {
    await handle.close();
    throw error;
  }
}

// An open regular file of the folder at `name` (a directory gives its index.html), with its
// fstat.
async function openInFolder(realRoot, name) {
  const parts = name.split('/').filter((part) => part !== '');
  // Hidden names, and '..' with them, are never served.
  if (parts.some((part) => part.startsWith('.'))) {
    throw notFound();
  }
  let file = path.join(realRoot, ...parts);
  for (let depth = 0; depth < 2; ++depth) {
    const opened = await openChecked(realRoot, file);
    if (opened.stat.isFile()) {
      return opened;
    }
    await opened.handle.close();
    file = path.join(opened.file, 'index.html');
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

// The times of the last version with content that was read of each file (by device and
// inode), to tell a file that is empty from one that a truncation is emptying.
const timesWithContent = new Map();
const timesWithContentLimit = 4096;
const fileKey = (stat) => `${stat.dev}:${stat.ino}`;
const timesOf = (stat) => `${stat.mtimeMs}:${stat.ctimeMs}`;

// A truncation sets the size before it frees the blocks and before it sets the times, so an
// empty file that still holds blocks, or still has the times under which it was read with
// content, is one that a rewrite is cutting: its times are about to change.
function beingTruncated(stat) {
  return stat.size === 0 &&
      (stat.blocks > 0 || timesWithContent.get(fileKey(stat)) === timesOf(stat));
}

function rememberTimes(stat) {
  if (stat.size > 0) {
    if (timesWithContent.size >= timesWithContentLimit) {
      timesWithContent.clear();
    }
    timesWithContent.set(fileKey(stat), timesOf(stat));
  }
}

// One version of the open file: its fstat, and its whole content if it is small enough to be
// read whole (bytes null otherwise). Read again while the file changes under the read.
async function versionOf(handle, deadline) {
  for (;;) {
    const before = await settled(handle, deadline);
    if (before.size > wholeReadLimit) {
      return {stat: before, bytes: null};
    }
    if (beingTruncated(before)) {
      if (Date.now() + settleMs > deadline) {
        throw new Refusal(503, 'the file is being rewritten, try again\n', {'Retry-After': '1'});
      }
      await sleep(settleMs);
      continue;
    }
    const bytes = Buffer.alloc(before.size);
    let filled = 0;
    while (filled < bytes.length) {
      const {bytesRead} = await handle.read(bytes, filled, bytes.length - filled, filled);
      if (bytesRead === 0) {
        break;
      }
      filled += bytesRead;
    }
    if (filled === bytes.length && sameVersion(before, await handle.stat())) {
      rememberTimes(before);
      return {stat: before, bytes};
    }
    if (Date.now() > deadline) {
      throw new Refusal(503, 'the file keeps changing, try again\n', {'Retry-After': '1'});
    }
  }
}

// Resolves once `response` can take more, or is gone; gives whether it is still there.
function drained(response) {
  return new Promise((resolve) => {
    const done = () => {
      response.off('drain', done);
      response.off('close', done);
      resolve(!response.destroyed);
    };
    response.on('drain', done);
    response.on('close', done);
  });
}

// Sends bytes start..end (inclusive) of the open file, of the version `stat`, a piece at a time
// as the client takes them. Each piece is sent only once an fstat after its read shows the same
// version; when the file has changed or lost those bytes, the connection is broken, so that the
// client sees a short answer as the error it is, never a body that mixes two versions.
async function sendPieces(handle, stat, start, end, response) {
  for (let at = start; at <= end;) {
    const piece = Buffer.allocUnsafe(Math.min(streamPieceBytes, end + 1 - at));
    const {bytesRead} = await handle.read(piece, 0, piece.length, at);
    if (bytesRead !== piece.length || !sameVersion(stat, await handle.stat())) {
      response.destroy();
      return;
    }
    if (response.destroyed) {
      return;
    }
    at += bytesRead;
    if (!response.write(piece) && !(await drained(response))) {
      return;
    }
  }
  response.end();
}

const etagOf = (stat, encoding) =>
  `"${stat.ino.toString(36)}-${stat.size.toString(36)}-${
      Math.floor(stat.mtimeMs * 1000).toString(36)}${encoding ? `-${encoding}` : ''}"`;

const dayNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const monthNames = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov',
                    'Dec'];
const fullDay = '(?:Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day';
const month = `(${monthNames.join('|')})`;
const time = '(\\d\\d):(\\d\\d):(\\d\\d)';
// The three forms of an HTTP date (IMF-fixdate and the two obsolete ones a recipient takes).
const dateForms = [
  {pattern: new RegExp(`^(${dayNames.join('|')}), (\\d\\d) ${month} (\\d{4}) ${time} GMT$`),
   fields: (m) => ({day: m[2], month: m[3], year: m[4], clock: m.slice(5, 8)})},
  {pattern: new RegExp(`^${fullDay}, (\\d\\d)-${month}-(\\d\\d) ${time} GMT$`),
   fields: (m) => ({day: m[1], month: m[2], year: m[3], clock: m.slice(4, 7)})},
  {pattern: new RegExp(`^(?:${dayNames.join('|')}) ${month} ([ \\d]\\d) ${time} (\\d{4})$`),
   fields: (m) => ({day: m[2], month: m[1], year: m[6], clock: m.slice(3, 6)})},
];

// The time in ms of an HTTP date that is not later than now; null for anything else, which the
// conditions ignore.
function httpDateMs(text) {
  for (const {pattern, fields} of dateForms) {
    const match = pattern.exec(text?.trim() ?? '');
    if (!match) {
      continue;
    }
    const {day, month: monthName, year, clock} = fields(match);
    let fullYear = Number(year);
    if (year.length === 2) {
      // A two-digit year more than 50 years ahead is of the century before.
      const now = new Date().getUTCFullYear();
      fullYear += Math.floor(now / 100) * 100;
      if (fullYear > now + 50) {
        fullYear -= 100;
      }
    }
    const [hours, minutes, seconds] = clock.map(Number);
    const ms = Date.UTC(fullYear, monthNames.indexOf(monthName), Number(day), hours, minutes,
                        seconds);
    const date = new Date(ms);
    if (date.getUTCDate() !== Number(day) || hours > 23 || minutes > 59 || seconds > 60) {
      return null;
    }
    return ms <= Date.now() ? ms : null;
  }
  return null;
}

// Whether the client's copy is this version (If-None-Match first, as RFC 9110 orders them; its
// comparison is the weak one).
function notModified(request, etag, stat) {
  const ifNoneMatch = request.headers['if-none-match'];
  if (ifNoneMatch !== undefined) {
    return ifNoneMatch.trim() === '*' ||
        ifNoneMatch.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag);
  }
  const since = httpDateMs(request.headers['if-modified-since']);
  return since !== null && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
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
      httpDateMs(ifRange) !== Math.floor(stat.mtimeMs / 1000) * 1000) {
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

// The content codings the client takes, best first, of those the build writes; identity has
// its place among them as null. Codings with q=0, and those not named where there is no '*',
// are refused (RFC 9110, 12.5.3); identity is taken unless it is refused by name or by '*'.
function codingsTaken(header) {
  const weights = new Map();
  for (const item of (header ?? '').split(',')) {
    const [name, ...parameters] = item.trim().toLowerCase().split(';');
    if (name === '') {
      continue;
    }
    const q = parameters.map((parameter) => /^\s*q\s*=\s*([01](?:\.\d{0,3})?)\s*$/.exec(parameter))
                  .find(Boolean);
    weights.set(name, q ? Number(q[1]) : 1);
  }
  const weightOf = (name) => weights.get(name) ?? weights.get('*') ?? (name === 'identity' ? 1 : 0);
  const candidates = [...encodings.map((encoding) => ({encoding, q: weightOf(encoding.name)})),
                      {encoding: null, q: weightOf('identity')}];
  // A stable sort keeps the preferred order among equal weights.
  return candidates.filter(({q}) => q > 0).sort((a, b) => b.q - a.q).map(({encoding}) => encoding);
}

// A compressed copy's modification time within this of its file's is that file's (the build
// sets it through a number of seconds, scripts/compress-site.mjs).
const sameTimeMs = 1;

// The compressed copy of the open file in the first coding the client takes, if the build wrote
// one for this version of it (the build gives a copy its file's modification time): {handle,
// version, encoding}, or null for the file itself. A range is always answered on the file
// itself, whose bytes are the ones a client counts.
async function compressedCopy(realRoot, request, file, version, deadline) {
  if (request.headers.range) {
    return null;
  }
  for (const encoding of codingsTaken(request.headers['accept-encoding'])) {
    if (encoding === null) {
      return null;
    }
    let opened;
    try {
      opened = await openChecked(realRoot, file + encoding.suffix);
    } catch {
      continue;
    }
    try {
      if (opened.stat.isFile()) {
        const copy = await versionOf(opened.handle, deadline);
        if (Math.abs(copy.stat.mtimeMs - version.stat.mtimeMs) < sameTimeMs) {
          return {handle: opened.handle, version: copy, encoding: encoding.name};
        }
      }
    } catch {
      // a copy that cannot be read is passed over
    }
    await opened.handle.close();
  }
  return null;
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
  const {handle, file} = await openInFolder(realRoot, name);
  let copy = null;
  try {
    const identity = await versionOf(handle, deadline);
    copy = await compressedCopy(realRoot, request, file, identity, deadline);
    const {stat, bytes} = copy ? copy.version : identity;
    const type = contentTypes[path.extname(file)] || 'application/octet-stream';
    const etag = etagOf(stat, copy?.encoding);
    const headers = {
      'Content-Type': type,
      'Cache-Control': 'no-cache',
      'ETag': etag,
      'Last-Modified': new Date(stat.mtimeMs).toUTCString(),
      'Accept-Ranges': 'bytes',
      'Vary': 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (copy) {
      headers['Content-Encoding'] = copy.encoding;
    }
    const policy =
        identity.bytes && type.startsWith('text/html') ? policyOf(identity.bytes) : null;
    if (policy) {
      headers['Content-Security-Policy'] = policy;
    }
    if (notModified(request, etag, stat)) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    const range = copy ? null : rangeOf(request, etag, stat);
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
      await sendPieces(copy ? copy.handle : handle, stat, start, end, response);
    }
  } finally {
    await copy?.handle.close();
    await handle.close();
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

const isIpv6 = (address) => address.includes(':');
const urlOf = (scheme, address, port) =>
  `${scheme}://${isIpv6(address) ? `[${address}]` : address}:${port}/`;

// The addresses a client can reach a server listening on `host` at: for a wildcard, those of
// the machine's interfaces (link-local IPv6 ones need a zone that a browser's address bar does
// not take, and are left out).
function reachableAddresses(host) {
  if (host !== '0.0.0.0' && host !== '::') {
    return [host];
  }
  const all = Object.values(os.networkInterfaces()).flat();
  return all.filter(({family, address}) => (family === 'IPv4' || host === '::') &&
                    !address.toLowerCase().startsWith('fe80:'))
      .map(({address}) => address);
}

function listenFailure(error, host, port) {
  switch (error.code) {
    case 'EADDRINUSE':
      return new Error(`port ${port} of ${host} is in use already`);
    case 'EADDRNOTAVAIL':
    case 'ENOTFOUND':
    case 'EAI_AGAIN':
      return new Error(`${host} is not an address of this machine`);
    case 'EACCES':
      return new Error(`port ${port} is kept for the system's own servers`);
    default:
      return new Error(`cannot listen on ${host} port ${port} (${error.code || error.message})`);
  }
}

// Serves `folder` on `host` at `port` (0: a port the system chooses), over HTTPS when `cert`
// and `key` (PEM) are given; resolves to {server, url, urls}, url the first of the addresses
// it can be reached at. Rejects with a one-line message when the folder is not a built page or
// the address cannot be listened on.
export async function serveFolder(folder, {host = '127.0.0.1', port = 0, cert, key} = {}) {
  const realRoot = await builtSite(folder);
  const handler = (request, response) => {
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
  };
  const secure = cert !== undefined && key !== undefined;
  let server;
  try {
    server = secure ? https.createServer({cert, key}, handler) : http.createServer(handler);
  } catch (error) {
    throw new Error(`the certificate and key cannot be used (${error.message})`);
  }
  await new Promise((resolve, reject) => {
    server.once('error', (error) => reject(listenFailure(error, host, port)));
    server.listen(port, host, resolve);
  });
  const scheme = secure ? 'https' : 'http';
  const urls = reachableAddresses(host).map((address) =>
    urlOf(scheme, address, server.address().port));
  return {server, url: urls[0], urls};
}

const usage = `usage: serve-web.mjs [--host ADDRESS] [--port N] [--cert FILE --key FILE] FOLDER
Serves the built page in FOLDER until interrupted.
  --host ADDRESS  the address to listen on (default 127.0.0.1, this machine only;
                  0.0.0.0 for every network this machine is on, such as a phone's)
  --port N        the port to listen on (default: a free one the system chooses)
  --cert FILE     a certificate (PEM) to serve HTTPS with, with its key:
  --key FILE      the certificate's private key (PEM)
  --help          shows this text`;

function optionsOf(args) {
  const {values, positionals} = parseArgs({
    args,
    allowPositionals: true,
    options: {
      host: {type: 'string'},
      port: {type: 'string'},
      cert: {type: 'string'},
      key: {type: 'string'},
      help: {type: 'boolean'},
    },
  });
  if (values.help) {
    return {help: true};
  }
  if (positionals.length !== 1) {
    throw new Error('one FOLDER is needed');
  }
  const port = values.port;
  if (port !== undefined && (!/^\d{1,5}$/.test(port) || Number(port) > 65535)) {
    throw new Error(`--port takes a number from 0 to 65535, not ${values.port}`);
  }
  if ((values.cert === undefined) !== (values.key === undefined)) {
    throw new Error('--cert and --key go together');
  }
  if (values.host === '') {
    throw new Error('--host takes an address');
  }
  return {
    folder: positionals[0],
    host: values.host ?? '127.0.0.1',
    port: Number(values.port ?? 0),
    cert: values.cert,
    key: values.key,
  };
}

async function readPem(file, what) {
  try {
    return await fs.readFile(file);
  } catch (error) {
    throw new Error(`the ${what} ${file} cannot be read (${error.code})`);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let options;
  try {
    options = optionsOf(process.argv.slice(2));
  } catch (error) {
    console.error(`serve-web.mjs: ${error.message}\n${usage.split('\n')[0]}`);
    process.exit(2);
  }
  if (options.help) {
    console.log(usage);
    process.exit(0);
  }
  let served;
  try {
    const cert = options.cert && await readPem(options.cert, 'certificate');
    const key = options.key && await readPem(options.key, 'key');
    served = await serveFolder(options.folder, {...options, cert, key});
  } catch (error) {
    console.error(`serve-web.mjs: ${error.message}`);
    process.exit(1);
  }
  for (const url of served.urls) {
    console.log(`noughts is served at ${url}`);
  }
  if (!options.cert) {
    console.log(`A phone on the same network opens the page at this machine's address${
        served.urls.length > 1 || options.host !== '127.0.0.1' ? '' : ' (with --host 0.0.0.0)'},
but over plain HTTP its browser gives the page no offline play and no sound worklet (the sound
is then less exact): browsers allow those only from localhost or over HTTPS, which
--cert FILE --key FILE serves, with a certificate that the phone trusts.`);
  }
  console.log('Open that address in a browser; Ctrl+C stops the server.');
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
