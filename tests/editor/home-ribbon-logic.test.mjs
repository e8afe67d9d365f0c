// Logic of the Home tab, the style editor and in-place header editing that
// needs no page: the shortcut table, style editor drafts and based-on
// choices, header markup cleaning and the "link to previous" chain.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js',
  'editor/assets/js/document-ids.js',
  'editor/assets/js/document-outline-numbering.js',
  'editor/assets/js/document-style-defaults.js',
  'editor/assets/js/document-page-setup.js',
  'editor/assets/js/document-style-runtime.js',
  'editor/assets/js/document-header-footer-editing.js',
  'editor/assets/js/document-edit-commit.js',
  'editor/assets/js/document-formatting.js',
  'editor/assets/js/document-style-editor-ui.js',
  'editor/assets/js/orlix-office/ribbon-tabs.js',
  'editor/assets/js/orlix-office/ribbon-menus.js',
  'editor/assets/js/document-home-ribbon-ui.js',
]);
const ribbon = scope.OrlixDocumentHomeRibbonUI;
const editor = scope.OrlixDocumentStyleEditorUI;
const headers = scope.OrlixDocumentHeaderFooterEditing;
const runtime = scope.OrlixDocumentStyles;

test('keyboard shortcuts of the Home commands', () => {
  const key = (key, extra = {}) => ({ key, code: '', ctrlKey: true, altKey: false, shiftKey: false, metaKey: false, ...extra });
  const CASES = [
    [key('b'), ['format', 'bold']],
    [key('B'), ['format', 'bold']],
    [key('i', { ctrlKey: false, metaKey: true }), ['format', 'italic']],
    [key('u'), ['format', 'underline']],
    [key('1', { altKey: true, code: 'Digit1' }), ['style', 'heading1']],
    // Alt may change the character: the physical key decides.
    [key('¡', { altKey: true, code: 'Digit1' }), ['style', 'heading1']],
    [key('3', { altKey: true, code: 'Digit3' }), ['style', 'heading3']],
    [key('4', { altKey: true, code: 'Digit4' }), null],
    [key('1', { code: 'Digit1' }), null],
    [key('b', { altKey: true }), null],
    [key('b', { shiftKey: true }), null],
    [key('b', { ctrlKey: false }), null],
    [key('b', { isComposing: true }), null],
  ];
  for (const [event, expected] of CASES) {
    const found = ribbon.shortcutFor(event);
    assert.deepEqual(found ? plain(found.action) : null, expected, JSON.stringify(event));
  }
});

test('the styles a style may be based on leave out itself, its descendants and the other type', () => {
  const styles = plain(scope.OrlixDocumentStyleDefaults.normalizeAllStyles({
    custom: { type: 'paragraph', displayName: 'Custom', basedOn: 'heading1' },
    deeper: { type: 'paragraph', displayName: 'Deeper', basedOn: 'custom' },
  }, null));
  const choices = (name) => plain(editor.basedOnChoices(styles, name, runtime.styleDependsOn));
  assert.deepEqual(choices('custom'), ['normal', 'title', 'heading1', 'heading2', 'heading3', 'header', 'footer', 'caption']);
  assert.deepEqual(choices('normal'), [], 'every other paragraph style descends from normal');
  assert.deepEqual(choices('heading1'), ['normal', 'title', 'heading2', 'heading3', 'header', 'footer', 'caption'], 'not its descendants custom and deeper');
  assert.deepEqual(choices('subtle'), ['emphasis', 'strong'], 'a character style: only character styles');
  assert.deepEqual(choices('emphasis'), ['strong'], 'not its child subtle');
  assert.throws(() => editor.basedOnChoices(styles, 'missing', runtime.styleDependsOn), /Unknown style: missing/);
});

test('style editor drafts clamp every field and leave unset properties unset', () => {
  const shown = editor.shownFor({
    type: 'paragraph', fontFamily: 'Inter', fontSize: 12, color: '#111111', lineHeight: 1.45,
    letterSpacing: 1, spaceBefore: 4, marginLeft: 2, textIndent: 1, fontWeight: '700',
  });
  const sparse = editor.shownFor({ type: 'paragraph', fontFamily: 'Inter', fontSize: 12, color: '#111111', lineHeight: 1.45 });
  const CASES = [
    // field texts -> expected draft members
    [{ fontSize: '300' }, { fontSize: 240 }],
    [{ fontSize: '2' }, { fontSize: 6 }],
    [{ fontSize: 'x' }, { fontSize: 12 }],
    [{ letterSpacing: '-50' }, { letterSpacing: -20 }],
    [{ letterSpacing: '150' }, { letterSpacing: 100 }],
    [{ spaceBefore: '-3' }, { spaceBefore: 0 }],
    [{ lineHeight: '0.2' }, { lineHeight: 0.6 }],
    [{ textIndent: '-900' }, { textIndent: -500 }],
    [{ marginLeft: '-1' }, { marginLeft: 0 }],
    [{ color: 'red' }, { color: '#111111' }],
    [{ color: '#A0B0C0' }, { color: '#a0b0c0' }],
    [{ fontWeight: '900' }, { fontWeight: '400' }],
    [{ textDecoration: 'line-through' }, { textDecoration: 'line-through' }],
    [{ fontFamily: 'Fira Code; color: red' }, { fontFamily: 'Fira Code color: red' }],
  ];
  const base = { fontFamily: 'Inter', fontSize: '12', color: '#111111', lineHeight: '1.45', basedOn: 'normal' };
  for (const [fields, expected] of CASES) {
    const draft = plain(editor.draftFromValues({ ...base, ...fields }, 'paragraph', shown));
    for (const [prop, value] of Object.entries(expected)) assert.deepEqual(draft[prop], value, `${JSON.stringify(fields)} -> ${prop}`);
  }
  const untouched = plain(editor.draftFromValues({ ...base, ...plain(editor.fieldValues(sparse)), basedOn: 'normal' }, 'paragraph', sparse));
  for (const prop of ['letterSpacing', 'marginLeft', 'marginRight', 'textIndent', 'textTransform', 'spaceBefore']) {
    assert.equal(prop in untouched, false, `${prop} stays unset when its field was not changed`);
  }
  assert.equal(untouched.fontSize, 12);
  const character = plain(editor.draftFromValues({ ...base, alignment: 'center', backgroundColor: 'transparent' }, 'character', editor.shownFor({ type: 'character' })));
  assert.equal('alignment' in character || 'lineHeight' in character, false, 'paragraph fields are not part of a character style');
  assert.throws(() => editor.draftFromValues({}, 'table'), /paragraph or character, got table/);
});

test('the style list summary', () => {
  assert.equal(editor.styleSummary({ fontFamily: '"Fira Code", monospace', fontSize: 10.25 }), 'Fira Code · 10.3pt');
  assert.equal(editor.styleSummary({}), 'Inter · 12pt');
});

test('header and footer markup keeps only its small vocabulary', () => {
  const { document } = domGlobals();
  const clean = (html) => headers.sanitizeHeaderFooterHtml(html, document);
  const png = 'data:image/png;base64,iVBORw0KGgo=';
  const CASES = [
    ['<b>Bold</b> <i>it</i><!-- note -->', '<b>Bold</b> <i>it</i>'],
    ['<a href="https://x.test" onclick="go()">link</a>', 'link'],
    ['<h1 class="x">Title</h1><script>alert(1)</script><style>p{}</style>', 'Title'],
    ['<span style="color: red; position: fixed; background-image: url(x); font-weight: 700">t</span>', '<span style="color: red; font-weight: 700">t</span>'],
    ['<span style="color: expression(<x>)">t</span>', '<span>t</span>'],
    [`<img src="${png}" alt="${'a'.repeat(300)}" onerror="x()">`, `<img src="${png}" alt="${'a'.repeat(240)}">`],
    ['<img src="https://tracker.test/p.png">', ''],
    ['<img src="data:text/html;base64,PHA+">', ''],
    ['<table><tbody><tr><td colspan="2" width="9">c</td></tr></tbody></table>', '<table><tbody><tr><td colspan="2">c</td></tr></tbody></table>'],
  ];
  for (const [input, expected] of CASES) assert.equal(clean(input), expected, input);
  const holder = document.createElement('div');
  holder.innerHTML = clean('<span data-field="page" class="doc-field" onclick="x()">3</span>');
  const field = holder.firstChild;
  assert.deepEqual([...field.attributes].map((a) => `${a.name}=${a.value}`).sort(), ['contenteditable=false', 'data-field=page'], 'a field keeps its kind and is not editable');
  assert.throws(() => headers.sanitizeHeaderFooterHtml('<b>x</b>', null), /needs a document/);
});

test('a linked header or footer is found back through the sections', () => {
  const sections = [
    { id: 's1', header: { linkToPrevious: true }, footer: {} },
    { id: 's2', header: { linkToPrevious: true }, footer: { linkToPrevious: false } },
    { id: 's3', header: { linkToPrevious: true }, footer: { linkToPrevious: true } },
    { id: 's4', header: { linkToPrevious: false }, footer: { linkToPrevious: true } },
  ];
  assert.deepEqual([0, 1, 2, 3].map((i) => headers.ownerIndex(sections, i, 'header')), [0, 0, 0, 3]);
  assert.deepEqual([0, 1, 2, 3].map((i) => headers.ownerIndex(sections, i, 'footer')), [0, 1, 1, 1]);
  assert.throws(() => headers.ownerIndex(sections, 0, 'sidebar'), /header or footer, got sidebar/);
});
