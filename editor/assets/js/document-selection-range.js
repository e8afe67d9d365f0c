// The selection's range: the live selection read from the web view or the
// one held across pages (the web view keeps a native selection inside one
// page's editing box, so a selection crossing pages is held here and painted
// as a highlight), put back from logical positions, remembered while the
// focus is elsewhere, and cut into one sub-range per content box for the
// commands that change it. `attach(ctx)` adds these functions to a selection
// controller (document-selection.js builds `ctx`).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelectionRange', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      // ctx: one selection controller: its options, state and the functions of its parts.
      function attach(ctx) {
        const { CROSS_PAGE_HIGHLIGHT, options, scope, state } = ctx;
        const boxOf = (...args) => ctx.boxOf(...args);
        const caretAfterTab = (...args) => ctx.caretAfterTab(...args);
        const contentBox = (...args) => ctx.contentBox(...args);
        const describe = (...args) => ctx.describe(...args);
        const doc = (...args) => ctx.doc(...args);
        const flowBlocks = (...args) => ctx.flowBlocks(...args);
        const frame = (...args) => ctx.frame(...args);
        const isFn = (...args) => ctx.isFn(...args);
        const logicalPointBookmark = (...args) => ctx.logicalPointBookmark(...args);
        const pages = (...args) => ctx.pages(...args);
        const pageOf = (...args) => ctx.pageOf(...args);
        const restoreLogicalPoint = (...args) => ctx.restoreLogicalPoint(...args);
        const restoreViewportExact = (...args) => ctx.restoreViewportExact(...args);
        const validPoint = (...args) => ctx.validPoint(...args);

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
          // Only the pages from the one holding the range's start to the one
          // holding its end are read (all of them when an end lies outside
          // every content box, as a range over the whole stack does).
          const list = pages();
          const first = list.indexOf(pageOf(range.startContainer));
          const last = list.indexOf(pageOf(range.endContainer));
          const to = last >= 0 ? last : list.length - 1;
          for (let index = Math.max(0, first); index <= to; index += 1) {
            const box = contentBox(list[index]);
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

        return {
          applySelection,
          captureLogicalSelection,
          clearCrossPageSelectionHighlight,
          clearSelection,
          connected,
          current,
          currentRange,
          highlights,
          nativeSnapshot,
          orderedRange,
          queueRefresh,
          remember,
          rememberSelection,
          restoreLogicalSelection,
          restoreSelection,
          sameSnapshot,
          selectionInsideEditor,
          selectionObject,
          selectionSubranges,
          updateCrossPageSelectionHighlight,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
