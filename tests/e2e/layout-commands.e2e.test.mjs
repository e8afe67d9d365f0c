// The Layout tab's section commands in the real app: columns for a selection
// (a section of its own between two continuous breaks, the selection cut at
// its ends) and the two refusals; a chapter break; Size ▸ Custom in the
// measurement unit of the settings with its range message; page colour; the
// page borders dialog; the section name with "Section updated."; a new start
// type in a long document whose section starts on a sleeping page; a layout
// command right after typing, with the typing an undo step of its own; and a
// document whose layout fails while it is opened.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';
import { installPageHelpers } from './editing-helpers.mjs';

const para = (id, text) => `<p data-doc-block-id="${id}">${text}</p>`;
const marker = (id, type) => `<hr class="section-break" contenteditable="false" data-mark-label="Section break" data-section-id="${id}" data-section-break-type="${type}" data-doc-block-id="m-${id}">`;
const words = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix}${i}`).join(' ');

const PAGE_SETUP = 'dialog.page-setup-dialog[open]';
const menuItem = (label) => [...document.querySelectorAll('.ribbon-panel [role^="menuitem"]')]
  .find((item) => item.querySelector('.ribbon-menu-label').textContent === label) || null;

// Runs in the page: loads `html` as the document with `sections`, clears the toasts.
function loadDocument(html, sections) {
  const setup = window.OrlixDocumentPageSetup;
  const list = sections.map((section, index) => setup.cloneSection(section, section.id || `section-${index + 1}`));
  window.__edit.load(html, { sections: list, page: list[0].page, header: list[0].header, footer: list[0].footer, pageNumber: list[0].pageNumber });
  for (const toast of document.querySelectorAll('#toastRegion .orlix-toast')) toast.remove();
  return document.querySelectorAll('#pageStack > section.doc-page').length;
}

// Runs in the page: what the model and the pages hold now.
function snapshot() {
  const model = window.OrlixDocumentProfile.getModel();
  return {
    saved: window.__edit.saved(),
    sections: model.sections.map((section) => ({
      id: section.id, name: section.name, startType: section.startType, columns: section.page.columns,
      header: section.header.linkToPrevious, footer: section.footer.linkToPrevious, restartAt: section.pageNumber.restartAt,
    })),
    pages: [...document.querySelectorAll('#pageStack > section.doc-page')].map((page) => page.dataset.sectionId),
    history: window.__edit.history().map(([label]) => label),
    toasts: window.__edit.toasts(),
  };
}

// Selects `from` units into block `a` to `to` units into block `b`.
const select = (app, a, from, b, to) => app.run((...points) => window.OrlixDocumentProfile.selection().restoreLogicalSelection({
  anchor: { blockId: points[0], offset: points[1] }, focus: { blockId: points[2], offset: points[3] }, collapsed: false,
}), a, from, b, to);

async function chooseFromMenu(app, button, label) {
  await app.click('#ribbonTabLayout');
  await app.click(button);
  await app.click(await app.run(menuItem, label));
}

describe('Layout tab section commands', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('gives a selection columns of its own between two continuous section breaks, or says why not', async () => {
    const body = para('a', `Alpha ${words('a', 30)}`) + para('b', words('b', 60)) + para('c', `Gamma ${words('c', 30)}`)
      + marker('s2', 'next-page') + para('d', words('d', 20));
    const sections = [{ id: 's1', name: 'Section 1' }, { id: 's2', name: 'Section 2', startType: 'next-page' }];
    const cases = [
      {
        name: 'mid-paragraph to mid-paragraph', select: ['a', 6, 'c', 5],
        saved: new RegExp('^<p data-doc-block-id="a">Alpha </p>'
          + '<hr class="section-break" contenteditable="false" data-mark-label="Section break" data-section-id="(section-[^"]+)" data-section-break-type="continuous" data-doc-block-id="[^"]+">'
          + `<p data-doc-block-id="block-[^"]+">${words('a', 30)}</p><p data-doc-block-id="b">${words('b', 60)}</p><p data-doc-block-id="c">Gamma</p>`
          + '<hr class="section-break" contenteditable="false" data-mark-label="Section break" data-section-id="(section-[^"]+)" data-section-break-type="continuous" data-doc-block-id="[^"]+">'
          + `<p data-doc-block-id="block-[^"]+"> ${words('c', 30)}</p>`
          + `${marker('s2', 'next-page')}<p data-doc-block-id="d">${words('d', 20)}</p>$`),
        columns: [1, 2, 1, 1], toast: 'Columns updated.', label: 'Columns changed',
      },
      {
        name: 'inside one paragraph', select: ['b', 3, 'b', 18],
        saved: new RegExp(`<p data-doc-block-id="b">b0 </p><hr [^>]+><p data-doc-block-id="block-[^"]+">b1 b2 b3 b4 b5 </p><hr [^>]+><p data-doc-block-id="block-[^"]+">b6 `),
        columns: [1, 2, 1, 1], toast: 'Columns updated.', label: 'Columns changed',
      },
      { name: 'across a section break', select: ['c', 2, 'd', 4], columns: [1, 1], toast: 'Select text within one section before applying columns.' },
    ];
    for (const entry of cases) {
      await app.run(loadDocument, body, sections);
      await select(app, ...entry.select);
      await chooseFromMenu(app, '#layoutColumnsButton', 'Two columns');
      const after = await app.run(snapshot);
      assert.deepEqual(after.sections.map((section) => section.columns), entry.columns, entry.name);
      assert.deepEqual(after.toasts, [entry.toast], entry.name);
      if (!entry.saved) {
        assert.equal(after.saved, body, `${entry.name}: nothing changes`);
        continue;
      }
      assert.match(after.saved, entry.saved, entry.name);
      assert.equal(after.history.at(-1), entry.label, entry.name);
      const [, columned, restoring] = after.sections;
      assert.deepEqual([columned.name, columned.startType, columned.header, columned.footer, columned.restartAt],
        ['Section 2', 'continuous', true, true, null], entry.name);
      assert.deepEqual([restoring.name, restoring.startType], ['Section 3', 'continuous'], entry.name);
      // The selected text is laid out in two columns.
      const laid = await app.run((id) => {
        const first = document.querySelector(`#pageStack [data-doc-block-id="${id}"]`);
        const column = first.closest('[data-doc-generated="unequal-column"], [data-doc-generated="section-fragment-column"]');
        const node = getSelection().anchorNode;
        const at = node && (node.nodeType === 1 ? node : node.parentElement);
        return {
          columns: column ? column.parentElement.querySelectorAll(`:scope > [data-doc-generated="${column.getAttribute('data-doc-generated')}"]`).length : 0,
          caret: Boolean(at && at.closest('[data-doc-block-id]') === first),
        };
      }, after.saved.match(/data-section-break-type="continuous" data-doc-block-id="[^"]+"><p data-doc-block-id="([^"]+)"/)[1]);
      assert.equal(laid.columns, 2, `${entry.name}: ${JSON.stringify(laid)}`);
      assert.equal(laid.caret, true, `${entry.name}: the caret is at the first selected block`);
      assert.deepEqual(await app.run(() => window.__orlixLayout.measure().overflow), [], entry.name);
    }

    // With the caret alone the command sets the columns of the whole section.
    await app.run(loadDocument, body, sections);
    await app.run(() => window.__edit.caretAt('b', 2));
    await chooseFromMenu(app, '#layoutColumnsButton', 'Two columns');
    const whole = await app.run(snapshot);
    assert.deepEqual(whole.sections.map((section) => section.columns), [2, 1]);
    assert.equal(whole.saved, body);
    // Asked for a selection without one, it says so.
    await app.run(() => window.OrlixDocumentProfile.editor().area('pageSetup').applyColumnsToSelection(3));
    assert.deepEqual((await app.run(snapshot)).toasts, ['Select text first.']);
  });

  it('inserts a chapter break at the caret from Layout ▸ Breaks', async () => {
    await app.run(loadDocument, para('a', 'first half second half') + para('b', 'next'), [{ id: 's1' }]);
    await app.run(() => window.__edit.caretAt('a', 11));
    await chooseFromMenu(app, '#layoutBreaksButton', 'Chapter break');
    const after = await app.run(snapshot);
    assert.match(after.saved, /^<p data-doc-block-id="a">first half <\/p><hr class="page-break chapter-break" contenteditable="false" data-mark-label="Chapter break" data-doc-block-id="[^"]+" data-break-type="chapter"><p data-doc-block-id="block-[^"]+">second half<\/p><p data-doc-block-id="b">next<\/p>$/);
    assert.equal(after.pages.length, 2, 'the chapter starts a new page');
    assert.equal(after.history.at(-1), 'Chapter break inserted');
  });

  it('Size ▸ Custom opens Page Setup on a custom paper in the measurement unit of the settings and refuses sizes out of range', async () => {
    const cases = [
      // [unit, width typed, height typed, message or null, the page in mm]
      ['mm', '20', '150', 'Enter a width and height from 25 to 1200 mm.', null],
      // Custom paper is physical: a wide sheet keeps the orientation chosen.
      ['mm', '300', '150', null, { widthMm: 300, heightMm: 150, orientation: 'portrait' }],
      ['inch', '8.5', '11', null, { widthMm: 215.9, heightMm: 279.4, orientation: 'portrait' }],
    ];
    try {
      for (const [unit, width, height, message, page] of cases) {
        await app.run(loadDocument, para('a', 'Paper.'), [{ id: 's1' }]);
        await app.run((value) => window.OrlixSuite.settings.set('ui.measurementUnit', value), unit);
        await app.run(() => window.__edit.caretAt('a', 0));
        await chooseFromMenu(app, '#layoutSizeButton', 'Custom…');
        await app.waitFor((css) => document.querySelector(css), 10000, PAGE_SETUP);
        await app.run((w, h) => {
          document.querySelector('dialog.page-setup-dialog input[name="widthMm"]').value = w;
          document.querySelector('dialog.page-setup-dialog input[name="heightMm"]').value = h;
        }, width, height);
        await app.click('dialog.page-setup-dialog button[type="submit"]');
        if (message) {
          const shown = await app.waitFor((text) => (document.querySelector('dialog.page-setup-dialog[open]')
            && document.querySelector('dialog.page-setup-dialog').textContent.includes(text)), 5000, message);
          assert.ok(shown, message);
          await app.keys(Key.Escape);
          await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
          assert.equal(await app.run(() => window.OrlixDocumentProfile.getModel().sections[0].page.size), 'A4');
          continue;
        }
        await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
        const result = await app.run(() => {
          const { size, widthMm, heightMm, orientation } = window.OrlixDocumentProfile.getModel().sections[0].page;
          const rect = window.OrlixDocumentZoom.rectOf(document.querySelector('#pageStack > section.doc-page'));
          return { size, widthMm, heightMm, orientation, width: Math.round(rect.width) };
        });
        assert.deepEqual(result, { size: 'Custom', ...page, width: Math.round((page.widthMm * 96) / 25.4) }, unit);
      }
    } finally {
      await app.run(() => window.OrlixSuite.settings.delete('ui.measurementUnit'));
    }
  });

  it('colours the paper and draws the border chosen in the page borders dialog', async () => {
    await app.run(loadDocument, para('a', words('w', 900)), [{ id: 's1' }]);
    await app.run(() => window.__edit.caretAt('a', 0));
    await chooseFromMenu(app, '#layoutPageColorButton', 'Pale blue');
    const colored = await app.run(() => ({
      color: window.OrlixDocumentProfile.getModel().sections[0].page.color,
      paper: [...document.querySelectorAll('#pageStack > section.doc-page')].map((page) => getComputedStyle(page).backgroundColor),
      label: window.__edit.history().at(-1)[0],
    }));
    assert.equal(colored.color, '#e8f1fb');
    assert.ok(colored.paper.length >= 2 && colored.paper.every((value) => value === 'rgb(232, 241, 251)'), colored.paper.join());
    assert.equal(colored.label, 'Section settings changed');

    await app.click('#layoutPageBordersButton');
    await app.waitFor((css) => document.querySelector(css), 10000, PAGE_SETUP);
    await app.click('dialog.page-setup-dialog input[name="enabled"]');
    await app.run(() => {
      const form = document.querySelector('dialog.page-setup-dialog');
      form.querySelector('input[name="width"]').value = '20';
      form.querySelector('select[name="style"]').value = 'dashed';
      form.querySelector('input[name="color"]').value = '#c00000';
    });
    await app.click('dialog.page-setup-dialog button[type="submit"]');
    await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'));
    const bordered = await app.run(() => ({
      border: window.OrlixDocumentProfile.getModel().sections[0].page.border,
      layers: [...document.querySelectorAll('#pageStack > section.doc-page')].map((page) => {
        const layer = page.querySelector('.page-border-layer');
        if (!layer) return null;
        const style = getComputedStyle(layer);
        return `${style.borderTopWidth} ${style.borderTopStyle} ${style.borderTopColor}`;
      }),
      label: window.__edit.history().at(-1)[0],
    }));
    assert.deepEqual([bordered.border.enabled, bordered.border.width, bordered.border.style, bordered.border.color], [true, 12, 'dashed', '#c00000']);
    assert.ok(bordered.layers.every((layer) => layer === '12px dashed rgb(192, 0, 0)'), bordered.layers.join());
    assert.equal(bordered.label, 'Page borders changed');
  });

  it('names the section and changes its start type in Section properties, also when its first page is asleep', async () => {
    const long = await app.run(() => window.__orlixLayout.generate({ seed: 5, paragraphs: 420, maxWords: 150 }));
    const body = para('intro', 'Introduction.') + marker('s2', 'next-page') + long;
    const pages = await app.run(loadDocument, body, [{ id: 's1', name: 'Section 1' }, { id: 's2', name: 'Section 2', startType: 'next-page' }]);
    assert.ok(pages >= 70, `${pages} pages`);
    // The caret on the last page, in view.
    await app.run(async () => {
      const last = [...document.querySelectorAll('#pageStack > section.doc-page')].at(-1);
      last.scrollIntoView({ block: 'center' });
      for (let i = 0; i < 6; i += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
      const block = [...last.querySelectorAll('.page-content p[data-doc-block-id]')].at(-1);
      window.__edit.caretAt(block.getAttribute('data-doc-block-id'), 0);
    });
    // The page where the second section starts falls asleep far from the caret.
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page')[1].getAttribute('data-virtualized-page') === '1', 30000);
    await app.click('#ribbonTabLayout');
    await app.click('#layoutPageSetupButton');
    await app.waitFor((css) => document.querySelector(css), 10000, PAGE_SETUP);
    assert.equal(await app.run(() => document.querySelector('dialog.page-setup-dialog input[name="name"]').value), 'Section 2');
    await app.run(() => {
      const form = document.querySelector('dialog.page-setup-dialog');
      form.querySelector('input[name="name"]').value = 'Results';
      form.querySelector('select[name="startType"]').value = 'odd-page';
    });
    await app.click('dialog.page-setup-dialog button[type="submit"]');
    await app.waitFor(() => !document.querySelector('dialog.page-setup-dialog'), 30000);
    const after = await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      const html = window.OrlixDocumentProfile.session().persistenceBarrier();
      const list = [...document.querySelectorAll('#pageStack > section.doc-page')];
      return {
        section: [model.sections[1].name, model.sections[1].startType],
        marker: html.match(/data-section-id="s2" data-section-break-type="([^"]+)"/)[1],
        // Page 2 is even: an odd-page start leaves it blank.
        firstOfSecond: list.findIndex((page) => page.dataset.sectionId === 's2'),
        toasts: window.__edit.toasts(),
      };
    });
    assert.deepEqual(after.section, ['Results', 'odd-page']);
    assert.equal(after.marker, 'odd-page');
    assert.equal(after.firstOfSecond, 2);
    assert.deepEqual(after.toasts, ['Section updated.']);
  });

  it('records typing as its own undo step before a layout command given right after it', async () => {
    await app.run(loadDocument, Array.from({ length: 40 }, (_, i) => para(`t${i}`, words(`t${i}w`, 120))).join(''), [{ id: 's1' }]);
    const typed = await app.run(async () => {
      window.__edit.caretAt('t0', 0);
      document.execCommand('insertText', false, 'Typed ');
      const pending = window.OrlixDocumentProfile.session().state().pendingCommit;
      await window.OrlixDocumentProfile.commands().run('layout.margins', 'narrow');
      return pending;
    });
    assert.ok(typed, 'the typing was still waiting for its undo step');
    assert.deepEqual((await app.run(snapshot)).history.slice(-3), ['Document edit', 'Document edit', 'Margins changed'],
      'the load, the typing, the margins');
    const undone = await app.run(async () => {
      await window.OrlixDocumentProfile.commands().run('history.undo');
      const model = window.OrlixDocumentProfile.getModel();
      return { top: model.sections[0].page.margins.top, typed: window.__edit.saved().startsWith('<p data-doc-block-id="t0">Typed ') };
    });
    assert.deepEqual(undone, { top: 25.4, typed: true }, 'one undo takes back the margins and keeps the typing');
  });

  it('shows a document whose layout fails while it is opened instead of the previous pages', async () => {
    await app.run(loadDocument, para('old', 'The previous document.'), [{ id: 's1' }]);
    const shown = await app.run(() => {
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      const original = runtime.setUpFlowTargets;
      runtime.setUpFlowTargets = () => { throw new Error('injected layout fault'); };
      try {
        window.__edit.load('<p data-doc-block-id="new">The opened document.</p>');
      } finally {
        runtime.setUpFlowTargets = original;
      }
      return {
        pages: [...document.querySelectorAll('#pageStack > section.doc-page .page-content')].map((box) => box.textContent),
        saved: window.__edit.saved(),
        toasts: window.__edit.toasts(),
      };
    });
    assert.deepEqual(shown.pages, ['The opened document.']);
    assert.equal(shown.saved, '<p data-doc-block-id="new">The opened document.</p>');
    assert.ok(shown.toasts.includes('The document could not be laid out on pages. Its content is shown on one page.'), shown.toasts.join(' | '));
  });
});
