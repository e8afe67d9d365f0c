// Layout benchmark: full distribution of generated documents of about 50,
// 150 and 300 pages in the shipped app (real web engine under Xvfb). Reports
// per size the median time of a full layout, the pages made, the split
// paragraphs, the layout passes (overflow measurements) per block and per
// split paragraph, and how the time grows with the page count.
//
//   node bench/layout.mjs [--runs 3] [--json out.json]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder). The machine's load average is printed beside the
// figures: layout time is CPU time of the web process, so other work on the
// machine shows up in it.
import { readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp, descendants } from '../tests/e2e/harness.mjs';
import { installLayoutHelpers } from '../tests/e2e/layout-helpers.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && args[at + 1] ? args[at + 1] : fallback;
};
const runs = Math.max(1, Number(option('--runs', 3)) || 3);
const jsonPath = option('--json', '');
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

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const app = await startApp();
const results = [];
try {
  await installLayoutHelpers(app);
  // One unmeasured run warms fonts and caches.
  await app.run(() => {
    const t = window.__orlixLayout;
    t.resetDocument();
    t.layout(t.generate({ seed: 99, paragraphs: 60, maxWords: 160 }));
  });
  for (const size of SIZES) {
    const samples = [];
    for (let run = 0; run < runs; run += 1) {
      const html = await app.run((paragraphs) => {
        window.__orlixLayout.resetDocument();
        window.__benchHtml = window.__orlixLayout.generate({ seed: 9, paragraphs, maxWords: 160, headings: 0.1, format: true, breaks: 0.01 });
        return window.__benchHtml.length;
      }, size.paragraphs);
      const cpuBefore = cpuMs(app.pid);
      const sample = await app.run(() => {
        const { stats, ms } = window.__orlixLayout.layout(window.__benchHtml);
        return { ms, ...stats };
      });
      samples.push({ ...sample, cpuMs: cpuMs(app.pid) - cpuBefore, htmlLength: html, load: loadavg()[0] });
    }
    const ms = median(samples.map((s) => s.ms));
    const cpu = median(samples.map((s) => s.cpuMs));
    const last = samples[samples.length - 1];
    results.push({
      target: size.target,
      pages: last.pages,
      blocks: last.blocks,
      splits: last.splits,
      medianMs: Math.round(ms),
      medianCpuMs: Math.round(cpu),
      msPerPage: Math.round((ms / last.pages) * 100) / 100,
      passesPerBlock: Math.round((last.measurements / last.blocks) * 100) / 100,
      passesPerSplit: Math.round(((last.measurements - last.placements) / Math.max(1, last.splits)) * 100) / 100,
      samples,
    });
  }
} finally {
  await app.close();
}

console.log('pages  blocks  splits  median ms  cpu ms  ms/page  passes/block  extra passes/split  load');
for (const r of results) {
  console.log(`${String(r.pages).padStart(5)}  ${String(r.blocks).padStart(6)}  ${String(r.splits).padStart(6)}  ${String(r.medianMs).padStart(9)}  ${String(r.medianCpuMs).padStart(6)}  ${String(r.msPerPage).padStart(7)}  ${String(r.passesPerBlock).padStart(12)}  ${String(r.passesPerSplit).padStart(18)}  ${r.samples[0].load.toFixed(1)}`);
}
const first = results[0];
const lastSize = results[results.length - 1];
const growth = (lastSize.medianMs / first.medianMs) / (lastSize.pages / first.pages);
console.log(`growth: time ×${(lastSize.medianMs / first.medianMs).toFixed(2)} for pages ×${(lastSize.pages / first.pages).toFixed(2)} (1.00 per page = linear; this run ${growth.toFixed(2)})`);
console.log(`${lastSize.pages}-page document: ${lastSize.medianMs} ms wall, ${lastSize.medianCpuMs} ms CPU (target ${TARGET_MS} ms) — wall time ${lastSize.medianMs <= TARGET_MS ? 'within' : 'over'} target`);
if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify({ runs, results }, null, 2)}\n`);
