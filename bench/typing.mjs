// Typing benchmark: live reflow in the shipped app (real web engine under
// Xvfb) with real key events. In a generated document of about 300 pages it
// types at the end of page 1, page 150 and the last page and reports per
// place the keystroke-to-next-paint time (p50, p95), the longest frame and
// the longest balancing slice while typing; then it scrolls through the
// whole document and reports how many pages were hydrated at once.
//
//   node bench/typing.mjs [--keys 60] [--json out.json]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder). Keystroke-to-next-paint runs from the keydown
// event's time stamp to a message posted from the first animation frame
// after it, which is delivered once that frame has been painted.
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { installLiveReflowHelpers } from '../tests/e2e/live-reflow-helpers.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && args[at + 1] ? args[at + 1] : fallback;
};
const keyCount = Math.max(10, Number(option('--keys', 60)) || 60);
const jsonPath = option('--json', '');
const TARGET_P95_MS = 16;
const TEXT = 'the river carries silt to the delta and students write about it ';

const percentile = (values, p) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const round = (value) => Math.round(value * 10) / 10;

// Runs in the page: starts recording keystroke latencies and frame gaps.
function startRecording() {
  const record = { latencies: [], handled: [], frames: [], slices: [], running: true };
  let pressed = 0;
  // Bubbling on the document: runs after the editor's own input handlers.
  const onInput = () => { if (pressed) record.handled.push(performance.now() - pressed); pressed = 0; };
  document.addEventListener('input', onInput);
  const channel = new MessageChannel();
  let waiting = [];
  channel.port1.onmessage = () => {
    const now = performance.now();
    for (const stamp of waiting) record.latencies.push(now - stamp);
    waiting = [];
  };
  const onKey = (event) => {
    const stamp = event.timeStamp;
    pressed = stamp;
    requestAnimationFrame(() => {
      waiting.push(stamp);
      channel.port2.postMessage(0);
    });
  };
  document.addEventListener('keydown', onKey, true);
  let last = 0;
  const tick = (time) => {
    if (last) record.frames.push(time - last);
    last = time;
    const stats = window.OrlixDocumentProfile.reflow().liveStats();
    if (stats) {
      record.slices.push(stats.maxSliceMs);
      window.OrlixDocumentProfile.reflow().resetLiveStats();
    }
    if (record.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  record.stop = () => {
    record.running = false;
    document.removeEventListener('keydown', onKey, true);
    document.removeEventListener('input', onInput);
  };
  window.__typingRecord = record;
  return true;
}

function stopRecording() {
  const record = window.__typingRecord;
  record.stop();
  return { latencies: record.latencies, handled: record.handled, frames: record.frames, slices: record.slices };
}

async function typeAt(app, pageIndex) {
  await app.run(async (index) => {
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
  }, pageIndex);
  await app.run(startRecording);
  for (let i = 0; i < keyCount; i += 1) {
    await app.keys(TEXT[i % TEXT.length]);
    await app.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
  }
  await app.run(() => window.__orlixLive.frames(6));
  const record = await app.run(stopRecording);
  return {
    samples: record.latencies.length,
    p50: round(percentile(record.latencies, 50)),
    p95: round(percentile(record.latencies, 95)),
    max: round(Math.max(...record.latencies)),
    handledP95: round(percentile(record.handled, 95)),
    longestFrame: round(Math.max(0, ...record.frames)),
    longestSlice: round(Math.max(0, ...record.slices)),
  };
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
  await installLiveReflowHelpers(app);
  const pages = await app.run(() => {
    const l = window.__orlixLayout;
    l.resetDocument();
    return window.__orlixLive.load(l.generate({ seed: 21, paragraphs: 1500, maxWords: 150, headings: 0.1 }));
  });
  const results = { pages, keys: keyCount, load: loadavg()[0], places: {} };
  for (const [name, index] of [['page 1', 0], ['page 150', 149], ['last page', -1]]) {
    results.places[name] = await typeAt(app, index);
  }
  results.scrolling = await scrollThrough(app);
  console.log(`Document: ${pages} pages; ${keyCount} keys per place; load average ${results.load.toFixed(2)}`);
  console.log('place        p50 ms  p95 ms  max ms  longest frame ms  longest slice ms  input handled p95 ms');
  for (const [name, r] of Object.entries(results.places)) {
    console.log(`${name.padEnd(12)} ${String(r.p50).padStart(6)}  ${String(r.p95).padStart(6)}  ${String(r.max).padStart(6)}  ${String(r.longestFrame).padStart(16)}  ${String(r.longestSlice).padStart(16)}  ${String(r.handledP95).padStart(20)}`
      + (r.p95 <= TARGET_P95_MS ? '' : `  (over the ${TARGET_P95_MS} ms target)`));
  }
  const s = results.scrolling;
  console.log(`Scrolling through ${s.totalPages} pages in ${s.steps} steps: at most ${s.maxHydrated} pages hydrated (mean ${s.meanHydrated.toFixed(1)})`);
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
