#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes NAME.br and NAME.gz beside each text file and the module of a built page, for the
// server to send to the browsers that take them (scripts/serve-web.mjs):
//   scripts/compress-site.mjs FOLDER
// A copy is given its file's modification time, by which the server knows that it is of that
// version of the file; a copy whose time is another is written again, and a file that
// compresses to no less than itself keeps no copy.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const compressed = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.svg',
                            '.txt', '.wasm']);

const codings = [
  {
    suffix: '.br',
    compress: (bytes, text) => zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_MODE]:
            text ? zlib.constants.BROTLI_MODE_TEXT : zlib.constants.BROTLI_MODE_GENERIC,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  },
  {
    suffix: '.gz',
    compress: (bytes) => zlib.gzipSync(bytes, {level: zlib.constants.Z_BEST_COMPRESSION}),
  },
];

// A copy's time within this of its file's is that file's: the time goes through a number of
// seconds on its way to the file system.
const sameTimeMs = 1;

const folder = process.argv[2];
if (!folder || process.argv.length > 3) {
  console.error('usage: compress-site.mjs FOLDER');
  process.exit(2);
}

for (const entry of fs.readdirSync(folder, {withFileTypes: true})) {
  const extension = path.extname(entry.name);
  if (!entry.isFile() || !compressed.has(extension)) {
    continue;
  }
  const file = path.join(folder, entry.name);
  const stat = fs.statSync(file);
  let bytes = null;
  for (const {suffix, compress} of codings) {
    const copy = file + suffix;
    const copyStat = fs.statSync(copy, {throwIfNoEntry: false});
    if (copyStat && Math.abs(copyStat.mtimeMs - stat.mtimeMs) < sameTimeMs) {
      continue;
    }
    bytes ??= fs.readFileSync(file);
    const packed = compress(bytes, extension !== '.wasm');
    if (packed.length >= bytes.length) {
      fs.rmSync(copy, {force: true});
      continue;
    }
    // Written aside and renamed, so that a copy is never seen half written.
    const partial = `${copy}.partial`;
    fs.writeFileSync(partial, packed);
    fs.utimesSync(partial, stat.atimeMs / 1000, stat.mtimeMs / 1000);
    fs.renameSync(partial, copy);
  }
}
