// The view around the selection: where the caret stands in the scroll area,
// putting the view back exactly after a change, and bringing the caret into
// view only when it left it. `attach(ctx)` adds these functions to a
// selection controller (document-selection.js builds `ctx`).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelectionViewport', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      // ctx: one selection controller: its options, state and the functions of its parts.
      function attach(ctx) {
        const { ids } = ctx;
        const boxOf = (...args) => ctx.boxOf(...args);
        const contentBox = (...args) => ctx.contentBox(...args);
        const current = (...args) => ctx.current(...args);
        const describe = (...args) => ctx.describe(...args);
        const directDocumentBlock = (...args) => ctx.directDocumentBlock(...args);
        const doc = (...args) => ctx.doc(...args);
        const flowBlocks = (...args) => ctx.flowBlocks(...args);
        const frame = (...args) => ctx.frame(...args);
        // Measuring the caret waits for the read phase of its frame, before any
        // module changes the pages in that frame.
        const readFrame = (callback) => ctx.frames.read(callback);
        const isFn = (...args) => ctx.isFn(...args);
        const liveFragments = (...args) => ctx.liveFragments(...args);
        const pageOf = (...args) => ctx.pageOf(...args);
        const pages = (...args) => ctx.pages(...args);
        const scrollArea = (...args) => ctx.scrollArea(...args);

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
          return restoreViewportExact(viewport, () => frame(() => readFrame(() => ensureCaretVisibleInEditor())));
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

        return {
          anchorViewport,
          caretRect,
          centreDistance,
          currentCaretViewport,
          ensureCaretVisibleInEditor,
          rectOf,
          restoreEditorViewport,
          restoreViewportExact,
          validViewport,
          visibleIn,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
