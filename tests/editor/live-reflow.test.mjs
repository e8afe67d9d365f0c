// Logic of live reflow that needs no layout: the page runtime's snapshots of
// dehydrated pages (what they keep, what they answer, and that content always
// comes back). The slice limits are tested with live reflow's flow boxes
// (live-reflow-boxes.test.mjs).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';

function load() {
  return loadEditorScripts([
    ...DOCUMENT_MODULE_FILES,
    'editor/assets/js/document-paragraph-split.js',
    'editor/assets/js/document-page-runtime.js',
    'editor/assets/js/document-live-reflow-boxes.js',
    'editor/assets/js/document-live-reflow-forward.js',
    'editor/assets/js/document-live-reflow-underflow.js',
    'editor/assets/js/document-live-reflow-virtual.js',
    'editor/assets/js/document-live-reflow.js',
  ], domGlobals());
}

describe('page snapshots in the page runtime', () => {
  function setUp() {
    const scope = load();
    const { document } = scope;
    const stack = document.createElement('div');
    document.body.appendChild(stack);
    const model = { sections: [{ id: 'sec-1', page: {} }], styles: {} };
    const runtime = scope.OrlixDocumentPageRuntime.createPageRuntime({ document, stack, getModel: () => model });
    const bodies = [
      '<p data-doc-block-id="a">First page text</p><p data-doc-block-id="b" data-orlix-flow-continuation-end="1">Split head</p>',
      '<p data-doc-block-id="b" data-orlix-flow-continuation-start="1">and tail</p><img data-anchor="paragraph" data-anchor-block-id="b" src="x.png">',
      '<p data-doc-block-id="c">Last</p>',
    ];
    bodies.forEach((html, index) => {
      const page = runtime.ensurePage(index, model.sections[0]);
      runtime.contentBox(page).innerHTML = html;
      page.querySelector('.page-footnotes').innerHTML = index === 1 ? '<p>note</p>' : '';
    });
    return { scope, runtime, stack, bodies };
  }

  it('dehydrates to an empty, non-editable box and hydrates the same markup back', () => {
    const { runtime, bodies } = setUp();
    const page = runtime.pages()[1];
    assert.equal(runtime.dehydrate(page, { force: true }), true);
    assert.equal(runtime.contentBox(page).innerHTML, '');
    assert.equal(runtime.contentBox(page).getAttribute('contenteditable'), 'false');
    assert.equal(page.querySelector('.page-footnotes').innerHTML, '');
    assert.equal(runtime.isVirtualized(page), true);
    assert.equal(runtime.peekContentHtml(page), bodies[1]);
    assert.equal(runtime.dehydrate(page, { force: true }), false, 'a dehydrated page is not dehydrated twice');
    assert.equal(runtime.hydrate(page), true);
    assert.equal(runtime.contentBox(page).innerHTML, bodies[1]);
    assert.equal(page.querySelector('.page-footnotes').innerHTML, '<p>note</p>');
    assert.equal(runtime.contentBox(page).getAttribute('contenteditable'), 'true');
    assert.equal(page.hasAttribute('data-virtualized-page'), false);
    assert.equal(runtime.peekContentHtml(page), null);
  });

  it('answers fragment, page and dependency questions from snapshots', () => {
    const { runtime } = setUp();
    const [first, second] = runtime.pages();
    runtime.dehydrate(second, { force: true });
    const fragments = runtime.blockFragments('b');
    assert.deepEqual(plain(fragments.map((f) => [runtime.pages().indexOf(f.page), f.virtualized, f.textLength])), [[0, false, 10], [1, true, 8]]);
    assert.equal(runtime.findPageByBlockId('b'), first);
    assert.equal(runtime.findPageByBlockId('c'), runtime.pages()[2]);
    assert.equal(runtime.hasVirtualizedBlockDependencies(['b']), true, 'fragments of b are on the dehydrated page');
    assert.equal(runtime.hasVirtualizedBlockDependencies(['a', 'c']), false);
    assert.deepEqual(plain(runtime.virtualizedPageIndexes()), [1]);
    assert.deepEqual(plain(runtime.state()).virtualizedPages, 1);
  });

  it('asks canDehydrate unless forced', () => {
    const { runtime } = setUp();
    const asked = [];
    runtime.configureVirtualization({ canDehydrate: (page) => { asked.push(page); return false; } });
    const page = runtime.pages()[0];
    assert.equal(runtime.dehydrate(page), false);
    assert.equal(asked.length, 1);
    assert.equal(runtime.dehydrate(page, { force: true }), true);
    assert.throws(() => runtime.configureVirtualization({ nonsense: 1 }), /nonsense/);
  });

  it('withHydratedPages shows every page to the callback and dehydrates the same pages again, also after a failure', () => {
    const { runtime, bodies } = setUp();
    const list = runtime.pages();
    runtime.dehydrate(list[0], { force: true });
    runtime.dehydrate(list[2], { force: true });
    const seen = runtime.withHydratedPages(() => list.map((page) => runtime.contentBox(page).innerHTML));
    assert.deepEqual(plain(seen), bodies);
    assert.deepEqual(plain(runtime.virtualizedPageIndexes()), [0, 2]);
    assert.throws(() => runtime.withHydratedPages(() => { throw new Error('export failed'); }), /export failed/);
    assert.deepEqual(plain(runtime.virtualizedPageIndexes()), [0, 2]);
    assert.throws(() => runtime.withHydratedPages(null), /OrlixDocumentPageRuntime.withHydratedPages requires a callback/);
    assert.equal(runtime.hydrateAll(), 2);
    assert.deepEqual(plain(runtime.virtualizedPageIndexes()), []);
  });

  it('a page element rebuilt from markup finds its snapshot by key and never comes back empty', () => {
    const { runtime, stack, bodies } = setUp();
    const page = runtime.pages()[1];
    runtime.dehydrate(page, { force: true });
    // The stack rebuilt from its own markup: new page elements, same attributes.
    stack.innerHTML = stack.innerHTML;
    const rebuilt = runtime.pages()[1];
    assert.notEqual(rebuilt, page);
    assert.equal(runtime.peekContentHtml(rebuilt), bodies[1]);
    assert.equal(runtime.hydrate(rebuilt), true);
    assert.equal(runtime.contentBox(rebuilt).innerHTML, bodies[1]);
  });

  it('a marked page without any snapshot keeps what its box holds and is reported', () => {
    const { runtime } = setUp();
    const missing = [];
    runtime.configureVirtualization({ onMissingSnapshot: (page) => missing.push(page) });
    const page = runtime.pages()[2];
    page.setAttribute('data-virtualized-page', '1');
    assert.equal(runtime.peekContentHtml(page), null, 'no snapshot stands in for the live box');
    assert.equal(runtime.hydrate(page), true);
    assert.equal(runtime.contentBox(page).innerHTML, '<p data-doc-block-id="c">Last</p>');
    assert.deepEqual(missing, [page]);
    assert.equal(runtime.state().metrics.missingSnapshots, 1);
  });
});

describe('fragment lengths in the page runtime', () => {
  // A typing marker's zero-width spaces and generated nodes are no text; the
  // lengths must be the selection module's, live and from a snapshot alike.
  const BODY = '<p data-doc-block-id="m" data-orlix-flow-continuation-end="1">ab<span data-orlix-typing="tab">\u200b\u200bc</span>'
    + '<span data-doc-generated="hyphen">-</span>d</p>';
  const CASES = [
    ['without the selection module', false],
    ['with the selection module', true],
  ];
  for (const [name, withSelection] of CASES) {
    it(`counts 4 characters ${name}, live and dehydrated`, () => {
      const scope = loadEditorScripts([
        ...DOCUMENT_MODULE_FILES,
        'editor/assets/js/document-paragraph-split.js',
        'editor/assets/js/document-page-runtime.js',
        ...(withSelection ? [
          'editor/assets/js/document-selection-range.js', 'editor/assets/js/document-selection-viewport.js',
          'editor/assets/js/document-selection-navigation.js', 'editor/assets/js/document-selection-pointer.js',
          'editor/assets/js/document-selection.js',
        ] : []),
      ], domGlobals());
      const { document } = scope;
      const stack = document.createElement('div');
      document.body.appendChild(stack);
      const model = { sections: [{ id: 'sec-1', page: {} }], styles: {} };
      const runtime = scope.OrlixDocumentPageRuntime.createPageRuntime({ document, stack, getModel: () => model });
      const page = runtime.ensurePage(0, model.sections[0]);
      runtime.contentBox(page).innerHTML = BODY;
      const live = runtime.blockFragments('m').map((record) => record.textLength);
      if (withSelection) {
        assert.equal(scope.OrlixDocumentSelection.textLength(runtime.contentBox(page).firstChild), 4, 'the selection module agrees');
      }
      runtime.dehydrate(page, { force: true });
      const saved = runtime.blockFragments('m').map((record) => record.textLength);
      assert.deepEqual(plain([live, saved]), [[4], [4]]);
    });
  }
});
