// Liang's hyphenation over the pattern files the application ships (the
// same Debian files the build compiles in): the pattern counts, the two
// minimums of each language and the points of known words.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { loadEditorScripts, plain } from './load.mjs';

const FILES = {
  en: ['/usr/share/hyphen/hyph_en_US.dic', 'utf-8', 10988, 2, 3],
  hr: ['/usr/share/hyphen/hyph_hr_HR.dic', 'iso-8859-2', 1481, 2, 2],
  sl: ['/usr/share/hyphen/hyph_sl_SI.dic', 'iso-8859-2', 1306, 2, 2],
};

const { OrlixDocumentHyphenationPatterns: liang } = loadEditorScripts(['editor/assets/js/document-hyphenation-patterns.js']);

function patternsOf(lang) {
  const [file, encoding] = FILES[lang];
  return liang.parse(new TextDecoder(encoding).decode(readFileSync(file)), lang);
}

describe('pattern files', { skip: !existsSync(FILES.hr[0]) && 'the hyphenation packages are not installed' }, () => {
  for (const [lang, [, , count, left, right]] of Object.entries(FILES)) {
    it(`${lang}: ${count} patterns, minimums ${left} and ${right}`, () => {
      const patterns = patternsOf(lang);
      assert.deepEqual([patterns.count, patterns.left, patterns.right], [count, left, right]);
    });
  }

  const WORDS = {
    en: [['hyphenation', 'hy-phen-ation'], ['algorithm', 'al-go-rithm'], ['dictionary', 'dic-tio-nary'],
      ['university', 'uni-ver-sity'], ['table', 'ta-ble'], ['NATO', 'NATO'], ['computer', 'com-puter']],
    hr: [['računalo', 'ra-ču-na-lo'], ['sveučilište', 'sve-uči-li-šte'], ['književnost', 'knji-žev-nost'],
      ['studenti', 'stu-den-ti'], ['kuće', 'ku-će']],
    sl: [['računalnik', 'ra-ču-nal-nik'], ['slovenščina', 'slo-ven-šči-na'], ['knjižnica', 'knji-žni-ca'],
      ['univerza', 'uni-ver-za']],
  };
  for (const [lang, list] of Object.entries(WORDS)) {
    it(`${lang}: known words`, () => {
      const patterns = patternsOf(lang);
      for (const [word, expected] of list) assert.equal(liang.hyphenate(word, patterns), expected, word);
    });
  }

  it('keeps the minimums at both ends', () => {
    const en = patternsOf('en');
    for (const word of ['hyphenation', 'extraordinary', 'responsibilities']) {
      const points = liang.points(word, en);
      assert.ok(points.length > 0, word);
      assert.ok(points[0] >= 2 && points[points.length - 1] <= word.length - 3, `${word}: ${points}`);
    }
    const hr = patternsOf('hr');
    assert.deepEqual(plain(liang.points('kuće', hr)), [2]);
  });

  it('gives no points to capitals, words whose lower case changes length, or a missing language', () => {
    const en = patternsOf('en');
    assert.deepEqual(plain(liang.points('HYPHENATION', en)), []);
    assert.deepEqual(plain(liang.points('\u0130stanbulian', en)), []);
    assert.deepEqual(plain(liang.points('hyphenation', null)), []);
  });

  it('caches words and empties the cache past its limit', () => {
    const hr = patternsOf('hr');
    const first = liang.points('Računalo', hr);
    assert.equal(liang.points('računalo', hr), first);
    for (let i = 0; i <= liang.CACHE_LIMIT + 1; i += 1) liang.points(`kuća${String.fromCharCode(97 + (i % 26))}${i}`.replace(/\d/g, 'a'), hr);
    assert.ok(hr.cache.size <= liang.CACHE_LIMIT + 1);
  });
});

describe('pattern parsing', () => {
  it('reads minimums, both levels, later repeats and ignores other lines', () => {
    const text = 'UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1b\nab\nNEXTLEVEL\na'+'-1b\n2b\nc\'1d\r\n';
    const patterns = liang.parse(text.replace(/\r/g, ''), 'xx');
    assert.equal(patterns.count, 2);
    assert.deepEqual([patterns.left, patterns.right], [1, 1]);
    // "2b" replaced "1b": an even weight, so no point before b.
    assert.deepEqual(plain(liang.points('abab', patterns)), []);
    const odd = liang.parse('UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1b\n', 'xx');
    assert.equal(liang.hyphenate('abab', odd), 'a-ba-b');
  });
  it('throws on a pattern text that is not a text', () => {
    assert.throws(() => liang.parse(42, 'en'), /are a text, got 42/);
  });
});
