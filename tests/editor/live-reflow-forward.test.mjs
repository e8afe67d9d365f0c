// Forward balancing slices over a stand-in layout: a page content box
// "overflows" when it holds more flow blocks than fit, and the clock moves on
// with every reading, so the time budget runs out part-way through a page.
// Checks that a slice stops within a page when its time is up, that the
// continuation finishes the job without losing or reordering blocks, and
// that the selection is only put back when a slice moved it.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';

const FIT = 3; // flow blocks per page

function setUp({ pageCount = 3, firstPageBlocks = 12, caretBlock = null } = {}) {
  const selection = { rangeCount: 0, anchorNode: null, anchorOffset: 0, focusNode: null, focusOffset: 0, isCollapsed: true };
  const restored = [];
  const globals = {
    ...domGlobals(),
    getSelection: () => selection,
    // The shared selection module's bookmark: the caret block's id.
    OrlixDocumentSelection: {
      captureLogicalSelection: () => (selection.anchorNode ? { id: selection.anchorNode.parentNode.getAttribute('data-doc-block-id') } : null),
      restoreLogicalSelection: (bookmark) => { restored.push(bookmark.id); return true; },
    },
  };
  const scope = loadEditorScripts([
    ...DOCUMENT_MODULE_FILES,
    'editor/assets/js/document-paragraph-split.js',
    'editor/assets/js/document-live-reflow-boxes.js',
    'editor/assets/js/document-live-reflow-forward.js',
    'editor/assets/js/document-live-reflow-underflow.js',
    'editor/assets/js/document-live-reflow-virtual.js',
    'editor/assets/js/document-live-reflow.js',
  ], globals);
  const { document } = scope;
  const stack = document.createElement('div');
  document.body.appendChild(stack);
  const newPage = () => {
    const page = document.createElement('section');
    page.className = 'doc-page';
    page.dataset.sectionId = 's1';
    const box = document.createElement('div');
    box.className = 'page-content';
    page.appendChild(box);
    return page;
  };
  for (let i = 0; i < pageCount; i += 1) stack.appendChild(newPage());
  const boxes = () => Array.from(stack.querySelectorAll('.page-content'));
  for (let i = 0; i < firstPageBlocks; i += 1) {
    // Figures never split, so blocks move whole and no layout is needed.
    const p = document.createElement('figure');
    p.setAttribute('data-doc-block-id', `b${i}`);
    p.textContent = `block ${i}`;
    boxes()[0].appendChild(p);
  }
  if (caretBlock !== null) {
    const text = boxes()[0].children[caretBlock].firstChild;
    // A word selected in the block (this DOM has no ranges to measure a caret with).
    Object.assign(selection, { rangeCount: 1, isCollapsed: false, anchorNode: text, anchorOffset: 0, focusNode: text, focusOffset: 5 });
    Object.defineProperty(document, 'activeElement', { configurable: true, get: () => boxes()[0] });
  }
  let clock = 0;
  const frames = [];
  const flowCount = (box) => box.children.length;
  const engine = {
    overflows: (box) => flowCount(box) > FIT,
    runtime: {
      ensurePageHydrated: () => false,
      sectionById: () => null,
      insertAfter: (page) => { const fresh = newPage(); page.after(fresh); return fresh; },
      renumber: () => {},
      refreshPageDecorations: () => {},
    },
  };
  const reflow = scope.OrlixDocumentLiveReflow.create({
    layout: () => engine,
    stack: () => stack,
    collector: { canonicalBlocks: () => [], canonicalBlocksFromNodes: (nodes) => nodes, serializeCanonicalBlocks: () => '' },
    now: () => { clock += 4; return clock; },
    requestFrame: (callback) => { frames.push(callback); return frames.length; },
    cancelFrame: () => {},
  });
  const runFrames = () => {
    let ran = 0;
    while (frames.length && ran < 200) { frames.shift()(); ran += 1; }
    return ran;
  };
  const layout = () => boxes().map((box) => Array.from(box.children).map((child) => child.getAttribute('data-doc-block-id')));
  return { reflow, boxes, layout, runFrames, frames, restored, engine, document };
}

describe('forward balancing slices', () => {
  it('stops within a page when the time budget is spent and finishes in later frames', () => {
    const { reflow, boxes, layout, runFrames, frames } = setUp();
    assert.equal(reflow.balanceLiveOverflowForward(boxes()[0]), true, 'a continuation counts as a change');
    const afterFirst = layout();
    assert.ok(afterFirst[0].length > FIT, `the first slice left page 1 overflowing: ${JSON.stringify(afterFirst)}`);
    assert.ok(afterFirst[0].length < 12, 'the first slice moved something');
    assert.equal(frames.length, 1, 'one continuation is waiting for the next frame');
    runFrames();
    const end = layout();
    assert.ok(end.every((page) => page.length <= FIT), `every page fits: ${JSON.stringify(end)}`);
    assert.deepEqual(end.flat(), Array.from({ length: 12 }, (_, i) => `b${i}`), 'no block lost or reordered');
    assert.equal(boxes().length, 4, 'a page was added for what the last page could not hold');
    const stats = plain(reflow.liveStats());
    assert.equal(stats.direction, 'overflow');
    assert.ok(stats.slices > 2, `spread over several slices, got ${stats.slices}`);
  });

  // caret block, whether the run moves it, selections put back
  const CASES = [
    ['the caret in a block that stays', 0, []],
    ['the caret in a block that moves', 4, ['b4']],
  ];
  for (const [name, caretBlock, expected] of CASES) {
    it(`puts the selection back only when a slice moved it: ${name}`, () => {
      const { reflow, boxes, runFrames, restored } = setUp({ firstPageBlocks: 5, caretBlock });
      reflow.balanceLiveOverflowForward(boxes()[0]);
      runFrames();
      assert.deepEqual([...new Set(restored)], expected);
    });
  }

  it('checks only the pages a run changed, and the page after each, for what still overflows', () => {
    const { reflow, boxes, runFrames, engine, document } = setUp({ pageCount: 8, firstPageBlocks: 5 });
    // Page 7 overflows on its own: no run of this test touches it.
    for (let i = 0; i < 5; i += 1) {
      const figure = document.createElement('figure');
      figure.setAttribute('data-doc-block-id', `far${i}`);
      boxes()[6].appendChild(figure);
    }
    const measured = new Set();
    const overflows = engine.overflows;
    engine.overflows = (box) => { measured.add(boxes().indexOf(box)); return overflows(box); };
    let distributions = 0;
    engine.distributeBlocks = () => { distributions += 1; return true; };
    reflow.balanceLiveOverflowForward(boxes()[0]);
    runFrames();
    assert.deepEqual(boxes().slice(0, 2).map((box) => box.children.length), [3, 2], 'the run moved two blocks to page 2');
    assert.equal(distributions, 0, 'an overflow the run did not make starts no full layout');
    assert.equal(measured.has(6), false, 'page 7 is never measured');
    assert.equal(boxes()[6].children.length, 5);
  });
});
