// The session's background work on a long document whose far pages are
// asleep (page virtualization): the status bar's word count is the exact
// count of the saved document after typing, a recovery snapshot written at
// an idle moment holds exactly the saved document, an undone edit stays out
// of the next incremental commit, and an export sees every
// page awake while the far pages go back to sleep after it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLiveReflowHelpers, typeKeys } from './live-reflow-helpers.mjs';

const asleep = () => Array.from(document.querySelectorAll('#pageStack > section.doc-page'))
  .map((page, index) => (page.getAttribute('data-virtualized-page') === '1' ? index : -1)).filter((index) => index >= 0);
const settled = () => {
  const state = window.OrlixDocumentProfile.session().state();
  return !state.pendingCommit && !state.fileOperation;
};
// The exact figures: a full serialization of every page (no commit is pending).
const exactWords = () => {
  const html = window.OrlixDocumentProfile.session().persistenceBarrier();
  return window.OrlixDocumentWordCount.countHtml(html, document).words;
};

// The caret at the end of the last paragraph of a page.
const caretAt = (index) => window.__orlixLive.caretAtPageEnd(index);

describe('a long document with sleeping pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLiveReflowHelpers(app);
    const pages = await app.run(() => {
      const l = window.__orlixLayout;
      l.resetDocument();
      return window.__orlixLive.load(l.generate({ seed: 7, paragraphs: 500, maxWords: 150, headings: 0.1 }));
    });
    assert.ok(pages >= 80, `the document has ${pages} pages`);
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length > 20, 30000);
  });
  after(async () => { if (app) await app.close(); });

  it('shows the exact word count in the status bar after typing in the middle', async () => {
    await app.run(caretAt, 40);
    await typeKeys(app, ' zeta eta');
    await app.waitFor(settled, 20000);
    const expected = await app.run(exactWords);
    const shown = await app.waitFor((words) => {
      const text = document.getElementById('statusWords').textContent;
      return text === `${words} words` ? text : null;
    }, 15000, expected);
    assert.equal(shown, `${expected} words`);
    assert.ok((await app.run(asleep)).length > 20, 'far pages were asleep while counting');
    // A fresh count of every page from scratch agrees with the cached one.
    const fresh = await app.run(() => window.OrlixDocumentProfile.session().refreshWordCount());
    assert.equal(fresh, expected);
  });

  it('writes a recovery snapshot at an idle moment that holds exactly the saved document', async () => {
    await app.run(caretAt, 60);
    await typeKeys(app, ' omega');
    await app.waitFor(settled, 20000);
    await app.run(() => window.OrlixDocumentProfile.session().recovery.schedule(0));
    const stored = await app.waitFor(async () => {
      const snapshot = await window.OrlixPlatform.recovery.get();
      return snapshot && snapshot.data && snapshot.data.html.includes(' omega') ? snapshot.data : null;
    }, 20000);
    assert.ok((await app.run(asleep)).length > 20, 'far pages were asleep');
    const model = await app.run(() => {
      const html = window.OrlixDocumentProfile.session().persistenceBarrier();
      const current = window.OrlixDocumentProfile.getModel();
      return { html, title: current.title, styles: current.styles, sections: current.sections };
    });
    assert.equal(stored.html.length, model.html.length);
    assert.ok(stored.html === model.html, 'the snapshot html is the full serialization');
    assert.deepEqual({ title: stored.title, styles: stored.styles, sections: stored.sections },
      { title: model.title, styles: model.styles, sections: model.sections });
  });

  it('keeps an undone edit out of the saved document when typing goes on elsewhere', async () => {
    await app.run(caretAt, 10);
    await typeKeys(app, ' undonetext');
    await app.waitFor(settled, 20000);
    await app.run(() => window.OrlixDocumentProfile.session().undo());
    await app.run(caretAt, 30);
    await typeKeys(app, ' kepttext');
    await app.waitFor(settled, 20000);
    // The commit after the undo patched only the pages it marked: the rest
    // of the saved markup comes from the incremental store.
    const saved = await app.run(() => window.OrlixDocumentProfile.getModel().html);
    assert.ok(saved.includes(' kepttext'), 'the later typing is saved');
    assert.ok(!saved.includes('undonetext'), 'the undone typing stays out');
  });

  it('runs an exporter with every page awake and puts the far pages back to sleep after it', async () => {
    const sleeping = await app.run(asleep);
    assert.ok(sleeping.length > 20);
    const seen = await app.run(async () => {
      const session = window.OrlixDocumentProfile.session();
      let observed = null;
      session.setExporter('txt', async (model) => {
        const pages = Array.from(document.querySelectorAll('#pageStack > section.doc-page'));
        observed = {
          asleep: pages.filter((page) => page.getAttribute('data-virtualized-page') === '1').length,
          empty: pages.filter((page) => !page.querySelector(':scope > .page-content').firstElementChild).length,
          html: model.html.length,
        };
        // Stops before the save dialog: the test cannot answer a native one.
        throw new Error('The test exporter stopped here.');
      });
      await session.exportDocument('txt');
      const toasts = Array.from(document.querySelectorAll('#toastRegion .orlix-toast')).map((t) => t.textContent);
      return { observed, toast: toasts.at(-1) };
    });
    assert.deepEqual({ asleep: seen.observed.asleep, empty: seen.observed.empty }, { asleep: 0, empty: 0 });
    assert.ok(seen.observed.html > 100000);
    assert.equal(seen.toast, 'Export failed. The test exporter stopped here.');
    assert.deepEqual(await app.run(asleep), sleeping, 'the same pages sleep again');
  });
});
