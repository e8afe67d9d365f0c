// Lists in the real app: Ctrl+Shift+8 turns three paragraphs (one a styled
// heading) into one bulleted list keeping the heading's style and the caret;
// Enter splits an item at the caret, and Enter in an empty middle item of a
// five-item list ends the list there (two items, an empty paragraph, a new
// list of two); numbering continued after a list starting at 4 with 3 items
// starts at 7, restarted at 1; removing a list keeps the items of its nested
// lists as paragraphs; the indent buttons nest and un-nest items; a custom
// bullet from its dialog is one grapheme; the "Define multilevel" dialog
// numbers headings level by level. Every command runs through the
// command table (keys, ribbon menus or by id).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';

// The saved blocks: [tag, text of each direct item or the block's text, attributes asked for].
function blocks(...names) {
  const template = document.createElement('template');
  template.innerHTML = window.__edit.saved();
  return [...template.content.children].map((element) => {
    const own = (item) => [...item.childNodes].filter((node) => !(node.nodeType === 1 && /^(ol|ul)$/.test(node.localName)))
      .map((node) => node.textContent).join('');
    const content = /^(ol|ul)$/.test(element.localName) ? [...element.children].map(own) : element.textContent;
    const extra = Object.fromEntries(names.map((name) => [name, element.getAttribute(name)]).filter(([, value]) => value !== null));
    return [element.localName, content, extra];
  });
}
const run = (id, args) => window.OrlixDocumentProfile.commands().run(id, args).then((result) => {
  if (result.error) throw result.error;
  return result.ran;
});
const lastLabel = () => {
  window.OrlixDocumentProfile.session().flushPendingHistory();
  return window.__edit.history().at(-1)[0];
};
const caretIn = (selector, offset) => {
  const element = document.querySelector(`#pageStack ${selector}`);
  element.closest('.page-content').focus();
  const text = document.createTreeWalker(element, NodeFilter.SHOW_TEXT).nextNode();
  getSelection().collapse(text || element, text ? offset : 0);
  return true;
};

describe('lists', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('makes one bulleted list of three paragraphs with Ctrl+Shift+8, keeping a heading\'s style and the caret', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">First</p>'
      + '<h2 data-doc-block-id="b" data-doc-style="heading2">Second</h2><p data-doc-block-id="c">Third</p><p data-doc-block-id="d">After</p>');
    await app.run(() => {
      const first = document.querySelector('#pageStack [data-doc-block-id="a"]').firstChild;
      const third = document.querySelector('#pageStack [data-doc-block-id="c"]').firstChild;
      first.parentElement.closest('.page-content').focus();
      getSelection().setBaseAndExtent(first, 2, third, 3);
      return true;
    });
    await app.keys(Key.Control, Key.Shift, '8');
    await app.waitFor(() => document.querySelector('#pageStack ul'));
    assert.deepEqual(await app.run(blocks, 'data-list-style'), [
      ['ul', ['First', 'Second', 'Third'], { 'data-list-style': 'disc' }], ['p', 'After', {}],
    ]);
    const kept = await app.run(() => ({
      style: document.querySelector('#pageStack ul > li:nth-child(2)').getAttribute('data-doc-style'),
      selected: getSelection().toString().replace(/\s+/g, ' ').trim(),
      label: window.__edit.history().at(-1)[0],
    }));
    assert.deepEqual(kept, { style: 'heading2', selected: 'rst Second Thi', label: 'List changed' });
    // The list becomes numbered from the Numbering menu, as one element.
    await app.run(caretIn, 'ul > li:nth-child(1)', 1);
    await app.click('#homeNumberingButton');
    await app.click(await app.run(() => [...document.querySelectorAll('#homeNumberingButtonMenu button, .ribbon-menu-list:not([hidden]) button')]
      .find((button) => button.textContent.includes('i, ii, iii'))));
    await app.waitFor(() => document.querySelector('#pageStack ol[data-list-style="lower-roman"]'));
    assert.deepEqual(await app.run(blocks), [['ol', ['First', 'Second', 'Third'], {}], ['p', 'After', {}]]);
  });

  it('splits an item at the caret with Enter, and ends the list at an empty middle item', async () => {
    await app.run((html) => window.__edit.load(html), '<ul data-doc-block-id="l" data-list-style="disc"><li>one</li><li>two</li>'
      + '<li><br></li><li>four</li><li>five</li></ul>');
    await app.run(caretIn, 'li:nth-child(2)', 1);
    await app.keys(Key.Enter);
    await app.waitFor(() => document.querySelectorAll('#pageStack li').length === 6 || null);
    assert.deepEqual(await app.run(() => [...document.querySelectorAll('#pageStack li')].map((li) => li.textContent)), ['one', 't', 'wo', '', 'four', 'five']);
    await app.run(caretIn, 'li:nth-child(4)', 0);
    await app.keys(Key.Enter);
    await app.waitFor(() => document.querySelectorAll('#pageStack .page-content > ul').length === 2 || null);
    assert.deepEqual(await app.run(blocks), [['ul', ['one', 't', 'wo'], {}], ['p', '', {}], ['ul', ['four', 'five'], {}]]);
    assert.equal(await app.run(() => getSelection().anchorNode.closest ? getSelection().anchorNode.localName : getSelection().anchorNode.parentElement.localName), 'p');
    assert.equal(await app.run(lastLabel), 'List changed');
  });

  it('continues numbering after a list starting at 4 with three items, and restarts it at 1', async () => {
    await app.run((html) => window.__edit.load(html), '<ol data-doc-block-id="x" start="4"><li>d</li><li>e</li><li>f</li></ol>'
      + '<p data-doc-block-id="p">between</p><ol data-doc-block-id="y"><li>next</li></ol>');
    await app.run(caretIn, '[data-doc-block-id="y"] li', 1);
    assert.equal(await app.run(run, 'list.continue'), true);
    assert.deepEqual(await app.run(blocks, 'start', 'data-numbering-restart').then((list) => list[2][2]), { start: '7', 'data-numbering-restart': '0' });
    await app.run(caretIn, '[data-doc-block-id="y"] li', 1);
    assert.equal(await app.run(run, 'list.restart'), true);
    assert.deepEqual(await app.run(blocks, 'start', 'data-numbering-restart').then((list) => list[2][2]), { start: '1', 'data-numbering-restart': '1' });
    assert.equal(await app.run(lastLabel), 'List changed');
  });

  it('nests and un-nests items with the indent buttons, and removes a list keeping its nested items', async () => {
    await app.run((html) => window.__edit.load(html), '<ol data-doc-block-id="l" data-list-style="decimal"><li>a</li><li>b</li><li>c</li></ol>');
    await app.run(caretIn, 'li:nth-child(2)', 0);
    await app.click('#homeIncreaseIndentButton');
    await app.waitFor(() => document.querySelector('#pageStack li ol'));
    assert.deepEqual(await app.run(() => [...document.querySelectorAll('#pageStack li ol > li')].map((li) => li.textContent)), ['b']);
    await app.run(caretIn, 'li:nth-child(2)', 0);
    await app.click('#homeIncreaseIndentButton');
    assert.deepEqual(await app.run(() => [...document.querySelectorAll('#pageStack li ol > li')].map((li) => li.textContent)), ['b', 'c']);
    await app.run(caretIn, 'li ol > li:nth-child(2)', 0);
    await app.click('#homeDecreaseIndentButton');
    await app.waitFor(() => document.querySelectorAll('#pageStack li ol > li').length === 1 || null);
    assert.deepEqual(await app.run(blocks), [['ol', ['a', 'c'], {}]]);
    await app.run(caretIn, 'li ol > li', 0);
    assert.equal(await app.run(run, 'list.none'), true);
    assert.deepEqual(await app.run(blocks), [['p', 'a', {}], ['p', 'b', {}], ['p', 'c', {}]]);
  });

  it('defines heading numbering level by level in the "Define multilevel" dialog, refusing a format without a number', async () => {
    await app.run((html) => window.__edit.load(html), '<h1 data-doc-block-id="h" data-doc-style="heading1">Intro</h1>'
      + '<h2 data-doc-block-id="s" data-doc-style="heading2">Part</h2>');
    await app.run(caretIn, '[data-doc-block-id="h"]', 1);
    await app.run(() => { window.OrlixDocumentProfile.commands().run('list.defineMultilevel'); return true; });
    await app.waitFor(() => document.querySelector('dialog.numbering-dialog[open]'));
    const submitWith = (values) => app.run((given) => {
      const dialog = document.querySelector('dialog.numbering-dialog');
      for (const [name, value] of Object.entries(given)) {
        const control = dialog.querySelector(`[name="${name}"]`);
        if (control.type === 'checkbox') control.checked = value;
        else control.value = value;
      }
      dialog.querySelector('button[type="submit"]').click();
      const error = dialog.querySelector('.orlix-ui-dialog-error');
      return dialog.isConnected && !error.hidden ? error.textContent : '';
    }, values);
    assert.equal(await submitWith({ enabled: true, format1: 'Chapter' }), 'Each level\'s format needs a number, such as %1.');
    assert.equal(await submitWith({ format1: 'Chapter %1', style2: 'upper-alpha', start1: '3' }), '');
    await app.waitFor(() => !document.querySelector('dialog.numbering-dialog'));
    const numbers = await app.run(() => [...document.querySelectorAll('#pageStack [data-heading-number]')].map((element) => element.getAttribute('data-heading-number')));
    assert.deepEqual(numbers, ['Chapter 3', '3.A']);
    assert.equal(await app.run(lastLabel), 'Heading numbering changed');
  });

  it('takes the first grapheme of a custom bullet from its dialog', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Item</p>');
    await app.run(caretIn, '[data-doc-block-id="a"]', 2);
    await app.run(() => { window.OrlixDocumentProfile.commands().run('list.customBullet'); return true; });
    await app.waitFor(() => document.querySelector('dialog[open] input[name="bullet"]'));
    const shown = await app.run(() => {
      const input = document.querySelector('dialog[open] input[name="bullet"]');
      return { value: input.value, label: input.closest('label').textContent };
    });
    assert.deepEqual(shown, { value: '★', label: 'Bullet character' });
    await app.run(() => { document.querySelector('dialog[open] input[name="bullet"]').value = ' 👍🏽 yes'; });
    await app.click('dialog[open] button[type="submit"]');
    await app.waitFor(() => document.querySelector('#pageStack ul[data-custom-bullet]'));
    assert.deepEqual(await app.run(blocks, 'data-custom-bullet', 'data-list-style'), [['ul', ['Item'], { 'data-custom-bullet': '👍🏽', 'data-list-style': 'custom' }]]);
  });
});
