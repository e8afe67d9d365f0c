// Citations and the bibliography in the real app, on a real project file:
// References ▸ Insert citation finds a source by typing and cites it with a
// locator at the caret, References ▸ Bibliography lists the cited sources,
// the source manager's style setting re-renders every label and the
// bibliography, and all of it survives a save and a reopen from disk.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key, startApp } from './harness.mjs';
import { installLiveReflowHelpers } from './live-reflow-helpers.mjs';
import { installPageHelpers, saveAndReopen, startWithDocument } from './editing-helpers.mjs';

const BODY = '<p data-doc-block-id="a">Rivers shape the coast. Towns follow them.</p><p data-doc-block-id="b">Closing words.</p>';
const SOURCES = [
  { id: 'src-h', type: 'article', author: 'Horvat, Ana; Kovač, Ivo', year: '2021', title: 'Rivers of Dalmatia', publisher: 'Geography Review', volume: '12', issue: '3', pages: '45-67' },
  { id: 'src-f', type: 'report', author: '{Food and Agriculture Organization of the United Nations}', year: '2020', title: 'Coastal towns' },
];

// What the pages show: the citation labels in order and the bibliography.
function shown() {
  const labels = [...document.querySelectorAll('#pageStack .doc-citation')].map((mark) => [mark.dataset.sourceId, mark.dataset.citationLocator, mark.textContent]);
  const block = document.querySelector('#pageStack .doc-bibliography');
  return {
    labels,
    bibliography: block ? {
      style: block.dataset.citationStyle,
      heading: block.querySelector('h2').textContent,
      unnumbered: block.querySelector('ol').classList.contains('doc-bibliography-unnumbered'),
      items: [...block.querySelectorAll('li')].map((li) => [li.dataset.sourceId, li.textContent]),
    } : null,
    style: window.OrlixDocumentProfile.getModel().references.citationStyle,
  };
}

const lastStep = () => {
  const session = window.OrlixDocumentProfile.session();
  session.flushPendingHistory();
  return session.history.list().at(-1).label;
};

describe('citations and the bibliography', () => {
  let app;
  let folder;
  let file;
  before(async () => {
    folder = mkdtempSync(path.join(os.tmpdir(), 'orlix-cite-'));
    file = path.join(folder, 'essay.owrite');
    app = await startWithDocument(file, BODY, { sources: SOURCES });
    await installPageHelpers(app);
  });
  after(async () => {
    if (app) await app.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  async function cite(blockId, offset, query, locator) {
    await app.run((id, at) => window.__edit.caretAt(id, at), blockId, offset);
    await app.click('#ribbonTabReferences');
    await app.click('#referencesInsertCitationButton');
    const status = await app.waitFor(() => document.querySelector('#citationPicker .citation-picker-status')?.textContent || null);
    assert.equal(status, 'Start typing to find a source.');
    await app.type('#citationPicker .citation-picker-search', query);
    await app.waitFor(() => document.querySelectorAll('#citationPicker .citation-picker-results li').length > 0);
    if (locator) await app.type('#citationPicker input[name="locator"]', locator);
    await app.type('#citationPicker .citation-picker-search', Key.Enter);
    await app.waitFor(() => !document.querySelector('#citationPicker'));
  }

  it('cites through the picker, lists the cited sources and switches the style everywhere', async () => {
    await cite('a', 23, 'horvat riv', '12');
    let now = await app.run(shown);
    assert.deepEqual(now.labels, [['src-h', '12', '(Horvat & Kovač, 2021, p. 12)']]);
    assert.equal(await app.run(lastStep), 'Citation inserted');
    assert.equal(await app.run(() => document.querySelector('#pageStack [data-doc-block-id="a"]').textContent),
      'Rivers shape the coast.(Horvat & Kovač, 2021, p. 12) Towns follow them.');

    // An organisation is one author: its whole name is cited.
    await cite('b', 14, 'coastal', '');
    now = await app.run(shown);
    assert.deepEqual(now.labels.map((label) => label[2]),
      ['(Horvat & Kovač, 2021, p. 12)', '(Food and Agriculture Organization of the United Nations, 2020)']);

    await app.run((id, at) => window.__edit.caretAt(id, at), 'b', 0);
    await app.click('#referencesBibliographyButton');
    now = await app.waitFor(() => {
      const found = window.document.querySelector('#pageStack .doc-bibliography');
      return found ? true : null;
    }).then(() => app.run(shown));
    assert.equal(await app.run(lastStep), 'Bibliography updated');
    assert.deepEqual(now.bibliography, {
      style: 'apa7', heading: 'Bibliography', unnumbered: true,
      items: [
        ['src-f', 'Food and Agriculture Organization of the United Nations (2020). Coastal towns.'],
        ['src-h', 'Horvat, Ana; Kovač, Ivo (2021). Rivers of Dalmatia. Geography Review, 12(3), 45-67.'],
      ],
    });

    // The source manager's Settings tab changes the style.
    await app.click('#referencesManageSourcesButton');
    await app.waitFor(() => document.querySelector('#sourcesDialog[open]'));
    await app.click('#sourcesDialog .sources-tab[data-tab="settings"]');
    await app.run(() => {
      const select = document.querySelector('#sourcesDialog .sources-style');
      select.value = 'ieee';
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    });
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('#sourcesDialog'));
    now = await app.run(shown);
    assert.equal(now.style, 'ieee');
    assert.deepEqual(now.labels.map((label) => label[2]), ['[1, p. 12]', '[2]']);
    assert.deepEqual(now.bibliography.items, [
      ['src-h', 'Horvat, Ana; Kovač, Ivo, \u201cRivers of Dalmatia,\u201d Geography Review, vol. 12, no. 3, pp. 45-67, 2021.'],
      ['src-f', 'Food and Agriculture Organization of the United Nations, \u201cCoastal towns,\u201d 2020.'],
    ]);
    assert.equal(now.bibliography.unnumbered, false);
    assert.equal(await app.run(lastStep), 'Citation style changed');

    // Undo brings the author-date style back, labels and list included.
    await app.keys(Key.Control, 'z');
    now = await app.run(shown);
    assert.equal(now.style, 'apa7');
    assert.deepEqual(now.labels.map((label) => label[2])[0], '(Horvat & Kovač, 2021, p. 12)');
    await app.keys(Key.Control, Key.Shift, 'z');
    const before = await app.run(shown);
    assert.equal(before.style, 'ieee');

    await saveAndReopen(app, file);
    await installPageHelpers(app);
    const after = await app.run(shown);
    assert.deepEqual(after, before);
    assert.deepEqual(await app.run(() => window.OrlixDocumentProfile.getModel().sources.map((source) => source.id)), ['src-h', 'src-f']);
  });

  it('adds a source in the manager and refuses one without a title', async () => {
    await app.click('#ribbonTabReferences');
    await app.click('#referencesManageSourcesButton');
    await app.waitFor(() => document.querySelector('#sourcesDialog[open]'));
    const rows = await app.run(() => [...document.querySelectorAll('#sourcesDialog .sources-list li strong')].map((row) => row.textContent));
    assert.deepEqual(rows, ['Coastal towns', 'Rivers of Dalmatia']);
    await app.click('#sourcesDialog [data-action="new"]');
    await app.click('#sourcesDialog [data-action="save"]');
    assert.equal(await app.run(() => document.querySelector('#sourcesDialog .sources-status').textContent), 'Enter a source title.');
    await app.type('#sourcesDialog input[name="title"]', 'Islands');
    await app.type('#sourcesDialog input[name="author"]', 'Novak, Petra');
    await app.type('#sourcesDialog input[name="year"]', '2019');
    const preview = await app.run(() => document.querySelector('#sourcesDialog .sources-preview-text').textContent);
    assert.equal(preview, 'Novak, Petra, \u201cIslands,\u201d 2019.');
    await app.click('#sourcesDialog [data-action="save"]');
    await app.waitFor(() => window.OrlixDocumentProfile.getModel().sources.length === 3);
    assert.equal(await app.run(lastStep), 'Source changed');
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('#sourcesDialog'));
    // Not cited, so the bibliography (which lists cited sources) stays as it was.
    assert.equal((await app.run(shown)).bibliography.items.length, 2);
  });

  it('imports the same CSL-JSON twice: the second time adds nothing and says so; exported sources import as they were', async () => {
    const items = [
      { id: 'z1', type: 'book', title: 'Karst landscapes', author: [{ family: 'Novak', given: 'Petra' }], issued: { 'date-parts': [[2018]] }, DOI: '10.9/karst' },
      { id: 'z2', type: 'webpage', title: 'Fisheries yearbook', author: [{ literal: 'Food and Agriculture Organization of the United Nations' }],
        issued: { 'date-parts': [[2022]] }, accessed: { 'date-parts': [[2024]] }, URL: 'https://example.org/fish' },
      { type: 'book' },
    ];
    const outcome = await app.run((list) => {
      const citations = window.OrlixDocumentProfile.editor().area('citations');
      const count = () => window.OrlixDocumentProfile.getModel().sources.length;
      const before = count();
      const first = citations.addCslSources(list);
      const middle = count();
      const second = citations.addCslSources(list);
      return { before, middle, after: count(), first: first.added.map((s) => [s.title, s.author, s.accessed]), second };
    }, items);
    assert.deepEqual(outcome.first, [
      ['Karst landscapes', 'Novak, Petra', ''],
      ['Fisheries yearbook', '{Food and Agriculture Organization of the United Nations}', '2024'],
    ]);
    assert.equal(outcome.middle, outcome.before + 2);
    assert.equal(outcome.after, outcome.middle);
    assert.deepEqual(outcome.second, { added: [], reason: 'These sources are already in the document.' });
    assert.equal(await app.run(lastStep), 'CSL-JSON sources imported');

    // The exported form read into an empty document gives the same sources.
    const round = await app.run(() => {
      const profile = window.OrlixDocumentProfile;
      const refs = window.OrlixDocumentReferences;
      const sources = profile.getModel().sources.map((source) => refs.normalizeSource(source));
      const exported = JSON.parse(`${JSON.stringify(refs.sourcesToCslJson(sources), null, 2)}\n`);
      window.__edit.load('<p data-doc-block-id="x">Empty.</p>', { sources: [] });
      const added = profile.editor().area('citations').addCslSources(exported).added;
      return JSON.parse(JSON.stringify({ sources, added }));
    });
    assert.deepEqual(round.added, round.sources);
  });
});

describe('a change of style in a 40-page document whose far pages sleep', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  // Runs in the page: every label and bibliography entry of the saved
  // document (sleeping pages read from their saved markup).
  function savedReferences() {
    const template = document.createElement('template');
    template.innerHTML = window.OrlixDocumentProfile.session().persistenceBarrier();
    return {
      labels: [...template.content.querySelectorAll('.doc-citation')].map((mark) => mark.textContent),
      entries: [...template.content.querySelectorAll('.doc-bibliography li')].map((li) => li.textContent),
      style: template.content.querySelector('.doc-bibliography').dataset.citationStyle,
    };
  }

  it('relabels every citation and the bibliography without waking the sleeping pages; one undo step', async () => {
    const setup = await app.run(async () => {
      const t = window.__orlixLive;
      const { paragraphs } = t.fullPageOfLines('w');
      const holder = document.createElement('div');
      holder.innerHTML = t.lines(paragraphs * 40, 'w');
      const lines = [...holder.children];
      const sources = [];
      lines.forEach((line, index) => {
        if (index % 25) return;
        const n = sources.length;
        sources.push({ id: `s${n}`, type: 'book', author: `Family${n}, Given; Other${n}, Name`, year: String(2000 + n), title: `Title ${n}` });
        line.insertAdjacentHTML('beforeend', ` <span class="doc-citation" contenteditable="false" data-source-id="s${n}" data-citation-locator="">(?)</span>`);
      });
      holder.insertAdjacentHTML('beforeend', '<div class="doc-bibliography" data-doc-block-id="bib" data-citation-style="apa7"><h2>Bibliography</h2>'
        + `<ol class="doc-bibliography-list doc-bibliography-unnumbered">${sources.map((s) => `<li data-source-id="${s.id}">?</li>`).join('')}</ol></div>`);
      const session = window.OrlixDocumentProfile.session();
      session.loadModel({ ...JSON.parse(JSON.stringify(session.getModel())), html: holder.innerHTML, sources });
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      runtime.configureVirtualization({ threshold: 20 });
      runtime.refresh();
      t.pages()[0].scrollIntoView({ block: 'start' });
      await t.frames(6);
      return { pages: t.pages().length, sources: sources.length };
    });
    assert.ok(setup.pages >= 40, `${setup.pages} pages`);
    const asleep = () => window.__orlixLive.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length;
    await app.waitFor(() => window.__orlixLive.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length > 20, 20000);
    await app.run(() => window.__orlixLive.caretAtPageEnd(0));

    for (const style of ['vancouver', 'chicago-author-date']) {
      const result = await app.run((chosen) => {
        window.OrlixDocumentProfile.editor().area('citations').applyCitationStyle(chosen);
        return window.__orlixLive.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length;
      }, style);
      assert.ok(result > 20, `changed asleep: ${result} pages still asleep`);
      const saved = await app.run(savedReferences);
      assert.equal(saved.style, style);
      assert.equal(saved.labels.length, setup.sources);
      const expected = style === 'vancouver'
        ? saved.labels.map((_, n) => `[${n + 1}]`)
        : saved.labels.map((_, n) => `(Family${n} and Other${n} ${2000 + n})`);
      assert.deepEqual(saved.labels, expected);
      assert.equal(saved.entries.length, setup.sources);
      assert.equal(saved.entries[0], style === 'vancouver' ? 'Family0, Given; Other0, Name. Title 0. 2000.' : 'Family0, Given; Other0, Name. 2000. Title 0.');
    }
    assert.ok(await app.run(asleep) > 0);
    await app.keys(Key.Control, 'z');
    const undone = await app.run(savedReferences);
    assert.equal(undone.style, 'vancouver');
    assert.equal(undone.labels.at(-1), `[${setup.sources}]`);
  });
});
