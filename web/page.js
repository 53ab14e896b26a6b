// SPDX-License-Identifier: GPL-2.0-or-later

// The page's own script, which the build puts in front of the module's (--pre-js): the canvas,
// the keyboard and the on-screen key pad, the audio context and the speaker's worklet
// (speaker-worklet.js), the console font, the screen's text for screen readers and the page's
// line of text. The module calls the methods of `noughtsPage` (console/browser/page.cpp,
// page_layout.cpp, screen_reader.cpp); the page calls the module's exports noughts_key_down
// (console/browser/browser_platform.cpp) and noughts_resize (console/browser/page_layout.cpp).
//
// Nothing is sent anywhere: the page fetches its own files from its own folder, and that is
// all (the Content-Security-Policy of index.html holds it to that).

'use strict';

var noughtsPage = (() => {
  const canvas = document.getElementById('screen');
  const screen2d = canvas.getContext('2d', {alpha: false});
  // Where the picture fills a phone's width: `canvas` enlarged nearest-neighbour by a whole
  // multiple, which the browser then brings to its size smoothly.
  const enlarged = document.getElementById('enlarged');
  const enlarged2d = enlarged.getContext('2d', {alpha: false});
  let prescale = 0;  // the multiple `enlarged` holds, 0 while it is not shown
  const insets = document.getElementById('insets');
  const pad = document.getElementById('pad');
  // A touch screen shows the pad from the start: the main pointer coarse, or any pointer, as on
  // a laptop with a touch screen, or a browser that tells of the touch screen by that alone.
  let padShown = matchMedia('(pointer: coarse), (any-pointer: coarse)').matches;
  // A touch screen has no CSS pixel to spare: the picture fills the room it has, and two fingers
  // zoom it. A touch seen tells of one where the browser does not.
  let touchScreen = matchMedia('(any-pointer: coarse)').matches;
  // The picture's box as the module placed it, and the picture zoomed by two fingers in it:
  // `zoom` times as large, moved by `panX`, `panY` CSS pixels, cut to its box, and covering
  // it all. The page and the pad keep their sizes, as the browser's own zoom is off.
  let placed = null;
  const pictureView = {zoom: 1, panX: 0, panY: 0};
  const largestZoom = 5;
  // The fingers on the picture (pointerId: their place), the pinch under way with the fingers'
  // distance and midpoint and the view at its start, and the one finger that may still be a
  // tap. On a zoomed picture a second tap soon after a tap and near it brings the picture back
  // whole: the first tap's release waits that long before the game has it (`heldRelease`), and
  // neither tap types anything then.
  const fingers = new Map();
  let pinch = null;
  let tapFinger = null;
  let heldRelease = null;
  const tapSlopCss = 10;
  const doubleTapMs = 400;
  const doubleTapCss = 40;
  // The pointer whose press the game has: a mouse's first button, a pen, or the one finger on
  // the picture. The game types a square's number when it is let go over the square pressed.
  let pointing = null;
  const pointerPress = 0;
  const pointerMove = 1;
  const pointerRelease = 2;
  const offPicture = {x: -1, y: -1};
  let lastPointerType = '';
  // The pointers down now, and whether a hardware key has asked for the pad to go once they are
  // all up: a key held on the pad still types when it is let go over the key.
  const pointersDown = new Set();
  let padGoesWhenUp = false;
  const screenText = document.getElementById('screen-text');
  const announced = document.getElementById('announced');
  // The sentences that say what happened since the last announcement.
  let toAnnounce = [];
  let announceTimer = 0;
  // The screen settles this long before what happened is read out, so that a screen being
  // written, or the sweep of a winning line, is read once it is done.
  const settleMs = 300;
  // The element that holds the focus and takes the game's keys: under a screen reader it is an
  // application, so that the reader hands it the digits, Enter, Esc and Backspace.
  const game = document.getElementById('game');
  const status = document.getElementById('status');
  // A fixed time of day (HH:MM:SS.hh) for the random generator's seed, so that the browser
  // tests can play known games; nothing a player would come upon.
  const fixedTime = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(
      new URLSearchParams(location.search).get('timeofday') || '');
  const keyNameBytes = 64;
  // How long the audio context runs on after the last sound; while it runs, the browser's audio
  // thread wakes a hundred times a second, silent or not, and the speaker's worklet with it.
  const quietSpellMs = 500;
  // The most the console font may unpack to, as the native reader has it.
  const maxFontBytes = 1 << 20;
  // How long the page waits for its files before it says which have not come; they may still
  // come, and the game starts then. 10 seconds, or the whole seconds of ?loadlimit=, as
  // web/loading.js has it.
  const askedLimit = /^[1-9]\d*$/.exec(new URLSearchParams(location.search).get('loadlimit') || '');
  const loadLimitMs = (askedLimit ? Number(askedLimit[0]) : 10) * 1000;
  const rebuildHint = 'build the page again (./play --web) and reload it';

  let font = null;
  let running = false;  // the module is ready for keys
  let ended = false;
  let wakeUp = null;    // ends the module's sleep
  let audio = null;     // the AudioContext, made at the first key
  // The speaker's worklet node, once its module has loaded, and the blocks handed over while it
  // loads (null once it has loaded, or failed to: the game is then silent).
  let speaker = null;
  let speakerWaiting = [];
  // How many frames after the scheduler's frames the worklet plays (speaker-worklet.js).
  let speakerOffset = 0;
  // The number of the last block handed over, and whether it may still sound.
  let blocksPosted = 0;
  let speakerSounding = false;
  // The blocks the game has handed over in its run so far; they go to the worklet together
  // when the run ends (a microtask), so that the audio thread never plays the first of a pair
  // and finds the second missing: it renders a callback's several quanta at once.
  let speakerOutbox = [];
  // Whether the page has suspended the context itself, to let it rest.
  let resting = false;
  // Without AudioWorklet, the sources scheduled and still to end.
  const playing = new Set();
  let quietTimer = 0;
  let frameShown = false;

  function say(text) {
    status.textContent = text;
    status.hidden = text === '';
  }

  // The loading line is the one text of the page that a browser times as its largest paint (a
  // canvas is not timed). Taken away before a paint of it has reached the screen, it leaves the
  // load with no largest paint to report, as happens where the module is quick; so it goes
  // once the browser has shown its first paint, unless another text has taken its place.
  function hideLoadingLine() {
    const loadingLine = status.textContent;
    const hide = () => {
      if (status.textContent === loadingLine) {
        say('');
      }
    };
    const paintsTimed = window.PerformanceObserver &&
        (PerformanceObserver.supportedEntryTypes || []).includes('paint');
    if (!paintsTimed || performance.getEntriesByName('first-contentful-paint').length > 0) {
      hide();
      return;
    }
    new PerformanceObserver((entries, observer) => {
      if (entries.getEntriesByName('first-contentful-paint').length > 0) {
        observer.disconnect();
        hide();
      }
    }).observe({type: 'paint'});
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
      if (audio && playing.size === 0 && !speakerSounding && audio.state === 'running') {
        resting = true;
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
      if (audio.audioWorklet) {
        startSpeaker();
      }
      audio.addEventListener('error', dropSpeakerQueue);
      audio.addEventListener('statechange', () => {
        if (audio.state !== 'running' && !resting) {
          dropSpeakerQueue();
        }
      });
    }
    resumeAudio();
    if (playing.size === 0 && !speakerSounding) {
      restAudioWhenQuiet();
    }
  }

  // When the audio device fails ("The AudioContext encountered an error from the audio
  // device"), the browser suspends the context. Every key and every phrase tries to resume it,
  // so that the next phrase after the sound server is back sounds; what the worklet was handed
  // meanwhile is dropped at each failure, or it would all play at once when the context runs
  // again, old sound before the new.
  function resumeAudio() {
    if (audio.state !== 'running' && audio.state !== 'closed') {
      resting = false;
      audio.resume().then(() => {
        if (audio.state !== 'running') {
          dropSpeakerQueue();
        }
      }, dropSpeakerQueue);
    }
  }

  function dropSpeakerQueue() {
    speakerOutbox = [];
    if (speaker) {
      speaker.port.postMessage({stop: true});
    } else if (speakerWaiting) {
      speakerWaiting = [];
    }
    speakerSounding = false;
  }

  // The worklet comes from the page's own folder, as the Content-Security-Policy's script-src
  // has it. Blocks handed over while it loads play as soon as it is there.
  function startSpeaker() {
    audio.audioWorklet.addModule('speaker-worklet.js').then(() => {
      speaker = new AudioWorkletNode(audio, 'noughts-speaker',
                                     {numberOfInputs: 0, outputChannelCount: [1]});
      speaker.port.onmessage = onSpeakerMessage;
      speaker.connect(audio.destination);
      postBlocks(speakerWaiting);
      speakerWaiting = null;
    }, () => {
      speakerWaiting = null;
      speakerSounding = false;
      restAudioWhenQuiet();
    });
  }

  function postBlocks(blocks) {
    if (blocks.length > 0) {
      speaker.port.postMessage({blocks}, blocks.flatMap((b) => [b.samples.buffer, b.tail.buffer]));
    }
  }

  function sendOutbox() {
    const blocks = speakerOutbox;
    speakerOutbox = [];
    if (speaker) {
      postBlocks(blocks);
    } else if (speakerWaiting) {
      speakerWaiting.push(...blocks);
    }
  }

  function onSpeakerMessage({data}) {
    if ('offset' in data) {
      speakerOffset = data.offset;
    }
    // A block posted since is still to sound.
    if (data.drained === blocksPosted) {
      speakerSounding = false;
      restAudioWhenQuiet();
    }
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  }

  // Hands the game a key as a keydown event's `key` and `code` name it, whether from the
  // keyboard or the pad; false when the key is the browser's own.
  function typeKey(key, code, modifierBits, repeat) {
    // A tap held back for a double tap came first.
    if (heldRelease) {
      releaseHeld(heldRelease.at);
    }
    const names = Module._noughts_key_names();
    stringToUTF8(key, names, keyNameBytes);
    stringToUTF8(code, names + keyNameBytes, keyNameBytes);
    if (!Module._noughts_key_down(modifierBits)) {
      return false;
    }
    if (ended) {
      if (!repeat) {
        location.reload();
      }
      return true;
    }
    startAudio();
    wake();
    return true;
  }

  function onKeyDown(event) {
    if (running && !event.isComposing &&
        typeKey(event.key, event.code, modifiers(event), event.repeat)) {
      event.preventDefault();
    }
  }

  // The room is the visual viewport, what the screen really shows, less the areas that a notch
  // or rounded corners take.
  function layOut() {
    if (!running) {
      return;
    }
    const view = window.visualViewport;
    const inset = getComputedStyle(insets);
    const viewWidth = view ? view.width : window.innerWidth;
    const viewHeight = view ? view.height : window.innerHeight;
    // Insets wider than a window shrunk to almost nothing leave it no room, not room outside it.
    const left = Math.min(parseFloat(inset.paddingLeft), viewWidth);
    const top = Math.min(parseFloat(inset.paddingTop), viewHeight);
    const width = viewWidth - left - parseFloat(inset.paddingRight);
    const height = viewHeight - top - parseFloat(inset.paddingBottom);
    Module._noughts_resize((view ? view.offsetLeft : 0) + left, (view ? view.offsetTop : 0) + top,
                           Math.max(0, width), Math.max(0, height),
                           (window.devicePixelRatio || 1) * (view ? view.scale : 1),
                           padShown ? 1 : 0, touchScreen ? 1 : 0);
  }

  function showPad(shown) {
    if (padShown !== shown) {
      padShown = shown;
      layOut();
    }
  }

  // A pad key presses on pointer down and types on release over the same key, as buttons do.
  function onPadPointerDown(event) {
    const button = event.target.closest('button');
    if (!button) {
      return;
    }
    event.preventDefault();
    button.setPointerCapture(event.pointerId);
    button.classList.add('pressed');
  }

  function padButtonAt(event) {
    const under = document.elementFromPoint(event.clientX, event.clientY);
    return under && under.closest('#pad button');
  }

  function onPadPointerMove(event) {
    const button = event.target.closest('button');
    if (button && button.hasPointerCapture(event.pointerId)) {
      button.classList.toggle('pressed', padButtonAt(event) === button);
    }
  }

  function onPadPointerUp(event) {
    const button = event.target.closest('button');
    if (!button || !button.classList.contains('pressed')) {
      return;
    }
    button.classList.remove('pressed');
    if (running && event.type === 'pointerup' && padButtonAt(event) === button) {
      typeKey(button.dataset.key, button.dataset.code, 0, false);
    }
  }

  // A screen reader activates a button with a click and no pointer down before it.
  function onPadClick(event) {
    const button = event.target.closest('button');
    if (button && running && event.detail === 0) {
      typeKey(button.dataset.key, button.dataset.code, 0, false);
    }
  }

  function onPointerDown(event) {
    lastPointerType = event.pointerType;
    pointersDown.add(event.pointerId);
    if (event.pointerType === 'touch') {
      touchScreen = true;
      padGoesWhenUp = false;
      showPad(true);
    }
  }

  // Shows the picture in its box as pictureView has it. It is placed by a transform of its 720 x
  // 400 CSS pixels, which keeps the exact sizes: the edges of a box of the size wanted would be
  // rounded to a 64th of a CSS pixel, and at 3 device pixels to the CSS pixel 800 device pixels
  // (266.67 CSS pixels) would become 799.97, a row of the picture lost.
  function showPicture() {
    const shown = prescale > 0 ? enlarged : canvas;
    const zoom = pictureView.zoom;
    const scaleX = placed.width / canvas.width * zoom;
    const scaleY = placed.height / canvas.height * zoom;
    shown.style.transform =
        `translate(${placed.left + pictureView.panX}px, ${placed.top + pictureView.panY}px) ` +
        `scale(${scaleX}, ${scaleY})`;
    // Zoomed until a picture pixel spans three device pixels or more, nearest-neighbour keeps
    // its edges sharp, where the smoothing would spread them over a device pixel or more.
    const sharp = zoom > 1 && scaleX * (window.devicePixelRatio || 1) >= 3;
    shown.style.imageRendering = placed.wholeMultiple || sharp ? 'pixelated' : 'auto';
    // Zoomed, what lies beyond the box is cut, in the canvas's own CSS pixels.
    const left = -pictureView.panX / scaleX;
    const top = -pictureView.panY / scaleY;
    shown.style.clipPath = zoom === 1 ? '' :
        `inset(${top}px ${canvas.width - left - placed.width / scaleX}px ` +
            `${canvas.height - top - placed.height / scaleY}px ${left}px)`;
  }

  const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

  function viewPicture(zoom, panX, panY) {
    pictureView.zoom = clamp(zoom, 1, largestZoom);
    pictureView.panX = clamp(panX, placed.width * (1 - pictureView.zoom), 0);
    pictureView.panY = clamp(panY, placed.height * (1 - pictureView.zoom), 0);
    showPicture();
  }

  function fingersSpan() {
    const [a, b] = fingers.values();
    return {distance: Math.hypot(b.x - a.x, b.y - a.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2};
  }

  function startPinch() {
    pinch = fingers.size >= 2 ? Object.assign(fingersSpan(), pictureView) : null;
  }

  // Where an event's point lies in the pixels of the 720 x 400 frame, as the picture is shown
  // now: placed, zoomed and panned.
  function framePoint(event) {
    const box = event.currentTarget.getBoundingClientRect();
    return {
      x: (event.clientX - box.left) / box.width * canvas.width,
      y: (event.clientY - box.top) / box.height * canvas.height,
    };
  }

  // Hands the game a press, a move or a release of the pointer at a point of the frame.
  function point(action, at) {
    if (running && !ended) {
      Module._noughts_point(action, at.x, at.y);
      wake();
    }
  }

  function releaseHeld(at) {
    clearTimeout(heldRelease.timer);
    heldRelease = null;
    point(pointerRelease, at);
  }

  function onPicturePointerDown(event) {
    if (!placed) {
      return;
    }
    if (event.pointerType !== 'touch') {
      if (event.button === 0) {
        event.currentTarget.setPointerCapture(event.pointerId);
        // A press of a mouse button lets a page sound, as a key does.
        startAudio();
        pointing = event.pointerId;
        point(pointerPress, framePoint(event));
      }
      return;
    }
    fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
    tapFinger = null;
    if (fingers.size === 1) {
      const held = heldRelease;
      const second = held && event.timeStamp - held.timeStamp <= doubleTapMs &&
          Math.hypot(event.clientX - held.clientX, event.clientY - held.clientY) <= doubleTapCss;
      tapFinger = {id: event.pointerId, x: event.clientX, y: event.clientY, second};
      if (held) {
        releaseHeld(second ? offPicture : held.at);
      }
      if (!second) {
        pointing = event.pointerId;
        point(pointerPress, framePoint(event));
      }
    } else if (pointing !== null) {
      // Two fingers pinch: the first one's press types nothing.
      pointing = null;
      point(pointerRelease, offPicture);
    }
    startPinch();
  }

  // The point of the picture under the midpoint of the fingers stays under it as they move
  // and spread.
  function onPicturePointerMove(event) {
    if (event.pointerId === pointing) {
      point(pointerMove, framePoint(event));
    }
    const finger = fingers.get(event.pointerId);
    if (!finger) {
      return;
    }
    finger.x = event.clientX;
    finger.y = event.clientY;
    if (tapFinger && Math.hypot(finger.x - tapFinger.x, finger.y - tapFinger.y) > tapSlopCss) {
      tapFinger = null;
    }
    if (!pinch) {
      return;
    }
    const now = fingersSpan();
    const zoom = pinch.distance > 0 ? pinch.zoom * now.distance / pinch.distance : pinch.zoom;
    const held = clamp(zoom, 1, largestZoom);
    const x = (pinch.x - placed.left - pinch.panX) / pinch.zoom;
    const y = (pinch.y - placed.top - pinch.panY) / pinch.zoom;
    viewPicture(held, now.x - placed.left - x * held, now.y - placed.top - y * held);
  }

  function onPicturePointerUp(event) {
    const at = event.type === 'pointerup' ? framePoint(event) : offPicture;
    const tap = event.type === 'pointerup' && tapFinger && tapFinger.id === event.pointerId;
    if (event.pointerId === pointing) {
      pointing = null;
      if (tap && pictureView.zoom > 1) {
        heldRelease = {at, clientX: event.clientX, clientY: event.clientY,
                       timeStamp: event.timeStamp,
                       timer: setTimeout(() => releaseHeld(at), doubleTapMs)};
      } else {
        point(pointerRelease, at);
      }
    }
    if (!fingers.delete(event.pointerId)) {
      return;
    }
    startPinch();
    if (tap) {
      if (tapFinger.second) {
        viewPicture(1, 0, 0);
      }
      tapFinger = null;
    }
  }

  function onHardwareKey() {
    if (pointersDown.size > 0) {
      padGoesWhenUp = true;
    } else {
      showPad(false);
    }
  }

  // Heard as the event bubbles up to the window, after the pad has typed the key let go on it.
  function onPointerEnd(event) {
    pointersDown.delete(event.pointerId);
    if (pointersDown.size === 0 && padGoesWhenUp) {
      padGoesWhenUp = false;
      showPad(false);
    }
  }

  // Browsers let a page sound after the release of a touch, not its start.
  function onPointerUp(event) {
    if (event.pointerType !== 'mouse') {
      startAudio();
    }
  }

  function announce() {
    if (toAnnounce.length > 0) {
      announced.textContent = toAnnounce.join(' ');
      toAnnounce = [];
    }
  }

  function textLine(text) {
    const line = document.createElement('div');
    line.textContent = text;
    return line;
  }

  // A device pixel ratio of its own changes the layout: the window moved to a screen of
  // another density fires no resize (the browser's zoom does, as it changes the size in CSS
  // pixels too). The query for the ratio of now tells when it stops being true, and is made
  // afresh for the new one.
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
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layOut);
    window.visualViewport.addEventListener('scroll', layOut);
  }
  // A hardware key gives the pad's room back to the picture; a touch brings the pad back.
  window.addEventListener('keydown', onHardwareKey, true);
  window.addEventListener('pointerdown', onPointerDown, true);
  window.addEventListener('pointerup', onPointerUp, true);
  window.addEventListener('pointerup', onPointerEnd);
  window.addEventListener('pointercancel', onPointerEnd);
  document.addEventListener('contextmenu', (event) => {
    if (lastPointerType === 'touch') {
      event.preventDefault();
    }
  });
  pad.addEventListener('pointerdown', onPadPointerDown);
  pad.addEventListener('pointermove', onPadPointerMove);
  pad.addEventListener('pointerup', onPadPointerUp);
  pad.addEventListener('pointercancel', onPadPointerUp);
  pad.addEventListener('click', onPadClick);
  for (const shown of [canvas, enlarged]) {
    shown.addEventListener('pointerdown', onPicturePointerDown);
    shown.addEventListener('pointermove', onPicturePointerMove);
    shown.addEventListener('pointerup', onPicturePointerUp);
    shown.addEventListener('pointercancel', onPicturePointerUp);
  }
  // The site's files are kept for visits without a network (service-worker.js). Where the
  // browser keeps no workers (file://, or no worker support), the page plays all the same.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    });
  }
  followPixelRatio();
  watchLoading();
  game.focus();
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
    for (const shown of [canvas, enlarged]) {
      shown.setAttribute('role', 'img');
      shown.setAttribute('aria-label', 'The screen of noughts; its text follows.');
    }
    canvas.replaceChildren();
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
        if (prescale > 0) {
          enlarged2d.drawImage(canvas, x, y, width, height, x * prescale, y * prescale,
                               width * prescale, height * prescale);
        }
      }
      document.body.style.backgroundColor = '#' + borderRgb.toString(16).padStart(6, '0');
      if (!frameShown) {
        frameShown = true;
        hideLoadingLine();
        performance.mark('noughts-first-frame');
      }
    },

    place(picture, padRect) {
      const enlarge = !picture.wholeMultiple && picture.prescale > 1;
      if (enlarge && prescale !== picture.prescale) {
        enlarged.width = canvas.width * picture.prescale;
        enlarged.height = canvas.height * picture.prescale;
        enlarged2d.imageSmoothingEnabled = false;
        enlarged2d.drawImage(canvas, 0, 0, enlarged.width, enlarged.height);
      }
      prescale = enlarge ? picture.prescale : 0;
      const shown = enlarge ? enlarged : canvas;
      // A new box shows the picture whole again.
      placed = picture;
      Object.assign(pictureView, {zoom: 1, panX: 0, panY: 0});
      startPinch();
      showPicture();
      canvas.hidden = enlarge;
      enlarged.hidden = !enlarge;
      Object.assign(pad.style, {
        left: `${padRect.left}px`,
        top: `${padRect.top}px`,
        width: `${padRect.width}px`,
        height: `${padRect.height}px`,
      });
      pad.hidden = padRect.width <= 0;
      // The page's line of text stands above a pad below the picture, where it hides no key.
      const padBelow = !pad.hidden && padRect.top >= picture.top + picture.height;
      status.style.bottom = padBelow ? `${window.innerHeight - padRect.top}px` : '';
    },

    // The screen's rows, '\n' between them, which the region that reads the whole screen
    // holds, those with text; and the sentences that say what this screen shows anew, read out
    // once the screen settles.
    showText(text, sentences) {
      const rows = text.split('\n');
      screenText.replaceChildren(...rows.filter((row) => row !== '').map(textLine));
      if (sentences !== '') {
        toAnnounce.push(sentences);
      }
      clearTimeout(announceTimer);
      announceTimer = setTimeout(announce, settleMs);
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

    audioQueued: () => Boolean(audio && audio.audioWorklet),

    audioFrame: () =>
        (audio ? Math.round(audio.currentTime * audio.sampleRate) - speakerOffset : 0),

    // While the context rests, its clock stands still: the samples play once it runs again,
    // late by its waking but all in their places.
    play(samples, startFrame, tail) {
      resumeAudio();
      clearTimeout(quietTimer);
      if (audio.audioWorklet) {
        if (!speaker && !speakerWaiting) {
          return;  // the worklet failed to load
        }
        if (speakerOutbox.length === 0) {
          queueMicrotask(sendOutbox);
        }
        const level = (s) => s / 32768;
        speakerOutbox.push({frame: startFrame, samples: Float32Array.from(samples, level),
                            tail: Float32Array.from(tail, level), id: ++blocksPosted});
        speakerSounding = true;
        return;
      }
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
      dropSpeakerQueue();
      if (audio) {
        restAudioWhenQuiet();
      }
    },
  };
})();
