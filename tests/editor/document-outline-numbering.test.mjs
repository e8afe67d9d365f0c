// Heading numbering scheme: counter formatting and the normalization of the
// outline numbering record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

const scope = loadEditorScripts(['editor/assets/js/document-units.js', 'editor/assets/js/document-outline-numbering.js']);
const outline = scope.OrlixDocumentOutlineNumbering;

test('counter values are written in every number style', () => {
  const values = [1, 26, 27, 52, 702, 703, 0, 3.7];
  const expected = {
    decimal: ['1', '26', '27', '52', '702', '703', '1', '3'],
    'upper-alpha': ['A', 'Z', 'AA', 'AZ', 'ZZ', 'AAA', 'A', 'C'],
    'lower-alpha': ['a', 'z', 'aa', 'az', 'zz', 'aaa', 'a', 'c'],
    'upper-roman': ['I', 'XXVI', 'XXVII', 'LII', 'DCCII', 'DCCIII', 'I', 'III'],
    'lower-roman': ['i', 'xxvi', 'xxvii', 'lii', 'dccii', 'dcciii', 'i', 'iii'],
  };
  for (const [style, texts] of Object.entries(expected)) {
    assert.deepEqual(values.map((value) => outline.formatOutlineValue(value, style)), texts, style);
  }
  assert.equal(outline.formatOutlineValue(1994, 'upper-roman'), 'MCMXCIV');
  assert.equal(outline.formatOutlineValue(4000, 'upper-roman'), 'MMMM');
  assert.equal(outline.formatOutlineValue(5, 'circled'), '5');
  assert.equal(outline.formatOutlineValue('abc', 'decimal'), '1');
});

test('level records are clamped and completed', () => {
  const cases = [
    // [raw, index, expected subset]
    [{ restartAfter: 7 }, 2, { level: 3, restartAfter: 2 }],
    [{ restartAfter: -4 }, 4, { restartAfter: 0 }],
    [{ restartAfter: 'x' }, 5, { restartAfter: 0 }],
    [{ restartAfter: 1.9 }, 3, { restartAfter: 1 }],
    [{}, 0, { restartAfter: 0, numberFormat: '%1', linkedStyle: 'heading1', startAt: 1, numberStyle: 'decimal' }],
    [{ numberFormat: '' }, 2, { numberFormat: '%1.%2.%3' }],
    [{ numberFormat: 42 }, 1, { numberFormat: '%1.%2' }],
    [{ numberFormat: 'x'.repeat(100) }, 0, { numberFormat: 'x'.repeat(80) }],
    [{ startAt: 0 }, 0, { startAt: 1 }],
    [{ startAt: 5000 }, 0, { startAt: 999 }],
    [{ startAt: 'seven' }, 0, { startAt: 1 }],
    [{ numberStyle: 'circled' }, 0, { numberStyle: 'decimal' }],
    [{ numberStyle: 'lower-roman' }, 0, { numberStyle: 'lower-roman' }],
    [{ linkedStyle: 'y'.repeat(130) }, 6, { linkedStyle: 'y'.repeat(120) }],
    [null, 3, { linkedStyle: '', numberFormat: '%1.%2.%3.%4' }],
  ];
  for (const [raw, index, subset] of cases) {
    const level = plain(outline.normalizeOutlineLevel(raw, index));
    for (const [key, value] of Object.entries(subset)) {
      assert.deepEqual(level[key], value, `${JSON.stringify(raw)} @${index}: ${key}`);
    }
  }
  assert.throws(() => outline.normalizeOutlineLevel({}, 9), /0 to 8, got 9/);
});

test('a stored record always yields nine levels; a missing one restarts nowhere', () => {
  const missing = plain(outline.normalizeOutlineNumbering(undefined));
  assert.equal(missing.enabled, false);
  assert.equal(missing.levels.length, 9);
  assert.deepEqual(missing.levels.map((level) => level.restartAfter), [0, 0, 0, 0, 0, 0, 0, 0, 0]);

  const stored = plain(outline.normalizeOutlineNumbering({ enabled: 'yes', levels: [{ numberStyle: 'upper-alpha' }] }));
  assert.equal(stored.enabled, false, 'only true switches numbering on');
  assert.equal(stored.levels[0].numberStyle, 'upper-alpha');
  assert.equal(stored.levels[8].numberFormat, '%1.%2.%3.%4.%5.%6.%7.%8.%9');

  const fresh = plain(outline.defaultOutlineNumbering());
  assert.equal(fresh.enabled, false);
  assert.deepEqual(fresh.levels.map((level) => level.restartAfter), [0, 1, 2, 3, 4, 5, 6, 7, 8]);
  assert.deepEqual(fresh.levels.map((level) => level.linkedStyle), ['heading1', 'heading2', 'heading3', '', '', '', '', '', '']);
});
