// Incremental model: the block store that mirrors the document's `html` as an
// ordered list of serialized canonical blocks, so a commit after typing only
// re-serializes the pages that changed; the dirty page range that records
// which pages were touched since the last sync; and the widening of that
// range over blocks that continue across page boundaries.
(function (root) {
  'use strict';

  const EMPTY_HTML = '<p><br></p>';

  root.OrlixModules.define('OrlixDocumentIncrementalModel', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const describe = root.OrlixModules.describe;

      const isIndex = (value) => Number.isInteger(value) && value >= 0;

      function checkIndex(value, what) {
        if (!isIndex(value)) throw new TypeError(`${what} needs a page index, got ${describe(value)}`);
        return value;
      }

      // Entries with an empty id or empty markup carry nothing to keep.
      function usable(entry) {
        return entry !== null && typeof entry === 'object'
          && typeof entry.id === 'string' && entry.id !== ''
          && typeof entry.html === 'string' && entry.html !== '';
      }

      function checkEntries(entries, what) {
        if (!Array.isArray(entries)) throw new TypeError(`${what} needs a list of {id, html}, got ${describe(entries)}`);
        return entries.filter(usable);
      }

      // ---- block store ----------------------------------------------------------

      function createBlockStore() {
        let order = [];
        let markup = new Map();
        let initialized = false;
        const counters = { revision: 0, patches: 0, resets: 0 };

        // A repeated id keeps its first entry.
        function reset(entries) {
          const list = checkEntries(entries, 'reset');
          const nextOrder = [];
          const nextMarkup = new Map();
          for (const entry of list) {
            if (nextMarkup.has(entry.id)) continue;
            nextMarkup.set(entry.id, entry.html);
            nextOrder.push(entry.id);
          }
          order = nextOrder;
          markup = nextMarkup;
          initialized = true;
          counters.revision += 1;
          counters.resets += 1;
        }

        // Replaces the entries strictly between two anchors (null means the
        // start or the end of the list). Answers {ok: true} or {ok: false,
        // reason} and leaves the store untouched on failure.
        function replaceBetween(beforeId, afterId, entries) {
          const list = checkEntries(entries, 'replaceBetween');
          if (!initialized) return { ok: false, reason: 'uninitialized' };
          const start = beforeId === null || beforeId === undefined ? -1 : order.indexOf(beforeId);
          const end = afterId === null || afterId === undefined ? order.length : order.indexOf(afterId);
          if (start === -1 && beforeId !== null && beforeId !== undefined) return { ok: false, reason: 'anchors' };
          if (end === -1 || end <= start) return { ok: false, reason: 'anchors' };
          const seen = new Set();
          for (const entry of list) {
            if (seen.has(entry.id)) return { ok: false, reason: 'duplicate-replacement-id' };
            seen.add(entry.id);
          }
          const outside = new Set([...order.slice(0, start + 1), ...order.slice(end)]);
          for (const entry of list) {
            if (outside.has(entry.id)) return { ok: false, reason: 'outside-id-conflict' };
          }
          for (const id of order.slice(start + 1, end)) markup.delete(id);
          for (const entry of list) markup.set(entry.id, entry.html);
          order = [...order.slice(0, start + 1), ...list.map((entry) => entry.id), ...order.slice(end)];
          counters.revision += 1;
          counters.patches += 1;
          return { ok: true };
        }

        // The entries joined in order; the fallback (else one empty
        // paragraph) while the store holds nothing.
        // The joined text is kept until the next change: a recovery snapshot,
        // the word count and a clean sync all ask for it between edits.
        let joined = null;
        let joinedRevision = -1;
        function serialize(fallback) {
          if (!initialized || order.length === 0) {
            return typeof fallback === 'string' && fallback !== '' ? fallback : EMPTY_HTML;
          }
          if (joinedRevision !== counters.revision) {
            joined = order.map((id) => markup.get(id)).join('');
            joinedRevision = counters.revision;
          }
          return joined;
        }

        function clear() {
          order = [];
          markup = new Map();
          initialized = false;
          counters.revision += 1;
        }

        return {
          reset,
          replaceBetween,
          serialize,
          clear,
          has: (id) => markup.has(id),
          ids: () => order.slice(),
          html: (id) => (markup.has(id) ? markup.get(id) : null),
          isInitialized: () => initialized,
          snapshot: () => ({ initialized, size: order.length, ids: order.slice(), ...counters }),
        };
      }

      // ---- dirty page range -------------------------------------------------------

      function createDirtyPageRange() {
        let first = Infinity;
        let last = -Infinity;
        let structural = false;
        let marks = 0;

        function widen(a, b) {
          first = Math.min(first, a);
          last = Math.max(last, b);
        }

        function mark(index) {
          checkIndex(index, 'mark');
          widen(index, index);
          marks += 1;
        }

        function markRange(a, b) {
          checkIndex(a, 'markRange');
          checkIndex(b, 'markRange');
          widen(Math.min(a, b), Math.max(a, b));
          marks += 1;
        }

        // A structural mark forces the next sync to serialize everything; the
        // range, when given, is still recorded.
        function markStructural(a, b) {
          structural = true;
          marks += 1;
          if (isIndex(a)) widen(a, isIndex(b) ? Math.max(a, b) : a);
        }

        function peek() {
          const empty = first > last;
          return {
            first: empty ? null : first,
            last: empty ? null : last,
            empty,
            structural,
            marks,
          };
        }

        function clear() {
          first = Infinity;
          last = -Infinity;
          structural = false;
          marks = 0;
        }

        function consume() {
          const taken = peek();
          clear();
          return taken;
        }

        return { mark, markRange, markStructural, peek, consume, clear };
      }

      // ---- continuation widening --------------------------------------------------

      // range: {first, last} page indexes. pageBlockIds: for every page, the ids
      // of its flow blocks in order (page-anchored objects left out, so a page
      // holding only such objects has an empty list). The range grows while the
      // block that opens its first page continues the block that closes the
      // nearest earlier page with flow blocks, and the same forward.
      // pageBlockIds may instead be a reader (index) -> ids, given with the
      // page count: only the pages next to the range are then read, which
      // spares a long document the reading of every page per commit.
      function expandRangeForContinuation(range, pageBlockIds, pageCount) {
        if (!range || !isIndex(range.first) || !isIndex(range.last) || range.first > range.last) {
          throw new TypeError(`expandRangeForContinuation needs a {first, last} page range, got ${describe(range)}`);
        }
        const reader = typeof pageBlockIds === 'function';
        if (!reader && !Array.isArray(pageBlockIds)) {
          throw new TypeError(`expandRangeForContinuation needs the block ids of every page, got ${describe(pageBlockIds)}`);
        }
        if (reader && !isIndex(pageCount)) {
          throw new TypeError(`expandRangeForContinuation needs the page count with a block id reader, got ${describe(pageCount)}`);
        }
        const count = reader ? pageCount : pageBlockIds.length;
        const read = new Map();
        const idsOf = (index) => {
          if (!read.has(index)) {
            const ids = reader ? pageBlockIds(index) : pageBlockIds[index];
            read.set(index, Array.isArray(ids) ? ids.filter(Boolean) : []);
          }
          return read.get(index);
        };
        let first = Math.min(range.first, Math.max(0, count - 1));
        let last = Math.min(range.last, Math.max(0, count - 1));

        for (;;) {
          const head = idsOf(first)[0];
          if (!head) break;
          let previous = first - 1;
          while (previous >= 0 && idsOf(previous).length === 0) previous -= 1;
          if (previous < 0) break;
          const ids = idsOf(previous);
          if (ids[ids.length - 1] !== head) break;
          first = previous;
        }
        for (;;) {
          const tailIds = idsOf(last);
          const tail = tailIds[tailIds.length - 1];
          if (!tail) break;
          let next = last + 1;
          while (next < count && idsOf(next).length === 0) next += 1;
          if (next >= count) break;
          if (idsOf(next)[0] !== tail) break;
          last = next;
        }
        return { ...range, first, last };
      }

      return {
        EMPTY_HTML,
        createBlockStore,
        createDirtyPageRange,
        expandRangeForContinuation,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
