// Logical positions over real markup: offsets count units (a character, a
// tab and a line break one, caret markers nothing), a point captured in any
// fragment of a split block resolves back to the same character, through the
// page runtime's fragment records too (hydrating only the page it needs),
// and list items and table cells keep their own paths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const TAB = '<span class="doc-tab" contenteditable="false">\t</span>';
const MARKER = '<span data-orlix-typing="tab">\u200b</span>';

function load() {
  return loadEditorScripts(['editor/assets/js/document-ids.js', 'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js',
    'editor/assets/js/document-selection-range.js', 'editor/assets/js/document-selection-viewport.js',
    'editor/assets/js/document-selection-navigation.js', 'editor/assets/js/document-selection-pointer.js',
    'editor/assets/js/document-selection.js'], domGlobals());
}

// Pages whose content boxes hold the given markup, one string per page.
function pagesOf(scope, contents) {
  const { document } = scope;
  const stack = document.createElement('div');
  stack.id = 'pageStack';
  for (const html of contents) {
    const page = document.createElement('section');
    page.className = 'doc-page';
    const box = document.createElement('div');
    box.className = 'page-content';
    box.innerHTML = html;
    page.appendChild(box);
    stack.appendChild(page);
  }
  document.body.appendChild(stack);
  return Array.from(stack.children);
}

function controller(scope, pages, extra = {}) {
  return scope.OrlixDocumentSelection.create({
    document: scope.document,
    scope,
    pages: () => pages,
    contentBox: (page) => page.querySelector(':scope > .page-content'),
    ...extra,
  });
}

// The character right after a DOM position, read in the offset model.
function textAfter(position) {
  const { node, offset } = position;
  if (node.nodeType === 3) return node.data.slice(offset).replace(/\u200b/g, '');
  return (node.childNodes[offset] && node.childNodes[offset].textContent) || '';
}

// The unit model itself is tested with OrlixDocumentPositions; here, the
// selection module's own entry points into it.
describe('the offset model', () => {
  it('places positions at a tab in the tab\'s parent, before it or after it', () => {
    const scope = load();
    const api = scope.OrlixDocumentSelection;
    const [page] = pagesOf(scope, [`<p>ab${TAB}</p>`]);
    const block = page.firstChild.firstElementChild;
    const tab = block.querySelector('.doc-tab');
    assert.deepEqual(plain({ ...api.textPositionInFragment(block, 2), node: null }), { node: null, offset: 2 });
    assert.equal(api.textPositionInFragment(block, 2).node, block.firstChild, 'the end of the text before the tab');
    const after = api.textPositionInFragment(block, 3);
    assert.equal(after.node, block);
    assert.equal(after.offset, 2);
    assert.equal(after.afterTab, true);
    assert.equal(block.childNodes[after.offset - 1], tab);
    const startTab = pagesOf(scope, [`<p>${TAB}x</p>`])[0].firstChild.firstElementChild;
    const before = api.textPositionInFragment(startTab, 0);
    assert.equal(before.node, startTab);
    assert.equal(before.offset, 0);
    assert.equal(before.afterTab, undefined);
  });

  it('puts the caret of an empty paragraph before its line break', () => {
    const scope = load();
    const [page] = pagesOf(scope, ['<p><br></p>']);
    const block = page.firstChild.firstElementChild;
    const position = scope.OrlixDocumentSelection.textPositionInFragment(block, 0);
    assert.equal(position.node, block);
    assert.equal(position.offset, 0);
  });

  it('refuses misuse with the bad value in the message', () => {
    const scope = load();
    const api = scope.OrlixDocumentSelection;
    assert.throws(() => api.textLength(null), /textLength needs an element, got null/);
    const [page] = pagesOf(scope, ['<p>one</p><p>two</p>']);
    const [first, second] = page.firstChild.children;
    assert.throws(() => api.localTextOffset(first, second.firstChild, 0), /inside the block, got "#text"/);
    const selection = controller(scope, [page]);
    assert.throws(() => selection.restoreLogicalPoint({ blockId: 'b1', offset: -3 }), /\{"blockId":"b1","offset":-3\}/);
  });
});

describe('logical points over fragments', () => {
  // A paragraph of 180 characters split 100/80 over two pages.
  const HEAD = 'h'.repeat(60) + 'H'.repeat(40);
  const TAIL = 't'.repeat(20) + 'T'.repeat(60);
  const SPLIT = [
    `<p data-doc-block-id="a">before</p><p data-doc-block-id="s" data-orlix-flow-continuation-end="1">${HEAD}</p>`,
    `<p data-doc-block-id="s" data-orlix-flow-continuation-start="1">${TAIL.slice(0, 10)}<b>${TAIL.slice(10)}</b></p><p data-doc-block-id="z">after</p>`,
  ];

  it('captures an offset over all fragments and resolves it back into the right fragment', () => {
    const scope = load();
    const pages = pagesOf(scope, SPLIT);
    const selection = controller(scope, pages);
    const tail = pages[1].firstChild.firstElementChild;
    const bold = tail.querySelector('b').firstChild;
    const point = selection.logicalPointBookmark(bold, 10);
    assert.deepEqual(plain(point), { blockId: 's', offset: 120 });
    const resolved = selection.restoreLogicalPoint(point);
    assert.equal(resolved.node, bold);
    assert.equal(resolved.offset, 10);
    // Offsets in the first fragment and past the end of the block.
    const head = pages[0].firstChild.children[1];
    assert.deepEqual(plain(selection.logicalPointBookmark(head.firstChild, 99)), { blockId: 's', offset: 99 });
    const end = selection.restoreLogicalPoint({ blockId: 's', offset: 999 });
    assert.equal(end.node, bold);
    assert.equal(end.offset, 70);
    assert.equal(selection.restoreLogicalPoint({ blockId: 'gone', offset: 3 }), null, 'a block that no longer exists');
  });

  it('resolves the same character after the block is split elsewhere', () => {
    const scope = load();
    const full = HEAD + TAIL;
    const pages = pagesOf(scope, SPLIT);
    const selection = controller(scope, pages);
    const point = selection.logicalPointBookmark(pages[1].firstChild.firstElementChild.firstChild, 5);
    assert.equal(full[point.offset], TAIL[5]);
    // Re-layout: the cut moves to 130.
    pages[0].firstChild.innerHTML = `<p data-doc-block-id="s" data-orlix-flow-continuation-end="1">${full.slice(0, 130)}</p>`;
    pages[1].firstChild.innerHTML = `<p data-doc-block-id="s" data-orlix-flow-continuation-start="1">${full.slice(130)}</p>`;
    const resolved = selection.restoreLogicalPoint(point);
    assert.equal(resolved.node.parentNode, pages[0].firstChild.firstElementChild);
    assert.equal(textAfter(resolved)[0], TAIL[5]);
    assert.equal(resolved.offset, 105);
  });

  it('reads a block\'s fragments from its own pages on, past a sleeping page, and stops at the page after them', () => {
    const scope = load();
    const pages = pagesOf(scope, [
      '<p data-doc-block-id="a">first page</p>',
      `<p data-doc-block-id="s" data-orlix-flow-continuation-end="1">${HEAD}</p>`,
      '',
      `<p data-doc-block-id="s" data-orlix-flow-continuation-start="1">${TAIL}</p>`,
      '<p data-doc-block-id="z">after</p>',
      '<p data-doc-block-id="y">last page</p>',
    ]);
    pages[2].setAttribute('data-virtualized-page', '1');
    const read = new Set();
    const selection = controller(scope, pages, {
      contentBox: (page) => { read.add(pages.indexOf(page)); return page.querySelector(':scope > .page-content'); },
    });
    const end = selection.restoreLogicalPoint({ blockId: 's', offset: 999 });
    assert.equal(end.node.parentNode, pages[3].firstChild.firstElementChild, 'the fragment after the sleeping page');
    assert.equal(end.offset, TAIL.length);
    assert.equal(read.has(0), false, 'pages before the block are not read');
    assert.equal(read.has(5), false, 'pages after the first page without the block are not read');
    read.clear();
    assert.equal(selection.restoreLogicalPoint({ blockId: 'gone', offset: 0 }), null);
    assert.equal(read.size, 0, 'a block with no element in the stack reads no page');
  });

  it('takes the lengths of fragments on dehydrated pages from the records and hydrates only the target page', () => {
    const scope = load();
    const pages = pagesOf(scope, SPLIT);
    const headHtml = pages[0].firstChild.innerHTML;
    pages[0].firstChild.innerHTML = ''; // page 1 dehydrated
    const hydrated = [];
    const live = (page) => page.firstChild.querySelector('[data-doc-block-id="s"]');
    const selection = controller(scope, pages, {
      fragmentsFor: (id) => (id !== 's' ? [] : [
        { element: live(pages[0]), page: pages[0], textLength: 100, virtualized: !live(pages[0]) },
        { element: live(pages[1]), page: pages[1], textLength: 80, virtualized: false },
      ]),
      hydratePage: (page) => {
        hydrated.push(pages.indexOf(page));
        if (page === pages[0]) page.firstChild.innerHTML = headHtml;
      },
    });
    const tail = live(pages[1]);
    const point = selection.logicalPointBookmark(tail.firstChild, 4);
    assert.deepEqual(plain(point), { blockId: 's', offset: 104 });
    assert.deepEqual(hydrated, [], 'capturing hydrates nothing');
    const later = selection.restoreLogicalPoint({ blockId: 's', offset: 120 });
    assert.equal(textAfter(later)[0], TAIL[20]);
    assert.deepEqual(hydrated, [], 'a point on a live page hydrates nothing');
    const early = selection.restoreLogicalPoint({ blockId: 's', offset: 70 });
    assert.deepEqual(hydrated, [0]);
    assert.equal(early.node.parentNode, live(pages[0]));
    assert.equal(textAfter(early)[0], HEAD[70]);
  });

  it('asks the runtime for the page of a block with no live fragment', () => {
    const scope = load();
    const pages = pagesOf(scope, ['<p data-doc-block-id="a">one</p>', '']);
    const selection = controller(scope, pages, {
      pageForBlock: (id) => (id === 'q' ? pages[1] : null),
      hydratePage: (page) => { page.firstChild.innerHTML = '<p data-doc-block-id="q">quiet words</p>'; },
    });
    const resolved = selection.restoreLogicalPoint({ blockId: 'q', offset: 6 });
    assert.equal(textAfter(resolved), 'words');
  });

  it('takes the block at the offset for a point on the content box itself', () => {
    const scope = load();
    const pages = pagesOf(scope, ['<p data-doc-block-id="a">one</p><div data-doc-generated="unequal-column"><p data-doc-block-id="b">two</p></div>']);
    const selection = controller(scope, pages);
    const box = pages[0].firstChild;
    assert.deepEqual(plain(selection.logicalPointBookmark(box, 0)), { blockId: 'a', offset: 0 });
    assert.deepEqual(plain(selection.logicalPointBookmark(box, 2)), { blockId: 'b', offset: 3 }, 'the end, through the column wrapper');
    assert.equal(selection.directDocumentBlock(box.querySelector('[data-doc-block-id="b"]').firstChild, 1).getAttribute('data-doc-block-id'), 'b');
    const loose = scope.document.createElement('p');
    loose.textContent = 'elsewhere';
    scope.document.body.appendChild(loose);
    assert.equal(selection.logicalPointBookmark(loose.firstChild, 2), null, 'outside every page');
    const fresh = pagesOf(scope, ['<p>no id yet</p>']);
    const made = controller(scope, fresh).logicalPointBookmark(fresh[0].firstChild.firstElementChild.firstChild, 3);
    assert.match(made.blockId, /^block-/);
    assert.equal(fresh[0].firstChild.firstElementChild.getAttribute('data-doc-block-id'), made.blockId);
  });

  it('keeps the item path of a point in a nested list and resolves it after the list is laid out again', () => {
    const scope = load();
    const list = '<ol data-doc-block-id="l"><li>first</li><li>second<ul><li>x</li><li>deep item</li></ul></li><li>third one</li></ol>';
    const pages = pagesOf(scope, [list]);
    const selection = controller(scope, pages);
    const deep = pages[0].querySelectorAll('ul > li')[1].firstChild;
    const point = selection.logicalPointBookmark(deep, 5);
    assert.deepEqual(plain(point.listItemPath), [1, 1]);
    assert.equal(point.itemOffset, 5);
    const third = selection.logicalPointBookmark(pages[0].querySelector('ol').lastElementChild.firstChild, 6);
    assert.deepEqual(plain(third.listItemPath), [2]);
    // Laid out again: the first item now ends the previous page.
    pages[0].firstChild.innerHTML = '<ol data-doc-block-id="l" data-orlix-flow-continuation-end="1"><li>first</li></ol>';
    const more = pagesOf(scope, ['<ol data-doc-block-id="l" data-orlix-flow-continuation-start="1"><li>second<ul><li>x</li><li>deep item</li></ul></li><li>third one</li></ol>']);
    const again = controller(scope, [pages[0], ...more]);
    assert.equal(textAfter(again.restoreLogicalPoint(point)), 'item');
    assert.equal(textAfter(again.restoreLogicalPoint(third)), 'one');
    assert.deepEqual(plain(again.logicalPointBookmark(more[0].querySelector('ol').lastElementChild.firstChild, 6).listItemPath), [2]);
    // Laid out once more with the second item itself cut after "sec".
    pages[0].firstChild.innerHTML = '<ol data-doc-block-id="l" data-orlix-flow-continuation-end="1"><li>first</li><li data-orlix-flow-continuation-end="1">sec</li></ol>';
    more[0].firstChild.innerHTML = '<ol data-doc-block-id="l" data-orlix-flow-continuation-start="1"><li data-orlix-flow-continuation-start="1">ond<ul><li>x</li><li>deep item</li></ul></li><li>third one</li></ol>';
    assert.equal(textAfter(again.restoreLogicalPoint(point)), 'item');
    assert.equal(textAfter(again.restoreLogicalPoint(third)), 'one');
    const cutDeep = again.logicalPointBookmark(more[0].querySelectorAll('ul > li')[1].firstChild, 5);
    assert.deepEqual(plain(cutDeep), { blockId: 'l', offset: point.offset }, 'a point in a cut item keeps the block offset only');
    assert.deepEqual(plain(again.logicalPointBookmark(more[0].querySelector('ol').lastElementChild.firstChild, 6).listItemPath), [2]);
  });

  it('keeps the cell of a point in a table, across a row cut over two pages', () => {
    const scope = load();
    const pages = pagesOf(scope, [
      '<table data-doc-block-id="t"><tbody><tr><td data-doc-cell-id="c1">alpha</td><td data-doc-cell-id="c2">beta gamma</td></tr></tbody></table>',
      '<table data-doc-block-id="t"><tbody><tr data-doc-repeat-clone="1"><td>alpha</td></tr><tr><td data-doc-cell-id="c2"> delta</td></tr></tbody></table>',
    ]);
    const selection = controller(scope, pages);
    const piece = pages[1].querySelector('[data-doc-cell-id="c2"]').firstChild;
    const point = selection.logicalPointBookmark(piece, 2);
    assert.equal(point.tableCellId, 'c2');
    assert.equal(point.tableCellOffset, 12);
    assert.equal(point.offset, 5 + 10 + 2, 'the repeated header copy is not counted');
    const resolved = selection.restoreLogicalPoint(point);
    assert.equal(resolved.node, piece);
    assert.equal(resolved.offset, 2);
  });
});

describe('caret after a tab', () => {
  it('uses the text after the tab, an existing marker, or makes one marker', () => {
    const scope = load();
    const pages = pagesOf(scope, [`<p data-doc-block-id="a">x${TAB}after</p><p data-doc-block-id="b">y${TAB}</p><p data-doc-block-id="c">z${TAB}${MARKER}</p>`]);
    const selection = controller(scope, pages);
    const [a, b, c] = pages[0].firstChild.children;
    const withText = selection.caretAfterTab(a.querySelector('.doc-tab'));
    assert.equal(withText.node, a.lastChild);
    assert.equal(withText.offset, 0);
    const made = selection.caretAfterTab(b.querySelector('.doc-tab'));
    assert.equal(made.node.parentNode.getAttribute('data-orlix-typing'), 'tab');
    assert.equal(made.node.data, '\u200b');
    assert.equal(made.offset, 1);
    const again = selection.caretAfterTab(b.querySelector('.doc-tab'));
    assert.equal(again.node, made.node, 'the marker is reused');
    assert.equal(b.querySelectorAll('[data-orlix-typing]').length, 1);
    assert.equal(selection.caretAfterTab(c.querySelector('.doc-tab')).node, c.lastChild.firstChild);
    // The marker changes no offset: the end of the paragraph is still 2.
    assert.deepEqual(plain(selection.logicalPointBookmark(made.node, made.offset)), { blockId: 'b', offset: 2 });
    assert.throws(() => selection.caretAfterTab(b), /caretAfterTab needs a tab element, got "P"/);
  });
});

describe('go to page input', () => {
  it('accepts whole page numbers within the document only', () => {
    const scope = load();
    const selection = controller(scope, pagesOf(scope, ['<p>x</p>']));
    const CASES = [['3', 5, 3], [' 5 ', 5, 5], ['1', 1, 1], ['0', 5, null], ['6', 5, null], ['2.5', 5, null], ['-1', 5, null], ['', 5, null], ['two', 5, null], [null, 5, null]];
    for (const [text, count, expected] of CASES) {
      assert.equal(selection.parsePageNumber(text, count), expected, `${JSON.stringify(text)} of ${count}`);
    }
  });
});
