// What the evidence report says a record proves: the summary's figures from
// families of records, the report's lines (legacy registration, pasted share,
// the size warning), word counting of the saved html and the timeline's days.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';

const report = loadEditorScripts(['editor/assets/js/orlix-office/evidence-report.js']).OrlixEvidenceReport;

const T0 = Date.parse('2026-03-02T10:00:00.000Z');
const at = (minutes) => new Date(T0 + minutes * 60000).toISOString();
const active = (minutes, ms = 15000) => ({ type: 'active-work', time: at(minutes), details: { activeMs: ms } });
const paste = (minutes, words, large = false) => ({ type: 'text-paste', time: at(minutes), details: { words, large } });
const save = (minutes, type = 'save') => ({ type, time: at(minutes), details: { contentSha256: 'ab' } });
const lock = (minutes, legacyDocument) => ({
  type: 'student-owner-locked', time: at(minutes), details: { firstName: 'Ana', lastName: 'Horvat', legacyDocument },
});
const SEAL = { algorithm: 'ed25519', signature: 'c2ln', publicKey: 'PEM', signerId: '0123456789abcdef01234567' };
const OWNER = { version: 1, firstName: 'Ana', lastName: 'Horvat', fullName: 'Ana Horvat' };
const record = (events, more = {}) => ({ version: 1, createdAt: at(0), sessions: [], events, checkpoints: [], submission: null, ...more });

describe('summarize', () => {
  const cases = [
    ['an owned record signed from its first save', record([lock(0, false), active(1), active(2), save(3, 'create-and-save')],
      { studentOwner: OWNER, integrity: SEAL }), { contentWords: 100 },
    { studentName: 'Ana Horvat', signerId: SEAL.signerId, sealed: true, signedSince: at(0), legacy: null, saves: 1, lastSave: at(3), activeMs: 30000 }],
    ['a name registered on a document first saved unsigned', record([save(0, 'create-and-save'), active(5), lock(600, true), save(600)],
      { studentOwner: OWNER, integrity: SEAL }), {},
    { studentName: 'Ana Horvat', signerId: SEAL.signerId, sealed: true, signedSince: at(600), legacy: { since: at(600) }, saves: 2, lastSave: at(600), activeMs: 15000 }],
    ['an unsigned record claims no signature and no signing date', record([save(0, 'create-and-save'), active(1)], { integrity: null }), {},
      { studentName: '', signerId: '', sealed: false, signedSince: null, legacy: null, saves: 1, lastSave: at(0), activeMs: 15000 }],
    ['a sealed record without an owner is signed since its first save', record([active(0), save(2, 'create-and-save'), save(9, 'save-as')], { integrity: SEAL }), {},
      { studentName: '', signerId: SEAL.signerId, sealed: true, signedSince: at(2), legacy: null, saves: 2, lastSave: at(9), activeMs: 15000 }],
    ['negative, missing and non-numeric activity counts nothing', record([active(0, -5000), active(1, 'lots'), { type: 'active-work', time: at(2) }, active(3, 60000)]), {},
      { studentName: '', signerId: '', sealed: false, signedSince: null, legacy: null, saves: 0, lastSave: null, activeMs: 60000 }],
    ['entries that are not objects are skipped', record([null, 'x', 7, active(0)]), {},
      { studentName: '', signerId: '', sealed: false, signedSince: null, legacy: null, saves: 0, lastSave: null, activeMs: 15000 }],
  ];
  for (const [name, given, options, expected] of cases) {
    test(name, () => {
      const summary = plain(report.summarize(given, options));
      const picked = Object.fromEntries(Object.keys(expected).map((key) => [key, summary[key]]));
      assert.deepEqual(picked, expected);
    });
  }

  const pasteCases = [
    // events, document words, expected pastes
    ['text pastes add their words; large ones are counted', [paste(0, 40, true), paste(1, 10)], 100,
      { count: 2, words: 50, large: 1, text: 2, objects: 0, imports: 0, share: 0.5 }],
    ['objects and imports count as pastes without words', [{ type: 'object-paste', time: at(0), details: { words: 99 } },
      { type: 'content-import', time: at(1), details: {} }], 100,
    { count: 2, words: 0, large: 0, text: 0, objects: 1, imports: 1, share: 0 }],
    ['a share above the whole is capped at all of it', [paste(0, 300)], 100,
      { count: 1, words: 300, large: 0, text: 1, objects: 0, imports: 0, share: 1 }],
    ['no share without the document\'s word count', [paste(0, 30)], null,
      { count: 1, words: 30, large: 0, text: 1, objects: 0, imports: 0, share: null }],
    ['no share for an empty document', [paste(0, 30)], 0,
      { count: 1, words: 30, large: 0, text: 1, objects: 0, imports: 0, share: null }],
    ['"large" must be exactly true', [paste(0, 5, 'yes'), paste(1, 5, 1)], 10,
      { count: 2, words: 10, large: 0, text: 2, objects: 0, imports: 0, share: 1 }],
  ];
  for (const [name, events, words, expected] of pasteCases) {
    test(`pastes: ${name}`, () => {
      const options = words === null ? {} : { contentWords: words };
      assert.deepEqual(plain(report.summarize(record(events), options).pastes), expected);
    });
  }

  const sizes = [
    ['well below the warning', 1024, false],
    ['just below 80 % of 64 MiB', Math.floor(67108864 * 0.8) - 1, false],
    ['at 80 % of 64 MiB', Math.ceil(67108864 * 0.8), true],
    ['over the limit', 70000000, true],
  ];
  for (const [name, bytes, warn] of sizes) {
    test(`size: ${name}`, () => {
      const { size } = report.summarize(record([]), { recordBytes: bytes });
      assert.deepEqual(plain(size), { bytes, limit: 67108864, warn });
    });
  }

  test('the record size is that of its stored form when not given', () => {
    const given = record([active(0)], { studentOwner: { ...OWNER, fullName: 'Ana Horvát' } });
    assert.equal(report.summarize(given).size.bytes, Buffer.byteLength(`${JSON.stringify(given, null, 2)}\n`, 'utf8'));
  });

  for (const bad of [null, [], 'record', 3]) {
    test(`a record that is not an object is misuse: ${JSON.stringify(bad)}`, () => {
      assert.throws(() => report.summarize(bad), { name: 'TypeError' });
    });
  }
});

describe('lines', () => {
  const keys = (summary) => plain(report.lines(summary, 'en').map((line) => line.key));

  test('a legacy registration is said plainly, with its date, as a warning', () => {
    const summary = report.summarize(record([save(0, 'create-and-save'), lock(600, true), save(600)], { studentOwner: OWNER, integrity: SEAL }));
    const legacy = report.lines(summary, 'en').find((line) => line.key === 'evidenceReportLegacy');
    assert.equal(legacy.warn, true);
    assert.match(legacy.text, /^The name was registered on .*2026.* on a document first saved without a signature; events recorded before that date were not protected by a signature\.$/);
  });

  const lineCases = [
    ['owned and signed, with a known word count', record([lock(0, false), paste(1, 25), save(2, 'create-and-save')], { studentOwner: OWNER, integrity: SEAL }), { contentWords: 100 },
      ['evidenceReportStudent', 'evidenceReportSigner', 'evidenceReportSignedSince', 'evidenceReportSaves', 'evidenceReportActive', 'evidenceReportPastes', 'evidenceReportLastSave', 'evidenceReportSize']],
    ['unsigned, without a word count and without saves', record([active(0)]), {},
      ['evidenceReportSaves', 'evidenceReportActive', 'evidenceReportPastesNoShare', 'evidenceReportSize']],
    ['a record near the size limit is warned about', record([]), { recordBytes: 60000000 },
      ['evidenceReportSaves', 'evidenceReportActive', 'evidenceReportPastesNoShare', 'evidenceReportSize', 'evidenceReportSizeWarning']],
  ];
  for (const [name, given, options, expected] of lineCases) {
    test(name, () => assert.deepEqual(keys(report.summarize(given, options)), expected));
  }

  test('figures are filled into the texts', () => {
    const summary = report.summarize(record([active(0, 3 * 3600000 + 25 * 60000), paste(1, 25, true), save(2)]), { contentWords: 100 });
    const text = Object.fromEntries(report.lines(summary, 'en').map((line) => [line.key, line.text]));
    assert.equal(text.evidenceReportActive, 'Total active time: 3 h 25 min');
    assert.equal(text.evidenceReportPastes, 'Pastes and imports: 1 (25 pasted words, 25 % of the document\'s words, 1 large)');
    assert.equal(text.evidenceReportSaves, 'Saves: 1');
  });
});

describe('formatting and word counts', () => {
  const durations = [[0, '0 min'], [29999, '0 min'], [30000, '1 min'], [59 * 60000, '59 min'], [3600000, '1 h 0 min'], [25 * 3600000 + 61 * 60000, '26 h 1 min']];
  for (const [ms, expected] of durations) test(`duration ${ms} ms: ${expected}`, () => assert.equal(report.formatDuration(ms), expected));

  const words = [
    ['plain paragraphs', '<p>Rivers carve valleys.</p><p>Slowly.</p>', 4],
    ['paragraphs, cells and line breaks part words', '<p>one</p><p>two<br>three</p><table><tr><td>four</td><td>five</td></tr></table>', 5],
    ['tags split words, entities are letters, nbsp is a space', '<p>Half<b>way</b> caf&eacute;&nbsp;day</p>', 3],
    ['scripts and styles are not text', '<p>One</p><style>p { color: red }</style><script>var x = 1;</script>', 1],
    ['apostrophes and hyphens keep a word whole', "<p>don't well-known O\u2019Brien</p>", 3],
    ['numbers are words, punctuation is not', '<p>In 2026 — 3 rivers!</p>', 4],
    ['nothing', '', 0],
    ['not a text', null, 0],
  ];
  for (const [name, html, expected] of words) test(`words: ${name}`, () => assert.equal(report.wordsInHtml(html), expected));
});

describe('timeline data', () => {
  test('active minutes per calendar day, pastes with their words, saves as moments', () => {
    const day = 24 * 60;
    const data = report.timelineData(record([active(0, 60000), active(1, 120000), paste(2, 40, true), save(3), active(2 * day, 300000), save(2 * day + 1)]));
    assert.deepEqual(plain(data.days), [3, 0, 5]);
    assert.deepEqual(plain(data.marks), [{ time: T0 + 2 * 60000, kind: 'text-paste', words: 40, large: true }]);
    assert.deepEqual(plain(data.saves), [T0 + 3 * 60000, T0 + (2 * day + 1) * 60000]);
    assert.equal(data.end - data.start, 3 * 86400000);
  });

  test('events without a readable time are left out; none at all gives nothing', () => {
    assert.equal(report.timelineData(record([{ type: 'active-work', time: 'yesterday', details: { activeMs: 1 } }])), null);
    assert.equal(report.timelineData(record([])), null);
    assert.equal(report.timelineData(null), null);
  });
});
