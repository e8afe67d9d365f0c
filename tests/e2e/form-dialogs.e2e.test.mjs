// The editor's form dialogs on their shared shell, in the real app and with
// real keys: Page Setup is modal, Enter in a field applies it and Escape
// cancels it; in the header dialog Enter breaks the line and the dialog stays
// open; a dialog that validates shows its error and stays open, and a
// cancelled one gives the focus back.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

describe('form dialogs', () => {
  let app;
  before(async () => { app = await startApp(); await installLayoutHelpers(app); });
  after(async () => { if (app) await app.close(); });

  // A short document with the caret in its first paragraph; the commands'
  // history labels are collected from here on.
  const prepare = () => app.run(() => {
    const t = window.__orlixLayout;
    t.resetDocument();
    if (!window.__layoutLabels) document.addEventListener('orlix:layout-command', (event) => window.__layoutLabels.push(event.detail.label));
    window.__layoutLabels = [];
    t.layout('<p data-doc-block-id="a">One paragraph of text.</p><p data-doc-block-id="b">Another one.</p>');
    const paragraph = document.querySelector('#pageStack [data-doc-block-id="a"]');
    paragraph.closest('.page-content').focus();
    getSelection().collapse(paragraph.firstChild, 3);
  });
  const open = (css) => app.waitFor((selector) => document.querySelector(selector), 10000, css);
  const gone = (css) => app.waitFor((selector) => !document.querySelector(selector), 10000, css);

  it('Page Setup: modal, Enter in a field applies, Escape cancels', async () => {
    await prepare();
    await app.click('#ribbonTabLayout');
    await app.click('#layoutPageSetupButton');
    await open('dialog.page-setup-dialog[open]');
    const state = await app.run(() => {
      const dialog = document.querySelector('dialog.page-setup-dialog');
      return {
        modal: dialog.matches(':modal'),
        focused: document.activeElement.name,
        title: document.getElementById(dialog.getAttribute('aria-labelledby')).textContent,
        buttons: [...dialog.querySelectorAll('.orlix-ui-dialog-buttons button')].map((b) => b.textContent),
      };
    });
    assert.deepEqual(state, { modal: true, focused: 'name', title: 'Page Setup', buttons: ['Cancel', 'Apply'] });
    await app.run(() => { document.querySelector('dialog.page-setup-dialog input[name="columns"]').select(); });
    await app.type('dialog.page-setup-dialog input[name="columns"]', `3${Key.Enter}`);
    await gone('dialog.page-setup-dialog');
    assert.deepEqual(await app.run(() => [window.OrlixDocumentProfile.getModel().sections[0].page.columns, window.__layoutLabels]),
      [3, ['Section settings changed']]);

    await app.click('#layoutPageSetupButton');
    await open('dialog.page-setup-dialog[open]');
    await app.type('dialog.page-setup-dialog input[name="columns"]', '1');
    await app.keys(Key.Escape);
    await gone('dialog.page-setup-dialog');
    assert.deepEqual(await app.run(() => [window.OrlixDocumentProfile.getModel().sections[0].page.columns, window.__layoutLabels]),
      [3, ['Section settings changed']], 'cancelled: nothing changed');
  });

  it('header dialog: Enter breaks the line in an editor and the dialog stays open until Apply', async () => {
    await prepare();
    await app.click('#ribbonTabInsert');
    await app.click('#insertHeaderButton');
    const editor = 'dialog.hf-dialog[open] [data-hf-part="header"] [data-hf-variant="html"]';
    await open(editor);
    assert.equal(await app.run((css) => document.activeElement === document.querySelector(css), editor), true, 'the header editor has the focus');
    await app.keys(Key.Control, 'a');
    await app.type(editor, `Top${Key.Enter}Line`);
    const typed = await app.run((css) => ({
      open: Boolean(document.querySelector('dialog.hf-dialog[open]')),
      lines: document.querySelector(css).innerText.split('\n').map((line) => line.trim()).filter(Boolean),
    }), editor);
    assert.deepEqual(typed, { open: true, lines: ['Top', 'Line'] });
    await app.click('dialog.hf-dialog button[data-action="submit"]');
    await gone('dialog.hf-dialog');
    const header = await app.run(() => document.querySelector('#pageStack .doc-page .page-header').innerText.replace(/\u00a0/g, ' '));
    assert.match(header, /Top\s*\n\s*Line/);
  });

  it('a validating dialog shows its error and stays open; a cancelled one gives the focus back', async () => {
    await app.run(() => {
      const outside = document.createElement('input');
      outside.id = 'formDialogOutside';
      document.body.appendChild(outside);
      outside.focus();
      const name = document.createElement('input');
      name.name = 'name';
      window.__shellResult = 'pending';
      window.OrlixUiDialogs.formDialog({
        title: 'Your name',
        className: 'shell-check',
        body: [name],
        cancelLabel: 'Cancel',
        submitLabel: 'Save',
        focus: 'input[name="name"]',
        validate: (values) => (values.name.trim() ? '' : 'Enter a name.'),
        submit: (values) => values.name.trim(),
      }).then((value) => { window.__shellResult = value; });
    });
    const field = 'dialog.shell-check input[name="name"]';
    await open(`${field}:focus`);
    await app.keys(Key.Enter);
    const refused = await app.run(() => {
      const error = document.querySelector('dialog.shell-check .orlix-ui-dialog-error');
      return { open: document.querySelector('dialog.shell-check').open, error: error.textContent, shown: error.getClientRects().length > 0, result: window.__shellResult };
    });
    assert.deepEqual(refused, { open: true, error: 'Enter a name.', shown: true, result: 'pending' });
    await app.type(field, `Ana${Key.Enter}`);
    assert.equal(await app.waitFor(() => window.__shellResult !== 'pending' && window.__shellResult), 'Ana');

    await app.run(() => {
      document.getElementById('formDialogOutside').focus();
      window.__shellResult = 'pending';
      window.OrlixUiDialogs.formDialog({ title: 'Again', className: 'shell-check', submitLabel: 'OK', cancelLabel: 'Cancel' })
        .then((value) => { window.__shellResult = value; });
    });
    await open('dialog.shell-check[open]');
    await app.keys(Key.Escape);
    await gone('dialog.shell-check');
    assert.deepEqual(await app.run(() => [window.__shellResult, document.activeElement.id]), [null, 'formDialogOutside']);
  });
});
