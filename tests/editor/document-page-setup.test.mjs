// Page setup records: page setup normalization with its clamps, header/footer
// and page-number records, the sections list and the mirrored top-level fields.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js',
  'editor/assets/js/document-ids.js',
  'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js',
  'editor/assets/js/document-page-setup.js',
]);
const pageSetup = scope.OrlixDocumentPageSetup;
const units = scope.OrlixDocumentUnits;
const normalize = (page) => plain(pageSetup.normalizePageSpec(page));
const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-9, `${what}: ${actual} != ${expected}`);

test('paper size and orientation give the page dimensions', () => {
  const cases = [
    [{}, 'A4', 210, 297],
    [{ size: 'A4', orientation: 'landscape' }, 'A4', 297, 210],
    [{ size: 'Letter' }, 'Letter', 215.9, 279.4],
    [{ size: 'A3', orientation: 'landscape', widthMm: 5, heightMm: 5 }, 'A3', 420, 297],
    [{ size: 'Custom', orientation: 'portrait', widthMm: 297, heightMm: 210 }, 'Custom', 297, 210],
    [{ size: 'a4', widthMm: 100, heightMm: 150 }, 'Custom', 100, 150],
    [{ size: 'Custom', widthMm: -3, heightMm: 'x' }, 'Custom', 210, 297],
    [{ size: 'Custom', widthMm: 10, heightMm: 5000 }, 'Custom', 25, 1200],
  ];
  for (const [page, size, width, height] of cases) {
    const result = normalize(page);
    assert.deepEqual([result.size, result.widthMm, result.heightMm], [size, width, height], JSON.stringify(page));
  }
});

test('columns, gaps, separators and the page border are normalized', () => {
  const columnCases = [[0, 1], [3.7, 3], [40, 12], ['2', 2], ['many', 1]];
  for (const [columns, expected] of columnCases) {
    const result = normalize({ columns });
    assert.equal(result.columns, expected, String(columns));
    assert.equal(result.columnDefinitions.length, expected);
    assert.equal(result.columnDefinitions[expected - 1].gapAfterMm, null);
  }
  const page = normalize({
    columns: 3,
    columnGapMm: 'wide',
    columnDefinitions: [{ relWidth: 0, gapAfterMm: 150, startIndentMm: -2 }, { relWidth: -1, gapAfterMm: 4 }, { gapAfterMm: 6 }],
    columnSeparator: { enabled: 1, style: 'wavy', color: 'ABCDEF', widthMm: 20 },
    footnoteSeparator: { style: 'dashed', widthMm: 25.4 / 72 },
    border: { color: '#000000' },
    writingMode: 'sideways',
    hyphenate: 'true',
    extra: { kept: true },
  });
  assert.equal(page.columnGapMm, 8);
  assert.deepEqual(page.columnDefinitions.map((column) => [column.relWidth, column.gapAfterMm, column.startIndentMm]), [[1, 100, 0], [0.001, 4, 0], [1, null, 0]]);
  assert.deepEqual(
    [page.columnSeparator.enabled, page.columnSeparator.style, page.columnSeparator.color, page.columnSeparator.widthMm],
    [false, 'solid', '#abcdef', 10],
  );
  assert.equal(page.footnoteSeparator.style, 'dash');
  near(page.footnoteSeparator.widthMm, 25.4 / 144, 'old one-point separator width');
  assert.equal(page.footnoteSeparator.enabled, true);
  assert.equal(normalize({ footnoteSeparator: { style: 'none' } }).footnoteSeparator.enabled, false);
  assert.deepEqual(page.border, { enabled: false, color: '#000000', width: 1, style: 'solid' });
  assert.equal(page.writingMode, 'lr-tb');
  assert.equal(page.hyphenate, false);
  assert.deepEqual(page.extra, { kept: true });
});

test('margins and gaps never leave the page without a body', () => {
  const tooWide = normalize({ size: 'A5', margins: { left: 100, right: 100, top: 20, bottom: 20 } });
  near(tooWide.margins.left + tooWide.margins.right, 148 - pageSetup.MIN_BODY_MM, 'horizontal margins');
  near(tooWide.margins.left, tooWide.margins.right, 'proportion kept');
  assert.equal(tooWide.margins.top, 20);

  const tooTall = normalize({ size: 'Custom', widthMm: 100, heightMm: 30, margins: { top: 30, bottom: 10 } });
  near(tooTall.margins.top + tooTall.margins.bottom, 30 - pageSetup.MIN_BODY_MM, 'vertical margins');
  near(tooTall.margins.top, 3 * tooTall.margins.bottom, 'proportion kept');

  const contentLimits = normalize({ contentTopMm: 200, contentBottomMm: 200 });
  assert.ok(297 - Math.max(contentLimits.margins.top, contentLimits.contentTopMm)
    - Math.max(contentLimits.margins.bottom, contentLimits.contentBottomMm) >= pageSetup.MIN_BODY_MM - 1e-9);

  const gutter = normalize({ margins: { left: 50, right: 50 }, gutterMm: 200 });
  assert.ok(210 - gutter.margins.left - gutter.margins.right - gutter.gutterMm >= pageSetup.MIN_BODY_MM - 1e-9);

  const gaps = normalize({ columns: 12, columnGapMm: 100, margins: { left: 10, right: 10 } });
  const gapTotal = gaps.columnGapMm * 11;
  assert.ok(210 - 20 - gapTotal >= 12 * 5 - 1e-9, `gaps ${gapTotal} leave no room for the columns`);

  const ordinary = normalize({ margins: { top: 10, right: 'x', bottom: -5 } });
  assert.deepEqual(ordinary.margins, { top: 10, right: 25.4, bottom: 0, left: 25.4 });
});

test('lengths shown and typed in the measurement unit', () => {
  // [millimetres, unit, shown, typed back in mm]
  const cases = [
    [25.4, 'mm', 25.4, 25.4], [12.34, 'mm', 12.3, 12.3],
    [25.4, 'inch', 1, 25.4], [20, 'inch', 0.79, 20.066], [210, 'inch', 8.27, 210.058],
    [25.4, 'px', 96, 25.4], [10, 'px', 38, 10.054],
  ];
  for (const [mm, unit, shown, back] of cases) {
    assert.equal(units.mmToUnit(mm, unit), shown, `${mm} mm in ${unit}`);
    near(units.unitToMm(shown, unit), back, `${shown} ${unit} in mm`);
  }
  assert.equal(units.unitToMm('0.5', 'inch'), 12.7);
  assert.throws(() => units.mmToUnit(10, 'cm'), /Unknown measurement unit: cm/);
  assert.throws(() => units.unitToMm('wide', 'mm'), /got wide/);
});

test('header, footer and page-number specs', () => {
  const legacy = plain(pageSetup.normalizeHeaderFooterSpec({ text: 'A & <B>\nline' }));
  assert.equal(legacy.html, 'A &amp; &lt;B&gt;\nline');
  assert.equal(legacy.text, 'A & <B>\nline');
  const rich = plain(pageSetup.normalizeHeaderFooterSpec({ html: ' <b>Essay</b><br>page&nbsp;one ', text: 'stale', differentFirstPage: 'yes' }));
  assert.deepEqual(
    [rich.text, rich.firstHtml, rich.evenHtml, rich.differentFirstPage, rich.differentOddEven, rich.linkToPrevious],
    ['Essay\npage one', '', '', false, false, false],
  );

  const numberCases = [
    [{}, { enabled: false, position: 'bottom-center', restartAt: null, format: 'decimal', showOnFirstPage: true }],
    [{ enabled: true, position: 'middle', restartAt: 0, format: 'roman', showOnFirstPage: 0 },
      { enabled: true, position: 'bottom-center', restartAt: null, format: 'decimal', showOnFirstPage: true }],
    [{ position: 'top-right', restartAt: 0.5, format: 'upper-alpha', showOnFirstPage: false },
      { enabled: false, position: 'top-right', restartAt: 1, format: 'upper-alpha', showOnFirstPage: false }],
    [{ restartAt: -2 }, { restartAt: null }],
    [{ restartAt: 7 }, { restartAt: 7 }],
  ];
  for (const [raw, expected] of numberCases) {
    const result = plain(pageSetup.normalizePageNumberSpec(raw));
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(result[key], value, `${JSON.stringify(raw)} ${key}`);
  }
});

test('the sections list is rebuilt and mirrored into the top-level fields', () => {
  const model = {
    page: { size: 'Letter' },
    header: { text: 'Top' },
    footer: null,
    pageNumber: { enabled: true },
  };
  pageSetup.ensureSectionsModel(model);
  pageSetup.syncLegacySectionFields(model);
  assert.equal(model.sections.length, 1);
  assert.equal(model.sections[0].id, 'section-1');
  assert.equal(model.sections[0].startType, 'next-page');
  assert.equal(model.page.size, 'Letter');
  assert.equal(model.header.html, 'Top');
  assert.equal(model.pageNumber.enabled, true);
  assert.deepEqual(plain(model.page), plain(model.sections[0].page));
  model.page.size = 'A3';
  assert.equal(model.sections[0].page.size, 'Letter', 'mirrors are copies, not shared records');

  const stored = {
    page: { size: 'A5' },
    sections: [
      { startType: 'sideways', page: { size: 'A3' } },
      { id: 'section-x', startType: 'odd-page' },
      { id: 'section-x', startType: 'continuous' },
      'garbage',
    ],
  };
  pageSetup.ensureSectionsModel(stored);
  pageSetup.syncLegacySectionFields(stored);
  const sections = plain(stored.sections);
  assert.equal(sections[0].id, 'section-1');
  assert.equal(sections[0].startType, 'next-page');
  assert.equal(sections[1].page.size, 'A5', 'a section without a page inherits the top-level one');
  assert.equal(sections[1].startType, 'odd-page');
  assert.notEqual(sections[2].id, 'section-x', 'a repeated id is replaced');
  assert.equal(sections[3].id, 'section-4');
  assert.equal(stored.page.size, 'A3');
});

test('unit conversions', () => {
  const cases = [
    ['10mm', 10], ['2cm', 20], ['1in', 25.4], ['72pt', 25.4], ['6pc', 25.4], ['96px', 25.4], ['96', 25.4],
    [' 1.5E1MM ', 15], ['-1cm', -10], ['auto', 0], ['', 0], [null, 0], [96, 25.4],
  ];
  for (const [text, mm] of cases) near(units.cssLengthToMm(text), mm, JSON.stringify(text));
  assert.equal(units.px(25.4), 96);
  assert.equal(units.px(10), 37.8);
  assert.throws(() => units.px('wide'), /got wide/);
  assert.deepEqual(plain(units.marginPreset('huge')), { top: 25.4, right: 25.4, bottom: 25.4, left: 25.4 });
  assert.deepEqual(plain(units.marginPreset('wide')), { top: 25.4, right: 50.8, bottom: 25.4, left: 50.8 });
  assert.deepEqual(plain(units.inlineStyleEntries('color: red; background: url("data:image/png;base64,AA"); font-family: "A;B", serif;;bad')), [
    ['color', 'red'], ['background', 'url("data:image/png;base64,AA")'], ['font-family', '"A;B", serif'],
  ]);
});

test('record numbers: finite numbers and number texts read, anything else is null; clamp keeps a range', () => {
  const cases = [
    [12.5, 12.5], [0, 0], [-3, -3], [' 12 ', 12], ['1e3', 1000], ['0x10', 16], ['-0.5', -0.5],
    ['', null], ['   ', null], ['12mm', null], ['abc', null], [NaN, null], [Infinity, null], ['Infinity', null],
    [null, null], [undefined, null], [true, null], [[5], null], [{ valueOf: () => 5 }, null],
  ];
  for (const [value, expected] of cases) assert.equal(units.numeric(value), expected, String(value));
  const ranges = [[5, 0, 10, 5], [-1, 0, 10, 0], [11, 0, 10, 10], [0, 0, 0, 0], [7.5, 1, 7, 7]];
  for (const [value, low, high, expected] of ranges) assert.equal(units.clamp(value, low, high), expected, `${value} in ${low}..${high}`);
  assert.ok(Number.isNaN(units.clamp(NaN, 0, 10)), 'NaN is not turned into a bound');
  // The record normalisers read their numbers this way.
  assert.equal(normalize({ columns: '3' }).columns, 3);
  assert.equal(normalize({ columns: '' }).columns, 1);
  assert.equal(normalize({ columns: 99 }).columns, pageSetup.MAX_COLUMNS);
});
