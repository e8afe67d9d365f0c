// Live reflow's forward push: the last block of a box that overflows (or the
// part of it that does not fit) moves to the start of the next box, chained
// over frames in time-boxed slices; pages whose chain was cut off owe a
// forward balance and get it when they are live again, or at once when every
// page must be laid out. `attach(ctx)` adds these functions to a live reflow
// instance (document-live-reflow.js builds `ctx`).
(function (root) {
  'use strict';

  const MAX_PUSHES_PER_BOX = 200;

  root.OrlixModules.define('OrlixDocumentLiveReflowForward', {
    version: '1.0.0',
    needs: ['OrlixDocumentParagraphSplit', 'OrlixDocumentPageDom', 'OrlixDocumentLiveReflowBoxes'],
    optional: [],
    create(collaborators) {
      const splitter = collaborators.OrlixDocumentParagraphSplit;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const { MAX_SETTLE_BOXES, PENDING_MARK, sliceLimits } = collaborators.OrlixDocumentLiveReflowBoxes;
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

      // ctx: one live reflow instance: its options, state and the functions of its parts.
      function attach(ctx) {
        const { live } = ctx;
        const appendToFlow = (...args) => ctx.appendToFlow(...args);
        const cancelFrame = (...args) => ctx.cancelFrame(...args);
        const captureSelection = (...args) => ctx.captureSelection(...args);
        const caretOffsetIn = (...args) => ctx.caretOffsetIn(...args);
        const clearPending = (...args) => ctx.clearPending(...args);
        const contentOf = (...args) => ctx.contentOf(...args);
        const contentOfBox = (...args) => ctx.contentOfBox(...args);
        const currentViewport = (...args) => ctx.currentViewport(...args);
        const engine = (...args) => ctx.engine(...args);
        const entryBox = (...args) => ctx.entryBox(...args);
        const firstFlow = (...args) => ctx.firstFlow(...args);
        const flowChildren = (...args) => ctx.flowChildren(...args);
        const isBreak = (...args) => ctx.isBreak(...args);
        const isDehydrated = (...args) => ctx.isDehydrated(...args);
        const isPending = (...args) => ctx.isPending(...args);
        const isSupported = (...args) => ctx.isSupported(...args);
        const lastFlow = (...args) => ctx.lastFlow(...args);
        const markPage = (...args) => ctx.markPage(...args);
        const mergeFragments = (...args) => ctx.mergeFragments(...args);
        const nextBoxForward = (...args) => ctx.nextBoxForward(...args);
        const nextColumnOf = (...args) => ctx.nextColumnOf(...args);
        const noteSlice = (...args) => ctx.noteSlice(...args);
        const now = (...args) => ctx.now(...args);
        const overflows = (...args) => ctx.overflows(...args);
        const pageOf = (...args) => ctx.pageOf(...args);
        const pages = (...args) => ctx.pages(...args);
        const pendingPages = (...args) => ctx.pendingPages(...args);
        const prependToFlow = (...args) => ctx.prependToFlow(...args);
        const reflowLocked = (...args) => ctx.reflowLocked(...args);
        const refreshBookmark = (...args) => ctx.refreshBookmark(...args);
        const requestFrame = (...args) => ctx.requestFrame(...args);
        const residualCheck = (...args) => ctx.residualCheck(...args);
        const restoreSelection = (...args) => ctx.restoreSelection(...args);
        const restoreViewport = (...args) => ctx.restoreViewport(...args);
        const runFullDistribution = (...args) => ctx.runFullDistribution(...args);
        const runtime = (...args) => ctx.runtime(...args);
        const scheduleFullDistribution = (...args) => ctx.scheduleFullDistribution(...args);
        const scheduleRelease = (...args) => ctx.scheduleRelease(...args);
        const selectionKept = (...args) => ctx.selectionKept(...args);
        const selectionPoints = (...args) => ctx.selectionPoints(...args);
        const settleRun = (...args) => ctx.settleRun(...args);
        const sleepingTarget = (...args) => ctx.sleepingTarget(...args);
        const splitRules = (...args) => ctx.splitRules(...args);
        const startLiveRun = (...args) => ctx.startLiveRun(...args);

        // Moves the last block of `box` (or the part that does not fit) to the
        // start of the next box. Returns the next box, or null when nothing moved.
        // The block is cut where it stands, from one measurement of its laid
        // out lines; the head is checked by the caller's next overflow test,
        // in the same layout that measures the next box. The tail then joins
        // the continuation that begins the next box, if there is one, so the
        // joined block is never laid out on this page.
        function pushLastBlock(box, run) {
          const last = lastFlow(box);
          if (!last || isBreak(last)) return null;
          const caret = caretOffsetIn(last);
          const page = pageOf(box);
          // A far dehydrated page takes the piece into its snapshot and owes
          // the rest of the chain; the chain ends there. A piece with note
          // references goes to a live page, where its notes are laid out.
          // A column that is not the page's last feeds the next column.
          const column = nextColumnOf(box);
          const sleeping = column || last.querySelector('.doc-note-ref') ? null : sleepingTarget(page, run);
          const next = column || (sleeping ? contentOf(sleeping.page) : nextBoxForward(page, run));
          if (!next) return null;
          const target = sleeping ? sleeping.holder : next;
          const first = firstFlow(target);
          const joins = Boolean(first) && splitter.flowBoundary(last, first);
          const lastPlace = { parent: last.parentNode, before: last.nextSibling };
          const rules = splitRules(last);
          const relaxed = caret >= 0;
          // The continuation's lines count for the widow rule of the tail.
          // A continuation in a snapshot is not laid out: its lines are not
          // counted, so the tail keeps its own widow lines.
          const tailLines = joins && !sleeping && rules.enabled !== false && !relaxed
            ? splitter.lineCount(first, Math.max(1, rules.widows + rules.orphans)) : 0;
          const e = engine();
          const parts = splitter.splitBlockToFit(last, box, {
            overflows: e.overflows,
            rules,
            relaxWidowOrphan: relaxed,
            minTextOffset: relaxed ? caret : 0,
            tailLines,
            inPlace: true,
            keepHead: true,
            // The caller's next overflow test checks the head, in the same
            // layout that measures the next box.
            verify: false,
          });
          if (last.parentNode === box) last.remove();
          let moving = parts ? parts[1] : last;
          if (parts) {
            // Objects and proxies after the text stay after it.
            const head = parts[0];
            const after = head.nextElementSibling;
            if (after && !after.matches(pageDom.NOT_FLOW_SELECTOR)) appendToFlow(box, head);
            if (/^h[1-6]$/.test(tagOf(last))) run.headingsCut = true;
          } else if (flowChildren(box).length === 0 && flowChildren(target).length === 0) {
            lastPlace.parent.insertBefore(last, lastPlace.before && lastPlace.before.parentNode === lastPlace.parent ? lastPlace.before : null);
            return null;
          }
          const merged = joins ? mergeFragments(moving, [first]) : null;
          if (merged) {
            first.replaceWith(merged);
            moving = merged;
          } else {
            prependToFlow(target, moving);
          }
          if (sleeping) {
            runtime().updateSnapshot(sleeping.page, sleeping.template.innerHTML);
            sleeping.page.setAttribute(PENDING_MARK, '1');
            live.counters.deferred += 1;
          }
          markPage(page, run);
          markPage(pageOf(next), run);
          return next;
        }

        // ---- pages owing a forward balance ----

        // Flags a page that may still overflow because its chain was cut off.
        function owes(page) {
          if (!page || !page.isConnected) return;
          page.setAttribute(PENDING_MARK, '1');
          if (!isDehydrated(page)) schedulePendingBalance();
        }

        function schedulePendingBalance() {
          if (live.pendingFrame !== null) return;
          live.pendingFrame = requestFrame(() => {
            live.pendingFrame = null;
            balancePendingPages();
          });
        }

        // Balances forward the first live page that owes it; the run's end
        // comes back here for the next one. A chain in progress goes first.
        function balancePendingPages() {
          if (reflowLocked() || live.composing) {
            schedulePendingBalance();
            return false;
          }
          if (live.forwardContinuation !== null) return false;
          for (const page of pendingPages()) {
            if (isDehydrated(page)) continue;
            const box = contentOf(page);
            if (!isSupported(box)) {
              clearPending(page);
              scheduleFullDistribution();
              continue;
            }
            if (!overflows(box)) {
              clearPending(page);
              continue;
            }
            live.counters.pendingBalanced += 1;
            if (balanceLiveOverflowForward(box)) return true;
            // Nothing could move: a full distribution lays the page out.
            if (!reflowLocked() && overflows(box)) {
              clearPending(page);
              scheduleFullDistribution();
            }
            return false;
          }
          return false;
        }

        // Balances every page that owes it, now, waking the pages the chains
        // reach: for whatever must see every page laid out (export, printing,
        // the end of a full distribution). Returns the number of chains run.
        function settlePendingOverflow() {
          if (reflowLocked()) return 0;
          if (live.forwardContinuation !== null) {
            // A chain still under way is finished here too.
            cancelFrame(live.forwardContinuation);
            live.forwardContinuation = null;
            const reached = live.forwardFrom ? pageOf(live.forwardFrom.box) : null;
            if (reached) reached.setAttribute(PENDING_MARK, '1');
            live.forwardFrom = null;
          }
          const r = runtime();
          let chains = 0;
          let full = false;
          for (let guard = 0; guard < 4 * MAX_SETTLE_BOXES; guard += 1) {
            const page = pendingPages()[0];
            if (!page) break;
            if (r && isDehydrated(page)) r.ensurePageHydrated(page);
            const box = contentOf(page);
            if (!isSupported(box)) {
              clearPending(page);
              full = true;
              continue;
            }
            if (overflows(box)) {
              live.forwardRevision += 1;
              const run = startLiveRun(live.forwardRevision, captureSelection(), currentViewport());
              run.unlimited = true;
              balanceLiveOverflowForward(box, run);
              chains += 1;
            }
            // What a chain could not move was handed to a full distribution
            // by its residual check.
            clearPending(page);
          }
          if (full) runFullDistribution();
          return chains;
        }

        function balanceLiveOverflowForward(startBox, run = null) {
          if (reflowLocked() || !startBox || !startBox.isConnected || !isSupported(startBox)) return false;
          // A content box laid out in columns is balanced from its first overflowing column.
          const startContent = entryBox(startBox);
          if (!overflows(startContent)) {
            if (run && run.token === live.forwardRevision && run.changed) {
              settleRun('overflow', run, selectionPoints());
              residualCheck(run);
            }
            return false;
          }
          if (!run) {
            live.forwardRevision += 1;
            run = startLiveRun(live.forwardRevision, captureSelection(), currentViewport());
          } else if (run.token !== live.forwardRevision) {
            // A newer run took over: the page this chain had reached still
            // overflows and owes its balance.
            owes(pageOf(startContent));
            return false;
          } else {
            refreshBookmark(run);
          }
          const limits = run.unlimited ? { pages: Infinity, budgetMs: Infinity } : sliceLimits(pages().length, 'overflow');
          const started = now();
          // A push is not started when the last one's cost would carry the
          // slice past its budget; the first push of a slice always runs.
          // A push's cost runs from its start to the next check: the layout
          // it leaves behind is paid by the overflow test that follows it.
          let pushStart = 0;
          const outOfTime = () => {
            const at = now();
            if (pushStart) run.pushMs = at - pushStart;
            pushStart = 0;
            return at - started + run.pushMs > limits.budgetMs;
          };
          const points = selectionPoints();
          let box = startContent;
          let boxes = 0;
          let stuck = false;
          let more = false;
          live.sliceLock = true;
          try {
            // The budget is checked before every push after the first, also
            // within one page: a page that still overflows when it runs out
            // is where the continuation starts.
            let pushed = 0;
            let timedOut = false;
            while (!timedOut && overflows(box) && !stuck) {
              if (boxes >= limits.pages || (pushed > 0 && outOfTime())) break;
              let next = null;
              for (let pushes = 0; pushes < MAX_PUSHES_PER_BOX && overflows(box); pushes += 1) {
                if (pushed > 0 && outOfTime()) {
                  timedOut = true;
                  break;
                }
                pushStart = now();
                pushed += 1;
                const reached = pushLastBlock(box, run);
                if (!reached) {
                  stuck = true;
                  break;
                }
                run.changed = true;
                next = reached;
              }
              if (timedOut) break;
              // A page that owed a balance and no longer overflows is even.
              if (!stuck && isPending(pageOf(box)) && !isDehydrated(pageOf(box)) && !overflows(contentOfBox(box))) clearPending(pageOf(box));
              boxes += 1;
              if (!next || !isSupported(next)) break;
              run.passed.push(pageOf(box));
              box = next;
            }
            more = !stuck && box.isConnected && isSupported(box) && overflows(box);
            // The page where the chain ends is passed too once the run is over.
            if (!more && run.changed) run.passed.push(pageOf(box));
            for (const page of run.passed.splice(0)) live.releasable.add(page);
          } finally {
            live.sliceLock = false;
            noteSlice(run, started);
          }
          scheduleRelease();
          if (more) {
            // Pushes on later pages leave the caret alone: putting it back
            // would only cost a selection change per frame.
            if (!selectionKept(points)) restoreSelection(run.bookmark);
            restoreViewport(run.visualAnchor);
            if (live.forwardContinuation !== null) {
              cancelFrame(live.forwardContinuation);
              // The chain given up here may have left its page overflowing.
              if (live.forwardFrom && live.forwardFrom.run !== run) owes(pageOf(live.forwardFrom.box));
            }
            const continued = run;
            const from = box;
            live.forwardFrom = { run, box };
            live.forwardContinuation = requestFrame(() => {
              live.forwardContinuation = null;
              live.forwardFrom = null;
              balanceLiveOverflowForward(from, continued);
            });
            return true;
          }
          if (run.changed) {
            settleRun('overflow', run, points);
            residualCheck(run);
          }
          return run.changed;
        }

        return {
          balanceLiveOverflowForward,
          balancePendingPages,
          owes,
          pushLastBlock,
          schedulePendingBalance,
          settlePendingOverflow,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
