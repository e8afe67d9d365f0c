// Live reflow deep in a long document of full pages: lines typed on page 150
// ripple down every following page to the last page. Once typing pauses, the
// pages the chains passed far from the view go back to snapshots, so the
// live pages do not grow with them, and the saved document (incremental
// serialization, then a full one) still holds exactly the typed text, with
// no page saved or shown empty. The splitter's in-place cut is checked in a
// box of known lines.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLiveReflowHelpers, typeKeys } from './live-reflow-helpers.mjs';

describe('a ripple to the end of a long document', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  // The splitter as a push uses it: the block cut where it stands in a box
  // of six lines, the head left in the block's place (before an object that
  // follows the text), the tail's continuation lines counted for the widow
  // rule, and the cut taken from one measurement with or without checking
  // the head. Each case gives the lines of head and tail.
  it('cuts a block in place from one measurement', async () => {
    const CASES = [
      // name, options, expected [head lines, tail lines]
      ['checked head, widows 2', { tailLines: 0 }, [5, 2]],
      ['unchecked head gives the same cut', { tailLines: 0, verify: false }, [5, 2]],
      ['one continuation line counts for the widows', { tailLines: 1 }, [6, 1]],
      ['relaxed rules', { relaxWidowOrphan: true, verify: false }, [6, 1]],
    ];
    const results = await app.run((cases) => {
      const split = window.OrlixDocumentParagraphSplit;
      const out = [];
      for (const [name, options] of cases) {
        const box = document.createElement('div');
        // Seven lines of 20 px in a box with room for six and a half.
        Object.assign(box.style, { position: 'fixed', left: '0', top: '0', width: '320px', height: '130px', font: '16px/20px monospace', overflow: 'hidden' });
        const block = document.createElement('p');
        block.setAttribute('data-doc-block-id', 'cut-test');
        block.style.margin = '0';
        block.innerHTML = Array.from({ length: 7 }, (_, i) => `line ${i} of the block`).join('<br>');
        const marker = document.createElement('span');
        marker.setAttribute('data-doc-generated', 'proxy');
        box.append(block, marker);
        document.body.appendChild(box);
        const overflows = (container) => container.firstElementChild.getBoundingClientRect().bottom > container.getBoundingClientRect().bottom + 0.5;
        const parts = split.splitBlockToFit(block, box, {
          overflows, rules: { enabled: true, widows: 2, orphans: 2 }, inPlace: true, keepHead: true, ...options,
        });
        const lines = (element) => Math.round(element.getBoundingClientRect().height / 20);
        const row = { name, split: Boolean(parts) };
        if (parts) {
          row.headInPlace = parts[0].parentNode === box && parts[0].nextSibling === marker;
          row.head = lines(parts[0]);
          box.appendChild(parts[1]);
          row.tail = lines(parts[1]);
          row.text = parts[0].textContent + parts[1].textContent === block.textContent;
        }
        box.remove();
        out.push(row);
      }
      return out;
    }, CASES);
    for (const [index, [name, , [head, tail]]] of CASES.entries()) {
      assert.deepEqual(results[index], { name, split: true, headInPlace: true, head, tail, text: true }, name);
    }
  });

  it('keeps the live pages few and saves exactly what was typed', async () => {
    // Long paragraphs without widow and orphan rules fill every page to its
    // last line, so a line pushed off page 150 travels to the end.
    const setup = await app.run(async () => {
      const t = window.__orlixLive;
      const l = window.__orlixLayout;
      l.resetDocument();
      t.load(l.generate({ seed: 7, paragraphs: 420, maxWords: 400, widowOrphan: '0' }));
      const list = t.pages();
      const page = list[149];
      page.scrollIntoView({ block: 'center' });
      await t.frames(6);
      // The last paragraph that ends on the page, so the text goes at a paragraph's end.
      const blocks = Array.from(t.box(page).children)
        .filter((element) => element.matches('p') && !element.hasAttribute('data-orlix-flow-continuation-end'));
      blocks[blocks.length - 1].setAttribute('data-test-target', '1');
      t.placeCaret('[data-test-target="1"]', 'end');
      await t.frames(3);
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      const end = list[list.length - 1];
      const holder = document.createElement('div');
      holder.innerHTML = runtime.peekContentHtml(end) || t.box(end).innerHTML;
      return { pages: list.length, state: runtime.state(), lastPageText: holder.textContent };
    });
    assert.ok(setup.pages >= 180 && setup.pages <= 240, `a long document (${setup.pages} pages)`);
    assert.ok(setup.state.enabled && setup.state.hydratedPages < 40, `far pages are snapshots: ${JSON.stringify(setup.state)}`);
    const before = await app.run(() => window.__orlixLive.savedText());

    // More than a line's worth of text: at least two chains of pushes.
    const typed = ' rivers carry silt down to the delta where students measure it every spring and write up their field notes';
    await typeKeys(app, typed);
    // The chains advance two pages per frame; wait until the last page has
    // received text and the runs are over.
    let settled = null;
    for (let i = 0; i < 200 && !settled; i += 1) {
      settled = await app.run(async (lastPageText) => {
        const t = window.__orlixLive;
        await t.frames(8);
        const list = t.pages();
        const end = list[list.length - 1];
        const holder = document.createElement('div');
        const runtime = window.OrlixDocumentProfile.layout().runtime;
        holder.innerHTML = runtime.peekContentHtml(end) || t.box(end).innerHTML;
        if (holder.textContent === lastPageText) return null;
        await t.frames(8);
        return { pages: list.length, state: runtime.state() };
      }, setup.lastPageText);
    }
    assert.ok(settled, 'the lines typed on page 150 rippled to the last page');
    // Once typing has paused, the pages the chains passed far from the view go back.
    const released = await app.run(async () => {
      const runtime = window.OrlixDocumentProfile.layout().runtime;
      for (let i = 0; i < 50 && runtime.state().hydratedPages >= 45; i += 1) await new Promise((resolve) => setTimeout(resolve, 100));
      return { state: runtime.state(), counters: window.OrlixDocumentProfile.reflow().counters() };
    });
    settled.state = released.state;
    assert.ok(released.counters.released > 0, `passed pages were released: ${JSON.stringify(released.counters)}`);
    assert.ok(settled.state.hydratedPages < 45,
      `pages the chain passed went back to snapshots (${settled.state.hydratedPages} of ${settled.pages} live)`);

    // What the incremental serializer saves, read while the passed pages are snapshots.
    const saved = await app.run(() => window.__orlixLive.savedText());
    const flat = saved.replace(/\u00a0/g, ' ');
    const at = flat.indexOf(typed.trim());
    assert.ok(at > 0, 'the typed text is saved in one piece');
    // Before the typed text and after it, the saved text is what it was.
    assert.equal(flat.slice(0, at - 1) + flat.slice(at + typed.length - 1), before.replace(/\u00a0/g, ' '),
      `the saved text is the old one with the typed text inserted: ${JSON.stringify(flat.slice(at - 60, at + typed.length + 60))}`);

    const check = await app.run(async () => {
      const t = window.__orlixLive;
      const profile = window.OrlixDocumentProfile;
      const runtime = profile.layout().runtime;
      const list = t.pages();
      // No dehydrated page is kept without content.
      const emptySnapshots = list.filter((page) => runtime.isVirtualized(page)
        && !(runtime.peekContentHtml(page) || '').includes('data-doc-block-id')).map((page) => page.dataset.page);
      const incremental = profile.session().syncIncrementalCanonicalModel();
      runtime.hydrateAll();
      await t.frames(2);
      const emptyPages = list.filter((page) => !(t.box(page).textContent || '').trim()).map((page) => page.dataset.page);
      // A structural mark makes the next sync serialize every page afresh.
      profile.pagination().markStructural(0, list.length - 1);
      const full = profile.session().syncIncrementalCanonicalModel();
      const overflow = list.filter((page) => profile.layout().overflows(t.box(page))).map((page) => page.dataset.page);
      return { emptySnapshots, emptyPages, same: incremental === full, overflow, lengths: [incremental.length, full.length] };
    });
    assert.deepEqual(check.emptySnapshots, [], 'every snapshot holds blocks');
    assert.deepEqual(check.emptyPages, [], 'every page shows text once hydrated');
    assert.deepEqual(check.overflow, [], 'no page overflows');
    assert.ok(check.same, `the incremental serialization equals a full one of the live pages (${check.lengths})`);
  });
});
