// Live reflow on pages laid out in columns, in the real app with real key
// events: on equal columns, typing at the foot of a column moves the overflow
// to the top of the next column, typing at the foot of the last column moves
// it to the first column of a new page, Backspace pulls it back and the
// emptied page goes, all without laying the whole document out again; pages
// with unequal columns still fall back to a full distribution and end with
// nothing clipped.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, Key } from './harness.mjs';
import { installLiveReflowHelpers, typeKeys, pressKey } from './live-reflow-helpers.mjs';

// Runs in the page: helpers for column documents, built on window.__orlixLive.
function columnHelpers() {
  const t = window.__orlixLive;
  const profile = window.OrlixDocumentProfile;
  const setup = window.OrlixDocumentPageSetup;
  const COLUMN = ':scope > [data-doc-generated="unequal-column"]';
  const columnsOf = (page) => Array.from(t.box(page).querySelectorAll(COLUMN));
  const paragraphs = (count) => Array.from({ length: count }, (_, i) => `<p data-doc-block-id="c-${i}">c${i} river garden with evidence</p>`).join('');

  // Loads markup into sections [{id, page}] as opening a document does.
  function loadSections(sections, html) {
    const session = profile.session();
    const data = JSON.parse(JSON.stringify(session.getModel()));
    data.sections = sections.map((section) => setup.cloneSection(section, section.id));
    setup.syncLegacySectionFields(data);
    data.html = html;
    session.loadModel(data);
    return t.pages().length;
  }

  // Loads `count` short paragraphs into one section with the given page setup.
  const load = (page, count) => loadSections([{ id: 's1', page }], paragraphs(count));

  // Paragraphs per column of a first page that the text overfills.
  function capacity(page) {
    load(page, 160);
    return columnsOf(t.pages()[0]).map((column) => column.children.length);
  }

  function state() {
    const facts = t.facts();
    const caret = t.caret();
    return {
      pages: facts.pages,
      overflow: facts.overflow,
      columns: t.pages().map((page) => columnsOf(page).map((column) => column.textContent)),
      caret,
      counters: profile.reflow().counters(),
      saved: savedText(),
    };
  }

  // The saved document's text, one line per paragraph, after the session's persistence barrier.
  function savedText() {
    const template = document.createElement('template');
    template.innerHTML = profile.session().persistenceBarrier();
    return Array.from(template.content.children).map((element) => element.textContent).join('\n');
  }

  function caretAtEndOf(id) {
    return t.placeCaret(`[data-doc-block-id="${id}"]`, 'end');
  }

  window.__orlixColumns = { load, loadSections, paragraphs, capacity, state, savedText, caretAtEndOf };
  return true;
}

describe('live reflow on column pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(columnHelpers);
  });
  after(async () => { if (app) await app.close(); });

  const settle = () => app.run(() => window.__orlixLive.frames(6));
  const EQUAL = { columns: 2, columnGapMm: 10 };
  const typed = ' and northern mountain rivers carry silt';

  it('moves the overflow of a full column to the top of the next column without a full distribution', async () => {
    const [first, second] = await app.run((page) => window.__orlixColumns.capacity(page), EQUAL);
    assert.ok(first > 4 && second > 4, `both columns take text: ${first}, ${second}`);
    // Column 1 full, column 2 half full.
    const count = first + Math.floor(second / 2);
    assert.equal(await app.run((page, n) => window.__orlixColumns.load(page, n), EQUAL, count), 1);
    const start = await app.run(() => window.__orlixColumns.state());
    assert.equal(start.columns[0].length, 2, 'the page is laid out in two columns');
    const lastOfFirst = `c-${first - 1}`;
    assert.match(start.columns[0][0], new RegExp(`c${first - 1} river garden with evidence$`), 'the last paragraph of column 1 is whole');
    await app.run((id) => window.__orlixColumns.caretAtEndOf(id), lastOfFirst);
    await typeKeys(app, typed);
    await settle();
    const grown = await app.run(() => window.__orlixColumns.state());
    assert.deepEqual(grown.overflow, [], 'no page overflows');
    assert.equal(grown.pages, 1, 'the text stayed on the page');
    // Column 2 starts with the rest of the edited paragraph, then what it held before.
    const [column1, column2] = grown.columns[0];
    const held = column2.indexOf(`c${first} river`);
    assert.ok(held > 0, `column 2 starts with moved text: ${column2.slice(0, 80)}`);
    const squeeze = (text) => text.replace(/\s+/g, ' ');
    assert.ok(squeeze(`${column1} ${column2.slice(0, held)}`).endsWith(squeeze(`c${first - 1} river garden with evidence${typed}`)),
      `the paragraph reads on from column 1 into column 2: ${column2.slice(0, held)}`);
    assert.match(column2.slice(0, held), /carry silt$/, 'the typed words reached column 2');
    assert.equal(grown.counters.fallbacks, start.counters.fallbacks, 'no full distribution was scheduled');
    assert.equal(grown.counters.fullDistributions, start.counters.fullDistributions, 'no full distribution ran');
    assert.ok(grown.caret.collapsed && grown.caret.before.endsWith('carry silt'), `caret after the typed text: ${JSON.stringify(grown.caret)}`);
    const expected = start.saved.split('\n');
    expected[first - 1] += typed;
    assert.equal(grown.saved, expected.join('\n'), 'the saved text holds exactly the typed words');

    await pressKey(app, Key.Backspace, typed.length);
    await settle();
    const back = await app.run(() => window.__orlixColumns.state());
    assert.deepEqual(back.overflow, []);
    assert.equal(back.saved, start.saved);
    assert.match(back.columns[0][0], new RegExp(`c${first - 1} river garden with evidence$`), 'the paragraph came back whole to column 1');
    assert.ok(back.caret.before.endsWith('with evidence'), `caret at the end of the paragraph: ${JSON.stringify(back.caret)}`);
    assert.equal(back.counters.fullDistributions, start.counters.fullDistributions);
  });

  it('moves the overflow of the last column to the next page and removes the emptied page on Backspace', async () => {
    const [first, second] = await app.run((page) => window.__orlixColumns.capacity(page), EQUAL);
    const count = first + second;
    assert.equal(await app.run((page, n) => window.__orlixColumns.load(page, n), EQUAL, count), 1, 'the columns are exactly full');
    const start = await app.run(() => window.__orlixColumns.state());
    await app.run((id) => window.__orlixColumns.caretAtEndOf(id), `c-${count - 1}`);
    await typeKeys(app, typed);
    await settle();
    const grown = await app.run(() => window.__orlixColumns.state());
    assert.equal(grown.pages, 2, 'a second page took the overflow');
    assert.deepEqual(grown.overflow, []);
    assert.equal(grown.columns[1].length, 2, 'the new page is laid out in two columns');
    assert.match(grown.columns[1][0], /carry silt/, 'the typed words reached the first column of page 2');
    assert.equal(grown.columns[1][1], '', 'the second column of page 2 stays empty');
    assert.equal(grown.caret.page, 2, 'the caret followed its line');
    assert.ok(grown.caret.before.endsWith('carry silt'), JSON.stringify(grown.caret));
    assert.equal(grown.counters.fallbacks, start.counters.fallbacks, 'no full distribution was scheduled');
    assert.equal(grown.counters.fullDistributions, start.counters.fullDistributions);
    const expected = start.saved.split('\n');
    expected[count - 1] += typed;
    assert.equal(grown.saved, expected.join('\n'));

    await pressKey(app, Key.Backspace, typed.length);
    await settle();
    const back = await app.run(() => window.__orlixColumns.state());
    assert.equal(back.pages, 1, 'the emptied page went');
    assert.deepEqual(back.overflow, []);
    assert.equal(back.saved, start.saved);
    assert.equal(back.caret.page, 1);
    assert.ok(back.caret.before.endsWith('with evidence'), JSON.stringify(back.caret));
    assert.equal(back.counters.fullDistributions, start.counters.fullDistributions);
  });

  it('keeps a following column section whole when a deletion in a one-column section ends', async () => {
    // Section 1 fills a page and a half; section 2 starts a page in two
    // columns and goes on to a page of its own, which no empty-page removal may take.
    const pages = await app.run(() => {
      const c = window.__orlixColumns;
      const html = `${window.__orlixLive.lines(70, 'one')}<hr class="section-break" contenteditable="false" data-section-id="s2" `
        + `data-section-break-type="nextPage" data-doc-block-id="m-s2">${c.paragraphs(90)}`;
      return c.loadSections([{ id: 's1' }, { id: 's2', page: { columns: 2 } }], html);
    });
    const start = await app.run(() => window.__orlixColumns.state());
    assert.ok(pages >= 4 && start.columns[pages - 1].length === 2 && start.columns[pages - 1][0] !== '', `the last page holds the columns: ${JSON.stringify(start.columns.map((list) => list.length))}`);
    await app.run(() => window.__orlixColumns.caretAtEndOf('one-3'));
    await typeKeys(app, 'xy');
    await pressKey(app, Key.Backspace, 2);
    await settle();
    const after = await app.run(() => window.__orlixColumns.state());
    assert.equal(after.pages, pages, 'no page went');
    assert.equal(after.saved, start.saved, 'the column section keeps its text');
    assert.deepEqual(after.columns[pages - 1], start.columns[pages - 1]);
  });

  it('keeps the full distribution for unequal columns, with nothing clipped', async () => {
    const UNEQUAL = { columns: 2, columnGapMm: 10, columnDefinitions: [{ relWidth: 2 }, { relWidth: 1 }] };
    const [first, second] = await app.run((page) => window.__orlixColumns.capacity(page), UNEQUAL);
    const count = first + second;
    assert.equal(await app.run((page, n) => window.__orlixColumns.load(page, n), UNEQUAL, count), 1);
    const start = await app.run(() => window.__orlixColumns.state());
    await app.run((id) => window.__orlixColumns.caretAtEndOf(id), `c-${count - 1}`);
    await typeKeys(app, typed);
    await app.waitFor((before) => window.OrlixDocumentProfile.reflow().counters().fullDistributions > before, 10000,
      start.counters.fullDistributions);
    await settle();
    const grown = await app.run(() => window.__orlixColumns.state());
    assert.ok(grown.counters.fallbacks > start.counters.fallbacks, 'the page was handed to a full distribution');
    assert.equal(grown.pages, 2);
    assert.deepEqual(grown.overflow, [], 'nothing stays clipped');
    assert.match(grown.columns[1][0], /carry silt/);
    const expected = start.saved.split('\n');
    expected[count - 1] += typed;
    assert.equal(grown.saved, expected.join('\n'));
  });
});
