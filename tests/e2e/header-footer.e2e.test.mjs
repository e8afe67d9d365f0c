// Editing headers and footers in place in the real app: a double click in a
// page's header area opens it for typing, the text shows on every page that
// uses the same record, ending the edit is one undo step, and it survives
// saving and reopening the file; undo during an edit ends it first; a
// different first page keeps its own variant; a linked section edits the
// record it shows; a footer takes Ctrl+B.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key } from './harness.mjs';
import { installPageHelpers, saveAndReopen, startEditing, startWithDocument } from './editing-helpers.mjs';

const LONG = Array.from({ length: 70 }, (_, i) => `<p data-doc-block-id="p${i}">Paragraph ${i} about rivers, valleys and the sea, long enough to fill pages.</p>`).join('');

const parts = (app, kind) => app.run((part) => [...document.querySelectorAll(`#pageStack > section.doc-page > .page-${part}`)]
  .map((element) => element.textContent), kind);

describe('headers and footers edited in place', () => {
  let app;
  let folder;
  let file;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-header-'));
    file = path.join(folder, 'Essay.owrite');
    app = await startWithDocument(file, LONG);
    await installPageHelpers(app);
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('shows a header typed on page 1 on every page, as one undo step, after saving and reopening', async () => {
    const pageCount = await app.run(() => document.querySelectorAll('#pageStack > section.doc-page').length);
    assert.ok(pageCount >= 3, `${pageCount} pages`);
    await startEditing(app, 0, 'header');
    assert.deepEqual(await app.run(() => window.OrlixDocumentHeaderFooterEditing.editedPart()), { kind: 'header', key: 'html', sectionId: 'section-1' });
    await app.type('#pageStack .page-header.hf-editing', 'Rivers essay');
    await app.waitFor(() => document.querySelectorAll('#pageStack .page-header')[1].textContent === 'Rivers essay');
    assert.equal(await app.run(() => window.OrlixDocumentProfile.getModel().sections[0].header.html), 'Rivers essay');
    await app.keys(Key.Escape);
    const ended = await app.run(() => ({
      editing: window.OrlixDocumentHeaderFooterEditing.isEditing(),
      editable: document.querySelectorAll('#pageStack .page-header[contenteditable], .hf-inline-toolbar').length,
      history: window.__edit.history().at(-1),
      legacy: window.OrlixDocumentProfile.getModel().header.html,
      body: window.__edit.saved() === window.__edit.saved().replace(/Rivers essay/g, ''),
    }));
    assert.deepEqual(ended, { editing: false, editable: 0, history: ['Header and footer changed', true], legacy: 'Rivers essay', body: true });
    assert.deepEqual(await parts(app, 'header'), Array(pageCount).fill('Rivers essay'));

    await app.keys(Key.Control, 'z');
    assert.deepEqual(await parts(app, 'header'), Array(pageCount).fill(''));
    await app.keys(Key.Control, 'y');
    await saveAndReopen(app, file);
    assert.deepEqual(await parts(app, 'header'), Array(pageCount).fill('Rivers essay'));
    assert.equal(await app.run(() => window.OrlixDocumentProfile.getModel().sections[0].header.html), 'Rivers essay');
  });

  it('edits the variant a page shows: with a different first page, page 2 leaves page 1 alone', async () => {
    await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      Object.assign(model.sections[0].header, { differentFirstPage: true, firstHtml: 'Cover' });
      window.OrlixDocumentProfile.layout().runtime.refreshPageDecorations();
    });
    await startEditing(app, 1, 'header');
    assert.equal(await app.run(() => window.OrlixDocumentHeaderFooterEditing.editedPart().key), 'html');
    await app.type('#pageStack .page-header.hf-editing', ' draft');
    // Undo during the edit ends it as its own step first.
    await app.keys(Key.Control, 'z');
    assert.equal(await app.run(() => window.OrlixDocumentHeaderFooterEditing.isEditing()), false);
    assert.deepEqual([...new Set(await parts(app, 'header'))], ['Rivers essay']);
    await app.keys(Key.Control, 'y');
    const headers = await parts(app, 'header');
    assert.deepEqual([headers[0], ...new Set(headers.slice(1))], ['Cover', 'Rivers essay draft']);
    const header = await app.run(() => window.OrlixDocumentProfile.getModel().sections[0].header);
    assert.deepEqual([header.firstHtml, header.html], ['Cover', 'Rivers essay draft']);
  });

  it('edits the first section from a linked second section, and bolds footer text with Ctrl+B', async () => {
    await app.run(() => window.__edit.caretAt('p40', 0));
    await app.run(() => window.OrlixDocumentPageSetupUI.insertSectionBreak('next-page'));
    const target = await app.run(() => {
      const pages = [...document.querySelectorAll('#pageStack > section.doc-page')];
      const second = window.OrlixDocumentProfile.getModel().sections[1].id;
      return pages.findIndex((page) => page.dataset.sectionId === second);
    });
    assert.ok(target > 0);
    await startEditing(app, target, 'footer');
    assert.deepEqual(await app.run(() => window.OrlixDocumentHeaderFooterEditing.editedPart()), { kind: 'footer', key: 'html', sectionId: 'section-1' });
    await app.type('#pageStack .page-footer.hf-editing', 'Chapter');
    await app.keys(Key.Shift, Key.Home);
    await app.keys(Key.Control, 'b');
    await app.click('.hf-inline-toolbar [data-hf-command="close"]');
    const result = await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      return {
        first: model.sections[0].footer.html,
        second: model.sections[1].footer,
        footers: [...document.querySelectorAll('#pageStack .page-footer')].map((footer) => footer.innerHTML),
        label: window.__edit.history().at(-1)[0],
      };
    });
    assert.equal(result.first, '<span style="font-weight: 700">Chapter</span>');
    assert.deepEqual([result.second.linkToPrevious, result.second.html], [true, ''], 'the linked section keeps no header of its own');
    assert.deepEqual([...new Set(result.footers)], ['<span style="font-weight: 700">Chapter</span>'], 'every page shows it');
    assert.equal(result.label, 'Header and footer changed');
  });
});
