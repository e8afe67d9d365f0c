// The evidence record across a crash and at a semester's size, in the real
// app: a restored recovery of a saved document goes back to its file, so the
// next Ctrl+S continues the same record (same project id, one chain, no owner
// prompt); a recovery whose file changed meanwhile says so and stays
// unattached; a package of 12,000 journal events opens and saves, and the
// window title stays dirty and says "Saving…" until the file is written.
// Every saved file is checked again here in Node with every open check.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key, descendants, makeProfileDir, removeProfileDir, startApp, stopPid, until } from './harness.mjs';
import { PACKAGE_OPTIONS, loadPackageScripts } from '../editor/fixtures/packages/package-fixtures.mjs';

const PROMPT = '[data-orlix-owner-prompt]';
const ATTACHED = 'The recovered document is attached to its file again; the next save continues its evidence record.';
const DETACHED = 'The file this recovery came from is gone or was changed since. The recovered document will be saved as a new file with a new evidence record.';
const QUESTION = 'dialog.orlix-ui-dialog-layer[role="alertdialog"]';

const node = loadPackageScripts();
const check = (bytes) => node.browser.inspect(new Uint8Array(bytes), PACKAGE_OPTIONS);
const toasts = () => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => [t.dataset.kind, t.textContent]);
const pageText = () => [...document.querySelectorAll('#pageStack .page-content')].map((c) => c.innerText).join('\n');

// A signed package built in the page with this profile's identity, holding
// `count` journal events (one active-work event per 15 s, a paste every 40).
const buildInPage = async (html, count) => {
  const start = Date.parse('2026-02-01T08:00:00.000Z');
  const events = [];
  for (let i = 0; i < count; i += 1) {
    events.push(i % 40 === 39
      ? { type: 'text-paste', time: new Date(start + i * 15000).toISOString(), details: { schemaVersion: 1, blockId: '', words: 12, characters: 70, large: false } }
      : { type: 'active-work', time: new Date(start + i * 15000).toISOString(), details: { schemaVersion: 1, activeMs: 15000, idleThresholdMs: 60000 } });
  }
  const models = window.OrlixDocumentModel;
  const model = models.newDocument({ title: 'Essay', language: 'en' });
  model.html = html;
  const built = await window.orlixDesktop.buildProjectPackage({ write: models.persistableContent(model), extraEvidenceEvents: events },
    { studentOwner: { firstName: 'Ana', lastName: 'Horvat' }, eventType: 'create-and-save', suggestedName: 'Essay' });
  return window.OrlixOfficePlatform.bytesBase64(built.bytes);
};

async function writePackage(profile, file, html, count) {
  const maker = await startApp({ profileDir: profile });
  try {
    await maker.setScriptTimeout(300000);
    const bytes = Buffer.from(await maker.run(buildInPage, html, count), 'base64');
    writeFileSync(file, bytes);
    return bytes;
  } finally {
    await maker.close();
  }
}

// Ends the app as a crash would, once its recovery snapshot holds `marker`.
async function crashAfterSnapshot(app, marker) {
  await app.waitFor(async (text) => {
    const snapshot = await window.OrlixPlatform.recovery.get();
    return Boolean(snapshot && snapshot.data && snapshot.data.html.includes(text));
  }, 60000, marker);
  const helpers = descendants(app.pid);
  assert.equal(await app.kill(), true, 'the app ended');
  await app.close();
  for (const pid of helpers) await stopPid(pid, 5000);
}

async function restartAndRestore(profile) {
  const app = await startApp({ profileDir: profile });
  await app.waitFor((css) => document.querySelector(css), 30000, QUESTION);
  await app.click(`${QUESTION} .orlix-ui-dialog-button.is-primary`);
  await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'recovered', 30000);
  return app;
}

describe('a recovery after a crash keeps the evidence record of its file', () => {
  const profile = makeProfileDir();
  const folder = mkdtempSync(path.join(tmpdir(), 'orlix-evidence-recovery-'));
  const essay = path.join(folder, 'Essay.owrite');
  let app;
  let first;
  let saved;

  before(async () => {
    first = await check(await writePackage(profile, essay, '<p class="doc-p">Rivers shape valleys.</p>', 30));
    app = await startApp({ profileDir: profile, args: [essay] });
    await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 30000);
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
    rmSync(folder, { recursive: true, force: true });
  });

  it('restored after a kill, the document is attached to its file and Ctrl+S appends to the same record without an owner prompt', async () => {
    await app.type('#pageStack .page-content', ' Floods renew the soil.');
    await crashAfterSnapshot(app, 'Floods renew the soil.');
    app = await restartAndRestore(profile);
    assert.match(await app.run(pageText), /Floods renew the soil\./);
    assert.deepEqual((await app.run(toasts)).filter(([, text]) => text === ATTACHED), [['info', ATTACHED]]);
    assert.equal(await app.run(() => window.orlixDesktop.getProjectPath()), essay);
    assert.equal(await app.run(() => document.title), '• Essay — Orlix Write — Recovered');
    assert.equal(await app.run(() => document.getElementById('statusDocument').textContent), 'Recovered', 'the status bar says so too');

    const before = readFileSync(essay);
    await app.keys(Key.Control, 's');
    await until(() => !readFileSync(essay).equals(before), 30000, 'the file to be written');
    await app.waitFor(() => window.OrlixDocumentProfile.state().dirty === false, 30000);
    assert.equal(await app.run((css) => document.querySelector(css) === null, PROMPT), true, 'no owner prompt');
    assert.deepEqual((await app.run(toasts)).filter(([kind]) => kind === 'error'), []);

    saved = readFileSync(essay);
    const read = await check(saved);
    assert.equal(read.verification.status, 'verified');
    assert.equal(read.manifest.projectId, first.manifest.projectId, 'the same project');
    assert.deepEqual(read.authorship.studentOwner, first.authorship.studentOwner, 'the same owner');
    const ids = (found) => found.authorship.events.map((event) => `${event.id} ${event.chainHash}`);
    assert.deepEqual(ids(read).slice(0, first.authorship.events.length), ids(first), 'the old events stand unchanged at the head');
    assert.equal(read.authorship.events.filter((event) => event.type === 'student-owner-locked').length, 1, 'one owner lock');
    assert.equal(read.authorship.events.at(-1).type, 'save');
    assert.match(JSON.stringify(read.content), /Floods renew the soil\./);
  });

  it('a recovery whose file changed since says so and is not attached: its next save asks for a new file', async () => {
    await app.type('#pageStack .page-content', ' Deltas form at the mouth.');
    await crashAfterSnapshot(app, 'Deltas form at the mouth.');
    appendFileSync(essay, Buffer.from('changed elsewhere'));
    const changed = readFileSync(essay);
    app = await restartAndRestore(profile);
    assert.match(await app.run(pageText), /Deltas form at the mouth\./);
    assert.deepEqual((await app.run(toasts)).filter(([, text]) => text === DETACHED), [['warning', DETACHED]]);
    assert.equal(await app.run(() => window.orlixDesktop.getProjectPath()), '', 'no file attached');
    assert.equal(await app.run(() => window.orlixDesktop.getCurrentEvidence().available), false, 'no record carried over');
    assert.deepEqual(readFileSync(essay), changed, 'the changed file is left alone');
  });

  it('a recovery whose file is gone says so as well', async () => {
    // The file is put back and opened, so the next snapshot names it.
    writeFileSync(essay, saved);
    await app.run((file) => window.OrlixDocumentProfile.session().openProjectPath(file), essay);
    await app.waitFor((file) => window.orlixDesktop.getProjectPath() === file, 30000, essay);
    await app.type('#pageStack .page-content', ' Lakes fill with silt.');
    await crashAfterSnapshot(app, 'Lakes fill with silt.');
    rmSync(essay);
    app = await restartAndRestore(profile);
    assert.deepEqual((await app.run(toasts)).filter(([, text]) => text === DETACHED), [['warning', DETACHED]]);
    assert.equal(await app.run(() => window.orlixDesktop.getProjectPath()), '');
  });
});

describe('a package of 12,000 journal events', () => {
  const profile = makeProfileDir();
  const folder = mkdtempSync(path.join(tmpdir(), 'orlix-evidence-large-'));
  const thesis = path.join(folder, 'Essay.owrite');
  let app;
  let first;

  before(async () => {
    first = await check(await writePackage(profile, thesis, `<p class="doc-p">${'A sentence of the thesis. '.repeat(200)}</p>`, 12000));
    app = await startApp({ profileDir: profile, args: [thesis] });
    await app.setScriptTimeout(120000);
    await app.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 120000);
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
    rmSync(folder, { recursive: true, force: true });
  });

  it('opens verified, and Ctrl+S keeps the title dirty and saving until the file is written, then appends to the record', async () => {
    const opened = await app.run(() => {
      const evidence = window.orlixDesktop.getCurrentEvidence();
      return { status: evidence.verification.status, events: evidence.authorship.events.length };
    });
    assert.deepEqual(opened, { status: 'verified', events: first.authorship.events.length });

    await app.type('#pageStack .page-content', ' One more line.');
    const before = readFileSync(thesis);
    // Every title the window shows until the file changes is recorded.
    const seen = [];
    await app.keys(Key.Control, 's');
    // A title read while the file changed could be the clean one after the
    // write: only titles read with the file unchanged before and after count.
    await until(async () => {
      if (!readFileSync(thesis).equals(before)) return true;
      const title = await app.windowTitle();
      if (readFileSync(thesis).equals(before)) seen.push(title);
      return false;
    }, 120000, 'the file to be written');
    await app.waitFor(() => window.OrlixDocumentProfile.state().dirty === false, 30000);
    assert.ok(seen.includes('• Essay — Orlix Write — Saving…'), `the title showed the save: ${[...new Set(seen)].join(' | ')}`);
    assert.deepEqual(seen.filter((title) => !title.startsWith('• ')), [], 'never clean before the write');
    await until(async () => (await app.windowTitle()) === 'Essay — Orlix Write', 10000, 'the clean title after the write');

    const saved = await check(readFileSync(thesis));
    assert.equal(saved.verification.status, 'verified');
    assert.equal(saved.manifest.projectId, first.manifest.projectId);
    const n = first.authorship.events.length;
    assert.deepEqual(saved.authorship.events.slice(0, n).map((e) => e.chainHash), first.authorship.events.map((e) => e.chainHash));
    assert.ok(saved.authorship.events.length > n, 'the save added events');
    assert.equal(saved.authorship.events.at(-1).type, 'save');
  });
});
