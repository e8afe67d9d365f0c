// The authorship journal in the real app under Xvfb, driven with real key
// events: a journal on a controlled clock listening to the real page credits
// one key press with 60,000 ms; script-made events, typing in a modal dialog and
// typing while another window has the focus credit nothing; a real Ctrl+V
// from the GTK clipboard records its size without its text; and saving puts
// the journal's events into the package's evidence after that save's owner
// event, chained and sealed, without duplicates on a second save.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Key, startApp, until } from './harness.mjs';
import { PACKAGE_OPTIONS } from '../editor/fixtures/packages/package-fixtures.mjs';

const PAGE = '#pageStack .page-content';
const PROMPT = '[data-orlix-owner-prompt]';
const JOURNAL_TYPES = ['active-work', 'text-paste', 'object-paste', 'content-import'];

// A second journal in the page on a clock the test moves: the real page's
// inputs reach it through its own listeners, with the page's trust and focus.
const installClockedJournal = () => {
  let now = 0;
  let nextId = 1;
  const queue = new Map();
  const timers = {
    setTimeout(fn, ms) { const id = nextId++; queue.set(id, { fn, at: now + ms }); return id; },
    clearTimeout(id) { queue.delete(id); },
  };
  const items = new Map();
  const journal = window.OrlixAuthorshipJournal.createJournal({
    monotonicNow: () => now,
    wallNow: () => Date.UTC(2026, 0, 10) + now,
    timers,
    storage: () => ({ getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v), removeItem: (k) => items.delete(k) }),
    announce: () => {},
  });
  journal.reset();
  journal.listen(document, window);
  window.__clocked = {
    journal,
    tick(ms) {
      const end = now + ms;
      for (;;) {
        let due = null;
        for (const [id, timer] of queue) if (timer.at <= end && (!due || timer.at < due[1].at)) due = [id, timer];
        if (!due) break;
        queue.delete(due[0]);
        now = due[1].at;
        due[1].fn();
      }
      now = end;
    },
    activeMs: () => journal.pending().filter((e) => e.type === 'active-work').map((e) => e.details.activeMs),
    running: () => journal.burst().running,
    clear: () => { journal.finishBurst(); journal.acknowledge(journal.pending(), journal.draftId()); },
  };
  return true;
};

function xdotool(app, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...app.env, DISPLAY: app.display }, timeout: 15000 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`xdotool ${args.join(' ')} failed: ${stderr || error.message}`));
      else resolve(stdout);
    });
  });
}

// Another program's window on the same display that takes the keyboard focus.
async function openForeignWindow(app) {
  const child = spawn('/usr/bin/python3', ['-c', [
    'from Xlib import X, display',
    'import sys, time',
    'd = display.Display(); s = d.screen()',
    'w = s.root.create_window(0, 0, 200, 200, 0, s.root_depth, X.InputOutput, X.CopyFromParent, background_pixel=s.white_pixel)',
    'w.set_wm_name("other program"); w.map(); d.sync(); time.sleep(0.3)',
    'w.set_input_focus(X.RevertToParent, X.CurrentTime); d.sync()',
    'print(w.id, flush=True)',
    'sys.stdin.read()',
  ].join('\n')], { env: { ...app.env, DISPLAY: app.display }, stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', (code) => reject(new Error(`the other window ended early (${code})`)));
  });
  return { close: () => { child.stdin.end(); child.kill(); } };
}

async function mainWindowId(app) {
  return (await app.windows()).filter((w) => w.mapped && w.deletable)[0].id;
}

// Types the full path into the native save dialog's name field and confirms;
// typed again when GTK's completion swallowed the first try.
async function answerSaveDialog(app, mainId, file) {
  const dialog = await until(async () => (await app.windows()).find((w) => w.mapped && w.id !== mainId), 20000, 'the save dialog');
  for (let attempt = 1; attempt <= 3; attempt += 1) {
    await xdotool(app, ['windowfocus', '--sync', String(dialog.id)]);
    await xdotool(app, ['key', '--clearmodifiers', 'ctrl+a']);
    await xdotool(app, ['type', '--delay', '15', file]);
    await sleep(300 * attempt + 300);
    await xdotool(app, ['key', 'Return']);
    try {
      await until(async () => !(await app.windows()).some((w) => w.mapped && w.id === dialog.id), attempt === 3 ? 20000 : 6000, 'the dialog to close');
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

// Reads a saved package with the app's own reader.
const readPackage = async (base64, options) => {
  const bytes = window.OrlixOfficePlatform.base64Bytes(base64);
  const read = await window.OrlixTesselPackageBrowser.inspect(bytes, { ...options });
  return {
    status: read.verification.status,
    chainValid: await window.OrlixCreationEvidence.chainValid(read.authorship),
    algorithm: read.authorship.integrity && read.authorship.integrity.algorithm,
    events: read.authorship.events,
  };
};

const pending = () => window.OrlixAuthorshipJournal.pending();

describe('activity accounting with real key events and a controlled clock', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.run(installClockedJournal);
  });
  after(async () => { if (app) await app.close(); });

  it('one key press then two idle minutes credit 60,000 ms in four checkpoints', async () => {
    await app.click(PAGE);
    await app.run(() => window.__clocked.clear());
    await app.keys('a');
    assert.equal(await app.run(() => window.__clocked.running()), true);
    await app.run(() => window.__clocked.tick(120000));
    assert.deepEqual(await app.run(() => window.__clocked.activeMs()), [15000, 15000, 15000, 15000]);
    assert.equal(await app.run(() => window.__clocked.running()), false);
  });

  it('a KeyboardEvent made by a script records nothing', async () => {
    await app.run(() => window.__clocked.clear());
    const counted = await app.run((css) => {
      const box = document.querySelector(css);
      box.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true }));
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'x', bubbles: true }));
      window.__clocked.tick(120000);
      return [window.__clocked.running(), window.__clocked.activeMs()];
    }, PAGE);
    assert.deepEqual(counted, [false, []]);
  });

  it('typing into a field of a modal dialog over the pages records nothing', async () => {
    await app.run(() => {
      const dialog = document.createElement('div');
      dialog.setAttribute('role', 'dialog');
      dialog.setAttribute('aria-modal', 'true');
      dialog.innerHTML = '<label>Name <input id="journalDialogField"></label>';
      document.querySelector('#documentWorkspace').append(dialog);
      return true;
    });
    await app.click('#journalDialogField');
    await app.run(() => window.__clocked.clear());
    await app.type('#journalDialogField', 'Ana');
    assert.equal(await app.run(() => document.querySelector('#journalDialogField').value), 'Ana');
    assert.deepEqual(await app.run(() => {
      window.__clocked.tick(120000);
      document.querySelector('#journalDialogField').closest('[role="dialog"]').remove();
      return [window.__clocked.running(), window.__clocked.activeMs()];
    }), [false, []]);
  });

  it('typing while another program has the focus records nothing, though the keys arrive', async () => {
    await app.click(PAGE);
    await app.run(() => window.__clocked.clear());
    const other = await openForeignWindow(app);
    try {
      await app.waitFor(() => !document.hasFocus());
      const before = await app.run((css) => document.querySelector(css).innerText, PAGE);
      await app.keys('z');
      await app.waitFor((css, text) => document.querySelector(css).innerText !== text, 5000, PAGE, before);
      assert.deepEqual(await app.run(() => { window.__clocked.tick(120000); return [window.__clocked.running(), window.__clocked.activeMs()]; }),
        [false, []]);
    } finally {
      other.close();
    }
  });
});

describe('pastes and saves in the real app', () => {
  let app;
  let folder;
  let essay;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-journal-'));
    essay = path.join(folder, 'Journal.owrite');
    app = await startApp();
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('records a real Ctrl+V with its size and block but without its text', async () => {
    await app.type(PAGE, 'Rivers carry silt. ');
    const words = (n) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');
    const small = `${words(48)} ${'s'.repeat(299 - words(48).length - 1)}`; // 49 words, 299 characters
    const large = words(50);
    for (const text of [small, large]) {
      await app.run((t) => window.__VELAR__.clipboard.writeText(t), text);
      await app.keys(Key.Control, 'v');
      await app.waitFor((css, t) => document.querySelector(css).innerText.includes(t), 10000, PAGE, text);
    }
    const pastes = (await app.run(pending)).filter((e) => e.type === 'text-paste');
    const blockId = await app.run((css) => document.querySelector(`${css} p`).getAttribute('data-doc-block-id'), PAGE);
    assert.deepEqual(pastes.map((e) => e.details), [
      { schemaVersion: 1, blockId, words: 49, characters: 299, large: false },
      { schemaVersion: 1, blockId, words: 50, characters: large.length, large: true },
    ]);
    const stored = await app.run(() => Object.keys(localStorage).filter((k) => k.startsWith('orlix:authorship-draft:'))
      .map((k) => localStorage.getItem(k)).join('\n'));
    assert.ok(stored.includes('"text-paste"'), 'the draft is stored');
    assert.ok(!stored.includes('w17') && !stored.includes('sss'), 'no pasted text in the stored draft');
  });

  let firstBytes;
  let firstEvents;
  it('folds the pending events into the first save, after its owner event, chained and sealed', async () => {
    const sent = (await app.run(pending)).map((e) => e.id);
    assert.ok(sent.length >= 2, 'typing and pasting left events pending');
    const mainId = await mainWindowId(app);
    await app.click('#ribbonTabFile');
    await app.click('#fileSaveButton');
    await answerSaveDialog(app, mainId, essay);
    await app.waitFor((css) => document.querySelector(css), 20000, `${PROMPT} input[name="firstName"]`);
    await app.type(`${PROMPT} input[name="firstName"]`, 'Ana');
    await app.type(`${PROMPT} input[name="lastName"]`, 'Horvat');
    await app.click(`${PROMPT} input[name="confirm"]`);
    await app.click(`${PROMPT} button[type="submit"]`);
    await until(() => existsSync(essay), 20000, 'the project file');
    await app.waitFor(() => window.OrlixDocumentProfile.state().fileOperation === '', 20000);

    firstBytes = readFileSync(essay);
    const read = await app.run(readPackage, firstBytes.toString('base64'), PACKAGE_OPTIONS);
    assert.deepEqual([read.status, read.chainValid, read.algorithm], ['verified', true, 'ed25519']);
    firstEvents = read.events;
    const types = firstEvents.map((e) => e.type);
    assert.equal(types[0], 'student-owner-locked');
    assert.equal(types.at(-1), 'create-and-save');
    const journalPart = firstEvents.slice(1, -1);
    assert.ok(journalPart.every((e) => JOURNAL_TYPES.includes(e.type) && e.label === e.type && e.sessionId === ''), types.join(', '));
    assert.deepEqual(journalPart.map((e) => e.id).slice(0, sent.length), sent, 'every pending event, in order');
    assert.ok(journalPart.some((e) => e.type === 'active-work' && e.details.activeMs > 0), 'the typing was credited');
    assert.ok(!JSON.stringify(firstEvents).includes('w17') && !JSON.stringify(firstEvents).includes('Rivers'), 'no document text');
    const left = (await app.run(pending)).map((e) => e.id);
    assert.deepEqual(left.filter((id) => journalPart.some((e) => e.id === id)), [], 'saved events are no longer pending');
  });

  it('a second save adds the new events only, never one twice', async () => {
    await app.type(PAGE, ' More.');
    await app.run(() => window.__VELAR__.clipboard.writeText('the second paste'));
    await app.keys(Key.Control, 'v');
    await app.waitFor((css) => document.querySelector(css).innerText.includes('the second paste'), 10000, PAGE);
    await app.keys(Key.Control, 's');
    await until(() => !readFileSync(essay).equals(firstBytes), 20000, 'the file to change');
    await app.waitFor(() => window.OrlixDocumentProfile.state().fileOperation === '', 20000);
    const read = await app.run(readPackage, readFileSync(essay).toString('base64'), PACKAGE_OPTIONS);
    assert.deepEqual([read.status, read.chainValid], ['verified', true]);
    const ids = read.events.map((e) => e.id);
    assert.equal(new Set(ids).size, ids.length, 'no event twice');
    assert.deepEqual(ids.slice(0, firstEvents.length), firstEvents.map((e) => e.id), 'the first save\'s events unchanged');
    const added = read.events.slice(firstEvents.length).map((e) => e.type);
    assert.equal(added[0], 'content-modified');
    assert.equal(added.at(-1), 'save');
    assert.equal(added.filter((type) => type === 'text-paste').length, 1, added.join(', '));
    assert.deepEqual((await app.run(pending)).filter((e) => ids.includes(e.id)), []);
  });

  it('the evidence dialog shows the journal\'s storage state and follows its changes while open', async () => {
    await app.click('#ribbonTabFile');
    await app.click('#evidenceOfAuthorshipButton');
    const storageLine = () => {
      const lines = [...document.querySelectorAll('[data-orlix-evidence-dialog] .orlix-evidence-line')].map((l) => l.textContent);
      return lines.length >= 2 ? lines[1] : null;
    };
    assert.equal(await app.waitFor(storageLine), 'Authorship evidence: saved automatically');
    await app.run(() => {
      window.__realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function refuse() { throw new DOMException('full', 'QuotaExceededError'); };
      return window.OrlixAuthorshipJournal.record('content-import', { kind: 'image' });
    });
    await app.waitFor((text) => {
      const lines = [...document.querySelectorAll('[data-orlix-evidence-dialog] .orlix-evidence-line')].map((l) => l.textContent);
      return lines[1] === text;
    }, 10000, 'Authorship evidence: storage or verification failed');
    assert.equal(await app.run(() => window.OrlixAuthorshipJournal.status()), 'error');
    await app.run(() => {
      Storage.prototype.setItem = window.__realSetItem;
      return window.OrlixAuthorshipJournal.record('content-import', { kind: 'image' });
    });
    assert.equal(await app.waitFor((text) => {
      const lines = [...document.querySelectorAll('[data-orlix-evidence-dialog] .orlix-evidence-line')].map((l) => l.textContent);
      return lines[1] === text && text;
    }, 10000, 'Authorship evidence: saved automatically'), 'Authorship evidence: saved automatically');
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('[data-orlix-evidence-dialog]'));
  });
});
