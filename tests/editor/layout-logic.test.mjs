// Pure layout logic: page-number formats, the section break plan, continuous
// section compatibility, page-anchor indexes, column geometry and side
// margins, style resolution through basedOn, the generated style sheet, flow
// rules, heading labels and font size steps.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadEditorScripts, plain, repoRoot } from './load.mjs';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';
import { domGlobals } from './dom.mjs';

const LAYOUT_FILES = [
  'editor/assets/js/document-style-runtime.js',
  'editor/assets/js/document-paragraph-split.js',
  'editor/assets/js/document-page-runtime.js',
  'editor/assets/js/document-pagination.js',
];

function load() {
  return loadEditorScripts([...DOCUMENT_MODULE_FILES, ...LAYOUT_FILES], domGlobals());
}

describe('page numbers and section plans', () => {
  it('writes page numbers in every format', () => {
    const { OrlixDocumentPagination: pagination } = load();
    const CASES = [
      [1, 'decimal', '1'], [0, 'decimal', '1'], [12.9, 'decimal', '12'],
      [1994, 'lower-roman', 'mcmxciv'], [4, 'upper-roman', 'IV'], [3999, 'upper-roman', 'MMMCMXCIX'],
      [27, 'upper-alpha', 'AA'], [52, 'upper-alpha', 'AZ'], [53, 'upper-alpha', 'BA'], [28, 'lower-alpha', 'ab'],
      [5, 'unknown', '5'],
    ];
    for (const [value, format, expected] of CASES) {
      assert.equal(pagination.formatPageNumber(value, format), expected, `${value} as ${format}`);
    }
  });

  it('plans section breaks with blank pages for odd and even starts', () => {
    const { OrlixDocumentPagination: pagination } = load();
    const CASES = [
      // page index, type, continuous supported, plan
      [2, 'odd-page', false, { blankPages: 1, newPage: true }],
      [1, 'odd-page', false, { blankPages: 0, newPage: true }],
      [2, 'even-page', false, { blankPages: 0, newPage: true }],
      [0, 'even-page', false, { blankPages: 0, newPage: true }],
      [3, 'even-page', false, { blankPages: 1, newPage: true }],
      [4, 'next-page', true, { blankPages: 0, newPage: true }],
      [4, 'continuous', true, { blankPages: 0, newPage: false }],
      [4, 'continuous', false, { blankPages: 0, newPage: true }],
      [4, 'sideways', true, { blankPages: 0, newPage: true }],
    ];
    for (const [index, type, supported, expected] of CASES) {
      assert.deepEqual(plain(pagination.sectionBreakPlan(index, type, { continuousSupported: supported })), expected, `${type} at ${index}`);
    }
  });

  it('lets a continuous section share a page only with matching paper and decorations', () => {
    const { OrlixDocumentPagination: pagination } = load();
    const base = { page: { size: 'A4' }, header: { html: 'H' }, footer: {}, pageNumber: { enabled: true } };
    const CASES = [
      ['same', {}, true],
      ['landscape', { page: { size: 'A4', orientation: 'landscape' } }, false],
      ['other margins', { page: { size: 'A4', margins: { left: 30 } } }, false],
      ['nearly same margins', { page: { size: 'A4', margins: { left: 25.405 } } }, true],
      ['two columns', { page: { size: 'A4', columns: 2 } }, false],
      ['other header', { header: { html: 'X' } }, false],
      ['linked header', { header: { html: 'X', linkToPrevious: true } }, true],
      ['number format', { pageNumber: { enabled: true, format: 'lower-roman' } }, false],
    ];
    for (const [name, change, expected] of CASES) {
      assert.equal(pagination.continuousSectionCanSharePage(base, { ...base, ...change }), expected, name);
    }
    assert.equal(pagination.continuousPhysicalPageCompatible({ size: 'A4' }, { size: 'A4', columns: 3 }, { allowColumnFlowChange: true }), true);
  });

  it('reads page-anchor indexes as safe whole numbers', () => {
    const scope = load();
    const CASES = [['5', 5], ['4.6', 5], ['-3', 0], ['abc', 0], [null, 0], ['1e6', 1000000], ['Infinity', 0]];
    for (const [value, expected] of CASES) {
      const element = scope.document.createElement('div');
      if (value !== null) element.setAttribute('data-anchor-page-index', value);
      assert.equal(scope.OrlixDocumentPagination.anchorPageIndex(element), expected, String(value));
    }
  });
});

describe('page geometry', () => {
  it('puts the gutter and mirrored margins on the right side of each page', () => {
    const { OrlixDocumentPageRuntime: runtime, OrlixDocumentPageSetup: specs } = load();
    const pageSetup = specs.normalizePageSpec({ margins: { left: 20, right: 30 }, gutterMm: 5, mirrorMargins: true });
    assert.deepEqual(plain(runtime.sideMargins(pageSetup, 1)), { left: 25, right: 30 });
    assert.deepEqual(plain(runtime.sideMargins(pageSetup, 2)), { left: 30, right: 25 });
    const plainSpec = specs.normalizePageSpec({ margins: { left: 20, right: 30 }, gutterMm: 5 });
    assert.deepEqual(plain(runtime.sideMargins(plainSpec, 2)), { left: 25, right: 30 });
  });

  it('shares the body between columns by weight after the gaps', () => {
    const { OrlixDocumentPageRuntime: runtime, OrlixDocumentPageSetup: specs } = load();
    const pageSetup = specs.normalizePageSpec({ columns: 3, columnGapMm: 10, columnDefinitions: [{ relWidth: 2, gapAfterMm: 4 }, { relWidth: 1 }, { relWidth: 1 }] });
    const geometry = plain(runtime.columnGeometry(pageSetup, 154));
    assert.deepEqual(geometry.map((c) => c.widthMm), [70, 35, 35]);
    assert.deepEqual(geometry.map((c) => c.gapAfterMm), [4, 10, 0]);
    assert.equal(runtime.hasUnequalColumns(pageSetup), true);
    assert.equal(runtime.hasUnequalColumns(specs.normalizePageSpec({ columns: 2 })), false);
  });
});

describe('styles', () => {
  const styles = () => {
    const scope = load();
    return { scope, map: scope.OrlixDocumentStyleDefaults.normalizeAllStyles({}, null), api: scope.OrlixDocumentStyles };
  };

  it('resolves through basedOn: own explicit values win, the rest is inherited', () => {
    const { map, api } = styles();
    map.normal.fontFamily = 'Lora';
    map.normal.color = '#ff0000';
    const title = plain(api.resolveDefinition(map, 'title'));
    assert.equal(title.fontFamily, 'Lora', 'title follows normal\'s font');
    assert.equal(title.color, '#111827', 'title keeps its own colour');
    assert.equal(title.tag, 'h1');
    assert.equal(plain(api.resolveDefinition(map, 'nothing-like-this')).displayName, 'Normal');
    map.loopA = { ...map.normal, basedOn: 'loopB', _explicit: ['color'], color: '#00ff00' };
    map.loopB = { ...map.normal, basedOn: 'loopA', _explicit: [] };
    assert.equal(plain(api.resolveDefinition(map, 'loopA')).color, '#00ff00', 'a cycle ends resolution');
    assert.equal(api.styleDependsOn(map, 'normal', 'heading2'), true);
    assert.equal(api.styleDependsOn(map, 'heading2', 'normal'), false);
  });

  it('writes a style sheet keyed by style names that cannot break out of its rules', () => {
    const { map, api } = styles();
    map['odd"name'] = { ...map.normal, basedOn: 'normal', _explicit: ['color'], color: 'red; } body { display: none' };
    const css = api.stylesheetText(map);
    assert.match(css, /\[data-doc-style="heading1"\] \{[^}]*font-size: 20pt;[^}]*font-weight: 700;[^}]*margin-top: 12pt/);
    assert.match(css, /\[data-doc-character-style="strong"\] \{[^}]*font-weight: 700/);
    assert.doesNotMatch(css, /body \{ display: none/);
    assert.equal(css.split('{').length, css.split('}').length);
  });

  it('reads flow rules from the block first, then its style', () => {
    const { scope, map, api } = styles();
    const block = scope.document.createElement('p');
    assert.deepEqual(plain(api.flowRulesFor(block, api.resolveDefinition(map, 'normal'))),
      { keepNext: false, keepLines: false, pageBreakBefore: false, widowOrphan: true, widows: 2, orphans: 2 });
    const styled = { ...api.resolveDefinition(map, 'normal'), keepNext: true, widows: 3, widowOrphan: false };
    assert.deepEqual(plain(api.flowRulesFor(block, styled)),
      { keepNext: true, keepLines: false, pageBreakBefore: false, widowOrphan: false, widows: 3, orphans: 2 });
    block.setAttribute('data-keep-with-next', '0');
    block.setAttribute('data-widow-orphan', '1');
    block.setAttribute('data-orphans', '4');
    assert.deepEqual(plain(api.flowRulesFor(block, styled)),
      { keepNext: false, keepLines: false, pageBreakBefore: false, widowOrphan: true, widows: 3, orphans: 4 });
  });

  it('numbers headings with restarts and counts a split heading once', () => {
    const { scope, map, api } = styles();
    const heading = (style, id, extra = {}) => {
      const element = scope.document.createElement('h1');
      element.setAttribute('data-doc-style', style);
      element.setAttribute('data-doc-block-id', id);
      for (const [name, value] of Object.entries(extra)) element.setAttribute(name, value);
      return element;
    };
    const numbering = scope.OrlixDocumentOutlineNumbering.defaultOutlineNumbering();
    numbering.enabled = true;
    const list = [heading('heading1', 'a'), heading('heading2', 'b'), heading('heading2', 'b', { 'data-orlix-flow-continuation-start': '1' }),
      heading('heading2', 'c'), heading('heading1', 'd'), heading('heading2', 'e')];
    assert.deepEqual(Array.from(api.headingLabels(list, map, numbering).values()), ['1', '1.1', '1.2', '2', '2.1']);
    numbering.levels[1].restartAfter = 0;
    assert.deepEqual(Array.from(api.headingLabels(list, map, numbering).values()), ['1', '1.1', '1.2', '2', '2.3']);
    numbering.enabled = false;
    assert.equal(api.headingLabels(list, map, numbering).size, 0);
  });

  it('counts heading numbers over sleeping pages from what their snapshots keep', () => {
    const scope = load();
    const { document } = scope;
    const stack = document.createElement('div');
    document.body.appendChild(stack);
    const model = scope.OrlixDocumentModel.newDocument({ title: 'T', language: 'en' });
    model.outlineNumbering.enabled = true;
    const pages = scope.OrlixDocumentPageRuntime.createPageRuntime({ document, stack, getModel: () => model });
    const runtime = scope.OrlixDocumentStyles.createStyleRuntime({ document, getModel: () => model, sheetId: 'sheet', pageRuntime: pages });
    const h = (style, id, extra = '') => `<h1 data-doc-style="${style}" data-doc-block-id="${id}"${extra}>${id}</h1>`;
    const bodies = [
      h('heading1', 'a') + h('heading2', 'b', ' data-orlix-flow-continuation-end="1"'),
      `${h('heading2', 'b', ' data-orlix-flow-continuation-start="1"')}<p data-doc-block-id="p">text</p>${h('heading1', 'c')}`,
      h('heading2', 'd') + h('heading1', 'e', ' data-outline-restart="1" data-outline-start-at="7"'),
      h('heading2', 'f'),
    ];
    bodies.forEach((html, index) => { pages.contentBox(pages.ensurePage(index, model.sections[0])).innerHTML = html; });
    const shown = () => Object.fromEntries(Array.from(stack.querySelectorAll('[data-heading-number]'))
      .map((element) => [element.getAttribute('data-doc-block-id'), element.getAttribute('data-heading-number')]));
    runtime.applyHeadingNumbering(document);
    assert.deepEqual(shown(), { a: '1', b: '1.1', c: '2', d: '2.1', e: '7', f: '7.1' });
    const [, second, third] = pages.pages();
    assert.equal(pages.dehydrate(second, { force: true }), true);
    assert.equal(pages.dehydrate(third, { force: true }), true);
    assert.deepEqual(plain(pages.sleepingHeadings(third)), [
      { id: 'd', style: 'heading2', continuation: false, restart: false, startAt: null },
      { id: 'e', style: 'heading1', continuation: false, restart: true, startAt: '7' },
    ]);
    assert.equal(pages.sleepingHeadings(pages.pages()[0]), null, 'a live page has no kept records');
    // A heading moved into a sleeping page without waking it, and a restart
    // taken off another: the live pages follow the whole document.
    pages.updateSnapshot(second, `${h('heading1', 'n')}${bodies[1]}`);
    assert.equal(runtime.applyHeadingNumbering(document), 7);
    assert.deepEqual(shown(), { a: '1', b: '1.1', f: '7.1' });
    model.styles.heading1.numberingLevel = 0;
    runtime.applyHeadingNumbering(stack);
    assert.deepEqual(shown(), { b: '1.1', f: '1.3' }, 'without numbered chapters the sections count on');
    model.styles.heading1.numberingLevel = 1;
    // A woken page takes the current numbers, not the ones of its snapshot.
    pages.hydrate(second);
    runtime.applyHeadingNumbering(document);
    assert.deepEqual(shown(), { a: '1', b: '1.1', n: '2', c: '3', f: '7.1' });
  });

  it('grows and shrinks font sizes along the size list', () => {
    const { api } = styles();
    const CASES = [[11, 1, 12], [12.5, 1, 14], [288, 1, 288], [300, 1, 288], [8, -1, 7], [6, -1, 6], [12.02, -1, 11], [14, -1, 12]];
    for (const [from, direction, expected] of CASES) assert.equal(api.nextFontSize(from, direction), expected, `${from} ${direction}`);
  });
});

describe('style editor operations', () => {
  function runtime() {
    const scope = load();
    const model = scope.OrlixDocumentModel.newDocument({ title: 'T', language: 'en' });
    const styles = scope.OrlixDocumentStyles.createStyleRuntime({ document: scope.document, getModel: () => model, sheetId: 'sheet' });
    return { scope, model, styles };
  }

  it('refuses a basedOn cycle and stores edits with their explicit properties', () => {
    const { model, styles } = runtime();
    const key = styles.newStyle('paragraph');
    assert.match(key, /^style-/);
    assert.equal(model.styles[key].displayName, 'Custom style 9');
    assert.deepEqual(plain(styles.applyStyleEdit('normal', { ...model.styles.normal, basedOn: key })),
      { ok: false, message: 'A style cannot be based on itself or one of its descendants.' });
    assert.deepEqual(plain(styles.applyStyleEdit(key, { ...model.styles[key], fontSize: 15, autoUpdate: true })), { ok: true, label: 'Styles changed' });
    assert.deepEqual(plain(model.styles[key]._explicit), ['fontSize']);
    assert.equal(model.styles[key].autoUpdate, false);
    styles.applyStyleEdit('normal', { ...model.styles.normal, fontFamily: 'Lora' });
    assert.equal(styles.resolvedStyleDefinition(key).fontFamily, 'Lora', 'the custom style follows normal');
    assert.equal(styles.resolvedStyleDefinition(key).fontSize, 15);
  });

  it('duplicates, resets and deletes styles, rebasing children and unlinking references', () => {
    const { scope, model, styles } = runtime();
    const child = styles.duplicateStyle('heading2');
    assert.equal(model.styles[child].displayName, 'Heading 2 Copy');
    const parent = styles.newStyle('paragraph');
    model.styles[child].basedOn = parent;
    model.styles.title.nextStyle = parent;
    model.outlineNumbering.levels[4].linkedStyle = parent;
    const holder = scope.document.createElement('div');
    holder.innerHTML = `<p data-doc-style="${parent}">x</p><p>y <span data-doc-character-style="emphasis" style="color: red">z</span></p>`;
    assert.deepEqual(plain(styles.deleteStyle(parent, holder)), { ok: true, label: 'Styles changed' });
    assert.equal(model.styles[parent], undefined);
    assert.equal(model.styles[child].basedOn, 'normal');
    assert.equal(model.styles.title.nextStyle, 'normal');
    assert.equal(model.outlineNumbering.levels[4].linkedStyle, '');
    assert.equal(holder.innerHTML, '<p data-doc-style="normal">x</p><p>y <span data-doc-character-style="emphasis" style="color: red">z</span></p>');
    assert.throws(() => styles.deleteStyle('heading1'), /default style cannot be deleted: heading1/);
    model.styles.heading1.color = '#ff0000';
    styles.resetStyle('heading1');
    assert.equal(model.styles.heading1.color, '#172033');
  });
  it('shows the default styles\' names and its own texts in the interface language, keeping the stored names', async () => {
    const scope = loadEditorScripts(['editor/assets/js/orlix-office/office-i18n.js', 'editor/assets/js/orlix-office/i18n.js', ...DOCUMENT_MODULE_FILES, ...LAYOUT_FILES], domGlobals());
    const catalog = (locale) => JSON.parse(readFileSync(path.join(repoRoot, `assets/i18n/${locale}.json`), 'utf8'));
    await scope.OrlixI18n.load('hr', { en: catalog('en'), hr: catalog('hr') });
    const model = scope.OrlixDocumentModel.newDocument({ title: 'T', language: 'hr' });
    const styles = scope.OrlixDocumentStyles.createStyleRuntime({ document: scope.document, getModel: () => model, sheetId: 'sheet' });
    model.styles.caption.displayName = 'Legenda slike';
    assert.deepEqual(['normal', 'heading1', 'subtle', 'caption'].map((name) => styles.shownName(name)),
      ['Normalno', 'Naslov 1', 'Suptilno isticanje', 'Legenda slike'], 'a name the user gave is shown as it is');
    assert.deepEqual(['normal', 'heading1', 'subtle'].map((name) => model.styles[name].displayName), ['Normal', 'Heading 1', 'Subtle emphasis']);
    const copy = styles.duplicateStyle('heading2');
    assert.equal(model.styles[copy].displayName, 'Naslov 2 (kopija)');
    assert.equal(model.styles[styles.newStyle('character')].displayName, 'Prilagođeni stil 4');
    assert.deepEqual(plain(styles.applyStyleEdit('normal', { ...model.styles.normal, basedOn: copy })),
      { ok: false, message: 'Stil se ne može temeljiti na samom sebi ni na stilu izvedenom iz njega.' });
    assert.deepEqual(plain(styles.resetStyle('heading1')), { ok: true, label: 'Promijenjeni stilovi' });
    assert.equal(scope.OrlixDocumentStyleDefaults.shownStyleName('heading3', { displayName: 'Heading 3' }, null), 'Heading 3',
      'without a lookup the stored name is shown');
  });
});
