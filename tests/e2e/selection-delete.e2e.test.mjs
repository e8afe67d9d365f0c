// Deleting a selection that spans blocks or pages in the real app, with real
// key events: Delete, Backspace and a typed character over a selection from
// the middle of a paragraph on page 1 to the middle of one on page 2 remove
// exactly the text between, keep the first paragraph's id, join the second's
// tail, rebalance the pages and undo in one step; a selection over three
// paragraphs of one page keeps the first and drops the second; a selection
// across a page break is deleted on the rebuilt block list, break included.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installLiveReflowHelpers } from './live-reflow-helpers.mjs';

// Runs in the page: loads `html`, selects from (startId, startOffset) to
// (endId, endOffset) as a logical selection and reports what the
// deletion must produce.
function prepare(html, startId, startOffset, endId, endOffset) {
  const live = window.__orlixLive;
  live.load(html);
  const profile = window.OrlixDocumentProfile;
  const texts = {};
  const ids = [];
  for (const element of new DOMParser().parseFromString(profile.session().syncIncrementalCanonicalModel(), 'text/html').body.children) {
    ids.push(element.getAttribute('data-doc-block-id'));
    texts[element.getAttribute('data-doc-block-id')] = element.textContent;
  }
  const pageOf = (id) => live.pages().findIndex((page) => page.querySelector(`[data-doc-block-id="${id}"]`)) + 1;
  const first = live.pages()[0].querySelector('.page-content').firstElementChild;
  first.scrollIntoView({ block: 'center' });
  const selection = profile.selection();
  const ok = selection.restoreLogicalSelection({
    anchor: { blockId: startId, offset: startOffset }, focus: { blockId: endId, offset: endOffset }, collapsed: false,
  });
  const highlight = CSS.highlights.get('orlix-cross-page-selection');
  profile.reflow().resetLiveStats();
  return {
    ok,
    saved: window.__pagesHtml(),
    ids,
    texts,
    pages: live.pages().length,
    startPage: pageOf(startId),
    endPage: pageOf(endId),
    painted: Boolean(highlight && highlight.size),
    historyLength: profile.session().history.list().length,
  };
}

// Runs in the page: the pages' content as saved, collected afresh.
function pagesHtml() {
  return window.OrlixDocumentBlocks.createCollector({
    pages: () => window.__orlixLive.pages(),
    contentBox: (page) => page.querySelector(':scope > .page-content'),
  }).serializeHtml();
}

// Runs in the page: the document after the deletion.
function outcome() {
  const live = window.__orlixLive;
  const profile = window.OrlixDocumentProfile;
  const facts = live.facts();
  const blocks = Array.from(new DOMParser().parseFromString(facts.saved, 'text/html').body.children)
    .map((element) => [element.getAttribute('data-doc-block-id'), element.textContent]);
  const boxes = live.pages().map((page) => page.querySelector('.page-content'));
  const lastOfPage1 = boxes[0].lastElementChild;
  // In the page's own pixels, whatever the zoom of the view.
  const rectOf = (element) => window.OrlixDocumentZoom.rectOf(element);
  const bottomGap = rectOf(boxes[0]).bottom - rectOf(lastOfPage1).bottom;
  return {
    blocks,
    pages: facts.pages,
    overflow: facts.overflow,
    bottomGap,
    caret: live.caret(),
    history: profile.session().history.list().map((entry) => entry.label),
  };
}

const lines = (count, prefix) => Array.from({ length: count }, (_, i) => `<p data-doc-block-id="${prefix}-${i}">${prefix} ${i} river garden with evidence from the northern source</p>`).join('');

describe('deleting a selection that spans blocks or pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.run(`window.__pagesHtml = ${pagesHtml.toString()}; return true;`);
  });
  after(async () => { if (app) await app.close(); });

  // Waits for the history entry and, with `balanced`, for the pages' live
  // rebalancing to finish.
  // Waits until the history has grown past `from` entries, ends with `label`,
  // and no commit is pending (loading a document also leaves "Document edit").
  async function settle(label, from, balanced = true) {
    await app.waitFor((wanted, length, rebalanced) => {
      const profile = window.OrlixDocumentProfile;
      const session = profile.session();
      const list = session.history.list();
      return list.length > length && list[list.length - 1].label === wanted && !session.state().pendingCommit
        && (!rebalanced || profile.reflow().liveStats());
    }, 15000, label, from, balanced);
    return app.run(outcome);
  }

  async function undoRestores(saved) {
    await app.keys(Key.Control, 'z');
    const restored = await app.run(() => [window.__pagesHtml(), window.OrlixDocumentProfile.session().getModel().html]);
    assert.deepEqual(restored, [saved, saved], 'one undo brings every deleted character back');
  }

  // Page 1 holds about 40 one-line paragraphs; the selection runs from the
  // middle of the one ten above page 1's end to the middle of the fifth on page 2.
  async function crossPageSelection() {
    const html = lines(70, 'p');
    const layout = await app.run((source) => {
      window.__orlixLive.load(source);
      const boxes = window.__orlixLive.pages().map((page) => page.querySelector('.page-content'));
      return { onFirst: boxes[0].children.length, pages: boxes.length };
    }, html);
    assert.ok(layout.pages >= 2 && layout.onFirst > 12, `two pages: ${JSON.stringify(layout)}`);
    const startId = `p-${layout.onFirst - 10}`;
    const endId = `p-${layout.onFirst + 4}`;
    const before = await app.run(prepare, html, startId, 12, endId, 20);
    assert.equal(before.ok, true);
    assert.deepEqual([before.startPage, before.endPage], [1, 2]);
    assert.equal(before.painted, true, 'the selection is held across the pages');
    return { before, startId, endId, onFirst: layout.onFirst };
  }

  function assertJoined(after, { before, startId, endId }, inserted = '') {
    const ids = after.blocks.map(([id]) => id);
    const from = before.ids.indexOf(startId);
    const to = before.ids.indexOf(endId);
    const expectedIds = [...before.ids.slice(0, from + 1), ...before.ids.slice(to + 1)];
    assert.deepEqual(ids, expectedIds, 'the blocks between are gone, the first keeps its id');
    const joined = after.blocks[from][1];
    assert.equal(joined, before.texts[startId].slice(0, 12) + inserted + before.texts[endId].slice(20));
    assert.deepEqual(after.overflow, [], 'no page overflows');
    assert.ok(after.pages <= before.pages, 'no page was added');
    assert.ok(after.bottomGap < 60, `page 1 was filled from page 2 (gap ${after.bottomGap}px)`);
    assert.equal(after.caret.before, before.texts[startId].slice(0, 12) + inserted, 'the caret is at the join');
    assert.equal(after.caret.collapsed, true);
  }

  for (const [name, key] of [['Delete', Key.Delete], ['Backspace', Key.Backspace]]) {
    it(`${name} deletes from the middle of a paragraph on page 1 to the middle of one on page 2`, async () => {
      const selected = await crossPageSelection();
      await app.keys(key);
      const after = await settle('Text deleted', selected.before.historyLength);
      assertJoined(after, selected);
      assert.equal(after.history.length, selected.before.historyLength + 1, 'one history step');
      await undoRestores(selected.before.saved);
    });
  }

  it('typing a character over a cross-page selection replaces it in one history step', async () => {
    const selected = await crossPageSelection();
    await app.keys('x');
    const after = await settle('Document edit', selected.before.historyLength);
    assertJoined(after, selected, 'x');
    assert.equal(after.history.length, selected.before.historyLength + 1, 'deletion and typing are one step');
    await undoRestores(selected.before.saved);
  });

  it('deleting from the middle of the first paragraph to the middle of the third keeps the first id and drops the second', async () => {
    const html = '<p data-doc-block-id="one">First paragraph here</p><p data-doc-block-id="two">Second one</p>'
      + '<p data-doc-block-id="three">Third paragraph text</p><p data-doc-block-id="four">Fourth</p>';
    const before = await app.run(prepare, html, 'one', 6, 'three', 6);
    assert.equal(before.ok, true);
    await app.keys(Key.Delete);
    const after = await settle('Text deleted', before.historyLength, false);
    assert.deepEqual(after.blocks, [['one', 'First paragraph text'], ['four', 'Fourth']]);
    assert.equal(after.caret.before, 'First ');
    await undoRestores(before.saved);
  });

  it('a selection across a page break is deleted on the rebuilt block list, the break with it', async () => {
    const html = '<p data-doc-block-id="a">Alpha before the break</p>'
      + '<hr class="page-break" contenteditable="false" data-doc-block-id="brk">'
      + '<p data-doc-block-id="b">Beta after the break</p><p data-doc-block-id="c">Gamma</p>';
    const before = await app.run(prepare, html, 'a', 5, 'b', 4);
    assert.equal(before.ok, true);
    assert.deepEqual([before.pages, before.startPage, before.endPage], [2, 1, 2]);
    await app.keys(Key.Delete);
    const after = await settle('Text deleted', before.historyLength, false);
    assert.deepEqual(after.blocks, [['a', 'Alpha after the break'], ['c', 'Gamma']]);
    assert.equal(after.pages, 1, 'the break went with the selection');
    assert.equal(after.caret.before, 'Alpha');
    await undoRestores(before.saved);
  });
});
