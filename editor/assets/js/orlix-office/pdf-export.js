// PDF export over the host's renderer: the print payload is cut into parts,
// each a run of consecutive pages of one paper size, the host renders each part to a PDF of exactly that
// many pages of that size (`export_pdf_part`), and the parts are joined into
// one file with the vendored pdf-lib (loaded on the first export), so that
// every editor page is one PDF page of its own section's size. The parts run
// one after another; progress is reported in pages and a cancel takes effect
// before the next part.
(function (root) {
  'use strict';

  // Pages of one run go to the host in one part: a part costs a window and
  // a print job, and parts of one size are joined at a cost too.
  const MAX_PART_PAGES = Infinity;
  const LIBRARY_SRC = 'assets/vendor/pdf-lib.min.js';

  root.OrlixModules.define('OrlixPdfExport', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }, scope) {
      const { describe } = modules;
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

      // An error with its English message and the catalog text it is shown as.
      function catalogError(message, key, vars) {
        const error = new Error(message);
        error.catalogKey = key;
        if (vars) error.catalogVars = vars;
        return error;
      }

      const sameSize = (a, b) => a.widthMm === b.widthMm && a.heightMm === b.heightMm;

      // The parts of a payload: [{page: {widthMm, heightMm}, html, locale,
      // firstPage, pageCount}]. A payload without page items is one part.
      function planParts(payload, { locale = 'en', maxPages = MAX_PART_PAGES } = {}) {
        if (!isObject(payload)) throw new TypeError(`planParts needs a print payload, got ${describe(payload)}`);
        if (!(maxPages === Infinity || (Number.isInteger(maxPages) && maxPages >= 1))) throw new RangeError(`planParts needs a page limit of 1 or more, got ${describe(maxPages)}`);
        const items = Array.isArray(payload.pages) ? payload.pages : [];
        if (!items.length) {
          return [{ page: { ...(isObject(payload.page) ? payload.page : {}) }, html: String(payload.html || ''), locale, firstPage: 0, pageCount: 1 }];
        }
        const parts = [];
        let run = null;
        items.forEach((item, index) => {
          const size = { widthMm: item.widthMm, heightMm: item.heightMm };
          if (!run || !sameSize(run.page, size) || run.items.length >= maxPages) {
            run = { page: size, items: [], firstPage: index };
            parts.push(run);
          }
          run.items.push(item.html);
        });
        return parts.map((part) => ({
          page: part.page,
          html: `<div class="print-stack">${part.items.join('')}</div>`,
          locale,
          firstPage: part.firstPage,
          pageCount: part.items.length,
        }));
      }

      let loading = null;
      // pdf-lib: the global when the page has it, else loaded once.
      function library() {
        if (scope.PDFLib) return Promise.resolve(scope.PDFLib);
        if (!loading) {
          loading = new Promise((resolve, reject) => {
            const doc = scope.document;
            if (!doc) {
              reject(new Error('The PDF library is not available.'));
              return;
            }
            const script = doc.createElement('script');
            script.src = LIBRARY_SRC;
            script.onload = () => (scope.PDFLib ? resolve(scope.PDFLib) : reject(new Error('The PDF library is not available.')));
            script.onerror = () => reject(new Error('The PDF library is not available.'));
            doc.head.appendChild(script);
          }).catch((error) => {
            loading = null;
            throw error;
          });
        }
        return loading;
      }

      function checkPages(document, expected) {
        const count = document.getPageCount();
        if (count < 1) throw catalogError('The native renderer returned no PDF pages.', 'exportPdfNoPages');
        if (count !== expected) {
          throw catalogError(`The native renderer returned ${count} PDF pages for ${expected} document pages.`,
            'exportPdfPageCount', { count, expected });
        }
      }

      // One file from the parts' bytes, each checked to hold its number of
      // pages. A single part is the result as the renderer wrote it.
      async function mergeParts(parts) {
        if (!Array.isArray(parts) || !parts.length) throw new TypeError(`mergeParts needs the rendered parts, got ${describe(parts)}`);
        const lib = await library();
        if (parts.length === 1) {
          const only = await lib.PDFDocument.load(parts[0].bytes, { updateMetadata: false });
          checkPages(only, parts[0].pageCount);
          return parts[0].bytes;
        }
        const merged = await lib.PDFDocument.create({ updateMetadata: false });
        for (const part of parts) {
          const source = await lib.PDFDocument.load(part.bytes, { updateMetadata: false });
          checkPages(source, part.pageCount);
          const copied = await merged.copyPages(source, source.getPageIndices());
          for (const page of copied) merged.addPage(page);
        }
        return merged.save({ useObjectStreams: false });
      }

      // Renders every part through render(part) -> Uint8Array and joins them.
      // onProgress(done, total) in pages; cancelled() is asked before each
      // part. Answers {canceled: true} or {bytes}.
      async function renderDocument(payload, { render, locale, onProgress, cancelled, maxPages } = {}) {
        if (typeof render !== 'function') throw new TypeError(`renderDocument needs a render function, got ${describe(render)}`);
        const parts = planParts(payload, { locale, maxPages });
        const total = parts.reduce((sum, part) => sum + part.pageCount, 0);
        const rendered = [];
        let done = 0;
        if (typeof onProgress === 'function') onProgress(done, total);
        for (const part of parts) {
          if (typeof cancelled === 'function' && cancelled()) return { canceled: true };
          const bytes = await render({ page: part.page, html: part.html, locale: part.locale });
          rendered.push({ bytes, pageCount: part.pageCount });
          done += part.pageCount;
          if (typeof onProgress === 'function') onProgress(done, total);
        }
        if (typeof cancelled === 'function' && cancelled()) return { canceled: true };
        return { bytes: await mergeParts(rendered) };
      }

      return { MAX_PART_PAGES, planParts, mergeParts, renderDocument, library };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
