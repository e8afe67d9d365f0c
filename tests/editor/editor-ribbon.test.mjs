// The ribbon renderer on a small layout: the History group on every tab but
// File, tabs without groups left out, the contextual-tab rule, and command
// state shown on the buttons.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { loadModules } from './load.mjs';

const scope = loadModules(['OrlixEditorRibbon', 'OrlixEditorCommands']);

const LAYOUT = [
  { key: 'file', name: 'File', label: 't.file', fallback: 'File', groups: [
    { key: 'file', label: 'g.file', fallback: 'File', items: [{ command: 'file.save', id: 'saveButton', icon: 'save', size: 'large' }] },
  ] },
  { key: 'home', name: 'Home', label: 't.home', fallback: 'Home', groups: [
    { key: 'font', label: 'g.font', fallback: 'Font', items: [{ command: 'format.bold', id: 'boldButton', glyph: 'B' }] },
  ] },
  { key: 'view', name: 'View', label: 't.view', fallback: 'View', groups: [] },
  { key: 'table', name: 'Table', label: 't.table', fallback: 'Table', contextual: 'table', groups: [
    { key: 'merge', label: 'g.merge', fallback: 'Merge', items: [{ command: 'file.save', id: 'tableSaveButton', icon: 'save' }] },
  ] },
];

function setup() {
  const window = parseHTML('<!doctype html><html><body><header class="ribbon"></header></body></html>');
  const state = { bold: false, canUndo: false, kind: null };
  const commands = scope.OrlixEditorCommands.create({ editor: {} });
  const nothing = () => null;
  commands.register([
    { id: 'file.save', label: 'c.save', fallback: 'Save', run: nothing },
    { id: 'format.bold', label: 'c.bold', fallback: 'Bold', run: nothing, pressed: () => state.bold },
    { id: 'history.undo', label: 'c.undo', fallback: 'Undo', run: nothing, enabled: () => state.canUndo },
    { id: 'history.redo', label: 'c.redo', fallback: 'Redo', run: nothing },
    { id: 'history.show', label: 'c.show', fallback: 'History', run: nothing },
  ]);
  const ribbon = scope.OrlixEditorRibbon.create({
    document: () => window.document, commands, layout: LAYOUT, objectKind: () => state.kind,
  });
  ribbon.render(window.document.querySelector('header.ribbon'));
  const $ = (css) => window.document.querySelector(css);
  const tabs = () => Array.from(window.document.querySelectorAll('.ribbon-tab'))
    .map((tab) => `${tab.dataset.tab}${tab.hidden ? ' (hidden)' : ''}${tab.getAttribute('aria-selected') === 'true' ? ' *' : ''}`);
  return { ribbon, state, $, tabs };
}

test('History begins every tab but File; tabs without groups are left out; Home is shown at start', () => {
  const { $, tabs } = setup();
  assert.deepEqual(tabs(), ['file', 'home *', 'table (hidden)']);
  assert.equal($('#ribbonPanelFile .ribbon-group').dataset.group, 'file');
  assert.deepEqual(Array.from($('#ribbonPanelHome').children, (group) => group.dataset.group), ['history', 'font']);
  assert.ok($('#homeHistoryUndoButton') && $('#tableHistoryUndoButton'), 'each tab has its own History buttons');
  assert.equal($('#boldButton').title, 'Bold (Ctrl+B)');
});

test('the contextual tab follows the selected object; a hidden tab gives Home', () => {
  const { ribbon, state, tabs } = setup();
  assert.equal(ribbon.select('table'), 'home', 'hidden: Home instead');
  assert.equal(ribbon.showContext('table', { activate: true }), 'table');
  assert.deepEqual(tabs(), ['file', 'home', 'table *']);
  assert.equal(ribbon.showContext(null), 'home', 'losing the table leaves its tab');
  assert.deepEqual(tabs(), ['file', 'home *', 'table (hidden)']);
  state.kind = 'table';
  ribbon.refresh();
  assert.deepEqual(tabs(), ['file', 'home *', 'table'], 'a selection change shows the tab without activating it');
  assert.throws(() => ribbon.select('nowhere'), /Unknown ribbon tab "nowhere"/);
});

test('buttons show whether their command is enabled and pressed', () => {
  const { ribbon, state, $ } = setup();
  assert.equal($('#homeHistoryUndoButton').disabled, true);
  assert.equal($('#boldButton').getAttribute('aria-pressed'), 'false');
  state.canUndo = true;
  state.bold = true;
  ribbon.refresh();
  assert.equal($('#homeHistoryUndoButton').disabled, false);
  assert.equal($('#boldButton').getAttribute('aria-pressed'), 'true');
});
