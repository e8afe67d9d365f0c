// Layout and Insert ribbon commands in the real app, driven by clicks: margin
// presets, a page break at the caret, the Page Setup dialog (columns) and the
// page number dialog; each command lays the document out again, marks it
// dirty and reports its history label. In Croatian both dialogs and the
// history label read Croatian.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';
import { catalogCheck, inLocale } from './locale-helpers.mjs';

describe('page setup commands', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
    await app.run(() => {
      window.__layoutLabels = [];
      document.addEventListener('orlix:layout-command', (event) => window.__layoutLabels.push(event.detail.label));
    });
  });
  after(async () => { if (app) await app.close(); });

  const prepare = (html) => app.run((source) => {
    const t = window.__orlixLayout;
    t.resetDocument();
    window.__layoutLabels = [];
    t.layout(source || t.generate({ seed: 31, paragraphs: 40, maxWords: 150 }));
    return t.pages().length;
  }, html);
  const menuItem = (label) => [...document.querySelectorAll('.ribbon-panel [role^="menuitem"]')]
    .find((item) => item.querySelector('.ribbon-menu-label').textContent === label) || null;

  it('applies a margin preset from the Layout tab', async () => {
    const before = await prepare();
    await app.click('#ribbonTabLayout');
    const shown = await app.run(() => ['ribbonPanelFile', 'ribbonPanelLayout', 'ribbonPanelInsert']
      .map((id) => getComputedStyle(document.getElementById(id)).display !== 'none'));
    assert.deepEqual(shown, [false, true, false], 'only the Layout panel is shown');
    await app.click('#layoutMarginsButton');
    await app.click(await app.run(menuItem, 'Narrow'));
    const after = await app.run(() => ({
      pages: window.__orlixLayout.pages().length,
      margins: window.OrlixDocumentProfile.getModel().page.margins,
      labels: window.__layoutLabels,
      dirty: window.OrlixDocumentProfile.state().dirty,
    }));
    assert.ok(after.pages < before, `${after.pages} pages instead of ${before}`);
    assert.deepEqual(after.margins, { top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 });
    assert.deepEqual(after.labels, ['Margins changed']);
    assert.equal(after.dirty, true);
  });

  it('inserts a page break at the caret, splitting the paragraph there', async () => {
    await prepare('<p data-doc-block-id="a">first half second half</p><p data-doc-block-id="b">next</p>');
    await app.run(() => {
      const paragraph = document.querySelector('#pageStack [data-doc-block-id="a"]');
      paragraph.closest('.page-content').focus();
      getSelection().collapse(paragraph.firstChild, 11);
    });
    await app.click('#ribbonTabInsert');
    await app.click('#insertPageBreakButton');
    const result = await app.run(() => ({
      saved: window.__orlixLayout.saved(),
      pages: window.__orlixLayout.pages().map((page) => page.querySelector('.page-content').textContent),
      labels: window.__layoutLabels,
    }));
    assert.deepEqual(result.pages, ['first half ', 'second halfnext']);
    assert.match(result.saved, /^<p data-doc-block-id="a">first half <\/p><hr class="page-break" contenteditable="false" data-mark-label="Page break" data-doc-block-id="[^"]+"><p data-doc-block-id="block-[^"]+">second half<\/p><p data-doc-block-id="b">next<\/p>$/);
    assert.deepEqual(result.labels, ['Page break inserted']);
  });

  it('sets two columns in the Page Setup dialog and numbers pages in upper-case Roman', async () => {
    await prepare();
    await app.click('#ribbonTabLayout');
    await app.click('#layoutPageSetupButton');
    await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
    await app.run(() => {
      const input = document.querySelector('dialog.page-setup-dialog input[name="columns"]');
      input.value = '2';
    });
    await app.click('dialog.page-setup-dialog button[type="submit"]');
    await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
    await app.click('#ribbonTabInsert');
    await app.click('#insertPageNumberButton');
    await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
    await app.run(() => { document.querySelector('dialog.page-setup-dialog select[name="format"]').value = 'upper-roman'; });
    await app.click('dialog.page-setup-dialog button[type="submit"]');
    const result = await app.run(() => ({
      columns: document.querySelectorAll('#pageStack .doc-page:first-child .page-content > [data-doc-generated="unequal-column"]').length,
      numbers: window.__orlixLayout.pages().slice(0, 3).map((page) => page.querySelector('.page-number-field').textContent),
      overflow: window.__orlixLayout.measure().overflow,
      labels: window.__layoutLabels,
    }));
    assert.equal(result.columns, 2);
    assert.deepEqual(result.numbers, ['I', 'II', 'III']);
    assert.deepEqual(result.overflow, []);
    assert.deepEqual(result.labels, ['Section settings changed', 'Header and footer changed']);
  });

  it('shows and takes the Page Setup lengths in the measurement unit of the settings', async () => {
    await prepare('<p data-doc-block-id="a">One paragraph.</p>');
    const shown = async () => {
      await app.click('#ribbonTabLayout');
      await app.click('#layoutPageSetupButton');
      await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
      return app.run(() => {
        const top = document.querySelector('dialog.page-setup-dialog input[name="top"]');
        return { top: top.value, step: top.step, unit: top.parentElement.querySelector('.page-setup-unit').textContent };
      });
    };
    const cases = [
      ['inch', { top: '1', step: '0.01', unit: 'in' }, '0.5', 12.7],
      ['px', { top: '48', step: '1', unit: 'px' }, '96', 25.4],
      ['mm', { top: '25.4', step: '0.1', unit: 'mm' }, '20', 20],
    ];
    try {
      for (const [unit, expected, typed, mm] of cases) {
        await app.run((value) => window.OrlixSuite.settings.set('ui.measurementUnit', value), unit);
        assert.deepEqual(await shown(), expected, unit);
        await app.run((value) => { document.querySelector('dialog.page-setup-dialog input[name="top"]').value = value; }, typed);
        await app.click('dialog.page-setup-dialog button[type="submit"]');
        await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
        assert.equal(await app.run(() => window.OrlixDocumentProfile.getModel().sections[0].page.margins.top), mm, unit);
      }
    } finally {
      await app.run(() => window.OrlixSuite.settings.delete('ui.measurementUnit'));
    }
  });

  it('shows the Page Setup and page number dialogs and the history label in Croatian', async () => {
    await prepare('<p data-doc-block-id="a">Jedan odlomak.</p>');
    await inLocale(app, 'hr', async (catalog) => {
      assert.equal(await app.run(() => document.getElementById('ribbonTabLayout').textContent), catalog.ribbonTabLayout);
      await app.click('#ribbonTabLayout');
      await app.click('#layoutPageSetupButton');
      await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
      const setup = await catalogCheck(app, 'dialog.page-setup-dialog');
      assert.deepEqual([setup.foreign, setup.rawKeys], [[], []], setup.texts.join(' | '));
      for (const key of ['pageSetupTitle', 'pageMarginTop', 'pageOrientation', 'menuOrientationLandscape', 'pageColumnSpacing',
        'sectionStart', 'sectionStartContinuous', 'dialogCancel', 'dialogApply']) {
        assert.ok(setup.texts.includes(catalog[key]), `${key}: ${catalog[key]}`);
      }
      await app.run(() => { document.querySelector('dialog.page-setup-dialog input[name="columns"]').value = '2'; });
      await app.click('dialog.page-setup-dialog button[type="submit"]');
      await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
      assert.deepEqual(await app.run(() => window.__layoutLabels), [catalog.historySectionSettingsChanged]);

      await app.click('#ribbonTabInsert');
      await app.click('#insertPageNumberButton');
      await app.waitFor(() => document.querySelector('dialog.page-setup-dialog[open]'));
      // The number formats are written as numbers ("1, 2, 3", "I, II, III").
      const numbering = await catalogCheck(app, 'dialog.page-setup-dialog', 'select[name="format"]');
      assert.deepEqual([numbering.foreign, numbering.rawKeys], [[], []], numbering.texts.join(' | '));
      for (const key of ['pageNumberTitle', 'pageNumberShowOnFirstPage', 'pageNumberBottomCenter', 'pageNumberRestart']) {
        assert.ok(numbering.texts.includes(catalog[key]), `${key}: ${catalog[key]}`);
      }
      await app.keys(Key.Escape);
      await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
    });
  });
});
