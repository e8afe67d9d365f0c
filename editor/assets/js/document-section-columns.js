// Columns for a selection: the selected blocks become a continuous section
// of their own with the columns asked for, followed by a continuous section
// that brings back the settings of the section they came from. Text blocks
// at either end are cut at the selection; the new sections are clones of the
// section in force, linked to the previous header and footer and without a
// number restart. `plan` works on canonical blocks and the sections list and
// changes neither: the caller lays out the blocks it returns and keeps its
// sections list when it applies them.
(function (root) {
  'use strict';

  const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote';
  const BLOCK_ID = 'data-doc-block-id';
  // Why a selection cannot take columns: not a selection of blocks, or one
  // that crosses a section break.
  const REFUSALS = Object.freeze({ noSelection: 'noSelection', acrossSections: 'acrossSections' });

  root.OrlixModules.define('OrlixDocumentSectionColumns', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentPageSetup', 'OrlixDocumentIds', 'OrlixDocumentParagraphSplit'],
    optional: [],
    create({
      OrlixModules: modules,
      OrlixDocumentPageSetup: pageSpecs,
      OrlixDocumentIds: ids,
      OrlixDocumentParagraphSplit: splitter,
    }) {
      const { describe } = modules;
      const isMarker = (block) => block.nodeType === 1 && block.matches('hr.section-break');

      // The count a column command gives: whole, 1 … the column limit.
      function columnCount(count) {
        const value = Math.floor(Number(count));
        if (!Number.isFinite(value)) throw new RangeError(`A column count is a number, got ${describe(count)}`);
        return Math.min(pageSpecs.MAX_COLUMNS, Math.max(1, value));
      }

      // The id of the section in force at each block (a marker belongs to the
      // section it starts; an unknown id counts as the first section).
      function sectionIds(blocks, sections) {
        const known = new Set(sections.map((section) => section.id));
        let current = sections[0].id;
        return blocks.map((block) => {
          if (isMarker(block)) {
            const id = block.getAttribute('data-section-id');
            current = known.has(id) ? id : sections[0].id;
          }
          return current;
        });
      }

      // A piece `from` … `to` of a text block, without continuation marks; an
      // empty piece holds a line break.
      function piece(block, from, to, id) {
        const out = splitter.sliceBlock(block, from, to);
        // A piece is a block of its own: no continuation marks on it or on
        // the inline elements the cut went through.
        for (const element of [out, ...out.querySelectorAll('*')]) {
          element.removeAttribute(splitter.START_MARK);
          element.removeAttribute(splitter.END_MARK);
        }
        out.setAttribute(BLOCK_ID, id);
        if (!(out.textContent || '').trim() && !out.querySelector('img,br,svg,canvas')) {
          out.appendChild(out.ownerDocument.createElement('br'));
        }
        return out;
      }

      function marker(document, section, label) {
        const hr = document.createElement('hr');
        hr.className = 'section-break';
        hr.setAttribute('contenteditable', 'false');
        hr.setAttribute('data-mark-label', label);
        hr.setAttribute('data-section-id', section.id);
        hr.setAttribute('data-section-break-type', 'continuous');
        hr.setAttribute(BLOCK_ID, ids.newObjectId('block'));
        return hr;
      }

      function continuousClone(source, name, page) {
        const copy = JSON.parse(JSON.stringify(source));
        return pageSpecs.cloneSection({
          ...copy,
          name,
          startType: 'continuous',
          page: { ...copy.page, ...page },
          header: { ...copy.header, linkToPrevious: true },
          footer: { ...copy.footer, linkToPrevious: true },
          pageNumber: { ...copy.pageNumber, restartAt: null },
        }, ids.newObjectId('section'));
      }

      // Plans columns for the selection `bookmark` ({anchor, focus} of
      // {blockId, offset}) over the canonical `blocks` and the `sections`
      // list. `sectionName(n)` names the n-th section. Returns {refused}
      // (one of REFUSALS) or {blocks, sections, focusBlockId, count}: the new
      // block list, a new sections list, and the first selected block.
      function plan({ blocks, sections, bookmark, count, sectionName, markLabel = 'Section break' } = {}) {
        if (!Array.isArray(blocks)) throw new TypeError(`Columns for a selection need the canonical blocks, got ${describe(blocks)}`);
        if (!Array.isArray(sections) || !sections.length) throw new TypeError(`Columns for a selection need the sections list, got ${describe(sections)}`);
        if (typeof sectionName !== 'function') throw new TypeError(`Columns for a selection need a section namer, got ${describe(sectionName)}`);
        const columns = columnCount(count);
        const indexOf = (point) => (point && typeof point.blockId === 'string'
          ? blocks.findIndex((block) => block.nodeType === 1 && block.getAttribute(BLOCK_ID) === point.blockId) : -1);
        if (!bookmark || bookmark.collapsed === true || !bookmark.anchor || !bookmark.focus) return { refused: REFUSALS.noSelection };
        const a = indexOf(bookmark.anchor);
        const f = indexOf(bookmark.focus);
        if (a < 0 || f < 0) return { refused: REFUSALS.noSelection };
        const anchorFirst = a < f || (a === f && bookmark.anchor.offset <= bookmark.focus.offset);
        const [start, end] = anchorFirst ? [bookmark.anchor, bookmark.focus] : [bookmark.focus, bookmark.anchor];
        const si = Math.min(a, f);
        const ei = Math.max(a, f);
        if (si === ei && start.offset === end.offset) return { refused: REFUSALS.noSelection };
        const inForce = sectionIds(blocks, sections);
        if (inForce[si] !== inForce[ei] || blocks.slice(si, ei + 1).some(isMarker)) return { refused: REFUSALS.acrossSections };

        const document = blocks[si].ownerDocument;
        const isText = (block) => block.nodeType === 1 && block.matches(TEXT_BLOCKS);
        const offsetIn = (block, offset) => Math.max(0, Math.min(splitter.storyLength(block), Math.floor(Number(offset) || 0)));
        const leading = [];
        const trailing = [];
        let selected = blocks.slice(si, ei + 1);
        const first = blocks[si];
        const last = blocks[ei];
        if (si === ei && isText(first)) {
          const total = splitter.storyLength(first);
          const from = offsetIn(first, start.offset);
          const to = offsetIn(first, end.offset);
          const id = first.getAttribute(BLOCK_ID);
          if (from > 0) leading.push(piece(first, 0, from, id));
          const middle = piece(first, from, to, from > 0 ? ids.newObjectId('block') : id);
          if (to < total) trailing.push(piece(first, to, total, ids.newObjectId('block')));
          selected = [middle];
        } else {
          if (isText(first)) {
            const from = offsetIn(first, start.offset);
            const id = first.getAttribute(BLOCK_ID);
            if (from > 0) leading.push(piece(first, 0, from, id));
            selected[0] = piece(first, from, splitter.storyLength(first), from > 0 ? ids.newObjectId('block') : id);
          }
          if (isText(last)) {
            const total = splitter.storyLength(last);
            const to = offsetIn(last, end.offset);
            selected[selected.length - 1] = piece(last, 0, to, last.getAttribute(BLOCK_ID));
            if (to < total) trailing.push(piece(last, to, total, ids.newObjectId('block')));
          }
        }
        const after = blocks.slice(ei + 1);
        // The text after the columns needs a place for the caret at the end
        // of the document.
        if (!trailing.length && !after.some((block) => block.nodeType === 1 && !isMarker(block))) {
          const paragraph = document.createElement('p');
          paragraph.setAttribute(BLOCK_ID, ids.newObjectId('block'));
          paragraph.appendChild(document.createElement('br'));
          trailing.push(paragraph);
        }

        const position = Math.max(0, sections.findIndex((section) => section.id === inForce[si]));
        const original = sections[position];
        const columned = continuousClone(original, sectionName(position + 2), { columns, columnDefinitions: [] });
        const restoring = continuousClone(original, sectionName(position + 3), {});
        const nextSections = sections.slice();
        nextSections.splice(position + 1, 0, columned, restoring);
        return {
          count: columns,
          sections: nextSections,
          focusBlockId: selected[0].getAttribute(BLOCK_ID),
          blocks: [
            ...blocks.slice(0, si), ...leading,
            marker(document, columned, markLabel), ...selected,
            marker(document, restoring, markLabel), ...trailing, ...after,
          ],
        };
      }

      return { REFUSALS, columnCount, sectionIds, plan };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
