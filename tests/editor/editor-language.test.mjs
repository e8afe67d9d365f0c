// The interface language: the choice at start from the stored setting and
// the system language, `lang` set before the catalogs load, and a change
// stored, shown and reported when the setting could not be written.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from './load.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/orlix-office/office-i18n.js',
  'editor/assets/js/orlix-office/i18n.js',
  'editor/assets/js/editor-language.js',
]);
const definition = scope.OrlixModules.definitionOf('OrlixEditorLanguage');

// A language module over a stand-in lookup service and settings store; the
// log records what happened in order.
function languageWith({ stored = 'system', system = 'en-US', read = null, write = null } = {}) {
  const log = [];
  const documentElement = { lang: 'en' };
  const i18n = {
    locale: 'en',
    tr: (key, fallback) => fallback,
    load: async (code) => {
      log.push(`load ${code} (lang ${documentElement.lang})`);
      i18n.locale = code;
      return { locale: code };
    },
  };
  const values = { 'ui.language': stored };
  const settings = {
    get: async (key, fallback) => {
      if (read) throw read;
      return key in values ? values[key] : fallback;
    },
    set: async (key, value) => {
      log.push(`set ${key}=${value}`);
      if (write instanceof Error) throw write;
      if (write === false) return false;
      values[key] = value;
      return true;
    },
  };
  const fakeScope = { document: { documentElement }, navigator: { language: system }, console: { warn: () => {} } };
  const language = definition.create({ OrlixI18n: i18n, OrlixSuite: { settings } }, fakeScope);
  return { language, log, documentElement, values };
}

describe('the language at start', () => {
  const cases = [
    ['a stored language wins over the system language', 'hr', 'sl-SI', 'hr'],
    ['stored sl', 'sl', 'en-US', 'sl'],
    ['stored en on a Croatian system', 'en', 'hr-HR', 'en'],
    ['"system" takes the system language', 'system', 'sl-SI', 'sl'],
    ['"system" with an underscore tag', 'system', 'hr_HR', 'hr'],
    ['an unknown stored value takes the system language', 'de', 'hr', 'hr'],
    ['a stored value that is not a text takes the system language', 42, 'sl', 'sl'],
    ['a system language that is none of the three gives English', 'system', 'de-DE', 'en'],
    ['no system language gives English', 'system', '', 'en'],
  ];
  for (const [name, stored, system, expected] of cases) {
    test(name, async () => {
      const { language, log, documentElement } = languageWith({ stored, system });
      assert.equal(await language.start(), expected);
      assert.deepEqual(log, [`load ${expected} (lang ${expected})`], 'lang is set before the catalogs load');
      assert.equal(documentElement.lang, expected);
      assert.equal(language.current(), expected);
    });
  }

  test('settings that cannot be read: the system language', async () => {
    const { language } = languageWith({ stored: 'hr', system: 'sl', read: new Error('The settings file is too large.') });
    assert.equal(await language.start(), 'sl');
  });

  test('the choice alone, as a table', () => {
    const { language } = languageWith();
    assert.deepEqual(['en', 'hr', 'sl', 'system', 'HR', null].map((stored) => language.choose(stored, 'sl-SI')), ['en', 'hr', 'sl', 'sl', 'sl', 'sl']);
  });
});

describe('changing the language', () => {
  test('stores ui.language, sets lang, then loads the language', async () => {
    const { language, log, documentElement, values } = languageWith({ stored: 'system' });
    assert.equal(await language.change('sl'), 'sl');
    assert.deepEqual(log, ['set ui.language=sl', 'load sl (lang sl)']);
    assert.equal(documentElement.lang, 'sl');
    assert.equal(values['ui.language'], 'sl');
    assert.equal(language.current(), 'sl');
  });

  for (const bad of ['de', 'HR', '', null, undefined]) {
    test(`an unknown language is misuse: ${JSON.stringify(bad)}`, async () => {
      const { language, log } = languageWith();
      await assert.rejects(language.change(bad), { name: 'RangeError', message: /Unknown interface language/ });
      assert.deepEqual(log, []);
    });
  }

  const failures = [
    ['the store refused', false, /could not be saved\.$/],
    ['the host failed', new Error('Missing settings directory.'), /could not be saved\. Missing settings directory\.$/],
  ];
  for (const [name, write, message] of failures) {
    test(`${name}: the language is shown for this session and the failure reported`, async () => {
      const { language, log, documentElement } = languageWith({ write });
      await assert.rejects(language.change('hr'), { message });
      assert.deepEqual(log, ['set ui.language=hr', 'load hr (lang hr)']);
      assert.equal(documentElement.lang, 'hr');
    });
  }
});
