// Sections, columns and page decorations in the real app: odd/even section
// starts with blank pages, continuous sections, page numbers in their formats
// with restarts, first-page and odd/even headers, linked headers, page
// borders, gutter and mirrored margins, and equal and unequal columns with
// the column rule.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

// Runs in the page: lays out `html` with the given sections and reports each page.
function layoutSections(sections, html) {
  const t = window.__orlixLayout;
  // In the pages' own pixels, whatever the zoom of the view.
  const rectOf = (element) => window.OrlixDocumentZoom.rectOf(element);
  t.useSections(sections);
  const { stats } = t.layout(html);
  const facts = t.measure();
  const pages = t.pages().map((page) => {
    const rect = rectOf(page);
    const content = rectOf(page.querySelector('.page-content'));
    const number = page.querySelector('.page-number-field');
    const columns = Array.from(page.querySelectorAll('.page-content > [data-doc-generated="unequal-column"]'));
    return {
      section: page.dataset.sectionId,
      explicit: page.dataset.explicitPageStart === '1',
      display: page.dataset.displayPageNumber,
      number: number.hidden ? '' : number.textContent,
      numberClass: number.className,
      header: page.querySelector('.page-header').textContent,
      footer: page.querySelector('.page-footer').textContent,
      text: page.querySelector('.page-content').textContent.replace(/\s+/g, ' ').trim().slice(0, 40),
      left: Math.round(content.left - rect.left),
      right: Math.round(rect.right - content.right),
      width: Math.round(rect.width),
      border: Boolean(page.querySelector('.page-border-layer')),
      rules: Array.from(page.querySelectorAll('.page-column-rule')).map((rule) => Math.round(rectOf(rule).left - content.left)),
      columns: columns.map((column) => ({
        width: Math.round(rectOf(column).width),
        left: Math.round(rectOf(column).left - content.left),
        blocks: column.children.length,
      })),
    };
  });
  return { stats, pages, overflow: facts.overflow, saved: t.saved() };
}

const para = (id, words) => `<p data-doc-block-id="${id}">${Array.from({ length: words }, (_, i) => `word${i}`).join(' ')}</p>`;
const sectionBreak = (id, type) => `<hr class="section-break" contenteditable="false" data-section-id="${id}" data-section-break-type="${type}" data-doc-block-id="m-${id}">`;

describe('sections and page decorations', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('starts odd and even sections after a blank page when needed and restarts numbering', async () => {
    const html = para('a', 20) + sectionBreak('s2', 'odd-page') + para('b', 20) + sectionBreak('s3', 'even-page')
      + para('c', 20) + sectionBreak('s4', 'next-page') + para('d', 20);
    const result = await app.run(layoutSections, [
      { id: 's1', pageNumber: { enabled: true, format: 'lower-roman' } },
      { id: 's2', pageNumber: { enabled: true, format: 'decimal', restartAt: 1, position: 'top-right' } },
      { id: 's3', pageNumber: { enabled: true, format: 'upper-alpha', showOnFirstPage: false } },
      { id: 's4', pageNumber: { enabled: true, format: 'decimal', restartAt: 27 } },
    ], html);
    assert.deepEqual(result.pages.map((p) => [p.section, p.text.split(' ')[0], p.number]), [
      ['s1', 'word0', 'i'],
      ['s1', '', 'ii'], // blank page: the next section must start on an odd page
      ['s2', 'word0', '1'],
      ['s3', 'word0', ''], // even page 4 follows directly; first page number hidden
      ['s4', 'word0', '27'],
    ]);
    assert.equal(result.pages[1].explicit, true);
    assert.match(result.pages[2].numberClass, /page-number-top-right/);
    assert.equal(result.pages[3].display, 'B');
    assert.equal(result.saved, html, 'the markers stay in the saved document');
  });

  it('keeps a compatible continuous section on the same page and breaks for an incompatible one', async () => {
    const html = para('a', 10) + sectionBreak('s2', 'continuous') + para('b', 10) + sectionBreak('s3', 'continuous') + para('c', 10);
    const result = await app.run(layoutSections, [
      { id: 's1' }, { id: 's2' }, { id: 's3', page: { orientation: 'landscape' } },
    ], html);
    assert.deepEqual(result.pages.map((p) => p.section), ['s1', 's3']);
    assert.ok(result.pages[1].width > result.pages[0].width, 'the landscape section gets its own page');
  });

  it('opens the columns of a continuous section below the text on the same page', async () => {
    const columnText = Array.from({ length: 8 }, (_, i) => para(`k${i}`, 90)).join('');
    const html = para('intro', 60) + sectionBreak('s2', 'continuous') + columnText;
    const sections = [{ id: 's1' }, { id: 's2', page: { columns: 2 } }];
    const result = await app.run(layoutSections, sections, html);
    const fragment = await app.run(() => {
      const element = document.querySelector('#pageStack .doc-page:first-child .doc-section-flow-fragment');
      return element ? Array.from(element.children).map((column) => column.children.length) : null;
    });
    assert.ok(fragment && fragment.length === 2 && fragment[0] > 0 && fragment[1] > 0, `fragment columns ${JSON.stringify(fragment)}`);
    assert.equal(result.pages[0].section, 's1');
    assert.ok(result.pages.slice(1).every((page) => page.section === 's2' && page.columns.length === 2));
    assert.deepEqual(result.overflow, []);
    assert.equal(result.saved, html);

    const withNote = html.replace('data-doc-block-id="k0">word0 ', 'data-doc-block-id="k0">word0 <sup class="doc-note-ref footnote-ref" data-note-kind="footnote" data-note-id="n1" contenteditable="false">1</sup> ');
    const noted = await app.run(layoutSections, sections, withNote);
    assert.equal(noted.pages[1].section, 's2', 'a footnote after the break starts the columns on a new page');
    assert.equal(await app.run(() => document.querySelectorAll('#pageStack .doc-section-flow-fragment').length), 0);
  });

  it('shows first-page, odd/even and linked headers with page fields', async () => {
    const filler = Array.from({ length: 14 }, (_, i) => para(`f${i}`, 120)).join('');
    const html = filler + sectionBreak('s2', 'next-page') + filler;
    const result = await app.run(layoutSections, [
      {
        id: 's1',
        header: { html: 'Odd <span data-field="page"></span>', evenHtml: 'Even <span data-field="page"></span> of <span data-field="num-pages"></span>', firstHtml: 'Title page', differentFirstPage: true, differentOddEven: true },
        footer: { html: '<span data-field="title"></span>' },
        pageNumber: { enabled: true },
      },
      { id: 's2', header: { html: 'ignored', linkToPrevious: true }, footer: { html: 'Own footer' }, pageNumber: { enabled: true, restartAt: 2 } },
    ], html);
    const pages = result.pages;
    assert.ok(pages.length >= 6, `${pages.length} pages`);
    const total = String(pages.length);
    assert.equal(pages[0].header, 'Title page');
    assert.equal(pages[1].header, `Even 2 of ${total}`);
    assert.equal(pages[2].header, 'Odd 3');
    assert.equal(pages[0].footer, 'Untitled document');
    const firstOfSecond = pages.findIndex((p) => p.section === 's2');
    // The linked header comes from section 1; restarting at 2 makes the first page even.
    assert.equal(pages[firstOfSecond].header, 'Title page');
    assert.equal(pages[firstOfSecond + 1].header, 'Odd 3');
    assert.equal(pages[firstOfSecond].footer, 'Own footer');
    assert.equal(pages[1].number, '', 'no page number field when the header shows the page');
    assert.deepEqual(result.overflow, []);
  });

  it('applies the gutter and mirrored margins by physical page and draws the page border', async () => {
    const filler = Array.from({ length: 10 }, (_, i) => para(`g${i}`, 150)).join('');
    const result = await app.run(layoutSections, [
      { id: 's1', page: { margins: { left: 15, right: 30 }, gutterMm: 10, mirrorMargins: true, border: { enabled: true, style: 'dashed', width: 2 } } },
    ], filler);
    const mm = (value) => Math.round((value * 96) / 25.4);
    assert.ok(result.pages.length >= 2);
    assert.deepEqual([result.pages[0].left, result.pages[0].right], [mm(25), mm(30)], 'odd page: gutter on the left');
    assert.deepEqual([result.pages[1].left, result.pages[1].right], [mm(30), mm(25)], 'even page: mirrored, gutter on the right');
    assert.equal(result.pages.every((p) => p.border), true);
    assert.deepEqual(result.overflow, []);
  });

  it('fills equal and unequal columns in order with a column rule and no overflow', async () => {
    const filler = Array.from({ length: 16 }, (_, i) => para(`c${i}`, 110)).join('');
    const result = await app.run(layoutSections, [
      { id: 's1', page: { columns: 2, columnGapMm: 10, columnSeparator: { enabled: true } } },
    ], filler);
    const first = result.pages[0];
    assert.equal(first.columns.length, 2);
    assert.ok(Math.abs(first.columns[0].width - first.columns[1].width) <= 1);
    assert.ok(first.columns[0].blocks > 0 && first.columns[1].blocks > 0);
    assert.equal(first.rules.length, 1);
    const gapCentre = first.columns[0].width + (first.columns[1].left - first.columns[0].width) / 2;
    assert.ok(Math.abs(first.rules[0] - gapCentre) <= 2, `rule at ${first.rules[0]}, gap centre ${gapCentre}`);
    assert.deepEqual(result.overflow, []);
    assert.equal(result.saved, filler, 'column boxes never reach the saved document');

    const unequal = await app.run(layoutSections, [
      { id: 's1', page: { columns: 2, columnGapMm: 10, columnDefinitions: [{ relWidth: 2 }, { relWidth: 1 }] } },
    ], filler);
    const page = unequal.pages[0];
    assert.ok(Math.abs(page.columns[0].width - 2 * page.columns[1].width) <= 2, JSON.stringify(page.columns));
    assert.deepEqual(unequal.overflow, []);

    const rtl = await app.run(layoutSections, [{ id: 's1', page: { columns: 2, writingMode: 'rl-tb' } }], filler);
    const rtlPage = rtl.pages[0];
    const firstBlock = rtlPage.columns.find((column) => column.blocks > 0 && column.left > 100);
    assert.ok(firstBlock, 'right-to-left pages fill the right column first');
  });
});
