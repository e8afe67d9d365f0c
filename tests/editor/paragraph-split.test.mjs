// Paragraph slicing and joining: every cut of a block, split into fragments on
// pages and collected back by the canonical block collector, gives the block
// back exactly; the offset model counts line breaks and atomic elements.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadDocumentModules, DOCUMENT_MODULE_FILES } from './document-modules.mjs';
import { loadEditorScripts } from './load.mjs';
import { domGlobals } from './dom.mjs';

function load() {
  return loadEditorScripts([...DOCUMENT_MODULE_FILES, 'editor/assets/js/document-paragraph-split.js'], domGlobals());
}

const BLOCKS = [
  ['plain text', '<p data-doc-block-id="b1">One two three four</p>'],
  ['line breaks', '<p data-doc-block-id="b1">ab<br>cd<br><br>ef</p>'],
  ['nested formatting', '<p data-doc-block-id="b1">x<b>bold <i>it</i>al</b> <a href="#t">link</a>y</p>'],
  ['atomic pieces', '<p data-doc-block-id="b1">a<img src="data:image/png;base64,AA==" alt="">b<sup class="doc-note-ref" contenteditable="false">12</sup>c<span class="doc-tab" contenteditable="false">\t</span>d</p>'],
  ['empty elements keep one place', '<p data-doc-block-id="b1">ab<span data-bookmark="m"></span>cd<span></span></p>'],
  ['own margins', '<h2 data-doc-block-id="b1" style="margin-top: 4pt; margin-bottom: 9pt; color: red">Heading text</h2>'],
  ['inner paragraphs', '<blockquote data-doc-block-id="b1"><p>first one</p><p>second <em>two</em></p></blockquote>'],
];

// Lays the fragments out as pages and collects them with the real collector.
function collect(scope, fragments) {
  const { document } = scope;
  const pages = fragments.map((fragment) => {
    const page = document.createElement('section');
    const box = document.createElement('div');
    box.className = 'page-content';
    box.appendChild(fragment);
    page.appendChild(box);
    return page;
  });
  const collector = scope.OrlixDocumentBlocks.createCollector({
    document, pages: () => pages, contentBox: (page) => page.firstChild,
  });
  return sortedStyles(collector.serializeCanonicalBlocks(collector.canonicalBlocks()));
}

// Declarations of a style attribute in name order (restoring a margin may
// move it within the attribute; the values are what must come back).
function sortedStyles(html) {
  return html.replace(/style="([^"]*)"/g, (whole, text) => `style="${text.split(/;\s*/).filter(Boolean).sort().join('; ')}"`);
}

function parse(scope, html) {
  const template = scope.document.createElement('template');
  template.innerHTML = html;
  return template.content.firstChild;
}

describe('splitting a paragraph and joining it back', () => {
  for (const [name, html] of BLOCKS) {
    it(`gives back ${name} exactly at every cut and at two cuts`, () => {
      const scope = load();
      const split = scope.OrlixDocumentParagraphSplit;
      const block = parse(scope, html);
      const total = split.storyLength(block);
      const text = split.storyText(block);
      for (let cut = 1; cut < total; cut += 1) {
        const [head, tail] = split.splitAt(block, cut);
        assert.equal(split.storyText(head) + split.storyText(tail), text, `text at cut ${cut}`);
        assert.equal(split.storyLength(head), cut);
        assert.equal(head.getAttribute('data-orlix-flow-continuation-end'), '1');
        assert.equal(tail.getAttribute('data-orlix-flow-continuation-start'), '1');
        assert.equal(collect(scope, [head, tail]), sortedStyles(html), `join at cut ${cut}`);
        for (let second = 1; second < total - cut; second += 1) {
          const [middle, last] = split.splitAt(tail, second);
          assert.equal(middle.getAttribute('data-orlix-flow-continuation-start'), '1');
          assert.equal(middle.getAttribute('data-orlix-flow-continuation-end'), '1');
          assert.equal(collect(scope, [head.cloneNode(true), middle, last]), sortedStyles(html), `join at ${cut} and ${cut + second}`);
        }
      }
    });
  }

  it('counts a line break and an atomic element as one unit each', () => {
    const scope = load();
    const split = scope.OrlixDocumentParagraphSplit;
    const block = parse(scope, '<p>ab<br>c<img src="x.png">d</p>');
    assert.equal(split.storyLength(block), 6);
    assert.equal(split.storyText(block), 'ab\nc\uFFFCd');
    const [head, tail] = split.splitAt(block, 3);
    assert.equal(head.innerHTML, 'ab<br>');
    assert.equal(tail.innerHTML, 'c<img src="x.png">d');
  });

  it('refuses cuts that would leave a side empty', () => {
    const scope = load();
    const split = scope.OrlixDocumentParagraphSplit;
    const block = parse(scope, '<p>abc</p>');
    for (const cut of [0, 3, 1.5, -1, Number.NaN]) {
      assert.throws(() => split.splitAt(block, cut), /cut between 1 and 2/);
    }
  });
});

describe('word boundaries and the fitting search', () => {
  const CASES = [
    // text, raw cut, expected safe cut
    ['hello world again', 8, 6],
    ['hello world again', 6, 6],
    ['hello world again', 5, 5],
    ['line one\nline two', 12, 9],
    [`${'x'.repeat(200)}`, 150, 150],
    [`a ${'x'.repeat(100)}`, 95, 95],
  ];
  it('moves a cut inside a word back to the word start within 80 units', () => {
    const scope = load();
    const split = scope.OrlixDocumentParagraphSplit;
    for (const [text, raw, expected] of CASES) {
      assert.equal(split.safeWordSplitCut(text, raw, 0, text.length), expected, `${JSON.stringify(text.slice(0, 20))} at ${raw}`);
    }
  });

  it('steps back one word at a time', () => {
    const split = load().OrlixDocumentParagraphSplit;
    const text = 'one two  three four';
    assert.equal(split.previousWordBoundary(text, 17), 15);
    assert.equal(split.previousWordBoundary(text, 15), 9);
    assert.equal(split.previousWordBoundary(text, 9), 4);
    assert.equal(split.previousWordBoundary(text, 4), 1);
  });

  it('finds the largest fitting index and low − 1 when nothing fits', () => {
    const split = load().OrlixDocumentParagraphSplit;
    for (const limit of [0, 1, 2, 37, 99, 100]) {
      const calls = [];
      const found = split.maxFittingIndex(1, 99, (i) => { calls.push(i); return i <= limit; });
      assert.equal(found, Math.min(limit, 99) < 1 ? 0 : Math.min(limit, 99));
      assert.ok(calls.length <= 8, `binary search used ${calls.length} probes`);
    }
  });
});
