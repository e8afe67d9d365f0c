// Incremental model: the block store's patching rules, the dirty page range,
// widening over continued blocks, and the pagination state controller's sync
// against real pages and the real block collector.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plain } from './load.mjs';
import { loadDocumentModules } from './document-modules.mjs';
import { loadEditorScripts } from './load.mjs';

const scope = loadEditorScripts(['editor/assets/js/document-incremental-model.js']);
const M = scope.OrlixDocumentIncrementalModel;
const e = (id) => ({ id, html: `<p data-doc-block-id="${id}">${id}</p>` });

test('block store: reset keeps first of repeated ids and skips empty entries', () => {
  const store = M.createBlockStore();
  assert.equal(store.serialize('<p>model</p>'), '<p>model</p>');
  assert.equal(store.serialize(), '<p><br></p>');
  store.reset([e('a'), { id: '', html: '<p>x</p>' }, { id: 'b', html: '' }, e('b'), { id: 'a', html: '<p>dup</p>' }]);
  assert.deepEqual(plain(store.ids()), ['a', 'b']);
  assert.equal(store.serialize(), e('a').html + e('b').html);
});

test('block store: replaceBetween patches exactly the stretch or refuses with a reason', () => {
  const cases = [
    [['a', 'd'], [e('x')], { ok: true }, ['a', 'x', 'd']],
    [[null, 'c'], [e('y')], { ok: true }, ['y', 'c', 'd']],
    [['c', null], [], { ok: true }, ['a', 'b', 'c']],
    [['zz', 'd'], [e('x')], { ok: false, reason: 'anchors' }, null],
    [['d', 'a'], [e('x')], { ok: false, reason: 'anchors' }, null],
    [['a', 'd'], [e('x'), e('x')], { ok: false, reason: 'duplicate-replacement-id' }, null],
    [['b', 'd'], [e('a')], { ok: false, reason: 'outside-id-conflict' }, null],
  ];
  for (const [[before, after], entries, expected, ids] of cases) {
    const store = M.createBlockStore();
    store.reset(['a', 'b', 'c', 'd'].map(e));
    assert.deepEqual(plain(store.replaceBetween(before, after, entries)), expected, `${before}..${after}`);
    assert.deepEqual(plain(store.ids()), ids || ['a', 'b', 'c', 'd']);
  }
});

test('dirty page range: marks widen, structural marks and consume resets', () => {
  const range = M.createDirtyPageRange();
  assert.equal(range.peek().empty, true);
  range.mark(4);
  range.markRange(7, 2);
  assert.deepEqual(plain(range.consume()), { first: 2, last: 7, empty: false, structural: false, marks: 2 });
  assert.equal(range.peek().empty, true);
  range.markStructural();
  assert.equal(range.peek().structural, true);
  assert.throws(() => range.mark(-1), /page index, got -1/);
});

test('widening follows a block across pages and past pages of anchored objects only', () => {
  const pages = [['a', 'b'], ['b', 'c'], ['d'], [], ['d', 'e'], ['f']];
  const cases = [
    [{ first: 1, last: 1 }, { first: 0, last: 1 }],
    [{ first: 2, last: 2 }, { first: 2, last: 4 }],
    [{ first: 4, last: 4 }, { first: 2, last: 4 }],
    [{ first: 5, last: 5 }, { first: 5, last: 5 }],
  ];
  for (const [range, expected] of cases) {
    assert.deepEqual(plain(M.expandRangeForContinuation(range, pages)), expected);
    assert.deepEqual(plain(M.expandRangeForContinuation(range, (index) => pages[index], pages.length)), expected, 'a reader widens the same way');
  }
  assert.throws(() => M.expandRangeForContinuation({ first: 2, last: 1 }, pages), /page range/);
  assert.throws(() => M.expandRangeForContinuation({ first: 0, last: 0 }, () => []), /page count with a block id reader, got undefined/);
});

test('a reader is asked only for the pages next to the range, once each', () => {
  // 300 pages of one block each; pages 150 and 151 hold one block split over both.
  const ids = Array.from({ length: 300 }, (_, index) => [`b${index}`]);
  ids[151] = ['b150'];
  const asked = [];
  const reader = (index) => { asked.push(index); return ids[index]; };
  assert.deepEqual(plain(M.expandRangeForContinuation({ first: 151, last: 151 }, reader, ids.length)), { first: 150, last: 151 });
  assert.deepEqual([...new Set(asked)].sort((a, b) => a - b), [149, 150, 151, 152]);
  assert.equal(asked.length, new Set(asked).size, 'no page is read twice');
});


test('state controller: typing on one page patches the store to what a full serialization gives', async () => {
  const ctx = loadDocumentModules();
  const { readFileSync } = await import('node:fs');
  const { default: vm } = await import('node:vm');
  for (const file of ['editor/assets/js/document-incremental-model.js', 'editor/assets/js/document-pagination-state-controller.js']) {
    vm.runInContext(readFileSync(new URL(`../../${file}`, import.meta.url), 'utf8'), ctx);
  }
  const { document } = ctx;
  const stack = document.createElement('div');
  document.body.append(stack);
  const pageMarkup = [
    '<p data-doc-block-id="a">one</p><p data-doc-block-id="b" data-orlix-flow-continuation-end="1">two first</p>',
    '<p data-doc-block-id="b" data-orlix-flow-continuation-start="1">half</p><p data-doc-block-id="c">three</p>',
    '<img data-doc-block-id="img" data-anchor="page" src="x.png">',
    '<p data-doc-block-id="d">four</p>',
  ];
  for (const [index, html] of pageMarkup.entries()) {
    stack.insertAdjacentHTML('beforeend', `<section class="doc-page"><div class="page-content" data-page-content="${index}">${html}</div></section>`);
  }
  const pages = () => Array.from(stack.querySelectorAll('section.doc-page'));
  const box = (i) => pages()[i].querySelector('.page-content');
  let controller;
  const collector = ctx.OrlixDocumentBlocks.createCollector({
    pages, contentBox: (page) => page.querySelector('.page-content'),
    onSerialized: (html) => controller && controller.resetFromHtml(html),
  });
  controller = ctx.OrlixDocumentPaginationStateController.create({
    pages, contentBox: (page) => page.querySelector('.page-content'), collector, getModel: () => ({ html: '' }),
  });
  const full0 = collector.serializeHtml();
  assert.equal(controller.serialize(), full0);

  box(1).querySelector('[data-doc-block-id="b"]').textContent = 'HALF';
  box(3).querySelector('p').textContent = 'FOUR';
  controller.markContent(box(1));
  controller.markContent(box(3));
  const synced = controller.sync();
  assert.equal(controller.state().metrics.patches, 1);
  assert.equal(controller.state().metrics.fallbacks, 0);
  assert.equal(synced, collector.serializeHtml(), 'patched store equals a full serialization');
  assert.match(synced, /two firstHALF/);

  controller.markStructural();
  controller.sync();
  assert.equal(controller.state().metrics.lastFallback, 'structural');
  assert.throws(() => loadEditorScripts(['editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js', 'editor/assets/js/document-pagination-state-controller.js']).OrlixDocumentPaginationStateController.create({}), /Incremental model unavailable/);
});
