// Live reflow: keeps the pages in shape while the user types into them.
// After each input event the edited page is balanced locally instead of
// laying out the whole document again: text that no longer fits moves to the
// next page (forward balancing), room left by a deletion is filled from the
// following pages (underflow balancing), and empty trailing pages go. Both
// run in time-boxed slices chained over animation frames, mark the pages they
// change in the incremental store's dirty range and put the caret back by its
// logical position. The balancers work on flow boxes: a page's content box,
// or each of its column boxes when the page is laid out in equal columns
// (a column that overflows feeds the next column, the last column the next
// page). Pages they cannot handle (breaks, unequal columns, columns opened
// below a continuous break) get a scheduled full distribution instead, so
// typed text never disappears past a page's bottom. The module also drives page
// virtualization in long documents through the page runtime.
//
// The concepts live in files of their own: flow boxes and columns
// (document-live-reflow-boxes.js), the forward push
// (document-live-reflow-forward.js), the underflow pull
// (document-live-reflow-underflow.js) and page virtualization
// (document-live-reflow-virtual.js); this module is the chain scheduler that
// runs them: run records, the input hook, the schedulers, the balance after a
// local change and the full-distribution fallback.
(function (root) {
  'use strict';

  const BLOCK_ID = 'data-doc-block-id';
  const FULL_DISTRIBUTION_DELAY_MS = 300;

  root.OrlixModules.define('OrlixDocumentLiveReflow', {
    version: '1.0.0',
    needs: ['OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentFrames', 'OrlixDocumentLiveReflowBoxes',
      'OrlixDocumentLiveReflowForward', 'OrlixDocumentLiveReflowUnderflow', 'OrlixDocumentLiveReflowVirtual'],
    optional: ['OrlixDocumentSelection', 'OrlixDocumentZoom'],
    create(collaborators, scope) {
      const positions = collaborators.OrlixDocumentPositions;
      // Rectangles on the pages in the pages' own pixels, whatever the zoom.
      const zoom = collaborators.OrlixDocumentZoom;
      const rectOf = zoom ? zoom.rectOf : (element) => element.getBoundingClientRect();
      const pageDom = collaborators.OrlixDocumentPageDom;
      const frames = collaborators.OrlixDocumentFrames;
      const parts = ['OrlixDocumentLiveReflowBoxes', 'OrlixDocumentLiveReflowForward', 'OrlixDocumentLiveReflowUnderflow',
        'OrlixDocumentLiveReflowVirtual'].map((name) => collaborators[name]);
      const { PENDING_MARK, MAX_SETTLE_BOXES, sliceLimits } = collaborators.OrlixDocumentLiveReflowBoxes;
      const { VIRTUAL_THRESHOLD, VIRTUAL_ROOT_MARGIN } = collaborators.OrlixDocumentLiveReflowVirtual;
      const isFn = (value) => typeof value === 'function';

      // ---- logical positions (block id + offset over all its fragments) ----

      // The top-level flow element holding a node, or null.
      function flowBlockOf(node) {
        let element = node && node.nodeType === 3 ? node.parentElement : node;
        while (element && element.parentElement) {
          const parent = element.parentElement;
          if (pageDom.isContentBox(parent) || (parent.hasAttribute('data-doc-generated')
            && parent.getAttribute('data-doc-generated') !== 'section-fragment')) {
            return element.hasAttribute('data-doc-generated') ? null : element;
          }
          element = parent;
        }
        return null;
      }

      // Units (OrlixDocumentPositions) from a block's start to a point in it.
      const unitsBefore = (block, node, offset) => positions.offsetOf(block, node, offset);

      // The DOM point `units` into a block; the block's end when it is shorter.
      const pointAt = (block, units) => positions.positionAt(block, units);

      function createLogicalPositions({ stack, runtime }) {
        function fragmentsOf(id) {
          const holder = stack();
          if (!holder || !id) return [];
          const escaped = root.CSS && isFn(root.CSS.escape) ? root.CSS.escape(id) : id.replace(/["\\]/g, '\\$&');
          return Array.from(holder.querySelectorAll(`[${BLOCK_ID}="${escaped}"]`)).filter((element) => flowBlockOf(element) === element);
        }

        function logicalPoint(node, offset) {
          let target = node;
          let at = offset;
          if (pageDom.isContentBox(target)) {
            const child = target.childNodes[offset] || null;
            const before = child ? null : target.lastChild;
            if (child && child.nodeType === 1) { target = child; at = 0; }
            else if (before && before.nodeType === 1) { target = before; at = before.childNodes.length; }
            else return null;
          }
          const block = flowBlockOf(target);
          const id = block && block.getAttribute(BLOCK_ID);
          if (!id) return null;
          let base = 0;
          for (const fragment of fragmentsOf(id)) {
            if (fragment === block) break;
            base += positions.length(fragment);
          }
          return { id, offset: base + unitsBefore(block, target, at) };
        }

        function domPoint(point) {
          if (!point) return null;
          let fragments = fragmentsOf(point.id);
          if (runtime && fragments.length === 0 && isFn(runtime.findPageByBlockId)) {
            const page = runtime.findPageByBlockId(point.id);
            if (page && isFn(runtime.ensurePageHydrated)) runtime.ensurePageHydrated(page);
            fragments = fragmentsOf(point.id);
          }
          if (!fragments.length) return null;
          let base = 0;
          for (let i = 0; i < fragments.length; i += 1) {
            const length = positions.length(fragments[i]);
            const last = i === fragments.length - 1;
            if (point.offset < base + length || last) return pointAt(fragments[i], point.offset - base);
            base += length;
          }
          return null;
        }

        function capture() {
          const selection = isFn(root.getSelection) ? root.getSelection() : null;
          if (!selection || selection.rangeCount === 0) return null;
          const anchor = logicalPoint(selection.anchorNode, selection.anchorOffset);
          if (!anchor) return null;
          const focus = selection.isCollapsed ? anchor : logicalPoint(selection.focusNode, selection.focusOffset);
          return { anchor, focus: focus || anchor };
        }

        function restore(bookmark) {
          if (!bookmark || !bookmark.anchor) return false;
          const anchor = domPoint(bookmark.anchor);
          const focus = domPoint(bookmark.focus || bookmark.anchor) || anchor;
          if (!anchor) return false;
          const selection = root.getSelection();
          const box = pageDom.contentBoxOf(anchor.node);
          const active = root.document.activeElement;
          if (box && (!active || !box.contains(active))) box.focus({ preventScroll: true });
          selection.setBaseAndExtent(anchor.node, anchor.offset, focus.node, focus.offset);
          return true;
        }

        return { capture, restore, logicalPoint, domPoint };
      }

      // ---- the editor-core balancers --------------------------------------------

      // options:
      //   layout()        the layout engine {overflows, runtime, styles, distributeBlocks, isLocked}
      //   collector       the block collector {canonicalBlocks, serializeCanonicalBlocks, configure}
      //   pagination()    the pagination state controller or null (dirty marks, resetFromHtml)
      //   stack(), scroll()  the page stack and its scroll container
      //   afterRun({direction, pagesChanged})   status, word count, overlay refresh
      //   afterFullDistribution()                after a fallback distribution
      //   onHydrate(page), onHydrateBatch(pages) per-page presentation after hydrating
      //   isPagedView()   false in focus, web or draft layout
      //   selectedObject() the selected object element or null
      //   now(), requestFrame(cb), cancelFrame(id), timers {setTimeout, clearTimeout}
      function create(options = {}) {
        for (const name of ['layout', 'stack']) {
          if (!isFn(options[name])) throw new TypeError(`Live reflow needs the function ${name}, got ${String(options[name])}`);
        }
        if (!options.collector || !isFn(options.collector.canonicalBlocks)) {
          throw new TypeError('Live reflow needs the block collector.');
        }
        // The instance the parts share: filled below, once every function and
        // value of this scheduler exists.
        const ctx = { options };
        const canVirtualizePage = (...args) => ctx.canVirtualizePage(...args);
        const hydrateAllPages = (...args) => ctx.hydrateAllPages(...args);
        const removableEmptyLivePage = (...args) => ctx.removableEmptyLivePage(...args);
        const balanceLiveOverflowForward = (...args) => ctx.balanceLiveOverflowForward(...args);
        const balanceLiveUnderflowBackward = (...args) => ctx.balanceLiveUnderflowBackward(...args);
        const balancePendingPages = (...args) => ctx.balancePendingPages(...args);
        const isColumnFlow = (...args) => ctx.isColumnFlow(...args);
        const isDehydrated = (...args) => ctx.isDehydrated(...args);
        const isPending = (...args) => ctx.isPending(...args);
        const isSupported = (...args) => ctx.isSupported(...args);
        const lastFlow = (...args) => ctx.lastFlow(...args);
        const overflows = (...args) => ctx.overflows(...args);
        const pendingPages = (...args) => ctx.pendingPages(...args);
        const schedulePageVirtualization = (...args) => ctx.schedulePageVirtualization(...args);
        const schedulePendingBalance = (...args) => ctx.schedulePendingBalance(...args);
        const scheduleRelease = (...args) => ctx.scheduleRelease(...args);
        const selectedFlowBox = (...args) => ctx.selectedFlowBox(...args);
        const settlePendingOverflow = (...args) => ctx.settlePendingOverflow(...args);

        const collector = options.collector;
        const engine = () => options.layout();
        const runtime = () => { const e = engine(); return e ? e.runtime : null; };
        const pagination = () => (isFn(options.pagination) ? options.pagination() : null);
        const now = isFn(options.now) ? options.now : () => root.performance.now();
        const requestFrame = isFn(options.requestFrame) ? options.requestFrame : (callback) => frames.frame(callback);
        const cancelFrame = isFn(options.cancelFrame) ? options.cancelFrame : (id) => frames.cancelFrame(id);
        const timers = options.timers || root;
        // The stack's children, not a selector query over every page's content.
        const pages = () => pageDom.pages(options.stack());
        const contentOf = (page) => pageDom.contentBox(page);
        const pageOf = (content) => pageDom.pageOf(content);

        const fallbackPositions = createLogicalPositions({ stack: options.stack, runtime: { findPageByBlockId: (id) => { const r = runtime(); return r && r.findPageByBlockId ? r.findPageByBlockId(id) : null; }, ensurePageHydrated: (page) => { const r = runtime(); return r ? r.ensurePageHydrated(page) : false; } } });
        const selectionModule = collaborators.OrlixDocumentSelection || null;

        function captureSelection() {
          if (selectionModule && isFn(selectionModule.captureLogicalSelection)) {
            try {
              const bookmark = selectionModule.captureLogicalSelection();
              if (bookmark) return { shared: bookmark };
            } catch (error) {
              root.console.warn('[Orlix Write] Selection capture failed:', error);
            }
          }
          const own = fallbackPositions.capture();
          return own ? { own } : null;
        }

        // The native selection's end points, to tell afterwards whether a
        // slice moved them.
        function selectionPoints() {
          const selection = isFn(root.getSelection) ? root.getSelection() : null;
          if (!selection || selection.rangeCount === 0) return null;
          return [selection.anchorNode, selection.anchorOffset, selection.focusNode, selection.focusOffset];
        }

        // True while the selection is exactly where it was: both ends in the
        // same connected nodes at the same offsets, not between the blocks of
        // a content box (blocks may have moved around such a point), and its
        // content box still has the focus.
        function selectionKept(points) {
          const now = selectionPoints();
          if (!points || !now || !now.every((value, index) => value === points[index])) return false;
          const inside = (node) => Boolean(node && node.isConnected)
            && !(pageDom.isContentBox(node) || pageDom.isPage(node));
          if (!inside(now[0]) || !inside(now[2])) return false;
          const element = now[2].nodeType === 1 ? now[2] : now[2].parentElement;
          const box = pageDom.contentBoxOf(element);
          return !box || box === root.document.activeElement;
        }

        function restoreSelection(bookmark) {
          if (!bookmark) return false;
          if (bookmark.shared && selectionModule && isFn(selectionModule.restoreLogicalSelection)) {
            try {
              return selectionModule.restoreLogicalSelection(bookmark.shared) !== false;
            } catch (error) {
              root.console.warn('[Orlix Write] Selection restore failed:', error);
              return false;
            }
          }
          return bookmark.own ? fallbackPositions.restore(bookmark.own) : false;
        }

        const scrollBox = () => (isFn(options.scroll) ? options.scroll() : null);

        function currentViewport() {
          const box = scrollBox();
          return box ? { scrollTop: box.scrollTop, scrollLeft: box.scrollLeft } : null;
        }

        // The scroll position as it was; then the caret is brought into view
        // only if the move took it out of the visible area.
        function restoreViewport(anchor) {
          const box = scrollBox();
          if (!box || !anchor) return;
          box.scrollTop = anchor.scrollTop;
          box.scrollLeft = anchor.scrollLeft;
          const selection = root.getSelection();
          if (!selection || selection.rangeCount === 0) return;
          const rect = selection.getRangeAt(0).getBoundingClientRect();
          const view = box.getBoundingClientRect();
          if (!rect || (rect.top === 0 && rect.bottom === 0)) return;
          if (rect.bottom > view.bottom) box.scrollTop += rect.bottom - view.bottom + 24;
          else if (rect.top < view.top) box.scrollTop -= view.top - rect.top + 24;
        }

        const live = {
          forwardRevision: 0,
          underflowRevision: 0,
          overflowFrame: null,
          underflowFrame: null,
          forwardContinuation: null,
          underflowContinuation: null,
          pendingOverflow: null,
          pendingUnderflow: null,
          pendingBookmark: null,
          sliceLock: false,
          residualRunning: false,
          fullTimer: null,
          releaseTimer: null,
          releasable: new Set(),
          virtualFrame: null,
          stats: null,
          composing: false,
          pendingFrame: null,
          forwardFrom: null,
          counters: { fullDistributions: 0, fallbacks: 0, released: 0, deferred: 0, pendingBalanced: 0 },
        };

        const reflowLocked = () => {
          const e = engine();
          return live.sliceLock || live.residualRunning || Boolean(e && isFn(e.isLocked) && e.isLocked());
        };

        function startLiveRun(token, bookmark, visualAnchor) {
          return {
            token, bookmark, visualAnchor, changed: false, slices: 0, totalMs: 0, maxSliceMs: 0,
            touched: new Set(), pagesAdded: false, pagesRemoved: false, headingsCut: false, passed: [], pushMs: 0,
          };
        }

        function finishLiveRun(direction, run, pageCount) {
          live.stats = {
            direction,
            slices: run.slices,
            totalMs: Math.round(run.totalMs * 100) / 100,
            maxSliceMs: Math.round(run.maxSliceMs * 100) / 100,
            pages: pageCount,
          };
          return live.stats;
        }

        // A continuation runs frames after the run began, and the user may
        // have typed since: the caret to keep is the one of this moment.
        function refreshBookmark(run) {
          const bookmark = captureSelection();
          if (bookmark) run.bookmark = bookmark;
          run.visualAnchor = currentViewport();
        }

        function noteSlice(run, started) {
          const spent = now() - started;
          run.slices += 1;
          run.totalMs += spent;
          run.maxSliceMs = Math.max(run.maxSliceMs, spent);
        }

        // What every run that changed the pages ends with. `points` are the
        // selection's end points from before the last slice, when known.
        function settleRun(direction, run, points = null) {
          finishLiveRun(direction, run, run.touched.size);
          const r = runtime();
          const e = engine();
          if (run.pagesAdded || run.pagesRemoved) {
            r.renumber();
            r.refreshPageDecorations({
              applyParagraphStyle: e.styles && isFn(e.styles.applyParagraphStyleByName)
                ? (element, name) => e.styles.applyParagraphStyleByName(element, name) : null,
            });
          }
          if ((run.pagesAdded || run.pagesRemoved || run.headingsCut) && e.styles && isFn(e.styles.applyHeadingNumbering)) {
            e.styles.applyHeadingNumbering(options.stack());
          }
          if (!selectionKept(points)) restoreSelection(run.bookmark);
          restoreViewport(run.visualAnchor);
          requestFrame(() => requestFrame(() => restoreViewport(run.visualAnchor)));
          if (isFn(options.afterRun)) options.afterRun({ direction, pagesChanged: run.pagesAdded || run.pagesRemoved });
          if (run.pagesAdded || run.pagesRemoved) schedulePageVirtualization();
          if (pendingPages().some((page) => !isDehydrated(page))) schedulePendingBalance();
        }

        // ---- schedulers ----

        function scheduleLiveOverflowBalance(content) {
          live.pendingOverflow = content;
          if (live.overflowFrame !== null) return;
          live.overflowFrame = requestFrame(() => {
            live.overflowFrame = null;
            const box = live.pendingOverflow;
            live.pendingOverflow = null;
            if (box && box.isConnected && overflows(box)) balanceLiveOverflowForward(box);
          });
        }

        function scheduleLiveUnderflowBalance(content) {
          live.pendingUnderflow = content;
          live.pendingBookmark = captureSelection();
          if (live.underflowFrame !== null) return;
          live.underflowFrame = requestFrame(() => {
            live.underflowFrame = null;
            const box = live.pendingUnderflow;
            const bookmark = live.pendingBookmark;
            live.pendingUnderflow = null;
            live.pendingBookmark = null;
            if (box && box.isConnected && !overflows(box)) balanceLiveUnderflowBackward(box, bookmark);
          });
        }

        // After a change made in place on several pages (formatting, a
        // style): pages that now overflow are balanced forward one chain
        // after another, from the first, through the pages owing a balance;
        // when none overflows the first supported page is balanced backward,
        // which pulls from the pages after it. Sleeping pages among them only
        // owe their balance until they wake. Returns whether a run started.
        function balanceAfterLocalChange(boxes, bookmark = null) {
          const list = Array.from(boxes || []).filter((box) => box && box.isConnected);
          if (!list.length || reflowLocked()) return false;
          const awake = [];
          for (const box of list) {
            const page = pageOf(box);
            if (!page) continue;
            if (isDehydrated(page)) page.setAttribute(PENDING_MARK, '1');
            else if (isSupported(box)) awake.push(box);
          }
          const over = awake.filter((box) => overflows(box));
          if (over.length) {
            for (const box of over) pageOf(box).setAttribute(PENDING_MARK, '1');
            return balancePendingPages();
          }
          // A page whose text ends where it ended before the change has no
          // more room than it had: nothing can be pulled into it.
          const shorter = awake.filter((box) => {
            const before = flowEndsBefore.get(box);
            flowEndsBefore.delete(box);
            return before === undefined || flowEnd(box) < before - 0.5;
          });
          if (!shorter.length) return false;
          return balanceLiveUnderflowBackward(shorter[0], bookmark ? { shared: bookmark } : null);
        }

        // Where the text of a flow box ends, from the box's top (0 when empty).
        const flowEndsBefore = new WeakMap();
        function flowEnd(box) {
          const last = lastFlow(box);
          return last ? rectOf(last).bottom - rectOf(box).top : 0;
        }

        // Notes where the text of live one-column pages ends before a local
        // change, so that the balance after it can tell a page that got
        // shorter from one that did not.
        function noteBeforeLocalChange(boxes) {
          for (const box of Array.from(boxes || [])) {
            const page = box && box.isConnected ? pageOf(box) : null;
            if (page && !isDehydrated(page) && !isColumnFlow(box)) flowEndsBefore.set(box, flowEnd(box));
          }
        }

        // ---- full distribution fallback ----

        // Lays the document out again from its canonical blocks and resets
        // the incremental store to match; selection and scroll come back.
        function runFullDistribution() {
          const e = engine();
          if (!e || live.residualRunning || (isFn(e.isLocked) && e.isLocked())) return false;
          live.residualRunning = true;
          try {
            const bookmark = captureSelection();
            const anchor = currentViewport();
            const blocks = collector.canonicalBlocks();
            const html = collector.serializeCanonicalBlocks(blocks.map((block) => block.cloneNode(true)));
            const result = e.distributeBlocks(blocks, { adopt: true });
            if (result === false) return false;
            live.counters.fullDistributions += 1;
            const controller = pagination();
            if (controller && isFn(controller.resetFromHtml)) controller.resetFromHtml(html);
            restoreSelection(bookmark);
            restoreViewport(anchor);
          } finally {
            live.residualRunning = false;
          }
          if (isFn(options.afterFullDistribution)) options.afterFullDistribution();
          if (isFn(options.afterRun)) options.afterRun({ direction: 'full', pagesChanged: true });
          settleRenderedPageOverflow();
          schedulePageVirtualization();
          return true;
        }

        function scheduleFullDistribution() {
          live.counters.fallbacks += 1;
          if (live.fullTimer !== null) timers.clearTimeout(live.fullTimer);
          live.fullTimer = timers.setTimeout(() => {
            live.fullTimer = null;
            if (reflowLocked() || live.composing) {
              scheduleFullDistribution();
              return;
            }
            runFullDistribution();
          }, FULL_DISTRIBUTION_DELAY_MS);
        }

        // Whether a page the run changed, or the page after one, still
        // overflows. Pages the run did not touch kept their shape, so the
        // check reads at most twice the run's pages, not the document's.
        // Pages that owe a balance are not counted: their own pass balances
        // them, without laying the whole document out again.
        function anySupportedOverflow(run) {
          const seen = new Set();
          for (const touched of run.touched) {
            for (const page of [touched, touched.nextElementSibling]) {
              if (!pageDom.isPage(page) || !page.isConnected || seen.has(page)) continue;
              seen.add(page);
              if (page.hasAttribute('data-virtualized-page') || isPending(page)) continue;
              const box = contentOf(page);
              if (isSupported(box) && overflows(box)) return true;
            }
          }
          return false;
        }

        function residualCheck(run) {
          if (!run.changed || live.residualRunning) return false;
          if (!anySupportedOverflow(run)) return false;
          return runFullDistribution();
        }

        // Balances forward every supported page that overflows after a full
        // distribution, in page order.
        function settleRenderedPageOverflow() {
          if (reflowLocked()) return false;
          let changed = pendingPages().length > 0 && settlePendingOverflow() > 0;
          let examined = 0;
          for (const page of pages()) {
            if (examined >= MAX_SETTLE_BOXES) break;
            if (!page.isConnected || page.hasAttribute('data-virtualized-page')) continue;
            examined += 1;
            const box = contentOf(page);
            if (isSupported(box) && overflows(box) && balanceLiveOverflowForward(box)) changed = true;
          }
          return changed;
        }

        // ---- the input hook ----

        // Called for every input event of a page content box, before the
        // session's change notification.
        function afterInput(event) {
          if (!event || !event.target || !isFn(event.target.closest)) return false;
          if (event.type === 'compositionstart') {
            live.composing = true;
            return false;
          }
          if (event.type === 'compositionend') live.composing = false;
          else if (event.isComposing) return false;
          const content = pageDom.contentBoxOf(event.target);
          if (!content || reflowLocked()) return false;
          // Typing goes on: pages passed by the last chains stay live for now.
          if (live.releaseTimer !== null) scheduleRelease();
          const controller = pagination();
          if (controller && isFn(controller.markContent)) controller.markContent(content);
          if (overflows(content)) {
            if (isSupported(content)) scheduleLiveOverflowBalance(content);
            else scheduleFullDistribution();
            return true;
          }
          const inputType = String(event.inputType || '');
          if (inputType.startsWith('delete') || event.type === 'compositionend') {
            if (isSupported(content)) scheduleLiveUnderflowBalance(selectedFlowBox(content));
            return true;
          }
          return false;
        }

        Object.assign(ctx, {
          afterInput, anySupportedOverflow, balanceAfterLocalChange, cancelFrame, captureSelection, collector,
          contentOf, currentViewport, engine, fallbackPositions, finishLiveRun, flowEnd, flowEndsBefore, live,
          noteBeforeLocalChange, noteSlice, now, pageOf, pages, pagination, reflowLocked, refreshBookmark,
          requestFrame, residualCheck, restoreSelection, restoreViewport, runFullDistribution, runtime,
          scheduleFullDistribution, scheduleLiveOverflowBalance, scheduleLiveUnderflowBalance, scrollBox,
          selectionKept, selectionModule, selectionPoints, settleRenderedPageOverflow, settleRun, startLiveRun,
          timers,
        });
        for (const part of parts) Object.assign(ctx, part.attach(ctx));

        return {
          afterInput,
          scheduleLiveOverflowBalance,
          scheduleLiveUnderflowBalance,
          balanceLiveOverflowForward,
          balanceLiveUnderflowBackward,
          settleRenderedPageOverflow,
          settlePendingOverflow,
          balanceAfterLocalChange,
          noteBeforeLocalChange,
          pendingPageCount: () => pendingPages().length,
          scheduleFullDistribution,
          runFullDistribution,
          startLiveRun,
          finishLiveRun,
          liveStats: () => (live.stats ? { ...live.stats } : null),
          resetLiveStats() { live.stats = null; },
          counters: () => ({ ...live.counters }),
          isSupported,
          removableEmptyLivePage,
          canVirtualizePage,
          schedulePageVirtualization,
          hydrateAllPages,
          isDehydrated,
          captureSelection,
          restoreSelection,
        };
      }

      return {
        VIRTUAL_THRESHOLD,
        VIRTUAL_ROOT_MARGIN,
        sliceLimits,
        createLogicalPositions,
        create,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
