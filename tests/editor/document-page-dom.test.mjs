// The page markup's one owner: pages are the stack's own page children,
// content and column boxes are found in filling order (right to left when the
// columns run that way), flow blocks are read through generated wrappers, a
// page in columns is empty only when every column is, and a block's own flow
// rules are read from its attributes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from './load.mjs';
import { domGlobals } from './dom.mjs';

function load(html) {
  const scope = loadEditorScripts(['editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js'], domGlobals());
  const stack = scope.document.createElement('div');
  stack.id = 'pageStack';
  stack.innerHTML = html;
  scope.document.body.appendChild(stack);
  return { scope, dom: scope.OrlixDocumentPageDom, stack };
}

const page = (content, extra = '') => `<section class="doc-page"><div class="page-header"></div><div class="page-content">${content}</div>${extra}</section>`;

describe('pages and boxes', () => {
  it('lists only the stack\'s own pages, in order, and finds their boxes', () => {
    const { dom, stack } = load(`${page('<p id="a">a</p>')}<div class="doc-page-gap"></div>${page('<section class="doc-page" id="inner"></section><p id="b">b</p>')}`);
    const pages = dom.pages();
    assert.equal(pages.length, 2);
    dom.pages(stack).forEach((each, index) => assert.equal(each, pages[index]));
    const b = stack.querySelector('#b');
    assert.equal(dom.pageOf(b.firstChild), pages[1]);
    assert.equal(dom.contentBoxOf(b.firstChild), dom.contentBox(pages[1]));
    assert.equal(dom.contentBox(pages[0]).parentNode, pages[0]);
    assert.equal(dom.contentBox(null), null);
    assert.equal(dom.pages(null).length, 0);
  });

  it('gives column boxes in filling order and reads blocks through wrappers', () => {
    const columns = '<div data-doc-generated="unequal-column" id="c1"><p id="x">x</p></div><div data-doc-generated="unequal-column" id="c2"><p id="y">y</p></div>';
    const { dom, stack } = load(page(columns).replace('class="page-content"', 'class="page-content" data-column-flow="1" data-column-flow-direction="rtl"'));
    const box = dom.contentBox(dom.pages()[0]);
    assert.deepEqual([...dom.flowBoxes(box)].map((each) => each.id), ['c2', 'c1']);
    assert.deepEqual([...dom.flowBlocks(box)].map((each) => each.id), ['x', 'y']);
    assert.equal(dom.contentOfBox(stack.querySelector('#c1')), box);
    assert.equal(dom.contentOfBox(stack.querySelector('#x')), null);
  });
});

describe('page emptiness', () => {
  const CASES = [
    ['no blocks', page(''), true],
    ['only generated nodes and breaks', page('<span data-doc-generated="marker"></span>'), true],
    ['a block', page('<p>x</p>'), false],
    ['a block in the second column', page('<div data-doc-generated="unequal-column"></div><div data-doc-generated="unequal-column"><p>x</p></div>')
      .replace('class="page-content"', 'class="page-content" data-column-flow="1"'), false],
    ['an object anchored to the page', page('<div data-anchor="page" data-doc-generated="object"></div>'), false],
    ['footnote text', page('', '<div class="page-footnotes">1 note</div>'), false],
  ];
  for (const [name, html, empty] of CASES) {
    it(`${name}: ${empty ? 'empty' : 'not empty'}`, () => {
      const { dom } = load(html);
      assert.equal(dom.isPageEmpty(dom.pages()[0]), empty);
    });
  }
});

describe('blank content (trailing pages a layout drops)', () => {
  const CASES = [
    ['nothing', '', true],
    ['an empty paragraph', '<p><br></p>', true],
    ['spaces only', '<p>  </p>', true],
    ['text', '<p>x</p>', false],
    ['a line break beside other content', '<p><br><span></span></p>', false],
    ['a picture', '<p><img alt=""></p>', false],
    ['a tab', '<p><span class="doc-tab"></span></p>', false],
    ['a table', '<table><tbody><tr><td></td></tr></tbody></table>', false],
  ];
  for (const [name, html, blank] of CASES) {
    it(`${name}: ${blank ? 'blank' : 'not blank'}`, () => {
      const { dom } = load(page(html));
      assert.equal(dom.isContentBlank(dom.contentBox(dom.pages()[0])), blank);
    });
  }
  it('an empty paragraph is blank yet keeps its page from being empty', () => {
    const { dom } = load(page('<p><br></p>'));
    assert.equal(dom.isContentBlank(dom.contentBox(dom.pages()[0])), true);
    assert.equal(dom.isPageEmpty(dom.pages()[0]), false);
  });
});

describe('content boxes of document pages', () => {
  it('finds a content box only inside the page stack', () => {
    const { scope, dom } = load(page('<p id="in">in</p>'));
    const outside = scope.document.createElement('div');
    outside.innerHTML = '<div class="page-content"><p id="out">out</p></div>';
    scope.document.body.appendChild(outside);
    const inside = scope.document.getElementById('in');
    assert.equal(dom.documentContentBoxOf(inside.firstChild), dom.contentBox(dom.pages()[0]));
    assert.equal(dom.documentContentBoxOf(scope.document.getElementById('out')), null);
    assert.notEqual(dom.contentBoxOf(scope.document.getElementById('out')), null);
    assert.equal(dom.documentContentBoxOf(null), null);
  });
});

describe('flow rules from attributes', () => {
  it('reads flags and counts, with 2 for a missing or bad count', () => {
    const { dom, scope } = load('');
    const block = scope.document.createElement('p');
    block.setAttribute('data-keep-with-next', '1');
    block.setAttribute('data-widow-orphan', '0');
    block.setAttribute('data-widows', '3');
    block.setAttribute('data-orphans', 'x');
    assert.deepEqual(JSON.parse(JSON.stringify(dom.flowRules(block))), {
      keepNext: true, keepLines: false, pageBreakBefore: false, widowOrphan: false, widows: 3, orphans: 2,
    });
  });
});
