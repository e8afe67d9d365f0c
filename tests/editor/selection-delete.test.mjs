// Cutting a block at a logical offset and merging the two remainders a
// deletion leaves: offsets count as the selection counts them (a tab one, a
// line break none), the head keeps its id, an empty head gives way to the
// tail's own typography, and a differently styled tail keeps its character
// styles in a span.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from './load.mjs';
import { domGlobals } from './dom.mjs';

const TAB = '<span class="doc-tab" contenteditable="false">\t</span>';

function load() {
  return loadEditorScripts([
    'editor/assets/js/document-ids.js',
    'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js',
    'editor/assets/js/document-units.js',
    'editor/assets/js/document-blocks.js',
    'editor/assets/js/document-selection-range.js',
    'editor/assets/js/document-selection-viewport.js',
    'editor/assets/js/document-selection-navigation.js',
    'editor/assets/js/document-selection-pointer.js',
    'editor/assets/js/document-selection.js',
    'editor/assets/js/document-selection-delete.js',
  ], domGlobals());
}

function element(scope, html) {
  const template = scope.document.createElement('template');
  template.innerHTML = html;
  return template.content.firstElementChild;
}

describe('cutting a block at a logical offset', () => {
  const scope = load();
  const { cutBlock } = scope.OrlixDocumentSelectionDelete;
  const CASES = [
    ['plain text', '<p data-doc-block-id="a">hello world</p>', 5, '<p data-doc-block-id="a">hello</p>', '<p data-doc-block-id="a"> world</p>'],
    ['inside a bold run, emptied wrappers dropped', '<p data-doc-block-id="a">ab<b>cd</b>ef</p>', 4,
      '<p data-doc-block-id="a">ab<b>cd</b></p>', '<p data-doc-block-id="a">ef</p>'],
    ['a tab counts one and is never cut', `<p data-doc-block-id="a">a${TAB}b</p>`, 2,
      `<p data-doc-block-id="a">a${TAB}</p>`, '<p data-doc-block-id="a">b</p>'],
    ['a line break counts one', '<p data-doc-block-id="a">ab<br>cd</p>', 4,
      '<p data-doc-block-id="a">ab<br>c</p>', '<p data-doc-block-id="a">d</p>'],
    ['at the start', '<p data-doc-block-id="a"><i>xy</i></p>', 0, '<p data-doc-block-id="a"></p>', '<p data-doc-block-id="a"><i>xy</i></p>'],
    ['past the end', '<p data-doc-block-id="a">xy</p>', 9, '<p data-doc-block-id="a">xy</p>', '<p data-doc-block-id="a"></p>'],
  ];
  for (const [name, html, offset, head, tail] of CASES) {
    it(name, () => {
      const block = element(scope, html);
      assert.equal(cutBlock(block, offset, 'head').outerHTML, head);
      assert.equal(cutBlock(block, offset, 'tail').outerHTML, tail);
      assert.equal(block.outerHTML, html, 'the block itself is untouched');
    });
  }

  it('refuses a bad side or offset with the value in the message', () => {
    const block = element(scope, '<p>x</p>');
    assert.throws(() => cutBlock(block, 1, 'middle'), /"middle"/);
    assert.throws(() => cutBlock(block, -2, 'head'), /-2/);
  });
});

describe('merging the remainders of a deletion', () => {
  const scope = load();
  const { mergeSelectionRemainders } = scope.OrlixDocumentSelectionDelete;
  const CASES = [
    ['the tail follows the head under the head id',
      '<p data-doc-block-id="a">Hello </p>', '<p data-doc-block-id="b">world</p>', '<p data-doc-block-id="a">Hello world</p>'],
    ['an empty head gives way to the tail, which keeps its own element and style',
      '<p data-doc-block-id="a"></p>', '<h2 data-doc-block-id="b" style="color: red">Title rest</h2>',
      '<h2 data-doc-block-id="a" style="color: red">Title rest</h2>'],
    ['both empty leave one empty line',
      '<p data-doc-block-id="a"><span></span></p>', '<p data-doc-block-id="b"></p>', '<p data-doc-block-id="a"><br></p>'],
    ['an empty tail leaves the head as it is',
      '<p data-doc-block-id="a">keep</p>', '<p data-doc-block-id="b"><br></p>', '<p data-doc-block-id="a">keep</p>'],
    ['differing character styles of the tail block are carried in a span',
      '<p data-doc-block-id="a" style="font-size: 12pt; color: black">one</p>',
      '<p data-doc-block-id="b" style="font-size: 16pt; color: black; font-weight: 700; margin-top: 4mm">two</p>',
      '<p data-doc-block-id="a" style="font-size: 12pt; color: black">one<span style="font-weight: 700; font-size: 16pt">two</span></p>'],
    ['neighbouring tracked insertions of one change become one',
      '<p data-doc-block-id="a"><ins data-doc-change-id="c1">ab</ins></p>', '<p data-doc-block-id="b"><ins data-doc-change-id="c1">cd</ins></p>',
      '<p data-doc-block-id="a"><ins data-doc-change-id="c1">abcd</ins></p>'],
  ];
  for (const [name, head, tail, expected] of CASES) {
    it(name, () => {
      const merged = mergeSelectionRemainders(element(scope, head), element(scope, tail));
      assert.equal(merged.outerHTML, expected);
    });
  }

  it('refuses anything that is not an element', () => {
    assert.throws(() => mergeSelectionRemainders(null, element(scope, '<p>x</p>')), /head element/);
    assert.throws(() => mergeSelectionRemainders(element(scope, '<p>x</p>'), 'tail'), /tail element/);
  });
});
