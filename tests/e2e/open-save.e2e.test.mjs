// Opening and saving in the real app under Xvfb: the first save of a new
// document through the native save dialog (answered with real X key events)
// and the owner prompt, reopening it from File > Recent files and with Ctrl+O
// through the native open dialog; a package given
// on the command line opens with its evidence verified; Ctrl+S saves in place
// without any dialog and keeps the previous version as .bak; a file changed
// behind the app's back is refused on save and left untouched; damaged
// packages do not open and the user sees why; the evidence dialog.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key, makeProfileDir, removeProfileDir, startApp, until } from './harness.mjs';
import { PACKAGE_OPTIONS, editJson, loadPackageScripts, rewritePackage } from '../editor/fixtures/packages/package-fixtures.mjs';
import { answerFileDialog, mainWindowId, writeSignedPackage } from './editing-helpers.mjs';

const CHANGED_ON_DISK = 'The file changed on disk. Reopen it or choose a new name.';
const OWNER_REFUSED = 'Orlix Write student signature or document ownership is invalid.';
const PROMPT = '[data-orlix-owner-prompt]';

const pageText = () => [...document.querySelectorAll('#pageStack .page-content')].map((c) => c.innerText).join('\n');
const toasts = () => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => [t.dataset.kind, t.textContent]);

// Checks package bytes (Base64) with the app's own package reader, as an
// open does, and reports what a teacher would look at.
const inspectInPage = async (base64, options) => {
  const bytes = window.OrlixOfficePlatform.base64Bytes(base64);
  const read = await window.OrlixTesselPackageBrowser.inspect(bytes, { ...options });
  const owner = read.authorship.studentOwner;
  return {
    status: read.verification.status,
    owner: owner ? owner.fullName : null,
    content: JSON.stringify(read.content),
    events: read.authorship.events.map((event) => event.type),
  };
};

// Records every in-page dialog or owner prompt that appears from now on.
const watchDialogs = () => {
  window.orlixSeenDialogs = [];
  const observer = new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType === 1 && (node.matches('dialog, [role="dialog"], [role="alertdialog"], [data-orlix-owner-prompt]')
          || node.querySelector('dialog, [role="dialog"], [role="alertdialog"]'))) {
          window.orlixSeenDialogs.push(node.className || node.tagName);
        }
      }
    }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  return true;
};

const waitLaunch = (app) => app.waitFor(() => {
  const value = window.OrlixDocumentProfile.state().launch;
  return value === 'pending' ? null : value;
}, 30000);

describe('the first save of a new document, then reopening it', () => {
  let app;
  let folder;
  let essay;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-first-save-'));
    essay = path.join(folder, 'Rivers.owrite');
    app = await startApp();
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('asks for the place in the native dialog, then the owner, then writes a verifying package', async () => {
    await app.type('#pageStack .page-content', 'Rivers carry silt');
    const mainId = await mainWindowId(app);
    await app.click('#ribbonTabFile');
    await app.click('#fileSaveButton');
    await answerFileDialog(app, mainId, essay, { save: true });

    await app.waitFor((css) => document.querySelector(css), 20000, `${PROMPT} input[name="firstName"]`);
    assert.equal(existsSync(essay), false, 'nothing is written before the owner is known');
    await app.type(`${PROMPT} input[name="firstName"]`, 'Ana');
    await app.type(`${PROMPT} input[name="lastName"]`, 'Horvat');
    await app.click(`${PROMPT} input[name="confirm"]`);
    await app.click(`${PROMPT} button[type="submit"]`);

    await until(() => existsSync(essay), 20000, 'the project file');
    await app.waitFor(() => window.OrlixDocumentProfile.state().dirty === false, 20000);
    assert.equal(existsSync(`${essay}.bak`), false, 'a new file has no backup');
    const read = await app.run(inspectInPage, readFileSync(essay).toString('base64'), PACKAGE_OPTIONS);
    assert.equal(read.status, 'verified');
    assert.equal(read.owner, 'Ana Horvat');
    assert.match(read.content, /Rivers carry silt/);
    assert.ok(read.events.includes('create-and-save'), read.events.join(', '));
    assert.equal(await app.run(() => document.title), 'Rivers — Orlix Write');
    await until(async () => (await app.windowTitle()) === 'Rivers — Orlix Write', 10000, 'the GTK title');
  });

  it('lists the saved file under Recent files and reopens it from there', async () => {
    await app.click('#ribbonTabFile');
    await app.click('#fileNewButton');
    await app.waitFor(() => document.querySelector('dialog.session-new-document[open]'));
    await app.click('dialog.session-new-document button[data-action="submit"]');
    await app.waitFor(() => document.title === 'Untitled document — Orlix Write');
    assert.equal((await app.run(pageText)).trim(), '');

    await app.click('#ribbonTabFile');
    await app.click('#fileRecentButton');
    const entries = await app.waitFor(() => {
      const items = [...document.querySelectorAll('#fileRecentButtonMenu button[data-path]')];
      return items.length ? items.map((item) => [item.textContent, item.title]) : null;
    });
    assert.deepEqual(entries, [['Rivers.owrite', essay]]);
    await app.click('#fileRecentButtonMenu button[data-path]');
    await app.waitFor(() => /Rivers carry silt/.test([...document.querySelectorAll('#pageStack .page-content')]
      .map((c) => c.innerText).join('\n')), 20000);
    assert.equal(await app.run(() => document.title), 'Rivers — Orlix Write');
    const evidence = await app.run(() => {
      const current = window.OrlixPlatform.api.getCurrentEvidence();
      return { status: current.verification.status, owner: current.authorship.studentOwner.fullName, path: current.path };
    });
    assert.deepEqual(evidence, { status: 'verified', owner: 'Ana Horvat', path: essay });
  });

  it('opens it again with Ctrl+O through the native open dialog', async () => {
    await app.click('#ribbonTabFile');
    await app.click('#fileNewButton');
    await app.waitFor(() => document.querySelector('dialog.session-new-document[open]'));
    await app.click('dialog.session-new-document button[data-action="submit"]');
    await app.waitFor(() => document.title === 'Untitled document — Orlix Write');
    const mainId = await mainWindowId(app);
    await app.keys(Key.Control, 'o');
    await answerFileDialog(app, mainId, essay, { save: false });
    await app.waitFor(() => document.title === 'Rivers — Orlix Write', 20000);
    assert.match(await app.run(pageText), /Rivers carry silt/);
    assert.deepEqual((await app.run(toasts)).filter(([kind]) => kind === 'error'), []);
  });
});

describe('a package on the command line: open, Ctrl+S, a file changed on disk, the evidence dialog', () => {
  let profile;
  let folder;
  let essay;
  let app;
  let firstBytes;

  before(async () => {
    profile = makeProfileDir();
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-open-save-'));
    essay = path.join(folder, 'Essay.owrite');
    firstBytes = await writeSignedPackage(profile, essay, '<p>Rivers shape valleys.</p>');
    app = await startApp({ profileDir: profile, args: [essay] });
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
    rmSync(folder, { recursive: true, force: true });
  });

  it('opens the file given at start with its text and its name in the title', async () => {
    assert.equal(await waitLaunch(app), 'opened');
    assert.match(await app.run(pageText), /Rivers shape valleys\./);
    assert.equal(await app.run(() => document.title), 'Essay — Orlix Write');
    await until(async () => (await app.windowTitle()) === 'Essay — Orlix Write', 10000, 'the GTK title');
    assert.deepEqual(await app.run(toasts), []);
  });

  it('shows the owner and the verified signature in the evidence dialog opened from the ribbon', async () => {
    assert.deepEqual(await app.run(() => [
      document.querySelector('#evidenceOfAuthorshipButton').textContent.trim(),
      document.querySelector('#evidenceOfAuthorshipButton').closest('.ribbon-group').querySelector('.ribbon-group-label').textContent.trim(),
    ]), ['Evidence of Authorship', 'Evidence']);
    await app.click('#ribbonTabFile');
    await app.click('#evidenceOfAuthorshipButton');
    const shown = await app.waitFor(() => {
      const dialog = document.querySelector('[data-orlix-evidence-dialog] [role="dialog"]');
      const lines = dialog ? [...dialog.querySelectorAll('.orlix-evidence-line')].map((line) => line.textContent) : [];
      if (!lines.length || lines[0] === 'Checking status…') return null;
      return {
        title: dialog.querySelector('.orlix-evidence-title').textContent,
        owner: dialog.querySelector('.orlix-evidence-owner').textContent,
        signature: lines[0],
      };
    });
    assert.deepEqual(shown, { title: 'Evidence of Authorship', owner: 'Ana Horvat', signature: 'File signature: verified' });
    // Keys typed while the dialog is open do not reach the document behind it.
    const before = await app.run(pageText);
    await app.keys('q');
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('[data-orlix-evidence-dialog]'));
    assert.equal(await app.run(pageText), before);
  });

  it('saves an edit with Ctrl+S in place without any dialog, keeping the old version as .bak', async () => {
    await app.run(watchDialogs);
    await app.type('#pageStack .page-content', ' Deltas form at the mouth.');
    assert.equal(await app.run(() => document.title), '• Essay — Orlix Write');
    await app.keys(Key.Control, 's');
    await until(() => !readFileSync(essay).equals(firstBytes), 20000, 'the file to change');
    await app.waitFor(() => window.OrlixDocumentProfile.state().dirty === false, 20000);

    assert.deepEqual(await app.run(() => window.orlixSeenDialogs), [], 'no owner prompt or other dialog');
    assert.equal((await app.windows()).filter((w) => w.mapped).length, 1, 'no native dialog');
    assert.deepEqual(readFileSync(`${essay}.bak`), firstBytes, 'the .bak holds the previous version');
    const read = await app.run(inspectInPage, readFileSync(essay).toString('base64'), PACKAGE_OPTIONS);
    assert.equal(read.status, 'verified');
    assert.equal(read.owner, 'Ana Horvat');
    assert.match(read.content, /Deltas form at the mouth\./);
    assert.equal(read.events.at(-1), 'save');
    assert.equal(await app.run(() => document.title), 'Essay — Orlix Write');
    assert.deepEqual((await app.run(toasts)).filter(([kind]) => kind === 'error'), []);
  });

  it('refuses Ctrl+S after the file changed behind its back, shows why and leaves the file alone', async () => {
    const backup = readFileSync(`${essay}.bak`);
    const foreign = Buffer.concat([readFileSync(essay), Buffer.from('changed elsewhere')]);
    writeFileSync(essay, foreign);
    await app.type('#pageStack .page-content', ' Floods renew the soil.');
    await app.keys(Key.Control, 's');
    const shown = `The document was not saved: ${CHANGED_ON_DISK}`;
    await app.waitFor((message) => [...document.querySelectorAll('#toastRegion .orlix-toast')]
      .some((toast) => toast.textContent === message), 20000, shown);
    assert.deepEqual((await app.run(toasts)).filter(([kind]) => kind === 'error'), [['error', shown]]);
    assert.deepEqual(readFileSync(essay), foreign, 'the changed file is untouched');
    assert.deepEqual(readFileSync(`${essay}.bak`), backup, 'the backup is untouched');
    assert.equal(await app.run(() => window.OrlixDocumentProfile.state().dirty), true);
    assert.match(await app.run(pageText), /Floods renew the soil\./, 'the edit stays in the editor');
    assert.equal(await app.run(() => document.title), '• Essay — Orlix Write');
  });
});

describe('damaged packages on the command line', () => {
  let valid;
  before(async () => {
    // A valid owned package signed by a stand-in identity, made in Node.
    const env = loadPackageScripts();
    const built = await env.browser.build(
      { schema: 'orlix.write.document', title: 'Lab report', html: '<p>Lab report text</p>' },
      { ...PACKAGE_OPTIONS, studentOwner: { firstName: 'Ana', lastName: 'Horvat' }, eventType: 'create-and-save' },
    );
    valid = { env, bytes: new Uint8Array(built.buffer) };
  });

  const cases = [
    ['a cut-off archive', async () => valid.bytes.subarray(0, 200), 'The file is not a ZIP archive, or the archive is damaged.'],
    ['an event label changed', async () => rewritePackage(valid.env.core, valid.bytes, {
      'creation-evidence.json': editJson((record) => { record.events[0].label = 'Edited later'; }),
    }, { rehash: true }), OWNER_REFUSED],
  ];
  for (const [label, damage, message] of cases) {
    it(`${label}: not opened, "${message}" shown, the empty document kept`, async () => {
      const folder = mkdtempSync(path.join(tmpdir(), 'orlix-damaged-'));
      const file = path.join(folder, 'Lab.owrite');
      writeFileSync(file, await damage());
      const app = await startApp({ args: [file] });
      try {
        assert.equal(await waitLaunch(app), 'failed');
        assert.deepEqual(await app.run(toasts), [['error', message]]);
        assert.equal((await app.run(pageText)).trim(), '');
        assert.equal(await app.run(() => document.title), 'Untitled document — Orlix Write');
        assert.equal(await app.run(() => window.OrlixPlatform.api.getCurrentEvidence().available), false);
      } finally {
        await app.close();
        rmSync(folder, { recursive: true, force: true });
      }
    });
  }
});
