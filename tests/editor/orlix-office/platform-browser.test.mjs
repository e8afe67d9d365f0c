// Browser primitives: the settings store, recent lists and file hand-off records.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS, FakeLocalStorage, recordingConsole } from './platform-fakes.mjs';

function load(globals = {}) {
  return loadEditorScripts(PLATFORM_SCRIPTS, globals);
}

test('the platform store keeps application and suite keys apart in local storage', async () => {
  const localStorage = new FakeLocalStorage();
  const scope = load({ localStorage });
  const web = scope.OrlixPlatformBrowser.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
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
  const failingWeb = failing.OrlixPlatformBrowser.createWebPrimitives(failing, {});
  assert.equal(await failingWeb.store.get('x'), null);
  assert.equal(await failingWeb.store.set('x', 1), false);
  assert.equal(await failingWeb.store.delete('x'), false);

  const none = load();
  const noStorage = none.OrlixPlatformBrowser.createWebPrimitives(none, {});
  assert.equal(await noStorage.store.set('x', 1), false);
});

test('recent lists are newest first, unique by path and bounded', async () => {
  const scope = load({ localStorage: new FakeLocalStorage() });
  const web = scope.OrlixPlatformBrowser.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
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
  const web = scope.OrlixPlatformBrowser.createWebPrimitives(scope, scope.OrlixWebPlatformConfig);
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

