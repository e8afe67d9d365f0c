// The built-in interface catalog and the lookup service over the catalog
// files: language tags, the fallback chain (language, English, the caller's
// wording, the readable key), slots, the two layers of a load (built-in texts
// win over files in the English and the current table), how catalog files
// are fetched, and that the last load started is the one applied.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { domGlobals } from '../dom.mjs';

const FILES = ['editor/assets/js/orlix-office/office-i18n.js'];

function moduleIn(globals = {}) {
  return loadEditorScripts(FILES, globals).OrlixOfficeI18n;
}

const office = moduleIn();

describe('the built-in catalog', () => {
  test('English, Croatian and Slovenian hold the same keys, about 145 of them, each with a text', () => {
    const keys = (locale) => Object.keys(office.builtIn[locale]).sort();
    assert.deepEqual(keys('hr'), keys('en'));
    assert.deepEqual(keys('sl'), keys('en'));
    assert.ok(keys('en').length >= 140 && keys('en').length <= 150, `${keys('en').length} keys`);
    const empty = [];
    for (const locale of office.LOCALES) {
      for (const [key, text] of Object.entries(office.builtIn[locale])) if (typeof text !== 'string' || !text.trim()) empty.push(`${locale}: ${key}`);
    }
    assert.deepEqual(empty, []);
  });

  test('it holds the suite\'s shared terms', () => {
    const cases = [
      ['ribbonTabFile', 'File', 'Datoteka', 'Datoteka'],
      ['ribbonTabView', 'View', 'Prikaz', 'Pogled'],
      ['commandFileSaveAs', 'Save As…', 'Spremi kao…', 'Shrani kot …'],
      ['commandObjectGroup', 'Group', 'Grupiraj', 'Združi v skupino'],
      ['dialogOk', 'OK', 'U redu', 'V redu'],
      ['dialogCancel', 'Cancel', 'Odustani', 'Prekliči'],
      ['colorAutomatic', 'Automatic', 'Automatski', 'Samodejno'],
      ['settingsGeneral', 'General', 'Općenito', 'Splošno'],
      ['accessibilityNoIssues', 'No accessibility issues found.', 'Nisu pronađeni problemi s pristupačnošću.', 'Ni najdenih težav z dostopnostjo.'],
    ];
    for (const [key, en, hr, sl] of cases) {
      assert.deepEqual([office.t(key, 'en'), office.t(key, 'hr'), office.t(key, 'sl')], [en, hr, sl], key);
      assert.equal(office.has(key), true, key);
    }
    assert.equal(office.has('noMatchingSources'), false);
    assert.equal(office.has('toString'), false);
  });
});

describe('normalizeLocale', () => {
  const cases = [
    ['hr', 'hr'], ['hr_HR', 'hr'], ['HR-hr', 'hr'], ['HR_hr', 'hr'], ['sl-SI', 'sl'], ['SL', 'sl'], ['en-GB', 'en'],
    ['de', 'en'], ['de-DE', 'en'], ['sr', 'en'], ['hrv', 'en'], ['', 'en'], [undefined, 'en'], [null, 'en'], [42, 'en'],
  ];
  for (const [given, expected] of cases) {
    test(`${JSON.stringify(given)} -> ${expected}`, () => assert.equal(office.normalizeLocale(given), expected));
  }
});

describe('the built-in lookup t(key, locale, fallback)', () => {
  const cases = [
    ['the locale\'s text', 'dialogApply', 'sl', 'x', 'Uporabi'],
    ['a region tag picks the language', 'dialogApply', 'hr_HR', 'x', 'Primijeni'],
    ['English for a language without a table', 'dialogApply', 'de', 'x', 'Apply'],
    ['the caller\'s wording where the catalog has no key', 'noMatchingSources', 'hr', 'Nothing matches', 'Nothing matches'],
    ['the readable key without a wording', 'noMatchingSources', 'hr', undefined, 'No Matching Sources'],
    ['the readable key for an empty wording', 'noMatchingSources', 'sl', '', 'No Matching Sources'],
    ['underscores and hyphens become spaces', 'export_pdf-file', 'en', undefined, 'Export pdf file'],
    ['capitals after capitals stay together', 'exportToPDF', 'en', undefined, 'Export To PDF'],
    ['Object members are no entries', 'constructor', 'en', undefined, 'Constructor'],
  ];
  for (const [name, key, locale, fallback, expected] of cases) {
    test(name, () => assert.equal(office.t(key, locale, fallback), expected));
  }

  for (const bad of ['', null, undefined, 7]) {
    test(`a key that is not a text is misuse: ${JSON.stringify(bad)}`, () => {
      assert.throws(() => office.t(bad, 'en'), { name: 'TypeError', message: new RegExp(String(JSON.stringify(bad) ?? bad)) });
    });
  }
});

describe('slots', () => {
  const cases = [
    ['filled', 'Page {page} of {total}', { page: 2, total: 9 }, 'Page 2 of 9'],
    ['a slot without a value keeps its braces', 'Page {page} of {total}', { page: 2 }, 'Page 2 of {total}'],
    ['null and undefined leave the slot', '{a}/{b}', { a: null, b: undefined }, '{a}/{b}'],
    ['zero and the empty text are values', '[{a}|{b}]', { a: 0, b: '' }, '[0|]'],
    ['replacement patterns in a value are plain text', 'Name: {name}', { name: '$& $1' }, 'Name: $& $1'],
    ['inherited members are no values', '{toString}', {}, '{toString}'],
    ['braces around other characters are no slot', '{a b} {a}', { a: 1 }, '{a b} 1'],
  ];
  for (const [name, text, vars, expected] of cases) {
    test(name, () => assert.equal(office.format(text, vars), expected));
  }

  test('tf fills the built-in text, the fallback or keeps a missing slot', () => {
    assert.equal(office.tf('accessibilityIssueCount', { count: 4 }, 'sl'), 'Najdene težave: 4');
    assert.equal(office.tf('accessibilityLowContrast', {}, 'hr'), 'Kontrast teksta je prenizak ({ratio}:1).');
    assert.equal(office.tf('unknownKey', { n: 2 }, 'hr', '{n} items'), '2 items');
  });
});

// Tables as the catalog files would hold them; `ribbonTabFile` and
// `dialogCancel` are built-in keys whose file texts differ on purpose.
const TABLES = {
  en: { greeting: 'Hello', count: '{n} files', onlyEnglish: 'English only', ribbonTabFile: 'FILE (file)', notText: 'Fine' },
  hr: { greeting: 'Bok', count: '{n} datoteka', dialogCancel: 'Odustani (datoteka)', notText: 7 },
  sl: { greeting: 'Živjo' },
};

describe('the lookup service after a load', () => {
  const cases = [
    ['the language\'s own text', 'hr', 'greeting', 'x', 'Bok'],
    ['sl with a key only the English file has: the English text', 'sl', 'onlyEnglish', 'x', 'English only'],
    ['a file entry that is not a text: English', 'hr', 'notText', 'x', 'Fine'],
    ['a built-in key also in the English file: the built-in text', 'en', 'ribbonTabFile', 'x', 'File'],
    ['a built-in key also in the English file, read in Croatian: the built-in Croatian text', 'hr', 'ribbonTabFile', 'x', 'Datoteka'],
    ['a built-in key also in the Croatian file: the built-in text', 'hr', 'dialogCancel', 'x', 'Odustani'],
    ['a built-in key in no file', 'sl', 'colorNone', 'x', 'Brez barve'],
    ['a key found nowhere: the caller\'s wording', 'hr', 'missing', 'Wording', 'Wording'],
    ['a key found nowhere without a wording: the readable key', 'hr', 'missingEntryKey', undefined, 'Missing Entry Key'],
    ['HR-hr loads Croatian', 'HR-hr', 'greeting', 'x', 'Bok'],
    ['hr_HR loads Croatian', 'hr_HR', 'greeting', 'x', 'Bok'],
    ['de loads English', 'de', 'greeting', 'x', 'Hello'],
  ];
  for (const [name, locale, key, fallback, expected] of cases) {
    test(name, async () => {
      const service = office.createLoader();
      await service.load(locale, TABLES);
      assert.equal(service.t(key, fallback), expected);
    });
  }

  test('the built-in text wins in both tables the load returns', async () => {
    const service = office.createLoader();
    const result = await service.load('hr', TABLES);
    assert.equal(result.locale, 'hr');
    assert.equal(result.english.ribbonTabFile, 'File');
    assert.equal(result.catalog.ribbonTabFile, 'Datoteka');
    assert.equal(result.english.dialogCancel, 'Cancel');
    assert.equal(result.catalog.dialogCancel, 'Odustani');
    assert.equal(service.english, result.english);
    assert.equal(service.catalog, result.catalog);
    assert.ok(Object.isFrozen(service.catalog));
  });

  test('tr: the catalog text, else the caller\'s wording, else the key itself', async () => {
    const service = office.createLoader();
    await service.load('sl', TABLES);
    assert.equal(service.tr('greeting', 'x'), 'Živjo');
    assert.equal(service.tr('count', 'x'), '{n} files');
    assert.equal(service.tr('missing', 'Wording'), 'Wording');
    assert.equal(service.tr('missingEntryKey'), 'missingEntryKey');
    assert.throws(() => service.tr('', 'x'), { name: 'TypeError' });
  });

  test('tf fills the slots of the loaded text and keeps missing ones', async () => {
    const service = office.createLoader();
    await service.load('hr', TABLES);
    assert.equal(service.tf('count', { n: 3 }, '{n} files'), '3 datoteka');
    assert.equal(service.tf('count', {}, '{n} files'), '{n} datoteka');
    assert.equal(service.tf('absent', { n: 3 }, '{n} things'), '3 things');
  });

  test('before any load: the built-in English catalog', () => {
    const service = office.createLoader();
    assert.equal(service.locale, 'en');
    assert.equal(service.t('dialogOk', 'x'), 'OK');
    assert.equal(service.tr('greeting', 'Hi'), 'Hi');
  });

  test('loading English after Croatian leaves no Croatian text', async () => {
    const service = office.createLoader();
    await service.load('hr', TABLES);
    await service.load('en', TABLES);
    assert.deepEqual([service.locale, service.t('greeting'), service.t('dialogCancel')], ['en', 'Hello', 'Cancel']);
  });
});

// A fetch that answers from a table of addresses; every request is recorded.
function fakeFetch(answers, log) {
  return async (url, init) => {
    log.push({ url, cache: init && init.cache });
    const answer = answers[url];
    if (answer instanceof Error) throw answer;
    if (answer === undefined) return { ok: false, status: 404, json: async () => ({}) };
    return { ok: true, status: 200, json: async () => answer };
  };
}

describe('catalog files', () => {
  const SCRIPT = 'orlix://app/editor/assets/js/orlix-office/i18n.js';
  const DIR = 'orlix://app/assets/i18n/';

  test('are read from the directory given relative to the base, bypassing the cache, English first', async () => {
    const log = [];
    const scope = moduleIn({ fetch: fakeFetch({ [`${DIR}en.json`]: TABLES.en, [`${DIR}sl.json`]: TABLES.sl }, log) });
    const service = scope.createLoader({ baseUrl: SCRIPT, directory: '/assets/i18n/' });
    await service.load('sl');
    assert.deepEqual(plain(log), [{ url: `${DIR}en.json`, cache: 'no-store' }, { url: `${DIR}sl.json`, cache: 'no-store' }]);
    assert.deepEqual([service.t('greeting'), service.t('onlyEnglish'), service.t('ribbonTabFile')], ['Živjo', 'English only', 'Datoteka']);
  });

  test('without a directory they are read beside the base address', async () => {
    const log = [];
    const scope = moduleIn({ fetch: fakeFetch({}, log) });
    await scope.createLoader({ baseUrl: `${DIR}loader.js` }).load('en');
    assert.deepEqual(plain(log).map((entry) => entry.url), [`${DIR}en.json`]);
  });

  const failures = [
    ['a missing file', {}],
    ['a failed request', { [`${DIR}en.json`]: new Error('offline'), [`${DIR}hr.json`]: new Error('offline') }],
    ['a file that is not an object', { [`${DIR}en.json`]: ['list'], [`${DIR}hr.json`]: 'text' }],
  ];
  for (const [name, answers] of failures) {
    test(`${name} counts as an empty table; loading never fails`, async () => {
      const scope = moduleIn({ fetch: fakeFetch(answers, []) });
      const service = scope.createLoader({ baseUrl: SCRIPT, directory: '/assets/i18n/' });
      const result = await service.load('hr');
      assert.equal(result.locale, 'hr');
      assert.equal(service.t('greeting', 'Hello there'), 'Hello there');
      assert.equal(service.t('dialogClose'), 'Zatvori');
    });
  }

  test('the last load started is the one applied, even when an earlier one answers later', async () => {
    // Each request waits until the test opens its gate.
    const gates = [];
    const tableOf = (url) => (url.endsWith('hr.json') ? TABLES.hr : url.endsWith('sl.json') ? TABLES.sl : TABLES.en);
    const scope = moduleIn({
      fetch: (url) => new Promise((resolve) => {
        gates.push({ url, open: () => resolve({ ok: true, json: async () => tableOf(url) }) });
      }),
    });
    const service = scope.createLoader({ baseUrl: SCRIPT, directory: '/assets/i18n/' });
    const first = service.load('hr');
    const second = service.load('sl');
    assert.deepEqual(gates.map((gate) => gate.url.slice(DIR.length)), ['en.json', 'hr.json', 'en.json', 'sl.json']);
    for (const gate of gates.slice(2)) gate.open();
    await second;
    for (const gate of gates.slice(0, 2)) gate.open();
    const late = await first;
    assert.equal(late.locale, 'hr', 'the earlier load still answers with its own tables');
    assert.equal(service.locale, 'sl');
    assert.equal(service.t('greeting'), 'Živjo');
  });
});

describe('a load applies the language to the page', () => {
  test('marked elements and attributes take their texts, the root its lang, and the event names the language', async () => {
    const dom = domGlobals();
    const events = [];
    class CustomEvent { constructor(type, init) { this.type = type; this.detail = init.detail; } }
    const scope = moduleIn({ ...dom, CustomEvent, dispatchEvent: (event) => events.push(`${event.type} ${event.detail.locale}`) });
    dom.document.body.innerHTML = `
      <span id="a" data-i18n="ribbonTabView">View</span>
      <span id="b" data-i18n="unknownKey">Page English</span>
      <main id="c" aria-label="Document" data-i18n-aria-label="greeting" data-i18n-title="dialogHelp"></main>
      <input id="d" placeholder="Search" data-i18n-placeholder="settingsFontsSearch">`;
    await scope.createLoader().load('sl', TABLES);
    const byId = (id) => dom.document.getElementById(id);
    assert.equal(byId('a').textContent, 'Pogled');
    assert.equal(byId('b').textContent, 'Page English');
    assert.equal(byId('c').getAttribute('aria-label'), 'Živjo');
    assert.equal(byId('c').getAttribute('title'), 'Pomoč');
    assert.equal(byId('d').getAttribute('placeholder'), 'Iskanje pisav');
    assert.equal(dom.document.documentElement.lang, 'sl');
    assert.deepEqual(events, ['orlix:locale-changed sl']);
  });
});
