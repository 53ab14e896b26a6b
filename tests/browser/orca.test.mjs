// SPDX-License-Identifier: GPL-2.0-or-later

// The page played with the screen reader Orca in its default browse mode: a Chromium window on
// an X server of its own (Xvfb), the accessibility bus on a session bus of its own, Orca in a
// process namespace of its own where the system grants one, what Orca says read from its debug
// log, and the keys typed through XTest (xdotool), where Orca sees them before the page does.

import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';

import {serveFolder} from '../../scripts/serve-web.mjs';

import {launchChromium, site, startXvfb, timeOfDay, waitForFirstFrame} from './harness.mjs';

const windowWidth = 1200;
const windowHeight = 800;

const home = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-orca-'));
const runtime = path.join(home, 'run');
const orcaLog = path.join(home, 'orca.log');
const children = [];
let environment;
let orcaOutput = '';
let orca;
let inNamespace = false;

// A process namespace of Orca's own, with its own /proc, the user's id mapped to itself.
const namespace = ['--map-current-user', '--pid', '--fork', '--mount-proc'];

function namespaceGranted() {
  try {
    execFileSync('unshare', [...namespace, 'true'], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
}
let server;
let browser;

function start(command, args, options = {}) {
  const child = spawn(command, args, {env: environment, stdio: 'ignore', ...options});
  children.push(child);
  return child;
}

// The first line that `child` writes, once it has written it.
function firstLine(child, name) {
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (data) => {
      text += data;
      if (text.includes('\n')) {
        resolve(text.slice(0, text.indexOf('\n')).trim());
      }
    });
    child.once('exit', (status) => reject(new Error(`${name} ended with status ${status}`)));
    child.once('error', reject);
  });
}

// What Orca has said so far, in order, from its debug log.
function spoken() {
  const log = fs.existsSync(orcaLog) ? fs.readFileSync(orcaLog, 'utf8') : '';
  return [...log.matchAll(/ - SPEECH OUTPUT: '(.*)'\{/g)].map((match) => match[1]);
}

// Waits until Orca has said `sentence`, as a whole utterance or within one: the log grows as
// Orca speaks, and every change of the file is looked at.
async function saidAfter(from, sentence, timeoutMs = 20000) {
  const heard = () => spoken().slice(from).some((text) => text.includes(sentence));
  if (heard()) {
    return;
  }
  await new Promise((resolve, reject) => {
    const watcher = fs.watch(home, () => {
      if (heard()) {
        clearTimeout(timer);
        watcher.close();
        resolve();
      }
    });
    const timer = setTimeout(() => {
      watcher.close();
      const output = process.env.NOUGHTS_TEST_OUTPUT;
      // The log is kept where it is still there: a test that failed before Orca said this
      // has had its folder taken away already.
      if (output && fs.existsSync(orcaLog)) {
        fs.mkdirSync(output, {recursive: true});
        fs.copyFileSync(orcaLog, path.join(output, 'orca.log'));
      }
      reject(new Error(`Orca did not say "${sentence}"; it said ${
          JSON.stringify(spoken().slice(from))}, and wrote ${JSON.stringify(orcaOutput)}`));
    }, timeoutMs);
  });
}

before(async () => {
  // speech-dispatcher, which Orca starts, is given its dummy module; with no sound device it
  // declines to start, and Orca logs what it says all the same.
  fs.mkdirSync(path.join(home, '.config', 'speech-dispatcher'), {recursive: true});
  fs.writeFileSync(
      path.join(home, '.config', 'speech-dispatcher', 'speechd.conf'),
      'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n');
  // Orca writes its debug log in blocks; its customizations, which it loads at its start, make
  // it write each line as it comes, so that the test sees each utterance when it is made.
  fs.mkdirSync(path.join(home, '.local', 'share', 'orca'), {recursive: true});
  fs.writeFileSync(
      path.join(home, '.local', 'share', 'orca', 'orca-customizations.py'),
      'import orca.debug\nif orca.debug.debugFile:\n' +
          '    orca.debug.debugFile.reconfigure(line_buffering=True)\n');
  fs.mkdirSync(runtime, {mode: 0o700});
  const xvfb = await startXvfb('1280x1024x24', environment);
  children.push(xvfb.child);
  const {display} = xvfb;
  const bus = start(
      'dbus-daemon', ['--session', '--nofork', '--print-address=1'],
      {stdio: ['ignore', 'pipe', 'ignore']});
  const busAddress = await firstLine(bus, 'dbus-daemon');
  environment = {
    ...process.env,
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_RUNTIME_DIR: runtime,
    ACCESSIBILITY_ENABLED: '1',
  };
  start('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
  // Orca runs once for each user: at its start it looks for another process of the user's
  // named "orca" (pgrep -u, -x orca), and if it finds one it says so and ends (or ends that one
  // with --replace, which it is not asked to do). Another test's Orca, beside this one on the
  // same machine, is such a process, though it reads another bus and another display. So Orca
  // runs in a process namespace of its own, with /proc mounted for it, where it sees itself
  // and what it starts alone; the user's id is mapped to itself there, so that the buses and
  // the X server take it as the same user. Where the system grants no such namespace (Ubuntu
  // keeps them from programs that AppArmor does not name), Orca starts through a link of
  // another name, which the check of another Orca does not find: the user's own Orca, if one
  // runs, then still keeps this one from starting. Braille is left out: with no braille
  // display Orca keeps trying to reach one.
  const orcaArgs = ['--disable', 'braille', '--disable', 'braille-monitor', '--debug-file', orcaLog];
  inNamespace = namespaceGranted();
  const orcaLink = path.join(home, 'test-orca');
  if (!inNamespace) {
    fs.symlinkSync(execFileSync('sh', ['-c', 'command -v orca'], {encoding: 'utf8'}).trim(),
                   orcaLink);
  }
  orca = inNamespace ?
      start('unshare', [...namespace, '--kill-child', '--', 'orca', ...orcaArgs],
            {stdio: ['ignore', 'pipe', 'pipe']}) :
      start(orcaLink, orcaArgs, {stdio: ['ignore', 'pipe', 'pipe']});
  for (const stream of [orca.stdout, orca.stderr]) {
    stream.on('data', (data) => {
      orcaOutput += data;
    });
  }
  await Promise.race([
    saidAfter(0, 'Screen reader on.'),
    new Promise((resolve, reject) => {
      orca.once('close', (status) => reject(new Error(`Orca ended (${status}): ${orcaOutput}`)));
    }),
  ]);

  ({server} = await serveFolder(site()));
  const url = `http://127.0.0.1:${server.address().port}/?timeofday=${timeOfDay}`;
  browser = await launchChromium(path.join(home, 'chromium'), {
    headed: true,
    environment,
    extraArgs: [
      '--force-renderer-accessibility',
      '--window-position=0,0',
      `--window-size=${windowWidth},${windowHeight}`,
      `--app=${url}`,
    ],
  });
});

// Ends Orca, the first process of its namespace: the kernel then ends every other one there
// (what Orca started: speech-dispatcher where it still runs, its modules) before unshare hears
// of Orca's end and ends too. Outside a namespace, speech-dispatcher runs on by itself once
// Orca has started it, and is found by the folder of its socket, which is this test's own.
async function endOrca() {
  if (!orca || orca.exitCode !== null || orca.signalCode !== null) {
    return;
  }
  const ended = new Promise((resolve) => orca.once('exit', resolve));
  if (!inNamespace) {
    orca.kill('SIGKILL');
    await ended;
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
      try {
        if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(runtime)) {
          process.kill(Number(pid));
        }
      } catch {
        // The process ended meanwhile.
      }
    }
    return;
  }
  // None where Orca has ended by itself, and unshare is about to.
  const orcaPid = fs.readFileSync(`/proc/${orca.pid}/task/${orca.pid}/children`, 'utf8').trim();
  if (orcaPid) {
    process.kill(Number(orcaPid), 'SIGKILL');
  }
  await ended;
}

after(async () => {
  await browser?.close();
  server?.close();
  await endOrca();
  for (const child of children.reverse()) {
    child.kill();
  }
  fs.rmSync(home, {recursive: true, force: true});
});

describe('with Orca', () => {
  it('plays a game in browse mode as it comes, and says what happened', {timeout: 180000},
     async () => {
       const [page] = await browser.pages();
       await waitForFirstFrame(page);
       const xdotool = (...args) => execFileSync('xdotool', args, {env: environment});
       // With no window manager the keys go to the window under the pointer.
       xdotool('mousemove', String(windowWidth / 2), String(windowHeight / 2));
       let from = 0;
       await saidAfter(from, 'Choose level (1=Weak,2=Medium,3=Unbeatable).');
       // Each answer once its question has been said, as a player who listens types it.
       const game = [
         [['1', 'Return'], 'Your points 0, my points 0. Who starts (0=EXIT,1=YOU,2=I) ?'],
         [['1', 'Return'], 'Give me your move (number from 1 to 9).'],
         [['5', 'Return'], 'You took square 5. I took square 1. Give me your move'],
         [['3', 'Return'], 'You took square 3. I took square 6. Give me your move'],
         [['7', 'Return'], 'You took square 7.'],
       ];
       for (const [keys, sentence] of game) {
         from = spoken().length;
         xdotool('key', ...keys);
         await saidAfter(from, sentence);
       }
       await saidAfter(
           from, 'Press a key or \'C\' for changing level or \'0\' for reinitialize points.');
       const heard = spoken().slice(from).join(' ');
       assert.match(
           heard, /You took square 7\. You win\. Your points 1, my points 0\. Press a key/);
       // Orca never took a digit for its own: no heading, no "no more", no drawing read out.
       const all = spoken().join('\n');
       assert.doesNotMatch(all, /heading|No more/i);
       assert.doesNotMatch(all, /[\u2500-\u25A0»]/);
     });
});
