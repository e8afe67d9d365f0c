// Backspace and Delete where the pages' structure is involved, which the web
// view's own editing cannot cross: at the top of a page (Backspace) or the
// end of one (Delete) the two pages' blocks are joined as the document's
// blocks — a paragraph shown as fragments on both pages only moves the caret
// to the seam, a page break at the seam is removed, two paragraphs become
// one — and in an inserted blank page, or an empty paragraph between two page
// breaks, the page goes as one unit with its breaks. Each change is one undo
// step laid out at once; section breaks are never joined across.
(function (root) {
  'use strict';

  const TEXT_TAGS = Object.freeze(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);
  const LABELS = Object.freeze({
    joined: ['historyParagraphsJoined', 'Paragraphs joined'],
    pageBreak: ['historyPageBreakDeleted', 'Page break deleted'],
    blankPage: ['historyBlankPageDeleted', 'Blank page deleted'],
  });

  root.OrlixModules.define('OrlixDocumentEditingKeys', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentIds', 'OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentBlocks',
      'OrlixDocumentSelectionDelete'],
    optional: [],
    create(collaborators, scope) {
      const {
        OrlixModules: modules, OrlixDocumentIds: ids, OrlixDocumentPositions: positions, OrlixDocumentPageDom: pageDom,
        OrlixDocumentBlocks: blockModule, OrlixDocumentSelectionDelete: deletion,
      } = collaborators;
      const { describe } = modules;
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      const isTextBlock = (node) => TEXT_TAGS.includes(tagOf(node));
      const isPageBreak = (node) => tagOf(node) === 'hr' && node.classList.contains('page-break');
      const idOf = (node) => (node && node.nodeType === 1 ? node.getAttribute(BLOCK_ID) || '' : '');
      let context = null;

      const editor = () => context;
      const tr = (pair) => editor().translate(pair[0], pair[1]);
      const isProtected = () => {
        const model = editor().getModel();
        return Boolean(model && model.protection && model.protection.enabled === true);
      };

      // ---- the pieces of a key press --------------------------------------------

      function flowBlocks(box) {
        return Array.from(box ? box.children : []).filter((child) => child.hasAttribute(BLOCK_ID)
          && !child.hasAttribute('data-doc-generated') && child.getAttribute('data-anchor') !== 'page' && child.getAttribute('data-anchor') !== 'paragraph');
      }

      // {box, block, offset, length} of a collapsed caret in a top-level block.
      function caretPlace() {
        const live = scope.getSelection ? scope.getSelection() : null;
        if (!live || !live.rangeCount || !live.isCollapsed) return null;
        const range = live.getRangeAt(0);
        const node = range.startContainer;
        const element = node.nodeType === 1 ? node : node.parentNode;
        const box = element ? pageDom.documentContentBoxOf(element) : null;
        if (!box) return null;
        const block = flowBlocks(box).find((candidate) => candidate.contains(node));
        if (!block) return null;
        return { box, block, offset: positions.offsetOf(block, range.startContainer, range.startOffset), length: positions.length(block) };
      }

      function commit(next, caret, label) {
        const session = editor().session();
        const selection = editor().selection();
        session.flushPendingHistory();
        selection.clearSelection();
        if (session.commitCanonicalInsertion(next.length ? next : editor().blocks().blocksFromHtml(''), tr(label)) === false) return false;
        if (caret) selection.restoreLogicalSelection({ anchor: caret, focus: caret, collapsed: true });
        selection.rememberSelection();
        return true;
      }

      const endOf = (block) => ({ blockId: idOf(block), offset: positions.length(block) });

      // An inserted blank page (or an empty paragraph between two page
      // breaks) goes with its breaks.
      function deleteBlankPage(place) {
        const { block } = place;
        if (tagOf(block) !== 'p' || blockModule.blockHasEditablePayload(block)) return false;
        const blocks = editor().blocks().canonicalBlocks();
        const index = blocks.findIndex((candidate) => idOf(candidate) === idOf(block));
        if (index < 0) return false;
        const blankId = block.getAttribute('data-blank-page-id') || '';
        const before = blocks[index - 1];
        const after = blocks[index + 1];
        let from = index;
        let to = index;
        if (blankId) {
          if (isPageBreak(before) && before.getAttribute('data-blank-page-id') === blankId) from = index - 1;
          if (isPageBreak(after) && after.getAttribute('data-blank-page-id') === blankId) to = index + 1;
        } else if (isPageBreak(before) && isPageBreak(after) && !before.hasAttribute('data-blank-page-id') && !after.hasAttribute('data-blank-page-id')) {
          from = index - 1;
          to = index + 1;
        } else {
          return false;
        }
        const next = [...blocks.slice(0, from), ...blocks.slice(to + 1)];
        const previous = blocks[from - 1];
        const following = blocks[to + 1];
        const caret = previous ? endOf(previous) : (following ? { blockId: idOf(following), offset: 0 } : null);
        return commit(next, caret, LABELS.blankPage);
      }

      // Joins the block before `laterId` in the document with it.
      function joinBefore(laterId) {
        const blocks = editor().blocks().canonicalBlocks();
        const index = blocks.findIndex((candidate) => idOf(candidate) === laterId);
        if (index <= 0) return false;
        const earlier = blocks[index - 1];
        const later = blocks[index];
        if (tagOf(earlier) === 'hr' && earlier.classList.contains('section-break')) return false;
        if (isPageBreak(earlier)) {
          const previous = blocks[index - 2];
          const caret = previous ? endOf(previous) : { blockId: laterId, offset: 0 };
          return commit([...blocks.slice(0, index - 1), ...blocks.slice(index)], caret, LABELS.pageBreak);
        }
        if (later.getAttribute('data-page-break-before') === '1') {
          later.setAttribute('data-page-break-before', '0');
          return commit(blocks, { blockId: laterId, offset: 0 }, LABELS.pageBreak);
        }
        if (!isTextBlock(earlier) || !isTextBlock(later)) return false;
        const caret = endOf(earlier);
        const merged = deletion.mergeSelectionRemainders(earlier.cloneNode(true), later.cloneNode(true));
        const mergedId = idOf(merged);
        for (const block of blocks) {
          if (block.getAttribute('data-anchor-block-id') === laterId) block.setAttribute('data-anchor-block-id', mergedId);
        }
        caret.blockId = mergedId;
        return commit([...blocks.slice(0, index - 1), merged, ...blocks.slice(index + 1)], caret, LABELS.joined);
      }

      // Backspace at the top of a page, Delete at the end of one.
      function pageEdge(place, backward) {
        const pages = editor().pages();
        const page = pageDom.pageOf(place.box);
        const at = pages.indexOf(page);
        const blocks = flowBlocks(place.box);
        if (backward) {
          if (place.offset !== 0 || blocks[0] !== place.block || at <= 0) return false;
          const earlier = flowBlocks(pageDom.contentBox(pages[at - 1]));
          const last = earlier[earlier.length - 1];
          if (last && idOf(last) === idOf(place.block)) {
            // One paragraph on both pages: the caret goes to the seam only.
            const live = scope.getSelection();
            const end = positions.positionAt(last, positions.length(last));
            pageDom.contentBox(pages[at - 1]).focus({ preventScroll: true });
            live.collapse(end.node, end.offset);
            return true;
          }
          return joinBefore(idOf(place.block));
        }
        if (place.offset !== place.length || blocks[blocks.length - 1] !== place.block || at < 0 || at >= pages.length - 1) return false;
        const later = flowBlocks(pageDom.contentBox(pages[at + 1]));
        const first = later[0];
        if (!first) return false;
        if (idOf(first) === idOf(place.block)) {
          const live = scope.getSelection();
          pageDom.contentBox(pages[at + 1]).focus({ preventScroll: true });
          live.collapse(first, 0);
          return true;
        }
        return joinBefore(idOf(first));
      }

      function handleKey(event) {
        if (event.defaultPrevented || event.isComposing || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return false;
        if (event.key !== 'Backspace' && event.key !== 'Delete') return false;
        const place = caretPlace();
        if (!place) return false;
        if (isProtected()) {
          event.preventDefault();
          return true;
        }
        const engine = editor().layout();
        if (engine && engine.isLocked()) return false;
        const handled = deleteBlankPage(place) || pageEdge(place, event.key === 'Backspace');
        if (handled) event.preventDefault();
        return handled;
      }

      function mount(given) {
        if (!given || typeof given.blocks !== 'function') throw new TypeError(`Editing keys need the editor context, got ${describe(given)}`);
        if (context) return false;
        context = given;
        const stack = given.document().getElementById('pageStack');
        if (stack) stack.addEventListener('keydown', handleKey);
        return true;
      }

      return { mount, handleKey, joinBefore };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
