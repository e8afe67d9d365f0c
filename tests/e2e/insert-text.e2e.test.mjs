// Insert ▸ Date & time and Insert ▸ Symbol in the real app: the text lands at
// the caret (the picker gives the caret back), each insertion is one undo
// step under its own label, and the picker lists the 48 symbols in order;
// in Croatian the picker and the history label read Croatian.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';
import { catalogCheck, inLocale } from './locale-helpers.mjs';

const paragraph = () => document.querySelector('#pageStack [data-doc-block-id="a"]').textContent;
const lastStep = () => {
  const session = window.OrlixDocumentProfile.session();
  session.flushPendingHistory();
  return session.history.list().at(-1).label;
};

describe('small insertions at the caret', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('picks a symbol from the "Symbols" picker and inserts it where the caret was, undone in one step', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Price 20 today</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 8);
    await app.click('#ribbonTabInsert');
    await app.click('#insertSymbolButton');
    const picker = await app.waitFor(() => {
      const layer = document.querySelector('.symbol-picker');
      if (!layer) return null;
      return {
        title: layer.closest('dialog, [role="dialog"]').querySelector('h2, .orlix-ui-dialog-title').textContent,
        symbols: [...layer.querySelectorAll('.symbol-choice')].map((button) => button.textContent).join(' '),
      };
    });
    assert.equal(picker.title, 'Symbols');
    assert.equal(picker.symbols, '© ® ™ ° ± × ÷ ≠ ≈ ≤ ≥ ∞ √ π Σ Δ Ω µ € £ ¥ ¢ → ← ↑ ↓ ↔ ⇒ ▶ ⏹ ⏸ ✓ ✗ ★ ☆ ♥ • … – — “ ” ‘ ’ « » § ¶');
    await app.click(await app.run(() => [...document.querySelectorAll('.symbol-choice')].find((button) => button.textContent === '€')));
    await app.waitFor(() => !document.querySelector('.symbol-picker'));
    assert.equal(await app.run(paragraph), 'Price 20€ today');
    assert.equal(await app.run(lastStep), 'Symbol inserted');
    await app.keys(Key.Control, 'z');
    assert.equal(await app.run(paragraph), 'Price 20 today');
  });

  it('inserts the date and time as plain text, replacing the selection', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Written on DATE.</p>');
    await app.run(() => {
      const text = document.querySelector('#pageStack [data-doc-block-id="a"]').firstChild;
      text.parentElement.closest('.page-content').focus();
      getSelection().setBaseAndExtent(text, 11, text, 15);
      return true;
    });
    await app.click('#ribbonTabInsert');
    await app.click('#insertDateTimeButton');
    const result = await app.waitFor(() => {
      const text = document.querySelector('#pageStack [data-doc-block-id="a"]').textContent;
      return text.includes('DATE') ? null : { text, markup: document.querySelector('#pageStack [data-doc-block-id="a"]').children.length };
    });
    assert.match(result.text, new RegExp(`^Written on .*${new Date().getFullYear()}.*\\.$`));
    assert.equal(result.markup, 0, 'plain text, no markup');
    assert.equal(await app.run(lastStep), 'Date and time inserted');
  });
  it('shows the "Symbols" picker and its history label in Croatian', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Cijena 20 danas</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 9);
    await inLocale(app, 'hr', async (catalog) => {
      await app.click('#ribbonTabInsert');
      await app.click('#insertSymbolButton');
      await app.waitFor(() => document.querySelector('.symbol-picker'));
      const picker = await catalogCheck(app, 'dialog[open]', '.symbol-choice');
      assert.deepEqual([picker.foreign, picker.rawKeys], [[], []], picker.texts.join(' | '));
      for (const key of ['insertSymbolsTitle', 'insertSymbolChoose', 'dialogCancel']) assert.ok(picker.texts.includes(catalog[key]), key);
      await app.click(await app.run(() => [...document.querySelectorAll('.symbol-choice')].find((button) => button.textContent === '€')));
      await app.waitFor(() => !document.querySelector('.symbol-picker'));
      assert.equal(await app.run(lastStep), catalog.historySymbolInserted);
    });
  });
});
