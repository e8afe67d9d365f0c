// Interface catalogs and their lookup: language tags, the fallback chain of
// tr (language, English, the caller's wording, the key), slots, marked
// elements, and the shipped catalogs against the keys the evidence area uses.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadEditorScripts, repoRoot } from '../load.mjs';
import { domGlobals } from '../dom.mjs';

const I18N = ['editor/assets/js/orlix-office/office-i18n.js', 'editor/assets/js/orlix-office/i18n.js'];

function fresh(globals = {}) {
  return loadEditorScripts(I18N, globals).OrlixI18n;
}

const TABLES = {
  en: { greeting: 'Hello', farewell: 'Goodbye', count: '{n} files', onlyEnglish: 'English only', broken: 'Broken en' },
  hr: { greeting: 'Bok', count: '{n} datoteka', broken: 7 },
  sl: { greeting: 'Živjo' },
};

describe('normalizeLocale', () => {
  const cases = [
    ['hr', 'hr'], ['hr_HR', 'hr'], ['HR-hr', 'hr'], ['sl-SI', 'sl'], ['SL', 'sl'], ['en-GB', 'en'],
    ['de-DE', 'en'], ['sr', 'en'], ['', 'en'], [undefined, 'en'], [null, 'en'], [42, 'en'], ['hrv', 'en'],
  ];
  const i18n = fresh();
  for (const [given, expected] of cases) {
    test(`${JSON.stringify(given)} -> ${expected}`, () => assert.equal(i18n.normalizeLocale(given), expected));
  }
});

describe('tr after loading a language', () => {
  const cases = [
    ['the language\'s own text', 'hr', 'greeting', 'x', 'Bok'],
    ['English where the language has no entry', 'hr', 'farewell', 'x', 'Goodbye'],
    ['English where the language\'s entry is not a text', 'hr', 'broken', 'x', 'Broken en'],
    ['the caller\'s wording where no catalog has the key', 'hr', 'missing', 'Caller', 'Caller'],
    ['the key where there is no wording either', 'hr', 'missing', undefined, 'missing'],
    ['the key for an empty wording', 'hr', 'missing', '', 'missing'],
    ['Object members are not catalog entries', 'hr', 'toString', 'Caller', 'Caller'],
    ['"constructor" is not an entry either', 'sl', 'constructor', 'Caller', 'Caller'],
    ['"__proto__" is not an entry either', 'sl', '__proto__', 'Caller', 'Caller'],
    ['Slovenian', 'sl', 'greeting', 'x', 'Živjo'],
    ['a region tag picks the language', 'sl-SI', 'greeting', 'x', 'Živjo'],
    ['an unknown language is English', 'de', 'greeting', 'x', 'Hello'],
  ];
  for (const [name, locale, key, fallback, expected] of cases) {
    test(name, async () => {
      const i18n = fresh();
      await i18n.load(locale, TABLES);
      assert.equal(i18n.tr(key, fallback), expected);
    });
  }

  test('loading English after Croatian drops every Croatian text', async () => {
    const i18n = fresh();
    await i18n.load('hr', TABLES);
    assert.equal(i18n.locale, 'hr');
    await i18n.load('en', TABLES);
    assert.equal(i18n.locale, 'en');
    assert.equal(i18n.tr('greeting', 'x'), 'Hello');
    assert.equal(i18n.tr('count', 'x'), '{n} files');
  });

  test('a language without a table falls back to English, never to the previous language', async () => {
    const i18n = fresh();
    await i18n.load('hr', TABLES);
    await i18n.load('sl', { en: TABLES.en });
    assert.equal(i18n.tr('greeting', 'x'), 'Hello');
  });

  test('nothing loaded: the caller\'s wording', () => {
    assert.equal(fresh().tr('greeting', 'Hi there'), 'Hi there');
  });

  for (const bad of ['', null, undefined, 3, {}]) {
    test(`a key that is not a text is misuse: ${JSON.stringify(bad)}`, () => {
      assert.throws(() => fresh().tr(bad, 'x'), { name: 'TypeError' });
    });
  }
});

describe('slots', () => {
  const cases = [
    ['filled', '{n} files in {place}', { n: 3, place: 'Zagreb' }, '3 files in Zagreb'],
    ['a slot without a value stays as written', '{n} files in {place}', { n: 3 }, '3 files in {place}'],
    ['null and undefined values leave the slot', '{a}{b}', { a: null, b: undefined }, '{a}{b}'],
    ['zero and the empty text are values', '[{a}|{b}]', { a: 0, b: '' }, '[0|]'],
    ['replacement patterns in a value are plain text', 'Name: {name}', { name: '$& $1 $$' }, 'Name: $& $1 $$'],
    ['inherited members are not values', '{toString}', {}, '{toString}'],
    ['no values: the text unchanged', 'Keep {this}', null, 'Keep {this}'],
    ['the same slot twice', '{x} and {x}', { x: 'y' }, 'y and y'],
  ];
  const i18n = fresh();
  for (const [name, text, vars, expected] of cases) {
    test(name, () => assert.equal(i18n.format(text, vars), expected));
  }

  test('tf looks up, then fills', async () => {
    const i18n = fresh();
    await i18n.load('hr', TABLES);
    assert.equal(i18n.tf('count', { n: 5 }, '{n} files'), '5 datoteka');
    assert.equal(i18n.tf('absent', { n: 5 }, '{n} things'), '5 things');
  });
});

describe('loading a language applies it to the page', () => {
  test('marked elements and attributes take their texts; unknown keys keep the page\'s English; the event names the language', async () => {
    const events = [];
    const dom = domGlobals();
    class CustomEvent { constructor(type, init) { this.type = type; this.detail = init.detail; } }
    const i18n = fresh({ ...dom, CustomEvent, dispatchEvent: (event) => events.push(`${event.type} ${event.detail.locale}`) });
    dom.document.body.innerHTML = `
      <span id="a" data-i18n="greeting">Hello</span>
      <span id="b" data-i18n="unknownKey">Page English</span>
      <button id="c" data-i18n-title="farewell" data-i18n-aria-label="greeting" title="Goodbye">x</button>
      <input id="d" data-i18n-placeholder="unknownKey" placeholder="Type here">`;
    await i18n.load('hr', TABLES);
    const byId = (id) => dom.document.getElementById(id);
    assert.equal(byId('a').textContent, 'Bok');
    assert.equal(byId('b').textContent, 'Page English');
    assert.equal(byId('c').getAttribute('title'), 'Goodbye');
    assert.equal(byId('c').getAttribute('aria-label'), 'Bok');
    assert.equal(byId('d').getAttribute('placeholder'), 'Type here');
    assert.equal(dom.document.documentElement.lang, 'hr');
    assert.deepEqual(events, ['orlix:locale-changed hr']);
  });
});

describe('the shipped catalogs', () => {
  const catalogs = Object.fromEntries(['en', 'hr', 'sl'].map((locale) => [
    locale, JSON.parse(readFileSync(path.join(repoRoot, 'assets/i18n', `${locale}.json`), 'utf8')),
  ]));
  const slots = (text) => [...new Set(Array.from(text.matchAll(/\{([A-Za-z0-9_]+)\}/g), (m) => m[1]))].sort();

  test('keys are lower camel case and every text is a non-empty text', () => {
    const bad = [];
    for (const [locale, table] of Object.entries(catalogs)) {
      for (const [key, text] of Object.entries(table)) {
        if (!/^[a-z][A-Za-z0-9]*$/.test(key) || typeof text !== 'string' || text.trim() === '') bad.push(`${locale}: ${key}`);
      }
    }
    assert.deepEqual(bad, []);
  });

  test('a Croatian or Slovenian text has exactly the slots of the English one', () => {
    const bad = [];
    for (const locale of ['hr', 'sl']) {
      for (const [key, text] of Object.entries(catalogs[locale])) {
        const english = catalogs.en[key];
        if (typeof english !== 'string') bad.push(`${locale}: ${key} has no English text`);
        else if (JSON.stringify(slots(text)) !== JSON.stringify(slots(english))) bad.push(`${locale}: ${key} ${slots(text)} vs ${slots(english)}`);
      }
    }
    assert.deepEqual(bad, []);
  });

  test('every key the evidence area looks up is in all three catalogs, with the slots its code fills', () => {
    const files = ['evidence-report.js', 'velar-bridge.js', 'submissions-verifier.js', 'student-owner-ui.js', 'document-recovery.js'];
    const used = new Map();
    for (const file of files) {
      const where = file.startsWith('document-') ? 'editor/assets/js' : 'editor/assets/js/orlix-office';
      const code = readFileSync(path.join(repoRoot, where, file), 'utf8');
      // tr('key', 'English'), add('key', 'English', …) and 'evidence…' keys
      // written beside their English text in tables.
      for (const match of code.matchAll(/(?:\btr_?\(\s*|\badd\(\s*|(?='evidence[A-Z]))'([a-z][A-Za-z0-9]+)',\s*\n?\s*(['"])((?:\\.|(?!\2).)*)\2/g)) {
        used.set(match[1], match[3].replace(/\\'/g, "'"));
      }
    }
    assert.ok(used.size >= 20, `the evidence area's keys were found (${used.size})`);
    const bad = [];
    for (const [key, english] of used) {
      for (const [locale, table] of Object.entries(catalogs)) {
        if (typeof table[key] !== 'string') bad.push(`${locale}: ${key} missing`);
        else if (JSON.stringify(slots(table[key])) !== JSON.stringify(slots(english))) bad.push(`${locale}: ${key} slots differ from the code's wording`);
      }
    }
    assert.deepEqual(bad, []);
  });

  test('every catalog key the session, selection, layout, recent-files, package and platform modules name is in all three catalogs; a call\'s English wording is the English text', () => {
    const files = [
      'document-session.js', 'document-session-dialogs.js', 'document-recovery.js', 'document-recent-menu.js', 'document-selection.js',
      'document-selection-delete.js', 'document-pagination.js', 'document-page-runtime.js', 'document-word-count.js',
      'document-formatting.js', 'document-history.js', 'document-profile.js', 'orlix-office/package-core.js',
      'orlix-office/package-browser.js', 'orlix-office/web-platform.js', 'orlix-office/velar-bridge.js', 'orlix-office/platform-browser.js',
      'orlix-office/schema.js', 'orlix-office/creation-evidence.js', 'orlix-office/student-owner.js', 'orlix-office/submissions-verifier.js',
    ];
    // A key where a catalog text is asked for: the first argument of tr or
    // tf, an error's catalogKey or its key argument, a member or the first
    // item of a table row.
    const families = /(?:\bt[rf]\(\s*|catalogKey: |\b(?:catalogError|fail|refusal)\([^\n]*?,\s*|[[:]\s*)'((?:history|session|status|recent|no|package|validation|evidence|ui|dialog|file|export|untitled|selection|pagination|formatting|document)[A-Z][A-Za-z0-9]*)'\s*[,)\]]/g;
    const named = new Set();
    const worded = [];
    for (const file of files) {
      const code = readFileSync(path.join(repoRoot, 'editor/assets/js', file), 'utf8');
      for (const match of code.matchAll(families)) named.add(match[1]);
      // tr('key', 'English') and tf('key', {…}, 'English')
      for (const match of code.matchAll(/\bt[rf]\(\s*'([a-z][A-Za-z0-9]+)',\s*(?:\{[^}]*\},\s*)?'((?:\\.|[^'])*)'/g)) worded.push([file, match[1], match[2]]);
    }
    assert.ok(named.size >= 120 && worded.length >= 50, `the modules' keys were found (${named.size}, ${worded.length})`);
    const bad = [];
    for (const key of named) {
      for (const [locale, table] of Object.entries(catalogs)) if (typeof table[key] !== 'string') bad.push(`${locale}: ${key} missing`);
    }
    for (const [file, key, english] of worded) {
      if (catalogs.en[key] !== undefined && catalogs.en[key] !== english) bad.push(`${file}: ${key} says ${JSON.stringify(english)}, the catalog ${JSON.stringify(catalogs.en[key])}`);
    }
    assert.deepEqual(bad, []);
  });
});

test('when loads overlap, the latest request wins even if an older one answers last', async () => {
  const pending = [];
  const fetch = (url) => new Promise((resolve) => pending.push({ url, answer: (table) => resolve({ ok: true, json: async () => table }) }));
  const document = { currentScript: { src: 'orlix://app/editor/assets/js/orlix-office/i18n.js' }, documentElement: { lang: 'en' }, querySelectorAll: () => [] };
  const i18n = fresh({ document, fetch, dispatchEvent: () => true, CustomEvent: class { constructor(type, init) { this.type = type; this.detail = init.detail; } } });
  const first = i18n.load('en');
  const wanted = i18n.load('hr');
  const settle = () => new Promise((done) => setImmediate(done));
  await settle();
  // The Croatian request answers first; the older English one answers last.
  for (const entry of pending.filter((item) => item !== pending[0])) entry.answer(entry.url.endsWith('/hr.json') ? TABLES.hr : TABLES.en);
  await settle();
  pending[0].answer(TABLES.en);
  await Promise.all([first, wanted]);
  await settle();
  assert.equal(i18n.locale, 'hr');
  assert.equal(i18n.tr('greeting'), 'Bok');
});
