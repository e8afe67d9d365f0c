// Helpers for tests that edit real documents: a real double click through
// WebDriver pointer actions (and an in-place header or footer edit started
// with it), native file dialogs answered with real X key events, and a
// document kept in a real .owrite file that
// is saved with Ctrl+S and opened again from disk.
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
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

// Scrolls a page into view and gives a point in its header or footer area.
const pointIn = (app, pageIndex, kind) => app.run((index, part) => {
  const page = document.querySelectorAll('#pageStack > section.doc-page')[index];
  // Toasts float over the bottom of the view; they are not what is clicked here.
  for (const toast of document.querySelectorAll('#toastRegion .orlix-toast')) toast.remove();
  page.scrollIntoView({ block: part === 'header' ? 'start' : 'end' });
  const rect = page.getBoundingClientRect();
  const content = page.querySelector('.page-content').getBoundingClientRect();
  const y = part === 'header' ? rect.top + (content.top - rect.top) / 2 : rect.bottom - 20;
  const x = rect.left + rect.width / 2;
  const hit = document.elementFromPoint(x, y);
  return { x, y, hit: hit ? hit.className || hit.localName : null };
}, pageIndex, kind);

// Double-clicks into a page's header or footer. The view may still move
// after a layout (the caret is kept in sight), and on a busy machine two
// clicks can arrive too far apart to make a double click: the point is taken
// again once the view has settled, and a failed try is repeated a little
// aside, after the double-click time, so it does not count as a third click.
export async function startEditing(app, pageIndex, kind) {
  let point = null;
  for (let attempt = 0; attempt < 3; attempt += 1) {
    await pointIn(app, pageIndex, kind);
    await sleep(500);
    point = await pointIn(app, pageIndex, kind);
    await doubleClickAt(app, point.x + attempt * 24, point.y);
    if (await app.run(() => window.OrlixDocumentHeaderFooterEditing.isEditing())) return;
  }
  throw new Error(`no ${kind} edit started on page ${pageIndex + 1} (the point hits ${point.hit})`);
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

// X input through xdotool on the app's display.
export function xdotool(app, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...app.env, DISPLAY: app.display }, timeout: 15000 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`xdotool ${args.join(' ')} failed: ${stderr || error.message}`));
      else resolve(stdout);
    });
  });
}

// Answers the app's native file dialog with a full path typed with real key
// events: into the save dialog's name field (replacing the proposed name), or
// into the open dialog's location field (Ctrl+L). GTK's name completion can
// still be busy on a loaded machine, so an answer the dialog did not take is
// typed again, a few times at most.
export async function answerFileDialog(app, mainId, file, { save }) {
  const dialog = await until(async () => (await app.windows()).find((w) => w.mapped && w.id !== mainId), 20000,
    'the native file dialog');
  const closed = async () => !(await app.windows()).some((w) => w.mapped && w.id === dialog.id);
  for (let attempt = 1; attempt <= 3; attempt += 1) {
    await xdotool(app, ['windowfocus', '--sync', String(dialog.id)]);
    if (!save) await xdotool(app, ['key', '--clearmodifiers', 'ctrl+l']);
    await xdotool(app, ['key', '--clearmodifiers', 'ctrl+a']);
    await xdotool(app, ['type', '--delay', '15', file]);
    // Let GTK's name completion settle on what was typed before confirming.
    await sleep(300 * attempt + 300);
    await xdotool(app, ['key', 'Return']);
    try {
      await until(closed, attempt === 3 ? 20000 : 6000, 'the dialog to close');
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

// The id of the app's main window.
export async function mainWindowId(app) {
  const windows = (await app.windows()).filter((w) => w.mapped && w.deletable);
  return windows[0].id;
}
