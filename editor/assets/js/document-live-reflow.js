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
(function (root) {
  'use strict';

  const UNSUPPORTED_INSIDE = ':scope > hr.page-break,:scope > hr.section-break,:scope > [data-doc-generated="section-fragment"],'
    + ':scope > [data-doc-generated="unequal-column"] > hr.page-break,:scope > [data-doc-generated="unequal-column"] > hr.section-break';
  const BLOCK_ID = 'data-doc-block-id';
  const MAX_PULLS_PER_PAGE = 120;
  const MAX_PUSHES_PER_BOX = 200;
  const MAX_SETTLE_BOXES = 121;
  const FULL_DISTRIBUTION_DELAY_MS = 300;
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
  // A page whose snapshot received text pushed off the page before it,
  // without being woken, owes a forward balance: it is balanced once it is
  // live again (or at once, when every page must be laid out correctly).
  const PENDING_MARK = 'data-live-overflow-pending';
  const SNAPSHOT_UNSUPPORTED = 'hr.page-break,hr.section-break,[data-doc-generated="unequal-column"],[data-doc-generated="section-fragment"]';

  // Pages per slice and time budget by page count and direction.
  function sliceLimits(pageCount, direction) {
    if (direction !== 'overflow' && direction !== 'underflow') {
      throw new TypeError(`sliceLimits needs "overflow" or "underflow", got ${String(direction)}`);
    }
    const n = Math.max(0, Number(pageCount) || 0);
    const pages = n >= 80 ? 2 : (n >= 30 ? 4 : 80);
    let budgetMs = 24;
    if (direction === 'overflow' && n >= 30) budgetMs = 7;
    if (direction === 'underflow') budgetMs = n >= 80 ? 7 : (n >= 30 ? 10 : 24);
    return { pages, budgetMs };
  }

  root.OrlixModules.define('OrlixDocumentLiveReflow', {
    version: '1.0.0',
    needs: ['OrlixDocumentParagraphSplit', 'OrlixDocumentBlocks', 'OrlixDocumentPositions', 'OrlixDocumentPageDom',
      'OrlixDocumentFrames'],
    optional: ['OrlixDocumentSelection'],
    create(collaborators, scope) {
      const splitter = collaborators.OrlixDocumentParagraphSplit;
      const positions = collaborators.OrlixDocumentPositions;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const frames = collaborators.OrlixDocumentFrames;
      const blockModule = collaborators.OrlixDocumentBlocks;
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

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

        // ---- box helpers ----

        const { flowChildren, lastFlow, firstFlow } = pageDom;

        // Objects and proxies stay after the text: the flow ends after its last block.
        function appendToFlow(box, node) {
          const last = lastFlow(box);
          if (last) last.after(node);
          else box.prepend(node);
        }

        function prependToFlow(box, node) {
          const first = firstFlow(box);
          if (first) first.before(node);
          else appendToFlow(box, node);
        }

        function overflows(box) {
          const e = engine();
          return Boolean(e && box && box.isConnected && e.overflows(box));
        }

        const { contentOfBox, isColumnFlow } = pageDom;
        const flowBoxesOf = pageDom.flowBoxes;

        const firstFlowBox = (content) => flowBoxesOf(content)[0] || null;
        const lastFlowBox = (content) => { const list = flowBoxesOf(content); return list[list.length - 1] || null; };

        // The flow box after `box` on its own page, or null at the last one.
        function nextColumnOf(box) {
          const content = contentOfBox(box);
          if (!content || content === box) return null;
          const list = flowBoxesOf(content);
          const at = list.indexOf(box);
          return at >= 0 && at < list.length - 1 ? list[at + 1] : null;
        }

        function previousColumnOf(box) {
          const content = contentOfBox(box);
          if (!content || content === box) return null;
          const list = flowBoxesOf(content);
          const at = list.indexOf(box);
          return at > 0 ? list[at - 1] : null;
        }

        // The flow box to start a forward chain with: the first one that
        // overflows, else the first one.
        function entryBox(box) {
          const content = contentOfBox(box);
          if (!content || content !== box) return box;
          const list = flowBoxesOf(content);
          return list.find((each) => overflows(each)) || list[0] || null;
        }

        // The column box holding the selection's focus inside a content box,
        // or the content's first flow box.
        function selectedFlowBox(content) {
          if (!isColumnFlow(content)) return content;
          const selection = isFn(root.getSelection) ? root.getSelection() : null;
          const node = selection && selection.rangeCount ? selection.focusNode : null;
          const element = node && node.nodeType === 3 ? node.parentElement : node;
          const column = element && isFn(element.closest) ? element.closest('[data-doc-generated="unequal-column"]') : null;
          return column && column.parentElement === content ? column : firstFlowBox(content);
        }

        // A flow box is balanced live unless its page is laid out in unequal
        // columns, holds columns opened below a continuous break, or holds a
        // page or section break.
        function isSupported(box) {
          if (!box || !box.isConnected) return false;
          const content = contentOfBox(box);
          if (!content) return false;
          if (content.getAttribute('data-unequal-column-flow') === '1') return false;
          if (content.querySelector(UNSUPPORTED_INSIDE)) return false;
          if (isColumnFlow(content)) {
            // Text standing beside the column boxes is for a full distribution to place.
            return flowChildren(content).length === 0 && flowBoxesOf(content).length > 1;
          }
          return pageDom.columnBoxes(content).length === 0;
        }

        const isBreak = pageDom.isBreak;

        function rulesOf(block) {
          const e = engine();
          if (e && e.styles && isFn(e.styles.flowRules)) return e.styles.flowRules(block);
          return pageDom.flowRules(block);
        }

        function splitRules(block) {
          const rules = rulesOf(block);
          return { enabled: rules.widowOrphan, widows: rules.widows, orphans: rules.orphans };
        }

        function markPage(page, run) {
          const controller = pagination();
          const content = contentOf(page);
          if (controller && content && isFn(controller.markContent)) controller.markContent(content);
          if (run) run.touched.add(page);
        }

        // The next page of the same section, or null; hydrated unless `wake` is false.
        function followingPage(page, wake = true) {
          const next = page.nextElementSibling;
          if (!pageDom.isPage(next)) return null;
          if (next.dataset.sectionId !== page.dataset.sectionId) return null;
          const r = runtime();
          if (wake && r && isFn(r.ensurePageHydrated)) r.ensurePageHydrated(next);
          return next;
        }

        // The snapshot markup of the next page when a push may go into it
        // without waking it: the page is dehydrated, watched by the page
        // observer and lies outside its area, and its saved content is
        // plain flow that live balancing supports. Null otherwise.
        function sleepingTarget(page, run) {
          if (run.unlimited) return null;
          const next = followingPage(page, false);
          if (!next || !isDehydrated(next)) return null;
          const r = runtime();
          if (!r || !isFn(r.updateSnapshot) || !isFn(r.peekContentHtml) || !isFn(r.observing) || !r.observing()) return null;
          if (next.getAttribute('data-virtual-observer-bound') !== '1') return null;
          const content = contentOf(next);
          if (!content || content.getAttribute('data-column-flow') === '1') return null;
          const html = r.peekContentHtml(next);
          if (typeof html !== 'string' || !farFromView(next)) return null;
          const template = root.document.createElement('template');
          template.innerHTML = html;
          const holder = template.content;
          if (Array.from(holder.children).some((child) => child.matches(SNAPSHOT_UNSUPPORTED))) return null;
          return { page: next, template, holder };
        }

        const pendingPages = () => {
          const holder = options.stack();
          return holder ? Array.from(holder.querySelectorAll(`:scope > ${pageDom.PAGE_SELECTOR}[${PENDING_MARK}]`)) : [];
        };
        const isPending = (page) => Boolean(page) && page.hasAttribute(PENDING_MARK);
        const clearPending = (page) => { if (page) page.removeAttribute(PENDING_MARK); };

        // The box after a page, creating a page in the same section when the
        // page is the last of its section.
        function nextBoxForward(page, run) {
          const existing = followingPage(page);
          if (existing) return firstFlowBox(contentOf(existing));
          const r = runtime();
          const section = r.sectionById(page.dataset.sectionId);
          const fresh = r.insertAfter(page, section);
          // A page of a column section gets its column boxes like its neighbours.
          if (isColumnFlow(contentOf(page)) && isFn(r.setUpFlowTargets)) r.setUpFlowTargets(fresh, section);
          // Pages after the new one moved down an index: a dirty range
          // reaching past it must cover the page its last index now names.
          const controller = pagination();
          const marked = controller && isFn(controller.dirty) ? controller.dirty() : null;
          const at = pages().indexOf(fresh);
          if (marked && !marked.empty && marked.last >= at && isFn(controller.markRange)) controller.markRange(marked.last + 1, marked.last + 1);
          run.pagesAdded = true;
          markPage(page, run);
          markPage(fresh, run);
          return firstFlowBox(contentOf(fresh));
        }

        // One block copied and the start fragments of the same block that follow it, joined.
        // Null when the pieces no longer form one element (a fragment's tag
        // was changed): they then stay apart.
        // An emptied piece (its text all deleted) adds nothing but its line
        // break; a space left at the end of the joined text would collapse
        // and swallow the next Backspace, so it becomes a no-break space, as
        // typing makes it.
        function mergeFragments(head, tails) {
          const filled = tails.filter((tail) => !blockModule.isEmptyBlock(tail));
          const joined = collector.canonicalBlocksFromNodes([head, ...filled].map((node) => node.cloneNode(true)));
          if (joined.length !== 1) return null;
          const merged = joined[0];
          if (filled.length < tails.length) {
            let last = merged.lastChild;
            while (last && last.nodeType === 1 && last.lastChild && tagOf(last) !== 'br') last = last.lastChild;
            if (last && last.nodeType === 3 && last.data.endsWith(' ')) last.data = `${last.data.slice(0, -1)}\u00a0`;
          }
          if (head.getAttribute(splitter.START_MARK) === '1') splitter.markFlowStart(merged);
          if (tails[tails.length - 1].getAttribute(splitter.END_MARK) === '1') splitter.markFlowEnd(merged);
          return merged;
        }

        function caretOffsetIn(block) {
          const selection = root.getSelection();
          if (!selection || selection.rangeCount === 0 || !selection.isCollapsed) return -1;
          if (!block.contains(selection.anchorNode)) return -1;
          return unitsBefore(block, selection.anchorNode, selection.anchorOffset);
        }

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
          return last ? last.getBoundingClientRect().bottom - box.getBoundingClientRect().top : 0;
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

        // Pages that owe a balance are not counted: their own pass balances
        // them, without laying the whole document out again.
        function anySupportedOverflow() {
          for (const page of pages()) {
            if (page.hasAttribute('data-virtualized-page') || isPending(page)) continue;
            const box = contentOf(page);
            if (isSupported(box) && overflows(box)) return true;
          }
          return false;
        }

        function residualCheck(run) {
          if (!run.changed || live.residualRunning) return false;
          if (!anySupportedOverflow()) return false;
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
