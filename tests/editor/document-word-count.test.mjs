// The status bar's per-page word count against the exact count of the saved
// document: words cut by a page end counted once (paragraphs, list items,
// across a page holding only a picture, one word over three pages), live and
// dehydrated pages alike, and only changed pages read again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { parseHTML } from 'linkedom';
import { repoRoot } from './load.mjs';
import { loadDocumentModules } from './document-modules.mjs';

const FILES = ['document-word-count.js', 'document-incremental-model.js', 'document-pagination-state-controller.js'];
const END = 'data-orlix-flow-continuation-end="1"';
const START = 'data-orlix-flow-continuation-start="1"';

// Pages from content markup; `asleep` lists the pages whose content is kept
// as saved markup, the way page virtualization keeps far pages.
function boot(contents, asleep = []) {
  // The observer must come from the same window as the document.
  const { document: own, DOMParser, Node, HTMLElement, DocumentFragment, MutationObserver } = parseHTML('<!doctype html><html><body></body></html>');
  const ctx = loadDocumentModules({ document: own, DOMParser, Node, HTMLElement, DocumentFragment, MutationObserver });
  for (const file of FILES) vm.runInContext(readFileSync(`${repoRoot}/editor/assets/js/${file}`, 'utf8'), ctx, { filename: file });
  const { document } = ctx;
  document.body.innerHTML = '<div id="pageStack"></div>';
  const stack = document.getElementById('pageStack');
  const saved = new Map();
  for (const [index, html] of contents.entries()) {
    const page = document.createElement('section');
    page.className = 'doc-page';
    page.innerHTML = `<div class="page-content">${asleep.includes(index) ? '' : html}</div>`;
    if (asleep.includes(index)) saved.set(page, html);
    stack.append(page);
  }
  const pages = () => Array.from(stack.querySelectorAll('section.doc-page'));
  const contentBox = (page) => page.querySelector('.page-content');
  const savedContent = (page) => (saved.has(page) ? saved.get(page) : null);
  const collector = ctx.OrlixDocumentBlocks.createCollector({ pages, contentBox, peekContentHtml: savedContent });
  const pagination = ctx.OrlixDocumentPaginationStateController.create({ pages, contentBox, collector, getModel: () => ({ html: '' }), savedContent });
  const counter = ctx.OrlixDocumentWordCount.createPageCounter({
    pages,
    pageNodes: (page) => pagination.pageNodes(page),
    savedMarkup: (page) => pagination.savedMarkup(page),
    merge: (nodes) => collector.canonicalBlocksFromNodes(nodes),
    root: () => stack,
  });
  const exact = () => ctx.OrlixDocumentWordCount.countHtml(collector.serializeHtml(), document).words;
  return { counter, exact, pages, contentBox, saved };
}

const CASES = [
  { name: 'a word cut by the page end', words: 4,
    pages: [`<p data-doc-block-id="a" ${END}>one two thr</p>`, `<p data-doc-block-id="a" ${START}>ee four</p>`] },
  { name: 'a paragraph cut at a space', words: 4,
    pages: [`<p data-doc-block-id="a" ${END}>one two </p>`, `<p data-doc-block-id="a" ${START}>three four</p>`] },
  { name: 'two paragraphs, no cut', words: 5,
    pages: ['<p data-doc-block-id="a">one two thr</p>', '<p data-doc-block-id="b">ee four</p>'] },
  { name: 'a list item cut inside its list', words: 3,
    pages: [`<ul data-doc-block-id="l" ${END}><li data-doc-block-id="i1">alpha</li><li data-doc-block-id="i2" ${END}>be</li></ul>`,
      `<ul data-doc-block-id="l" ${START}><li data-doc-block-id="i2" ${START}>ta gamma</li></ul>`] },
  { name: 'a cut across a page holding only a picture', words: 3,
    pages: [`<p data-doc-block-id="a" ${END}>one tw</p>`, '<img data-doc-block-id="pic" data-anchor="page" src="data:,">',
      `<p data-doc-block-id="a" ${START}>o three</p>`] },
  { name: 'one word over three pages', words: 3,
    pages: [`<p data-doc-block-id="a" ${END}>start lon</p>`, `<p data-doc-block-id="a" ${START} ${END}>gwordgoing</p>`,
      `<p data-doc-block-id="a" ${START}>on end</p>`] },
  { name: 'generated marks and repeated header rows', words: 4,
    pages: ['<p data-doc-block-id="g">real <span data-doc-generated="mark">ghost</span> words</p>',
      '<table data-doc-block-id="t"><tbody><tr data-doc-repeat-clone="1"><th>Head</th></tr><tr><td>cell text</td></tr></tbody></table>'] },
];

test('per-page counts add up to the exact count of the saved document', () => {
  for (const { name, words, pages } of CASES) {
    const layouts = [[], pages.map((_, i) => i), pages.map((_, i) => i).filter((i) => i % 2 === 1)];
    for (const asleep of layouts) {
      const b = boot(pages, asleep);
      assert.equal(b.exact(), words, `${name}: the saved document has ${words} words`);
      assert.equal(b.counter.count().words, words, `${name}, pages asleep: ${asleep.join(',') || 'none'}`);
    }
  }
});

test('only pages that changed since the last count are read again', () => {
  const pages = ['<p data-doc-block-id="a">one two</p>', `<p data-doc-block-id="b" ${END}>three fo</p>`,
    `<p data-doc-block-id="b" ${START}>ur five</p>`, '<p data-doc-block-id="c">six</p>'];
  const b = boot(pages, [2, 3]);
  assert.deepEqual({ ...b.counter.count() }, { words: 6, pages: 4, recounted: 4 });
  assert.deepEqual({ ...b.counter.count() }, { words: 6, pages: 4, recounted: 0 }, 'nothing changed');

  // Typing on a live page: the live pages at most (the web view names the
  // changed page; the test DOM reports changes at the watched root), never
  // the sleeping ones.
  b.contentBox(b.pages()[0]).querySelector('p').append(' more words');
  const typed = b.counter.count();
  assert.equal(typed.words, 8);
  assert.ok(typed.recounted >= 1 && typed.recounted <= 2, `read ${typed.recounted} pages`);
  // A live page's continuation mark counts: the cut no longer joins a word.
  b.contentBox(b.pages()[1]).querySelector('p').removeAttribute('data-orlix-flow-continuation-end');
  b.contentBox(b.pages()[1]).querySelector('p').setAttribute('data-doc-block-id', 'x');
  b.saved.set(b.pages()[2], '<p data-doc-block-id="b">ur five</p>');
  const cut = b.counter.count();
  assert.equal(cut.words, 9);
  assert.ok(cut.recounted >= 2 && cut.recounted <= 3, `read ${cut.recounted} pages`);
  assert.equal(b.exact(), 9);
  // A page put to sleep with unchanged markup it had before is not parsed again.
  b.saved.set(b.pages()[3], '<p data-doc-block-id="c">six</p>');
  assert.equal(b.counter.count().recounted, 0);
});

test('with a time budget the count goes on where the last slice stopped', () => {
  const pages = Array.from({ length: 5 }, (_, i) => `<p data-doc-block-id="p${i}">page ${i} text</p>`);
  const b = boot(pages, [0, 1, 2, 3, 4]);
  let time = 0;
  // Every read of the clock takes 1 ms; a budget of 1 ms allows two pages.
  const clock = () => { time += 1; return time; };
  const slices = [];
  for (let i = 0; i < 10; i += 1) {
    const result = b.counter.count({ budgetMs: 1, clock });
    slices.push([result.words, result.recounted]);
    if (result.words !== null) break;
  }
  assert.deepEqual(slices, [[null, 2], [null, 2], [15, 1]]);
  assert.deepEqual({ ...b.counter.count() }, { words: 15, pages: 5, recounted: 0 });
});
