// The authorship journal under Node with a controlled clock: activity
// accounting in bursts and checkpoints, which inputs count, the size figures
// of pastes, the draft in storage (restore, discard, failing storage) and the
// hand-over at save through the real editor session and package builder:
// exactly once, in order, events recorded during a save kept for the next.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { loadEditorScripts, plain, repoRoot } from '../load.mjs';
import { domGlobals } from '../dom.mjs';
import { loadDocumentModules } from '../document-modules.mjs';
import { fakeTimers } from '../fake-timers.mjs';
import { loadPackageScripts, PACKAGE_OPTIONS } from '../fixtures/packages/package-fixtures.mjs';

const JOURNAL = 'editor/assets/js/orlix-office/authorship-journal.js';
const KEY_PREFIX = 'orlix:authorship-draft:';

function memoryStorage() {
  const items = new Map();
  return {
    items,
    failing: false,
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem(key, value) {
      if (this.failing) throw new Error('QuotaExceededError');
      items.set(key, String(value));
    },
    removeItem(key) {
      if (this.failing) throw new Error('storage disabled');
      items.delete(key);
    },
  };
}

// A journal with fake timers (one clock for both durations and event times),
// an in-memory storage and a page with the workspace, a dialog and the status bar.
function setup({ storage = memoryStorage(), active = () => true } = {}) {
  const scope = loadEditorScripts([JOURNAL], { ...domGlobals(), localStorage: memoryStorage() });
  const { document } = scope;
  document.body.innerHTML = `
    <div class="ribbon-panel"><button id="bold">B</button></div>
    <main id="documentWorkspace"><div id="pageStack"><div class="page-content" contenteditable="true"><p>x</p></div></div></main>
    <div role="dialog" aria-modal="true"><input id="dialogField"></div>
    <footer class="status-bar"><span id="words">0 words</span></footer>`;
  const timers = fakeTimers(0);
  const announced = [];
  const warnings = [];
  let focused = true;
  const journal = scope.OrlixAuthorshipJournal.createJournal({
    storage: () => storage,
    monotonicNow: timers.now,
    wallNow: () => Date.UTC(2026, 0, 10) + timers.now(),
    timers,
    announce: (detail) => announced.push(plain(detail)),
    warn: (...parts) => warnings.push(parts.join(' ')),
    pageActive: () => focused && active(),
  });
  journal.reset();
  const at = (id) => document.getElementById(id) || document.querySelector(id);
  const key = (target = '.page-content', type = 'keydown', isTrusted = true) => journal.handleInput({ type, isTrusted, target: at(target) });
  const active_ms = () => plain(journal.pending()).filter((e) => e.type === 'active-work').map((e) => e.details.activeMs);
  return {
    scope, journal, timers, storage, announced, warnings, key, activeMs: active_ms, pending: () => plain(journal.pending()),
    blur: () => { focused = false; journal.finishBurst(); },
    focus: () => { focused = true; },
  };
}

describe('activity accounting', () => {
  test('one key press and two idle minutes credit 60,000 ms in four checkpoints, then the burst ends', () => {
    const j = setup();
    assert.equal(j.key(), true);
    j.timers.tick(120000);
    assert.deepEqual(j.activeMs(), [15000, 15000, 15000, 15000]);
    assert.equal(j.journal.burst().running, false);
    assert.equal(j.timers.pending(), 0, 'the checkpoint timer stops with the burst');
    const first = j.pending()[0];
    assert.deepEqual(Object.keys(first), ['id', 'type', 'time', 'details']);
    assert.match(first.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(first.time, '2026-01-10T00:00:15.000Z');
    assert.deepEqual(Object.entries(first.details), [['schemaVersion', 1], ['activeMs', 15000], ['idleThresholdMs', 60000]]);
  });

  test('typing from 0 s to 40 s and saving at 50 s credits 50,000 ms', () => {
    const j = setup();
    for (let second = 0; second <= 40; second += 1) {
      j.key();
      if (second < 40) j.timers.tick(1000);
    }
    j.timers.tick(10000);
    j.journal.checkpointActivity(); // what a save does first
    assert.deepEqual(j.activeMs(), [15000, 15000, 15000, 5000]);
    assert.equal(j.journal.burst().running, true, 'the burst goes on until 60 s after the last input');
  });

  test('a pause of a minute or more starts a new burst; the idle tail is credited only up to 60 s', () => {
    const j = setup();
    j.key();
    j.timers.tick(5000);
    j.journal.checkpointActivity();
    // The timer is held back (a busy page): the next input comes 90 s later.
    j.timers.clearTimeout(1);
    j.timers.tick(90000);
    j.key();
    j.timers.tick(3000);
    j.journal.checkpointActivity();
    assert.deepEqual(j.activeMs(), [5000, 55000, 3000]);
  });

  test('losing the focus ends the burst with a final checkpoint', () => {
    const j = setup();
    j.key();
    j.timers.tick(4000);
    j.blur();
    assert.deepEqual(j.activeMs(), [4000]);
    assert.equal(j.journal.burst().running, false);
    j.timers.tick(120000);
    assert.deepEqual(j.activeMs(), [4000], 'nothing more is credited while away');
  });

  const ignored = [
    ['an event synthesised by a script', (j) => j.key('.page-content', 'keydown', false)],
    ['typing inside a dialog', (j) => j.key('#dialogField')],
    ['a click in the status bar', (j) => j.key('#words', 'pointerdown')],
    ['typing while the window has no focus', (j) => { j.blur(); return j.key(); }],
  ];
  for (const [label, act] of ignored) {
    test(`${label} credits nothing and starts no burst`, () => {
      const j = setup();
      assert.equal(act(j), false);
      j.timers.tick(120000);
      assert.deepEqual(j.pending(), []);
      assert.equal(j.journal.burst().running, false);
    });
  }

  test('the ribbon, the pages, the wheel and pointer count', () => {
    const j = setup();
    assert.deepEqual([j.key('#bold', 'pointerdown'), j.key('.page-content', 'wheel'), j.key('.page-content', 'input')], [true, true, true]);
  });
});

describe('pastes', () => {
  const words = (n) => Array.from({ length: n }, () => 'w').join(' ');
  const cases = [
    ['49 words, 299 characters', `${words(49)}${'x'.repeat(299 - words(49).length)}`, { words: 49, characters: 299, large: false }],
    ['50 words', words(50), { words: 50, characters: 99, large: true }],
    ['300 characters', 'y'.repeat(300), { words: 1, characters: 300, large: true }],
    ['a contraction, a compound and a typographic apostrophe', "don't well-known rock’n’roll", { words: 3, characters: 28, large: false }],
    ['double hyphens and dangling apostrophes split', "a--b c' 'd -e", { words: 5, characters: 13, large: false }],
    ['letters and digits of other scripts; emoji count as one code point', 'Ćevapi 42 ٣٤ 😀😀', { words: 3, characters: 15, large: false }],
    ['white space is counted as given', '  two\n\twords  ', { words: 2, characters: 14, large: false }],
  ];
  for (const [label, text, expected] of cases) {
    test(`${label}: ${JSON.stringify(expected)}`, () => {
      const j = setup();
      assert.equal(j.journal.paste(text, { blockId: 'block-1' }), true);
      const [event] = j.pending();
      assert.equal(event.type, 'text-paste');
      assert.deepEqual(Object.entries(event.details), [['schemaVersion', 1], ['blockId', 'block-1'],
        ['words', expected.words], ['characters', expected.characters], ['large', expected.large]]);
      assert.ok(!JSON.stringify(j.storage.items.get(KEY_PREFIX + j.journal.draftId())).includes(text.trim().slice(0, 4)),
        'the stored draft holds no pasted text');
    });
  }

  test('an empty paste records nothing; regions carry their id; misuse throws with the value', () => {
    const j = setup();
    assert.equal(j.journal.paste('', { blockId: 'b' }), false);
    j.journal.paste('note text', { region: 'note', regionId: 'fn-1' });
    j.journal.paste('footer', { region: 'footer' });
    assert.deepEqual(j.pending().map((e) => [e.details.region, e.details.regionId]), [['note', 'fn-1'], ['footer', '']]);
    assert.throws(() => j.journal.paste('x', { region: 'margin' }), /"margin"/);
    assert.throws(() => j.journal.paste(42), /42/);
    assert.throws(() => j.journal.record('', {}), /""/);
  });
});

describe('the draft in local storage', () => {
  test('every change is stored under the draft id and announced; the key goes when nothing is pending', () => {
    const j = setup();
    const id = j.journal.draftId();
    assert.equal(j.scope.OrlixAuthorshipJournal.validDraftId(id), true);
    j.journal.record('content-import', { kind: 'image' });
    const stored = JSON.parse(j.storage.items.get(KEY_PREFIX + id));
    assert.deepEqual(stored, j.pending());
    assert.equal(j.announced.at(-1).pending, 1);
    j.journal.acknowledge(j.pending(), id);
    assert.equal(j.storage.items.has(KEY_PREFIX + id), false);
    assert.equal(j.announced.at(-1).pending, 0);
  });

  test('a failing storage keeps the events, reports "error" with a warning, and recovers', () => {
    const j = setup();
    j.storage.failing = true;
    j.journal.record('content-import', { kind: 'image' });
    assert.equal(j.journal.status(), 'error');
    assert.equal(j.pending().length, 1);
    assert.match(j.warnings[0], /^\[Orlix authorship\] /);
    assert.equal(j.announced.at(-1).status, 'error');
    j.storage.failing = false;
    j.journal.record('content-import', { kind: 'image' });
    assert.equal(j.journal.status(), 'ok');
    assert.equal(JSON.parse(j.storage.items.get(KEY_PREFIX + j.journal.draftId())).length, 2);
  });

  test('a restored draft brings back its events; a fresh reset discards the previous one', () => {
    const storage = memoryStorage();
    const crashed = setup({ storage });
    crashed.journal.paste('before the crash', { blockId: 'b1' });
    const draft = crashed.journal.draftId();

    const next = setup({ storage });
    const other = next.journal.draftId();
    next.journal.record('content-import', { kind: 'image' });
    assert.deepEqual(plain(next.journal.reset({ restoreId: draft, discardPrevious: true })), { ok: true, draftId: draft, restored: 1 });
    assert.deepEqual(next.pending(), crashed.pending());
    assert.equal(storage.items.has(KEY_PREFIX + other), false, 'the draft replaced is discarded');

    next.journal.reset({ discardPrevious: true });
    assert.notEqual(next.journal.draftId(), draft);
    assert.deepEqual(next.pending(), []);
    assert.equal(storage.items.has(KEY_PREFIX + draft), false);
  });

  test('a declined recovery discards its draft; invalid ids are ignored; a corrupt draft fails the reset', () => {
    const storage = memoryStorage();
    const j = setup({ storage });
    const draft = 'a1b2c3d4-e5f6-4789-8abc-def012345678';
    storage.items.set(KEY_PREFIX + draft, '[]');
    storage.items.set(`${KEY_PREFIX}short`, '[]');
    assert.equal(j.journal.discard('short'), false);
    assert.equal(j.journal.discard(draft), true);
    assert.deepEqual([...storage.items.keys()], [`${KEY_PREFIX}short`]);

    storage.items.set(KEY_PREFIX + draft, '{"not":"a list"}');
    const result = plain(j.journal.reset({ restoreId: draft }));
    assert.deepEqual(result, { ok: false, draftId: draft, error: 'Invalid authorship draft.' });
    assert.equal(j.journal.status(), 'error');
    assert.deepEqual(j.pending(), []);
    assert.equal(j.announced.at(-1).reason, 'reset-failed');
  });

  test('acknowledge removes only the saved ids, and nothing for a stale draft id or an empty list', () => {
    const j = setup();
    j.journal.record('content-import', { kind: 'image' });
    j.journal.record('object-paste', { kind: 'chart', sourceApp: 'unknown' });
    const [first, second] = j.pending();
    assert.equal(j.journal.acknowledge([first], 'a-draft-that-is-gone-0000'), false);
    assert.equal(j.journal.acknowledge([], j.journal.draftId()), false);
    assert.equal(j.journal.acknowledge([first], j.journal.draftId()), true);
    assert.deepEqual(j.pending(), [second]);
  });
});

// ---- the hand-over at save: real session, real journal, real package builder

const SESSION_FILES = ['orlix-office/settings.js', 'document-history.js', 'document-recovery.js', 'document-word-count.js', 'document-session.js'];

function saveRig({ storage = memoryStorage(), recovery = { snapshot: null, answer: 'cancel' } } = {}) {
  const ctx = loadDocumentModules({ localStorage: memoryStorage() });
  for (const file of [JOURNAL, ...SESSION_FILES.map((f) => `editor/assets/js/${f}`)]) {
    vm.runInContext(readFileSync(`${repoRoot}/${file}`, 'utf8'), ctx, { filename: file });
  }
  const { document } = ctx;
  document.body.innerHTML = '<main><div id="pageStack"></div></main>';
  const stack = document.getElementById('pageStack');
  const timers = fakeTimers(0);
  const journal = ctx.OrlixAuthorshipJournal.createJournal({
    storage: () => storage, monotonicNow: timers.now, wallNow: () => Date.UTC(2026, 0, 10) + timers.now(), timers,
    announce: () => {}, pageActive: () => true,
  });
  journal.reset();
  const env = loadPackageScripts();
  const pages = () => Array.from(stack.querySelectorAll('section.doc-page'));
  const collector = ctx.OrlixDocumentBlocks.createCollector({ pages, contentBox: (page) => page.querySelector('.page-content') });
  const layout = {
    isLocked: () => false,
    distributeBlocks(blocks) {
      const page = document.createElement('section');
      page.className = 'doc-page';
      page.innerHTML = '<div class="page-content" contenteditable="true"></div>';
      page.firstChild.append(...blocks);
      stack.replaceChildren(page);
      return {};
    },
  };
  const rig = { packages: [], gate: null, inspect: async (bytes) => { const read = await env.browser.inspect(bytes, PACKAGE_OPTIONS); return plain({ authorship: read.authorship, verification: read.verification }); } };
  const facade = {
    api: {},
    capabilities: { fileSave: true, recovery: true },
    async saveFile(payload) {
      const previous = rig.packages.at(-1);
      const copy = plain(payload);
      if (rig.gate) await rig.gate;
      const built = await env.browser.build(copy.write, {
        ...PACKAGE_OPTIONS,
        previousBytes: previous,
        extraEvidenceEvents: copy.extraEvidenceEvents,
        studentOwner: previous ? undefined : { firstName: 'Ana', lastName: 'Horvat' },
        eventType: previous ? 'save' : 'create-and-save',
      });
      rig.packages.push(new Uint8Array(built.buffer));
      return { canceled: false, path: '/tmp/essay.owrite' };
    },
    recovery: {
      save: async (payload) => { recovery.snapshot = { ...plain(payload), savedAt: '2026-01-10T00:01:00.000Z', projectPath: '' }; return { ok: true }; },
      get: async () => recovery.snapshot,
      clear: async () => { recovery.snapshot = null; return true; },
      prompt: async () => recovery.answer,
    },
  };
  const session = ctx.OrlixDocumentSession.createSession({
    models: ctx.OrlixDocumentModel, collector, layout: () => layout, platform: () => facade, pages,
    document: () => document, timers, now: timers.now, journal,
  });
  const type = (text) => {
    stack.querySelector('.page-content p').append(text);
    journal.handleInput({ type: 'keydown', isTrusted: true, target: stack.querySelector('.page-content') });
    session.onEditorChange('');
  };
  return Object.assign(rig, { session, journal, timers, type, storage, recovery });
}

const journalTypes = new Set(['active-work', 'text-paste', 'object-paste', 'content-import']);

test('saving folds the journal into the evidence once, after the save\'s own events, and keeps what came during the save', async () => {
  const r = saveRig();
  await r.session.start({ openLaunch: false });
  r.type('Rivers');
  r.timers.tick(20000);
  r.journal.paste('carry silt to the sea', { blockId: 'b1' });

  let open;
  r.gate = new Promise((resolve) => { open = resolve; });
  const saving = r.session.save();
  await new Promise((done) => setImmediate(done));
  const sent = plain(r.journal.pending()).map((e) => e.id);
  r.journal.record('content-import', { kind: 'image' }); // during the save
  const during = plain(r.journal.pending()).at(-1).id;
  open();
  r.gate = null;
  await saving;

  const first = await r.inspect(r.packages[0]);
  assert.equal(first.verification.status, 'verified');
  const firstEvents = first.authorship.events;
  assert.deepEqual(firstEvents.map((e) => e.type),
    ['student-owner-locked', 'active-work', 'text-paste', 'active-work', 'create-and-save']);
  assert.deepEqual(firstEvents.filter((e) => e.type === 'active-work').map((e) => e.details.activeMs), [15000, 5000],
    'the save credits the activity up to its start');
  const journalEvents = firstEvents.filter((e) => journalTypes.has(e.type));
  assert.deepEqual(journalEvents.map((e) => e.id), sent);
  for (const event of journalEvents) {
    assert.equal(event.label, event.type);
    assert.equal(event.sessionId, '');
  }
  assert.deepEqual(plain(r.journal.pending()).map((e) => e.id), [during], 'the event recorded during the save stays pending');

  r.type(' carry silt');
  r.timers.tick(3000);
  await r.session.save();
  await r.session.save(); // nothing new: no journal event is sent twice
  const last = await r.inspect(r.packages.at(-1));
  assert.equal(last.verification.status, 'verified');
  const ids = last.authorship.events.map((e) => e.id);
  assert.equal(new Set(ids).size, ids.length, 'no event twice');
  const types = last.authorship.events.map((e) => e.type);
  assert.deepEqual(types.slice(5), ['content-modified', 'content-import', 'active-work', 'save', 'save']);
  assert.deepEqual(plain(r.journal.pending()), []);
});

test('a save whose acknowledgement is lost sends the same events again, and the package keeps one copy', async () => {
  const r = saveRig();
  await r.session.start({ openLaunch: false });
  r.journal.paste('one two three', { blockId: 'b1' });
  const draft = r.journal.draftId();
  const acknowledge = r.journal.acknowledge;
  r.journal.acknowledge = () => false; // the first save's hand-back never arrives
  await r.session.save();
  r.journal.acknowledge = acknowledge;
  assert.equal(plain(r.journal.pending()).length, 1);
  await r.session.save();
  const read = await r.inspect(r.packages.at(-1));
  assert.deepEqual(read.authorship.events.map((e) => e.type), ['student-owner-locked', 'text-paste', 'create-and-save', 'save']);
  assert.equal(r.journal.draftId(), draft);
  assert.deepEqual(plain(r.journal.pending()), []);
});

test('after a crash the restored snapshot brings the journal draft back; a declined one discards it', async () => {
  const crashed = saveRig();
  await crashed.session.start({ openLaunch: false });
  crashed.type('Rivers');
  crashed.journal.paste('carry silt', { blockId: 'b1' });
  assert.equal(await crashed.session.recovery.persist(), true);
  const draft = crashed.journal.draftId();
  assert.equal(crashed.recovery.snapshot.data.authorshipDraftId, draft);
  const before = plain(crashed.journal.pending());

  const restored = saveRig({ storage: crashed.storage, recovery: { snapshot: crashed.recovery.snapshot, answer: 'restore' } });
  assert.equal(await restored.session.start(), 'recovered');
  assert.equal(restored.journal.draftId(), draft);
  assert.deepEqual(plain(restored.journal.pending()), before);
  assert.equal('authorshipDraftId' in restored.session.getModel(), false);
  await restored.session.save();
  const read = await restored.inspect(restored.packages[0]);
  assert.deepEqual(read.authorship.events.filter((e) => e.type === 'text-paste').map((e) => e.id), [before[0].id]);

  const declined = saveRig({ storage: crashed.storage, recovery: { snapshot: crashed.recovery.snapshot, answer: 'cancel' } });
  crashed.storage.setItem(KEY_PREFIX + draft, JSON.stringify(before));
  assert.equal(await declined.session.start(), 'none');
  assert.equal(crashed.storage.getItem(KEY_PREFIX + draft), null, 'the declined draft is gone');
  assert.deepEqual(plain(declined.journal.pending()), []);
});
