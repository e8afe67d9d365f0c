// Heading numbers in a long document whose far pages are asleep (page
// virtualization): every awake heading shows the number it has in the whole
// document after live reflow changes the pages near the view, and a page
// woken from its saved markup shows the current numbers after a heading was
// added on the first page.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLiveReflowHelpers, pressKey, typeKeys } from './live-reflow-helpers.mjs';

const CHAPTERS = 90;

// Runs in the page.
function headingHelpers(chapters) {
  const profile = window.OrlixDocumentProfile;
  const t = window.__orlixLive;
  const words = 'river garden evidence northern source student library chapter method result';
  const paragraph = (id) => {
    let text = '';
    for (let i = 0; i < 70; i += 1) text += `${words.split(' ')[(i * 7 + id.length) % 10]} `;
    return `<p data-doc-block-id="${id}">${id} ${text.trim()}</p>`;
  };
  // Chapters of a Heading 1, paragraphs and two Heading 2 sections each.
  function load() {
    let html = '';
    for (let c = 0; c < chapters; c += 1) {
      html += `<h1 data-doc-block-id="c${c}" data-doc-style="heading1">Chapter ${c}</h1>`;
      for (let s = 0; s < 2; s += 1) {
        html += paragraph(`c${c}p${s}`);
        html += `<h2 data-doc-block-id="c${c}s${s}" data-doc-style="heading2">Section ${c}.${s}</h2>`;
      }
      html += paragraph(`c${c}p2`);
    }
    const session = profile.session();
    const data = JSON.parse(JSON.stringify(session.getModel()));
    data.html = html;
    // The new document's scheme (each level restarting after the one
    // above), switched on.
    data.outlineNumbering = { ...window.OrlixDocumentOutlineNumbering.defaultOutlineNumbering(), enabled: true };
    session.loadModel(data);
    return t.pages().length;
  }
  // What each heading must read, counted here from the saved document: a
  // Heading 1 is its chapter's place, a Heading 2 that and its place in the
  // chapter.
  function expected() {
    const template = document.createElement('template');
    template.innerHTML = profile.session().persistenceBarrier();
    const labels = {};
    let chapter = 0;
    let section = 0;
    for (const element of template.content.querySelectorAll('[data-doc-style="heading1"],[data-doc-style="heading2"]')) {
      if (element.getAttribute('data-doc-style') === 'heading1') {
        chapter += 1;
        section = 0;
        labels[element.getAttribute('data-doc-block-id')] = String(chapter);
      } else {
        section += 1;
        labels[element.getAttribute('data-doc-block-id')] = `${chapter}.${section}`;
      }
    }
    return labels;
  }
  // The awake headings that differ from the whole-document count, how many
  // were looked at and the awake pages' numbers.
  function check() {
    const want = expected();
    const wrong = [];
    const seen = [];
    const awake = [];
    for (const page of t.pages()) {
      if (page.getAttribute('data-virtualized-page') === '1') continue;
      awake.push(Number(page.dataset.page));
      for (const element of t.box(page).querySelectorAll('[data-doc-style="heading1"],[data-doc-style="heading2"]')) {
        if (element.getAttribute('data-orlix-flow-continuation-start') === '1') continue;
        const id = element.getAttribute('data-doc-block-id');
        seen.push(id);
        const shown = element.getAttribute('data-heading-number');
        if (shown !== want[id]) wrong.push({ id, page: Number(page.dataset.page), shown, want: want[id] });
      }
    }
    return { wrong, seen, awake, asleep: t.pages().length - awake.length };
  }
  async function scrollToPage(index) {
    t.pages()[index].scrollIntoView({ block: 'center' });
    await t.frames(6);
    return true;
  }
  window.__headings = { load, check, scrollToPage };
  return true;
}

// Whether page `index` is awake; while it is not, it is scrolled to the
// middle of the view again (the view may still be going back to the caret
// after the last edit).
const awakeAt = (index) => {
  const page = window.__orlixLive.pages()[index];
  if (page.getAttribute('data-virtualized-page') !== '1') return true;
  page.scrollIntoView({ block: 'center' });
  return false;
};
const settled = () => {
  const state = window.OrlixDocumentProfile.session().state();
  return !state.pendingCommit && !state.fileOperation;
};

describe('heading numbers of a long document with sleeping pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(headingHelpers, CHAPTERS);
    await app.setScriptTimeout(180000);
    const pages = await app.run(() => window.__headings.load());
    assert.ok(pages >= 60, `the document has ${pages} pages`);
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length > 20, 30000);
  });
  after(async () => { if (app) await app.close(); });

  it('numbers the awake headings by the whole document after typing adds a page at its end', async () => {
    const before = await app.run(() => window.__orlixLive.pages().length);
    await app.run(() => window.__orlixLive.caretAtPageEnd(-1));
    await app.waitFor(awakeAt, 20000, before - 1);
    for (let i = 0; i < 80; i += 1) {
      await pressKey(app, Key.Enter, 1);
      if (await app.run(() => window.__orlixLive.pages().length) > before) break;
    }
    await typeKeys(app, 'end');
    await app.waitFor(settled, 20000);
    const result = await app.run(() => window.__headings.check());
    assert.ok(await app.run(() => window.__orlixLive.pages().length) > before, 'typing added a page');
    assert.ok(result.asleep > 20, `${result.asleep} pages were asleep`);
    assert.ok(result.seen.includes(`c${CHAPTERS - 1}`), `the last chapter is awake: ${result.seen.join(' ')}`);
    assert.deepEqual(result.wrong, []);
  });

  it('renumbers sleeping headings when they wake after a heading is added on the first page', async () => {
    await app.run(() => window.__headings.scrollToPage(0));
    await app.run(() => window.__orlixLive.caretAtPageEnd(0));
    await pressKey(app, Key.Enter, 1);
    await typeKeys(app, 'Early chapter');
    await app.keys(Key.Control, Key.Alt, '1');
    await app.waitFor(settled, 20000);
    const early = await app.run(() => window.__headings.check());
    assert.ok(early.seen.length > 2, `headings near the first page: ${early.seen.join(' ')}`);
    assert.deepEqual(early.wrong, []);

    for (const index of [30, 45]) {
      await app.waitFor(awakeAt, 20000, index);
      const woken = await app.run(() => window.__headings.check());
      assert.ok(woken.asleep > 20, `${woken.asleep} pages were asleep`);
      assert.ok(woken.awake.includes(index + 1) && !woken.awake.includes(1), `awake pages: ${woken.awake.join(' ')}`);
      assert.ok(woken.seen.length > 2, `headings near page ${index + 1}: ${woken.seen.join(' ')}`);
      assert.deepEqual(woken.wrong, [], `page ${index + 1}`);
    }
  });
});
