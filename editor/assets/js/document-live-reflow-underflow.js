// Live reflow's underflow pull: room left by a deletion is filled from the
// start of the following boxes, chained over frames in time-boxed slices;
// emptied pages and empty trailing pages go. `attach(ctx)` adds these
// functions to a live reflow instance (document-live-reflow.js builds `ctx`).
(function (root) {
  'use strict';

  const BLOCK_ID = 'data-doc-block-id';
  const MAX_PULLS_PER_PAGE = 120;

  root.OrlixModules.define('OrlixDocumentLiveReflowUnderflow', {
    version: '1.0.0',
    needs: ['OrlixDocumentParagraphSplit', 'OrlixDocumentPageDom', 'OrlixDocumentLiveReflowBoxes'],
    optional: [],
    create(collaborators) {
      const splitter = collaborators.OrlixDocumentParagraphSplit;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const { sliceLimits } = collaborators.OrlixDocumentLiveReflowBoxes;
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

      // ctx: one live reflow instance: its options, state and the functions of its parts.
      function attach(ctx) {
        const { live, options } = ctx;
        const appendToFlow = (...args) => ctx.appendToFlow(...args);
        const cancelFrame = (...args) => ctx.cancelFrame(...args);
        const captureSelection = (...args) => ctx.captureSelection(...args);
        const contentOf = (...args) => ctx.contentOf(...args);
        const contentOfBox = (...args) => ctx.contentOfBox(...args);
        const currentViewport = (...args) => ctx.currentViewport(...args);
        const engine = (...args) => ctx.engine(...args);
        const firstFlow = (...args) => ctx.firstFlow(...args);
        const firstFlowBox = (...args) => ctx.firstFlowBox(...args);
        const flowBoxesOf = (...args) => ctx.flowBoxesOf(...args);
        const followingPage = (...args) => ctx.followingPage(...args);
        const isBreak = (...args) => ctx.isBreak(...args);
        const isSupported = (...args) => ctx.isSupported(...args);
        const lastFlow = (...args) => ctx.lastFlow(...args);
        const lastFlowBox = (...args) => ctx.lastFlowBox(...args);
        const markPage = (...args) => ctx.markPage(...args);
        const mergeFragments = (...args) => ctx.mergeFragments(...args);
        const nextColumnOf = (...args) => ctx.nextColumnOf(...args);
        const noteSlice = (...args) => ctx.noteSlice(...args);
        const now = (...args) => ctx.now(...args);
        const overflows = (...args) => ctx.overflows(...args);
        const pageOf = (...args) => ctx.pageOf(...args);
        const pages = (...args) => ctx.pages(...args);
        const pagination = (...args) => ctx.pagination(...args);
        const previousColumnOf = (...args) => ctx.previousColumnOf(...args);
        const reflowLocked = (...args) => ctx.reflowLocked(...args);
        const refreshBookmark = (...args) => ctx.refreshBookmark(...args);
        const requestFrame = (...args) => ctx.requestFrame(...args);
        const restoreSelection = (...args) => ctx.restoreSelection(...args);
        const restoreViewport = (...args) => ctx.restoreViewport(...args);
        const rulesOf = (...args) => ctx.rulesOf(...args);
        const runtime = (...args) => ctx.runtime(...args);
        const selectionKept = (...args) => ctx.selectionKept(...args);
        const selectionPoints = (...args) => ctx.selectionPoints(...args);
        const settleRun = (...args) => ctx.settleRun(...args);
        const splitRules = (...args) => ctx.splitRules(...args);
        const startLiveRun = (...args) => ctx.startLiveRun(...args);

        // ---- underflow ----

        function removableEmptyLivePage(page) {
          const list = pages();
          if (!page || list[0] === page || page.dataset.explicitPageStart === '1') return false;
          const r = runtime();
          if (r && isFn(r.ensurePageHydrated)) r.ensurePageHydrated(page);
          // A page laid out in columns is empty when every column is.
          return Boolean(contentOf(page)) && pageDom.isPageEmpty(page);
        }

        function removePage(page, run) {
          const index = pages().indexOf(page);
          const box = contentOf(page);
          const empty = !box || flowBoxesOf(box).every((each) => !each.firstChild);
          page.remove();
          run.pagesRemoved = true;
          run.touched.add(page);
          runtime().renumber();
          const controller = pagination();
          if (controller) {
            if (empty && isFn(controller.markEmptyPageRemoval)) controller.markEmptyPageRemoval(index);
            else if (isFn(controller.markPageRemoval)) controller.markPageRemoval(index);
          }
        }

        const fitsAtEnd = (box, block) => {
          appendToFlow(box, block);
          const fits = !overflows(box);
          block.remove();
          return fits;
        };

        // Pulls blocks from the start of the following boxes into `box`.
        // Returns {changed, removedNext}.
        function pullInto(box, run, deadline) {
          const page = pageOf(box);
          let changed = false;
          let next = followingFlowBox(box);
          for (let pulls = 0; pulls < MAX_PULLS_PER_PAGE && next; pulls += 1) {
            if (now() > deadline) return { changed, timedOut: true };
            const nextPage = pageOf(next);
            if (!isSupported(next)) break;
            markPage(page, run);
            markPage(nextPage, run);
            const first = firstFlow(next);
            if (!first) {
              if (nextPage !== page && removableEmptyLivePage(nextPage)) {
                dropDanglingEndMark(lastFlow(box));
                const after = followingPage(nextPage);
                removePage(nextPage, run);
                changed = true;
                next = after ? firstFlowBox(contentOf(after)) : null;
                continue;
              }
              // An empty column: the text after it comes next.
              if (next === lastFlowBox(contentOfBox(next)) && nextPage !== page) break;
              next = followingFlowBox(next);
              continue;
            }
            const rules = rulesOf(first);
            if (isBreak(first) || (rules.pageBreakBefore && splitter.flowBoundary(lastFlow(box), first) === false)) break;
            if (rules.keepNext && !splitter.flowBoundary(lastFlow(box), first)) {
              const second = first.nextElementSibling && !first.nextElementSibling.matches(pageDom.NOT_FLOW_SELECTOR) ? first.nextElementSibling : null;
              if (!second || isBreak(second) || rulesOf(second).pageBreakBefore) break;
              const e = engine();
              if (!e.blockPairFits(box, first, second)) break;
              const hold = next.ownerDocument.createComment('orlix-pull');
              first.before(hold);
              appendToFlow(box, first);
              first.after(second);
              if (overflows(box)) {
                hold.after(first, second);
                hold.remove();
                break;
              }
              hold.remove();
              changed = true;
              continue;
            }
            const last = lastFlow(box);
            const merged = last && splitter.flowBoundary(last, first) ? mergeFragments(last, [first]) : null;
            if (merged) {
              const hold = next.ownerDocument.createComment('orlix-pull');
              first.before(hold);
              last.remove();
              first.remove();
              if (fitsAtEnd(box, merged)) {
                appendToFlow(box, merged);
                hold.remove();
                changed = true;
                continue;
              }
              const parts = splitter.splitBlockToFit(merged, box, { overflows: engine().overflows, rules: splitRules(merged) });
              if (parts && splitter.storyLength(parts[0]) > splitter.storyLength(last)) {
                appendToFlow(box, parts[0]);
                hold.replaceWith(parts[1]);
                return { changed: true };
              }
              appendToFlow(box, last);
              hold.replaceWith(first);
              break;
            }
            const hold = next.ownerDocument.createComment('orlix-pull');
            first.before(hold);
            appendToFlow(box, first);
            if (!overflows(box)) {
              hold.remove();
              changed = true;
              continue;
            }
            first.remove();
            hold.replaceWith(first);
            if (rules.keepLines) break;
            const parts = splitter.splitBlockToFit(first, box, { overflows: engine().overflows, rules: splitRules(first) });
            if (!parts) break;
            appendToFlow(box, parts[0]);
            first.replaceWith(parts[1]);
            if (/^h[1-6]$/.test(tagOf(first))) run.headingsCut = true;
            return { changed: true };
          }
          return { changed };
        }

        // A piece whose continuation was deleted whole ends its block again.
        function dropDanglingEndMark(block) {
          if (!block || block.getAttribute(splitter.END_MARK) !== '1') return;
          const id = block.getAttribute(BLOCK_ID);
          const later = Array.from(options.stack().querySelectorAll(`[${BLOCK_ID}]`))
            .some((other) => other !== block && other.getAttribute(BLOCK_ID) === id
              && Boolean(block.compareDocumentPosition(other) & 4));
          if (later) return;
          const started = block.getAttribute(splitter.START_MARK) === '1';
          splitter.clearFlowMarkers(block);
          if (started) splitter.markFlowStart(block);
        }

        function removeTrailingEmptyPages(run) {
          for (;;) {
            const list = pages();
            if (list.length <= 1) return;
            const last = list[list.length - 1];
            if (!removableEmptyLivePage(last)) return;
            const before = lastFilledBox(contentOf(list[list.length - 2]));
            removePage(last, run);
            if (before) dropDanglingEndMark(lastFlow(before));
          }
        }

        // The flow box after `box`: the next column of its page, else the
        // first flow box of the next page of the same section (woken).
        function followingFlowBox(box) {
          const column = nextColumnOf(box);
          if (column) return column;
          const page = pageOf(box);
          const next = page ? followingPage(page) : null;
          return next ? firstFlowBox(contentOf(next)) : null;
        }

        // The last flow box of a content box that holds text (its last one when none does).
        function lastFilledBox(content) {
          const list = flowBoxesOf(content);
          for (let i = list.length - 1; i >= 0; i -= 1) if (firstFlow(list[i])) return list[i];
          return list[list.length - 1] || null;
        }

        // The box an underflow run starts with: the flow box before the
        // edited one (the previous column, or the last column or content of
        // the page before when it is of the same section), so emptied text in
        // the edited box can be pulled back too.
        function underflowStart(box) {
          const column = previousColumnOf(box);
          if (column) return column;
          const page = pageOf(box);
          const before = page && page.previousElementSibling;
          if (pageDom.isPage(before) && before.dataset.sectionId === page.dataset.sectionId
            && !before.hasAttribute('data-virtualized-page') && isSupported(contentOf(before))) return lastFlowBox(contentOf(before));
          return box;
        }

        function balanceLiveUnderflowBackward(startContent, bookmark = null, run = null) {
          if (reflowLocked() || !startContent || !startContent.isConnected || !isSupported(startContent)) return false;
          if (!run) {
            live.underflowRevision += 1;
            run = startLiveRun(live.underflowRevision, bookmark || captureSelection(), currentViewport());
            run.mustReach = startContent;
          } else if (run.token !== live.underflowRevision) {
            return false;
          } else {
            refreshBookmark(run);
          }
          const limits = sliceLimits(pages().length, 'underflow');
          const started = now();
          const deadline = started + limits.budgetMs;
          let box = run.resumeFrom || underflowStart(startContent);
          // A pull that is tried and undone takes the caret's block out and
          // puts it back: the caret then is no longer where it was.
          const points = selectionPoints();
          let done = 0;
          let continueFrom = null;
          live.sliceLock = true;
          try {
            while (box && box.isConnected && isSupported(box)) {
              if (done >= limits.pages || now() > deadline) {
                continueFrom = box;
                break;
              }
              const result = pullInto(box, run, deadline);
              done += 1;
              if (result.changed) run.changed = true;
              if (result.timedOut) {
                continueFrom = box;
                break;
              }
              // The run goes on at least to the edited box, then while boxes change.
              if (box === run.mustReach) run.reached = true;
              const page = pageOf(box);
              const startPage = run.mustReach ? pageOf(run.mustReach) : null;
              const reachedStart = run.reached || !run.mustReach || !run.mustReach.isConnected || !startPage
                || Boolean(page.compareDocumentPosition(startPage) & 2);
              if (!result.changed && reachedStart) break;
              box = followingFlowBox(box);
            }
          } finally {
            live.sliceLock = false;
            noteSlice(run, started);
          }
          if (continueFrom) {
            run.resumeFrom = continueFrom;
            restoreSelection(run.bookmark);
            restoreViewport(run.visualAnchor);
            if (live.underflowContinuation !== null) cancelFrame(live.underflowContinuation);
            const continued = run;
            live.underflowContinuation = requestFrame(() => {
              live.underflowContinuation = null;
              balanceLiveUnderflowBackward(startContent, null, continued);
            });
            return true;
          }
          live.sliceLock = true;
          try {
            removeTrailingEmptyPages(run);
          } finally {
            live.sliceLock = false;
          }
          if (run.changed || run.pagesRemoved) {
            run.changed = true;
            settleRun('underflow', run);
            return true;
          }
          // Nothing moved: the caret goes back where the user left it if a
          // trial pull displaced it, or later if it was lost.
          if (points && !selectionKept(points)) restoreSelection(run.bookmark);
          requestFrame(() => {
            const selection = root.getSelection();
            if (!selection || selection.rangeCount === 0) restoreSelection(run.bookmark);
          });
          return false;
        }

        return {
          balanceLiveUnderflowBackward,
          dropDanglingEndMark,
          fitsAtEnd,
          followingFlowBox,
          lastFilledBox,
          pullInto,
          removableEmptyLivePage,
          removePage,
          removeTrailingEmptyPages,
          underflowStart,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
