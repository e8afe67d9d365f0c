// Outline numbering record: the heading numbering scheme of a document (on/off
// and nine level records), its defaults and normalization, and how a counter
// value is written in each number style.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentOutlineNumbering', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits'],
    optional: [],
    create({ OrlixDocumentUnits: units }) {
      const { numeric, clamp } = units;
      const LEVEL_COUNT = 9;
      const NUMBER_STYLES = Object.freeze(['decimal', 'lower-alpha', 'upper-alpha', 'lower-roman', 'upper-roman']);
      const MAX_FORMAT_LENGTH = 80;
      const MAX_STYLE_NAME_LENGTH = 120;
      const ROMAN = [
        [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'],
        [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
      ];

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function checkLevelIndex(index) {
        if (!Number.isInteger(index) || index < 0 || index >= LEVEL_COUNT) {
          throw new RangeError(`Outline level index must be 0 to 8, got ${String(index)}`);
        }
      }

      // "%1" for level 1, "%1.%2" for level 2 ... "%1.%2.….%9" for level 9.
      function defaultNumberFormat(level) {
        const parts = [];
        for (let i = 1; i <= level; i += 1) parts.push(`%${i}`);
        return parts.join('.');
      }

      function defaultLinkedStyle(level) {
        return level <= 3 ? `heading${level}` : '';
      }

      function normalizeOutlineLevel(raw, index) {
        checkLevelIndex(index);
        const level = index + 1;
        const source = isRecord(raw) ? raw : {};
        const numberStyle = NUMBER_STYLES.includes(source.numberStyle) ? source.numberStyle : 'decimal';
        const format = typeof source.numberFormat === 'string'
          ? source.numberFormat.slice(0, MAX_FORMAT_LENGTH)
          : '';
        const start = numeric(source.startAt);
        const restart = numeric(source.restartAfter);
        const linked = typeof source.linkedStyle === 'string'
          ? source.linkedStyle.slice(0, MAX_STYLE_NAME_LENGTH)
          : defaultLinkedStyle(level);
        return {
          level,
          numberStyle,
          numberFormat: format === '' ? defaultNumberFormat(level) : format,
          startAt: start === null || start === 0 ? 1 : clamp(Math.floor(start), 1, 999),
          restartAfter: restart === null ? 0 : clamp(Math.floor(restart), 0, level - 1),
          linkedStyle: linked,
        };
      }

      function normalizeOutlineNumbering(raw) {
        const source = isRecord(raw) ? raw : {};
        const levels = Array.isArray(source.levels) ? source.levels : [];
        const normalized = [];
        for (let i = 0; i < LEVEL_COUNT; i += 1) normalized.push(normalizeOutlineLevel(levels[i], i));
        return { enabled: source.enabled === true, levels: normalized };
      }

      // A new document's scheme: off, and each level restarting after the one above.
      function defaultOutlineNumbering() {
        const levels = [];
        for (let i = 0; i < LEVEL_COUNT; i += 1) {
          levels.push(normalizeOutlineLevel({ restartAfter: i }, i));
        }
        return { enabled: false, levels };
      }

      function roman(value) {
        let rest = value;
        let out = '';
        for (const [amount, letters] of ROMAN) {
          while (rest >= amount) {
            out += letters;
            rest -= amount;
          }
        }
        return out;
      }

      // Bijective base 26: 1 = A, 26 = Z, 27 = AA, 702 = ZZ, 703 = AAA.
      function alpha(value) {
        let rest = value;
        let out = '';
        while (rest > 0) {
          const digit = (rest - 1) % 26;
          out = String.fromCharCode(65 + digit) + out;
          rest = Math.floor((rest - 1) / 26);
        }
        return out;
      }

      // A counter written in a number style; values below 1 are written as 1
      // and fractions are cut.
      function formatOutlineValue(value, style) {
        const number = numeric(value);
        const whole = number === null ? 1 : Math.max(1, Math.floor(number));
        switch (style) {
          case 'upper-alpha': return alpha(whole);
          case 'lower-alpha': return alpha(whole).toLowerCase();
          case 'upper-roman': return roman(whole);
          case 'lower-roman': return roman(whole).toLowerCase();
          default: return String(whole);
        }
      }

      // The blocks heading numbering looks at: paragraphs, headings, quotes
      // and list items that name a paragraph style.
      const HEADING_CANDIDATES = 'p,h1,h2,h3,h4,h5,h6,blockquote,li';

      // What numbering reads from one candidate block, as a plain record, so
      // that the blocks of a sleeping page can be counted from its saved
      // markup without waking it.
      function headingRecord(element) {
        if (!element || element.nodeType !== 1) throw new TypeError(`headingRecord needs an element, got ${String(element)}`);
        return {
          id: element.getAttribute('data-doc-block-id') || '',
          style: element.getAttribute('data-doc-style') || '',
          continuation: element.getAttribute('data-orlix-flow-continuation-start') === '1',
          restart: element.getAttribute('data-outline-restart') === '1',
          startAt: element.getAttribute('data-outline-start-at'),
        };
      }

      // The candidate blocks under a container (a content box or a parsed
      // copy of its markup), in document order, with their elements.
      function headingCandidates(container) {
        if (!container || typeof container.querySelectorAll !== 'function') {
          throw new TypeError(`headingCandidates needs a container, got ${String(container)}`);
        }
        return Array.from(container.querySelectorAll('[data-doc-style]'))
          .filter((element) => element.matches(HEADING_CANDIDATES));
      }

      const headingRecords = (container) => headingCandidates(container).map(headingRecord);

      return {
        LEVEL_COUNT,
        NUMBER_STYLES,
        HEADING_CANDIDATES,
        headingRecord,
        headingCandidates,
        headingRecords,
        defaultNumberFormat,
        normalizeOutlineLevel,
        normalizeOutlineNumbering,
        defaultOutlineNumbering,
        formatOutlineValue,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
