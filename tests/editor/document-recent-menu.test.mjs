// File > Recent files menu: which rows become entries, what the menu shows
// while loading, for an empty list and for a failing host, that only the
// latest request fills it, and that choosing an entry reopens its path.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { loadEditorScripts, plain } from './load.mjs';

const settle = async () => { for (let i = 0; i < 10; i += 1) await new Promise((done) => setImmediate(done)); };

const deferred = () => {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => { resolve = yes; reject = no; });
  return { promise, resolve, reject };
};

function setup() {
  const window = parseHTML(`<!doctype html><html><body>
    <div class="recent-menu-anchor"><button id="fileRecentButton">Recent files</button></div>
    <p id="outside">elsewhere</p></body></html>`);
  const scope = loadEditorScripts(['editor/assets/js/document-recent-menu.js'], { console: { ...console, warn: () => {} } });
  const { document } = window;
  const button = document.getElementById('fileRecentButton');
  const click = (element) => element.dispatchEvent(new window.Event('click', { bubbles: true }));
  const view = () => [...document.querySelectorAll('#fileRecentButtonMenu [role="menuitem"]')].map((item) => ({
    text: item.textContent, path: item.dataset.path || null, title: item.title || null,
    disabled: item.getAttribute('aria-disabled') === 'true',
  }));
  return { window, document, scope, module: scope.OrlixDocumentRecentMenu, button, click, view };
}

test('menuEntries keeps rows with a path, names them by their last segment, and stops at ten', () => {
  const { module } = setup();
  const cases = [
    [null, []],
    [[], []],
    [[{ path: '/home/ana/Essay.owrite', name: 'Essay.owrite' }], [{ path: '/home/ana/Essay.owrite', name: 'Essay.owrite' }]],
    [['/home/ana/Notes.owrite'], [{ path: '/home/ana/Notes.owrite', name: 'Notes.owrite' }]],
    [['C:\\Users\\Ana\\Win.owrite'], [{ path: 'C:\\Users\\Ana\\Win.owrite', name: 'Win.owrite' }]],
    [[{ name: 'no path' }, { path: '' }, 7, null, { path: '/a.owrite', name: '' }], [{ path: '/a.owrite', name: 'a.owrite' }]],
  ];
  for (const [rows, expected] of cases) assert.deepEqual(plain(module.menuEntries(rows)), expected, JSON.stringify(rows));
  const many = Array.from({ length: 14 }, (_, i) => `/docs/${i}.owrite`);
  assert.deepEqual(plain(module.menuEntries(many)).map((e) => e.name), many.slice(0, 10).map((p) => p.slice(6)));
});

test('opening the menu shows Loading…, then the entries, the empty note or the failure note', async () => {
  const cases = [
    {
      name: 'two projects',
      list: async () => [{ path: '/home/ana/Essay.owrite', name: 'Essay.owrite' }, { path: '/home/ana/Lab.owrite', name: 'Lab.owrite' }],
      shown: [
        { text: 'Essay.owrite', path: '/home/ana/Essay.owrite', title: '/home/ana/Essay.owrite', disabled: false },
        { text: 'Lab.owrite', path: '/home/ana/Lab.owrite', title: '/home/ana/Lab.owrite', disabled: false },
      ],
    },
    { name: 'empty', list: async () => [], shown: [{ text: 'No recently opened files.', path: null, title: null, disabled: true }] },
    {
      name: 'host failure',
      list: async () => { throw new Error('The settings file is too large.'); },
      shown: [{ text: 'Recent files are unavailable.', path: null, title: null, disabled: true }],
    },
  ];
  for (const item of cases) {
    const { module, button, click, view } = setup();
    const wait = deferred();
    const menu = module.attach(button, { list: () => wait.promise.then(item.list), open: () => {} });
    click(button);
    assert.equal(menu.isOpen(), true, item.name);
    assert.equal(button.getAttribute('aria-expanded'), 'true', item.name);
    assert.deepEqual(view(), [{ text: 'Loading…', path: null, title: null, disabled: true }], item.name);
    wait.resolve();
    await menu.settled();
    assert.deepEqual(view(), item.shown, item.name);
  }
});

test('choosing an entry closes the menu and reopens that path; the list is fetched anew each time', async () => {
  const { document, module, button, click, view } = setup();
  const opened = [];
  let lists = 0;
  const menu = module.attach(button, {
    list: async () => { lists += 1; return [`/docs/v${lists}.owrite`]; },
    open: (path) => { opened.push(path); return 'opening'; },
  });
  click(button);
  await menu.settled();
  assert.deepEqual(view().map((entry) => entry.text), ['v1.owrite']);
  click(document.querySelector('#fileRecentButtonMenu button[data-path]'));
  assert.deepEqual(opened, ['/docs/v1.owrite']);
  assert.equal(menu.isOpen(), false);
  assert.equal(button.getAttribute('aria-expanded'), 'false');

  click(button);
  await menu.settled();
  assert.deepEqual(view().map((entry) => entry.text), ['v2.owrite'], 'a reopened menu shows the current list');
  click(button);
  assert.equal(menu.isOpen(), false, 'the button closes an open menu');
});

test('a late answer of an earlier opening does not overwrite the current one; outside presses and Escape close', async () => {
  const { window, document, module, button, click, view } = setup();
  const answers = [deferred(), deferred()];
  let call = 0;
  const menu = module.attach(button, { list: () => answers[call++].promise, open: () => {} });
  click(button);
  click(button);
  click(button);
  answers[1].resolve(['/docs/new.owrite']);
  await settle();
  answers[0].resolve(['/docs/old.owrite']);
  await settle();
  assert.deepEqual(view().map((entry) => entry.text), ['new.owrite']);

  document.getElementById('outside').dispatchEvent(new window.Event('pointerdown', { bubbles: true }));
  assert.equal(menu.isOpen(), false, 'a press outside closes it');

  menu.show();
  const escape = new window.Event('keydown', { bubbles: true, cancelable: true });
  escape.key = 'Escape';
  menu.element.dispatchEvent(escape);
  assert.equal(menu.isOpen(), false, 'Escape closes it');
  assert.equal(escape.defaultPrevented, true);
});

test('attach refuses a missing button or missing functions, naming what it got', () => {
  const { module, button } = setup();
  assert.throws(() => module.attach(null, { list() {}, open() {} }), /needs its button, got null/);
  assert.throws(() => module.attach(button, { list() {} }), /needs list\(\) and open\(path\) functions/);
});

test('as a ribbon widget the menu lists the platform\'s recent files and opens the chosen one through the editor\'s command', async () => {
  const window = parseHTML('<!doctype html><html><body><div id="group"></div></body></html>');
  const ran = [];
  const popups = [];
  let factory = null;
  const scope = loadEditorScripts(['editor/assets/js/document-recent-menu.js'], { document: window.document });
  const editor = {
    platform: () => ({ recentFiles: { list: async () => [{ path: '/docs/Essay.owrite', name: 'Essay.owrite' }] } }),
    commands: () => ({ label: () => 'Recent files', run: async (id, args) => { ran.push([id, args]); } }),
    ribbon: () => ({ defineWidget: (name, made) => { assert.equal(name, 'recentFiles'); factory = made; } }),
  };
  scope.OrlixDocumentRecentMenu.mount(editor);
  const tools = {
    button: (item, label) => { const b = window.document.createElement('button'); b.id = item.id; b.textContent = label; return b; },
    registerPopup: (popup) => popups.push(popup),
    placeUnder: () => {},
    relabel: () => {},
  };
  window.document.getElementById('group').appendChild(factory({ id: 'fileRecentButton' }, tools));
  const button = window.document.getElementById('fileRecentButton');
  button.dispatchEvent(new window.Event('click', { bubbles: true }));
  await settle();
  assert.equal(popups.length, 1);
  assert.equal(popups[0].isOpen(), true);
  assert.equal(popups[0].contains(button), true, 'a press on its own button leaves it to the button');
  window.document.querySelector('#fileRecentButtonMenu button[data-path]').dispatchEvent(new window.Event('click', { bubbles: true }));
  await settle();
  assert.deepEqual(ran, [['file.openRecent', '/docs/Essay.owrite']]);
  assert.equal(popups[0].isOpen(), false);
  assert.throws(() => scope.OrlixDocumentRecentMenu.mount({}), /needs the editor context/);
});
