// The command layer in the real app: every shortcut of the keymap, pressed
// with real keys in its place, reaches its command; the ribbon keeps one
// height across tabs and one row of groups at 1024 px; its menus close on
// Escape, on a press outside and when another opens, and mark the current
// choice; tooltips name the command and its shortcut; Help ▸ About opens
// the About box. Run for real: Ctrl+Enter puts the text after the caret on
// a new page, Home ▸ Go To (submitted with Ctrl+Enter, which inserts nothing
// there) and Home ▸ Select All.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';

const TWO_PARAGRAPHS = '<p data-doc-block-id="a">alpha beta</p><p data-doc-block-id="b">gamma delta</p>';

async function startWithTwoParagraphs() {
  const app = await startApp();
  await installPageHelpers(app);
  await app.run((html) => window.__edit.load(html), TWO_PARAGRAPHS);
  return app;
}

describe('the keymap in the real engine', () => {
  let app;
  before(async () => { app = await startWithTwoParagraphs(); });
  after(async () => { if (app) await app.close(); });

  // The commands' work is stood in for while keys are pressed, so Ctrl+O and
  // Ctrl+N open no dialog; the keymap's routing is what is looked at here.
  const record = () => {
    const commands = window.OrlixDocumentProfile.commands();
    window.__ran = [];
    window.__realRun = window.__realRun || commands.run;
    commands.run = (id, args) => { window.__ran.push(args === undefined ? id : `${id}:${args}`); return Promise.resolve({ ran: true }); };
    return true;
  };
  const restore = () => {
    window.OrlixDocumentProfile.commands().run = window.__realRun;
    return true;
  };

  it('each shortcut reaches its command where its condition holds', async () => {
    const CASES = [
      [[Key.Control, 'b'], 'format.bold'],
      [[Key.Control, 'i'], 'format.italic'],
      [[Key.Control, 'u'], 'format.underline'],
      [[Key.Control, Key.Alt, '1'], 'style.apply:heading1'],
      [[Key.Control, Key.Alt, '2'], 'style.apply:heading2'],
      [[Key.Control, Key.Alt, '3'], 'style.apply:heading3'],
      [[Key.Control, Key.Enter], 'insert.pageBreak'],
      [[Key.Control, 'a'], 'edit.selectAll'],
      [[Key.Control, Key.Home], 'edit.documentStart'],
      [[Key.Control, Key.End], 'edit.documentEnd'],
      [[Key.Control, 'g'], 'edit.goToPage'],
      [[Key.Control, 'z'], 'history.undo'],
      [[Key.Control, Key.Shift, 'z'], 'history.redo'],
      [[Key.Control, 'y'], 'history.redo'],
      [[Key.Control, 's'], 'file.save'],
      [[Key.Control, Key.Shift, 's'], 'file.saveAs'],
      [[Key.Control, 'o'], 'file.open'],
      [[Key.Control, 'n'], 'file.new'],
      [[Key.F11], 'view.fullScreen'],
    ];
    await app.run(record);
    try {
      const missed = [];
      for (const [keys, expected] of CASES) {
        await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
        await app.run(() => { window.__ran = []; return true; });
        await app.keys(...keys);
        const ran = await app.run(() => window.__ran);
        if (ran.length !== 1 || ran[0] !== expected) missed.push(`${expected}: ${JSON.stringify(ran)}`);
      }
      assert.deepEqual(missed, []);
    } finally {
      await app.run(restore);
    }
  });

  it('keys typed into a ribbon field stay in the field; Escape runs only with something open', async () => {
    await app.run(record);
    try {
      await app.click('#fontSizeInput');
      await app.keys(Key.Control, 'z');
      await app.keys(Key.Control, 'b');
      await app.keys(Key.Control, 'a');
      await app.keys(Key.Escape);
      assert.deepEqual(await app.run(() => window.__ran), [], 'nothing reached the document');
      await app.keys(Key.Control, 's');
      assert.deepEqual(await app.run(() => window.__ran), ['file.save']);
    } finally {
      await app.run(restore);
    }
  });
});

describe('Ctrl+Enter and the Home Editing group, run for real', () => {
  let app;
  before(async () => { app = await startWithTwoParagraphs(); });
  after(async () => { if (app) await app.close(); });

  // The text of each page, and where the caret is (page number, text before it in its block).
  const pages = () => {
    const list = Array.from(document.querySelectorAll('#pageStack > section.doc-page'));
    const selection = getSelection();
    const node = selection.rangeCount ? selection.getRangeAt(0).startContainer : null;
    const page = node ? (node.nodeType === 1 ? node : node.parentNode).closest('section.doc-page') : null;
    return {
      texts: list.map((item) => item.querySelector(':scope > .page-content').textContent.replace(/\u200b/g, '')),
      caretPage: list.indexOf(page) + 1,
    };
  };

  it('Ctrl+Enter in a paragraph moves the text after the caret to a new page, as one undo step', async () => {
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 6);
    await app.keys(Key.Control, Key.Enter);
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page').length === 2);
    const after = await app.run(pages);
    assert.deepEqual(after.texts, ['alpha ', 'betagamma delta']);
    assert.equal(after.caretPage, 2, 'the caret is at the start of the new page');
    const saved = await app.run(() => window.__edit.saved());
    assert.equal((saved.match(/<hr[^>]*class="[^"]*page-break/g) || []).length, 1, 'one page break in the saved document');
    assert.deepEqual((await app.run(() => window.__edit.history())).at(-1), ['Page break inserted', true]);
    await app.keys(Key.Control, 'z');
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page').length === 1);
    assert.deepEqual((await app.run(pages)).texts, ['alpha betagamma delta']);
    await app.keys(Key.Control, 'y');
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page').length === 2);
  });

  // The scrolling box of the pages, its scroll position, and the position
  // that brings page 2's top to the top of the box (as far as it can scroll).
  const scroll = () => {
    const page = document.querySelectorAll('#pageStack > section.doc-page')[1];
    let area = page.parentElement;
    while (area && !(area.scrollHeight > area.clientHeight && /auto|scroll/.test(getComputedStyle(area).overflowY))) area = area.parentElement;
    const wanted = area.scrollTop + page.getBoundingClientRect().top - area.getBoundingClientRect().top;
    return { top: area.scrollTop, wanted: Math.min(Math.round(wanted), area.scrollHeight - area.clientHeight) };
  };

  it('Home ▸ Go To opens the page prompt, and Ctrl+Enter there submits it without a page break', async () => {
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.run(() => {
      const page = document.querySelector('#pageStack > section.doc-page');
      for (let area = page.parentElement; area; area = area.parentElement) area.scrollTop = 0;
      return true;
    });
    const before = await app.run(scroll);
    assert.ok(before.top === 0 && before.wanted > 0, `page 2 is below the top at first (${JSON.stringify(before)})`);
    await app.click('#ribbonTabHome');
    await app.click('#homeGoToButton');
    await app.waitFor(() => Boolean(document.querySelector('dialog[open] input')));
    await app.run(() => { document.querySelector('dialog[open] input').select(); return true; });
    await app.keys('2');
    await app.keys(Key.Control, Key.Enter);
    await app.waitFor(() => !document.querySelector('dialog[open]'));
    const after = await app.run(pages);
    assert.equal(after.texts.length, 2, 'no page break was inserted');
    const moved = await app.run(scroll);
    assert.ok(Math.abs(moved.top - before.wanted) <= 2, `the view went to page 2 (${JSON.stringify(moved)})`);
  });

  it('Home ▸ Select All selects the whole document', async () => {
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.click('#homeSelectAllButton');
    const held = await app.run(() => {
      const range = window.OrlixDocumentProfile.selection().currentRange();
      const list = Array.from(document.querySelectorAll('#pageStack > section.doc-page'));
      const pageOf = (node) => list.indexOf((node.nodeType === 1 ? node : node.parentNode).closest('section.doc-page')) + 1;
      return { from: pageOf(range.startContainer), to: pageOf(range.endContainer), text: range.toString().replace(/\u200b/g, '') };
    });
    assert.deepEqual([held.from, held.to], [1, 2]);
    assert.match(held.text, /^alpha /);
    assert.match(held.text, /gamma delta$/);
  });
});

describe('the ribbon in the real engine', () => {
  let app;
  before(async () => { app = await startWithTwoParagraphs(); });
  after(async () => { if (app) await app.close(); });

  const panelBox = () => {
    const panel = document.querySelector('.ribbon-panel:not([hidden])');
    const groups = Array.from(panel.querySelectorAll(':scope > .ribbon-group'));
    const tops = new Set(groups.map((group) => Math.round(group.getBoundingClientRect().top)));
    return {
      ribbon: Math.round(document.querySelector('header.ribbon').getBoundingClientRect().height),
      workspace: Math.round(document.getElementById('documentWorkspace').getBoundingClientRect().top),
      rows: tops.size,
      captions: groups.map((group) => group.querySelector('.ribbon-group-label').textContent),
    };
  };

  it('keeps one height on every tab and one row of captioned groups at 1440 and at 1024 px', async () => {
    for (const [width, height] of [[1440, 900], [1024, 700]]) {
      await app.resize(width, height);
      const seen = [];
      for (const tab of ['File', 'Home', 'Insert', 'Layout', 'Review']) {
        await app.click(`#ribbonTab${tab}`);
        seen.push({ tab, ...(await app.run(panelBox)) });
      }
      const heights = new Set(seen.map((entry) => `${entry.ribbon}/${entry.workspace}`));
      assert.equal(heights.size, 1, `one height at ${width}px: ${JSON.stringify(seen)}`);
      for (const entry of seen) {
        assert.equal(entry.rows, 1, `${entry.tab} keeps its groups in one row at ${width}px`);
        assert.ok(entry.captions.every((caption) => caption.length > 0), `${entry.tab} captions every group`);
      }
      assert.deepEqual(seen.find((entry) => entry.tab === 'Home').captions, ['History', 'Clipboard', 'Font', 'Paragraph', 'List', 'Styles', 'Editing']);
    }
  });

  it('names the command and its shortcut in tooltips, and style tiles their full names', async () => {
    const titles = await app.run(() => ({
      bold: document.getElementById('homeBoldButton').title,
      undo: document.getElementById('homeHistoryUndoButton').title,
      save: document.getElementById('fileSaveButton').title,
      properties: document.getElementById('fileDocumentPropertiesButton').title,
      heading: document.getElementById('homeStyle-heading1').title,
    }));
    assert.deepEqual(titles, {
      bold: 'Bold (Ctrl+B)',
      undo: 'Undo (Ctrl+Z)',
      save: 'Save (Ctrl+S)',
      properties: 'Properties',
      heading: 'Heading 1 (Inter 20)',
    });
  });

  it('closes a menu on Escape, on a press outside and when another opens; marks the current choice', async () => {
    const open = () => Array.from(document.querySelectorAll('.ribbon-menu-list:not([hidden]), .recent-menu:not([hidden])')).map((list) => list.id);
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.click('#ribbonTabLayout');
    await app.click('#layoutBreaksButton');
    assert.deepEqual(await app.run(open), ['layoutBreaksButtonMenu']);
    await app.click('#layoutColumnsButton');
    assert.deepEqual(await app.run(open), ['layoutColumnsButtonMenu'], 'opening Columns closes Breaks');
    const columns = await app.run(() => Array.from(document.querySelectorAll('#layoutColumnsButtonMenu [role="menuitemradio"]'))
      .map((item) => [item.querySelector('.ribbon-menu-label').textContent, item.getAttribute('aria-checked')]));
    assert.deepEqual(columns, [['One column', 'true'], ['Two columns', 'false'], ['Three columns', 'false']]);
    await app.keys(Key.Escape);
    assert.deepEqual(await app.run(open), [], 'Escape closes it');
    await app.click('#layoutMarginsButton');
    const margins = await app.run(() => Array.from(document.querySelectorAll('#layoutMarginsButtonMenu button'))
      .map((item) => [item.textContent, item.getAttribute('aria-checked')]));
    assert.deepEqual(margins, [['Normal25.4 mm', 'true'], ['Narrow12.7 mm', 'false'], ['Wide25.4 mm × 50.8 mm', 'false'], ['Custom margins…', 'false']]);
    await app.click('#pageStack .page-content');
    assert.deepEqual(await app.run(open), [], 'a press in the page closes it');
    await app.click('#ribbonTabFile');
    await app.click('#fileRecentButton');
    await app.waitFor(() => !document.getElementById('fileRecentButtonMenu').hidden);
    await app.keys(Key.Escape);
    assert.deepEqual(await app.run(open), [], 'Escape closes the recent files list too');
  });

  it('opens the About box from File ▸ Help', async () => {
    await app.click('#ribbonTabFile');
    await app.click('#fileAboutButton');
    const title = await app.waitFor(() => {
      const dialog = document.querySelector('dialog.orlix-about-layer[open]');
      return dialog ? dialog.querySelector('.orlix-about-title').textContent : null;
    });
    assert.match(title, /Orlix Write/);
    await app.keys(Key.Escape);
    assert.equal(await app.run(() => document.querySelector('dialog.orlix-about-layer')), null);
  });
});
