// Blocks measured together: the layout engine appends several blocks and
// measures them in one layout. These tests lay the same documents out with
// the engine as shipped and with one block per layout (maxRunBlocks: 1), in
// the real app, and require the very same pages: which pieces of which block
// stand in which column of which page, with the same continuation marks. The
// documents mix what ends a run early: keep-with-next chains (also longer than
// the 32-block cap), keep-lines-together, page-break-before, page breaks,
// unsplittable blocks taller than a page, relaxed widow rules, sections with
// two columns.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

// Runs in the page: lays `html` out with both engines on the given sections
// and returns what each made.
function layOutBothWays(sections, html) {
  const t = window.__orlixLayout;
  const model = t.useSections(sections);
  const stack = () => document.getElementById('pageStack');
  const collector = window.OrlixDocumentBlocks.createCollector({
    pages: () => Array.from(stack().querySelectorAll(':scope > section.doc-page')),
    contentBox: (page) => page.querySelector(':scope > .page-content'),
  });
  const NOT_FLOW = '[data-doc-generated],[data-anchor="page"],hr.page-break,hr.section-break';
  const targetsOf = (page) => {
    const content = page.querySelector(':scope > .page-content');
    const columns = Array.from(content.querySelectorAll(':scope > [data-doc-generated="unequal-column"]'));
    if (columns.length) return columns;
    return [content, ...content.querySelectorAll(':scope > [data-doc-generated="section-fragment"] > [data-doc-generated="section-fragment-column"]')];
  };
  const piece = (block) => `${block.getAttribute('data-doc-block-id')}`
    + `${block.getAttribute('data-orlix-flow-continuation-start') === '1' ? '<' : ''}`
    + `${block.getAttribute('data-orlix-flow-continuation-end') === '1' ? '>' : ''}`
    + `:${block.textContent.length}`;
  const pagesNow = () => t.pages().map((page) => ({
    section: page.dataset.sectionId,
    explicit: page.dataset.explicitPageStart === '1',
    targets: targetsOf(page).map((target) => Array.from(target.children).filter((child) => !child.matches(NOT_FLOW)).map(piece)),
  }));
  const layOut = (options) => {
    const engine = window.OrlixDocumentPagination.createLayoutEngine({ stack, getModel: () => model, collector, ...options });
    const template = document.createElement('template');
    template.innerHTML = html;
    const stats = engine.distributeBlocks(Array.from(template.content.childNodes), { adopt: true });
    return { stats, pages: pagesNow(), saved: collector.serializeCanonicalBlocks(collector.canonicalBlocks()) };
  };
  const oneByOne = layOut({ maxRunBlocks: 1 });
  const together = layOut({});
  return { oneByOne, together, toasts: t.toasts() };
}

const words = (count, seed = 0) => Array.from({ length: count }, (_, i) => `w${(i * 7 + seed) % 97}`).join(' ');
const para = (id, count, attributes = '') => `<p data-doc-block-id="${id}"${attributes}>${words(count, id.length)}</p>`;

function mixedDocument() {
  const parts = [];
  for (let i = 0; i < 14; i += 1) parts.push(para(`a${i}`, 40 + (i * 37) % 150));
  // keep-lines paragraphs among short ones
  for (let i = 0; i < 6; i += 1) {
    parts.push(para(`k${i}`, 120 + i * 30, ' data-keep-lines="1"'));
    parts.push(para(`s${i}`, 12));
  }
  // a chain longer than the cap, then a long paragraph
  for (let i = 0; i < 40; i += 1) parts.push(para(`c${i}`, 6, ' data-keep-with-next="1"'));
  parts.push(para('after-chain', 260));
  // headings kept with their paragraphs, page-break-before, a page break
  for (let i = 0; i < 8; i += 1) {
    parts.push(`<h2 data-doc-block-id="h${i}" data-keep-with-next="1">Heading ${i}</h2>`);
    parts.push(para(`b${i}`, 90 + (i * 53) % 200, i === 3 ? ' data-page-break-before="1"' : ''));
  }
  parts.push('<hr class="page-break" contenteditable="false" data-doc-block-id="pb1">');
  // an unsplittable list taller than a page, between paragraphs
  parts.push(para('before-list', 150));
  parts.push(`<ul data-doc-block-id="list">${Array.from({ length: 70 }, (_, i) => `<li>item ${i}</li>`).join('')}</ul>`);
  parts.push(para('after-list', 150));
  // widow rules off, Shift+Enter lines
  for (let i = 0; i < 6; i += 1) parts.push(para(`w${i}`, 110, ' data-widow-orphan="0"'));
  parts.push(`<p data-doc-block-id="poem">${Array.from({ length: 70 }, (_, i) => `line ${i}`).join('<br>')}</p>`);
  return parts.join('');
}

describe('blocks measured together', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  const generated = (options) => app.run((o) => window.__orlixLayout.generate(o), options);

  const CASES = [
    { name: 'generated text with headings, line breaks and page breaks', sections: [{ id: 's1' }], html: () => generated({ seed: 31, paragraphs: 160, maxWords: 180, headings: 0.2, format: true, breaks: 0.03, pageBreaks: 0.03 }) },
    { name: 'keep rules, a capped chain, page-break-before and a block taller than a page', sections: [{ id: 's1' }], html: async () => mixedDocument() },
    { name: 'two unequal columns with narrow margins', sections: [{ id: 's1', page: { columns: 2, columnGapMm: 8, columnDefinitions: [{ relWidth: 2 }, { relWidth: 1 }], margins: { top: 15, right: 15, bottom: 15, left: 15 } } }], html: () => generated({ seed: 8, paragraphs: 90, maxWords: 140, headings: 0.15, format: true }) },
  ];

  for (const { name, sections, html } of CASES) {
    it(`gives the pages of one block per layout: ${name}`, async () => {
      const source = await html();
      const result = await app.run(layOutBothWays, sections, source);
      assert.deepEqual(result.toasts, []);
      const { oneByOne, together } = result;
      assert.ok(oneByOne.stats && together.stats, 'both runs succeeded');
      assert.ok(together.pages.length > 4, `${together.pages.length} pages`);
      assert.ok(together.stats.splits > 0, 'some block was cut across pages');
      assert.deepEqual(together.pages, oneByOne.pages);
      assert.equal(together.stats.splits, oneByOne.stats.splits);
      assert.equal(together.saved, oneByOne.saved);
      assert.equal(together.saved, source, 'collecting the pages gives the input back');
      assert.ok(together.stats.measurements < oneByOne.stats.measurements * 0.75,
        `${together.stats.measurements} layouts against ${oneByOne.stats.measurements} one block at a time`);
    });
  }

  it('refuses a run length that is not a whole number of 1 or more', async () => {
    const messages = await app.run(() => [0, 1.5, '4', null].map((value) => {
      try {
        window.OrlixDocumentPagination.createLayoutEngine({
          stack: document.getElementById('pageStack'), getModel: () => window.OrlixDocumentProfile.getModel(), maxRunBlocks: value,
        });
        return 'accepted';
      } catch (error) {
        return error.message;
      }
    }));
    assert.deepEqual(messages, [0, 1.5, '"4"', 'null'].map((text) => `createLayoutEngine needs maxRunBlocks of 1 or more, got ${text}`));
  });
});
