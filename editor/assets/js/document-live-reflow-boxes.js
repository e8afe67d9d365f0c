// Live reflow's flow boxes: which box follows which (the columns of a page
// in columns, then the next page of the same section), which boxes live
// balancing supports, a block's split rules, the pages owing a forward
// balance, the sleeping page a push may go into without waking it, and the
// pieces of one block joined again. The slice limits and the marks shared by
// the balancers are defined here. `attach(ctx)` adds these functions to a
// live reflow instance (document-live-reflow.js builds `ctx`).
(function (root) {
  'use strict';

  const UNSUPPORTED_INSIDE = ':scope > hr.page-break,:scope > hr.section-break,:scope > [data-doc-generated="section-fragment"],'
    + ':scope > [data-doc-generated="unequal-column"] > hr.page-break,:scope > [data-doc-generated="unequal-column"] > hr.section-break';
  const MAX_SETTLE_BOXES = 121;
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

  root.OrlixModules.define('OrlixDocumentLiveReflowBoxes', {
    version: '1.0.0',
    needs: ['OrlixDocumentParagraphSplit', 'OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentBlocks'],
    optional: [],
    create(collaborators) {
      const splitter = collaborators.OrlixDocumentParagraphSplit;
      const positions = collaborators.OrlixDocumentPositions;
      const pageDom = collaborators.OrlixDocumentPageDom;
      const blockModule = collaborators.OrlixDocumentBlocks;
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      // Units (OrlixDocumentPositions) from a block's start to a point in it.
      const unitsBefore = (block, node, offset) => positions.offsetOf(block, node, offset);

      // ctx: one live reflow instance: its options, state and the functions of its parts.
      function attach(ctx) {
        const { collector, options } = ctx;
        const contentOf = (...args) => ctx.contentOf(...args);
        const engine = (...args) => ctx.engine(...args);
        const farFromView = (...args) => ctx.farFromView(...args);
        const isDehydrated = (...args) => ctx.isDehydrated(...args);
        const pages = (...args) => ctx.pages(...args);
        const pagination = (...args) => ctx.pagination(...args);
        const runtime = (...args) => ctx.runtime(...args);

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

        return {
          appendToFlow,
          caretOffsetIn,
          clearPending,
          contentOfBox,
          entryBox,
          firstFlow,
          firstFlowBox,
          flowBoxesOf,
          flowChildren,
          followingPage,
          isBreak,
          isColumnFlow,
          isPending,
          isSupported,
          lastFlow,
          lastFlowBox,
          markPage,
          mergeFragments,
          nextBoxForward,
          nextColumnOf,
          overflows,
          pendingPages,
          prependToFlow,
          previousColumnOf,
          rulesOf,
          selectedFlowBox,
          sleepingTarget,
          splitRules,
        };
      }

      return { MAX_SETTLE_BOXES, PENDING_MARK, sliceLimits, attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
