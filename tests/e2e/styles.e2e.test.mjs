// Styles as a student meets them, in the real app: an edit of Normal reaches
// paragraphs that name no style (loaded and typed ones); character styles
// are applied from the Home tab's "Character styles" menu and taken off
// again, one undo step each; deleting a style leaves no trace of it on
// sleeping pages; an underline drawn by a paragraph or character style comes
// off one word with Ctrl+U; and undo gives back a paragraph of many line
// breaks exactly as it was.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLiveReflowHelpers } from './live-reflow-helpers.mjs';

// Runs in the page: helpers of this file on top of the live reflow ones.
function styleHelpers() {
  const profile = window.OrlixDocumentProfile;
  const t = window.__orlixLive;
  const saved = () => profile.session().persistenceBarrier();
  const history = () => profile.session().history.list().map((entry) => entry.label);
  // A document with extra styles in its model, loaded as opening does.
  function loadWith(html, styles = {}) {
    const session = profile.session();
    const data = JSON.parse(JSON.stringify(session.getModel()));
    data.html = html;
    data.styles = { ...data.styles, ...styles };
    session.loadModel(data);
    return t.pages().length;
  }
  async function select(a, from, b, to) {
    const ok = profile.selection().restoreLogicalSelection({
      anchor: { blockId: a, offset: from }, focus: { blockId: b, offset: to }, collapsed: false,
    });
    await t.frames(2);
    return ok;
  }
  const live = (id) => document.querySelector(`#pageStack .page-content [data-doc-block-id="${id}"]`);
  // How a block looks on the page.
  function look(id) {
    const style = getComputedStyle(live(id));
    return { color: style.color, weight: style.fontWeight, align: style.textAlign, after: style.marginBottom, family: style.fontFamily };
  }
  // The text of block `id` drawn with `line`, and all its text.
  function lines(id, line) {
    const block = live(id);
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    const drawn = (node) => {
      for (let element = node.parentElement; element && element !== block.parentElement; element = element.parentElement) {
        if (getComputedStyle(element).textDecorationLine.includes(line)) return true;
      }
      return false;
    };
    let text = '';
    let marked = '';
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const data = node.data.replace(/\u200b/g, '');
      text += data;
      if (drawn(node)) marked += data;
    }
    return { text, marked };
  }
  // The entry of a ribbon menu with this text (the menu is open).
  function menuEntryId(menu, text) {
    const entry = Array.from(document.querySelectorAll(`#${menu}Menu .ribbon-menu-item`)).find((item) => item.textContent.trim() === text);
    return entry ? entry.id : null;
  }
  window.__styles = { saved, history, loadWith, select, look, lines, menuEntryId, live };
  return true;
}

describe('styles that reach every paragraph', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(styleHelpers);
  });
  after(async () => { if (app) await app.close(); });

  it('an edit of Normal reaches paragraphs without a style, loaded or typed', async () => {
    await app.run(() => window.__styles.loadWith('<p data-doc-block-id="a">plain paragraph</p><h1 data-doc-block-id="h" data-doc-style="heading1">Heading</h1>'));
    await app.run(() => window.__orlixLive.placeCaret('[data-doc-block-id="a"]', 'end'));
    await app.keys(Key.Enter);
    await app.type('#pageStack .page-content', 'typed');
    await app.waitFor(() => Array.from(document.querySelectorAll('#pageStack .page-content > p')).some((p) => p.textContent === 'typed'), 20000);
    const result = await app.run(async () => {
      const profile = window.OrlixDocumentProfile;
      const s = window.__styles;
      // The paragraphs by their text: Enter may hand the new one an id later.
      const byText = (text) => Array.from(document.querySelectorAll('#pageStack .page-content > p')).find((p) => p.textContent === text);
      const look = (element) => {
        const style = getComputedStyle(element);
        return { color: style.color, weight: style.fontWeight, align: style.textAlign, after: style.marginBottom };
      };
      const before = look(byText('typed'));
      const runtime = profile.layout().styles;
      const outcome = runtime.applyStyleEdit('normal', { color: '#c00000', fontWeight: '700', alignment: 'center', spaceAfter: 30 });
      profile.editor().area('commits').commitModelChange(outcome.label);
      return {
        before,
        loaded: look(byText('plain paragraph')),
        typed: look(byText('typed')),
        two: byText('typed') !== byText('plain paragraph'),
        heading: s.look('h'),
        saved: s.saved(),
      };
    });
    assert.ok(result.two, 'Enter started a paragraph of its own');
    const normal = { color: 'rgb(192, 0, 0)', weight: '700', align: 'center', after: '40px' };
    for (const which of ['loaded', 'typed']) {
      const shown = result[which];
      assert.deepEqual({ color: shown.color, weight: shown.weight, align: shown.align, after: shown.after }, normal, `the ${which} paragraph follows Normal`);
    }
    assert.notEqual(result.before.color, normal.color);
    assert.equal(result.heading.color, 'rgb(23, 32, 51)', 'a heading keeps its own colour');
    assert.equal(result.heading.align, 'center', 'a heading takes what it inherits from Normal');
    assert.ok(!/color|text-align/.test(result.saved), 'Normal\'s values are not written into the saved blocks');
  });

  it('applies character styles from the Character styles menu and takes them off, one undo step each', async () => {
    await app.run(() => window.__styles.loadWith('<p data-doc-block-id="p">one two three</p>',
      { marker: { type: 'character', displayName: 'Marker', basedOn: 'emphasis', color: '#00843d', _explicit: ['color'] } }));
    const choose = async (text) => {
      await app.click('#homeCharacterStylesButton');
      const id = await app.waitFor((label) => window.__styles.menuEntryId('homeCharacterStylesButton', label), 5000, text);
      await app.click(`#${id}`);
      return app.run(() => window.OrlixDocumentProfile.session().history.list().length);
    };
    const menu = await app.run(async () => {
      document.getElementById('homeCharacterStylesButton').click();
      await window.__orlixLive.frames(2);
      const texts = Array.from(document.querySelectorAll('#homeCharacterStylesButtonMenu .ribbon-menu-item')).map((item) => item.textContent.trim());
      document.getElementById('homeCharacterStylesButton').click();
      return texts;
    });
    assert.deepEqual(menu, ['Emphasis', 'Strong', 'Subtle emphasis', 'Marker', 'Remove character style']);

    assert.ok(await app.run(() => window.__styles.select('p', 4, 'p', 13)));
    const steps = await app.run(() => window.OrlixDocumentProfile.session().history.list().length);
    assert.equal(await choose('Marker'), steps + 1, 'one undo step');
    const applied = await app.run(() => {
      const run = document.querySelector('#pageStack [data-doc-character-style="marker"]');
      const style = getComputedStyle(run);
      return { text: run.textContent, italic: style.fontStyle, color: style.color, label: window.__styles.history().at(-1), saved: window.__styles.saved() };
    });
    assert.deepEqual([applied.text, applied.italic, applied.color, applied.label], ['two three', 'italic', 'rgb(0, 132, 61)', 'Style applied']);
    assert.equal(applied.saved, '<p data-doc-block-id="p">one <span data-doc-character-style="marker">two three</span></p>');

    // Off one word: the rest of the run keeps its style.
    assert.ok(await app.run(() => window.__styles.select('p', 4, 'p', 7)));
    assert.equal(await choose('Remove character style'), steps + 2, 'one more undo step');
    const removed = await app.run(() => ({ saved: window.__styles.saved(), label: window.__styles.history().at(-1) }));
    assert.equal(removed.label, 'Character style removed');
    assert.equal(removed.saved, '<p data-doc-block-id="p">one two<span data-doc-character-style="marker"> three</span></p>');

    await app.keys(Key.Control, 'z');
    assert.equal(await app.run(() => window.__styles.saved()), applied.saved, 'undo puts the style back on the word');
    await app.keys(Key.Control, 'z');
    assert.equal(await app.run(() => window.__styles.saved()), '<p data-doc-block-id="p">one two three</p>', 'undo takes the applied style away');

    // Without selected text the menu says so and records nothing.
    await app.run(() => window.__orlixLive.placeCaret('[data-doc-block-id="p"]', 'end'));
    const count = await app.run(() => window.OrlixDocumentProfile.session().history.list().length);
    await choose('Strong');
    const after = await app.run(() => ({
      count: window.OrlixDocumentProfile.session().history.list().length,
      toast: Array.from(document.querySelectorAll('#toastRegion .orlix-toast')).map((toast) => toast.textContent),
    }));
    assert.equal(after.count, count);
    assert.ok(after.toast.includes('Select text first.'), JSON.stringify(after.toast));
  });

  it('takes a style\'s underline off one word with Ctrl+U', async () => {
    const styles = {
      lined: { type: 'paragraph', displayName: 'Lined', tag: 'p', basedOn: 'normal', textDecoration: 'underline', _explicit: ['textDecoration'] },
      both: { type: 'paragraph', displayName: 'Both', tag: 'p', basedOn: 'normal', textDecoration: 'underline line-through', _explicit: ['textDecoration'] },
      linedRun: { type: 'character', displayName: 'Lined run', basedOn: 'emphasis', textDecoration: 'underline', _explicit: ['textDecoration'] },
    };
    const CASES = [
      { name: 'a paragraph style', html: '<p data-doc-block-id="p" data-doc-style="lined">one two three</p>', underline: 'one  three', strike: '' },
      { name: 'a paragraph style drawing both lines keeps the strike', html: '<p data-doc-block-id="p" data-doc-style="both">one two three</p>',
        underline: 'one  three', strike: 'one two three' },
      { name: 'a character style', html: '<p data-doc-block-id="p">one <span data-doc-character-style="linedRun">two three</span></p>',
        underline: ' three', strike: '' },
    ];
    for (const c of CASES) {
      await app.run((html, extra) => window.__styles.loadWith(html, extra), c.html, styles);
      assert.ok(await app.run(() => window.__styles.select('p', 4, 'p', 7)), c.name);
      await app.keys(Key.Control, 'u');
      const shown = await app.run(async () => {
        await window.__orlixLive.frames(4);
        return [window.__styles.lines('p', 'underline').marked, window.__styles.lines('p', 'line-through').marked, window.__styles.lines('p', 'underline').text];
      });
      assert.deepEqual(shown, [c.underline, c.strike, 'one two three'], c.name);
      // The same after the saved document is loaded again.
      const again = await app.run((extra) => {
        window.__styles.loadWith(window.__styles.saved(), extra);
        return [window.__styles.lines('p', 'underline').marked, window.__styles.lines('p', 'line-through').marked];
      }, styles);
      assert.deepEqual(again, [c.underline, c.strike], `${c.name}, loaded again`);
      // Ctrl+U on the word again puts the underline back.
      assert.ok(await app.run(() => window.__styles.select('p', 4, 'p', 7)));
      await app.keys(Key.Control, 'u');
      const back = await app.run(async () => {
        await window.__orlixLive.frames(4);
        return window.__styles.lines('p', 'underline').marked;
      });
      assert.equal(back, c.name === 'a character style' ? 'two three' : 'one two three', `${c.name}: underlined again`);
    }
  });

  it('gives back a paragraph of many line breaks exactly on undo', async () => {
    const long = Array.from({ length: 12 }, (_, i) => `line ${i} ${'of a poem written by the student '.repeat(6)}`);
    const html = `<p data-doc-block-id="poem">${long.join('<br>')}</p>`;
    const before = await app.run(async (markup) => {
      window.__styles.loadWith('<p data-doc-block-id="poem">start</p>');
      const profile = window.OrlixDocumentProfile;
      // The paragraph arrives the way typing would leave it: changed in the
      // page, then recorded as one history step.
      const block = window.__styles.live('poem');
      const template = document.createElement('template');
      template.innerHTML = markup;
      block.replaceChildren(...template.content.firstChild.childNodes);
      block.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
      profile.session().flushPendingHistory();
      await window.__orlixLive.frames(4);
      return window.__styles.saved();
    }, html);
    assert.equal((before.match(/<br>/g) || []).length, 11);
    assert.equal((before.match(/<p /g) || []).length, 1);
    await app.run(() => window.__orlixLive.placeCaret('[data-doc-block-id="poem"]', 'end'));
    await app.keys('X');
    await app.run(async () => {
      window.OrlixDocumentProfile.session().flushPendingHistory();
      await window.__orlixLive.frames(2);
    });
    assert.notEqual(await app.run(() => window.__styles.saved()), before);
    await app.keys(Key.Control, 'z');
    const undone = await app.run(async () => {
      await window.__orlixLive.frames(4);
      return window.__styles.saved();
    });
    assert.equal(undone, before, 'the paragraph comes back whole');
  });
});

describe('deleting a style with sleeping pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(styleHelpers);
    await app.setScriptTimeout(180000);
  });
  after(async () => { if (app) await app.close(); });

  it('moves the blocks of every page, sleeping ones included, to Normal', async () => {
    const setup = await app.run(async () => {
      const t = window.__orlixLive;
      const { paragraphs } = t.fullPageOfLines('w');
      const count = paragraphs * 24;
      let html = '';
      for (let i = 0; i < count; i += 1) {
        const styled = i % 5 === 0;
        html += `<p data-doc-block-id="w-${i}"${styled ? ' data-doc-style="quoteStyle"' : ''}>w ${i} river <span${styled ? ' data-doc-character-style="noteRun"' : ''}>garden</span> with evidence</p>`;
      }
      window.__styles.loadWith(html, {
        quoteStyle: { type: 'paragraph', displayName: 'Quote', tag: 'p', basedOn: 'normal', color: '#1f4e9d', _explicit: ['color'] },
        noteRun: { type: 'character', displayName: 'Note', basedOn: 'emphasis', color: '#7030a0', _explicit: ['color'] },
      });
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      runtime.configureVirtualization({ threshold: 12 });
      runtime.refresh();
      t.pages()[0].scrollIntoView({ block: 'start' });
      await t.frames(6);
      return { pages: t.pages().length };
    });
    assert.ok(setup.pages >= 23, `the document has ${setup.pages} pages`);
    await app.waitFor(() => window.__orlixLive.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length > 8, 60000);
    const result = await app.run(async () => {
      const editor = window.OrlixDocumentProfile.editor();
      const dialog = editor.area('styleEditor');
      const steps = window.OrlixDocumentProfile.session().history.list().length;
      const deleted = [];
      for (const name of ['quoteStyle', 'noteRun']) {
        dialog.open(name);
        await window.__orlixLive.frames(2);
        dialog.command('delete');
        dialog.close();
        deleted.push(name);
      }
      await window.__orlixLive.frames(4);
      const saved = window.__styles.saved();
      return {
        deleted,
        styleLeft: (saved.match(/data-doc-style="quoteStyle"/g) || []).length,
        runLeft: (saved.match(/data-doc-character-style="noteRun"/g) || []).length,
        normal: (saved.match(/data-doc-style="normal"/g) || []).length,
        styles: Object.keys(window.OrlixDocumentProfile.getModel().styles).filter((name) => name === 'quoteStyle' || name === 'noteRun'),
        steps: window.OrlixDocumentProfile.session().history.list().length - steps,
        asleep: window.__orlixLive.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length,
      };
    });
    assert.deepEqual([result.styleLeft, result.runLeft, result.styles], [0, 0, []]);
    assert.ok(result.normal > 0);
    assert.equal(result.steps, 2, 'one undo step per deleted style');
  });
});
