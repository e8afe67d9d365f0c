// Content and note sanitizers: hostile markup loses whatever could run code,
// submit data or load remote content; the document's own vocabulary passes
// through untouched.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadDocumentModules } from './document-modules.mjs';
import { plain } from './load.mjs';

const scope = loadDocumentModules();
const sanitizer = scope.OrlixDocumentContentSanitizer;
const notes = scope.OrlixDocumentNoteSanitizer;

test('hostile markup is defused', () => {
  const cases = [
    ['<p>Hi<script>alert(1)</script></p>', '<p>Hi</p>'],
    ['<p onclick="steal()" onmouseover="x()">a</p>', '<p>a</p>'],
    ['<img src="x.png" onerror="alert(1)">', '<img src="x.png">'],
    ['<a href="javascript:alert(1)">t</a>', '<a>t</a>'],
    ['<a href=" JaVa&#x09;Script:alert(1)">t</a>', '<a>t</a>'],
    ['<a href="data:text/html,&lt;script&gt;">t</a>', '<a>t</a>'],
    ['<a href="//evil.example/x">t</a>', '<a>t</a>'],
    ['<a href="https://ok.example/" ping="https://evil.example/t" target="_blank" rel="opener">t</a>', '<a href="https://ok.example/">t</a>'],
    ['<iframe src="https://evil.example"></iframe><p>x</p>', '<p>x</p>'],
    ['<style>p { display: none }</style><p>x</p>', '<p>x</p>'],
    ['<form action="https://evil.example"><input name="q"><button>Go</button></form><p>after</p>', '<p>after</p>'],
    ['<object data="x.swf"><p>fallback</p></object><embed src="y.swf">', ''],
    ['<base href="https://evil.example/"><meta http-equiv="refresh" content="0;url=https://evil.example"><link rel="stylesheet" href="https://evil.example/s.css">ok', 'ok'],
    ['<p>a<!-- hidden -->b</p>', '<p>ab</p>'],
    ['<custom-widget data-x="1">kept <b>text</b></custom-widget>', 'kept <b>text</b>'],
    ['<div><button onclick="x()">Label</button></div>', '<div></div>'],
    ['<p id="OrlixPlatform">x</p><p id="__VELAR__">y</p>', '<p>x</p><p>y</p>'],
    ['<img src="https://evil.example/pixel.png" alt="a">', '<img alt="a">'],
    ['<img srcset="https://evil.example/x.png 2x" src="data:image/png;base64,AAAA">', '<img src="data:image/png;base64,AAAA">'],
    ['<video src="https://evil.example/v.mp4" autoplay="" poster="http://evil.example/p.png"></video>', ''],
    ['<input type="image" src="https://evil.example/x.png" formaction="https://evil.example">', ''],
    // Nothing outside the document's vocabulary: controls, media and
    // disclosure widgets go, drawings and formula markup outside their
    // objects go (formula text stays as text).
    ['<p><input type="checkbox" checked="">done <select><option value="a" selected="">A</option></select><textarea>t</textarea></p>', '<p>done </p>'],
    ['<audio class="doc-object" controls="" src="blob:orlix://app/1234"></audio><p>x</p>', '<p>x</p>'],
    ['<details open=""><summary>More</summary><p>inside</p></details>', 'More<p>inside</p>'],
    ['<p>a<svg><rect width="4"></rect></svg>b</p>', '<p>ab</p>'],
    ['<p>a <math><mi>x</mi><mn>2</mn></math> b</p>', '<p>a x2 b</p>'],
    ['<p>a<noscript>n</noscript><canvas>c</canvas><embed src="e">b</p>', '<p>ab</p>'],
    ['<table background="https://evil.example/bg.png"><tbody><tr><td>x</td></tr></tbody></table>', '<table><tbody><tr><td>x</td></tr></tbody></table>'],
    ['<p style="background: url(https://evil.example/p.png); color: red">x</p>', '<p style="color: red">x</p>'],
    ['<p style="background-image: url(&quot;//evil.example/p.png&quot;)">x</p>', '<p>x</p>'],
    ["<p style=\"background-image: image-set('https://evil.example/x.png' 1x)\">x</p>", '<p>x</p>'],
    ['<p style="color: red; background: u\\72l(https://evil.example)">x</p>', '<p style="color: red">x</p>'],
    ['<p style="position: fixed; top: 0; width: 100%">x</p>', '<p style="top: 0; width: 100%">x</p>'],
    ['<p style="width: expression(alert(1)); behavior: url(x.htc)">x</p>', '<p>x</p>'],
  ];
  for (const [input, expected] of cases) {
    assert.equal(sanitizer.sanitizeHtml(input), expected, input);
  }
});

test('hostile vector and formula markup is defused inside shapes and formulas', () => {
  const shape = (svg) => `<div class="doc-shape">${svg}</div>`;
  const formula = (math) => `<span class="doc-formula">${math}</span>`;
  const cases = [
    [shape('<svg><a xlink:href="javascript:alert(1)"><text>t</text></a></svg>'), ['<text>t</text>'], ['javascript']],
    [shape('<svg><animate attributeName="href" to="javascript:alert(1)"></animate><set attributeName="onload" to="x"></set><script>alert(1)</script><rect width="4"></rect></svg>'),
      ['<rect width="4"'], ['animate', '<set', 'script', 'alert']],
    [shape('<svg><use href="https://evil.example/s.svg#x"></use><image href="https://evil.example/x.png"></image><rect fill="url(https://evil.example/#g)"></rect></svg>'),
      ['<use', '<image', '<rect'], ['evil.example']],
    [shape('<svg><foreignObject><iframe src="https://evil.example"></iframe><p onclick="x()">inside</p></foreignObject></svg>'),
      [], ['iframe', 'onclick', 'evil']],
    [formula('<math><annotation-xml encoding="text/html"><img src="x" onerror="alert(1)"></annotation-xml><mi>x</mi><mglyph src="https://evil.example/g.png"></mglyph></math>'),
      ['<mi>x</mi>'], ['onerror', 'annotation-xml', 'mglyph', 'evil']],
  ];
  for (const [input, present, absent] of cases) {
    const output = sanitizer.sanitizeHtml(input);
    for (const text of present) assert.ok(output.includes(text), `${input}\n-> ${output}\nmissing ${text}`);
    for (const text of absent) assert.ok(!output.toLowerCase().includes(text.toLowerCase()), `${input}\n-> ${output}\nstill has ${text}`);
  }
});

test('the document vocabulary survives unchanged', () => {
  const legitimate = [
    '<p data-doc-block-id="block-1" data-doc-style="normal" style="text-align: center; margin-top: 12pt;">Hello <strong>bold</strong> <span style="font-family: &quot;Open Sans&quot;, sans-serif; color: #ff0000;">red</span></p>',
    '<h1 data-doc-block-id="block-2" id="heading-lx2abc-1-x9f" data-outline-restart="1" data-outline-start-at="4" lang="hr">Naslov</h1>',
    '<p>See <a href="https://example.org/a?b=1#c">site</a>, <a href="mailto:ana@example.org">mail</a>, <a href="#heading-1">there</a>, <a href="tel:+385123">call</a>, <a href="notes/file.pdf">file</a></p>',
    '<table data-doc-object-id="table-1" data-logical-column-count="2"><tbody><tr data-doc-row-id="row-1"><td data-doc-cell-id="cell-1" colspan="2" style="background-color: #eeeeee;">A</td></tr></tbody></table>',
    '<img class="doc-image" data-doc-object-id="image-1" data-anchor="paragraph" data-anchor-block-id="block-1" data-wrap="left" data-rotation="0" src="data:image/png;base64,iVBORw0KGgo=" alt="Chart">',
    '<hr class="page-break" contenteditable="false" data-mark-label="Page break" data-doc-block-id="block-3">',
    '<hr class="section-break" data-section-id="section-2" data-section-break-type="continuous" data-mark-label="Section break" contenteditable="false">',
    '<p>Text<sup class="doc-note-ref footnote-ref" data-note-kind="footnote" data-note-id="footnote-1" contenteditable="false">1</sup></p>',
    '<p><ins data-doc-change-id="change-1" data-doc-change-type="insert" data-doc-change-author="Ana" data-doc-change-time="2024-01-01T00:00:00.000Z">new</ins><del data-doc-change-id="change-2" data-doc-change-type="delete">old</del></p>',
    '<p><span class="doc-tab" contenteditable="false">\t</span>x <span class="doc-comment-anchor" data-comment-id="comment-1">noted</span></p>',
    '<div class="doc-shape doc-text-box" data-doc-text-box="1" data-doc-object-id="shape-1" data-anchor="page" style="position: absolute; left: 10mm; top: 20mm;"><svg viewBox="0 0 100 100"><defs><linearGradient id="grad-1"><stop offset="0" stop-color="#ffffff"></stop></linearGradient></defs><rect width="100" height="100" fill="url(#grad-1)"></rect></svg><div class="doc-shape-label" contenteditable="false">Label</div></div>',
    '<span class="doc-formula" data-tex="x^2"><math display="inline"><semantics><mrow><msup><mi>x</mi><mn>2</mn></msup></mrow><annotation encoding="application/x-tex">x^2</annotation></semantics></math></span>',
    '<div class="doc-chart" data-doc-object-id="chart-1" data-chart="{&quot;type&quot;:&quot;bar&quot;}" data-anchor="character"></div>',
    '<p><span class="doc-field" data-field="page" contenteditable="false">3</span> <span class="doc-citation" data-source-id="source-1" data-citation-locator="p. 4">(Doe, 2020)</span> <span data-bookmark="b1" data-index-term="term">x</span></p>',
    '<ol start="3" data-doc-block-id="block-9"><li data-doc-style="normal" data-keep-with-next="1" data-tab-stops="[{&quot;pos&quot;:20}]">one</li></ol>',
    '<blockquote data-proofing-disabled="1">q</blockquote><pre>code  here</pre>',
    '<p><font face="Lora" color="#333333" size="4">x</font> <span data-orlix-script="super" data-doc-character-style="emphasis">y</span></p>',
    '<div class="table-of-contents" data-doc-block-id="block-7"><p class="doc-toc-entry"><a href="#heading-2">Intro</a></p></div>',
  ];
  for (const html of legitimate) {
    assert.equal(sanitizer.sanitizeHtml(html), html, html);
  }
});

test('link and resource address checks', () => {
  const links = [
    ['https://example.org', true], ['HTTP://example.org', true], ['mailto:a@b.c', true], ['tel:123', true],
    ['#anchor', true], ['chapter/two.html', true], ['javascript:void(0)', false], ['jav\nascript:x', false],
    ['vbscript:x', false], ['file:///etc/passwd', false], ['//host/x', false], ['\\\\server\\share', false], ['data:text/html,x', false],
  ];
  for (const [href, safe] of links) assert.equal(sanitizer.isSafeLinkHref(href), safe, href);
  const resources = [
    ['data:image/png;base64,AA', true], ['blob:orlix://app/1', true], ['media/a.png', true],
    ['https://example.org/a.png', false], ['//example.org/a.png', false], ['javascript:x', false],
  ];
  for (const [url, safe] of resources) assert.equal(sanitizer.isSafeResourceUrl(url), safe, url);
});

test('note records are sanitized and their text recomputed', () => {
  const record = plain(notes.normalizeNoteRecord({
    id: 'footnote-1',
    text: 'stale',
    html: '<p>Line <b onclick="x()" class="k">one</b><br><a href="javascript:x()">bad</a> <a href="https://ok.example" title="t">ok</a> <ins data-doc-change-id="c1" data-doc-change-author="Ana" data-extra="1">new</ins><!-- c --><span style="color: red; position: absolute; font-family: &quot;<x>&quot;">red</span><img src="x"></p>',
  }, 'footnote'));
  assert.equal(record.html, 'Line <b>one</b><br><a>bad</a> <a href="https://ok.example">ok</a> <ins data-doc-change-id="c1" data-doc-change-author="Ana">new</ins><span style="color: red">red</span>');
  assert.equal(record.text, 'Line one\nbad ok newred');

  const fromText = plain(notes.normalizeNoteRecord({ id: 'endnote-1', text: 'a < b\r\nc & "d"' }, 'endnote'));
  assert.equal(fromText.html, 'a &lt; b<br>c &amp; "d"');
  assert.equal(fromText.text, 'a < b\nc & "d"');

  const broken = plain(notes.normalizeNoteList(['nonsense', null, { text: 'x' }], 'footnote'));
  assert.match(broken[0].id, /^note-[0-9a-z]+-[0-9a-z]{6}$/);
  assert.deepEqual([broken[0].text, broken[0].html, broken[1].text], ['', '', '']);
  assert.match(broken[2].id, /^footnote-/);
  assert.deepEqual(plain(notes.normalizeNoteList('nope')), []);
});

test('pasted HTML is reduced to the paste vocabulary of its mode', () => {
  const cases = [
    // [html, mode, expected]
    ['a<script>alert(1)</script><img src="https://evil.example/p.png" onerror="x()">b<iframe src="https://evil.example"></iframe>', 'source', 'ab'],
    ['<font size="7" face="Lora" color="#ff0000">big</font>', 'source', '<span style="font-family: Lora; color: #ff0000; font-size: 36pt">big</span>'],
    ['<font size="7" face="Lora">big</font>', 'merge', '<span>big</span>'],
    ['<font size="9">x</font>', 'source', '<span style="font-size: 12pt">x</span>'],
    ['<a href="javascript:alert(1)" onclick="x()">text</a>', 'source', '<a>text</a>'],
    ['<a href="https://ok.example/" class="c" target="_blank">ok</a>', 'source', '<a href="https://ok.example/">ok</a>'],
    ['<span style="color: red; background: url(https://evil.example/p.png); font-weight: bold; position: fixed">s</span>', 'source', '<span style="color: red; font-weight: bold">s</span>'],
    ['<span style="color: red; font-weight: bold; font-style: italic">s</span>', 'merge', '<span style="font-weight: bold; font-style: italic">s</span>'],
    ['<p style="text-align: middle; direction: sideways">x</p>', 'source', '<p>x</p>'],
    ['<span style="vertical-align: super">x</span><span style="vertical-align: 3px">y</span><span style="vertical-align: 3vh">z</span>', 'source',
      '<span style="vertical-align: super">x</span><span style="vertical-align: 3px">y</span><span>z</span>'],
    ['<div align="center" bgcolor="#eeeeee">one</div><div><p>two</p><p>three</p></div>', 'source',
      '<p style="text-align: center; background-color: #eeeeee">one</p><p>two</p><p>three</p>'],
    ['lead<p>block</p>tail', 'source', '<p>lead</p><p>block</p><p>tail</p>'],
    ['<br>x<p></p>', 'source', '<p><br></p><p>x</p><p><br></p>'],
    ['<table><tr><td colspan="500" rowspan="1" style="color: blue">c</td></tr></table>', 'source',
      '<table><tbody><tr><td colspan="100" style="color: blue">c</td></tr></tbody></table>'],
    ['<ol start="1"><li value="x">a</li></ol><ol start="4"><li value="7">b</li></ol>', 'source', '<ol><li>a</li></ol><ol start="4"><li value="7">b</li></ol>'],
    ['<details><summary>S</summary>body</details><form><input value="v"><button>B</button><select><option>o</option></select><textarea>t</textarea></form>', 'source', 'Sbody'],
    ['<p>x<svg><text>drawn</text></svg> <math><mi>y</mi></math><noscript>n</noscript><object>o</object><embed><canvas>c</canvas><video>v</video><audio>a</audio></p>', 'source', '<p>x y</p>'],
    ['<!--orlix-document-clipboard:v1--><p data-doc-block-id="b1" class="x" lang="hr" dir="rtl">mine</p>', 'source', '<p lang="hr" dir="rtl">mine</p>'],
    ['<script>only()</script>', 'source', ''],
  ];
  for (const [html, mode, expected] of cases) {
    assert.equal(sanitizer.sanitizeDocumentPasteHtml(html, mode), expected, `${mode}: ${html}`);
  }
  assert.equal(sanitizer.sanitizeDocumentPasteHtml('x'.repeat(sanitizer.MAX_HTML + 1)), '');
  assert.throws(() => sanitizer.sanitize('<p>x</p>', 'paste', 'loud'), /Unknown paste mode "loud"/);
  assert.throws(() => sanitizer.sanitize('<p>x</p>', 'web'), /Unknown sanitizer profile "web"/);
});
