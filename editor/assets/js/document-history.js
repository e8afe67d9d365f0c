// Edit history: the undo list of whole-document entries with their labels,
// undo and redo, and the pending commit that coalesces a burst of typing into
// one entry after a delay that grows with the page count.
(function (root) {
  'use strict';

  const LIMIT = 80;
  const DEFAULT_LABEL = 'Document edit';
  const EMPTY_HTML = '<p><br></p>';
  const MIN_DELAY = 80;
  // The members of the model that an entry holds; the proofing settings, the
  // structure version and the two times are not part of the history.
  const MEMBERS = Object.freeze([
    'html', 'page', 'title', 'metadata', 'header', 'footer', 'pageNumber', 'notes', 'references',
    'styles', 'comments', 'sources', 'review', 'protection', 'settings', 'editor', 'outlineNumbering',
    'sections',
  ]);

  root.OrlixModules.define('OrlixDocumentHistory', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const describe = root.OrlixModules.describe;
      const isFn = (value) => typeof value === 'function';

      function need(options, name) {
        if (!options || !isFn(options[name])) {
          throw new TypeError(`The edit history needs the function ${name}, got ${describe(options && options[name])}`);
        }
        return options[name];
      }

      // Delay before typing is committed: longer documents commit less often.
      function reflowDelay(pageCount) {
        const pages = Number(pageCount) || 0;
        if (pages >= 30) return 900;
        if (pages >= 15) return 650;
        if (pages >= 8) return 420;
        return 240;
      }

      function coalescingDelay(pageCount, requested) {
        const asked = Number(requested);
        if (requested !== undefined && requested !== null && Number.isFinite(asked)) return Math.max(MIN_DELAY, asked);
        return Math.max(MIN_DELAY, reflowDelay(pageCount));
      }

      // The JSON text of an entry: the history members of the model, with the
      // given html (an empty one stands for one empty paragraph).
      function entryText(model, html) {
        const record = {};
        for (const member of MEMBERS) {
          if (member === 'html') record.html = html === '' ? EMPTY_HTML : html;
          else if (model[member] !== undefined) record[member] = model[member];
        }
        return JSON.stringify(record);
      }

      // The label of an entry without one ("Document edit") in the
      // interface language when a translate(key, fallback) is given.
      function defaultLabel(options) {
        return options && isFn(options.translate) ? options.translate('historyDocumentEdit', DEFAULT_LABEL) : DEFAULT_LABEL;
      }

      // options: getModel(), serializeHtml() -> full html, apply(record, info)
      // lays a restored entry out, now() -> ms, onChange(history) after every
      // change of entries or index, beforeRestore() (e.g. flush or cancel the
      // pending commit), markDirty(true), translate(key, fallback) (optional).
      function createHistory(options) {
        const getModel = need(options, 'getModel');
        const serializeHtml = need(options, 'serializeHtml');
        const apply = need(options, 'apply');
        const now = isFn(options.now) ? options.now : () => Date.now();
        const changed = () => { if (isFn(options.onChange)) options.onChange(api); };
        let entries = [];
        let labels = [];
        let index = -1;

        function push(label = '', htmlOverride = null) {
          const model = getModel();
          if (!model || typeof model !== 'object') throw new TypeError(`pushHistory needs a document model, got ${describe(model)}`);
          const html = htmlOverride === null || htmlOverride === undefined ? serializeHtml() : String(htmlOverride);
          const text = entryText(model, html);
          if (index >= 0 && entries[index] === text) return false;
          entries = entries.slice(0, index + 1);
          labels = labels.slice(0, index + 1);
          entries.push(text);
          labels.push({ label: typeof label === 'string' && label ? label : defaultLabel(options), time: now() });
          while (entries.length > LIMIT) {
            entries.shift();
            labels.shift();
          }
          index = entries.length - 1;
          changed();
          return true;
        }

        // Lays out the entry at the index; anything outside the list does nothing.
        function restore(target) {
          if (!Number.isInteger(target) || target < 0 || target >= entries.length) return false;
          if (isFn(options.beforeRestore)) options.beforeRestore(target);
          index = target;
          const record = JSON.parse(entries[target]);
          apply(record, { index: target, label: labels[target].label });
          changed();
          if (isFn(options.markDirty)) options.markDirty(true);
          return true;
        }

        // Undo and redo first commit what is still pending, so the latest
        // typing is the step that is undone.
        function settle() {
          if (isFn(options.flush)) options.flush();
        }

        function undo() {
          settle();
          return index > 0 ? restore(index - 1) : false;
        }

        function redo() {
          settle();
          return index < entries.length - 1 ? restore(index + 1) : false;
        }

        function reset() {
          entries = [];
          labels = [];
          index = -1;
          changed();
        }

        // For the history list: one row per entry, the current one and the
        // undone ones marked.
        function list() {
          return labels.map((entry, position) => ({
            index: position,
            label: entry.label,
            time: entry.time,
            current: position === index,
            future: position > index,
          }));
        }

        const api = {
          push,
          restore,
          undo,
          redo,
          reset,
          list,
          index: () => index,
          size: () => entries.length,
          canUndo: () => index > 0,
          canRedo: () => index >= 0 && index < entries.length - 1,
          entry: (position) => (entries[position] === undefined ? null : JSON.parse(entries[position])),
        };
        return api;
      }

      // The pending commit. options: commit(label, incremental) runs it,
      // isLocked() true while the layout engine holds the reflow lock,
      // pageCount(), markDirty(true), timers {setTimeout, clearTimeout},
      // translate(key, fallback) (optional).
      function createPendingCommit(options) {
        const commit = need(options, 'commit');
        const timers = options.timers || scope;
        const isLocked = isFn(options.isLocked) ? options.isLocked : () => false;
        const pageCount = isFn(options.pageCount) ? options.pageCount : () => 1;
        let timer = null;
        let pending = null; // {label, incremental, delay}
        let composing = false;

        function stopTimer() {
          if (timer !== null) timers.clearTimeout(timer);
          timer = null;
        }

        function startTimer() {
          stopTimer();
          if (composing || !pending) return;
          timer = timers.setTimeout(fire, pending.delay);
        }

        function run(label) {
          const job = pending;
          pending = null;
          stopTimer();
          commit(label, job.incremental);
        }

        function fire() {
          timer = null;
          if (pending) run(pending.label);
        }

        // One change of the burst. A burst stays incremental only while every
        // change in it allowed that: a full change elsewhere in the document
        // must not be lost because the last keystroke was a local one.
        // Returns false when the change was ignored during a reflow.
        function change(label = '', { incremental = false, delay } = {}) {
          if (isLocked()) return false;
          if (isFn(options.markDirty)) options.markDirty(true);
          const wait = coalescingDelay(pageCount(), delay);
          const keepIncremental = incremental === true && (!pending || pending.incremental);
          pending = { label: typeof label === 'string' && label ? label : defaultLabel(options), incremental: keepIncremental, delay: wait };
          startTimer();
          return true;
        }

        // Runs a pending commit at once with the plain typing label.
        function flush() {
          if (!pending) return false;
          run(defaultLabel(options));
          return true;
        }

        function cancel() {
          stopTimer();
          pending = null;
        }

        // While an input method composes text the commit waits.
        function compositionStart() {
          composing = true;
          stopTimer();
        }

        function compositionEnd() {
          composing = false;
          startTimer();
        }

        return {
          change,
          flush,
          cancel,
          compositionStart,
          compositionEnd,
          isPending: () => pending !== null,
          pendingLabel: () => (pending ? pending.label : ''),
          pendingIncremental: () => Boolean(pending && pending.incremental),
        };
      }

      return {
        LIMIT,
        DEFAULT_LABEL,
        MEMBERS,
        reflowDelay,
        coalescingDelay,
        entryText,
        createHistory,
        createPendingCommit,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
