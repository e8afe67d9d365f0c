// Columns for a selection, planned on canonical blocks: the text blocks at
// the selection's ends are cut there (the piece before keeps the id, new
// pieces get fresh ids), the selection sits between two continuous section
// breaks whose sections are clones of the section in force (columns, then its
// own settings back) with linked header and footer and no number restart;
// selections that are not one or cross a section break are refused and
// nothing is changed.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { DOCUMENT_MODULE_FILES } from './document-modules.mjs';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

function load() {
  return loadEditorScripts([...DOCUMENT_MODULE_FILES, 'editor/assets/js/document-paragraph-split.js',
    'editor/assets/js/document-section-columns.js'], domGlobals());
}

const BODY = '<p data-doc-block-id="a">Alpha beta</p><h2 data-doc-block-id="h">Heading</h2><p data-doc-block-id="c">Gamma <b>delta</b></p>'
  + '<hr class="section-break" data-section-id="s2" data-section-break-type="next-page" data-doc-block-id="m2"><p data-doc-block-id="d">Omega</p>';

function plan(scope, bookmark, count = 2) {
  const template = scope.document.createElement('template');
  template.innerHTML = BODY;
  const blocks = Array.from(template.content.children);
  const setup = scope.OrlixDocumentPageSetup;
  const sections = [
    setup.cloneSection({ id: 's1', name: 'Section 1', pageNumber: { restartAt: 3 } }, 's1'),
    setup.cloneSection({ id: 's2', name: 'Section 2', startType: 'next-page' }, 's2'),
  ];
  const result = scope.OrlixDocumentSectionColumns.plan({ blocks, sections, bookmark, count, sectionName: (n) => `Section ${n}` });
  return {
    result,
    unchanged: blocks.map((block) => block.outerHTML).join('') === BODY && sections.length === 2,
    // Each block as [tag and id ("new" for a fresh one), content]; a break as its start type.
    shape: result.blocks ? result.blocks.map((block) => {
      const id = block.getAttribute('data-doc-block-id');
      const name = `${block.localName}#${/^block-/.test(id) ? 'new' : id}`;
      return [name, block.localName === 'hr' ? block.getAttribute('data-section-break-type') : block.innerHTML];
    }) : null,
  };
}

const point = (blockId, offset) => ({ blockId, offset });

describe('columns for a selection', () => {
  const scope = load();
  const BREAK = ['hr#new', 'continuous'];
  const TAIL = [['hr#m2', 'next-page'], ['p#d', 'Omega']];

  it('cuts the end blocks at the selection and puts the selection between two continuous breaks', () => {
    const cases = [
      ['mid-paragraph to mid-paragraph', point('a', 6), point('c', 3), [
        ['p#a', 'Alpha '], BREAK, ['p#new', 'beta'], ['h2#h', 'Heading'], ['p#c', 'Gam'], BREAK, ['p#new', 'ma <b>delta</b>'],
      ], true],
      ['backwards, from the end of one block to the start of another', point('c', 11), point('a', 0), [
        BREAK, ['p#a', 'Alpha beta'], ['h2#h', 'Heading'], ['p#c', 'Gamma <b>delta</b>'], BREAK,
      ], false],
      ['inside one paragraph', point('c', 2), point('c', 8), [
        ['p#a', 'Alpha beta'], ['h2#h', 'Heading'], ['p#c', 'Ga'], BREAK, ['p#new', 'mma <b>de</b>'], BREAK, ['p#new', '<b>lta</b>'],
      ], true],
    ];
    for (const [name, anchor, focus, expected, freshFirst] of cases) {
      const { result, shape } = plan(scope, { anchor, focus, collapsed: false });
      assert.deepEqual(plain(shape), [...expected, ...TAIL], name);
      const first = result.blocks.find((block) => block.getAttribute('data-doc-block-id') === result.focusBlockId);
      assert.equal(result.blocks[result.blocks.indexOf(first) - 1].getAttribute('data-section-break-type'), 'continuous', name);
      assert.equal(/^block-/.test(result.focusBlockId), freshFirst, name);
      const sections = plain(result.sections);
      assert.deepEqual(sections.map((section) => [section.name, section.startType, section.page.columns]), [
        ['Section 1', 'next-page', 1], ['Section 2', 'continuous', 2], ['Section 3', 'continuous', 1], ['Section 2', 'next-page', 1],
      ], name);
      for (const section of sections.slice(1, 3)) {
        assert.deepEqual([section.header.linkToPrevious, section.footer.linkToPrevious, section.pageNumber.restartAt], [true, true, null], name);
      }
      const ids = result.blocks.filter((block) => block.matches('hr.section-break')).map((block) => block.getAttribute('data-section-id'));
      assert.deepEqual(plain(ids), [sections[1].id, sections[2].id, 's2'], name);
    }
  });

  it('clamps the count to 1 … 12', () => {
    for (const [count, expected] of [[0, 1], [3.7, 3], [40, 12]]) {
      const { result } = plan(scope, { anchor: point('a', 0), focus: point('a', 5), collapsed: false }, count);
      assert.equal(result.sections[1].page.columns, expected, String(count));
    }
  });

  it('refuses a selection that is none or crosses a section break, changing nothing', () => {
    const { REFUSALS } = scope.OrlixDocumentSectionColumns;
    const cases = [
      ['no selection', null, REFUSALS.noSelection],
      ['a caret', { anchor: point('a', 2), focus: point('a', 2), collapsed: false }, REFUSALS.noSelection],
      ['a block that is not there', { anchor: point('zz', 0), focus: point('a', 2), collapsed: false }, REFUSALS.noSelection],
      ['across the section break', { anchor: point('c', 1), focus: point('d', 2), collapsed: false }, REFUSALS.acrossSections],
    ];
    for (const [name, bookmark, refused] of cases) {
      const { result, unchanged } = plan(scope, bookmark);
      assert.deepEqual(plain(result), { refused }, name);
      assert.equal(unchanged, true, name);
    }
  });
});
