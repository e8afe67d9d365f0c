// Editor session against the real document model and block collector, a
// one-page stand-in layout and a recording platform facade: coalesced typing,
// undo after save, one save for two quick requests, failed saves shown, the
// held close, recovery after a crash, new/open/replace, properties, word
// count and the export command.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { plain, repoRoot, loadEditorScripts } from './load.mjs';
import { loadDocumentModules } from './document-modules.mjs';
import { fakeTimers } from './fake-timers.mjs';
import { loadPackageScripts, PACKAGE_OPTIONS } from './fixtures/packages/package-fixtures.mjs';
import { rawZip } from './fixtures/packages/raw-zip.mjs';

const FILES = ['orlix-office/settings.js', 'document-history.js', 'document-recovery.js', 'document-word-count.js', 'document-incremental-model.js',
  'document-pagination-state-controller.js', 'document-session.js'];
const settle = async () => { for (let i = 0; i < 10; i += 1) await new Promise((done) => setImmediate(done)); };
const deferred = () => { let resolve; let reject; const promise = new Promise((y, n) => { resolve = y; reject = n; }); return { promise, resolve, reject }; };

// The interface catalogs' lookup, loaded before the session when a test
// looks at translated texts.
const I18N_FILES = ['orlix-office/office-i18n.js', 'orlix-office/i18n.js'];
const CATALOGS = Object.fromEntries(['en', 'hr', 'sl'].map((locale) => [
  locale, JSON.parse(readFileSync(`${repoRoot}/assets/i18n/${locale}.json`, 'utf8')),
]));

function boot({ save, launch = null, recoveryStore = null, choice = 'cancel', exporters = {}, extra = {}, i18n = false, open = null } = {}) {
  const ctx = loadDocumentModules();
  for (const file of [...(i18n ? I18N_FILES : []), ...FILES]) vm.runInContext(readFileSync(`${repoRoot}/editor/assets/js/${file}`, 'utf8'), ctx, { filename: file });
  const { document } = ctx;
  document.body.innerHTML = '<span id="documentStateLabel"></span><span id="statusPage"></span><span id="statusWords"></span><div id="pageStack"></div>';
  const stack = document.getElementById('pageStack');
  const timers = fakeTimers();
  const calls = [];
  const notes = [];
  const store = recoveryStore || { value: null };
  const pages = () => Array.from(stack.querySelectorAll('section.doc-page'));
  let pagination = null;
  const collector = ctx.OrlixDocumentBlocks.createCollector({
    pages, contentBox: (page) => page.querySelector('.page-content'),
    onSerialized: (html) => pagination && pagination.resetFromHtml(html),
  });
  pagination = ctx.OrlixDocumentPaginationStateController.create({
    pages, contentBox: (page) => page.querySelector('.page-content'), collector,
    getModel: () => session.getModel(), selectionFocus: () => stack.querySelector('.page-content p'),
  });
  const layout = {
    runs: 0,
    isLocked: () => false,
    distributeBlocks(blocks) {
      layout.runs += 1;
      const page = document.createElement('section');
      page.className = 'doc-page';
      page.innerHTML = '<div class="page-content" contenteditable="true"></div>';
      page.firstChild.append(...blocks);
      stack.replaceChildren(page);
      return {};
    },
  };
  const api = {
    setDocumentTitle: (t) => calls.push(['title', t]),
    setDirtyState: (d) => calls.push(['dirty', d]),
    clearProjectPath: () => calls.push(['clearProjectPath']),
    adoptProjectPath: (p) => calls.push(['adopt', p]),
    confirmReplace: async () => choice,
    closeSaveResult: async (saved) => calls.push(['closeSaveResult', saved]),
    getLaunchProject: async () => launch,
    exportDocumentPdf: async (payload, name) => { calls.push(['pdf', name]); return { canceled: false, systemDialog: false }; },
  };
  const facade = {
    api,
    capabilities: { fileSave: true, recovery: true },
    async saveFile(payload, name, as) {
      calls.push(['saveFile', name, as, plain(payload)]);
      return save ? save(payload) : { canceled: false, path: '/tmp/a.owrite' };
    },
    async openFile() { return open ? open() : { canceled: false, data: { projectType: 'document', title: 'Opened', html: '<p>opened text</p>' } }; },
    async exportFile(options) { calls.push(['exportFile', plain(options)]); return { canceled: false }; },
    recovery: {
      async save(payload) { store.value = { ...plain(payload), savedAt: '2024-05-01T10:00:00.000Z', projectPath: '' }; return { ok: true }; },
      async get() { return store.value; },
      async clear() { calls.push(['recovery.clear']); store.value = null; return true; },
      async prompt() { return 'restore'; },
    },
  };
  const session = ctx.OrlixDocumentSession.createSession({
    models: ctx.OrlixDocumentModel, collector, layout: () => layout, pagination, platform: () => facade,
    pages, document: () => document, notify: (text, kind) => notes.push([kind, text]), timers, now: timers.now,
    interfaceLanguage: () => 'en', exporters, ...extra,
  });
  const content = () => stack.querySelector('.page-content');
  // One keystroke: the page changes first, then the typing path reports it.
  const type = (text) => {
    const p = content().querySelector('p');
    if (p.firstChild && p.firstChild.nodeName === 'BR') p.firstChild.remove();
    p.append(text);
    session.onEditorChange('', { preserveLiveLayout: true });
  };
  return { ctx, session, timers, calls, notes, store, content, type, layout, stack, document, pagination };
}

test('ten quick keystrokes make one "Document edit" entry; undo removes them all and dirties', async () => {
  const b = boot();
  await b.session.start();
  assert.equal(b.session.state().historySize, 1);
  for (const ch of 'abcdefghij') { b.type(ch); b.timers.tick(100); }
  assert.equal(b.session.state().historySize, 1, 'nothing committed within the delay');
  b.timers.tick(240);
  assert.equal(b.session.state().historySize, 2);
  assert.equal(b.session.history.list()[1].label, 'Document edit');
  assert.match(b.session.getModel().html, /abcdefghij/);
  assert.equal(b.pagination.state().metrics.patches, 1, 'typing is committed by patching the edited page');
  assert.equal(b.layout.runs, 1, 'typing does not lay the document out again');
  assert.equal(b.session.state().dirty, true);
  assert.equal(b.document.getElementById('documentStateLabel').textContent, '• Untitled document — Orlix Write');
  b.session.undo();
  assert.doesNotMatch(b.content().innerHTML, /abc/);
});

test('undo after a save makes the document dirty again without touching updatedAt', async () => {
  const b = boot();
  await b.session.start();
  b.type('hello');
  await b.session.save();
  assert.equal(b.session.state().dirty, false);
  const saved = b.calls.find(([k]) => k === 'saveFile');
  assert.equal(saved[1], 'Untitled document');
  assert.match(saved[3].write.html, /hello/, 'the pending commit is flushed before saving');
  assert.deepEqual(b.notes, [['info', 'Saved']]);
  const stamp = b.session.getModel().updatedAt;
  b.timers.tick(5000);
  assert.equal(b.session.undo(), true);
  assert.equal(b.session.state().dirty, true);
  assert.equal(b.session.getModel().updatedAt, stamp);
});

test('two quick saves make one save; a save while typing continues leaves the document dirty', async () => {
  const gate = deferred();
  const b = boot({ save: () => gate.promise });
  await b.session.start();
  b.type('x');
  const first = b.session.save();
  const second = await b.session.save();
  assert.equal(second, null);
  b.type('y');
  gate.resolve({ canceled: false, path: '/tmp/a.owrite' });
  await first;
  assert.equal(b.calls.filter(([k]) => k === 'saveFile').length, 1);
  assert.equal(b.session.state().dirty, true);
});

test('failed saves are shown; a held close keeps the window open when the save fails or is cancelled', async () => {
  const b = boot({ save: () => { throw new Error('The file changed on disk since it was opened.'); } });
  await b.session.start();
  b.type('x');
  assert.equal(await b.session.saveCommand(), null);
  assert.deepEqual(b.notes.at(-1), ['error', 'The document was not saved: The file changed on disk since it was opened.']);
  assert.equal(b.session.state().dirty, true);
  assert.equal(await b.session.saveBeforeClose(), false);
  assert.match(b.notes.at(-1)[1], /window stays open: The file changed on disk/);
  assert.equal(b.calls.some(([k]) => k === 'closeSaveResult'), false);

  const c = boot({ save: () => ({ canceled: true }) });
  await c.session.start();
  c.type('x');
  assert.equal(await c.session.saveBeforeClose(), false);
  assert.deepEqual(c.calls.at(-1), ['closeSaveResult', false]);
  const d = boot();
  await d.session.start();
  d.type('x');
  assert.equal(await d.session.saveBeforeClose(), true);
  assert.deepEqual(d.calls.at(-1), ['closeSaveResult', true]);
});

test('a snapshot written before a crash is offered at the next start and restores the text', async () => {
  const recoveryStore = { value: null };
  const before = boot({ recoveryStore });
  await before.session.start();
  before.type('unsaved work');
  before.timers.tick(30000);
  await settle();
  assert.match(recoveryStore.value.data.html, /unsaved work/);

  const after = boot({ recoveryStore });
  assert.equal(await after.session.start(), 'recovered');
  assert.match(after.content().textContent, /unsaved work/);
  assert.equal(after.session.state().dirty, true);
  assert.equal(after.session.state().label, '• Untitled document — Orlix Write — Recovered');
  assert.equal(recoveryStore.value, null);
  assert.deepEqual(after.notes, [['info', 'Recovered unsaved document.']]);
});

test('every successful save clears the recovery snapshot', async () => {
  const recoveryStore = { value: null };
  const b = boot({ recoveryStore });
  await b.session.start();
  b.type('draft');
  b.timers.tick(30000);
  await settle();
  assert.ok(recoveryStore.value);
  await b.session.save();
  assert.equal(recoveryStore.value, null);
  assert.equal(await boot({ recoveryStore }).session.start(), 'none');
});

test('replacing: a launch project opens, a dirty document asks, cancel keeps it, new document resets', async () => {
  const b = boot({ launch: { canceled: false, data: { projectType: 'document', title: 'Essay', html: '<p>launch text</p>' } } });
  assert.equal(await b.session.start(), 'opened');
  assert.equal(b.session.getModel().title, 'Essay');
  b.type(' more');
  assert.equal(await b.session.requestNew(), null, 'cancel keeps the document');
  assert.match(b.content().textContent, /more/);
  assert.throws(() => b.session.loadModel({ projectType: 'sheet' }), /Invalid document project\./);
  const model = await b.session.newDocument(false, { title: '  Lab report ', size: 'Letter', orientation: 'landscape', margins: 'narrow' });
  assert.equal(model.title, 'Lab report');
  assert.equal(model.page.size, 'Letter');
  assert.deepEqual(plain(b.session.history.list().map((e) => e.label)), ['New document']);
  assert.equal(b.session.state().dirty, false);
  assert.ok(b.calls.some(([k]) => k === 'clearProjectPath'));
});

test('the status bar is written only when its text changes', async () => {
  const b = boot();
  await b.session.start();
  const page = b.document.getElementById('statusPage');
  const words = b.document.getElementById('statusWords');
  b.type('Two words');
  b.timers.tick(1000);
  const shown = [page.firstChild, words.firstChild];
  b.type(' ');
  b.timers.tick(1000);
  assert.deepEqual([page.textContent, words.textContent], ['Page 1 of 1', '2 words']);
  assert.ok(page.firstChild === shown[0] && words.firstChild === shown[1], 'unchanged texts keep their nodes');
  b.type('more');
  b.timers.tick(1000);
  assert.equal(words.textContent, '3 words');
  assert.ok(page.firstChild === shown[0], 'the page status did not change');
});

test('the status bar in the interface language, written again when the language changes', async () => {
  const b = boot({ i18n: true });
  await b.session.start();
  b.type('Two words');
  b.timers.tick(1000);
  const status = () => [b.document.getElementById('statusPage').textContent, b.document.getElementById('statusWords').textContent];
  assert.deepEqual(status(), ['Page 1 of 1', '2 words']);
  for (const [locale, expected] of [['hr', ['Stranica 1 od 1', '2 riječi']], ['sl', ['Stran 1 od 1', '2 besedi']], ['en', ['Page 1 of 1', '2 words']]]) {
    await b.ctx.OrlixI18n.load(locale, CATALOGS);
    b.session.relabelStatus();
    assert.deepEqual(status(), expected, locale);
  }
});

test('the word count takes the plural form of the interface language', async () => {
  const b = boot({ i18n: true });
  const cases = {
    en: [[0, '0 words'], [1, '1 word'], [2, '2 words'], [21, '21 words']],
    hr: [[0, '0 riječi'], [1, '1 riječ'], [2, '2 riječi'], [4, '4 riječi'], [5, '5 riječi'], [21, '21 riječ'], [112, '112 riječi']],
    sl: [[0, '0 besed'], [1, '1 beseda'], [2, '2 besedi'], [3, '3 besede'], [4, '4 besede'], [5, '5 besed'], [101, '101 beseda'], [102, '102 besedi']],
  };
  for (const [locale, rows] of Object.entries(cases)) {
    await b.ctx.OrlixI18n.load(locale, CATALOGS);
    assert.deepEqual(rows.map(([count]) => b.ctx.OrlixDocumentWordCount.wordsLabel(count)), rows.map(([, text]) => text), locale);
  }
});

test('properties, word count, status bar and the export command', async () => {
  const b = boot({ exporters: { txt: async (model, labels) => `${model.title} ${labels.footnotes}` } });
  await b.session.start();
  b.type('Two words');
  b.timers.tick(1000);
  assert.equal(b.document.getElementById('statusWords').textContent, '2 words');
  assert.equal(b.document.getElementById('statusPage').textContent, 'Page 1 of 1');
  b.session.applyProperties({ title: '  ', author: ' Ana ', description: ' notes ' });
  const model = b.session.getModel();
  assert.deepEqual([model.title, model.metadata.author, model.metadata.description], ['Untitled document', 'Ana', 'notes']);
  assert.equal(b.session.history.list().at(-1).label, 'Document properties changed');
  assert.deepEqual(plain(b.session.wordCountFigures()), { words: 2, paragraphs: 1, charactersWithoutSpaces: 8, charactersWithSpaces: 9, pages: 1 });

  assert.equal(await b.session.exportDocument('docx'), undefined);
  assert.deepEqual(b.notes.at(-1), ['error', 'Export failed. Unsupported export format.']);
  b.session.getModel().title = 'My: essay?';
  await b.session.exportDocument('txt');
  const [, options] = b.calls.find(([k]) => k === 'exportFile');
  assert.deepEqual(options, { defaultPath: 'My- essay-.txt', mime: 'text/plain;charset=utf-8', filters: [{ name: 'Plain Text', extensions: ['txt'] }], dataType: 'text', text: 'My: essay? Footnotes' });
  assert.deepEqual(b.notes.at(-1), ['info', 'Export complete.']);
  await b.session.exportDocument('odt');
  assert.match(b.notes.at(-1)[1], /^Export failed\. ODT export is not available/);
});

test('a recovery snapshot after a commit patches the marked page instead of serializing every page', async () => {
  const recoveryStore = { value: null };
  const b = boot({ recoveryStore });
  await b.session.start();
  b.type('first words');
  b.timers.tick(1000);
  const resets = b.pagination.state().resets;
  // A change the commit has not seen yet: only the page is marked.
  b.content().querySelector('p').append(' and more');
  b.pagination.markSelection();
  assert.equal(await b.session.recovery.persist(), true);
  assert.equal(b.pagination.state().resets, resets, 'no full serialization');
  const stored = recoveryStore.value.data.html;
  assert.match(stored, /first words and more/);
  assert.equal(stored, b.session.persistenceBarrier(), 'the snapshot equals a full serialization');
});

test('export: the exporter runs with every page awake, and the pages sleep again after it, even when it fails', async () => {
  const log = [];
  let awake = false;
  const withHydratedPages = async (callback) => {
    awake = true;
    log.push('wake');
    try { return await callback(); } finally { awake = false; log.push('sleep'); }
  };
  const exporter = async (model) => {
    log.push(`export awake=${awake} ${/typed/.test(model.html)}`);
    if (model.title === 'Broken') throw new Error('The exporter stopped.');
    return 'text';
  };
  const b = boot({ extra: { withHydratedPages } });
  await b.session.start();
  b.session.setExporter('txt', exporter);
  b.type('typed');
  await b.session.exportDocument('txt');
  assert.deepEqual(log, ['wake', 'export awake=true true', 'sleep']);
  assert.deepEqual(b.notes.at(-1), ['info', 'Export complete.']);
  log.length = 0;
  b.session.getModel().title = 'Broken';
  assert.equal(await b.session.exportDocument('txt'), undefined);
  assert.deepEqual(log, ['wake', 'export awake=true true', 'sleep']);
  assert.deepEqual(b.notes.at(-1), ['error', 'Export failed. The exporter stopped.']);
  assert.throws(() => b.session.setExporter('docx', exporter), /setExporter needs one of .*got "docx"/);
  assert.throws(() => b.session.setExporter('txt', 'x'), /exporter function for txt, got string/);
});

test('a local commit is one step with its own label, patched from the marked pages, apart from typing before and after', async () => {
  const frames = [];
  const balanced = [];
  const reflow = { balanceAfterLocalChange: (boxes, bookmark) => { balanced.push([boxes.length, bookmark]); return false; } };
  const b = boot({ extra: { reflow: () => reflow, requestFrame: (callback) => frames.push(callback) } });
  await b.session.start();
  b.type('plain');
  // A command settles the typing before it first.
  b.session.flushPendingHistory();
  const runs = b.layout.runs;
  const patches = b.pagination.state().metrics.patches;
  b.content().querySelector('p').innerHTML = '<span style="font-weight: 700">plain</span>';
  const range = b.session.commitLocalChange('Formatting changed', null, null, [b.content()]);
  assert.deepEqual(plainRange(range), { first: 0, last: 0 });
  assert.equal(b.session.state().dirty, true);
  // Typing right after the command is a step of its own: the page settles
  // the command's step before the input changes it.
  assert.equal(b.session.settleLocalCommit(), true);
  assert.equal(b.session.settleLocalCommit(), false, 'nothing waits any more');
  b.type(' more');
  b.timers.tick(2000);
  assert.deepEqual(plain(b.session.history.list().map((row) => row.label).slice(-3)), ['Document edit', 'Formatting changed', 'Document edit']);
  assert.equal(b.layout.runs, runs, 'the document was not laid out again');
  assert.equal(b.pagination.state().metrics.patches, patches + 2, 'both steps patched the marked page');
  assert.match(b.session.getModel().html, /<span style="font-weight: 700">plain<\/span> more/);
  // The page it changed is balanced on the next frame.
  assert.equal(frames.length, 1);
  frames.shift()();
  assert.deepEqual(balanced, [[1, null]]);

  // Undo while the command's step still waits records it under its label first.
  b.content().querySelector('p').textContent = 'PLAIN MORE';
  b.session.commitLocalChange('Formatting changed', null, null, [b.content()]);
  b.session.undo();
  const rows = b.session.history.list();
  assert.deepEqual([rows.at(-1).label, rows.at(-1).future], ['Formatting changed', true]);
  assert.match(b.content().innerHTML, /font-weight: 700/);
  assert.throws(() => b.session.commitLocalChange('', null, null, []), /commitLocalChange needs a history label, got /);
});

function plainRange(value) {
  return value ? { first: value.first, last: value.last } : value;
}

// The interface in Croatian (and Slovenian for the plural forms) through the
// shipped catalogs and the real lookup.
const catalog = (locale) => JSON.parse(readFileSync(`${repoRoot}/assets/i18n/${locale}.json`, 'utf8'));
async function lookupIn(locale) {
  const i18n = loadEditorScripts(['editor/assets/js/orlix-office/office-i18n.js', 'editor/assets/js/orlix-office/i18n.js']).OrlixI18n;
  await i18n.load(locale, { en: catalog('en'), [locale]: catalog(locale) });
  return i18n;
}

test('in Croatian the session speaks the catalog: history labels, the status bar and a refused package, whose error keeps its English message', async () => {
  const hr = catalog('hr');
  const i18n = await lookupIn('hr');
  const packages = loadPackageScripts();
  const refusals = [
    ['a package without its manifest', rawZip([]), 'Orlix Write project is missing manifest.json.',
      hr.validationEntryMissing.replace('{app}', 'Orlix Write').replace('{name}', 'manifest.json')],
    ['bytes that are no ZIP archive', new Uint8Array([1, 2, 3, 4]), 'Invalid ZIP package.', hr.packageZipInvalid],
  ];
  for (const [label, bytes, english, croatian] of refusals) {
    const refused = await packages.browser.inspect(bytes, PACKAGE_OPTIONS).then(() => null, (error) => error);
    assert.equal(refused && refused.message, english, `${label}: the thrown message stays English`);
    const b = boot({ open: () => Promise.reject(refused), extra: { translate: (key, fallback) => i18n.tr(key, fallback) } });
    b.document.documentElement.lang = 'hr';
    await b.session.start();
    assert.deepEqual(plain(b.session.history.list().map((row) => row.label)), [hr.historyDocumentOpened]);
    assert.equal(b.document.getElementById('statusPage').textContent, 'Stranica 1 od 1');
    b.type('Dvije riječi');
    b.timers.tick(1000);
    assert.equal(b.document.getElementById('statusWords').textContent, '2 riječi');
    assert.deepEqual(plain(b.session.history.list().map((row) => row.label)), [hr.historyDocumentOpened, hr.historyDocumentEdit]);
    b.session.markDirty(false);
    assert.equal(await b.session.requestOpen(), null);
    assert.deepEqual(b.notes, [['error', croatian]], `${label}: the user reads the catalog text`);
    assert.notEqual(croatian, english);
    assert.doesNotMatch(croatian, /[{}]/, 'every slot is filled');
  }
});

test('the status bar counts words in the plural forms of each language', async () => {
  const { ctx } = boot();
  const label = ctx.OrlixDocumentWordCount.wordsLabel;
  const lookups = { en: await lookupIn('en'), hr: await lookupIn('hr'), sl: await lookupIn('sl') };
  const cases = [
    ['en', 1, '1 word'], ['en', 2, '2 words'], ['en', 0, '0 words'],
    ['hr', 1, '1 riječ'], ['hr', 3, '3 riječi'], ['hr', 21, '21 riječ'], ['hr', 12, '12 riječi'],
    ['sl', 1, '1 beseda'], ['sl', 2, '2 besedi'], ['sl', 4, '4 besede'], ['sl', 5, '5 besed'], ['sl', 102, '102 besedi'],
  ];
  for (const [locale, count, expected] of cases) {
    const i18n = lookups[locale];
    assert.equal(label(count, (key, fallback) => i18n.tr(key, fallback), locale), expected, `${locale} ${count}`);
  }
  assert.equal(label(1), '1 word', 'English without a lookup');
});
