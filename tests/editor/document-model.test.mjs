// Document model record: new documents, load defaults and repairs, the saved
// form, notes, and the font catalog API.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadDocumentModules } from './document-modules.mjs';
import { plain, repoRoot } from './load.mjs';

const scope = loadDocumentModules({ navigator: { language: 'sl-SI' } });
const model = scope.OrlixDocumentModel;
const catalogJson = JSON.parse(readFileSync(path.join(repoRoot, 'editor/assets/fonts/catalog.json'), 'utf8'));

const load = (content) => plain(model.loadModel({ projectType: 'document', ...content }));

test('a new document writes every member in order', () => {
  const fresh = plain(model.newDocument({ title: 'Essay', size: 'Letter', orientation: 'landscape', margins: 'wide', language: 'hr-HR' }));
  assert.deepEqual(Object.keys(fresh), [
    'schema', 'projectType', 'version', 'structureVersion', 'proofingLanguage', 'title', 'metadata', 'page',
    'header', 'footer', 'pageNumber', 'sections', 'notes', 'references', 'styles', 'comments', 'sources',
    'review', 'protection', 'settings', 'editor', 'outlineNumbering', 'html', 'createdAt', 'updatedAt',
  ]);
  assert.deepEqual([fresh.schema, fresh.projectType, fresh.version, fresh.structureVersion], ['orlix.write.document', 'document', 1, 2]);
  assert.equal(fresh.proofingLanguage, 'hr');
  assert.deepEqual([fresh.page.size, fresh.page.widthMm, fresh.page.heightMm], ['Letter', 279.4, 215.9]);
  assert.deepEqual(fresh.page.margins, { top: 25.4, right: 50.8, bottom: 25.4, left: 50.8 });
  assert.deepEqual(fresh.page.border, { enabled: false, color: '#2563eb', width: 1, style: 'solid' });
  assert.equal(fresh.sections.length, 1);
  assert.equal(fresh.sections[0].id, 'section-1');
  assert.deepEqual(fresh.page, fresh.sections[0].page);
  assert.deepEqual(fresh.pageNumber, fresh.sections[0].pageNumber);
  assert.equal(fresh.pageNumber.restartAt, null);
  assert.equal(fresh.html, '<p><br></p>');
  assert.equal(Object.keys(fresh.styles).length, 11);
  assert.equal(fresh.outlineNumbering.levels[1].restartAfter, 1);
  assert.deepEqual(fresh.protection, { enabled: false, allowComments: true, passwordHash: '' });
  assert.match(fresh.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

  const plainNew = plain(model.newDocument());
  assert.equal(plainNew.title, 'Untitled document');
  assert.equal(plainNew.proofingLanguage, 'sl', 'the interface language decides');
  assert.equal(plainNew.page.size, 'A4');
  assert.equal(plainNew.page.margins.left, 25.4);
});

test('saving at once stores structure version 2; reopening repairs to version 3', () => {
  const saved = plain(model.persistableContent({ ...model.newDocument(), html: '<p><br>Text<br></p><p>x</p>' }));
  assert.equal(saved.structureVersion, 2);
  const reopened = plain(model.loadModel(saved));
  assert.equal(reopened.structureVersion, 3);
  assert.equal(reopened.html, '<p>Text</p><p>x</p>');
  const again = plain(model.loadModel({ ...reopened, html: '<p><br>Text</p>' }));
  assert.equal(again.html, '<p><br>Text</p>', 'current content keeps its breaks');
});

test('load defaults fill what is missing and keep what is there', () => {
  const empty = load({});
  assert.equal(empty.title, 'Untitled document');
  assert.equal(empty.html, '<p><br></p>');
  assert.equal(Object.keys(empty.styles).length, 11);
  assert.equal(empty.styles.normal.color, '#111111');
  assert.equal(empty.outlineNumbering.enabled, false);
  assert.deepEqual(empty.outlineNumbering.levels.map((level) => level.restartAfter), [0, 0, 0, 0, 0, 0, 0, 0, 0]);
  assert.deepEqual(empty.notes, { footnotes: [], endnotes: [] });
  assert.deepEqual([empty.comments, empty.sources], [[], []]);
  assert.deepEqual(empty.review, { trackChanges: false });
  assert.deepEqual(empty.protection, { enabled: false, allowComments: true });
  assert.deepEqual(empty.editor, { snapEnabled: true, snapToObjects: true, snapToPage: true });
  assert.equal(empty.references.citationStyle, 'apa7');
  assert.equal(empty.sections[0].id, 'section-1');
  assert.equal(empty.page.size, 'A4');
  assert.equal(empty.proofingLanguage, 'en');

  const stored = load({
    title: '  ',
    html: '',
    styles: { normal: { fontSize: 11 }, mine: { basedOn: 'normal', fontSize: 13 } },
    page: { size: 'A5', border: { enabled: true } },
    pageNumber: { enabled: true },
    notes: { footnotes: 'broken', endnotes: [{ id: 'endnote-1', html: '<b>e</b><script>x()</script>' }] },
    comments: { not: 'a list' },
    review: { trackChanges: true },
    protection: { enabled: true },
    editor: { snapToPage: false },
    settings: { hiddenFonts: ['Lobster'] },
    proofingLanguage: 'de_AT',
    custom: { kept: true },
  });
  assert.equal(stored.title, 'Untitled document');
  assert.equal(stored.html, '<p><br></p>');
  assert.deepEqual([stored.styles.normal.fontSize, stored.styles.normal.color], [11, '#111111']);
  assert.equal(Object.keys(stored.styles).length, 12);
  assert.deepEqual(stored.styles.mine._explicit, ['fontSize']);
  assert.deepEqual([stored.page.size, stored.page.border.enabled, stored.page.border.color], ['A5', true, '#2563eb']);
  assert.equal(stored.pageNumber.enabled, true);
  assert.deepEqual(stored.notes.footnotes, []);
  assert.deepEqual(stored.notes.endnotes, [{ id: 'endnote-1', text: 'e', html: '<b>e</b>' }]);
  assert.deepEqual(stored.comments, []);
  assert.deepEqual(stored.review, { trackChanges: true });
  assert.deepEqual(stored.protection, { enabled: true, allowComments: true });
  assert.deepEqual(stored.editor, { snapEnabled: true, snapToObjects: true, snapToPage: false });
  assert.deepEqual(stored.settings, { hiddenFonts: ['Lobster'] });
  assert.equal(stored.proofingLanguage, 'de');
  assert.deepEqual(stored.custom, { kept: true });
});

test('the first section is mirrored and stored markup is made safe on load', () => {
  const loaded = load({
    html: '<p onclick="x()">Hi<img src="https://tracker.example/p.png"></p>',
    page: { size: 'A4' },
    sections: [
      { id: 'intro', page: { size: 'Legal' }, header: { html: '<b>Head</b><script>steal()</script>' } },
      { id: 'rest', startType: 'continuous' },
    ],
  });
  assert.equal(loaded.html, '<p>Hi<img></p>');
  assert.equal(loaded.page.size, 'Legal');
  assert.deepEqual(loaded.page, loaded.sections[0].page);
  assert.equal(loaded.header.html, '<b>Head</b>');
  assert.equal(loaded.header.text, 'Head');
  assert.equal(loaded.sections[1].page.size, 'A4', 'a section without its own page takes the stored top-level one');
});

test('only documents load', () => {
  assert.throws(() => model.loadModel(null), { message: 'Invalid Orlix Write project.' });
  assert.throws(() => model.loadModel([]), { message: 'Invalid Orlix Write project.' });
  assert.throws(() => model.loadModel({ projectType: 'workbook' }), { message: 'Invalid document project.' });
  assert.throws(() => model.loadModel({ html: '<p>x</p>' }), { message: 'Invalid document project.' });
});

test('the saved form leaves out in-memory members and forces the identity', () => {
  const live = { ...model.newDocument(), pasteEvidenceDraft: [{ kind: 'paste' }], authorshipDraftId: 'draft-1', schema: 'x', projectType: 'y', version: 7, html: '' };
  const saved = plain(model.persistableContent(live));
  assert.equal('pasteEvidenceDraft' in saved, false);
  assert.equal('authorshipDraftId' in saved, false);
  assert.deepEqual([saved.schema, saved.projectType, saved.version, saved.html], ['orlix.write.document', 'document', 1, '<p><br></p>']);
  assert.equal(live.authorshipDraftId, 'draft-1', 'the live model keeps its members');
  assert.throws(() => model.persistableContent('nope'), /got nope/);
});

test('the font catalog: 102 families in five interleaved categories', () => {
  const counts = {};
  for (const entry of catalogJson) counts[entry.category] = (counts[entry.category] || 0) + 1;
  assert.equal(catalogJson.length, 102);
  assert.deepEqual(counts, { 'sans-serif': 44, serif: 20, display: 14, handwriting: 14, monospace: 10 });
  assert.equal(catalogJson[0].family, 'Inter');
  assert.equal(new Set(catalogJson.map((entry) => entry.family.toLowerCase())).size, 102);
  const sans = catalogJson.filter((entry) => entry.category === 'sans-serif').map((entry) => entry.family);
  assert.deepEqual(sans.slice(0, 4), ['Inter', 'Roboto', 'Open Sans', 'Lato']);
  assert.equal(sans.at(-1), 'Roboto Flex');
  assert.notEqual(catalogJson[1].category, 'sans-serif', 'categories are interleaved');

  const catalog = model.setFontCatalog(catalogJson);
  assert.equal(catalog.length, 102);
  assert.equal(model.matchCatalogFamily('open sans').family, 'Open Sans');
  assert.equal(model.matchCatalogFamily('OpenSans').family, 'Open Sans');
  assert.equal(model.matchCatalogFamily('Source-Sans 3').family, 'Source Sans 3');
  assert.equal(model.matchCatalogFamily('Comic Neue'), null);
  assert.throws(() => model.setFontCatalog([{ family: 'X', category: 'fancy' }]), /Invalid font catalog entry/);
  assert.equal(model.fontCatalog().length, 102, 'a rejected catalog leaves the loaded one');
});

test('font families of a document, flagged, and the font menu', () => {
  model.setFontCatalog(catalogJson);
  const doc = {
    styles: { normal: { fontFamily: 'Inter' }, heading1: { fontFamily: '"Lora", serif' }, code: { fontFamily: 'Fira Code' } },
    html: '<h1 data-doc-style="heading1">T</h1><p style="font-family: &quot;Comic Neue&quot;, cursive">a<span data-doc-character-style="code">b</span></p><p><font face="Arial, sans-serif">c</font><span data-doc-style="unknown">d</span></p>',
  };
  assert.deepEqual(plain(model.documentFontFamilies(doc)), ['Inter', 'Lora', 'Comic Neue', 'Fira Code', 'Arial']);
  const entries = plain(model.fontFamilies({ model: doc, systemFamilies: ['Arial', 'DejaVu Sans', 'lora'] }));
  const byName = Object.fromEntries(entries.map((entry) => [entry.family, entry]));
  assert.deepEqual(byName.Lora, { family: 'Lora', category: 'serif', bundled: true, system: true, document: true, missing: false });
  assert.deepEqual(byName['Comic Neue'], { family: 'Comic Neue', category: null, bundled: false, system: false, document: true, missing: true });
  assert.deepEqual(byName.Arial, { family: 'Arial', category: null, bundled: false, system: true, document: true, missing: false });
  assert.equal(byName['DejaVu Sans'].system, true);
  assert.equal(byName.Roboto.document, false);
  const menu = plain(model.menuFontFamilies({ model: doc, activeFamilies: ['Roboto', 'Pacifico'], systemFamilies: ['Arial'] }));
  assert.deepEqual(menu, ['Inter', 'Fira Code', 'Roboto', 'Pacifico', 'Lora', 'Comic Neue', 'Arial'], 'catalog order, then the document\'s other families');
  assert.equal(plain(model.menuFontFamilies({})).length, 102);
});

test('catalog families the system lacks are missing once the system list is known', () => {
  model.setFontCatalog(catalogJson);
  const doc = { styles: { normal: { fontFamily: 'Inter' } }, html: '<p style="font-family: Poppins">a</p>' };
  const flags = (systemFamilies) => Object.fromEntries(plain(model.fontFamilies({ model: doc, systemFamilies }))
    .filter((entry) => ['Inter', 'Roboto', 'Poppins', 'DejaVu Sans'].includes(entry.family))
    .map((entry) => [entry.family, [entry.system, entry.missing]]));
  assert.deepEqual(flags(['inter', 'DejaVu Sans']), {
    Inter: [true, false], Roboto: [false, true], Poppins: [false, true], 'DejaVu Sans': [true, false],
  }, 'compared ignoring case; a used catalog family is still missing when not installed');
  assert.deepEqual(flags([]), { Inter: [false, true], Roboto: [false, true], Poppins: [false, true] }, 'an empty system list: everything missing');
  assert.deepEqual(flags(null), { Inter: [false, false], Roboto: [false, false], Poppins: [false, false] }, 'an unknown system list: nothing missing');
  assert.deepEqual(flags(undefined), flags(null));
});

test('the catalog asset is fetched and checked', async () => {
  const urls = [];
  const ok = await model.loadFontCatalog({ fetch: async (url) => { urls.push(url); return { ok: true, status: 200, json: async () => catalogJson }; } });
  assert.equal(ok.length, 102);
  assert.deepEqual(urls, ['assets/fonts/catalog.json']);
  await assert.rejects(model.loadFontCatalog({ fetch: async () => ({ ok: false, status: 404 }) }), /could not be loaded \(404\)/);
  await assert.rejects(model.loadFontCatalog({ fetch: async () => ({ ok: true, json: async () => ({}) }) }), /must be a list/);
});
