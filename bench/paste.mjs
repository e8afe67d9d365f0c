// Paste benchmark in the shipped app (real web engine under Xvfb): the text
// of the long generated document (about 300 pages) is pasted into a 10-page
// document, once as plain text and once as HTML, through the editor's paste
// path (the same normalising, sanitizing and insertion a Ctrl+V takes). For
// each it reports the time until the layout is stable (the paste's step is
// in the history and no layout or balancing runs) and the keystroke latency
// right after (p50, p95 of typed keys), both also as ratios to opening the
// same long document.
//
//   node bench/paste.mjs [--keys 30] [--json out.json]
//
// The app must be built first (scripts/build.sh).
import { writeFileSync } from 'node:fs';
import { startApp } from '../tests/e2e/harness.mjs';
import { commandLine, loadLongDocument, percentile, round } from './common.mjs';

const { option } = commandLine();
const keyCount = Math.max(10, Number(option('--keys', 30)) || 30);
const jsonPath = option('--json', '');

// Runs in the page: the long document's text and HTML, then a 10-page
// document with the caret at the end of its fifth paragraph.
function prepare() {
  // The whole document, sleeping pages included.
  const html = window.OrlixDocumentProfile.session().syncIncrementalCanonicalModel();
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const text = Array.from(holder.children).map((block) => block.textContent).join('\n');
  window.__bench = { html, text };
  return { htmlLength: html.length, textLength: text.length };
}

function loadShort() {
  const l = window.__orlixLayout;
  window.__orlixLive.load(l.generate({ seed: 5, paragraphs: 50, maxWords: 150, headings: 0.1 }));
  const block = document.querySelectorAll('#pageStack .page-content > p')[4];
  block.closest('.page-content').focus();
  const range = document.createRange();
  range.selectNodeContents(block);
  range.collapse(false);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  return document.querySelectorAll('#pageStack > section.doc-page').length;
}

// Runs in the page: pastes through the editor's paste path and waits for a
// stable layout. Resolves with the milliseconds taken and the page count.
async function pasteAndSettle(kind) {
  const profile = window.OrlixDocumentProfile;
  const clipboard = profile.editor().area('clipboard');
  const pasteHtml = window.OrlixDocumentPasteHtml;
  const { html, text } = window.__bench;
  const started = performance.now();
  const normalized = kind === 'html'
    ? pasteHtml.normalizedDocumentPasteHtml(html, text, 'source')
    : pasteHtml.normalizedDocumentPasteHtml('', text, 'text');
  const inserted = clipboard.commitDocumentPaste(normalized);
  const engine = profile.layout();
  const quiet = () => !engine.isLocked() && !(profile.reflow() && profile.reflow().isRunning && profile.reflow().isRunning());
  let stableFrames = 0;
  while (stableFrames < 3) {
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
    stableFrames = quiet() ? stableFrames + 1 : 0;
  }
  return { inserted, ms: performance.now() - started, pages: document.querySelectorAll('#pageStack > section.doc-page').length };
}

function startKeys() {
  const record = { latencies: [] };
  const channel = new MessageChannel();
  let waiting = [];
  channel.port1.onmessage = () => {
    const now = performance.now();
    for (const stamp of waiting) record.latencies.push(now - stamp);
    waiting = [];
  };
  document.addEventListener('keydown', (event) => {
    const stamp = event.timeStamp;
    requestAnimationFrame(() => { waiting.push(stamp); channel.port2.postMessage(0); });
  }, true);
  window.__keys = record;
  return true;
}

async function typeAfter(app) {
  await app.run(() => { window.__keys.latencies = []; return true; });
  const box = await app.find('#pageStack .page-content');
  for (let i = 0; i < keyCount; i += 1) await app.keys('x');
  await app.waitFor((count) => window.__keys.latencies.length >= count, 10000, keyCount);
  const values = await app.run(() => window.__keys.latencies);
  return { p50: round(percentile(values, 50)), p95: round(percentile(values, 95)), box: Boolean(box) };
}

const app = await startApp();
try {
  app.setScriptTimeout(600000);
  const openStarted = Date.now();
  const longPages = await loadLongDocument(app);
  const openMs = Date.now() - openStarted;
  const sizes = await app.run(prepare);
  await app.run(startKeys);
  const results = { openMs, longPages, sizes, runs: {} };
  for (const kind of ['text', 'html']) {
    const shortPages = await app.run(loadShort);
    const pasted = await app.run(pasteAndSettle, kind);
    const keys = await typeAfter(app);
    results.runs[kind] = { shortPages, ...pasted, ms: round(pasted.ms), ratioToOpen: round(pasted.ms / openMs), keys };
    console.log(`${kind} (${kind === 'html' ? sizes.htmlLength : sizes.textLength} characters): ${shortPages} pages -> ${pasted.pages} pages, stable after ${round(pasted.ms)} ms `
      + `(${round(pasted.ms / openMs)} x opening the long document in ${openMs} ms); keys p50 ${keys.p50} ms, p95 ${keys.p95} ms`);
  }
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
