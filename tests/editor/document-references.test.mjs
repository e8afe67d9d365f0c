// The reference helpers: author names, the five styles' citation labels and
// bibliography entries, citation order and the bibliography's content, the
// source search, duplicate keys, CSL-JSON both ways, and note numbers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

const scope = loadEditorScripts([
  'editor/assets/js/document-units.js',
  'editor/assets/js/document-ids.js',
  'editor/assets/js/document-reference-settings.js',
  'editor/assets/js/document-outline-numbering.js',
  'editor/assets/js/document-references.js',
]);
const refs = scope.OrlixDocumentReferences;
const STYLES = ['apa7', 'harvard', 'chicago-author-date', 'vancouver', 'ieee'];

test('authors are cut at ";", "&" and the word "and", never inside a name or braces', () => {
  const cases = [
    ['Smith, John; Doe, Jane; Roe, Richard', ['Smith, John', 'Doe, Jane', 'Roe, Richard']],
    ['Ana Horvat and Ivo Kovač', ['Ana Horvat', 'Ivo Kovač']],
    ['Ana Horvat AND Ivo Kovač & Petra Novak', ['Ana Horvat', 'Ivo Kovač', 'Petra Novak']],
    ['Anderson, Mary', ['Anderson, Mary']],
    ['Brand, Alex', ['Brand, Alex']],
    ['Šandor, Marta', ['Šandor, Marta']],
    ['{Food and Agriculture Organization of the United Nations}', ['{Food and Agriculture Organization of the United Nations}']],
    ['{Food and Agriculture Organization of the United Nations}; Smith, J.', ['{Food and Agriculture Organization of the United Nations}', 'Smith, J.']],
    [' ; ;', []],
    ['', []],
  ];
  for (const [author, parts] of cases) assert.deepEqual(plain(refs.authorParts(author)), parts, author);
  assert.equal(refs.surname('Smith, John'), 'Smith');
  assert.equal(refs.surname('John Smith'), 'Smith');
  assert.equal(refs.surname('{World Health Organization}'), 'World Health Organization');
});

test('author names in citations for every style', () => {
  const cases = [
    // [author, apa7, harvard, chicago, vancouver, ieee]
    ['', 'Anon.', 'Anon.', 'Anon.', 'Anon.', 'Anon.'],
    ['Horvat, Ana', 'Horvat', 'Horvat', 'Horvat', 'Horvat', 'Horvat'],
    ['A, x; B, y', 'A & B', 'A and B', 'A and B', 'A & B', 'A & B'],
    ['Smith, John; Doe, Jane; Roe, Richard', 'Smith et al.', 'Smith et al.', 'Smith et al.', 'Smith et al.', 'Smith et al.'],
    ['{Food and Agriculture Organization of the United Nations}', 'Food and Agriculture Organization of the United Nations',
      'Food and Agriculture Organization of the United Nations', 'Food and Agriculture Organization of the United Nations',
      'Food and Agriculture Organization of the United Nations', 'Food and Agriculture Organization of the United Nations'],
  ];
  for (const [author, ...expected] of cases) {
    STYLES.forEach((style, i) => assert.equal(refs.authorCitation(author, style), expected[i], `${author} ${style}`));
  }
  assert.throws(() => refs.authorCitation('A', 'mla'), /Not a citation style: "mla"/);
});

test('citation labels of the five styles', () => {
  const two = { id: 's1', author: 'A, x; B, y', year: '2021', title: 'T' };
  const cases = [
    [two, 'apa7', 1, '12', '(A & B, 2021, p. 12)'],
    [two, 'harvard', 1, '12', '(A and B 2021, p. 12)'],
    [two, 'chicago-author-date', 1, '12', '(A and B 2021, 12)'],
    [two, 'vancouver', 3, '12', '[3, p. 12]'],
    [two, 'ieee', 3, '12', '[3, p. 12]'],
    [two, 'apa7', 1, '', '(A & B, 2021)'],
    [two, 'ieee', 0, ' ', '[1]'],
    [{ author: 'Horvat, Ana', title: 'T' }, 'apa7', 1, '', '(Horvat, n.d.)'],
    [{ year: '2020', title: 'T' }, 'apa7', 1, '', '(Anon., 2020)'],
    [{ author: 'Smith, J; Doe, J; Roe, R', year: '1999' }, 'harvard', 1, '', '(Smith et al. 1999)'],
    [{ author: 'Smith, J; Doe, J; Roe, R', year: '1999' }, 'chicago-author-date', 1, '4-5', '(Smith et al. 1999, 4-5)'],
  ];
  for (const [source, style, n, locator, label] of cases) {
    assert.equal(refs.citationLabel(source, style, n, locator), label, `${style} ${label}`);
  }
});

test('bibliography entries of the five styles', () => {
  const article = {
    author: 'Horvat, Ana; Kovač, Ivo', year: '2021', title: 'Rivers of Dalmatia', publisher: 'Journal of Geography',
    volume: '12', issue: '3', pages: '45-67', doi: 'https://dx.doi.org/10.1000/xyz', url: 'https://example.org/a',
    accessed: '2024-03-05', type: 'article',
  };
  const book = { author: 'Smith, John', year: '2019', title: 'A Book', publisher: 'Press', edition: '2nd', type: 'book' };
  const bare = { year: '2021' };
  const cases = [
    [article, 'apa7', 'Horvat, Ana; Kovač, Ivo (2021). Rivers of Dalmatia. Journal of Geography, 12(3), 45-67. https://doi.org/10.1000/xyz. Accessed 2024-03-05.'],
    [article, 'harvard', 'Horvat, Ana; Kovač, Ivo (2021) Rivers of Dalmatia. Journal of Geography, 12(3), 45-67. https://doi.org/10.1000/xyz. Accessed 2024-03-05.'],
    [article, 'chicago-author-date', 'Horvat, Ana; Kovač, Ivo. 2021. Rivers of Dalmatia. Journal of Geography, 12(3), 45-67. https://doi.org/10.1000/xyz. Accessed 2024-03-05.'],
    [article, 'vancouver', 'Horvat, Ana; Kovač, Ivo. Rivers of Dalmatia. Journal of Geography; 12(3); 45-67. 2021. https://doi.org/10.1000/xyz. Accessed 2024-03-05.'],
    [article, 'ieee', 'Horvat, Ana; Kovač, Ivo, \u201cRivers of Dalmatia,\u201d Journal of Geography, vol. 12, no. 3, pp. 45-67, 2021. https://doi.org/10.1000/xyz. Accessed 2024-03-05.'],
    [book, 'apa7', 'Smith, John (2019). A Book. Press, 2nd ed.'],
    [book, 'vancouver', 'Smith, John. A Book. Press; 2nd ed. 2019.'],
    [bare, 'vancouver', 'Anonymous. Untitled. 2021.'],
    [bare, 'apa7', 'Anonymous (2021). Untitled.'],
    [bare, 'ieee', 'Anonymous, \u201cUntitled,\u201d 2021.'],
    [{ title: 'Only', issue: '4', url: ' https://x.org ' }, 'apa7', 'Anonymous (n.d.). Only. https://x.org.'],
    [{ author: '{Food and Agriculture Organization of the United Nations}', year: '2020', title: 'State of Food' }, 'harvard',
      'Food and Agriculture Organization of the United Nations (2020) State of Food.'],
    [{ author: '  Spaced   Name ', title: 'A   title', year: '2000' }, 'chicago-author-date', 'Spaced Name. 2000. A title.'],
    // Parts that end a sentence themselves take no second full stop.
    [{ author: 'Roe, R.', title: 'Why rivers?' }, 'chicago-author-date', 'Roe, R. n.d. Why rivers?'],
    [{ author: 'Roe, R.', title: 'T', edition: '2nd ed.' }, 'vancouver', 'Roe, R. T. 2nd ed. ed. n.d.'],
    [{ title: 'T' }, 'ieee', 'Anonymous, \u201cT,\u201d n.d.'],
  ];
  for (const [source, style, entry] of cases) assert.equal(refs.bibliographyText(source, style, 1), entry, `${style}: ${entry}`);
});

test('numbers follow the first citation of existing sources, as in the bibliography', () => {
  const sources = [
    { id: 'a', author: 'Zeta, Z', year: '2001', title: 'Z' },
    { id: 'b', author: 'Alpha, A', year: '2002', title: 'A' },
    { id: 'c', author: 'Mid, M', year: '2003', title: 'M' },
  ];
  // 'gone' was cited first but its source was deleted: it takes no number.
  const cited = ['gone', 'c', 'a', 'c', 'gone', 'a'];
  assert.deepEqual(plain(refs.citationOrder(cited, sources).map((s) => s.id)), ['c', 'a']);
  const numbered = refs.bibliographyEntries(sources, cited, 'ieee', 'en');
  assert.deepEqual(plain(numbered.map((e) => e.id)), ['c', 'a']);
  const authorDate = refs.bibliographyEntries(sources, cited, 'apa7', 'en');
  assert.deepEqual(plain(authorDate.map((e) => e.id)), ['c', 'a']);
  assert.equal(authorDate[0].text, 'Mid, M (2003). M.');
  // With no citation at all every source is listed.
  assert.deepEqual(plain(refs.bibliographyEntries(sources, [], 'vancouver', 'en').map((e) => e.id)), ['a', 'b', 'c']);
  assert.deepEqual(plain(refs.bibliographyEntries(sources, [], 'harvard', 'en').map((e) => e.id)), ['b', 'c', 'a']);
  // Citations of missing sources only: nothing to list.
  assert.deepEqual(plain(refs.bibliographyEntries(sources, ['gone'], 'apa7', 'en')), []);
});

test('the source search folds case, accents and đ and needs every word', () => {
  const sources = [
    { id: '1', author: 'Đurić, Šime', title: 'Čakavski govori', year: '1990' },
    { id: '2', author: '', title: 'Anonymous pamphlet', year: '1850', doi: '10.5/ABC' },
    { id: '3', author: 'Anić, Vladimir', title: 'Rječnik', year: '2000', publisher: 'Novi Liber' },
  ];
  const ids = (query) => plain(refs.searchSources(sources, query, 'hr').map((s) => s.id));
  assert.deepEqual(ids(''), ['3', '2', '1']);
  assert.deepEqual(ids('djuric'), []);
  assert.deepEqual(ids('duric cakav'), ['1']);
  assert.deepEqual(ids('DURIĆ 1990'), ['1']);
  assert.deepEqual(ids('10.5/abc'), ['2']);
  assert.deepEqual(ids('liber ANIC'), ['3']);
  assert.deepEqual(ids('liber 1990'), []);
});

test('CSL-JSON is read and written by the mapping, keeping organisations and year-only dates', () => {
  const item = {
    id: 42, type: 'article-newspaper', title: 'News', 'container-title': 'Daily',
    author: [{ family: 'Horvat', given: 'Ana' }, { literal: 'Food and Agriculture Organization of the United Nations' }, { given: 'Solo' }],
    issued: { 'date-parts': [[2020, 5, 1]] }, accessed: { 'date-parts': [[2023]] },
    page: '1-2', DOI: '10.1/x', URL: 'https://u', volume: 7, issue: '2', edition: '',
  };
  const source = plain(refs.fromCslJson(item));
  assert.deepEqual(source, {
    id: '42', type: 'article', author: 'Horvat, Ana; {Food and Agriculture Organization of the United Nations}; Solo',
    year: '2020', title: 'News', publisher: 'Daily', url: 'https://u', doi: '10.1/x', volume: '7', issue: '2', pages: '1-2',
    edition: '', accessed: '2023',
  });
  const written = plain(refs.toCslJson(source));
  assert.deepEqual(written, {
    id: '42', type: 'article-journal',
    author: [{ family: 'Horvat', given: 'Ana' }, { literal: 'Food and Agriculture Organization of the United Nations' }, { family: 'Solo' }],
    issued: { 'date-parts': [[2020]] }, title: 'News', 'container-title': 'Daily', volume: '7', issue: '2', page: '1-2',
    DOI: '10.1/x', URL: 'https://u', accessed: { 'date-parts': [[2023]] },
  });
  // Written and read again, every source comes back as it was.
  const round = [
    source,
    { id: 's2', type: 'book', author: 'Ivo Kovač and Petra Novak', year: 'forthcoming', title: 'Book', publisher: 'Press', url: '', doi: '', volume: '', issue: '', pages: '', edition: '3', accessed: '2024-02' },
    { id: 's3', type: 'web', author: 'UNESCO', year: '2022', title: 'Page', publisher: '', url: 'https://w', doi: '', volume: '', issue: '', pages: '', edition: '', accessed: '2024-02-09' },
  ];
  const back = plain(refs.sourcesFromCslJson(JSON.parse(JSON.stringify(refs.sourcesToCslJson(round)))));
  assert.deepEqual(back[0], round[0]);
  assert.equal(back[1].author, 'Kovač, Ivo; Novak, Petra');
  assert.deepEqual({ ...back[1], author: '' }, { ...round[1], author: '' });
  assert.deepEqual(back[2], round[2]);
  // Types read and fallbacks.
  const typeCases = [['post-weblog', 'web'], ['paper-conference', 'conference'], ['song', 'other'], [undefined, 'other']];
  for (const [type, expected] of typeCases) assert.equal(refs.fromCslJson({ type, title: 't' }).type, expected);
  assert.equal(refs.fromCslJson({ type: 'book' }), null);
  assert.equal(refs.fromCslJson([]), null);
  assert.equal(refs.fromCslJson({ title: 't', pages: '9', doi: 'd', url: 'u', publisher: 'P', accessed: { 'date-parts': [[2021, 3, 7]] } }).accessed, '2021-03-07');
  assert.equal(plain(refs.toCslJson({ title: 't', accessed: 'yesterday' })).accessed, undefined);
});

test('importing adds only sources not yet present, by DOI or by their metadata', () => {
  let n = 0;
  const makeId = () => `new-${++n}`;
  const existing = [
    { id: 'a', title: 'Known', author: 'X', year: '2000', type: 'book' },
    { id: 'b', title: 'With DOI', doi: 'https://doi.org/10.1/AbC' },
  ];
  const incoming = [
    { id: 'a', title: 'known ', author: 'x', year: '2000', type: 'book' },
    { title: 'Other title', doi: 'doi:10.1/abc' },
    { id: 'a', title: 'Fresh', author: 'Y' },
    { id: 'z', title: 'Fresh', author: 'Y' },
    { title: 'Another', doi: '10.2/q' },
    { title: 'Again', doi: 'http://dx.doi.org/10.2/Q' },
  ];
  const added = plain(refs.newSources(existing, incoming, makeId));
  assert.deepEqual(added.map((s) => [s.id, s.title]), [['new-1', 'Fresh'], ['new-2', 'Another']]);
  assert.deepEqual(plain(refs.newSources([...existing, ...added], incoming, makeId)), []);
});

test('export names, DOI forms and note numbers', () => {
  assert.equal(refs.exportFileName('Essay: a/b??c'), 'Essay- a-b-c-references.json');
  assert.equal(refs.exportFileName('  '), 'references-references.json');
  for (const doi of ['10.1/x', 'https://doi.org/10.1/x', 'http://dx.doi.org/10.1/x', 'HTTPS://DX.DOI.ORG/10.1/x']) {
    assert.equal(refs.doiLink(doi), 'https://doi.org/10.1/x', doi);
  }
  const numbers = [[1, 'decimal', '1'], [4, 'upper-roman', 'IV'], [1994, 'lower-roman', 'mcmxciv'], [28, 'upper-alpha', 'AB'],
    [0, 'lower-alpha', 'a'], [3.9, 'decimal', '3'], [4000, 'upper-roman', 'MMMM']];
  for (const [value, format, expected] of numbers) assert.equal(refs.formatNumber(value, format), expected, `${value} ${format}`);
  assert.throws(() => refs.formatNumber(1, 'greek'), /Not a number format/);
  assert.match(refs.newSourceId(), /^source-[0-9a-z]+-[0-9a-z]{6}$/);
  assert.deepEqual(plain(refs.normalizeSource({ type: 'poem', title: ' T ', volume: 3, extra: 'x' })), {
    id: '', type: 'other', author: '', year: '', title: 'T', publisher: '', url: '', doi: '', volume: '3', issue: '', pages: '', edition: '', accessed: '',
  });
});
