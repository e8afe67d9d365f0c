// The words the spelling review checks: language codes, the segmentation of
// a run of text with the skipped tokens, one request per language with each
// distinct word once, and the checker's request table.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

function load(globals = {}) {
  return loadEditorScripts([
    'editor/assets/js/document-spelling-words.js',
    'editor/assets/js/document-spelling-checker.js',
  ], globals);
}

describe('proofing language codes', () => {
  const { OrlixDocumentSpellingWords: words } = load();
  const cases = [
    ['hr', 'hr'], ['hr-HR', 'hr'], ['sl_SI', 'sl'], ['EN-us', 'en'], ['haw', 'haw'],
    ['', 'en'], [null, 'en'], [undefined, 'en'], ['x', 'en'], ['english', 'en'], ['1234', 'en'],
  ];
  for (const [value, expected] of cases) {
    it(`${JSON.stringify(value)} is ${expected}`, () => assert.equal(words.normalize(value), expected));
  }
  it('offers the 21 languages in order and checks only hr, sl and en', () => {
    assert.equal(words.LANGUAGES.length, 21);
    assert.deepEqual(plain(words.LANGUAGES.map((entry) => entry.code)),
      ['bg', 'cs', 'da', 'de', 'el', 'en', 'es', 'fi', 'fr', 'hr', 'hu', 'it', 'nl', 'no', 'pl', 'pt', 'ro', 'sk', 'sl', 'sv', 'uk']);
    assert.equal(words.LANGUAGES.find((entry) => entry.code === 'sl').name, 'Slovenščina');
    assert.deepEqual(['hr', 'sl', 'en', 'de'].map(words.checkable), [true, true, true, false]);
  });
});

describe('word segmentation', () => {
  const { OrlixDocumentSpellingWords: words } = load();
  const list = (text, lang = 'en') => words.wordsOf(text, lang).map((found) => found.word);
  const cases = [
    ['plain words', 'Studenti pišu eseje.', ['Studenti', 'pišu', 'eseje'], 'hr'],
    ['acronyms are never reported', 'The NATO and EU summit', ['The', 'and', 'summit']],
    ['straight and typographic inner apostrophes keep one word', "don't won\u2019t rock'n", ["don't", 'won\u2019t', "rock'n"]],
    ['a hyphenated compound is two words', 'well-known', ['well', 'known']],
    ['letters glued to digits are left out', 'abc3 4def x9y ok', ['ok']],
    // The domain's ending is not next to the at sign and is checked.
    ['the parts next to an at sign are left out', 'mail ana@skola.hr now', ['mail', 'hr', 'now']],
    ['words after a scheme separator are left out', 'see http://primjer.hr/tekstovi here and more text later on',
      ['see', 'http', 'here', 'and', 'more', 'text', 'later', 'on']],
    ['single letters and overlong words are skipped', `a I ${'x'.repeat(81)} ${'y'.repeat(80)}`, ['y'.repeat(80)]],
    ['combining marks belong to the word', 'cafe\u0301 x', ['cafe\u0301']],
  ];
  for (const [name, text, expected, lang] of cases) {
    it(name, () => assert.deepEqual(plain(list(text, lang)), expected));
  }
  it('gives offsets into the run', () => {
    assert.deepEqual(plain(words.wordsOf('  kuće i  studenti', 'hr')), [
      { word: 'kuće', start: 2, end: 6 }, { word: 'studenti', start: 10, end: 18 },
    ]);
  });
  it('asks each language for each distinct word once, in first-occurrence order', () => {
    const requests = words.requests([
      { lang: 'hr', word: 'kuća' }, { lang: 'en', word: 'house' }, { lang: 'hr', word: 'kuća' }, { lang: 'hr', word: 'more' },
      { lang: 'en', word: 'more' },
    ]);
    assert.deepEqual(plain(requests), [{ lang: 'hr', words: ['kuća', 'more'] }, { lang: 'en', words: ['house', 'more'] }]);
  });
});

describe('the checker request table', () => {
  const { OrlixDocumentSpellingChecker: checkers } = load();
  it('numbers requests from 1, matches answers by id and ignores unknown ids', async () => {
    const calls = [];
    const checker = checkers.create((kind, lang, list) => {
      calls.push([kind, lang, list]);
      return Promise.resolve(kind === 'check' ? list.filter((word) => word.includes('x')) : ['one', 'two']);
    });
    const first = checker.check('hr', ['kuća', 'kuxa']);
    const second = checker.suggest('en', 'hxuse');
    assert.equal(checker.lastId(), 2);
    assert.equal(checker.answer({ id: 99, result: ['stray'] }), false);
    assert.deepEqual(plain(await first), ['kuxa']);
    assert.deepEqual(plain(await second), ['one', 'two']);
    assert.deepEqual(plain(calls), [['check', 'hr', ['kuća', 'kuxa']], ['suggest', 'en', ['hxuse']]]);
    assert.equal(checker.pending(), 0);
  });
  it('answers an empty list for a language without a dictionary without asking', async () => {
    let asked = 0;
    const checker = checkers.create(() => { asked += 1; return Promise.resolve(['x']); });
    assert.deepEqual(plain(await checker.check('de', ['Haus'])), []);
    assert.deepEqual(plain(await checker.suggest('fr', 'maison')), []);
    assert.equal(asked, 0);
  });
  it('fails every open request of a broken engine with its message', async () => {
    const checker = checkers.create(() => Promise.reject(new Error('Dictionary unavailable: sl')));
    await assert.rejects(checker.check('sl', ['hiša']), /^Error: Dictionary unavailable: sl$/);
    const unknown = checkers.create(() => Promise.reject({}));
    await assert.rejects(unknown.check('sl', ['hiša']), { message: 'Spell checker unavailable.' });
  });
  it('throws on misuse with the bad value', () => {
    const checker = checkers.create(() => Promise.resolve([]));
    assert.throws(() => checker.request('spell', 'en', []), /Unknown spelling request "spell"/);
    assert.throws(() => checker.request('check', 'en', 'word'), /list of words/);
    assert.throws(() => checkers.create('host'), /needs a transport/);
  });
  it('goes to the host commands by default', async () => {
    const invoked = [];
    const host = { invoke: (name, args) => { invoked.push([name, args]); return Promise.resolve(name === 'spelling_check' ? ['kuča'] : ['kuća']); } };
    const { OrlixDocumentSpellingChecker: bridged } = loadEditorScripts([
      'editor/assets/js/document-spelling-words.js',
      'editor/assets/js/document-spelling-checker.js',
    ], { OrlixVelarEvidence: undefined });
    void bridged;
    const context = loadEditorScripts(['editor/assets/js/document-spelling-words.js'], {});
    context.OrlixModules.define('OrlixVelarEvidence', { version: '1.0.0', create: () => host });
    const { readFileSync } = await import('node:fs');
    const { runInContext } = await import('node:vm');
    runInContext(readFileSync(new URL('../../editor/assets/js/document-spelling-checker.js', import.meta.url), 'utf8'), context);
    const checker = context.OrlixDocumentSpellingChecker.create();
    assert.deepEqual(plain(await checker.check('hr', ['kuča', 'kuće'])), ['kuča']);
    assert.deepEqual(plain(await checker.suggest('hr', 'kuča')), ['kuća']);
    assert.deepEqual(plain(invoked), [
      ['spelling_check', { lang: 'hr', words: ['kuča', 'kuće'] }],
      ['spelling_suggest', { lang: 'hr', word: 'kuča' }],
    ]);
  });
});
