// Deleting a selection that spans blocks or pages. The web view keeps its
// native selection inside one page's editing box and its own deletion across
// fragments and pages breaks the page structure, so Backspace, Delete, the
// delete input types and typing over a selection held across pages come here.
// Three ways, tried in order:
//   - live within one block: the block's fragments are merged, the selected
//     characters cut out and the result put back on the first fragment's page;
//   - live across blocks: the start block's head and the end block's tail
//     become one block under the start block's id, replacing everything
//     between; refused when anything but plain text is involved;
//   - canonical: the document's block list is rebuilt, cut and laid out again.
// The live ways touch only the pages they change, rebalance them and commit
// through the coalesced history ("Text deleted"); the canonical way pushes its
// history entry at once. Positions are logical ({blockId, offset}, counted as
// the selection module counts them: a tab one, a line break none).
(function (root) {
  'use strict';

  const VERSION = '1.0.0';
  const LABEL = 'Text deleted';
  const MIN_COMMIT_DELAY = 220;
  const TEXT_TAGS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);
  const DELETE_INPUT_TYPES = new Set([
    'deleteContentBackward', 'deleteContentForward', 'deleteWordBackward', 'deleteWordForward',
    'deleteSoftLineBackward', 'deleteSoftLineForward', 'deleteByCut',
  ]);
  const TYPING_INPUT_TYPES = new Set(['insertText', 'insertReplacementText', 'insertParagraph']);
  // What a live deletion across blocks does not handle, in a block or anywhere
  // on a page it touches.
  const NOT_LIVE = 'table,img,svg,canvas,video,audio,iframe,object,embed,hr,math,'
    + '.doc-shape,.doc-chart,.doc-formula,.doc-object,[data-doc-object-id],[data-anchor],'
    + 'ins,del,[data-doc-change-id],[data-doc-change-paragraph],[contenteditable="false"],.page-break,.section-break';
  // Inline wrappers a cut may leave empty; they carry nothing once empty.
  const PRUNABLE = new Set([
    'span', 'a', 'b', 'strong', 'i', 'em', 'u', 's', 'strike', 'sub', 'sup', 'font', 'mark', 'code',
    'small', 'big', 'ins', 'del', 'q', 'abbr', 'cite', 'kbd', 'samp', 'var', 'tt', 'bdi', 'bdo', 'time', 'label',
  ]);
  // Character formatting the tail keeps when it joins a differently styled head.
  const CARRIED_STYLES = [
    ['font-weight'], ['font-style'], ['text-decoration-line', 'text-decoration'], ['font-family'],
    ['font-size'], ['color'], ['letter-spacing'],
  ];

  root.OrlixModules.define('OrlixDocumentSelectionDelete', {
    version: VERSION,
    needs: ['OrlixDocumentIds', 'OrlixDocumentUnits', 'OrlixDocumentBlocks', 'OrlixDocumentSelection', 'OrlixDocumentPositions',
      'OrlixDocumentFrames'],
    optional: ['OrlixDocumentHistory'],
    create(collaborators, scope) {
      const ids = collaborators.OrlixDocumentIds;
      const units = collaborators.OrlixDocumentUnits;
      const blockModule = collaborators.OrlixDocumentBlocks;
      const selectionModule = collaborators.OrlixDocumentSelection;
      const positions = collaborators.OrlixDocumentPositions;
      const frames = collaborators.OrlixDocumentFrames;
      const historyModule = collaborators.OrlixDocumentHistory;
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const describe = (value) => root.OrlixModules.describe(value);
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      const isTextBlock = (element) => TEXT_TAGS.has(tagOf(element));

      // ---- cutting a block at a logical offset ------------------------------

      function indexIn(parent, child) {
        return Array.prototype.indexOf.call(parent.childNodes, child);
      }

      // Removes empty text nodes and inline wrappers left without content.
      function prune(element) {
        for (const child of Array.from(element.childNodes)) {
          if (child.nodeType === 3) {
            if (child.data === '') child.remove();
          } else if (child.nodeType === 1) {
            prune(child);
            if (!child.firstChild && PRUNABLE.has(tagOf(child)) && child.getAttribute('contenteditable') !== 'false'
              && !child.hasAttribute('data-field')) child.remove();
          }
        }
      }

      // A copy of `block` holding only the characters before `offset`
      // (side "head") or from `offset` on (side "tail"), with its own
      // attributes. Elements the cut leaves empty are dropped.
      function cutBlock(block, offset, side) {
        if (!block || block.nodeType !== 1) throw new TypeError(`cutBlock needs an element, got ${describe(block && block.nodeName)}`);
        if (side !== 'head' && side !== 'tail') throw new TypeError(`cutBlock needs the side "head" or "tail", got ${describe(side)}`);
        const at = Number(offset);
        if (!Number.isFinite(at) || at < 0) throw new TypeError(`cutBlock needs an offset of 0 or more, got ${describe(offset)}`);
        const copy = block.cloneNode(true);
        const position = positions.positionAt(copy, Math.floor(at));
        const path = [];
        for (let node = position.node; node !== copy; node = node.parentNode) path.unshift(indexIn(node.parentNode, node));
        const head = side === 'head';
        let container = copy;
        for (const index of path) {
          const kept = container.childNodes[index];
          for (const sibling of Array.from(container.childNodes)) {
            if (sibling === kept) continue;
            const before = indexIn(container, sibling) < indexIn(container, kept);
            if (head ? !before : before) sibling.remove();
          }
          container = kept;
        }
        if (container.nodeType === 3) {
          container.data = head ? container.data.slice(0, position.offset) : container.data.slice(position.offset);
        } else {
          const children = Array.from(container.childNodes);
          children.forEach((child, index) => {
            if (head ? index >= position.offset : index < position.offset) child.remove();
          });
        }
        prune(copy);
        return copy;
      }

      // ---- merging the two remainders ---------------------------------------

      const styleOf = (element, names) => {
        for (const name of names) {
          const value = units.getInlineStyle(element, name);
          if (value) return value;
        }
        return '';
      };

      // The head and tail left by a deletion become one block under the
      // head's id: an empty head gives way to a tail with content (which so
      // keeps its own typography); otherwise the tail's content follows the
      // head's, wrapped in a span carrying the tail block's character styles
      // where they differ from the head's. An empty result keeps a line break.
      function mergeSelectionRemainders(head, tail) {
        if (!head || head.nodeType !== 1) throw new TypeError(`mergeSelectionRemainders needs a head element, got ${describe(head && head.nodeName)}`);
        if (!tail || tail.nodeType !== 1) throw new TypeError(`mergeSelectionRemainders needs a tail element, got ${describe(tail && tail.nodeName)}`);
        const headId = head.getAttribute(BLOCK_ID);
        const headEmpty = !blockModule.blockHasEditablePayload(head);
        const tailContent = blockModule.blockHasEditablePayload(tail);
        let result = head;
        if (headEmpty && tailContent) {
          result = tail;
          if (headId) result.setAttribute(BLOCK_ID, headId);
          else result.removeAttribute(BLOCK_ID);
        } else if (headEmpty) {
          head.replaceChildren();
        } else if (tailContent) {
          const carried = [];
          for (const names of CARRIED_STYLES) {
            const value = styleOf(tail, names);
            if (value && value !== styleOf(head, names)) carried.push([names[0], value]);
          }
          const moved = Array.from(tail.childNodes);
          let target = head;
          if (carried.length) {
            target = head.ownerDocument.createElement('span');
            for (const [name, value] of carried) units.setInlineStyle(target, name, value);
            head.appendChild(target);
          }
          for (const node of moved) target.appendChild(node);
        }
        blockModule.ensureBlankBlock(result);
        // Collecting the block normalizes tracked-change wrappers.
        const [clean] = blockModule.canonicalBlocksFromNodes([result]);
        if (!clean) throw new Error(`Merging the remainders of ${describe(headId)} gave no block.`);
        return clean;
      }

      // ---- the controller ------------------------------------------------------

      function create(options = {}) {
        if (!options || typeof options !== 'object') throw new TypeError(`create needs options, got ${describe(options)}`);
        for (const name of ['selection', 'collector', 'pages', 'contentBox']) {
          if (!options[name]) throw new TypeError(`The selection deletion needs ${name}, got ${describe(options[name])}`);
        }
        const selection = options.selection;
        const collector = options.collector;
        const pages = () => Array.from(options.pages() || []);
        const contentBox = (page) => (page ? options.contentBox(page) : null);
        const call = (name) => (isFn(options[name]) ? options[name]() : null);
        const session = () => call('session');
        const engine = () => call('layout');
        const runtime = () => { const e = engine(); return e ? e.runtime : null; };
        const reflow = () => call('reflow');
        const pagination = () => call('pagination');
        const doc = () => (isFn(options.document) ? options.document() : options.document) || scope.document;
        const frame = (callback) => frames.frame(callback);
        // The history label in the interface language (options.translate).
        // A caller may name the step itself (a cut is "Cut").
        let ownLabel = '';
        const label = () => {
          if (ownLabel) return ownLabel;
          const text = isFn(options.translate) ? options.translate('historyTextDeleted', LABEL) : LABEL;
          return typeof text === 'string' && text ? text : LABEL;
        };

        // The page content box holding a node, as the selection module finds it.
        const boxOf = (node) => selection.contentBoxOf(node);
        const pageOfBox = (box) => (box ? box.parentNode : null);

        const isVirtualized = (page) => Boolean(page) && page.getAttribute('data-virtualized-page') === '1';

        // Fragment records of a block in page order: {element, page, virtualized}.
        function fragmentsOf(blockId) {
          const r = runtime();
          if (r && isFn(r.blockFragments)) {
            return r.blockFragments(blockId).map((record) => ({
              element: record.virtualized ? null : record.element, page: record.page, virtualized: Boolean(record.virtualized),
            }));
          }
          const out = [];
          for (const page of pages()) {
            for (const block of selectionModule.flowBlocks(contentBox(page))) {
              if (block.getAttribute(BLOCK_ID) === blockId) out.push({ element: block, page, virtualized: false });
            }
          }
          return out;
        }

        const structured = (point) => Array.isArray(point.listItemPath) || typeof point.tableCellId === 'string';

        // The bookmark's points in document order: {start, end}, or null when
        // a block cannot be found.
        function ordered(bookmark) {
          const { anchor, focus } = bookmark;
          if (anchor.blockId === focus.blockId) {
            return Number(anchor.offset) <= Number(focus.offset) ? { start: anchor, end: focus } : { start: focus, end: anchor };
          }
          const a = fragmentsOf(anchor.blockId)[0];
          const f = fragmentsOf(focus.blockId)[0];
          if (!a || !f) return null;
          const list = pages();
          const pa = list.indexOf(a.page);
          const pf = list.indexOf(f.page);
          let anchorFirst = pa < pf;
          if (pa === pf) {
            if (!a.element || !f.element) return null;
            anchorFirst = Boolean(a.element.compareDocumentPosition(f.element) & 4);
          }
          return anchorFirst ? { start: anchor, end: focus } : { start: focus, end: anchor };
        }

        function validBookmark(bookmark) {
          const point = (p) => p && typeof p === 'object' && typeof p.blockId === 'string' && p.blockId !== ''
            && Number.isFinite(Number(p.offset)) && Number(p.offset) >= 0;
          return bookmark && typeof bookmark === 'object' && point(bookmark.anchor) && point(bookmark.focus);
        }

        function mergedBlock(elements) {
          const merged = collector.canonicalBlocksFromNodes(elements.map((element) => element.cloneNode(true)));
          return merged.length === 1 ? merged[0] : null;
        }

        function commitDelay() {
          const count = pages().length;
          const reflowDelay = historyModule && isFn(historyModule.reflowDelay) ? historyModule.reflowDelay(count) : 0;
          return Math.max(MIN_COMMIT_DELAY, reflowDelay);
        }

        function placeCaret(point, viewport) {
          const bookmark = { anchor: point, focus: point, collapsed: true };
          const placed = selection.restoreLogicalSelection(bookmark, viewport || null);
          if (!placed && viewport) selection.restoreViewportExact(viewport);
          return placed;
        }

        // Settles the touched pages after a live change: an overflowing page
        // is balanced forward, else the run pulls text back from the pages
        // after it; pages the balancers cannot handle get a full layout.
        function balance(boxes, held) {
          const live = reflow();
          const e = engine();
          if (!live || !e) return;
          const kept = boxes.filter((box) => box.isConnected);
          let full = false;
          let underflowFrom = null;
          for (const box of kept) {
            if (!box.isConnected) continue;
            if (!live.isSupported(box)) {
              full = true;
              continue;
            }
            if (e.overflows(box)) live.balanceLiveOverflowForward(box);
            else if (!underflowFrom) underflowFrom = box;
          }
          if (underflowFrom && underflowFrom.isConnected) {
            live.balanceLiveUnderflowBackward(underflowFrom, held);
          }
          if (full) live.scheduleFullDistribution();
        }

        // Replaces `removed` (in document order) by `result` at the first
        // one's place, then marks, balances and commits the touched pages.
        function applyLive(removed, result, caret, viewport) {
          const list = pages();
          const touched = removed.map((element) => list.indexOf(pageOfBox(boxOf(element)))).filter((index) => index >= 0);
          const first = Math.min(...touched);
          const last = Math.max(...touched);
          const boxes = list.slice(first, last + 1).map(contentBox).filter(Boolean);
          selection.clearSelection();
          removed[0].replaceWith(result);
          for (const element of removed.slice(1)) element.remove();
          const controller = pagination();
          if (controller && isFn(controller.markContent)) for (const box of boxes) controller.markContent(box);
          placeCaret(caret, viewport);
          const s = session();
          if (s) s.onEditorChange(label(), { preserveLiveLayout: true, delay: commitDelay() });
          frame(() => {
            // Typing may have followed the deletion: keep the caret of now.
            const held = selection.captureLogicalSelection() || { anchor: caret, focus: caret, collapsed: true };
            balance(boxes, held);
            selection.restoreLogicalSelection(held);
            selection.rememberSelection();
          });
          return true;
        }

        function deleteWithinBlock(bookmark, viewport) {
          if (!validBookmark(bookmark)) throw new TypeError(`deleteWithinBlock needs a bookmark, got ${describe(bookmark)}`);
          if (bookmark.anchor.blockId !== bookmark.focus.blockId) return false;
          if (structured(bookmark.anchor) || structured(bookmark.focus)) return false;
          const { start, end } = ordered(bookmark);
          if (Number(start.offset) === Number(end.offset)) return false;
          const records = fragmentsOf(start.blockId);
          if (!records.length || records.some((record) => record.virtualized || !record.element || !isTextBlock(record.element))) return false;
          const elements = records.map((record) => record.element);
          const merged = mergedBlock(elements);
          if (!merged) return false;
          const result = mergeSelectionRemainders(cutBlock(merged, start.offset, 'head'), cutBlock(merged, end.offset, 'tail'));
          return applyLive(elements, result, { blockId: result.getAttribute(BLOCK_ID), offset: Number(start.offset) }, viewport);
        }

        function deleteAcrossBlocks(bookmark, viewport) {
          if (!validBookmark(bookmark)) throw new TypeError(`deleteAcrossBlocks needs a bookmark, got ${describe(bookmark)}`);
          if (bookmark.anchor.blockId === bookmark.focus.blockId) return false;
          if (structured(bookmark.anchor) || structured(bookmark.focus)) return false;
          const order = ordered(bookmark);
          if (!order) return false;
          const { start, end } = order;
          const list = pages();
          const startRecords = fragmentsOf(start.blockId);
          const endRecords = fragmentsOf(end.blockId);
          if (!startRecords.length || !endRecords.length) return false;
          const first = list.indexOf(startRecords[0].page);
          const last = list.indexOf(endRecords[endRecords.length - 1].page);
          if (first < 0 || last < first) return false;
          const r = runtime();
          const hydrated = [];
          for (const page of list.slice(first, last + 1)) {
            if (isVirtualized(page) && r && isFn(r.ensurePageHydrated) && r.ensurePageHydrated(page)) hydrated.push(page);
          }
          const refuse = () => {
            if (r && isFn(r.dehydrate)) for (const page of hydrated) r.dehydrate(page, { force: true });
            return false;
          };
          const span = list.slice(first, last + 1);
          const boxes = span.map(contentBox);
          const live = reflow();
          if (boxes.some((box) => !box || isVirtualized(pageOfBox(box)) || box.querySelector(NOT_LIVE)
            || (live && !live.isSupported(box)))) return refuse();
          const sequence = boxes.flatMap((box) => selectionModule.flowBlocks(box));
          const from = sequence.findIndex((element) => element.getAttribute(BLOCK_ID) === start.blockId);
          let to = -1;
          sequence.forEach((element, index) => { if (element.getAttribute(BLOCK_ID) === end.blockId) to = index; });
          if (from < 0 || to <= from) return refuse();
          const involved = sequence.slice(from, to + 1);
          if (!involved.every(isTextBlock)) return refuse();
          const blockIds = new Set(involved.map((element) => element.getAttribute(BLOCK_ID)));
          for (const id of blockIds) {
            const records = fragmentsOf(id);
            if (records.some((record) => record.virtualized || !record.element || !involved.includes(record.element))) return refuse();
          }
          const anchoredLive = Array.from(doc().querySelectorAll('[data-anchor-block-id]'))
            .some((element) => blockIds.has(element.getAttribute('data-anchor-block-id')));
          if (anchoredLive || (r && isFn(r.hasVirtualizedBlockDependencies) && r.hasVirtualizedBlockDependencies(blockIds))) return refuse();
          const startFragments = involved.filter((element) => element.getAttribute(BLOCK_ID) === start.blockId);
          const endFragments = involved.filter((element) => element.getAttribute(BLOCK_ID) === end.blockId);
          const head = mergedBlock(startFragments);
          const tail = mergedBlock(endFragments);
          if (!head || !tail) return refuse();
          const result = mergeSelectionRemainders(cutBlock(head, start.offset, 'head'), cutBlock(tail, end.offset, 'tail'));
          return applyLive(involved, result, { blockId: result.getAttribute(BLOCK_ID), offset: Number(start.offset) }, viewport);
        }

        // The rebuilt block list with the selection cut out; returns the caret
        // point, or null when the deletion cannot be done this way.
        function deleteCanonical(bookmark, viewport, { typing = false } = {}) {
          const blocks = collector.canonicalBlocks();
          const indexOf = (id) => blocks.findIndex((block) => block.getAttribute(BLOCK_ID) === id);
          let start = bookmark.anchor;
          let end = bookmark.focus;
          let si = indexOf(start.blockId);
          let ei = indexOf(end.blockId);
          if (si < 0 || ei < 0) return false;
          if (si > ei || (si === ei && Number(start.offset) > Number(end.offset))) {
            [start, end] = [end, start];
            [si, ei] = [ei, si];
          }
          const startBlock = blocks[si];
          const endBlock = blocks[ei];
          const startText = isTextBlock(startBlock) && !structured(start);
          const endText = isTextBlock(endBlock) && !structured(end);
          if (si === ei ? !startText : (!startText && !endText)) return false;
          const keptIds = new Set([start.blockId, end.blockId]);
          const anchored = blocks.slice(si + 1, ei).filter((block) => block.getAttribute('data-anchor') === 'paragraph'
            && keptIds.has(block.getAttribute('data-anchor-block-id')));
          const middle = [];
          let caret;
          if (startText && endText) {
            const merged = mergeSelectionRemainders(cutBlock(startBlock, start.offset, 'head'), cutBlock(endBlock, end.offset, 'tail'));
            const mergedId = merged.getAttribute(BLOCK_ID);
            for (const object of anchored) object.setAttribute('data-anchor-block-id', mergedId);
            middle.push(...anchored, merged);
            caret = { blockId: mergedId, offset: Number(start.offset) };
          } else if (startText) {
            // A selection ending inside a table or another object block: the
            // text before it goes, the object block itself stays whole.
            const head = cutBlock(startBlock, start.offset, 'head');
            const keepHead = blockModule.blockHasEditablePayload(head);
            middle.push(...(keepHead ? [head] : []), ...anchored, endBlock);
            caret = keepHead ? { blockId: start.blockId, offset: Number(start.offset) } : { blockId: end.blockId, offset: 0 };
          } else {
            const tail = cutBlock(endBlock, end.offset, 'tail');
            const keepTail = blockModule.blockHasEditablePayload(tail);
            middle.push(startBlock, ...anchored, ...(keepTail ? [tail] : []));
            caret = keepTail ? { blockId: end.blockId, offset: 0 } : { blockId: start.blockId, offset: Number.MAX_SAFE_INTEGER };
          }
          let next = [...blocks.slice(0, si), ...middle, ...blocks.slice(ei + 1)];
          if (!next.length) next = collector.blocksFromHtml('');
          const s = session();
          selection.clearSelection();
          if (typing || !s) {
            const e = engine();
            if (!e || e.distributeBlocks(next) === false) return false;
            if (s) s.onEditorChange(label());
          } else if (s.commitCanonicalInsertion(next, label()) === false) {
            return false;
          }
          placeCaret(caret, viewport);
          selection.rememberSelection();
          return true;
        }

        // Deletes the selection `bookmark`; true when handled.
        function deleteLogicalSelection(bookmark, viewport, { typing = false, label: named = '' } = {}) {
          if (typeof named !== 'string') throw new TypeError(`deleteLogicalSelection needs a label text, got ${describe(named)}`);
          ownLabel = named;
          try {
            return deleteSelection(bookmark, viewport, typing);
          } finally {
            ownLabel = '';
          }
        }

        function deleteSelection(bookmark, viewport, typing) {
          if (!validBookmark(bookmark)) throw new TypeError(`deleteLogicalSelection needs a bookmark, got ${describe(bookmark)}`);
          if (bookmark.collapsed === true) return false;
          if (bookmark.anchor.blockId === bookmark.focus.blockId && Number(bookmark.anchor.offset) === Number(bookmark.focus.offset)) return false;
          const e = engine();
          if (e && isFn(e.isLocked) && e.isLocked()) return false;
          const s = session();
          // Typing waiting for its history entry stays a step of its own.
          if (s && !typing) s.flushPendingHistory();
          const live = bookmark.anchor.blockId === bookmark.focus.blockId
            ? deleteWithinBlock(bookmark, viewport)
            : deleteAcrossBlocks(bookmark, viewport);
          return live || deleteCanonical(bookmark, viewport, { typing });
        }

        // ---- the handlers -------------------------------------------------------

        // The selection when it is ours to delete: it spans blocks, or it
        // crosses pages (one block split over pages included). A selection
        // in one block of one page, or touching a list or table on one page,
        // stays with the web view.
        function ownSelection() {
          if (isFn(selection.selectionInsideEditor) && !selection.selectionInsideEditor()) return null;
          const range = selection.currentRange();
          if (!range || range.collapsed) return null;
          const startBox = boxOf(range.startContainer);
          const endBox = boxOf(range.endContainer);
          if (!startBox || !endBox) return null;
          const bookmark = selection.captureLogicalSelection();
          if (!bookmark || bookmark.collapsed) return null;
          const crossing = startBox !== endBox;
          if (!crossing) {
            if (bookmark.anchor.blockId === bookmark.focus.blockId) return null;
            if (structured(bookmark.anchor) || structured(bookmark.focus)) return null;
            const textAt = (point) => {
              const record = fragmentsOf(point.blockId)[0];
              return Boolean(record && record.element && isTextBlock(record.element));
            };
            if (!textAt(bookmark.anchor) || !textAt(bookmark.focus)) return null;
          }
          return { bookmark, crossing, viewport: selection.currentCaretViewport() };
        }

        function run(event, found, typing) {
          if (!deleteLogicalSelection(found.bookmark, found.viewport, { typing })) return false;
          if (isFn(event.preventDefault)) event.preventDefault();
          return true;
        }

        function handleCrossBlockSelectionDeleteKey(event) {
          if (!event || event.defaultPrevented || event.isComposing) return false;
          if (event.key !== 'Backspace' && event.key !== 'Delete') return false;
          if (event.ctrlKey || event.metaKey || event.altKey) return false;
          const found = ownSelection();
          return found ? run(event, found, false) : false;
        }

        // Puts typed input in at the caret the deletion left, through the web
        // view's own editing so that it is an ordinary input event.
        function insertTyped(event) {
          const d = doc();
          if (!isFn(d.execCommand)) return;
          if (event.inputType === 'insertParagraph') {
            d.execCommand('insertParagraph', false);
            return;
          }
          let text = typeof event.data === 'string' ? event.data : '';
          if (!text && event.dataTransfer && isFn(event.dataTransfer.getData)) text = event.dataTransfer.getData('text/plain') || '';
          if (text) d.execCommand('insertText', false, text);
        }

        function handleCrossBlockSelectionBeforeInput(event) {
          if (!event || event.defaultPrevented || event.isComposing) return false;
          const type = String(event.inputType || '');
          if (DELETE_INPUT_TYPES.has(type)) {
            const found = ownSelection();
            return found ? run(event, found, false) : false;
          }
          if (!TYPING_INPUT_TYPES.has(type)) return false;
          const found = ownSelection();
          if (!found || !found.crossing) return false;
          if (!run(event, found, true)) return false;
          insertTyped(event);
          return true;
        }

        return {
          deleteLogicalSelection,
          deleteWithinBlock,
          deleteAcrossBlocks,
          mergeSelectionRemainders,
          handleCrossBlockSelectionDeleteKey,
          handleCrossBlockSelectionBeforeInput,
        };
      }

      return { LABEL, DELETE_INPUT_TYPES, cutBlock, mergeSelectionRemainders, create };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
