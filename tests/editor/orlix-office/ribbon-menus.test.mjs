// Ribbon menus: the drop-down button built with a tab's own button maker —
// ids, roles and aria state, a list filled anew on each opening, disabled
// entries, an item closing the list before its command, and misuse.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from '../load.mjs';
import { domGlobals } from '../dom.mjs';

function load() {
  const globals = domGlobals();
  const scope = loadEditorScripts(['editor/assets/js/orlix-office/ribbon-menus.js'], globals);
  const made = [];
  // A tab's button maker: records what it was asked for.
  const button = (id, label, action, kind) => {
    const element = globals.document.createElement('button');
    element.className = 'tab-button';
    if (id) element.id = id;
    element.textContent = label;
    element.addEventListener('click', () => action());
    made.push([id, label, kind]);
    return element;
  };
  return { menus: scope.OrlixRibbonMenus, document: globals.document, button, made };
}

test('a menu opens filled from its entries of the moment, runs an item after closing, and toggles shut', () => {
  const { menus, document, button, made } = load();
  const ran = [];
  let styles = ['Quote', 'Caption'];
  const wrapper = menus.menuButton({
    id: 'tabStylesButton',
    text: 'Styles',
    classPrefix: 'tab-menu',
    button,
    entries: () => [...styles.map((name) => [name, () => ran.push([name, list.hidden])]), ['None', () => ran.push('none'), true]],
  });
  document.body.appendChild(wrapper);
  const trigger = wrapper.querySelector('#tabStylesButton');
  const list = wrapper.querySelector('.tab-menu-list');
  assert.equal(wrapper.className, 'tab-menu');
  assert.deepEqual([trigger.getAttribute('aria-haspopup'), trigger.getAttribute('aria-expanded'), list.getAttribute('role'), list.hidden],
    ['menu', 'false', 'menu', true]);
  assert.deepEqual(made, [['tabStylesButton', 'Styles', 'trigger']]);

  trigger.click();
  const items = () => [...list.children].map((item) => [item.id, item.textContent, item.getAttribute('role'), item.disabled]);
  assert.deepEqual(items(), [
    ['tabStylesButton-0', 'Quote', 'menuitem', false],
    ['tabStylesButton-1', 'Caption', 'menuitem', false],
    ['tabStylesButton-2', 'None', 'menuitem', true],
  ]);
  assert.deepEqual([list.hidden, trigger.getAttribute('aria-expanded')], [false, 'true']);

  list.children[1].click();
  assert.deepEqual(ran, [['Caption', true]], 'the list is closed before the command runs');
  assert.equal(trigger.getAttribute('aria-expanded'), 'false');

  styles = ['Title'];
  trigger.click();
  assert.deepEqual(items().map(([, label]) => label), ['Title', 'None'], 'filled anew on opening');
  trigger.click();
  assert.deepEqual([list.hidden, trigger.getAttribute('aria-expanded')], [true, 'false']);
});

test('a menu without an id gives its items none; a fixed list works too; misuse throws with the value', () => {
  const { menus, document, button } = load();
  const wrapper = menus.menuButton({ text: 'Size', classPrefix: 'm', button, entries: [['A4', () => {}], ['A5', () => {}]] });
  wrapper.querySelector('button').click();
  assert.deepEqual([...wrapper.querySelectorAll('[role="menuitem"]')].map((item) => [item.id, item.textContent]), [['', 'A4'], ['', 'A5']]);
  const base = { text: 'Size', classPrefix: 'm', button, entries: [] };
  const cases = [
    [{ ...base, text: '' }, /needs a label, got ""/],
    [{ ...base, classPrefix: undefined }, /needs a class prefix, got undefined/],
    [{ ...base, button: 'make' }, /needs a button maker, got "make"/],
    [{ ...base, entries: 'A4' }, /list of entries, got "A4"/],
    [{ ...base, entries: [['A4', 'run']] }, /entry is \[label, action, disabled\], got \["A4","run"\]/],
  ];
  for (const [options, message] of cases) assert.throws(() => menus.menuButton(options), message);
  assert.equal(document.querySelectorAll('.m').length, 0);
});
