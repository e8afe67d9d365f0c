// Automatic links: an address is linked only once the word has ended, with
// trailing punctuation left outside the link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js', 'editor/assets/js/document-ids.js', 'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-auto-link.js',
], domGlobals());
const { linkableAddress } = scope.OrlixDocumentAutoLink;

test('an address is linked once the word has ended', () => {
  const cases = [
    // [text before the caret, expected {start, address, href, trailing} or null]
    ['www.go', null],
    ['www.google.com', null],
    ['visit www.go', null],
    ['visit www.google.com ', { start: 6, address: 'www.google.com', href: 'https://www.google.com', trailing: ' ' }],
    ['see https://example.org/a?b=1. ', { start: 4, address: 'https://example.org/a?b=1', href: 'https://example.org/a?b=1', trailing: '. ' }],
    ['(www.example.hr), ', { start: 1, address: 'www.example.hr', href: 'https://www.example.hr', trailing: '), ' }],
    ['http://localhost:8080 ', null],
    ['http://example.com:8080/x ', { start: 0, address: 'http://example.com:8080/x', href: 'http://example.com:8080/x', trailing: ' ' }],
    ['www.x ', null],
    ['www.example.c ', null],
    ['mailto:ana@example.org ', null],
    ['awww.example.com ', null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(plain(linkableAddress(text)), expected, text);
  assert.throws(() => linkableAddress(null), /linkableAddress needs a text, got null/);
});
