// Authorship journal: the small, time-stamped events kept between two saves
// that say how a document is being written — credited active work, pastes
// with their sizes, objects from the suite clipboard, imported pictures —
// never the document's text. The pending events live in local storage under a
// draft id so they survive a crash with the recovery snapshot; a save folds
// them into the creation evidence and acknowledges them by id.
(function (root) {
  'use strict';

  const CHANGE_EVENT = 'orlix:authorship-journal-change';
  const STORAGE_PREFIX = 'orlix:authorship-draft:';
  const IDLE_THRESHOLD_MS = 60000;
  const CHECKPOINT_PERIOD_MS = 15000;
  const LARGE_PASTE_WORDS = 50;
  const LARGE_PASTE_CHARACTERS = 300;
  const INVALID_DRAFT = 'Invalid authorship draft.';
  const WARNING_PREFIX = '[Orlix authorship]';
  const DRAFT_ID_RULE = /^[A-Za-z0-9-]{16,80}$/;
  // A run of letters and digits, optionally continued by groups of one
  // apostrophe (straight or typographic) or hyphen and a further run.
  const WORD = /[\p{L}\p{N}]+(?:['\u2019-][\p{L}\p{N}]+)*/gu;
  const SURROGATE_PAIR = /[\uD800-\uDBFF][\uDC00-\uDFFF]/g;
  const COUNTED_INPUTS = Object.freeze(['pointerdown', 'keydown', 'wheel', 'input']);
  // Where a user's input counts as work on the document: the workspace (the
  // `main` element with the rulers and the page stack) and the ribbon.
  const COUNTED_AREA = 'main, .ribbon-panel, .office-ribbon';
  // Dialogs, modal layers and the side panes and status bar never count.
  const EXCLUDED_AREA = [
    'dialog', '[role="dialog"]', '[role="alertdialog"]', '[aria-modal="true"]',
    '.navigation-pane', '.comments-pane', '.properties-pane', '.status-bar',
  ].join(', ');
  const REGIONS = Object.freeze(['note', 'frame', 'footer', 'header']);

  root.OrlixModules.define('OrlixAuthorshipJournal', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const isFn = (value) => typeof value === 'function';
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const describe = root.OrlixModules.describe;

      function validDraftId(id) {
        return typeof id === 'string' && DRAFT_ID_RULE.test(id);
      }

      // Word, character and size figures of a pasted text, over the text
      // exactly as given (nothing trimmed or collapsed).
      function pasteCounts(text) {
        if (typeof text !== 'string') throw new TypeError(`pasteCounts needs a text, got ${describe(text)}`);
        const words = (text.match(WORD) || []).length;
        const pairs = text.match(SURROGATE_PAIR);
        const characters = text.length - (pairs ? pairs.length : 0);
        return { words, characters, large: words >= LARGE_PASTE_WORDS || characters >= LARGE_PASTE_CHARACTERS };
      }

      // The paste context as it is stored: {blockId} for the body, or
      // {region, regionId} for a note, a frame, a footer or a header.
      function pasteContext(context) {
        const given = context === undefined || context === null ? {} : context;
        if (!isRecord(given)) throw new TypeError(`A paste context must be an object, got ${describe(context)}`);
        if (given.region !== undefined) {
          if (!REGIONS.includes(given.region)) {
            throw new TypeError(`Unknown paste region: ${describe(given.region)}`);
          }
          return { region: given.region, regionId: given.regionId === undefined || given.regionId === null ? '' : String(given.regionId) };
        }
        return { blockId: given.blockId === undefined || given.blockId === null ? '' : String(given.blockId) };
      }

      // options (all optional; the editor's own instance uses the page's):
      //   storage(): a Storage-like object {getItem, setItem, removeItem}; may throw
      //   monotonicNow(): milliseconds of a monotonic clock (durations)
      //   wallNow(): milliseconds since the epoch (event times)
      //   timers: {setTimeout, clearTimeout}
      //   randomUUID(): a version-4 UUID
      //   announce(detail): tells listeners the stored list changed
      //   trusted(event): true when the user caused the event
      //   pageActive(): true when the page is visible and has the focus
      //   warn(...parts): where storage failures are logged
      function createJournal(options = {}) {
        if (!isRecord(options)) throw new TypeError(`Journal options must be an object, got ${describe(options)}`);
        const timers = options.timers || scope;
        const perf = scope.performance;
        const monotonicNow = isFn(options.monotonicNow) ? options.monotonicNow : () => perf.now();
        const wallNow = isFn(options.wallNow) ? options.wallNow : () => Date.now();
        const randomUUID = isFn(options.randomUUID) ? options.randomUUID : () => scope.crypto.randomUUID();
        const storage = isFn(options.storage) ? options.storage : () => scope.localStorage;
        const warn = isFn(options.warn) ? options.warn : (...parts) => { if (scope.console) scope.console.warn(...parts); };
        const trusted = isFn(options.trusted) ? options.trusted : (event) => event.isTrusted === true;
        const pageActive = isFn(options.pageActive) ? options.pageActive : () => {
          const page = scope.document;
          if (!page) return false;
          if (page.visibilityState === 'hidden') return false;
          return isFn(page.hasFocus) ? page.hasFocus() : false;
        };
        const announce = isFn(options.announce) ? options.announce : (detail) => {
          if (!isFn(scope.dispatchEvent) || !isFn(scope.CustomEvent)) return;
          scope.dispatchEvent(new scope.CustomEvent(CHANGE_EVENT, { detail }));
        };

        const state = {
          draftId: '',
          pending: [],
          status: 'ok',
          lastInput: null,
          accountedUntil: null,
          timer: null,
        };

        const newUuid = () => String(randomUUID()).toLowerCase();
        const keyOf = (id) => STORAGE_PREFIX + id;

        function tell(reason) {
          try {
            announce({ reason, draftId: state.draftId, pending: state.pending.length, status: state.status });
          } catch (error) {
            warn(WARNING_PREFIX, 'A journal listener failed:', error && error.message ? error.message : String(error));
          }
        }

        // Writes the pending list under the current draft id (removes the key
        // when nothing is pending). A failing store keeps the events in memory.
        function store(reason) {
          try {
            const target = storage();
            if (!target) throw new Error('local storage is not available');
            if (state.pending.length === 0) target.removeItem(keyOf(state.draftId));
            else target.setItem(keyOf(state.draftId), JSON.stringify(state.pending));
            state.status = 'ok';
          } catch (error) {
            state.status = 'error';
            warn(WARNING_PREFIX, 'The journal could not be stored:', error && error.message ? error.message : String(error));
          }
          tell(reason);
        }

        function record(type, details) {
          if (typeof type !== 'string' || type === '') {
            throw new TypeError(`A journal event needs a type text, got ${describe(type)}`);
          }
          if (details !== undefined && details !== null && !isRecord(details)) {
            throw new TypeError(`Journal event details must be an object, got ${describe(details)}`);
          }
          const fields = isRecord(details) ? details : {};
          // schemaVersion leads the details, whatever the caller passed.
          const event = {
            id: newUuid(),
            type,
            time: new Date(wallNow()).toISOString(),
            details: { schemaVersion: 1, ...fields },
          };
          event.details.schemaVersion = 1;
          state.pending.push(event);
          store('record');
          return true;
        }

        function paste(text, context) {
          if (typeof text !== 'string') throw new TypeError(`paste needs the pasted text, got ${describe(text)}`);
          if (text === '') return false;
          const where = pasteContext(context);
          const counts = pasteCounts(text);
          return record('text-paste', { ...where, words: counts.words, characters: counts.characters, large: counts.large });
        }

        // ---- activity accounting ------------------------------------------

        function stopTimer() {
          if (state.timer !== null) timers.clearTimeout(state.timer);
          state.timer = null;
        }

        function endBurst() {
          stopTimer();
          state.lastInput = null;
          state.accountedUntil = null;
        }

        function armTimer() {
          state.timer = timers.setTimeout(() => {
            state.timer = null;
            checkpointActivity();
            if (state.lastInput !== null) armTimer();
          }, CHECKPOINT_PERIOD_MS);
        }

        // Credits the activity of the running burst up to now; the idle tail
        // after the last input is credited up to the idle threshold.
        function checkpointActivity() {
          if (state.lastInput === null || state.accountedUntil === null) return false;
          const now = monotonicNow();
          const end = Math.min(now, state.lastInput + IDLE_THRESHOLD_MS);
          const activeMs = Math.floor(end - state.accountedUntil);
          let recorded = false;
          if (activeMs > 0) {
            state.accountedUntil += activeMs;
            recorded = record('active-work', { activeMs, idleThresholdMs: IDLE_THRESHOLD_MS });
          }
          if (now >= state.lastInput + IDLE_THRESHOLD_MS) endBurst();
          return recorded;
        }

        // A counted input at the monotonic time now.
        function countInput() {
          const now = monotonicNow();
          if (state.lastInput === null || now - state.lastInput >= IDLE_THRESHOLD_MS) {
            checkpointActivity();
            state.accountedUntil = now;
          }
          state.lastInput = now;
          if (state.timer === null) armTimer();
        }

        function inCountedArea(target) {
          if (!target || !isFn(target.closest)) return false;
          return target.closest(COUNTED_AREA) !== null && target.closest(EXCLUDED_AREA) === null;
        }

        // The capture-phase listener for pointerdown, keydown, wheel and input.
        // Returns true when the input was counted.
        function handleInput(event) {
          if (!event || !trusted(event)) return false;
          if (!pageActive()) return false;
          if (!inCountedArea(event.target)) return false;
          countInput();
          return true;
        }

        // Losing the focus, hiding or leaving the page ends the burst.
        function finishBurst() {
          if (state.lastInput === null) return;
          checkpointActivity();
          endBurst();
        }

        // Listens to the page's inputs; returns the function that stops.
        function listen(page, win) {
          if (!page || !isFn(page.addEventListener)) {
            throw new TypeError(`The journal listens to a document, got ${describe(page)}`);
          }
          const capture = { capture: true, passive: true };
          const onVisibility = () => { if (page.visibilityState === 'hidden') finishBurst(); };
          for (const type of COUNTED_INPUTS) page.addEventListener(type, handleInput, capture);
          page.addEventListener('visibilitychange', onVisibility);
          const windowTarget = win && isFn(win.addEventListener) ? win : null;
          if (windowTarget) {
            windowTarget.addEventListener('blur', finishBurst);
            windowTarget.addEventListener('pagehide', finishBurst);
          }
          return () => {
            for (const type of COUNTED_INPUTS) page.removeEventListener(type, handleInput, capture);
            page.removeEventListener('visibilitychange', onVisibility);
            if (windowTarget) {
              windowTarget.removeEventListener('blur', finishBurst);
              windowTarget.removeEventListener('pagehide', finishBurst);
            }
          };
        }

        // ---- drafts and saves ----------------------------------------------

        // Removes the acknowledged events; ignored for a stale draft id or an
        // empty list. Accepts the saved events or their ids.
        function acknowledge(saved, draftId) {
          if (!Array.isArray(saved)) throw new TypeError(`acknowledge needs the saved events, got ${describe(saved)}`);
          if (saved.length === 0 || draftId !== state.draftId) return false;
          const ids = new Set();
          for (const entry of saved) {
            if (typeof entry === 'string') ids.add(entry);
            else if (isRecord(entry) && typeof entry.id === 'string') ids.add(entry.id);
          }
          const before = state.pending.length;
          state.pending = state.pending.filter((event) => !ids.has(event.id));
          if (state.pending.length === before) return false;
          store('acknowledge');
          return true;
        }

        function discard(draftId) {
          if (!validDraftId(draftId)) return false;
          try {
            const target = storage();
            if (!target) throw new Error('local storage is not available');
            target.removeItem(keyOf(draftId));
          } catch (error) {
            warn(WARNING_PREFIX, 'A journal draft could not be removed:', error && error.message ? error.message : String(error));
            return false;
          }
          tell('discard');
          return true;
        }

        function readDraft(id) {
          const target = storage();
          if (!target) throw new Error('local storage is not available');
          return target.getItem(keyOf(id));
        }

        // Starts a new draft, or takes up the stored one named by restoreId.
        // Resolves to {ok: true, draftId, restored} or {ok: false, draftId,
        // error} when the stored draft is not a list (the journal then starts
        // empty and reports a storage error).
        function reset(resetOptions = {}) {
          if (!isRecord(resetOptions)) throw new TypeError(`reset options must be an object, got ${describe(resetOptions)}`);
          const { restoreId, discardPrevious = false } = resetOptions;
          endBurst();
          if (discardPrevious && state.draftId && state.draftId !== restoreId) {
            try {
              const target = storage();
              if (target) target.removeItem(keyOf(state.draftId));
            } catch (error) {
              warn(WARNING_PREFIX, 'The previous journal draft could not be removed:', error && error.message ? error.message : String(error));
            }
          }
          state.draftId = validDraftId(restoreId) ? restoreId : newUuid();
          state.pending = [];
          let text = null;
          try {
            text = readDraft(state.draftId);
          } catch (error) {
            warn(WARNING_PREFIX, 'The journal draft could not be read:', error && error.message ? error.message : String(error));
          }
          if (text !== null && text !== undefined) {
            let list = null;
            try {
              list = JSON.parse(text);
            } catch (error) {
              list = null;
            }
            if (!Array.isArray(list)) {
              state.status = 'error';
              warn(WARNING_PREFIX, INVALID_DRAFT);
              tell('reset-failed');
              return { ok: false, draftId: state.draftId, error: INVALID_DRAFT };
            }
            state.pending = list.filter(isRecord);
          }
          const restored = state.pending.length;
          store('reset');
          return { ok: true, draftId: state.draftId, restored };
        }

        return {
          record,
          paste,
          checkpointActivity,
          acknowledge,
          discard,
          reset,
          listen,
          handleInput,
          finishBurst,
          pending: () => JSON.parse(JSON.stringify(state.pending)),
          hasPending: () => state.pending.length > 0,
          draftId: () => state.draftId,
          status: () => state.status,
          burst: () => ({ running: state.lastInput !== null, lastInput: state.lastInput, accountedUntil: state.accountedUntil }),
        };
      }

      // The editor's own journal: the page's storage, clocks and inputs.
      const journal = createJournal();
      journal.reset();
      if (scope.document && isFn(scope.document.addEventListener)) journal.listen(scope.document, scope);

      return {
        ...journal,
        createJournal,
        pasteCounts,
        validDraftId,
        CHANGE_EVENT,
        STORAGE_PREFIX,
        IDLE_THRESHOLD_MS,
        CHECKPOINT_PERIOD_MS,
        INVALID_DRAFT,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
