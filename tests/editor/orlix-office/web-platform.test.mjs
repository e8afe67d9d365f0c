// The web platform module: the boot installation with its stops, the
// browser-only API (recovery copy, questions, hand-off open, titles) and
// leaving a page with unsaved work.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import {
  BOOT_SCRIPTS, FakeLocalStorage, fakePackageModule, fakeSchemaModule, fakeOwnerPrompt, recordingConsole,
  loadPlatform, fakeVelar,
} from './platform-fakes.mjs';

test('installation stops with its message when a runtime is missing', () => {
  const withoutPlatform = BOOT_SCRIPTS.filter((file) => !file.endsWith('/platform.js') && !file.endsWith('suite-services.js'));
  const cases = [
    [withoutPlatform, { OrlixTesselPackageBrowser: {}, OrlixTesselSchema: {} }, 'Orlix Platform runtime is unavailable.'],
    [BOOT_SCRIPTS, { OrlixTesselSchema: {} }, 'Orlix Tessel browser package runtime is unavailable.'],
    [BOOT_SCRIPTS, { OrlixTesselPackageBrowser: {} }, 'Orlix Tessel schema migration runtime is unavailable.'],
  ];
  for (const [files, globals, message] of cases) {
    const scope = loadEditorScripts(files, { localStorage: new FakeLocalStorage(), ...globals });
    assert.throws(() => scope.OrlixWebPlatform.installPlatform(), { message });
    assert.equal(scope.OrlixPlatform, undefined);
    const page = { title: '', documentElement: { setAttribute() {} } };
    assert.throws(
      () => loadEditorScripts(files, { localStorage: new FakeLocalStorage(), document: page, ...globals }),
      { message },
      'the page boot stops the same way',
    );
  }
});

test('in a plain browser the web API itself is installed with the application configuration', () => {
  const listeners = {};
  const { scope } = loadPlatform({ globals: { addEventListener: (type, fn) => { listeners[type] = fn; } } });
  const facade = scope.OrlixWebPlatform.installPlatform();
  assert.equal(facade.mode, 'web');
  assert.equal(facade.isWeb, true);
  assert.equal(scope.OrlixPlatform, facade);
  assert.equal(scope.orlixDesktop, facade.api);
  assert.equal(facade.config.version, '0.9.10', 'the configuration module overrides the built-in version');
  assert.equal(facade.config.appId, 'orlix-write');
  assert.equal(facade.config.storageNamespace, 'orlix-tessel');
  assert.deepEqual(plain(facade.api.getAboutInfo()), { appName: 'Orlix Write', version: '0.9.10', platform: 'web' });
  assert.equal(scope.OrlixSuite.appId, 'orlix-write');
  assert.equal(scope.OrlixSuite.platform, facade);
  assert.equal(facade.api.clearRecoveryOnUnload, false);

  const leave = (dirty) => {
    facade.api.setDirtyState(dirty);
    const event = { prevented: false, returnValue: undefined, preventDefault() { this.prevented = true; } };
    listeners.beforeunload(event);
    return event.prevented;
  };
  assert.equal(leave(true), true, 'leaving with unsaved work asks the browser to confirm');
  assert.equal(leave(false), false);
});

test('web members without a browser counterpart answer plainly', async () => {
  const { scope } = loadPlatform();
  const facade = scope.OrlixWebPlatform.installPlatform();
  assert.deepEqual(plain(await facade.api.openProjectPath('/x')), { canceled: true, unsupported: true });
  assert.equal(await facade.api.getLaunchProject(), null);
  assert.deepEqual(plain(facade.api.getCurrentEvidence()), { available: false, reason: 'unsaved', app: 'Orlix Write' });
  assert.equal(typeof facade.api.onRequestSaveAndClose(() => {}), 'function');
});

test('a desktop API that already exists is wrapped without the package runtimes', () => {
  const existing = { openProject: () => 'host-open', saveWriteDocument: () => 'host-save' };
  const scope = loadEditorScripts(BOOT_SCRIPTS, { localStorage: new FakeLocalStorage(), orlixDesktop: existing });
  const facade = scope.OrlixWebPlatform.installPlatform();
  assert.equal(facade.mode, 'desktop');
  assert.equal(facade.api, existing);
  assert.equal(scope.orlixDesktop, existing);
  assert.ok(scope.OrlixSuite);
  assert.equal(facade.capabilities.fileSave, true);
});

test('the recovery copy is stored with its time and path and cleared', async () => {
  const { scope } = loadPlatform();
  const api = scope.OrlixWebPlatform.installPlatform().api;
  assert.equal(await api.getRecovery(), null);
  const before = Date.now();
  const saved = plain(await api.saveRecovery({ data: { blocks: ['<p>a</p>'] }, projectPath: '/p/E.owrite' }));
  assert.equal(saved.ok, true);
  const stored = JSON.parse(scope.localStorage.getItem('orlix-tessel:platform:orlix-write:recovery'));
  assert.deepEqual(Object.keys(stored).sort(), ['data', 'projectPath', 'savedAt']);
  assert.deepEqual(stored.data, { blocks: ['<p>a</p>'] });
  assert.equal(stored.projectPath, '/p/E.owrite');
  assert.match(stored.savedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.ok(Date.parse(stored.savedAt) >= before - 1);
  assert.deepEqual(plain(await api.getRecovery()), stored);
  assert.equal(await api.clearRecovery(), true);
  assert.equal(await api.getRecovery(), null);
  await assert.rejects(api.saveRecovery('text'), /needs a payload object: "text"/);

  const failing = loadPlatform({ globals: { localStorage: new FakeLocalStorage({ failing: true }) } });
  const failingApi = failing.scope.OrlixWebPlatform.installPlatform().api;
  assert.deepEqual(plain(await failingApi.saveRecovery({ data: 1 })), { ok: false });
});

test('the recovery question names the saved time when it is known', async () => {
  const savedAt = '2024-03-05T10:20:00.000Z';
  const cases = [
    [savedAt, true, `An unsaved document was recovered from ${new Date(savedAt).toLocaleString()}. Restore it?`, 'restore'],
    [null, false, 'An unsaved document was recovered. Restore it?', 'discard'],
    ['not a time', true, 'An unsaved document was recovered. Restore it?', 'restore'],
  ];
  for (const [time, answer, question, result] of cases) {
    const asked = [];
    const { scope } = loadPlatform({ globals: { OrlixUiDialogs: { confirm: async (text) => { asked.push(text); return answer; } } } });
    const api = scope.OrlixWebPlatform.installPlatform().api;
    assert.equal(await api.promptRecovery({ savedAt: time }), result);
    assert.deepEqual(asked, [question]);
  }

  const asked = [];
  const { scope } = loadPlatform({ globals: { confirm: (text) => { asked.push(text); return true; } } });
  const api = scope.OrlixWebPlatform.installPlatform().api;
  await api.saveRecovery({ data: {} });
  assert.equal(await api.promptRecovery(), 'restore', 'without dialogs the browser question is used');
  assert.match(asked[0], /^An unsaved document was recovered from .+\. Restore it\?$/);
});

test('confirmReplace asks the settings module, else two browser questions', async () => {
  const browserCases = [
    [[true], 'save', ['Save changes before continuing?']],
    [[false, true], 'discard', ['Save changes before continuing?', 'Discard unsaved changes?']],
    [[false, false], 'cancel', ['Save changes before continuing?', 'Discard unsaved changes?']],
  ];
  for (const [answers, result, questions] of browserCases) {
    const asked = [];
    const { scope } = loadPlatform({ globals: { confirm: (text) => { asked.push(text); return answers[asked.length - 1]; } } });
    const api = scope.OrlixWebPlatform.installPlatform().api;
    assert.equal(await api.confirmReplace(), result);
    assert.deepEqual(asked, questions);
  }

  // The settings module, when the page has one, asks the question; an
  // answer it does not know keeps the document.
  for (const [answer, expected] of [['save', 'save'], ['discard', 'discard'], [undefined, 'cancel']]) {
    const withSettings = loadPlatform({
      globals: {
        confirm: () => { throw new Error('the browser question must not be used'); },
        OrlixOfficeSettings: { confirmUnsavedChanges: async () => answer },
      },
    }).scope;
    assert.equal(await withSettings.OrlixWebPlatform.installPlatform().api.confirmReplace(), expected, String(answer));
  }
});

test('a hand-off record opens once through the package and schema modules', async () => {
  const log = [];
  const { scope, pkg } = loadPlatform({ log });
  const facade = scope.OrlixWebPlatform.installPlatform();
  const record = { projectId: 'p', title: 'Shared', content: { title: 'Shared' }, authorship: { studentOwner: null } };
  const id = await facade.web.handoff.create({ name: 'Shared.owrite', bytes: new TextEncoder().encode(JSON.stringify(record)) });
  const opened = plain(await facade.api.openWebPayload(id));
  assert.equal(opened.canceled, false);
  assert.equal(opened.name, 'Shared.owrite');
  assert.deepEqual(opened.data, { title: 'Shared', migrated: true });
  assert.equal(pkg.inspected[0].options.schema, 'orlix.write');
  assert.deepEqual(log, ['inspect', 'migrate']);
  assert.equal(facade.api.getProjectPath(), 'Shared.owrite');
  assert.equal((await facade.recentFiles.list())[0].path, 'Shared.owrite');
  assert.deepEqual(plain(await facade.api.openWebPayload(id)), { canceled: true });
});

test('the web title and project path follow the same rules as the window title', () => {
  const document = { title: '', documentElement: { lang: 'en', setAttribute() {} } };
  const { scope } = loadPlatform({ globals: { document } });
  const api = scope.OrlixPlatform.api;
  assert.equal(scope.OrlixPlatform.mode, 'web');
  api.setDocumentTitle('Essay');
  api.setDirtyState(true);
  assert.equal(document.title, 'Essay * — Orlix Write');
  assert.equal(api.adoptProjectPath('/shared/Final.owrite'), true);
  assert.equal(document.title, 'Final * — Orlix Write');
  assert.equal(api.adoptProjectPath(''), false);
  api.clearProjectPath();
  api.setDocumentTitle('');
  assert.equal(document.title, 'Orlix Write');
  assert.equal(api.getProjectPath(), '');
});

test('the web API owns the package steps the desktop bridge reuses', async () => {
  const log = [];
  const pkg = fakePackageModule(log);
  const owner = fakeOwnerPrompt(log);
  const scope = loadEditorScripts(BOOT_SCRIPTS, {
    console: recordingConsole().console,
    localStorage: new FakeLocalStorage(),
    OrlixTesselPackageBrowser: pkg,
    OrlixTesselSchema: fakeSchemaModule(log),
    OrlixStudentOwnerUI: owner,
    __VELAR__: fakeVelar({}),
  });
  const facade = scope.OrlixWebPlatform.installPlatform();
  const built = await facade.api.buildProjectPackage({ write: { metadata: { title: 'From metadata' } } }, {
    eventType: 'save', suggestedName: 'Fallback',
  });
  assert.equal(pkg.built[0].options.title, 'From metadata');
  assert.equal('previousBytes' in pkg.built[0].options, false);
  assert.ok(ArrayBuffer.isView(built.bytes));
  await facade.api.buildProjectPackage({ blocks: [] }, { eventType: 'save', suggestedName: 'Fallback' });
  assert.equal(pkg.built[1].options.title, 'Fallback');
  assert.deepEqual(pkg.built[1].content, { blocks: [], normalized: true }, 'payloads without write are the document');
  assert.deepEqual(plain(await facade.api.askStudentOwner()), { firstName: 'Ana', lastName: 'Horvat' });
  const withoutPrompt = loadEditorScripts(BOOT_SCRIPTS, {
    console: recordingConsole().console,
    localStorage: new FakeLocalStorage(),
    OrlixTesselPackageBrowser: pkg,
    OrlixTesselSchema: fakeSchemaModule(log),
    __VELAR__: fakeVelar({}),
  });
  await assert.rejects(withoutPrompt.OrlixWebPlatform.installPlatform().api.askStudentOwner(), /prompt is unavailable/);
  await assert.rejects(facade.api.generateQrCode('x'), /not available in this version/);
});
