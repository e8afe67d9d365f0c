// Recovery snapshots: while the document has unsaved changes a copy of the
// whole model is kept in the platform's recovery store every few seconds, so
// a crash loses little; at start-up a snapshot left behind is offered back.
// A snapshot is removed after every successful save, and a store that keeps
// refusing the copy is reported to the user once. When its timer fires the
// write waits for an idle moment outside a burst of typing (bounded, so a
// long burst still gets its snapshot).
(function (root) {
  'use strict';

  const JOURNAL_CHANGE_EVENT = 'orlix:authorship-journal-change';
  const JOURNAL_DELAY_MS = 250;
  const DEFAULT_INTERVAL_S = 30;
  const MIN_INTERVAL_S = 15;
  const MAX_INTERVAL_S = 300;
  // After the timer: the longest wait for an idle moment, how long a busy
  // editor (a typing commit pending) is left before looking again, and the
  // longest the write is put off by a burst of typing.
  const IDLE_TIMEOUT_MS = 2000;
  const BUSY_RETRY_MS = 250;
  const BUSY_LIMIT_MS = 10000;
  const RESTORED_TEXT = 'Recovered unsaved document.';
  const WRITE_FAILED_TEXT = 'Your unsaved changes could not be kept for recovery. Save the document to keep them safe.';

  root.OrlixModules.define('OrlixDocumentRecovery', {
    version: '1.0.0',
    needs: ['OrlixDocumentFrames'],
    optional: [],
    create(collaborators, scope) {
      const frames = collaborators.OrlixDocumentFrames;
      const isFn = (value) => typeof value === 'function';
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const describe = root.OrlixModules.describe;

      // files.autosaveRecovery (default on) and files.autosaveIntervalSeconds
      // (default 30, kept within 15-300) of the preferences record.
      function recoverySettings(preferences) {
        const files = isRecord(preferences) && isRecord(preferences.files) ? preferences.files : {};
        const seconds = Number(files.autosaveIntervalSeconds);
        const interval = Number.isFinite(seconds) && files.autosaveIntervalSeconds !== null && files.autosaveIntervalSeconds !== ''
          ? Math.min(MAX_INTERVAL_S, Math.max(MIN_INTERVAL_S, Math.round(seconds)))
          : DEFAULT_INTERVAL_S;
        return { enabled: files.autosaveRecovery !== false, intervalMs: interval * 1000 };
      }

      // options:
      //   store: {save({data}), get(), clear(), prompt({savedAt, projectPath})} (the facade's recovery)
      //   canStore() -> false when the platform has no recovery store
      //   preferences() -> the preferences record
      //   isDirty(), getModel(), persistenceBarrier()
      //   isBusy() -> true while a burst of typing is going on (optional)
      //   idle: {request(fn, {timeout}) -> handle, cancel(handle)} (optional;
      //     the frame scheduler's idle work when the host tells idle moments)
      //   now() -> milliseconds (optional)
      //   journal: {draftId(), hasPending(), discardDraft(id)} (optional)
      //   restore(data) -> loads a snapshot's model ({recovery: true})
      //   adoptProjectPath(path), markRecovered(), markDirty(true)
      //   notify(text, kind) -> shows a message
      //   translate(key, fallback) -> the catalog text of the interface language (optional)
      //   timers: {setTimeout, clearTimeout}
      function createRecoveryController(options) {
        if (!isRecord(options) || !isRecord(options.store)) {
          throw new TypeError(`The recovery controller needs a recovery store, got ${describe(options && options.store)}`);
        }
        for (const name of ['isDirty', 'getModel', 'persistenceBarrier', 'restore']) {
          if (!isFn(options[name])) throw new TypeError(`The recovery controller needs the function ${name}, got ${describe(options[name])}`);
        }
        const store = options.store;
        const timers = options.timers || scope;
        const journal = isRecord(options.journal) ? options.journal : null;
        const notify = isFn(options.notify) ? options.notify : () => {};
        const tr = (key, fallback) => {
          const text = isFn(options.translate) ? options.translate(key, fallback) : fallback;
          return typeof text === 'string' && text ? text : fallback;
        };
        const now = isFn(options.now) ? options.now : () => Date.now();
        const isBusy = () => (isFn(options.isBusy) ? Boolean(options.isBusy()) : false);
        const idle = isRecord(options.idle) && isFn(options.idle.request) ? options.idle
          : (frames.hasIdle() ? { request: (fn, opts) => frames.idle(fn, opts), cancel: (handle) => frames.cancelIdle(handle) } : null);
        let timer = null;
        let idleHandle = null;
        let writing = false;
        let failureReported = false;

        const settings = () => recoverySettings(isFn(options.preferences) ? options.preferences() : null);
        const canStore = () => (isFn(options.canStore) ? options.canStore() !== false : true);
        const journalPending = () => Boolean(journal && isFn(journal.hasPending) && journal.hasPending());
        const journalDraft = () => (journal && isFn(journal.draftId) ? journal.draftId() : null);

        function cancel() {
          if (timer !== null) timers.clearTimeout(timer);
          timer = null;
          if (idleHandle !== null && idle && isFn(idle.cancel)) idle.cancel(idleHandle);
          idleHandle = null;
        }

        // Returns true when a snapshot was scheduled.
        function schedule(delay) {
          const { enabled, intervalMs } = settings();
          if (!enabled || !options.isDirty() || writing || !canStore()) return false;
          cancel();
          let wait = intervalMs;
          if (Number.isFinite(Number(delay)) && delay !== null && delay !== undefined) wait = Math.max(0, Number(delay));
          else if (journalPending()) wait = JOURNAL_DELAY_MS;
          timer = timers.setTimeout(() => {
            timer = null;
            whenQuiet(now());
          }, wait);
          return true;
        }

        // Writes at the next idle moment without a typing commit pending; a
        // burst longer than BUSY_LIMIT_MS gets its snapshot all the same.
        function whenQuiet(since) {
          const attempt = () => {
            idleHandle = null;
            if (isBusy() && now() - since < BUSY_LIMIT_MS) {
              timer = timers.setTimeout(() => {
                timer = null;
                whenQuiet(since);
              }, BUSY_RETRY_MS);
              return;
            }
            persist();
          };
          if (idle) idleHandle = idle.request(attempt, { timeout: IDLE_TIMEOUT_MS });
          else attempt();
        }

        // A deep copy of the model. Texts cannot change, so the html (nearly
        // all of a long document) is shared rather than copied through JSON;
        // the store makes its own copy when it writes.
        function snapshotData(model) {
          const { html, ...rest } = model;
          const data = JSON.parse(JSON.stringify(rest));
          if (typeof html === 'string') data.html = html;
          return data;
        }

        function reportFailure(reason) {
          if (scope.console) scope.console.warn('[Orlix Write] Recovery copy failed:', reason);
          if (failureReported) return;
          failureReported = true;
          notify(tr('sessionRecoveryWriteFailed', WRITE_FAILED_TEXT), 'error');
        }

        // Writes a snapshot now. Never throws: true when stored, else false. A
        // failing store is told to the user the first time after each success.
        async function persist() {
          if (!options.isDirty() || writing) return false;
          writing = true;
          try {
            options.persistenceBarrier();
            const data = snapshotData(options.getModel());
            const draft = journalDraft();
            if (draft) data.authorshipDraftId = draft;
            const result = await store.save({ data });
            if (isRecord(result) && result.ok === true) {
              failureReported = false;
              return true;
            }
            if (!(isRecord(result) && result.unsupported === true)) reportFailure(describe(result));
            return false;
          } catch (error) {
            reportFailure(error && error.message ? error.message : String(error));
            return false;
          } finally {
            writing = false;
          }
        }

        // Removes the snapshot; a store failure is logged, never thrown.
        async function clear() {
          cancel();
          try {
            await store.clear();
            return true;
          } catch (error) {
            if (scope.console) scope.console.warn('[Orlix Write] Recovery copy could not be removed:', error);
            return false;
          }
        }

        // A change keeps a snapshot that is already on its way: restarting the
        // timer on every keystroke would never write one while the user types.
        function onDirtyChanged(value) {
          if (!value) cancel();
          else if (timer === null && idleHandle === null) schedule();
        }

        // Start-up only: offers a snapshot left behind. True when restored.
        async function restoreIfAvailable() {
          const snapshot = await store.get();
          if (!isRecord(snapshot) || !isRecord(snapshot.data) || snapshot.data.projectType !== 'document') return false;
          const projectPath = typeof snapshot.projectPath === 'string' ? snapshot.projectPath : '';
          const answer = await store.prompt({ savedAt: snapshot.savedAt, projectPath });
          if (answer !== 'restore') {
            const draft = snapshot.data.authorshipDraftId;
            if (draft && journal && isFn(journal.discardDraft)) {
              try {
                await journal.discardDraft(draft);
              } catch (error) {
                if (scope.console) scope.console.warn('[Orlix Write] Journal draft could not be discarded:', error);
              }
            }
            await clear();
            return false;
          }
          await options.restore(snapshot.data);
          // The platform may attach the document to its file again; what it
          // did is told to the user.
          if (projectPath && isFn(options.adoptProjectPath)) {
            const adopted = await options.adoptProjectPath(projectPath, snapshot);
            if (isRecord(adopted) && typeof adopted.message === 'string' && adopted.message) {
              notify(adopted.message, adopted.attached === true ? 'info' : 'warning');
            }
          }
          await clear();
          if (isFn(options.markRecovered)) options.markRecovered();
          if (isFn(options.markDirty)) options.markDirty(true);
          notify(tr('sessionRecoveryRestored', RESTORED_TEXT), 'info');
          return true;
        }

        // Every change of the authorship journal asks for a snapshot soon.
        function listen(target) {
          if (!target || !isFn(target.addEventListener)) return () => {};
          const handler = () => schedule(JOURNAL_DELAY_MS);
          target.addEventListener(JOURNAL_CHANGE_EVENT, handler);
          return () => target.removeEventListener(JOURNAL_CHANGE_EVENT, handler);
        }

        return {
          schedule,
          persist,
          clear,
          cancel,
          onDirtyChanged,
          restoreIfAvailable,
          listen,
          isScheduled: () => timer !== null || idleHandle !== null,
          isWriting: () => writing,
        };
      }

      return {
        JOURNAL_CHANGE_EVENT,
        JOURNAL_DELAY_MS,
        IDLE_TIMEOUT_MS,
        BUSY_LIMIT_MS,
        RESTORED_TEXT,
        WRITE_FAILED_TEXT,
        recoverySettings,
        createRecoveryController,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
