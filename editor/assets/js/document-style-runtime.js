// Style runtime: resolves paragraph and character styles through `basedOn`,
// turns them into one generated style sheet keyed by `data-doc-style` and
// `data-doc-character-style` (so a style edit reaches every block, and a
// block's own inline formatting always stays on top of its style, through
// every layout), supplies the flow rules pagination reads from a block and
// its style, numbers headings from the outline numbering record, applies
// paragraph and character styles, and runs the direct character formatting
// commands on the per-block sub-ranges of a selection (never wrapping a block
// in an inline element). Commands answer with the history label to commit.
(function (root) {
  'use strict';

  const LABELS = Object.freeze({
    formatting: 'Formatting changed',
    cleared: 'Formatting cleared',
    styleApplied: 'Style applied',
    stylesChanged: 'Styles changed',
    characterStyleRemoved: 'Character style removed',
    numbering: 'Heading numbering changed',
  });
  // The catalog key of each history label above.
  const LABEL_KEYS = Object.freeze({
    formatting: 'historyFormattingChanged',
    cleared: 'historyFormattingCleared',
    styleApplied: 'historyStyleApplied',
    stylesChanged: 'historyStylesChanged',
    characterStyleRemoved: 'historyCharacterStyleRemoved',
    numbering: 'historyHeadingNumberingChanged',
  });
  const FONT_SIZE_STEPS = Object.freeze([8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 72, 96, 120, 144, 192, 240, 288]);
  const CYCLE_MESSAGE = 'A style cannot be based on itself or one of its descendants.';
  const MIN_FONT_PT = 6;
  const MAX_FONT_PT = 288;

  root.OrlixModules.define('OrlixDocumentStyles', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentStyleDefaults', 'OrlixDocumentOutlineNumbering', 'OrlixDocumentPageDom'],
    optional: ['OrlixDocumentStructureRepair', 'OrlixI18n'],
    create({
      OrlixDocumentUnits: units,
      OrlixDocumentIds: ids,
      OrlixDocumentStyleDefaults: defaults,
      OrlixDocumentOutlineNumbering: outline,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentStructureRepair: repair,
      OrlixI18n: i18n,
    }) {
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      const tf = (key, vars, fallback) => (i18n ? i18n.tf(key, vars, fallback)
        : fallback.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name) => (vars && vars[name] !== undefined ? String(vars[name]) : whole)));
      // A history label in the interface language.
      const historyLabel = (name) => tr(LABEL_KEYS[name], LABELS[name]);
      // The name the interface shows for a style of a styles map.
      const shownStyleName = (name, definition) => defaults.shownStyleName(name, definition, tr);
      // Style rules apply inside pages, by the page's class (no more specific
      // than the class, so rules written after them still win).
      const PAGE = `.${pageDom.PAGE_CLASS}`;
      const INHERITABLE = defaults.STYLE_INHERITABLE_PROPS;
      const IDENTITY = ['type', 'displayName', 'tag', 'basedOn', 'nextStyle', 'linkedStyle', 'outlineLevel', 'numberingLevel', 'autoUpdate', '_explicit'];
      const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote';
      const LEAF_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,li,td,th,pre,div';
      const has = (object, key) => Object.prototype.hasOwnProperty.call(object || {}, key);
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const copy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));
      const number = (value) => (value === null || value === '' || value === undefined ? NaN : Number(value));

      // ---- resolution ----------------------------------------------------------

      function lookup(styles, name) {
        if (isRecord(styles) && has(styles, name) && isRecord(styles[name])) return styles[name];
        if (isRecord(styles) && isRecord(styles.normal)) return styles.normal;
        return defaults.DEFAULT_DOCUMENT_STYLES.normal;
      }

      function explicitOf(style) {
        return Array.isArray(style._explicit) ? style._explicit : INHERITABLE.filter((prop) => style[prop] !== undefined);
      }

      function resolveDefinition(styles, name, seen = new Set()) {
        const key = isRecord(styles) && has(styles, name) ? name : 'normal';
        const style = lookup(styles, name);
        if (seen.has(key)) return { ...copy(style), _resolvedExplicit: explicitOf(style).slice() };
        seen.add(key);
        const parentName = typeof style.basedOn === 'string' ? style.basedOn : '';
        if (!parentName || !isRecord(styles) || !has(styles, parentName) || seen.has(parentName)) {
          return { ...copy(style), linkedStyle: style.linkedStyle || '', _resolvedExplicit: explicitOf(style).slice() };
        }
        const result = resolveDefinition(styles, parentName, seen);
        for (const member of IDENTITY) {
          if (style[member] !== undefined) result[member] = copy(style[member]);
          else delete result[member];
        }
        result.linkedStyle = style.linkedStyle || '';
        const own = explicitOf(style);
        for (const prop of own) if (style[prop] !== undefined) result[prop] = copy(style[prop]);
        result._resolvedExplicit = Array.from(new Set([...(result._resolvedExplicit || []), ...own]));
        return result;
      }

      function styleDependsOn(styles, name, candidate) {
        let current = candidate;
        const seen = new Set();
        while (typeof current === 'string' && current && !seen.has(current)) {
          if (current === name) return true;
          seen.add(current);
          current = isRecord(styles) && has(styles, current) ? styles[current].basedOn : '';
        }
        return false;
      }

      const asText = (value) => (isRecord(value) || Array.isArray(value) ? JSON.stringify(value) : String(value));

      function styleExplicitPropsAgainstParent(styles, name, next) {
        const parentName = next && typeof next.basedOn === 'string' ? next.basedOn : '';
        if (!parentName || parentName === name || !has(styles, parentName)) return INHERITABLE.slice();
        const parent = resolveDefinition(styles, parentName);
        return INHERITABLE.filter((prop) => next[prop] !== undefined && asText(next[prop]) !== asText(parent[prop]));
      }

      // ---- CSS of a resolved definition -------------------------------------------

      function cssFontFamily(value) {
        const names = String(value || 'Inter').split(',').map((part) => part.trim().replace(/^['"]|['"]$/g, '')).filter(Boolean);
        return (names.length ? names : ['Inter'])
          .map((name) => (/^[A-Za-z0-9_-]+$/.test(name) ? name : `"${name.replace(/["\\]/g, '')}"`)).join(', ');
      }

      // Only values that cannot end a declaration or open a new rule pass.
      const safeValue = (value) => {
        const text = String(value);
        return /[;{}<>\\]|url\(/i.test(text) ? '' : text;
      };

      const pt = (value) => `${Math.round(value * 100) / 100}pt`;

      function writingModeCss(mode) {
        if (mode === 'tb-rl' || mode === 'tb') return 'vertical-rl';
        if (mode === 'tb-lr') return 'vertical-lr';
        return 'horizontal-tb';
      }

      // Declarations of a resolved style as [property, value] pairs.
      function cssDeclarations(definition, options = {}) {
        const out = [];
        const add = (property, value) => {
          const safe = value === undefined || value === null ? '' : safeValue(value);
          if (safe !== '') out.push([property, safe]);
        };
        const defined = (prop) => definition[prop] !== undefined && definition[prop] !== null && definition[prop] !== '';
        const size = Math.max(MIN_FONT_PT, Number.isFinite(number(definition.fontSize)) ? number(definition.fontSize) : 12);
        add('font-family', cssFontFamily(definition.fontFamily));
        add('font-size', pt(size));
        add('font-weight', defined('fontWeight') ? definition.fontWeight : '400');
        add('font-style', defined('fontStyle') ? definition.fontStyle : 'normal');
        add('text-decoration', defined('textDecoration') ? definition.textDecoration : 'none');
        add('color', defined('color') ? definition.color : '#111111');
        if (definition.type === 'character') {
          add('background-color', defined('backgroundColor') ? definition.backgroundColor : 'transparent');
        } else if (defined('backgroundColor')) add('background-color', definition.backgroundColor);
        if (defined('fontVariant')) add('font-variant', definition.fontVariant);
        if (defined('textTransform')) add('text-transform', definition.textTransform);
        if (defined('letterSpacing') && Number.isFinite(number(definition.letterSpacing))) add('letter-spacing', pt(number(definition.letterSpacing)));
        if (definition.hidden === true) add('display', 'none');
        if (definition.type === 'character') return out;

        add('text-align', defined('alignment') ? definition.alignment : 'left');
        if (Number.isFinite(number(definition.spaceBefore))) add('margin-top', pt(Math.max(0, number(definition.spaceBefore))));
        if (Number.isFinite(number(definition.spaceAfter))) add('margin-bottom', pt(Math.max(0, number(definition.spaceAfter))));
        for (const [prop, css] of [['marginLeft', 'margin-left'], ['marginRight', 'margin-right'], ['textIndent', 'text-indent']]) {
          if (Number.isFinite(number(definition[prop]))) add(css, `${number(definition[prop])}mm`);
        }
        const unit = definition.lineHeightUnit;
        if (unit === 'percent') {
          const percent = Number.isFinite(number(definition.lineHeightPercent))
            ? number(definition.lineHeightPercent) : Math.round((number(definition.lineHeight) || 1.45) * 100);
          const normalRatio = options.normalLineRatio || 1.15;
          add('line-height', String(Math.max(0.5, Math.round((normalRatio * percent) / 100 * 1000) / 1000)));
        } else if (unit === 'normal') {
          add('line-height', 'normal');
        } else {
          const value = Number.isFinite(number(definition.lineHeight)) ? number(definition.lineHeight) : 1.45;
          add('line-height', unit === 'pt' ? pt(Math.max(0.8, value)) : String(Math.max(0.8, value)));
        }
        if (Number.isFinite(number(definition.widows))) add('widows', String(Math.max(1, Math.round(number(definition.widows)))));
        if (Number.isFinite(number(definition.orphans))) add('orphans', String(Math.max(1, Math.round(number(definition.orphans)))));
        if (definition.hyphenate !== undefined) add('hyphens', definition.hyphenate === true ? 'auto' : 'none');
        if (definition.letterKerning !== undefined) add('font-kerning', definition.letterKerning ? 'normal' : 'none');
        if (defined('lineBreak')) add('line-break', definition.lineBreak);
        if (defined('writingMode')) {
          add('writing-mode', writingModeCss(definition.writingMode));
          if (definition.writingMode === 'rl-tb' || definition.writingMode === 'rl') add('direction', 'rtl');
        }
        if (isRecord(definition.borderCss)) {
          for (const side of ['top', 'right', 'bottom', 'left']) {
            const border = definition.borderCss[side];
            if (!isRecord(border)) continue;
            add(`border-${side}-style`, border.style || 'none');
            if (Number.isFinite(number(border.width))) add(`border-${side}-width`, pt(number(border.width)));
            add(`border-${side}-color`, border.color || '#000000');
            if (Number.isFinite(number(border.space))) add(`padding-${side}`, pt(number(border.space)));
          }
        }
        return out;
      }

      // Body paragraphs that name no style (typed, pasted or from older
      // documents): they take the Normal style's rule, with about the weight
      // of a rule for a named style. Paragraphs inside table cells and list
      // items keep following their cell or item.
      const UNSTYLED_BODY = ':where(.page-content p, .page-content blockquote):not([data-doc-style]):not(:is(td, th, li) *)';

      function cssEscape(name) {
        return String(name).replace(/["\\\n\r\f]/g, (ch) => `\\${ch.charCodeAt(0).toString(16)} `);
      }

      // The whole generated sheet for a styles map.
      function stylesheetText(styles, options = {}) {
        const rules = [];
        const map = isRecord(styles) ? styles : {};
        const body = (declarations) => declarations.map(([p, v]) => `${p}: ${v}`).join('; ');
        for (const name of Object.keys(map)) {
          const resolved = resolveDefinition(map, name);
          const selector = cssEscape(name);
          if (resolved.type === 'character') {
            rules.push(`${PAGE} [data-doc-character-style="${selector}"] { ${body(cssDeclarations(resolved, options))} }`);
          } else if (name === 'normal') {
            // A body paragraph without a style of its own is a Normal one.
            rules.push(`${PAGE} [data-doc-style="normal"], ${PAGE} ${UNSTYLED_BODY} { ${body(cssDeclarations(resolved, options))} }`);
          } else {
            rules.push(`${PAGE} [data-doc-style="${selector}"] { ${body(cssDeclarations(resolved, options))} }`);
          }
        }
        for (const part of ['header', 'footer']) {
          if (!has(map, part)) continue;
          const resolved = resolveDefinition(map, part);
          rules.push(`${PAGE} > .page-${part} > :not([data-doc-style]) { ${body(cssDeclarations(resolved, options))} }`);
        }
        return rules.join('\n');
      }

      // Keep and break rules of a block: its own attributes win, then its
      // paragraph style, then the defaults (widows and orphans 2).
      function flowRulesFor(block, resolved) {
        const style = resolved || {};
        const attribute = (name) => block.getAttribute(name);
        const flag = (name, prop, fallback) => {
          const value = attribute(name);
          if (value === '1') return true;
          if (value === '0') return false;
          return style[prop] === undefined ? fallback : style[prop] === true;
        };
        const count = (name, prop) => {
          const own = Math.round(Number(attribute(name)));
          if (attribute(name) !== null && Number.isFinite(own) && own >= 1) return own;
          const styled = Math.round(number(style[prop]));
          return Number.isFinite(styled) && styled >= 1 ? styled : 2;
        };
        return {
          keepNext: flag('data-keep-with-next', 'keepNext', false),
          keepLines: flag('data-keep-lines', 'keepLines', false),
          pageBreakBefore: flag('data-page-break-before', 'pageBreakBefore', false),
          widowOrphan: flag('data-widow-orphan', 'widowOrphan', true),
          widows: count('data-widows', 'widows'),
          orphans: count('data-orphans', 'orphans'),
        };
      }

      function nextFontSize(current, direction) {
        const size = Number(current);
        if (!Number.isFinite(size)) throw new TypeError(`nextFontSize needs a size in points, got ${String(current)}`);
        if (direction > 0) {
          const step = FONT_SIZE_STEPS.find((value) => value > size + 0.05);
          return step === undefined ? Math.min(MAX_FONT_PT, Math.floor(size) + 1) : step;
        }
        const below = FONT_SIZE_STEPS.filter((value) => value < size - 0.05);
        if (below.length) return below[below.length - 1];
        return Math.max(MIN_FONT_PT, Math.ceil(size) - 1);
      }

      // ---- heading numbering ----------------------------------------------------------

      // Labels of the heading candidates in document order. An item is a
      // live element or a plain record of a sleeping page's block
      // (OrlixDocumentOutlineNumbering.headingRecord); the map is keyed by
      // the items given.
      function headingLabels(items, styles, scheme) {
        const numbering = outline.normalizeOutlineNumbering(scheme);
        const labels = new Map();
        if (!numbering.enabled) return labels;
        const counters = new Array(9).fill(0);
        const seen = new Set();
        const levels = new Map();
        const levelOf = (name) => {
          if (!levels.has(name)) levels.set(name, Math.floor(Number(resolveDefinition(styles, name).numberingLevel) || 0));
          return levels.get(name);
        };
        for (const item of items) {
          const facts = item && item.nodeType === 1 ? outline.headingRecord(item) : item;
          if (!facts || typeof facts !== 'object') throw new TypeError(`headingLabels needs elements or heading records, got ${String(item)}`);
          if (facts.continuation) continue;
          const id = facts.id;
          if (id && seen.has(id)) continue;
          const level = levelOf(facts.style);
          if (level < 1 || level > 9) continue;
          if (id) seen.add(id);
          for (let higher = 0; higher < level - 1; higher += 1) {
            if (counters[higher] === 0) counters[higher] = numbering.levels[higher].startAt;
          }
          const own = numbering.levels[level - 1];
          if (facts.restart) {
            const start = Math.floor(Number(facts.startAt));
            counters[level - 1] = Number.isFinite(start) && start >= 1 ? start : Math.max(1, own.startAt);
          } else if (counters[level - 1] === 0) {
            counters[level - 1] = own.startAt;
          } else {
            counters[level - 1] += 1;
          }
          for (let deeper = level; deeper < 9; deeper += 1) {
            const restart = numbering.levels[deeper].restartAfter;
            if (restart > 0 && restart >= level) counters[deeper] = 0;
          }
          const format = own.numberFormat || outline.defaultNumberFormat(level);
          const label = format.replace(/%([1-9])/g, (whole, digit) => {
            const at = Number(digit);
            if (at > level) return '';
            const value = counters[at - 1] || numbering.levels[at - 1].startAt;
            return outline.formatOutlineValue(value, numbering.levels[at - 1].numberStyle);
          });
          labels.set(item, label);
        }
        return labels;
      }

      // ---- the runtime bound to a document -----------------------------------------------

      function createStyleRuntime(options = {}) {
        const doc = () => options.document || root.document;
        const getModel = () => (typeof options.getModel === 'function' ? options.getModel() : null);
        const sheetId = options.sheetId || 'orlixDocumentStyles';
        let sheetKey = '';
        let normalRatio = 0;
        const resolvedCache = { key: null, map: new Map() };

        // The model's styles. A style without an explicit list (a new
        // document's copy of the defaults has none) gets one the first time
        // the runtime sees it: a default style the list of its default, any
        // other style the properties that differ from its parent now. Later
        // edits of a parent then reach the properties a style does not set.
        let pristine = null;
        function modelStyles() {
          const model = getModel();
          const stored = model && isRecord(model.styles) ? model.styles : null;
          if (!stored) return defaults.normalizeAllStyles({}, null);
          const missing = Object.keys(stored).filter((name) => isRecord(stored[name]) && !Array.isArray(stored[name]._explicit));
          if (missing.length) {
            if (!pristine) pristine = defaults.normalizeAllStyles({}, null);
            const derived = defaults.normalizeAllStyles(stored, model.outlineNumbering);
            for (const name of missing) {
              const source = has(pristine, name) ? pristine[name] : derived[name];
              stored[name]._explicit = source && Array.isArray(source._explicit) ? source._explicit.slice() : [];
            }
          }
          return stored;
        }

        function resolved(name) {
          const styles = modelStyles();
          if (resolvedCache.key !== styles) {
            resolvedCache.key = styles;
            resolvedCache.map = new Map();
          }
          if (!resolvedCache.map.has(name)) resolvedCache.map.set(name, resolveDefinition(styles, name));
          return resolvedCache.map.get(name);
        }

        function measureNormalRatio() {
          if (normalRatio) return normalRatio;
          const d = doc();
          if (!d || !d.body || typeof d.body.getBoundingClientRect !== 'function') return 1.15;
          const probe = d.createElement('span');
          probe.textContent = 'Hg';
          probe.style.cssText = 'position:absolute;visibility:hidden;font-size:100px;line-height:normal;white-space:nowrap';
          d.body.appendChild(probe);
          const height = probe.getBoundingClientRect().height;
          probe.remove();
          normalRatio = height > 0 ? height / 100 : 1.15;
          return normalRatio;
        }

        // Writes the generated sheet when the styles changed since last time.
        function refreshStylesheet() {
          const d = doc();
          const styles = modelStyles();
          const key = JSON.stringify(styles);
          let sheet = d.getElementById(sheetId);
          if (sheet && key === sheetKey) return false;
          if (!sheet) {
            sheet = d.createElement('style');
            sheet.id = sheetId;
            (d.head || d.documentElement).appendChild(sheet);
          }
          sheet.textContent = stylesheetText(styles, { normalLineRatio: measureNormalRatio() });
          sheetKey = key;
          resolvedCache.key = null;
          return true;
        }

        function applyDocumentStyles() {
          refreshStylesheet();
          return true;
        }

        // Keep rules of a block; a paragraph without a style follows Normal.
        function flowRules(block) {
          const name = block.getAttribute('data-doc-style');
          if (name) return flowRulesFor(block, resolved(name));
          return flowRulesFor(block, block.matches('p,blockquote') ? resolved('normal') : null);
        }

        // The page runtime whose pages make up the document (options.pageRuntime,
        // an object or a function giving it), or null.
        function pageRuntime() {
          const given = typeof options.pageRuntime === 'function' ? options.pageRuntime() : options.pageRuntime;
          return given && typeof given.pages === 'function' ? given : null;
        }

        // The heading candidates of the whole document in order: a live page's
        // elements, a sleeping page's records kept with its snapshot. Without
        // the page runtime, or for a container that does not hold the pages,
        // the container's own elements.
        function numberingItems(target) {
          const runtime = pageRuntime();
          const list = runtime ? runtime.pages() : [];
          if (!list.length || typeof target.contains !== 'function' || !target.contains(list[0])) {
            return outline.headingCandidates(target).filter((element) => element.closest(pageDom.CONTENT_SELECTOR));
          }
          const sleeping = typeof runtime.sleepingHeadings === 'function' ? runtime.sleepingHeadings : () => null;
          const items = [];
          for (const page of list) {
            const records = sleeping(page);
            if (records) {
              for (const record of records) items.push(record);
              continue;
            }
            const content = pageDom.contentBox(page);
            if (content) for (const element of outline.headingCandidates(content)) items.push(element);
          }
          return items;
        }

        // Writes every live heading's number as counted over the whole
        // document; only changed attributes are touched. Returns the number of
        // numbered headings in the document.
        function applyHeadingNumbering(container) {
          const target = container || doc();
          const model = getModel();
          // Off: nothing to gather, only old numbers to take away.
          const on = Boolean(model) && outline.normalizeOutlineNumbering(model.outlineNumbering).enabled;
          const labels = on ? headingLabels(numberingItems(target), modelStyles(), model.outlineNumbering) : new Map();
          for (const numbered of Array.from(target.querySelectorAll('[data-heading-number]'))) {
            if (!labels.has(numbered)) numbered.removeAttribute('data-heading-number');
          }
          for (const [item, label] of labels) {
            if (item.nodeType === 1 && item.getAttribute('data-heading-number') !== label) item.setAttribute('data-heading-number', label);
          }
          return labels.size;
        }

        function toggleHeadingNumbering() {
          const model = getModel();
          model.outlineNumbering = outline.normalizeOutlineNumbering(model.outlineNumbering);
          model.outlineNumbering.enabled = !model.outlineNumbering.enabled;
          model.updatedAt = new Date().toISOString();
          applyHeadingNumbering(doc());
          return {
            enabled: model.outlineNumbering.enabled,
            label: historyLabel('numbering'),
            message: model.outlineNumbering.enabled
              ? tr('headingNumberingEnabled', 'Heading numbering enabled.')
              : tr('headingNumberingDisabled', 'Heading numbering disabled.'),
          };
        }

        // ---- applying styles ----

        function retag(block, tag) {
          if (!tag || block.localName === tag) return block;
          const replacement = block.ownerDocument.createElement(tag);
          for (const attribute of Array.from(block.attributes)) replacement.setAttribute(attribute.name, attribute.value);
          while (block.firstChild) replacement.appendChild(block.firstChild);
          block.replaceWith(replacement);
          return replacement;
        }

        // Applies a paragraph style to blocks; returns the (possibly new)
        // elements and the history label. Unknown names are a misuse.
        // `numbering` false leaves the heading numbers to the caller (blocks
        // outside the pages, such as a sleeping page's saved markup).
        function setStyle(name, blocks, { numbering = true } = {}) {
          const styles = modelStyles();
          if (!has(styles, name)) throw new Error(`Unknown style: ${String(name)}`);
          const definition = resolved(name);
          if (definition.type === 'character') throw new Error(`setStyle needs a paragraph style, got the character style ${name}`);
          const done = [];
          for (const block of Array.from(blocks || [])) {
            if (!block || block.nodeType !== 1) continue;
            let element = block;
            if (element.localName === 'li') {
              element.setAttribute('data-doc-style', name);
            } else if (element.matches(TEXT_BLOCKS)) {
              if (repair && typeof repair.prepareStyleBlock === 'function') repair.prepareStyleBlock(element, definition);
              element = retag(element, definition.tag);
              element.setAttribute('data-doc-style', name);
            } else continue;
            if (!(Number(definition.numberingLevel) > 0)) {
              for (const attribute of ['data-outline-restart', 'data-outline-start-at', 'data-heading-number']) element.removeAttribute(attribute);
            }
            done.push(element);
          }
          refreshStylesheet();
          if (numbering) applyHeadingNumbering(doc());
          return { blocks: done, label: done.length ? historyLabel('styleApplied') : '' };
        }

        // ---- direct formatting on sub-ranges ----

        function leafBlockOf(node) {
          for (let current = node && node.nodeType === 1 ? node : node && node.parentNode; current; current = current.parentNode) {
            if (current.nodeType === 1 && current.matches(LEAF_BLOCKS) && !current.querySelector(LEAF_BLOCKS)) return current;
            if (current.nodeType === 1 && current.classList.contains('page-content')) return null;
          }
          return null;
        }

        // One range per innermost text block the range touches.
        function selectionSubranges(range) {
          if (!range || range.collapsed) return [];
          const d = range.startContainer.ownerDocument;
          const common = range.commonAncestorContainer.nodeType === 1 ? range.commonAncestorContainer : range.commonAncestorContainer.parentNode;
          const candidates = [];
          const own = leafBlockOf(common);
          if (own) candidates.push(own);
          else {
            for (const element of common.querySelectorAll(LEAF_BLOCKS)) {
              if (!element.querySelector(LEAF_BLOCKS) && range.intersectsNode(element)) candidates.push(element);
            }
          }
          const pieces = [];
          for (const block of candidates) {
            const piece = d.createRange();
            piece.selectNodeContents(block);
            if (block.contains(range.startContainer) || block === range.startContainer) piece.setStart(range.startContainer, range.startOffset);
            if (block.contains(range.endContainer) || block === range.endContainer) piece.setEnd(range.endContainer, range.endOffset);
            if (!piece.collapsed) pieces.push(piece);
          }
          return pieces;
        }

        const TOGGLES = {
          bold: { property: 'font-weight', on: '700', off: '400', tags: ['b', 'strong'], covered: (s) => Number(s.fontWeight) >= 600 },
          italic: { property: 'font-style', on: 'italic', off: 'normal', tags: ['i', 'em'], covered: (s) => s.fontStyle === 'italic' || s.fontStyle === 'oblique' },
          underline: { property: 'text-decoration-line', on: 'underline', off: 'none', tags: ['u'], line: 'underline' },
          strikethrough: { property: 'text-decoration-line', on: 'line-through', off: 'none', tags: ['s', 'strike'], line: 'line-through' },
          subscript: { property: 'vertical-align', on: 'sub', off: 'baseline', tags: ['sub'], script: 'sub' },
          superscript: { property: 'vertical-align', on: 'super', off: 'baseline', tags: ['sup'], script: 'super' },
        };

        // The text nodes with selected visible text: a node the range only
        // touches at its end or start (a range starting at the end of one
        // text node) holds none.
        function textNodesIn(range) {
          const selectedText = (node) => node.data.slice(
            node === range.startContainer ? range.startOffset : 0,
            node === range.endContainer ? range.endOffset : node.data.length,
          ).replace(/\u200b/g, '').trim();
          const nodes = [];
          const rootNode = range.commonAncestorContainer;
          if (rootNode.nodeType === 3) return selectedText(rootNode) ? [rootNode] : [];
          const walker = rootNode.ownerDocument.createTreeWalker(rootNode, 4);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (range.intersectsNode(node) && selectedText(node)) nodes.push(node);
          }
          return nodes;
        }

        function decorated(node, stopAt, test) {
          for (let element = node.parentNode; element && element !== stopAt.parentNode; element = element.parentNode) {
            if (element.nodeType === 1 && test(element)) return true;
          }
          return false;
        }

        function isCovered(command, range, block) {
          const toggle = TOGGLES[command];
          const view = doc().defaultView;
          return textNodesIn(range).every((node) => {
            if (toggle.covered) return toggle.covered(view.getComputedStyle(node.parentNode));
            if (toggle.line) {
              return decorated(node, block, (element) => toggle.tags.includes(element.localName)
                || String(view.getComputedStyle(element).textDecorationLine).includes(toggle.line));
            }
            return decorated(node, block, (element) => toggle.tags.includes(element.localName)
              || element.getAttribute('data-orlix-script') === toggle.script
              || units.getInlineStyle(element, 'vertical-align') === toggle.on);
          });
        }

        function unwrap(element) {
          while (element.firstChild) element.parentNode.insertBefore(element.firstChild, element);
          element.remove();
        }

        // ---- decoration lines ----
        // Underline and strikethrough are separate lines of text-decoration:
        // an element may draw both, and a line drawn by an ancestor reaches
        // every descendant (a child cannot switch it off). So a line is taken
        // off a piece by taking it off the elements that draw it there, the
        // ancestors cut at the piece's ends first; other lines stay.
        const LINE_WORDS = ['underline', 'overline', 'line-through', 'blink'];
        const LINE_PROPERTIES = ['text-decoration-line', 'text-decoration'];

        // Whether an element draws `line` itself: by its tag or its inline
        // style (saved documents write either property).
        function drawsLine(element, line, tags) {
          if (!element || element.nodeType !== 1) return false;
          if (tags.includes(element.localName)) return true;
          return LINE_PROPERTIES.some((property) => units.getInlineStyle(element, property).split(/\s+/).includes(line));
        }

        // Takes `line` off one element; its other lines (and the shorthand's
        // style and colour while a line is left) stay. A u, s or strike
        // element drawing that line becomes a span with the same attributes.
        // Returns the element now in its place.
        function dropLine(element, line, tags) {
          for (const property of LINE_PROPERTIES) {
            const tokens = units.getInlineStyle(element, property).split(/\s+/).filter(Boolean);
            if (!tokens.includes(line)) continue;
            const rest = tokens.filter((token) => token !== line);
            if (rest.some((token) => LINE_WORDS.includes(token))) units.setInlineStyle(element, property, rest.join(' '));
            else units.removeInlineStyle(element, property);
          }
          if (!tags.includes(element.localName)) return element;
          const span = element.ownerDocument.createElement('span');
          for (const attribute of Array.from(element.attributes)) span.setAttribute(attribute.name, attribute.value);
          while (element.firstChild) span.appendChild(element.firstChild);
          element.replaceWith(span);
          return span;
        }

        // The decoration lines an element draws, from its inline style or a
        // style rule (the computed value is the element's own, never one
        // passed down from an ancestor).
        function linesDrawn(element) {
          const view = element.ownerDocument.defaultView;
          const computed = view ? view.getComputedStyle(element) : null;
          const value = computed ? String(computed.textDecorationLine || computed.webkitTextDecorationLine || '') : '';
          return value.split(/\s+/).filter((token) => LINE_WORDS.includes(token));
        }

        // A character-style run whose style draws `line`.
        const styleDrawsLine = (element, line) => Boolean(element) && element.nodeType === 1
          && element.hasAttribute('data-doc-character-style') && linesDrawn(element).includes(line);

        // After its inline lines are gone, an element whose style rule still
        // draws `line` is told not to draw it (its other lines stay).
        function silenceStyledLine(element, line) {
          const lines = linesDrawn(element);
          if (!lines.includes(line)) return;
          const rest = lines.filter((token) => token !== line);
          units.setInlineStyle(element, 'text-decoration-line', rest.length ? rest.join(' ') : 'none');
        }

        // `line` off every element of a subtree (the root included when asked);
        // spans left without attributes are unwrapped.
        function dropLineIn(rootElement, line, tags, withRoot) {
          const elements = Array.from(rootElement.querySelectorAll('*'));
          if (withRoot) elements.unshift(rootElement);
          for (const element of elements) {
            const styled = styleDrawsLine(element, line);
            if (!styled && !drawsLine(element, line, tags)) continue;
            const now = dropLine(element, line, tags);
            if (styled) silenceStyledLine(now, line);
            if (now !== rootElement && now.localName === 'span' && !now.attributes.length) unwrap(now);
          }
        }

        // A block that draws `line` itself (its paragraph style or its own
        // inline style) draws it under every word, and no descendant can
        // take it off. The block stops drawing it and one span inside,
        // around all of its content, draws it instead; a piece can then be
        // cut out of that span like out of any other line.
        function moveBlockLineInside(block, line) {
          if (!linesDrawn(block).includes(line)) return false;
          dropLine(block, line, []);
          silenceStyledLine(block, line);
          const wrapper = block.ownerDocument.createElement('span');
          units.setInlineStyle(wrapper, 'text-decoration-line', line);
          while (block.firstChild) wrapper.appendChild(block.firstChild);
          block.appendChild(wrapper);
          return true;
        }

        // Cuts the outermost element between `span` and its block that passes
        // `draws` at the span's ends, so that all it holds afterwards is the
        // span's content (with copies of the elements in between); the parts
        // before and after keep everything. Returns that element, or null.
        function cutAround(span, block, draws) {
          let top = null;
          for (let element = span.parentNode; element && element !== block && element.nodeType === 1; element = element.parentNode) {
            if (element.classList.contains('page-content')) break;
            if (draws(element)) top = element;
          }
          if (!top) return null;
          const d = top.ownerDocument;
          const before = d.createRange();
          before.setStart(top, 0);
          before.setEndBefore(span);
          const after = d.createRange();
          after.setStartAfter(span);
          after.setEnd(top, top.childNodes.length);
          const head = top.cloneNode(false);
          head.appendChild(before.extractContents());
          const tail = top.cloneNode(false);
          tail.appendChild(after.extractContents());
          top.before(head);
          top.after(tail);
          return top;
        }

        // Turns `line` on or off over one piece of a block.
        function toggleLine(piece, toggle, on) {
          const block = leafBlockOf(piece.startContainer);
          if (on) {
            const span = wrapRange(piece, [[toggle.property, toggle.line]]);
            dropLineIn(span, toggle.line, toggle.tags, false);
            if (block) removeEmptyInlines(block);
            return;
          }
          // The piece in a span of its own (elements it covers in part are
          // cut at its ends), then the outermost ancestor drawing the line
          // cut around it.
          const span = wrapRange(piece, []);
          const holder = span.parentNode;
          if (block && moveBlockLineInside(block, toggle.line)) {
            // The other pieces of a block split over pages follow, so that
            // the pieces still agree when they are joined again.
            const id = block.getAttribute('data-doc-block-id');
            const owner = block.getRootNode();
            if (id && owner && typeof owner.querySelectorAll === 'function') {
              for (const fragment of owner.querySelectorAll(`[data-doc-block-id="${id.replace(/["\\]/g, '')}"]`)) {
                if (fragment !== block && fragment.matches(TEXT_BLOCKS)) moveBlockLineInside(fragment, toggle.line);
              }
            }
          }
          const top = cutAround(span, block, (element) => drawsLine(element, toggle.line, toggle.tags) || styleDrawsLine(element, toggle.line));
          dropLineIn(top || span, toggle.line, toggle.tags, Boolean(top));
          if (top && top.isConnected && top.localName === 'span' && !top.attributes.length) unwrap(top);
          if (span.isConnected && !span.attributes.length) unwrap(span);
          removeEmptyInlines(block || holder);
        }

        // "No color" as highlight over one piece: the background goes from the
        // piece, from elements inside it and from the ancestors that paint it
        // there (cut at the piece's ends); a background drawn by an ancestor
        // would show through any value set below it.
        const paintsBackground = (element) => {
          const value = units.getInlineStyle(element, 'background-color');
          return Boolean(value) && value !== 'transparent';
        };

        function removeHighlight(piece) {
          const block = leafBlockOf(piece.startContainer);
          const span = wrapRange(piece, []);
          const holder = span.parentNode;
          const top = cutAround(span, block, paintsBackground);
          const cleared = top || span;
          for (const element of [cleared, ...cleared.querySelectorAll('*')]) {
            if (!units.getInlineStyle(element, 'background-color')) continue;
            units.removeInlineStyle(element, 'background-color');
            if (element !== cleared && element.localName === 'span' && !element.attributes.length) unwrap(element);
          }
          if (top && top.localName === 'span' && !top.attributes.length) unwrap(top);
          if (span.isConnected && !span.attributes.length) unwrap(span);
          removeEmptyInlines(block || holder);
        }

        // Removes formatting inside extracted content that the new wrapper replaces.
        function stripNested(fragment, properties, tags) {
          for (const element of Array.from(fragment.querySelectorAll('*'))) {
            for (const property of properties) units.removeInlineStyle(element, property);
            if (properties.includes('vertical-align')) {
              element.removeAttribute('data-orlix-script');
              units.removeInlineStyle(element, 'font-size');
            }
            if (tags.includes(element.localName)) unwrap(element);
            else if (element.localName === 'span' && !element.attributes.length) unwrap(element);
          }
        }

        function removeEmptyInlines(block) {
          for (const element of Array.from(block.querySelectorAll('span,b,strong,i,em,u,s,strike,sub,sup,font,a')).reverse()) {
            if (!element.isConnected) continue;
            if (!element.textContent && !element.querySelector('img,br,svg,canvas,[contenteditable="false"]') && !element.hasAttribute('data-doc-object-id')) element.remove();
          }
        }

        function wrapRange(range, declarations, extra = {}) {
          const d = range.startContainer.ownerDocument;
          const block = leafBlockOf(range.startContainer);
          const fragment = range.extractContents();
          const span = d.createElement('span');
          for (const [property, value] of declarations) units.setInlineStyle(span, property, value);
          for (const [name, value] of Object.entries(extra)) span.setAttribute(name, value);
          span.appendChild(fragment);
          range.insertNode(span);
          if (block) removeEmptyInlines(block);
          return span;
        }

        function clearRange(range) {
          const block = leafBlockOf(range.startContainer);
          const fragment = range.extractContents();
          for (const element of Array.from(fragment.querySelectorAll('*'))) {
            element.removeAttribute('style');
            element.removeAttribute('data-doc-character-style');
            element.removeAttribute('data-orlix-script');
            if (['a', 'b', 'strong', 'i', 'em', 'u', 's', 'strike', 'sub', 'sup', 'font', 'span'].includes(element.localName)) unwrap(element);
          }
          // Leave the inline wrappers around the piece: split them at the range.
          const holderBlock = block;
          range.insertNode(fragment);
          if (holderBlock) {
            isolateFromInlineAncestors(holderBlock, range);
            removeEmptyInlines(holderBlock);
          }
        }

        // Moves the content of `range` out of its inline ancestors up to the block.
        function isolateFromInlineAncestors(block, range) {
          let ancestor = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentNode;
          while (ancestor && ancestor !== block && ancestor.parentNode && ancestor.parentNode !== block.parentNode) {
            const parent = ancestor.parentNode;
            if (ancestor === block) break;
            const d = block.ownerDocument;
            const before = d.createRange();
            before.setStart(ancestor, 0);
            before.setEnd(range.startContainer, range.startOffset);
            const after = d.createRange();
            after.setStart(range.endContainer, range.endOffset);
            after.setEnd(ancestor, ancestor.childNodes.length);
            const head = ancestor.cloneNode(false);
            head.appendChild(before.extractContents());
            const tail = ancestor.cloneNode(false);
            tail.appendChild(after.extractContents());
            parent.insertBefore(head, ancestor);
            parent.insertBefore(tail, ancestor.nextSibling);
            const middle = d.createRange();
            middle.selectNodeContents(ancestor);
            range.setStart(middle.startContainer, middle.startOffset);
            range.setEnd(middle.endContainer, middle.endOffset);
            unwrap(ancestor);
            ancestor = parent;
            if (parent === block) break;
          }
        }

        function computedSizePt(range) {
          const node = textNodesIn(range)[0] || range.startContainer;
          const element = node.nodeType === 1 ? node : node.parentNode;
          const pxSize = parseFloat(doc().defaultView.getComputedStyle(element).fontSize) || 16;
          return Math.round((pxSize * 72 / 96) * 100) / 100;
        }

        function titleCase(text) {
          return text.replace(/(^|[\s\u00a0])(\S)/g, (whole, space, letter) => space + letter.toUpperCase());
        }

        // Whether every piece already has a toggle's formatting (bold,
        // italic, underline, strikethrough, subscript, superscript).
        function coverage(command, pieces) {
          if (!has(TOGGLES, command)) throw new Error(`coverage needs a toggle command, got ${String(command)}`);
          return Array.from(pieces || []).every((piece) => isCovered(command, piece, leafBlockOf(piece.startContainer)));
        }

        // Runs one direct formatting command on a range (the live selection's
        // range). `options.pieces` gives the per-block ranges to work on
        // instead of the range's own (in document order); `options.off`
        // decides a toggle when the caller has looked at more text than these
        // pieces. Returns {changed, label}.
        function exec(command, value, range, options = {}) {
          const given = options && Array.isArray(options.pieces) ? options.pieces : null;
          if (!given && (!range || typeof range.cloneRange !== 'function')) throw new TypeError(`exec needs a range, got ${String(range)}`);
          if (!given && range.collapsed) return { changed: false, label: '' };
          const pieces = (given ? given.slice() : selectionSubranges(range)).reverse();
          if (!pieces.length) return { changed: false, label: '' };
          if (command === 'clearFormatting') {
            for (const piece of pieces) clearRange(piece);
            return { changed: true, label: historyLabel('cleared') };
          }
          if (command === 'changeCase') {
            const mode = String(value);
            if (!['lower', 'upper', 'title'].includes(mode)) throw new Error(`changeCase needs lower, upper or title, got ${mode}`);
            for (const piece of pieces) {
              for (const node of textNodesIn(piece)) {
                const start = node === piece.startContainer ? piece.startOffset : 0;
                const end = node === piece.endContainer ? piece.endOffset : node.data.length;
                const part = node.data.slice(start, end);
                const changed = mode === 'lower' ? part.toLocaleLowerCase() : mode === 'upper' ? part.toLocaleUpperCase() : titleCase(part);
                node.data = node.data.slice(0, start) + changed + node.data.slice(end);
              }
            }
            return { changed: true, label: historyLabel('formatting') };
          }
          if (has(TOGGLES, command)) {
            const toggle = TOGGLES[command];
            const off = typeof options.off === 'boolean' ? options.off : coverage(command, pieces);
            for (const piece of pieces) {
              if (toggle.line) {
                toggleLine(piece, toggle, !off);
                continue;
              }
              const fragmentProps = [toggle.property];
              const declarations = [[toggle.property, off ? toggle.off : toggle.on]];
              const extra = {};
              if (toggle.script) {
                if (!off) {
                  declarations.push(['font-size', '0.8em']);
                  extra['data-orlix-script'] = toggle.script;
                }
              }
              const block = leafBlockOf(piece.startContainer);
              const span = wrapRange(piece, declarations, extra);
              stripNested(span, fragmentProps, toggle.tags);
              if (off && toggle.script) {
                units.removeInlineStyle(span, 'font-size');
                isolateScript(span, toggle);
              }
              if (block) removeEmptyInlines(block);
            }
            return { changed: true, label: historyLabel('formatting') };
          }
          const setters = {
            color: () => [['color', value || '#111111'], ['color']],
            highlight: () => [['background-color', value || 'transparent'], ['background-color']],
            fontName: () => [['font-family', `"${String(value || 'Inter').replace(/["'\\;{}<>]/g, '')}"`], ['font-family']],
            fontSize: () => {
              const size = Number(value);
              if (!Number.isFinite(size)) throw new Error(`fontSize needs a size in points, got ${String(value)}`);
              return [['font-size', pt(Math.min(MAX_FONT_PT, Math.max(MIN_FONT_PT, size)))], ['font-size']];
            },
          };
          if (command === 'grow' || command === 'shrink') {
            for (const piece of pieces) {
              const size = nextFontSize(computedSizePt(piece), command === 'grow' ? 1 : -1);
              const span = wrapRange(piece, [['font-size', pt(size)]]);
              stripNested(span, ['font-size'], []);
            }
            return { changed: true, label: historyLabel('formatting') };
          }
          if (command === 'highlight' && (!value || value === 'transparent')) {
            for (const piece of pieces) removeHighlight(piece);
            return { changed: true, label: historyLabel('formatting') };
          }
          if (!has(setters, command)) throw new Error(`Unknown formatting command: ${String(command)}`);
          const [declaration, props] = setters[command]();
          const safe = safeValue(declaration[1]);
          if (!safe) throw new Error(`Formatting value is not allowed: ${String(value)}`);
          for (const piece of pieces) {
            const span = wrapRange(piece, [[declaration[0], safe]]);
            stripNested(span, props, []);
          }
          return { changed: true, label: historyLabel('formatting') };
        }

        // Script removal also lifts the text out of an enclosing script wrapper.
        function isolateScript(span, toggle) {
          const wrapper = span.parentNode && span.parentNode.closest
            ? span.parentNode.closest(`${toggle.tags.join(',')},[data-orlix-script="${toggle.script}"]`)
            : null;
          if (!wrapper) return;
          const block = leafBlockOf(wrapper);
          if (!block) return;
          const range = span.ownerDocument.createRange();
          range.selectNode(span);
          isolateFromInlineAncestors(block, range);
        }

        // Character style on each sub-range.
        function applyCharacterStyle(name, range, { pieces = null } = {}) {
          const styles = modelStyles();
          if (!has(styles, name) || resolved(name).type !== 'character') throw new Error(`Unknown character style: ${String(name)}`);
          const list = Array.isArray(pieces) ? pieces : null;
          const text = list ? list.map((piece) => piece.toString()).join('') : (range && !range.collapsed ? range.toString() : '');
          if (!text.trim()) return { changed: false, label: '', message: tr('styleSelectTextFirst', 'Select text first.') };
          for (const piece of (list ? list.slice() : selectionSubranges(range)).reverse()) {
            const span = wrapRange(piece, [], { 'data-doc-character-style': name });
            for (const inner of Array.from(span.querySelectorAll('[data-doc-character-style]'))) {
              inner.removeAttribute('data-doc-character-style');
              inner.removeAttribute('style');
            }
          }
          refreshStylesheet();
          return { changed: true, label: historyLabel('styleApplied') };
        }

        // Character styles off each sub-range: the runs the piece lies in are
        // cut at its ends and the piece's part loses the mark, as do runs
        // inside it. Returns {changed, label}.
        function removeCharacterStyle(range, { pieces = null } = {}) {
          const list = Array.isArray(pieces) ? pieces : (range && !range.collapsed ? selectionSubranges(range) : []);
          const marked = (element) => element.hasAttribute('data-doc-character-style');
          let changed = false;
          for (const piece of list.slice().reverse()) {
            const block = leafBlockOf(piece.startContainer);
            const span = wrapRange(piece, []);
            const holder = span.parentNode;
            const top = cutAround(span, block, marked);
            const cleared = top || span;
            for (const element of [cleared, ...cleared.querySelectorAll('[data-doc-character-style]')]) {
              if (!marked(element)) continue;
              element.removeAttribute('data-doc-character-style');
              changed = true;
              if (element.localName === 'span' && !element.attributes.length && element !== span) unwrap(element);
            }
            if (span.isConnected && !span.attributes.length) unwrap(span);
            removeEmptyInlines(block || holder);
          }
          return changed ? { changed: true, label: historyLabel('characterStyleRemoved') } : { changed: false, label: '' };
        }

        // ---- style editor operations (the caller lays the document out again) ----

        function isDefault(name) {
          return has(defaults.DEFAULT_DOCUMENT_STYLES, name);
        }

        function requireStyle(name) {
          const styles = modelStyles();
          if (!has(styles, name)) throw new Error(`Unknown style: ${String(name)}`);
          return styles;
        }

        function store(name, definition) {
          const model = getModel();
          const normalizedStyle = defaults.normalizeStyleDefinition(name, definition, model.outlineNumbering);
          model.styles[name] = normalizedStyle;
          model.updatedAt = new Date().toISOString();
          resolvedCache.key = null;
          return normalizedStyle;
        }

        // Stores an edited style. Returns {ok, label} or {ok: false, message}.
        function applyStyleEdit(name, draft) {
          const styles = requireStyle(name);
          const basedOn = draft && typeof draft.basedOn === 'string' ? draft.basedOn : '';
          if (basedOn && (basedOn === name || styleDependsOn(styles, name, basedOn))) {
            return { ok: false, message: tr('styleBasedOnCycle', CYCLE_MESSAGE) };
          }
          const next = { ...copy(styles[name]), ...copy(draft), basedOn, autoUpdate: false };
          next.outlineLevel = styles[name].outlineLevel;
          next.numberingLevel = styles[name].numberingLevel;
          next._explicit = styleExplicitPropsAgainstParent(styles, name, next);
          store(name, next);
          refreshStylesheet();
          return { ok: true, label: historyLabel('stylesChanged') };
        }

        function resetStyle(name) {
          if (!isDefault(name)) throw new Error(`Only a default style can be reset, got ${String(name)}`);
          const model = getModel();
          const fresh = defaults.normalizeAllStyles({}, model.outlineNumbering)[name];
          model.styles[name] = fresh;
          model.updatedAt = new Date().toISOString();
          refreshStylesheet();
          return { ok: true, label: historyLabel('stylesChanged') };
        }

        // A new style of a type; returns its key (no history entry).
        function newStyle(type) {
          if (type !== 'paragraph' && type !== 'character') throw new Error(`A style type is paragraph or character, got ${String(type)}`);
          const styles = modelStyles();
          const base = type === 'paragraph' ? 'normal' : 'emphasis';
          const count = Object.values(styles).filter((style) => style.type === type).length + 1;
          const key = ids.newObjectId('style');
          store(key, {
            ...copy(styles[base]),
            displayName: tf('styleCustomName', { count }, 'Custom style {count}'),
            basedOn: base,
            nextStyle: type === 'paragraph' ? 'normal' : '',
            outlineLevel: 0,
            numberingLevel: 0,
            autoUpdate: false,
            _explicit: [],
          });
          refreshStylesheet();
          return key;
        }

        function duplicateStyle(name) {
          const styles = requireStyle(name);
          const key = ids.newObjectId('style');
          const copyName = tf('styleCopyName', { name: shownStyleName(name, styles[name]) }, '{name} Copy');
          store(key, { ...copy(styles[name]), displayName: copyName, autoUpdate: false });
          refreshStylesheet();
          return key;
        }

        // Markup that used a deleted style: its blocks become Normal ones,
        // its character runs lose the mark and their inline style. Works on
        // any container (live pages, a sleeping page's saved markup);
        // returns how many elements changed.
        function releaseStyle(name, container) {
          if (!container || typeof container.querySelectorAll !== 'function') throw new TypeError(`releaseStyle needs a container, got ${String(container)}`);
          let changed = 0;
          for (const block of Array.from(container.querySelectorAll('[data-doc-style]'))) {
            if (block.getAttribute('data-doc-style') !== name) continue;
            block.setAttribute('data-doc-style', 'normal');
            changed += 1;
          }
          for (const run of Array.from(container.querySelectorAll('[data-doc-character-style]'))) {
            if (run.getAttribute('data-doc-character-style') !== name) continue;
            run.removeAttribute('data-doc-character-style');
            run.removeAttribute('style');
            changed += 1;
          }
          return changed;
        }

        // Deletes a custom style: children move to its parent, blocks to
        // "normal", character runs lose the style.
        function deleteStyle(name, container) {
          const styles = requireStyle(name);
          if (isDefault(name)) throw new Error(`A default style cannot be deleted: ${name}`);
          const model = getModel();
          const removed = styles[name];
          const parent = removed.basedOn && has(styles, removed.basedOn) ? removed.basedOn : '';
          for (const [key, style] of Object.entries(styles)) {
            if (key === name) continue;
            if (style.basedOn === name) {
              const fallback = style.type === 'character' ? '' : 'normal';
              style.basedOn = parent || fallback;
            }
            if (style.nextStyle === name) style.nextStyle = 'normal';
          }
          const numbering = outline.normalizeOutlineNumbering(model.outlineNumbering);
          for (const level of numbering.levels) if (level.linkedStyle === name) level.linkedStyle = '';
          model.outlineNumbering = numbering;
          delete model.styles[name];
          releaseStyle(name, container || doc());
          model.updatedAt = new Date().toISOString();
          resolvedCache.key = null;
          refreshStylesheet();
          return { ok: true, label: historyLabel('stylesChanged') };
        }

        return {
          applyStyleEdit,
          resetStyle,
          newStyle,
          duplicateStyle,
          deleteStyle,
          releaseStyle,
          applyDocumentStyles,
          refreshStylesheet,
          resolvedStyleDefinition: resolved,
          shownName: (name) => shownStyleName(name, modelStyles()[name]),
          flowRules,
          applyHeadingNumbering,
          toggleHeadingNumbering,
          setStyle,
          applyCharacterStyle,
          removeCharacterStyle,
          selectionSubranges,
          coverage,
          exec,
        };
      }

      return {
        LABELS,
        LABEL_KEYS,
        CYCLE_MESSAGE,
        shownStyleName,
        FONT_SIZE_STEPS,
        resolveDefinition,
        styleDependsOn,
        styleExplicitPropsAgainstParent,
        cssDeclarations,
        stylesheetText,
        flowRulesFor,
        nextFontSize,
        headingLabels,
        createStyleRuntime,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
