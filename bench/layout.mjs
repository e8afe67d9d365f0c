// Layout benchmark: full distribution of generated documents of about 50,
// 150 and 300 pages in the shipped app (real web engine under Xvfb). Reports
// per size the median time of a full layout (wall and CPU), the pages made,
// the split paragraphs, the layout passes (forced layouts of the page: one per
// measurement after a change) per block and per split paragraph, and how the
// time grows with the page count.
//
// The reference, measured in the same run and alternating with the shipped
// engine, is the same engine measuring one block per layout (maxRunBlocks: 1),
// the way block-by-block placement works. Compare the ratio: the machine is
// shared, so absolute times move with its load.
//
//   node bench/layout.mjs [--runs 5] [--json out.json] [--no-reference]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder). The machine's load average is printed beside the
// figures: layout time is CPU time of the web process, so other work on the
// machine shows up in it.
import { readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp, descendants } from '../tests/e2e/harness.mjs';
import { installLayoutHelpers } from '../tests/e2e/layout-helpers.mjs';
import { commandLine, median } from './common.mjs';

const { option, flag } = commandLine();
const runs = Math.max(1, Number(option('--runs', 5)) || 5);
const jsonPath = option('--json', '');
const withReference = !flag('--no-reference');
// Paragraph counts that give about 50, 150 and 300 A4 pages with the generator's text.
const SIZES = [
  { target: 50, paragraphs: 225 },
  { target: 150, paragraphs: 675 },
  { target: 300, paragraphs: 1350 },
];
const TARGET_MS = 3000;

// CPU time (user + system, ms) used so far by the app and its helper
// processes (the web process does the layout). Unlike wall time it hardly
// depends on what else the machine is doing.
function cpuMs(pid) {
  let ticks = 0;
  for (const id of [pid, ...descendants(pid)]) {
    try {
      const text = readFileSync(`/proc/${id}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* ended */ }
  }
  return ticks * 10;
}


// Runs in the page: an engine like the shipped one (same collaborators and
// settle step) that measures one block per layout.
function createReference() {
  const profile = window.OrlixDocumentProfile;
  const stack = () => document.getElementById('pageStack');
  const collector = window.OrlixDocumentBlocks.createCollector({
    pages: () => Array.from(stack().querySelectorAll(':scope > section.doc-page')),
    contentBox: (page) => page.querySelector(':scope > .page-content'),
  });
  const engine = window.OrlixDocumentPagination.createLayoutEngine({
    stack, getModel: () => profile.getModel(), collector, maxRunBlocks: 1,
    onLayout: () => {
      const reflow = profile.reflow && profile.reflow();
      if (!reflow) return;
      reflow.settleRenderedPageOverflow();
      reflow.schedulePageVirtualization();
    },
  });
  window.__benchReference = (html) => {
    const started = performance.now();
    const stats = engine.layoutHtml(html);
    return { stats, ms: performance.now() - started };
  };
  return true;
}

const summary = (samples) => {
  const last = samples[samples.length - 1];
  const ms = median(samples.map((s) => s.ms));
  return {
    pages: last.pages,
    blocks: last.blocks,
    splits: last.splits,
    medianMs: Math.round(ms),
    medianCpuMs: Math.round(median(samples.map((s) => s.cpuMs))),
    bestMs: Math.round(Math.min(...samples.map((s) => s.ms))),
    bestCpuMs: Math.round(Math.min(...samples.map((s) => s.cpuMs))),
    msPerPage: Math.round((ms / last.pages) * 100) / 100,
    passesPerBlock: Math.round((last.measurements / last.blocks) * 100) / 100,
    passesPerSplit: Math.round(((last.measurements - last.placements) / Math.max(1, last.splits)) * 100) / 100,
    layoutPasses: last.measurements,
  };
};

const app = await startApp();
const results = [];
try {
  await installLayoutHelpers(app);
  if (withReference) await app.run(createReference);
  // One unmeasured run of each warms fonts and caches.
  await app.run((reference) => {
    const t = window.__orlixLayout;
    t.resetDocument();
    t.layout(t.generate({ seed: 99, paragraphs: 60, maxWords: 160 }));
    if (reference) window.__benchReference(t.generate({ seed: 98, paragraphs: 60, maxWords: 160 }));
  }, withReference);
  const engines = withReference ? ['shipped', 'reference'] : ['shipped'];
  for (const size of SIZES) {
    const samples = { shipped: [], reference: [] };
    for (let run = 0; run < runs; run += 1) {
      // Alternate the order so that a slow phase of the machine hits both.
      const order = run % 2 === 0 ? engines : [...engines].reverse();
      for (const engine of order) {
        const html = await app.run((paragraphs) => {
          window.__orlixLayout.resetDocument();
          window.__benchHtml = window.__orlixLayout.generate({ seed: 9, paragraphs, maxWords: 160, headings: 0.1, format: true, breaks: 0.01 });
          return window.__benchHtml.length;
        }, size.paragraphs);
        const cpuBefore = cpuMs(app.pid);
        const sample = await app.run((which) => {
          const { stats, ms } = which === 'reference' ? window.__benchReference(window.__benchHtml) : window.__orlixLayout.layout(window.__benchHtml);
          return { ms, ...stats };
        }, engine);
        samples[engine].push({ ...sample, cpuMs: cpuMs(app.pid) - cpuBefore, htmlLength: html, load: loadavg()[0] });
      }
    }
    // Each shipped run against the reference run next to it: a slow phase of
    // the machine mostly hits both sides of a pair.
    const pairs = withReference ? samples.shipped.map((s, i) => s.cpuMs / samples.reference[i].cpuMs) : [];
    results.push({
      target: size.target,
      ...summary(samples.shipped),
      reference: withReference ? summary(samples.reference) : null,
      pairedCpuRatio: withReference ? Math.round(median(pairs) * 100) / 100 : null,
      load: samples.shipped[0].load,
      samples,
    });
  }
} finally {
  await app.close();
}

const pad = (value, width) => String(value).padStart(width);
console.log('engine     pages  blocks  splits  median ms  cpu ms  best ms  best cpu  ms/page  passes/block  extra passes/split  layout passes  load');
for (const r of results) {
  const rows = [['shipped', r]];
  if (r.reference) rows.push(['reference', r.reference]);
  for (const [name, x] of rows) {
    console.log(`${name.padEnd(9)}  ${pad(x.pages, 5)}  ${pad(x.blocks, 6)}  ${pad(x.splits, 6)}  ${pad(x.medianMs, 9)}  ${pad(x.medianCpuMs, 6)}  ${pad(x.bestMs, 7)}  ${pad(x.bestCpuMs, 8)}  ${pad(x.msPerPage, 7)}  ${pad(x.passesPerBlock, 12)}  ${pad(x.passesPerSplit, 18)}  ${pad(x.layoutPasses, 13)}  ${r.load.toFixed(1)}`);
  }
  if (r.reference) {
    console.log(`           shipped/reference: CPU ×${r.pairedCpuRatio.toFixed(2)} (median of paired runs), best CPU ×${(r.bestCpuMs / r.reference.bestCpuMs).toFixed(2)}, layout passes ×${(r.layoutPasses / r.reference.layoutPasses).toFixed(2)}`);
  }
}
const first = results[0];
const lastSize = results[results.length - 1];
const growth = (lastSize.medianCpuMs / first.medianCpuMs) / (lastSize.pages / first.pages);
console.log(`growth: CPU time ×${(lastSize.medianCpuMs / first.medianCpuMs).toFixed(2)} for pages ×${(lastSize.pages / first.pages).toFixed(2)} (1.00 per page = linear; this run ${growth.toFixed(2)})`);
console.log(`${lastSize.pages}-page document: median ${lastSize.medianMs} ms wall, ${lastSize.medianCpuMs} ms CPU; best ${lastSize.bestMs} ms wall, ${lastSize.bestCpuMs} ms CPU (target ${TARGET_MS} ms) — median CPU time ${lastSize.medianCpuMs <= TARGET_MS ? 'within' : 'over'} target, median wall time ${lastSize.medianMs <= TARGET_MS ? 'within' : 'over'} target`);
if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify({ runs, results }, null, 2)}\n`);
