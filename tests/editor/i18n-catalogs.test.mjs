// The interface catalogs against the code: every key the editor looks up
// (`tr('key'`, `tf('key'`, `t('key'`, `translate('key'`, the label keys of the
// command table and the ribbon layout, the entry page's data-i18n marks)
// resolves in English — in en.json or in the built-in catalog; hr.json and
// sl.json hold exactly the keys of en.json; every catalog file is a flat,
// sorted object written with two-space indentation and a final line feed;
// a catalog file that repeats a built-in key carries the built-in text
// (the built-in text always wins, so any other text would never be seen).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { loadEditorScripts, loadModules, repoRoot } from './load.mjs';

const read = (file) => readFileSync(path.join(repoRoot, file), 'utf8');
const LOCALES = ['en', 'hr', 'sl'];
const catalogText = Object.fromEntries(LOCALES.map((locale) => [locale, read(`assets/i18n/${locale}.json`)]));
const catalogs = Object.fromEntries(LOCALES.map((locale) => [locale, JSON.parse(catalogText[locale])]));
const builtIn = loadEditorScripts(['editor/assets/js/orlix-office/office-i18n.js']).OrlixOfficeI18n.builtIn;

// Every editor script file, the ones not yet in the boot list included.
function scriptFiles(dir = 'editor/assets/js') {
  return readdirSync(path.join(repoRoot, dir), { withFileTypes: true }).flatMap((entry) => {
    const file = path.posix.join(dir, entry.name);
    if (entry.isDirectory()) return scriptFiles(file);
    return entry.name.endsWith('.js') ? [file] : [];
  });
}

// Keys looked up with a literal key: tr('key', …), tf('key', …), t('key', …),
// translate('key', …), also as methods (i18n.tr('key', …)).
function lookedUpKeys(code) {
  return Array.from(code.matchAll(/(?<![\w$])(?:tr|tf|t|translate)\(\s*(['"])([A-Za-z0-9_.-]+)\1/g), (match) => match[2]);
}

// The data-i18n, data-i18n-title, -aria-label and -placeholder keys of a page.
function markedKeys(html) {
  return Array.from(html.matchAll(/\sdata-i18n(?:-title|-aria-label|-placeholder)?="([^"]*)"/g), (match) => match[1]);
}

function labelKeys() {
  const scope = loadModules(['OrlixEditorCommandTable', 'OrlixEditorRibbonLayout']);
  const keys = new Map();
  for (const command of scope.OrlixEditorCommandTable.COMMANDS) keys.set(command.label, `command ${command.id}`);
  const layout = scope.OrlixEditorRibbonLayout;
  const visit = (where, groups) => {
    for (const group of groups) {
      keys.set(group.label, `${where} group ${group.key}`);
      for (const item of group.items) {
        if (item.label) keys.set(item.label, `${where} ${item.id}`);
        if (Array.isArray(item.entries)) {
          for (const entry of item.entries) {
            keys.set(entry.label, `${where} ${item.id} entry`);
            if (entry.detail) keys.set(entry.detail, `${where} ${item.id} detail`);
          }
        }
      }
    }
  };
  for (const tab of layout.TABS) {
    keys.set(tab.label, `tab ${tab.key}`);
    visit(`tab ${tab.key}`, tab.groups);
  }
  visit('history', [layout.HISTORY_GROUP]);
  return keys;
}

const resolves = (key) => typeof catalogs.en[key] === 'string' || typeof builtIn.en[key] === 'string';

describe('the checker', () => {
  test('finds keys in calls and marks, and nothing in look-alikes', () => {
    const code = "tr('one', 'One'); i18n.tf(\"two\", {}); x.t('three'); translate('four', 'Four'); start('no'); tr(key); get('no2');";
    assert.deepEqual(lookedUpKeys(code), ['one', 'two', 'three', 'four']);
    assert.deepEqual(markedKeys('<p data-i18n="a">A</p><b data-i18n-title="b" data-i18n-aria-label="c" data-i18n-placeholder="d" data-i18nx="e">'), ['a', 'b', 'c', 'd']);
  });
});

describe('every key the editor asks for resolves in English', () => {
  test('keys looked up in the editor\'s code', () => {
    const missing = [];
    let found = 0;
    for (const file of scriptFiles()) {
      for (const key of lookedUpKeys(read(file))) {
        found += 1;
        if (!resolves(key)) missing.push(`${key} (${file})`);
      }
    }
    assert.ok(found > 20, `the code's look-ups were found (${found})`);
    assert.deepEqual(missing, []);
  });

  test('label keys of the command table and the ribbon layout', () => {
    const keys = labelKeys();
    assert.ok(keys.size > 50, `the labels were found (${keys.size})`);
    const missing = Array.from(keys).filter(([key]) => !resolves(key)).map(([key, where]) => `${key} (${where})`);
    assert.deepEqual(missing, []);
  });

  test('the entry page\'s marked texts', () => {
    const keys = markedKeys(read('editor/index-tessel.html'));
    assert.ok(keys.length >= 3, `the marks were found (${keys.length})`);
    assert.deepEqual(keys.filter((key) => !resolves(key)), []);
  });
});

describe('the catalog files', () => {
  for (const locale of ['hr', 'sl']) {
    test(`${locale}.json holds exactly the keys of en.json`, () => {
      const lacking = Object.keys(catalogs.en).filter((key) => !(key in catalogs[locale]));
      const extra = Object.keys(catalogs[locale]).filter((key) => !(key in catalogs.en));
      assert.deepEqual({ lacking, extra }, { lacking: [], extra: [] });
    });
  }

  for (const locale of LOCALES) {
    test(`${locale}.json is flat, sorted by key, two-space indented with a final line feed`, () => {
      const table = catalogs[locale];
      assert.ok(table && typeof table === 'object' && !Array.isArray(table));
      const notText = Object.entries(table).filter(([, value]) => typeof value !== 'string').map(([key]) => key);
      assert.deepEqual(notText, []);
      const keys = Object.keys(table);
      const unsorted = keys.filter((key, index) => index > 0 && !(keys[index - 1] < key));
      assert.deepEqual(unsorted, [], 'keys in ascending order, each once');
      const sorted = Object.fromEntries(keys.slice().sort().map((key) => [key, table[key]]));
      assert.equal(catalogText[locale], `${JSON.stringify(sorted, null, 2)}\n`);
    });

    test(`${locale}.json repeats a built-in key only with the built-in text`, () => {
      const differing = Object.entries(catalogs[locale])
        .filter(([key, text]) => typeof builtIn[locale][key] === 'string' && builtIn[locale][key] !== text)
        .map(([key, text]) => `${key}: ${JSON.stringify(text)} vs built-in ${JSON.stringify(builtIn[locale][key])}`);
      assert.deepEqual(differing, []);
    });
  }
});
