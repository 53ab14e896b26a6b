// SPDX-License-Identifier: GPL-2.0-or-later

// Lighthouse's scores for the page, on its mobile preset (a mid-range phone, its processor and
// network slowed, simulated) and its desktop preset, in a Chromium of the tests' own.

import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';

export const lighthouseCategories = ['performance', 'accessibility', 'best-practices', 'seo'];

// Each run's scores (0 to 100, null where the run gave none), why a run gave none, and the
// audits below full marks, worst first.
export async function lighthouseRuns(browser, url, preset, runs) {
  const results = [];
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage();
    try {
      const {lhr} = await lighthouse(
          url, {logLevel: 'silent', output: 'json', onlyCategories: lighthouseCategories},
          preset === 'desktop' ? desktopConfig : undefined, page);
      const scores = Object.fromEntries(lighthouseCategories.map((id) => {
        const {score} = lhr.categories[id];
        return [id, score === null ? null : Math.round(score * 100)];
      }));
      // Those weighed in a score, and those that tell what a metric would gain.
      const counted = new Set(lighthouseCategories.flatMap(
          (id) => lhr.categories[id].auditRefs.map((ref) => ref.id)));
      const judged = ['binary', 'numeric', 'metricSavings', 'error'];
      const costly = Object.values(lhr.audits)
                         .filter((audit) => counted.has(audit.id) &&
                                     judged.includes(audit.scoreDisplayMode) &&
                                     (audit.score === null ? audit.errorMessage : audit.score < 1))
                         .sort((a, b) => (a.score ?? -1) - (b.score ?? -1))
                         .map((audit) => `${audit.id} ${audit.score === null ? audit.errorMessage :
                                                                                audit.score}`);
      results.push({scores, error: lhr.runtimeError?.code ?? null, costly});
    } finally {
      await page.close();
    }
  }
  return results;
}
