// Reference settings: the document's `references` record (citation style,
// table of contents, footnote and endnote numbering, captions, index) with its
// defaults and the normalizer that runs on every read.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentReferenceSettings', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits'],
    optional: [],
    create({ OrlixDocumentUnits: units }) {
      const { numeric, clamp } = units;
      const CITATION_STYLES = Object.freeze(['apa7', 'harvard', 'vancouver', 'chicago-author-date', 'ieee']);
      const TOC_LEADERS = Object.freeze(['dots', 'dashes', 'none']);
      const NUMBER_FORMATS = Object.freeze(['decimal', 'lower-roman', 'upper-roman', 'lower-alpha', 'upper-alpha']);
      const FOOTNOTE_RESTARTS = Object.freeze(['continuous', 'section', 'page']);
      const ENDNOTE_RESTARTS = Object.freeze(['continuous', 'section']);
      const CHAPTER_SEPARATORS = Object.freeze(['-', '.', ':']);

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function oneOf(value, allowed) {
        return allowed.includes(value) ? value : allowed[0];
      }

      function wholeInRange(value, low, high, fallback) {
        const number = numeric(value);
        if (number === null) return fallback;
        return clamp(Math.floor(number), low, high);
      }

      function defaults() {
        return {
          citationStyle: 'apa7',
          toc: { levels: 3, showPageNumbers: true, rightAlignPageNumbers: true, leader: 'dots' },
          footnotes: { numberFormat: 'decimal', startAt: 1, restart: 'continuous' },
          endnotes: { numberFormat: 'decimal', startAt: 1, restart: 'continuous' },
          captions: { chapterNumbering: false, chapterOutlineLevel: 1, chapterSeparator: '-' },
          index: { compressPageRanges: true },
        };
      }

      function part(raw, key) {
        return isRecord(raw) && isRecord(raw[key]) ? raw[key] : {};
      }

      // Unknown members are carried through; known ones that are out of range
      // or of the wrong kind take their defaults.
      function normalize(raw) {
        const source = isRecord(raw) ? raw : {};
        const toc = part(source, 'toc');
        const footnotes = part(source, 'footnotes');
        const endnotes = part(source, 'endnotes');
        const captions = part(source, 'captions');
        const index = part(source, 'index');
        return {
          ...source,
          citationStyle: oneOf(source.citationStyle, CITATION_STYLES),
          toc: {
            ...toc,
            levels: wholeInRange(toc.levels, 1, 9, 3),
            showPageNumbers: toc.showPageNumbers !== false,
            rightAlignPageNumbers: toc.rightAlignPageNumbers !== false,
            leader: oneOf(toc.leader, TOC_LEADERS),
          },
          footnotes: {
            ...footnotes,
            numberFormat: oneOf(footnotes.numberFormat, NUMBER_FORMATS),
            startAt: wholeInRange(footnotes.startAt, 1, Number.MAX_SAFE_INTEGER, 1),
            restart: oneOf(footnotes.restart, FOOTNOTE_RESTARTS),
          },
          endnotes: {
            ...endnotes,
            numberFormat: oneOf(endnotes.numberFormat, NUMBER_FORMATS),
            startAt: wholeInRange(endnotes.startAt, 1, Number.MAX_SAFE_INTEGER, 1),
            restart: oneOf(endnotes.restart, ENDNOTE_RESTARTS),
          },
          captions: {
            ...captions,
            chapterNumbering: captions.chapterNumbering === true,
            chapterOutlineLevel: wholeInRange(captions.chapterOutlineLevel, 1, 9, 1),
            chapterSeparator: oneOf(captions.chapterSeparator, CHAPTER_SEPARATORS),
          },
          index: {
            ...index,
            compressPageRanges: index.compressPageRanges !== false,
          },
        };
      }

      return {
        CITATION_STYLES,
        TOC_LEADERS,
        NUMBER_FORMATS,
        FOOTNOTE_RESTARTS,
        ENDNOTE_RESTARTS,
        CHAPTER_SEPARATORS,
        defaults,
        normalize,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
