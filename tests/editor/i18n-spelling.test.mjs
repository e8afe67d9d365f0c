// Spelling of the Croatian and Slovenian interface texts (the catalog files
// and the built-in catalog), checked with the Debian dictionaries through
// hunspell. {slots} are left out; words the dictionaries cannot know are
// listed in fixtures/i18n-spelling-allow.txt.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadEditorScripts, repoRoot } from './load.mjs';

const DICTIONARIES = { hr: 'hr_HR', sl: 'sl_SI' };
const builtIn = loadEditorScripts(['editor/assets/js/orlix-office/office-i18n.js']).OrlixOfficeI18n.builtIn;
const allowed = new Set(readFileSync(path.join(repoRoot, 'tests/editor/fixtures/i18n-spelling-allow.txt'), 'utf8')
  .split('\n').map((line) => line.trim()).filter((line) => line && !line.startsWith('#')));

// The words hunspell does not know in the given texts, each with the keys of
// the texts it occurs in.
function unknownWords(dictionary, texts) {
  const lines = texts.map(([, text]) => text.replace(/\{[A-Za-z0-9_]+\}/g, ' ').replace(/\n/g, ' '));
  const output = execFileSync('hunspell', ['-i', 'utf-8', '-d', dictionary, '-l'], { input: `${lines.join('\n')}\n`, encoding: 'utf8' });
  const words = new Set(output.split('\n').filter(Boolean));
  const found = new Map();
  for (const word of words) {
    const pattern = new RegExp(`(^|[^\\p{L}\\p{N}])${word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}(?=$|[^\\p{L}\\p{N}])`, 'u');
    found.set(word, texts.filter(([, text], index) => pattern.test(lines[index])).map(([key]) => key));
  }
  return found;
}

test('hunspell finds a misspelt word, so the check below can fail', () => {
  const found = unknownWords('hr_HR', [['a', 'Spremi dokumnet'], ['b', 'Otvori datoteku']]);
  assert.deepEqual([...found.keys()], ['dokumnet']);
  assert.deepEqual(found.get('dokumnet'), ['a']);
});

for (const [locale, dictionary] of Object.entries(DICTIONARIES)) {
  test(`every ${locale} text is spelt as the ${dictionary} dictionary knows it`, () => {
    const file = JSON.parse(readFileSync(path.join(repoRoot, 'assets/i18n', `${locale}.json`), 'utf8'));
    const texts = [
      ...Object.entries(file).map(([key, text]) => [`${locale}.json ${key}`, text]),
      ...Object.entries(builtIn[locale]).map(([key, text]) => [`built-in ${key}`, text]),
    ];
    const unknown = Array.from(unknownWords(dictionary, texts))
      .filter(([word]) => !allowed.has(word))
      .map(([word, keys]) => `${word} (${keys.join(', ')})`);
    assert.deepEqual(unknown, []);
  });
}
