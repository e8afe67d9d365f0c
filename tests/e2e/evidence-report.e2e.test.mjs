// Evidence a teacher can trust, in the real app: the report and timeline of
// the Evidence of Authorship dialog on a document whose seal was stripped and
// which was then saved again (the name registered late is said plainly), a
// save on another computer (refused with the re-sign message, nothing
// written), and Verify submissions on a class folder with every status and
// both highlights.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Key, makeProfileDir, removeProfileDir, startApp } from './harness.mjs';
import { PACKAGE_OPTIONS, editJson, loadPackageScripts, rewritePackage, sampleDocument } from '../editor/fixtures/packages/package-fixtures.mjs';

const RESIGN = 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.';
const OWNERSHIP = 'Orlix Write student signature or document ownership is invalid.';
const DAY = 86400000;

// Builds a package in the page with this profile's own signing identity.
// `previous` (Base64) is saved over; `events` are journal events to fold in.
const buildInPage = async (html, owner, previous, events) => {
  const models = window.OrlixDocumentModel;
  const model = models.newDocument({ title: 'Essay', language: 'en' });
  model.html = html;
  const built = await window.orlixDesktop.buildProjectPackage(
    { write: models.persistableContent(model), extraEvidenceEvents: events },
    {
      previousBytes: previous ? window.OrlixOfficePlatform.base64Bytes(previous) : null,
      studentOwner: owner, eventType: previous ? 'save' : 'create-and-save', suggestedName: 'Essay',
    },
  );
  return window.OrlixOfficePlatform.bytesBase64(built.bytes);
};

// Journal events over two weeks: active work every day, a large paste on the last evening.
function journal(start) {
  const events = [];
  for (let day = 0; day < 14; day += 1) {
    for (let i = 0; i < 4; i += 1) {
      events.push({ type: 'active-work', time: new Date(start + day * DAY + i * 15000).toISOString(),
        details: { schemaVersion: 1, activeMs: 15000, idleThresholdMs: 60000 } });
    }
  }
  events.push({ type: 'text-paste', time: new Date(start + 13 * DAY + 3600000).toISOString(),
    details: { schemaVersion: 1, blockId: '', words: 120, characters: 700, large: true } });
  events.push({ type: 'content-import', time: new Date(start + 5 * DAY).toISOString(), details: { schemaVersion: 1, kind: 'image' } });
  return events;
}

const ESSAY = `<p class="doc-p">${'Rivers carve valleys slowly over ages. '.repeat(40)}</p>`;

describe('evidence report, another computer and Verify submissions', () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'orlix-evidence-report-'));
  const home = makeProfileDir();
  const elsewhere = makeProfileDir();
  const node = loadPackageScripts();
  const files = {};
  let app;

  before(async () => {
    app = await startApp({ profileDir: home });
    const start = Date.parse('2026-03-01T17:00:00.000Z');
    const ana = await app.run(buildInPage, ESSAY, { firstName: 'Ana', lastName: 'Horvat' }, null, journal(start));
    files.ana = Buffer.from(ana, 'base64');
    // The seal, the owner and the lock event stripped, the manifest's hash
    // fixed: the package opens as unsigned ...
    const stripped = await rewritePackage(node.core, files.ana, {
      'creation-evidence.json': editJson((record) => {
        delete record.studentOwner;
        record.integrity = null;
        record.events = record.events.filter((event) => event.type !== 'student-owner-locked');
      }),
    }, { rehash: true });
    // ... and its next save registers another name, which the record keeps as legacy.
    const legacy = await app.run(buildInPage, ESSAY, { firstName: 'Ivo', lastName: 'Ivić' },
      Buffer.from(stripped).toString('base64'), []);
    files.legacy = Buffer.from(legacy, 'base64');
    files.marko = Buffer.from(await app.run(buildInPage, '<p class="doc-p">Marko</p>', { firstName: 'Marko', lastName: 'Marić' }, null, []), 'base64');
    // The same key under a second name: the legacy file (Ivo) and Marko share
    // a fingerprint with Ana. Ana's name under another key:
    const otherKey = await node.browser.build(sampleDocument('Another Ana'), {
      ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: { firstName: 'Ana', lastName: 'Horvat' },
    });
    files.anaElsewhere = Buffer.from(otherKey.buffer);
    files.damaged = Buffer.from(await rewritePackage(node.core, files.ana, {
      'creation-evidence.json': editJson((record) => { record.events[1].label = 'Edited later'; }),
    }, { rehash: true }));
    files.unsigned = Buffer.from(stripped);
    for (const [name, bytes] of Object.entries(files)) writeFileSync(path.join(folder, `${name}.owrite`), bytes);
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(home);
    removeProfileDir(elsewhere);
    rmSync(folder, { recursive: true, force: true });
  });

  it('Verify submissions: a row per file with every status, both highlights and a timeline each', async () => {
    const list = Object.entries(files).map(([name, bytes]) => ({ name: `${name}.owrite`, base64: bytes.toString('base64') }));
    list.push({ name: 'gone.owrite', error: 'No such file or directory' });
    const rows = await app.run(async (items) => {
      const checker = window.OrlixSubmissionsVerifier;
      await checker.open(items.map((item) => (item.error ? item
        : { name: item.name, path: `/class/${item.name}`, bytes: window.OrlixOfficePlatform.base64Bytes(item.base64) })));
      return [...document.querySelectorAll('.orlix-submissions-table tbody tr')].map((row) => ({
        file: row.dataset.file,
        status: row.querySelector('[data-column="status"]').textContent,
        student: row.querySelector('[data-column="student"]').textContent,
        legacy: row.querySelector('[data-column="legacy"]').textContent !== '',
        sharedFingerprint: row.classList.contains('orlix-submissions-shared-fingerprint'),
        sharedName: row.classList.contains('orlix-submissions-shared-name'),
        timeline: row.querySelectorAll('[data-column="timeline"] svg').length,
        bars: row.querySelectorAll('[data-column="timeline"] .orlix-timeline-active').length,
      }));
    }, list);
    const byFile = Object.fromEntries(rows.map((row) => [row.file, row]));
    assert.equal(rows.length, 7);
    assert.equal(byFile['ana.owrite'].status, 'verified');
    assert.equal(byFile['ana.owrite'].bars, 14, 'fourteen days of work as bars');
    assert.equal(byFile['legacy.owrite'].status, 'verified');
    assert.equal(byFile['legacy.owrite'].legacy, true);
    assert.equal(byFile['unsigned.owrite'].status, 'unsigned');
    assert.equal(byFile['damaged.owrite'].status, `invalid: ${OWNERSHIP}`);
    assert.equal(byFile['gone.owrite'].status, 'invalid: No such file or directory');
    // One key under three names (Ana, Ivo, Marko); Ana's name under two keys.
    for (const file of ['ana.owrite', 'legacy.owrite', 'marko.owrite']) assert.equal(byFile[file].sharedFingerprint, true, file);
    assert.equal(byFile['anaElsewhere.owrite'].sharedFingerprint, false);
    for (const file of ['ana.owrite', 'anaElsewhere.owrite']) assert.equal(byFile[file].sharedName, true, file);
    assert.equal(byFile['marko.owrite'].sharedName, false);
    for (const row of rows) assert.equal(row.timeline, row.status.startsWith('invalid') ? 0 : 1, row.file);

    // Sorting by a column header, both ways.
    await app.click('.orlix-submissions-table th[data-column="student"] button');
    const sorted = await app.run(() => [...document.querySelectorAll('.orlix-submissions-table tbody tr [data-column="student"]')]
      .map((cell) => cell.textContent).filter(Boolean));
    assert.deepEqual(sorted, [...sorted].sort((a, b) => a.localeCompare(b)));
    // The CSV holds every row, with the statuses as words.
    const csv = await app.run(() => window.OrlixSubmissionsVerifier.csv(window.OrlixSubmissionsVerifier.rows()));
    const lines = csv.trim().split('\r\n');
    assert.equal(lines.length, 8);
    assert.match(lines[0], /^"File","Student","Fingerprint","Status"/);
    assert.ok(lines.some((line) => line.startsWith('"damaged.owrite"') && line.includes('"invalid"') && line.includes(OWNERSHIP)));
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('[data-orlix-submissions]'));
  });

  it('the report of the stripped-and-resaved document says when the name was registered and that earlier events were not protected', async () => {
    const file = path.join(folder, 'legacy.owrite');
    const viewer = await startApp({ profileDir: home, args: [file] });
    try {
      await viewer.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 30000);
      await viewer.click('#ribbonTabFile');
      await viewer.click('#evidenceOfAuthorshipButton');
      const report = await viewer.waitFor(() => {
        const section = document.querySelector('[data-orlix-evidence-dialog] .orlix-evidence-report');
        if (!section) return null;
        const text = (key) => { const line = section.querySelector(`[data-report="${key}"]`); return line ? line.textContent : null; };
        return {
          student: text('evidenceReportStudent'),
          legacy: text('evidenceReportLegacy'),
          saves: text('evidenceReportSaves'),
          active: text('evidenceReportActive'),
          pastes: text('evidenceReportPastes'),
          size: text('evidenceReportSize'),
          bars: section.querySelectorAll('svg .orlix-timeline-active').length,
          marks: [...section.querySelectorAll('svg .orlix-timeline-paste')].map((mark) => mark.dataset.words),
          saveTicks: section.querySelectorAll('svg .orlix-timeline-save').length,
        };
      }, 20000);
      assert.equal(report.student, 'Student: Ivo Ivić');
      assert.match(report.legacy, /^The name was registered on .+ on a document first saved without a signature; events recorded before that date were not protected by a signature\.$/);
      assert.equal(report.saves, 'Saves: 2');
      assert.equal(report.active, 'Total active time: 14 min');
      assert.match(report.pastes, /^Pastes and imports: 2 \(120 pasted words, \d+ % of the document's words, 1 large\)$/);
      assert.match(report.size, /^Evidence record: \d+ KB of at most 64\.0 MB$/);
      assert.equal(report.bars, 14);
      assert.deepEqual(report.marks.sort(), ['0', '120']);
      assert.equal(report.saveTicks, 2);
    } finally {
      await viewer.close();
    }
  });

  it('Ctrl+S of an owned document on another computer is refused with the re-sign message and writes nothing', async () => {
    const file = path.join(folder, 'ana.owrite');
    const before = readFileSync(file);
    const other = await startApp({ profileDir: elsewhere, args: [file] });
    try {
      await other.waitFor(() => window.OrlixDocumentProfile.state().launch === 'opened', 30000);
      await other.type('#pageStack .page-content', ' More.');
      await other.keys(Key.Control, 's');
      const shown = await other.waitFor(() => [...document.querySelectorAll('#toastRegion .orlix-toast')]
        .map((toast) => toast.textContent).find((text) => text.includes('not saved')), 20000);
      assert.equal(shown, `The document was not saved: ${RESIGN}`);
      assert.deepEqual(readFileSync(file), before);
      assert.equal(existsSync(`${file}.bak`), false);
    } finally {
      await other.close();
    }
  });
});
