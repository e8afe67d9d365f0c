// The platform module: configuration, helpers, browser primitives, the facade
// and its installation.
import test from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS, FakeLocalStorage, recordingConsole, settle, deferred } from './platform-fakes.mjs';

function load(globals = {}) {
  return loadEditorScripts(PLATFORM_SCRIPTS, globals);
}

const P = load().OrlixOfficePlatform;

test('normalizeConfig fills defaults, cleans extensions and puts the primary format first', () => {
  const cases = [
    [undefined, { appName: 'Orlix', appId: 'orlix-app', extension: 'json', primaryFormat: 'json', supportedFormats: ['json'] }],
    [{ extension: '.OWRITE' }, { extension: 'owrite', primaryFormat: 'owrite', supportedFormats: ['owrite'] }],
    [{ formats: ['.ODT', 'Pdf', 'odt'] }, { primaryFormat: 'odt', supportedFormats: ['odt', 'pdf'] }],
    [{ formats: { supported: ['a', 'b'], primary: '.B' } }, { primaryFormat: 'b', supportedFormats: ['a', 'b'] }],
    [{ formats: { supported: ['a'], primary: 'c' } }, { primaryFormat: 'c', supportedFormats: ['c', 'a'] }],
    [{ primaryFormat: '.X', formats: ['a'] }, { primaryFormat: 'x', supportedFormats: ['x', 'a'] }],
    [{ extension: 'txt', formats: [] }, { primaryFormat: 'txt', supportedFormats: ['txt'] }],
  ];
  for (const [input, expected] of cases) {
    const config = P.normalizeConfig(input);
    for (const [key, value] of Object.entries(expected)) {
      assert.deepEqual(plain(config[key]), value, `${JSON.stringify(input)} -> ${key}`);
    }
    assert.equal(config.storageNamespace, 'orlix-tessel');
    assert.ok(Object.isFrozen(config) && Object.isFrozen(config.supportedFormats));
  }
  const app = P.normalizeConfig(load().OrlixWebPlatformConfig);
  assert.equal(app.appName, 'Orlix Write');
  assert.equal(app.mime, 'application/vnd.orlix.write+zip');
  assert.throws(() => P.normalizeConfig(5), /must be an object: 5/);
  assert.throws(() => P.normalizeConfig(['owrite']), /must be an object/);
});

test('Base64 helpers round-trip every byte value and large buffers', () => {
  const every = Uint8Array.from({ length: 256 }, (_, i) => i);
  const large = randomBytes(32768 * 3 + 17);
  for (const bytes of [new Uint8Array(0), every, large, Uint8Array.of(0xff, 0xfe)]) {
    const text = P.bytesBase64(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64'));
    assert.deepEqual(Buffer.from(P.base64Bytes(text)), Buffer.from(bytes));
  }
  assert.equal(P.bytesBase64(every.buffer), Buffer.from(every).toString('base64'));
  assert.equal(P.bytesBase64(every.subarray(10, 20)), Buffer.from(every.subarray(10, 20)).toString('base64'));
  assert.throws(() => P.bytesBase64('abc'), /needs bytes, got "abc"/);
});

test('base64Bytes removes a data-URL header and rejects broken text', () => {
  const cases = [
    ['aGk=', 'hi'],
    ['data:text/plain;base64,aGk=', 'hi'],
    ['DATA:image/png;base64,aGk=', 'hi'],
    ['data:,aGk=', 'hi'],
    ['', ''],
  ];
  for (const [input, expected] of cases) assert.equal(P.bytesText(P.base64Bytes(input)), expected, input);
  assert.throws(() => P.base64Bytes('data:text/plain;base64,***'), /not valid Base64/);
  assert.throws(() => P.base64Bytes(null), /needs a text, got null/);
});

test('text helpers decode UTF-8 and build typed blobs', async () => {
  const bytes = new TextEncoder().encode('čćž — ok');
  assert.equal(P.bytesText(bytes), 'čćž — ok');
  const blob = P.textBlob('Zdravo', 'text/html');
  assert.equal(blob.type, 'text/html;charset=utf-8');
  assert.equal(await blob.text(), 'Zdravo');
  assert.equal(P.textBlob('x').type, 'text/plain;charset=utf-8');
});

test('fileExt takes the letters and digits after the last dot', () => {
  const cases = [
    ['Essay.OWRITE', 'owrite'], ['archive.tar.gz', 'gz'], ['photo.jpeg', 'jpeg'], ['noext', ''],
    ['trailing.', ''], ['a.b c', ''], ['/home/ana/.config', 'config'], ['C:\\x\\y.Mp3', 'mp3'],
    ['v2.final-draft', ''], ['', ''], [undefined, ''],
  ];
  for (const [name, ext] of cases) assert.equal(P.fileExt(name), ext, String(name));
});

test('safeBase makes a file-name base and strips one known extension', () => {
  const cases = [
    [[undefined], 'untitled'],
    [[''], 'untitled'],
    [['  /\\:  '], '-'],
    [['a/b\\c:d*e?f"g<h>i|j'], 'a-b-c-d-e-f-g-h-i-j'],
    [['Essay: draft??'], 'Essay- draft-'],
    [['  Report  '], 'Report'],
    [['Report.OWRITE', ['owrite']], 'Report'],
    [['Report.owrite.owrite', 'owrite'], 'Report.owrite'],
    [['Report.txt', ['owrite', '.TXT']], 'Report'],
    [['Report.pdf', ['owrite']], 'Report.pdf'],
    [['.owrite', ['owrite']], 'untitled'],
    [[42], '42'],
  ];
  for (const [args, expected] of cases) assert.equal(P.safeBase(...args), expected, JSON.stringify(args));
});

test('mimeForExt knows the table and falls back to octet-stream', () => {
  const cases = [
    ['json', 'application/json'], ['HTM', 'text/html'], ['.png', 'image/png'], ['jpg', 'image/jpeg'],
    ['odt', 'application/vnd.oasis.opendocument.text'],
    ['docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
    ['m4a', 'audio/mp4'], ['m4v', 'video/x-m4v'], ['mov', 'video/quicktime'], ['owrite', 'application/octet-stream'],
    ['', 'application/octet-stream'], ['toString', 'application/octet-stream'],
  ];
  for (const [ext, mime] of cases) assert.equal(P.mimeForExt(ext), mime, ext);
  assert.equal(Object.keys(P.MIME_TYPES).length, 27);
});

test('filterTypes and inputAccept describe file pickers', () => {
  assert.deepEqual(plain(P.filterTypes(undefined, 'owrite', 'Orlix Write')), [
    { description: 'Orlix Write', accept: { 'application/octet-stream': ['.owrite'] } },
  ]);
  const filters = [
    { name: 'Pictures', extensions: ['PNG', '.jpg', 'jpeg'] },
    { name: 'Nothing', extensions: [] },
    { extensions: ['txt'] },
  ];
  assert.deepEqual(plain(P.filterTypes(filters, 'owrite', 'App')), [
    { description: 'Pictures', accept: { 'image/png': ['.png'], 'image/jpeg': ['.jpg', '.jpeg'] } },
    { description: 'App', accept: { 'text/plain': ['.txt'] } },
  ]);
  assert.equal(P.inputAccept(filters, 'owrite', 'App'), 'image/png,.png,image/jpeg,.jpg,.jpeg,text/plain,.txt');
  assert.equal(P.inputAccept([], 'json', 'App'), 'application/json,.json');
  assert.throws(() => P.filterTypes(['png']), /must be an object: "png"/);
});

test('payloadBytes picks the export bytes in order', async () => {
  const blob = new Blob([Uint8Array.of(7, 8)]);
  const cases = [
    [{ base64: 'AQI=', text: 'no' }, [1, 2]],
    [{ dataType: 'base64', data: 'AwQ=' }, [3, 4]],
    [{ blob, bytes: [9] }, [7, 8]],
    [{ bytes: Uint8Array.of(5), text: 'no' }, [5]],
    [{ text: '', data: 'no' }, []],
    [{ text: 'é' }, [0xc3, 0xa9]],
    [{ data: 'hi' }, [0x68, 0x69]],
    [{ data: Uint8Array.of(1, 2, 3) }, [1, 2, 3]],
    [{}, []],
    [undefined, []],
  ];
  for (const [options, expected] of cases) {
    assert.deepEqual(Array.from(await P.payloadBytes(options)), expected, JSON.stringify(options));
  }
});

test('windowTitle names the project, marks unsaved work and falls back to the app name', () => {
  const cases = [
    [{ title: 'Essay', dirty: true }, 'Essay * — Orlix Write'],
    [{ title: 'Essay', dirty: false }, 'Essay — Orlix Write'],
    [{ title: '', dirty: true }, 'Orlix Write'],
    [{ path: '/home/ana/Seminar.OWRITE', title: 'Essay', dirty: true }, 'Seminar * — Orlix Write'],
    [{ path: 'C:\\Users\\ana\\Rad.owrite' }, 'Rad — Orlix Write'],
    [{ path: '/home/ana/.owrite', title: 'Essay' }, 'Essay — Orlix Write'],
    [{ path: '/home/ana/notes.txt' }, 'notes.txt — Orlix Write'],
  ];
  for (const [input, expected] of cases) {
    assert.equal(P.windowTitle({ appName: 'Orlix Write', extension: 'owrite', ...input }), expected);
  }
});

test('only web, mail and phone addresses may leave the app', () => {
  const cases = [
    ['https://example.org/a', true], ['http://example.org', true], ['mailto:a@b.c', true], ['tel:+385123', true],
    ['javascript:alert(1)', false], ['file:///etc/passwd', false], ['orlix://app/x', false], ['no scheme', false],
    ['', false], [null, false],
  ];
  for (const [url, allowed] of cases) assert.equal(P.externalUrlAllowed(url), allowed, String(url));
});

test('the platform store keeps application and suite keys apart in local storage', async () => {
  const localStorage = new FakeLocalStorage();
  const scope = load({ localStorage });
  const web = scope.OrlixOfficePlatform.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
  assert.equal(web.store.kind, 'localstorage');
  assert.equal(await web.store.set('recovery', { data: { a: 1 } }), true);
  assert.equal(await web.store.suiteSet('settings', { ui: { scale: 125 } }), true);
  assert.deepEqual([...localStorage.map.keys()], ['orlix-tessel:platform:orlix-write:recovery', 'orlix-tessel:suite:settings']);
  assert.deepEqual(plain(await web.store.get('recovery')), { data: { a: 1 } });
  assert.deepEqual(plain(await web.store.suiteGet('settings')), { ui: { scale: 125 } });
  assert.equal(await web.store.get('missing'), null);
  assert.equal(await web.store.delete('recovery'), true);
  assert.equal(await web.store.get('recovery'), null);

  localStorage.map.set('orlix-tessel:suite:broken', '{not json');
  assert.equal(await web.store.suiteGet('broken'), null);

  const failing = load({ localStorage: new FakeLocalStorage({ failing: true }) });
  const failingWeb = failing.OrlixOfficePlatform.createWebPrimitives(failing, {});
  assert.equal(await failingWeb.store.get('x'), null);
  assert.equal(await failingWeb.store.set('x', 1), false);
  assert.equal(await failingWeb.store.delete('x'), false);

  const none = load();
  const noStorage = none.OrlixOfficePlatform.createWebPrimitives(none, {});
  assert.equal(await noStorage.store.set('x', 1), false);
});

test('recent lists are newest first, unique by path and bounded', async () => {
  const scope = load({ localStorage: new FakeLocalStorage() });
  const web = scope.OrlixOfficePlatform.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
  for (let i = 0; i < 25; i += 1) await web.recent.record({ path: `doc-${i}.owrite` });
  await web.recent.record({ path: 'doc-3.owrite', name: 'Three' });
  const rows = plain(await web.recent.list());
  assert.equal(rows.length, 20);
  assert.equal(rows[0].path, 'doc-3.owrite');
  assert.equal(rows[0].name, 'Three');
  assert.deepEqual(Object.keys(rows[0]).sort(), ['appId', 'format', 'lastOpenedAt', 'name', 'path']);
  assert.equal(rows[0].format, 'owrite');
  assert.equal(rows[0].appId, 'orlix-write');
  assert.equal(rows.filter((row) => row.path === 'doc-3.owrite').length, 1);
  assert.equal(rows[1].path, 'doc-24.owrite');
  assert.equal(await web.recent.remove('doc-24.owrite'), true);
  assert.equal(await web.recent.remove('never.owrite'), false);
  assert.equal((await web.recent.list()).length, 19);
  await assert.rejects(web.recent.record({ name: 'no path' }), /needs a path/);

  for (let i = 0; i < 105; i += 1) await web.suiteRecent.record({ path: `s-${i}.owrite`, kind: 'document' });
  const suiteRows = await web.suiteRecent.list();
  assert.equal(suiteRows.length, 100);
  assert.equal(suiteRows[0].kind, 'document');
});

test('file hand-off records carry the bytes once', async () => {
  const scope = load({ localStorage: new FakeLocalStorage() });
  const web = scope.OrlixOfficePlatform.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
  const id = await web.handoff.create({ name: 'Essay.owrite', bytes: Uint8Array.of(1, 2, 3) });
  assert.match(id, /^[0-9a-f-]{36}$/);
  const record = plain(await web.handoff.take(id));
  assert.deepEqual(
    { ...record, createdAt: typeof record.createdAt },
    {
      version: 1, name: 'Essay.owrite', type: 'application/octet-stream', format: 'owrite', appId: 'orlix-write',
      createdAt: 'string', size: 3, base64: 'AQID',
    },
  );
  assert.equal(await web.handoff.take(id), null);
});

function fakeApi(names) {
  const calls = [];
  const api = {};
  for (const name of names) {
    api[name] = function method(...args) {
      calls.push({ name, args, self: this === api });
      return `${name}-result`;
    };
  }
  return { api, calls };
}

test('the facade takes the mapped method first, then the fixed fallbacks, then a stub', async () => {
  const { api, calls } = fakeApi(['custom', 'openProject', 'openWorkbook', 'saveWorkbook', 'pickImage', 'exportPdf', 'printHtml']);
  const facade = P.createFacade({ mode: 'desktop', api, map: { openFile: 'custom' } });
  assert.equal(await facade.openFile(1), 'custom-result');
  assert.equal(await facade.saveFile(), 'saveWorkbook-result');
  assert.equal(await facade.pickMedia('image'), 'pickImage-result');
  assert.equal(await facade.exportFile(), 'exportPdf-result');
  assert.equal(await facade.print(), 'printHtml-result');
  assert.deepEqual(plain(await facade.saveFileAs()), { canceled: true, unsupported: true });
  assert.ok(calls.every((call) => call.self), 'methods run on the API object');
  assert.deepEqual(calls[0].args, [1]);

  const fallback = P.createFacade({ mode: 'web', api: fakeApi(['openProject', 'openWorkbook']).api });
  assert.equal(await fallback.openFile(), 'openProject-result');
  assert.equal(fallback.isWeb, true);
  assert.throws(() => P.createFacade({ mode: 'tablet' }), /"desktop" or "web": "tablet"/);
});

test('without an implementation the facade answers with its fixed fallbacks', async () => {
  const facade = P.createFacade({ mode: 'web', api: {} });
  assert.deepEqual(plain(await facade.openFile()), { canceled: true, unsupported: true });
  assert.deepEqual(plain(await facade.print()), { canceled: true, unsupported: true });
  assert.equal(await facade.openExternal('https://x.org'), false);
  assert.deepEqual(plain(await facade.recovery.save({})), { ok: false, unsupported: true });
  assert.equal(await facade.recovery.get(), null);
  assert.equal(await facade.recovery.clear(), false);
  assert.equal(await facade.recovery.prompt(), 'discard');
  assert.deepEqual(plain(await facade.fonts.listSystemFonts()), []);
  assert.equal(await facade.clipboard.readHtml(), '');
  assert.deepEqual(plain(await facade.clipboard.read()), { text: '', html: '', office: '' });
  assert.deepEqual(plain(await facade.suiteIntents.send({})), { delivered: false, launched: false, unavailable: true });
  const caps = facade.capabilities;
  assert.ok(Object.isFrozen(caps));
  assert.ok(Object.values(caps).every((value) => value === false));
  assert.equal(Object.keys(caps).length, 18);
  assert.throws(() => { 'use strict'; caps.print = true; }, TypeError);
});

test('the facade falls back to the web primitives and reports what it found', async () => {
  const localStorage = new FakeLocalStorage();
  const printed = [];
  const scope = load({ localStorage, print: () => printed.push('page'), open: () => {} });
  const web = scope.OrlixOfficePlatform.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
  const api = {
    openProject: () => 'opened',
    saveRecovery: () => ({ ok: true }),
    getRecovery: () => null,
    getRecentProjects: () => [{ path: 'host.owrite' }],
    clipboardReadText: () => 'host text',
    clipboardReadOffice: () => 'not an object',
    clipboardReadHtml: () => '<b>x</b>',
  };
  const facade = scope.OrlixOfficePlatform.createFacade({ mode: 'desktop', api, web, config: scope.OrlixWebPlatformConfig });
  assert.deepEqual(plain(await facade.print()), { success: true, canceled: false });
  assert.deepEqual(printed, ['page']);
  assert.deepEqual(plain(await facade.clipboard.read()), { text: 'host text', html: '<b>x</b>', office: '' });
  assert.deepEqual(plain(await facade.recentFiles.list()), [{ path: 'host.owrite' }]);
  await facade.recentFiles.record({ path: 'web.owrite' });
  assert.equal((await web.recent.list())[0].path, 'web.owrite', 'record always goes to the web list');
  assert.equal(await facade.suiteStorage.set('settings', { a: 1 }), true);
  assert.deepEqual(plain(await facade.suiteStorage.get('settings')), { a: 1 });
  assert.equal(facade.storage, web.store);
  assert.deepEqual(plain(facade.formats), ['owrite']);
  assert.equal(facade.primaryFormat, 'owrite');
  assert.deepEqual(plain(facade.capabilities), {
    fileOpen: true, fileSave: false, fileSaveAs: false, mediaPicker: false, clipboardRead: true,
    clipboardWrite: false, recovery: true, print: true, export: false, fonts: false, recentFiles: true,
    notifications: false, externalOpen: true, fileSystemAccess: false, suiteStorage: true,
    suiteRecentFiles: true, suiteNotifications: false, suiteIntents: false,
  });

  const officeApi = { clipboardReadOffice: () => ({ html: '<i>h</i>', text: 'h' }) };
  const officeFacade = scope.OrlixOfficePlatform.createFacade({ mode: 'desktop', api: officeApi, web });
  assert.deepEqual(plain(await officeFacade.clipboard.read()), { html: '<i>h</i>', text: 'h' });
});

test('the facade clipboard write prefers the API, then HTML, then text', async () => {
  const written = [];
  const api = {
    clipboardWriteText: (text) => written.push(['text', text]),
    clipboardWriteHtml: (html, text) => written.push(['html', html, text]),
  };
  const facade = P.createFacade({ mode: 'desktop', api });
  await facade.clipboard.write({ html: '<b>a</b>', text: 'a' });
  await facade.clipboard.write({ text: 'b' });
  await facade.clipboard.writeHtml('<i>c</i>', 'c');
  assert.deepEqual(written, [['html', '<b>a</b>', 'a'], ['text', 'b'], ['html', '<i>c</i>', 'c']]);
});

function fakeWindowScope(toggle) {
  const listeners = [];
  const logged = recordingConsole();
  const page = { attributes: {}, setAttribute(name, value) { this.attributes[name] = value; } };
  const scope = load({
    console: logged.console,
    document: { documentElement: page },
    addEventListener: (type, handler) => listeners.push({ type, handler }),
    __VELAR__: { window: { getCurrentWindow: () => ({ label: 'main', toggleMaximize: toggle }) } },
  });
  return { scope, page, listeners, logged };
}

test('install publishes the facade, the legacy API and the aliases and marks the page', () => {
  const { scope, page } = fakeWindowScope(async () => {});
  const api = { openProject: () => 'x' };
  const facade = scope.OrlixOfficePlatform.install(scope, {
    mode: 'web', api, legacyGlobal: 'orlixDesktop', aliases: ['OrlixOfficeRuntime'], config: {},
  });
  assert.equal(scope.OrlixPlatform, facade);
  assert.equal(scope.orlixDesktop, api);
  assert.equal(scope.OrlixOfficeRuntime, facade);
  assert.equal(page.attributes['data-platform'], 'web');
  assert.throws(() => scope.OrlixOfficePlatform.install(scope, { mode: 'web', api }), /OrlixPlatform is defined twice/);
});

test('maximising the main window: one toggle at a time, and a failed one does not block the next', async () => {
  const pending = [];
  const { scope } = fakeWindowScope(() => {
    const step = deferred();
    pending.push(step);
    return step.promise;
  });
  const platform = scope.OrlixOfficePlatform;
  assert.equal(platform.canToggleMaximize(scope), true);
  const first = platform.toggleMaximize(scope);
  await settle();
  assert.equal(pending.length, 1);
  assert.equal(await platform.toggleMaximize(scope), false, 'a toggle while one runs is refused');
  assert.equal(pending.length, 1);
  pending[0].resolve();
  assert.equal(await first, true);
  const second = platform.toggleMaximize(scope);
  await settle();
  pending[1].reject(new Error('no window manager'));
  await assert.rejects(second, /no window manager/);
  const third = platform.toggleMaximize(scope);
  await settle();
  assert.equal(pending.length, 3, 'a failed toggle does not block the next');
  pending[2].resolve();
  assert.equal(await third, true);
});

test('only the main desktop window can be maximised, and installing binds no key', () => {
  const web = fakeWindowScope(async () => {});
  web.scope.OrlixOfficePlatform.install(web.scope, { mode: 'desktop', api: {} });
  assert.equal(web.listeners.length, 0, 'keys belong to the editor keymap');

  const other = load({
    __VELAR__: { window: { getCurrentWindow: () => ({ label: 'print-1', toggleMaximize: async () => {} }) } },
  });
  assert.equal(other.OrlixOfficePlatform.canToggleMaximize(other), false);
  const none = load({});
  assert.equal(none.OrlixOfficePlatform.canToggleMaximize(none), false);
});
