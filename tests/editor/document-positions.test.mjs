// The one unit model of logical positions: a character, a line break and an
// atom count one, a caret marker's zero-width spaces and generated nodes
// nothing. Every module that counts offsets — selection, paragraph
// splitting, live reflow, selection deletion and the page runtime's fragment
// records (live and from a snapshot) — must give the same numbers for the same
// markup, or a caret or a cut lands somewhere else after a re-layout.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';

const TAB = '<span class="doc-tab" contenteditable="false">\t</span>';
const TAB_MARKER = '<span data-orlix-typing="tab">\u200b</span>';
const FIELD = '<span class="doc-field" data-field="page" contenteditable="false">12</span>';

function load() {
  return loadEditorScripts([
    ...DOCUMENT_MODULE_FILES,
    'editor/assets/js/document-paragraph-split.js',
    'editor/assets/js/document-page-runtime.js',
    'editor/assets/js/document-selection-range.js',
    'editor/assets/js/document-selection-viewport.js',
    'editor/assets/js/document-selection-navigation.js',
    'editor/assets/js/document-selection-pointer.js',
    'editor/assets/js/document-selection.js',
    'editor/assets/js/document-live-reflow-boxes.js',
    'editor/assets/js/document-live-reflow-forward.js',
    'editor/assets/js/document-live-reflow-underflow.js',
    'editor/assets/js/document-live-reflow-virtual.js',
    'editor/assets/js/document-live-reflow.js',
    'editor/assets/js/document-selection-delete.js',
  ], domGlobals());
}

// [name, paragraph markup, its text in the unit model ("\n" a break, "\uFFFC" an atom)]
const CASES = [
  ['plain text', 'hello world', 'hello world'],
  ['nested formatting', 'x<b>bo<i>ld</i></b> y', 'xbold y'],
  ['a line break in a line', 'ab<br>cd', 'ab\ncd'],
  ['an empty line between two breaks', 'ab<br><br>cd', 'ab\n\ncd'],
  ['a tab', `a${TAB}b`, 'a\uFFFCb'],
  ['a tab at the end with its caret marker', `ab${TAB}${TAB_MARKER}`, 'ab\uFFFC'],
  ['text typed into a caret marker', `a${TAB}<span data-orlix-typing="tab">\u200bxy</span>z`, 'a\uFFFCxyz'],
  ['a pending-format marker', 'ab<span data-orlix-typing="1" style="font-weight: bold">\u200b</span>cd', 'abcd'],
  ['a field whatever it shows', `p${FIELD}q`, 'p\uFFFCq'],
  ['an image', 'a<img src="x.png" alt="">b', 'a\uFFFCb'],
  ['zero-width characters typed as content', 'a\u200db\u200cc', 'a\u200db\u200cc'],
  ['generated nodes', 'ab<span data-doc-generated="hyphen">-</span>cd', 'abcd'],
];

// A page stack of one page through the real runtime, holding `html`.
function pageWith(scope, html) {
  const { document } = scope;
  const stack = document.createElement('div');
  stack.id = 'pageStack';
  document.body.appendChild(stack);
  const model = { sections: [{ id: 'sec-1', page: {} }], styles: {} };
  const runtime = scope.OrlixDocumentPageRuntime.createPageRuntime({ document, stack, getModel: () => model });
  const page = runtime.ensurePage(0, model.sections[0]);
  runtime.contentBox(page).innerHTML = html;
  return { stack, runtime, page, block: runtime.contentBox(page).firstElementChild };
}

describe('the unit model', () => {
  for (const [name, inner, text] of CASES) {
    it(`counts ${name} the same in every module`, () => {
      const scope = load();
      const positions = scope.OrlixDocumentPositions;
      const { stack, runtime, page, block } = pageWith(scope, `<p data-doc-block-id="m">${inner}</p>`);
      const total = text.length;
      assert.equal(positions.text(block), text);
      assert.deepEqual(plain({
        positions: positions.length(block),
        selection: scope.OrlixDocumentSelection.textLength(block),
        splitter: scope.OrlixDocumentParagraphSplit.storyLength(block),
        runtime: runtime.blockFragments('m').map((record) => record.textLength),
      }), { positions: total, selection: total, splitter: total, runtime: [total] });

      const reflow = scope.OrlixDocumentLiveReflow.createLogicalPositions({ stack: () => stack, runtime: null });
      const { cutBlock } = scope.OrlixDocumentSelectionDelete;
      for (let offset = 0; offset <= total; offset += 1) {
        // A position read back gives the same offset, in every module.
        const position = positions.positionAt(block, offset);
        const back = positions.offsetOf(block, position.node, position.offset);
        assert.equal(back, offset, `offset ${offset} of ${total}`);
        assert.equal(scope.OrlixDocumentSelection.localTextOffset(block, position.node, position.offset), offset);
        assert.deepEqual(plain(reflow.logicalPoint(position.node, position.offset)), { id: 'm', offset });
        const resolved = reflow.domPoint({ id: 'm', offset });
        assert.equal(positions.offsetOf(block, resolved.node, resolved.offset), offset, `live reflow resolves ${offset}`);
        // A cut there leaves exactly `offset` units before it: the splitter's
        // slices and the selection deletion's cut agree.
        const head = scope.OrlixDocumentParagraphSplit.sliceBlock(block, 0, offset);
        const tail = scope.OrlixDocumentParagraphSplit.sliceBlock(block, offset, total);
        assert.equal(positions.text(head) + positions.text(tail), text, `slices at ${offset} keep every unit`);
        assert.equal(positions.length(head), offset);
        assert.equal(positions.text(cutBlock(block, offset, 'head')), text.slice(0, offset), `cut head at ${offset}`);
        assert.equal(positions.text(cutBlock(block, offset, 'tail')), text.slice(offset), `cut tail at ${offset}`);
      }
      // An offset past the end is the end.
      const end = positions.positionAt(block, total + 40);
      assert.equal(positions.offsetOf(block, end.node, end.offset), total);
      // A sleeping page's records keep the same length.
      runtime.dehydrate(page, { force: true });
      assert.deepEqual(plain(runtime.blockFragments('m').map((record) => record.textLength)), [total]);
    });
  }
});

describe('positions at breaks, atoms and markers', () => {
  const scope = load();
  const positions = scope.OrlixDocumentPositions;
  const paragraph = (html) => {
    const holder = scope.document.createElement('div');
    holder.innerHTML = html;
    return holder.firstElementChild;
  };

  it('tells the end of a line from the start of the next one', () => {
    const block = paragraph('<p>ab<br>cd</p>');
    const end = positions.positionAt(block, 2);
    const start = positions.positionAt(block, 3);
    assert.equal(end.node, block.firstChild);
    assert.equal(end.offset, 2);
    assert.equal(start.node, block.lastChild);
    assert.equal(start.offset, 0);
  });

  it('gives the empty line between two breaks its own place', () => {
    const block = paragraph('<p>ab<br><br>cd</p>');
    const empty = positions.positionAt(block, 3);
    assert.equal(empty.node, block);
    assert.equal(block.childNodes[empty.offset].localName, 'br');
    assert.equal(empty.offset, 2, 'before the second break');
  });

  it('ends a block before its closing break', () => {
    for (const [html, offset] of [['<p><br></p>', 0], ['<p>ab<br><br></p>', 3]]) {
      const block = paragraph(html);
      const end = positions.positionAt(block, 99);
      assert.equal(positions.offsetOf(block, end.node, end.offset), offset, html);
    }
  });

  it('places a position beside a tab, never inside it, and marks the one after it', () => {
    const block = paragraph(`<p>ab${TAB}cd</p>`);
    const tab = block.querySelector('.doc-tab');
    const after = positions.positionAt(block, 3);
    assert.deepEqual([after.node === block, after.offset, after.afterTab], [true, 2, true]);
    // A point inside the tab counts as its start or its end.
    assert.equal(positions.offsetOf(block, tab.firstChild, 0), 2);
    assert.equal(positions.offsetOf(block, tab.firstChild, 1), 3);
  });

  it('keeps the caret inside a pending-format marker, after its space', () => {
    const block = paragraph('<p>ab<br><span data-orlix-typing="1">\u200b</span></p>');
    const marker = block.querySelector('span');
    const caret = positions.positionAt(block, 3);
    assert.equal(caret.node, marker.firstChild);
    assert.equal(caret.offset, 1);
    assert.equal(positions.offsetOf(block, marker.firstChild, 1), 3);
    // Forward at a text boundary the start of what follows is chosen.
    const two = paragraph('<p>ab<b>cd</b></p>');
    assert.equal(positions.positionAt(two, 2, { forward: true }).node, two.querySelector('b').firstChild);
    assert.equal(positions.positionAt(two, 2).node, two.firstChild);
  });

  it('refuses misuse with the bad value in the message', () => {
    assert.throws(() => positions.length(null), /length needs an element, got null/);
    const [first, second] = paragraph('<div><p>one</p><p>two</p></div>').children;
    assert.throws(() => positions.offsetOf(first, second.firstChild, 0), /inside the container, got "#text"/);
    assert.throws(() => positions.positionAt('p', 0), /positionAt needs an element, got "p"/);
  });
});
