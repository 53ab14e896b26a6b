// SPDX-License-Identifier: GPL-2.0-or-later

// The page's server (scripts/serve-web.mjs) over loopback, under what a browser or a build can
// do to it: files that cannot be read, files rewritten, cut or grown while they are asked for or
// sent, dropped downloads, FIFOs, links and hidden files, folders swapped for links; the answers
// a browser relies on, the compressed copies the build makes (scripts/compress-site.mjs), and
// the program's options, HTTPS among them.

import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';
import {after, before, describe, it} from 'node:test';

import {site} from './harness.mjs';
import {serveFolder} from '../../scripts/serve-web.mjs';

const serverScript = fileURLToPath(new URL('../../scripts/serve-web.mjs', import.meta.url));
const compressScript = fileURLToPath(new URL('../../scripts/compress-site.mjs', import.meta.url));
const policy = "default-src 'none'; script-src 'self'";
const indexHtml = `<!DOCTYPE html>\n<meta http-equiv="Content-Security-Policy"\n      content="${policy}">\n<p>a page`;
// Over the size that the server reads whole, so that it is streamed from its descriptor.
const bigBytes = Buffer.alloc(3 * 1024 * 1024, 'big file ');

// A folder like a built page, with `extra` files (name: content) in it.
function makeSite(extra = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-served-'));
  fs.writeFileSync(path.join(folder, 'index.html'), indexHtml);
  fs.writeFileSync(path.join(folder, 'noughts.wasm'), Buffer.from('\0asm\x01\0\0\0'));
  for (const [name, content] of Object.entries(extra)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), {recursive: true});
    fs.writeFileSync(path.join(folder, name), content);
  }
  return folder;
}

// One request without keep-alive: {status, headers, body}, or the client's error.
function fetchFrom(url, {method = 'GET', headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(url, {method, headers, agent: false}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({
        status: response.statusCode,
        headers: response.headers,
        body: Buffer.concat(chunks),
      }));
      response.on('error', reject);
    });
    request.on('error', reject);
    request.end();
  });
}

// The server script run as a program, with `args` before the folder; resolves once it has said
// where it serves, or to its end when it ends at start: {url, child, stdout} or
// {status, stdout, stderr}.
function startProgram(folder, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath,
                        [options.script ?? serverScript, ...(options.args ?? []), folder],
                        {stdio: ['ignore', 'pipe', 'pipe'], ...options.spawn});
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (data) => {
      stdout += data;
      const address = /https?:\/\/\S+\//.exec(stdout);
      if (address && stdout.includes('Ctrl+C stops the server.')) {
        resolve({url: address[0], child, stdout});
      }
    });
    child.stderr.on('data', (data) => {
      stderr += data;
    });
    child.on('error', reject);
    child.on('exit', (status) => resolve({status, stdout, stderr}));
  });
}

describe('the server at start', () => {
  const folders = [];
  after(() => folders.forEach((folder) => fs.rmSync(folder, {recursive: true, force: true})));

  function folderWith(files) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-not-built-'));
    folders.push(folder);
    for (const name of files) {
      fs.writeFileSync(path.join(folder, name), '');
    }
    return folder;
  }

  const cases = [
    {name: 'a folder that does not exist', folder: () => path.join(folderWith([]), 'nothing'),
     says: /does not exist/},
    {name: 'a file', folder: () => path.join(folderWith(['index.html']), 'index.html'),
     says: /is not a folder/},
    {name: 'an empty folder', folder: () => folderWith([]), says: /no index\.html/},
    {name: 'a folder without the module', folder: () => folderWith(['index.html']),
     says: /no noughts\.wasm/},
  ];
  for (const {name, folder, says} of cases) {
    it(`refuses ${name} in one line, with status 1`, async () => {
      const ended = await startProgram(folder());
      ended.child?.kill();
      assert.equal(ended.status, 1);
      assert.match(ended.stderr, says);
      assert.equal(ended.stderr.trim().split('\n').length, 1, ended.stderr);
    });
  }

  it('serves a built page and says where, and what a phone gets over plain HTTP', async () => {
    const {url, child, stdout} = await startProgram(makeSite());
    try {
      assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
      assert.equal((await fetchFrom(url)).status, 200);
      assert.match(stdout, /--host 0\.0\.0\.0/);
      assert.match(stdout, /no offline play and no sound worklet/);
      assert.match(stdout, /--cert FILE --key FILE/);
    } finally {
      child.kill();
    }
  });

  const badOptions = [
    {args: ['--port', 'eighty'], says: /--port takes a number/},
    {args: ['--port', '65536'], says: /--port takes a number/},
    {args: ['--cert', 'cert.pem'], says: /--cert and --key go together/},
    {args: ['--key', 'key.pem'], says: /--cert and --key go together/},
    {args: ['--colour'], says: /Unknown option '--colour'/},
    {args: ['--host'], says: /one FOLDER is needed/},
  ];
  for (const {args, says} of badOptions) {
    it(`refuses ${args.join(' ')} with its usage, with status 2`, async () => {
      const ended = await startProgram(makeSite(), {args});
      ended.child?.kill();
      assert.equal(ended.status, 2);
      assert.match(ended.stderr, says);
      assert.match(ended.stderr, /^usage: serve-web\.mjs \[--host ADDRESS\]/m);
    });
  }

  it('explains its options on --help', async () => {
    const ended = await startProgram('', {args: ['--help']});
    assert.equal(ended.status, 0);
    for (const option of ['--host ADDRESS', '--port N', '--cert FILE', '--key FILE']) {
      assert.ok(ended.stdout.includes(option), option);
    }
  });

  it('listens on the address and the port it is given', async () => {
    const free = http.createServer();
    await new Promise((resolve) => free.listen(0, '127.0.0.1', resolve));
    const {port} = free.address();
    await new Promise((resolve) => free.close(resolve));
    // Another loopback address than the default, so that the answer shows the address taken.
    const args = ['--host', '127.0.0.2', '--port', String(port)];
    const {url, child} = await startProgram(makeSite(), {args});
    try {
      assert.equal(url, `http://127.0.0.2:${port}/`);
      assert.equal((await fetchFrom(url)).status, 200);
      await assert.rejects(fetchFrom(`http://127.0.0.1:${port}/`), {code: 'ECONNREFUSED'});
    } finally {
      child.kill();
    }
  });

  it('says in one line, with status 1, that its port is taken', async () => {
    const taken = http.createServer();
    await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
    try {
      const {port} = taken.address();
      const ended = await startProgram(makeSite(), {args: ['--port', String(port)]});
      ended.child?.kill();
      assert.equal(ended.status, 1);
      assert.match(ended.stderr, new RegExp(`port ${port} of 127\\.0\\.0\\.1 is in use`));
      assert.equal(ended.stderr.trim().split('\n').length, 1, ended.stderr);
    } finally {
      taken.close();
    }
  });
});

describe('the server over HTTPS', () => {
  let folder;
  let keys;

  before(() => {
    folder = makeSite();
    keys = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-keys-'));
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
                             '-subj', '/CN=noughts test', '-addext', 'subjectAltName=IP:127.0.0.1',
                             '-keyout', path.join(keys, 'key.pem'),
                             '-out', path.join(keys, 'cert.pem')],
                 {stdio: 'ignore'});
    fs.writeFileSync(path.join(keys, 'garbage.pem'), 'not a certificate');
  });

  after(() => {
    fs.rmSync(folder, {recursive: true, force: true});
    fs.rmSync(keys, {recursive: true, force: true});
  });

  it('serves the page with the certificate and key it is given', async () => {
    const args = ['--cert', path.join(keys, 'cert.pem'), '--key', path.join(keys, 'key.pem')];
    const {url, child, stdout} = await startProgram(folder, {args});
    try {
      assert.match(url, /^https:\/\/127\.0\.0\.1:\d+\/$/);
      assert.doesNotMatch(stdout, /plain HTTP/);
      const answer = await new Promise((resolve, reject) => {
        const request = https.get(url, {ca: fs.readFileSync(path.join(keys, 'cert.pem')),
                                        agent: false}, (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () => resolve({
            status: response.statusCode,
            body: Buffer.concat(chunks).toString(),
            certificate: response.socket.getPeerCertificate(),
          }));
        });
        request.on('error', reject);
      });
      assert.equal(answer.status, 200);
      assert.equal(answer.body, indexHtml);
      assert.match(answer.certificate.subject.CN, /noughts test/);
      // Plain HTTP on that port is not answered as the page.
      await assert.rejects(fetchFrom(url.replace('https:', 'http:')));
    } finally {
      child.kill();
    }
  });

  const badFiles = [
    {what: 'a certificate that is not there', cert: 'none.pem', key: 'key.pem',
     says: /certificate .*none\.pem cannot be read/},
    {what: 'a certificate that is not one', cert: 'garbage.pem', key: 'key.pem',
     says: /cannot be used/},
    {what: 'a key that is not its certificate\'s', cert: 'cert.pem', key: 'garbage.pem',
     says: /cannot be used/},
  ];
  for (const {what, cert, key, says} of badFiles) {
    it(`refuses ${what} in one line, with status 1`, async () => {
      const ended = await startProgram(
          folder, {args: ['--cert', path.join(keys, cert), '--key', path.join(keys, key)]});
      ended.child?.kill();
      assert.equal(ended.status, 1);
      assert.match(ended.stderr, says);
      assert.equal(ended.stderr.trim().split('\n').length, 1, ended.stderr);
    });
  }
});

describe('the server under faults', () => {
  let folder;
  let outside;
  let server;
  let url;

  before(async () => {
    outside = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-outside-'));
    fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
    folder = makeSite({'sub/page.txt': 'in a sub-folder', 'big.bin': bigBytes});
    // A folder named like a file, where a directory's index.html would be.
    fs.mkdirSync(path.join(folder, 'sub', 'index.html'));
    fs.mkdirSync(path.join(folder, 'named.js'));
    fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'secret.txt'));
    fs.symlinkSync(outside, path.join(folder, 'outside'));
    fs.symlinkSync('sub/page.txt', path.join(folder, 'inside.txt'));
    fs.linkSync(path.join(outside, 'secret.txt'), path.join(folder, 'hard.txt'));
    fs.writeFileSync(path.join(folder, '.hidden'), 'secret: hidden');
    fs.writeFileSync(path.join(folder, 'sub', '.env'), 'secret: hidden');
    fs.mkdirSync(path.join(folder, '.git'));
    fs.writeFileSync(path.join(folder, '.git', 'config'), 'secret: hidden');
    fs.symlinkSync('.hidden', path.join(folder, 'to-hidden.txt'));
    for (let i = 0; i < 8; ++i) {
      execFileSync('mkfifo', [path.join(folder, `fifo${i}`)]);
    }
    ({server, url} = await serveFolder(folder));
  });

  after(() => {
    server?.close();
    // A FIFO opened in a way that waits is let go by a writer, so that the process can end.
    for (let i = 0; i < 8; ++i) {
      try {
        fs.closeSync(fs.openSync(path.join(folder, `fifo${i}`), fs.constants.O_WRONLY |
                                 fs.constants.O_NONBLOCK));
      } catch {
        // no reader waits on it
      }
    }
    fs.rmSync(folder, {recursive: true, force: true});
    fs.rmSync(outside, {recursive: true, force: true});
  });

  const refused = [
    {what: 'a directory where a directory\'s index.html would be', path: 'sub/', status: 404},
    {what: 'a directory named like a file', path: 'named.js', status: 404},
    {what: 'a link to a file outside the folder', path: 'secret.txt', status: 404},
    {what: 'a file through a link to a folder outside', path: 'outside/secret.txt', status: 404},
    {what: 'a name that climbs out of the folder', path: '..%2f..%2f..%2fetc%2fpasswd', status: 404},
    {what: 'a name with a NUL in it', path: 'index.html%00.txt', status: 404},
    {what: 'a file that is not there', path: 'nothing.js', status: 404},
    {what: 'a FIFO', path: 'fifo0', status: 404},
    {what: 'a hard link to a file outside the folder', path: 'hard.txt', status: 404},
    {what: 'a hidden file', path: '.hidden', status: 404},
    {what: 'a hidden file in a sub-folder', path: 'sub/.env', status: 404},
    {what: 'a file in a hidden folder', path: '.git/config', status: 404},
    {what: 'a link to a hidden file', path: 'to-hidden.txt', status: 404},
  ];
  for (const {what, path: name, status} of refused) {
    it(`answers ${what} with ${status}, and goes on serving`, async () => {
      const answer = await fetchFrom(url + name);
      assert.equal(answer.status, status);
      assert.doesNotMatch(answer.body.toString(), /secret|root:/);
      assert.equal((await fetchFrom(url)).status, 200);
    });
  }

  it('serves a link that stays inside the folder', async () => {
    const answer = await fetchFrom(`${url}inside.txt`);
    assert.equal(answer.status, 200);
    assert.equal(answer.body.toString(), 'in a sub-folder');
  });

  it('answers other requests while FIFOs are asked for', {timeout: 10000}, async () => {
    const fifos = Array.from({length: 8}, (_, i) => fetchFrom(`${url}fifo${i}`));
    const page = await fetchFrom(url);
    assert.equal(page.status, 200);
    assert.deepEqual((await Promise.all(fifos)).map((answer) => answer.status),
                     Array(8).fill(404));
  });

  it('closes the file of every download that the client drops', {timeout: 20000}, async () => {
    const openDescriptors = () => fs.readdirSync('/proc/self/fd').length;
    const before = openDescriptors();
    // The server learns of each drop as its socket closes, a moment after the client's, and
    // then closes its file: every descriptor of the drops, the client's socket, the server's
    // and the files the server opens meanwhile, is waited for until its owner says it closed.
    const closings = [];
    const closed = (owner) => closings.push(new Promise((resolve) => owner.once('close', resolve)));
    const open = fs.promises.open;
    fs.promises.open = async (...args) => {
      const handle = await open(...args);
      closed(handle);
      return handle;
    };
    server.on('connection', closed);
    try {
      for (let i = 0; i < 40; ++i) {
        await new Promise((resolve, reject) => {
          const request = http.get(`${url}big.bin`, {agent: false}, (response) => {
            response.once('data', () => {
              request.destroy();
              resolve();
            });
          });
          request.on('socket', closed);
          request.on('error', (error) => {
            if (error.code !== 'ECONNRESET') {
              reject(error);
            }
          });
        });
      }
    } finally {
      fs.promises.open = open;
      server.off('connection', closed);
    }
    await Promise.all(closings);
    const left = openDescriptors();
    assert.ok(left <= before, `${left - before} descriptors are left open of 40 drops`);
    const whole = await fetchFrom(`${url}big.bin`);
    assert.ok(whole.body.equals(bigBytes));
  });
});

// Swaps the folder `swap` of FOLDER with a link to OUTSIDE, and back, until it is killed.
const swapper = `
const fs = require('node:fs');
const path = require('node:path');
const [folder] = process.argv.slice(1);
const swap = path.join(folder, 'swap');
const parkedFolder = path.join(folder, 'parked-folder');
const parkedLink = path.join(folder, 'parked-link');
console.log('swapping');
for (;;) {
  fs.renameSync(swap, parkedFolder);
  fs.renameSync(parkedLink, swap);
  fs.renameSync(swap, parkedLink);
  fs.renameSync(parkedFolder, swap);
}
`;

describe('a folder swapped with a link to a folder outside, again and again', () => {
  let folder;
  let outside;
  let server;
  let url;
  let swapping;

  before(async () => {
    outside = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-outside-'));
    fs.writeFileSync(path.join(outside, 'page.txt'), 'secret');
    folder = makeSite({'swap/page.txt': 'inside'});
    fs.symlinkSync(outside, path.join(folder, 'parked-link'));
    ({server, url} = await serveFolder(folder));
    swapping = spawn(process.execPath, ['-e', swapper, folder],
                     {stdio: ['ignore', 'pipe', 'inherit']});
    await new Promise((resolve) => swapping.stdout.once('data', resolve));
  });

  after(() => {
    swapping?.kill();
    server?.close();
    fs.rmSync(folder, {recursive: true, force: true});
    fs.rmSync(outside, {recursive: true, force: true});
  });

  it('never gives the outside file, in 3000 requests', {timeout: 60000}, async () => {
    const seen = {inside: 0, refused: 0};
    let left = 3000;
    const client = async () => {
      while (left-- > 0) {
        const {status, body} = await fetchFrom(`${url}swap/page.txt`);
        assert.notEqual(body.toString(), 'secret', 'the outside file was served');
        if (status === 200) {
          assert.equal(body.toString(), 'inside');
          ++seen.inside;
        } else {
          assert.equal(status, 404);
          ++seen.refused;
        }
      }
    };
    await Promise.all(Array.from({length: 16}, client));
    assert.ok(seen.inside > 0, `no answer with the inside file among ${seen.refused}`);
  });
});

// A file that changes after its answer's header went out: the answer is the version that the
// header announced, whole, or a connection broken before its end, never a hang nor a mix.
describe('a file that changes while it is sent', () => {
  const size = 64 * 1024 * 1024;
  let folder;
  let server;
  let url;

  before(async () => {
    folder = makeSite({'shrinking.bin': Buffer.alloc(size, 'a'),
                       'rewritten.bin': Buffer.alloc(size, 'a')});
    ({server, url} = await serveFolder(folder));
    // No idle limit on a kept connection, which would otherwise end an answer left short
    // a few seconds later, as a browser's own limit may not.
    server.keepAliveTimeout = 0;
  });

  after(() => {
    server?.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });

  // Gets `name` on a connection kept alive, as a browser's, so that only the server's
  // breaking it ends a short answer; calls `change` on the first piece of the body. Gives
  // {complete, received, values}, values the distinct byte values that arrived.
  function download(name, change) {
    return new Promise((resolve, reject) => {
      const values = new Set();
      let received = 0;
      const agent = new http.Agent({keepAlive: true});
      const request = http.get(`${url}${name}`, {agent}, (response) => {
        assert.equal(response.headers['content-length'], String(size));
        response.once('data', change);
        response.on('data', (piece) => {
          received += piece.length;
          piece.forEach((byte) => values.add(byte));
        });
        response.on('end', () => resolve({complete: received === size, received, values}));
        response.on('error', () => resolve({complete: false, received, values}));
      });
      request.on('close', () => agent.destroy());
      request.on('error', reject);
    });
  }

  const changes = [
    {how: 'cut to an eighth', file: 'shrinking.bin',
     change: (file) => fs.truncateSync(file, size / 8)},
    {how: 'rewritten in place', file: 'rewritten.bin',
     change: (file) => fs.writeFileSync(file, Buffer.alloc(size, 'b'), {flag: 'r+'})},
  ];
  for (const {how, file, change} of changes) {
    it(`breaks the connection when the file is ${how}, having sent only the first version`,
       {timeout: 20000}, async () => {
         const got = await download(file, () => change(path.join(folder, file)));
         assert.equal(got.complete, false, `all ${got.received} bytes arrived`);
         assert.deepEqual([...got.values], ['a'.charCodeAt(0)]);
         assert.equal((await fetchFrom(url)).status, 200);
       });
  }
});

// Loaded into the server's program before its script: tells on the standard error of every
// file it opens, by the path the kernel has for the descriptor, as the open returns.
const tellOpens = `data:text/javascript,${encodeURIComponent(`
import fs from 'node:fs';
const open = fs.promises.open;
fs.promises.open = async (...args) => {
  const handle = await open(...args);
  process.stderr.write('opened ' + fs.readlinkSync('/proc/self/fd/' + handle.fd) + '\\n');
  return handle;
};`)}`;

describe('a file that grows past 2 GiB after it was opened', () => {
  it('is answered as the size it has when the answer starts, in bounded memory',
     {timeout: 60000}, async () => {
       const folder = makeSite({'growing.bin': 'small'});
       const file = path.join(folder, 'growing.bin');
       const {url, child} = await startProgram(
           folder, {spawn: {env: {...process.env, NODE_OPTIONS: `--import=${tellOpens}`}}});
       try {
         // The server holds a file just written a while before it answers: the file grows
         // once the server has told that it opened it.
         const opened = new Promise((resolve) => {
           let said = '';
           child.stderr.on('data', (data) => {
             said += data;
             if (said.includes(`opened ${file}\n`)) {
               resolve();
             }
           });
         });
         const answer = fetchFrom(`${url}growing.bin`, {headers: {range: 'bytes=-16'}});
         await opened;
         const grownSize = 2 * 1024 * 1024 * 1024 + 16;
         const grown = fs.openSync(file, 'r+');
         fs.ftruncateSync(grown, grownSize);
         fs.writeSync(grown, 'the end', grownSize - 7);
         fs.closeSync(grown);
         const {status, headers, body} = await answer;
         assert.equal(status, 206);
         assert.equal(headers['content-range'],
                      `bytes ${grownSize - 16}-${grownSize - 1}/${grownSize}`);
         assert.equal(body.toString().slice(-7), 'the end');
         // 64 MiB of the whole file, then the client goes away.
         await new Promise((resolve, reject) => {
           let received = 0;
           const request = http.get(`${url}growing.bin`, {agent: false}, (response) => {
             assert.equal(response.headers['content-length'], String(grownSize));
             response.on('data', (piece) => {
               received += piece.length;
               if (received >= 64 * 1024 * 1024) {
                 request.destroy();
                 resolve();
               }
             });
           });
           request.on('error', (error) => error.code === 'ECONNRESET' ? resolve() : reject(error));
         });
         assert.equal((await fetchFrom(url)).status, 200);
         const processStatus = fs.readFileSync(`/proc/${child.pid}/status`, 'utf8');
         const peakKiB = Number(/VmHWM:\s+(\d+)/.exec(processStatus)[1]);
         assert.ok(peakKiB < 256 * 1024, `the server's memory peaked at ${peakKiB} KiB`);
       } finally {
         child.kill();
         fs.rmSync(folder, {recursive: true, force: true});
       }
     });
});

// The server in a process that has used up its descriptors but one, which the client's
// connection takes: every file it opens then fails with EMFILE. A line on its input gives them
// back.
const starved = `
import fs from 'node:fs';
const {serveFolder} = await import(process.argv[1]);
const {url} = await serveFolder(process.argv[2]);
const held = [];
for (;;) {
  try {
    held.push(fs.openSync('/dev/null', 'r'));
  } catch (error) {
    if (error.code !== 'EMFILE') {
      throw error;
    }
    break;
  }
}
fs.closeSync(held.pop());
console.log(url);
process.stdin.once('data', () => {
  held.forEach((fd) => fs.closeSync(fd));
  console.log('given back');
});
`;

describe('a server out of descriptors', () => {
  it('answers 503 while it has none, and serves again once it has', async () => {
    const folder = makeSite();
    const child = spawn(process.execPath,
                        ['--input-type=module', '-e', starved,
                         new URL('../../scripts/serve-web.mjs', import.meta.url).href, folder],
                        {stdio: ['pipe', 'pipe', 'inherit']});
    try {
      const lines = (async function* () {
        let text = '';
        for await (const data of child.stdout) {
          text += data;
          while (text.includes('\n')) {
            yield text.slice(0, text.indexOf('\n'));
            text = text.slice(text.indexOf('\n') + 1);
          }
        }
      })();
      const {value: url} = await lines.next();
      for (let i = 0; i < 3; ++i) {
        const answer = await fetchFrom(url);
        assert.equal(answer.status, 503);
        assert.equal(answer.headers['retry-after'], '1');
      }
      child.stdin.write('\n');
      assert.equal((await lines.next()).value, 'given back');
      assert.equal((await fetchFrom(url)).status, 200);
    } finally {
      child.kill();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});

describe('a file the server may not read', () => {
  // Root reads every file whatever its mode, so as root the server runs as nobody.
  const asRoot = process.getuid?.() === 0;
  let folder;
  let scriptFolder;
  let running;

  before(async () => {
    folder = makeSite({'locked.txt': 'locked'});
    fs.chmodSync(folder, 0o755);
    fs.chmodSync(path.join(folder, 'locked.txt'), 0);
    // The server's own copy, where nobody may read it, wherever the checkout lies.
    scriptFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-server-'));
    fs.chmodSync(scriptFolder, 0o755);
    const script = path.join(scriptFolder, 'serve-web.mjs');
    fs.copyFileSync(serverScript, script);
    fs.chmodSync(script, 0o644);
    running = await startProgram(folder, {script, spawn: asRoot ? {uid: 65534, gid: 65534} : {}});
    assert.ok(running.url, `the server did not start: ${running.stderr}`);
  });

  after(() => {
    running?.child?.kill();
    fs.rmSync(folder, {recursive: true, force: true});
    fs.rmSync(scriptFolder, {recursive: true, force: true});
  });

  it('answers 403 and goes on serving', async () => {
    assert.equal((await fetchFrom(`${running.url}locked.txt`)).status, 403);
    assert.equal((await fetchFrom(running.url)).status, 200);
  });
});

// A build in a process of its own, as a real one: rewrites FILE `times` times, in pieces with
// pauses, resting between rewrites longer than the server waits for a file to stand still.
// HOW is in place, by a new file renamed over it, or after its removal. The pauses are the
// build's own time, not a wait for anything: the server tells a file being written from one
// that stands by how long it has not changed, so real time must pass between the pieces, for
// the clients to meet a file half written, and between the rewrites, for them to meet one
// whole; the test waits on the build's end.
const rewriter = `
const fs = require('node:fs');
const [file, how, times] = process.argv.slice(1);
const versions = [Buffer.alloc(300000, 'first version '), Buffer.alloc(200000, 'second ')];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function writeInPieces(name, bytes) {
  const handle = await fs.promises.open(name, 'w');
  for (let at = 0; at < bytes.length; at += 65536) {
    await handle.write(bytes, at, Math.min(65536, bytes.length - at), at);
    await sleep(3);
  }
  await handle.close();
}
(async () => {
  for (let i = 1; i <= Number(times); ++i) {
    const bytes = versions[i % 2];
    if (how === 'in place') {
      await writeInPieces(file, bytes);
    } else if (how === 'renamed') {
      await writeInPieces(file + '.new', bytes);
      await fs.promises.rename(file + '.new', file);
    } else {
      await fs.promises.unlink(file);
      await sleep(5);
      await writeInPieces(file, bytes);
    }
    await sleep(700);
  }
})();
`;

describe('a file rewritten while it is asked for', () => {
  const versions = [Buffer.alloc(300000, 'first version '), Buffer.alloc(200000, 'second ')];
  let folder;
  let server;
  let url;

  before(async () => {
    folder = makeSite({'noughts.js': versions[0]});
    ({server, url} = await serveFolder(folder));
  });

  after(() => {
    server?.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });

  const rewrites = [
    {how: 'in place'},
    {how: 'renamed', says: 'by a new file renamed over it'},
    {how: 'removed', says: 'after its removal', missingToo: true},
  ];
  for (const {how, says = how, missingToo} of rewrites) {
    it(`serves one whole version or none, when it is rewritten ${says}`, {timeout: 30000},
       async () => {
         const build = spawn(process.execPath,
                             ['-e', rewriter, path.join(folder, 'noughts.js'), how, '5'],
                             {stdio: 'inherit'});
         let writing = true;
         const built = new Promise((resolve) => build.on('exit', (status) => {
           writing = false;
           resolve(status);
         }));
         const seen = {whole: 0, refused: 0};
         const client = async () => {
           while (writing) {
             const {status, body} = await fetchFrom(`${url}noughts.js`);
             if (status === 200) {
               assert.ok(versions.some((version) => version.equals(body)),
                         `a 200 answer of ${body.length} bytes that is neither version`);
               ++seen.whole;
             } else {
               assert.ok(status === 503 || (missingToo && status === 404), `status ${status}`);
               ++seen.refused;
             }
           }
         };
         await Promise.all([client(), client(), client(), client()]);
         assert.equal(await built, 0);
         assert.ok(seen.whole > 0, `no whole answer among ${seen.refused}`);
       });
  }
});

describe('what a browser relies on', () => {
  const text = Buffer.from('0123456789abcdefghijklmnopqrstuvwxyz');
  let folder;
  let server;
  let url;

  before(async () => {
    folder = makeSite(
        {'text.txt': text, 'changing.txt': text, 'big.bin': bigBytes, 'empty.txt': ''});
    ({server, url} = await serveFolder(folder));
  });

  after(() => {
    server?.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });

  it('sends the page with its type, nosniff and its own Content-Security-Policy', async () => {
    const page = await fetchFrom(url);
    assert.equal(page.status, 200);
    assert.equal(page.body.toString(), indexHtml);
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(page.headers['x-content-type-options'], 'nosniff');
    assert.equal(page.headers['content-security-policy'], policy);
    const module = await fetchFrom(`${url}noughts.wasm`);
    assert.equal(module.headers['content-type'], 'application/wasm');
    assert.equal(module.headers['x-content-type-options'], 'nosniff');
  });

  it('sends the built page\'s policy as a header, the same as its meta tag', async () => {
    const built = await serveFolder(site());
    try {
      const page = await fetchFrom(built.url);
      const meta = /http-equiv="Content-Security-Policy"\s+content="([^"]*)"/.exec(
          page.body.toString());
      assert.ok(meta, 'the page has no Content-Security-Policy meta tag');
      assert.equal(page.headers['content-security-policy'], meta[1]);
      assert.match(meta[1], /default-src 'none'/);
    } finally {
      built.server.close();
    }
  });

  const ranges = [
    {range: 'bytes=10-19', status: 206, body: text.subarray(10, 20), contentRange: 'bytes 10-19/36'},
    {range: 'bytes=30-', status: 206, body: text.subarray(30), contentRange: 'bytes 30-35/36'},
    {range: 'bytes=-4', status: 206, body: text.subarray(32), contentRange: 'bytes 32-35/36'},
    {range: 'bytes=-99', status: 206, body: text, contentRange: 'bytes 0-35/36'},
    {range: 'bytes=20-99', status: 206, body: text.subarray(20), contentRange: 'bytes 20-35/36'},
    {range: 'bytes=36-', status: 416, contentRange: 'bytes */36'},
    {range: 'bytes=0-1,5-6', status: 200, body: text},
    {range: 'lines=1-2', status: 200, body: text},
  ];
  for (const {range, status, body, contentRange} of ranges) {
    it(`answers Range: ${range} with ${status}`, async () => {
      const answer = await fetchFrom(`${url}text.txt`, {headers: {range}});
      assert.equal(answer.status, status);
      if (body) {
        assert.equal(answer.body.toString(), body.toString());
      }
      assert.equal(answer.headers['content-range'], contentRange);
    });
  }

  it('answers a range of a streamed file with just those bytes', async () => {
    const start = bigBytes.length - 100000;
    const answer = await fetchFrom(`${url}big.bin`, {headers: {range: `bytes=${start}-`}});
    assert.equal(answer.status, 206);
    assert.ok(answer.body.equals(bigBytes.subarray(start)));
  });

  it('answers 304 to the validators of the version it has, and 200 once the file changes',
     async () => {
       const first = await fetchFrom(`${url}changing.txt`);
       const etag = first.headers.etag;
       const lastModified = first.headers['last-modified'];
       assert.ok(etag && lastModified);
       for (const headers of [{'if-none-match': etag}, {'if-none-match': `"other", ${etag}`},
                              {'if-none-match': `W/${etag}`},
                              {'if-modified-since': lastModified}]) {
         const answer = await fetchFrom(`${url}changing.txt`, {headers});
         assert.equal(answer.status, 304, JSON.stringify(headers));
         assert.equal(answer.body.length, 0);
       }
       assert.equal((await fetchFrom(`${url}changing.txt`, {headers: {'if-none-match': '"other"'}}))
                        .status, 200);
       // A range of a version the client no longer has gives the whole file.
       assert.equal((await fetchFrom(`${url}changing.txt`,
                                     {headers: {'range': 'bytes=0-1', 'if-range': '"old"'}}))
                        .status, 200);
       fs.writeFileSync(path.join(folder, 'changing.txt'), 'changed');
       const changed = await fetchFrom(`${url}changing.txt`, {headers: {'if-none-match': etag}});
       assert.equal(changed.status, 200);
       assert.equal(changed.body.toString(), 'changed');
       assert.notEqual(changed.headers.etag, etag);
     });

  // The three forms of an HTTP date, of a time.
  const httpDates = (date) => {
    const [day, dayNumber, month, year, clock] = date.toUTCString().split(' ');
    const fullDay = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday',
                     'Saturday'][date.getUTCDay()];
    return [date.toUTCString(),
            `${fullDay}, ${dayNumber}-${month}-${year.slice(2)} ${clock} GMT`,
            `${day.slice(0, 3)} ${month} ${dayNumber.replace(/^0/, ' ')} ${clock} ${year}`];
  };
  const dayMs = 24 * 3600 * 1000;
  const forms = ['IMF-fixdate', 'RFC 850 date', 'asctime date'];
  const sinceCases = [
    ...forms.map((form, i) => ({what: `an ${form} of now`, since: () => httpDates(new Date())[i],
                                status: 304})),
    ...forms.map((form, i) => ({what: `an ${form} of tomorrow`,
                                since: () => httpDates(new Date(Date.now() + dayMs))[i],
                                status: 200})),
    {what: '99999', since: () => '99999', status: 200},
    {what: 'yesterday', since: () => 'yesterday', status: 200},
    {what: 'a date in 2100', since: () => 'Fri, 01 Jan 2100 00:00:00 GMT', status: 200},
    {what: 'a date before the file', since: () => 'Thu, 01 Jan 1970 00:00:00 GMT', status: 200},
    {what: '31 February', since: () => 'Thu, 31 Feb 2000 00:00:00 GMT', status: 200},
  ];
  for (const {what, since, status} of sinceCases) {
    it(`answers If-Modified-Since with ${what} with ${status}`, async () => {
      const answer = await fetchFrom(`${url}text.txt`, {headers: {'if-modified-since': since()}});
      assert.equal(answer.status, status);
    });
  }

  it('answers an empty file at once, not after the wait for a file just written', async () => {
    assert.equal((await fetchFrom(`${url}empty.txt`)).status, 200);
    const order = [];
    fs.writeFileSync(path.join(folder, 'fresh.txt'), 'just written');
    const answers = ['fresh.txt', 'empty.txt'].map(async (name) => {
      const answer = await fetchFrom(url + name);
      order.push(name);
      return answer;
    });
    const [fresh, empty] = await Promise.all(answers);
    assert.deepEqual([fresh.status, empty.status, empty.body.length], [200, 200, 0]);
    assert.deepEqual(order, ['empty.txt', 'fresh.txt']);
  });

  it('answers HEAD without a body and refuses other methods', async () => {
    const head = await fetchFrom(`${url}text.txt`, {method: 'HEAD'});
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(text.length));
    assert.equal(head.body.length, 0);
    const post = await fetchFrom(`${url}text.txt`, {method: 'POST'});
    assert.equal(post.status, 405);
    assert.equal(post.headers.allow, 'GET, HEAD');
  });
});

describe('compressed copies', () => {
  const script = Buffer.from(
      Array.from({length: 400}, (_, i) => `const square${i} = document.getElementById('s${i}');\n`)
          .join(''));
  const decoders = {
    br: zlib.brotliDecompressSync,
    gzip: zlib.gunzipSync,
    undefined: (body) => body,
  };
  let folder;
  let server;
  let url;

  before(async () => {
    folder = makeSite({'app.js': script, 'changed.js': script});
    execFileSync(process.execPath, [compressScript, folder]);
    ({server, url} = await serveFolder(folder));
  });

  after(() => {
    server?.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });

  const choices = [
    {acceptEncoding: 'gzip, deflate, br', encoding: 'br'},
    {acceptEncoding: 'br;q=1.0, gzip;q=0.8, *;q=0.1', encoding: 'br'},
    {acceptEncoding: 'gzip, br;q=0.5', encoding: 'gzip'},
    {acceptEncoding: 'GZIP', encoding: 'gzip'},
    {acceptEncoding: 'br;q=0, gzip', encoding: 'gzip'},
    {acceptEncoding: '*', encoding: 'br'},
    {acceptEncoding: 'gzip;q=0.5, identity', encoding: undefined},
    {acceptEncoding: 'br;q=0, gzip;q=0', encoding: undefined},
    {acceptEncoding: 'identity', encoding: undefined},
    {acceptEncoding: 'deflate', encoding: undefined},
    {acceptEncoding: '', encoding: undefined},
    {acceptEncoding: undefined, encoding: undefined},
  ];
  for (const {acceptEncoding, encoding} of choices) {
    it(`answers Accept-Encoding: ${acceptEncoding} with ${encoding ?? 'the file itself'}`,
       async () => {
         const headers = acceptEncoding === undefined ? {} : {'accept-encoding': acceptEncoding};
         const answer = await fetchFrom(`${url}app.js`, {headers});
         assert.equal(answer.status, 200);
         assert.equal(answer.headers['content-encoding'], encoding);
         assert.equal(answer.headers.vary, 'Accept-Encoding');
         assert.equal(answer.headers['content-type'], 'text/javascript; charset=utf-8');
         assert.equal(answer.headers['content-length'], String(answer.body.length));
         assert.ok(decoders[encoding](answer.body).equals(script));
         if (encoding) {
           assert.ok(answer.body.length < script.length / 4, `${answer.body.length} bytes`);
         }
       });
  }

  it('keeps a tag of its own for each coding, and matches it only for that coding', async () => {
    const tags = {};
    for (const coding of ['br', 'gzip', 'identity']) {
      tags[coding] = (await fetchFrom(`${url}app.js`, {headers: {'accept-encoding': coding}}))
                         .headers.etag;
    }
    assert.equal(new Set(Object.values(tags)).size, 3, JSON.stringify(tags));
    const again = (coding, tag) =>
      fetchFrom(`${url}app.js`, {headers: {'accept-encoding': coding, 'if-none-match': tag}});
    assert.equal((await again('br', tags.br)).status, 304);
    assert.equal((await again('br', tags.br)).headers.vary, 'Accept-Encoding');
    assert.equal((await again('gzip', tags.br)).status, 200);
    assert.equal((await again('identity', tags.gzip)).status, 200);
  });

  it('answers a range from the file itself', async () => {
    const headers = {'accept-encoding': 'br, gzip', 'range': 'bytes=6-11'};
    const answer = await fetchFrom(`${url}app.js`, {headers});
    assert.equal(answer.status, 206);
    assert.equal(answer.headers['content-encoding'], undefined);
    assert.equal(answer.headers['content-range'], `bytes 6-11/${script.length}`);
    assert.equal(answer.body.toString(), 'square');
  });

  it('sends the file itself while its copies are of a version before, until they are made again',
     async () => {
       const file = path.join(folder, 'changed.js');
       const changed = Buffer.concat([script, Buffer.from('// changed\n')]);
       fs.writeFileSync(file, changed);
       const get = () => fetchFrom(`${url}changed.js`, {headers: {'accept-encoding': 'br, gzip'}});
       const stale = await get();
       assert.equal(stale.headers['content-encoding'], undefined);
       assert.ok(stale.body.equals(changed));
       execFileSync(process.execPath, [compressScript, folder]);
       const fresh = await get();
       assert.equal(fresh.headers['content-encoding'], 'br');
       assert.ok(zlib.brotliDecompressSync(fresh.body).equals(changed));
     });

  // A copy asked for by name is a file like any other: a worker that keeps every file of the
  // folder finds each of them, and the page's font is such a file.
  it('sends a copy asked for by name as it is stored', async () => {
    const answer = await fetchFrom(`${url}app.js.gz`, {headers: {'accept-encoding': 'gzip, br'}});
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-type'], 'application/gzip');
    assert.equal(answer.headers['content-encoding'], undefined);
    assert.ok(zlib.gunzipSync(answer.body).equals(script));
  });

  it('sends the built page compressed, and its font as it is stored', async () => {
    const built = await serveFolder(site());
    try {
      for (const name of ['', 'noughts.js', 'noughts.wasm', 'speaker-worklet.js',
                          'manifest.webmanifest']) {
        const file = fs.readFileSync(path.join(site(), name || 'index.html'));
        const answer =
            await fetchFrom(built.url + name, {headers: {'accept-encoding': 'br, gzip'}});
        assert.equal(answer.headers['content-encoding'], 'br', name);
        assert.ok(zlib.brotliDecompressSync(answer.body).equals(file), name);
      }
      const font = await fetchFrom(`${built.url}default8x16.psf.gz`,
                                   {headers: {'accept-encoding': 'br, gzip'}});
      assert.equal(font.headers['content-encoding'], undefined);
      assert.ok(font.body.equals(fs.readFileSync(path.join(site(), 'default8x16.psf.gz'))));
    } finally {
      built.server.close();
    }
  });
});
