#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later

// Serves a folder over HTTP on localhost, on a free port:
//   scripts/serve-web.mjs FOLDER     prints the address, serves until interrupted
// The browser tests import serveFolder to serve the page they test.

import {createReadStream, promises as fs} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  // WebAssembly.instantiateStreaming takes nothing else.
  '.wasm': 'application/wasm',
  // The font goes out as it is stored; the page unpacks it itself.
  '.gz': 'application/gzip',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// Serves `folder` on 127.0.0.1 at a port the system chooses; resolves to {server, url}.
export async function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer(async (request, response) => {
    const reply = (code, text) => {
      response.writeHead(code, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end(text);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      reply(405, 'only GET and HEAD\n');
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      reply(400, 'bad address\n');
      return;
    }
    let file = path.join(root, path.normalize(name));
    if (file !== root && !file.startsWith(root + path.sep)) {
      reply(404, 'not found\n');
      return;
    }
    try {
      if ((await fs.stat(file)).isDirectory()) {
        file = path.join(file, 'index.html');
      }
      const stat = await fs.stat(file);
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      createReadStream(file).pipe(response);
    } catch {
      reply(404, 'not found\n');
    }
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
  const {url} = await serveFolder(folder);
  console.log(`noughts is served at ${url}`);
  console.log('Open that address in a browser; Ctrl+C stops the server.');
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
