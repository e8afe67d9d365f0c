// Helpers for tests that edit real documents: a real double click through
// WebDriver pointer actions, and a document kept in a real .owrite file that
// is saved with Ctrl+S and opened again from disk.
import { readFileSync, writeFileSync } from 'node:fs';
import { Key, makeProfileDir, removeProfileDir, startApp, until } from './harness.mjs';

// Double-clicks at a point of the page's viewport with real mouse events.
export async function doubleClickAt(app, x, y) {
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  const route = app.session.sessionRoute('/actions');
  await app.session.request('POST', route, {
    actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) }, ...press, ...press],
    }],
  });
  await app.session.request('DELETE', route);
}

// Writes a real .owrite package holding `html` (and the model members
// `more`) to `file`, titled "Essay" and owned by Ana Horvat: an app started on
// `profile` builds it, so it is signed with that profile's identity.
// Returns the package bytes.
export async function writeSignedPackage(profile, file, html, more = {}) {
  const maker = await startApp({ profileDir: profile });
  try {
    const base64 = await maker.run(async (source, extra) => {
      const models = window.OrlixDocumentModel;
      const model = models.newDocument({ title: 'Essay', language: 'en' });
      model.html = source;
      Object.assign(model, extra);
      const built = await window.orlixDesktop.buildProjectPackage({ write: models.persistableContent(model) }, {
        studentOwner: { firstName: 'Ana', lastName: 'Horvat' }, eventType: 'create-and-save', suggestedName: 'Essay',
      });
      return window.OrlixOfficePlatform.bytesBase64(built.bytes);
    }, html, more);
    const bytes = Buffer.from(base64, 'base64');
    writeFileSync(file, bytes);
    return bytes;
  } finally {
    await maker.close();
  }
}

// Starts the app on a real .owrite file holding `html` (and the model
// members `more`), opened from the command line as a student would. close()
// ends the app and removes the profile.
export async function startWithDocument(file, html, more = {}) {
  const profile = makeProfileDir();
  await writeSignedPackage(profile, file, html, more);
  const app = await startApp({ profileDir: profile, args: [file] });
  await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 30000);
  const close = app.close;
  app.close = async () => {
    await close();
    removeProfileDir(profile);
  };
  return app;
}

// Opens the file again from disk (it is in the recent list once saved).
export async function reopen(app, file) {
  const result = await app.run(async (path) => {
    const opened = await window.OrlixDocumentProfile.requestOpenPath(path);
    return Boolean(opened && !opened.canceled);
  }, file);
  if (!result) throw new Error(`${file} did not open`);
}

// Ctrl+S in place, then the file is read again from disk.
export async function saveAndReopen(app, file) {
  const before = readFileSync(file);
  await app.keys(Key.Control, 's');
  await until(() => !readFileSync(file).equals(before), 20000, 'the file to change');
  await app.waitFor(() => {
    const state = window.OrlixDocumentProfile.state();
    return state.dirty === false && state.fileOperation === '';
  }, 20000);
  await reopen(app, file);
}

// Runs in the page: window.__edit with the saved markup of the pages, the
// history rows [label, current], a caret placed in a block, and loading
// markup as a new document state.
function pageHelpers() {
  if (window.__edit) return true;
  const collector = window.OrlixDocumentBlocks.createCollector({
    pages: () => Array.from(document.querySelectorAll('#pageStack > section.doc-page')),
    contentBox: (page) => page.querySelector(':scope > .page-content'),
  });
  const session = () => window.OrlixDocumentProfile.session();
  window.__edit = {
    saved: () => collector.serializeHtml(),
    history: () => session().history.list().map((entry) => [entry.label, entry.current]),
    caretAt(id, offset) {
      const block = document.querySelector(`#pageStack [data-doc-block-id="${id}"]`);
      block.closest('.page-content').focus();
      getSelection().collapse(block.firstChild || block, offset);
      return true;
    },
    load(html, extra = {}) {
      session().loadModel({ ...JSON.parse(JSON.stringify(session().getModel())), ...extra, html });
      return true;
    },
    toasts: () => Array.from(document.querySelectorAll('#toastRegion .orlix-toast')).map((toast) => toast.textContent),
  };
  return true;
}

export async function installPageHelpers(app) {
  await app.run(pageHelpers);
}
