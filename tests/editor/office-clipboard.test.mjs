// The suite's clipboard envelope: a round trip through its encoding, found in
// every place a clipboard payload may carry it, ignored when it is of another
// version or unreadable; a table item as escaped, styled HTML.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js', 'editor/assets/js/orlix-office/office-clipboard.js',
], domGlobals());
const office = scope.OrlixOfficeClipboard;

test('an envelope travels in the private format, its web name and the HTML flavour', () => {
  const envelope = office.createEnvelope({ app: 'orlix-sheets', version: '2.1', items: [{ type: 'table', data: { matrix: [['ž', '<b>']] } }] });
  const payload = office.clipboardPayload(envelope, { html: '<table></table>', text: 'ž\t<b>' });
  for (const carrier of [{ office: payload.office }, { [office.FORMAT]: payload.office }, { [office.WEB_FORMAT]: payload.office }, { html: payload.html }, { custom: payload.office }]) {
    const found = plain(office.envelopeFromClipboard(carrier));
    assert.equal(found.source.app, 'orlix-sheets', JSON.stringify(Object.keys(carrier)));
    assert.deepEqual(found.items[0].data.matrix, [['ž', '<b>']]);
  }
  const other = office.encodeEnvelope({ ...envelope, version: 2 });
  assert.equal(office.envelopeFromClipboard({ office: other }), null);
  assert.equal(office.envelopeFromClipboard({ office: 'not base64 at all' }), null);
  assert.equal(office.envelopeFromClipboard({ html: '<div data-orlix-office-clipboard="e30=">x</div>' }), null);
  assert.equal(office.envelopeFromClipboard(null), null);
  const nameless = plain(office.decodeEnvelope(office.encodeEnvelope({ ...envelope, source: {} })));
  assert.equal(nameless.source.app, 'unknown');
  assert.throws(() => office.createEnvelope({ items: [{ type: 'movie' }] }), /known type, got "movie"/);
});

test('a table item becomes escaped cells with their styles', () => {
  const html = office.tableHtml({ type: 'table', data: {
    matrix: [['a & b', null], ['<i>', 3]],
    cells: [[{ s: { fontWeight: 'bold', fontSize: 14, fill: '#eeeeee' } }], [null, { s: { textAlign: 'right', fontSize: 'x' } }]],
  } });
  assert.equal(html, '<table><tbody>'
    + '<tr><td style="font-weight: bold; font-size: 14pt; background-color: #eeeeee">a &amp; b</td><td><br></td></tr>'
    + '<tr><td>&lt;i&gt;</td><td style="text-align: right; font-size: 11pt">3</td></tr></tbody></table>');
  assert.equal(office.tableHtml({ type: 'table', data: {} }), '');
  assert.equal(Math.round(office.pxToMm(1200) * 10) / 10, 317.5);
  assert.equal(office.pxToMm(0), 25.4 / 96);
});
