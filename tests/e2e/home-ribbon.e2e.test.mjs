// The Home tab in the real app: Ctrl+B on a selection made with real keys
// over two paragraphs (one bold run per paragraph, kept by a full layout and
// by saving and reopening the file, undone and redone as one step), typing
// after Ctrl+I, the style tiles and Ctrl+Alt+2 with heading numbers, the style
// editor changing a style everywhere, the tiles, fields and style editor in
// Croatian (the stored style names kept), and the Insert tab's blank page and
// next-page section break.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers, saveAndReopen, startWithDocument } from './editing-helpers.mjs';
import { catalogCheck, inLocale } from './locale-helpers.mjs';

const saved = () => window.__edit.saved();

describe('bold from the keyboard over two paragraphs', () => {
  const TWO = '<p data-doc-block-id="a">alpha beta</p><p data-doc-block-id="b">gamma delta</p>';
  const BOLD = '<p data-doc-block-id="a">alpha <span style="font-weight: 700">beta</span></p>'
    + '<p data-doc-block-id="b"><span style="font-weight: 700">gamma</span> delta</p>';
  let app;
  let folder;
  let file;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-home-'));
    file = path.join(folder, 'Essay.owrite');
    app = await startWithDocument(file, TWO);
    await installPageHelpers(app);
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('gives each paragraph its own run, keeps it through layout, undo, redo, saving and reopening', async () => {
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 6);
    for (let i = 0; i < 10; i += 1) await app.keys(Key.Shift, Key.ArrowRight);
    assert.equal(await app.run(() => getSelection().toString().replace(/\s+/g, ' ')), 'beta gamma');
    await app.keys(Key.Control, 'b');
    const bold = await app.run(() => ({
      html: window.__edit.saved(),
      blocksInInlines: document.querySelectorAll('#pageStack span p, #pageStack b p, #pageStack span div').length,
      text: document.querySelector('#pageStack .page-content').textContent,
      selection: getSelection().toString().replace(/\s+/g, ' '),
      pressed: document.querySelector('#homeBoldButton').getAttribute('aria-pressed'),
      history: window.__edit.history(),
      dirty: window.OrlixDocumentProfile.state().dirty,
    }));
    assert.equal(bold.html, BOLD);
    assert.equal(bold.blocksInInlines, 0);
    assert.equal(bold.text, 'alpha betagamma delta', 'the text is unchanged');
    assert.equal(bold.selection, 'beta gamma', 'the selection stays on the formatted text');
    assert.equal(bold.pressed, 'true');
    assert.deepEqual(bold.history.at(-1), ['Formatting changed', true]);
    assert.equal(bold.dirty, true);

    const relaid = await app.run(() => {
      window.OrlixDocumentProfile.layout().relayout();
      const span = document.querySelector('#pageStack [data-doc-block-id="b"] span');
      return { html: window.__edit.saved(), weight: getComputedStyle(span).fontWeight };
    });
    assert.deepEqual(relaid, { html: BOLD, weight: '700' });

    await app.keys(Key.Control, 'z');
    const undone = await app.run(() => ({ html: window.__edit.saved(), history: window.__edit.history() }));
    assert.equal(undone.html, TWO);
    assert.deepEqual(undone.history.at(-1), ['Formatting changed', false], 'the undone step is the formatting');
    await app.keys(Key.Control, 'y');
    assert.equal(await app.run(saved), BOLD);

    await saveAndReopen(app, file);
    assert.equal(await app.run(saved), BOLD);
  });

  it('formats the text typed after Ctrl+I at a caret, and only that', async () => {
    await app.run(() => {
      const block = document.querySelector('#pageStack [data-doc-block-id="b"]');
      block.closest('.page-content').focus();
      getSelection().collapse(block, block.childNodes.length);
    });
    await app.keys(Key.Control, 'i');
    assert.equal(await app.run(() => document.querySelector('#homeItalicButton').getAttribute('aria-pressed')), 'true');
    await app.type('#pageStack .page-content', ' more');
    const html = await app.run(saved);
    assert.match(html, /<p data-doc-block-id="b"><span style="font-weight: 700">gamma<\/span> delta<span style="font-style: italic;?"> more<\/span><\/p>$/);
    assert.doesNotMatch(html, /\u200b|data-orlix-typing/);
  });
});

describe('styles from the Home tab', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('applies Heading 1 from its tile and Heading 2 with Ctrl+Alt+2, numbered, and undoes it', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Rivers</p><p data-doc-block-id="b">Deltas</p><p data-doc-block-id="c">Body text</p>');
    await app.click('#ribbonTabHome');
    await app.click('#homeNumberingButton');
    await app.click(await app.run(() => [...document.querySelectorAll('#ribbonPanelHome [role^="menuitem"]')]
      .find((item) => item.textContent === 'Heading')));
    const toggled = await app.waitFor(() => {
      const toasts = [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => t.textContent);
      if (!toasts.includes('Heading numbering enabled.')) return null;
      return { enabled: window.OrlixDocumentProfile.getModel().outlineNumbering.enabled, label: window.OrlixDocumentProfile.session().history.list().at(-1).label };
    });
    assert.deepEqual(toggled, { enabled: true, label: 'Heading numbering changed' });
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.click('#homeStyle-heading1');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'b', 1);
    await app.keys(Key.Control, Key.Alt, '2');
    const styled = await app.run(() => {
      const look = (id) => {
        const block = document.querySelector(`#pageStack [data-doc-block-id="${id}"]`);
        return [block.localName, block.dataset.docStyle || '', block.dataset.headingNumber || ''];
      };
      return {
        blocks: ['a', 'b', 'c'].map(look),
        tileInUse: [...document.querySelectorAll('.style-tile.style-in-use')].map((tile) => tile.dataset.style),
        history: window.__edit.history().slice(-3).map(([label]) => label),
      };
    });
    assert.deepEqual(styled.blocks, [['h1', 'heading1', '1'], ['h2', 'heading2', '1.1'], ['p', '', '']]);
    assert.deepEqual(styled.tileInUse, ['heading2'], 'the tile of the style at the caret is marked');
    assert.deepEqual(styled.history, ['Heading numbering changed', 'Style applied', 'Style applied']);
    await app.keys(Key.Control, 'z');
    assert.deepEqual(await app.run(() => {
      const block = document.querySelector('#pageStack [data-doc-block-id="b"]');
      return [block.localName, block.dataset.docStyle || ''];
    }), ['p', '']);
  });

  it('changes the size of Heading 2 in the style editor for every Heading 2 paragraph', async () => {
    await app.run((html) => window.__edit.load(html), '<h2 data-doc-block-id="x" data-doc-style="heading2">One</h2><p data-doc-block-id="y">Body</p>'
      + '<h2 data-doc-block-id="z" data-doc-style="heading2">Two</h2>');
    await app.click('#ribbonTabHome');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'x', 1);
    await app.click('#homeManageStylesButton');
    const opened = await app.waitFor(() => {
      const selected = document.querySelector('.style-editor-item[aria-selected="true"]');
      return selected ? {
        style: selected.dataset.style,
        size: document.querySelector('.style-editor [name="fontSize"]').value,
        deleteDisabled: document.querySelector('[data-style-command="delete"]').disabled,
        preview: document.querySelector('.style-editor-preview').textContent,
      } : null;
    });
    assert.deepEqual(opened, { style: 'heading2', size: '16', deleteDisabled: true, preview: 'The quick brown fox jumps over the lazy dog.' });
    await app.click('.style-editor [name="fontSize"]');
    await app.keys(Key.Control, 'a');
    await app.type('.style-editor [name="fontSize"]', '24');
    await app.click('[data-style-command="apply"]');
    const applied = await app.run(() => {
      const size = (id) => getComputedStyle(document.querySelector(`#pageStack [data-doc-block-id="${id}"]`)).fontSize;
      const model = window.OrlixDocumentProfile.getModel();
      return {
        sizes: ['x', 'y', 'z'].map(size),
        stored: [model.styles.heading2.fontSize, model.styles.heading2._explicit.includes('fontSize')],
        summary: document.querySelector('.style-editor-item[data-style="heading2"] .style-editor-item-summary').textContent,
        label: window.__edit.history().at(-1)[0],
      };
    });
    assert.deepEqual(applied, { sizes: ['32px', '16px', '32px'], stored: [24, true], summary: 'Inter · 24pt', label: 'Styles changed' });
    await app.click('[data-style-command="close"]');
    assert.equal(await app.run(() => document.querySelector('.style-editor-dialog')), null);
    await app.keys(Key.Control, 'z');
    const size = await app.run(() => parseFloat(getComputedStyle(document.querySelector('#pageStack [data-doc-block-id="z"]')).fontSize));
    assert.ok(Math.abs(size - (16 * 96) / 72) < 0.05, `undo brings back 16 pt (${size}px)`);
  });
  it('creates and deletes a custom style and copies the parent formatting in the style editor', async () => {
    await app.click('#homeManageStylesButton');
    const field = (name) => app.run((n) => document.querySelector(`.style-editor [name="${n}"]`).value, name);
    const message = () => app.run(() => document.querySelector('.style-editor-message').textContent);
    await app.click('.style-editor-item[data-style="normal"]');
    await app.click('[data-style-command="parent"]');
    assert.equal(await message(), 'Choose a Based on style first.');
    await app.click('.style-editor-item[data-style="heading3"]');
    assert.equal(await field('fontSize'), '14');
    await app.click('[data-style-command="parent"]');
    assert.deepEqual([await field('fontSize'), await field('fontWeight'), await message()], ['12', '400', '']);

    await app.click('[data-style-command="new"]');
    const created = await app.run(() => {
      const item = document.querySelector('.style-editor-item[aria-selected="true"]');
      return {
        key: item.dataset.style,
        name: item.querySelector('.style-editor-item-name').textContent,
        basedOn: document.querySelector('.style-editor [name="basedOn"]').value,
        deletable: !document.querySelector('[data-style-command="delete"]').disabled,
        more: window.OrlixDocumentHomeRibbonUI.moreStyles().map((entry) => entry.label),
      };
    });
    assert.match(created.key, /^style-/);
    assert.deepEqual([created.name, created.basedOn, created.deletable], ['Custom style 9', 'normal', true]);
    assert.ok(created.more.includes('Custom style 9'), 'More styles lists it');
    await app.click('[data-style-command="delete"]');
    const deleted = await app.run((key) => ({
      stored: key in window.OrlixDocumentProfile.getModel().styles,
      listed: Boolean(document.querySelector(`.style-editor-item[data-style="${key}"]`)),
      label: window.__edit.history().at(-1)[0],
    }), created.key);
    assert.deepEqual(deleted, { stored: false, listed: false, label: 'Styles changed' });
    await app.click('[data-style-command="close"]');
  });
  it('shows the tiles, the font fields and the style editor in Croatian and keeps the stored style names', async () => {
    await app.run((html) => window.__edit.load(html), '<h1 data-doc-block-id="h" data-doc-style="heading1">Rijeke</h1><p data-doc-block-id="p">Tekst</p>');
    await app.click('#ribbonTabHome');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'h', 1);
    await inLocale(app, 'hr', async (catalog) => {
      const ribbon = await app.run(() => ({
        tile: document.querySelector('#homeStyle-heading1 .style-tile-sample').textContent,
        tileName: document.querySelector('#homeStyle-heading1').getAttribute('aria-label'),
        font: document.getElementById('fontFamilySelect').getAttribute('aria-label'),
        size: document.getElementById('fontSizeInput').getAttribute('aria-label'),
        more: window.OrlixDocumentHomeRibbonUI.moreStyles().map((entry) => entry.label),
      }));
      assert.deepEqual(ribbon, {
        tile: catalog.styleNameHeading1, tileName: catalog.styleNameHeading1, font: catalog.commandFormatFont, size: catalog.commandFormatSize,
        more: [catalog.styleNameHeader, catalog.styleNameFooter, catalog.styleNameCaption],
      });
      await app.click('#homeManageStylesButton');
      await app.waitFor(() => document.querySelector('.style-editor-item[aria-selected="true"]'));
      const dialog = await catalogCheck(app, '.style-editor-dialog', '.style-editor-item-summary');
      assert.deepEqual([dialog.foreign, dialog.rawKeys], [[], []], dialog.texts.join(' | '));
      for (const key of ['styleEditorTitle', 'styleParagraphStyles', 'styleNameNormal', 'styleBasedOn', 'styleLineHeight', 'styleAlignJustify',
        'styleWeightSemibold', 'stylePreviewText', 'styleUseParentFormatting', 'dialogClose', 'dialogApply']) {
        assert.ok(dialog.texts.includes(catalog[key]), `${key}: ${catalog[key]}`);
      }
      assert.equal(await app.run(() => document.querySelector('.style-editor [name="displayName"]').value), catalog.styleNameHeading1);
      await app.click('.style-editor [name="fontSize"]');
      await app.keys(Key.Control, 'a');
      await app.type('.style-editor [name="fontSize"]', '22');
      await app.click('[data-style-command="apply"]');
      const stored = await app.run(() => {
        const { heading1 } = window.OrlixDocumentProfile.getModel().styles;
        return [heading1.displayName, heading1.fontSize, window.__edit.history().at(-1)[0]];
      });
      assert.deepEqual(stored, ['Heading 1', 22, catalog.historyStylesChanged], 'the stored name stays the English one');
      await app.click('[data-style-command="close"]');
    });
    assert.equal(await app.run(() => document.querySelector('#homeStyle-heading1 .style-tile-sample').textContent), 'Heading 1', 'English again');
  });
});

describe('pages from the Insert and Layout tabs', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  const pages = () => app.run(() => [...document.querySelectorAll('#pageStack > section.doc-page')].map((page) => [
    page.querySelector('.page-content').textContent, page.dataset.sectionId,
  ]));

  it('inserts a blank page at the caret, then a section starting on the next page', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">first second</p><p data-doc-block-id="b">third</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 6);
    await app.click('#ribbonTabInsert');
    await app.click('#insertBlankPageButton');
    assert.deepEqual((await pages()).map(([text]) => text), ['first ', '', 'secondthird']);
    assert.equal(await app.run(() => window.__edit.history().at(-1)[0]), 'Page break inserted');

    await app.run((id, at) => window.__edit.caretAt(id, at), 'b', 0);
    await app.click('#ribbonTabLayout');
    await app.click('#layoutBreaksButton');
    await app.click(await app.run(() => [...document.querySelectorAll('.ribbon-panel [role^="menuitem"]')]
      .find((item) => item.textContent === 'Section break')));
    const result = await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      return {
        sections: model.sections.map((section) => [section.id, section.startType, section.header.linkToPrevious]),
        label: window.__edit.history().at(-1)[0],
      };
    });
    result.pages = await pages();
    assert.equal(result.sections.length, 2);
    const [first, second] = result.sections;
    assert.deepEqual(result.pages, [['first ', first[0]], ['', first[0]], ['second', first[0]], ['third', second[0]]]);
    assert.deepEqual(second.slice(1), ['next-page', true], 'the new section starts on a new page with its header linked');
    assert.equal(result.label, 'Section break inserted');
  });
});
