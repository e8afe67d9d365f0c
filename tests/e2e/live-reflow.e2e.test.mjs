// Live reflow in the real app with real key events: typing at the foot of a
// full page moves the overflow to the next page and keeps the caret after the
// typed text, Backspace pulls the text back and the emptied page goes, a
// paragraph split over two pages takes typing in its first piece, typing deep
// in a 300-page document touches only nearby pages, a page ending with a page
// break falls back to a full distribution, and far pages of a long document
// are kept as snapshots and come back when scrolled to.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, Key } from './harness.mjs';
import { installLiveReflowHelpers, typeKeys, pressKey } from './live-reflow-helpers.mjs';

describe('live reflow while typing', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  const settle = () => app.run(() => window.__orlixLive.frames(4));

  it('moves the overflow of a full page to a new page and pulls it back on Backspace', async () => {
    const start = await app.run(() => window.__orlixLive.fullPageOfLines('foot'));
    assert.equal(start.pages, 1, 'the document fills exactly one page');
    const last = `[data-doc-block-id="foot-${start.paragraphs - 1}"]`;
    const original = await app.run(() => window.__orlixLive.savedText());
    await app.run((selector) => window.__orlixLive.placeCaret(selector, 'end'), last);
    // More than a line's width, so it needs a line of its own whatever the face.
    const typed = ' and northern mountain rivers from the high plateau beyond the old border towns and the wide valleys carry silt';
    await typeKeys(app, typed);
    await settle();
    const grown = await app.run(() => ({ facts: window.__orlixLive.facts(), caret: window.__orlixLive.caret() }));
    assert.equal(grown.facts.pages, 2, 'a second page was created for the overflow');
    assert.deepEqual(grown.facts.overflow, [], 'no page overflows');
    assert.match(grown.facts.texts[1], /silt/, 'the typed text reached page 2');
    assert.ok(grown.caret.collapsed && grown.caret.before.endsWith('carry silt'), `caret after the typed text: ${JSON.stringify(grown.caret)}`);
    assert.equal(grown.caret.page, 2, 'the caret followed its line to page 2');
    assert.equal(await app.run(() => window.__orlixLive.savedText()), original + typed, 'the saved text holds exactly the typed words');

    await pressKey(app, Key.Backspace, typed.length);
    await settle();
    const back = await app.run(() => ({ facts: window.__orlixLive.facts(), caret: window.__orlixLive.caret() }));
    assert.equal(back.facts.pages, 1, 'the emptied trailing page was removed');
    assert.deepEqual(back.facts.overflow, []);
    assert.equal(await app.run(() => window.__orlixLive.savedText()), original);
    assert.equal(back.caret.page, 1);
    assert.ok(back.caret.before.endsWith('northern source'), `caret at the end of the last line: ${JSON.stringify(back.caret)}`);
  });

  it('takes typing in the first piece of a paragraph split over two pages', async () => {
    const info = await app.run(() => {
      const t = window.__orlixLive;
      const long = Array.from({ length: 260 }, (_, i) => `word${i}`).join(' ');
      const html = `${t.lines(20, 'lead')}<p data-doc-block-id="split-1" data-widow-orphan="0">${long}</p>${t.lines(5, 'tail')}`;
      t.load(html);
      const pieces = Array.from(document.querySelectorAll('#pageStack [data-doc-block-id="split-1"]'));
      return { pages: t.pages().length, pieces: pieces.map((piece) => t.pages().indexOf(piece.closest('section.doc-page')) + 1) };
    });
    assert.ok(info.pieces.length >= 2 && info.pieces[0] === 1, `the paragraph starts on page 1 and continues: ${JSON.stringify(info)}`);
    const original = await app.run(() => window.__orlixLive.savedText());
    await app.run(() => window.__orlixLive.placeCaret('[data-doc-block-id="split-1"]', 'start'));
    const typed = 'Inserted words push the paragraph onward. ';
    await typeKeys(app, typed);
    await settle();
    const after = await app.run(() => ({ facts: window.__orlixLive.facts(), caret: window.__orlixLive.caret() }));
    assert.deepEqual(after.facts.overflow, [], 'no page overflows after typing');
    assert.equal(after.caret.page, 1);
    assert.equal(after.caret.before, typed, 'the caret stays after the typed text in the first piece');
    const saved = await app.run(() => window.__orlixLive.savedText());
    assert.equal(saved, original.replace('word0 ', `${typed}word0 `), 'the paragraph holds the typed text once, in place');
  });

  it('falls back to a full distribution when typing overflows a page that ends with a page break', async () => {
    const start = await app.run(() => {
      const t = window.__orlixLive;
      const full = t.fullPageOfLines('brk');
      const html = `${full.html}<hr class="page-break" contenteditable="false" data-doc-block-id="brk-hr">${t.lines(3, 'after')}`;
      t.load(html);
      return { paragraphs: full.paragraphs, last: full.last, pages: t.pages().length, breakOnPage1: Boolean(t.box(t.pages()[0]).querySelector('hr.page-break')) };
    });
    assert.equal(start.pages, 2);
    assert.ok(start.breakOnPage1);
    const original = await app.run(() => window.__orlixLive.savedText());
    await app.run((selector) => window.__orlixLive.placeCaret(selector, 'end'), `[data-doc-block-id="brk-${start.paragraphs - 1}"]`);
    const typed = ' more words, and more again, than one line of the page can hold, so the line wraps over';
    await typeKeys(app, typed);
    const done = await app.waitFor(() => {
      const t = window.__orlixLive;
      const f = t.facts();
      return f.overflow.length === 0 && f.pages === 3 ? f : null;
    }, 10000);
    assert.match(done.texts[1], /wraps over/, 'the overflowing line went to a page of its own before the break');
    assert.match(done.texts[2], /after 0/, 'the page after the break still starts with its text');
    const lastLine = start.last;
    assert.equal(await app.run(() => window.__orlixLive.savedText()), original.replace(lastLine, lastLine + typed), 'nothing vanished');
    const caret = await app.run(() => window.__orlixLive.caret());
    assert.ok(caret.before.endsWith('wraps over'), `caret kept: ${JSON.stringify(caret)}`);
  });

  it('changes only nearby pages when typing on page 150 of a 300-page document, and virtualizes far pages', async () => {
    const setup = await app.run(() => {
      const t = window.__orlixLive;
      const l = window.__orlixLayout;
      l.resetDocument();
      t.load(l.generate({ seed: 21, paragraphs: 1500, maxWords: 150, headings: 0.1 }));
      return { pages: t.pages().length };
    });
    assert.ok(setup.pages >= 280, `a long document (${setup.pages} pages)`);
    // Caret at the end of the last full block of page 150.
    const target = await app.run(async () => {
      const t = window.__orlixLive;
      const page = t.pages()[149];
      page.scrollIntoView({ block: 'center' });
      await t.frames(4);
      // The last block that ends on this page (the page's last piece may be
      // the first part of a paragraph continuing on the next page).
      const next = new Set(Array.from(t.box(t.pages()[150]).children).map((child) => child.getAttribute('data-doc-block-id')));
      const block = Array.from(t.box(page).children).reverse().find((child) => !next.has(child.getAttribute('data-doc-block-id')));
      block.setAttribute('data-test-target', '1');
      return true;
    });
    await app.run(() => window.__orlixLive.frames(3));
    const virtual = await app.run(() => window.OrlixDocumentProfile.layout().runtime.state());
    assert.ok(virtual.virtualizedPages > 100, `far pages are dehydrated: ${JSON.stringify(virtual)}`);
    assert.ok(virtual.hydratedPages < setup.pages, 'not every page is hydrated');
    assert.ok(target);
    await app.run(() => window.__orlixLive.placeCaret('[data-test-target="1"]', 'end'));
    // The first page after 150 with room for three more lines ends any chain of pushes.
    const roomy = await app.run(() => {
      const t = window.__orlixLive;
      const list = t.pages();
      window.OrlixDocumentProfile.layout().runtime.hydratePageRange(150, Math.min(list.length - 1, 199));
      for (let i = 150; i < Math.min(list.length, 200); i += 1) {
        const box = t.box(list[i]);
        const last = box.lastElementChild;
        const line = parseFloat(getComputedStyle(last).lineHeight) || 20;
        const rectOf = (element) => window.OrlixDocumentZoom.rectOf(element);
        if (rectOf(box).bottom - rectOf(last).bottom > 3 * line + 24) return i + 1;
      }
      return 0;
    });
    assert.ok(roomy > 150 && roomy < 180, `a page with room follows page 150 (${roomy})`);
    const before = await app.run(() => window.__orlixLive.savedText());
    await app.run(() => window.__orlixLive.watchPages());
    const typed = ' typing deep inside untouched and sound';
    await typeKeys(app, typed);
    await settle();
    const touched = await app.run(() => window.__orlixLive.touchedPages());
    const after = await app.run(() => ({ facts: window.__orlixLive.facts(), caret: window.__orlixLive.caret() }));
    assert.ok(touched.includes(150), `the edited page changed: ${touched.join(',')}`);
    assert.ok(touched.every((p) => p >= 149 && p <= roomy), `only pages from 150 to the first page with room (${roomy}) changed: ${touched.join(',')}`);
    assert.deepEqual(after.facts.overflow, []);
    const saved = await app.run(() => window.__orlixLive.savedText());
    assert.ok(after.caret.collapsed && after.caret.before.endsWith('sound'), `caret after the typed text: ${JSON.stringify(after.caret)}`);
    {
      const flat = saved.replace(/\u00a0/g, ' ');
      const at = flat.indexOf('typing deep');
      assert.ok(flat.includes(typed.trim()), `the typed text is saved in one piece: ${JSON.stringify(flat.slice(at - 40, at + 80))}`);
    }
    assert.equal(saved.length, before.length + typed.length, 'the saved document grew by the typed text, nothing lost on dehydrated pages');

    // Scrolling to the end brings the last pages back.
    const end = await app.run(async () => {
      const t = window.__orlixLive;
      const list = t.pages();
      list[list.length - 1].scrollIntoView();
      await t.frames(4);
      const last = list[list.length - 1];
      return { virtual: last.getAttribute('data-virtualized-page'), text: t.box(last).textContent.length, first: list[0].getAttribute('data-virtualized-page') };
    });
    assert.equal(end.virtual, null, 'the last page is hydrated when scrolled to');
    assert.ok(end.text > 0, 'and shows its text');
    assert.equal(end.first, '1', 'the first page is now far away and dehydrated');
  });
});
