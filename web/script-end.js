// SPDX-License-Identifier: GPL-2.0-or-later

// The last line of noughts.js (--post-js). A script cut short where one of its statements ends
// runs without an error as far as it goes, and never asks for the module; web/loading.js reads
// this mark to tell it from a whole one.
noughtsPage.whole = true;
