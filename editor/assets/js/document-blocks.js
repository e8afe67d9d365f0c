// Canonical blocks: turns the laid-out pages back into the document's list of
// top-level blocks (joining the fragments of blocks split across pages,
// placing anchored objects, mending duplicate ids) and serializes a block list
// to the `html` text of the document model. Collecting never drops or
// duplicates text.
//
// The page stack is reached through collaborators given to createCollector
// (the module's own default collector reads the page stack through
// OrlixDocumentPageDom):
//   pages()                 -> page elements in order
//   contentBox(page)        -> the page's content box
//   peekContentHtml(page)   -> saved markup of a dehydrated page, or null
//   onSerialized(html, blocks) -> called by serializeHtml (incremental store reset)
//   stripDecorations(root)  -> removes hyphenation decorations under root
//   mergeTable(fragments, helpers), mergeTableOfContents(fragments, helpers)
//                           -> one merged element, or null for the default merge
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentBlocks', {
    version: '1.0.0',
    needs: ['OrlixDocumentIds', 'OrlixDocumentUnits', 'OrlixDocumentPageDom'],
    optional: [],
    create({ OrlixDocumentIds: ids, OrlixDocumentUnits: units, OrlixDocumentPageDom: pageDom }) {
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const CONTINUATION_START = 'data-orlix-flow-continuation-start';
      const CONTINUATION_END = 'data-orlix-flow-continuation-end';
      const ROW_CONTINUATION_START = 'data-orlix-row-continuation-start';
      const ROW_CONTINUATION_END = 'data-orlix-row-continuation-end';
      const ORIGINAL_MARGIN_TOP = 'data-orlix-flow-original-margin-top';
      const ORIGINAL_MARGIN_BOTTOM = 'data-orlix-flow-original-margin-bottom';
      const ORIGINAL_TABLE_HEIGHT = 'data-orlix-flow-original-table-height-mm';
      const FRAGMENT_MARKS = Object.freeze([
        'data-orlix-flow-paragraph-key', CONTINUATION_START, CONTINUATION_END,
        ORIGINAL_MARGIN_TOP, ORIGINAL_MARGIN_BOTTOM, ROW_CONTINUATION_START, ROW_CONTINUATION_END,
        ORIGINAL_TABLE_HEIGHT, 'data-orlix-flow-height-weight',
      ]);
      const GENERATED_WRAPPERS = new Set(['unequal-column', 'section-fragment', 'section-fragment-column']);
      const SELECTION_CLASSES = ['doc-object-selected', 'doc-cell-selected'];
      const FLOAT_ANCHORS = new Set(['page', 'paragraph']);
      const PAYLOAD_SELECTOR = 'img,table,.doc-shape,.doc-formula,.doc-object,input,select,textarea,svg,canvas';
      const NON_EMPTY_SELECTOR = 'img,table,hr,.doc-shape,.doc-formula,.doc-chart,.doc-tab,[data-field],[data-doc-object-id]';
      const INLINE_TAGS = new Set([
        'span', 'a', 'b', 'strong', 'i', 'em', 'u', 's', 'strike', 'sub', 'sup', 'ins', 'del', 'font',
        'br', 'wbr', 'code', 'small', 'big', 'mark', 'abbr', 'cite', 'q', 'kbd', 'samp', 'var', 'tt',
        'bdi', 'bdo', 'time', 'label',
      ]);
      const BLOCK_INSIDE = 'p,div,h1,h2,h3,h4,h5,h6,blockquote,pre,ul,ol,li,table,hr,section,img,figure';
      const VOID_TAGS = new Set(['br', 'hr', 'img', 'input', 'wbr', 'col', 'source']);
      const MAX_CHANGE_PASSES = 20;

      function tagOf(node) {
        return node && node.nodeType === 1 ? node.localName.toLowerCase() : '';
      }

      function hasClass(element, name) {
        return (element.getAttribute('class') || '').split(/\s+/).includes(name);
      }

      function removeClasses(element, names) {
        const current = (element.getAttribute('class') || '').split(/\s+/).filter(Boolean);
        const kept = current.filter((name) => !names.includes(name));
        if (kept.length === current.length) return;
        if (kept.length) element.setAttribute('class', kept.join(' '));
        else element.removeAttribute('class');
      }

      function selfAndBelow(element, selector) {
        const found = Array.from(element.querySelectorAll(selector));
        return element.matches(selector) ? [element, ...found] : found;
      }

      function holds(element, selector) {
        return element.matches(selector) || Boolean(element.querySelector(selector));
      }

      function visibleText(node) {
        return (node.textContent || '').replace(/\u200b/g, '');
      }

      function isBlank(text) {
        return !/[^\s\u00a0\u200b]/.test(text);
      }

      function blockHasEditablePayload(block) {
        if (!block || block.nodeType !== 1) return false;
        return visibleText(block) !== '' || holds(block, PAYLOAD_SELECTOR);
      }

      function isEmptyBlock(element) {
        if (!element || element.nodeType !== 1) return false;
        if (visibleText(element).trim() !== '') return false;
        if (holds(element, NON_EMPTY_SELECTOR)) return false;
        const onlyBreak = element.childNodes.length === 1 && tagOf(element.firstChild) === 'br';
        return !(element.querySelector('br') && !onlyBreak);
      }

      // A block with neither payload nor line break gets one, so it keeps a line.
      function ensureBlankBlock(block) {
        if (!block || block.nodeType !== 1 || VOID_TAGS.has(tagOf(block))) return block;
        if (!blockHasEditablePayload(block) && !block.querySelector('br')) {
          block.appendChild(block.ownerDocument.createElement('br'));
        }
        return block;
      }

      function isFloat(element) {
        if (!FLOAT_ANCHORS.has(element.getAttribute('data-anchor'))) return false;
        return tagOf(element) === 'img' || hasClass(element, 'doc-shape') || hasClass(element, 'doc-chart');
      }

      function startsContinuation(element) {
        return element.getAttribute(CONTINUATION_START) === '1' || element.getAttribute(ROW_CONTINUATION_START) === '1';
      }

      function endsContinuation(element) {
        return element.getAttribute(CONTINUATION_END) === '1' || element.getAttribute(ROW_CONTINUATION_END) === '1';
      }

      function isFragmentBoundary(before, after) {
        const id = before.getAttribute(BLOCK_ID);
        return Boolean(id) && id === after.getAttribute(BLOCK_ID) && (endsContinuation(before) || startsContinuation(after));
      }

      // Top-level nodes of a content box, looking through generated column and
      // section-fragment wrappers and leaving out other generated nodes.
      function flowNodes(container) {
        const out = [];
        for (const node of Array.from(container.childNodes)) {
          if (node.nodeType === 1 && node.hasAttribute('data-doc-generated')) {
            if (GENERATED_WRAPPERS.has(node.getAttribute('data-doc-generated'))) out.push(...flowNodes(node));
          } else {
            out.push(node);
          }
        }
        return out;
      }

      function restoreMargin(element, side, saved) {
        if (saved) units.setInlineStyle(element, `margin-${side}`, saved);
        else units.removeInlineStyle(element, `margin-${side}`);
      }

      function restoreTableHeight(element) {
        const saved = element.getAttribute(ORIGINAL_TABLE_HEIGHT);
        if (saved === null) return;
        const height = Number(saved);
        if (saved !== '' && Number.isFinite(height) && height > 0) units.setInlineStyle(element, 'height', `${height}mm`);
        else units.removeInlineStyle(element, 'height');
      }

      // Clears every fragment mark on an element and inside it, restoring the
      // margins and table heights the split had saved.
      function clearFragmentMarks(element) {
        for (const target of selfAndBelow(element, '*')) {
          if (target.hasAttribute(ORIGINAL_MARGIN_TOP)) restoreMargin(target, 'top', target.getAttribute(ORIGINAL_MARGIN_TOP));
          if (target.hasAttribute(ORIGINAL_MARGIN_BOTTOM)) restoreMargin(target, 'bottom', target.getAttribute(ORIGINAL_MARGIN_BOTTOM));
          restoreTableHeight(target);
          for (const mark of FRAGMENT_MARKS) target.removeAttribute(mark);
          if (target.getAttribute('style') === '') target.removeAttribute('style');
        }
        return element;
      }

      function sameChangeWrapper(a, b) {
        const tag = tagOf(a);
        if ((tag !== 'ins' && tag !== 'del') || tag !== tagOf(b)) return false;
        const id = a.getAttribute('data-doc-change-id');
        return id !== null && id === b.getAttribute('data-doc-change-id');
      }

      // Nested or neighbouring tracked-change wrappers of one change become one.
      function normalizeChangeMarkup(block) {
        for (let pass = 0; pass < MAX_CHANGE_PASSES; pass += 1) {
          let changed = false;
          for (const wrapper of selfAndBelow(block, 'ins,del')) {
            const parent = wrapper.parentNode;
            if (wrapper !== block && parent && parent.nodeType === 1 && sameChangeWrapper(parent, wrapper)) {
              while (wrapper.firstChild) parent.insertBefore(wrapper.firstChild, wrapper);
              wrapper.remove();
              changed = true;
            }
          }
          for (const wrapper of selfAndBelow(block, 'ins,del')) {
            if (!wrapper.parentNode) continue;
            let next = wrapper.nextSibling;
            while (next && next.nodeType === 1 && sameChangeWrapper(wrapper, next)) {
              while (next.firstChild) wrapper.appendChild(next.firstChild);
              const gone = next;
              next = next.nextSibling;
              gone.remove();
              changed = true;
            }
          }
          if (!changed) break;
        }
        return block;
      }

      function isInlineNode(node) {
        if (node.nodeType === 3) return true;
        if (node.nodeType !== 1 || !INLINE_TAGS.has(tagOf(node))) return false;
        if (node.hasAttribute(BLOCK_ID) || isFloat(node)) return false;
        return !node.querySelector(BLOCK_INSIDE);
      }

      const tableRows = units.tableRows;

      function cellsOf(row) {
        return Array.from(row.children).filter((cell) => tagOf(cell) === 'td' || tagOf(cell) === 'th');
      }

      function mergeable(a, b) {
        if (!a || !b || a.nodeType !== 1 || b.nodeType !== 1 || tagOf(a) !== tagOf(b)) return false;
        const idA = a.getAttribute(BLOCK_ID);
        const idB = b.getAttribute(BLOCK_ID);
        if (idA !== idB) return false;
        const keyA = a.getAttribute('data-orlix-flow-paragraph-key');
        const sameKey = keyA !== null && keyA === b.getAttribute('data-orlix-flow-paragraph-key');
        return sameKey || endsContinuation(a) || startsContinuation(b);
      }

      function lastMeaningful(element) {
        let node = element.lastChild;
        while (node && node.nodeType === 3 && node.data.trim() === '' && node.previousSibling) node = node.previousSibling;
        return node;
      }

      function firstMeaningful(element) {
        let node = element.firstChild;
        while (node && node.nodeType === 3 && node.data.trim() === '' && node.nextSibling) node = node.nextSibling;
        return node;
      }

      // Appends the children of `source` to `target`; an inner piece that
      // continues the piece before it (a list item or paragraph split with its
      // block) is joined into it instead of standing twice.
      function appendFragmentChildren(target, source) {
        const tail = lastMeaningful(target);
        const head = firstMeaningful(source);
        if (tail && head && mergeable(tail, head)) {
          while (source.firstChild !== head) source.firstChild.remove();
          appendFragmentChildren(tail, head);
          if (endsContinuation(head)) tail.setAttribute(CONTINUATION_END, '1');
          else tail.removeAttribute(CONTINUATION_END);
          if (head.hasAttribute(ORIGINAL_MARGIN_BOTTOM)) tail.setAttribute(ORIGINAL_MARGIN_BOTTOM, head.getAttribute(ORIGINAL_MARGIN_BOTTOM));
          head.remove();
        }
        while (source.firstChild) target.appendChild(source.firstChild);
      }

      // Rows of later fragments join the first fragment's table; a row that
      // appears again (the rest of a row split across pages) adds its cells'
      // remaining content to the row already there.
      function defaultMergeTable(fragments) {
        const merged = fragments[0];
        const body = Array.from(merged.children).find((child) => tagOf(child) === 'tbody') || merged;
        const rowsById = new Map();
        for (const row of tableRows(merged)) {
          const id = row.getAttribute('data-doc-row-id');
          if (id && !rowsById.has(id)) rowsById.set(id, row);
        }
        for (const fragment of fragments.slice(1)) {
          for (const row of tableRows(fragment)) {
            const id = row.getAttribute('data-doc-row-id');
            const existing = id ? rowsById.get(id) : null;
            if (!existing) {
              body.appendChild(row);
              if (id) rowsById.set(id, row);
              continue;
            }
            const cellsById = new Map();
            for (const cell of cellsOf(existing)) {
              const cellId = cell.getAttribute('data-doc-cell-id');
              if (cellId) cellsById.set(cellId, cell);
            }
            for (const cell of cellsOf(row)) {
              const cellId = cell.getAttribute('data-doc-cell-id');
              const earlier = cellId ? cellsById.get(cellId) : null;
              if (!earlier) existing.appendChild(cell);
              else if (blockHasEditablePayload(cell) && cell.innerHTML !== earlier.innerHTML) appendFragmentChildren(earlier, cell);
            }
          }
        }
        return merged;
      }

      function defaultMerge(fragments) {
        const merged = fragments[0];
        for (const fragment of fragments.slice(1)) appendFragmentChildren(merged, fragment);
        return merged;
      }

      function createCollector(options = {}) {
        const settings = { ...options };

        function doc() {
          const found = settings.document || root.document;
          if (!found) throw new Error('Collecting blocks needs a document.');
          return found;
        }

        function pages() {
          if (typeof settings.pages === 'function') return Array.from(settings.pages() || []);
          return pageDom.pages(doc().getElementById(pageDom.STACK_ID));
        }

        function contentBox(page) {
          if (typeof settings.contentBox === 'function') return settings.contentBox(page);
          return pageDom.contentBox(page);
        }

        function savedMarkup(page) {
          if (typeof settings.peekContentHtml !== 'function') return null;
          const html = settings.peekContentHtml(page);
          return typeof html === 'string' ? html : null;
        }

        function stripDecorations(element) {
          if (typeof settings.stripDecorations === 'function') settings.stripDecorations(element);
        }

        function parse(html) {
          const template = doc().createElement('template');
          template.innerHTML = html;
          return template.content;
        }

        function newParagraph() {
          const paragraph = doc().createElement('p');
          paragraph.setAttribute(BLOCK_ID, ids.newObjectId('block'));
          return paragraph;
        }

        function cleanClone(element) {
          stripDecorations(element);
          for (const selected of selfAndBelow(element, '.doc-object-selected,.doc-cell-selected')) {
            removeClasses(selected, SELECTION_CLASSES);
          }
          for (const label of selfAndBelow(element, '.doc-shape-label')) label.setAttribute('contenteditable', 'false');
          for (const clone of element.querySelectorAll('[data-doc-repeat-clone="1"]')) clone.remove();
          for (const generated of element.querySelectorAll('[data-doc-generated]')) {
            if (!GENERATED_WRAPPERS.has(generated.getAttribute('data-doc-generated'))) generated.remove();
          }
          ids.ensureDocumentBlockId(element);
          return element;
        }

        // Step 1 of collecting: every live block gets an id; a block that repeats
        // an id without continuing the block before it is removed when it has
        // no payload, else it gets a new id.
        function normalizeLiveBlockIds() {
          const seen = new Set();
          let previous = null;
          for (const page of pages()) {
            if (savedMarkup(page) !== null) continue;
            const box = contentBox(page);
            if (!box) continue;
            for (const node of flowNodes(box)) {
              // Loose inline content is gathered into a new paragraph later.
              if (node.nodeType !== 1 || isInlineNode(node)) continue;
              const neutral = isFloat(node);
              let id = ids.ensureDocumentBlockId(node);
              if (seen.has(id)) {
                const continues = !neutral && previous !== null && isFragmentBoundary(previous, node);
                if (!continues) {
                  if (!blockHasEditablePayload(node)) {
                    node.remove();
                    continue;
                  }
                  id = ids.newObjectId('block');
                  node.setAttribute(BLOCK_ID, id);
                }
              }
              seen.add(id);
              if (!neutral) previous = node;
            }
          }
        }

        function sourceNodes() {
          const nodes = [];
          for (const page of pages()) {
            const saved = savedMarkup(page);
            if (saved !== null) {
              nodes.push(...flowNodes(parse(saved)));
              continue;
            }
            const box = contentBox(page);
            if (box) nodes.push(...flowNodes(box));
          }
          return nodes;
        }

        // Steps 3 and 4: clean clones, with top-level inline content gathered
        // into paragraphs, split into anchored floats and flow blocks.
        function cloneNodes(nodes) {
          const flow = [];
          const floats = [];
          let run = [];
          const flush = () => {
            while (run.length && run[0].nodeType === 3 && isBlank(run[0].data)) run.shift();
            while (run.length && run[run.length - 1].nodeType === 3 && isBlank(run[run.length - 1].data)) run.pop();
            const meaningful = run.some((node) => (node.nodeType === 3 ? !isBlank(node.data) : blockHasEditablePayload(node)));
            if (meaningful) {
              const paragraph = newParagraph();
              for (const node of run) paragraph.appendChild(node);
              flow.push(cleanClone(paragraph));
            }
            run = [];
          };
          const expanded = [];
          for (const node of nodes) {
            if (node && node.nodeType === 11) expanded.push(...flowNodes(node));
            else if (node && node.nodeType === 1 && node.hasAttribute('data-doc-generated')) {
              if (GENERATED_WRAPPERS.has(node.getAttribute('data-doc-generated'))) expanded.push(...flowNodes(node));
            } else if (node) expanded.push(node);
          }
          for (const node of expanded) {
            if (node.nodeType !== 1 && node.nodeType !== 3) continue;
            if (isInlineNode(node)) {
              run.push(doc().importNode(node, true));
              continue;
            }
            flush();
            const clone = cleanClone(doc().importNode(node, true));
            if (isFloat(clone)) floats.push(clone);
            else flow.push(clone);
          }
          flush();
          return { flow, floats };
        }

        function mergeRun(run) {
          const helpers = { clearFragmentMarks, appendFragmentChildren, blockHasEditablePayload, tableRows };
          const tag = tagOf(run[0]);
          if (!run.every((fragment) => tagOf(fragment) === tag)) {
            // Pieces that cannot form one element all stay; duplicate ids are
            // settled afterwards without losing any of them.
            return run.map(clearFragmentMarks);
          }
          const first = run[0];
          // Every fragment saved the same paragraph's margins: the first saved
          // top and the last saved bottom are the original ones.
          const topHolder = run.find((fragment) => fragment.hasAttribute(ORIGINAL_MARGIN_TOP));
          const bottomHolder = run.slice().reverse().find((fragment) => fragment.hasAttribute(ORIGINAL_MARGIN_BOTTOM));
          const savedTop = topHolder ? topHolder.getAttribute(ORIGINAL_MARGIN_TOP) : null;
          const savedBottom = bottomHolder ? bottomHolder.getAttribute(ORIGINAL_MARGIN_BOTTOM) : null;

          let merged = null;
          if (hasClass(first, 'table-of-contents') && typeof settings.mergeTableOfContents === 'function') {
            merged = settings.mergeTableOfContents(run, helpers);
          } else if (tag === 'table') {
            merged = typeof settings.mergeTable === 'function' ? settings.mergeTable(run, helpers) : null;
            if (!merged) merged = defaultMergeTable(run);
          }
          if (!merged) merged = defaultMerge(run);

          merged.removeAttribute(ORIGINAL_MARGIN_TOP);
          merged.removeAttribute(ORIGINAL_MARGIN_BOTTOM);
          if (savedTop !== null) restoreMargin(merged, 'top', savedTop);
          if (savedBottom !== null) restoreMargin(merged, 'bottom', savedBottom);
          return [clearFragmentMarks(merged)];
        }

        function canonicalBlocksFromNodes(nodes) {
          const list = nodes && typeof nodes.length === 'number' ? Array.from(nodes) : [];
          const { flow, floats } = cloneNodes(list);

          const results = [];
          for (let i = 0; i < flow.length;) {
            let j = i + 1;
            while (j < flow.length && isFragmentBoundary(flow[j - 1], flow[j])) j += 1;
            if (j - i === 1) results.push(clearFragmentMarks(flow[i]));
            else results.push(...mergeRun(flow.slice(i, j)));
            i = j;
          }

          const used = new Set();
          const blocks = [];
          for (const block of results) {
            normalizeChangeMarkup(block);
            const id = block.getAttribute(BLOCK_ID);
            if (used.has(id)) {
              if (!blockHasEditablePayload(block)) continue;
              block.setAttribute(BLOCK_ID, ids.newObjectId('block'));
            }
            used.add(block.getAttribute(BLOCK_ID));
            blocks.push(block);
          }

          const paragraphAnchored = [];
          for (const float of floats) {
            clearFragmentMarks(float);
            const floatId = float.getAttribute(BLOCK_ID);
            if (used.has(floatId)) float.setAttribute(BLOCK_ID, ids.newObjectId('block'));
            used.add(float.getAttribute(BLOCK_ID));
            if (float.getAttribute('data-anchor') === 'paragraph') paragraphAnchored.push(float);
            else blocks.push(float);
          }
          for (const float of paragraphAnchored) {
            const anchor = float.getAttribute('data-anchor-block-id');
            const index = anchor ? blocks.findIndex((block) => block.getAttribute(BLOCK_ID) === anchor) : -1;
            if (index >= 0) blocks.splice(index, 0, float);
            else blocks.push(float);
          }

          if (!blocks.length) {
            const paragraph = newParagraph();
            paragraph.appendChild(doc().createElement('br'));
            blocks.push(paragraph);
          }
          return blocks;
        }

        function canonicalBlocks() {
          normalizeLiveBlockIds();
          return canonicalBlocksFromNodes(sourceNodes());
        }

        function serializeCanonicalBlocks(blocks) {
          if (!blocks || typeof blocks.length !== 'number') {
            throw new TypeError(`serializeCanonicalBlocks needs a list of blocks, got ${String(blocks)}`);
          }
          const holder = doc().createElement('div');
          for (const block of Array.from(blocks)) {
            if (!block || (block.nodeType !== 1 && block.nodeType !== 3)) {
              throw new TypeError(`serializeCanonicalBlocks got something that is not a block: ${String(block)}`);
            }
            holder.appendChild(doc().importNode(block, true));
          }
          stripDecorations(holder);
          for (const marker of Array.from(holder.querySelectorAll('[data-orlix-typing]'))) {
            marker.removeAttribute('data-orlix-typing');
            const walker = [marker];
            while (walker.length) {
              const node = walker.pop();
              if (node.nodeType === 3) node.data = node.data.replace(/\u200b/g, '');
              else for (const child of Array.from(node.childNodes)) walker.push(child);
            }
            if ((marker.textContent || '') === '' && !marker.querySelector('*')) marker.remove();
          }
          for (const selected of Array.from(holder.querySelectorAll('.doc-object-selected,.doc-cell-selected'))) {
            removeClasses(selected, SELECTION_CLASSES);
          }
          for (const label of holder.querySelectorAll('.doc-shape-label')) label.setAttribute('contenteditable', 'false');
          for (const chart of holder.querySelectorAll('.doc-chart')) {
            while (chart.firstChild) chart.firstChild.remove();
          }
          for (const numbered of holder.querySelectorAll('[data-heading-number]')) numbered.removeAttribute('data-heading-number');
          const html = holder.innerHTML;
          return html === '' ? '<p><br></p>' : html;
        }

        function serializeHtml() {
          const blocks = canonicalBlocks();
          const html = serializeCanonicalBlocks(blocks);
          if (typeof settings.onSerialized === 'function') settings.onSerialized(html, blocks);
          return html;
        }

        // The canonical blocks of a stored `html` text.
        function blocksFromHtml(html) {
          return canonicalBlocksFromNodes(parse(typeof html === 'string' ? html : '').childNodes);
        }

        function configure(more) {
          Object.assign(settings, more || {});
          return api;
        }

        const api = {
          configure,
          normalizeLiveBlockIds,
          canonicalBlocks,
          canonicalBlocksFromNodes,
          serializeCanonicalBlocks,
          serializeHtml,
          blocksFromHtml,
        };
        return api;
      }

      const shared = createCollector();

      return {
        FRAGMENT_MARKS,
        createCollector,
        configure: shared.configure,
        canonicalBlocks: shared.canonicalBlocks,
        canonicalBlocksFromNodes: shared.canonicalBlocksFromNodes,
        serializeCanonicalBlocks: shared.serializeCanonicalBlocks,
        serializeHtml: shared.serializeHtml,
        blocksFromHtml: shared.blocksFromHtml,
        blockHasEditablePayload,
        isEmptyBlock,
        ensureBlankBlock,
        clearFragmentMarks,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
