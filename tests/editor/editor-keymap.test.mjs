// The keymap and the command registry: which command a key (or the wheel) runs where, what
// stays with dialogs and fields, and how commands report their state and
// failures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { loadModules, plain } from './load.mjs';

const scope = loadModules(['OrlixEditorKeymap', 'OrlixEditorCommands', 'OrlixEditorCommandTable']);
const { OrlixEditorKeymap: keymap, OrlixEditorCommands: commandModule, OrlixEditorCommandTable: table } = scope;

const PAGE = `<!doctype html><html><body>
  <header class="ribbon"><input id="ribbonField"><button id="ribbonButton">B</button></header>
  <div id="pageStack"><section class="doc-page"><div class="page-content" contenteditable="true"><p id="text">Text</p></div></section></div>
  <div class="page-header" contenteditable="true" id="header">Header</div>
  <div role="dialog" aria-modal="true" id="dialog"><input id="dialogField"></div>
</body></html>`;

// A keymap over a real command registry whose commands only record that they ran.
function setup({ transient = false, headerEditing = false, selectionInPage = true, modal = false } = {}) {
  const window = parseHTML(PAGE);
  if (!modal) window.document.getElementById('dialog').remove();
  const ran = [];
  const registry = commandModule.create({ editor: {} });
  registry.register(table.COMMANDS.map((command) => ({
    ...command,
    run: (editor, args) => { ran.push(args === undefined ? command.id : `${command.id}:${typeof args === 'object' ? JSON.stringify(args) : args}`); },
    enabled: command.id === 'view.closeTransient' ? () => transient : undefined,
  })));
  const map = keymap.create({
    document: () => window.document,
    commands: registry,
    inPage: (element) => Boolean(element.closest('#pageStack .page-content')),
    editingElsewhere: () => headerEditing,
    selectionInPage: () => selectionInPage,
  });
  map.install();
  const press = (targetId, key, init = {}) => {
    const target = targetId ? window.document.getElementById(targetId) : window.document.body;
    const event = new window.Event('keydown', { bubbles: true, cancelable: true });
    // linkedom's events carry no key fields of their own.
    for (const [name, value] of Object.entries({ key, code: '', ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, isComposing: false, repeat: false, ...init })) {
      Object.defineProperty(event, name, { value });
    }
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  // A wheel event; `early` stands for a listener before the keymap's that
  // already prevented the web view's own handling.
  const wheel = (targetId, init = {}, { early = false } = {}) => {
    const target = targetId ? window.document.getElementById(targetId) : window.document.body;
    const event = new window.Event('wheel', { bubbles: true, cancelable: true });
    for (const [name, value] of Object.entries({ deltaY: 0, deltaMode: 0, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...init })) {
      Object.defineProperty(event, name, { value });
    }
    if (early) event.preventDefault();
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { press, wheel, ran, map };
}

const ctrl = { ctrlKey: true };

test('shortcuts in a page run their commands, in the keymap\'s conditions', async () => {
  const CASES = [
    ['text', 'b', ctrl, 'format.bold'],
    ['text', 'B', ctrl, 'format.bold'],
    ['text', 'i', { metaKey: true }, 'format.italic'],
    ['text', 'u', ctrl, 'format.underline'],
    ['text', '1', { ctrlKey: true, altKey: true, code: 'Digit1' }, 'style.apply:heading1'],
    // Alt may change the character a digit types: the physical key decides.
    ['text', '¡', { ctrlKey: true, altKey: true, code: 'Digit1' }, 'style.apply:heading1'],
    ['text', '3', { ctrlKey: true, altKey: true, code: 'Digit3' }, 'style.apply:heading3'],
    ['text', '4', { ctrlKey: true, altKey: true, code: 'Digit4' }, null],
    ['text', 'b', { ctrlKey: true, altKey: true }, null],
    ['text', 'b', { ctrlKey: true, shiftKey: true }, null],
    ['text', 'Enter', ctrl, 'insert.pageBreak'],
    ['text', 'a', ctrl, 'edit.selectAll'],
    ['text', 'Home', ctrl, 'edit.documentStart'],
    ['text', 'End', ctrl, 'edit.documentEnd'],
    ['text', 'g', ctrl, 'edit.goToPage'],
    ['text', 'z', ctrl, 'history.undo'],
    ['text', 'Z', { ctrlKey: true, shiftKey: true, code: 'KeyZ' }, 'history.redo'],
    ['text', 'y', ctrl, 'history.redo'],
    ['text', 's', ctrl, 'file.save'],
    ['text', 'S', { ctrlKey: true, shiftKey: true, code: 'KeyS' }, 'file.saveAs'],
    ['text', 'o', ctrl, 'file.open'],
    ['text', 'n', ctrl, 'file.new'],
    ['text', 'F11', {}, 'view.fullScreen'],
    ['text', 'b', { ctrlKey: true, isComposing: true }, null],
    ['text', 'q', ctrl, null],
  ];
  for (const [target, key, init, expected] of CASES) {
    const { press, ran } = setup();
    const prevented = press(target, key, init);
    await Promise.resolve();
    assert.deepEqual(ran, expected ? [expected] : [], `${key} ${JSON.stringify(init)}`);
    assert.equal(prevented, Boolean(expected), `${key} ${JSON.stringify(init)} default prevented`);
  }
});

test('keys in a dialog or a ribbon field stay there; saving and opening still work from a ribbon field', async () => {
  const CASES = [
    // [where, options, key, init, expected]
    ['dialogField', { modal: true }, 'z', ctrl, null],
    ['dialogField', { modal: true }, 's', ctrl, null],
    ['text', { modal: true }, 'b', ctrl, null],
    ['ribbonField', {}, 'z', ctrl, null],
    ['ribbonField', {}, 'b', ctrl, null],
    ['ribbonField', {}, 'a', ctrl, null],
    ['ribbonField', {}, 's', ctrl, 'file.save'],
    ['ribbonField', {}, 'n', ctrl, 'file.new'],
    // The ribbon's own buttons leave the caret in the page: page commands still run.
    ['ribbonButton', {}, 'b', ctrl, 'format.bold'],
    ['ribbonButton', { selectionInPage: false }, 'b', ctrl, null],
    ['ribbonButton', { selectionInPage: false }, 'z', ctrl, 'history.undo'],
    // A header being edited is an editing place, not a page.
    ['header', { headerEditing: true }, 'b', ctrl, 'format.bold'],
    ['header', { headerEditing: true }, 'a', ctrl, 'edit.selectAll'],
    ['header', { headerEditing: true }, '1', { ctrlKey: true, altKey: true, code: 'Digit1' }, null],
    ['header', { headerEditing: true }, 'Enter', ctrl, null],
  ];
  for (const [target, options, key, init, expected] of CASES) {
    const { press, ran } = setup(options);
    press(target, key, init);
    await Promise.resolve();
    assert.deepEqual(ran, expected ? [expected] : [], `${target} ${key} ${JSON.stringify(options)}`);
  }
});

test('the zoom keys: Ctrl with plus (or =), minus and 0, anywhere but in a field or a dialog', async () => {
  const CASES = [
    // [where, options, key, init, expected]
    ['text', {}, '+', ctrl, 'view.zoomIn'],
    ['text', {}, '+', { ctrlKey: true, shiftKey: true, code: 'Equal' }, 'view.zoomIn'],
    ['text', {}, '=', ctrl, 'view.zoomIn'],
    ['text', {}, '-', ctrl, 'view.zoomOut'],
    ['text', {}, '0', { ctrlKey: true, code: 'Digit0' }, 'view.zoom100'],
    ['text', {}, '+', {}, null],
    ['text', {}, '0', { ctrlKey: true, altKey: true, code: 'Digit0' }, null],
    ['ribbonButton', { selectionInPage: false }, '-', ctrl, 'view.zoomOut'],
    ['ribbonField', {}, '-', ctrl, null],
    ['dialogField', { modal: true }, '0', { ctrlKey: true, code: 'Digit0' }, null],
  ];
  for (const [target, options, key, init, expected] of CASES) {
    const { press, ran } = setup(options);
    press(target, key, init);
    await Promise.resolve();
    assert.deepEqual(ran, expected ? [expected] : [], `${target} ${key} ${JSON.stringify(init)}`);
  }
  assert.equal(keymap.shortcutText('view.zoomIn'), 'Ctrl+Plus');
  assert.deepEqual(plain(keymap.parseKeys('Ctrl+Plus')), { ctrl: true, alt: false, shift: false, key: '+' });
});

test('Ctrl with the mouse wheel zooms the page view and never the web view itself', async () => {
  const CASES = [
    // [where, options, init, {early}, expected command, default prevented]
    ['text', {}, { ctrlKey: true, deltaY: -53 }, {}, 'view.zoomWheel:{"deltaY":-53,"deltaMode":0}', true],
    ['text', {}, { metaKey: true, deltaY: 120 }, {}, 'view.zoomWheel:{"deltaY":120,"deltaMode":0}', true],
    ['text', {}, { ctrlKey: true, deltaY: 3, deltaMode: 1 }, {}, 'view.zoomWheel:{"deltaY":3,"deltaMode":1}', true],
    // A listener in the capture phase already stopped the web view's zoom: ours still runs.
    ['text', {}, { ctrlKey: true, deltaY: -53 }, { early: true }, 'view.zoomWheel:{"deltaY":-53,"deltaMode":0}', true],
    ['ribbonField', {}, { ctrlKey: true, deltaY: -53 }, {}, 'view.zoomWheel:{"deltaY":-53,"deltaMode":0}', true],
    // Plain scrolling stays the web view's.
    ['text', {}, { deltaY: 53 }, {}, null, false],
    ['text', {}, { shiftKey: true, deltaY: 53 }, {}, null, false],
    // Ctrl with other modifiers, a sideways wheel or a dialog: nothing runs, nothing zooms.
    ['text', {}, { ctrlKey: true, shiftKey: true, deltaY: 53 }, {}, null, true],
    ['text', {}, { ctrlKey: true, deltaY: 0 }, {}, null, true],
    ['dialogField', { modal: true }, { ctrlKey: true, deltaY: -53 }, {}, null, true],
  ];
  for (const [target, options, init, how, expected, prevented] of CASES) {
    const { wheel, ran } = setup(options);
    assert.equal(wheel(target, init, how), prevented, `${target} ${JSON.stringify(init)} default prevented`);
    await Promise.resolve();
    assert.deepEqual(ran, expected ? [expected] : [], `${target} ${JSON.stringify(init)} ${JSON.stringify(how)}`);
  }
});

test('Escape is taken only when something is open to close', async () => {
  const open = setup({ transient: true });
  assert.equal(open.press('text', 'Escape'), true);
  await Promise.resolve();
  assert.deepEqual(open.ran, ['view.closeTransient']);
  const closed = setup({ transient: false });
  assert.equal(closed.press('text', 'Escape'), false);
  assert.deepEqual(closed.ran, []);
});

test('tooltips name the first shortcut of a command; the key texts are checked', () => {
  assert.equal(keymap.shortcutText('format.bold'), 'Ctrl+B');
  assert.equal(keymap.shortcutText('history.redo'), 'Ctrl+Shift+Z');
  assert.equal(keymap.shortcutText('style.apply', 'heading2'), 'Ctrl+Alt+2');
  assert.equal(keymap.shortcutText('style.apply', 'title'), '');
  assert.equal(keymap.shortcutText('file.properties'), '');
  assert.throws(() => keymap.parseKeys('Hyper+B'), /Unknown modifier "Hyper"/);
  assert.throws(() => keymap.parseKeys(''), /key text like "Ctrl\+B", got ""/);
});

test('the command registry: one definition per id, disabled commands do not run, failures are reported', async () => {
  const reported = [];
  const registry = commandModule.create({ editor: { name: 'ed' }, report: (error, id) => reported.push([id, error.message]) });
  let pressed = false;
  registry.register([
    { id: 'demo.works', label: 'k.works', fallback: 'Works', run: (editor, args) => `${editor.name}:${args}`, pressed: () => pressed },
    { id: 'demo.off', label: 'k.off', fallback: 'Off', run: () => { throw new Error('ran'); }, enabled: () => false },
    { id: 'demo.fails', label: 'k.fails', fallback: 'Fails', run: async () => { throw new Error('broken'); } },
    { id: 'demo.checks', label: 'k.checks', fallback: 'Checks', run: () => null, checked: (editor, args) => args === 2, enabled: () => { throw new Error('state'); } },
  ]);
  assert.throws(() => registry.register({ id: 'demo.works', label: 'x', fallback: 'x', run() {} }), /demo\.works is defined twice/);
  assert.throws(() => registry.register({ id: 'Bad id', label: 'x', fallback: 'x', run() {} }), /dotted name, got "Bad id"/);
  assert.throws(() => registry.run('demo.missing'), /No command "demo\.missing"/);
  assert.deepEqual(plain(await registry.run('demo.works', 4)), { ran: true, value: 'ed:4' });
  assert.deepEqual(plain(await registry.run('demo.off')), { ran: false, reason: 'disabled' });
  const failed = await registry.run('demo.fails');
  assert.equal(failed.ran, false);
  assert.deepEqual(reported, [['demo.fails', 'broken']]);
  assert.equal(registry.pressed('demo.works'), false);
  pressed = true;
  assert.equal(registry.pressed('demo.works'), true);
  assert.equal(registry.pressed('demo.off'), null, 'not a toggle');
  assert.equal(registry.checked('demo.checks', 2), true);
  assert.equal(registry.enabled('demo.checks'), false, 'a throwing state reader counts as disabled');
  assert.equal(registry.label('demo.works'), 'Works');
});
