// Paragraph logic without a browser: the stop a tab goes to, the stored tab
// stops read soundly, the offset of a run at each kind of stop, the
// line-spacing rules and their clamps, and the list operations on a small
// DOM (paragraphs into a list, the list back into paragraphs with its nested
// items kept, nesting, numbering continued).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-positions.js',
  'editor/assets/js/document-page-dom.js',
  'editor/assets/js/document-tab-stops.js',
  'editor/assets/js/document-paragraph-format.js',
  'editor/assets/js/document-lists.js',
], domGlobals());
const tabs = scope.OrlixDocumentTabStops;
const format = scope.OrlixDocumentParagraphFormat;
const lists = scope.OrlixDocumentLists;
const { document } = scope;

describe('tab stops', () => {
  test('the next stop after a position: explicit stops more than 0.5 mm ahead, else the implicit grid', () => {
    const right30 = [{ pos: 30, align: 'right' }];
    const cases = [
      // [stops, interval, x, expected {pos, align}]
      [right30, 12.7, 29.4, { pos: 30, align: 'right' }],
      [right30, 12.7, 29.6, { pos: 38.1, align: 'left' }],
      [right30, 12.7, 30.2, { pos: 38.1, align: 'left' }],
      [[], 12.7, 0, { pos: 12.7, align: 'left' }],
      [[], 12.7, 12.65, { pos: 25.4, align: 'left' }],
      [[], 12.7, 12.5, { pos: 12.7, align: 'left' }],
      [[], 10, 25, { pos: 30, align: 'left' }],
      [[], 1, 3, { pos: 12.7, align: 'left' }],
      [[{ pos: 50, align: 'center' }, { pos: 20, align: 'decimal' }], 12.7, 5, { pos: 20, align: 'decimal' }],
    ];
    for (const [stops, interval, x, expected] of cases) {
      const found = plain(tabs.nextStop(stops, interval, x));
      assert.deepEqual({ pos: Math.round(found.pos * 1000) / 1000, align: found.align }, expected, `${JSON.stringify(stops)} ${interval} ${x}`);
    }
    assert.throws(() => tabs.nextStop([], 12.7, NaN), /position in millimetres/);
  });

  test('stored stops are read soundly: malformed lists read as none, bad records dropped, values clamped', () => {
    const cases = [
      ['not json', []],
      ['{"pos": 3}', []],
      ['[{"pos": "x"}, {"align": "right"}, null]', []],
      ['[{"pos": 40, "align": "weird", "leader": "stars"}, {"pos": -3, "align": "right", "leader": "dot"}]',
        [{ pos: 0, align: 'right', leader: 'dot' }, { pos: 40, align: 'left' }]],
      ['[{"pos": 12.345, "align": "decimal"}]', [{ pos: 12.3, align: 'decimal' }]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(plain(tabs.parseTabStops(text)), expected, text);
    for (const [text, expected] of [[null, 12.7], ['', 12.7], ['1.5', 12.7], ['abc', 12.7], ['20', 20], ['80', 50]]) {
      assert.equal(tabs.parseInterval(text), expected, String(text));
    }
    const block = document.createElement('p');
    assert.deepEqual(plain(tabs.setTabStopsOnBlock(block, [{ pos: 250, align: 'center' }, { pos: 5.04, align: 'left' }], 1)),
      [{ pos: 5, align: 'left' }, { pos: 200, align: 'center' }]);
    assert.equal(block.getAttribute('data-default-tab-interval'), '2');
    assert.equal(tabs.nextTabStopMm(block, 4.6).pos, 200);
    tabs.setTabStopsOnBlock(block, []);
    assert.equal(block.hasAttribute('data-tab-stops'), false);
  });

  test('a run is placed before its stop by its width, half of it, or its part before the first separator', () => {
    const measure = (text) => text.length; // one millimetre a character
    const cases = [
      ['left', '12,50', 0],
      ['right', '12,50', 5],
      ['center', '1234', 2],
      ['decimal', '12,50', 2],
      ['decimal', '3.5', 1],
      ['decimal', '1.234,5', 1],
      ['decimal', '125', 3],
      ['right', '\u200b\u200bab', 2],
    ];
    for (const [align, run, expected] of cases) assert.equal(tabs.alignOffsetMm(align, run, measure), expected, `${align} ${run}`);
  });
});

describe('line spacing', () => {
  test('rules write their line height and clamp their values', () => {
    const cases = [
      ['single', undefined, { mode: 'single', at: 1, css: '1' }],
      ['double', 7, { mode: 'double', at: 2, css: '2' }],
      ['multiple', 1.15, { mode: 'multiple', at: 1.15, css: '1.15' }],
      ['multiple', 0.1, { mode: 'multiple', at: 0.5, css: '0.5' }],
      ['multiple', 40, { mode: 'multiple', at: 10, css: '10' }],
      ['multiple', '', { mode: 'multiple', at: 1, css: '1' }],
      ['exactly', 14, { mode: 'exactly', at: 14, css: '14pt' }],
      ['exactly', 900, { mode: 'exactly', at: 200, css: '200pt' }],
      ['exactly', 0, { mode: 'exactly', at: 1, css: '1pt' }],
      ['at-least', undefined, { mode: 'at-least', at: 12, css: 'max(12pt, 1.15em)' }],
    ];
    for (const [mode, value, expected] of cases) assert.deepEqual(plain(format.lineSpacing(mode, value)), expected, `${mode} ${value}`);
    assert.throws(() => format.lineSpacing('triple', 3), /Unknown line spacing rule "triple"/);
  });

  test('menu and shortcut values become named rules, anything else a multiple', () => {
    const cases = [[1, 'single'], [1.5, '1.5'], [2, 'double'], [1.15, 'multiple'], [3, 'multiple']];
    for (const [value, mode] of cases) assert.equal(format.ruleForMultiple(value).mode, mode, String(value));
    assert.throws(() => format.ruleForMultiple(0), /positive multiple/);
  });

  test('a stored rule is written and read back', () => {
    const block = document.createElement('p');
    format.setLineSpacing(block, 'multiple', 1.15);
    assert.equal(block.getAttribute('data-line-spacing-mode'), 'multiple');
    assert.equal(block.getAttribute('data-line-spacing-at'), '1.15');
    assert.deepEqual(plain(format.lineSpacingOf(block)), { mode: 'multiple', at: 1.15 });
  });
});

describe('lists', () => {
  let ids = 0;
  const newId = () => { ids += 1; return `n${ids}`; };
  const box = (html) => {
    const div = document.createElement('div');
    div.innerHTML = html;
    return div;
  };
  const shape = (element) => Array.from(element.children).map((child) => {
    const nested = Array.from(child.children).filter((inner) => lists.isList(inner));
    const own = Array.from(child.childNodes).filter((node) => !(node.nodeType === 1 && lists.isList(node))).map((node) => node.textContent).join('');
    return nested.length ? [child.localName, own, ...nested.map(shape)] : [child.localName, own];
  });

  test('paragraphs become one list keeping their style and marks; custom bullets are one grapheme', () => {
    const root = box('<p data-doc-block-id="a">One</p><h2 data-doc-block-id="b" data-doc-style="heading2" data-keep-with-next="1">Two</h2><p data-doc-block-id="c"></p><p data-doc-block-id="d">Four</p>');
    const [a, b, c] = root.children;
    const list = lists.makeList([a, b, c], 'ul', 'custom', '✓✓', newId);
    assert.equal(root.firstElementChild, list);
    assert.deepEqual(shape(list), [['li', 'One'], ['li', 'Two'], ['li', '']]);
    assert.equal(list.children[1].getAttribute('data-doc-style'), 'heading2');
    assert.equal(list.children[1].getAttribute('data-keep-with-next'), '1');
    assert.equal(list.children[2].firstChild.localName, 'br');
    assert.equal(list.getAttribute('data-custom-bullet'), '✓✓');
    assert.ok(list.classList.contains('doc-custom-bullet-list'));
    assert.equal(lists.firstGrapheme(' 👍🏽 and more'), '👍🏽');
    assert.equal(lists.firstGrapheme('   '), '');
    assert.equal(lists.bulletText('123456789'), '12345678');
    assert.equal(root.lastElementChild.getAttribute('data-doc-block-id'), 'd');
  });

  test('removing a list keeps the text of its nested items as paragraphs in order', () => {
    const root = box('<ul data-doc-block-id="l"><li>One<ul><li>One A</li><li>One B<ol><li>deep</li></ol></li></ul></li><li>Two</li></ul>');
    const paragraphs = lists.unwrapList(root.firstElementChild, newId);
    assert.deepEqual(plain(paragraphs.map((p) => p.textContent)), ['One', 'One A', 'One B', 'deep', 'Two']);
    assert.deepEqual(Array.from(root.children).map((p) => p.localName), ['p', 'p', 'p', 'p', 'p']);
    assert.equal(new Set(paragraphs.map((p) => p.getAttribute('data-doc-block-id'))).size, 5);
    const empty = box('<ol data-doc-block-id="e"></ol>');
    assert.deepEqual(plain(lists.unwrapList(empty.firstElementChild, newId).map((p) => p.innerHTML)), ['<br>']);
  });

  test('nesting moves an item under the previous one and back, refusing the first and top-level items', () => {
    const root = box('<ol data-doc-block-id="l" data-list-style="lower-alpha"><li>a</li><li>b</li><li>c</li><li>d</li></ol>');
    const list = root.firstElementChild;
    const [a, b, c] = Array.from(list.children);
    assert.equal(lists.indentItem(a), false);
    assert.equal(lists.indentItem(b), true);
    assert.equal(lists.indentItem(c), true);
    assert.deepEqual(shape(list), [['li', 'a', [['li', 'b'], ['li', 'c']]], ['li', 'd']]);
    assert.equal(a.querySelector('ol').getAttribute('data-list-style'), 'lower-alpha');
    assert.equal(lists.outdentItem(b), true);
    assert.deepEqual(shape(list), [['li', 'a'], ['li', 'b', [['li', 'c']]], ['li', 'd']]);
    assert.equal(lists.outdentItem(a), false);
  });

  test('numbering restarts at 1 or continues after the nearest numbered list before', () => {
    const root = box('<ol start="4"><li>4</li><li>5</li><li>6</li></ol><ul><li>x</li></ul><ol start="9"><li>?</li></ol>');
    const [first, bullets, second] = root.children;
    assert.equal(lists.continueNumbering(second, [first, bullets, second]), true);
    assert.equal(second.getAttribute('start'), '7');
    assert.equal(second.getAttribute('data-numbering-restart'), '0');
    assert.equal(lists.restartNumbering(second), true);
    assert.deepEqual([second.getAttribute('start'), second.getAttribute('data-numbering-restart')], ['1', '1']);
    assert.equal(lists.continueNumbering(first, [first, bullets, second]), true);
    assert.equal(first.hasAttribute('start'), false);
    assert.equal(lists.restartNumbering(bullets), false);
  });

  test('an appearance falls back to the kind\'s first style and draws dash, custom and multilevel itself', () => {
    const list = document.createElement('ol');
    const cases = [['upper-roman', 'upper-roman', 'upper-roman'], ['square', 'decimal', 'decimal'], ['multilevel', 'multilevel', 'none']];
    for (const [asked, style, type] of cases) {
      assert.equal(lists.setAppearance(list, asked), style);
      assert.equal(list.style.listStyleType, type, asked);
    }
    assert.ok(list.classList.contains('doc-multilevel-list'));
    assert.throws(() => lists.styleFor('dl', 'disc'), /"ol" or "ul"/);
  });
});
