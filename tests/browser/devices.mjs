// SPDX-License-Identifier: GPL-2.0-or-later

// The page on emulated phones and tablets: their screens, fingers on their touch screens, where
// the page puts the picture and the pad, and the screen as the browser composes it, read from a
// screenshot.

import zlib from 'node:zlib';

import {inFirefox} from './harness.mjs';

// Screens of CSS pixels at a device pixel ratio, with a touch screen and a mobile viewport.
export const devices = {
  'a phone upright': {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  'a phone on its side':
      {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  'a tablet upright':
      {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
};

const touch = {isMobile: true, hasTouch: true};

// The touch screens the page's room is tried on: folded, small and large phones held either
// way and tablets, at device pixel ratios from 1.5 to 4.
export const touchScreens = {
  'a folded phone': {width: 280, height: 653, deviceScaleFactor: 3, ...touch},
  'a small phone upright': {width: 375, height: 667, deviceScaleFactor: 2, ...touch},
  'a small phone on its side': {width: 667, height: 375, deviceScaleFactor: 2, ...touch},
  'a narrow phone upright': {width: 360, height: 740, deviceScaleFactor: 4, ...touch},
  'a phone upright': devices['a phone upright'],
  'a phone on its side': devices['a phone on its side'],
  'a large phone upright': {width: 430, height: 932, deviceScaleFactor: 3, ...touch},
  'a phone of 2.625 upright': {width: 412, height: 915, deviceScaleFactor: 2.625, ...touch},
  'a phone of 2.625 on its side': {width: 915, height: 412, deviceScaleFactor: 2.625, ...touch},
  'a tablet upright': devices['a tablet upright'],
  'a tablet on its side': {width: 1024, height: 768, deviceScaleFactor: 2, ...touch},
  'a tablet of 1.5 on its side': {width: 1280, height: 800, deviceScaleFactor: 1.5, ...touch},
};

// The shown picture's box, its rendering and the prescale of the enlarged copy (0 when the
// picture is the 720 x 400 canvas itself), the pad's box (null when hidden) and the viewports.
export async function pageLayout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const {left, top, width, height} = element.getBoundingClientRect();
      return {left, top, width, height};
    };
    const enlarged = document.getElementById('enlarged');
    const shown = enlarged.hidden ? document.getElementById('screen') : enlarged;
    const pad = document.getElementById('pad');
    return {
      picture: {
        ...box(shown),
        rendering: getComputedStyle(shown).imageRendering,
        prescale: enlarged.hidden ? 0 : enlarged.width / 720,
      },
      pad: pad.hidden ? null : box(pad),
      innerWidth: window.innerWidth,
      scrollWidth: document.documentElement.scrollWidth,
      viewport: {width: visualViewport.width, height: visualViewport.height},
    };
  });
}

// The fingers on the page's touch screen, as an object whose `down(points)` puts fingers down at
// `points` ({x, y} in CSS pixels, the first finger first), `move(points)` moves them there and
// `up()` lifts them. Chromium takes them as the DevTools protocol's touch events. Firefox takes
// them as WebDriver BiDi's touch pointers, each finger an input source whose state the browser
// keeps from one command to the next; all the fingers of a step go in one command, so that
// they move together, as a hand's do (puppeteer's touchscreen sends a command a finger).
// Firefox places a touch at whole CSS pixels.
export async function touchSession(page) {
  if (!inFirefox) {
    const session = await page.createCDPSession();
    const send = (type, points) => session.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(({x, y}, id) => ({x, y, id, radiusX: 4, radiusY: 4})),
    });
    return {
      down: (points) => send('touchStart', points),
      move: (points) => send('touchMove', points),
      up: () => send('touchEnd', []),
    };
  }
  // puppeteer's handle on the page's browsing context, which its touchscreen sends through too.
  const context = page.mainFrame().browsingContext;
  let fingersDown = 0;
  // The first `count` fingers, each doing `actions(i)`.
  const perform = (count, actions) => {
    const fingers = Array.from({length: count}, (_, i) => ({
      type: 'pointer',
      id: `finger ${i}`,
      parameters: {pointerType: 'touch'},
      actions: actions(i),
    }));
    return context.performActions(fingers);
  };
  return {
    down: async (points) => {
      await perform(points.length, (i) => [
        {type: 'pointerMove', x: points[i].x, y: points[i].y},
        {type: 'pointerDown', button: 0},
      ]);
      fingersDown = points.length;
    },
    move: (points) =>
      perform(points.length, (i) => [{type: 'pointerMove', x: points[i].x, y: points[i].y}]),
    up: async () => {
      await perform(fingersDown, () => [{type: 'pointerUp', button: 0}]);
      fingersDown = 0;
    },
    // Both taps in one command: the time between them is the browser's alone.
    doubleTap: ({x, y}) => perform(1, () => [
      {type: 'pointerMove', x, y},
      ...Array(2).fill([{type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]).flat(),
    ]),
  };
}

// One finger put down at (x, y) in CSS pixels, moved to another place, and lifted.
export async function touchDown(touch, x, y) {
  await touch.down([{x, y}]);
}

export async function touchMove(touch, x, y) {
  await touch.move([{x, y}]);
}

export async function touchUp(touch) {
  await touch.up();
}

// A finger down and up at (x, y) in CSS pixels.
export async function tap(touch, x, y) {
  await touchDown(touch, x, y);
  await touchUp(touch);
}

// Two taps at (x, y) in CSS pixels, soon after each other.
export async function doubleTap(touch, x, y) {
  if (touch.doubleTap) {
    await touch.doubleTap({x, y});
  } else {
    await tap(touch, x, y);
    await tap(touch, x, y);
  }
}

// Fingers down at `from`, moved together to `to` in `steps`, and lifted; points as {x, y}, a
// finger's place at the same index in both.
export async function fingersMoved(touch, from, to, steps = 4) {
  await touch.down(from);
  for (let step = 1; step <= steps; ++step) {
    await touch.move(from.map((start, i) => ({
      x: start.x + (to[i].x - start.x) * step / steps,
      y: start.y + (to[i].y - start.y) * step / steps,
    })));
  }
  await touch.up();
}

// Taps the pad's key for each keydown `key` value ("5", "Enter", "c").
export async function tapKeys(page, touch, keys) {
  for (const key of keys) {
    const centre = await page.evaluate((wanted) => {
      const button = [...document.querySelectorAll('#pad button')]
                         .find((candidate) => candidate.dataset.key === wanted);
      if (!button || document.getElementById('pad').hidden) {
        return null;
      }
      const box = button.getBoundingClientRect();
      return {x: box.left + box.width / 2, y: box.top + box.height / 2};
    }, key);
    if (!centre) {
      throw new Error(`no key ${key} on a shown pad`);
    }
    await tap(touch, centre.x, centre.y);
  }
}

// The RGBA pixels of a PNG of 8-bit RGB or RGBA, as Chromium's screenshots are.
export function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error('not an 8-bit RGB or RGBA PNG without interlacing');
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) {
        predicted = left;
      } else if (filter === 2) {
        predicted = up;
      } else if (filter === 3) {
        predicted = (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let p = 0; p < width * height; ++p) {
    rows.copy(rgba, p * 4, p * channels, p * channels + 3);
  }
  return {width, height, rgba};
}
