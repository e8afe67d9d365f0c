// Main editor module against a fake platform facade: start-up and the launch
// project, dirty reporting, saving (revision check, paste evidence, failures
// shown), the save-before-close answer, replacing a dirty document, opening
// through the dialog, Ctrl+O or a recent path, and Save As.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { loadEditorScripts, plain } from './load.mjs';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';

const PAGE = `<!doctype html><html><head></head><body>
  <button id="fileNewButton">New</button><button id="fileOpenButton">Open</button><button id="fileSaveButton">Save</button>
  <button id="fileSaveAsButton">Save As...</button>
  <main id="documentWorkspace"><div id="pageStack" class="page-stack"></div></main>
  <footer><span id="statusPage"></span><span id="statusWords"></span><span id="statusDocument"></span></footer>
  <div id="toastRegion"></div></body></html>`;

const deferred = () => {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => { resolve = yes; reject = no; });
  return { promise, resolve, reject };
};

const settle = async () => { for (let i = 0; i < 20; i += 1) await new Promise((done) => setImmediate(done)); };

// Boots the editor on a fresh page with a recording fake facade.
async function boot(options = {}) {
  const window = parseHTML(PAGE);
  const { document } = window;
  const calls = [];
  const warnings = [];
  let closeHandler = null;
  const record = (name) => (...args) => { calls.push([name, ...args]); };
  const api = {
    setDocumentTitle: record('setDocumentTitle'),
    setDirtyState: record('setDirtyState'),
    clearProjectPath: () => { calls.push(['clearProjectPath']); return true; },
    async getLaunchProject() { calls.push(['getLaunchProject']); return options.launch ? options.launch() : null; },
    async openProjectPath(path) { calls.push(['openProjectPath', path]); return options.openPath(path); },
    async confirmReplace() { calls.push(['confirmReplace']); return options.choice || 'cancel'; },
    async closeSaveResult(saved) { calls.push(['closeSaveResult', saved]); },
    onRequestSaveAndClose(callback) { closeHandler = callback; return () => {}; },
  };
  const facade = {
    mode: 'desktop',
    api,
    capabilities: { fileSave: true },
    async saveFile(payload, name, as) {
      calls.push(['saveFile', JSON.parse(JSON.stringify(payload)), name, as]);
      return options.save ? options.save(payload) : { canceled: false, path: '/tmp/essay.owrite' };
    },
    async openFile() { calls.push(['openFile']); return options.openFile ? options.openFile() : { canceled: true }; },
    recovery: { async clear() { calls.push(['recovery.clear']); return true; } },
  };
  let readyEvents = 0;
  document.addEventListener('orlix:editor-ready', () => { readyEvents += 1; });
  const scope = loadEditorScripts([...DOCUMENT_MODULE_FILES, 'editor/assets/js/document-profile.js'], {
    document,
    DOMParser: window.DOMParser,
    Node: window.Node,
    HTMLElement: window.HTMLElement,
    DocumentFragment: window.DocumentFragment,
    CustomEvent: window.CustomEvent,
    navigator: { language: 'en-US' },
    performance: { mark: () => {} },
    OrlixPlatform: facade,
    console: { ...console, warn: (...args) => warnings.push(args.join(' ')), error: (...args) => warnings.push(args.join(' ')) },
    setTimeout: (fn, ms) => { const timer = setTimeout(fn, ms); timer.unref(); return timer; },
  });
  await settle();
  const profile = scope.OrlixDocumentProfile;
  const content = () => document.querySelector('#pageStack .page-content');
  return {
    document, window, profile, calls, warnings,
    readyEvents: () => readyEvents,
    closeHandler: () => closeHandler,
    content,
    toasts: () => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => [t.dataset.kind, t.textContent]),
    type(text) {
      content().firstElementChild.textContent = text;
      content().dispatchEvent(new window.Event('input', { bubbles: true }));
    },
    key(key, modifiers = {}) {
      const event = new window.Event('keydown', { bubbles: true, cancelable: true });
      Object.assign(event, { key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...modifiers });
      content().dispatchEvent(event);
      return event;
    },
    named: (name) => calls.filter((call) => call[0] === name),
  };
}

test('start shows one empty page, announces readiness and asks once for the launch project', async () => {
  const editor = await boot();
  const pages = editor.document.querySelectorAll('#pageStack > section.doc-page');
  assert.equal(pages.length, 1);
  assert.equal(pages[0].dataset.page, '1');
  assert.deepEqual([...pages[0].children].map((child) => child.className),
    ['page-header', 'page-content', 'page-footnotes', 'page-footer', 'page-number-field']);
  const content = editor.content();
  assert.deepEqual(
    [content.getAttribute('contenteditable'), content.getAttribute('spellcheck'), content.dataset.pageContent, content.lang],
    ['true', 'true', '0', 'en'],
  );
  assert.equal(pages[0].querySelector('.page-footnotes').getAttribute('aria-label'), 'Footnotes');
  assert.match(pages[0].getAttribute('style'), /--page-width: ?793\.7px/);
  assert.match(pages[0].getAttribute('style'), /--margin-left: ?96px/);
  assert.equal(editor.document.documentElement.dataset.orlixReady, '1');
  assert.equal(editor.readyEvents(), 1);
  assert.equal(editor.named('getLaunchProject').length, 1);
  assert.equal(editor.profile.state().launch, 'none');
  assert.deepEqual(editor.named('setDirtyState'), [], 'a fresh start leaves the window title alone');
  await assert.rejects(editor.profile.start(), /already started/);
});

test('the launch project: opened, refused with a message, or quietly unavailable', async () => {
  const essay = {
    projectType: 'document', title: 'Essay',
    html: '<p>River essay</p><script>window.hacked = 1</script><p><img src="x.png" onerror="window.hacked = 2">Tail</p>',
  };
  const cases = [
    { name: 'an open result', launch: async () => ({ data: essay, path: '/tmp/Essay.owrite' }), state: 'opened', toasts: [] },
    {
      name: 'a bare path', launch: async () => '/tmp/Essay.owrite',
      openPath: async () => ({ data: essay, path: '/tmp/Essay.owrite' }), state: 'opened', toasts: [], opened: '/tmp/Essay.owrite',
    },
    { name: 'nothing', launch: async () => null, state: 'none', toasts: [] },
    {
      name: 'an unbound command', launch: async () => { throw 'launch_project is not available in this version.'; },
      state: 'unavailable', toasts: [], warned: /launch_project is not available/,
    },
    {
      name: 'a host failure', launch: async () => { throw new Error('The file exceeds 64 MB.'); },
      state: 'failed', toasts: [['error', 'The file exceeds 64 MB.']],
    },
    {
      name: 'another kind of project', launch: async () => ({ data: { projectType: 'presentation' } }),
      state: 'failed', toasts: [['error', 'Invalid document project.']],
    },
  ];
  for (const item of cases) {
    const editor = await boot(item);
    assert.equal(editor.profile.state().launch, item.state, item.name);
    assert.deepEqual(editor.toasts(), item.toasts, item.name);
    if (item.warned) assert.ok(editor.warnings.some((w) => item.warned.test(w)), item.name);
    if (item.opened) assert.deepEqual(editor.named('openProjectPath'), [['openProjectPath', item.opened]], item.name);
    if (item.state === 'opened') {
      const html = editor.content().innerHTML;
      assert.match(html, /River essay/, item.name);
      assert.match(html, /Tail/, item.name);
      assert.doesNotMatch(html, /<script|onerror/i, `${item.name}: stored markup is sanitized`);
      assert.equal(editor.profile.state().dirty, false, item.name);
      assert.equal(editor.profile.getModel().title, 'Essay', item.name);
      assert.deepEqual(editor.named('recovery.clear').length, 1, item.name);
    } else {
      assert.equal(editor.content().textContent, '', `${item.name}: the empty document stays`);
    }
  }
});

test('typing marks the document dirty and reports title and dirty state once', async () => {
  const editor = await boot();
  editor.type('First words');
  editor.type('First words here');
  await settle();
  assert.deepEqual(plain(editor.profile.state()).dirty, true);
  assert.equal(editor.profile.state().editRevision, 2);
  assert.deepEqual(editor.named('setDocumentTitle'), [['setDocumentTitle', 'Untitled document']]);
  assert.deepEqual(editor.named('setDirtyState'), [['setDirtyState', true]]);
  assert.equal(editor.document.getElementById('statusWords').textContent, '3 words');
});

test('saving sends the document and clears the dirty flag only when nothing changed meanwhile', async () => {
  const pending = [];
  const editor = await boot({ save: () => { const wait = deferred(); pending.push(wait); return wait.promise; } });
  const model = editor.profile.getModel();
  model.title = 'Rivers: a/b?';
  model.pasteEvidenceDraft = [{ type: 'paste', chars: 12 }];
  editor.type('Saved text');

  const first = editor.profile.save(false);
  await settle();
  const [, payload, name, as] = editor.named('saveFile')[0];
  assert.equal(name, 'Rivers- a-b-');
  assert.equal(as, false);
  assert.match(payload.write.html, /Saved text/);
  assert.equal(payload.write.schema, 'orlix.write.document');
  assert.equal('pasteEvidenceDraft' in payload.write, false);
  assert.deepEqual(payload.extraEvidenceEvents, [{ type: 'paste', chars: 12 }]);
  assert.equal(await editor.profile.save(false), null, 'a second save while one runs does nothing');
  assert.equal(editor.named('saveFile').length, 1);
  pending[0].resolve({ canceled: false, path: '/tmp/r.owrite' });
  await first;
  assert.equal(editor.profile.state().dirty, false);
  assert.equal('pasteEvidenceDraft' in model, false, 'saved paste events leave the draft');
  assert.deepEqual(editor.toasts(), [['info', 'Saved']]);
  assert.deepEqual(editor.named('setDirtyState').at(-1), ['setDirtyState', false]);

  editor.type('Typed while saving');
  const second = editor.profile.save(false);
  await settle();
  editor.type('Typed while saving, more');
  pending[1].resolve({ canceled: false, path: '/tmp/r.owrite' });
  await second;
  assert.equal(editor.profile.state().dirty, true, 'an edit during the save keeps the document dirty');

  const third = editor.profile.save(false);
  await settle();
  pending[2].resolve({ canceled: true });
  await third;
  assert.equal(editor.profile.state().dirty, true, 'a cancelled save changes nothing');
  assert.deepEqual(editor.toasts(), [['info', 'Saved'], ['info', 'Saved']], 'no toast for the cancelled save');
});

test('a failed save from Ctrl+S or the Save button is shown and the document stays dirty', async () => {
  const failure = async () => { throw 'pick_save is not available in this version.'; };
  for (const trigger of ['ctrl-s', 'button']) {
    const editor = await boot({ save: failure });
    editor.type('Unsaved');
    if (trigger === 'ctrl-s') {
      const event = editor.key('s', { ctrlKey: true });
      assert.equal(event.defaultPrevented, true);
    } else {
      editor.document.getElementById('fileSaveButton').dispatchEvent(new editor.window.Event('click'));
    }
    await settle();
    assert.deepEqual(editor.toasts(), [['error', 'pick_save is not available in this version.']], trigger);
    assert.equal(editor.profile.state().dirty, true, trigger);
    assert.equal(editor.profile.state().fileOperation, '', `${trigger}: the file operation ends`);
  }
});

test('answering a dirty close: save then close; a failed or cancelled save keeps the window', async () => {
  const cases = [
    { name: 'saved', save: async () => ({ canceled: false }), closed: [['closeSaveResult', true]], toasts: [['info', 'Saved']] },
    { name: 'cancelled', save: async () => ({ canceled: true }), closed: [['closeSaveResult', false]], toasts: [] },
    {
      name: 'failed', save: async () => { throw new Error('The file changed on disk.'); },
      closed: [], toasts: [['error', 'The file changed on disk.']],
    },
  ];
  for (const item of cases) {
    const editor = await boot(item);
    editor.type('Closing text');
    await editor.closeHandler()();
    assert.deepEqual(editor.named('closeSaveResult'), item.closed, item.name);
    assert.deepEqual(editor.toasts(), item.toasts, item.name);
  }
});

test('New on a dirty document asks first; Don’t Save gives a clean empty document, Cancel keeps the text', async () => {
  for (const [choice, expectText, expectDirty] of [['cancel', 'Keep me', true], ['discard', '', false]]) {
    const editor = await boot({ choice });
    editor.type('Keep me');
    assert.equal(await editor.profile.requestNew(), choice === 'discard');
    assert.equal(editor.named('confirmReplace').length, 1, choice);
    assert.equal(editor.content().textContent, expectText, choice);
    assert.equal(editor.profile.state().dirty, expectDirty, choice);
    if (choice === 'discard') {
      assert.deepEqual(editor.named('clearProjectPath').length, 1);
      assert.deepEqual(editor.named('setDirtyState').at(-1), ['setDirtyState', false]);
    }
  }
  const clean = await boot();
  assert.equal(await clean.profile.requestNew(), true);
  assert.equal(clean.named('confirmReplace').length, 0, 'a clean document is replaced without asking');
});

test('opening through Ctrl+O, the Open button or a recent path: adopted, or refused with the message and nothing changed', async () => {
  const essay = { projectType: 'document', title: 'Essay', html: '<p>Opened essay</p>' };
  const refused = 'Orlix Write student signature or document ownership is invalid.';
  const cases = [
    { name: 'Ctrl+O', run: (e) => e.key('o', { ctrlKey: true }), via: 'openFile' },
    { name: 'Open button', run: (e) => e.document.getElementById('fileOpenButton').dispatchEvent(new e.window.Event('click')), via: 'openFile' },
    { name: 'recent path', run: (e) => e.profile.requestOpenPath('/tmp/Essay.owrite'), via: 'openProjectPath' },
  ];
  for (const item of cases) {
    for (const outcome of ['opened', 'refused']) {
      const result = async () => {
        if (outcome === 'refused') throw new Error(refused);
        return { canceled: false, data: essay, path: '/tmp/Essay.owrite' };
      };
      const editor = await boot({ openFile: result, openPath: result, choice: 'discard' });
      editor.type('Current draft');
      await item.run(editor);
      await settle();
      const label = `${item.name}, ${outcome}`;
      assert.equal(editor.named(item.via).length, 1, label);
      assert.equal(editor.named('confirmReplace').length, 1, `${label}: asks about the unsaved draft first`);
      if (outcome === 'opened') {
        assert.equal(editor.content().textContent, 'Opened essay', label);
        assert.equal(editor.profile.state().dirty, false, label);
        assert.equal(editor.profile.getModel().title, 'Essay', label);
        assert.deepEqual(editor.toasts(), [], label);
      } else {
        assert.equal(editor.content().textContent, 'Current draft', `${label}: the current document stays`);
        assert.equal(editor.profile.state().dirty, true, label);
        assert.deepEqual(editor.toasts(), [['error', refused]], label);
      }
      assert.equal(editor.profile.state().fileOperation, '', label);
    }
  }
  const editor = await boot();
  await assert.rejects(editor.profile.requestOpenPath(''), /requestOpenPath needs a project path, got ""/);
  assert.equal(editor.key('o', { ctrlKey: true, shiftKey: true }).defaultPrevented, false, 'Ctrl+Shift+O is not Open');
});

test('Ctrl+Shift+S and the Save As button save as; Ctrl+S saves in place', async () => {
  const triggers = [
    ['Ctrl+S', (e) => e.key('s', { ctrlKey: true }), false],
    ['Ctrl+Shift+S', (e) => e.key('S', { ctrlKey: true, shiftKey: true }), true],
    ['Save As button', (e) => e.document.getElementById('fileSaveAsButton').dispatchEvent(new e.window.Event('click')), true],
  ];
  for (const [name, run, as] of triggers) {
    const editor = await boot();
    editor.type('Some text');
    run(editor);
    await settle();
    const saves = editor.named('saveFile');
    assert.equal(saves.length, 1, name);
    assert.equal(saves[0][3], as, name);
    assert.equal(editor.profile.state().dirty, false, name);
  }
});
