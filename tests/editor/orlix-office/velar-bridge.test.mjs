// The desktop bridge against a host double that records every command:
// open, save, export, attachments, title, close requests, settings, evidence.
import test from 'node:test';
import assert from 'node:assert/strict';
import { plain } from '../load.mjs';
import { fakeVelar, loadPlatform, encodeRecord, deferred, settle } from './platform-fakes.mjs';

const PACKAGE_OPTIONS = {
  schema: 'orlix.write', version: 1, mime: 'application/vnd.orlix.write+zip',
  app: 'Orlix Write', kind: 'document', contentPath: 'document.json',
};

const OWNER = { firstName: 'Ana', lastName: 'Horvat' };

const quietHost = {
  set_project_dirty: null,
  record_recent_project: null,
  write_project: null,
  finish_close: null,
};

// Boots the page scripts in desktop mode; with a `document` the page boots itself.
function desktop(handlers = {}, globals = {}) {
  const log = [];
  const velar = fakeVelar({ ...quietHost, ...handlers }, { log });
  const env = loadPlatform({ velar, log, globals });
  if (!globals.document) env.scope.OrlixWebPlatform.installPlatform();
  return { ...env, velar, api: env.scope.orlixDesktop, facade: env.scope.OrlixPlatform };
}

function packageTarget(path, { owner = OWNER, content = { projectType: 'document', title: 'Essay', blocks: [] } } = {}) {
  return {
    path,
    token: `token-${path}`,
    packageBase64: encodeRecord({ projectId: 'p-1', title: content.title, content, authorship: { studentOwner: owner, events: [] } }),
  };
}

const bytesOf = (base64) => [...Buffer.from(base64, 'base64')];

test('the bridge is installed only with the host object, and the facade uses it', () => {
  const { scope, api, facade } = desktop();
  assert.equal(facade.mode, 'desktop');
  assert.equal(facade.api, api);
  assert.equal(typeof scope.OrlixWriteVelar.bridge, 'function');
  assert.equal(typeof scope.OrlixVelarEvidence.sign, 'function');
  assert.equal(facade.capabilities.fileOpen && facade.capabilities.export && facade.capabilities.suiteStorage, true);

  const web = loadPlatform();
  assert.equal(web.scope.OrlixWriteVelar, undefined);
  assert.equal(web.scope.OrlixVelarEvidence, undefined);
});

test('open decodes, inspects with the package options, migrates and records the file', async () => {
  const target = packageTarget('/home/ana/Essay.owrite');
  const { api, velar, pkg, log } = desktop({ pick_project: target });
  const result = plain(await api.openProject());
  assert.deepEqual(result, {
    canceled: false,
    path: '/home/ana/Essay.owrite',
    name: 'Essay.owrite',
    format: 'owrite',
    data: { projectType: 'document', title: 'Essay', blocks: [], migrated: true },
    manifest: { projectId: 'p-1', title: 'Essay' },
    authorship: { studentOwner: OWNER, events: [] },
    verification: { status: 'verified' },
  });
  // The host's token of the file goes along, so the host checks the evidence record from its own copy.
  assert.deepEqual(pkg.inspected[0].options, { ...PACKAGE_OPTIONS, projectToken: 'token-/home/ana/Essay.owrite' });
  assert.deepEqual([...pkg.inspected[0].bytes], bytesOf(target.packageBase64));
  assert.deepEqual(log, ['pick_project', 'inspect', 'migrate', 'record_recent_project']);
  assert.deepEqual(velar.callsOf('record_recent_project')[0].args, { token: 'token-/home/ana/Essay.owrite' });
  assert.equal(velar.callsOf('set_project_dirty').length, 0, 'the editor\'s document state sets the title, not the open');
  assert.equal(api.getProjectPath(), '/home/ana/Essay.owrite');
  assert.deepEqual(velar.callsOf('pick_project')[0].args, {});
});

test('a cancelled or failed open leaves the open project as it was', async () => {
  const first = packageTarget('/docs/First.owrite');
  let answer = first;
  const { api, pkg, logged } = desktop({
    pick_project: () => answer,
    open_recent_project: ({ path }) => (path === '/docs/Sheet.owrite'
      ? packageTarget(path, { content: { projectType: 'sheet', title: 'Sheet' } })
      : packageTarget('/docs/Broken.owrite')),
    record_recent_project: () => { throw 'recent list is read-only'; },
  });
  await api.openProject();
  assert.equal(logged.errors.length, 1, 'a recent-list failure is only logged');
  answer = null;
  assert.deepEqual(plain(await api.openProject()), { canceled: true });
  pkg.failInspect = 'The project file is damaged.';
  await assert.rejects(api.openProjectPath('/docs/Broken.owrite'), { message: 'The project file is damaged.' });
  assert.equal(api.getProjectPath(), '/docs/First.owrite');
  pkg.failInspect = null;
  // A package that is not a document is refused before it becomes the project
  // the next save would write to.
  await assert.rejects(api.openProjectPath('/docs/Sheet.owrite'), { message: 'Invalid document project.' });
  assert.equal(api.getProjectPath(), '/docs/First.owrite');
});

test('host failures reach the caller as errors carrying the host text', async () => {
  const { api } = desktop({ open_recent_project: () => { throw 'The file exceeds 64 MB.'; } });
  await assert.rejects(api.openProjectPath('/big.owrite'), (error) => {
    assert.equal(error.message, 'The file exceeds 64 MB.');
    return true;
  });
  await assert.rejects(api.getLaunchProject(), { message: 'launch_project is not available in this version.' });
});

test('getLaunchProject keeps null and opens a given project', async () => {
  let launch = null;
  const { api } = desktop({ launch_project: () => launch });
  assert.equal(await api.getLaunchProject(), null);
  launch = packageTarget('/start/Paper.owrite');
  assert.equal((await api.getLaunchProject()).name, 'Paper.owrite');
});

test('first save: dialog, then the owner prompt, then normalise, build and write', async () => {
  const { api, velar, pkg, log, owner } = desktop({
    pick_save: { token: 'tok-new', path: '/docs/Essay.owrite', format: 'owrite' },
  });
  const payloads = { write: { title: 'My essay', blocks: ['<p>x</p>'] }, extraEvidenceEvents: [{ type: 'paste' }] };
  const result = plain(await api.saveWriteDocument(payloads, 'Essay'));
  assert.deepEqual(log, [
    'pick_save', 'owner-prompt', 'normalize', 'build', 'write_project', 'record_recent_project',
  ]);
  assert.deepEqual(velar.callsOf('pick_save')[0].args, { kind: 'owrite', title: 'Essay' });
  assert.deepEqual(pkg.built[0].content, { title: 'My essay', blocks: ['<p>x</p>'], normalized: true });
  assert.deepEqual(pkg.built[0].options, {
    ...PACKAGE_OPTIONS,
    studentOwnerMode: 'required',
    studentOwner: OWNER,
    extraEvidenceEvents: [{ type: 'paste' }],
    title: 'My essay',
    eventType: 'create-and-save',
  });
  const written = velar.callsOf('write_project')[0].args;
  assert.equal(written.token, 'tok-new');
  const record = JSON.parse(Buffer.from(written.bytesBase64, 'base64').toString('utf8'));
  assert.equal(record.title, 'My essay');
  assert.deepEqual(result, {
    canceled: false, path: '/docs/Essay.owrite', name: 'Essay.owrite', format: 'owrite',
    manifest: { projectId: 'p-1', title: 'My essay' },
    authorship: { studentOwner: OWNER, events: ['create-and-save'] },
    verification: { status: 'verified' },
  });
  assert.equal(owner.count, 1);
  assert.equal(velar.callsOf('set_project_dirty').length, 0, 'the editor\'s document state sets the title, not the save');
});

test('later saves reuse the token, skip the prompt once an owner exists and name the event', async () => {
  const { api, velar, pkg, owner } = desktop({
    pick_save: () => ({ token: `tok-${velar.callsOf('pick_save').length}`, path: `/docs/v${velar.callsOf('pick_save').length}.owrite` }),
  });
  await api.saveProject({ blocks: [] }, 'Draft');
  await api.saveProject({ blocks: [1] });
  await api.saveProjectAs({ blocks: [2] }, 'Copy');
  const events = pkg.built.map((build) => build.options.eventType);
  assert.deepEqual(events, ['create-and-save', 'save', 'save-as']);
  assert.equal(owner.count, 1);
  assert.equal(velar.callsOf('pick_save').length, 2);
  assert.deepEqual(velar.callsOf('write_project').map((call) => call.args.token), ['tok-1', 'tok-1', 'tok-2']);
  assert.equal(pkg.built[1].options.previousBytes !== undefined, true);
  assert.equal('studentOwner' in pkg.built[1].options, false);
  assert.equal(pkg.built[1].options.title, 'document', 'the suggested name defaults to "document"');
  assert.equal(api.getProjectPath(), '/docs/v2.owrite');
});

test('a save asks for the owner when the open project has none, and cancels cleanly', async () => {
  const { api, velar, owner, pkg } = desktop({ pick_project: packageTarget('/docs/Old.owrite', { owner: null }) });
  await api.openProject();
  owner.answer = null;
  assert.deepEqual(plain(await api.saveProject({ blocks: [] }, 'Old')), { canceled: true });
  assert.equal(velar.callsOf('pick_save').length, 0, 'an open project is saved in place');
  assert.equal(pkg.built.length, 0);
  assert.equal(velar.callsOf('write_project').length, 0);
  owner.answer = OWNER;
  await api.saveProject({ blocks: [] }, 'Old');
  assert.equal(pkg.built[0].options.eventType, 'save');
  assert.deepEqual(pkg.built[0].options.studentOwner, OWNER);

  const fresh = desktop({ pick_save: null });
  assert.deepEqual(plain(await fresh.api.saveWriteDocument({ write: {} }, 'X', false)), { canceled: true });
  assert.equal(fresh.owner.count, 0, 'no prompt after a cancelled dialog');
});

test('a failed write keeps the previous project state', async () => {
  const { api, velar } = desktop({
    pick_save: { token: 'tok', path: '/docs/A.owrite' },
    write_project: () => { throw 'The file changed on disk since it was opened.'; },
  });
  await assert.rejects(api.saveProject({}, 'A'), { message: 'The file changed on disk since it was opened.' });
  assert.equal(api.getProjectPath(), '');
  assert.equal(velar.callsOf('record_recent_project').length, 0);
});

test('export save picks a target by extension and writes the chosen bytes', async () => {
  const cases = [
    [{ defaultPath: 'notes.txt', text: '' }, { kind: 'txt', title: 'notes.txt' }, []],
    [{}, { kind: 'txt', title: 'export' }, []],
    [{ defaultPath: 'Essay.PDF', base64: 'JVBERg==' }, { kind: 'pdf', title: 'Essay.PDF' }, [0x25, 0x50, 0x44, 0x46]],
    [{ defaultPath: 'a.html', dataType: 'base64', data: 'AQI=' }, { kind: 'html', title: 'a.html' }, [1, 2]],
    [{ defaultPath: 'a.txt', data: 'č' }, { kind: 'txt', title: 'a.txt' }, [0xc4, 0x8d]],
    [{ defaultPath: 'a.rtf', blob: new Blob(['{}']) }, { kind: 'rtf', title: 'a.rtf' }, [0x7b, 0x7d]],
  ];
  for (const [options, dialog, bytes] of cases) {
    const { api, velar } = desktop({ pick_save: { token: 'tok-x', path: '/out/file.bin' } });
    const result = plain(await api.saveExportFile(options));
    assert.deepEqual(velar.callsOf('pick_save')[0].args, dialog, JSON.stringify(options));
    const written = velar.callsOf('write_project')[0].args;
    assert.equal(written.token, 'tok-x');
    assert.deepEqual(bytesOf(written.bytesBase64), bytes);
    assert.deepEqual(result, { canceled: false, path: '/out/file.bin', name: 'file.bin' });
  }
  const { api, velar } = desktop({ pick_save: null });
  assert.deepEqual(plain(await api.saveExportFile({ defaultPath: 'x.txt', text: 'a' })), { canceled: true });
  assert.equal(velar.callsOf('write_project').length, 0);
});

test('openCslJson keeps only object references', async () => {
  const cases = [
    [{ id: 'a', title: 'One' }, [{ id: 'a', title: 'One' }]],
    [[1, { id: 'b' }, [{ id: 'nested' }], null, 'text', { id: 'c' }], [{ id: 'b' }, { id: 'c' }]],
    [[], []],
    ['just text', []],
  ];
  for (const [value, items] of cases) {
    const file = { bytesBase64: Buffer.from(`\ufeff${JSON.stringify(value)}`).toString('base64'), name: 'refs.json', extension: 'json', size: 1 };
    const { api, velar } = desktop({ pick_attachment: file });
    assert.deepEqual(plain(await api.openCslJson()), { canceled: false, items });
    assert.deepEqual(velar.callsOf('pick_attachment')[0].args, { kind: 'csl' });
  }
  const broken = desktop({ pick_attachment: { bytesBase64: Buffer.from('{oops').toString('base64'), name: 'x.json' } });
  await assert.rejects(broken.api.openCslJson(), { message: 'The reference file is not valid CSL-JSON.' });
  const cancel = desktop({ pick_attachment: null });
  assert.deepEqual(plain(await cancel.api.openCslJson()), { canceled: true });
});

test('recent projects map host paths to entries', async () => {
  const cases = [
    [[], []],
    [null, []],
    [['/home/ana/Essay.owrite', 'C:\\Users\\ana\\Rad.owrite'], [
      { path: '/home/ana/Essay.owrite', name: 'Essay.owrite', format: 'owrite' },
      { path: 'C:\\Users\\ana\\Rad.owrite', name: 'Rad.owrite', format: 'owrite' },
    ]],
  ];
  for (const [paths, expected] of cases) {
    const { api, facade } = desktop({ list_recent_projects: paths });
    assert.deepEqual(plain(await api.getRecentProjects()), expected);
    assert.deepEqual(plain(await facade.recentFiles.list()), expected);
  }
});

test('openMedia adds the media type and data URLs to the host result', async () => {
  const cases = [
    ['mov', 'video/quicktime'], ['m4v', 'video/mp4'], ['m4a', 'audio/mp4'], ['ogg', 'audio/ogg'],
    ['PNG', 'image/png'], ['mp3', 'audio/mpeg'], ['xyz', 'application/octet-stream'],
  ];
  for (const [extension, mime] of cases) {
    const picked = { bytesBase64: 'AAE=', name: `clip.${extension}`, extension, size: 2 };
    const { api, velar } = desktop({ pick_attachment: picked });
    const result = plain(await api.openMedia('video'));
    assert.deepEqual(result, {
      ...picked, canceled: false, mime, url: `data:${mime};base64,AAE=`, dataUrl: `data:${mime};base64,AAE=`,
      fileName: `clip.${extension}`,
    });
    assert.deepEqual(velar.callsOf('pick_attachment')[0].args, { kind: 'video' });
  }
  const { api } = desktop({ pick_attachment: null });
  assert.deepEqual(plain(await api.openMedia('image')), { canceled: true });
  await assert.rejects(api.openMedia(), /needs a media kind, got undefined/);
});

test('the window title is the label the editor composed, carried with the dirty flag', async () => {
  const document = { title: 'Orlix Write', documentElement: { lang: 'en', setAttribute() {} } };
  const { api, velar, scope } = desktop({ pick_project: packageTarget('/x/Seminar.OWRITE') }, { document });
  assert.equal(scope.OrlixPlatform.mode, 'desktop', 'the page booted itself');
  const titles = () => velar.callsOf('set_project_dirty').map((call) => [call.args.title, call.args.dirty]);
  api.setDirtyState(true);
  api.setDocumentTitle('• Essay — Orlix Write');
  api.setDirtyState('yes');
  api.setDocumentTitle(null);
  api.setDocumentState({ label: '• Essay — Orlix Write — Saving…', dirty: true, saving: true });
  api.setDocumentState({ label: 'Essay — Orlix Write', dirty: false });
  assert.deepEqual(titles(), [
    ['Orlix Write', true],
    ['• Essay — Orlix Write', true],
    ['• Essay — Orlix Write', false],
    ['Orlix Write', false],
    ['• Essay — Orlix Write — Saving…', true],
    ['Essay — Orlix Write', false],
  ]);
  assert.equal(document.title, 'Essay — Orlix Write');
  assert.throws(() => api.setDocumentState('dirty'), /setDocumentState needs a state object, got "dirty"/);
  await api.openProject();
  assert.equal(api.getProjectPath(), '/x/Seminar.OWRITE');
  assert.equal(document.title, 'Essay — Orlix Write', 'opening leaves the title to the editor');
  assert.equal(api.clearProjectPath(), true);
  assert.equal(api.getProjectPath(), '');
  assert.equal(titles().length, 6);
});

test('a failing title update is only logged', async () => {
  const { api, logged } = desktop({ set_project_dirty: () => { throw 'no window'; } });
  api.setDirtyState(true);
  await settle();
  assert.equal(logged.errors.length, 1);
  assert.equal(logged.errors[0][1].message, 'no window');
});

function closeSetup(answerFor) {
  const asked = [];
  const settings = {
    confirmUnsavedChanges() {
      const step = deferred();
      asked.push(step);
      return step.promise;
    },
  };
  const env = desktop({}, { OrlixOfficeSettings: settings });
  const saved = [];
  env.api.onRequestSaveAndClose(async () => {
    saved.push('callback');
    await env.api.closeSaveResult(true);
  });
  return { ...env, asked, saved, answerFor };
}

test('a close request is answered once; a second one while asking is ignored', async () => {
  const { velar, asked, saved } = closeSetup();
  await settle();
  velar.emit('orlix-dirty-close');
  velar.emit('orlix-dirty-close');
  await settle();
  assert.equal(asked.length, 1);
  asked[0].resolve('save');
  await settle();
  assert.deepEqual(saved, ['callback']);
  assert.equal(velar.callsOf('finish_close').length, 1, 'closeSaveResult(true) closes');

  velar.emit('orlix-dirty-close');
  await settle();
  assert.equal(asked.length, 2, 'the next request is handled again');
  asked[1].resolve('cancel');
  await settle();
  assert.equal(velar.callsOf('finish_close').length, 1);
  assert.deepEqual(saved, ['callback']);
});

test('discarding clears the recovery copy and closes the window', async () => {
  const { api, velar, asked, scope } = closeSetup();
  await api.saveRecovery({ data: { blocks: [1] } });
  assert.notEqual(await scope.OrlixPlatform.recovery.get(), null);
  await settle();
  velar.emit('orlix-dirty-close');
  await settle();
  asked[0].resolve('discard');
  await settle();
  assert.equal(await scope.OrlixPlatform.recovery.get(), null);
  assert.equal(velar.callsOf('finish_close').length, 1);
});

test('an answer that fails is logged and the next request is still handled', async () => {
  const { velar, asked, logged } = closeSetup();
  await settle();
  velar.emit('orlix-dirty-close');
  await settle();
  asked[0].reject(new Error('dialog broke'));
  await settle();
  assert.equal(logged.errors.length, 1);
  velar.emit('orlix-dirty-close');
  await settle();
  assert.equal(asked.length, 2);
});

test('closeSaveResult closes only after a save and only logs a failure', async () => {
  const { api, velar, logged } = desktop({ finish_close: () => { throw 'window gone'; } });
  await api.closeSaveResult(false);
  assert.equal(velar.callsOf('finish_close').length, 0);
  await api.closeSaveResult(true);
  assert.equal(velar.callsOf('finish_close').length, 1);
  assert.equal(logged.errors.length, 1);
});

test('settings are read from the host, then the browser store, with a light default look', async () => {
  const cases = [
    [{ ui: { language: 'hr' }, extra: 1 }, null, { ui: { appearance: 'light', language: 'hr' }, extra: 1 }],
    [{ ui: { appearance: 'dark' } }, null, { ui: { appearance: 'dark' } }],
    [null, { ui: { scale: 150 } }, { ui: { appearance: 'light', scale: 150 } }],
    [null, null, { ui: { appearance: 'light' } }],
  ];
  for (const [host, browser, expected] of cases) {
    const { api, scope } = desktop({ preferences_read: host });
    if (browser) scope.localStorage.setItem('orlix-tessel:suite:settings', JSON.stringify(browser));
    assert.deepEqual(plain(await api.suiteStorageGet('settings')), expected);
    assert.equal(await api.suiteStorageGet('recent'), null);
  }
  const failing = desktop({ preferences_read: () => { throw 'Expected a JSON object for settings.'; } });
  assert.deepEqual(plain(await failing.api.suiteStorageGet('settings')), { ui: { appearance: 'light' } });
  assert.equal(failing.logged.errors[0][0], '[Orlix Write] Could not read settings');
});

test('settings writes go to the host only under the settings key', async () => {
  const { api, velar, scope } = desktop({ preferences_write: null, preferences_read: null });
  assert.equal(await api.suiteStorageSet('settings', { ui: { scale: 125 } }), true);
  assert.deepEqual(velar.callsOf('preferences_write')[0].args, { settings: { ui: { scale: 125 } } });
  assert.equal(await api.suiteStorageSet('other', {}), false);
  assert.equal(velar.callsOf('preferences_write').length, 1);
  assert.equal(await scope.OrlixSuite.settings.set('ui.language', 'sl'), true);
  assert.equal(velar.callsOf('preferences_write')[1].args.settings.ui.language, 'sl');
  const failing = desktop({ preferences_write: () => { throw 'The settings are too large.'; }, preferences_read: null });
  await assert.rejects(failing.scope.OrlixSuite.settings.set('ui.scale', 100), { message: 'The settings are too large.' });
});

test('evidence, about, recovery, print, clipboard and links go to the right host service', async () => {
  const { api, velar, scope } = desktop({
    evidence_identity: (args) => ({ signerId: args.signerId || 'new-id', publicSpki: 'PEM' }),
    evidence_sign: 'c2ln',
    evidence_sign_checked: { signature: 'c2ln', signerId: 'abc', publicKey: 'PEM', verified: true },
    evidence_verify: true,
    start_print: null,
    read_rich_clipboard: { html: '', text: 'plain' },
    search_local_zotero: { items: [], more: false },
    pick_project: packageTarget('/docs/E.owrite'),
  });
  const evidence = scope.OrlixVelarEvidence;
  assert.deepEqual(plain(await evidence.identity()), { signerId: 'new-id', publicSpki: 'PEM' });
  assert.deepEqual(velar.callsOf('evidence_identity')[0].args, { signerId: null });
  await evidence.identity('abc');
  assert.deepEqual(velar.callsOf('evidence_identity')[1].args, { signerId: 'abc' });
  assert.equal(await evidence.sign('abc', 'payload'), 'c2ln');
  assert.deepEqual(velar.callsOf('evidence_sign')[0].args, { signerId: 'abc', payload: 'payload' });
  assert.deepEqual(plain(await evidence.signChecked('abc', 'payload')),
    { signature: 'c2ln', signerId: 'abc', publicKey: 'PEM', verified: true });
  assert.deepEqual(velar.callsOf('evidence_sign_checked')[0].args, { signerId: 'abc', payload: 'payload' });
  assert.equal(await evidence.verify('PEM', 'c2ln', 'payload'), true);
  assert.deepEqual(velar.callsOf('evidence_verify')[0].args, { publicKey: 'PEM', signature: 'c2ln', payload: 'payload' });

  assert.deepEqual(plain(api.getAboutInfo()), { appName: 'Orlix Write', version: '0.9.10', platform: 'desktop' });
  assert.deepEqual(plain(api.getCurrentEvidence()), { available: false, reason: 'unsaved', app: 'Orlix Write' });
  await api.openProject();
  api.setDirtyState(true);
  const evidenceInfo = plain(api.getCurrentEvidence());
  assert.equal(evidenceInfo.available, true);
  assert.equal(evidenceInfo.path, '/docs/E.owrite');
  assert.equal(evidenceInfo.dirty, true);

  assert.deepEqual(plain(await api.saveRecovery({ data: { a: 1 } })).ok, true);
  const recovery = plain(await api.getRecovery());
  assert.equal(recovery.projectPath, '/docs/E.owrite');
  assert.deepEqual(recovery.data, { a: 1 });

  assert.deepEqual(plain(await api.printDocument({ pages: [] })), { success: true, canceled: false, systemDialog: true });
  assert.deepEqual(velar.callsOf('start_print')[0].args, { payload: { pages: [], locale: 'en' } });

  assert.deepEqual(plain(await scope.OrlixPlatform.clipboard.read()), { html: '', text: 'plain' });
  await scope.OrlixPlatform.clipboard.writeText(42);
  assert.equal(velar.clipboardState.text, '42');
  await scope.OrlixPlatform.clipboard.writeHtml('<b>a</b>', 'a');
  assert.deepEqual([velar.clipboardState.html, velar.clipboardState.alt], ['<b>a</b>', 'a']);
  assert.equal(await scope.OrlixPlatform.clipboard.readText(), '42');

  assert.equal(await api.openExternal('https://example.org/'), true);
  assert.equal(await api.openExternal('file:///etc/passwd'), false);
  assert.equal(await api.openExternal('javascript:alert(1)'), false);
  assert.deepEqual(velar.opened, ['https://example.org/']);

  assert.deepEqual(plain(await api.searchLocalZotero('smith')), { items: [], more: false });
  assert.deepEqual(velar.callsOf('search_local_zotero')[0].args, { query: 'smith' });
  await assert.rejects(api.exportDocumentPdf({}, 'x'), /not available in this version/);
});
