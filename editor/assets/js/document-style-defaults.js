// Style data: the default style set, the list of inheritable formatting
// properties, and normalization of stored style definitions (including which
// properties each style sets itself, `_explicit`). Applying styles to blocks is
// the style runtime's job, not this module's.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentStyleDefaults', {
    version: '1.0.0',
    needs: ['OrlixDocumentOutlineNumbering'],
    optional: [],
    create({ OrlixDocumentOutlineNumbering: outline }) {
      const STYLE_INHERITABLE_PROPS = Object.freeze([
        'fontFamily', 'fontFamilyLatin', 'fontFamilyAsian', 'fontFamilyComplex', 'fontSize',
        'fontSizeAsian', 'fontSizeComplex', 'hyphenate', 'hyphenationRemain', 'hyphenationPush',
        'letterKerning', 'langAsian', 'countryAsian', 'langComplex', 'countryComplex', 'fontWeight',
        'fontStyle', 'textDecoration', 'color', 'backgroundColor', 'fontVariant', 'textTransform',
        'letterSpacing', 'alignment', 'spaceBefore', 'spaceAfter', 'lineHeight', 'lineHeightRule',
        'lineHeightUnit', 'lineHeightPercent', 'marginLeft', 'marginRight', 'textIndent', 'keepNext',
        'keepLines', 'pageBreakBefore', 'widowOrphan', 'widows', 'orphans', 'lineBreak',
        'textAutospace', 'punctuationWrap', 'writingMode', 'writingModeAutomatic', 'hyphenationKeep',
        'hyphenationLadderCount', 'fontIndependentLineSpacing', 'lineHeightAtLeast', 'tabStops',
        'borderCss', 'listNumberingId', 'listLevel', 'hidden',
      ]);
      const INHERITABLE = new Set(STYLE_INHERITABLE_PROPS);
      const STYLE_TYPES = ['paragraph', 'character'];

      function paragraphStyle(displayName, tag, size, weight, style, color, before, after, line, basedOn, nextStyle, level) {
        return {
          type: 'paragraph',
          displayName,
          tag,
          basedOn,
          nextStyle,
          linkedStyle: '',
          autoUpdate: false,
          outlineLevel: level,
          numberingLevel: level,
          fontFamily: 'Inter',
          fontSize: size,
          fontWeight: weight,
          fontStyle: style,
          textDecoration: 'none',
          color,
          alignment: 'left',
          spaceBefore: before,
          spaceAfter: after,
          lineHeight: line,
        };
      }

      function characterStyle(displayName, size, weight, style, color, basedOn) {
        return {
          type: 'character',
          displayName,
          basedOn,
          nextStyle: '',
          linkedStyle: '',
          autoUpdate: false,
          outlineLevel: 0,
          numberingLevel: 0,
          fontFamily: 'Inter',
          fontSize: size,
          fontWeight: weight,
          fontStyle: style,
          textDecoration: 'none',
          color,
        };
      }

      function deepFreeze(value) {
        if (value && typeof value === 'object') {
          for (const inner of Object.values(value)) deepFreeze(inner);
          Object.freeze(value);
        }
        return value;
      }

      const DEFAULT_DOCUMENT_STYLES = deepFreeze({
        normal: paragraphStyle('Normal', 'p', 12, '400', 'normal', '#111111', 0, 8, 1.45, '', 'normal', 0),
        title: paragraphStyle('Title', 'h1', 28, '700', 'normal', '#111827', 4, 14, 1.15, 'normal', 'normal', 0),
        heading1: paragraphStyle('Heading 1', 'h1', 20, '700', 'normal', '#172033', 12, 8, 1.2, 'normal', 'normal', 1),
        heading2: paragraphStyle('Heading 2', 'h2', 16, '700', 'normal', '#172033', 10, 6, 1.25, 'normal', 'normal', 2),
        heading3: paragraphStyle('Heading 3', 'h3', 14, '700', 'normal', '#172033', 8, 5, 1.3, 'normal', 'normal', 3),
        header: paragraphStyle('Header', 'p', 10, '400', 'normal', '#475569', 0, 0, 1.2, 'normal', 'header', 0),
        footer: paragraphStyle('Footer', 'p', 10, '400', 'normal', '#475569', 0, 0, 1.2, 'normal', 'footer', 0),
        caption: paragraphStyle('Caption', 'p', 10, '400', 'italic', '#475569', 4, 4, 1.25, 'normal', 'normal', 0),
        emphasis: characterStyle('Emphasis', 12, '400', 'italic', '#111111', ''),
        strong: characterStyle('Strong', 12, '700', 'normal', '#111111', ''),
        subtle: characterStyle('Subtle emphasis', 12, '400', 'italic', '#475569', 'emphasis'),
      });

      const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

      // Catalog keys of the default styles' names. The stored names stay the
      // English ones; only what the interface shows is translated.
      const DEFAULT_NAME_KEYS = Object.freeze({
        normal: 'styleNameNormal', title: 'styleNameTitle', heading1: 'styleNameHeading1', heading2: 'styleNameHeading2',
        heading3: 'styleNameHeading3', header: 'styleNameHeader', footer: 'styleNameFooter', caption: 'styleNameCaption',
        emphasis: 'styleNameEmphasis', strong: 'styleNameStrong', subtle: 'styleNameSubtle',
      });

      // The name the interface shows for a style: a default style whose
      // stored name is still its default one (or none) shows
      // `translate(key, English name)`; any other name is shown as stored,
      // and a style without one by its key.
      function shownStyleName(name, definition, translate) {
        const stored = isRecord(definition) && typeof definition.displayName === 'string' ? definition.displayName.trim() : '';
        if (has(DEFAULT_NAME_KEYS, name)) {
          const original = DEFAULT_DOCUMENT_STYLES[name].displayName;
          if ((stored === '' || stored === original) && typeof translate === 'function') return translate(DEFAULT_NAME_KEYS[name], original);
        }
        return stored || String(name);
      }

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function copy(value) {
        return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
      }

      function cloneDefaultStyles() {
        return copy(DEFAULT_DOCUMENT_STYLES);
      }

      function level(value) {
        const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
        if (typeof number !== 'number' || !Number.isFinite(number)) return 0;
        return Math.min(9, Math.max(0, Math.floor(number)));
      }

      function linkedOutlineLevel(name, numbering) {
        const found = numbering.levels.find((entry) => entry.linkedStyle === name);
        return found ? found.level : 0;
      }

      function nonEmptyText(value) {
        return typeof value === 'string' && value !== '' ? value : '';
      }

      // One stored definition completed from its default (or from the default
      // "normal" for styles without one). A result without `_explicit` has its
      // explicit properties still pending; normalizeAllStyles derives them.
      function normalizeStyleDefinition(name, raw, outlineNumbering) {
        if (typeof name !== 'string' || name === '') {
          throw new TypeError(`A style needs a non-empty name, got ${String(name)}`);
        }
        const own = has(DEFAULT_DOCUMENT_STYLES, name) ? DEFAULT_DOCUMENT_STYLES[name] : null;
        const base = copy(own || DEFAULT_DOCUMENT_STYLES.normal);
        const source = isRecord(raw) ? copy(raw) : {};
        const numbering = outline.normalizeOutlineNumbering(outlineNumbering);
        const type = STYLE_TYPES.includes(source.type) ? source.type : base.type;
        const result = { ...base, ...source, type };

        if (type === 'paragraph') {
          result.outlineLevel = level(has(source, 'outlineLevel') ? source.outlineLevel : base.outlineLevel);
          result.numberingLevel = has(source, 'numberingLevel') && source.numberingLevel !== null
            ? level(source.numberingLevel)
            : linkedOutlineLevel(name, numbering);
          result.nextStyle = nonEmptyText(source.nextStyle) || nonEmptyText(base.nextStyle) || 'normal';
        } else {
          result.outlineLevel = 0;
          result.numberingLevel = 0;
          result.nextStyle = typeof source.nextStyle === 'string'
            ? source.nextStyle
            : (base.type === 'character' ? base.nextStyle : '');
          if (!has(source, 'tag') && base.type !== 'character') delete result.tag;
        }
        result.autoUpdate = result.autoUpdate === true;
        result.displayName = nonEmptyText(source.displayName) || (own ? own.displayName : '') || name;
        result.basedOn = typeof source.basedOn === 'string' ? source.basedOn : (base.basedOn || '');
        result.linkedStyle = typeof result.linkedStyle === 'string' ? result.linkedStyle : '';

        if (Array.isArray(source._explicit)) {
          const seen = new Set();
          result._explicit = source._explicit.filter((prop) => {
            if (!INHERITABLE.has(prop) || seen.has(prop)) return false;
            seen.add(prop);
            return true;
          });
        } else {
          delete result._explicit;
        }
        return result;
      }

      function asText(value) {
        return value !== null && typeof value === 'object' ? JSON.stringify(value) : String(value);
      }

      // The values a style inherits: its ancestors' records overlaid from the
      // root down. A repeated name (a cycle) ends the chain.
      function inheritedValues(styles, parentName) {
        const chain = [];
        const seen = new Set();
        let current = parentName;
        while (current && has(styles, current) && !seen.has(current)) {
          seen.add(current);
          chain.unshift(styles[current]);
          current = styles[current].basedOn;
        }
        return Object.assign({}, ...chain);
      }

      function deriveExplicit(styles, name) {
        const definition = styles[name];
        const parentName = definition.basedOn;
        const defined = STYLE_INHERITABLE_PROPS.filter((prop) => definition[prop] !== undefined);
        if (!parentName || parentName === name || !has(styles, parentName)) return defined;
        const inherited = inheritedValues(styles, parentName);
        return defined.filter((prop) => inherited[prop] === undefined
          || asText(inherited[prop]) !== asText(definition[prop]));
      }

      // Pure: a new, fully normalized styles map built from a stored one. Every
      // default style exists; stored members win over the defaults.
      function normalizeAllStyles(styles, outlineNumbering) {
        const stored = isRecord(styles) ? styles : {};
        const result = {};
        for (const name of Object.keys(DEFAULT_DOCUMENT_STYLES)) {
          const raw = isRecord(stored[name]) ? stored[name] : {};
          result[name] = normalizeStyleDefinition(name, { ...copy(DEFAULT_DOCUMENT_STYLES[name]), ...raw }, outlineNumbering);
        }
        for (const name of Object.keys(stored)) {
          if (name === '' || has(DEFAULT_DOCUMENT_STYLES, name)) continue;
          result[name] = normalizeStyleDefinition(name, stored[name], outlineNumbering);
        }
        const pending = Object.keys(result).filter((name) => !Array.isArray(result[name]._explicit));
        const derived = new Map(pending.map((name) => [name, deriveExplicit(result, name)]));
        for (const [name, explicit] of derived) result[name]._explicit = explicit;
        return result;
      }

      return {
        STYLE_INHERITABLE_PROPS,
        DEFAULT_DOCUMENT_STYLES,
        DEFAULT_NAME_KEYS,
        shownStyleName,
        cloneDefaultStyles,
        normalizeStyleDefinition,
        normalizeAllStyles,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
