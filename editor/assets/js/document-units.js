// Document units: millimetre/pixel conversion, CSS lengths read back from the
// content, the paper and margin presets, the number reading and clamping that
// record normalisers share, and the reader/writer for the inline `style` text
// that carries those lengths on content elements.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentUnits', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const MM_TO_PX = 96 / 25.4;
      const POINT_MM = 25.4 / 72;

      const PAGE_SIZES = Object.freeze({
        A4: Object.freeze({ width: 210, height: 297 }),
        Letter: Object.freeze({ width: 215.9, height: 279.4 }),
        Legal: Object.freeze({ width: 215.9, height: 355.6 }),
        A5: Object.freeze({ width: 148, height: 210 }),
        A3: Object.freeze({ width: 297, height: 420 }),
      });

      const MARGINS = Object.freeze({
        normal: Object.freeze({ top: 25.4, right: 25.4, bottom: 25.4, left: 25.4 }),
        narrow: Object.freeze({ top: 12.7, right: 12.7, bottom: 12.7, left: 12.7 }),
        wide: Object.freeze({ top: 25.4, right: 50.8, bottom: 25.4, left: 50.8 }),
      });

      function finiteNumber(value, what) {
        const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
        if (typeof number !== 'number' || !Number.isFinite(number)) {
          throw new TypeError(`${what} needs a finite number of millimetres, got ${String(value)}`);
        }
        return number;
      }

      // A number read from a record: finite numbers as they are, number texts
      // (not blank) as their value; anything else (NaN, infinities, null,
      // booleans, blank or non-number texts) is null.
      function numeric(value) {
        if (typeof value === 'number') return Number.isFinite(value) ? value : null;
        if (typeof value === 'string' && value.trim() !== '') {
          const number = Number(value);
          return Number.isFinite(number) ? number : null;
        }
        return null;
      }

      // `value` kept within low..high (NaN stays NaN: read it with numeric first).
      function clamp(value, low, high) {
        return Math.min(high, Math.max(low, value));
      }

      // Millimetres to CSS pixels, rounded to two decimals.
      function px(mm) {
        return Math.round(finiteNumber(mm, 'px') * MM_TO_PX * 100) / 100;
      }

      // The units a user reads and types lengths in (the settings' measurement
      // unit): millimetres per unit, the step of a field and the decimals shown.
      const MEASUREMENT_UNITS = Object.freeze({
        mm: Object.freeze({ mm: 1, step: 0.1, digits: 1, label: 'mm' }),
        inch: Object.freeze({ mm: 25.4, step: 0.01, digits: 2, label: 'in' }),
        px: Object.freeze({ mm: 25.4 / 96, step: 1, digits: 0, label: 'px' }),
      });

      function measurementUnit(unit) {
        if (!Object.prototype.hasOwnProperty.call(MEASUREMENT_UNITS, unit)) {
          throw new RangeError(`Unknown measurement unit: ${String(unit)}`);
        }
        return MEASUREMENT_UNITS[unit];
      }

      // Millimetres shown in `unit`, rounded to the unit's decimals.
      function mmToUnit(mm, unit) {
        const { mm: per, digits } = measurementUnit(unit);
        const scale = 10 ** digits;
        return Math.round((finiteNumber(mm, 'mmToUnit') / per) * scale) / scale;
      }

      // A length typed in `unit`, in millimetres (to a thousandth).
      function unitToMm(value, unit) {
        const { mm: per } = measurementUnit(unit);
        return Math.round(finiteNumber(value, 'unitToMm') * per * 1000) / 1000;
      }

      const LENGTH_FACTORS = {
        mm: 1,
        cm: 10,
        in: 25.4,
        pt: POINT_MM,
        pc: 25.4 / 6,
      };

      // A CSS length as written in the content, in millimetres. Pixels and bare
      // numbers are CSS pixels; anything that is not a number reads as 0.
      function cssLengthToMm(value) {
        if (typeof value === 'number') return Number.isFinite(value) ? value / MM_TO_PX : 0;
        const match = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*([a-z%]*)\s*$/i.exec(String(value ?? ''));
        if (!match) return 0;
        const amount = Number(match[1]);
        if (!Number.isFinite(amount)) return 0;
        const factor = LENGTH_FACTORS[match[2].toLowerCase()];
        return factor === undefined ? amount / MM_TO_PX : amount * factor;
      }

      // The margin preset of that name; unknown names mean "normal".
      function marginPreset(name) {
        const preset = Object.prototype.hasOwnProperty.call(MARGINS, name) ? MARGINS[name] : MARGINS.normal;
        return { ...preset };
      }

      // Splits an inline style text into [property, value] pairs. Semicolons
      // inside quotes or parentheses (data URLs, font lists) do not split.
      function inlineStyleEntries(text) {
        const source = typeof text === 'string' ? text : '';
        const entries = [];
        let current = '';
        let quote = '';
        let depth = 0;
        const flush = () => {
          const colon = current.indexOf(':');
          if (colon > 0) {
            const property = current.slice(0, colon).trim().toLowerCase();
            const value = current.slice(colon + 1).trim();
            if (property && value) entries.push([property, value]);
          }
          current = '';
        };
        for (let i = 0; i < source.length; i += 1) {
          const ch = source[i];
          if (quote) {
            if (ch === '\\' && i + 1 < source.length) {
              current += ch + source[i + 1];
              i += 1;
              continue;
            }
            if (ch === quote) quote = '';
          } else if (ch === '"' || ch === "'") {
            quote = ch;
          } else if (ch === '(') {
            depth += 1;
          } else if (ch === ')') {
            depth = Math.max(0, depth - 1);
          } else if (ch === ';' && depth === 0) {
            flush();
            continue;
          }
          current += ch;
        }
        flush();
        return entries;
      }

      function inlineStyleText(entries) {
        return entries.map(([property, value]) => `${property}: ${value}`).join('; ');
      }

      function isElement(node) {
        return Boolean(node) && node.nodeType === 1;
      }

      function readStyle(element) {
        return inlineStyleEntries(element.getAttribute('style') || '');
      }

      function writeStyle(element, entries) {
        if (entries.length) element.setAttribute('style', inlineStyleText(entries));
        else element.removeAttribute('style');
      }

      // The inline value of one property, or "" when the element does not set it.
      function getInlineStyle(element, property) {
        if (!isElement(element)) return '';
        const wanted = String(property).toLowerCase();
        let found = '';
        for (const [name, value] of readStyle(element)) if (name === wanted) found = value;
        return found;
      }

      function setInlineStyle(element, property, value) {
        if (!isElement(element)) throw new TypeError(`setInlineStyle needs an element, got ${String(element)}`);
        const wanted = String(property).toLowerCase();
        const entries = readStyle(element).filter(([name]) => name !== wanted);
        if (value !== '' && value !== null && value !== undefined) entries.push([wanted, String(value)]);
        writeStyle(element, entries);
      }

      // Removes properties; an emptied style attribute is dropped. Returns true
      // when anything was removed.
      function removeInlineStyle(element, ...properties) {
        if (!isElement(element) || !element.hasAttribute('style')) return false;
        const unwanted = new Set(properties.map((p) => String(p).toLowerCase()));
        const before = readStyle(element);
        const after = before.filter(([name]) => !unwanted.has(name));
        if (after.length === before.length) {
          if (!after.length) element.removeAttribute('style');
          return false;
        }
        writeStyle(element, after);
        return true;
      }

      // Text as HTML character data or attribute value.
      function escapeHtml(text) {
        return String(text)
          .replace(/&/g, '&amp;')
          .replace(/</g, '&lt;')
          .replace(/>/g, '&gt;')
          .replace(/"/g, '&quot;')
          .replace(/'/g, '&#39;');
      }

      function tagOf(node) {
        return isElement(node) ? node.localName.toLowerCase() : '';
      }

      // The rows of a table in order, whether or not they sit in row groups.
      function tableRows(table) {
        const rows = [];
        for (const child of Array.from(table.children)) {
          const tag = tagOf(child);
          if (tag === 'tr') rows.push(child);
          else if (tag === 'thead' || tag === 'tbody' || tag === 'tfoot') {
            for (const row of Array.from(child.children)) if (tagOf(row) === 'tr') rows.push(row);
          }
        }
        return rows;
      }

      return {
        MM_TO_PX,
        MEASUREMENT_UNITS,
        measurementUnit,
        mmToUnit,
        unitToMm,
        POINT_MM,
        PAGE_SIZES,
        MARGINS,
        numeric,
        clamp,
        px,
        cssLengthToMm,
        marginPreset,
        inlineStyleEntries,
        inlineStyleText,
        getInlineStyle,
        setInlineStyle,
        removeInlineStyle,
        escapeHtml,
        tableRows,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
