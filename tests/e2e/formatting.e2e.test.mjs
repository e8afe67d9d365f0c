// Formatting commands on the editor's selection across pages, in the real
// app: Ctrl+A then Ctrl+B in a 50-page document whose far pages are asleep
// bolds every page in one undo step (the sleeping pages changed without
// being woken) and one Ctrl+Z takes it back; bold on a selection from page 3
// to page 5 changes exactly that text; text typed right after Ctrl+B is an
// undo step of its own; and the other formatting commands, from keys,
// buttons and menus, over the same kind of selection. In a one-paragraph
// document: underline and strikethrough each add or take away their own line
// only, on this editor's markup and on that of saved documents; the text and
// highlight colour buttons with their palettes.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLiveReflowHelpers } from './live-reflow-helpers.mjs';

// Runs in the page: helpers of this file on top of the live reflow ones.
function formattingHelpers() {
  const profile = window.OrlixDocumentProfile;
  const t = window.__orlixLive;
  const asleep = () => t.pages().filter((page) => page.getAttribute('data-virtualized-page') === '1').length;
  // The saved document (a full serialization: sleeping pages are read from
  // their saved markup).
  const saved = () => profile.session().persistenceBarrier();
  const history = () => profile.session().history.list().map((entry) => [entry.label, entry.current]);
  // The blocks of the saved document: id, tag, style and text.
  function blocks(html = saved()) {
    const template = document.createElement('template');
    template.innerHTML = html;
    return Array.from(template.content.children).map((element) => ({
      id: element.getAttribute('data-doc-block-id'),
      tag: element.localName,
      style: element.getAttribute('data-doc-style') || '',
      text: element.textContent,
      html: element.outerHTML,
    }));
  }
  // The text of the saved document inside elements matching `selector`,
  // block by block ({id: text}).
  function textInside(selector, html = saved()) {
    const template = document.createElement('template');
    template.innerHTML = html;
    const out = {};
    for (const block of template.content.children) {
      const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
      let text = '';
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.parentElement.closest(selector)) text += node.data;
      }
      if (text) out[block.getAttribute('data-doc-block-id')] = text;
    }
    return out;
  }
  // The blocks shown on a page (1-based), live or asleep.
  function blockIdsOfPage(number) {
    const page = t.pages()[number - 1];
    const html = page.getAttribute('data-virtualized-page') === '1'
      ? profile.layout().runtime.peekContentHtml(page) : t.box(page).innerHTML;
    const template = document.createElement('template');
    template.innerHTML = html;
    return Array.from(template.content.children).map((element) => element.getAttribute('data-doc-block-id')).filter(Boolean);
  }
  // Selects from `from` characters into block `a` to `to` characters into
  // block `b`, as the editor holds a selection across pages.
  async function select(a, from, b, to) {
    const ok = profile.selection().restoreLogicalSelection({
      anchor: { blockId: a, offset: from }, focus: { blockId: b, offset: to }, collapsed: false,
    });
    await t.frames(2);
    return ok;
  }
  async function showPage(number) {
    t.pages()[number - 1].scrollIntoView({ block: 'start' });
    await t.frames(6);
    return asleep();
  }
  window.__format = { asleep, saved, history, blocks, textInside, blockIdsOfPage, select, showPage };
  return true;
}


describe('formatting a 50-page document with sleeping pages', () => {
  let app;
  let original;
  let pageCount;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(formattingHelpers);
    pageCount = await app.run(async () => {
      const t = window.__orlixLive;
      const { paragraphs } = t.fullPageOfLines('w');
      t.load(t.lines(paragraphs * 50, 'w'));
      // Virtualization starts at 60 pages; this document is put to sleep
      // from 20 on, so its far pages sleep as those of a longer one do.
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      runtime.configureVirtualization({ threshold: 20 });
      runtime.refresh();
      return t.pages().length;
    });
    assert.ok(pageCount >= 50 && pageCount <= 51, `the document has ${pageCount} pages`);
    await app.run(() => window.__format.showPage(1));
    await app.waitFor(() => window.__format.asleep() > 30, 20000);
    original = await app.run(() => window.__format.saved());
  });
  after(async () => { if (app) await app.close(); });

  it('Ctrl+A, Ctrl+B bolds every page, sleeping ones included, in one undo step; Ctrl+Z takes it back', async () => {
    await app.run(() => window.__orlixLive.caretAtPageEnd(0));
    const before = await app.run(() => ({ asleep: window.__format.asleep(), history: window.__format.history().findIndex((entry) => entry[1]) }));
    assert.ok(before.asleep > 30, `${before.asleep} pages asleep before`);
    await app.keys(Key.Control, 'a');
    await app.keys(Key.Control, 'b');
    const after = await app.run(() => ({
      asleep: window.__format.asleep(),
      history: window.__format.history(),
      bold: window.__format.textInside('span[style*="font-weight: 700"]'),
      blocks: window.__format.blocks(),
    }));
    assert.ok(after.asleep > 30, `the sleeping pages were changed asleep (${after.asleep} still asleep)`);
    // The whole document stays selected once the pages are balanced.
    const held = await app.run(async () => {
      await window.__orlixLive.frames(6);
      const range = window.OrlixDocumentProfile.selection().currentRange();
      const pages = window.__orlixLive.pages();
      const pageOf = (node) => pages.indexOf((node.nodeType === 1 ? node : node.parentNode).closest('section.doc-page')) + 1;
      return { from: pageOf(range.startContainer), to: pageOf(range.endContainer), last: pages.length };
    });
    assert.deepEqual([held.from, held.to], [1, held.last]);
    assert.equal(after.history.findIndex((entry) => entry[1]), before.history + 1, 'one undo step');
    assert.deepEqual(after.history.at(-1), ['Formatting changed', true]);
    const originalBlocks = await app.run((html) => window.__format.blocks(html), original);
    assert.deepEqual(after.blocks.map((b) => b.text), originalBlocks.map((b) => b.text), 'the text is unchanged');
    const notBold = after.blocks.filter((b) => after.bold[b.id] !== b.text).map((b) => b.id);
    assert.deepEqual(notBold, [], 'every paragraph is bold throughout');
    // A far page shows the bold text when it wakes.
    const lastPage = await app.run(async () => {
      const t = window.__orlixLive;
      await window.__format.showPage(t.pages().length);
      const box = t.box(t.pages().at(-1));
      return { awake: t.pages().at(-1).getAttribute('data-virtualized-page') !== '1', weight: getComputedStyle(box.querySelector('p span')).fontWeight };
    });
    assert.deepEqual(lastPage, { awake: true, weight: '700' });

    await app.run(() => window.__orlixLive.caretAtPageEnd(-1));
    await app.keys(Key.Control, 'z');
    const undone = await app.run(() => ({ html: window.__format.saved(), history: window.__format.history() }));
    assert.ok(undone.html === original, 'one Ctrl+Z restores the document as it was');
    assert.deepEqual(undone.history.at(-1), ['Formatting changed', false]);
  });

  it('bold on a selection from page 3 to page 5 changes exactly that text', async () => {
    await app.run(() => window.__format.showPage(4));
    const ends = await app.run(() => ({ first: window.__format.blockIdsOfPage(3)[2], last: window.__format.blockIdsOfPage(5)[3] }));
    assert.ok(await app.run((a, b) => window.__format.select(a, 5, b, 9), ends.first, ends.last));
    await app.keys(Key.Control, 'b');
    const result = await app.run(() => ({ bold: window.__format.textInside('span[style*="font-weight: 700"]'), blocks: window.__format.blocks() }));
    const originalBlocks = await app.run((html) => window.__format.blocks(html), original);
    const from = originalBlocks.findIndex((b) => b.id === ends.first);
    const to = originalBlocks.findIndex((b) => b.id === ends.last);
    const expected = {};
    for (let i = from; i <= to; i += 1) {
      const text = originalBlocks[i].text;
      expected[originalBlocks[i].id] = i === from ? text.slice(5) : (i === to ? text.slice(0, 9) : text);
    }
    assert.deepEqual(result.bold, expected, 'the bold text is exactly the selected text');
    assert.deepEqual(result.blocks.map((b) => b.text), originalBlocks.map((b) => b.text), 'the text is unchanged');
    const elsewhere = (list) => list.filter((b, i) => i < from || i > to).map((b) => b.html);
    assert.deepEqual(elsewhere(result.blocks), elsewhere(originalBlocks), 'blocks outside the selection are untouched');
    await app.keys(Key.Control, 'z');
    assert.ok(await app.run(() => window.__format.saved()) === original);
  });

  it('keeps text typed right after Ctrl+B out of the formatting step', async () => {
    await app.run(() => window.__format.showPage(2));
    const id = await app.run(() => window.__format.blockIdsOfPage(2)[1]);
    assert.ok(await app.run((a) => window.__format.select(a, 0, a, 4), id));
    const step = await app.run(() => window.__format.history().findIndex((entry) => entry[1]));
    await app.keys(Key.Control, 'b');
    await app.keys(Key.ArrowRight);
    await app.keys('x');
    const result = await app.run(() => ({ html: window.__format.saved(), history: window.__format.history() }));
    assert.deepEqual(result.history.slice(step + 1).map((entry) => entry[0]), ['Formatting changed', 'Document edit']);
    await app.keys(Key.Control, 'z');
    const afterOne = await app.run(() => window.__format.blocks());
    const bold = afterOne.find((b) => b.id === id);
    assert.match(bold.html, /font-weight: 700/, 'the first undo takes back only the typing');
    assert.doesNotMatch(bold.text, /x/);
    await app.keys(Key.Control, 'z');
    assert.ok(await app.run(() => window.__format.saved()) === original);
  });

  // Each command over a selection from page 3 (6 characters into its third
  // paragraph) to page 5 (12 characters into its fourth): how it is given
  // (keys, a Home button, a Home menu item), its undo label, and what the
  // saved document must show for the selected text `selected` (block id ->
  // selected text) and the rest.
  const CASES = [
    { name: 'italic (Ctrl+I)', keys: [Key.Control, 'i'], label: 'Formatting changed', inside: 'span[style*="font-style: italic"]' },
    { name: 'underline (Ctrl+U)', keys: [Key.Control, 'u'], label: 'Formatting changed', inside: 'span[style*="text-decoration-line: underline"]' },
    { name: 'strikethrough (button)', button: 'homeStrikethroughButton', label: 'Formatting changed', inside: 'span[style*="line-through"]' },
    { name: 'superscript (button)', button: 'homeSuperscriptButton', label: 'Formatting changed', inside: '[data-orlix-script="super"]' },
    { name: 'grow font (button)', button: 'homeGrowFontButton', label: 'Formatting changed', inside: 'span[style*="font-size: 14pt"]' },
    { name: 'upper case (menu)', menu: ['homeChangeCaseButton', 'homeChangeCaseButton-1'], label: 'Formatting changed', upper: true },
    { name: 'Heading 1 (Ctrl+Alt+1)', keys: [Key.Control, Key.Alt, '1'], label: 'Style applied', style: 'heading1' },
    { name: 'clear formatting after bold (button)', prepare: [Key.Control, 'b'], button: 'homeClearFormattingButton', label: 'Formatting cleared', cleared: true },
  ];

  for (const c of CASES) {
    it(`over pages 3 to 5: ${c.name}`, async () => {
      await app.run(() => window.__format.showPage(4));
      const ends = await app.run(() => ({ first: window.__format.blockIdsOfPage(3)[2], last: window.__format.blockIdsOfPage(5)[3] }));
      const originalBlocks = await app.run((html) => window.__format.blocks(html), original);
      const from = originalBlocks.findIndex((b) => b.id === ends.first);
      const to = originalBlocks.findIndex((b) => b.id === ends.last);
      const selected = {};
      for (let i = from; i <= to; i += 1) {
        const text = originalBlocks[i].text;
        selected[originalBlocks[i].id] = i === from ? text.slice(6) : (i === to ? text.slice(0, 12) : text);
      }
      assert.ok(await app.run((a, b) => window.__format.select(a, 6, b, 12), ends.first, ends.last));
      const steps = (await app.run(() => window.__format.history())).findIndex((entry) => entry[1]);
      if (c.prepare) await app.keys(...c.prepare);
      if (c.keys) await app.keys(...c.keys);
      if (c.button) await app.click(`#${c.button}`);
      if (c.menu) {
        await app.click(`#${c.menu[0]}`);
        await app.click(`#${c.menu[1]}`);
      }
      const result = await app.run(() => ({ history: window.__format.history(), blocks: window.__format.blocks(), html: window.__format.saved() }));
      assert.equal(result.history.findIndex((entry) => entry[1]), steps + (c.prepare ? 2 : 1), 'one undo step per command');
      assert.deepEqual(result.history.at(-1), [c.label, true]);
      const outside = (list) => list.filter((b, i) => i < from || i > to).map((b) => b.html);
      assert.deepEqual(outside(result.blocks), outside(originalBlocks), 'blocks outside the selection are untouched');
      if (c.inside) {
        assert.deepEqual(await app.run((selector, html) => window.__format.textInside(selector, html), c.inside, result.html), selected);
      }
      if (c.upper) {
        const texts = result.blocks.slice(from, to + 1).map((b) => b.text);
        const wanted = originalBlocks.slice(from, to + 1).map((b, i, all) => {
          if (i === 0) return b.text.slice(0, 6) + b.text.slice(6).toUpperCase();
          if (i === all.length - 1) return b.text.slice(0, 12).toUpperCase() + b.text.slice(12);
          return b.text.toUpperCase();
        });
        assert.deepEqual(texts, wanted);
      } else {
        assert.deepEqual(result.blocks.map((b) => b.text), originalBlocks.map((b) => b.text), 'the text is unchanged');
      }
      if (c.style) {
        assert.deepEqual(result.blocks.slice(from, to + 1).map((b) => [b.tag, b.style]), originalBlocks.slice(from, to + 1).map(() => ['h1', c.style]));
      }
      if (c.cleared) assert.ok(result.html === original, 'clearing takes the bold away again');
      // Back to the original document for the next case.
      await app.run(() => window.__orlixLive.frames(4));
      await app.keys(Key.Control, 'z');
      if (c.prepare) await app.keys(Key.Control, 'z');
      assert.ok(await app.run(() => window.__format.saved()) === original, 'undo restores the document');
    });
  }
});

// Underline and strikethrough are lines of their own: each command adds or
// takes away its line only, over exactly the selected text, on markup this
// editor writes and on markup of saved documents (u elements, the
// text-decoration shorthand, both lines on one element). What the page shows
// is read from the computed style of the text's elements up to the paragraph.
describe('underline and strikethrough as separate lines', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(formattingHelpers);
    await app.run(() => {
      // The text drawn with each line in paragraph "p", and the two buttons.
      window.__lines = async () => {
        await window.__orlixLive.frames(4);
        const block = document.querySelector('#pageStack .page-content [data-doc-block-id="p"]');
        const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
        const drawn = (node, line) => {
          for (let element = node.parentElement; element && element !== block.parentElement; element = element.parentElement) {
            if (getComputedStyle(element).textDecorationLine.includes(line)) return true;
          }
          return false;
        };
        let underline = '';
        let strike = '';
        let text = '';
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const data = node.data.replace(/\u200b/g, '');
          text += data;
          if (drawn(node, 'underline')) underline += data;
          if (drawn(node, 'line-through')) strike += data;
        }
        const pressed = (id) => document.getElementById(id).getAttribute('aria-pressed') === 'true';
        return { text, underline, strike, pressed: [pressed('homeUnderlineButton'), pressed('homeStrikethroughButton')] };
      };
      return true;
    });
  });
  after(async () => { if (app) await app.close(); });

  const p = (inner) => `<p data-doc-block-id="p">${inner}</p>`;
  const U = (text) => `<span style="text-decoration-line: underline">${text}</span>`;
  // select: [from, to] in the paragraph's text ("one two three": "two" is 4–7);
  // then keys, a button, or text typed; what each line covers afterwards,
  // and the buttons' pressed states [underline, strikethrough].
  const CASES = [
    { name: 'strikethrough on a word of underlined text keeps the underline', html: p(U('one two three')), select: [4, 7], button: 'homeStrikethroughButton',
      underline: 'one two three', strike: 'two', pressed: [true, true] },
    { name: 'strikethrough over an underlined word keeps its underline', html: p(`one ${U('two')} three`), select: [0, 13], button: 'homeStrikethroughButton',
      underline: 'two', strike: 'one two three', pressed: [false, true] },
    { name: 'Ctrl+U on one word of an underlined sentence takes it off that word only', html: p(U('one two three')), select: [4, 7], keys: [Key.Control, 'u'],
      underline: 'one  three', strike: '', pressed: [false, false] },
    { name: 'Ctrl+U on one word of a saved u element', html: p('<u>one two three</u>'), select: [4, 7], keys: [Key.Control, 'u'],
      underline: 'one  three', strike: '', pressed: [false, false] },
    { name: 'Ctrl+U on one word of a saved shorthand with both lines keeps the strike', html: p('<span style="text-decoration: underline line-through">one two three</span>'),
      select: [4, 7], keys: [Key.Control, 'u'], underline: 'one  three', strike: 'one two three', pressed: [false, true] },
    { name: 'strikethrough off one word of struck, underlined text', html: p(`<s>${U('one two three')}</s>`), select: [4, 7], button: 'homeStrikethroughButton',
      underline: 'one two three', strike: 'one  three', pressed: [true, false] },
    { name: 'Ctrl+U on struck text (saved shorthand) adds the underline', html: p('<span style="text-decoration: line-through">one two three</span>'),
      select: [0, 7], keys: [Key.Control, 'u'], underline: 'one two', strike: 'one two three', pressed: [true, true] },
    { name: 'a selection partly underlined is not pressed, and Ctrl+U underlines all of it', html: p(`one ${U('two')} three`), select: [0, 7],
      before: [false, false], keys: [Key.Control, 'u'], underline: 'one two', strike: '', pressed: [true, false] },
    { name: 'a selection running past the end of an underline is underlined throughout', html: p(`${U('one two')} three`), select: [4, 13], keys: [Key.Control, 'u'],
      underline: 'one two three', strike: '', pressed: [true, false] },
    { name: 'Ctrl+U over parts of two underlined runs takes it off just the selected part', html: p(`${U('one two')}${U(' three')}`), select: [4, 13], keys: [Key.Control, 'u'],
      underline: 'one ', strike: '', pressed: [false, false] },
    { name: 'Ctrl+U at a caret inside underlined text: the text typed next has no underline', html: p(U('one two three')), select: [7, 7], keys: [Key.Control, 'u'], type: 'X',
      text: 'one twoX three', underline: 'one two three', strike: '' },
  ];

  for (const c of CASES) {
    it(c.name, async () => {
      await app.run((html) => window.__orlixLive.load(html), c.html);
      await app.run(() => window.__orlixLive.frames(4));
      assert.ok(await app.run((from, to) => window.__format.select('p', from, 'p', to), c.select[0], c.select[1]));
      if (c.before) assert.deepEqual((await app.run(() => window.__lines())).pressed, c.before, 'pressed before');
      if (c.keys) await app.keys(...c.keys);
      if (c.button) await app.click(`#${c.button}`);
      if (c.type) await app.keys(c.type);
      const shown = await app.run(() => window.__lines());
      assert.equal(shown.text, c.text || 'one two three', 'the text');
      assert.deepEqual([shown.underline, shown.strike], [c.underline, c.strike], 'underlined and struck text');
      if (c.pressed) assert.deepEqual(shown.pressed, c.pressed, 'pressed [underline, strikethrough]');
      if (!c.type) {
        // Saved and loaded again, the document shows the same.
        await app.run(() => window.__orlixLive.load(window.__format.saved()));
        const again = await app.run(() => window.__lines());
        assert.deepEqual([again.underline, again.strike], [c.underline, c.strike], 'the same after loading the saved document');
      }
    });
  }
});

// The Home tab's colour buttons: a colour from the palette goes to exactly
// the selected text, the main button repeats the last choice, "Automatic"
// gives the text its default colour back and "No color" takes the highlight
// off the selected word of a highlighted sentence only.
describe('text and highlight colour from the Home palettes', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(formattingHelpers);
    await app.run(() => {
      // Paragraph "p" as runs of [text, colour, painted background].
      window.__paint = async () => {
        await window.__orlixLive.frames(4);
        const block = document.querySelector('#pageStack .page-content [data-doc-block-id="p"]');
        const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
        const runs = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const text = node.data.replace(/\u200b/g, '');
          if (!text) continue;
          let background = 'none';
          for (let element = node.parentElement; element && element !== block.parentElement; element = element.parentElement) {
            const value = getComputedStyle(element).backgroundColor;
            if (value !== 'rgba(0, 0, 0, 0)' && value !== 'transparent') { background = value; break; }
          }
          const run = [text, getComputedStyle(node.parentElement).color, background];
          const previous = runs.at(-1);
          if (previous && previous[1] === run[1] && previous[2] === run[2]) previous[0] += text;
          else runs.push(run);
        }
        return runs;
      };
      return true;
    });
    await app.run((html) => window.__orlixLive.load(html), '<p data-doc-block-id="p">one two three</p>');
  });
  after(async () => { if (app) await app.close(); });

  const DEFAULT = 'rgb(17, 17, 17)';
  const BLUE = 'rgb(31, 78, 157)';
  const YELLOW = 'rgb(255, 255, 0)';
  // Each step: a selection in "one two three", what is pressed, and the runs after it.
  const STEPS = [
    { select: [4, 7], open: 'homeFontColorButton', choose: '#1f4e9d',
      runs: [['one ', DEFAULT, 'none'], ['two', BLUE, 'none'], [' three', DEFAULT, 'none']] },
    { select: [8, 13], click: 'homeFontColorButton',
      runs: [['one ', DEFAULT, 'none'], ['two', BLUE, 'none'], [' ', DEFAULT, 'none'], ['three', BLUE, 'none']] },
    { select: [4, 7], open: 'homeFontColorButton', choose: 'auto',
      runs: [['one two ', DEFAULT, 'none'], ['three', BLUE, 'none']] },
    { select: [0, 13], click: 'homeHighlightButton',
      runs: [['one two ', DEFAULT, YELLOW], ['three', BLUE, YELLOW]] },
    { select: [4, 7], open: 'homeHighlightButton', choose: 'none',
      runs: [['one ', DEFAULT, YELLOW], ['two', DEFAULT, 'none'], [' ', DEFAULT, YELLOW], ['three', BLUE, YELLOW]] },
  ];

  it('applies, repeats and takes away colours over exactly the selection, each an undo step', async () => {
    const history = () => window.__format.history().filter((entry) => entry[0] === 'Formatting changed').length;
    let steps = await app.run(history);
    for (const [index, step] of STEPS.entries()) {
      assert.ok(await app.run((from, to) => window.__format.select('p', from, 'p', to), step.select[0], step.select[1]));
      if (step.click) await app.click(`#${step.click}`);
      if (step.open) {
        await app.click(`#${step.open}Opener`);
        await app.click(`#${step.open}Menu [data-color="${step.choose}"]`);
      }
      assert.deepEqual(await app.run(() => window.__paint()), step.runs, `step ${index + 1}`);
      const now = await app.run(history);
      assert.equal(now, steps + 1, `step ${index + 1} is one undo step`);
      steps = now;
    }
    // The main buttons show the last choices.
    assert.deepEqual(await app.run(() => ['homeFontColorButton', 'homeHighlightButton'].map((id) => document.getElementById(id).dataset.color)), ['auto', 'none']);
  });
});
