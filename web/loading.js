// SPDX-License-Identifier: GPL-2.0-or-later

// The one part of the page that does not come in noughts.js: it says so when that script, which
// carries the game and the page's own script, does not come. (The Content-Security-Policy
// allows scripts of the page's folder only, so this cannot be inline.)

'use strict';

(() => {
  // As long as web/page.js waits for the files that noughts.js asks for: 10 seconds, or the
  // whole seconds of ?loadlimit=, which the browser tests shorten it to.
  const askedLimit = /^[1-9]\d*$/.exec(new URLSearchParams(location.search).get('loadlimit') || '');
  const loadLimitMs = (askedLimit ? Number(askedLimit[0]) : 10) * 1000;
  const status = document.getElementById('status');

  function say(text) {
    status.textContent = text;
    status.hidden = false;
  }

  const arrived = () => typeof noughtsPage !== 'undefined';
  // An error while noughts.js itself runs, as one cut short after the page's script but before
  // its end: the game never starts, though the page's script is there.
  const running = () => /\/noughts\.js$/.test(document.currentScript?.src || '');
  // Once the script is known to be missing or damaged, that stays what the page says.
  let told = false;

  // A deferred script's failure may be told before this script runs (Firefox does so): the
  // browser's record of what the page fetched still says that the server had no noughts.js.
  const refused = () => performance.getEntriesByType('resource').some(
      (entry) => /\/noughts\.js$/.test(new URL(entry.name).pathname) && entry.responseStatus >= 400);
  const sayMissing = () => {
    told = true;
    say('The game\'s script noughts.js is missing from the server: build the page again ' +
        '(./play --web) and reload it.');
  };
  const sayDamaged = () => {
    told = true;
    say('The game\'s script noughts.js is damaged: build the page again (./play --web) and ' +
        'reload it.');
  };
  // A script that fails to load tells its own element only; the window hears it on the way
  // down. One that arrived but does not run (cut short, or not the script at all) reports its
  // error to the window, naming its file.
  window.addEventListener('error', (event) => {
    if ((arrived() && !running()) || told) {
      return;
    }
    if (event.target instanceof HTMLScriptElement && /noughts\.js$/.test(event.target.src)) {
      sayMissing();
    } else if (event instanceof ErrorEvent && /\/noughts\.js$/.test(event.filename)) {
      sayDamaged();
    }
  }, true);
  // The deferred scripts have all run by the window's load: one cut short where a statement
  // ends ran without an error, but lacks its last line (web/script-end.js).
  window.addEventListener('load', () => {
    if (arrived() && !noughtsPage.whole && !told) {
      sayDamaged();
      noughtsPage.fail(status.textContent);
    }
  });

  if (!arrived() && refused()) {
    sayMissing();
  }

  setTimeout(() => {
    if (!arrived() && !told && refused()) {
      sayMissing();
    } else if (!arrived() && !told) {
      say(`The game's script noughts.js has not arrived after ${loadLimitMs / 1000} seconds: ` +
          'check that the server still runs, and reload the page.');
    }
  }, loadLimitMs);
})();
