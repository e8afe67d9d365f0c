// Direct paragraph formatting on one block element: alignment, indents,
// spacing, the line-spacing rule, keep options, shading and border, written
// as inline CSS and data attributes and read back from them (or from the
// computed style). Lengths are millimetres; line spacing is a rule in
// `data-line-spacing-mode` with its value in `data-line-spacing-at`:
//   single 1, "1.15", "1.5", double 2, multiple (0.5–10), exactly and
//   at-least (points, 1–200).
// "At least" is a minimum: the paragraph's own line height is the larger of
// the value and a single line of its font, and text of another size inside it
// takes its own single line height, so a line holding larger text grows
// (paragraph.css) where "exactly" keeps every line at the value.
(function (root) {
  'use strict';

  const PX_PER_MM = 96 / 25.4;
  const ALIGNMENTS = Object.freeze(['left', 'center', 'right', 'justify']);
  const METRICS = Object.freeze({
    indentLeft: 'margin-left', indentRight: 'margin-right', spacingBefore: 'margin-top', spacingAfter: 'margin-bottom',
  });
  const LINE_RULES = Object.freeze(['single', '1.15', '1.5', 'double', 'multiple', 'at-least', 'exactly']);
  const NAMED_RULES = Object.freeze({ single: 1, '1.15': 1.15, '1.5': 1.5, double: 2 });
  const MULTIPLE = Object.freeze({ min: 0.5, max: 10, fallback: 1 });
  const POINTS = Object.freeze({ min: 1, max: 200, fallback: 12 });
  const BORDER_STYLES = Object.freeze(['solid', 'dashed', 'dotted']);
  const DEFAULT_BORDER_COLOR = '#2563eb';
  const BORDER_PADDING_MM = 1.2;
  const INDENT_STEP_MM = 6.35;
  // A single line of text in another size inside an "at least" paragraph.
  const SINGLE_LINE = 1.15;
  const KEEPS = Object.freeze({
    keepNext: 'data-keep-with-next', keepLines: 'data-keep-lines', pageBreakBefore: 'data-page-break-before', widowOrphan: 'data-widow-orphan',
  });

  const round = (value, digits) => {
    const scale = 10 ** digits;
    return Math.round(value * scale) / scale;
  };
  const clamp = (value, min, max) => Math.min(max, Math.max(min, value));

  function describe(value) {
    try {
      return JSON.stringify(value) || String(value);
    } catch (_) {
      return String(value);
    }
  }

  // The rule a line-spacing value of the menu or the shortcuts stands for.
  function ruleForMultiple(value) {
    const number = Number(value);
    if (!Number.isFinite(number) || number <= 0) throw new RangeError(`Line spacing is a positive multiple, got ${describe(value)}`);
    if (number === 1) return { mode: 'single', at: 1 };
    if (number === 1.5) return { mode: '1.5', at: 1.5 };
    if (number === 2) return { mode: 'double', at: 2 };
    return { mode: 'multiple', at: clamp(number, MULTIPLE.min, MULTIPLE.max) };
  }

  // A rule and its value made sound: {mode, at, css} with the CSS line height.
  function lineSpacing(mode, value) {
    if (!LINE_RULES.includes(mode)) throw new RangeError(`Unknown line spacing rule ${describe(mode)}`);
    if (Object.prototype.hasOwnProperty.call(NAMED_RULES, mode)) return { mode, at: NAMED_RULES[mode], css: String(NAMED_RULES[mode]) };
    const number = Number(value);
    if (mode === 'multiple') {
      const at = round(Number.isFinite(number) && value !== '' && value !== null ? clamp(number, MULTIPLE.min, MULTIPLE.max) : MULTIPLE.fallback, 2);
      return { mode, at, css: String(at) };
    }
    const at = round(Number.isFinite(number) && value !== '' && value !== null ? clamp(number, POINTS.min, POINTS.max) : POINTS.fallback, 1);
    return { mode, at, css: mode === 'exactly' ? `${at}pt` : `max(${at}pt, ${SINGLE_LINE}em)` };
  }

  // A length in CSS (px, pt, mm, cm, in) in millimetres, or null.
  function cssLengthMm(text) {
    const match = /^(-?[\d.]+)(px|pt|mm|cm|in)?$/.exec(String(text || '').trim());
    if (!match) return null;
    const value = Number(match[1]);
    if (!Number.isFinite(value)) return null;
    const per = { px: 25.4 / 96, pt: 25.4 / 72, mm: 1, cm: 10, in: 25.4 }[match[2] || 'px'];
    return value * per;
  }

  root.OrlixModules.define('OrlixDocumentParagraphFormat', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_, scope) {
      const check = (block, what) => {
        if (!block || block.nodeType !== 1 || !block.style) throw new TypeError(`${what} needs a paragraph element, got ${describe(block)}`);
      };
      const computed = (block) => scope.getComputedStyle(block);
      const pxToMm = (px) => (Number(px) || 0) / PX_PER_MM;

      function setAlignment(block, align) {
        check(block, 'setAlignment');
        if (!ALIGNMENTS.includes(align)) throw new RangeError(`Unknown alignment ${describe(align)}`);
        block.style.textAlign = align;
      }

      function alignmentOf(block) {
        check(block, 'alignmentOf');
        const value = block.style.textAlign || computed(block).textAlign;
        if (value === 'start') return 'left';
        return ALIGNMENTS.includes(value) ? value : 'left';
      }

      function setMetric(block, name, mm) {
        check(block, 'setMetric');
        if (!Object.prototype.hasOwnProperty.call(METRICS, name)) throw new RangeError(`Unknown paragraph metric ${describe(name)}`);
        const value = Number(mm);
        if (!Number.isFinite(value)) throw new RangeError(`A paragraph length is a number of millimetres, got ${describe(mm)}`);
        block.style.setProperty(METRICS[name], `${round(Math.max(0, value), 2)}mm`);
      }

      // The computed indents and spacing in millimetres, to 0.1.
      function metricsOf(block) {
        check(block, 'metricsOf');
        const style = computed(block);
        const out = {};
        for (const [name, css] of Object.entries(METRICS)) out[name] = round(Math.max(0, pxToMm(parseFloat(style.getPropertyValue(css)))), 1);
        out.textIndent = round(pxToMm(parseFloat(style.textIndent)), 1);
        return out;
      }

      function setLineSpacing(block, mode, value) {
        check(block, 'setLineSpacing');
        const rule = lineSpacing(mode, value);
        block.style.lineHeight = rule.css;
        block.setAttribute('data-line-spacing-mode', rule.mode);
        block.setAttribute('data-line-spacing-at', String(rule.at));
        return rule;
      }

      // The rule a paragraph has: its stored rule, else read from its line height.
      function lineSpacingOf(block) {
        check(block, 'lineSpacingOf');
        const mode = block.getAttribute('data-line-spacing-mode');
        if (LINE_RULES.includes(mode)) {
          const rule = lineSpacing(mode, block.getAttribute('data-line-spacing-at'));
          return { mode: rule.mode, at: rule.at };
        }
        const inline = String(block.style.lineHeight || '').trim();
        const fixed = /^([\d.]+)(px|pt)$/.exec(inline);
        if (fixed) {
          const points = fixed[2] === 'px' ? Number(fixed[1]) * 0.75 : Number(fixed[1]);
          return { mode: 'exactly', at: round(clamp(points, POINTS.min, POINTS.max), 1) };
        }
        let multiple = NaN;
        if (/^[\d.]+%$/.test(inline)) multiple = parseFloat(inline) / 100;
        else if (/^[\d.]+$/.test(inline)) multiple = Number(inline);
        else {
          const style = computed(block);
          const height = parseFloat(style.lineHeight);
          const size = parseFloat(style.fontSize);
          multiple = Number.isFinite(height) && size > 0 ? height / size : 1.45;
        }
        const at = round(Number.isFinite(multiple) ? multiple : 1.45, 2);
        const named = Object.keys(NAMED_RULES).find((name) => NAMED_RULES[name] === at);
        return named ? { mode: named, at } : { mode: 'multiple', at };
      }

      // Every value of the Paragraph Settings dialog, from the paragraph.
      function readParagraph(block) {
        check(block, 'readParagraph');
        const style = computed(block);
        const metrics = metricsOf(block);
        const indent = metrics.textIndent;
        const special = indent > 0.05 ? 'first-line' : (indent < -0.05 ? 'hanging' : 'none');
        const spacing = lineSpacingOf(block);
        const shading = block.style.backgroundColor ? colorHex(block.style.backgroundColor) : '#ffffff';
        const width = parseFloat(block.style.borderTopWidth || block.style.borderWidth);
        const hasBorder = Boolean(block.style.borderTopStyle && block.style.borderTopStyle !== 'none') && Number.isFinite(width);
        const flag = (name, on) => (on ? block.getAttribute(name) !== '0' : block.getAttribute(name) === '1');
        return {
          align: alignmentOf(block),
          indentLeft: metrics.indentLeft,
          indentRight: metrics.indentRight,
          spacingBefore: metrics.spacingBefore,
          spacingAfter: metrics.spacingAfter,
          special,
          specialBy: special === 'none' ? 0 : Math.abs(indent),
          lineRule: spacing.mode,
          lineAt: spacing.at,
          keepNext: flag(KEEPS.keepNext, false),
          keepLines: flag(KEEPS.keepLines, false),
          pageBreakBefore: flag(KEEPS.pageBreakBefore, false),
          widowOrphan: flag(KEEPS.widowOrphan, true),
          shading: shading || '#ffffff',
          borderColor: hasBorder ? (colorHex(block.style.borderTopColor) || DEFAULT_BORDER_COLOR) : DEFAULT_BORDER_COLOR,
          borderWidth: hasBorder ? Math.max(0.5, round(width, 1)) : 0,
          borderStyle: hasBorder && BORDER_STYLES.includes(block.style.borderTopStyle) ? block.style.borderTopStyle : 'solid',
          fontSizePt: round(parseFloat(style.fontSize) * 0.75, 1),
        };
      }

      // "rgb(r, g, b)" or "#rrggbb" as "#rrggbb"; '' for anything else.
      function colorHex(text) {
        const value = String(text || '').trim().toLowerCase();
        if (/^#[0-9a-f]{6}$/.test(value)) return value;
        const match = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/.exec(value);
        if (!match || (match[4] !== undefined && Number(match[4]) === 0)) return '';
        return `#${match.slice(1, 4).map((part) => Number(part).toString(16).padStart(2, '0')).join('')}`;
      }

      // Writes every value of the dialog (numbers may be texts).
      function writeParagraph(block, values) {
        check(block, 'writeParagraph');
        if (!values || typeof values !== 'object') throw new TypeError(`writeParagraph needs the dialog's values, got ${describe(values)}`);
        const number = (value, fallback = 0) => (value === '' || value === null || value === undefined || !Number.isFinite(Number(value)) ? fallback : Number(value));
        setAlignment(block, ALIGNMENTS.includes(values.align) ? values.align : 'left');
        for (const name of Object.keys(METRICS)) setMetric(block, name, number(values[name]));
        const by = Math.max(0, number(values.specialBy));
        if (values.special === 'first-line') block.style.textIndent = `${round(by, 2)}mm`;
        else if (values.special === 'hanging') block.style.textIndent = `${-round(by, 2)}mm`;
        else block.style.removeProperty('text-indent');
        setLineSpacing(block, LINE_RULES.includes(values.lineRule) ? values.lineRule : 'single', values.lineAt);
        for (const [name, attribute] of Object.entries(KEEPS)) block.setAttribute(attribute, values[name] === true ? '1' : '0');
        const shading = colorHex(values.shading);
        if (!shading || shading === '#ffffff') block.style.removeProperty('background-color');
        else block.style.backgroundColor = shading;
        const width = Math.max(0, number(values.borderWidth));
        if (width > 0) {
          const style = BORDER_STYLES.includes(values.borderStyle) ? values.borderStyle : 'solid';
          const color = colorHex(values.borderColor) || DEFAULT_BORDER_COLOR;
          block.style.border = `${round(width, 1)}px ${style} ${color}`;
          block.style.padding = `${BORDER_PADDING_MM}mm`;
        } else {
          block.style.removeProperty('border');
          block.style.removeProperty('padding');
        }
        if (!block.getAttribute('style')) block.removeAttribute('style');
      }

      // The left indent one indent-button step away (not below 0), in mm.
      function steppedIndent(block, direction) {
        const current = Math.max(0, pxToMm(parseFloat(computed(block).marginLeft)));
        return round(Math.max(0, current + (direction > 0 ? INDENT_STEP_MM : -INDENT_STEP_MM)), 2);
      }

      return {
        ALIGNMENTS,
        METRICS,
        LINE_RULES,
        MULTIPLE,
        POINTS,
        BORDER_STYLES,
        DEFAULT_BORDER_COLOR,
        INDENT_STEP_MM,
        ruleForMultiple,
        lineSpacing,
        cssLengthMm,
        colorHex,
        setAlignment,
        alignmentOf,
        setMetric,
        metricsOf,
        setLineSpacing,
        lineSpacingOf,
        readParagraph,
        writeParagraph,
        steppedIndent,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
