// Paste evidence under Node with a small DOM: the text of pasted HTML, the
// recorder's object pastes and imports, and the native hooks — a paste or a
// drop is recorded only once the web view inserted it, with the context of
// where it landed, and never while the document is protected or for content
// dragged within the document.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { domGlobals } from '../dom.mjs';
import { fakeTimers } from '../fake-timers.mjs';

const FILES = [
  'editor/assets/js/orlix-office/authorship-journal.js',
  'editor/assets/js/orlix-office/paste-evidence.js',
];

function memoryStorage() {
  const items = new Map();
  return { getItem: (k) => (items.has(k) ? items.get(k) : null), setItem: (k, v) => items.set(k, String(v)), removeItem: (k) => items.delete(k) };
}

function setup({ model = { protection: { enabled: false } } } = {}) {
  const scope = loadEditorScripts(FILES, { ...domGlobals(), localStorage: memoryStorage() });
  const { document } = scope;
  document.body.innerHTML = `
    <main><div id="pageStack"><section class="doc-page">
      <div class="page-header" contenteditable="true"></div>
      <div class="page-content" contenteditable="true"><p data-doc-block-id="block-a">Rivers</p><p data-doc-block-id="block-b"><em>carry</em></p></div>
      <div class="doc-shape" data-doc-object-id="shape-7"><div class="doc-shape-label" contenteditable="true"></div></div>
      <div class="page-footer" contenteditable="false"></div>
      <div class="hf-rich-editor" data-hf-editor="footer-first" contenteditable="true"></div>
    </section></div></main>`;
  const journal = scope.OrlixAuthorshipJournal.createJournal({ storage: memoryStorage, announce: () => {}, pageActive: () => true });
  journal.reset();
  let dirty = 0;
  let anchor = null;
  const recorder = scope.OrlixPasteEvidence.createRecorder({
    journal, getModel: () => model, markDirty: () => { dirty += 1; },
    selection: () => (anchor ? { rangeCount: 1, anchorNode: anchor } : { rangeCount: 0, anchorNode: null }),
  });
  const timers = fakeTimers(0);
  scope.OrlixPasteEvidence.bindDocumentPasteEvidence({ recorder, page: document, timers, trusted: (event) => event.trustedForTest === true });
  const fire = (selector, type, props = {}) => {
    const target = document.querySelector(selector);
    const event = new document.defaultView.Event(type, { bubbles: true });
    Object.assign(event, { trustedForTest: true }, props);
    target.dispatchEvent(event);
  };
  const clipboard = (flavours, files = []) => ({ getData: (type) => flavours[type] || '', files });
  return {
    scope, document, journal, recorder, timers, fire, clipboard,
    events: () => plain(journal.pending()).map((e) => [e.type, e.details]),
    dirty: () => dirty,
    select: (css) => { anchor = document.querySelector(css).firstChild; },
  };
}

describe('the text of pasted HTML', () => {
  const cases = [
    ['blocks end with line feeds, the outer space is trimmed', '<p>One</p><p>Two <b>three</b></p><ul><li>a</li><li>b</li></ul>', 'One\nTwo three\na\nb'],
    ['cells and line breaks', '<table><tr><td>x</td><th>y</th></tr></table>a<br>b', 'x\ny\na\nb'],
    ['scripts, styles, svg, controls, hyphens, generated and deleted text are left out',
      '<style>p{}</style><p>keep<script>bad()</script><svg><text>pic</text></svg><button>b</button><input value="i">'
      + '<span data-orlix-auto-hyphen="1">-</span><span data-doc-generated="toc">1.</span>'
      + '<del data-doc-change-id="c1">gone</del><del>kept</del></p>', 'keepkept'],
  ];
  for (const [label, html, text] of cases) {
    test(label, () => {
      const s = setup();
      assert.equal(s.scope.OrlixPasteEvidence.textFromHtml(html, s.document), text);
    });
  }

  test('pasteEvidenceText prefers the HTML; misuse throws with the value', () => {
    const s = setup();
    assert.equal(s.recorder.pasteEvidenceText('<p>a</p>', 'plain'), 'a');
    assert.equal(s.recorder.pasteEvidenceText('', 'plain'), 'plain');
    assert.throws(() => s.scope.OrlixPasteEvidence.textFromHtml(null), /null/);
  });
});

describe('the recorder', () => {
  test('records text pastes, object pastes and imports, marking the document dirty each time', () => {
    const s = setup();
    assert.equal(s.recorder.record('', { blockId: 'x' }), false);
    assert.equal(s.dirty(), 0, 'an empty paste records nothing and changes nothing');
    s.recorder.record('three little words', { region: 'note', regionId: 'fn-2' });
    s.recorder.recordObjectPaste({ source: { app: 'orlix-sheets' }, items: [{ type: 'table' }, { type: 'chart' }] });
    s.recorder.recordObjectPaste({ items: [{ type: 'chart' }] });
    s.recorder.recordImport();
    assert.deepEqual(s.events(), [
      ['text-paste', { schemaVersion: 1, region: 'note', regionId: 'fn-2', words: 3, characters: 18, large: false }],
      ['object-paste', { schemaVersion: 1, kind: 'table', sourceApp: 'orlix-sheets' }],
      ['object-paste', { schemaVersion: 1, kind: 'chart', sourceApp: 'unknown' }],
      ['content-import', { schemaVersion: 1, kind: 'image' }],
    ]);
    assert.equal(s.dirty(), 4);
    assert.throws(() => s.recorder.recordObjectPaste({ items: [{ type: 'movie' }] }), /"movie"/);
  });

  test('the body context is the outermost block of the anchor, remembered when the selection leaves the pages', () => {
    const s = setup();
    s.select('[data-doc-block-id="block-b"] em');
    assert.deepEqual(plain(s.recorder.bodyContext()), { blockId: 'block-b' });
    s.select('.page-header');
    s.document.querySelector('.page-header').append('h');
    s.select('.page-header');
    assert.deepEqual(plain(s.recorder.bodyContext()), { blockId: '' }, 'a header holds no body block');
    s.select('[data-doc-block-id="block-a"]');
    s.recorder.bodyContext();
    const outside = s.document.createElement('p');
    outside.textContent = 'elsewhere';
    s.document.body.append(outside);
    s.select('body > p');
    assert.deepEqual(plain(s.recorder.bodyContext()), { blockId: 'block-a' });
  });
});

describe('native pastes and drops', () => {
  test('a paste in the body is recorded when the web view inserts it, with the block it landed in', () => {
    const s = setup();
    s.select('[data-doc-block-id="block-a"]');
    s.fire('[data-doc-block-id="block-a"]', 'paste', { clipboardData: s.clipboard({ 'text/plain': 'silt and sand' }) });
    assert.deepEqual(s.events(), [], 'nothing before the insertion');
    s.fire('[data-doc-block-id="block-a"]', 'input', { inputType: 'insertFromPaste' });
    s.fire('[data-doc-block-id="block-a"]', 'input', { inputType: 'insertFromPaste' });
    assert.deepEqual(s.events(), [['text-paste', { schemaVersion: 1, blockId: 'block-a', words: 3, characters: 13, large: false }]]);
  });

  test('HTML without plain text is read through the sanitizer; a paste nobody inserted is forgotten', () => {
    const s = setup();
    s.fire('.page-content', 'paste', { clipboardData: s.clipboard({ 'text/html': '<p>one</p><p>two</p><script>x</script>' }) });
    s.timers.tick(1);
    s.fire('.page-content', 'input', { inputType: 'insertFromPaste' });
    assert.deepEqual(s.events(), []);
    s.fire('.page-content', 'paste', { clipboardData: s.clipboard({ 'text/html': '<p>one</p><p>two</p><script>x</script>' }) });
    s.fire('.page-content', 'input', { inputType: 'insertFromPaste' });
    assert.deepEqual(s.events().map(([, d]) => [d.words, d.characters]), [[2, 7]]);
  });

  const regions = [
    ['a frame label', '.doc-shape-label', { region: 'frame', regionId: 'shape-7' }],
    ['a header', '.page-header', { region: 'header', regionId: '' }],
    ['a footer editor', '.hf-rich-editor', { region: 'footer', regionId: '' }],
  ];
  for (const [label, css, context] of regions) {
    test(`a paste in ${label} carries ${JSON.stringify(context)}`, () => {
      const s = setup();
      s.fire(css, 'paste', { clipboardData: s.clipboard({ 'text/plain': 'a b' }) });
      s.fire(css, 'input', { inputType: 'insertFromPaste' });
      assert.deepEqual(s.events(), [['text-paste', { schemaVersion: 1, ...context, words: 2, characters: 3, large: false }]]);
    });
  }

  const refused = [
    ['a protected document', { protection: { enabled: true } }, (s) => s.fire('.page-content', 'paste', { clipboardData: s.clipboard({ 'text/plain': 'x' }) })],
    ['a footer that is not editable', undefined, (s) => s.fire('.page-footer', 'paste', { clipboardData: s.clipboard({ 'text/plain': 'x' }) })],
    ['a paste synthesised by a script', undefined, (s) => s.fire('.page-content', 'paste', { trustedForTest: false, clipboardData: s.clipboard({ 'text/plain': 'x' }) })],
  ];
  for (const [label, model, act] of refused) {
    test(`${label} records nothing`, () => {
      const s = setup(model ? { model } : undefined);
      act(s);
      for (const css of ['.page-content', '.page-footer']) s.fire(css, 'input', { inputType: 'insertFromPaste' });
      assert.deepEqual(s.events(), []);
    });
  }

  test('a drop from another program records its text and its pictures; moving text within the document records nothing', () => {
    const s = setup();
    const picture = { type: 'image/png', name: 'map.png' };
    s.fire('.page-content', 'drop', { dataTransfer: s.clipboard({ 'text/plain': 'delta' }, [picture, { type: 'text/plain' }]) });
    s.fire('.page-content', 'input', { inputType: 'insertFromDrop' });
    assert.deepEqual(s.events(), [
      ['text-paste', { schemaVersion: 1, blockId: '', words: 1, characters: 5, large: false }],
      ['content-import', { schemaVersion: 1, kind: 'image' }],
    ]);
    s.fire('[data-doc-block-id="block-a"]', 'dragstart');
    s.fire('.page-content', 'drop', { dataTransfer: s.clipboard({ 'text/plain': 'Rivers' }) });
    s.fire('.page-content', 'input', { inputType: 'insertFromDrop' });
    assert.equal(s.events().length, 2);
  });
});
