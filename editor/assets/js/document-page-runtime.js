// Page runtime: builds page elements for a section (paper size, margins with
// gutter and mirroring, columns, colour, writing mode as CSS variables and
// attributes), creates, inserts and renumbers pages in the page stack, builds
// the generated column boxes of multi-column pages, and runs the decoration
// pass that fills headers, footers, page numbers (every format, position and
// restart), fields, page borders and column rules after each layout; and
// virtualizes long documents: pages far from the view keep a snapshot of
// their content instead of the content itself.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentPageRuntime', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentPageSetup', 'OrlixDocumentOutlineNumbering', 'OrlixDocumentPositions',
      'OrlixDocumentPageDom'],
    optional: ['OrlixDocumentContentSanitizer'],
    create({
      OrlixDocumentPositions: positions,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentUnits: units,
      OrlixDocumentPageSetup: pageSpecs,
      OrlixDocumentOutlineNumbering: outline,
      OrlixDocumentContentSanitizer: sanitizer,
    }) {
      const POSITIONS = pageSpecs.PAGE_NUMBER_POSITIONS;
      const UNTITLED = 'Untitled document';
      const HEADER_DISTANCE_MM = 10;
      const FOOTER_DISTANCE_MM = 9;
      const COLUMN_CLASS = 'doc-unequal-flow-column';
      const UNEQUAL_TOLERANCE = 0.0001;

      const px = (mm) => `${units.px(mm)}px`;
      const finite = (value, fallback = 0) => (Number.isFinite(Number(value)) && value !== null && value !== '' ? Number(value) : fallback);

      // Page numbers are written with the outline counters' number styles.
      function formatPageNumber(value, format) {
        return outline.formatOutlineValue(value, format);
      }

      // Left and right margins of a physical page, with gutter and mirroring.
      function sideMargins(pageSetup, physicalNumber) {
        const gutter = Math.max(0, finite(pageSetup.gutterMm));
        const even = physicalNumber % 2 === 0;
        if (pageSetup.mirrorMargins === true && even) {
          return { left: pageSetup.margins.right, right: pageSetup.margins.left + gutter };
        }
        return { left: pageSetup.margins.left + gutter, right: pageSetup.margins.right };
      }

      function verticalMargins(pageSetup) {
        return {
          top: Math.max(pageSetup.margins.top, finite(pageSetup.contentTopMm)),
          bottom: Math.max(pageSetup.margins.bottom, finite(pageSetup.contentBottomMm)),
        };
      }

      function hasUnequalColumns(pageSetup) {
        const list = pageSetup.columnDefinitions || [];
        return list.some((column) => Math.abs(column.relWidth - list[0].relWidth) > UNEQUAL_TOLERANCE);
      }

      // Column boxes of a page: widths in mm and gaps after each column.
      function columnGeometry(pageSetup, bodyWidthMm) {
        const count = Math.max(1, pageSetup.columns || 1);
        const definitions = pageSetup.columnDefinitions && pageSetup.columnDefinitions.length === count
          ? pageSetup.columnDefinitions
          : Array.from({ length: count }, () => ({ relWidth: 1, gapAfterMm: null, startIndentMm: 0, endIndentMm: 0 }));
        const gaps = definitions.map((column, i) => (i === count - 1 ? 0
          : (column.gapAfterMm === null || column.gapAfterMm === undefined ? pageSetup.columnGapMm : column.gapAfterMm)));
        const available = Math.max(0, bodyWidthMm - gaps.reduce((sum, gap) => sum + gap, 0));
        const weights = definitions.map((column) => Math.max(0.001, finite(column.relWidth, 1)));
        const totalWeight = weights.reduce((sum, weight) => sum + weight, 0);
        return definitions.map((column, i) => ({
          widthMm: (available * weights[i]) / totalWeight,
          gapAfterMm: gaps[i],
          weight: weights[i],
          startIndentMm: finite(column.startIndentMm),
          endIndentMm: finite(column.endIndentMm),
        }));
      }

      function createPageRuntime(options = {}) {
        const doc = () => options.document || root.document;
        const stack = () => (typeof options.stack === 'function' ? options.stack() : options.stack);
        const getModel = () => (typeof options.getModel === 'function' ? options.getModel() : null);
        // The catalog text of the interface language (options.translate), else the English wording.
        const tr = (key, fallback) => {
          const text = typeof options.translate === 'function' ? options.translate(key, fallback) : fallback;
          return typeof text === 'string' && text ? text : fallback;
        };

        function sections() {
          const model = getModel();
          return model && Array.isArray(model.sections) && model.sections.length ? model.sections : [];
        }

        function sectionById(id) {
          const list = sections();
          return list.find((section) => section.id === id) || list[0] || null;
        }

        function specOf(section) {
          return pageSpecs.normalizePageSpec(section && section.page);
        }

        const pages = () => pageDom.pages(stack());
        const contentBox = (page) => pageDom.contentBox(page);

        function createPage(index, section) {
          if (!Number.isInteger(index) || index < 0) throw new RangeError(`createPage needs a page index of 0 or more, got ${String(index)}`);
          const d = doc();
          const page = d.createElement('section');
          page.className = 'doc-page';
          page.dataset.page = String(index + 1);
          const parts = [
            ['div', 'page-header'],
            ['div', 'page-content'],
            ['div', 'page-footnotes'],
            ['div', 'page-footer'],
            ['div', 'page-number-field'],
          ].map(([tag, name]) => {
            const element = d.createElement(tag);
            element.className = name;
            return element;
          });
          const [, content, footnotes] = parts;
          content.setAttribute('contenteditable', 'true');
          content.setAttribute('spellcheck', 'true');
          content.dataset.pageContent = String(index);
          footnotes.setAttribute('aria-label', tr('uiPageFootnotes', 'Footnotes'));
          page.append(...parts);
          applySectionVarsToPage(page, section || sections()[0] || null);
          return page;
        }

        function ensurePage(index, section) {
          const holder = stack();
          const list = pages();
          while (list.length <= index) {
            const page = createPage(list.length, section);
            holder.appendChild(page);
            list.push(page);
          }
          const page = list[index];
          if (section && page.dataset.sectionId !== section.id) applySectionVarsToPage(page, section);
          return page;
        }

        function insertAfter(page, section) {
          const fresh = createPage(Number(page.dataset.page || 1), section || sectionById(page.dataset.sectionId));
          page.after(fresh);
          renumber();
          return fresh;
        }

        function renumber() {
          pages().forEach((page, index) => {
            page.dataset.page = String(index + 1);
            const content = contentBox(page);
            if (content) content.dataset.pageContent = String(index);
          });
        }

        // Section variables and attributes on one page (side margins follow its
        // current physical number).
        function applySectionVarsToPage(page, section) {
          if (!page) return page;
          const model = getModel() || {};
          const pageSetup = specOf(section);
          const physical = Number(page.dataset.page) || 1;
          const sides = sideMargins(pageSetup, physical);
          const vertical = verticalMargins(pageSetup);
          const set = (name, value) => page.style.setProperty(name, value);
          set('--page-width', px(pageSetup.widthMm));
          set('--page-height', px(pageSetup.heightMm));
          set('--margin-top', px(vertical.top));
          set('--margin-bottom', px(vertical.bottom));
          set('--margin-left', px(sides.left));
          set('--margin-right', px(sides.right));
          set('--header-distance', px(Math.max(0, finite(pageSetup.headerDistanceMm, HEADER_DISTANCE_MM))));
          set('--footer-distance', px(Math.max(0, finite(pageSetup.footerDistanceMm, FOOTER_DISTANCE_MM))));
          set('--column-count', pageSetup.columns > 1 ? String(pageSetup.columns) : 'auto');
          set('--column-gap', px(pageSetup.columnGapMm));
          set('--footnote-column-count', pageSetup.columns > 1 ? String(pageSetup.columns) : 'auto');
          set('--footnote-column-gap', px(pageSetup.columnGapMm));
          set('--page', typeof pageSetup.color === 'string' && pageSetup.color ? pageSetup.color : '#ffffff');
          const normal = model.styles && model.styles.normal;
          set('--doc-default-font-family', normal && normal.fontFamily ? String(normal.fontFamily) : 'Inter');
          set('--doc-default-font-size', `${normal && Number(normal.fontSize) > 0 ? Number(normal.fontSize) : 10.5}pt`);
          if (normal && Number(normal.lineHeight) > 0) set('--doc-default-line-height', String(Math.max(0.8, Number(normal.lineHeight))));
          if (section) page.dataset.sectionId = section.id;
          page.dataset.mirrorMargins = pageSetup.mirrorMargins === true ? '1' : '0';
          page.dataset.gutterMm = String(Math.max(0, finite(pageSetup.gutterMm)));
          page.dataset.unequalColumns = pageSetup.columns > 1 && hasUnequalColumns(pageSetup) ? '1' : '0';
          const border = pageSetup.border || {};
          page.dataset.pageBorderDisplay = typeof border.display === 'string' ? border.display : 'allPages';
          page.dataset.pageBorderOffsetFrom = border.offsetFrom === 'text' ? 'text' : 'page';
          const content = contentBox(page);
          if (content) {
            content.lang = model.proofingLanguage || 'en';
            content.setAttribute('spellcheck', model.proofingEnabled === false ? 'false' : 'true');
            content.classList.toggle('hyphenate', pageSetup.hyphenate === true);
            content.dataset.pageWritingMode = pageSetup.writingMode;
            content.dataset.pageTextDirection = /^rl/.test(pageSetup.writingMode) ? 'rtl' : 'ltr';
          }
          return page;
        }

        // The flow boxes of a page: the content box itself, or one generated
        // column box per column (in filling order) for a multi-column section.
        function setUpFlowTargets(page, section) {
          const content = contentBox(page);
          for (const old of Array.from(content.querySelectorAll(':scope > [data-doc-generated="unequal-column"]'))) {
            while (old.firstChild) content.insertBefore(old.firstChild, old);
            old.remove();
          }
          for (const name of ['display', 'grid-template-columns', 'grid-template-rows', 'column-count', 'column-gap', 'direction']) {
            content.style.removeProperty(name);
          }
          delete content.dataset.unequalColumnFlow;
          delete content.dataset.columnFlow;
          delete content.dataset.columnFlowDirection;
          const pageSetup = specOf(section);
          if (pageSetup.columns < 2) return [content];
          const physical = Number(page.dataset.page) || 1;
          const sides = sideMargins(pageSetup, physical);
          const geometry = columnGeometry(pageSetup, pageSetup.widthMm - sides.left - sides.right);
          const tracks = [];
          geometry.forEach((column, i) => {
            tracks.push(`minmax(0, ${column.weight}fr)`);
            if (i < geometry.length - 1) tracks.push(px(column.gapAfterMm));
          });
          content.style.setProperty('display', 'grid');
          content.style.setProperty('grid-template-columns', tracks.join(' '));
          content.style.setProperty('grid-template-rows', 'minmax(0, 1fr)');
          content.dataset.columnFlow = '1';
          if (hasUnequalColumns(pageSetup)) content.dataset.unequalColumnFlow = '1';
          const rtl = /^rl/.test(pageSetup.writingMode);
          content.dataset.columnFlowDirection = rtl ? 'rtl' : 'ltr';
          // Columns stand left to right; right-to-left text fills them from the right.
          content.style.setProperty('direction', 'ltr');
          const columns = geometry.map((column, i) => {
            const box = doc().createElement('div');
            box.className = COLUMN_CLASS;
            box.setAttribute('data-doc-generated', 'unequal-column');
            box.dataset.columnIndex = String(i);
            box.setAttribute('contenteditable', 'true');
            box.style.gridColumn = String(i * 2 + 1);
            box.style.gridRow = '1';
            if (column.startIndentMm) box.style.paddingInlineStart = `${column.startIndentMm}mm`;
            if (column.endIndentMm) box.style.paddingInlineEnd = `${column.endIndentMm}mm`;
            if (rtl) box.style.direction = 'rtl';
            content.appendChild(box);
            return box;
          });
          return rtl ? columns.reverse() : columns;
        }

        // Columns of a continuous section below a break on a page that began
        // in a one-column section: a fixed-height box holding column boxes.
        function createSectionFragment(section, heightPx) {
          const pageSetup = specOf(section);
          const d = doc();
          const fragment = d.createElement('div');
          fragment.className = 'doc-section-flow-fragment';
          fragment.setAttribute('data-doc-generated', 'section-fragment');
          fragment.dataset.sectionId = section.id;
          fragment.dataset.columnCount = String(pageSetup.columns);
          fragment.setAttribute('contenteditable', 'true');
          const tracks = [];
          for (let i = 0; i < pageSetup.columns; i += 1) {
            tracks.push(`minmax(0, ${pageSetup.columnDefinitions[i].relWidth}fr)`);
            if (i < pageSetup.columns - 1) tracks.push(px(pageSetup.columnGapMm));
          }
          fragment.style.display = 'grid';
          fragment.style.gridTemplateColumns = tracks.join(' ');
          fragment.style.gridTemplateRows = 'minmax(0, 1fr)';
          fragment.style.width = '100%';
          fragment.style.height = `${Math.max(18, Math.round(heightPx * 10) / 10)}px`;
          fragment.style.overflow = 'hidden';
          const rtl = /^rl/.test(pageSetup.writingMode);
          fragment.dataset.columnFlowDirection = rtl ? 'rtl' : 'ltr';
          const columns = [];
          for (let i = 0; i < pageSetup.columns; i += 1) {
            const column = d.createElement('div');
            column.className = 'doc-section-flow-column';
            column.setAttribute('data-doc-generated', 'section-fragment-column');
            column.dataset.columnIndex = String(i);
            column.style.gridColumn = String(i * 2 + 1);
            column.style.gridRow = '1';
            column.style.minWidth = '0';
            column.style.height = '100%';
            column.style.overflow = 'hidden';
            if (rtl) column.style.direction = 'rtl';
            fragment.appendChild(column);
            columns.push(column);
          }
          return { element: fragment, columns: rtl ? columns.reverse() : columns };
        }

        // ---- decorations -------------------------------------------------------

        function sanitize(html) {
          const text = typeof html === 'string' ? html : '';
          return sanitizer ? sanitizer.sanitizeHtml(text) : text.replace(/[<>]/g, '');
        }

        // The header or footer record in force for a section: links to the
        // previous section are followed back to the first unlinked one.
        function linkedSectionPart(section, kind) {
          const list = sections();
          let index = list.indexOf(section);
          if (index < 0) return pageSpecs.normalizeHeaderFooterSpec(section && section[kind]);
          while (index > 0 && list[index][kind] && list[index][kind].linkToPrevious === true) index -= 1;
          return pageSpecs.normalizeHeaderFooterSpec(list[index][kind]);
        }

        function headerFooterVariantHtml(pageSetup, firstInSection, isEven) {
          if (firstInSection && pageSetup.differentFirstPage) return pageSetup.firstHtml || '';
          if (isEven && pageSetup.differentOddEven) return pageSetup.evenHtml || '';
          return pageSetup.html || '';
        }

        function fieldValue(kind, context) {
          switch (kind) {
            case 'page': return String(context.pageFormatted || context.displayPage || context.page || 1);
            case 'num-pages': return String(context.pages);
            case 'section': return String(context.section);
            case 'section-page': return String(context.sectionPage);
            case 'section-pages': return String(context.sectionPages);
            case 'title': return String(context.title);
            case 'heading-1': return context.heading1 || '';
            case 'heading-2': return context.heading2 || '';
            case 'heading-3': return context.heading3 || '';
            case 'heading-4': return context.heading4 || '';
            case 'date': return context.date || '';
            case 'time': return context.time || '';
            default: return '';
          }
        }

        function renderFieldsIn(container, context) {
          for (const field of container.querySelectorAll('[data-field]')) {
            const value = fieldValue(field.getAttribute('data-field'), context);
            if (field.textContent !== value) field.textContent = value;
            field.setAttribute('contenteditable', 'false');
          }
        }

        function borderLayer(page, pageSetup, firstInSection) {
          let layer = page.querySelector(':scope > .page-border-layer');
          const border = pageSetup.border || {};
          const display = String(border.display || 'allPages').toLowerCase();
          const visible = border.enabled === true
            && !(display === 'firstpage' && !firstInSection)
            && !(display === 'notfirstpage' && firstInSection);
          if (!visible) {
            if (layer) layer.remove();
            return;
          }
          if (!layer) {
            layer = doc().createElement('div');
            layer.className = 'page-border-layer';
            layer.setAttribute('aria-hidden', 'true');
            page.appendChild(layer);
          }
          const style = ['solid', 'dashed', 'dotted', 'double'].includes(border.style) ? border.style : 'solid';
          const width = Math.min(12, Math.max(0.5, finite(border.width, 1)));
          const color = typeof border.color === 'string' && /^#[0-9a-f]{6}$/i.test(border.color) ? border.color : '#2563eb';
          layer.style.border = `${width}px ${style} ${color}`;
          const sides = sideMargins(pageSetup, Number(page.dataset.page) || 1);
          const vertical = verticalMargins(pageSetup);
          const inset = border.offsetFrom === 'text'
            ? { top: vertical.top, right: sides.right, bottom: vertical.bottom, left: sides.left }
            : { top: 0, right: 0, bottom: 0, left: 0 };
          const margin = border.offsetFrom === 'text' ? 2 : 6;
          layer.style.top = px(Math.max(0, inset.top - margin));
          layer.style.right = px(Math.max(0, inset.right - margin));
          layer.style.bottom = px(Math.max(0, inset.bottom - margin));
          layer.style.left = px(Math.max(0, inset.left - margin));
          layer.classList.toggle('behind', border.zOrder === 'back');
        }

        function columnRuleLayer(page, pageSetup) {
          let layer = page.querySelector(':scope > .page-column-rules');
          const separator = pageSetup.columnSeparator || {};
          if (pageSetup.columns < 2 || separator.enabled !== true) {
            if (layer) layer.remove();
            return;
          }
          if (!layer) {
            layer = doc().createElement('div');
            layer.className = 'page-column-rules';
            layer.setAttribute('aria-hidden', 'true');
            page.appendChild(layer);
          }
          layer.replaceChildren();
          const sides = sideMargins(pageSetup, Number(page.dataset.page) || 1);
          const geometry = columnGeometry(pageSetup, pageSetup.widthMm - sides.left - sides.right);
          const rtl = /^rl/.test(pageSetup.writingMode);
          let x = 0;
          geometry.slice(0, -1).forEach((column) => {
            x += column.widthMm;
            const line = doc().createElement('div');
            line.className = 'page-column-rule';
            const position = x + column.gapAfterMm / 2;
            line.style.setProperty(rtl ? 'right' : 'left', `${position}mm`);
            line.style.height = `${separator.heightPct}%`;
            line.style.borderLeftWidth = `${Math.max(0.35, units.px(separator.widthMm))}px`;
            line.style.borderLeftStyle = separator.style === 'dot-dashed' ? 'dashed' : separator.style;
            line.style.borderLeftColor = separator.color;
            line.dataset.align = separator.verticalAlign;
            layer.appendChild(line);
            x += column.gapAfterMm;
          });
        }

        function today(now) {
          try {
            return {
              date: now.toLocaleDateString(undefined, { dateStyle: 'short' }),
              time: now.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }),
            };
          } catch {
            return { date: now.toISOString().slice(0, 10), time: now.toISOString().slice(11, 16) };
          }
        }

        // Fills headers, footers, page numbers, fields, borders and column rules
        // of every page, in stack order. `applyParagraphStyle(block, name)`
        // styles header and footer blocks when given.
        function refreshPageDecorations(hooks = {}) {
          const list = pages();
          const model = getModel() || {};
          const sectionList = sections();
          const counts = new Map();
          for (const page of list) counts.set(page.dataset.sectionId, (counts.get(page.dataset.sectionId) || 0) + 1);
          const headings = { heading1: '', heading2: '', heading3: '', heading4: '' };
          const { date, time } = today(new Date());
          let display = 1;
          let previousSection = null;
          let ordinal = 0;
          list.forEach((page, index) => {
            const section = sectionById(page.dataset.sectionId);
            const content = contentBox(page);
            for (const heading of content.querySelectorAll('h1,h2,h3,h4')) {
              const text = (heading.textContent || '').trim();
              if (!text) continue;
              const level = Number(heading.localName.slice(1));
              headings[`heading${level}`] = text;
              for (let deeper = level + 1; deeper <= 4; deeper += 1) headings[`heading${deeper}`] = '';
            }
            const numbering = pageSpecs.normalizePageNumberSpec(section && section.pageNumber);
            const changed = index === 0 || section !== previousSection;
            if (changed) {
              ordinal = 0;
              if (numbering.restartAt !== null) display = numbering.restartAt;
            }
            ordinal += 1;
            previousSection = section;
            const firstInSection = ordinal === 1;
            const displayNumber = display;
            display += 1;
            const even = displayNumber % 2 === 0;
            page.dataset.displayPageNumber = formatPageNumber(displayNumber, numbering.format);
            const pageSetup = specOf(section);
            const context = {
              page: index + 1,
              pageFormatted: page.dataset.displayPageNumber,
              displayPage: displayNumber,
              pages: list.length,
              section: Math.max(1, sectionList.indexOf(section) + 1),
              sectionPage: ordinal,
              sectionPages: counts.get(page.dataset.sectionId) || 1,
              // The default title is saved in English and shown in the interface language.
              title: !model.title || model.title === UNTITLED ? tr('untitledDocument', UNTITLED) : model.title,
              ...headings,
              date,
              time,
            };
            let pageFieldShown = false;
            const filled = {};
            for (const kind of ['header', 'footer']) {
              const element = page.querySelector(`:scope > .page-${kind}`);
              const part = linkedSectionPart(section, kind);
              element.dataset.hfFirst = firstInSection && part.differentFirstPage ? '1' : '0';
              element.dataset.hfEven = even && part.differentOddEven ? '1' : '0';
              if (element.getAttribute('data-hf-editing') !== '1') {
                element.innerHTML = sanitize(headerFooterVariantHtml(part, firstInSection, even));
                if (typeof hooks.applyParagraphStyle === 'function') {
                  for (const block of Array.from(element.children)) hooks.applyParagraphStyle(block, kind);
                }
              }
              renderFieldsIn(element, context);
              filled[kind] = (element.textContent || '').trim() !== '' || Boolean(element.querySelector('img,table'));
              element.classList.toggle('has-content', filled[kind]);
              if (element.querySelector('[data-field="page"]')) pageFieldShown = true;
            }
            const field = page.querySelector(':scope > .page-number-field');
            const show = numbering.enabled && !pageFieldShown && (!firstInSection || numbering.showOnFirstPage);
            for (const position of POSITIONS) field.classList.toggle(`page-number-${position}`, show && position === numbering.position);
            field.textContent = show ? page.dataset.displayPageNumber : '';
            field.hidden = !show;
            // A number whose place the header or footer text already takes
            // stands clear of it: above the header, below the footer.
            const part = numbering.position.startsWith('top') ? 'header' : 'footer';
            if (show && filled[part]) field.dataset.clearOf = part;
            else delete field.dataset.clearOf;
            applySectionVarsToPage(page, section);
            borderLayer(page, pageSetup, firstInSection);
            columnRuleLayer(page, pageSetup);
            renderFieldsIn(content, context);
          });
        }

        // ---- page virtualization -------------------------------------------------
        // Pages far from the view give up their content: a snapshot keeps the
        // markup and what other code asks about it, the content box is emptied
        // and the page keeps its size. Snapshots are keyed by the page element
        // and by a key attribute on the page, so a page element rebuilt from
        // markup still finds its content.

        const VIRTUAL_MARK = 'data-virtualized-page';
        const VIRTUAL_KEY = 'data-virtual-key';
        const OBSERVED = 'data-virtual-observer-bound';
        const footnotesBox = (page) => page.querySelector(`:scope > ${virtual.settings.footnotesSelector}`);
        const flowBox = (page) => page.querySelector(`:scope > ${virtual.settings.contentSelector}`);
        const virtual = {
          settings: {
            scroll: options.scroll || null,
            contentSelector: options.contentSelector || pageDom.CONTENT_SELECTOR,
            footnotesSelector: options.footnotesSelector || '.page-footnotes',
            canDehydrate: options.canDehydrate || null,
            onHydrate: options.onHydrate || null,
            onDehydrate: options.onDehydrate || null,
            onHydrateBatch: options.onHydrateBatch || null,
            onMissingSnapshot: options.onMissingSnapshot || null,
            // Called by withHydratedPages once every page is live, before its
            // callback: pages that still owe a rebalance get it there.
            settleHydrated: options.settleHydrated || null,
            isEnabled: options.isEnabled || null,
            threshold: Number.isInteger(options.threshold) && options.threshold > 0 ? options.threshold : 60,
            rootMargin: typeof options.rootMargin === 'string' ? options.rootMargin : '4200px 0px 4200px',
          },
          byPage: new WeakMap(),
          byKey: new Map(),
          nextKey: 1,
          forced: null,
          observer: null,
          metrics: { dehydrations: 0, hydrations: 0, missingSnapshots: 0, refreshes: 0 },
        };

        function configureVirtualization(more = {}) {
          for (const [name, value] of Object.entries(more)) {
            if (!Object.prototype.hasOwnProperty.call(virtual.settings, name)) {
              throw new TypeError(`Unknown virtualization setting ${name}`);
            }
            virtual.settings[name] = value;
          }
          return virtual.settings;
        }

        const isVirtualized = (page) => Boolean(page) && page.getAttribute(VIRTUAL_MARK) === '1';

        // A fragment's length in units (OrlixDocumentPositions), so that offsets
        // summed over live and dehydrated fragments agree everywhere.
        const fragmentTextLength = (element) => positions.length(element);
        const scrollBox = () => (typeof virtual.settings.scroll === 'function' ? virtual.settings.scroll() : virtual.settings.scroll);

        function snapshotOf(page) {
          if (!page) return null;
          const own = virtual.byPage.get(page);
          if (own) return own;
          const key = page.getAttribute(VIRTUAL_KEY);
          return key ? virtual.byKey.get(key) || null : null;
        }

        // Flow elements with a block id, looking through generated columns.
        function fragmentRecords(content) {
          const list = [];
          const walk = (container) => {
            for (const child of Array.from(container.children)) {
              const generated = child.getAttribute('data-doc-generated');
              if (generated === 'unequal-column' || generated === 'section-fragment' || generated === 'section-fragment-column') {
                walk(child);
                continue;
              }
              if (generated) continue;
              const id = child.getAttribute('data-doc-block-id');
              if (id) list.push({ id, textLength: fragmentTextLength(child) });
            }
          };
          walk(content);
          return list;
        }

        function dehydrate(page, { force = false } = {}) {
          if (!page || isVirtualized(page)) return false;
          const content = flowBox(page);
          if (!content) return false;
          if (!force && typeof virtual.settings.canDehydrate === 'function' && !virtual.settings.canDehydrate(page)) return false;
          const footnotes = footnotesBox(page);
          const snapshot = {
            contentHtml: content.innerHTML,
            footnotesHtml: footnotes ? footnotes.innerHTML : '',
            contentEditable: content.getAttribute('contenteditable'),
            blockFragments: fragmentRecords(content),
            anchorBlockIds: Array.from(content.querySelectorAll('[data-anchor-block-id]'))
              .map((element) => element.getAttribute('data-anchor-block-id')),
            headings: outline.headingRecords(content),
          };
          const key = `v${virtual.nextKey}`;
          virtual.nextKey += 1;
          virtual.byPage.set(page, snapshot);
          virtual.byKey.set(key, snapshot);
          page.setAttribute(VIRTUAL_KEY, key);
          content.replaceChildren();
          if (footnotes) footnotes.replaceChildren();
          content.setAttribute('contenteditable', 'false');
          page.setAttribute(VIRTUAL_MARK, '1');
          page.style.pointerEvents = 'none';
          virtual.metrics.dehydrations += 1;
          if (typeof virtual.settings.onDehydrate === 'function') virtual.settings.onDehydrate(page);
          return true;
        }

        // Replaces the content markup kept for a dehydrated page (text moved
        // into it without waking it) and what the snapshot tells about it.
        function updateSnapshot(page, contentHtml) {
          if (!isVirtualized(page)) {
            throw new TypeError(`updateSnapshot needs a dehydrated page, got ${page && page.dataset ? `page ${page.dataset.page}` : String(page)}`);
          }
          if (typeof contentHtml !== 'string') throw new TypeError(`updateSnapshot needs content markup, got ${typeof contentHtml}`);
          const snapshot = snapshotOf(page);
          if (!snapshot) throw new Error(`updateSnapshot found no snapshot for page ${page.dataset.page}`);
          const template = page.ownerDocument.createElement('template');
          template.innerHTML = contentHtml;
          snapshot.contentHtml = contentHtml;
          snapshot.blockFragments = fragmentRecords(template.content);
          snapshot.anchorBlockIds = Array.from(template.content.querySelectorAll('[data-anchor-block-id]'))
            .map((element) => element.getAttribute('data-anchor-block-id'));
          snapshot.headings = outline.headingRecords(template.content);
          return true;
        }

        function forget(page) {
          const key = page.getAttribute(VIRTUAL_KEY);
          if (key) virtual.byKey.delete(key);
          virtual.byPage.delete(page);
          page.removeAttribute(VIRTUAL_KEY);
          page.removeAttribute(VIRTUAL_MARK);
          page.style.removeProperty('pointer-events');
          if (page.getAttribute('style') === '') page.removeAttribute('style');
        }

        // Puts a page's content back. A marked page whose snapshot is gone
        // keeps whatever its content box holds and is reported, so the caller
        // can lay the document out again instead of saving an empty page.
        function hydrate(page, { batch = false } = {}) {
          if (!isVirtualized(page)) return false;
          const content = flowBox(page);
          const snapshot = snapshotOf(page);
          if (snapshot && content) {
            content.innerHTML = snapshot.contentHtml;
            const footnotes = footnotesBox(page);
            if (footnotes) footnotes.innerHTML = snapshot.footnotesHtml;
            if (snapshot.contentEditable === null) content.removeAttribute('contenteditable');
            else content.setAttribute('contenteditable', snapshot.contentEditable);
          } else {
            virtual.metrics.missingSnapshots += 1;
            if (content) content.setAttribute('contenteditable', 'true');
          }
          forget(page);
          virtual.metrics.hydrations += 1;
          if (!snapshot && typeof virtual.settings.onMissingSnapshot === 'function') virtual.settings.onMissingSnapshot(page);
          if (typeof virtual.settings.onHydrate === 'function') virtual.settings.onHydrate(page);
          if (!batch && typeof virtual.settings.onHydrateBatch === 'function') virtual.settings.onHydrateBatch([page]);
          return true;
        }

        function hydrateList(list) {
          const restored = list.filter((page) => hydrate(page, { batch: true }));
          if (restored.length && typeof virtual.settings.onHydrateBatch === 'function') virtual.settings.onHydrateBatch(restored);
          return restored;
        }

        function virtualizedPageIndexes() {
          const out = [];
          pages().forEach((page, index) => { if (isVirtualized(page)) out.push(index); });
          return out;
        }

        const hydrateAll = () => hydrateList(pages().filter(isVirtualized)).length;

        function hydratePageRange(start, end) {
          const list = pages();
          const first = Math.max(0, Math.floor(Number(start) || 0));
          const last = Math.min(list.length - 1, Math.floor(Number(end)));
          const indexes = [];
          for (let i = first; i <= last; i += 1) if (isVirtualized(list[i])) indexes.push(i);
          hydrateList(indexes.map((i) => list[i]));
          return indexes;
        }

        function restoreVirtualizedPages(indexes) {
          const list = pages();
          let count = 0;
          for (const index of Array.from(indexes || [])) {
            const page = list[index];
            if (page && dehydrate(page, { force: true })) count += 1;
          }
          return count;
        }

        // Runs `callback` with every page hydrated and settled, then
        // dehydrates again the pages that were dehydrated before (unless
        // restore is false). Pages are remembered as elements: settling may
        // insert a page and shift the indexes after it.
        function withHydratedPages(callback, { restore = true } = {}) {
          if (typeof callback !== 'function') throw new TypeError('OrlixDocumentPageRuntime.withHydratedPages requires a callback');
          const before = pages().filter(isVirtualized);
          hydrateList(before);
          const again = () => {
            if (!restore) return;
            for (const page of before) if (page.isConnected) dehydrate(page, { force: true });
          };
          let result;
          try {
            if (typeof virtual.settings.settleHydrated === 'function') virtual.settings.settleHydrated();
            result = callback();
          } catch (error) {
            again();
            throw error;
          }
          if (result && typeof result.then === 'function') return result.finally(again);
          again();
          return result;
        }

        const ensurePageHydrated = (page) => (isVirtualized(page) ? hydrate(page) : false);

        function peekContentHtml(page) {
          if (!isVirtualized(page)) return null;
          const snapshot = snapshotOf(page);
          return snapshot ? snapshot.contentHtml : null;
        }

        // What heading numbering reads from a sleeping page's blocks (see
        // OrlixDocumentOutlineNumbering.headingRecord), kept with its snapshot;
        // null for a live page or one whose snapshot is gone.
        function sleepingHeadings(page) {
          if (!isVirtualized(page)) return null;
          const snapshot = snapshotOf(page);
          return snapshot ? snapshot.headings : null;
        }

        // Every fragment of a block, live or in a snapshot, in page order.
        function blockFragments(id) {
          const out = [];
          pages().forEach((page) => {
            if (isVirtualized(page)) {
              const snapshot = snapshotOf(page);
              if (!snapshot) return;
              for (const record of snapshot.blockFragments) {
                if (record.id === id) out.push({ page, element: null, textLength: record.textLength, virtualized: true });
              }
              return;
            }
            const content = flowBox(page);
            if (!content) return;
            for (const element of content.querySelectorAll('[data-doc-block-id]')) {
              if (element.getAttribute('data-doc-block-id') !== id) continue;
              const parent = element.parentElement;
              if (parent !== content && !(parent && parent.hasAttribute('data-doc-generated'))) continue;
              out.push({ page, element, textLength: fragmentTextLength(element), virtualized: false });
            }
          });
          return out;
        }

        function findPageByBlockId(id) {
          const found = blockFragments(id);
          return found.length ? found[0].page : null;
        }

        // True when a dehydrated page holds fragments of, or objects anchored
        // to, one of the ids; a page without a snapshot counts as holding them.
        function hasVirtualizedBlockDependencies(idList) {
          const wanted = new Set(Array.from(idList || []));
          return pages().some((page) => {
            if (!isVirtualized(page)) return false;
            const snapshot = snapshotOf(page);
            if (!snapshot) return true;
            return snapshot.blockFragments.some((record) => wanted.has(record.id))
              || snapshot.anchorBlockIds.some((id) => wanted.has(id));
          });
        }

        function virtualizationActive() {
          const holder = stack();
          if (!holder || !scrollBox() || typeof root.IntersectionObserver !== 'function') return false;
          if (pages().length < virtual.settings.threshold) return false;
          if (virtual.forced !== null) return virtual.forced;
          return typeof virtual.settings.isEnabled === 'function' ? virtual.settings.isEnabled() !== false : true;
        }

        function disconnect() {
          if (virtual.observer) virtual.observer.disconnect();
          virtual.observer = null;
          for (const page of pages()) page.removeAttribute(OBSERVED);
        }

        function onIntersect(entries) {
          const entering = [];
          for (const entry of entries) {
            if (entry.isIntersecting) entering.push(entry.target);
            else dehydrate(entry.target);
          }
          hydrateList(entering.filter(isVirtualized));
        }

        // Starts, updates or stops the observer for the current pages.
        function refresh() {
          virtual.metrics.refreshes += 1;
          if (!virtualizationActive()) {
            disconnect();
            hydrateAll();
            return false;
          }
          if (!virtual.observer || virtual.observer.root !== scrollBox()) {
            disconnect();
            virtual.observer = new root.IntersectionObserver(onIntersect, {
              root: scrollBox(), rootMargin: virtual.settings.rootMargin, threshold: 0,
            });
          }
          for (const page of pages()) {
            if (page.getAttribute(OBSERVED) === '1') continue;
            page.setAttribute(OBSERVED, '1');
            virtual.observer.observe(page);
          }
          return true;
        }

        function setEnabled(value) {
          virtual.forced = value === null || value === undefined ? null : value === true;
          return refresh();
        }

        function virtualizationState() {
          const total = pages().length;
          const virtualized = virtualizedPageIndexes().length;
          return {
            enabled: Boolean(virtual.observer),
            forcedEnabled: virtual.forced,
            totalPages: total,
            virtualizedPages: virtualized,
            hydratedPages: total - virtualized,
            metrics: { ...virtual.metrics },
          };
        }

        // After a change of the interface language: the pages' accessible
        // names and fields read in the new language.
        function relabel() {
          const host = stack();
          if (!host) return;
          for (const region of host.querySelectorAll('.page-footnotes')) region.setAttribute('aria-label', tr('uiPageFootnotes', 'Footnotes'));
          refreshPageDecorations();
        }

        return {
          pages,
          contentBox,
          sectionById,
          relabel,
          createPage,
          pageTemplate: createPage,
          ensurePage,
          insertAfter,
          renumber,
          applySectionVarsToPage,
          setUpFlowTargets,
          createSectionFragment,
          linkedSectionPart,
          headerFooterVariantHtml,
          fieldValue,
          renderFieldsIn,
          refreshPageDecorations,
          configureVirtualization,
          dehydrate,
          hydrate,
          updateSnapshot,
          hydrateAll,
          hydratePageRange,
          restoreVirtualizedPages,
          virtualizedPageIndexes,
          withHydratedPages,
          ensurePageHydrated,
          peekContentHtml,
          sleepingHeadings,
          findPageByBlockId,
          blockFragments,
          hasVirtualizedBlockDependencies,
          refresh,
          disconnect,
          setEnabled,
          state: virtualizationState,
          observing: () => Boolean(virtual.observer),
          isVirtualized,
        };
      }

      return {
        formatPageNumber,
        sideMargins,
        columnGeometry,
        hasUnequalColumns,
        createPageRuntime,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
