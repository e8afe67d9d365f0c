// Page setup records: normalization of the page setup (paper, orientation,
// margins, columns, separators, border), the header/footer and page-number
// records, the section records and the sections list, and the mirroring of the
// first section into the document's top-level page/header/footer/pageNumber.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentPageSetup', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentIds'],
    optional: [],
    create({ OrlixDocumentUnits: units, OrlixDocumentIds: ids }) {
      const { numeric, clamp } = units;
      const MAX_COLUMNS = 12;
      const MIN_PAGE_MM = 25;
      const MAX_PAGE_MM = 1200;
      // The body of a page never shrinks below this, whatever the margins say.
      const MIN_BODY_MM = 10;
      // Column gaps never squeeze a column below this width.
      const MIN_COLUMN_MM = 5;
      const WRITING_MODES = Object.freeze(['lr-tb', 'rl-tb', 'tb-rl', 'tb-lr', 'lr', 'rl', 'tb', 'page']);
      const START_TYPES = Object.freeze(['next-page', 'even-page', 'odd-page', 'continuous']);
      const PAGE_NUMBER_POSITIONS = Object.freeze([
        'bottom-left', 'bottom-center', 'bottom-right', 'top-left', 'top-center', 'top-right',
      ]);
      const PAGE_NUMBER_FORMATS = Object.freeze(['decimal', 'lower-roman', 'upper-roman', 'lower-alpha', 'upper-alpha']);
      const COLUMN_SEPARATOR_STYLES = ['solid', 'dotted', 'dashed', 'dot-dashed'];
      const VERTICAL_ALIGNS = ['top', 'middle', 'bottom'];
      const FOOTNOTE_SEPARATOR_STYLES = ['none', 'solid', 'dotted', 'dash', 'dot-dash', 'dot-dot-dash', 'long-dash', 'wave'];
      const ADJUSTMENTS = ['left', 'center', 'right'];
      const ONE_POINT_MM = 25.4 / 72;
      const HALF_POINT_MM = 25.4 / 144;
      const DEFAULT_BORDER = Object.freeze({ enabled: false, color: '#2563eb', width: 1, style: 'solid' });
      const SIDES = ['top', 'right', 'bottom', 'left'];

      const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function copy(value) {
        return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
      }

      function clampedNumber(value, low, high, fallback) {
        const number = numeric(value);
        return number === null ? fallback : clamp(number, low, high);
      }

      function hexColour(value, fallback) {
        const match = /^#?([0-9a-f]{6})$/i.exec(typeof value === 'string' ? value.trim() : '');
        return match ? `#${match[1].toLowerCase()}` : fallback;
      }

      function oneOf(value, allowed, fallback) {
        return allowed.includes(value) ? value : fallback;
      }

      function normalizeMargins(raw) {
        const preset = units.marginPreset('normal');
        const source = isRecord(raw) ? raw : {};
        const margins = { ...source };
        for (const side of SIDES) {
          const number = numeric(source[side]);
          margins[side] = number === null ? preset[side] : Math.max(0, number);
        }
        return margins;
      }

      function normalizeColumnDefinitions(raw, columns) {
        const stored = Array.isArray(raw) ? raw : [];
        const list = [];
        for (let i = 0; i < columns; i += 1) {
          const source = isRecord(stored[i]) ? stored[i] : {};
          const weight = numeric(source.relWidth);
          const gap = numeric(source.gapAfterMm);
          list.push({
            ...source,
            relWidth: weight === null || weight === 0 ? 1 : Math.max(0.001, weight),
            startIndentMm: clampedNumber(source.startIndentMm, 0, 100, 0),
            endIndentMm: clampedNumber(source.endIndentMm, 0, 100, 0),
            gapAfterMm: gap !== null && i < columns - 1 ? clamp(gap, 0, 100) : null,
          });
        }
        return list;
      }

      function normalizeColumnSeparator(raw) {
        const source = isRecord(raw) ? raw : {};
        return {
          ...source,
          enabled: source.enabled === true,
          style: oneOf(source.style, COLUMN_SEPARATOR_STYLES, 'solid'),
          widthMm: clampedNumber(source.widthMm, 0, 10, ONE_POINT_MM),
          heightPct: clampedNumber(source.heightPct, 0, 100, 100),
          verticalAlign: oneOf(source.verticalAlign, VERTICAL_ALIGNS, 'middle'),
          color: hexColour(source.color, '#000000'),
        };
      }

      function normalizeFootnoteSeparator(raw) {
        const source = isRecord(raw) ? raw : {};
        const stored = source.style === 'dashed' ? 'dash' : source.style;
        const style = oneOf(stored, FOOTNOTE_SEPARATOR_STYLES, 'solid');
        let width = clampedNumber(source.widthMm, 0, 10, HALF_POINT_MM);
        // Older documents stored one point as the default width.
        if (Math.abs(width - ONE_POINT_MM) <= 0.000001) width = HALF_POINT_MM;
        return {
          ...source,
          style,
          enabled: !(source.enabled === false || style === 'none'),
          widthMm: width,
          relWidthPct: clampedNumber(source.relWidthPct, 0, 100, 37.5),
          adjustment: oneOf(source.adjustment, ADJUSTMENTS, 'left'),
          color: hexColour(source.color, '#374151'),
          distanceBeforeMm: clampedNumber(source.distanceBeforeMm, 0, 100, 0),
          distanceAfterMm: clampedNumber(source.distanceAfterMm, 0, 100, 2),
        };
      }

      // Two opposite margins that leave less than MIN_BODY_MM are scaled down
      // together, keeping their proportion.
      function fitPair(first, second, extent, extra = 0) {
        const room = Math.max(0, extent - MIN_BODY_MM);
        const total = first + second + extra;
        if (total <= room || total === 0) return [first, second, extra];
        const factor = room / total;
        return [first * factor, second * factor, extra * factor];
      }

      function keepUsableBody(setup) {
        const margins = setup.margins;
        const gutter = numeric(setup.gutterMm);
        const [left, right, gutterFit] = fitPair(margins.left, margins.right, setup.widthMm, gutter === null ? 0 : Math.max(0, gutter));
        margins.left = left;
        margins.right = right;
        if (gutter !== null) setup.gutterMm = gutterFit;

        const contentTop = numeric(setup.contentTopMm);
        const contentBottom = numeric(setup.contentBottomMm);
        const top = Math.max(margins.top, contentTop === null ? 0 : contentTop);
        const bottom = Math.max(margins.bottom, contentBottom === null ? 0 : contentBottom);
        const [topFit, bottomFit] = fitPair(top, bottom, setup.heightMm);
        if (topFit !== top || bottomFit !== bottom) {
          margins.top = Math.min(margins.top, topFit);
          margins.bottom = Math.min(margins.bottom, bottomFit);
          if (contentTop !== null) setup.contentTopMm = Math.min(Math.max(0, contentTop), topFit);
          if (contentBottom !== null) setup.contentBottomMm = Math.min(Math.max(0, contentBottom), bottomFit);
        }

        if (setup.columns > 1) {
          const body = setup.widthMm - margins.left - margins.right - (gutter === null ? 0 : setup.gutterMm);
          const gaps = setup.columnDefinitions.slice(0, -1)
            .map((column) => (column.gapAfterMm === null ? setup.columnGapMm : column.gapAfterMm));
          const gapTotal = gaps.reduce((sum, gap) => sum + gap, 0);
          const room = Math.max(0, body - setup.columns * MIN_COLUMN_MM);
          if (gapTotal > room) {
            const factor = gapTotal === 0 ? 0 : room / gapTotal;
            setup.columnGapMm *= factor;
            for (const column of setup.columnDefinitions) {
              if (column.gapAfterMm !== null) column.gapAfterMm *= factor;
            }
          }
        }
      }

      function presetOf(pageSizes, size) {
        return typeof size === 'string' && isRecord(pageSizes) && has(pageSizes, size) ? pageSizes[size] : null;
      }

      function normalizePageSpec(page, pageSizes = units.PAGE_SIZES, margins = units.MARGINS) {
        const source = isRecord(page) ? copy(page) : {};
        const normalMargins = isRecord(margins) && isRecord(margins.normal) ? margins.normal : units.MARGINS.normal;
        const setup = {
          size: 'A4',
          orientation: 'portrait',
          margins: { ...normalMargins },
          columns: 1,
          columnGapMm: 8,
          writingMode: 'lr-tb',
          color: '#ffffff',
          border: { ...DEFAULT_BORDER },
          ...source,
        };
        setup.hyphenate = source.hyphenate === true;
        setup.margins = normalizeMargins({ ...normalMargins, ...(isRecord(source.margins) ? source.margins : {}) });
        setup.border = { ...DEFAULT_BORDER, ...(isRecord(source.border) ? source.border : {}) };
        const columns = numeric(source.columns);
        setup.columns = columns === null ? 1 : clamp(Math.floor(columns), 1, MAX_COLUMNS);
        setup.columnGapMm = clampedNumber(source.columnGapMm, 0, 100, 8);
        setup.writingMode = oneOf(source.writingMode, WRITING_MODES, 'lr-tb');
        setup.columnDefinitions = normalizeColumnDefinitions(source.columnDefinitions, setup.columns);
        setup.columnSeparator = normalizeColumnSeparator(source.columnSeparator);
        setup.footnoteSeparator = normalizeFootnoteSeparator(source.footnoteSeparator);
        if (typeof setup.orientation !== 'string' || setup.orientation === '') setup.orientation = 'portrait';

        const preset = presetOf(pageSizes, setup.size);
        if (preset) {
          const landscape = setup.orientation === 'landscape';
          setup.widthMm = landscape ? preset.height : preset.width;
          setup.heightMm = landscape ? preset.width : preset.height;
        } else {
          setup.size = 'Custom';
          const width = numeric(source.widthMm);
          const height = numeric(source.heightMm);
          setup.widthMm = width !== null && width > 0 ? width : units.PAGE_SIZES.A4.width;
          setup.heightMm = height !== null && height > 0 ? height : units.PAGE_SIZES.A4.height;
        }
        setup.widthMm = clamp(setup.widthMm, MIN_PAGE_MM, MAX_PAGE_MM);
        setup.heightMm = clamp(setup.heightMm, MIN_PAGE_MM, MAX_PAGE_MM);
        keepUsableBody(setup);
        return setup;
      }

      const escapeHtml = units.escapeHtml;

      function textFromHeaderHtml(html) {
        return html
          .replace(/<br\s*\/?>/gi, '\n')
          .replace(/<[^>]*>/g, '')
          .replace(/&nbsp;/g, ' ')
          .trim();
      }

      function normalizeHeaderFooterSpec(raw, escape = escapeHtml) {
        const source = isRecord(raw) ? copy(raw) : {};
        const text = typeof source.text === 'string' ? source.text : '';
        const html = typeof source.html === 'string' ? source.html : escape(text);
        return {
          ...source,
          text: typeof source.html === 'string' ? textFromHeaderHtml(html) : text,
          html,
          firstHtml: typeof source.firstHtml === 'string' ? source.firstHtml : '',
          evenHtml: typeof source.evenHtml === 'string' ? source.evenHtml : '',
          differentFirstPage: source.differentFirstPage === true,
          differentOddEven: source.differentOddEven === true,
          linkToPrevious: source.linkToPrevious === true,
        };
      }

      function normalizePageNumberSpec(raw) {
        const source = isRecord(raw) ? copy(raw) : {};
        const restart = numeric(source.restartAt);
        return {
          ...source,
          enabled: source.enabled === true,
          position: oneOf(source.position, PAGE_NUMBER_POSITIONS, 'bottom-center'),
          restartAt: restart !== null && restart > 0 ? Math.max(1, restart) : null,
          format: oneOf(source.format, PAGE_NUMBER_FORMATS, 'decimal'),
          showOnFirstPage: source.showOnFirstPage !== false,
        };
      }

      // One section record; parts the source lacks come from `legacy` (the
      // document model's top-level page/header/footer/pageNumber).
      function cloneSection(source, id, legacy) {
        const from = isRecord(source) ? source : {};
        const fallback = isRecord(legacy) ? legacy : {};
        const pick = (key) => (from[key] !== undefined && from[key] !== null ? from[key] : fallback[key]);
        const sectionId = typeof id === 'string' && id !== '' ? id : from.id;
        if (typeof sectionId !== 'string' || sectionId === '') {
          throw new TypeError(`A section needs an id, got ${String(sectionId)}`);
        }
        return {
          ...copy(from),
          id: sectionId,
          name: typeof from.name === 'string' ? from.name : '',
          startType: oneOf(from.startType, START_TYPES, 'next-page'),
          page: normalizePageSpec(pick('page')),
          header: normalizeHeaderFooterSpec(pick('header')),
          footer: normalizeHeaderFooterSpec(pick('footer')),
          pageNumber: normalizePageNumberSpec(pick('pageNumber')),
        };
      }

      // The sections list of a model, rebuilt: never empty, every section
      // normalized, ids present and unique. Writes model.sections.
      function ensureSectionsModel(model) {
        if (!isRecord(model)) throw new TypeError(`ensureSectionsModel needs a document model, got ${String(model)}`);
        const stored = Array.isArray(model.sections) ? model.sections : [];
        const seen = new Set();
        const sections = stored.length === 0
          ? [cloneSection({}, 'section-1', model)]
          : stored.map((entry, index) => {
            const raw = isRecord(entry) ? entry : {};
            let id = typeof raw.id === 'string' && raw.id !== '' ? raw.id : `section-${index + 1}`;
            if (seen.has(id)) id = ids.newObjectId('section');
            seen.add(id);
            return cloneSection(raw, id, model);
          });
        model.sections = sections;
        return sections;
      }

      // The four top-level fields always equal the first section's records.
      function syncLegacySectionFields(model) {
        const sections = Array.isArray(model && model.sections) && model.sections.length
          ? model.sections
          : ensureSectionsModel(model);
        const first = sections[0];
        model.page = copy(first.page);
        model.header = copy(first.header);
        model.footer = copy(first.footer);
        model.pageNumber = copy(first.pageNumber);
        return model;
      }

      return {
        MAX_COLUMNS,
        MIN_BODY_MM,
        WRITING_MODES,
        START_TYPES,
        PAGE_NUMBER_POSITIONS,
        PAGE_NUMBER_FORMATS,
        normalizePageSpec,
        normalizeHeaderFooterSpec,
        normalizePageNumberSpec,
        cloneSection,
        ensureSectionsModel,
        syncLegacySectionFields,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
