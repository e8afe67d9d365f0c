// Selection in the real app: a caret kept as a logical position comes back to
// the same character after the pages are laid out again (also with other
// margins and with a dehydrated page before it); Select All, Ctrl+End,
// Ctrl+Home and Go To Page work over the whole document; a mouse drag from
// page 1 to page 2 selects text on both pages and paints it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { Key, startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

// A real mouse drag through W3C pointer actions, in viewport coordinates.
async function mouseDrag(app, from, to, steps = 8) {
  const moves = [];
  for (let step = 1; step <= steps; step += 1) {
    moves.push({
      type: 'pointerMove', duration: 30, origin: 'viewport',
      x: Math.round(from.x + ((to.x - from.x) * step) / steps), y: Math.round(from.y + ((to.y - from.y) * step) / steps),
    });
  }
  const actions = [
    { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(from.x), y: Math.round(from.y) },
    { type: 'pointerDown', button: 0 },
    ...moves,
    { type: 'pointerUp', button: 0 },
  ];
  const route = `/session/${app.session.sessionId}/actions`;
  await app.session.request('POST', route, { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await app.session.request('DELETE', route);
}

// Runs in the page: a document of several pages laid out by the real engine.
function layOutDocument(options) {
  const t = window.__orlixLayout;
  t.resetDocument();
  window.OrlixDocumentProfile.layout().layoutHtml(t.generate(options));
  return document.querySelectorAll('#pageStack > section.doc-page').length;
}

describe('selection and logical positions in the real app', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
    await app.run(`window.__layOutDocument = ${layOutDocument.toString()}; return true;`);
  });
  after(async () => { if (app) await app.close(); });

  const DOCUMENT = { seed: 7, paragraphs: 24, maxWords: 160, widowOrphan: '0' };

  it('brings a caret in a split paragraph back to the same character after re-layouts', async () => {
    const result = await app.run((options) => {
      window.__layOutDocument(options);
      const selection = window.OrlixDocumentProfile.selection();
      const boxes = () => Array.from(document.querySelectorAll('#pageStack .page-content'));
      const fragments = (id) => boxes().flatMap((box) => Array.from(box.querySelectorAll(`:scope > [data-doc-block-id="${id}"]`)));
      // A paragraph continued at the top of a page.
      const tail = boxes().map((box) => box.firstElementChild).find((first) => first && first.hasAttribute('data-orlix-flow-continuation-start'));
      const id = tail.getAttribute('data-doc-block-id');
      const whole = fragments(id).map((fragment) => fragment.textContent).join('');
      const text = tail.firstChild;
      const sel = getSelection();
      tail.parentNode.focus();
      sel.collapse(text, 7);
      const bookmark = selection.captureLogicalSelection();
      const expected = whole.slice(bookmark.anchor.offset, bookmark.anchor.offset + 25);
      const after = () => {
        const s = getSelection();
        const range = document.createRange();
        range.setStart(s.anchorNode, s.anchorOffset);
        const fragment = s.anchorNode.parentElement.closest('[data-doc-block-id]');
        range.setEnd(fragment, fragment.childNodes.length);
        return { text: range.toString().slice(0, 25), block: fragment.getAttribute('data-doc-block-id'), split: fragments(id).length };
      };
      const cuts = () => fragments(id).map((fragment) => fragment.textContent.length);
      const before = cuts();
      // Somewhere else, then back after a full re-layout.
      sel.collapse(boxes()[0].firstElementChild, 0);
      window.OrlixDocumentProfile.layout().relayout();
      const relaid = { ok: selection.restoreLogicalSelection(bookmark), ...after() };
      // Narrow margins: the paragraph is cut elsewhere.
      window.__orlixLayout.setPage({ margins: { top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 } });
      window.OrlixDocumentProfile.layout().relayout();
      const narrow = { ok: selection.restoreLogicalSelection(bookmark), cuts: cuts(), ...after() };
      const again = selection.captureLogicalSelection();
      return { bookmark, expected, before, relaid, narrow, again };
    }, DOCUMENT);
    assert.ok(result.bookmark.anchor.offset > 7, 'the offset counts the fragment on the page before');
    assert.equal(result.bookmark.collapsed, true);
    assert.equal(result.expected.length, 25);
    assert.deepEqual(result.relaid, { ok: true, text: result.expected, block: result.bookmark.anchor.blockId, split: result.before.length });
    assert.equal(result.narrow.ok, true);
    assert.notDeepEqual(result.narrow.cuts, result.before, 'the margin change moved the cut');
    assert.equal(result.narrow.text, result.expected);
    assert.deepEqual(result.again.anchor, result.bookmark.anchor, 'captured again, the same logical point');
  });

  it('counts a dehydrated page from its record and hydrates it only to resolve a point on it', async () => {
    const result = await app.run((options) => {
      window.__layOutDocument(options);
      const profile = window.OrlixDocumentProfile;
      const runtime = profile.layout().runtime;
      const selection = profile.selection();
      const pages = () => Array.from(document.querySelectorAll('#pageStack > section.doc-page'));
      const boxOf = (page) => page.querySelector(':scope > .page-content');
      const index = pages().findIndex((page, i) => i > 0 && boxOf(page).firstElementChild.hasAttribute('data-orlix-flow-continuation-start'));
      const tail = boxOf(pages()[index]).firstElementChild;
      const id = tail.getAttribute('data-doc-block-id');
      const headText = boxOf(pages()[index - 1]).lastElementChild.textContent;
      boxOf(pages()[index]).focus();
      getSelection().collapse(tail.firstChild, 4);
      const live = selection.captureLogicalSelection();
      runtime.dehydrate(pages()[index - 1], { force: true });
      const whileDehydrated = selection.captureLogicalSelection();
      const stillDehydrated = pages()[index - 1].getAttribute('data-virtualized-page') === '1';
      const restoredTail = selection.restoreLogicalSelection(live);
      const tailIsAnchor = getSelection().anchorNode === tail.firstChild && getSelection().anchorOffset === 4;
      const untouched = pages()[index - 1].getAttribute('data-virtualized-page') === '1';
      const restoredHead = selection.restoreLogicalSelection({ anchor: { blockId: id, offset: 3 }, focus: { blockId: id, offset: 3 }, collapsed: true });
      const hydrated = pages()[index - 1].getAttribute('data-virtualized-page') !== '1';
      const s = getSelection();
      const head = boxOf(pages()[index - 1]).lastElementChild;
      return {
        headLength: headText.length, live, whileDehydrated, stillDehydrated, restoredTail, tailIsAnchor, untouched, restoredHead, hydrated,
        headAnchor: s.anchorNode === head.firstChild && s.anchorOffset === 3,
      };
    }, DOCUMENT);
    assert.equal(result.live.anchor.offset, result.headLength + 4);
    assert.deepEqual(result.whileDehydrated, result.live, 'capturing beside a dehydrated page gives the same point');
    assert.equal(result.stillDehydrated, true, 'capturing hydrates nothing');
    assert.equal(result.restoredTail, true);
    assert.equal(result.tailIsAnchor, true);
    assert.equal(result.untouched, true, 'a point on a live page hydrates nothing');
    assert.equal(result.restoredHead, true);
    assert.equal(result.hydrated, true, 'the page holding the point was hydrated');
    assert.equal(result.headAnchor, true);
  });

  it('restores a caret after a tab at the end of a paragraph inside a caret marker', async () => {
    const result = await app.run(() => {
      window.__orlixLayout.resetDocument();
      window.OrlixDocumentProfile.layout().layoutHtml('<p data-doc-block-id="tabbed">ab<span class="doc-tab" contenteditable="false">\t</span></p><p data-doc-block-id="next">next</p>');
      const selection = window.OrlixDocumentProfile.selection();
      const ok = selection.restoreLogicalSelection({ anchor: { blockId: 'tabbed', offset: 3 }, focus: { blockId: 'tabbed', offset: 3 }, collapsed: true });
      const s = getSelection();
      const marker = s.anchorNode.parentElement;
      return {
        ok,
        marker: marker.getAttribute('data-orlix-typing'),
        afterTab: marker.previousSibling && marker.previousSibling.classList.contains('doc-tab'),
        offset: s.anchorOffset,
        captured: selection.captureLogicalSelection(),
      };
    });
    assert.deepEqual(result, {
      ok: true, marker: 'tab', afterTab: true, offset: 1,
      captured: { anchor: { blockId: 'tabbed', offset: 3 }, focus: { blockId: 'tabbed', offset: 3 }, collapsed: true },
    });
  });

  it('selects every page with Ctrl+A and moves to the document ends with Ctrl+End and Ctrl+Home', async () => {
    const pageCount = await app.run(layOutDocument, DOCUMENT);
    assert.ok(pageCount >= 4, `a document of several pages (${pageCount})`);
    await app.click('#pageStack > section.doc-page:first-child .page-content > p');
    await app.keys(Key.Control, 'a');
    const all = await app.run(() => {
      const selection = window.OrlixDocumentProfile.selection();
      const boxes = Array.from(document.querySelectorAll('#pageStack .page-content'));
      const range = selection.currentRange();
      const highlight = CSS.highlights.get('orlix-cross-page-selection');
      const painted = new Set(Array.from(highlight || []).map((piece) => boxes.indexOf(piece.startContainer.parentElement.closest('.page-content'))));
      const bookmark = selection.captureLogicalSelection();
      const lastBlock = boxes[boxes.length - 1].lastElementChild;
      return {
        text: range.toString().replace(/\s+/g, ''),
        expected: boxes.map((box) => box.textContent).join('').replace(/\s+/g, ''),
        painted: [...painted].sort((a, b) => a - b),
        pages: boxes.length,
        anchor: bookmark.anchor,
        focus: bookmark.focus,
        firstId: boxes[0].firstElementChild.getAttribute('data-doc-block-id'),
        lastId: lastBlock.getAttribute('data-doc-block-id'),
        lastLength: Array.from(document.querySelectorAll(`[data-doc-block-id="${lastBlock.getAttribute('data-doc-block-id')}"]`))
          .reduce((sum, fragment) => sum + fragment.textContent.length, 0),
      };
    });
    assert.equal(all.text, all.expected, 'the selection holds the text of every page');
    assert.deepEqual(all.painted, Array.from({ length: all.pages }, (_, i) => i), 'every page is painted');
    assert.deepEqual(all.anchor, { blockId: all.firstId, offset: 0 });
    assert.deepEqual(all.focus, { blockId: all.lastId, offset: all.lastLength });

    const caret = () => app.run(() => {
      const s = getSelection();
      const boxes = Array.from(document.querySelectorAll('#pageStack .page-content'));
      const area = document.getElementById('documentWorkspace').getBoundingClientRect();
      const range = document.createRange();
      range.setStart(s.focusNode, s.focusOffset);
      const rect = range.getClientRects()[0] || range.getBoundingClientRect();
      const block = (s.focusNode.nodeType === 1 ? s.focusNode : s.focusNode.parentElement).closest('.page-content > *');
      const after = document.createRange();
      after.setStart(s.focusNode, s.focusOffset);
      after.setEnd(block, block.childNodes.length);
      const before = document.createRange();
      before.setStart(block, 0);
      before.setEnd(s.focusNode, s.focusOffset);
      return {
        collapsed: s.isCollapsed,
        page: boxes.indexOf(block.parentElement) + 1,
        pages: boxes.length,
        firstBlock: block === boxes[block.parentElement === boxes[0] ? 0 : boxes.length - 1].firstElementChild,
        lastBlock: block === boxes[boxes.length - 1].lastElementChild,
        textBefore: before.toString().length,
        textAfter: after.toString().length,
        visible: rect.top >= area.top && rect.bottom <= area.bottom,
        highlight: CSS.highlights.has('orlix-cross-page-selection'),
        status: document.getElementById('statusPage').textContent,
      };
    });
    await app.keys(Key.Control, Key.End);
    const end = await caret();
    assert.equal(end.collapsed, true);
    assert.equal(end.page, end.pages, 'on the last page');
    assert.equal(end.lastBlock, true);
    assert.equal(end.textAfter, 0, 'at the end of the last block');
    assert.equal(end.visible, true, 'scrolled into view');
    assert.equal(end.highlight, false, 'the cross-page selection is gone');
    await app.waitFor((expected) => document.getElementById('statusPage').textContent === expected, 5000, `Page ${end.pages} of ${end.pages}`);

    await app.keys(Key.Control, Key.Home);
    const start = await caret();
    assert.equal(start.page, 1);
    assert.equal(start.firstBlock, true);
    assert.equal(start.textBefore, 0, 'at the start of the first block');
    assert.equal(start.visible, true);
    await app.waitFor((expected) => document.getElementById('statusPage').textContent === expected, 5000, `Page 1 of ${end.pages}`);
  });

  it('goes to the page typed into the Go To Page dialog', async () => {
    await app.run(layOutDocument, DOCUMENT);
    await app.click('#pageStack > section.doc-page:first-child .page-content > p');
    await app.keys(Key.Control, 'g');
    const dialog = await app.waitFor(() => {
      const layer = document.querySelector('dialog.orlix-ui-dialog-layer');
      if (!layer) return null;
      return {
        title: layer.querySelector('.orlix-ui-dialog-title').textContent,
        text: layer.querySelector('.orlix-ui-dialog-text').textContent,
        buttons: Array.from(layer.querySelectorAll('button')).map((button) => button.textContent),
        value: layer.querySelector('input').value,
      };
    });
    assert.deepEqual(dialog, { title: 'Go To Page', text: 'Page number', buttons: ['Cancel', 'Go'], value: '1' });
    await app.run(() => { document.querySelector('dialog.orlix-ui-dialog-layer input').value = ''; });
    await app.type('dialog.orlix-ui-dialog-layer input', `4${Key.Enter}`);
    const offset = await app.waitFor(() => {
      if (document.querySelector('dialog.orlix-ui-dialog-layer')) return null;
      const page = document.querySelectorAll('#pageStack > section.doc-page')[3];
      return { top: page.getBoundingClientRect().top - document.getElementById('documentWorkspace').getBoundingClientRect().top };
    });
    assert.ok(Math.abs(offset.top) < 2, `page 4 is at the top of the view (${offset.top} px)`);
  });

  it('selects text on two pages with a mouse drag from page 1 to page 2 and keeps it after release', async () => {
    await app.run(layOutDocument, DOCUMENT);
    const points = await app.run(() => {
      const boxes = Array.from(document.querySelectorAll('#pageStack .page-content'));
      const area = document.getElementById('documentWorkspace');
      // The gap between pages 1 and 2 in the middle of the view.
      const gap = boxes[0].getBoundingClientRect().bottom;
      area.scrollTop += gap - (area.getBoundingClientRect().top + area.clientHeight / 2);
      const lastLine = (block) => {
        const range = document.createRange();
        range.selectNodeContents(block);
        const rects = Array.from(range.getClientRects()).filter((rect) => rect.width > 4);
        return rects[rects.length - 1];
      };
      const from = lastLine(boxes[0].lastElementChild);
      const firstRange = document.createRange();
      firstRange.selectNodeContents(boxes[1].firstElementChild);
      const to = Array.from(firstRange.getClientRects()).find((rect) => rect.width > 4);
      const viewTop = area.getBoundingClientRect().top;
      return {
        from: { x: from.left + Math.min(40, from.width / 3), y: (from.top + from.bottom) / 2 },
        to: { x: to.left + Math.min(120, to.width / 2), y: (to.top + to.bottom) / 2 },
        inView: from.top > viewTop && to.bottom < viewTop + area.clientHeight,
      };
    });
    assert.ok(points.inView, 'both ends are on screen');
    await mouseDrag(app, points.from, points.to);
    await sleep(150); // past the re-application after release
    const result = await app.run(() => {
      const selection = window.OrlixDocumentProfile.selection();
      const boxes = Array.from(document.querySelectorAll('#pageStack .page-content'));
      const range = selection.currentRange();
      const boxOf = (node) => (node.nodeType === 1 ? node : node.parentElement).closest('.page-content');
      const highlight = CSS.highlights.get('orlix-cross-page-selection');
      const pieces = Array.from(highlight || []);
      const bookmark = selection.captureLogicalSelection();
      return {
        startPage: boxes.indexOf(boxOf(range.startContainer)) + 1,
        endPage: boxes.indexOf(boxOf(range.endContainer)) + 1,
        text: range.toString(),
        paintedPages: [...new Set(pieces.map((piece) => boxes.indexOf(boxOf(piece.startContainer)) + 1))],
        paintedText: pieces.map((piece) => piece.toString()).join(''),
        anchorBlock: bookmark.anchor.blockId,
        focusBlock: bookmark.focus.blockId,
        lastOfPage1: boxes[0].lastElementChild.getAttribute('data-doc-block-id'),
        firstOfPage2: boxes[1].firstElementChild.getAttribute('data-doc-block-id'),
        nativeInPage1: boxOf(getSelection().anchorNode) === boxes[0],
      };
    });
    assert.equal(result.startPage, 1);
    assert.equal(result.endPage, 2);
    assert.ok(result.text.trim().length > 5, `text is selected: ${JSON.stringify(result.text)}`);
    assert.deepEqual(result.paintedPages, [1, 2], 'painted on both pages');
    assert.equal(result.paintedText.replace(/\s+/g, ''), result.text.replace(/\s+/g, ''));
    assert.equal(result.anchorBlock, result.lastOfPage1);
    assert.equal(result.focusBlock, result.firstOfPage2);
    assert.equal(result.nativeInPage1, true);

    // Delete takes the whole dragged range, not only the part on page 1.
    const savedText = () => Array.from(new DOMParser().parseFromString(
      window.OrlixDocumentProfile.session().persistenceBarrier(), 'text/html',
    ).body.children).map((element) => element.textContent).join('');
    const before = await app.run(savedText);
    assert.equal(before.split(result.text).length, 2, 'the selected text occurs once');
    await app.keys(Key.Delete);
    await app.waitFor(() => !window.OrlixDocumentProfile.session().state().pendingCommit, 10000);
    assert.equal(await app.run(savedText), before.replace(result.text, ''));
  });
});
