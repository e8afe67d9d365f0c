// The print payload: every page of the document as self-contained HTML with
// its paper size, for printing and PDF export. A page is cloned with the
// presentation the editor's style sheets gave it written inline, its boxes
// (content, header, footer, page number, footnotes) placed in millimetres
// where they stand on the live page, heading numbers turned into real text
// and everything that belongs to editing taken off.
(function (root) {
  'use strict';

  const MM_PER_PX = 25.4 / 96;

  // Presentation copied from the live page. Inherited properties are written
  // where an element's value differs from its parent's (the clone inherits
  // the rest exactly); the others where they differ from their initial
  // value. Elements the rendering page's own style sheet styles get every
  // value, so that sheet never wins over what the editor showed.
  const INHERITED = Object.freeze([
    'font-family', 'font-size', 'font-weight', 'font-style', 'font-variant', 'line-height',
    'letter-spacing', 'text-align', 'text-transform', 'overflow-wrap', 'word-break', 'color', 'white-space',
  ]);
  const BOX = Object.freeze([
    ['margin-top', '0px'], ['margin-right', '0px'], ['margin-bottom', '0px'], ['margin-left', '0px'],
    ['padding-top', '0px'], ['padding-right', '0px'], ['padding-bottom', '0px'], ['padding-left', '0px'],
    ['table-layout', 'auto'], ['box-sizing', 'content-box'], ['background-color', 'rgba(0, 0, 0, 0)'],
    ['vertical-align', 'baseline'], ['text-decoration-line', 'none'],
  ]);
  const SIDES = Object.freeze(['top', 'right', 'bottom', 'left']);
  const STYLED_BY_PRINT_SHEET = 'p, h1, h2, h3, img, table, td, th, sup, .doc-shape, .doc-shape-label, .doc-chart, .page-footnote';
  // Placement of the page's other layers (borders, column rules), which the
  // editor's sheets position.
  const LAYER = Object.freeze(['position', 'top', 'right', 'bottom', 'left', 'width', 'height', 'z-index']);

  const REMOVED = 'button, input, select, textarea, .orlix-object-quick-toolbar, .doc-table-canvas-toolbar, .doc-object-context-menu';
  const SELECTION_CLASSES = Object.freeze(['doc-object-selected', 'doc-cell-selected', 'doc-object-dragging']);
  const BOXES = Object.freeze([
    ['.page-content', 'print-content'],
    ['.page-header', 'print-header'],
    ['.page-footer', 'print-footer'],
    ['.page-number-field', 'print-number'],
    ['.page-footnotes', null],
  ]);

  root.OrlixModules.define('OrlixDocumentPrintPayload', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }) {
      const { describe } = modules;
      const mm = (px) => `${Math.round(px * MM_PER_PX * 1000) / 1000}mm`;

      function copyPresentation(live, clone, styleOf, full) {
        const own = styleOf(live);
        const parent = live.parentElement && !full ? styleOf(live.parentElement) : null;
        const style = clone.style;
        for (const name of INHERITED) {
          const value = own.getPropertyValue(name);
          if (value && (full || !parent || parent.getPropertyValue(name) !== value)) style.setProperty(name, value);
        }
        for (const [name, initial] of BOX) {
          const value = own.getPropertyValue(name);
          if (value && (full || value !== initial)) style.setProperty(name, value);
        }
        if (own.getPropertyValue('text-decoration-line') !== 'none') {
          for (const name of ['text-decoration-style', 'text-decoration-color']) style.setProperty(name, own.getPropertyValue(name));
        }
        for (const side of SIDES) {
          const kind = own.getPropertyValue(`border-${side}-style`);
          if (!full && (!kind || kind === 'none')) continue;
          for (const part of ['width', 'style', 'color']) {
            const value = own.getPropertyValue(`border-${side}-${part}`);
            if (value) style.setProperty(`border-${side}-${part}`, value);
          }
        }
      }

      // The box's place on its page in millimetres, as the live page shows it.
      function place(box, live, styleOf) {
        const shown = styleOf(live);
        if (shown.getPropertyValue('display') === 'none') box.style.setProperty('display', 'none');
        if (shown.getPropertyValue('visibility') === 'hidden') box.style.setProperty('visibility', 'hidden');
        box.style.setProperty('position', 'absolute');
        box.style.setProperty('top', mm(live.offsetTop));
        box.style.setProperty('left', mm(live.offsetLeft));
        box.style.setProperty('width', mm(live.offsetWidth));
        box.style.setProperty('height', mm(live.offsetHeight));
        for (const name of ['right', 'bottom', 'transform', 'max-height']) box.style.removeProperty(name);
      }

      // One page item. sizeMm: {widthMm, heightMm} of the page's section;
      // columns: {count, gapMm} of the section.
      function printPage(live, { widthMm, heightMm, sectionId, pageIndex, columns }, styleOf) {
        const clone = live.cloneNode(true);
        const liveAll = [live, ...live.querySelectorAll('*')];
        const cloneAll = [clone, ...clone.querySelectorAll('*')];
        const count = Math.min(liveAll.length, cloneAll.length);
        const boxes = new Set(BOXES.map(([selector]) => live.querySelector(`:scope > ${selector}`)).filter(Boolean));
        for (let i = 0; i < count; i += 1) {
          const element = liveAll[i];
          const full = i === 0 || boxes.has(element) || element.matches(STYLED_BY_PRINT_SHEET);
          copyPresentation(element, cloneAll[i], styleOf, full);
          if (element.parentElement === live && !boxes.has(element)) {
            const own = styleOf(element);
            for (const name of LAYER) {
              const value = own.getPropertyValue(name);
              if (value && value !== 'auto') cloneAll[i].style.setProperty(name, value);
            }
          }
        }
        for (const element of Array.from(clone.querySelectorAll(REMOVED))) element.remove();
        for (const element of Array.from(clone.querySelectorAll('[data-heading-number]'))) {
          const number = element.ownerDocument.createElement('span');
          number.className = 'print-heading-number';
          number.textContent = `${element.getAttribute('data-heading-number')} `;
          element.insertBefore(number, element.firstChild);
          element.removeAttribute('data-heading-number');
        }
        for (const element of [clone, ...clone.querySelectorAll('[contenteditable]')]) element.removeAttribute('contenteditable');
        for (const name of SELECTION_CLASSES) {
          for (const element of Array.from(clone.querySelectorAll(`.${name}`))) element.classList.remove(name);
        }
        clone.className = 'print-page';
        clone.style.setProperty('width', `${widthMm}mm`);
        clone.style.setProperty('height', `${heightMm}mm`);
        clone.style.removeProperty('box-shadow');
        // The page stands on its own sheet: the gaps of the editor's page stack stay behind.
        for (const side of SIDES) clone.style.removeProperty(`margin-${side}`);
        if (sectionId) clone.dataset.sectionId = sectionId;
        for (const [selector, name] of BOXES) {
          const liveBox = live.querySelector(`:scope > ${selector}`);
          const box = clone.querySelector(`:scope > ${selector}`);
          if (!liveBox || !box) continue;
          place(box, liveBox, styleOf);
          if (name) {
            const pageNumberPlace = name === 'print-number'
              ? Array.from(liveBox.classList).find((c) => /^page-number-(top|bottom)-(left|center|right)$/.test(c)) : null;
            box.className = name;
            if (pageNumberPlace) box.dataset.position = pageNumberPlace.replace('page-number-', '');
          }
          if (selector === '.page-content' && box.dataset.columnFlow !== '1' && columns && columns.count > 1) {
            box.style.setProperty('column-count', String(columns.count));
            box.style.setProperty('column-gap', `${columns.gapMm}mm`);
          }
          if (selector === '.page-footnotes') {
            if (columns && columns.count > 1) {
              box.style.setProperty('column-count', String(columns.count));
              box.style.setProperty('column-gap', `${columns.gapMm}mm`);
            }
            box.style.setProperty('column-fill', 'balance');
            box.style.setProperty('overflow', 'visible');
          }
        }
        return { html: clone.outerHTML, widthMm, heightMm, sectionId: sectionId || '', pageIndex };
      }

      // pages: the document's page elements in order; sectionOf(page) ->
      // {id, widthMm, heightMm, columns, columnGapMm} of the page's section
      // (the first section's paper comes first); styleOf(element) -> its
      // computed style.
      function buildPayload({ pages, sectionOf, styleOf, first }) {
        if (!Array.isArray(pages)) throw new TypeError(`buildPayload needs the list of pages, got ${describe(pages)}`);
        if (typeof sectionOf !== 'function' || typeof styleOf !== 'function') {
          throw new TypeError('buildPayload needs sectionOf(page) and styleOf(element).');
        }
        // One computed style per element: a parent's is read once for all its children.
        const styles = new Map();
        const styleOfElement = (element) => {
          let style = styles.get(element);
          if (!style) {
            style = styleOf(element);
            styles.set(element, style);
          }
          return style;
        };
        const items = pages.map((page, pageIndex) => {
          const paper = sectionOf(page);
          return printPage(page, {
            widthMm: paper.widthMm,
            heightMm: paper.heightMm,
            sectionId: paper.id,
            pageIndex,
            columns: { count: Math.max(1, Number(paper.columns) || 1), gapMm: Number.isFinite(paper.columnGapMm) ? paper.columnGapMm : 8 },
          }, styleOfElement);
        });
        const head = first || (items[0] ? { widthMm: items[0].widthMm, heightMm: items[0].heightMm } : { widthMm: 210, heightMm: 297 });
        return {
          html: `<div class="print-stack">${items.map((item) => item.html).join('')}</div>`,
          pages: items,
          page: { widthMm: head.widthMm, heightMm: head.heightMm },
          mixedPageSizes: items.some((item) => item.widthMm !== head.widthMm || item.heightMm !== head.heightMm),
        };
      }

      return { buildPayload, printPage };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
