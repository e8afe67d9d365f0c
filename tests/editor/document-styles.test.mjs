// Style data and reference settings: the default style set, normalization of
// stored styles with their explicit properties, and the references record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js',
  'editor/assets/js/document-outline-numbering.js',
  'editor/assets/js/document-style-defaults.js',
  'editor/assets/js/document-reference-settings.js',
]);
const styles = scope.OrlixDocumentStyleDefaults;
const references = scope.OrlixDocumentReferenceSettings;

test('the default style set', () => {
  assert.equal(styles.STYLE_INHERITABLE_PROPS.length, 53);
  const defaults = plain(styles.cloneDefaultStyles());
  assert.deepEqual(Object.keys(defaults), ['normal', 'title', 'heading1', 'heading2', 'heading3', 'header', 'footer', 'caption', 'emphasis', 'strong', 'subtle']);
  assert.deepEqual(
    ['fontSize', 'fontWeight', 'color', 'spaceBefore', 'spaceAfter', 'lineHeight', 'tag', 'numberingLevel'].map((key) => defaults.heading2[key]),
    [16, '700', '#172033', 10, 6, 1.25, 'h2', 2],
  );
  assert.deepEqual([defaults.subtle.type, defaults.subtle.basedOn, defaults.subtle.fontStyle], ['character', 'emphasis', 'italic']);
  defaults.normal.color = '#ff0000';
  assert.equal(plain(styles.cloneDefaultStyles()).normal.color, '#111111', 'copies are independent');
});

test('stored styles are completed from their defaults and get explicit properties', () => {
  const result = plain(styles.normalizeAllStyles({
    normal: { fontFamily: 'Lora', fontSize: 11 },
    title: { basedOn: '' },
    custom: { basedOn: 'normal', displayName: '', fontSize: 15, _explicit: ['fontSize', 'fontSize', 'bogus', 'color'] },
    note: { type: 'character', fontWeight: '700' },
    loop: { basedOn: 'loop2', fontSize: 9 },
    loop2: { basedOn: 'loop', fontSize: 10 },
  }, undefined));

  assert.equal(result.normal.color, '#111111', 'a stored normal without colour gets the default');
  assert.equal(result.normal.fontFamily, 'Lora');
  assert.equal(Object.keys(result).length, 15);
  const untouched = plain(styles.normalizeAllStyles({ normal: { color: '#222222' } }));
  assert.deepEqual(untouched.heading1._explicit, ['fontSize', 'fontWeight', 'color', 'spaceBefore', 'lineHeight']);
  assert.deepEqual(untouched.title._explicit, ['fontSize', 'fontWeight', 'color', 'spaceBefore', 'spaceAfter', 'lineHeight']);
  assert.deepEqual(untouched.subtle._explicit, ['color'], 'a character style compares with its parent');
  assert.equal(result.title.basedOn, '', 'an explicit "no parent" is kept');
  assert.ok(result.title._explicit.includes('fontFamily'), 'without a parent every defined property is explicit');
  assert.deepEqual(result.custom._explicit, ['fontSize', 'color']);
  assert.equal(result.custom.displayName, 'custom');
  assert.equal(result.custom.nextStyle, 'normal');
  assert.equal(result.custom.numberingLevel, 0);
  assert.equal(result.heading2.numberingLevel, 2, 'numbering level comes from the linked outline level');
  assert.deepEqual([result.note.type, result.note.outlineLevel, result.note.nextStyle, result.note.tag], ['character', 0, '', undefined]);
  assert.ok(Array.isArray(result.loop._explicit), 'a basedOn cycle still ends');
});

test('outline and numbering levels are clamped; autoUpdate is a boolean', () => {
  const cases = [
    [{ outlineLevel: 12, numberingLevel: -3 }, 9, 0],
    [{ outlineLevel: 'x', numberingLevel: '4' }, 0, 4],
    [{ outlineLevel: 2.6 }, 2, 0],
  ];
  for (const [raw, outlineLevel, numberingLevel] of cases) {
    const result = plain(styles.normalizeStyleDefinition('mine', raw));
    assert.deepEqual([result.outlineLevel, result.numberingLevel], [outlineLevel, numberingLevel], JSON.stringify(raw));
  }
  const linked = plain(styles.normalizeStyleDefinition('mine', {}, { levels: [{}, {}, {}, { linkedStyle: 'mine' }] }));
  assert.equal(linked.numberingLevel, 4);
  assert.equal(plain(styles.normalizeStyleDefinition('heading1', { autoUpdate: 'true' })).autoUpdate, false);
  assert.equal(plain(styles.normalizeStyleDefinition('heading1', { autoUpdate: true })).autoUpdate, true);
  assert.equal('_explicit' in plain(styles.normalizeStyleDefinition('heading1', {})), false, 'explicit list stays pending');
  assert.throws(() => styles.normalizeStyleDefinition('', {}), /non-empty name/);
});

test('reference settings are normalized field by field', () => {
  assert.deepEqual(plain(references.normalize(undefined)), plain(references.defaults()));
  const result = plain(references.normalize({
    citationStyle: 'mla',
    toc: { levels: 12, showPageNumbers: 0, rightAlignPageNumbers: false, leader: 'dashes' },
    footnotes: { numberFormat: 'upper-roman', startAt: 0, restart: 'page' },
    endnotes: { startAt: 4.8, restart: 'page' },
    captions: { chapterNumbering: 'yes', chapterOutlineLevel: 0, chapterSeparator: ':' },
    index: { compressPageRanges: false },
    custom: { kept: 1 },
  }));
  assert.deepEqual(result, {
    citationStyle: 'apa7',
    toc: { levels: 9, showPageNumbers: true, rightAlignPageNumbers: false, leader: 'dashes' },
    footnotes: { numberFormat: 'upper-roman', startAt: 1, restart: 'page' },
    endnotes: { numberFormat: 'decimal', startAt: 4, restart: 'continuous' },
    captions: { chapterNumbering: false, chapterOutlineLevel: 1, chapterSeparator: ':' },
    index: { compressPageRanges: false },
    custom: { kept: 1 },
  });
});
