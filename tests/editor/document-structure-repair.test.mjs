// Load-time structure repair: malformed tables, table grids, edge breaks of
// old paragraphs, long paragraphs of line breaks, languages and the clearing
// of whole-paragraph direct formatting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadDocumentModules } from './document-modules.mjs';
import { fragmentOf } from './dom.mjs';

const scope = loadDocumentModules();
const repair = scope.OrlixDocumentStructureRepair;
const parse = (html) => fragmentOf(scope.document, html);

function longParagraph(lines) {
  return `<p data-doc-block-id="block-long" id="caption-1" data-doc-style="normal" style="text-align: justify">${lines.join('<br>')}</p>`;
}

test('a long paragraph of line breaks is cut into paragraphs when enough lines hold text', () => {
  const five = ['a'.repeat(500), '', 'b'.repeat(500), '', 'c'.repeat(500), ' ', 'd'.repeat(500), '', 'e'.repeat(500), ''];
  const split = parse(repair.repairHtml(longParagraph(five), false));
  const paragraphs = Array.from(split.children);
  assert.equal(paragraphs.length, 5);
  assert.deepEqual(paragraphs.map((p) => p.textContent), ['a', 'b', 'c', 'd', 'e'].map((c) => c.repeat(500)));
  assert.equal(paragraphs[0].getAttribute('data-doc-block-id'), 'block-long');
  assert.equal(paragraphs[0].getAttribute('id'), 'caption-1');
  for (const p of paragraphs.slice(1)) {
    assert.equal(p.getAttribute('data-doc-block-id'), null);
    assert.equal(p.getAttribute('id'), null);
    assert.equal(p.getAttribute('data-doc-style'), 'normal');
    assert.equal(p.getAttribute('style'), 'text-align: justify');
  }

  const three = ['a'.repeat(840), '', '', 'b'.repeat(840), '', '', '', 'c'.repeat(840), '', ''];
  const input = longParagraph(three);
  assert.equal(repair.repairHtml(input, false), input, 'three non-empty lines stay one paragraph');

  const short = longParagraph(['a', '', 'b', '', 'c', '', 'd', '', 'e', '']);
  assert.equal(repair.repairHtml(short, false), short, 'short paragraphs are left alone');
});

test('table rows split inside spans are rebuilt, one row per id, with the span styles on the cells', () => {
  const html = '<table data-doc-object-id="table-1" data-logical-column-count="2"><tbody>'
    + '<span style="color: #ff0000; font-weight: 700; margin-left: 4px"><tr data-doc-row-id="row-1"><td data-doc-cell-id="cell-1">A</td><td data-doc-cell-id="cell-2"><br></td></tr></span>'
    + '<span style="color: #00aa00"><tr data-doc-row-id="row-1"><td data-doc-cell-id="cell-2">B</td><td data-doc-cell-id="cell-1">A2</td></tr>'
    + '<tr data-doc-row-id="row-2"><td data-doc-cell-id="cell-3">C</td><td data-doc-cell-id="cell-4">D</td></tr></span>'
    + '</tbody></table><p>after</p>';
  const out = parse(repair.repairHtml(html, false));
  const table = out.querySelector('table');
  const rows = Array.from(table.querySelectorAll('tr'));
  assert.deepEqual(rows.map((row) => row.getAttribute('data-doc-row-id')), ['row-1', 'row-2']);
  const cells = (row) => Array.from(row.children).map((cell) => [cell.getAttribute('data-doc-cell-id'), cell.textContent, cell.getAttribute('style')]);
  assert.deepEqual(cells(rows[0]), [
    ['cell-1', 'AA2', 'font-weight: 700; color: #00aa00'],
    ['cell-2', 'B', 'font-weight: 700; color: #00aa00'],
  ]);
  assert.ok(rows[0].children[0].querySelector('br'), 'two different texts of one cell are both kept, on separate lines');
  assert.deepEqual(cells(rows[1]), [['cell-3', 'C', 'color: #00aa00'], ['cell-4', 'D', 'color: #00aa00']]);
  assert.equal(out.querySelector('span'), null);
  assert.equal(out.lastElementChild.textContent, 'after');
});

test('table grids are squared and repeated ids removed', () => {
  const html = '<table data-logical-column-count="1"><tbody>'
    + '<tr data-doc-row-id="r1"><td rowspan="2" data-doc-cell-id="c1">a</td><td data-doc-cell-id="c2">b</td></tr>'
    + '<tr data-doc-row-id="r2"><td data-doc-cell-id="c3">c</td></tr>'
    + '<tr data-doc-row-id="r3"><td data-doc-cell-id="c4">d</td></tr>'
    + '</tbody></table>';
  const table = parse(repair.repairHtml(html, false)).querySelector('table');
  assert.equal(table.getAttribute('data-logical-column-count'), '2');
  const rows = Array.from(table.querySelectorAll('tr'));
  assert.deepEqual(rows.map((row) => row.children.length), [2, 1, 2], 'the row beside the tall cell is not padded');
  const merged = parse(repair.repairHtml('<table><tbody><tr data-doc-row-id="r"><td data-doc-cell-id="x"><br></td></tr><tr data-doc-row-id="r"><td data-doc-cell-id="x">late</td></tr></tbody></table>', false));
  assert.equal(merged.querySelectorAll('tr').length, 1, 'repeated row ids outside spans are merged too');
  assert.equal(merged.querySelector('td').textContent, 'late', 'a blank first cell takes the later content');
  const padded = parse(repair.repairHtml('<table><tbody><tr><td>a</td><td>b</td><td>c</td></tr><tr><td colspan="2">d</td></tr></tbody></table>', false));
  const last = padded.querySelectorAll('tr')[1];
  assert.equal(last.children.length, 2);
  assert.equal(last.lastElementChild.innerHTML, '<br>');
  assert.equal(padded.querySelector('table').getAttribute('data-logical-column-count'), '3');
  const duplicates = parse(repair.repairHtml('<table data-logical-column-count="2"><tbody><tr data-doc-row-id="r"><td data-doc-cell-id="c">1</td><td data-doc-cell-id="c">2</td></tr></tbody></table>', false));
  assert.deepEqual(Array.from(duplicates.querySelectorAll('td')).map((cell) => cell.getAttribute('data-doc-cell-id')), ['c', null]);
  const absurd = parse(repair.repairHtml('<table data-logical-column-count="999999999"><tbody><tr><td>a</td></tr></tbody></table>', false));
  assert.ok(absurd.querySelectorAll('td').length <= 1000, 'a stored column count is not trusted without limit');
});

test('old documents lose line breaks at the edges of text blocks', () => {
  const html = '<p data-doc-block-id="b1"><br> text <b>x</b><br>\n</p><h2><br></h2><blockquote><br>q</blockquote><p><br></p><p>mid<br>dle</p>';
  assert.equal(repair.repairHtml(html, true), '<p data-doc-block-id="b1"> text <b>x</b></p><h2><br></h2><blockquote>q</blockquote><p><br></p><p>mid<br>dle</p>');
  assert.equal(repair.repairHtml(html, false), html, 'current documents keep their breaks');
  assert.equal(repair.repairFragmentHtml(html), html);
});

test('repairModel marks the structure current and normalizes the language', () => {
  const legacy = { structureVersion: 2, proofingLanguage: 'HR_hr', html: '<p>a<br></p>' };
  repair.repairModel(legacy);
  assert.deepEqual([legacy.structureVersion, legacy.proofingLanguage, legacy.html], [3, 'hr', '<p>a</p>']);
  const current = { structureVersion: 3, html: '<p>a<br></p>' };
  repair.repairModel(current);
  assert.deepEqual([current.html, current.proofingLanguage], ['<p>a<br></p>', 'en']);
  const missing = { html: '<p><br>b</p>' };
  repair.repairModel(missing);
  assert.equal(missing.html, '<p>b</p>', 'a missing structure version counts as old');
  assert.throws(() => repair.repairModel(null), /got null/);

  const languages = [['en-US', 'en'], ['sl', 'sl'], ['fil-PH', 'fil'], ['x', 'en'], ['english', 'en'], ['', 'en'], [42, 'en'], [' DE_at ', 'de']];
  for (const [value, expected] of languages) assert.equal(repair.normalizeLanguage(value), expected, String(value));
  assert.equal(repair.normalizeLanguage('??', 'sl'), 'sl');
  assert.equal(repair.normalizeLanguage(undefined, ''), 'en');
});

test('repair also reduces markup to the document vocabulary', () => {
  const out = repair.repairHtml('<p onclick="x()">a<script>bad()</script></p>', false);
  assert.equal(out, '<p>a</p>');
  assert.equal(repair.directBreakCount(parse('<p>a<br><b><br></b><br></p>').firstChild), 2);
  assert.equal(repair.directBreakCount('text'), 0);
});

test('whole-paragraph direct formatting gives way to a paragraph style', () => {
  const cases = [
    ['<p><b style="font-weight: 700">all bold</b></p>', {}, '<p><b>all bold</b></p>'],
    ['<p>one <span style="font-weight: 700; color: red">word</span></p>', {}, '<p>one <span style="font-weight: 700; color: red">word</span></p>'],
    ['<p><span style="font-size: 20pt">a <i style="font-size: 9pt; color: blue">b</i></span> <span style="font-size: 14pt">c</span></p>', {},
      '<p><span>a <i style="color: blue">b</i></span> <span>c</span></p>'],
    ['<p><span data-doc-character-style="strong" style="font-weight: 700">run</span></p>', {},
      '<p><span data-doc-character-style="strong" style="font-weight: 700">run</span></p>'],
    ['<p><br>Heading<br></p>', { tag: 'h1' }, '<p>Heading</p>'],
    ['<p><br>Body<br></p>', { tag: 'p' }, '<p><br>Body<br></p>'],
  ];
  for (const [html, definition, expected] of cases) {
    const holder = scope.document.createElement('div');
    holder.innerHTML = html;
    repair.prepareStyleBlock(holder.firstChild, definition);
    assert.equal(holder.innerHTML, expected, html);
  }
  assert.throws(() => repair.prepareStyleBlock(null, {}), /got null/);
});
