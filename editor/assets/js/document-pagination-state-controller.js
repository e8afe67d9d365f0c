// Pagination state controller: keeps the incremental block store in step
// with the live pages. Edits mark the pages they touch; a sync re-serializes
// only those pages (widened over blocks that continue across page ends) and
// patches them into the store between the nearest unchanged blocks, falling
// back to a full serialization whenever a patch would not be exact.
(function (root) {
  'use strict';

  const GENERATED_WRAPPERS = new Set(['unequal-column', 'section-fragment', 'section-fragment-column']);
  const BLOCK_ID = 'data-doc-block-id';

  root.OrlixModules.define('OrlixDocumentPaginationStateController', {
    version: '1.1.1',
    needs: ['OrlixDocumentPageDom'],
    optional: ['OrlixDocumentIncrementalModel'],
    create(collaborators, scope) {
      const pageDom = collaborators.OrlixDocumentPageDom;
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

      function isFloat(element) {
        const anchor = element.getAttribute('data-anchor');
        return anchor === 'page' || anchor === 'paragraph';
      }

      // The children of a content box, descending into the generated column
      // and fragment wrappers; other generated nodes are left out.
      function contentNodes(box, { elementsOnly = false } = {}) {
        const out = [];
        const walk = (container) => {
          for (const node of Array.from(container.childNodes)) {
            if (node.nodeType === 1 && node.hasAttribute('data-doc-generated')) {
              if (GENERATED_WRAPPERS.has(node.getAttribute('data-doc-generated'))) walk(node);
              continue;
            }
            if (!elementsOnly || node.nodeType === 1) out.push(node);
          }
        };
        if (box) walk(box);
        return out;
      }

      // An entry's opening tag names an anchored object.
      const anchoredEntry = (html) => /^<[^>]*\sdata-anchor="(page|paragraph)"/.test(html || '');

      // options: pages() -> page elements, contentBox(page), collector
      // {canonicalBlocksFromNodes, serializeCanonicalBlocks, serializeHtml,
      // blocksFromHtml}, getModel(), savedContent(page) -> markup of a
      // dehydrated page or null, selectionFocus() -> node.
      function create(options = {}) {
        const incremental = collaborators.OrlixDocumentIncrementalModel;
        if (!incremental) throw new Error('Incremental model unavailable');
        for (const name of ['pages', 'contentBox', 'getModel']) {
          if (!isFn(options[name])) throw new TypeError(`The pagination state controller needs the function ${name}, got ${String(options[name])}`);
        }
        const collector = options.collector;
        if (!collector || !isFn(collector.canonicalBlocksFromNodes) || !isFn(collector.serializeCanonicalBlocks)) {
          throw new TypeError('The pagination state controller needs the block collector.');
        }
        const store = incremental.createBlockStore();
        const range = incremental.createDirtyPageRange();
        const metrics = { syncs: 0, patches: 0, fallbacks: 0, fullScans: 0, lastFallback: '' };

        const pages = () => Array.from(options.pages() || []);
        // Each block in its saved form, as a full serialization writes it.
        const entriesOf = (blocks) => blocks.map((block) => ({
          id: block.getAttribute(BLOCK_ID) || '',
          html: collector.serializeCanonicalBlocks([block.cloneNode(true)]),
        }));

        function resetFromBlocks(blocks) {
          store.reset(entriesOf(Array.from(blocks || [])));
          range.clear();
        }

        // The store from a serialized html text: one entry per top-level element.
        function resetFromHtml(html) {
          const doc = isFn(options.document) ? options.document() : scope.document;
          const template = doc.createElement('template');
          template.innerHTML = typeof html === 'string' ? html : '';
          store.reset(Array.from(template.content.children).map((element) => ({
            id: element.getAttribute(BLOCK_ID) || '',
            html: element.outerHTML,
          })));
          range.clear();
        }

        function pageIndexOf(node) {
          const page = node ? pageDom.pageOf(node) : null;
          return page ? pages().indexOf(page) : -1;
        }

        // The saved markup of a dehydrated page, or null for a live one.
        function savedMarkup(page) {
          const saved = isFn(options.savedContent) ? options.savedContent(page) : null;
          return typeof saved === 'string' ? saved : null;
        }

        function savedNodes(page) {
          const saved = savedMarkup(page);
          if (saved === null) return null;
          const template = page.ownerDocument.createElement('template');
          template.innerHTML = saved;
          return contentNodes(template.content);
        }

        // The nodes a page contributes to the canonical blocks.
        function pageNodes(page) {
          return savedNodes(page) || contentNodes(options.contentBox(page));
        }

        function canonicalSourceNodes(list = pages()) {
          return list.flatMap((page) => pageNodes(page));
        }

        // Flow block ids of a page: anchored objects neither break nor
        // continue a run of fragments.
        function flowIds(page) {
          return pageNodes(page)
            .filter((node) => node.nodeType === 1 && !isFloat(node))
            .map((node) => node.getAttribute(BLOCK_ID) || '');
        }

        function markContent(content) {
          const index = pageIndexOf(content);
          if (index >= 0) range.mark(index);
          return index;
        }

        function markSelection() {
          const focus = isFn(options.selectionFocus) ? options.selectionFocus() : null;
          const element = focus && focus.nodeType === 3 ? focus.parentNode : focus;
          return element ? markContent(element) : -1;
        }

        function markStructural(first, last) {
          range.markStructural(first, last);
        }

        // An empty page went away: the pages around it may have changed.
        function markEmptyPageRemoval(index) {
          if (index > 0) range.mark(index - 1);
          const count = pages().length;
          if (index < count) range.mark(index);
          else if (count > 0) range.mark(count - 1);
        }

        // A page with content went away: everything from the page before it.
        function markPageRemoval(page) {
          const index = typeof page === 'number' ? page : pages().indexOf(page);
          range.markStructural(Math.max(0, index - 1), Math.max(0, pages().length - 1));
        }

        // Only the pages around the range are read: a dehydrated page's ids
        // come from parsing its saved markup.
        function expandDirtyRange(wanted) {
          const list = pages();
          return incremental.expandRangeForContinuation(wanted, (index) => flowIds(list[index]), list.length);
        }

        // The nearest flow block from the given page on (direction -1 looks
        // backward from its last block, +1 forward from its first) that the
        // store knows; null when there is none.
        function nearestAnchor(pageIndex, direction) {
          const list = pages();
          for (let index = pageIndex; index >= 0 && index < list.length; index += direction) {
            const ids = flowIds(list[index]);
            if (direction < 0) ids.reverse();
            const found = ids.find((id) => id && store.has(id));
            if (found) return found;
          }
          return null;
        }

        function full(reason) {
          if (reason) {
            metrics.fallbacks += 1;
            metrics.lastFallback = reason;
          }
          const html = collector.serializeHtml();
          // The collector's onSerialized resets the store; make sure even without it.
          if (!store.isInitialized() || store.serialize() !== html) resetFromHtml(html);
          range.clear();
          return html;
        }

        // The document's html after the marked pages changed.
        function sync() {
          metrics.syncs += 1;
          const taken = range.consume();
          const list = pages();
          if (!store.isInitialized()) return full('uninitialized');
          if (taken.structural) return full('structural');
          if (list.length === 0) return full('no-pages');
          if (taken.empty) return serialize();
          const last = Math.min(taken.last, list.length - 1);
          const first = Math.min(taken.first, last);
          const widened = expandDirtyRange({ first, last });
          const before = nearestAnchor(widened.first - 1, -1);
          const after = nearestAnchor(widened.last + 1, 1);
          const nodes = canonicalSourceNodes(list.slice(widened.first, widened.last + 1));
          const blocks = collector.canonicalBlocksFromNodes(nodes);
          return patch(before, after, entriesOf(blocks));
        }

        function patch(before, after, entries) {
          // An anchored object kept elsewhere must not vanish with the stretch.
          const ids = store.ids();
          const start = before === null ? -1 : ids.indexOf(before);
          const end = after === null ? ids.length : ids.indexOf(after);
          if (start >= 0 || before === null) {
            const kept = new Set(entries.map((entry) => entry.id));
            const dropped = ids.slice(start + 1, end < 0 ? ids.length : end);
            if (dropped.some((id) => !kept.has(id) && anchoredEntry(store.html(id)))) return full('anchored-outside');
          }
          const result = store.replaceBetween(before, after, entries);
          if (!result.ok) return full(result.reason);
          metrics.patches += 1;
          return serialize();
        }

        function serialize() {
          const model = options.getModel();
          return store.serialize(model && typeof model.html === 'string' ? model.html : '');
        }

        return {
          store,
          resetFromHtml,
          resetFromBlocks,
          serialize,
          canonicalSourceNodes,
          pageNodes,
          savedMarkup,
          markContent,
          markSelection,
          markStructural,
          markEmptyPageRemoval,
          markPageRemoval,
          markRange: (a, b) => range.markRange(a, b),
          dirty: () => range.peek(),
          sync,
          state: () => ({ ...store.snapshot(), dirty: range.peek(), metrics: { ...metrics } }),
          resetMetrics() {
            Object.assign(metrics, { syncs: 0, patches: 0, fallbacks: 0, fullScans: 0, lastFallback: '' });
          },
          noteFullCanonicalScan() {
            metrics.fullScans += 1;
          },
          expandDirtyRange,
          nearestAnchor,
        };
      }

      return { create, contentNodes };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
