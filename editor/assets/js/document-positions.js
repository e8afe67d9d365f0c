// Logical positions: the one unit model in which every part of the editor
// counts offsets into blocks. A logical position is a block id and an offset
// from the start of the whole block, counted over all its fragments in page
// order, so it survives any re-layout. Selection, live reflow, paragraph
// splitting, edit commits, selection deletion and the page runtime's fragment
// lengths (which stand in for the content of sleeping pages) all count with
// the functions of this module and nothing else.
//
// The unit model:
//   - every character of a text node is one unit, zero-width characters typed
//     or pasted as content (joiners, non-joiners, a zero-width space) included;
//   - the zero-width spaces inside a caret marker (an element with
//     `data-orlix-typing`: it holds the caret after a tab or a pending
//     character format and is stripped on save) are no units;
//   - a line break (`br`) is one unit, so the end of a line (just before the
//     break) and the start of the next line (just after it) are different
//     positions, and an empty line between two breaks has its own;
//   - an atom — a non-text inline object: a tab, a field, a note reference, a
//     citation, a cross reference, an embedded element (image, drawing,
//     control, formula markup) or anything not editable — is one unit whatever
//     it holds; a position is never inside it (a point inside it counts as the
//     atom's start when it is at the atom's start, else as its end);
//   - generated nodes (`data-doc-generated`) and repeated table header rows
//     (`data-doc-repeat-clone="1"`) are not content: no units, never entered.
// A block that ends in a line break ends just before it on screen, so an
// offset at or past the block's end resolves before that closing break.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentPositions', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const MARKER_ATTRIBUTE = 'data-orlix-typing';
      const ZERO_WIDTH_SPACE = '\u200b';
      const OBJECT_CHARACTER = '\uFFFC';
      const ATOMIC_TAGS = new Set([
        'img', 'svg', 'canvas', 'input', 'select', 'textarea', 'video', 'audio', 'iframe', 'object',
        'embed', 'math', 'hr',
      ]);
      const ATOMIC_SELECTOR = '.doc-tab,.doc-field,[data-field],.doc-note-ref,.doc-citation,.doc-cross-reference';

      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      const isElement = (node) => Boolean(node) && node.nodeType === 1;
      const isLineBreak = (node) => tagOf(node) === 'br';
      const isMarker = (node) => isElement(node) && node.hasAttribute(MARKER_ATTRIBUTE);
      const isTab = (node) => isElement(node) && Boolean(node.classList) && node.classList.contains('doc-tab');
      const isSkipped = (node) => isElement(node)
        && (node.hasAttribute('data-doc-generated') || node.getAttribute('data-doc-repeat-clone') === '1');

      function isAtomic(node) {
        if (!isElement(node)) return false;
        if (ATOMIC_TAGS.has(tagOf(node))) return true;
        if (node.getAttribute('contenteditable') === 'false') return true;
        return typeof node.matches === 'function' && node.matches(ATOMIC_SELECTOR);
      }

      // One unit, never entered.
      const isUnit = (node) => isLineBreak(node) || isAtomic(node);

      function describe(value) {
        if (value === null || value === undefined) return String(value);
        if (typeof value === 'object' && typeof value.nodeName === 'string') return JSON.stringify(value.nodeName);
        try {
          const json = JSON.stringify(value);
          return json === undefined ? String(value) : json;
        } catch (_) {
          return String(value);
        }
      }

      function needElement(name, element) {
        if (!isElement(element)) throw new TypeError(`${name} needs an element, got ${describe(element)}`);
      }

      // Whether a text node lies inside a caret marker (below `within`, when given).
      function inMarker(text, within = null) {
        for (let node = text.parentNode; node && node.nodeType === 1; node = node.parentNode) {
          if (isMarker(node)) return true;
          if (node === within) break;
        }
        return false;
      }

      // Units of a piece of text.
      const textUnits = (data, marker) => (marker ? data.split(ZERO_WIDTH_SPACE).join('').length : data.length);

      // The raw index in `data` after `units` counted units (inside a marker,
      // also after the zero-width spaces that follow them).
      function rawIndex(data, units, marker) {
        if (!marker) return Math.min(data.length, Math.max(0, units));
        let raw = 0;
        let counted = 0;
        while (raw < data.length && (counted < units || data[raw] === ZERO_WIDTH_SPACE)) {
          if (data[raw] !== ZERO_WIDTH_SPACE) counted += 1;
          raw += 1;
        }
        return raw;
      }

      // Units of any node; `marker` tells whether it lies in a caret marker.
      // `cache` (a Map) may keep element lengths for one pass over a block.
      function nodeLength(node, marker = false, cache = null) {
        if (!node) return 0;
        if (node.nodeType === 3) return textUnits(node.data, marker);
        if (node.nodeType !== 1 || isSkipped(node)) return 0;
        if (isUnit(node)) return 1;
        if (cache && cache.has(node)) return cache.get(node);
        const inside = marker || isMarker(node);
        let length = 0;
        for (let child = node.firstChild; child; child = child.nextSibling) length += nodeLength(child, inside, cache);
        if (cache) cache.set(node, length);
        return length;
      }

      // The container as a flat list of segments in document order:
      // {kind: 'text', node, start, length, raw} (raw: where the segment
      // begins in the node's data; one segment per run of counted characters;
      // empty only for a marker's text that is all spaces) or
      // {kind: 'unit', node, start, length: 1}.
      function segments(container) {
        needElement('segments', container);
        const list = [];
        let position = 0;
        const walk = (node, marker) => {
          for (let child = node.firstChild; child; child = child.nextSibling) {
            if (child.nodeType === 3) {
              const data = child.data;
              if (!marker) {
                if (data.length) list.push({ kind: 'text', node: child, start: position, length: data.length, raw: 0 });
                position += data.length;
                continue;
              }
              // A marker holding nothing but its spaces still has a place:
              // an empty segment after them, where the caret waits in it.
              if (!textUnits(data, true)) {
                list.push({ kind: 'text', node: child, start: position, length: 0, raw: data.length });
                continue;
              }
              let index = 0;
              while (index < data.length) {
                while (index < data.length && data[index] === ZERO_WIDTH_SPACE) index += 1;
                const from = index;
                while (index < data.length && data[index] !== ZERO_WIDTH_SPACE) index += 1;
                if (index > from) {
                  list.push({ kind: 'text', node: child, start: position, length: index - from, raw: from });
                  position += index - from;
                }
              }
            } else if (child.nodeType === 1 && !isSkipped(child)) {
              if (isUnit(child)) {
                list.push({ kind: 'unit', node: child, start: position, length: 1 });
                position += 1;
              } else {
                walk(child, marker || isMarker(child));
              }
            }
          }
        };
        walk(container, isMarker(container));
        return { segments: list, length: position };
      }

      function length(container) {
        needElement('length', container);
        let marker = isMarker(container);
        if (!marker && container.parentNode) marker = inMarker(container);
        let total = 0;
        for (let child = container.firstChild; child; child = child.nextSibling) total += nodeLength(child, marker);
        return total;
      }

      // The container's text in the unit model: a line break is "\n", an
      // atom one object replacement character, marker spaces left out.
      function text(container) {
        needElement('text', container);
        let out = '';
        for (const segment of segments(container).segments) {
          if (segment.kind === 'text') out += segment.node.data.slice(segment.raw, segment.raw + segment.length);
          else out += isLineBreak(segment.node) ? '\n' : OBJECT_CHARACTER;
        }
        return out;
      }

      // Whether (node, offset) inside `atom` lies at its very start.
      function atAtomStart(atom, node, offset) {
        let raw = 0;
        let done = false;
        const visit = (current) => {
          if (done) return;
          if (current === node) {
            if (current.nodeType === 3) raw += offset;
            else for (let i = 0; i < offset && i < current.childNodes.length; i += 1) raw += (current.childNodes[i].textContent || '').length + 1;
            done = true;
            return;
          }
          if (current.nodeType === 3) raw += current.data.length;
          else for (let child = current.firstChild; child && !done; child = child.nextSibling) visit(child);
        };
        visit(atom);
        return raw === 0;
      }

      // Units from the start of `container` to the DOM point (node, offset).
      // A point inside a skipped node counts as the node's start.
      function offsetOf(container, node, offset) {
        if (!isElement(container) || !node || !(container === node || container.contains(node))) {
          throw new TypeError(`offsetOf needs a point inside the container, got ${describe(node)}`);
        }
        const point = Math.max(0, Math.floor(Number(offset) || 0));
        const target = node.nodeType === 3 ? null : (node.childNodes[point] || null);
        let count = 0;
        let done = false;
        const visit = (current, marker) => {
          if (done) return;
          if (current === target) {
            done = true;
            return;
          }
          if (current.nodeType === 3) {
            if (current === node) {
              count += textUnits(current.data.slice(0, point), marker);
              done = true;
            } else {
              count += textUnits(current.data, marker);
            }
            return;
          }
          if (current.nodeType !== 1) return;
          const holdsPoint = current === node || current.contains(node);
          if (current !== container && isSkipped(current)) {
            if (holdsPoint) done = true;
            return;
          }
          if (current !== container && isUnit(current)) {
            if (holdsPoint) {
              if (!atAtomStart(current, node, point)) count += 1;
              done = true;
            } else {
              count += 1;
            }
            return;
          }
          const inside = marker || isMarker(current);
          for (let child = current.firstChild; child && !done; child = child.nextSibling) visit(child, inside);
          if (current === node && target === null) done = true;
        };
        visit(container, container.parentNode ? inMarker(container) || isMarker(container) : isMarker(container));
        return count;
      }

      const indexIn = (node) => Array.prototype.indexOf.call(node.parentNode.childNodes, node);

      // The DOM position `offset` units into `container`. At a text boundary
      // the end of the text before is chosen, or with `forward` the start of
      // the text after. Before an atom or a break the position is in its
      // parent just before it; just after a tab it is in the tab's parent
      // just after it, marked afterTab; after another atom just after it;
      // after a break at the start of what follows. An offset at or past the
      // end resolves to the end of the last text, before a closing break.
      function positionAt(container, offset, { forward = false } = {}) {
        needElement('positionAt', container);
        const { segments: list, length: total } = segments(container);
        let remaining = Math.max(0, Math.floor(Number(offset) || 0));
        const closingBreak = list.length && list[list.length - 1].kind === 'unit' && isLineBreak(list[list.length - 1].node)
          ? list[list.length - 1] : null;
        remaining = Math.min(remaining, closingBreak ? total - 1 : total);
        const textAt = (segment, units) => {
          const marker = segment.raw > 0 || inMarker(segment.node, container);
          if (!marker) return { node: segment.node, offset: units };
          const data = segment.node.data;
          // Zero-width spaces after the counted characters are passed over,
          // so the caret sits after them as the user left it.
          let raw = segment.raw + units;
          while (raw < data.length && data[raw] === ZERO_WIDTH_SPACE) raw += 1;
          return { node: segment.node, offset: raw };
        };
        let fallback = null;
        for (let index = 0; index < list.length; index += 1) {
          const segment = list[index];
          if (segment.kind === 'text') {
            if (segment.length === 0) {
              if (remaining === 0) return textAt(segment, 0);
              continue;
            }
            if (remaining < segment.length || (remaining === segment.length && !forward)) return textAt(segment, remaining);
            if (remaining === segment.length) fallback = textAt(segment, remaining);
            remaining -= segment.length;
            continue;
          }
          const before = { node: segment.node.parentNode, offset: indexIn(segment.node) };
          if (remaining === 0) return fallback || before;
          fallback = null;
          remaining -= 1;
          if (remaining > 0) continue;
          if (isTab(segment.node)) return { node: before.node, offset: before.offset + 1, afterTab: true };
          if (!isLineBreak(segment.node)) return { node: before.node, offset: before.offset + 1 };
          // After a break: the start of whatever follows, else just after it.
          fallback = { node: before.node, offset: before.offset + 1 };
        }
        // The end reached after a text (forward) or a break, or an empty container.
        return fallback || { node: container, offset: container.childNodes.length };
      }

      return {
        MARKER_ATTRIBUTE,
        ZERO_WIDTH_SPACE,
        OBJECT_CHARACTER,
        ATOMIC_SELECTOR,
        isAtomic,
        isLineBreak,
        isMarker,
        isTab,
        isSkipped,
        isUnit,
        inMarker,
        nodeLength,
        rawIndex,
        segments,
        length,
        text,
        offsetOf,
        positionAt,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
