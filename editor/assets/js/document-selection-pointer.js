// Selecting with the pointer across pages: the press, the drag (with the
// view scrolled near its edges) and the release, points on objects refused,
// and the selection-change hook that keeps a held range in step. `attach(ctx)`
// adds these functions to a selection controller (document-selection.js
// builds `ctx`).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelectionPointer', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      // ctx: one selection controller: its options, state and the functions of its parts.
      function attach(ctx) {
        const { EDGE_BAND, FIELD_SELECTOR, REAPPLY_DELAYS, REFUSED_TARGETS, options, scope, state } = ctx;
        const applySelection = (...args) => ctx.applySelection(...args);
        const boxOf = (...args) => ctx.boxOf(...args);
        const boxes = (...args) => ctx.boxes(...args);
        const centreDistance = (...args) => ctx.centreDistance(...args);
        const clearCrossPageSelectionHighlight = (...args) => ctx.clearCrossPageSelectionHighlight(...args);
        const connected = (...args) => ctx.connected(...args);
        const doc = (...args) => ctx.doc(...args);
        const flowOnly = (...args) => ctx.flowOnly(...args);
        const frame = (...args) => ctx.frame(...args);
        const isFn = (...args) => ctx.isFn(...args);
        const nativeSnapshot = (...args) => ctx.nativeSnapshot(...args);
        const queueRefresh = (...args) => ctx.queueRefresh(...args);
        const rectOf = (...args) => ctx.rectOf(...args);
        const remember = (...args) => ctx.remember(...args);
        const sameSnapshot = (...args) => ctx.sameSnapshot(...args);
        const scrollArea = (...args) => ctx.scrollArea(...args);
        const textPositionInFragment = (...args) => ctx.textPositionInFragment(...args);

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

        return {
          autoScroll,
          caretFromPoint,
          onPointerCancel,
          onPointerDown,
          onPointerMove,
          onPointerUp,
          onSelectionChange,
          protectedTarget,
          refusedAt,
          textPointAt,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
