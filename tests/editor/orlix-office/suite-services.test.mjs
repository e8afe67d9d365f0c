// Suite services: the settings store (keys, merge, write queue, events,
// reset) and the suite-wide recent list, over a platform facade double.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS, deferred, settle } from './platform-fakes.mjs';

// A facade with an in-memory suite store; `refuse` makes writes answer false,
// `failNext` makes the next write reject like a failing host command.
function setup({ stored, recentRows = [] } = {}) {
  const events = [];
  const scope = loadEditorScripts(PLATFORM_SCRIPTS, {
    CustomEvent: class { constructor(type, init) { this.type = type; this.detail = init.detail; } },
    dispatchEvent: (event) => events.push({ type: event.type, detail: event.detail }),
  });
  const storage = {
    value: stored === undefined ? null : structuredClone(stored),
    writes: [],
    refuse: false,
    failNext: null,
    gate: null,
    async get(key) {
      assert.equal(key, 'settings');
      return this.value === null ? null : structuredClone(this.value);
    },
    async set(key, value) {
      if (this.gate) await this.gate;
      if (this.failNext) {
        const message = this.failNext;
        this.failNext = null;
        throw new Error(message);
      }
      if (this.refuse) return false;
      this.writes.push(structuredClone(value));
      this.value = structuredClone(value);
      return true;
    },
    async delete() {
      this.value = null;
      return true;
    },
  };
  const recent = {
    rows: recentRows,
    list: async () => recent.rows,
    record: async (entry) => { recent.rows = [entry, ...recent.rows]; return true; },
    remove: async (path) => { recent.rows = recent.rows.filter((row) => row.path !== path); return true; },
  };
  const platform = { suiteStorage: storage, suiteRecentFiles: recent, config: { appId: 'orlix-write', version: '0.9.10' } };
  const suite = scope.OrlixOfficeSuiteServices.install({ platform, appId: 'orlix-write', version: '0.9.10' });
  return { scope, suite, storage, recent, events };
}

test('install publishes OrlixSuite once', () => {
  const { scope, suite } = setup();
  assert.equal(scope.OrlixSuite, suite);
  assert.equal(suite.appId, 'orlix-write');
  assert.throws(
    () => scope.OrlixOfficeSuiteServices.install({ platform: suite.platform, appId: 'x' }),
    /OrlixSuite is defined twice/,
  );
  assert.throws(() => scope.OrlixOfficeSuiteServices.create({ platform: null }), /need the platform facade/);
});

test('setting keys are trimmed and checked', async () => {
  const { suite, storage } = setup();
  const bad = ['', '   ', '...', 'ui..scale', 'ui.__proto__.x', 'constructor', 'a.prototype', 'k'.repeat(161), 7, null];
  for (const key of bad) {
    await assert.rejects(suite.settings.set(key, 1), { message: 'Invalid suite setting key.' }, String(key));
    await assert.rejects(suite.settings.get(key), { message: 'Invalid suite setting key.' }, String(key));
  }
  assert.equal(storage.writes.length, 0);
  assert.equal(await suite.settings.set(' .ui.scale. ', 150), true);
  assert.equal(storage.value.ui.scale, 150);
  assert.equal(await suite.settings.set('k'.repeat(160), true), true);
});

test('stored settings merge over the defaults: objects deep, lists and values replace', async () => {
  const { suite } = setup({
    stored: { ui: { scale: 125, appearance: 'light' }, fonts: { disabled: ['Comic'] }, extra: { kept: [1, 2] } },
  });
  const all = plain(await suite.settings.all());
  assert.deepEqual(all.ui, { language: 'system', appearance: 'light', scale: 125 });
  assert.deepEqual(all.fonts, { disabled: ['Comic'] });
  assert.deepEqual(all.files, { autosaveRecovery: true, autosaveIntervalSeconds: 30 });
  assert.deepEqual(all.recent, { limit: 30 });
  assert.deepEqual(all.updates, { channel: 'stable', autoCheck: true });
  assert.deepEqual(all.user, { name: '', initials: '', organization: '', email: '' });
  assert.deepEqual(all.extra, { kept: [1, 2] });
  assert.equal('measurementUnit' in all.ui, false);

  assert.equal(await suite.settings.get('ui.scale'), 125);
  assert.equal(await suite.settings.get('ui.missing', 'fallback'), 'fallback');
  assert.equal(await suite.settings.get('ui.scale.deeper', 'fallback'), 'fallback');
  const fonts = await suite.settings.get('fonts');
  fonts.disabled.push('mutated');
  assert.deepEqual(plain(await suite.settings.get('fonts.disabled')), ['Comic'], 'get hands out copies');
  const defaults = suite.settings.defaults;
  defaults.ui.scale = 999;
  assert.equal(suite.settings.defaults.ui.scale, 100);
});

test('writes store the whole merged object, keep unknown keys and replace non-objects', async () => {
  const { suite, storage } = setup({ stored: { custom: 'kept', user: 'not an object' } });
  assert.equal(await suite.settings.set('user.name', 'Ana'), true);
  assert.equal(storage.writes.length, 1);
  const written = storage.writes[0];
  assert.equal(written.custom, 'kept');
  assert.deepEqual(written.user, { name: 'Ana' });
  assert.equal(written.files.autosaveIntervalSeconds, 30, 'the file comes to hold every default key');
  assert.equal(await suite.settings.set('a.b.c', [1]), true);
  assert.deepEqual(storage.value.a, { b: { c: [1] } });
  assert.equal(await suite.settings.delete('a.b'), true);
  assert.deepEqual(storage.value.a, {});
});

test('quick writes run one at a time in call order and a failure does not stop the queue', async () => {
  const { suite, storage } = setup({ stored: {} });
  const gate = deferred();
  storage.gate = gate.promise;
  const first = suite.settings.set('ui.scale', 150);
  const second = suite.settings.set('ui.language', 'hr');
  const reading = suite.settings.all();
  await settle();
  assert.equal(storage.writes.length, 0);
  storage.gate = null;
  gate.resolve();
  assert.deepEqual([await first, await second], [true, true]);
  const all = await reading;
  assert.equal(all.ui.scale, 150, 'reads wait for queued writes');
  assert.equal(all.ui.language, 'hr');
  assert.equal(storage.value.ui.scale, 150);
  assert.equal(storage.value.ui.language, 'hr');

  storage.failNext = 'The settings are too large.';
  const failing = suite.settings.set('user.name', 'x'.repeat(10));
  const after = suite.settings.set('user.email', 'ana@example.org');
  await assert.rejects(failing, { message: 'The settings are too large.' });
  assert.equal(await after, true);
  assert.equal(storage.value.user.email, 'ana@example.org');
  assert.equal(storage.value.user.name, '');

  storage.refuse = true;
  assert.equal(await suite.settings.set('ui.scale', 200), false);
});

test('set and update announce each changed key after a successful write', async () => {
  const { suite, storage, events } = setup({ stored: {} });
  await suite.settings.update({ ui: { language: 'sl', scale: 175 }, files: { autosaveRecovery: false } });
  assert.equal(storage.writes.length, 1, 'update is one write');
  assert.deepEqual(events.map((event) => [event.type, event.detail.key, event.detail.value]), [
    ['orlix:suite-settings-changed', 'ui.language', 'sl'],
    ['orlix:suite-settings-changed', 'ui.scale', 175],
    ['orlix:suite-settings-changed', 'files.autosaveRecovery', false],
  ]);
  storage.refuse = true;
  await suite.settings.set('ui.scale', 100);
  assert.equal(events.length, 3, 'no event when the storage refused');
  await assert.rejects(suite.settings.update({ ui: 5 }), /needs an object: 5/);
  await assert.rejects(suite.settings.update({ 'a..b': { c: 1 } }), { message: 'Invalid suite setting key.' });
});

test('reset empties the stored object and gives the defaults back', async () => {
  const { suite, storage } = setup({ stored: { ui: { scale: 200 }, custom: 1 } });
  const result = plain(await suite.settings.reset());
  assert.deepEqual(storage.value, {});
  assert.equal(result.ui.scale, 100);
  assert.equal('custom' in result, false);
  assert.equal((await suite.settings.all()).ui.scale, 100);
});

test('recent entries are normalised, filtered, sorted and limited', async () => {
  const rows = [
    { path: ' /docs/a.OWRITE ', lastOpenedAt: '2024-01-02T00:00:00.000Z' },
    { path: '/docs/b.odt', appId: 'orlix-draw', lastOpenedAt: '2024-01-05T00:00:00.000Z' },
    { path: '/docs/c.owrite', name: 'C', kind: 'template', lastOpenedAt: '2024-01-04T00:00:00.000Z', metadata: { x: 1 } },
    { path: '/docs/d.owrite', lastOpenedAt: '2024-01-03T00:00:00.000Z' },
    { name: 'no path' },
  ];
  const { suite } = setup({ recentRows: rows, stored: { recent: { limit: 2 } } });
  const normalized = plain(suite.recent.normalize(rows[0]));
  assert.deepEqual(normalized, {
    name: '/docs/a.OWRITE', path: '/docs/a.OWRITE', format: 'owrite', appId: 'orlix-write', kind: 'document',
    lastOpenedAt: '2024-01-02T00:00:00.000Z',
  });
  assert.deepEqual(plain(suite.recent.normalize(rows[2]).metadata), { x: 1 });
  assert.throws(() => suite.recent.normalize({ path: '  ' }), /needs a path/);

  const paths = async (options) => plain(await suite.recent.list(options)).map((entry) => entry.path);
  assert.deepEqual(await paths(), ['/docs/c.owrite', '/docs/d.owrite'], 'recent.limit from the settings');
  assert.deepEqual(await paths({ limit: 10 }), ['/docs/c.owrite', '/docs/d.owrite', '/docs/a.OWRITE']);
  assert.deepEqual(await paths({ limit: 0 }), ['/docs/c.owrite'], 'limits are clamped to 1–100');
  assert.deepEqual(await paths({ limit: 10, kind: 'document' }), ['/docs/d.owrite', '/docs/a.OWRITE']);
  assert.deepEqual(await paths({ limit: 10, appId: '*', formats: ['.ODT'] }), ['/docs/b.odt']);
  assert.deepEqual(await paths({ limit: 10, appId: '*' }), ['/docs/b.odt', '/docs/c.owrite', '/docs/d.owrite', '/docs/a.OWRITE']);
});
