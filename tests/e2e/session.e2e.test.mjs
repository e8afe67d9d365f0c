// The document session in the real app under Xvfb, driven with real key
// events: a quick burst of typing is one history entry, the history list and
// the Undo and Redo buttons, the 80-entry cap seen through undo, Ctrl+N with
// the unsaved-changes question and the new-document dialog, undo after a save
// makes the document dirty again, two quick Ctrl+S write the file once, and a
// recovery snapshot left by a killed app is offered at the next start and
// restores the text.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key, descendants, makeProfileDir, removeProfileDir, startApp, stopPid, until } from './harness.mjs';
import { PACKAGE_OPTIONS } from '../editor/fixtures/packages/package-fixtures.mjs';
import { repoRoot } from '../editor/load.mjs';
import { writeSignedPackage } from './editing-helpers.mjs';

const pageText = () => [...document.querySelectorAll('#pageStack .page-content')].map((c) => c.innerText).join('\n');
const historyLabels = () => window.OrlixDocumentProfile.session().history.list().map((row) => row.label);
const settled = () => {
  const state = window.OrlixDocumentProfile.session().state();
  return !state.pendingCommit && !state.fileOperation;
};
const buttonStates = (ids) => ids.map((id) => {
  const button = document.getElementById(id);
  return button ? !button.disabled : null;
});
const toasts = () => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => [t.dataset.kind, t.textContent]);
// What an open dialog shows: its title, field captions and buttons.
const dialogShown = (css) => {
  const dialog = document.querySelector(css);
  if (!dialog || !dialog.open) return null;
  return {
    title: dialog.querySelector('.orlix-ui-dialog-title') ? dialog.querySelector('.orlix-ui-dialog-title').textContent : '',
    text: dialog.querySelector('.orlix-ui-dialog-text') ? dialog.querySelector('.orlix-ui-dialog-text').textContent : '',
    captions: [...dialog.querySelectorAll('.session-dialog-caption')].map((c) => c.textContent),
    buttons: [...dialog.querySelectorAll('.orlix-ui-dialog-buttons button')].map((b) => b.textContent),
  };
};

// Reads package bytes (Base64) with the app's own package reader.
const inspectInPage = async (base64, options) => {
  const read = await window.OrlixTesselPackageBrowser.inspect(window.OrlixOfficePlatform.base64Bytes(base64), { ...options });
  return { status: read.verification.status, content: JSON.stringify(read.content), events: read.authorship.events.map((e) => e.type) };
};

const UNDO_IDS = ['reviewHistoryUndoButton', 'reviewHistoryRedoButton'];

describe('a new document: typing, the history list, the new-document dialog and the undo limit', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { if (app) await app.close(); });

  it('makes one history entry labelled "Document edit" from ten characters typed quickly', async () => {
    const before = await app.run(historyLabels);
    assert.deepEqual(before, ['Document opened']);
    await app.type('#pageStack .page-content', 'Quick fox!');
    await app.waitFor(settled, 10000);
    assert.deepEqual(await app.run(historyLabels), ['Document opened', 'Document edit']);
    assert.equal((await app.run(pageText)).trim(), 'Quick fox!');
    assert.equal(await app.run(() => window.OrlixDocumentProfile.session().state().dirty), true);
  });

  it('shows the history list under the History button and restores the entry chosen', async () => {
    await app.click('#ribbonTabReview');
    assert.deepEqual(await app.run(buttonStates, UNDO_IDS), [true, false], 'undo possible, nothing to redo');
    await app.click('#reviewHistoryShowButton');
    const shown = await app.waitFor(() => {
      const list = document.querySelector('[data-history-popover]');
      if (!list) return null;
      const button = document.getElementById('reviewHistoryShowButton').getBoundingClientRect();
      const box = list.getBoundingClientRect();
      return {
        count: list.querySelector('.history-popover-count').textContent,
        rows: [...list.querySelectorAll('.history-popover-entry')].map((row) => [
          row.querySelector('.history-popover-label').textContent, row.className.replace('history-popover-entry', '').trim(),
          /^\d{1,2}:\d\d/.test(row.querySelector('.history-popover-time').textContent),
        ]),
        gap: Math.round(box.top - button.bottom),
        focused: document.activeElement.classList.contains('current'),
      };
    });
    assert.deepEqual(shown, {
      count: '2/2', rows: [['Document opened', 'past', true], ['Document edit', 'current', true]], gap: 6, focused: true,
    });
    // Escape closes it; the keyboard can open it again and choose an entry.
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('[data-history-popover]'));
    await app.click('#reviewHistoryShowButton');
    await app.waitFor(() => document.activeElement && document.activeElement.matches('.history-popover-entry.current'));
    await app.keys(Key.ArrowUp);
    await app.keys(Key.Enter);
    await app.waitFor(() => !document.querySelector('[data-history-popover]'));
    await app.waitFor(() => window.OrlixDocumentProfile.session().state().historyIndex === 0);
    assert.equal((await app.run(pageText)).trim(), '');
    assert.deepEqual(await app.run(buttonStates, UNDO_IDS), [false, true], 'at the first entry only redo is possible');

    await app.click('#reviewHistoryRedoButton');
    await app.waitFor(() => window.OrlixDocumentProfile.session().state().historyIndex === 1);
    assert.equal((await app.run(pageText)).trim(), 'Quick fox!');
    assert.deepEqual(await app.run(buttonStates, UNDO_IDS), [true, false]);
  });

  it('Ctrl+N asks about the unsaved changes, then the new-document dialog creates the chosen page', async () => {
    await app.click('#pageStack .page-content');
    await app.keys(Key.Control, 'n');
    const question = await app.waitFor(dialogShown, 10000, 'dialog.orlix-ui-dialog-layer[role="alertdialog"]');
    assert.deepEqual(question, {
      title: 'Unsaved changes', text: 'Save your changes before continuing?', captions: [], buttons: ['Don’t Save', 'Cancel', 'Save'],
    });
    await app.click('dialog.orlix-ui-dialog-layer[role="alertdialog"] .orlix-ui-dialog-button:first-child');

    const css = 'dialog.session-new-document';
    assert.deepEqual(await app.waitFor(dialogShown, 10000, css), {
      title: 'New document', text: '', captions: ['Title', 'Page size', 'Orientation', 'Margins'], buttons: ['Cancel', 'Create'],
    });
    assert.deepEqual(await app.run(() => {
      const form = document.querySelector('dialog.session-new-document form');
      const options = (name) => [...form.elements[name].options].map((o) => o.textContent);
      return {
        title: form.elements.title.value, focused: document.activeElement === form.elements.title,
        sizes: options('size'), orientations: options('orientation'), margins: options('margins'),
        chosen: ['size', 'orientation', 'margins'].map((name) => form.elements[name].value),
      };
    }), {
      title: 'Untitled document', focused: true, sizes: ['A4', 'Letter', 'Legal', 'A5', 'A3'],
      orientations: ['portrait', 'landscape'], margins: ['normal', 'narrow', 'wide'], chosen: ['A4', 'portrait', 'normal'],
    });
    // Everything from the keyboard: the title replaces the selected one, each
    // list opens with Enter, moves one down and takes it with Enter.
    await app.keys(Key.Control, 'a');
    await app.type(`${css} input[name="title"]`, 'Field notes');
    for (let i = 0; i < 3; i += 1) {
      await app.keys(Key.Tab);
      await app.keys(Key.Enter);
      await app.waitFor(() => document.querySelector('#orlix-velar-select-popup'));
      await app.keys(Key.ArrowDown);
      await app.keys(Key.Enter);
      await app.waitFor(() => !document.querySelector('#orlix-velar-select-popup'));
    }
    await app.type(`${css} input[name="title"]`, Key.Enter);
    await app.waitFor(() => !document.querySelector('dialog.session-new-document'));
    await app.waitFor(settled);

    const made = await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      const page = document.querySelector('#pageStack > section.doc-page');

      return {
        title: model.title, size: model.page.size, orientation: model.page.orientation, margins: model.page.margins,
        pageWidth: page.offsetWidth, pageHeight: page.offsetHeight, labels: window.OrlixDocumentProfile.session().history.list().map((r) => r.label),
        dirty: window.OrlixDocumentProfile.session().state().dirty, windowTitle: document.title,
      };
    });
    const px = (mm) => Math.round((mm * 96) / 25.4);
    assert.deepEqual(made, {
      title: 'Field notes', size: 'Letter', orientation: 'landscape', margins: { top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 },
      pageWidth: px(279.4), pageHeight: px(215.9), labels: ['New document'], dirty: false, windowTitle: 'Field notes — Orlix Write',
    });
    assert.equal((await app.run(pageText)).trim(), '');
  });

  it('Escape in the new-document dialog keeps the document; Create takes the defaults', async () => {
    await app.click('#pageStack .page-content');
    await app.keys(Key.Control, 'n');
    await app.waitFor(dialogShown, 10000, 'dialog.session-new-document');
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('dialog.session-new-document'));
    assert.deepEqual(await app.run(() => [window.OrlixDocumentProfile.getModel().title, window.OrlixDocumentProfile.getModel().page.size]),
      ['Field notes', 'Letter']);

    await app.click('#ribbonTabFile');
    await app.click('#fileNewButton');
    await app.waitFor(dialogShown, 10000, 'dialog.session-new-document');
    await app.click('dialog.session-new-document button[data-action="submit"]');
    await app.waitFor(() => !document.querySelector('dialog.session-new-document'));
    // The title follows once the host has been told about the new document.
    await app.waitFor(() => document.title === 'Untitled document — Orlix Write');
    assert.deepEqual(await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      return [model.title, model.page.size, model.page.orientation, document.title];
    }), ['Untitled document', 'A4', 'portrait', 'Untitled document — Orlix Write']);
  });

  it('after 81 changes undo reaches back exactly 79 steps', async () => {
    assert.deepEqual(await app.run(historyLabels), ['New document']);
    const letters = Array.from({ length: 81 }, (_, i) => String.fromCharCode(97 + (i % 26)));
    for (const letter of letters) {
      await app.type('#pageStack .page-content', letter);
      await app.waitFor(settled, 10000);
    }
    assert.equal((await app.run(pageText)).trim(), letters.join(''));
    assert.deepEqual(await app.run(() => {
      const state = window.OrlixDocumentProfile.session().state();
      return [state.historySize, state.historyIndex];
    }), [80, 79], 'the oldest entries were dropped beyond 80');

    let steps = 0;
    for (;;) {
      const before = await app.run(() => window.OrlixDocumentProfile.session().state().historyIndex);
      await app.keys(Key.Control, 'z');
      const after = await app.run(() => window.OrlixDocumentProfile.session().state().historyIndex);
      if (after === before) break;
      assert.equal(after, before - 1, 'each Ctrl+Z goes back one entry');
      steps += 1;
      assert.ok(steps <= 81, 'undo must stop');
    }
    assert.equal(steps, 79);
    // The oldest entry left is the one after the second change.
    assert.equal((await app.run(pageText)).trim(), 'ab');
    await app.click('#ribbonTabReview');
    assert.deepEqual(await app.run(buttonStates, UNDO_IDS), [false, true]);
    await app.keys(Key.Control, Key.Shift, 'z');
    await app.waitFor(() => window.OrlixDocumentProfile.session().state().historyIndex === 1);
    assert.equal((await app.run(pageText)).trim(), 'abc');
  });

  it('Review > Word count shows the counts; File > Properties changes title and author as one step', async () => {
    await app.click('#pageStack .page-content');
    await app.keys(Key.Control, Key.End);
    await app.type('#pageStack .page-content', ` de fg${Key.Enter}hij`);
    await app.waitFor(settled);
    await app.click('#ribbonTabReview');
    await app.click('#reviewWordCountButton');
    const counts = await app.waitFor(() => {
      const dialog = document.querySelector('dialog.session-word-count-dialog');
      return dialog ? [...dialog.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]) : null;
    });
    assert.deepEqual(counts, [
      ['Words', '4'], ['Paragraphs', '2'], ['Characters (no spaces)', '10'], ['Characters (with spaces)', '12'], ['Pages', '1'],
    ]);
    await app.keys(Key.Enter);
    await app.waitFor(() => !document.querySelector('dialog.session-word-count-dialog'));

    await app.click('#ribbonTabFile');
    await app.click('#fileDocumentPropertiesButton');
    const css = 'dialog.session-properties';
    assert.deepEqual(await app.waitFor(dialogShown, 10000, css), {
      title: 'Document properties', text: '', captions: ['Title', 'Author', 'Description', 'Created', 'Modified'], buttons: ['Cancel', 'Apply'],
    });
    const shown = await app.run(() => {
      const dialog = document.querySelector('dialog.session-properties');
      const form = dialog.querySelector('form');
      const model = window.OrlixDocumentProfile.getModel();
      return {
        legend: dialog.querySelector('legend').textContent,
        title: form.elements.title.value,
        multiLine: form.elements.description.tagName,
        readOnly: [form.elements.createdAt.readOnly, form.elements.updatedAt.readOnly],
        created: form.elements.createdAt.value === new Date(model.createdAt).toLocaleString(document.documentElement.lang || undefined),
      };
    });
    assert.deepEqual(shown, { legend: 'General', title: 'Untitled document', multiLine: 'TEXTAREA', readOnly: [true, true], created: true });
    await app.keys(Key.Control, 'a');
    await app.type(`${css} input[name="title"]`, '  Lab report ');
    await app.type(`${css} input[name="author"]`, 'Ana Horvat');
    await app.type(`${css} textarea[name="description"]`, `Week 3${Key.Enter}Titration`);
    await app.type(`${css} input[name="author"]`, Key.Enter);
    await app.waitFor(() => !document.querySelector('dialog.session-properties'));
    assert.deepEqual(await app.run(() => {
      const model = window.OrlixDocumentProfile.getModel();
      const labels = window.OrlixDocumentProfile.session().history.list().map((row) => row.label);
      return [model.title, model.metadata.author, model.metadata.description, labels.at(-1), document.title];
    }), ['Lab report', 'Ana Horvat', 'Week 3\nTitration', 'Document properties changed', '• Lab report — Orlix Write']);
  });

  it('in Croatian: the status bar, the new-document dialog, the word count, a history label and a host failure read from the catalog', async () => {
    const hr = JSON.parse(readFileSync(path.join(repoRoot, 'assets/i18n/hr.json'), 'utf8'));
    const keys = new Set(Object.keys(JSON.parse(readFileSync(path.join(repoRoot, 'assets/i18n/en.json'), 'utf8'))));
    await app.run(async () => { await window.OrlixI18n.load('hr'); });
    await app.waitFor((expected) => document.getElementById('statusPage').textContent === expected, 5000,
      hr.statusPage.replace('{page}', '1').replace('{total}', '1'));
    const seen = [];

    await app.type('#pageStack .page-content', ' dva');
    await app.waitFor(settled, 10000);
    assert.equal((await app.run(historyLabels)).at(-1), hr.historyDocumentEdit);
    const words = await app.waitFor(() => {
      const text = document.getElementById('statusWords').textContent;
      return /riječ/.test(text) ? text : null;
    }, 5000);
    seen.push(words, await app.run(() => document.getElementById('statusPage').textContent));

    await app.click('#ribbonTabReview');
    await app.click('#reviewWordCountButton');
    const counts = await app.waitFor(dialogShown, 10000, 'dialog.session-word-count-dialog');
    const rows = await app.run(() => [...document.querySelectorAll('dialog.session-word-count-dialog dt')].map((dt) => dt.textContent));
    assert.deepEqual({ ...counts, rows }, {
      title: hr.sessionWordCountTitle, text: '', captions: [], buttons: [hr.dialogOk],
      rows: [hr.sessionWordCountWords, hr.sessionWordCountParagraphs, hr.sessionWordCountCharacters, hr.sessionWordCountCharactersSpaces, hr.sessionWordCountPages],
    });
    seen.push(counts.title, ...counts.buttons, ...rows);
    await app.keys(Key.Enter);
    await app.waitFor(() => !document.querySelector('dialog.session-word-count-dialog'));

    // A clean document: Ctrl+N goes straight to the new-document dialog.
    await app.run(() => window.OrlixDocumentProfile.session().markDirty(false));
    await app.click('#pageStack .page-content');
    await app.keys(Key.Control, 'n');
    const dialog = await app.waitFor(dialogShown, 10000, 'dialog.session-new-document');
    const form = await app.run(() => {
      const shown = document.querySelector('dialog.session-new-document form');
      return { prefilled: shown.elements.title.value, orientations: [...shown.elements.orientation.options].map((o) => [o.value, o.textContent]) };
    });
    assert.deepEqual({ ...dialog, ...form }, {
      title: hr.sessionNewDocumentTitle, text: '',
      captions: [hr.sessionFieldTitle, hr.sessionFieldPageSize, hr.sessionFieldOrientation, hr.sessionFieldMargins],
      buttons: [hr.dialogCancel, hr.dialogCreate], prefilled: hr.untitledDocument,
      orientations: [['portrait', hr.sessionOrientationPortrait], ['landscape', hr.sessionOrientationLandscape]],
    });
    seen.push(dialog.title, ...dialog.captions, ...dialog.buttons);
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('dialog.session-new-document'));

    // The host refuses a path outside its recent list; its English reply is shown in Croatian.
    await app.run(() => window.OrlixDocumentProfile.requestOpenPath('/nowhere/Not recent.owrite'));
    const toast = await app.waitFor(() => {
      const found = [...document.querySelectorAll('#toastRegion .orlix-toast[data-kind="error"]')].map((t) => t.textContent);
      return found.length ? found.at(-1) : null;
    }, 10000);
    assert.equal(toast, hr.fileChooseRecent);
    seen.push(toast);
    assert.deepEqual(seen.filter((text) => keys.has(text) || /^[a-z]+[A-Z][A-Za-z0-9]*$/.test(text)), [], 'no text shows a raw key');
    await app.run(async () => { await window.OrlixI18n.load('en'); });
  });
});

describe('a saved project: undo after a save, two quick Ctrl+S, recovery after a crash', () => {
  let profile;
  let folder;
  let essay;
  let app;

  before(async () => {
    profile = makeProfileDir();
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-session-'));
    essay = path.join(folder, 'Essay.owrite');
    await writeSignedPackage(profile, essay, '<p>Rivers shape valleys.</p>');
    // Snapshots as often as the settings allow (15 s).
    const appFolder = path.join(profile, 'config', 'app.orlix.write');
    mkdirSync(appFolder, { recursive: true });
    writeFileSync(path.join(appFolder, 'settings.json'), `${JSON.stringify({ files: { autosaveIntervalSeconds: 15 } }, null, 2)}\n`);
    app = await startApp({ profileDir: profile, args: [essay] });
    await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 30000);
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
    rmSync(folder, { recursive: true, force: true });
  });

  it('undo after a save makes the document dirty again and keeps its modified time', async () => {
    await app.type('#pageStack .page-content', ' Deltas grow.');
    await app.keys(Key.Control, 's');
    await app.waitFor(() => window.OrlixDocumentProfile.session().state().dirty === false
      && !window.OrlixDocumentProfile.session().state().fileOperation, 20000);
    assert.equal(await app.run(() => document.title), 'Essay — Orlix Write');
    const saved = await app.run(() => window.OrlixDocumentProfile.getModel().updatedAt);

    await app.keys(Key.Control, 'z');
    await app.waitFor(() => window.OrlixDocumentProfile.session().state().dirty === true);
    assert.equal(await app.run(() => document.title), '• Essay — Orlix Write');
    await until(async () => (await app.windowTitle()) === '• Essay — Orlix Write', 10000, 'the dirty GTK title');
    assert.equal(await app.run(() => window.OrlixDocumentProfile.getModel().updatedAt), saved);
    assert.doesNotMatch(await app.run(pageText), /Deltas grow\./);
  });

  it('two quick Ctrl+S write the file once', async () => {
    await app.click('#pageStack .page-content');
    await app.keys(Key.Control, Key.End);
    await app.type('#pageStack .page-content', ' Floods renew the soil.');
    await app.waitFor(settled);
    const previous = readFileSync(essay);
    const read = (bytes) => app.run(inspectInPage, bytes.toString('base64'), PACKAGE_OPTIONS);
    const eventsBefore = (await read(previous)).events;
    // Each Ctrl+S notes whether a file operation was already running.
    await app.run(() => {
      window.orlixSaveKeys = [];
      document.addEventListener('keydown', (event) => {
        if (event.ctrlKey && event.key.toLowerCase() === 's') {
          window.orlixSaveKeys.push(window.OrlixDocumentProfile.session().state().fileOperation);
        }
      }, true);
      return true;
    });
    // Ctrl held while S is pressed twice: one action sequence, no pause.
    const press = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];
    await app.session.request('POST', app.session.sessionRoute('/actions'), {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: Key.Control }, ...press('s'), ...press('s'), { type: 'keyUp', value: Key.Control }] }],
    });
    await app.session.request('DELETE', app.session.sessionRoute('/actions'));
    await app.waitFor(() => window.orlixSaveKeys.length === 2 && window.OrlixDocumentProfile.session().state().dirty === false
      && !window.OrlixDocumentProfile.session().state().fileOperation, 20000);
    assert.deepEqual(await app.run(() => window.orlixSaveKeys), ['', 'save'], 'the second press came while the first save ran');

    assert.deepEqual(readFileSync(`${essay}.bak`), previous, 'the backup is the version before this one save');
    const now = await read(readFileSync(essay));
    assert.equal(now.status, 'verified');
    assert.match(now.content, /Floods renew the soil\./);
    assert.deepEqual(now.events.slice(0, eventsBefore.length), eventsBefore);
    const added = now.events.slice(eventsBefore.length);
    assert.deepEqual(added.filter((type) => type === 'save'), ['save'], `one save was recorded: ${added.join(', ')}`);
    assert.equal(added.at(-1), 'save');
    assert.deepEqual((await app.run(toasts)).filter(([kind]) => kind === 'error'), []);
  });

  it('offers the recovery snapshot after a crash and restores the document with Yes', async () => {
    await app.type('#pageStack .page-content', ' Unsaved lines.');
    // The snapshot is written once typing has paused for the interval.
    const written = await app.waitFor(async () => {
      const snapshot = await window.OrlixPlatform.recovery.get();
      return snapshot && snapshot.data && /Unsaved lines\./.test(snapshot.data.html) ? snapshot.savedAt : null;
    }, 45000);

    const helpers = descendants(app.pid);
    process.kill(app.pid, 'SIGKILL');
    assert.equal(await app.waitForExit(10000), true);
    await app.close();
    // The web view's own processes end with the app; make sure of it.
    for (const pid of helpers) await stopPid(pid, 5000);
    app = null;

    app = await startApp({ profileDir: profile });
    const question = await app.waitFor(dialogShown, 30000, 'dialog.orlix-ui-dialog-layer[role="alertdialog"]');
    assert.match(question.text, /^An unsaved document was recovered from .+\. Restore it\?$/);
    assert.deepEqual(question.buttons, ['Cancel', 'OK']);
    await app.click('dialog.orlix-ui-dialog-layer[role="alertdialog"] .orlix-ui-dialog-button.is-primary');

    await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'recovered', 20000);
    assert.match(await app.run(pageText), /Rivers shape valleys\. Floods renew the soil\. Unsaved lines\./);
    assert.deepEqual(await app.run(() => {
      const state = window.OrlixDocumentProfile.session().state();
      return { dirty: state.dirty, recovered: state.recovered, title: window.OrlixDocumentProfile.getModel().title };
    }), { dirty: true, recovered: true, title: 'Essay' });
    assert.deepEqual(await app.run(toasts), [
      ['info', 'The recovered document is attached to its file again; the next save continues its evidence record.'],
      ['info', 'Recovered unsaved document.'],
    ]);
    // The restored snapshot is used up; the still unsaved document may be
    // kept again by a newer one.
    const left = await app.run(async () => window.OrlixPlatform.recovery.get());
    assert.ok(left === null || left.savedAt > written, `the snapshot of ${written} is gone, found ${left && left.savedAt}`);
  });
});
