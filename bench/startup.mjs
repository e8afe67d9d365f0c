// Start-up benchmark: how long Orlix Write takes from process start to an
// editor ready for typing, and how much memory it then holds, next to a
// minimal WebKitGTK program (bench/reference-view.c) measured the same way in
// the same run. Prints medians and the app/reference ratios.
//
//   node bench/startup.mjs [--runs 7] [--settle-ms 1000] [--json out.json]
//
// Each run starts a fresh WebKitWebDriver with a fresh HOME and XDG folders on
// one shared Xvfb display, creates a session (the driver launches the program
// with --automation) and waits for the page's "orlix:editor-ready" performance
// mark. Start-up time = the mark's wall-clock time minus the moment just before
// the session request. Memory = the sum of VmRSS over the program's process and
// all its descendants (the WebKit web, network and other helper processes),
// read from /proc after a short settle; the sum of PSS is printed beside it,
// since RSS counts the shared WebKit libraries once per process. App and
// reference runs alternate so that a slow phase of the machine hits both alike.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readlinkSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  appBinary, descendants, makeProfileDir, removeProfileDir, startDisplay, startDriver, stopPid, WebDriver,
} from '../tests/e2e/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '..');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && process.argv[at + 1] !== undefined ? process.argv[at + 1] : fallback;
}

const runs = Number(option('runs', '7'));
const settleMs = Number(option('settle-ms', '1000'));
const jsonOut = option('json', '');
if (!Number.isInteger(runs) || runs < 1) throw new Error(`--runs must be a positive integer, got ${option('runs')}`);

// The reference program is one C file; building it costs about a second.
function buildReference() {
  const source = path.join(here, 'reference-view.c');
  const outDir = path.join(repoRoot, 'build-bench');
  const binary = path.join(outDir, 'reference-view');
  if (existsSync(binary) && statSync(binary).mtimeMs >= statSync(source).mtimeMs) return binary;
  mkdirSync(outDir, { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1', 'gtk+-3.0'], { encoding: 'utf8' })
    .trim().split(/\s+/);
  execFileSync('cc', ['-O2', '-o', binary, source, ...flags], { stdio: 'inherit' });
  return binary;
}

function rssKiB(pid) {
  try {
    const match = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// Proportional set size: shared pages split among the processes that map
// them, so the sum over a process tree does not count shared libraries twice.
function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function exe(pid) {
  try { return readlinkSync(`/proc/${pid}/exe`); } catch { return ''; }
}

// Resolves with the wall-clock time of the ready mark, waiting for it if needed.
const readyScript = `
  const done = arguments[arguments.length - 1];
  const read = () => {
    const mark = performance.getEntriesByName('orlix:editor-ready')[0];
    return mark ? performance.timeOrigin + mark.startTime : 0;
  };
  if (read()) { done(read()); return; }
  document.addEventListener('orlix:editor-ready', () => done(read()), { once: true });
  const poll = setInterval(() => { if (read()) { clearInterval(poll); done(read()); } }, 20);
`;

async function measureOnce(display, program) {
  const profile = makeProfileDir();
  const env = {
    ...process.env,
    LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8',
    HOME: path.join(profile, 'home'),
    XDG_CONFIG_HOME: path.join(profile, 'config'),
    XDG_DATA_HOME: path.join(profile, 'data'),
    XDG_CACHE_HOME: path.join(profile, 'cache'),
    DISPLAY: display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1',
  };
  delete env.WAYLAND_DISPLAY;
  const driver = await startDriver({ env });
  const session = new WebDriver(driver.base);
  try {
    const started = Date.now();
    await session.newSession({
      browserName: program.browserName,
      'webkitgtk:browserOptions': { binary: program.binary, args: ['--automation'] },
    });
    const readyAt = await session.executeAsyncScript(readyScript);
    if (!readyAt) throw new Error(`${program.label} never marked itself ready.`);
    await sleep(settleMs);
    const pid = descendants(driver.process.pid).find((p) => exe(p) === program.binary);
    if (!pid) throw new Error(`Could not find the ${program.label} process.`);
    const tree = [pid, ...descendants(pid)];
    const rss = tree.reduce((sum, p) => sum + rssKiB(p), 0);
    const pss = tree.reduce((sum, p) => sum + pssKiB(p), 0);
    return { startupMs: readyAt - started, rssMiB: rss / 1024, pssMiB: pss / 1024, processes: tree.length };
  } finally {
    const spawned = descendants(driver.process.pid);
    try { await session.deleteSession(); } catch { /* the program may have gone */ }
    for (const p of spawned) await stopPid(p, 1000);
    await driver.stop();
    removeProfileDir(profile);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main() {
  const app = { label: 'Orlix Write', binary: appBinary(), browserName: 'orlix-write' };
  if (!existsSync(app.binary)) throw new Error(`Build the app first (./run or scripts/build.sh): ${app.binary} is missing.`);
  const reference = { label: 'reference view', binary: buildReference(), browserName: 'orlix-reference-view' };
  const results = { app: [], reference: [] };
  const display = await startDisplay();
  try {
    // One unmeasured start of each warms the file cache for both alike.
    await measureOnce(display.display, app);
    await measureOnce(display.display, reference);
    for (let i = 0; i < runs; i += 1) {
      for (const [key, program] of [['app', app], ['reference', reference]]) {
        const sample = await measureOnce(display.display, program);
        results[key].push(sample);
        console.log(`run ${i + 1}/${runs} ${program.label.padEnd(14)} ${sample.startupMs.toFixed(0).padStart(6)} ms  `
          + `RSS ${sample.rssMiB.toFixed(1).padStart(6)} MiB  PSS ${sample.pssMiB.toFixed(1).padStart(6)} MiB `
          + `in ${sample.processes} processes`);
      }
    }
  } finally {
    await display.stop();
  }
  const summary = {};
  for (const key of ['app', 'reference']) {
    summary[key] = {
      startupMs: median(results[key].map((s) => s.startupMs)),
      rssMiB: median(results[key].map((s) => s.rssMiB)),
      pssMiB: median(results[key].map((s) => s.pssMiB)),
    };
  }
  const ratio = {
    startup: summary.app.startupMs / summary.reference.startupMs,
    rss: summary.app.rssMiB / summary.reference.rssMiB,
    pss: summary.app.pssMiB / summary.reference.pssMiB,
  };
  const row = (label, startup, rss, pss, unit) => console.log(
    `${label.padEnd(20)}${startup.padStart(9)}${unit[0]}${rss.padStart(11)}${unit[1]}${pss.padStart(11)}${unit[1]}`.trimEnd(),
  );
  console.log('');
  console.log(`median of ${runs} runs (memory read ${settleMs} ms after ready)`);
  console.log(`${''.padEnd(20)}${'start-up'.padStart(12)}${'RSS sum'.padStart(15)}${'PSS sum'.padStart(15)}`);
  const fixed = (value, digits) => value.toFixed(digits);
  row('Orlix Write', fixed(summary.app.startupMs, 0), fixed(summary.app.rssMiB, 1), fixed(summary.app.pssMiB, 1), [' ms', ' MiB']);
  row('reference view', fixed(summary.reference.startupMs, 0), fixed(summary.reference.rssMiB, 1),
    fixed(summary.reference.pssMiB, 1), [' ms', ' MiB']);
  row('ratio app/reference', fixed(ratio.startup, 2), fixed(ratio.rss, 2), fixed(ratio.pss, 2), [' x ', ' x  ']);
  const record = { date: new Date().toISOString(), runs, settleMs, summary, ratio, samples: results };
  const out = jsonOut || path.join(repoRoot, 'bench', 'results', `startup-${record.date.replace(/[:.]/g, '-')}.json`);
  mkdirSync(path.dirname(out), { recursive: true });
  writeFileSync(out, `${JSON.stringify(record, null, 2)}\n`);
  console.log(`results: ${out}`);
}

main().catch((err) => { console.error(err); process.exitCode = 1; });
