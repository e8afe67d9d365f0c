// The rendering page of printing and PDF export (export-document-pdf.html):
// fetches its window's document job from the host, lays the pages out on
// paper of the job's size and then either tells the host the page is ready
// to be printed to PDF (a PDF part) or opens the print dialog and offers a
// button to print again (a print window).
(function (root) {
  'use strict';

  // The print button's label by the document's language; this page has no
  // catalog of its own.
  const PRINT_LABELS = Object.freeze({ hr: 'Ispiši', sl: 'Natisni' });
  const MISSING = 'Missing document print payload.';

  root.OrlixModules.define('OrlixDocumentPrintPage', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const messageOf = (error) => (error && typeof error.message === 'string' ? error.message : String(error));

      function invoke(name, args) {
        const velar = scope.__VELAR__;
        if (!velar || !velar.core || typeof velar.core.invoke !== 'function') {
          return Promise.reject(new Error('The host bridge is not available.'));
        }
        return velar.core.invoke(name, args);
      }

      const printLabel = (locale) => PRINT_LABELS[String(locale || '').toLowerCase().slice(0, 2)] || 'Print';

      // The CSS page rule: the job's paper without margins.
      function pageRule(page) {
        const size = isObject(page) ? page : {};
        const width = Number.isFinite(size.widthMm) ? size.widthMm : 210;
        const height = Number.isFinite(size.heightMm) ? size.heightMm : 297;
        return `@page { size: ${width}mm ${height}mm; margin: 0; }`;
      }

      // A page box no larger than the sheet the print system makes of it:
      // paper comes out in whole points (the nearest) and the engine cuts
      // sheets at whole CSS pixels less one, so a box of the exact nominal
      // size spills a sliver onto a blank extra sheet. The box loses under
      // half a millimetre at its right and bottom edges, where the margins are.
      function fitToPaper(doc) {
        const sheetPx = (mm) => {
          const points = (mm * 72) / 25.4;
          return Math.floor((Math.min(points, Math.round(points)) * 96) / 72);
        };
        for (const page of Array.from(doc.querySelectorAll('.print-page'))) {
          const width = parseFloat(page.style.width);
          const height = parseFloat(page.style.height);
          if (page.style.width.endsWith('mm') && Number.isFinite(width)) page.style.width = `${sheetPx(width)}px`;
          if (page.style.height.endsWith('mm') && Number.isFinite(height)) page.style.height = `${sheetPx(height) - 1}px`;
        }
      }

      const nextFrame = () => new Promise((resolve) => scope.requestAnimationFrame(() => resolve()));

      function loaded(doc) {
        if (doc.readyState === 'complete') return Promise.resolve();
        return new Promise((resolve) => scope.addEventListener('load', () => resolve(), { once: true }));
      }

      async function settle(doc, native) {
        if (doc.fonts && doc.fonts.ready) await doc.fonts.ready;
        await Promise.all(Array.from(doc.images, (image) => (
          typeof image.decode === 'function' ? image.decode().catch(() => {}) : Promise.resolve()
        )));
        await loaded(doc);
        if (!native) {
          await nextFrame();
          await nextFrame();
        }
        return doc.body ? doc.body.offsetHeight : 0;
      }

      async function render() {
        const doc = scope.document;
        let payload = null;
        let native = false;
        let fetched = false;
        try {
          payload = await invoke('print_payload', {});
          fetched = true;
          if (!isObject(payload)) throw new Error(MISSING);
          native = payload.nativePdf === true;
          const host = doc.getElementById('root');
          host.innerHTML = typeof payload.html === 'string' ? payload.html : '';
          fitToPaper(doc);
          doc.documentElement.lang = typeof payload.locale === 'string' && payload.locale ? payload.locale : 'en';
          const rule = doc.createElement('style');
          rule.textContent = pageRule(payload.page);
          doc.head.appendChild(rule);
          await settle(doc, native);
          scope.__orlixDocumentPdfReady = true;
          if (native) {
            await invoke('native_pdf_ready', {});
            return;
          }
          const button = doc.getElementById('printAgain');
          button.textContent = printLabel(doc.documentElement.lang);
          button.hidden = false;
          button.addEventListener('click', () => scope.print());
          scope.print();
        } catch (error) {
          const message = typeof error === 'string' ? error : messageOf(error);
          scope.__orlixDocumentPdfError = message;
          if (native || !fetched) {
            try {
              await invoke('native_pdf_ready', { error: message });
            } catch (ignored) {
              // A print window has no export waiting for it.
            }
          }
          if (!native) {
            const host = doc.getElementById('root');
            if (host) host.textContent = message;
          }
        }
      }

      const page = scope.document && scope.document.documentElement;
      if (page && page.dataset && page.dataset.orlixPrintPage === '1') render();
      return { render, printLabel, pageRule };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
