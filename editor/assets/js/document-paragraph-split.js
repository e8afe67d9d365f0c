// Paragraph splitting: cuts a paragraph-like block (paragraph, heading,
// quotation) into a head that fits the rest of a page or column and a tail
// that continues in the next one, and marks the pieces as fragments of one
// block so that collecting the pages joins them back.
//
// Everything here counts in the unit model of OrlixDocumentPositions (a
// character, a line break and an atom are one unit each; an atom is never
// cut). Slicing, word boundaries, measurement and cuts all count in these
// units, so a paragraph with Shift+Enter breaks is cut exactly where it was
// measured. Slicing copies every node into exactly one piece: nothing is
// duplicated or dropped.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentParagraphSplit', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentPositions'],
    optional: ['OrlixDocumentZoom'],
    create({ OrlixDocumentUnits: units, OrlixDocumentIds: ids, OrlixDocumentPositions: positions, OrlixDocumentZoom: zoom }) {
      // Rectangles on the pages in the pages' own pixels, whatever the zoom
      // (they are compared with CSS lengths: line heights, paddings).
      const rectOf = zoom ? zoom.rectOf : (target) => target.getBoundingClientRect();
      const rectsOf = zoom ? zoom.rectsOf : (range) => Array.from(range.getClientRects());
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const START = 'data-orlix-flow-continuation-start';
      const END = 'data-orlix-flow-continuation-end';
      const SAVED_TOP = 'data-orlix-flow-original-margin-top';
      const SAVED_BOTTOM = 'data-orlix-flow-original-margin-bottom';
      const SPLITTABLE_TAGS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);
      const UNSPLITTABLE_INSIDE = 'table,.doc-shape,.doc-formula,.doc-chart,.doc-object,[data-anchor="page"],[data-anchor="paragraph"]';
      const WORD_LOOKBACK = 80;
      const MAX_WIDOW_STEPS = 120;
      // Counters for the layout benchmark: cuts found from one measured
      // layout, and cuts that needed the search over laid-out heads.
      const stats = { measured: 0, searched: 0 };

      function tagOf(node) {
        return node && node.nodeType === 1 ? node.localName.toLowerCase() : '';
      }

      // ---- the offset model (OrlixDocumentPositions) ---------------------------

      const segmentsOf = (block) => positions.segments(block);

      function storyLength(block) {
        if (!block || block.nodeType !== 1) return 0;
        return positions.length(block);
      }

      // The block's text in the unit model: a line break is "\n", an atom one
      // object character.
      function storyText(block) {
        if (!block || block.nodeType !== 1) return '';
        return positions.text(block);
      }

      // The segment holding unit `offset`, by binary search.
      function segmentAt(segments, offset) {
        let low = 0;
        let high = segments.length - 1;
        while (low <= high) {
          const middle = (low + high) >> 1;
          const segment = segments[middle];
          if (offset < segment.start) high = middle - 1;
          else if (offset >= segment.start + segment.length) low = middle + 1;
          else return segment;
        }
        return null;
      }

      // ---- slicing -------------------------------------------------------------

      // A copy of `node` holding only the units in [start, end). An element
      // that holds no units at all stands at one position and goes with the
      // piece that owns that position (the last piece owns the end); so do
      // the zero-width spaces of a caret marker before the next unit.
      function sliceNode(node, start, end, state, marker) {
        const from = state.position;
        if (node.nodeType === 3) {
          const length = positions.nodeLength(node, marker);
          const to = from + length;
          state.position = to;
          const low = Math.max(start, from);
          const high = Math.min(end, to);
          if (!marker) return low < high ? node.ownerDocument.createTextNode(node.data.slice(low - from, high - from)) : null;
          const rawLow = low === from ? 0 : positions.rawIndex(node.data, low - from, true);
          const rawHigh = high === to ? node.data.length : positions.rawIndex(node.data, high - from, true);
          const owned = low < high || (length === 0 && from >= start && (from < end || end === state.total));
          return owned && rawLow < rawHigh ? node.ownerDocument.createTextNode(node.data.slice(rawLow, rawHigh)) : null;
        }
        if (node.nodeType !== 1) return null;
        const length = positions.nodeLength(node, marker, state.cache);
        if (length === 0 || positions.isUnit(node)) {
          state.position = from + length;
          const owned = length === 0
            ? from >= start && (from < end || end === state.total)
            : from >= start && from < end;
          return owned ? node.cloneNode(true) : null;
        }
        const inside = marker || positions.isMarker(node);
        const copy = node.cloneNode(false);
        let kept = false;
        for (let child = node.firstChild; child; child = child.nextSibling) {
          const piece = sliceNode(child, start, end, state, inside);
          if (piece) {
            copy.appendChild(piece);
            kept = true;
          }
        }
        if (!kept) return null;
        const to = from + length;
        // An inner element cut by the slice: its pieces join back on collect.
        if (from < start) copy.setAttribute(START, '1');
        if (to > end) copy.setAttribute(END, '1');
        return copy;
      }

      // The units [start, end) of the block as a new element with the block's
      // tag and attributes (no fragment marks added at the top level).
      function sliceBlock(block, start, end) {
        if (!block || block.nodeType !== 1) throw new TypeError(`sliceBlock needs an element, got ${String(block)}`);
        const cache = new Map();
        const marker = positions.isMarker(block);
        const total = positions.nodeLength(block, marker, cache);
        const low = Math.max(0, Math.min(total, Math.floor(start)));
        const high = Math.max(low, Math.min(total, Math.floor(end)));
        const state = { position: 0, cache, total };
        const copy = block.cloneNode(false);
        for (let child = block.firstChild; child; child = child.nextSibling) {
          const piece = sliceNode(child, low, high, state, marker);
          if (piece) copy.appendChild(piece);
        }
        return copy;
      }

      // ---- fragment marks --------------------------------------------------------

      function markFlowEnd(element) {
        if (!element.hasAttribute(SAVED_BOTTOM)) element.setAttribute(SAVED_BOTTOM, units.getInlineStyle(element, 'margin-bottom'));
        units.setInlineStyle(element, 'margin-bottom', '0px');
        element.setAttribute(END, '1');
        return element;
      }

      function markFlowStart(element) {
        if (!element.hasAttribute(SAVED_TOP)) element.setAttribute(SAVED_TOP, units.getInlineStyle(element, 'margin-top'));
        units.setInlineStyle(element, 'margin-top', '0px');
        element.setAttribute(START, '1');
        return element;
      }

      // Removes the marks of one element (not its inside), restoring margins.
      function clearFlowMarkers(element) {
        if (!element || element.nodeType !== 1) return element;
        for (const [mark, side] of [[SAVED_TOP, 'top'], [SAVED_BOTTOM, 'bottom']]) {
          if (!element.hasAttribute(mark)) continue;
          const saved = element.getAttribute(mark);
          if (saved) units.setInlineStyle(element, `margin-${side}`, saved);
          else units.removeInlineStyle(element, `margin-${side}`);
          element.removeAttribute(mark);
        }
        element.removeAttribute(START);
        element.removeAttribute(END);
        element.removeAttribute('data-orlix-flow-paragraph-key');
        units.removeInlineStyle(element, 'text-align-last');
        if (element.getAttribute('style') === '') element.removeAttribute('style');
        return element;
      }

      function flowBoundary(left, right) {
        if (!left || !right || left.nodeType !== 1 || right.nodeType !== 1) return false;
        const id = left.getAttribute(BLOCK_ID);
        return Boolean(id) && id === right.getAttribute(BLOCK_ID)
          && (left.getAttribute(END) === '1' || right.getAttribute(START) === '1');
      }

      // Head [0, cut) and tail [cut, end) of a block, both with its id, marked
      // as fragments. Throws on a cut that would leave a side empty.
      function splitAt(block, cut) {
        const total = storyLength(block);
        if (!Number.isInteger(cut) || cut < 1 || cut >= total) {
          throw new RangeError(`A split needs a cut between 1 and ${total - 1}, got ${String(cut)}`);
        }
        const id = ids.ensureDocumentBlockId(block);
        const head = sliceBlock(block, 0, cut);
        const tail = sliceBlock(block, cut, total);
        head.setAttribute(BLOCK_ID, id);
        tail.setAttribute(BLOCK_ID, id);
        // A piece that was itself a head or tail keeps its outer mark: the
        // copies carry the block's own attributes.
        markFlowEnd(head);
        markFlowStart(tail);
        return [head, tail];
      }

      // ---- word boundaries and searches ---------------------------------------------

      const isSpace = (ch) => ch === ' ' || ch === '\n' || ch === '\t' || ch === '\u00a0' || ch === '\r';

      // The start of the word before `cut`; repeated calls step back a word at a time.
      function previousWordBoundary(text, cut) {
        const source = String(text);
        if (source.length < 2) return 1;
        let position = Math.min(source.length - 1, Math.max(1, Math.floor(cut)));
        while (position > 0 && isSpace(source[position - 1])) position -= 1;
        while (position > 0 && !isSpace(source[position - 1])) position -= 1;
        return Math.max(1, position);
      }

      // A cut inside a word moves to just after the last white space within the
      // previous 80 units; the result stays within 1 … total − 1.
      function safeWordSplitCut(text, best, minTextOffset = 0, total = String(text).length) {
        const source = String(text);
        let cut = Math.floor(best);
        const inside = cut > 0 && cut < source.length && !isSpace(source[cut - 1]) && !isSpace(source[cut]);
        if (inside) {
          for (let i = cut - 1; i > 0 && i >= cut - WORD_LOOKBACK; i -= 1) {
            if (isSpace(source[i])) {
              if (i + 1 >= Math.max(1, minTextOffset)) cut = i + 1;
              break;
            }
          }
        }
        return Math.min(total - 1, Math.max(1, cut));
      }

      // Largest index in [low, high] for which fits holds (fits is true up to
      // some index and false after it); low − 1 when none fits.
      function maxFittingIndex(low, high, fits) {
        let best = low - 1;
        let a = low;
        let b = high;
        while (a <= b) {
          const middle = a + Math.floor((b - a) / 2);
          if (fits(middle)) {
            best = middle;
            a = middle + 1;
          } else {
            b = middle - 1;
          }
        }
        return best;
      }

      function blockCanSplit(block) {
        if (!block || block.nodeType !== 1 || !SPLITTABLE_TAGS.has(tagOf(block))) return false;
        if (block.querySelector(UNSPLITTABLE_INSIDE)) return false;
        return storyLength(block) > 1;
      }

      // ---- measurement ------------------------------------------------------------------

      // Rectangles of single units of an element laid out on the page.
      function createUnitMeasure(element) {
        const { segments, length } = segmentsOf(element);
        const doc = element.ownerDocument;
        const range = doc.createRange();
        const cache = new Map();
        const elementRect = rectOf(element);

        function ownRect(offset) {
          const segment = segmentAt(segments, offset);
          if (!segment) return null;
          if (segment.kind === 'text') {
            range.setStart(segment.node, segment.raw + offset - segment.start);
            range.setEnd(segment.node, segment.raw + offset - segment.start + 1);
          } else {
            range.selectNode(segment.node);
          }
          // A range starting where a line wraps also reports an empty box at
          // the end of the line before: the widest box is the character's own.
          let best = null;
          for (const rect of rectsOf(range)) {
            if (rect.height > 0.5 && (!best || rect.width > best.width)) best = rect;
          }
          if (best) return { top: best.top, bottom: best.bottom };
          if (segment.kind === 'unit') {
            const rect = rectOf(segment.node);
            if (rect.height > 0.5) return { top: rect.top, bottom: rect.bottom };
          }
          return null;
        }

        // A unit without a box of its own (collapsed white space, a zero-width
        // character) sits on the line of the unit before it.
        function rect(offset) {
          if (cache.has(offset)) return cache.get(offset);
          let found = ownRect(offset);
          if (!found) {
            found = offset > 0 ? rect(offset - 1) : null;
            if (!found) {
              for (let next = offset + 1; next < Math.min(length, offset + 64) && !found; next += 1) found = ownRect(next);
            }
            if (!found) found = { top: elementRect.top, bottom: elementRect.top + 1 };
          }
          cache.set(offset, found);
          return found;
        }

        const middle = (offset) => {
          const r = rect(offset);
          return (r.top + r.bottom) / 2;
        };

        // j lies on an earlier line than k.
        const earlierLine = (j, k) => rect(j).bottom <= middle(k);

        // First unit in [low, high) on the "after" side of a boundary (high
        // when there is none), by bisection. `after(m)` is false up to the
        // boundary and true from it on. Units measured by earlier searches
        // narrow the range first: they answer without new rectangles, and the
        // boundary found is the same. Should they contradict each other the
        // whole range is searched.
        function boundary(low, high, after) {
          let a = low;
          let b = high;
          for (const m of cache.keys()) {
            if (m < a || m >= b) continue;
            if (after(m)) b = m;
            else a = m + 1;
          }
          if (a > b) {
            a = low;
            b = high;
          }
          while (a < b) {
            const m = (a + b) >> 1;
            if (after(m)) b = m;
            else a = m + 1;
          }
          return a;
        }

        // Line counts ask for the same lines again: their answers are kept.
        const lineStarts = new Map();
        const nextStarts = new Map();

        // First unit of the line that holds unit k.
        function lineStart(k) {
          if (!lineStarts.has(k)) lineStarts.set(k, boundary(0, k, (m) => !earlierLine(m, k)));
          return lineStarts.get(k);
        }

        // First unit of the line after the line of unit j (length when none).
        function nextLineStart(j) {
          if (!nextStarts.has(j)) nextStarts.set(j, boundary(j + 1, length, (m) => earlierLine(j, m)));
          return nextStarts.get(j);
        }

        // First unit whose line ends below `limit` (length when every unit
        // fits). A line reaches half its line height below the middle of its
        // glyphs; without a line height the glyph box is the line.
        function firstBelow(limit, lineHeight = 0) {
          const lineBottom = (m) => {
            const r = rect(m);
            return lineHeight > 0 ? Math.max(r.bottom, (r.top + r.bottom) / 2 + lineHeight / 2) : r.bottom;
          };
          return boundary(0, length, (m) => lineBottom(m) > limit);
        }

        // Number of lines from unit `from` up to (not including) `to`, counting at most `cap`.
        // The line after the last one counted is not looked for.
        function linesBetween(from, to, cap) {
          let count = 0;
          let position = from;
          while (position < to && count < cap) {
            count += 1;
            if (count < cap) position = nextLineStart(position);
          }
          return count;
        }

        return { length, rect, lineStart, nextLineStart, firstBelow, linesBetween };
      }

      function contentBottom(container) {
        const rect = rectOf(container);
        const style = container.ownerDocument.defaultView.getComputedStyle(container);
        return rect.bottom - (parseFloat(style.paddingBottom) || 0) - (parseFloat(style.borderBottomWidth) || 0);
      }

      // Lines of an element laid out on the page; with `cap`, counting stops there.
      function lineCount(element, cap = Number.MAX_SAFE_INTEGER) {
        const limit = Math.floor(Number(cap));
        if (!(limit >= 1)) throw new RangeError(`lineCount needs a cap of 1 or more, got ${String(cap)}`);
        const measure = createUnitMeasure(element);
        if (measure.length === 0) return 1;
        return Math.max(1, measure.linesBetween(0, measure.length, limit));
      }

      // Cuts `block` so that its head fits at the end of `container`.
      // options: overflows(container) -> boolean (required), rules
      // {enabled, widows, orphans}, relaxWidowOrphan, minTextOffset,
      // tailLines (lines of a continuation on the next page that the tail
      // will be joined to: they count for the widow rule).
      // With `inPlace` the block is already in the container and is measured
      // where it stands (saving one layout); `afterMeasure()`, when given, runs
      // once the measuring is done (the caller can take away blocks it laid
      // out after this one), then the block is removed and the head is tried
      // in its place (at the end of the container when that place is gone).
      // With `keepHead` a returned head stays in the container; with `verify`
      // false a cut found from the measurement is not checked by laying the
      // head out (the caller checks the container). Returns
      // [head, tail] or null (the block moves whole; with `inPlace` it has
      // then been taken out of the container); without these options neither
      // the block nor the container is changed.
      function splitBlockToFit(block, container, options = {}) {
        if (typeof options.overflows !== 'function') {
          throw new TypeError(`splitBlockToFit needs an overflows test, got ${String(options.overflows)}`);
        }
        if (!blockCanSplit(block) || !container || !container.isConnected) return null;
        const rules = options.rules || { enabled: true, widows: 2, orphans: 2 };
        const useRules = rules.enabled !== false && options.relaxWidowOrphan !== true;
        const widows = Math.max(1, Math.round(Number(rules.widows) || 2));
        const orphans = Math.max(1, Math.round(Number(rules.orphans) || 2));
        const minOffset = Math.max(0, Math.floor(Number(options.minTextOffset) || 0));
        const overflows = options.overflows;
        const inPlace = options.inPlace === true && block.parentNode === container;
        const tailLines = Math.max(0, Math.floor(Number(options.tailLines) || 0));
        let spot = inPlace ? block.nextSibling : null;

        const probe = inPlace ? block : block.cloneNode(true);
        if (!inPlace) container.appendChild(probe);
        let cut = 0;
        try {
          const measure = createUnitMeasure(probe);
          const total = measure.length;
          if (total < 2) return null;
          const style = probe.ownerDocument.defaultView.getComputedStyle(probe);
          const below = (parseFloat(style.paddingBottom) || 0) + (parseFloat(style.borderBottomWidth) || 0);
          const lineHeight = parseFloat(style.lineHeight) || 0;
          const limit = contentBottom(container) + 0.5 - below;
          const first = measure.firstBelow(limit, lineHeight);
          if (first <= 0 || first >= total) {
            cut = first >= total ? -1 : 0;
          } else {
            cut = measure.lineStart(first);
          }
          if (cut > 0 && useRules) {
            // Widows first, then orphans, then the whole block's lines: each
            // test can only refuse the cut, so their order does not change
            // the answer, and the last one mostly counts lines the others
            // have already found.
            let steps = 0;
            const tailHas = (from) => (tailLines >= widows ? widows : measure.linesBetween(from, total, widows - tailLines) + tailLines);
            while (cut > 0 && tailHas(cut) < widows && steps < MAX_WIDOW_STEPS) {
              const earlier = measure.lineStart(cut - 1);
              if (earlier >= cut || earlier < Math.max(1, minOffset)) {
                cut = 0;
                break;
              }
              cut = earlier;
              steps += 1;
            }
            if (cut > 0 && measure.linesBetween(0, cut, orphans) < orphans) return null;
            const needed = widows + orphans;
            if (cut > 0 && tailLines < needed && measure.linesBetween(0, total, needed - tailLines) + tailLines < needed) return null;
          }
        } finally {
          if (typeof options.afterMeasure === 'function') options.afterMeasure();
          if (inPlace) {
            if (spot && spot.parentNode !== container) spot = null;
            if (block.parentNode === container) block.remove();
          } else {
            probe.remove();
          }
        }
        if (cut === 0) return null;

        const total = storyLength(block);
        // A cut inside a word (a line the engine broke within a word that is
        // too long for it stays as measured) moves back to the word start.
        if (cut > 0) cut = safeWordSplitCut(storyText(block), cut, minOffset, total);
        const tryAt = (position) => {
          const pieces = splitAt(block, position);
          if (spot) container.insertBefore(pieces[0], spot);
          else container.appendChild(pieces[0]);
          if (!overflows(container)) return pieces;
          pieces[0].remove();
          return null;
        };
        // Without `verify` the measured cut is taken as it is: the caller
        // tests the container afterwards anyway (and cuts again should the
        // head still not fit), so the head is not laid out once more here.
        let found = null;
        if (cut > 0 && options.verify === false) {
          found = splitAt(block, cut);
          if (spot) container.insertBefore(found[0], spot);
          else container.appendChild(found[0]);
        } else if (cut > 0) {
          found = tryAt(cut);
        }
        if (found) {
          stats.measured += 1;
        } else {
          // Units measured on the page did not place the line: search the cut
          // by laying out heads.
          stats.searched += 1;
          const upper = cut > 0 ? cut - 1 : total - 1;
          const fitsAt = (position) => {
            const pieces = tryAt(position);
            if (pieces) pieces[0].remove();
            return Boolean(pieces);
          };
          const best = maxFittingIndex(1, upper, fitsAt);
          if (best < 1) return null;
          found = tryAt(safeWordSplitCut(storyText(block), best, minOffset, total)) || tryAt(best);
          if (!found) return null;
        }
        if (options.keepHead !== true) found[0].remove();
        return found;
      }

      return {
        START_MARK: START,
        END_MARK: END,
        storyLength,
        storyText,
        sliceBlock,
        splitAt,
        markFlowStart,
        markFlowEnd,
        clearFlowMarkers,
        flowBoundary,
        previousWordBoundary,
        safeWordSplitCut,
        maxFittingIndex,
        blockCanSplit,
        lineCount,
        splitBlockToFit,
        stats: () => ({ ...stats }),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
