// Reference helpers, pure functions: the source record and its CSL-JSON form,
// author names, the citation label and bibliography entry of the five
// citation styles, citation order, the bibliography's content, the source
// search, the keys that find duplicate sources, and note number formats.
//
// Author text is kept as typed. Several authors are separated by ";", "&" or
// the word "and"; a name in braces ("{Food and Agriculture Organization}")
// is one author whatever it contains — organisations read from CSL-JSON
// `literal` names are written that way — and the braces are not shown.
(function (root) {
  'use strict';

  const SOURCE_TYPES = Object.freeze(['book', 'article', 'chapter', 'conference', 'thesis', 'report', 'web', 'other']);
  const SOURCE_FIELDS = Object.freeze(['id', 'type', 'author', 'year', 'title', 'publisher', 'url', 'doi',
    'volume', 'issue', 'pages', 'edition', 'accessed']);
  const NUMBERED_STYLES = Object.freeze(['vancouver', 'ieee']);
  const CSL_TYPE_WRITTEN = Object.freeze({
    book: 'book', article: 'article-journal', chapter: 'chapter', conference: 'paper-conference',
    thesis: 'thesis', report: 'report', web: 'webpage', other: 'document',
  });
  const CSL_TYPE_READ = Object.freeze({
    book: 'book', 'article-journal': 'article', 'article-magazine': 'article', 'article-newspaper': 'article',
    chapter: 'chapter', 'paper-conference': 'conference', thesis: 'thesis', report: 'report',
    webpage: 'web', 'post-weblog': 'web',
  });
  const CONTAINER_TYPES = Object.freeze(['article', 'chapter', 'conference']);
  const DOI_RESOLVER = /^https?:\/\/(?:dx\.)?doi\.org\//i;
  const EXPORT_NAME_UNSAFE = /[\\/:*?"<>|]+/g;
  // "and" as a word of its own in any script: letters on either side keep it
  // inside a name ("Anderson", "Šandor").
  const SEPARATOR = /\s*(?:;|&|(?<![\p{L}\p{N}])and(?![\p{L}\p{N}]))\s*/iu;

  root.OrlixModules.define('OrlixDocumentReferences', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentReferenceSettings', 'OrlixDocumentIds', 'OrlixDocumentOutlineNumbering'],
    optional: [],
    create({
      OrlixModules: modules, OrlixDocumentReferenceSettings: settings, OrlixDocumentIds: ids,
      OrlixDocumentOutlineNumbering: outline,
    }) {
      const { describe } = modules;
      const CITATION_STYLES = settings.CITATION_STYLES;
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const text = (value) => (typeof value === 'string' ? value.trim()
        : (typeof value === 'number' && Number.isFinite(value) ? String(value) : ''));
      const squeeze = (value) => value.replace(/\s+/g, ' ').trim();

      function checkStyle(style) {
        if (!CITATION_STYLES.includes(style)) throw new RangeError(`Not a citation style: ${describe(style)}`);
        return style;
      }

      // ---- number formats ----

      // Values below 1 are written as 1 and fractions are cut, as heading numbers are.
      function formatNumber(value, format = 'decimal') {
        if (!settings.NUMBER_FORMATS.includes(format)) throw new RangeError(`Not a number format: ${describe(format)}`);
        return outline.formatOutlineValue(value, format);
      }

      // ---- source records ----

      function normalizeSource(source) {
        const raw = isRecord(source) ? source : {};
        const out = {};
        for (const field of SOURCE_FIELDS) out[field] = text(raw[field]);
        if (!SOURCE_TYPES.includes(out.type)) out.type = 'other';
        return out;
      }

      const newSourceId = () => ids.newObjectId('source');

      // ---- author names ----

      // The author text cut into authors; braced names stay whole (with
      // their braces, which the display drops).
      function authorParts(author) {
        const value = text(author);
        const parts = [];
        let current = '';
        let depth = 0;
        let plain = '';
        const flushPlain = () => {
          const pieces = plain.split(SEPARATOR);
          current += pieces[0];
          for (const piece of pieces.slice(1)) {
            parts.push(current);
            current = piece;
          }
          plain = '';
        };
        for (const character of value) {
          if (character === '{') {
            if (depth === 0) flushPlain();
            depth += 1;
            current += character;
          } else if (character === '}' && depth > 0) {
            depth -= 1;
            current += character;
          } else if (depth > 0) {
            current += character;
          } else {
            plain += character;
          }
        }
        flushPlain();
        parts.push(current);
        return parts.map((part) => part.trim()).filter(Boolean);
      }

      const unbraced = (value) => value.replace(/[{}]/g, '');
      const isBraced = (part) => /^\{[^{}]*\}$/.test(part);

      // The words of a name, a braced group counting as one word.
      function nameWords(part) {
        return part.match(/\{[^{}]*\}|[^\s{}]+/g) || [];
      }

      // The surname of one author: before the first comma (outside braces),
      // else the last word; an organisation's whole name.
      function surname(author) {
        const part = text(author);
        if (!part) return '';
        if (isBraced(part)) return squeeze(unbraced(part));
        const comma = commaOutsideBraces(part);
        if (comma >= 0) return squeeze(unbraced(part.slice(0, comma)));
        const words = nameWords(part);
        return words.length ? squeeze(unbraced(words[words.length - 1])) : '';
      }

      function commaOutsideBraces(part) {
        let depth = 0;
        for (let i = 0; i < part.length; i += 1) {
          if (part[i] === '{') depth += 1;
          else if (part[i] === '}' && depth > 0) depth -= 1;
          else if (part[i] === ',' && depth === 0) return i;
        }
        return -1;
      }

      function authorCitation(author, style) {
        checkStyle(style);
        const names = authorParts(author).map(surname).filter(Boolean);
        if (!names.length) return 'Anon.';
        if (names.length === 1) return names[0];
        if (names.length === 2) {
          const joint = style === 'harvard' || style === 'chicago-author-date' ? ' and ' : ' & ';
          return names.join(joint);
        }
        return `${names[0]} et al.`;
      }

      // The author text as shown in an entry: as typed, without braces.
      const shownAuthor = (author) => squeeze(unbraced(text(author)));

      // ---- citation labels and bibliography entries ----

      function citationNumber(index) {
        const number = Number(index);
        return Number.isFinite(number) ? Math.max(1, Math.floor(number)) : 1;
      }

      function citationLabel(source, style, index = 1, locator = '') {
        checkStyle(style);
        const s = normalizeSource(source);
        const year = s.year || 'n.d.';
        const where = text(locator);
        const pinpoint = where ? (style === 'chicago-author-date' ? `, ${where}` : `, p. ${where}`) : '';
        switch (style) {
          case 'apa7': return `(${authorCitation(s.author, style)}, ${year}${pinpoint})`;
          case 'harvard':
          case 'chicago-author-date': return `(${authorCitation(s.author, style)} ${year}${pinpoint})`;
          default: return `[${citationNumber(index)}${pinpoint}]`;
        }
      }

      // The bare DOI of a DOI typed bare or as a resolver address.
      const bareDoi = (doi) => text(doi).replace(DOI_RESOLVER, '');
      const doiLink = (doi) => (text(doi) ? `https://doi.org/${bareDoi(doi)}` : '');

      // A part closed by a full stop; one that already ends a sentence
      // ("2nd ed.", "n.d.", a title with its own question mark) keeps its
      // own mark instead of taking a second one.
      const closed = (part) => (/[.?!]$/.test(part) ? part : `${part}.`);

      function bibliographyText(source, style, index = 1) {
        checkStyle(style);
        citationNumber(index);
        const s = normalizeSource(source);
        const author = shownAuthor(s.author) || 'Anonymous';
        const year = s.year || 'n.d.';
        const title = s.title || 'Untitled';
        const tail = [doiLink(s.doi) || s.url, s.accessed ? `Accessed ${s.accessed}` : ''].filter(Boolean).join('. ');
        const volume = s.volume ? (s.issue ? `${s.volume}(${s.issue})` : s.volume) : '';
        const edition = s.edition ? `${s.edition} ed.` : '';
        const publication = [s.publisher, edition, volume, s.pages].filter(Boolean).join(', ');
        const closing = (publication ? ` ${closed(publication)}` : '') + (tail ? ` ${closed(tail)}` : '');
        const tailOnly = tail ? ` ${closed(tail)}` : '';
        let entry;
        switch (style) {
          case 'apa7': entry = `${author} (${year}). ${closed(title)}${closing}`; break;
          case 'harvard': entry = `${author} (${year}) ${closed(title)}${closing}`; break;
          case 'chicago-author-date': entry = `${closed(author)} ${closed(year)} ${closed(title)}${closing}`; break;
          case 'vancouver': {
            const parts = [s.publisher, edition, volume, s.pages].filter(Boolean).join('; ');
            entry = `${closed(author)} ${closed(title)} ${parts ? closed(parts) : ''} ${closed(year)}${tailOnly}`;
            break;
          }
          default: {
            const parts = [s.publisher, s.volume ? `vol. ${s.volume}` : '', s.issue ? `no. ${s.issue}` : '',
              s.pages ? `pp. ${s.pages}` : '', year].filter(Boolean).join(', ');
            entry = `${author}, \u201c${title},\u201d ${closed(parts)}${tailOnly}`;
          }
        }
        return squeeze(entry);
      }

      // ---- citation order and bibliography content ----

      // The sources in the order of their first citation among `citedIds`
      // (the source ids of the citation marks in document order). Ids with no
      // source take no number, so the numbers of the labels and those of the
      // bibliography's list are the same.
      function citationOrder(citedIds, sources) {
        const known = new Map();
        for (const source of Array.isArray(sources) ? sources : []) {
          if (isRecord(source) && typeof source.id === 'string' && source.id && !known.has(source.id)) known.set(source.id, source);
        }
        const order = [];
        const seen = new Set();
        for (const id of Array.from(citedIds || [])) {
          if (seen.has(id) || !known.has(id)) continue;
          seen.add(id);
          order.push(known.get(id));
        }
        return order;
      }

      const collator = (locale) => new Intl.Collator(locale || undefined, { sensitivity: 'base' });

      // [{id, text}] of a bibliography: the cited sources in citation order
      // when any citation exists, else every source; the author-date styles
      // sorted by the entry text in the interface language.
      function bibliographyEntries(sources, citedIds, style, locale) {
        checkStyle(style);
        const list = Array.isArray(sources) ? sources.filter(isRecord) : [];
        const cited = Array.from(citedIds || []);
        const chosen = cited.length ? citationOrder(cited, list) : list;
        const entries = chosen.map((source, position) => ({
          id: text(source.id),
          text: bibliographyText(source, style, position + 1),
        }));
        if (!NUMBERED_STYLES.includes(style)) {
          const compare = collator(locale).compare;
          entries.sort((a, b) => compare(a.text, b.text));
        }
        return entries;
      }

      // ---- source search ----

      function fold(value) {
        return String(value || '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/đ/g, 'd');
      }

      function searchText(source) {
        const s = normalizeSource(source);
        return fold([shownAuthor(s.author), s.title, s.year, s.publisher, s.doi, s.url].join(' '));
      }

      function matchesQuery(source, query) {
        const words = fold(query).split(/\s+/).filter(Boolean);
        const haystack = searchText(source);
        return words.every((word) => haystack.includes(word));
      }

      function sortSources(sources, locale) {
        const compare = collator(locale).compare;
        return (Array.isArray(sources) ? sources.filter(isRecord) : []).slice().sort((a, b) => {
          const first = compare(shownAuthor(text(a.author)) || text(a.title), shownAuthor(text(b.author)) || text(b.title));
          return first || compare(text(a.title), text(b.title));
        });
      }

      // The matching sources, sorted; an empty query matches every source.
      function searchSources(sources, query, locale) {
        return sortSources(sources, locale).filter((source) => matchesQuery(source, query));
      }

      // ---- duplicate keys ----

      function doiKey(doi) {
        return text(doi).normalize('NFC').trim().toLowerCase().replace(DOI_RESOLVER, '').replace(/^doi:/, '');
      }

      function metadataKey(source) {
        const s = normalizeSource(source);
        if (!s.title) return '';
        return [s.title, s.author, s.year, s.type].map((part) => part.normalize('NFC').trim().toLowerCase()).join('\u0000');
      }

      // ---- CSL-JSON ----

      function nameObject(part) {
        if (isBraced(part)) return { literal: squeeze(unbraced(part)) };
        const comma = commaOutsideBraces(part);
        if (comma >= 0) {
          const family = squeeze(unbraced(part.slice(0, comma)));
          const given = squeeze(unbraced(part.slice(comma + 1)));
          return given ? { family, given } : { family };
        }
        const words = nameWords(part).map(unbraced);
        const family = words.pop() || '';
        return words.length ? { family, given: words.join(' ') } : { family };
      }

      // A literal name that the author text would otherwise cut or reorder
      // is kept in braces.
      function literalName(value) {
        const name = squeeze(value);
        return /[\s,;&{}]/.test(name) ? `{${name.replace(/[{}]/g, '')}}` : name;
      }

      function nameText(name) {
        if (!isRecord(name)) return '';
        const literal = text(name.literal);
        const family = text(name.family) ? text(name.family) : (literal ? literalName(literal) : '');
        const given = text(name.given);
        if (family && given) return `${family}, ${given}`;
        return family || given;
      }

      const DATE_START = /^(\d{4})(?:-(\d{1,2})(?:-(\d{1,2}))?)?/;

      // [y], [y, m] or [y, m, d]: as many parts as were typed, so that a year
      // alone stays a year.
      function dateParts(value) {
        const found = DATE_START.exec(text(value));
        if (!found) return null;
        return found.slice(1).filter((part) => part !== undefined).map(Number);
      }

      function dateText(date) {
        const parts = isRecord(date) && Array.isArray(date['date-parts']) && Array.isArray(date['date-parts'][0])
          ? date['date-parts'][0] : null;
        if (!parts || !parts.length) return '';
        const numbers = parts.slice(0, 3).map((part) => Number(part));
        if (numbers.some((n) => !Number.isInteger(n))) return '';
        const [year, ...rest] = numbers;
        return [String(year).padStart(4, '0'), ...rest.map((n) => String(Math.max(1, n)).padStart(2, '0'))].join('-');
      }

      function toCslJson(source) {
        const s = normalizeSource(source);
        const item = {};
        if (s.id) item.id = s.id;
        item.type = CSL_TYPE_WRITTEN[s.type];
        const names = authorParts(s.author).map(nameObject).filter((name) => name.literal || name.family);
        if (names.length) item.author = names;
        if (s.year) item.issued = { 'date-parts': [[/^-?\d+$/.test(s.year) ? Number(s.year) : s.year]] };
        if (s.title) item.title = s.title;
        if (s.publisher) item[CONTAINER_TYPES.includes(s.type) ? 'container-title' : 'publisher'] = s.publisher;
        if (s.volume) item.volume = s.volume;
        if (s.issue) item.issue = s.issue;
        if (s.edition) item.edition = s.edition;
        if (s.pages) item.page = s.pages;
        if (s.doi) item.DOI = s.doi;
        if (s.url) item.URL = s.url;
        const accessed = dateParts(s.accessed);
        if (accessed) item.accessed = { 'date-parts': [accessed] };
        return item;
      }

      const firstText = (...values) => values.map(text).find(Boolean) || '';

      // The source of a CSL-JSON item, or null when it has neither title nor
      // author.
      function fromCslJson(item) {
        if (!isRecord(item)) return null;
        const type = Object.prototype.hasOwnProperty.call(CSL_TYPE_READ, item.type) ? CSL_TYPE_READ[item.type] : 'other';
        const issued = isRecord(item.issued) && Array.isArray(item.issued['date-parts']) && Array.isArray(item.issued['date-parts'][0])
          ? item.issued['date-parts'][0][0] : undefined;
        const source = normalizeSource({
          id: item.id === undefined || item.id === null ? '' : String(item.id),
          type,
          author: Array.isArray(item.author) ? item.author.map(nameText).filter(Boolean).join('; ') : '',
          year: text(issued),
          title: item.title,
          publisher: firstText(item['container-title'], item.publisher),
          volume: item.volume,
          issue: item.issue,
          edition: item.edition,
          pages: firstText(item.page, item.pages),
          doi: firstText(item.DOI, item.doi),
          url: firstText(item.URL, item.url),
          accessed: dateText(item.accessed),
        });
        return source.title || source.author ? source : null;
      }

      const sourcesToCslJson = (sources) => (Array.isArray(sources) ? sources : []).map(toCslJson);
      const sourcesFromCslJson = (items) => (Array.isArray(items) ? items : []).map(fromCslJson).filter(Boolean);

      // The sources of `incoming` not yet among `existing` (by DOI, or by the
      // metadata key when there is no DOI; the incoming count too), each with
      // an id of its own.
      function newSources(existing, incoming, makeId = newSourceId) {
        const dois = new Set();
        const metas = new Set();
        const idsInUse = new Set();
        const remember = (source) => {
          const doi = doiKey(source.doi);
          if (doi) dois.add(doi);
          const meta = metadataKey(source);
          if (meta) metas.add(meta);
          if (source.id) idsInUse.add(source.id);
        };
        for (const source of Array.isArray(existing) ? existing : []) remember(normalizeSource(source));
        const added = [];
        for (const raw of Array.isArray(incoming) ? incoming : []) {
          const source = normalizeSource(raw);
          const doi = doiKey(source.doi);
          const meta = metadataKey(source);
          if (doi ? dois.has(doi) : (meta && metas.has(meta))) continue;
          if (!source.id || idsInUse.has(source.id)) {
            do source.id = makeId(); while (idsInUse.has(source.id));
          }
          remember(source);
          added.push(source);
        }
        return added;
      }

      // The file name offered for an export of the sources.
      function exportFileName(title) {
        const base = text(title).replace(EXPORT_NAME_UNSAFE, '-').trim() || 'references';
        return `${base}-references.json`;
      }

      return {
        SOURCE_TYPES,
        SOURCE_FIELDS,
        NUMBERED_STYLES,
        citationStyles: CITATION_STYLES,
        sourceTypes: SOURCE_TYPES,
        defaults: settings.defaults,
        normalize: settings.normalize,
        formatNumber,
        normalizeSource,
        newSourceId,
        authorParts,
        surname,
        authorCitation,
        shownAuthor,
        citationLabel,
        bibliographyText,
        bareDoi,
        doiLink,
        citationOrder,
        bibliographyEntries,
        fold,
        matchesQuery,
        sortSources,
        searchSources,
        doiKey,
        metadataKey,
        toCslJson,
        fromCslJson,
        sourcesToCslJson,
        sourcesFromCslJson,
        newSources,
        exportFileName,
        isNumbered: (style) => NUMBERED_STYLES.includes(checkStyle(style)),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
