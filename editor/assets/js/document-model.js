// Document model: the one JSON record that holds a whole document. Builds a
// new document with every member in order, fills and repairs a stored one on
// load, gives the form that is written to document.json, normalizes notes, and
// answers which font families the editor offers.
//
// Font catalog asset (editor/assets/fonts/catalog.json): a JSON list of
// {"family": text, "category": one of "sans-serif", "serif", "display",
// "handwriting", "monospace"}; the categories are interleaved, each keeping its
// own order, and the first entry is "Inter".
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentModel', {
    version: '1.0.0',
    needs: [
      'OrlixDocumentUnits', 'OrlixDocumentOutlineNumbering', 'OrlixDocumentNoteSanitizer',
      'OrlixDocumentStyleDefaults', 'OrlixDocumentPageSetup', 'OrlixDocumentReferenceSettings',
      'OrlixDocumentContentSanitizer', 'OrlixDocumentStructureRepair',
    ],
    optional: [],
    create(modules) {
      const units = modules.OrlixDocumentUnits;
      const outline = modules.OrlixDocumentOutlineNumbering;
      const notesSanitizer = modules.OrlixDocumentNoteSanitizer;
      const styles = modules.OrlixDocumentStyleDefaults;
      const pageSpec = modules.OrlixDocumentPageSetup;
      const references = modules.OrlixDocumentReferenceSettings;
      const sanitizer = modules.OrlixDocumentContentSanitizer;
      const repair = modules.OrlixDocumentStructureRepair;

      const DOCUMENT_SCHEMA = 'orlix.write.document';
      const PROJECT_TYPE = 'document';
      const CONTENT_VERSION = 1;
      const NEW_STRUCTURE_VERSION = 2;
      const EMPTY_HTML = '<p><br></p>';
      const UNTITLED = 'Untitled document';
      const IN_MEMORY_MEMBERS = Object.freeze(['pasteEvidenceDraft', 'authorshipDraftId']);
      const DEFAULT_BORDER = Object.freeze({ enabled: false, color: '#2563eb', width: 1, style: 'solid' });
      const FONT_CATEGORIES = Object.freeze(['sans-serif', 'serif', 'display', 'handwriting', 'monospace']);
      const FALLBACK_FONT_FAMILY = 'Inter';
      const FONT_CATALOG_URL = 'assets/fonts/catalog.json';
      const HEADER_FOOTER_HTML = ['html', 'firstHtml', 'evenHtml'];

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function copy(value) {
        return JSON.parse(JSON.stringify(value));
      }

      function record(value) {
        return isRecord(value) ? value : {};
      }

      function interfaceLanguage() {
        const navigatorLanguage = root.navigator && typeof root.navigator.language === 'string'
          ? root.navigator.language
          : '';
        return navigatorLanguage || 'en';
      }

      // options: {title, size, orientation, margins (preset name), language}
      function newDocument(options = {}) {
        const chosen = record(options);
        const now = new Date().toISOString();
        const title = typeof chosen.title === 'string' && chosen.title.trim() !== '' ? chosen.title : UNTITLED;
        const model = {
          schema: DOCUMENT_SCHEMA,
          projectType: PROJECT_TYPE,
          version: CONTENT_VERSION,
          structureVersion: NEW_STRUCTURE_VERSION,
          proofingLanguage: repair.normalizeLanguage(
            typeof chosen.language === 'string' && chosen.language ? chosen.language : interfaceLanguage(),
          ),
          title,
          metadata: { author: '', subject: '', description: '', keywords: '', category: '' },
          page: {
            size: typeof chosen.size === 'string' && chosen.size ? chosen.size : 'A4',
            orientation: chosen.orientation === 'landscape' ? 'landscape' : 'portrait',
            margins: units.marginPreset(chosen.margins),
            columns: 1,
            columnGapMm: 8,
            color: '#ffffff',
            border: { ...DEFAULT_BORDER },
          },
          header: { text: '', differentFirstPage: false },
          footer: { text: '', differentFirstPage: false },
          pageNumber: { enabled: false, position: 'bottom-center', restartAt: null },
          sections: [],
          notes: { footnotes: [], endnotes: [] },
          references: references.defaults(),
          styles: styles.cloneDefaultStyles(),
          comments: [],
          sources: [],
          review: { trackChanges: false },
          protection: { enabled: false, allowComments: true, passwordHash: '' },
          settings: { hiddenFonts: [] },
          editor: { snapEnabled: true, snapToObjects: true, snapToPage: true },
          outlineNumbering: outline.defaultOutlineNumbering(),
          html: EMPTY_HTML,
          createdAt: now,
          updatedAt: now,
        };
        pageSpec.ensureSectionsModel(model);
        pageSpec.syncLegacySectionFields(model);
        return model;
      }

      function normalizeNotes(notes) {
        const source = record(notes);
        return {
          ...source,
          footnotes: notesSanitizer.normalizeNoteList(source.footnotes, 'footnote'),
          endnotes: notesSanitizer.normalizeNoteList(source.endnotes, 'endnote'),
        };
      }

      // Header and footer markup shown on every page is held to the content
      // vocabulary before anything renders it.
      function sanitizeHeaderFooter(part) {
        if (!isRecord(part)) return;
        for (const key of HEADER_FOOTER_HTML) {
          if (typeof part[key] === 'string') part[key] = sanitizer.sanitizeHtml(part[key]);
        }
      }

      // A stored document made ready for the editor: defaults filled, markup
      // repaired and sanitized, styles completed, sections rebuilt and mirrored.
      // Throws an Error whose message is for the user when the content is not
      // a document. `own: true` marks markup this session wrote itself (an
      // undo step): it is taken as it is, so restoring it gives back exactly
      // the blocks that were there.
      function loadModel(content, { own = false } = {}) {
        if (!isRecord(content)) throw new Error('Invalid Orlix Write project.');
        if (content.projectType !== PROJECT_TYPE) throw new Error('Invalid document project.');
        const model = copy(content);

        if (typeof model.title !== 'string' || model.title.trim() === '') model.title = UNTITLED;
        const page = record(model.page);
        model.page = {
          size: 'A4',
          orientation: 'portrait',
          margins: { ...units.MARGINS.normal },
          columns: 1,
          color: '#ffffff',
          ...page,
          border: { ...DEFAULT_BORDER, ...record(page.border) },
        };
        model.header = { text: '', differentFirstPage: false, ...record(model.header) };
        model.footer = { text: '', differentFirstPage: false, ...record(model.footer) };
        model.pageNumber = { enabled: false, position: 'bottom-center', ...record(model.pageNumber) };
        model.notes = normalizeNotes(model.notes);
        model.references = references.normalize(model.references);
        model.styles = { ...styles.cloneDefaultStyles(), ...record(model.styles) };
        if (!Array.isArray(model.comments)) model.comments = [];
        if (!Array.isArray(model.sources)) model.sources = [];
        model.review = { trackChanges: false, ...record(model.review) };
        model.protection = { enabled: false, allowComments: true, ...record(model.protection) };
        model.editor = { snapEnabled: true, snapToObjects: true, snapToPage: true, ...record(model.editor) };
        model.outlineNumbering = outline.normalizeOutlineNumbering(model.outlineNumbering);
        if (typeof model.html !== 'string' || model.html === '') model.html = EMPTY_HTML;

        if (own) {
          model.structureVersion = repair.CURRENT_STRUCTURE_VERSION;
          model.proofingLanguage = repair.normalizeLanguage(model.proofingLanguage);
        } else repair.repairModel(model);
        if (model.html === '') model.html = EMPTY_HTML;
        model.styles = styles.normalizeAllStyles(model.styles, model.outlineNumbering);

        sanitizeHeaderFooter(model.header);
        sanitizeHeaderFooter(model.footer);
        if (Array.isArray(model.sections)) {
          for (const section of model.sections) {
            if (isRecord(section)) {
              sanitizeHeaderFooter(section.header);
              sanitizeHeaderFooter(section.footer);
            }
          }
        }
        pageSpec.ensureSectionsModel(model);
        pageSpec.syncLegacySectionFields(model);
        return model;
      }

      // The content written to document.json: without the in-memory members
      // and with the identity members forced.
      function persistableContent(model) {
        if (!isRecord(model)) throw new TypeError(`persistableContent needs a document model, got ${String(model)}`);
        const content = copy(model);
        for (const member of IN_MEMORY_MEMBERS) delete content[member];
        content.schema = DOCUMENT_SCHEMA;
        content.projectType = PROJECT_TYPE;
        content.version = CONTENT_VERSION;
        if (typeof content.html !== 'string' || content.html === '') content.html = EMPTY_HTML;
        return content;
      }

      // ---- Fonts.

      let catalog = [];

      function checkCatalog(list) {
        if (!Array.isArray(list)) throw new TypeError(`The font catalog must be a list, got ${String(list)}`);
        return list.map((entry) => {
          const valid = isRecord(entry) && typeof entry.family === 'string' && entry.family.trim() !== ''
            && FONT_CATEGORIES.includes(entry.category);
          if (!valid) throw new TypeError(`Invalid font catalog entry: ${JSON.stringify(entry)}`);
          return { family: entry.family, category: entry.category };
        });
      }

      function setFontCatalog(list) {
        catalog = checkCatalog(list);
        return fontCatalog();
      }

      function fontCatalog() {
        return catalog.map((entry) => ({ ...entry }));
      }

      // Reads the catalog asset; `fetch` and `url` may be given (tests, other pages).
      async function loadFontCatalog(options = {}) {
        const fetchImpl = options.fetch || root.fetch;
        if (typeof fetchImpl !== 'function') throw new Error('The font catalog cannot be loaded here.');
        const response = await fetchImpl(options.url || FONT_CATALOG_URL);
        if (!response || !response.ok) {
          throw new Error(`The font catalog could not be loaded (${response ? response.status : 'no response'}).`);
        }
        return setFontCatalog(await response.json());
      }

      const caseKey = (name) => String(name).trim().toLowerCase();
      const looseKey = (name) => String(name).toLowerCase().replace(/[^\p{L}\p{N}]/gu, '');

      // The catalog entry for a family name: first ignoring case, then ignoring
      // everything but letters and digits.
      function matchCatalogFamily(name, list = catalog) {
        if (typeof name !== 'string' || name.trim() === '') return null;
        const exact = list.find((entry) => caseKey(entry.family) === caseKey(name));
        if (exact) return { ...exact };
        const loose = looseKey(name);
        const near = loose ? list.find((entry) => looseKey(entry.family) === loose) : null;
        return near ? { ...near } : null;
      }

      // The first family of a CSS font-family list, unquoted.
      function firstFamily(value) {
        const first = String(value || '').split(',')[0].trim();
        return first.replace(/^(['"])(.*)\1$/, '$2').trim();
      }

      // Families the document uses: the fallback, inline font-family values,
      // font faces, and the fonts of the styles named by blocks and runs.
      function documentFontFamilies(model) {
        const found = [FALLBACK_FONT_FAMILY];
        const seen = new Set([caseKey(FALLBACK_FONT_FAMILY)]);
        const add = (family) => {
          if (family && !seen.has(caseKey(family))) {
            seen.add(caseKey(family));
            found.push(family);
          }
        };
        const source = record(model);
        const styleMap = record(source.styles);
        const styleFont = (name) => {
          const definition = isRecord(styleMap[name]) ? styleMap[name] : record(styleMap.normal);
          return typeof definition.fontFamily === 'string' ? firstFamily(definition.fontFamily) : '';
        };
        if (typeof source.html === 'string' && source.html !== '') {
          const fragment = sanitizer.parseHtml(source.html);
          for (const element of fragment.querySelectorAll('*')) {
            const inline = units.getInlineStyle(element, 'font-family');
            if (inline) add(firstFamily(inline));
            if (element.localName.toLowerCase() === 'font' && element.getAttribute('face')) add(firstFamily(element.getAttribute('face')));
            if (element.hasAttribute('data-doc-style')) add(styleFont(element.getAttribute('data-doc-style')));
            if (element.hasAttribute('data-doc-character-style')) add(styleFont(element.getAttribute('data-doc-character-style')));
          }
        }
        return found;
      }

      // Every family the editor knows, flagged: `bundled` (listed in the
      // catalog), `system` (reported by the operating system), `document`
      // (used by the document) and `missing` (not on the system, so it
      // renders in a fallback font: no font files ship with the editor, so
      // this holds for catalog entries too). Without a system list
      // (`systemFamilies` null) nothing in the catalog counts as missing.
      function fontFamilies({ model = null, systemFamilies = null } = {}) {
        const known = Array.isArray(systemFamilies);
        const system = new Set((known ? systemFamilies : []).map(caseKey));
        const used = model ? documentFontFamilies(model) : [FALLBACK_FONT_FAMILY];
        const usedKeys = new Set(used.map((family) => caseKey((matchCatalogFamily(family) || { family }).family)));
        const entries = catalog.map((entry) => ({
          family: entry.family,
          category: entry.category,
          bundled: true,
          system: system.has(caseKey(entry.family)),
          document: usedKeys.has(caseKey(entry.family)),
          missing: known && !system.has(caseKey(entry.family)),
        }));
        const listed = new Set(entries.map((entry) => caseKey(entry.family)));
        for (const family of used) {
          if (matchCatalogFamily(family) || listed.has(caseKey(family))) continue;
          listed.add(caseKey(family));
          const onSystem = system.has(caseKey(family));
          entries.push({ family, category: null, bundled: false, system: onSystem, document: true, missing: !onSystem });
        }
        for (const family of known ? systemFamilies : []) {
          if (typeof family !== 'string' || family.trim() === '' || listed.has(caseKey(family))) continue;
          listed.add(caseKey(family));
          entries.push({ family, category: null, bundled: false, system: true, document: false, missing: false });
        }
        return entries;
      }

      // The families a font menu shows: the catalog filtered by the user's
      // active fonts (all when none are chosen), always keeping the families
      // the document uses.
      function menuFontFamilies({ model = null, activeFamilies = null, systemFamilies = null } = {}) {
        const active = Array.isArray(activeFamilies) ? new Set(activeFamilies.map(caseKey)) : null;
        const all = fontFamilies({ model, systemFamilies });
        return all
          .filter((entry) => entry.document || (entry.bundled && (!active || active.has(caseKey(entry.family)))))
          .map((entry) => entry.family);
      }

      return {
        DOCUMENT_SCHEMA,
        PROJECT_TYPE,
        CONTENT_VERSION,
        EMPTY_HTML,
        IN_MEMORY_MEMBERS,
        FONT_CATEGORIES,
        FALLBACK_FONT_FAMILY,
        newDocument,
        loadModel,
        persistableContent,
        normalizeNotes,
        setFontCatalog,
        loadFontCatalog,
        fontCatalog,
        matchCatalogFamily,
        documentFontFamilies,
        fontFamilies,
        menuFontFamilies,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
