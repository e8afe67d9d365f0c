// The print area: File ▸ Print (Ctrl+P) and the PDF exporter. Both take the
// print payload of the whole document — far pages are woken first, an open
// header or footer edit is finished and heading numbers are applied — and
// hand it to the platform: printing opens the host's print window, a PDF
// export goes through the session's export command. While a PDF export of
// a long document runs, a small panel shows the pages done with a Cancel
// button (the desktop bridge announces progress as `orlix:pdf-export-progress`).
(function (root) {
  'use strict';

  const PROGRESS_EVENT = 'orlix:pdf-export-progress';
  // From this many pages the progress panel is shown.
  const PROGRESS_FROM_PAGES = 20;

  root.OrlixModules.define('OrlixDocumentPrint', {
    version: '1.0.0',
    needs: ['OrlixDocumentPrintPayload', 'OrlixDocumentPageSetup'],
    optional: [],
    create({ OrlixDocumentPrintPayload: payloads, OrlixDocumentPageSetup: pageSetup }, scope) {
      let context = null;
      let panel = null;

      function editor() {
        if (!context) throw new Error('Printing needs the editor to have started.');
        return context;
      }

      const tr = (key, fallback) => editor().translate(key, fallback);
      const tf = (key, vars, fallback) => tr(key, fallback).replace(/\{(\w+)\}/g, (slot, name) => (
        Object.prototype.hasOwnProperty.call(vars, name) ? String(vars[name]) : slot));

      // The payload of the pages as they stand; every page must be awake.
      function payloadOfPages() {
        const e = editor();
        if (e.hasArea('headerFooter') && e.area('headerFooter').isEditing()) e.area('headerFooter').finishInlineHeaderFooter();
        const layout = e.layout();
        const runtime = layout ? layout.runtime : null;
        if (layout && layout.styles && typeof layout.styles.applyHeadingNumbering === 'function') {
          layout.styles.applyHeadingNumbering(e.document());
        }
        const model = e.getModel() || {};
        const sections = Array.isArray(model.sections) ? model.sections : [];
        const paperOf = (section) => {
          const paper = pageSetup.normalizePageSpec(section ? section.page : undefined);
          return { id: section ? section.id : '', widthMm: paper.widthMm, heightMm: paper.heightMm, columns: paper.columns, columnGapMm: paper.columnGapMm };
        };
        const sectionOf = (page) => paperOf(runtime && typeof runtime.sectionById === 'function'
          ? runtime.sectionById(page.dataset.sectionId) : sections[0]);
        const view = e.document().defaultView || scope;
        return payloads.buildPayload({
          pages: Array.from(e.pages() || []),
          sectionOf,
          styleOf: (element) => view.getComputedStyle(element),
          first: paperOf(sections[0]),
        });
      }

      // The print payload of the current document (far pages woken for it).
      function buildDocumentPdfPayload() {
        const layout = editor().layout();
        const runtime = layout ? layout.runtime : null;
        if (runtime && typeof runtime.withHydratedPages === 'function') {
          return runtime.withHydratedPages(() => payloadOfPages(), { restore: true });
        }
        return payloadOfPages();
      }

      // File ▸ Print: the platform shows the pages and the print dialog.
      async function printDocumentContent() {
        const e = editor();
        try {
          const session = e.session();
          if (session && typeof session.flushPendingHistory === 'function') session.flushPendingHistory();
          const payload = buildDocumentPdfPayload();
          const facade = e.platform();
          const result = await facade.print(payload);
          if (result && !result.success && !result.canceled && result.error) e.notify(String(result.error), 'error');
          return result;
        } catch (error) {
          e.notify(error && error.catalogKey ? tr(error.catalogKey, error.message) : (error && error.message) || String(error), 'error');
          return undefined;
        }
      }

      function closePanel() {
        if (panel) panel.remove();
        panel = null;
      }

      function showProgress({ done, total, cancel, finished }) {
        if (finished || total < PROGRESS_FROM_PAGES) {
          closePanel();
          return;
        }
        const doc = editor().document();
        if (!panel) {
          panel = doc.createElement('div');
          panel.className = 'orlix-pdf-progress';
          panel.setAttribute('role', 'status');
          const text = doc.createElement('span');
          text.className = 'orlix-pdf-progress-text';
          const bar = doc.createElement('progress');
          bar.className = 'orlix-pdf-progress-bar';
          const button = doc.createElement('button');
          button.type = 'button';
          button.className = 'orlix-pdf-progress-cancel';
          button.textContent = tr('dialogCancel', 'Cancel');
          panel.append(text, bar, button);
          doc.body.appendChild(panel);
        }
        panel.querySelector('.orlix-pdf-progress-text').textContent = tf('exportPdfProgress', { done, total }, 'Exporting PDF: page {done} of {total}');
        const bar = panel.querySelector('.orlix-pdf-progress-bar');
        bar.max = total;
        bar.value = done;
        const button = panel.querySelector('.orlix-pdf-progress-cancel');
        button.onclick = () => {
          if (typeof cancel === 'function') cancel();
          button.disabled = true;
        };
      }

      function mount(e) {
        context = e;
        const session = e.session();
        if (session && typeof session.setExporter === 'function') session.setExporter('pdf', () => buildDocumentPdfPayload());
        scope.addEventListener(PROGRESS_EVENT, (event) => showProgress(event.detail || {}));
      }

      return { mount, buildDocumentPdfPayload, printDocumentContent, PROGRESS_EVENT };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
