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
//
// The controller's parts live in files of their own: the live and held
// range with its highlight (document-selection-range.js), the view around the
// selection (document-selection-viewport.js), moves over the whole document
// (document-selection-navigation.js) and the pointer across pages
// (document-selection-pointer.js). This module keeps logical positions,
// bookmarks and their resolution, the installation and the controller's API.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelection', {
    version: '1.0.0',
    needs: ['OrlixDocumentIds', 'OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentFrames',
      'OrlixDocumentSelectionRange', 'OrlixDocumentSelectionViewport', 'OrlixDocumentSelectionNavigation',
      'OrlixDocumentSelectionPointer'],
    optional: ['OrlixUiDialogs'],
    create(collaborators, moduleScope) {
      const ids = collaborators.OrlixDocumentIds;
      const positions = collaborators.OrlixDocumentPositions;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const frames = collaborators.OrlixDocumentFrames;
      const parts = ['OrlixDocumentSelectionRange', 'OrlixDocumentSelectionViewport', 'OrlixDocumentSelectionNavigation',
        'OrlixDocumentSelectionPointer'].map((name) => collaborators[name]);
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
      // Their catalog keys; options.translate(key, fallback) gives the
      // interface language's text.
      const TEXT_KEYS = Object.freeze({
        goToTitle: 'selectionGoToTitle',
        goToField: 'selectionGoToField',
        goToButton: 'selectionGoToButton',
        goToRange: 'selectionGoToRange',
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
        // The controller its parts share: filled below, once every function and
        // value of this module exists.
        const ctx = {};
        const captureLogicalSelection = (...args) => ctx.captureLogicalSelection(...args);
        const clearCrossPageSelectionHighlight = (...args) => ctx.clearCrossPageSelectionHighlight(...args);
        const clearSelection = (...args) => ctx.clearSelection(...args);
        const current = (...args) => ctx.current(...args);
        const currentCaretViewport = (...args) => ctx.currentCaretViewport(...args);
        const currentPage = (...args) => ctx.currentPage(...args);
        const currentRange = (...args) => ctx.currentRange(...args);
        const documentEnd = (...args) => ctx.documentEnd(...args);
        const documentStart = (...args) => ctx.documentStart(...args);
        const ensureCaretVisibleInEditor = (...args) => ctx.ensureCaretVisibleInEditor(...args);
        const goToPage = (...args) => ctx.goToPage(...args);
        const onPointerCancel = (...args) => ctx.onPointerCancel(...args);
        const onPointerDown = (...args) => ctx.onPointerDown(...args);
        const onPointerMove = (...args) => ctx.onPointerMove(...args);
        const onPointerUp = (...args) => ctx.onPointerUp(...args);
        const onSelectionChange = (...args) => ctx.onSelectionChange(...args);
        const parsePageNumber = (...args) => ctx.parsePageNumber(...args);
        const promptGoToPage = (...args) => ctx.promptGoToPage(...args);
        const remember = (...args) => ctx.remember(...args);
        const rememberSelection = (...args) => ctx.rememberSelection(...args);
        const restoreEditorViewport = (...args) => ctx.restoreEditorViewport(...args);
        const restoreLogicalSelection = (...args) => ctx.restoreLogicalSelection(...args);
        const restoreSelection = (...args) => ctx.restoreSelection(...args);
        const restoreViewportExact = (...args) => ctx.restoreViewportExact(...args);
        const selectAll = (...args) => ctx.selectAll(...args);
        const selectionInsideEditor = (...args) => ctx.selectionInsideEditor(...args);
        const selectionSubranges = (...args) => ctx.selectionSubranges(...args);
        const updateCrossPageSelectionHighlight = (...args) => ctx.updateCrossPageSelectionHighlight(...args);

        const scope = options.scope || moduleScope;
        const doc = () => (typeof options.document === 'function' ? options.document() : options.document) || scope.document;
        const pages = () => Array.from(options.pages() || []);
        const contentBox = (page) => (page ? options.contentBox(page) : null);
        const dialogs = () => options.dialogs || collaborators.OrlixUiDialogs || null;
        // A text of TEXTS in the interface language (options.translate).
        const text = (name) => {
          const found = isFn(options.translate) ? options.translate(TEXT_KEYS[name], TEXTS[name]) : TEXTS[name];
          return typeof found === 'string' && found ? found : TEXTS[name];
        };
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

        // Live fragments of a block, in page order. A block's fragments lie on
        // consecutive pages (a sleeping page between two of them keeps its
        // part in its snapshot), so the walk starts at the page of the block's
        // first element in the stack and stops at the first live page after
        // them that holds none: the pages read are the block's own and one
        // more, never the whole document. Without a stack every page is read.
        const quoted = (value) => String(value).replace(/["\\]/g, '\\$&');
        const sleepingPage = (page) => page.getAttribute(pageDom.ATTRIBUTES.virtualized) === '1';
        function liveFragments(blockId) {
          const list = pages();
          const holder = stack();
          let from = 0;
          if (holder && list.length && holder.contains(list[0])) {
            const first = holder.querySelector(`[${BLOCK_ID}="${quoted(blockId)}"]`);
            if (!first) return [];
            from = Math.max(0, list.indexOf(pageOf(first)));
          }
          const found = [];
          for (let index = from; index < list.length; index += 1) {
            const box = contentBox(list[index]);
            if (!box) continue;
            const before = found.length;
            for (const block of flowBlocks(box)) if (block.getAttribute(BLOCK_ID) === blockId) found.push(block);
            if (before > 0 && found.length === before && !sleepingPage(list[index])) break;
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

        Object.assign(ctx, {
          BLOCK_ID, CELL_ID, CROSS_PAGE_HIGHLIGHT, EDGE_BAND, FIELD_SELECTOR, LIST_TAGS, MARKER_ATTRIBUTE, NOT_FLOW,
          REAPPLY_DELAYS, REFUSED_TARGETS, TEXTS, TEXT_FRAME_HIGHLIGHT, text, TOOLBAR_SELECTOR, ZERO_WIDTH_SPACE,
          blockPoint, boxOf, caretAfterTab, cellPieces, collaborators, contentBox, continuesItem, describe, dialogs,
          directDocumentBlock, doc, flowBlocks, flowContainerOf, followListPath, fragmentsOrHydrate, frame, frames,
          hydrate, ids, install, installStyle, isFn, isGeneratedWrapper, isMarker, isTab, itemsOf, lengthBefore,
          listPath, liveFragments, localTextOffset, logicalPointBookmark, moduleScope, onRemember,
          onToolbarPointerDown, options, outerItems, pageDom, pageOf, pages, positionAcross, positions, records,
          resolveByRecords, restoreLogicalPoint, scope, scrollArea, stack, state, tagOf, textLength,
          textPositionInFragment, validPoint,
        });
        for (const part of parts) Object.assign(ctx, part.attach(ctx));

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
        TEXT_KEYS,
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
