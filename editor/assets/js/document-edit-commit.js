// Committing a command's change to the pages as one undo step while keeping
// the user's selection: a text bookmark (block id and character offset of both
// ends, counted across the pieces of a block split over pages) survives a full
// layout that replaces every page, and the commit goes through the editor
// session's history when the session is there.
(function (root) {
  'use strict';

  const BLOCK = '[data-doc-block-id]';

  root.OrlixModules.define('OrlixDocumentEditCommit', {
    version: '1.0.0',
    needs: ['OrlixDocumentPositions', 'OrlixDocumentPageDom'],
    optional: [],
    create({ OrlixDocumentPositions: positions, OrlixDocumentPageDom: pageDom }, scope) {
      const doc = () => scope.document;
      let context = null;
      const profile = () => context;
      // The editor context arrives when the main module mounts this area.
      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('This area needs the editor context.');
        context = editor;
        return true;
      }
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);
      const session = () => (profile() && typeof profile().session === 'function' ? profile().session() : null);

      const esc = (value) => (scope.CSS && scope.CSS.escape ? scope.CSS.escape(value) : String(value).replace(/["\\]/g, '\\$&'));

      // Every piece of a block on the pages, in page order.
      function piecesOf(id) {
        return Array.from(doc().querySelectorAll(`#pageStack .page-content [data-doc-block-id="${esc(id)}"]`))
          .filter((element) => !element.parentNode.closest || !element.parentNode.closest(`[data-doc-block-id="${esc(id)}"]`));
      }

      // Offsets count in the unit model of OrlixDocumentPositions.
      const textBefore = (piece, container, offset) => positions.offsetOf(piece, container, offset);

      function point(container, offset) {
        const element = container.nodeType === 1 ? container : container.parentNode;
        const block = element && element.closest ? element.closest(`#pageStack .page-content ${BLOCK}`) : null;
        if (!block) return null;
        const id = block.getAttribute('data-doc-block-id');
        let count = 0;
        for (const piece of piecesOf(id)) {
          if (piece === block || piece.contains(block)) return { id, offset: count + textBefore(piece, container, offset) };
          count += positions.length(piece);
        }
        return { id, offset: textBefore(block, container, offset) };
      }

      // A bookmark of a range inside the pages, or null outside them.
      function bookmark(range) {
        if (!range || typeof range.cloneRange !== 'function') return null;
        const start = point(range.startContainer, range.startOffset);
        const end = point(range.endContainer, range.endOffset);
        return start && end ? { start, end } : null;
      }

      // The DOM position of a bookmarked end; `forward` prefers the start of
      // the next text node at a node boundary (the start of a selection).
      function locate(mark, forward) {
        const pieces = piecesOf(mark.id);
        let left = Math.max(0, Number(mark.offset) || 0);
        for (let index = 0; index < pieces.length; index += 1) {
          const length = positions.length(pieces[index]);
          if (left < length || (left === length && (!forward || index === pieces.length - 1))) {
            const found = positions.positionAt(pieces[index], left, { forward });
            return [found.node, found.offset];
          }
          left -= length;
        }
        if (!pieces.length) return null;
        const last = pieces[pieces.length - 1];
        const end = positions.positionAt(last, positions.length(last));
        return [end.node, end.offset];
      }

      // Puts the selection back; returns the range or null.
      function restore(mark) {
        if (!mark) return null;
        const start = locate(mark.start, true);
        const end = locate(mark.end, false);
        if (!start || !end) return null;
        const range = doc().createRange();
        range.setStart(start[0], start[1]);
        range.setEnd(end[0], end[1]);
        if (range.collapsed && (start[0] !== end[0] || start[1] !== end[1])) range.setEnd(start[0], start[1]);
        const content = pageDom.contentBoxOf(start[0]);
        if (content && doc().activeElement !== content) content.focus({ preventScroll: true });
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return range;
      }

      function selectionRange() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        return selection && selection.rangeCount ? selection.getRangeAt(0) : null;
      }

      function dirty() {
        const s = session();
        if (s && typeof s.markDirty === 'function') s.markDirty(true);
        else if (profile() && typeof profile().markDirty === 'function') profile().markDirty(true);
      }

      // Without the session the change is still laid out and reported.
      function announce(label) {
        dirty();
        doc().dispatchEvent(new scope.CustomEvent('orlix:edit-command', { detail: { label } }));
      }

      // Typing still waiting for its history entry becomes its own step first.
      function settleTyping() {
        const s = session();
        if (s && typeof s.flushPendingHistory === 'function') s.flushPendingHistory();
      }

      // The pages were changed in place: lay the document out again and
      // record `label`; the selection (or `mark`) is kept.
      function commitDomChange(label, mark = bookmark(selectionRange())) {
        if (typeof label !== 'string' || !label) throw new TypeError(`commitDomChange needs a history label, got ${String(label)}`);
        const s = session();
        if (s && typeof s.commitEditorDomChange === 'function') {
          s.commitEditorDomChange(label);
        } else {
          const layout = engine();
          if (layout) layout.relayout();
          announce(label);
        }
        restore(mark);
        return label;
      }

      // A change of the model (styles, sections) that needs a full layout.
      function commitModelChange(label, mark = bookmark(selectionRange())) {
        if (typeof label !== 'string' || !label) throw new TypeError(`commitModelChange needs a history label, got ${String(label)}`);
        const layout = engine();
        if (layout) layout.relayout();
        restore(mark);
        const s = session();
        if (s && typeof s.pushHistory === 'function') {
          s.pushHistory(label);
          dirty();
        } else announce(label);
        return label;
      }

      return { mount, bookmark, restore, selectionRange, settleTyping, commitDomChange, commitModelChange };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
