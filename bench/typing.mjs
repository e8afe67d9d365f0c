// Typing benchmark: live reflow in the shipped app (real web engine under
// Xvfb) with real key events. In a generated document of about 300 pages it
// types at the end of page 1, page 150 and the last page at the default zoom
// of 90 %, and at the end of page 1 once more at 100 %, and reports per
// place the keystroke-to-next-paint time (p50, p95), the longest frame and
// the longest balancing slice while typing; then it scrolls through the
// whole document and reports how many pages were hydrated at once. A bare
// content-editable box typed into the same way, before and after the places,
// is the same-run reference: each place's p50 and p95 are also printed as a
// ratio to it.
//
//   node bench/typing.mjs [--keys 60] [--json out.json] [--no-scroll]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder). Keystroke-to-next-paint runs from the keydown
// event's time stamp to a message posted from the first animation frame
// after it, which is delivered once that frame has been painted.
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { commandLine, loadLongDocument, round } from './common.mjs';
import { typeInReference, typeKeys } from './typing-probe.mjs';

const { option, flag } = commandLine();
const keyCount = Math.max(10, Number(option('--keys', 60)) || 60);
const jsonPath = option('--json', '');
const scroll = !flag('--no-scroll');
const TARGET_P95_MS = 16;


async function typeAt(app, pageIndex, zoom) {
  await app.run(async (index, percent) => {
    window.OrlixDocumentZoom.set(percent);
    const t = window.__orlixLive;
    const list = t.pages();
    const page = list[index < 0 ? list.length + index : index];
    page.scrollIntoView({ block: 'center' });
    await t.frames(4);
    document.querySelectorAll('[data-bench-target]').forEach((element) => element.removeAttribute('data-bench-target'));
    const blocks = Array.from(t.box(page).children).filter((element) => element.matches('p'));
    blocks[Math.max(0, blocks.length - 1)].setAttribute('data-bench-target', '1');
    t.placeCaret('[data-bench-target="1"]', 'end');
    await t.frames(2);
    return true;
  }, pageIndex, zoom);
  return typeKeys(app, keyCount);
}

// Scrolls one view height at a time from the top to the bottom, reading the
// runtime's count of hydrated pages after each step has settled.
async function scrollThrough(app) {
  await app.run(async () => {
    document.getElementById('documentWorkspace').scrollTop = 0;
    await window.__orlixLive.frames(4);
    return true;
  });
  const counts = [];
  for (let step = 0; step < 2000; step += 1) {
    const state = await app.run(async () => {
      const workspace = document.getElementById('documentWorkspace');
      if (workspace.scrollTop + workspace.clientHeight >= workspace.scrollHeight - 2) return null;
      workspace.scrollTop += workspace.clientHeight;
      await window.__orlixLive.frames(2);
      return window.OrlixDocumentProfile.layout().runtime.state();
    });
    if (!state) break;
    counts.push(state.hydratedPages);
  }
  const totalPages = await app.run(() => window.OrlixDocumentProfile.layout().runtime.state().totalPages);
  return { steps: counts.length, maxHydrated: Math.max(...counts), meanHydrated: counts.reduce((a, b) => a + b, 0) / counts.length, totalPages };
}

const app = await startApp();
try {
  const pages = await loadLongDocument(app);
  // The work that follows loading (snapshots, status, the first virtualization)
  // settles before anything is measured.
  await app.run(() => new Promise((resolve) => setTimeout(() => resolve(true), 2000)));
  const results = { pages, keys: keyCount, load: loadavg()[0], places: {} };
  // The reference is typed into first and once more at the end, so that a
  // busy phase of the machine shows up in it as well; the ratios use the
  // mean of its two runs.
  const referenceRuns = [await typeInReference(app, keyCount)];
  for (const [name, index, zoom] of [['page 1', 0, 90], ['page 150', 149, 90], ['last page', -1, 90], ['page 1 100%', 0, 100]]) {
    results.places[name] = await typeAt(app, index, zoom);
  }
  referenceRuns.push(await typeInReference(app, keyCount));
  const mean = (key) => round(referenceRuns.reduce((sum, r) => sum + r[key], 0) / referenceRuns.length);
  results.reference = { runs: referenceRuns, p50: mean('p50'), p95: mean('p95') };
  if (scroll) results.scrolling = await scrollThrough(app);
  console.log(`Document: ${pages} pages; ${keyCount} keys per place; load average ${results.load.toFixed(2)}`);
  const ref = results.reference;
  const ratio = (value, base) => (base > 0 ? `x${(value / base).toFixed(2)}` : '-');
  console.log('place        p50 ms  p95 ms  max ms  longest frame ms  longest slice ms  input handled p95 ms  p50/ref  p95/ref');
  const rows = [
    ...referenceRuns.map((r, i) => [`reference ${i + 1}`, r]),
    ...Object.entries(results.places),
  ];
  for (const [name, r] of rows) {
    const isReference = name.startsWith('reference');
    for (const key of ['p50', 'p95']) r[`${key}Ratio`] = isReference ? null : round(r[key] / ref[key] * 100) / 100;
    console.log(`${name.padEnd(12)} ${String(r.p50).padStart(6)}  ${String(r.p95).padStart(6)}  ${String(r.max).padStart(6)}  ${String(r.longestFrame).padStart(16)}  ${String(r.longestSlice).padStart(16)}  ${String(r.handledP95).padStart(20)}`
      + `  ${(isReference ? '' : ratio(r.p50, ref.p50)).padStart(7)}  ${(isReference ? '' : ratio(r.p95, ref.p95)).padStart(7)}`
      + (isReference || r.p95 <= TARGET_P95_MS ? '' : `  (over the ${TARGET_P95_MS} ms target)`));
  }
  console.log(`Hydrated pages after typing: ${Object.entries(results.places).map(([name, r]) => `${name} ${r.hydratedAfter}`).join(', ')}`);
  console.log(`Reference (bare content-editable box, mean of ${referenceRuns.length} runs): p50 ${ref.p50} ms, p95 ${ref.p95} ms`);
  const s = results.scrolling;
  if (s) console.log(`Scrolling through ${s.totalPages} pages in ${s.steps} steps: at most ${s.maxHydrated} pages hydrated (mean ${s.meanHydrated.toFixed(1)})`);
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
