// Canonical blocks: collecting the laid-out pages back into blocks (fragments
// joined, anchored objects placed, duplicate ids mended) and serializing them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadDocumentModules } from './document-modules.mjs';

const scope = loadDocumentModules();
const blocks = scope.OrlixDocumentBlocks;
const document = scope.document;

// A page stack of the given page contents; a page given as {saved: html} is dehydrated.
function stack(pages) {
  const holder = document.createElement('div');
  const elements = pages.map((content, index) => {
    const page = document.createElement('section');
    page.className = 'doc-page';
    page.setAttribute('data-page', String(index + 1));
    page.innerHTML = '<div class="page-header"></div><div class="page-content" contenteditable="true"></div><div class="page-footer"></div>';
    const box = page.querySelector('.page-content');
    if (typeof content === 'string') box.innerHTML = content;
    else page.dataset.saved = content.saved;
    holder.appendChild(page);
    return page;
  });
  const serialized = [];
  const collector = blocks.createCollector({
    document,
    pages: () => elements,
    peekContentHtml: (page) => page.getAttribute('data-saved'),
    onSerialized: (html, list) => serialized.push([html, list.length]),
  });
  return { collector, elements, serialized };
}

const textOf = (list) => Array.from(list).map((node) => node.textContent).join('|');
const idsOf = (list) => Array.from(list).map((node) => node.getAttribute('data-doc-block-id'));

test('a paragraph split over pages is stored once, with its margins restored', () => {
  const { collector } = stack([
    '<p data-doc-block-id="b1">First</p>'
      + '<p data-doc-block-id="b2" data-orlix-flow-paragraph-key="k2" data-orlix-flow-continuation-end="1" data-orlix-flow-original-margin-top="12pt" data-orlix-flow-original-margin-bottom="8pt" style="margin-top: 0px; margin-bottom: 0px; text-align: center">Hello </p>',
    '<p data-doc-block-id="b2" data-orlix-flow-paragraph-key="k2" data-orlix-flow-continuation-start="1" data-orlix-flow-continuation-end="1" style="margin-top: 0px; margin-bottom: 0px; text-align: center">big </p>',
    '<p data-doc-block-id="b2" data-orlix-flow-paragraph-key="k2" data-orlix-flow-continuation-start="1" data-orlix-flow-original-margin-top="12pt" style="margin-top: 0px; margin-bottom: 8pt; text-align: center">world</p>'
      + '<p data-doc-block-id="b3" data-orlix-flow-continuation-start="1" data-orlix-flow-original-margin-top="" style="margin-top: 0px">Last</p>',
  ]);
  const html = collector.serializeCanonicalBlocks(collector.canonicalBlocks());
  assert.equal(html,
    '<p data-doc-block-id="b1">First</p>'
    + '<p data-doc-block-id="b2" style="text-align: center; margin-top: 12pt; margin-bottom: 8pt">Hello big world</p>'
    + '<p data-doc-block-id="b3">Last</p>');

  const onlyContinuationSaved = stack([
    '<p data-doc-block-id="c" data-orlix-flow-continuation-end="1" data-orlix-flow-original-margin-bottom="" style="margin-bottom: 0px">a </p>',
    '<p data-doc-block-id="c" data-orlix-flow-continuation-start="1" data-orlix-flow-original-margin-top="6pt" style="margin-top: 0px">b</p>',
  ]).collector;
  assert.equal(onlyContinuationSaved.serializeCanonicalBlocks(onlyContinuationSaved.canonicalBlocks()),
    '<p data-doc-block-id="c" style="margin-top: 6pt">a b</p>');
});

test('blocks that repeat an id: empty ones disappear, others get a new id', () => {
  const { collector, elements } = stack([
    '<p data-doc-block-id="d">one</p><p data-doc-block-id="d"><br></p>',
    '<p data-doc-block-id="d">two</p><p>no id yet</p>',
  ]);
  const list = collector.canonicalBlocks();
  assert.equal(textOf(list), 'one|two|no id yet');
  const ids = idsOf(list);
  assert.equal(ids[0], 'd');
  assert.equal(new Set(ids).size, 3);
  assert.ok(ids.every((id) => /^(d|block-[0-9a-z]+-[0-9a-z]{6})$/.test(id)), ids.join());
  assert.equal(elements[0].querySelectorAll('.page-content p').length, 1, 'the empty duplicate left the live page');
  assert.equal(elements[1].querySelector('.page-content p').getAttribute('data-doc-block-id'), ids[1], 'the live block got the new id');
});

test('anchored objects: page-anchored after the flow, paragraph-anchored before their paragraph or at the end', () => {
  const { collector } = stack([
    '<img class="doc-image" data-anchor="paragraph" data-anchor-block-id="gone" data-doc-block-id="i1" src="data:,">'
      + '<p data-doc-block-id="p1" data-orlix-flow-continuation-end="1">spl</p>'
      + '<img class="doc-image" data-anchor="page" data-doc-block-id="i2" src="data:,">',
    '<p data-doc-block-id="p1" data-orlix-flow-continuation-start="1">it</p>'
      + '<div class="doc-shape" data-anchor="paragraph" data-anchor-block-id="p2" data-doc-block-id="i3"></div>'
      + '<p data-doc-block-id="p2">b</p><img class="doc-image" data-anchor="character" data-doc-block-id="i4" src="data:,">',
  ]);
  const list = collector.canonicalBlocks();
  assert.deepEqual(idsOf(list), ['p1', 'i3', 'p2', 'i4', 'i2', 'i1']);
  assert.equal(list[0].textContent, 'split', 'an anchored object between fragments does not break the paragraph');
});

test('collecting never drops or duplicates text, however odd the fragments', () => {
  const cases = [
    ['a continuation with nothing before it',
      ['<p data-doc-block-id="x" data-orlix-flow-continuation-start="1">alone</p>'], 'alone'],
    ['pieces of different kinds with one id',
      ['<p data-doc-block-id="y" data-orlix-flow-continuation-end="1">para</p>', '<h2 data-doc-block-id="y" data-orlix-flow-continuation-start="1">head</h2>'], 'para|head'],
    ['a middle piece without marks',
      ['<p data-doc-block-id="z" data-orlix-flow-continuation-end="1">a</p>', '<p data-doc-block-id="z">b</p>', '<p data-doc-block-id="z" data-orlix-flow-continuation-start="1">c</p>'], 'abc'],
    ['one id on blocks that do not follow each other',
      ['<p data-doc-block-id="w" data-orlix-flow-continuation-end="1">first</p><p data-doc-block-id="v">between</p>', '<p data-doc-block-id="w" data-orlix-flow-continuation-start="1">second</p>'], 'first|between|second'],
    ['formatting inside the pieces',
      ['<p data-doc-block-id="f" data-orlix-flow-continuation-end="1">x <b>bo</b></p>', '<p data-doc-block-id="f" data-orlix-flow-continuation-start="1"><b>ld</b> y</p>'], 'x bold y'],
    ['a list whose item is split',
      ['<ul data-doc-block-id="l" data-orlix-flow-continuation-end="1"><li>one</li><li data-orlix-flow-continuation-end="1">tw</li></ul>',
        '<ul data-doc-block-id="l" data-orlix-flow-continuation-start="1"><li data-orlix-flow-continuation-start="1">o</li><li>three</li></ul>'], 'onetwothree'],
    ['a table with a repeated header and a split row',
      ['<table data-doc-block-id="t" data-orlix-row-continuation-end="1"><tbody><tr data-doc-row-id="r0"><th data-doc-cell-id="h">Head</th></tr><tr data-doc-row-id="r1"><td data-doc-cell-id="c1">A</td></tr><tr data-doc-row-id="r2"><td data-doc-cell-id="c2">B1</td></tr></tbody></table>',
        '<table data-doc-block-id="t" data-orlix-row-continuation-start="1"><tbody><tr data-doc-repeat-clone="1"><th>Head</th></tr><tr data-doc-row-id="r2"><td data-doc-cell-id="c2">B2</td></tr><tr data-doc-row-id="r3"><td data-doc-cell-id="c3">C</td></tr></tbody></table>'],
      'HeadAB1B2C'],
    ['loose text and inline nodes at the top level',
      ['Loose <b>text</b>\n<p data-doc-block-id="q">para</p>  \n<i>tail</i>'], 'Loose text|para|tail'],
    ['generated nodes and wrappers',
      ['<div data-doc-generated="section-fragment"><div data-doc-generated="section-fragment-column"><p data-doc-block-id="c">in column</p></div></div><section data-doc-generated="endnotes">Endnotes</section><div data-doc-generated="table-toolbar">+</div>'], 'in column'],
    ['a dehydrated page between live ones',
      ['<p data-doc-block-id="s" data-orlix-flow-continuation-end="1">live </p>', { saved: '<p data-doc-block-id="s" data-orlix-flow-continuation-start="1">saved</p><p data-doc-block-id="s2">more</p>' }, '<p>end</p>'],
      'live saved|more|end'],
  ];
  for (const [name, pages, expected] of cases) {
    const { collector } = stack(pages);
    const list = collector.canonicalBlocks();
    assert.equal(textOf(list), expected, name);
    assert.equal(new Set(idsOf(list)).size, list.length, `${name}: ids are unique`);
    const html = collector.serializeCanonicalBlocks(list);
    assert.ok(!/data-orlix-(flow|row)-|data-doc-repeat-clone|data-doc-generated/.test(html), `${name}: ${html}`);
  }
  const table = stack([
    '<table data-doc-block-id="t" data-orlix-row-continuation-end="1"><tbody><tr data-doc-row-id="r2"><td data-doc-cell-id="c2">B1</td></tr></tbody></table>',
    '<table data-doc-block-id="t" data-orlix-row-continuation-start="1"><tbody><tr data-doc-row-id="r2"><td data-doc-cell-id="c2">B2</td></tr></tbody></table>',
  ]).collector.canonicalBlocks();
  assert.equal(table.length, 1);
  assert.equal(table[0].querySelectorAll('tr').length, 1, 'a split row is kept once');
  const list = stack([
    '<ol data-doc-block-id="l" data-orlix-flow-continuation-end="1"><li>one</li><li data-orlix-flow-continuation-end="1">tw</li></ol>',
    '<ol data-doc-block-id="l" data-orlix-flow-continuation-start="1"><li data-orlix-flow-continuation-start="1">o</li><li>three</li></ol>',
  ]).collector.canonicalBlocks();
  assert.deepEqual(Array.from(list[0].querySelectorAll('li')).map((item) => item.outerHTML), ['<li>one</li>', '<li>two</li>', '<li>three</li>']);
});

test('tracked changes of one change are joined', () => {
  const list = blocks.blocksFromHtml('<p data-doc-block-id="c"><ins data-doc-change-id="k"><ins data-doc-change-id="k">a</ins></ins><ins data-doc-change-id="k">b</ins><del data-doc-change-id="k">x</del><ins data-doc-change-id="other">y</ins></p>');
  assert.equal(list[0].innerHTML, '<ins data-doc-change-id="k">ab</ins><del data-doc-change-id="k">x</del><ins data-doc-change-id="other">y</ins>');
});

test('serialization removes everything that only lives on the pages', () => {
  const list = blocks.blocksFromHtml(
    '<h1 data-doc-block-id="h" data-heading-number="1.">T<span data-orlix-typing="1">\u200b</span><span data-orlix-typing="1" style="font-weight: 700">\u200bx</span></h1>'
    + '<div class="doc-shape doc-object-selected" data-doc-block-id="s"><div class="doc-shape-label" contenteditable="true">L</div></div>'
    + '<div class="doc-chart" data-doc-block-id="c" data-chart="{}"><svg></svg></div>'
    + '<table data-doc-block-id="t"><tbody><tr><td class="doc-cell-selected x">1</td></tr></tbody></table>',
  );
  const html = blocks.serializeCanonicalBlocks(list);
  assert.equal(html,
    '<h1 data-doc-block-id="h">T<span style="font-weight: 700">x</span></h1>'
    + '<div class="doc-shape" data-doc-block-id="s"><div class="doc-shape-label" contenteditable="false">L</div></div>'
    + '<div class="doc-chart" data-doc-block-id="c" data-chart="{}"></div>'
    + '<table data-doc-block-id="t"><tbody><tr><td class="x">1</td></tr></tbody></table>');
  assert.equal(blocks.serializeCanonicalBlocks([]), '<p><br></p>');
  assert.throws(() => blocks.serializeCanonicalBlocks(null), /got null/);
  assert.equal(list[0].getAttribute('data-heading-number'), '1.', 'the caller\'s blocks are not changed');
});

test('an empty page stack gives one empty paragraph, and serializeHtml reports to its hook', () => {
  const { collector, serialized } = stack(['  ', '<section data-doc-generated="endnotes">E</section>']);
  const html = collector.serializeHtml();
  assert.match(html, /^<p data-doc-block-id="block-[0-9a-z]+-[0-9a-z]{6}"><br><\/p>$/);
  assert.deepEqual(serialized, [[html, 1]]);
});

test('payload and emptiness of blocks', () => {
  const cases = [
    // [html, has payload, is empty]
    ['<p><br></p>', false, true],
    ['<p>\u200b</p>', false, true],
    ['<p> </p>', true, true],
    ['<p>text</p>', true, false],
    ['<p><br><br></p>', false, false],
    ['<p><span><br></span></p>', false, false],
    ['<p><img src="data:,"></p>', true, false],
    ['<p><span class="doc-tab">\t</span></p>', true, false],
    ['<p><span class="doc-field" data-field="page"></span></p>', false, false],
    ['<div class="doc-chart"></div>', false, false],
    ['<p><svg></svg></p>', true, true],
    ['<hr class="page-break">', false, false],
    ['<table><tbody><tr><td></td></tr></tbody></table>', true, false],
  ];
  for (const [html, payload, empty] of cases) {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    const block = holder.firstChild;
    assert.equal(blocks.blockHasEditablePayload(block), payload, `payload ${html}`);
    assert.equal(blocks.isEmptyBlock(block), empty, `empty ${html}`);
  }
  const bare = document.createElement('p');
  blocks.ensureBlankBlock(bare);
  assert.equal(bare.outerHTML, '<p><br></p>');
  const full = document.createElement('p');
  full.textContent = 'x';
  blocks.ensureBlankBlock(full);
  assert.equal(full.outerHTML, '<p>x</p>');
  assert.equal(blocks.isEmptyBlock('text'), false);
});

test('the module\'s own collector reads the page stack of the page', () => {
  const workspace = document.createElement('main');
  workspace.innerHTML = '<div id="pageStack" class="page-stack">'
    + '<section class="doc-page" data-page="1"><div class="page-content"><p data-doc-block-id="k" data-orlix-flow-continuation-end="1">on </p></div></section>'
    + '<section class="doc-page" data-page="2"><div class="page-content"><p data-doc-block-id="k" data-orlix-flow-continuation-start="1">two pages</p></div></section>'
    + '</div>';
  document.body.appendChild(workspace);
  const seen = [];
  blocks.configure({ onSerialized: (html) => seen.push(html) });
  try {
    assert.equal(blocks.serializeHtml(), '<p data-doc-block-id="k">on two pages</p>');
    assert.deepEqual(seen, ['<p data-doc-block-id="k">on two pages</p>']);
  } finally {
    blocks.configure({ onSerialized: null });
    workspace.remove();
  }
});
