// Pictures and page numbers in headers and footers, in the real app: Insert ▸
// Picture while a footer is edited in place puts the picture chosen in the
// native file dialog into the footer of every page (a bitmap the footer
// cannot hold is refused with "Could not insert image."); the header and
// footer dialog shows the first-page and even-page editors only while their
// check boxes are on, and its Picture button inserts into the editor; Insert
// ▸ Page number with text in the footer puts the number clear of that text
// and says so, and with a page field in the footer says that the footer
// already shows the number.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key } from './harness.mjs';
import { answerFileDialog, installPageHelpers, mainWindowId, startEditing, startWithDocument } from './editing-helpers.mjs';

const LONG = Array.from({ length: 60 }, (_, i) => `<p data-doc-block-id="p${i}">Paragraph ${i} about rivers, valleys and the sea, long enough to fill pages.</p>`).join('');
// A 1 × 1 PNG and a 1 × 1 BMP.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
const BMP = Buffer.from('Qk06AAAAAAAAADYAAAAoAAAAAQAAAAEAAAABABgAAAAAAAQAAAATCwAAEwsAAAAAAAAAAAAAAAD/AA==', 'base64');
const DIALOG = 'dialog.hf-dialog[open]';

const footers = (app) => app.run(() => [...document.querySelectorAll('#pageStack > section.doc-page > .page-footer')]
  .map((footer) => ({ text: footer.textContent, images: [...footer.querySelectorAll('img')].map((img) => img.getAttribute('src').slice(0, 22)) })));

describe('pictures and page numbers in headers and footers', () => {
  let app;
  let folder;
  let main;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-hf-insert-'));
    writeFileSync(path.join(folder, 'logo.png'), PNG);
    writeFileSync(path.join(folder, 'logo.bmp'), BMP);
    app = await startWithDocument(path.join(folder, 'Essay.owrite'), LONG);
    await installPageHelpers(app);
    main = await mainWindowId(app);
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('inserts a picture from Insert ▸ Picture into the footer being edited, and refuses one it cannot hold', async () => {
    await app.click('#ribbonTabInsert');
    assert.ok(await app.waitFor(() => document.getElementById('insertPictureButton').disabled), 'only while a header or footer is edited');
    const cases = [
      // [file, the footer's pictures afterwards, toast]
      ['logo.bmp', [], 'Could not insert image.'],
      ['logo.png', ['data:image/png;base64,'], null],
    ];
    for (const [name, images, toast] of cases) {
      await app.run(() => { for (const item of document.querySelectorAll('#toastRegion .orlix-toast')) item.remove(); });
      await startEditing(app, 0, 'footer');
      await app.click('#ribbonTabInsert');
      await app.waitFor(() => !document.getElementById('insertPictureButton').disabled);
      await app.click('#insertPictureButton');
      await answerFileDialog(app, main, path.join(folder, name), { save: false });
      if (toast) {
        await app.waitFor((text) => window.__edit.toasts().includes(text), 10000, toast);
      } else {
        await app.waitFor(() => document.querySelector('#pageStack .page-footer.hf-editing img'), 10000);
      }
      assert.equal(await app.run(() => window.OrlixDocumentHeaderFooterEditing.isEditing()), true, `${name}: the edit stays open`);
      await app.keys(Key.Escape);
      await app.waitFor(() => !window.OrlixDocumentHeaderFooterEditing.isEditing());
      const shown = await footers(app);
      assert.ok(shown.length >= 2, `${shown.length} pages`);
      assert.ok(shown.every((footer) => JSON.stringify(footer.images) === JSON.stringify(images)), `${name}: ${JSON.stringify(shown)}`);
    }
    const stored = await app.run(() => ({
      html: window.OrlixDocumentProfile.getModel().sections[0].footer.html,
      history: window.__edit.history().at(-1)[0],
    }));
    assert.match(stored.html, /^<img src="data:image\/png;base64,[A-Za-z0-9+/=]+" alt="logo\.png" style="height: 15mm; max-width: 100%">$/);
    assert.equal(stored.history, 'Header and footer changed');
  });

  it('shows the first-page and even-page editors only while they are switched on, and inserts a picture there', async () => {
    await app.run(() => window.__edit.caretAt('p0', 0));
    await app.click('#ribbonTabInsert');
    await app.click('#insertHeaderButton');
    await app.waitFor((css) => document.querySelector(css), 10000, DIALOG);
    const shown = () => app.run((css) => [...document.querySelectorAll(`${css} [data-hf-part="header"] [data-hf-field]`)]
      .filter((field) => !field.hidden && field.offsetParent !== null).map((field) => field.dataset.hfField), DIALOG);
    assert.deepEqual(await shown(), ['html']);
    await app.click(`${DIALOG} input[name="header-differentFirstPage"]`);
    assert.deepEqual(await shown(), ['html', 'firstHtml']);
    await app.click(`${DIALOG} input[name="header-differentOddEven"]`);
    assert.deepEqual(await shown(), ['html', 'firstHtml', 'evenHtml']);
    await app.click(`${DIALOG} input[name="header-differentFirstPage"]`);
    assert.deepEqual(await shown(), ['html', 'evenHtml']);
    await app.click(`${DIALOG} input[name="header-differentOddEven"]`);

    await app.click(`${DIALOG} [data-hf-part="header"] [data-hf-variant="html"]`);
    await app.click(`${DIALOG} [data-hf-command="picture"]`);
    await answerFileDialog(app, main, path.join(folder, 'logo.png'), { save: false });
    await app.waitFor((css) => document.querySelector(`${css} [data-hf-variant="html"] img`), 10000, DIALOG);
    await app.click(`${DIALOG} button[type="submit"]`);
    await app.waitFor(() => !document.querySelector('dialog.hf-dialog'));
    const header = await app.run(() => ({
      html: window.OrlixDocumentProfile.getModel().sections[0].header.html,
      pages: [...document.querySelectorAll('#pageStack > section.doc-page > .page-header')].map((element) => element.querySelectorAll('img').length),
    }));
    assert.match(header.html, /^<img src="data:image\/png;base64,/);
    assert.ok(header.pages.every((count) => count === 1), JSON.stringify(header.pages));
  });

  it('puts page numbers clear of the footer text and says what happened', async () => {
    const cases = [
      // [footer html, the number shown on page 2, toast]
      ['<p style="text-align: center">Rivers and valleys, a student essay</p>', '2', 'Page numbers added.'],
      ['Page <span data-field="page"></span>', '', 'The header or footer already shows the page number, so no separate number is added.'],
    ];
    for (const [footer, number, toast] of cases) {
      await app.run((html) => {
        const model = window.OrlixDocumentProfile.getModel();
        model.sections[0].footer = window.OrlixDocumentPageSetup.normalizeHeaderFooterSpec({ html });
        model.sections[0].pageNumber = window.OrlixDocumentPageSetup.normalizePageNumberSpec({});
        window.OrlixDocumentProfile.layout().runtime.refreshPageDecorations();
        for (const item of document.querySelectorAll('#toastRegion .orlix-toast')) item.remove();
        window.__edit.caretAt('p0', 0);
      }, footer);
      await app.click('#ribbonTabInsert');
      await app.click('#insertPageNumberButton');
      await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
      await app.click('dialog.page-setup-dialog button[type="submit"]');
      await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
      const result = await app.run(() => {
        const page = document.querySelectorAll('#pageStack > section.doc-page')[1];
        const field = page.querySelector('.page-number-field');
        const text = page.querySelector('.page-footer > *') || page.querySelector('.page-footer');
        const a = field.getBoundingClientRect();
        const b = text.getBoundingClientRect();
        const overlaps = !field.hidden && a.width > 0 && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const inside = page.getBoundingClientRect();
        return {
          number: field.hidden ? '' : field.textContent,
          overlaps,
          onPaper: field.hidden || (a.bottom <= inside.bottom && a.top >= inside.top),
          footer: page.querySelector('.page-footer').textContent,
          toasts: window.__edit.toasts(),
        };
      });
      assert.equal(result.number, number, footer);
      assert.equal(result.overlaps, false, `${footer}: the number stands clear of the footer text`);
      assert.equal(result.onPaper, true, footer);
      assert.deepEqual(result.toasts, [toast], footer);
    }
  });
});
