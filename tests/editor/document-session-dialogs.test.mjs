// The session dialogs' decisions that need no page: the new-document fields,
// the history list's count and row states from a real edit history, where
// the list opens, the word-count rows and which History buttons are usable.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules, plain } from './load.mjs';

const scope = loadModules(['OrlixDocumentHistory', 'OrlixDocumentSessionDialogs']);
const dialogs = scope.OrlixDocumentSessionDialogs;

// A real edit history over a model whose html the test sets.
function historyWith(htmls) {
  const model = { html: '', title: 'Essay' };
  let clock = Date.UTC(2026, 0, 5, 9, 30);
  const history = scope.OrlixDocumentHistory.createHistory({
    getModel: () => model,
    serializeHtml: () => model.html,
    apply: (record) => { model.html = record.html; },
    now: () => { clock += 60000; return clock; },
  });
  htmls.forEach((html, i) => { model.html = html; history.push(i === 0 ? 'New document' : ''); });
  return history;
}

test('new-document fields: the title is trimmed or "Untitled document"; sizes and presets are checked', () => {
  const CASES = [
    [{ title: '  Lab report ', size: 'Letter', orientation: 'landscape', margins: 'narrow' },
      { title: 'Lab report', size: 'Letter', orientation: 'landscape', margins: 'narrow' }],
    [{ title: '   ', size: 'A4', orientation: 'portrait', margins: 'normal' },
      { title: 'Untitled document', size: 'A4', orientation: 'portrait', margins: 'normal' }],
    [{ size: 'A3', orientation: 'portrait', margins: 'wide' },
      { title: 'Untitled document', size: 'A3', orientation: 'portrait', margins: 'wide' }],
  ];
  for (const [values, expected] of CASES) assert.deepEqual(plain(dialogs.newDocumentFields(values)), expected);
  assert.deepEqual(plain(dialogs.PAGE_SIZES), ['A4', 'Letter', 'Legal', 'A5', 'A3']);
  for (const [bad, message] of [
    [{ size: 'B5', orientation: 'portrait', margins: 'normal' }, /page size .*"B5"/],
    [{ size: 'A4', orientation: 'sideways', margins: 'normal' }, /orientation .*"sideways"/],
    [{ size: 'A4', orientation: 'portrait', margins: 'tiny' }, /margins .*"tiny"/],
  ]) {
    assert.throws(() => dialogs.newDocumentFields(bad), message);
  }
  assert.throws(() => dialogs.newDocumentFields(null), /record, got null/);
});

test('history list: position/count, the current entry and the undone ones, times as hour and minute', () => {
  const history = historyWith(['<p>a</p>', '<p>ab</p>', '<p>abc</p>', '<p>abcd</p>']);
  history.undo();
  history.undo();
  const view = plain(dialogs.historyView(history.list(), 'en-GB'));
  assert.equal(view.count, '2/4');
  assert.deepEqual(view.rows.map((row) => [row.index, row.label, row.state]), [
    [0, 'New document', 'past'],
    [1, 'Document edit', 'current'],
    [2, 'Document edit', 'future'],
    [3, 'Document edit', 'future'],
  ]);
  const clock = new Date(Date.UTC(2026, 0, 5, 9, 32)).toLocaleTimeString('en-GB', { hour: '2-digit', minute: '2-digit' });
  assert.equal(view.rows[1].time, clock);
  assert.match(view.rows[1].time, /^\d\d:\d\d$/);
  // A push after undo drops the undone entries.
  history.push('Typing', '<p>x</p>');
  assert.deepEqual(plain(dialogs.historyView(history.list(), 'en-GB')).count, '3/3');
  assert.equal(plain(dialogs.historyView([], 'en')).count, '0/0');
});

test('History buttons: undo needs an earlier entry, redo a later one', () => {
  const CASES = [
    [null, { undo: false, redo: false, show: false }],
    [historyWith(['<p>a</p>']), { undo: false, redo: false, show: true }],
    [historyWith(['<p>a</p>', '<p>b</p>']), { undo: true, redo: false, show: true }],
  ];
  for (const [history, expected] of CASES) assert.deepEqual(plain(dialogs.historyButtonStates(history)), expected);
  const history = historyWith(['<p>a</p>', '<p>b</p>', '<p>c</p>']);
  history.undo();
  assert.deepEqual(plain(dialogs.historyButtonStates(history)), { undo: true, redo: true, show: true });
  history.undo();
  assert.deepEqual(plain(dialogs.historyButtonStates(history)), { undo: false, redo: true, show: true });
});

test('the history list opens 6 px below its button, above it when there is no room, 8 px inside the window', () => {
  const viewport = { width: 1000, height: 700 };
  const size = { width: 240, height: 300 };
  const CASES = [
    ['room below', { left: 100, top: 40, bottom: 80 }, { left: 100, top: 86, above: false }],
    ['no room below', { left: 100, top: 500, bottom: 540 }, { left: 100, top: 194, above: true }],
    ['near the right edge', { left: 900, top: 40, bottom: 80 }, { left: 752, top: 86, above: false }],
    ['left of the window', { left: -20, top: 40, bottom: 80 }, { left: 8, top: 86, above: false }],
    ['no room either way', { left: 100, top: 250, bottom: 450 }, { left: 100, top: 8, above: true }],
  ];
  for (const [name, anchor, expected] of CASES) {
    assert.deepEqual(plain(dialogs.popoverPosition(anchor, size, viewport)), expected, name);
  }
  assert.throws(() => dialogs.popoverPosition({ left: 0, top: 0 }, size, viewport), /anchor with left, top, bottom/);
});

test('word-count rows: words, paragraphs, characters without and with spaces, at least one page', () => {
  const figures = { words: 12, paragraphs: 3, charactersWithoutSpaces: 60, charactersWithSpaces: 71, pages: 0 };
  assert.deepEqual(plain(dialogs.wordCountRows(figures)), [
    ['Words', 12], ['Paragraphs', 3], ['Characters (no spaces)', 60], ['Characters (with spaces)', 71], ['Pages', 1],
  ]);
  assert.throws(() => dialogs.wordCountRows({ ...figures, words: -1 }), /words must be a count, got -1/);
  assert.throws(() => dialogs.wordCountRows({ ...figures, paragraphs: 'many' }), /paragraphs .*"many"/);
});
