// The select list box's decisions: which selects it replaces, its rows,
// key handling, type-ahead, placement and the layer it joins.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';

const { OrlixSelectPopup: S } = loadEditorScripts(['editor/assets/js/orlix-office/select-popup.js']);

let optionIndex = 0;
const option = (text, extra = {}) => ({ tagName: 'OPTION', text, label: text, index: optionIndex++, style: {}, ...extra });
const group = (label, children, extra = {}) => ({ tagName: 'OPTGROUP', label, children, ...extra });

test('only enabled single-choice selects other than the font list are replaced', () => {
  const base = { tagName: 'SELECT', multiple: false, size: 0, disabled: false, id: 'styleSelect' };
  const cases = [
    [base, true],
    [{ ...base, size: 1 }, true],
    [{ ...base, size: 4 }, false],
    [{ ...base, multiple: true }, false],
    [{ ...base, disabled: true }, false],
    [{ ...base, id: 'fontFamilySelect' }, false],
    [{ ...base, tagName: 'INPUT' }, false],
    [null, false],
  ];
  for (const [select, expected] of cases) assert.equal(S.isReplaceable(select), expected, JSON.stringify(select));
});

test('rows list visible options and headings of visible groups', () => {
  optionIndex = 0;
  const select = {
    children: [
      option('Normal', { selected: true, style: { fontFamily: 'Georgia' } }),
      option('Hidden', { hidden: true }),
      group('Headings', [option('Heading 1'), option('Heading 2', { disabled: true })]),
      group('Empty', [option('Gone', { style: { display: 'none' } })]),
      group('Locked', [option('Quote')], { disabled: true }),
      group('Secret', [option('Never')], { hidden: true }),
    ],
  };
  assert.deepEqual(plain(S.buildRows(select)), [
    { kind: 'option', index: 0, text: 'Normal', disabled: false, selected: true, fontFamily: 'Georgia' },
    { kind: 'group', label: 'Headings' },
    { kind: 'option', index: 2, text: 'Heading 1', disabled: false, selected: false, fontFamily: '' },
    { kind: 'option', index: 3, text: 'Heading 2', disabled: true, selected: false, fontFamily: '' },
    { kind: 'group', label: 'Locked' },
    { kind: 'option', index: 5, text: 'Quote', disabled: true, selected: false, fontFamily: '' },
  ]);
});

test('keys open the list, act on it, or pass through', () => {
  const key = (k, mods = {}) => ({ key: k, altKey: false, ctrlKey: false, metaKey: false, ...mods });
  const opening = [
    [key(' '), true], [key('Enter'), true], [key('F4'), true], [key('ArrowDown', { altKey: true }), true],
    [key('ArrowDown'), false], [key('a'), false], [key('Enter', { ctrlKey: true }), false],
  ];
  for (const [event, expected] of opening) assert.equal(S.opensList(event), expected, JSON.stringify(event));

  const acting = [
    [key('Escape'), { type: 'close' }],
    [key('F4'), { type: 'close' }],
    [key('ArrowUp', { altKey: true }), { type: 'close' }],
    [key('Enter'), { type: 'choose' }],
    [key(' '), { type: 'choose' }],
    [key('Home'), { type: 'first' }],
    [key('End'), { type: 'last' }],
    [key('ArrowUp'), { type: 'move', delta: -1 }],
    [key('ArrowDown'), { type: 'move', delta: 1 }],
    [key('PageUp'), { type: 'move', delta: -8 }],
    [key('PageDown'), { type: 'move', delta: 8 }],
    [key('Tab'), { type: 'tab' }],
    [key('h'), { type: 'type', key: 'h' }],
    [key('č'), { type: 'type', key: 'č' }],
    [key('h', { altKey: true }), null],
    [key('c', { ctrlKey: true }), null],
    [key('Escape', { metaKey: true }), null],
    [key('F5'), null],
    [key('Shift'), null],
  ];
  for (const [event, expected] of acting) assert.deepEqual(plain(S.keyAction(event)), expected, JSON.stringify(event));
});

test('moving the highlight skips headings and disabled rows and stops at the ends', () => {
  optionIndex = 0;
  const rows = [
    { kind: 'group', label: 'A' },
    ...Array.from({ length: 12 }, (_, i) => ({ kind: 'option', index: i, text: `Row ${i}`, disabled: i === 2 })),
  ];
  // Row positions: heading 0, options 1..12, "Row 2" (position 3) disabled.
  const cases = [
    [1, { type: 'move', delta: 1 }, 2],
    [2, { type: 'move', delta: 1 }, 4],
    [4, { type: 'move', delta: -1 }, 2],
    [1, { type: 'move', delta: -1 }, 1],
    [12, { type: 'move', delta: 1 }, 12],
    [1, { type: 'move', delta: 8 }, 10],
    [10, { type: 'move', delta: 8 }, 12],
    [5, { type: 'move', delta: -8 }, 1],
    [7, { type: 'first' }, 1],
    [1, { type: 'last' }, 12],
    [-1, { type: 'move', delta: 1 }, 1],
    [-1, { type: 'move', delta: -1 }, 12],
  ];
  for (const [from, action, to] of cases) assert.equal(S.moveTarget(rows, from, action), to, `${from} ${JSON.stringify(action)}`);
  assert.equal(S.moveTarget([{ kind: 'option', disabled: true, text: 'x' }], 0, { type: 'first' }), -1);
});

test('type-ahead grows within 650 ms, restarts after a pause and ignores case', () => {
  let state = S.typeAheadStep(null, 'h', 1000);
  state = S.typeAheadStep(state, 'E', 1500);
  assert.equal(state.text, 'hE');
  state = S.typeAheadStep(state, 'a', 2149);
  assert.equal(state.text, 'hEa');
  state = S.typeAheadStep(state, 'n', 2799);
  assert.equal(state.text, 'n', 'a pause of 650 ms starts over');

  const rows = [
    { kind: 'option', text: 'Normal', disabled: false },
    { kind: 'group', label: 'Headings' },
    { kind: 'option', text: 'Heading 1', disabled: true },
    { kind: 'option', text: 'heading 2', disabled: false },
    { kind: 'option', text: 'Header', disabled: false },
    { kind: 'option', text: 'Čitat', disabled: false },
  ];
  const cases = [['hea', 3], ['HEADE', 4], ['n', 0], ['č', 5], ['x', -1], ['heading 1', -1]];
  for (const [typed, position] of cases) assert.equal(S.matchTypeAhead(rows, typed), position, typed);
});

test('the list opens below, or above when there is more room there, inside the viewport', () => {
  const viewport = { viewportWidth: 1000, viewportHeight: 800, zoom: 1 };
  const rect = (left, top, width, height) => ({ left, top, width, height, right: left + width, bottom: top + height });
  const cases = [
    ['fits below', { rect: rect(100, 100, 200, 24), listWidth: 150, listHeight: 300 },
      { above: false, left: 100, top: 127, minWidth: 200, maxHeight: 800 - 124 - 3 - 8 }],
    ['flips above', { rect: rect(100, 700, 200, 24), listWidth: 150, listHeight: 300 },
      { above: true, left: 100, top: 700 - 3 - 300, minWidth: 200, maxHeight: 700 - 3 - 8 }],
    ['too tall both ways stays with the larger side', { rect: rect(100, 300, 200, 24), listWidth: 150, listHeight: 900 },
      { above: false, left: 100, top: 327, minWidth: 200, maxHeight: 800 - 324 - 11 }],
    ['above is cut to its room', { rect: rect(100, 500, 200, 24), listWidth: 150, listHeight: 900 },
      { above: true, left: 100, top: 8, minWidth: 200, maxHeight: 489 }],
    ['at least 24 px high', { rect: rect(100, 10, 200, 780), listWidth: 150, listHeight: 300 },
      { above: false, left: 100, top: 793, minWidth: 200, maxHeight: 24 }],
    ['kept 8 px inside on the left', { rect: rect(-40, 100, 100, 24), listWidth: 100, listHeight: 50 },
      { above: false, left: 8, top: 127, minWidth: 100, maxHeight: 665 }],
    ['pulled back from the right edge', { rect: rect(900, 100, 90, 24), listWidth: 300, listHeight: 50 },
      { above: false, left: 692, top: 127, minWidth: 90, maxHeight: 665 }],
    ['width capped at the viewport less 16 px', { rect: rect(0, 100, 1200, 24), listWidth: 100, listHeight: 50 },
      { above: false, left: 8, top: 127, minWidth: 984, maxHeight: 665 }],
  ];
  for (const [name, input, expected] of cases) {
    assert.deepEqual(plain(S.placement({ ...viewport, ...input })), expected, name);
  }
  const zoomed = S.placement({ ...viewport, zoom: 2, rect: rect(100, 100, 200, 24), listWidth: 150, listHeight: 300 });
  assert.deepEqual(plain(zoomed), { above: false, left: 50, top: 63.5, minWidth: 100, maxHeight: 332.5 });
});

test('the list joins the nearest modal layer of the select, else the body', () => {
  const classes = (...names) => ({ contains: (name) => names.includes(name) });
  const element = (parent, extra = {}) => ({ parentElement: parent, tagName: 'DIV', classList: classes(), ...extra });
  const body = element(null, { tagName: 'BODY' });
  const modalDialog = element(body, { tagName: 'DIALOG', open: true, matches: () => true });
  const plainDialog = element(body, { tagName: 'DIALOG', open: true, matches: () => false });
  const settings = element(body, { classList: classes('orlix-settings-backdrop') });
  const layer = element(body, { classList: classes('orlix-ui-dialog-layer') });
  const docked = element(body, { classList: classes('modal', 'docked-properties-dialog') });
  const modal = element(docked, { classList: classes('modal') });
  const cases = [
    [element(element(modalDialog)), modalDialog],
    [element(plainDialog), body],
    [element(settings), settings],
    [element(layer), layer],
    [element(docked), body],
    [element(element(modal)), modal],
    [element(body), body],
  ];
  cases.forEach(([parent, expected], i) => {
    assert.equal(S.hostLayer({ parentElement: parent }, body), expected, `case ${i}`);
  });
});
