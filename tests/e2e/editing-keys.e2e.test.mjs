// Backspace and Delete at page and break boundaries in the real app with real
// key events: a blank page and an empty paragraph between two page breaks go
// as one unit with their breaks; Backspace at the top of a page removes the
// page break before it, joins two paragraphs, or only moves the caret when
// the paragraph continues from the previous page; an address typed and
// followed by a space becomes a link, never a part of it while typing.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';
import { typeKeys } from './live-reflow-helpers.mjs';

function facts() {
  const blocks = Array.from(new DOMParser().parseFromString(window.__edit.saved(), 'text/html').body.children)
    .map((element) => `${element.localName}${element.classList.contains('page-break') ? '.break' : ''}:${element.getAttribute('data-doc-block-id') || ''}:${element.textContent}`);
  const caret = window.OrlixDocumentProfile.selection().captureLogicalSelection();
  return { blocks, caret: caret ? caret.focus : null, history: window.__edit.history().map(([label]) => label) };
}

const brk = (id, blank = '') => `<hr class="page-break${blank ? ' blank-page-boundary' : ''}" contenteditable="false" data-mark-label="Page break" data-doc-block-id="${id}"${blank ? ` data-blank-page-id="${blank}"` : ''}>`;
const filler = (count) => Array.from({ length: count }, (_, i) => `<p data-doc-block-id="f${i}">Filler paragraph ${i} about rivers, gardens and the evidence of the northern source, long enough to fill a line.</p>`).join('');

describe('editing keys at page and break boundaries', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
    await app.run(`window.__facts = ${facts.toString()}; return true;`);
  });
  after(async () => { if (app) await app.close(); });

  it('removes blank pages and breaks as units and joins across pages (a table of cases)', async () => {
    const cases = [
      {
        name: 'Backspace in an inserted blank page',
        html: `<p data-doc-block-id="a">Before</p>${brk('k1', 'bp1')}<p data-doc-block-id="b" data-blank-page-id="bp1"><br></p>${brk('k2', 'bp1')}<p data-doc-block-id="c">After</p>`,
        caret: ['b', 0], key: Key.Backspace,
        blocks: ['p:a:Before', 'p:c:After'], label: 'Blank page deleted', at: { blockId: 'a', offset: 6 },
      },
      {
        name: 'Delete in an empty paragraph between two page breaks',
        html: `<p data-doc-block-id="a">Before</p>${brk('k1')}<p data-doc-block-id="b"><br></p>${brk('k2')}<p data-doc-block-id="c">After</p>`,
        caret: ['b', 0], key: Key.Delete,
        blocks: ['p:a:Before', 'p:c:After'], label: 'Blank page deleted', at: { blockId: 'a', offset: 6 },
      },
      {
        name: 'Backspace at the top of the page after a page break',
        html: `<p data-doc-block-id="a">One</p>${brk('k1')}<p data-doc-block-id="b">Two</p>`,
        caret: ['b', 0], key: Key.Backspace,
        blocks: ['p:a:One', 'p:b:Two'], label: 'Page break deleted', at: { blockId: 'a', offset: 3 },
      },
      {
        name: 'Backspace at the top of a page that starts a new paragraph',
        html: `<p data-doc-block-id="a">One</p><p data-doc-block-id="b" data-page-break-before="1">Two</p>`,
        caret: ['b', 0], key: Key.Backspace,
        blocks: ['p:a:One', 'p:b:Two'], label: 'Page break deleted', at: { blockId: 'b', offset: 0 },
      },
    ];
    for (const entry of cases) {
      await app.run((html, id, offset) => { window.__edit.load(html); return window.__edit.caretAt(id, offset); }, entry.html, ...entry.caret);
      const pagesBefore = await app.run(() => document.querySelectorAll('#pageStack > section.doc-page').length);
      await app.keys(entry.key);
      await app.waitFor((label) => window.__facts().history.at(-1) === label, 5000, entry.label);
      const result = await app.run(() => window.__facts());
      assert.deepEqual(result.blocks, entry.blocks, entry.name);
      assert.deepEqual(result.caret, entry.at, entry.name);
      const pagesAfter = await app.run(() => document.querySelectorAll('#pageStack > section.doc-page').length);
      assert.ok(pagesAfter < pagesBefore || entry.label === 'Paragraphs joined', `${entry.name}: pages ${pagesBefore} -> ${pagesAfter}`);
    }
  });

  it('joins the first paragraph of a page with the last one of the page before, or only moves the caret over a split paragraph', async () => {
    await app.run((html) => { window.__edit.load(html); return true; }, filler(40));
    // The first block of page 2 and whether it continues page 1.
    const seam = await app.run(() => {
      const boxes = Array.from(document.querySelectorAll('#pageStack > section.doc-page > .page-content'));
      const last = boxes[0].lastElementChild;
      const first = boxes[1].firstElementChild;
      return { last: last.getAttribute('data-doc-block-id'), first: first.getAttribute('data-doc-block-id') };
    });
    await app.run((id) => {
      const boxes = Array.from(document.querySelectorAll('#pageStack > section.doc-page > .page-content'));
      const first = boxes[1].firstElementChild;
      boxes[1].focus();
      getSelection().collapse(first.firstChild || first, 0);
      return id;
    }, seam.first);
    const before = await app.run(() => window.__facts());
    await app.keys(Key.Backspace);
    if (seam.first === seam.last) {
      const result = await app.run(() => window.__facts());
      assert.deepEqual(result.blocks, before.blocks, 'a split paragraph stays as it is');
      assert.equal(result.caret.blockId, seam.first);
      assert.ok(result.caret.offset > 0, 'the caret moved to the seam on the page before');
    } else {
      await app.waitFor(() => window.__facts().history.at(-1) === 'Paragraphs joined', 5000);
      const result = await app.run(() => window.__facts());
      assert.equal(result.blocks.length, before.blocks.length - 1);
      const joined = result.blocks.find((text) => text.startsWith(`p:${seam.last}:`));
      assert.ok(joined && /northern source, long enough to fill a line\.Filler paragraph/.test(joined), joined);
    }
  });

  it('links a typed address once the word has ended', async () => {
    await app.run(() => { window.__edit.load('<p data-doc-block-id="l1">Go</p>'); return window.__edit.caretAt('l1', 2); });
    await typeKeys(app, ' www.go');
    assert.equal(await app.run(() => document.querySelectorAll('#pageStack a').length), 0, 'no link while typing');
    await typeKeys(app, 'ogle.com. ');
    const result = await app.run(() => {
      const link = document.querySelector('#pageStack a');
      return { href: link && link.getAttribute('href'), text: link && link.textContent, block: link && link.parentNode.textContent.replace(/\u00a0/g, ' ') };
    });
    assert.deepEqual(result, { href: 'https://www.google.com', text: 'www.google.com', block: 'Go www.google.com. ' });
  });
});
