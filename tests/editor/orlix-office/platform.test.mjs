// The platform facade and its installation.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS, FakeLocalStorage, recordingConsole, settle, deferred } from './platform-fakes.mjs';

function load(globals = {}) {
  return loadEditorScripts(PLATFORM_SCRIPTS, globals);
}

const P = load().OrlixOfficePlatform;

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
