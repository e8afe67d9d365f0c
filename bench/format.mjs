// Formatting benchmark: Ctrl+B on a word in the shipped app (real web engine
// under Xvfb, real key events) on page 1, page 150 and the last page of a
// generated document of about 300 pages, against a character typed at the
// same place in the same run. Per place and per kind of key it reports the
// keystroke-to-next-paint time and the keystroke-to-stable-layout time (from
// the key to the first frame painted after the last change of the pages it
// caused), as medians over the trials, and the ratio of Ctrl+B to typing.
// Trials alternate: type a character, wait for the pages to be quiet and the
// typing to be committed, select a word, Ctrl+B (bold on, then off on the
// next trial), wait again.
//
//   node bench/format.mjs [--trials 8] [--json out.json]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder).
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { Key, startApp } from '../tests/e2e/harness.mjs';
import { commandLine, loadLongDocument, median, percentile, round } from './common.mjs';

const { option } = commandLine();
const trials = Math.max(3, Number(option('--trials', 8)) || 8);
const jsonPath = option('--json', '');
const TARGET_RATIO = 2;
// The pages count as stable once nothing in them has changed for this long.
const QUIET_MS = 400;

// Runs in the page: records, for the next key press, the time from its
// keydown to the next painted frame and to the first frame painted after
// the last change of the page stack.
function armRecorder() {
  if (!window.__formatBench) {
    const record = { stamp: 0, paint: 0, lastChange: 0, settledPaint: 0 };
    const channel = new MessageChannel();
    let pending = [];
    channel.port1.onmessage = () => {
      const now = performance.now();
      for (const kind of pending) {
        if (kind === 'first' && !record.paint) record.paint = now;
        if (kind === 'change') record.settledPaint = now;
      }
      pending = [];
    };
    const marker = (kind) => requestAnimationFrame(() => {
      pending.push(kind);
      channel.port2.postMessage(0);
    });
    document.addEventListener('keydown', (event) => {
      if (!record.armed || event.key === 'Control') return;
      record.armed = false;
      record.stamp = event.timeStamp;
      record.lastChange = performance.now();
      marker('first');
      marker('change');
    }, true);
    new MutationObserver(() => {
      if (!record.stamp) return;
      record.lastChange = performance.now();
      marker('change');
    }).observe(document.getElementById('pageStack'), { subtree: true, childList: true, characterData: true, attributes: true });
    window.__formatBench = record;
  }
  Object.assign(window.__formatBench, { armed: true, stamp: 0, paint: 0, lastChange: 0, settledPaint: 0 });
  return true;
}

// Waits until the pages have been quiet for `quiet` ms and no commit or
// balance is pending; returns the two times of the key press.
async function collect(quiet) {
  const record = window.__formatBench;
  const profile = window.OrlixDocumentProfile;
  const deadline = performance.now() + 20000;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const state = profile.session().state();
    const calm = record.stamp && record.paint && performance.now() - record.lastChange > quiet;
    if ((calm && !state.pendingCommit) || performance.now() > deadline) break;
  }
  record.stamp = record.stamp || NaN;
  return { paint: record.paint - record.stamp, stable: Math.max(record.paint, record.settledPaint) - record.stamp };
}

// Runs in the page: the caret in the middle of a paragraph in the middle of
// the page (or its word there selected), the page in view.
async function placeAt(index, selectWord) {
  const t = window.__orlixLive;
  const list = t.pages();
  const page = list[index < 0 ? list.length + index : index];
  if (!document.querySelector('[data-bench-target]') || !page.contains(document.querySelector('[data-bench-target]'))) {
    page.scrollIntoView({ block: 'center' });
    await t.frames(4);
    document.querySelectorAll('[data-bench-target]').forEach((element) => element.removeAttribute('data-bench-target'));
    const blocks = Array.from(t.box(page).children).filter((element) => element.matches('p') && element.textContent.split(' ').length > 12);
    blocks[Math.floor(blocks.length / 2)].setAttribute('data-bench-target', '1');
  }
  const block = document.querySelector('[data-bench-target]');
  block.closest('.page-content').focus({ preventScroll: true });
  // The fifth word of the paragraph, wherever its formatting has split the text.
  const text = block.textContent;
  const start = text.split(' ').slice(0, 4).join(' ').length + 1;
  const end = text.indexOf(' ', start);
  const at = (offset) => {
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    let left = offset;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (left <= node.data.length) return [node, left];
      left -= node.data.length;
    }
    return [block, block.childNodes.length];
  };
  const range = document.createRange();
  range.setStart(...at(start));
  range.setEnd(...at(selectWord ? end : start));
  const selection = getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  await t.frames(2);
  return selection.toString();
}

async function trial(app, index, kind) {
  const word = await app.run(placeAt, index, kind === 'bold');
  await app.run(armRecorder);
  if (kind === 'bold') await app.keys(Key.Control, 'b');
  else await app.keys('x');
  const times = await app.run(collect, QUIET_MS);
  return { ...times, word };
}

const app = await startApp();
try {
  const pages = await loadLongDocument(app);
  await app.run(() => new Promise((resolve) => setTimeout(() => resolve(true), 2000)));
  const results = { pages, trials, load: loadavg()[0], places: {} };
  for (const [name, index] of [['page 1', 0], ['page 150', 149], ['last page', -1]]) {
    const typed = [];
    const bold = [];
    for (let i = 0; i < trials; i += 1) {
      typed.push(await trial(app, index, 'type'));
      bold.push(await trial(app, index, 'bold'));
    }
    const figures = (list, key) => ({ p50: round(median(list.map((r) => r[key]))), p95: round(percentile(list.map((r) => r[key]), 95)) });
    const place = {
      typed: { paint: figures(typed, 'paint'), stable: figures(typed, 'stable') },
      bold: { paint: figures(bold, 'paint'), stable: figures(bold, 'stable') },
      words: Array.from(new Set(bold.map((r) => r.word))),
    };
    place.ratio = {
      paint: round(place.bold.paint.p50 / place.typed.paint.p50 * 100) / 100,
      stable: round(place.bold.stable.p50 / place.typed.stable.p50 * 100) / 100,
    };
    results.places[name] = place;
  }
  console.log(`Document: ${pages} pages; ${trials} trials per place and key; load average ${results.load.toFixed(2)}`);
  console.log('place        typed paint  Ctrl+B paint  ratio   typed stable  Ctrl+B stable  ratio    (median ms; p95 in brackets)');
  for (const [name, r] of Object.entries(results.places)) {
    const cell = (f) => `${f.p50} (${f.p95})`.padStart(12);
    const mark = (ratio) => `x${ratio.toFixed(2)}${ratio > TARGET_RATIO ? '!' : ' '}`;
    console.log(`${name.padEnd(12)} ${cell(r.typed.paint)}  ${cell(r.bold.paint)}  ${mark(r.ratio.paint)}  ${cell(r.typed.stable)}  ${cell(r.bold.stable).padStart(13)}  ${mark(r.ratio.stable)}`);
  }
  console.log(`Target: Ctrl+B at most x${TARGET_RATIO} a typed character (a "!" marks a ratio over it).`);
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
