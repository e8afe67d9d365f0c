// Citation benchmark: in the shipped app (real web engine under Xvfb), the
// long document of the editing benchmarks with 500 sources, 500 citations
// spread over its paragraphs and a 500-entry bibliography at its end (page
// virtualization on, most pages asleep). It switches the citation style
// round all five styles and reports, per switch, the time of the re-render
// itself (every label and bibliography entry, sleeping pages changed in
// their saved markup) and the time until the change has been painted and the
// pages balanced; each switch is checked on the whole document's markup.
// Then it types at the end of page 150 and reports keystroke-to-next-paint
// p50 and p95 with their ratio to a bare content-editable box typed into in
// the same run, as the typing benchmark does.
//
//   node bench/citations.mjs [--keys 40] [--json out.json]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR).
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { installLiveReflowHelpers } from '../tests/e2e/live-reflow-helpers.mjs';
import { commandLine, round } from './common.mjs';
import { typeInReference, typeKeys } from './typing-probe.mjs';

const { option } = commandLine();
const keyCount = Math.max(10, Number(option('--keys', 40)) || 40);
const jsonPath = option('--json', '');
const SOURCES = 500;
const TARGET_SWITCH_MS = 1000;
const ROUND = ['ieee', 'harvard', 'vancouver', 'chicago-author-date', 'apa7'];

// Runs in the page: the generated document with a citation after every
// third paragraph (500 in all, each source cited once), a bibliography block
// at the end, and 500 sources in the model; rendered in APA first.
function loadCitedDocument(sourceCount) {
  const l = window.__orlixLayout;
  l.resetDocument();
  const html = l.generate({ seed: 21, paragraphs: 1300, maxWords: 150, headings: 0.1 });
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const paragraphs = Array.from(holder.children).filter((element) => element.matches('p'));
  const sources = [];
  for (let i = 0; i < sourceCount; i += 1) {
    sources.push({
      id: `bench-${i}`, type: i % 3 ? 'article' : 'book', author: `Author${i}, Ana; Second${i}, Ivo`, year: String(1950 + (i % 70)),
      title: `Study number ${i} of rivers and coasts`, publisher: i % 3 ? 'Journal of Benchmarks' : 'Bench Press',
      volume: String(i % 40), issue: String(i % 7), pages: `${i}-${i + 9}`, doi: `10.5555/bench.${i}`,
    });
  }
  const step = Math.max(1, Math.floor(paragraphs.length / sourceCount));
  for (let i = 0; i < sourceCount; i += 1) {
    const paragraph = paragraphs[Math.min(paragraphs.length - 1, i * step)];
    const mark = document.createElement('span');
    mark.className = 'doc-citation';
    mark.setAttribute('contenteditable', 'false');
    mark.setAttribute('data-source-id', `bench-${i}`);
    mark.setAttribute('data-citation-locator', String(i % 9 ? '' : i));
    mark.textContent = '(?)';
    paragraph.append(' ', mark);
  }
  const bibliography = document.createElement('div');
  bibliography.className = 'doc-bibliography';
  bibliography.setAttribute('data-doc-block-id', 'bench-bibliography');
  bibliography.setAttribute('data-citation-style', 'apa7');
  const list = document.createElement('ol');
  list.className = 'doc-bibliography-list doc-bibliography-unnumbered';
  for (let i = 0; i < sourceCount; i += 1) {
    const item = document.createElement('li');
    item.setAttribute('data-source-id', `bench-${i}`);
    item.textContent = '?';
    list.appendChild(item);
  }
  const heading = document.createElement('h2');
  heading.textContent = 'Bibliography';
  bibliography.append(heading, list);
  holder.appendChild(bibliography);
  const session = window.OrlixDocumentProfile.session();
  const data = JSON.parse(JSON.stringify(session.getModel()));
  Object.assign(data, { html: holder.innerHTML, sources, references: { ...data.references, citationStyle: 'apa7' } });
  session.loadModel(data);
  return document.querySelectorAll('#pageStack > section.doc-page').length;
}

// Runs in the page: one switch of style, timed to the end of the re-render
// and to the second frame after it; then the whole document's markup is read
// back and every label and entry checked against the new style.
async function switchStyle(style) {
  const profile = window.OrlixDocumentProfile;
  const citations = profile.editor().area('citations');
  const refs = window.OrlixDocumentReferences;
  const frames = (count) => new Promise((resolve) => {
    const step = (left) => (left <= 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  });
  const start = performance.now();
  citations.applyCitationStyle(style);
  const rendered = performance.now() - start;
  await frames(2);
  const painted = performance.now() - start;
  profile.session().flushPendingHistory();
  const holder = document.createElement('div');
  holder.innerHTML = profile.getModel().html;
  const sources = new Map(profile.getModel().sources.map((source) => [source.id, source]));
  const marks = Array.from(holder.querySelectorAll('.doc-citation'));
  const order = refs.citationOrder(marks.map((mark) => mark.dataset.sourceId), [...sources.values()]);
  const number = new Map(order.map((source, index) => [source.id, index + 1]));
  const wrongLabels = marks.filter((mark) => mark.textContent
    !== refs.citationLabel(sources.get(mark.dataset.sourceId), style, number.get(mark.dataset.sourceId), mark.dataset.citationLocator)).length;
  const items = Array.from(holder.querySelectorAll('.doc-bibliography li'));
  const expected = refs.bibliographyEntries([...sources.values()], marks.map((mark) => mark.dataset.sourceId), style, document.documentElement.lang);
  const wrongEntries = items.length === expected.length ? items.filter((item, index) => item.textContent !== expected[index].text).length : -1;
  const runtime = profile.layout().runtime.state();
  return {
    style, rendered, painted, labels: marks.length, wrongLabels, entries: items.length, wrongEntries,
    pages: runtime.totalPages, hydrated: runtime.hydratedPages,
  };
}

async function typeAtPage(app, index) {
  await app.run(async (pageIndex) => {
    const t = window.__orlixLive;
    const page = t.pages()[pageIndex];
    page.scrollIntoView({ block: 'center' });
    await t.frames(4);
    document.querySelectorAll('[data-bench-target]').forEach((element) => element.removeAttribute('data-bench-target'));
    const blocks = Array.from(t.box(page).children).filter((element) => element.matches('p'));
    blocks[Math.max(0, blocks.length - 1)].setAttribute('data-bench-target', '1');
    t.placeCaret('[data-bench-target="1"]', 'end');
    await t.frames(2);
    return true;
  }, index);
  return typeKeys(app, keyCount);
}

const app = await startApp();
try {
  await installLiveReflowHelpers(app);
  const pages = await app.run(loadCitedDocument, SOURCES);
  await app.run(() => new Promise((resolve) => setTimeout(() => resolve(true), 2000)));
  const results = { pages, sources: SOURCES, load: loadavg()[0], switches: [] };
  for (const style of ROUND) {
    results.switches.push(await app.run(switchStyle, style));
    await app.run(() => new Promise((resolve) => setTimeout(() => resolve(true), 500)));
  }
  const reference = [await typeInReference(app, keyCount)];
  results.typing = await typeAtPage(app, 149);
  reference.push(await typeInReference(app, keyCount));
  const mean = (key) => round(reference.reduce((sum, r) => sum + r[key], 0) / reference.length);
  results.reference = { runs: reference, p50: mean('p50'), p95: mean('p95') };
  console.log(`Document: ${pages} pages, ${SOURCES} sources, ${SOURCES} citations, a ${SOURCES}-entry bibliography; load average ${results.load.toFixed(2)}`);
  console.log('to style              re-render ms  painted ms  labels (wrong)  entries (wrong)  pages hydrated');
  for (const s of results.switches) {
    console.log(`${s.style.padEnd(20)}  ${String(round(s.rendered)).padStart(12)}  ${String(round(s.painted)).padStart(10)}  ${`${s.labels} (${s.wrongLabels})`.padStart(14)}  ${`${s.entries} (${s.wrongEntries})`.padStart(15)}  ${String(s.hydrated).padStart(14)}`
      + (s.painted <= TARGET_SWITCH_MS ? '' : `  (over the ${TARGET_SWITCH_MS} ms target)`));
  }
  const t = results.typing;
  const ref = results.reference;
  console.log(`Typing at the end of page 150 (${keyCount} keys): p50 ${t.p50} ms, p95 ${t.p95} ms, longest frame ${t.longestFrame} ms`
    + ` — x${(t.p50 / ref.p50).toFixed(2)} and x${(t.p95 / ref.p95).toFixed(2)} the reference box (p50 ${ref.p50} ms, p95 ${ref.p95} ms)`);
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
