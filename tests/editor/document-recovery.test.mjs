// Recovery snapshots: settings, when a snapshot is scheduled and written, a
// failing store reported once, and the start-up offer (restore or discard).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { fakeTimers } from './fake-timers.mjs';

const R = loadEditorScripts(['editor/assets/js/document-frames.js', 'editor/assets/js/document-recovery.js']).OrlixDocumentRecovery;
const settle = async () => { for (let i = 0; i < 5; i += 1) await new Promise((done) => setImmediate(done)); };

function harness({ save, snapshot = null, answer = 'restore', preferences = {}, pendingJournal = false, idle = null, isBusy = null } = {}) {
  const timers = fakeTimers();
  const log = [];
  const notes = [];
  const model = { projectType: 'document', html: '<p>x</p>' };
  let dirty = true;
  const controller = R.createRecoveryController({
    store: {
      save: async (payload) => { log.push(['save', plain(payload)]); return save ? save() : { ok: true }; },
      get: async () => snapshot,
      clear: async () => { log.push(['clear']); return true; },
      prompt: async (info) => { log.push(['prompt', info]); return answer; },
    },
    preferences: () => preferences,
    isDirty: () => dirty,
    getModel: () => model,
    persistenceBarrier: () => log.push(['barrier']),
    journal: { draftId: () => 'draft-1', hasPending: () => pendingJournal, discardDraft: (id) => log.push(['discard', id]) },
    restore: (data) => log.push(['restore', data.html]),
    adoptProjectPath: (path) => log.push(['adopt', path]),
    markRecovered: () => log.push(['recovered']),
    markDirty: (v) => log.push(['dirty', v]),
    notify: (text, kind) => notes.push([kind, text]),
    timers,
    now: timers.now,
    ...(idle ? { idle } : {}),
    ...(isBusy ? { isBusy } : {}),
  });
  return { controller, timers, log, notes, setDirty: (v) => { dirty = v; } };
}

test('settings: interval kept within 15-300 s, recovery on unless turned off', () => {
  const cases = [[{}, true, 30000], [{ files: { autosaveIntervalSeconds: 5 } }, true, 15000],
    [{ files: { autosaveIntervalSeconds: 1000, autosaveRecovery: false } }, false, 300000],
    [{ files: { autosaveIntervalSeconds: 'abc' } }, true, 30000]];
  for (const [prefs, enabled, intervalMs] of cases) assert.deepEqual(plain(R.recoverySettings(prefs)), { enabled, intervalMs });
});

test('a dirty document is snapshotted after the interval even while typing goes on', async () => {
  const h = harness();
  for (let i = 0; i < 40; i += 1) {
    h.controller.onDirtyChanged(true);
    h.timers.tick(1000);
  }
  await settle();
  const saves = h.log.filter(([kind]) => kind === 'save');
  assert.equal(saves.length, 1);
  assert.deepEqual(saves[0][1], { data: { projectType: 'document', html: '<p>x</p>', authorshipDraftId: 'draft-1' } });
  assert.equal(h.log.findIndex(([k]) => k === 'barrier') < h.log.findIndex(([k]) => k === 'save'), true);
  h.controller.onDirtyChanged(false);
  assert.equal(h.controller.isScheduled(), false);
});

test('scheduling: off, clean, or a pending journal change the delay', () => {
  const off = harness({ preferences: { files: { autosaveRecovery: false } } });
  assert.equal(off.controller.schedule(), false);
  const clean = harness();
  clean.setDirty(false);
  assert.equal(clean.controller.schedule(), false);
  const journal = harness({ pendingJournal: true });
  journal.controller.schedule();
  journal.timers.tick(249);
  assert.equal(journal.log.length, 0);
  journal.timers.tick(1);
  assert.deepEqual(journal.log[0], ['barrier']);
});

test('a failing store is reported once until a write succeeds again', async () => {
  let fail = true;
  const h = harness({ save: () => { if (fail) throw new Error('quota exceeded'); return { ok: true }; } });
  assert.equal(await h.controller.persist(), false);
  assert.equal(await h.controller.persist(), false);
  assert.deepEqual(h.notes, [['error', R.WRITE_FAILED_TEXT]]);
  fail = false;
  assert.equal(await h.controller.persist(), true);
  fail = true;
  await h.controller.persist();
  assert.equal(h.notes.length, 2);
  const refused = harness({ save: () => ({ ok: false }) });
  assert.equal(await refused.controller.persist(), false);
  assert.equal(refused.notes.length, 1);
});

test('start-up offer: restore loads, adopts the path and clears; declining discards the draft', async () => {
  const snapshot = { data: { projectType: 'document', html: '<p>saved</p>', authorshipDraftId: 'd9' }, savedAt: '2024-01-01T00:00:00.000Z', projectPath: '/home/a/essay.owrite' };
  const yes = harness({ snapshot, answer: 'restore' });
  assert.equal(await yes.controller.restoreIfAvailable(), true);
  assert.deepEqual(yes.log.map(([k]) => k), ['prompt', 'restore', 'adopt', 'clear', 'recovered', 'dirty']);
  assert.deepEqual(yes.notes, [['info', 'Recovered unsaved document.']]);
  const no = harness({ snapshot, answer: 'discard' });
  assert.equal(await no.controller.restoreIfAvailable(), false);
  assert.deepEqual(no.log.map((x) => x.join(':')), ['prompt:[object Object]', 'discard:d9', 'clear']);
  const other = harness({ snapshot: { data: { projectType: 'sheet' } } });
  assert.equal(await other.controller.restoreIfAvailable(), false);
  assert.equal(other.log.length, 0);
});

// Idle callbacks the test runs by hand.
function idleQueue() {
  const queue = new Map();
  let next = 1;
  return {
    request(fn, options) { queue.set(next, { fn, options }); next += 1; return next - 1; },
    cancel(handle) { queue.delete(handle); },
    size: () => queue.size,
    timeouts: () => [...queue.values()].map((entry) => entry.options.timeout),
    run() { const entries = [...queue.values()]; queue.clear(); for (const entry of entries) entry.fn({ didTimeout: false, timeRemaining: () => 10 }); },
  };
}

test('the timer hands the write to an idle moment outside a burst of typing, bounded by a limit', async () => {
  const cases = [
    // [busy until (ms after the timer), writes expected after the idle runs]
    { name: 'quiet editor', busyFor: 0 },
    { name: 'burst ending after 2 s', busyFor: 2000 },
    { name: 'burst longer than the limit', busyFor: Infinity },
  ];
  for (const { name, busyFor } of cases) {
    const idle = idleQueue();
    let busyUntil = 0;
    const h = harness({ idle, isBusy: () => h.timers.now() < busyUntil });
    h.controller.schedule();
    h.timers.tick(30000);
    busyUntil = h.timers.now() + busyFor;
    assert.deepEqual(h.log, [], `${name}: nothing is written when the timer fires`);
    assert.deepEqual(idle.timeouts(), [R.IDLE_TIMEOUT_MS], `${name}: an idle callback with a time-out is asked for`);
    assert.equal(h.controller.isScheduled(), true);
    // The engine goes idle every 250 ms while the burst lasts.
    let waited = 0;
    for (; idle.size() && !h.log.length && waited <= R.BUSY_LIMIT_MS + 1000; waited += 250) {
      idle.run();
      h.timers.tick(250);
    }
    await settle();
    assert.deepEqual(h.log.map(([k]) => k), ['barrier', 'save'], name);
    if (busyFor === 0) assert.equal(waited, 250, `${name}: written at the first idle moment`);
    else if (busyFor === Infinity) assert.ok(waited >= R.BUSY_LIMIT_MS && waited <= R.BUSY_LIMIT_MS + 500, `${name}: written at the limit, after ${waited} ms`);
    else assert.ok(waited > busyFor && waited <= busyFor + 500, `${name}: written once the burst ended, after ${waited} ms`);
    assert.equal(h.controller.isScheduled(), false);
  }
});

test('a clean document drops a write waiting for idle; a change while waiting does not restart the wait', async () => {
  const idle = idleQueue();
  const h = harness({ idle });
  h.controller.schedule();
  h.timers.tick(30000);
  h.controller.onDirtyChanged(true);
  assert.equal(idle.size(), 1, 'the waiting write is kept');
  assert.equal(h.timers.pending(), 0, 'no new interval was started');
  h.controller.onDirtyChanged(false);
  assert.equal(idle.size(), 0);
  assert.equal(h.controller.isScheduled(), false);
  idle.run();
  await settle();
  assert.deepEqual(h.log, []);
});

test('the snapshot is a copy of the model that shares nothing mutable with it', async () => {
  const h = harness();
  const stored = [];
  const model = { projectType: 'document', html: '<p>long text</p>', styles: { body: { size: 11 } }, notes: { footnotes: [{ id: 'n1', text: 'a' }] } };
  const controller = R.createRecoveryController({
    store: { save: async (payload) => { stored.push(payload.data); return { ok: true }; }, get: async () => null, clear: async () => true, prompt: async () => '' },
    isDirty: () => true, getModel: () => model, persistenceBarrier: () => {}, restore: () => {}, timers: h.timers,
  });
  assert.equal(await controller.persist(), true);
  assert.deepEqual(plain(stored[0]), model);
  model.styles.body.size = 20;
  model.notes.footnotes[0].text = 'b';
  assert.equal(stored[0].styles.body.size, 11);
  assert.equal(stored[0].notes.footnotes[0].text, 'a');
});
