// The header and footer dialog in the real app, on a two-section document
// kept in a real .owrite file: Insert ▸ Header sets a different first-page
// header and an even-page header (with Bold and a page field) and the pages
// show the right variant; the first section cannot link; the second section
// shows the first's header read-only and applying keeps the link; the
// in-place toolbar's Settings opens the dialog for its page's section;
// unlinking gives the section its own header and undo brings the link back;
// saving and reopening keeps the variants. In Croatian the in-place toolbar
// and the dialog read Croatian, and an open toolbar follows a change of
// language.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key } from './harness.mjs';
import { installPageHelpers, saveAndReopen, startWithDocument } from './editing-helpers.mjs';
import { catalogCheck, inLocale } from './locale-helpers.mjs';

const para = (i) => `<p data-doc-block-id="p${i}">Paragraph ${i} about rivers, valleys and the sea, long enough to fill several pages of an essay.</p>`;
const BODY = Array.from({ length: 70 }, (_, i) => para(i)).join('')
  + '<hr class="section-break" contenteditable="false" data-section-id="section-2" data-section-break-type="next-page" data-doc-block-id="m2">'
  + Array.from({ length: 30 }, (_, i) => para(100 + i)).join('');
const SECTIONS = [
  { id: 'section-1', name: 'Section 1', header: { html: 'Old header' } },
  { id: 'section-2', name: 'Section 2', startType: 'next-page', header: { linkToPrevious: true }, footer: { linkToPrevious: true } },
];

const DIALOG = 'dialog.hf-dialog[open]';
const editorOf = (kind, variant) => `${DIALOG} [data-hf-part="${kind}"] [data-hf-variant="${variant}"]`;
const box = (kind, name) => `${DIALOG} input[name="${kind}-${name}"]`;

// Each page's section and header text (no-break spaces read as spaces).
const pageHeaders = (app) => app.run(() => [...document.querySelectorAll('#pageStack > section.doc-page')]
  .map((page) => [page.dataset.sectionId, page.querySelector('.page-header').textContent.replace(/\u00a0/g, ' ').trim()]));

const headerRecord = (app, index) => app.run((at) => {
  const { html, firstHtml, evenHtml, differentFirstPage, differentOddEven, linkToPrevious } = window.OrlixDocumentProfile.getModel().sections[at].header;
  return { html, firstHtml: firstHtml.replace(/&nbsp;/g, ' '), evenHtml, differentFirstPage, differentOddEven, linkToPrevious };
}, index);

// Opens Insert ▸ Header with the caret in block `id`.
async function openHeaderDialog(app, id) {
  await app.run((block) => window.__edit.caretAt(block, 0), id);
  await app.click('#ribbonTabInsert');
  await app.click('#insertHeaderButton');
  await app.waitFor((css) => document.querySelector(css), 10000, DIALOG);
}

// Replaces an editor's content by typing, as a user would.
async function typeInto(app, css, text) {
  await app.click(css);
  await app.keys(Key.Control, 'a');
  await app.type(css, text);
}

async function apply(app) {
  await app.click(`${DIALOG} button[type="submit"]`);
  await app.waitFor((css) => !document.querySelector(css), 10000, 'dialog.hf-dialog');
}

const dialogEditors = (app, kind) => app.run((css) => [...document.querySelectorAll(css)]
  .map((editor) => [editor.innerHTML.replace(/&nbsp;/g, ' '), editor.getAttribute('contenteditable')]), `${DIALOG} [data-hf-part="${kind}"] .hf-dialog-editor`);

describe('the header and footer dialog', () => {
  let app;
  let folder;
  let file;
  let firstOfSection2;
  const COVER = 'Cover page <span data-field="page" contenteditable="false">1</span>';
  const TITLE = '<span style="font-weight: 700">Essay title</span>';

  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-hf-dialog-'));
    file = path.join(folder, 'Essay.owrite');
    app = await startWithDocument(file, BODY, { sections: SECTIONS });
    await installPageHelpers(app);
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('sets a first-page and an even-page header in the first section, where nothing can be linked', async () => {
    const before = await pageHeaders(app);
    firstOfSection2 = before.findIndex(([section]) => section === 'section-2');
    assert.ok(firstOfSection2 >= 3, `section 2 starts on page ${firstOfSection2 + 1}`);
    assert.deepEqual([...new Set(before.map(([, header]) => header))], ['Old header']);

    await openHeaderDialog(app, 'p1');
    const opened = await app.run((link, footer) => ({
      link: [document.querySelector(link).checked, document.querySelector(link).disabled],
      footerShown: !document.querySelector(footer).hidden,
    }), box('header', 'linkToPrevious'), `${DIALOG} [data-hf-part="footer"]`);
    assert.deepEqual(opened, { link: [false, true], footerShown: false });
    assert.deepEqual(await dialogEditors(app, 'header'), [['Old header', 'true'], ['', 'true'], ['', 'true']]);

    await typeInto(app, editorOf('header', 'html'), 'Essay title');
    await app.keys(Key.Shift, Key.Home);
    await app.click(`${DIALOG} [data-hf-command="bold"]`);
    await app.click(box('header', 'differentFirstPage'));
    await app.click(box('header', 'differentOddEven'));
    await typeInto(app, editorOf('header', 'firstHtml'), 'Cover page ');
    await app.click(`${DIALOG} [data-hf-command="page"]`);
    await typeInto(app, editorOf('header', 'evenHtml'), 'Even side');
    await apply(app);

    assert.deepEqual(await headerRecord(app, 0), {
      html: TITLE, firstHtml: COVER, evenHtml: 'Even side', differentFirstPage: true, differentOddEven: true, linkToPrevious: false,
    });
    const headers = await pageHeaders(app);
    assert.deepEqual(headers.slice(0, 3).map(([, header]) => header), ['Cover page 1', 'Even side', 'Essay title']);
    // The second section follows the first, variants included.
    assert.match(headers[firstOfSection2][1], /^Cover page \d+$/);
    const state = await app.run(() => ({
      label: window.__edit.history().at(-1)[0],
      legacy: window.OrlixDocumentProfile.getModel().header.evenHtml,
      dirty: window.OrlixDocumentProfile.state().dirty,
    }));
    assert.deepEqual(state, { label: 'Header and footer changed', legacy: 'Even side', dirty: true });
  });

  it('shows the linked second section the first section\'s header read-only, and applying keeps the link', async () => {
    await openHeaderDialog(app, 'p110');
    const link = await app.run((css) => [document.querySelector(css).checked, document.querySelector(css).disabled], box('header', 'linkToPrevious'));
    assert.deepEqual(link, [true, false]);
    assert.deepEqual(await dialogEditors(app, 'header'), [[TITLE, 'false'], [COVER, 'false'], ['Even side', 'false']]);
    const flags = await app.run((a, b) => [a, b].map((css) => [document.querySelector(css).checked, document.querySelector(css).disabled]),
      box('header', 'differentFirstPage'), box('header', 'differentOddEven'));
    assert.deepEqual(flags, [[true, true], [true, true]]);
    // Typing into a read-only editor changes nothing.
    await app.click(editorOf('header', 'html'));
    await app.keys('x');
    assert.equal(await app.run((css) => document.querySelector(css).innerHTML, editorOf('header', 'html')), TITLE);
    await apply(app);
    const second = await headerRecord(app, 1);
    assert.equal(second.linkToPrevious, true);
    const headers = await pageHeaders(app);
    assert.match(headers[firstOfSection2][1], /^Cover page \d+$/, 'the section still shows the first section\'s header');
  });

  it('opens from the in-place Settings button for that page\'s section; unlinking gives it its own header, undone by Ctrl+Z', async () => {
    const started = await app.run((index) => window.OrlixDocumentHeaderFooterEditing
      .beginInlineHeaderFooter('header', document.querySelectorAll('#pageStack > section.doc-page')[index]), firstOfSection2 + 1);
    assert.equal(started, true);
    await app.click('.hf-inline-toolbar [data-hf-command="settings"]');
    await app.waitFor((css) => document.querySelector(css), 10000, DIALOG);
    assert.equal(await app.run((css) => document.querySelector(css).checked, box('header', 'linkToPrevious')), true, 'the dialog is for section 2');

    // The dialog's height changes as editors show and hide with their
    // options: each box is brought into view before it is clicked.
    const clickBox = async (css) => {
      await app.run((selector) => document.querySelector(selector).scrollIntoView({ block: 'center' }), css);
      await app.click(css);
    };
    await clickBox(box('header', 'linkToPrevious'));
    assert.equal(await app.run((css) => document.querySelector(css).getAttribute('contenteditable'), editorOf('header', 'html')), 'true');
    await clickBox(box('header', 'differentFirstPage'));
    await clickBox(box('header', 'differentOddEven'));
    await typeInto(app, editorOf('header', 'html'), 'Part two');
    await apply(app);
    // Cleared, the link leaves the section a copy of what it showed (the
    // bold title) to edit: the typed text takes over its formatting.
    const second = await app.run(() => window.OrlixDocumentProfile.getModel().sections[1].header);
    assert.deepEqual([second.linkToPrevious, second.text, second.differentFirstPage, second.differentOddEven], [false, 'Part two', false, false]);
    let headers = await pageHeaders(app);
    assert.deepEqual([...new Set(headers.filter(([section]) => section === 'section-2').map(([, header]) => header))], ['Part two']);
    assert.equal(headers[0][1], 'Cover page 1', 'the first section keeps its own');

    await app.keys(Key.Control, 'z');
    await app.waitFor(() => window.OrlixDocumentProfile.getModel().sections[1].header.linkToPrevious === true);
    headers = await pageHeaders(app);
    assert.match(headers[firstOfSection2][1], /^Cover page \d+$/);
    assert.ok(!headers.some(([, header]) => header === 'Part two'));
  });

  it('keeps the variants and the link after saving and reopening', async () => {
    await saveAndReopen(app, file);
    assert.deepEqual(await headerRecord(app, 0), {
      html: TITLE, firstHtml: COVER, evenHtml: 'Even side', differentFirstPage: true, differentOddEven: true, linkToPrevious: false,
    });
    assert.equal((await headerRecord(app, 1)).linkToPrevious, true);
    const headers = await pageHeaders(app);
    assert.deepEqual(headers.slice(0, 3).map(([, header]) => header), ['Cover page 1', 'Even side', 'Essay title']);
    assert.match(headers[firstOfSection2][1], /^Cover page \d+$/);
  });

  it('shows the in-place toolbar and the dialog in Croatian; an open toolbar follows a change of language', async () => {
    await inLocale(app, 'hr', async (catalog) => {
      await app.run((index) => window.OrlixDocumentHeaderFooterEditing
        .beginInlineHeaderFooter('header', document.querySelectorAll('#pageStack > section.doc-page')[index]), firstOfSection2 + 1);
      const toolbarTexts = async () => {
        const check = await catalogCheck(app, '.hf-inline-toolbar');
        assert.deepEqual([check.foreign, check.rawKeys], [[], []], check.texts.join(' | '));
        return check.texts;
      };
      const hr = await toolbarTexts();
      for (const key of ['headerFooterHeader', 'commandFormatBold', 'commandInsertPageNumber', 'headerFooterSettings', 'dialogClose']) {
        assert.ok(hr.includes(catalog[key]), `${key}: ${catalog[key]}`);
      }
      const sl = await app.run(() => window.OrlixI18n.load('sl').then((loaded) => ({ ...loaded.catalog })));
      assert.ok((await toolbarTexts()).includes(sl.headerFooterSettings), 'relabelled in Slovenian');
      await app.run(() => window.OrlixI18n.load('hr').then(() => true));

      await app.click('.hf-inline-toolbar [data-hf-command="settings"]');
      await app.waitFor((css) => document.querySelector(css), 10000, DIALOG);
      const dialog = await catalogCheck(app, DIALOG, '.hf-dialog-editor');
      assert.deepEqual([dialog.foreign, dialog.rawKeys], [[], []], dialog.texts.join(' | '));
      for (const key of ['headerFooterTitle', 'headerFooterHeader', 'headerFooterFooter', 'headerFooterLinkToPrevious',
        'headerFooterDifferentOddEven', 'headerFooterLinkedNote', 'headerFooterEvenPageHeader', 'commandFormatItalic', 'dialogApply']) {
        assert.ok(dialog.texts.includes(catalog[key]), `${key}: ${catalog[key]}`);
      }
      await app.keys(Key.Escape);
      await app.waitFor(() => !document.querySelector('dialog.hf-dialog'));
    });
  });
});
