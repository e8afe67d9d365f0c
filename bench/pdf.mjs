// PDF export benchmark: how long Orlix Write takes to export a long document
// (about 300 A4 pages) and a 20-page essay to PDF, with the peak memory of
// all its processes, next to LibreOffice converting the same text written as
// HTML (`soffice --headless --convert-to pdf`) in the same run. Prints the
// times, the peaks and the app/LibreOffice ratios.
//
//   node bench/pdf.mjs [--runs 3] [--json out.json]
//
// The app's export is timed in the page from the print payload's building
// to the joined PDF's bytes (the save dialog and the file write are left
// out: the one waits for a person, the other is a single small write). The
// PDF's page count is checked with pdfinfo against the editor's pages.
// Memory: the sum of VmRSS over the app process and its descendants (the
// WebKit web processes of the main and the PDF windows), sampled every
// 25 ms while the export runs; for LibreOffice the same over soffice's tree.
// soffice is installed with apt (Debian's libreoffice-writer-nogui, else
// libreoffice-writer) when it is missing; only this benchmark uses it.

import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { commandLine, median, round } from './common.mjs';
import { descendants, startApp } from '../tests/e2e/harness.mjs';
import { installLiveReflowHelpers } from '../tests/e2e/live-reflow-helpers.mjs';

const args = commandLine();
const runs = Number(args.option('--runs', '3'));
const jsonOut = args.option('--json', '');
if (!Number.isInteger(runs) || runs < 1) throw new Error(`--runs must be a positive integer, got ${args.option('--runs')}`);

const DOCUMENTS = [
  { name: '300 pages', generate: { seed: 21, paragraphs: 1500, maxWords: 150, headings: 0.1 } },
  { name: '20-page essay', generate: { seed: 7, paragraphs: 100, maxWords: 150, headings: 0.1 } },
];

function hasProgram(name) {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

function ensureSoffice() {
  if (hasProgram('soffice')) return;
  console.log('soffice is missing: installing LibreOffice Writer with apt (for this benchmark only)');
  const apt = (list) => execFileSync('apt-get', ['install', '-y', '--no-install-recommends', ...list],
    { stdio: 'inherit', env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' } });
  try {
    apt(['libreoffice-writer-nogui']);
  } catch {
    apt(['libreoffice-writer']);
  }
  if (!hasProgram('soffice')) throw new Error('soffice is still missing after the install.');
}

function rssKiB(pid) {
  try {
    const match = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// Samples the summed RSS of pid's process tree until stop() and answers the peak in MiB.
function peakMemory(pid) {
  let peak = 0;
  const sample = () => {
    const total = [pid, ...descendants(pid)].reduce((sum, p) => sum + rssKiB(p), 0);
    peak = Math.max(peak, total);
  };
  sample();
  const timer = setInterval(sample, 25);
  return () => {
    clearInterval(timer);
    sample();
    return peak / 1024;
  };
}

function pdfPages(file) {
  const out = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)/m.exec(out)[1]);
}

// Lays the generated document out through the session and answers its HTML
// and page count.
async function loadDocument(app, options) {
  return app.run((generate) => {
    const l = window.__orlixLayout;
    l.resetDocument();
    const html = l.generate(generate);
    return { html, pages: window.__orlixLive.load(html) };
  }, options);
}

async function exportInApp(app) {
  return app.run(async () => {
    const editor = window.OrlixDocumentProfile.editor();
    const pdf = window.OrlixPdfExport;
    const bytesOf = window.OrlixOfficePlatform.base64Bytes;
    const started = performance.now();
    const payload = editor.area('print').buildDocumentPdfPayload();
    const built = performance.now();
    const result = await pdf.renderDocument(payload, {
      locale: 'en',
      render: async (part) => bytesOf(await window.__VELAR__.core.invoke('export_pdf_part', { payload: part })),
    });
    const done = performance.now();
    return {
      payloadMs: built - started, totalMs: done - started, pages: payload.pages.length,
      base64: window.OrlixOfficePlatform.bytesBase64(result.bytes),
    };
  });
}

function exportWithSoffice(html, folder) {
  const source = path.join(folder, 'document.html');
  writeFileSync(source, `<!doctype html><html><head><meta charset="utf-8"><title>Document</title></head><body>${html}</body></html>`);
  const profile = path.join(folder, 'lo-profile');
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const child = spawn('soffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--convert-to', 'pdf', '--outdir', folder, source],
      { stdio: 'ignore' });
    const stop = peakMemory(child.pid);
    child.on('error', reject);
    child.on('exit', (code) => {
      const ms = performance.now() - started;
      const peakMiB = stop();
      const output = path.join(folder, 'document.pdf');
      if (code !== 0 || !existsSync(output)) reject(new Error(`soffice ended with ${code} and no PDF`));
      else resolve({ ms, peakMiB, pages: pdfPages(output) });
    });
  });
}

async function main() {
  ensureSoffice();
  const folder = mkdtempSync(path.join(tmpdir(), 'orlix-pdf-bench-'));
  const app = await startApp();
  const results = [];
  try {
    await app.setScriptTimeout(600000);
    await installLiveReflowHelpers(app);
    // LibreOffice's first start creates its profile; not measured.
    await exportWithSoffice('<p>warm-up</p>', folder);
    for (const document of DOCUMENTS) {
      const loaded = await loadDocument(app, document.generate);
      const samples = { app: [], soffice: [] };
      for (let i = 0; i < runs; i += 1) {
        const stop = peakMemory(app.pid);
        const exported = await exportInApp(app);
        const peakMiB = stop();
        const file = path.join(folder, 'app.pdf');
        writeFileSync(file, Buffer.from(exported.base64, 'base64'));
        const pages = pdfPages(file);
        if (pages !== loaded.pages) throw new Error(`The app's PDF has ${pages} pages for ${loaded.pages} editor pages.`);
        samples.app.push({ ms: exported.totalMs, payloadMs: exported.payloadMs, peakMiB, pages });
        samples.soffice.push(await exportWithSoffice(loaded.html, folder));
        const a = samples.app[i];
        const s = samples.soffice[i];
        console.log(`${document.name} run ${i + 1}/${runs}: app ${round(a.ms)} ms (payload ${round(a.payloadMs)} ms), `
          + `${round(a.peakMiB)} MiB peak, ${a.pages} pages; soffice ${round(s.ms)} ms, ${round(s.peakMiB)} MiB peak, ${s.pages} pages`);
      }
      const appMs = median(samples.app.map((s) => s.ms));
      const lo = median(samples.soffice.map((s) => s.ms));
      const appMiB = median(samples.app.map((s) => s.peakMiB));
      const loMiB = median(samples.soffice.map((s) => s.peakMiB));
      const summary = {
        document: document.name, editorPages: loaded.pages,
        appMs: round(appMs), sofficeMs: round(lo), timeRatio: Math.round((appMs / lo) * 100) / 100,
        appPeakMiB: round(appMiB), sofficePeakMiB: round(loMiB), memoryRatio: Math.round((appMiB / loMiB) * 100) / 100,
        samples,
      };
      results.push(summary);
      console.log(`${document.name} (${loaded.pages} pages): app ${summary.appMs} ms vs soffice ${summary.sofficeMs} ms `
        + `= ${summary.timeRatio}×; peak memory ${summary.appPeakMiB} MiB vs ${summary.sofficePeakMiB} MiB = ${summary.memoryRatio}×`);
    }
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
  if (jsonOut) writeFileSync(jsonOut, `${JSON.stringify(results, null, 2)}\n`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
