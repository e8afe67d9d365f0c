// Live reflow's page virtualization: far pages sleep as snapshots through the
// page runtime, pages a forward chain passed are given back once typing
// pauses, and every page is woken when all must be live. `attach(ctx)` adds
// these functions to a live reflow instance (document-live-reflow.js builds
// `ctx`).
(function (root) {
  'use strict';

  const VIRTUAL_THRESHOLD = 60;
  const VIRTUAL_ROOT_MARGIN = '4300px 0px 4300px';
  // How far beyond the observed margin a page must lie before a forward
  // chain gives it back to its snapshot: the observer then reports it
  // when it comes near, as for any dehydrated page.
  const RELEASE_DISTANCE_PX = 4300 + 600;
  // Passed pages are given back once typing has paused this long: while the
  // user goes on typing at one place every new chain runs through the same
  // pages, and hydrating them again for each one costs more than keeping them.
  const RELEASE_DELAY_MS = 1500;

  root.OrlixModules.define('OrlixDocumentLiveReflowVirtual', {
    version: '1.0.0',
    needs: ['OrlixDocumentPageDom', 'OrlixDocumentLiveReflowBoxes'],
    optional: [],
    create(collaborators) {
      const pageDom = collaborators.OrlixDocumentPageDom;
      const isFn = (value) => typeof value === 'function';

      // ctx: one live reflow instance: its options, state and the functions of its parts.
      function attach(ctx) {
        const { collector, live, options, timers } = ctx;
        const isPending = (...args) => ctx.isPending(...args);
        const pages = (...args) => ctx.pages(...args);
        const pagination = (...args) => ctx.pagination(...args);
        const reflowLocked = (...args) => ctx.reflowLocked(...args);
        const requestFrame = (...args) => ctx.requestFrame(...args);
        const runtime = (...args) => ctx.runtime(...args);
        const schedulePendingBalance = (...args) => ctx.schedulePendingBalance(...args);
        const scrollBox = (...args) => ctx.scrollBox(...args);
        const settlePendingOverflow = (...args) => ctx.settlePendingOverflow(...args);

        // ---- giving passed pages back ----

        // Whether a page lies so far above or below the view that the page
        // observer counts it as outside (with room to spare).
        function farFromView(page) {
          const box = scrollBox();
          if (!box || !page || !page.isConnected) return false;
          const view = box.getBoundingClientRect();
          const rect = page.getBoundingClientRect();
          return rect.bottom < view.top - RELEASE_DISTANCE_PX || rect.top > view.bottom + RELEASE_DISTANCE_PX;
        }

        // A forward chain hydrates every page it pushes into; a page it has
        // passed that lies far from the view goes back to a snapshot of what
        // it holds now, so the live pages do not grow with the chain. The
        // incremental serializer reads a dehydrated page's snapshot, so the
        // page may stay in the dirty range. Pages the observer does not
        // watch yet, and pages with the caret, focus or selected object, stay.
        function releasePassedPage(page, knownFar = false) {
          const r = runtime();
          if (!r || !isFn(r.dehydrate) || !isFn(r.observing) || !r.observing()) return false;
          if (!page || !page.isConnected || isDehydrated(page) || live.composing) return false;
          if (page.getAttribute('data-virtual-observer-bound') !== '1') return false;
          if (isFn(options.isPagedView) && options.isPagedView() === false) return false;
          if (selectionPages().has(page)) return false;
          if (!knownFar && !farFromView(page)) return false;
          return r.dehydrate(page, { force: true });
        }

        // Gives back the passed pages that are still far from the view and
        // live; geometry is read for every page first, so the layout is not
        // redone between one page's release and the next page's test.
        // Returns the number of pages released.
        function releasePassedPages() {
          const list = Array.from(live.releasable).filter((page) => page && page.isConnected && !isDehydrated(page));
          live.releasable.clear();
          const far = list.filter((page) => farFromView(page));
          let released = 0;
          for (const page of far) if (releasePassedPage(page, true)) released += 1;
          live.counters.released += released;
          return released;
        }

        // Waits for a pause in typing: every new run starts the wait again,
        // and a run or full distribution in progress puts the release off.
        function scheduleRelease() {
          if (live.releasable.size === 0) return;
          if (live.releaseTimer !== null) timers.clearTimeout(live.releaseTimer);
          live.releaseTimer = timers.setTimeout(() => {
            live.releaseTimer = null;
            if (reflowLocked() || live.forwardContinuation !== null || live.underflowContinuation !== null) {
              scheduleRelease();
              return;
            }
            releasePassedPages();
          }, RELEASE_DELAY_MS);
        }

        // ---- page virtualization ----

        function selectionPages() {
          const selection = root.getSelection ? root.getSelection() : null;
          const out = new Set();
          const add = (node) => {
            const element = node && node.nodeType === 3 ? node.parentElement : node;
            const page = pageDom.pageOf(element);
            if (page) out.add(page);
          };
          if (selection) {
            add(selection.anchorNode);
            add(selection.focusNode);
          }
          add(root.document.activeElement);
          if (isFn(options.selectedObject)) add(options.selectedObject());
          return out;
        }

        function canVirtualizePage(page) {
          if (reflowLocked() || live.composing || !page || !page.isConnected) return false;
          if (isFn(options.isPagedView) && options.isPagedView() === false) return false;
          if (isFn(options.isSelectionDragging) && options.isSelectionDragging()) return false;
          if (selectionPages().has(page)) return false;
          const controller = pagination();
          if (controller && isFn(controller.dirty)) {
            const range = controller.dirty();
            if (range && range.structural) return false;
            const index = pages().indexOf(page);
            if (range && !range.empty && index >= range.first && index <= range.last) return false;
          }
          return true;
        }

        // A woken page shows the numbers its headings have in the whole
        // document now, not the ones saved with its snapshot.
        function renumberHeadings() {
          const e = ctx.engine();
          if (e && e.styles && isFn(e.styles.applyHeadingNumbering)) e.styles.applyHeadingNumbering(options.stack());
        }

        function configureRuntime() {
          const r = runtime();
          if (!r || !isFn(r.configureVirtualization) || live.runtimeConfigured === r) return r;
          r.configureVirtualization({
            scroll: scrollBox,
            canDehydrate: canVirtualizePage,
            threshold: VIRTUAL_THRESHOLD,
            rootMargin: VIRTUAL_ROOT_MARGIN,
            onHydrate: isFn(options.onHydrate) ? options.onHydrate : null,
            onHydrateBatch: (list) => {
              renumberHeadings();
              if (isFn(options.onHydrateBatch)) options.onHydrateBatch(list);
              if (list.some(isPending)) schedulePendingBalance();
            },
            settleHydrated: () => { settlePendingOverflow(); },
            onMissingSnapshot: (page) => root.console.warn('[Orlix Write] A page came back without its saved content:', page.dataset.page),
          });
          if (isFn(collector.configure)) collector.configure({ peekContentHtml: (page) => r.peekContentHtml(page) });
          live.runtimeConfigured = r;
          return r;
        }

        function schedulePageVirtualization() {
          if (live.virtualFrame !== null) return;
          live.virtualFrame = requestFrame(() => {
            live.virtualFrame = null;
            const r = configureRuntime();
            if (r && isFn(r.refresh)) r.refresh();
          });
        }

        function hydrateAllPages() {
          const r = runtime();
          return r && isFn(r.hydrateAll) ? r.hydrateAll() : 0;
        }

        function isDehydrated(page) {
          return Boolean(page) && page.getAttribute('data-virtualized-page') === '1';
        }

        configureRuntime();

        return {
          canVirtualizePage,
          configureRuntime,
          farFromView,
          hydrateAllPages,
          isDehydrated,
          releasePassedPage,
          releasePassedPages,
          schedulePageVirtualization,
          scheduleRelease,
          selectionPages,
        };
      }

      return { VIRTUAL_THRESHOLD, VIRTUAL_ROOT_MARGIN, attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
