// The layout engine in the real app: generated documents are distributed over
// pages and checked against the layout invariants — no page overflows, pages
// are filled, the saved document equals the input (split paragraphs join back,
// ids stay unique), and laying out again or changing the margins back and
// forth gives the same pages.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

function checkInvariants(facts, input, { strictFill, linesAllowed = 1 }) {
  assert.deepEqual(facts.overflow, [], 'no page content reaches below its content box');
  for (const gap of facts.gaps) {
    if (gap.endsWithBreak || gap.keep) continue;
    const allowed = strictFill ? gap.lineHeight : gap.lineHeight * linesAllowed;
    assert.ok(gap.room < allowed + 1,
      `page ${gap.page} leaves ${gap.room.toFixed(1)} px while the next line (${gap.tag}, ${gap.lineHeight.toFixed(1)} px) needs less`);
  }
}

describe('pagination in the real engine', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  const run = (fn, ...args) => app.run(fn, ...args);

  const CASES = [
    { name: 'plain paragraphs without widow rules', options: { seed: 7, paragraphs: 60, maxWords: 160, widowOrphan: '0' }, strict: true },
    { name: 'paragraphs with Shift+Enter line breaks', options: { seed: 11, paragraphs: 40, maxWords: 200, breaks: 0.15, widowOrphan: '0' }, strict: true },
    { name: 'formatted text, headings kept with the next paragraph and widow rules', options: { seed: 3, paragraphs: 70, maxWords: 140, headings: 0.2, format: true }, strict: false },
    { name: 'page breaks', options: { seed: 5, paragraphs: 30, maxWords: 90, pageBreaks: 0.2, widowOrphan: '0' }, strict: true },
  ];

  for (const { name, options, strict } of CASES) {
    it(`keeps the invariants for ${name}`, async () => {
      const result = await run((opts) => {
        const t = window.__orlixLayout;
        t.resetDocument();
        const html = t.generate(opts);
        const first = t.layout(html);
        const facts = t.measure();
        const saved = t.saved();
        // Reopen: lay out the saved document again.
        t.layout(saved);
        const reopened = t.measure();
        // Margins there and back.
        t.setPage({ margins: { top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 } });
        t.layout(t.saved());
        const narrow = t.measure();
        t.setPage({ margins: { top: 25.4, right: 25.4, bottom: 25.4, left: 25.4 } });
        t.layout(t.saved());
        const back = t.measure();
        return { html, saved, inputText: t.textOf(html), first, facts, reopened, narrow, back, toasts: t.toasts() };
      }, options);
      assert.deepEqual(result.toasts, []);
      assert.ok(result.first.stats, 'the layout run succeeded');
      assert.ok(result.facts.pages > 3, `a multi-page document (${result.facts.pages} pages)`);
      assert.ok(result.first.stats.splits > 0, 'some paragraph was split across pages');
      checkInvariants(result.facts, result.html, { strictFill: strict, linesAllowed: 3 });
      assert.equal(result.facts.pageText, result.inputText, 'the pages hold exactly the input text');
      assert.equal(result.saved, result.html, 'collecting the pages gives the input document back');
      assert.equal(result.reopened.pages, result.facts.pages);
      assert.deepEqual(result.reopened.tops, result.facts.tops, 'the same block starts each page after reopening');
      assert.ok(result.narrow.pages < result.facts.pages, 'narrow margins need fewer pages');
      checkInvariants(result.narrow, result.html, { strictFill: strict, linesAllowed: 3 });
      assert.deepEqual(result.back.tops, result.facts.tops, 'margins changed back give the same pages');
    });
  }

  it('keeps the invariants for a 300-page document and lays it out the same after reopening', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const html = t.generate({ seed: 9, paragraphs: 1350, maxWords: 160, headings: 0.1, format: true, breaks: 0.01 });
      const first = t.layout(html);
      const facts = t.measure();
      const saved = t.saved();
      t.layout(saved);
      const reopened = t.measure();
      return {
        ok: first.stats !== false, facts, reopenedTops: reopened.tops, reopenedPages: reopened.pages,
        textSame: facts.pageText === t.textOf(html), savedSame: saved === html, toasts: t.toasts(),
      };
    });
    assert.ok(result.ok);
    assert.ok(result.facts.pages >= 280, `${result.facts.pages} pages`);
    assert.deepEqual(result.toasts, []);
    checkInvariants(result.facts, null, { strictFill: false, linesAllowed: 3 });
    assert.equal(result.textSame, true, 'the pages hold exactly the input text');
    assert.equal(result.savedSame, true, 'collecting the pages gives the input document back');
    assert.equal(result.reopenedPages, result.facts.pages);
    assert.deepEqual(result.reopenedTops, result.facts.tops);
  });

  it('splits a paragraph of Shift+Enter lines only at line starts and joins it exactly', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const lines = Array.from({ length: 140 }, (_, i) => `line ${i + 1} of the poem`);
      const html = `<p data-doc-block-id="poem" data-widow-orphan="0">${lines.join('<br>')}</p>`;
      t.layout(html);
      const fragments = Array.from(document.querySelectorAll('#pageStack [data-doc-block-id="poem"]'));
      return {
        html,
        saved: t.saved(),
        pieces: fragments.map((f) => f.innerHTML),
        overflow: t.measure().overflow,
      };
    });
    assert.ok(result.pieces.length >= 3, `the poem spans ${result.pieces.length} pages`);
    for (const piece of result.pieces.slice(1)) assert.match(piece, /^line \d+ of the poem/, 'each piece starts at a line start');
    for (const piece of result.pieces.slice(0, -1)) assert.match(piece, /poem<br>$/, 'each head ends with its line break');
    assert.equal(result.pieces.join(''), result.html.replace(/^<p[^>]*>|<\/p>$/g, ''));
    assert.equal(result.saved, result.html);
    assert.deepEqual(result.overflow, []);
  });

  it('keeps widows and orphans: no single line at a page end or start', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout(t.generate({ seed: 21, paragraphs: 60, maxWords: 260 }));
      const split = Array.from(document.querySelectorAll('#pageStack [data-orlix-flow-continuation-end="1"]'));
      const lines = (element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        const tops = new Set(Array.from(range.getClientRects()).filter((r) => r.height > 0.5).map((r) => Math.round(r.top)));
        return tops.size;
      };
      return split.map((head) => {
        const tail = head.closest('.doc-page').nextElementSibling.querySelector(`[data-doc-block-id="${head.getAttribute('data-doc-block-id')}"]`);
        return { head: lines(head), tail: lines(tail) };
      });
    });
    assert.ok(result.length > 3, `${result.length} paragraphs were split`);
    for (const { head, tail } of result) {
      assert.ok(head >= 2 && tail >= 2, `split ${head}/${tail} lines`);
    }
  });

  it('moves a heading kept with the next paragraph and starts page-break-before blocks on a new page', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const filler = t.generate({ seed: 2, paragraphs: 9, maxWords: 60, widowOrphan: '0' });
      const html = `<p data-doc-block-id="first" data-page-break-before="1">Opening</p>${filler}`
        + '<h2 data-doc-block-id="head" data-keep-with-next="1">Kept heading</h2>'
        + `<p data-doc-block-id="body" data-keep-lines="1">${'body text '.repeat(60)}</p>`
        + '<p data-doc-block-id="pbb" data-page-break-before="1">New page please</p>';
      t.layout(html);
      const pageOf = (id) => document.querySelector(`#pageStack [data-doc-block-id="${id}"]`).closest('.doc-page').dataset.page;
      return { first: pageOf('first'), head: pageOf('head'), body: pageOf('body'), pbb: pageOf('pbb'), pages: t.pages().length, overflow: t.measure().overflow };
    });
    assert.equal(result.first, '1', 'no empty first page before a page-break-before block');
    assert.equal(result.head, result.body, 'heading and its paragraph stay together');
    assert.equal(Number(result.pbb), Number(result.body) + 1);
    assert.deepEqual(result.overflow, []);
  });

  it('keeps a trailing page made by a final page break and drops other empty pages', async () => {
    const pages = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout('<p data-doc-block-id="a">One</p><hr class="page-break" data-doc-block-id="br1" contenteditable="false">');
      const withBreak = t.pages().length;
      t.layout('<p data-doc-block-id="a">One</p><p data-doc-block-id="b"><br></p>');
      return [withBreak, t.pages().length];
    });
    assert.deepEqual(pages, [2, 1]);
  });

  it('clamps a far page anchor so a huge index cannot hang the editor', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const started = performance.now();
      t.layout('<p data-doc-block-id="a">Text</p>'
        + '<div class="doc-shape" data-anchor="page" data-anchor-page-index="1000000" data-doc-block-id="s1" style="position:absolute;width:20px;height:20px"></div>'
        + '<div class="doc-shape" data-anchor="page" data-anchor-page-index="3" data-doc-block-id="s2" style="position:absolute;width:20px;height:20px"></div>');
      const shapes = Array.from(document.querySelectorAll('#pageStack .doc-shape')).map((s) => ({
        page: s.closest('.doc-page').dataset.page, index: s.getAttribute('data-anchor-page-index'),
      }));
      return { pages: t.pages().length, shapes, limit: window.OrlixDocumentPagination.MAX_ANCHOR_PAGES_PAST_TEXT, saved: t.saved() };
    });
    assert.equal(result.pages, 1 + result.limit);
    assert.deepEqual(result.shapes.sort((a, b) => Number(a.page) - Number(b.page)), [
      { page: '4', index: '3' },
      { page: String(1 + result.limit), index: String(result.limit) },
    ]);
    assert.match(result.saved, /data-doc-block-id="a">Text<\/p>/);
  });

  it('keeps a usable body when margins leave no room', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.setPage({ margins: { top: 200, right: 150, bottom: 200, left: 150 } });
      t.layout(t.generate({ seed: 4, paragraphs: 4, maxWords: 30 }));
      const content = document.querySelector('#pageStack .page-content').getBoundingClientRect();
      return { pages: t.pages().length, width: content.width, height: content.height, overflow: t.measure().overflow };
    });
    assert.ok(result.width > 30 && result.height > 30, `body ${result.width}×${result.height} px`);
    assert.ok(result.pages < 200, `${result.pages} pages`);
  });

  it('rolls back and says so when a run fails', async () => {
    const result = await run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout('<p data-doc-block-id="keep">Previous view</p>');
      const engine = t.engine();
      const runtime = engine.runtime;
      const original = runtime.setUpFlowTargets;
      runtime.setUpFlowTargets = () => { throw new Error('boom'); };
      let outcome;
      try { outcome = engine.layoutHtml('<p>Other</p>'); } finally { runtime.setUpFlowTargets = original; }
      return { outcome, text: document.getElementById('pageStack').textContent, toasts: t.toasts(), failure: engine.lastError() };
    });
    assert.equal(result.outcome, false);
    assert.equal(result.text, 'Previous view');
    assert.deepEqual(result.toasts, ['Layout change could not be completed. The previous document view was restored.']);
    assert.equal(result.failure, 'boom');
  });
});
