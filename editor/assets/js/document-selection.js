// Selection and logical positions: a place in the document is kept as a block
// id and a character offset into the whole block (over all its fragments in
// page order), so it survives any re-layout. The module captures the browser
// selection as such positions and turns them back into a live selection,
// keeps the view steady around it, holds selections that cross page
// boundaries (the web view keeps a native selection inside one page's
// editing box, so a cross-page selection is kept here and painted as a
// highlight), and runs select all, document start and end and go to page.
//
// Offsets count in the unit model of OrlixDocumentPositions.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelection', {
    version: '1.0.0',
    needs: ['OrlixDocumentIds', 'OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentFrames'],
    optional: ['OrlixUiDialogs'],
    create(collaborators, moduleScope) {
      const ids = collaborators.OrlixDocumentIds;
      const positions = collaborators.OrlixDocumentPositions;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const frames = collaborators.OrlixDocumentFrames;
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const CROSS_PAGE_HIGHLIGHT = 'orlix-cross-page-selection';
      const TEXT_FRAME_HIGHLIGHT = 'orlix-text-frame-selection';
      const MARKER_ATTRIBUTE = positions.MARKER_ATTRIBUTE;
      const ZERO_WIDTH_SPACE = positions.ZERO_WIDTH_SPACE;
      const NOT_FLOW = 'hr.page-break,hr.section-break,[data-anchor="page"]';
      const LIST_TAGS = new Set(['ul', 'ol']);
      const CELL_ID = 'data-doc-cell-id';
      // A press or a point on these never starts or ends a text selection.
      const REFUSED_TARGETS = '[contenteditable="false"],.doc-shape,img,.doc-chart,.doc-object,.doc-object-overlay,'
        + '.doc-table-resize-handle,.doc-table-column-resize-handle,.doc-table-row-resize-handle';
      const FIELD_SELECTOR = '.doc-field,[data-field]';
      const TOOLBAR_SELECTOR = '.ribbon,[role="toolbar"]';
      const EDGE_BAND = 42;
      const REAPPLY_DELAYS = [0, 32, 80];
      const TEXTS = Object.freeze({
        goToTitle: 'Go To Page',
        goToField: 'Page number',
        goToButton: 'Go',
        goToRange: 'Enter a page number between 1 and {count}.',
      });

      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      const isMarker = (node) => node && node.nodeType === 1 && node.getAttribute(MARKER_ATTRIBUTE) === 'tab';
      const isTab = positions.isTab;

      function describe(value) {
        try {
          const json = JSON.stringify(value);
          return json === undefined ? String(value) : json;
        } catch (_) {
          return String(value);
        }
      }

      // ---- the offset model (OrlixDocumentPositions) ---------------------------

      function textLength(container) {
        if (!container || container.nodeType !== 1) {
          throw new TypeError(`textLength needs an element, got ${describe(container && container.nodeName)}`);
        }
        return positions.length(container);
      }

      // Units from the start of `block` to the point (node, offset).
      function localTextOffset(block, node, offset) {
        if (!block || block.nodeType !== 1 || !node || !(block === node || block.contains(node))) {
          throw new TypeError(`localTextOffset needs a point inside the block, got ${describe(node && node.nodeName)}`);
        }
        return positions.offsetOf(block, node, offset);
      }

      // A DOM position for `offset` units into a fragment (see the unit model
      // of OrlixDocumentPositions: next to a tab the position is in the tab's
      // parent, just after it marked afterTab).
      function textPositionInFragment(fragment, offset) {
        if (!fragment || fragment.nodeType !== 1) {
          throw new TypeError(`textPositionInFragment needs an element, got ${describe(fragment && fragment.nodeName)}`);
        }
        return positions.positionAt(fragment, offset);
      }

      // ---- blocks and content boxes --------------------------------------------

      // The top-level blocks of a content box, looking through generated
      // column and section-fragment wrappers.
      const flowBlocks = pageDom.flowBlocks;
      const isGeneratedWrapper = pageDom.isFlowWrapper;

      function create(options = {}) {
        if (!options || typeof options !== 'object') throw new TypeError(`create needs options, got ${describe(options)}`);
        for (const name of ['pages', 'contentBox']) {
          if (typeof options[name] !== 'function') {
            throw new TypeError(`The selection controller needs the function ${name}, got ${describe(options[name])}`);
          }
        }
        const scope = options.scope || moduleScope;
        const doc = () => (typeof options.document === 'function' ? options.document() : options.document) || scope.document;
        const pages = () => Array.from(options.pages() || []);
        const contentBox = (page) => (page ? options.contentBox(page) : null);
        const dialogs = () => options.dialogs || collaborators.OrlixUiDialogs || null;
        const isFn = (value) => typeof value === 'function';
        const frame = (callback) => frames.frame(callback);

        const state = {
          range: null, // remembered live range
          logical: null, // remembered logical selection
          cross: null, // {anchor:{node,offset}, focus:{node,offset}} when the selection spans content boxes
          nativeSeen: null, // the native selection as it was after the cross selection was last applied
          drag: null,
          refreshQueued: false,
          installed: null,
        };

        function scrollArea() {
          if (isFn(options.scrollArea)) return options.scrollArea();
          const d = doc();
          return d.getElementById('documentWorkspace') || d.scrollingElement || d.documentElement;
        }

        function stack() {
          if (isFn(options.stack)) return options.stack();
          return doc().getElementById('pageStack');
        }

        // The page content box holding a node (the box itself included).
        function boxOf(node) {
          for (let current = node && node.nodeType === 1 ? node : node && node.parentNode; current; current = current.parentNode) {
            if (current.nodeType !== 1) return null;
            const parent = current.parentNode;
            if (parent && parent.nodeType === 1 && contentBox(parent) === current) return current;
          }
          return null;
        }

        function pageOf(node) {
          const box = boxOf(node);
          return box ? box.parentNode : null;
        }

        function flowContainerOf(element, box) {
          return element.parentNode === box || isGeneratedWrapper(element.parentNode);
        }

        // The top-level block of a point and the point inside it; a point on
        // the box (or a wrapper) itself takes the block at the offset, or the
        // end of the one before it at the end.
        function blockPoint(node, offset) {
          const box = boxOf(node);
          if (!box) return null;
          if (node === box || isGeneratedWrapper(node)) {
            const children = Array.from(node.childNodes);
            let child = children[offset];
            let atEnd = false;
            if (!child) {
              child = children[offset - 1];
              atEnd = true;
            }
            while (child && isGeneratedWrapper(child)) {
              const inner = flowBlocks(child);
              child = atEnd ? inner[inner.length - 1] : inner[0];
            }
            if (!child || child.nodeType !== 1 || child.hasAttribute('data-doc-generated')) return null;
            return { block: child, box, node: child, offset: atEnd ? child.childNodes.length : 0 };
          }
          let block = node.nodeType === 1 ? node : node.parentNode;
          while (block && !flowContainerOf(block, box)) block = block.parentNode;
          if (!block || block.nodeType !== 1 || block.hasAttribute('data-doc-generated')) return null;
          return { block, box, node, offset };
        }

        function directDocumentBlock(node, offset = 0) {
          const found = node ? blockPoint(node, offset) : null;
          return found ? found.block : null;
        }

        // Live fragments of a block, in page order.
        function liveFragments(blockId) {
          const found = [];
          for (const page of pages()) {
            const box = contentBox(page);
            if (!box) continue;
            for (const block of flowBlocks(box)) if (block.getAttribute(BLOCK_ID) === blockId) found.push(block);
          }
          return found;
        }

        // The runtime's fragment records; a live fragment's length is counted
        // here, the recorded length serves only for dehydrated pages.
        function records(blockId) {
          if (!isFn(options.fragmentsFor)) return null;
          const list = options.fragmentsFor(blockId);
          if (!Array.isArray(list) || !list.length) return null;
          return list.map((record) => {
            const live = record.element && !record.virtualized && record.element.isConnected !== false;
            return {
              element: live ? record.element : null,
              page: record.page || null,
              textLength: live ? textLength(record.element) : Math.max(0, Number(record.textLength) || 0),
            };
          });
        }

        // Characters of the block's fragments before `fragment`; lengths of
        // fragments on dehydrated pages come from the runtime's records.
        function lengthBefore(blockId, fragment) {
          const list = records(blockId);
          let sum = 0;
          if (list) {
            for (const record of list) {
              if (record.element === fragment) return sum;
              sum += record.textLength;
            }
            return sum;
          }
          for (const live of liveFragments(blockId)) {
            if (live === fragment) return sum;
            sum += textLength(live);
          }
          return sum;
        }

        // Direct items of a list element.
        const itemsOf = (list) => Array.from(list.children).filter((child) => tagOf(child) === 'li');
        const continuesItem = (item) => item && item.getAttribute('data-orlix-flow-continuation-start') === '1';

        // The outermost items of a list's fragments in order; the continued
        // piece of an item cut across pages is not an item of its own.
        function outerItems(fragments) {
          const out = [];
          fragments.filter((fragment) => LIST_TAGS.has(tagOf(fragment))).forEach((list, index) => {
            const items = itemsOf(list);
            out.push(...(index > 0 && continuesItem(items[0]) ? items.slice(1) : items));
          });
          return out;
        }

        function listPath(block, node) {
          const chain = [];
          for (let current = node.nodeType === 1 ? node : node.parentNode; current && current !== block; current = current.parentNode) {
            if (tagOf(current) === 'li' && LIST_TAGS.has(tagOf(current.parentNode))) chain.unshift(current);
          }
          // A point in the continued piece of an item cut across pages keeps
          // only the block offset, which is exact over any cut.
          if (!chain.length || chain[0].parentNode !== block || chain.some(continuesItem)) return null;
          const path = chain.map((item) => itemsOf(item.parentNode).indexOf(item));
          // Outermost items of earlier fragments of the same list come first.
          path[0] = outerItems(liveFragments(block.getAttribute(BLOCK_ID))).indexOf(chain[0]);
          if (path[0] < 0) return null;
          return { path, item: chain[chain.length - 1] };
        }

        // Pieces of a table cell (a cell cut across pages keeps its id).
        function cellPieces(blockId, cellId) {
          const pieces = [];
          for (const fragment of liveFragments(blockId)) {
            for (const cell of fragment.querySelectorAll(`[${CELL_ID}]`)) {
              if (cell.getAttribute(CELL_ID) === cellId && !cell.closest('[data-doc-repeat-clone="1"]')) pieces.push(cell);
            }
          }
          return pieces;
        }

        function logicalPointBookmark(node, offset) {
          if (!node) return null;
          const found = blockPoint(node, offset);
          if (!found) return null;
          const { block } = found;
          const blockId = ids.ensureDocumentBlockId(block);
          const point = {
            blockId,
            offset: lengthBefore(blockId, block) + localTextOffset(block, found.node, found.offset),
          };
          if (LIST_TAGS.has(tagOf(block))) {
            const list = listPath(block, found.node);
            if (list) {
              point.listItemPath = list.path;
              point.itemOffset = localTextOffset(list.item, found.node, found.offset);
            }
          }
          const start = found.node.nodeType === 1 ? found.node : found.node.parentNode;
          const cell = start && start !== block ? start.closest(`[${CELL_ID}]`) : null;
          if (cell && block.contains(cell)) {
            const cellId = cell.getAttribute(CELL_ID);
            let before = 0;
            for (const piece of cellPieces(blockId, cellId)) {
              if (piece === cell) break;
              before += textLength(piece);
            }
            point.tableCellId = cellId;
            point.tableCellOffset = before + localTextOffset(cell, found.node, found.offset);
          }
          return point;
        }

        // ---- resolving points ----------------------------------------------------

        function hydrate(page) {
          if (page && isFn(options.hydratePage)) options.hydratePage(page);
        }

        // Live fragments, hydrating the page that holds the block when none is live.
        function fragmentsOrHydrate(blockId) {
          let live = liveFragments(blockId);
          if (!live.length && isFn(options.pageForBlock)) {
            const page = options.pageForBlock(blockId);
            if (page) {
              hydrate(page);
              live = liveFragments(blockId);
            }
          }
          return live;
        }

        function positionAcross(elements, offset) {
          let remaining = offset;
          for (let index = 0; index < elements.length; index += 1) {
            const length = textLength(elements[index]);
            if (remaining <= length || index === elements.length - 1) return textPositionInFragment(elements[index], remaining);
            remaining -= length;
          }
          return null;
        }

        function resolveByRecords(blockId, offset) {
          for (let attempt = 0; attempt < 3; attempt += 1) {
            const list = records(blockId);
            if (!list) return undefined;
            let remaining = offset;
            let target = null;
            for (let index = 0; index < list.length; index += 1) {
              const length = list[index].textLength;
              if (remaining <= length || index === list.length - 1) {
                target = list[index];
                break;
              }
              remaining -= length;
            }
            if (target.element) {
              return textPositionInFragment(target.element, remaining);
            }
            if (!isFn(options.hydratePage)) return null;
            hydrate(target.page);
          }
          return null;
        }

        function validPoint(point) {
          return point && typeof point === 'object' && typeof point.blockId === 'string' && point.blockId !== ''
            && Number.isFinite(Number(point.offset)) && Number(point.offset) >= 0;
        }

        function restoreLogicalPoint(point) {
          if (!validPoint(point)) throw new TypeError(`restoreLogicalPoint needs {blockId, offset}, got ${describe(point)}`);
          const { blockId } = point;
          const offset = Math.floor(Number(point.offset));
          if (typeof point.tableCellId === 'string' && point.tableCellId) {
            fragmentsOrHydrate(blockId);
            let pieces = cellPieces(blockId, point.tableCellId);
            if (!pieces.length && isFn(options.pageForBlock)) {
              hydrate(options.pageForBlock(blockId));
              pieces = cellPieces(blockId, point.tableCellId);
            }
            if (pieces.length) return positionAcross(pieces, Math.max(0, Math.floor(Number(point.tableCellOffset) || 0)));
          }
          if (Array.isArray(point.listItemPath) && point.listItemPath.length) {
            const lists = fragmentsOrHydrate(blockId).filter((fragment) => LIST_TAGS.has(tagOf(fragment)));
            const item = followListPath(lists, point.listItemPath);
            // An item cut across pages is found by the block offset instead.
            if (item && item.getAttribute('data-orlix-flow-continuation-end') !== '1') return textPositionInFragment(item, Math.max(0, Math.floor(Number(point.itemOffset) || 0)));
          }
          const byRecords = resolveByRecords(blockId, offset);
          if (byRecords !== undefined) return byRecords;
          const live = fragmentsOrHydrate(blockId);
          return live.length ? positionAcross(live, offset) : null;
        }

        function followListPath(lists, path) {
          const outer = outerItems(lists);
          let item = outer[Math.floor(Number(path[0]))] || null;
          for (let depth = 1; item && depth < path.length; depth += 1) {
            const nested = Array.from(item.children).find((child) => LIST_TAGS.has(tagOf(child)));
            item = nested ? itemsOf(nested)[Math.floor(Number(path[depth]))] || null : null;
          }
          return item;
        }

        // The caret after a tab: the start of the text right after it, else
        // inside a caret marker (made when missing).
        function caretAfterTab(tab) {
          if (!isTab(tab) || !tab.parentNode) throw new TypeError(`caretAfterTab needs a tab element, got ${describe(tab && tab.nodeName)}`);
          const next = tab.nextSibling;
          if (next && next.nodeType === 3 && next.data.length) return { node: next, offset: 0 };
          if (isMarker(next) && next.firstChild && next.firstChild.nodeType === 3) {
            const position = next.firstChild.data.indexOf(ZERO_WIDTH_SPACE);
            return { node: next.firstChild, offset: position >= 0 ? position + 1 : 0 };
          }
          const marker = tab.ownerDocument.createElement('span');
          marker.setAttribute(MARKER_ATTRIBUTE, 'tab');
          marker.appendChild(tab.ownerDocument.createTextNode(ZERO_WIDTH_SPACE));
          tab.parentNode.insertBefore(marker, next);
          return { node: marker.firstChild, offset: 1 };
        }

        // ---- the live selection ----------------------------------------------------

        const selectionObject = () => (isFn(scope.getSelection) ? scope.getSelection() : null);

        function nativeSnapshot() {
          const selection = selectionObject();
          if (!selection || !selection.rangeCount) return null;
          return [selection.anchorNode, selection.anchorOffset, selection.focusNode, selection.focusOffset];
        }

        const sameSnapshot = (a, b) => Boolean(a && b) && a.every((value, index) => value === b[index]);

        function orderedRange(anchor, focus) {
          const range = doc().createRange();
          range.setStart(anchor.node, anchor.offset);
          range.setEnd(anchor.node, anchor.offset);
          const before = range.comparePoint(focus.node, focus.offset) < 0;
          if (before) range.setStart(focus.node, focus.offset);
          else range.setEnd(focus.node, focus.offset);
          return range;
        }

        const connected = (point) => Boolean(point && point.node && point.node.isConnected);

        // The current selection as {anchor, focus, range}: the cross-page
        // selection when one is held, else the native one.
        function current() {
          if (state.cross && connected(state.cross.anchor) && connected(state.cross.focus)) {
            return { ...state.cross, range: orderedRange(state.cross.anchor, state.cross.focus), cross: true };
          }
          state.cross = null;
          const selection = selectionObject();
          if (!selection || !selection.rangeCount || !selection.anchorNode) return null;
          return {
            anchor: { node: selection.anchorNode, offset: selection.anchorOffset },
            focus: { node: selection.focusNode, offset: selection.focusOffset },
            range: selection.getRangeAt(0),
            cross: false,
          };
        }

        function currentRange() {
          const found = current();
          return found ? found.range.cloneRange() : null;
        }

        // Sets the selection from anchor to focus. Across content boxes the
        // web view keeps only the part in the anchor's box: the whole
        // selection is held here and painted.
        function applySelection(anchor, focus) {
          const selection = selectionObject();
          if (!selection) return false;
          const focusBox = boxOf(focus.node);
          const anchorBox = boxOf(anchor.node);
          if (focusBox && doc().activeElement !== focusBox && isFn(focusBox.focus)) focusBox.focus({ preventScroll: true });
          try {
            selection.setBaseAndExtent(anchor.node, anchor.offset, focus.node, focus.offset);
          } catch (_) {
            return false;
          }
          if (!selection.rangeCount) return false;
          if (anchorBox && focusBox && anchorBox !== focusBox) {
            state.cross = { anchor: { ...anchor }, focus: { ...focus } };
            state.nativeSeen = nativeSnapshot();
          } else {
            state.cross = null;
            state.nativeSeen = null;
          }
          updateCrossPageSelectionHighlight(state.cross ? orderedRange(anchor, focus) : null);
          return true;
        }

        function captureLogicalSelection() {
          const found = current();
          if (!found) return null;
          const anchor = logicalPointBookmark(found.anchor.node, found.anchor.offset);
          const focus = logicalPointBookmark(found.focus.node, found.focus.offset);
          if (!anchor || !focus) return null;
          const collapsed = found.anchor.node === found.focus.node && found.anchor.offset === found.focus.offset;
          return { anchor, focus, collapsed };
        }

        function restoreLogicalSelection(bookmark, viewport = null) {
          if (!bookmark || typeof bookmark !== 'object' || !validPoint(bookmark.anchor)) {
            throw new TypeError(`restoreLogicalSelection needs a bookmark, got ${describe(bookmark)}`);
          }
          const collapsed = bookmark.collapsed === true || !bookmark.focus;
          let anchor = restoreLogicalPoint(bookmark.anchor);
          if (!anchor) return false;
          let focus = anchor;
          if (collapsed) {
            if (anchor.afterTab) {
              anchor = caretAfterTab(anchor.node.childNodes[anchor.offset - 1]);
              focus = anchor;
            }
          } else {
            focus = restoreLogicalPoint(bookmark.focus);
            if (!focus) return false;
          }
          if (!applySelection(anchor, focus)) return false;
          remember();
          if (viewport) restoreViewportExact(viewport);
          return true;
        }

        function selectionInsideEditor() {
          const found = current();
          if (!found || !found.anchor.node) return false;
          if (boxOf(found.anchor.node)) return true;
          const element = found.anchor.node.nodeType === 1 ? found.anchor.node : found.anchor.node.parentNode;
          return Boolean(element && element.closest && element.closest('.doc-note-text[data-note-edit]'));
        }

        function remember() {
          const found = current();
          if (!found) return false;
          state.range = { anchor: { ...found.anchor }, focus: { ...found.focus } };
          state.logical = captureLogicalSelection();
          return true;
        }

        function rememberSelection() {
          return selectionInsideEditor() ? remember() : false;
        }

        function restoreSelection() {
          const saved = state.range;
          if (saved && connected(saved.anchor) && connected(saved.focus)) {
            if (applySelection(saved.anchor, saved.focus)) return true;
          }
          return state.logical ? restoreLogicalSelection(state.logical) : false;
        }

        function clearSelection() {
          state.cross = null;
          state.nativeSeen = null;
          state.range = null;
          state.logical = null;
          clearCrossPageSelectionHighlight();
          const selection = selectionObject();
          if (selection) selection.removeAllRanges();
        }

        // ---- sub-ranges and painting -------------------------------------------------

        function selectionSubranges(range) {
          if (!range || !isFn(range.intersectsNode)) throw new TypeError(`selectionSubranges needs a range, got ${describe(range)}`);
          const pieces = [];
          for (const page of pages()) {
            const box = contentBox(page);
            if (!box || !range.intersectsNode(box)) continue;
            for (const block of flowBlocks(box)) {
              if (!range.intersectsNode(block)) continue;
              const piece = doc().createRange();
              piece.selectNodeContents(block);
              if (block === range.startContainer || block.contains(range.startContainer)) piece.setStart(range.startContainer, range.startOffset);
              if (block === range.endContainer || block.contains(range.endContainer)) piece.setEnd(range.endContainer, range.endOffset);
              if (!piece.collapsed) pieces.push(piece);
            }
          }
          return pieces.length ? pieces : [range];
        }

        const highlights = () => {
          const css = scope.CSS;
          return css && css.highlights && isFn(scope.Highlight) ? css.highlights : null;
        };

        function updateCrossPageSelectionHighlight(range) {
          const registry = highlights();
          if (!registry) return false;
          if (!range || boxOf(range.startContainer) === boxOf(range.endContainer)) {
            registry.delete(CROSS_PAGE_HIGHLIGHT);
            return false;
          }
          registry.set(CROSS_PAGE_HIGHLIGHT, new scope.Highlight(...selectionSubranges(range)));
          return true;
        }

        function clearCrossPageSelectionHighlight() {
          const registry = highlights();
          if (registry) registry.delete(CROSS_PAGE_HIGHLIGHT);
        }

        // Selection-dependent interface refreshes at most once per frame.
        function queueRefresh() {
          if (state.refreshQueued) return;
          state.refreshQueued = true;
          frame(() => {
            state.refreshQueued = false;
            if (isFn(options.onSelectionChange)) options.onSelectionChange();
          });
        }

        // ---- viewport ------------------------------------------------------------------

        const rectOf = (element) => element.getBoundingClientRect();
        const visibleIn = (rect, area) => rect.bottom > area.top && rect.top < area.bottom && rect.height >= 0;
        const centreDistance = (rect, centre) => (centre < rect.top ? rect.top - centre : centre > rect.bottom ? centre - rect.bottom : 0);

        function currentCaretViewport(preferred = null) {
          const area = scrollArea();
          if (!area) return null;
          const areaRect = rectOf(area);
          const centre = (areaRect.top + areaRect.bottom) / 2;
          const list = pages();
          let preferredElement = preferred && preferred.nodeType === 1 ? preferred : null;
          if (!preferredElement) {
            const found = current();
            if (found) preferredElement = directDocumentBlock(found.focus.node, found.focus.offset) || pageOf(found.focus.node);
          }
          let page = preferredElement ? (list.includes(preferredElement) ? preferredElement : pageOf(preferredElement)) : null;
          if (!page || !visibleIn(rectOf(page), areaRect)) {
            page = null;
            let best = Infinity;
            for (const candidate of list) {
              const distance = centreDistance(rectOf(candidate), centre);
              if (distance < best) {
                best = distance;
                page = candidate;
              }
            }
          }
          const record = {
            scrollTop: area.scrollTop, scrollLeft: area.scrollLeft, pageIndex: -1, pageOffsetTop: 0, blockId: '', blockOffsetTop: 0,
          };
          if (!page) return record;
          record.pageIndex = list.indexOf(page);
          record.pageOffsetTop = rectOf(page).top - areaRect.top;
          let block = preferredElement && preferredElement !== page && boxOf(preferredElement) ? directDocumentBlock(preferredElement, 0) : null;
          if (!block || !visibleIn(rectOf(block), areaRect)) {
            block = null;
            let best = Infinity;
            for (const candidate of list) {
              if (!visibleIn(rectOf(candidate), areaRect)) continue;
              for (const element of flowBlocks(contentBox(candidate))) {
                const rect = rectOf(element);
                if (!visibleIn(rect, areaRect)) continue;
                const distance = Math.abs((rect.top + rect.bottom) / 2 - centre);
                if (distance < best) {
                  best = distance;
                  block = element;
                }
              }
            }
            if (!block) block = flowBlocks(contentBox(page))[0] || null;
          }
          if (block) {
            record.blockId = ids.ensureDocumentBlockId(block);
            record.blockOffsetTop = rectOf(block).top - areaRect.top;
          }
          return record;
        }

        function validViewport(viewport) {
          return viewport && typeof viewport === 'object' && Number.isFinite(Number(viewport.scrollTop));
        }

        function anchorViewport(viewport) {
          const area = scrollArea();
          if (!area) return;
          const areaTop = rectOf(area).top;
          const list = pages();
          if (viewport.blockId) {
            const fragments = liveFragments(viewport.blockId);
            if (fragments.length) {
              let chosen = fragments[0];
              let best = Infinity;
              for (const fragment of fragments) {
                const distance = Math.abs(list.indexOf(pageOf(fragment)) - Number(viewport.pageIndex));
                if (distance < best) {
                  best = distance;
                  chosen = fragment;
                }
              }
              area.scrollTop += rectOf(chosen).top - areaTop - Number(viewport.blockOffsetTop || 0);
              return;
            }
          }
          const page = list[Number(viewport.pageIndex)];
          if (page) {
            area.scrollTop += rectOf(page).top - areaTop - Number(viewport.pageOffsetTop || 0);
            return;
          }
          area.scrollTop = Number(viewport.scrollTop);
          area.scrollLeft = Number(viewport.scrollLeft) || 0;
        }

        function restoreViewportExact(viewport, after = null) {
          if (!validViewport(viewport)) throw new TypeError(`restoreViewportExact needs a viewport record, got ${describe(viewport)}`);
          const area = scrollArea();
          if (!area) return false;
          area.scrollTop = Number(viewport.scrollTop);
          area.scrollLeft = Number(viewport.scrollLeft) || 0;
          frame(() => {
            anchorViewport(viewport);
            frame(() => {
              anchorViewport(viewport);
              if (isFn(after)) after();
            });
          });
          return true;
        }

        function restoreEditorViewport(viewport) {
          return restoreViewportExact(viewport, () => frame(() => frame(() => ensureCaretVisibleInEditor())));
        }

        function caretRect() {
          const found = current();
          if (!found) return null;
          const range = doc().createRange();
          range.setStart(found.range.endContainer, found.range.endOffset);
          let rect = range.getBoundingClientRect();
          if (!rect || (rect.width === 0 && rect.height === 0)) {
            const rects = range.getClientRects();
            rect = rects.length ? rects[0] : null;
          }
          if (!rect || (rect.width === 0 && rect.height === 0)) {
            const block = directDocumentBlock(found.range.endContainer, found.range.endOffset);
            rect = block ? rectOf(block) : null;
          }
          return rect;
        }

        function ensureCaretVisibleInEditor(edge = 2) {
          const area = scrollArea();
          const rect = caretRect();
          if (!area || !rect) return false;
          const box = rectOf(area);
          const top = box.top + area.clientTop;
          const left = box.left + area.clientLeft;
          const bottom = top + area.clientHeight;
          const right = left + area.clientWidth;
          let moved = false;
          if (rect.top < top + edge) {
            area.scrollTop -= top + edge - rect.top;
            moved = true;
          } else if (rect.bottom > bottom - edge) {
            area.scrollTop += rect.bottom - (bottom - edge);
            moved = true;
          }
          if (rect.left < left + edge) {
            area.scrollLeft -= left + edge - rect.left;
            moved = true;
          } else if (rect.right > right - edge) {
            area.scrollLeft += rect.right - (right - edge);
            moved = true;
          }
          return moved;
        }

        // ---- document-wide commands -------------------------------------------------------

        const flowOnly = (box) => flowBlocks(box).filter((block) => !block.matches(NOT_FLOW));

        function boxes() {
          return pages().map(contentBox).filter(Boolean);
        }

        function selectAll() {
          const list = boxes();
          if (!list.length) return false;
          const first = list[0];
          const last = list[list.length - 1];
          const ok = applySelection({ node: first, offset: 0 }, { node: last, offset: last.childNodes.length });
          if (ok) {
            remember();
            queueRefresh();
          }
          return ok;
        }

        function placeCaret(position) {
          if (!position || !applySelection(position, position)) return false;
          remember();
          ensureCaretVisibleInEditor();
          queueRefresh();
          return true;
        }

        function documentStart() {
          for (const box of boxes()) {
            const block = flowOnly(box)[0];
            if (block) return placeCaret(textPositionInFragment(block, 0));
          }
          return false;
        }

        function documentEnd() {
          const list = boxes();
          for (let index = list.length - 1; index >= 0; index -= 1) {
            const blocks = flowOnly(list[index]);
            const block = blocks[blocks.length - 1];
            if (block) return placeCaret(textPositionInFragment(block, Number.MAX_SAFE_INTEGER));
          }
          return false;
        }

        // Scrolls page `number` (1-based) to the top of the view.
        function goToPage(number) {
          const list = pages();
          const wanted = Number(number);
          if (!Number.isInteger(wanted) || wanted < 1 || wanted > list.length) return false;
          if (isFn(options.onGoToPage)) options.onGoToPage(wanted - 1);
          const area = scrollArea();
          const page = pages()[wanted - 1];
          if (!area || !page) return false;
          area.scrollTop += rectOf(page).top - rectOf(area).top;
          return true;
        }

        function parsePageNumber(text, count) {
          const trimmed = String(text === null || text === undefined ? '' : text).trim();
          if (!/^\d+$/.test(trimmed)) return null;
          const number = Number(trimmed);
          return number >= 1 && number <= count ? number : null;
        }

        // Asks for the page number in the in-page dialog; resolves with the
        // page gone to, or null.
        async function promptGoToPage() {
          const ui = dialogs();
          const count = pages().length;
          if (!ui || !isFn(ui.prompt) || count < 1) return null;
          const answer = await ui.prompt({
            title: TEXTS.goToTitle,
            text: TEXTS.goToField,
            value: String(Math.min(currentPage(), count)),
            placeholder: `1–${count}`,
            okLabel: TEXTS.goToButton,
          });
          if (answer === null) return null;
          const number = parsePageNumber(answer, count);
          if (number === null) {
            if (isFn(ui.alert)) await ui.alert(TEXTS.goToRange.replace('{count}', String(count)));
            return null;
          }
          return goToPage(number) ? number : null;
        }

        // The 1-based page holding the caret, else the page nearest the
        // middle of the view.
        function currentPage() {
          const list = pages();
          const found = current();
          const page = found ? pageOf(found.focus.node) : null;
          if (page && list.includes(page)) return list.indexOf(page) + 1;
          const area = scrollArea();
          if (!area || !list.length) return 1;
          const areaRect = rectOf(area);
          const centre = (areaRect.top + areaRect.bottom) / 2;
          let best = 0;
          let distance = Infinity;
          list.forEach((candidate, index) => {
            const d = centreDistance(rectOf(candidate), centre);
            if (d < distance) {
              distance = d;
              best = index;
            }
          });
          return best + 1;
        }

        // ---- pointer selection across pages -------------------------------------------------

        function refusedAt(node) {
          const element = node && (node.nodeType === 1 ? node : node.parentNode);
          if (!element || !element.closest) return true;
          const refused = element.closest(REFUSED_TARGETS);
          if (!refused || !boxOf(refused)) return false;
          return !refused.closest(FIELD_SELECTOR) && !(refused.matches && refused.matches(FIELD_SELECTOR));
        }

        function caretFromPoint(x, y) {
          const d = doc();
          if (isFn(d.caretPositionFromPoint)) {
            const position = d.caretPositionFromPoint(x, y);
            if (position && position.offsetNode) return { node: position.offsetNode, offset: position.offset };
          }
          if (isFn(d.caretRangeFromPoint)) {
            const range = d.caretRangeFromPoint(x, y);
            if (range) return { node: range.startContainer, offset: range.startOffset };
          }
          return null;
        }

        // The text point under the pointer: in the content box under it, else
        // the vertically nearest one; {node, offset, box} or null.
        function textPointAt(x, y) {
          const d = doc();
          const hit = isFn(d.elementFromPoint) ? d.elementFromPoint(x, y) : null;
          let box = hit ? boxOf(hit) : null;
          if (!box) {
            let best = Infinity;
            for (const candidate of boxes()) {
              const distance = centreDistance(rectOf(candidate), y);
              if (distance < best) {
                best = distance;
                box = candidate;
              }
            }
          }
          if (!box) return null;
          const rect = rectOf(box);
          const cx = Math.min(Math.max(x, rect.left + 2), Math.max(rect.left + 2, rect.right - 2));
          const cy = Math.min(Math.max(y, rect.top + 2), Math.max(rect.top + 2, rect.bottom - 2));
          let point = caretFromPoint(cx, cy);
          if (!point || boxOf(point.node) !== box) {
            const blocks = flowOnly(box);
            if (!blocks.length) return { node: box, offset: cy < (rect.top + rect.bottom) / 2 ? 0 : box.childNodes.length, box };
            point = cy < (rect.top + rect.bottom) / 2
              ? textPositionInFragment(blocks[0], 0)
              : textPositionInFragment(blocks[blocks.length - 1], Number.MAX_SAFE_INTEGER);
          }
          if (refusedAt(point.node)) return null;
          return { node: point.node, offset: point.offset, box };
        }

        function protectedTarget(target) {
          return isFn(options.isProtected) ? options.isProtected(target) === true : false;
        }

        function onPointerDown(event) {
          state.drag = null;
          if (event.button !== 0 || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
          const target = event.target;
          const box = target ? boxOf(target) : null;
          if (!box || protectedTarget(target) || refusedAt(target)) return;
          const point = textPointAt(event.clientX, event.clientY);
          if (!point) return;
          if (state.cross) {
            state.cross = null;
            clearCrossPageSelectionHighlight();
          }
          state.drag = {
            anchor: { node: point.node, offset: point.offset },
            anchorBox: point.box,
            crossed: false,
            pointerId: event.pointerId,
            focus: null,
          };
        }

        function autoScroll(y) {
          const area = scrollArea();
          if (!area) return;
          const rect = rectOf(area);
          if (y < rect.top + EDGE_BAND) area.scrollTop -= Math.max(8, 0.45 * (rect.top + EDGE_BAND - y));
          else if (y > rect.bottom - EDGE_BAND) area.scrollTop += Math.max(8, 0.45 * (y - (rect.bottom - EDGE_BAND)));
        }

        function onPointerMove(event) {
          const drag = state.drag;
          if (!drag || (drag.pointerId !== undefined && event.pointerId !== drag.pointerId)) return;
          if (!(event.buttons & 1)) {
            state.drag = null;
            return;
          }
          const point = textPointAt(event.clientX, event.clientY);
          if (!point) return;
          if (!drag.crossed && point.box !== drag.anchorBox) drag.crossed = true;
          if (!drag.crossed) return;
          if (!connected(drag.anchor)) {
            state.drag = null;
            return;
          }
          drag.focus = { node: point.node, offset: point.offset };
          if (isFn(event.preventDefault)) event.preventDefault();
          applySelection(drag.anchor, drag.focus);
          autoScroll(event.clientY);
        }

        function onPointerUp(event) {
          const drag = state.drag;
          state.drag = null;
          if (!drag || !drag.crossed || !drag.focus || (drag.pointerId !== undefined && event.pointerId !== drag.pointerId)) return;
          // The web view's own selection handling may still change the
          // selection after release: set it again a few times.
          const apply = () => {
            if (state.drag || !connected(drag.anchor) || !connected(drag.focus)) return;
            applySelection(drag.anchor, drag.focus);
          };
          apply();
          frame(apply);
          for (const delay of REAPPLY_DELAYS) scope.setTimeout(apply, delay);
          scope.setTimeout(() => {
            remember();
            queueRefresh();
          }, REAPPLY_DELAYS[REAPPLY_DELAYS.length - 1] + 1);
        }

        function onPointerCancel() {
          state.drag = null;
        }

        // A native selection change the user made ends a held cross-page selection.
        function onSelectionChange() {
          if (state.cross && !state.drag && !sameSnapshot(nativeSnapshot(), state.nativeSeen)) {
            state.cross = null;
            state.nativeSeen = null;
            clearCrossPageSelectionHighlight();
          }
          queueRefresh();
        }

        // ---- keys and installation ---------------------------------------------------------

        function onRemember(event) {
          if (event && event.type === 'mouseup' && state.drag) return;
          rememberSelection();
        }

        // Toolbar controls take the focus: the selection is remembered first.
        function onToolbarPointerDown(event) {
          const target = event.target;
          if (target && target.closest && target.closest(TOOLBAR_SELECTOR)) rememberSelection();
        }

        function installStyle() {
          const d = doc();
          if (d.getElementById('orlixSelectionHighlightStyle')) return;
          const style = d.createElement('style');
          style.id = 'orlixSelectionHighlightStyle';
          style.textContent = `::highlight(${CROSS_PAGE_HIGHLIGHT}),::highlight(${TEXT_FRAME_HIGHLIGHT})`
            + ' { background-color: rgb(51 132 255 / 34%); }';
          (d.head || d.documentElement).appendChild(style);
        }

        function install() {
          if (state.installed) throw new Error('The selection controller is already installed.');
          if (active && active !== api) throw new Error('Another selection controller is already installed.');
          const d = doc();
          const holder = stack();
          if (!holder) throw new Error('The selection controller needs the page stack to install.');
          installStyle();
          const bindings = [
            [holder, 'pointerdown', onPointerDown],
            [d, 'pointermove', onPointerMove],
            [d, 'pointerup', onPointerUp],
            [d, 'pointercancel', onPointerCancel],
            [d, 'selectionchange', onSelectionChange],
            [holder, 'keyup', onRemember],
            [holder, 'mouseup', onRemember],
            [d, 'pointerdown', onToolbarPointerDown],
          ];
          for (const [target, type, handler] of bindings) target.addEventListener(type, handler);
          state.installed = bindings;
          active = api;
          return () => {
            for (const [target, type, handler] of bindings) target.removeEventListener(type, handler);
            state.installed = null;
            if (active === api) active = null;
          };
        }

        const api = {
          captureLogicalSelection,
          logicalPointBookmark,
          restoreLogicalSelection,
          restoreLogicalPoint,
          textPositionInFragment,
          caretAfterTab,
          selectionInsideEditor,
          directDocumentBlock,
          localTextOffset,
          textLength,
          rememberSelection,
          restoreSelection,
          clearSelection,
          currentRange,
          currentCaretViewport,
          restoreViewportExact,
          restoreEditorViewport,
          ensureCaretVisibleInEditor,
          selectionSubranges,
          contentBoxOf: boxOf,
          updateCrossPageSelectionHighlight,
          clearCrossPageSelectionHighlight,
          onPointerDown,
          onPointerMove,
          onPointerUp,
          onPointerCancel,
          selectAll,
          documentStart,
          documentEnd,
          goToPage,
          promptGoToPage,
          parsePageNumber,
          currentPage,
          install,
          // The adapter the editor session calls around undo, redo and full layouts.
          sessionAdapter: () => ({
            capture: captureLogicalSelection,
            restore: (bookmark) => restoreLogicalSelection(bookmark),
            viewport: () => currentCaretViewport(),
            restoreViewport: (viewport) => restoreEditorViewport(viewport),
            clear: clearSelection,
            remember: () => rememberSelection(),
          }),
        };
        return api;
      }

      // The installed controller answers for the page's selection, so other
      // modules can capture and restore it through this global.
      let active = null;
      const viaActive = (name, fallback) => (...args) => (active ? active[name](...args) : fallback);

      return {
        CROSS_PAGE_HIGHLIGHT,
        TEXT_FRAME_HIGHLIGHT,
        TEXTS,
        create,
        active: () => active,
        captureLogicalSelection: viaActive('captureLogicalSelection', null),
        restoreLogicalSelection: viaActive('restoreLogicalSelection', false),
        rememberSelection: viaActive('rememberSelection', false),
        restoreSelection: viaActive('restoreSelection', false),
        selectionSubranges: viaActive('selectionSubranges', null),
        currentRange: viaActive('currentRange', null),
        textLength,
        localTextOffset,
        textPositionInFragment,
        flowBlocks,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
