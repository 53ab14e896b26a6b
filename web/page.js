// SPDX-License-Identifier: GPL-2.0-or-later

// The page's own script, which the build puts in front of the module's (--pre-js): the canvas,
// the keyboard, the audio context, the console font and the page's line of text. The module
// calls the methods of `noughtsPage` (console/browser/page.cpp); the page calls the module's
// exports noughts_key_down and noughts_resize (console/browser/browser_platform.cpp).
//
// Nothing is sent anywhere: the page fetches its own files from its own folder, and that is
// all (the Content-Security-Policy of index.html holds it to that).

'use strict';

var noughtsPage = (() => {
  const canvas = document.getElementById('screen');
  const screen2d = canvas.getContext('2d', {alpha: false});
  const status = document.getElementById('status');
  // A fixed time of day (HH:MM:SS.hh) for the random generator's seed, so that the browser
  // tests can play known games; nothing a player would come upon.
  const fixedTime = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(
      new URLSearchParams(location.search).get('timeofday') || '');
  const keyNameBytes = 64;
  // How long the audio context runs on after the last sound; while it runs, the browser's audio
  // thread wakes a hundred times a second, silent or not.
  const quietSpellMs = 500;
  // The most the console font may unpack to, as the native reader has it.
  const maxFontBytes = 1 << 20;
  // How long the page waits for its files before it says which have not come; they may still
  // come, and the game starts then.
  const loadLimitMs = 10000;
  const rebuildHint = 'build the page again (./play --web) and reload it';

  let font = null;
  let running = false;  // the module is ready for keys
  let ended = false;
  let wakeUp = null;    // ends the module's sleep
  let audio = null;     // the AudioContext, made at the first key
  const playing = new Set();
  let quietTimer = 0;
  let frameShown = false;

  function say(text) {
    status.textContent = text;
    status.hidden = text === '';
  }

  function wake() {
    if (wakeUp) {
      wakeUp();
    }
  }

  // A context that the browser will not run (or has closed) leaves the game silent, and
  // nothing else changes: the game keeps its pace without sound.
  function soundless() {}

  function restAudioWhenQuiet() {
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      if (audio && playing.size === 0 && audio.state === 'running') {
        audio.suspend().catch(soundless);
      }
    }, quietSpellMs);
  }

  // Browsers let a page sound only after a gesture of the user: the first key makes the audio
  // context, and every key gets it running, as the computer's tones or a beep may follow.
  function startAudio() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return;
      }
      audio = new Context({latencyHint: 'interactive'});
    }
    if (audio.state === 'suspended') {
      audio.resume().catch(soundless);
    }
    if (playing.size === 0) {
      restAudioWhenQuiet();
    }
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  }

  function onKeyDown(event) {
    if (!running || event.isComposing) {
      return;
    }
    const names = Module._noughts_key_names();
    stringToUTF8(event.key, names, keyNameBytes);
    stringToUTF8(event.code, names + keyNameBytes, keyNameBytes);
    if (!Module._noughts_key_down(modifiers(event))) {
      return;  // the browser's own key
    }
    event.preventDefault();
    if (ended) {
      if (!event.repeat) {
        location.reload();
      }
      return;
    }
    startAudio();
    wake();
  }

  function layOut() {
    if (running) {
      Module._noughts_resize(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
    }
  }

  // A device pixel ratio of its own changes the layout (the window moved to a screen of
  // another density, or the browser's zoom), and fires no resize: the query for the ratio of
  // now tells when it stops being true, and is made afresh for the new one.
  function followPixelRatio() {
    const ratio = window.devicePixelRatio || 1;
    matchMedia(`(resolution: ${ratio}dppx)`).addEventListener('change', () => {
      layOut();
      followPixelRatio();
    }, {once: true});
  }

  // Why the font cannot be used, as the sentence the page shows.
  class FontProblem extends Error {}

  // The bytes of `stream`, refused as soon as they pass maxFontBytes.
  async function boundedBytes(stream) {
    const reader = stream.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) {
        break;
      }
      length += value.length;
      if (length > maxFontBytes) {
        reader.cancel().catch(soundless);
        throw new FontProblem('The console font default8x16.psf.gz unpacks to more than 1 MiB, ' +
                              `so it is no console font: ${rebuildHint}.`);
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  async function loadFont() {
    let response;
    let packed;
    try {
      response = await fetch('default8x16.psf.gz');
      packed = response.ok ? await boundedBytes(response.body) : null;
    } catch (error) {
      if (error instanceof FontProblem) {
        throw error;
      }
      throw new FontProblem(location.protocol === 'file:' ?
          'The console font default8x16.psf.gz cannot be fetched from a file: the page has to ' +
              'come from a web server (./play --web serves it).' :
          'The console font default8x16.psf.gz did not arrive whole: check that the server ' +
              'still runs and reload the page.');
    }
    if (!packed) {
      throw new FontProblem(`The console font default8x16.psf.gz is missing from the server ` +
                            `(${response.status} ${response.statusText}): ${rebuildHint}.`);
    }
    // A server that labels the file as gzip-encoded has it unpacked by the browser already.
    if (packed[0] !== 0x1f || packed[1] !== 0x8b) {
      return packed;
    }
    try {
      return await boundedBytes(
          new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')));
    } catch (error) {
      if (error instanceof FontProblem) {
        throw error;
      }
      throw new FontProblem(
          `The console font default8x16.psf.gz is cut short or damaged: ${rebuildHint}.`);
    }
  }

  // The module's own script gives its raw text when the module fails to load; the player is
  // told what is missing instead.
  function moduleFailed() {
    if (!ended) {
      fail(`The game's module noughts.wasm is missing or damaged: ${rebuildHint}.`);
    }
  }

  // Files that have not come within loadLimitMs are named; the game starts if they come later.
  function watchLoading() {
    setTimeout(() => {
      if (frameShown || ended) {
        return;
      }
      const waiting = [];
      if (!font) {
        waiting.push('console font default8x16.psf.gz');
      }
      // The module is fetched by the module's own script; the browser's record of what the
      // page fetched tells whether it came.
      const moduleCame = performance.getEntriesByType('resource').some(
          (entry) => new URL(entry.name).pathname.endsWith('/noughts.wasm'));
      if (!running && !moduleCame) {
        waiting.push('game\'s module noughts.wasm');
      }
      if (waiting.length === 0) {
        return;  // both came; the module is still being compiled
      }
      say(`The ${waiting.join(' and the ')} ${waiting.length > 1 ? 'have' : 'has'} not ` +
          `arrived after ${loadLimitMs / 1000} seconds: check that the server still runs, and ` +
          'reload the page.');
    }, loadLimitMs);
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('resize', layOut);
  followPixelRatio();
  watchLoading();
  // The timers of a hidden tab are held back; coming back, the blink phase is brought up to date.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) {
      wake();
    }
  });

  function fail(message) {
    ended = true;
    say(message);
  }

  // The font is fetched at once, alongside the module; the module starts once both are in.
  const fontLoaded = loadFont().then(
      (bytes) => {
        font = bytes;
      },
      (error) => fail(error instanceof FontProblem ? error.message :
                                                     `The console font did not load: ${error}.`));
  Module.preRun = [() => {
    if (!font) {
      addRunDependency('console font');
      fontLoaded.then(() => font && removeRunDependency('console font'));
    }
  }];
  // The module's own script leaves a failed fetch of the module unanswered.
  window.addEventListener('unhandledrejection', () => {
    if (!running && !ended) {
      moduleFailed();
    }
  });
  Module.onRuntimeInitialized = () => {
    running = true;
    layOut();
  };
  Module.onAbort = (what) => (running ? fail(`The game stopped: ${what}`) : moduleFailed());

  return {
    fontBytes: () => font,

    localTimeHundredths() {
      if (fixedTime) {
        const [hours, minutes, seconds, hundredths] = fixedTime.slice(1).map(Number);
        return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
      }
      const now = new Date();
      return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
          Math.floor(now.getMilliseconds() / 10);
    },

    showFrame(bytes, x, y, width, height, borderRgb) {
      if (width > 0 && height > 0) {
        const pixels = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length);
        const frame = new ImageData(pixels, canvas.width, canvas.height);
        screen2d.putImageData(frame, 0, 0, x, y, width, height);
      }
      document.body.style.backgroundColor = '#' + borderRgb.toString(16).padStart(6, '0');
      if (!frameShown) {
        frameShown = true;
        say('');
        performance.mark('noughts-first-frame');
      }
    },

    placeCanvas(left, top, width, height, wholeMultiple) {
      Object.assign(canvas.style, {
        left: `${left}px`,
        top: `${top}px`,
        width: `${width}px`,
        height: `${height}px`,
        imageRendering: wholeMultiple ? 'pixelated' : 'auto',
      });
    },

    sleep(timeoutMs) {
      return new Promise((resolve) => {
        const timer = timeoutMs >= 0 ? setTimeout(() => wakeUp(), timeoutMs) : 0;
        wakeUp = () => {
          clearTimeout(timer);
          wakeUp = null;
          resolve();
        };
      });
    },

    end() {
      ended = true;
      say('The program has ended. Press a key to start it again.');
    },

    fail,

    audioSampleRate: () => (audio ? audio.sampleRate : 0),

    audioFrame: () => (audio ? Math.round(audio.currentTime * audio.sampleRate) : 0),

    // While the context rests, its clock stands still: the samples play once it runs again,
    // late by its waking but all in their places.
    play(samples, startFrame) {
      if (audio.state === 'suspended') {
        audio.resume().catch(soundless);
      }
      clearTimeout(quietTimer);
      const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
      const data = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) {
        data[i] = samples[i] / 32768;
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.onended = () => {
        source.disconnect();
        playing.delete(source);
        if (playing.size === 0) {
          restAudioWhenQuiet();
        }
      };
      playing.add(source);
      source.start(startFrame / audio.sampleRate);
    },

    stop() {
      for (const source of playing) {
        source.onended = null;
        source.stop();
        source.disconnect();
      }
      playing.clear();
      if (audio) {
        restAudioWhenQuiet();
      }
    },
  };
})();
