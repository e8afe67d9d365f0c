// Edit history: entry limit and undo depth, labels, skipping unchanged
// entries, redo after undo, and the pending commit's coalescing delay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { fakeTimers } from './fake-timers.mjs';

const scope = loadEditorScripts(['editor/assets/js/document-history.js']);
const H = scope.OrlixDocumentHistory;

function harness() {
  const model = { html: '<p>0</p>', title: 'T', proofingLanguage: 'en', updatedAt: 'x' };
  const applied = [];
  let dirty = 0;
  const history = H.createHistory({
    getModel: () => model,
    serializeHtml: () => model.html,
    apply: (record) => { applied.push(record); Object.assign(model, record); },
    markDirty: () => { dirty += 1; },
    now: () => 42,
  });
  return { model, history, applied, dirty: () => dirty };
}

test('after 81 changes undo reaches back exactly 79 steps and no further', () => {
  const { model, history } = harness();
  history.push('Document opened');
  for (let i = 1; i <= 81; i += 1) {
    model.html = `<p>${i}</p>`;
    history.push('Typing');
  }
  assert.equal(history.size(), 80);
  let steps = 0;
  while (history.undo()) steps += 1;
  assert.equal(steps, 79);
  assert.equal(model.html, '<p>2</p>');
  assert.equal(history.canUndo(), false);
});

test('entries: unchanged model adds none, empty label reads "Document edit", only history members kept', () => {
  const { model, history } = harness();
  assert.equal(history.push(''), true);
  assert.equal(history.push('Again'), false, 'textually equal entry is not pushed');
  model.proofingLanguage = 'hr';
  model.updatedAt = 'y';
  assert.equal(history.push('x'), false, 'members outside the history do not count');
  assert.deepEqual(plain(history.list()), [{ index: 0, label: 'Document edit', time: 42, current: true, future: false }]);
  assert.deepEqual(Object.keys(history.entry(0)).sort(), ['html', 'title']);
  assert.equal(history.push('Blank', '') && history.entry(1).html, '<p><br></p>');
});

test('undo then a new change drops the redo branch; restore marks dirty and ignores bad indexes', () => {
  const h = harness();
  const { model, history } = h;
  history.push('a');
  model.html = '<p>1</p>'; history.push('b');
  model.html = '<p>2</p>'; history.push('c');
  assert.equal(history.undo(), true);
  assert.equal(model.html, '<p>1</p>');
  assert.deepEqual(plain(history.list().map((e) => [e.label, e.current, e.future])), [['a', false, false], ['b', true, false], ['c', false, true]]);
  assert.equal(h.dirty(), 1, 'undo marks the document dirty');
  assert.equal(history.redo(), true);
  assert.equal(model.html, '<p>2</p>');
  history.undo();
  model.html = '<p>other</p>'; history.push('d');
  assert.equal(history.canRedo(), false);
  assert.deepEqual(plain(history.list().map((e) => e.label)), ['a', 'b', 'd']);
  for (const bad of [-1, 3, 1.5, '0']) assert.equal(history.restore(bad), false);
});

test('reflow delay grows with the page count; an asked delay is at least 80 ms', () => {
  const table = [[1, 240], [7, 240], [8, 420], [14, 420], [15, 650], [29, 650], [30, 900], [300, 900]];
  for (const [pages, delay] of table) assert.equal(H.reflowDelay(pages), delay, `${pages} pages`);
  assert.equal(H.coalescingDelay(3, 10), 80);
  assert.equal(H.coalescingDelay(40, 300), 300);
  assert.equal(H.coalescingDelay(40, undefined), 900);
});

test('a burst of changes makes one commit with the last label after the delay', () => {
  const timers = fakeTimers();
  const commits = [];
  let pages = 1;
  let locked = false;
  const pending = H.createPendingCommit({
    commit: (label, incremental) => commits.push([label, incremental]),
    timers, pageCount: () => pages, isLocked: () => locked,
  });
  for (let i = 0; i < 10; i += 1) {
    pending.change(i === 9 ? 'Bold' : '', { incremental: true });
    timers.tick(200);
  }
  assert.deepEqual(commits, []);
  timers.tick(40);
  assert.deepEqual(commits, [['Bold', true]]);

  pages = 30;
  pending.change('', { incremental: false });
  pending.change('', { incremental: true });
  timers.tick(899);
  assert.equal(commits.length, 1);
  timers.tick(1);
  assert.deepEqual(commits[1], ['Document edit', false], 'a full change in the burst keeps the commit full');

  locked = true;
  assert.equal(pending.change('x'), false, 'ignored while the layout engine reflows');
  locked = false;
  pending.change('Paste');
  pending.compositionStart();
  timers.tick(5000);
  assert.equal(commits.length, 2, 'composition holds the commit');
  pending.compositionEnd();
  assert.equal(pending.flush(), true);
  assert.deepEqual(commits[2], ['Document edit', false], 'a flush commits with the plain label');
  assert.equal(pending.flush(), false);
  assert.equal(timers.pending(), 0);
});
