// Editor session: the life of the open document — new, open, load, save and
// save as through the platform facade, the dirty state and the window title,
// the coalesced commits that feed the edit history, undo and redo, recovery
// snapshots, replacing and closing a document with unsaved changes, document
// properties, the status bar and word count, and the export command.
(function (root) {
  'use strict';

  const UNTITLED = 'Untitled document';
  const APP_NAME = 'Orlix Write';
  const EMPTY_HTML = '<p><br></p>';
  const EXPORT_FORMATS = Object.freeze(['pdf', 'odt', 'rtf', 'html', 'txt']);
  const TEXT_EXPORTS = Object.freeze({
    rtf: { name: 'Rich Text Format', key: 'exportFilterRtf', mime: 'application/rtf', extension: 'rtf' },
    html: { name: 'HTML', key: 'exportFilterHtml', mime: 'text/html;charset=utf-8', extension: 'html' },
    txt: { name: 'Plain Text', key: 'exportFilterText', mime: 'text/plain;charset=utf-8', extension: 'txt' },
  });
  const ODT_MIME = 'application/vnd.oasis.opendocument.text';
  // A local commit waits at least this long before it is recorded.
  const LOCAL_COMMIT_DELAY_MS = 260;

  root.OrlixModules.define('OrlixDocumentSession', {
    version: '1.0.0',
    needs: ['OrlixDocumentHistory', 'OrlixDocumentRecovery', 'OrlixDocumentWordCount', 'OrlixDocumentPageDom',
      'OrlixDocumentFrames', 'OrlixOfficeSettings'],
    optional: ['OrlixI18n'],
    create(collaborators, scope) {
      const {
        OrlixDocumentHistory: historyModule,
        OrlixDocumentRecovery: recoveryModule,
        OrlixDocumentWordCount: counter,
        OrlixDocumentPageDom: pageDom,
        OrlixDocumentFrames: frames,
        OrlixOfficeSettings: settingsModule,
      } = collaborators;
      const isFn = (value) => typeof value === 'function';
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const copy = (value) => JSON.parse(JSON.stringify(value));
      const errorText = (error) => errorTextOf(error);

      // The title as a file name: characters no file system accepts become hyphens.
      function safeFileName(title) {
        const name = String(title || UNTITLED).replace(/[\\/:*?"<>|]+/g, '-').trim();
        return name || 'document';
      }

      // Fills {name} slots; a slot without a value stays as written.
      function fillSlots(text, vars) {
        return String(text).replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name) => (
          vars && vars[name] !== undefined && vars[name] !== null ? String(vars[name]) : whole));
      }

      // The catalog lookup of a translate(key, fallback) function: its text,
      // else the English fallback.
      function lookupWith(translate) {
        return (key, fallback) => {
          const text = isFn(translate) ? translate(key, fallback) : fallback;
          return typeof text === 'string' && text ? text : fallback;
        };
      }

      // A title as shown: the default title of a new document (saved in
      // English) reads in the interface language.
      function shownTitle(title, translate) {
        if (title === UNTITLED) return lookupWith(translate)('untitledDocument', UNTITLED);
        return title;
      }

      // An error that names its catalog text (`catalogKey`, `catalogVars`)
      // keeps its English message for code and logs; this is the text the
      // user reads.
      function shownErrorText(error, translate) {
        const english = errorTextOf(error);
        if (!error || typeof error.catalogKey !== 'string' || !error.catalogKey) return english;
        return fillSlots(lookupWith(translate)(error.catalogKey, english), error.catalogVars);
      }

      function errorTextOf(error) {
        if (typeof error === 'string') return error;
        if (error && typeof error.message === 'string' && error.message) return error.message;
        return String(error);
      }

      // An error with its English message and the catalog text it is shown as.
      function catalogError(message, key, vars) {
        const error = new Error(message);
        error.catalogKey = key;
        if (vars) error.catalogVars = vars;
        return error;
      }

      function stripExtension(name, extension) {
        const suffix = `.${extension}`;
        return name.toLowerCase().endsWith(suffix) ? name.slice(0, -suffix.length) : name;
      }

      // options (functions unless noted):
      //   models: the document model module {newDocument, loadModel, persistableContent}
      //   collector: {canonicalBlocks, canonicalBlocksFromNodes, serializeCanonicalBlocks, serializeHtml, blocksFromHtml}
      //   layout(): {distributeBlocks(blocks) -> stats or false, isLocked()} or null
      //   pagination: the pagination state controller (incremental sync) or null
      //   platform(): the platform facade
      //   pages(), document()
      //   dialogs: {newDocument(defaults), properties(model), wordCount(counts), unavailable} (optional)
      //   journal: authorship journal (optional)
      //   selection: {capture(), restore(bookmark), viewport(), restoreViewport(v), clear()} (optional)
      //   exporters: {odt(model), pdf(model), html(payload, title), rtf(model, labels), txt(model, labels)} (optional;
      //     setExporter(format, fn) adds one later)
      //   withHydratedPages(callback) -> runs callback with every page's content live
      //     and puts far pages back to sleep afterwards (optional)
      //   pageRoot() -> the element holding the pages (optional; lets the word
      //     count keep the counts of pages that did not change)
      //   defaultAuthor() -> the name a document saved without an author gets (optional)
      //   preferences(), interfaceLanguage(), notify(text, kind), timers, now(), afterLayout(model)
      //   onDocumentReplaced() -> after a new, opened or recovered document is in place (optional)
      //   translate(key, fallback) -> the catalog text of the interface language (optional)
      function createSession(options) {
        if (!isRecord(options) || !isRecord(options.models) || !isRecord(options.collector)) {
          throw new TypeError('The editor session needs the document model module and the block collector.');
        }
        const models = options.models;
        const collector = options.collector;
        const timers = options.timers || scope;
        const now = isFn(options.now) ? options.now : () => Date.now();
        const isoNow = () => new Date(now()).toISOString();
        const notify = isFn(options.notify) ? options.notify : () => {};
        const i18n = collaborators.OrlixI18n;
        const translate = isFn(options.translate) ? options.translate
          : (i18n ? (key, fallback) => i18n.tr(key, fallback) : null);
        const tr = lookupWith(translate);
        const tf = (key, vars, fallback) => fillSlots(tr(key, fallback), vars);
        const shown = (error) => shownErrorText(error, translate);
        const facade = () => (isFn(options.platform) ? options.platform() : null);
        const api = () => { const f = facade(); return f && f.api ? f.api : null; };
        const layout = () => (isFn(options.layout) ? options.layout() : null);
        const pages = () => (isFn(options.pages) ? Array.from(options.pages() || []) : []);
        const doc = () => (isFn(options.document) ? options.document() : scope.document);
        const journal = isRecord(options.journal) ? options.journal : null;
        const selection = isRecord(options.selection) ? options.selection : {};
        const dialogs = isRecord(options.dialogs) ? options.dialogs : {};

        const state = {
          model: null,
          dirty: false,
          editRevision: 0,
          saving: false,
          recovered: false,
          fileOperation: '',
          lastFileOperation: '',
          wordTimer: null,
          wordIdle: null,
          // The label of a local commit waiting in the pending commit: it
          // keeps its label when flushed and is never joined by later typing.
          localLabel: '',
        };

        const getModel = () => state.model;
        const pageCount = () => Math.max(1, pages().length);

        function callApi(name, ...args) {
          const target = api();
          if (!target || !isFn(target[name])) return Promise.resolve(undefined);
          return Promise.resolve().then(() => target[name](...args));
        }

        function quietly(name, ...args) {
          return callApi(name, ...args).catch((error) => {
            if (scope.console) scope.console.warn(`[Orlix Write] ${name} failed:`, errorText(error));
          });
        }

        // ---- layout ------------------------------------------------------------

        // `options.replaceOnFailure`: a new document's blocks whose layout
        // fails are shown on one page instead of the old pages.
        function layoutBlocks(blocks, options = {}) {
          const engine = layout();
          if (!engine) return false;
          const result = engine.distributeBlocks(blocks, options);
          if (result !== false && isFn(options.afterLayout)) options.afterLayout(state.model);
          return result;
        }

        function layoutHtml(html, options = {}) {
          return layoutBlocks(collector.blocksFromHtml(html || EMPTY_HTML), options);
        }

        function serializeHtml() {
          return collector.serializeHtml();
        }

        // ---- dirty state and title -----------------------------------------------

        // The name the window shows: the open file's name without its
        // extension, else the document's title.
        function documentTitle() {
          const target = api();
          let path = '';
          try {
            path = target && isFn(target.getProjectPath) ? target.getProjectPath() : '';
          } catch (_) {
            path = '';
          }
          let name = typeof path === 'string' ? path.split(/[\\/]/).pop() : '';
          if (name.toLowerCase().endsWith('.owrite')) name = name.slice(0, -'.owrite'.length);
          return name.trim() || (state.model && state.model.title ? shownTitle(state.model.title, translate) : '');
        }

        // The document state (dirty, saving, recovered) behind the window
        // title, the page's state label and the status bar's document field.
        const documentState = settingsModule.createDocumentState({
          appName: APP_NAME,
          getTitle: documentTitle,
          desktop: () => api(),
          onChange(now) {
            const d = doc();
            if (!d || !d.getElementById) return;
            const label = d.getElementById('documentStateLabel');
            if (label) label.textContent = now.label;
            const status = d.getElementById('statusDocument');
            if (status) {
              status.textContent = now.status;
              status.dataset.saving = String(now.saving);
              status.dataset.recovered = String(now.recovered);
              status.dataset.readOnly = String(now.readOnly);
            }
          },
        });

        function syncDocumentWindowTitle() {
          return documentState.set({ dirty: state.dirty, saving: state.saving, recovered: state.recovered }).label;
        }
        // The label and the status bar's words follow a change of language.
        if (isFn(scope.addEventListener)) scope.addEventListener('orlix:locale-changed', () => documentState.refresh());

        function markDirty(value = true) {
          const dirty = value !== false;
          if (dirty) state.editRevision += 1;
          const changed = dirty !== state.dirty;
          state.dirty = dirty;
          if (changed) syncDocumentWindowTitle();
          recovery.onDirtyChanged(dirty);
          return dirty;
        }

        // ---- history -------------------------------------------------------------

        function restoreEntry(record) {
          const model = state.model;
          const merged = { ...copy(model), ...record, structureVersion: 3, projectType: 'document' };
          const loaded = models.loadModel(merged, { own: true });
          for (const member of historyModule.MEMBERS) {
            if (loaded[member] === undefined) delete model[member];
            else model[member] = loaded[member];
          }
          layoutHtml(model.html);
          // The incremental store must hold the restored blocks: it patches
          // only the pages marked after this, so a store left at the state
          // before the undo would bring the undone text back on the next save.
          if (options.pagination) options.pagination.resetFromHtml(model.html);
        }

        const history = historyModule.createHistory({
          getModel,
          translate,
          serializeHtml,
          now,
          apply(record) {
            const bookmark = isFn(selection.capture) ? selection.capture() : null;
            const viewport = isFn(selection.viewport) ? selection.viewport() : null;
            restoreEntry(record);
            if (bookmark && isFn(selection.restore)) selection.restore(bookmark);
            else if (viewport && isFn(selection.restoreViewport)) selection.restoreViewport(viewport);
          },
          beforeRestore: () => pending.cancel(),
          flush: () => pending.flush(),
          markDirty,
          onChange: (h) => { if (isFn(options.onHistoryChange)) options.onHistoryChange(h); },
        });

        // The commit a burst of typing ends with.
        function runCommit(label, incremental) {
          const model = state.model;
          const own = state.localLabel;
          state.localLabel = '';
          if (own) label = own;
          if (!model) return;
          if (incremental && options.pagination) {
            model.html = options.pagination.sync();
          } else {
            const bookmark = isFn(selection.capture) ? selection.capture() : null;
            const blocks = collector.canonicalBlocks();
            model.html = collector.serializeCanonicalBlocks(blocks.map((block) => block.cloneNode(true)));
            if (options.pagination) options.pagination.resetFromHtml(model.html);
            layoutBlocks(blocks);
            if (bookmark && isFn(selection.restore)) selection.restore(bookmark);
          }
          model.updatedAt = isoNow();
          history.push(label, model.html);
          markDirty(true);
          if (isFn(selection.remember)) selection.remember();
        }

        const pending = historyModule.createPendingCommit({
          commit: runCommit,
          timers,
          pageCount,
          isLocked: () => { const engine = layout(); return Boolean(engine && isFn(engine.isLocked) && engine.isLocked()); },
          markDirty,
          translate,
        });

        function pushHistory(label = '', htmlOverride = null) {
          return history.push(label, htmlOverride);
        }

        function resetHistoryState() {
          pending.cancel();
          state.localLabel = '';
          history.reset();
        }

        // Every typing path ends here.
        // A command's step still waiting to be recorded is recorded now, so
        // that what comes next stays apart from it; the pages call this
        // before input changes them.
        function settleLocalCommit() {
          if (!state.localLabel || !pending.isPending()) return false;
          pending.flush();
          return true;
        }

        function onEditorChange(label = '', { preserveLiveLayout = false, delay } = {}) {
          settleLocalCommit();
          let incremental = false;
          if (preserveLiveLayout && options.pagination) {
            const marked = isFn(options.pagination.markSelection) ? options.pagination.markSelection() : -1;
            incremental = marked >= 0;
          }
          const accepted = pending.change(label, { incremental, delay });
          if (accepted) {
            refreshStatus();
            scheduleWordCount();
          }
          return accepted;
        }

        function commitEditorDomChange(label = '') {
          pending.cancel();
          state.localLabel = '';
          runCommit(label, false);
          refreshStatus();
        }

        // A change made inside blocks on a few pages (formatting, a style,
        // a change of case): the pages from the first to the last one
        // touched are marked for the incremental serializer and the entry is
        // recorded from it, without laying the document out again.
        // The step keeps its label and stays apart from typing before it
        // (the caller flushes that first) and after it.
        // `affected` lists the content boxes changed (live or sleeping); the
        // pages holding the bookmark's ends count too, and every page between.
        // On the next frame the live pages among them are balanced: forward
        // when one overflows, else backward from the first (live reflow), and
        // the bookmark is put back. Typing still pending when the change was
        // made belongs to the caller's earlier step (flushPendingHistory).
        // Returns the affected page range {first, last}, or null without a
        // document.
        function commitLocalChange(label, bookmark = null, viewport = null, affected = []) {
          if (typeof label !== 'string' || !label) throw new TypeError(`commitLocalChange needs a history label, got ${String(label)}`);
          const model = state.model;
          if (!model) return null;
          pending.cancel();
          const list = pages();
          const indexes = [];
          const pageOf = (node) => pageDom.pageOf(node);
          for (const box of Array.from(affected || [])) {
            const index = list.indexOf(pageOf(box));
            if (index >= 0) indexes.push(index);
          }
          const engine = layout();
          const runtime = engine ? engine.runtime : null;
          for (const point of bookmark ? [bookmark.anchor, bookmark.focus] : []) {
            const id = point && point.blockId;
            const page = id && runtime && isFn(runtime.findPageByBlockId) ? runtime.findPageByBlockId(id) : null;
            const index = list.indexOf(page);
            if (index >= 0) indexes.push(index);
          }
          const first = indexes.length ? Math.min(...indexes) : -1;
          const last = indexes.length ? Math.max(...indexes) : -1;
          const touched = first >= 0 ? list.slice(first, last + 1) : [];
          const boxes = touched.map((page) => pageDom.contentBox(page)).filter(Boolean);
          if (isFn(options.presentFragments)) for (const box of boxes) options.presentFragments(box);
          const controller = options.pagination;
          if (controller && first >= 0) {
            if (isFn(controller.markRange)) controller.markRange(first, last);
            else for (const box of boxes) controller.markContent(box);
          }
          const putBack = () => {
            if (bookmark && isFn(selection.restore)) {
              try {
                if (selection.restore(bookmark) !== false) return;
              } catch (error) {
                if (scope.console) scope.console.warn('[Orlix Write] Selection restore failed:', errorText(error));
              }
            }
          };
          putBack();
          if (viewport && isFn(selection.restoreViewport)) selection.restoreViewport(viewport);
          if (isFn(selection.remember)) selection.remember();
          // The entry is written by the pending commit, after the change has
          // been painted, through the incremental serializer; undo, saving
          // and the history list flush it first.
          const wait = Math.max(LOCAL_COMMIT_DELAY_MS, historyModule.reflowDelay(pageCount()));
          if (pending.change(label, { incremental: Boolean(controller), delay: wait })) {
            state.localLabel = label;
          } else {
            model.html = controller ? controller.sync() : serializeHtml();
            model.updatedAt = isoNow();
            history.push(label, model.html);
            markDirty(true);
          }
          const frame = isFn(options.requestFrame) ? options.requestFrame
            : (callback) => frames.frame(callback);
          const reflow = isFn(options.reflow) ? options.reflow() : null;
          if (reflow && isFn(reflow.balanceAfterLocalChange) && boxes.length) {
            frame(() => {
              const current = boxes.filter((box) => box.isConnected);
              if (!current.length) return;
              if (reflow.balanceAfterLocalChange(current, bookmark)) putBack();
              refreshStatus();
            });
          }
          refreshStatus();
          scheduleWordCount();
          return first >= 0 ? { first, last } : null;
        }

        function commitCanonicalInsertion(blocks, label = '') {
          if (layoutBlocks(blocks) === false) return false;
          state.model.html = serializeHtml();
          state.model.updatedAt = isoNow();
          history.push(label, state.model.html);
          markDirty(true);
          return true;
        }

        const flushPendingHistory = () => pending.flush();
        const undo = () => history.undo();
        const redo = () => history.redo();

        // ---- persistence -----------------------------------------------------------

        // Before a recovery snapshot: as the barrier below, except that with no
        // commit pending the html comes from the incremental store, which
        // re-reads only the pages marked since the last commit, instead of a
        // full serialization of every page.
        function snapshotBarrier() {
          if (!options.pagination) return persistenceBarrier();
          const model = state.model;
          if (isFn(options.finishInPlaceEdits)) options.finishInPlaceEdits();
          if (pending.isPending()) {
            pending.flush();
          } else {
            model.html = options.pagination.sync();
            model.updatedAt = isoNow();
          }
          if (isFn(options.mirrorSections)) options.mirrorSections(model);
          return model.html;
        }

        function persistenceBarrier({ history: withHistory = true } = {}) {
          const model = state.model;
          if (isFn(options.finishInPlaceEdits)) options.finishInPlaceEdits();
          if (pending.isPending() && withHistory) {
            pending.flush();
          } else {
            model.html = serializeHtml();
            model.updatedAt = isoNow();
          }
          if (isFn(options.mirrorSections)) options.mirrorSections(model);
          return model.html;
        }

        async function runFileOperation(name, work) {
          if (state.fileOperation) return null;
          state.fileOperation = name;
          state.lastFileOperation = name;
          const body = doc() && doc().body;
          if (body) body.classList.add('document-file-operation');
          try {
            return await work();
          } finally {
            state.fileOperation = '';
            if (body) body.classList.remove('document-file-operation');
          }
        }

        // Resolves with the facade's result, or null while another file
        // operation runs; a failed write rejects and the document stays dirty.
        function save(as = false) {
          return runFileOperation(as ? 'save-as' : 'save', async () => {
            const model = state.model;
            persistenceBarrier();
            if (!model.title) model.title = UNTITLED;
            model.metadata = { author: '', subject: '', description: '', keywords: '', category: '', ...(isRecord(model.metadata) ? model.metadata : {}) };
            if (!model.metadata.author && isFn(options.defaultAuthor)) model.metadata.author = String(options.defaultAuthor() || '').trim();
            const f = facade();
            if (!f || !f.capabilities || !f.capabilities.fileSave || !isFn(f.saveFile)) {
              throw catalogError('Orlix Write saving is unavailable in this build.', 'sessionSaveUnavailable');
            }
            const revision = state.editRevision;
            if (journal && isFn(journal.checkpointActivity)) journal.checkpointActivity();
            const draftId = journal && isFn(journal.draftId) ? journal.draftId() : null;
            const pasted = Array.isArray(model.pasteEvidenceDraft) ? model.pasteEvidenceDraft.slice() : [];
            const journalEvents = journal && isFn(journal.pending) ? journal.pending() : [];
            const payload = copy({ write: models.persistableContent(model), extraEvidenceEvents: [...pasted, ...journalEvents] });
            state.saving = true;
            syncDocumentWindowTitle();
            try {
              const result = await f.saveFile(payload, safeFileName(model.title), as === true);
              if (result && !result.canceled && state.model === model) {
                if (journal && isFn(journal.acknowledge)) journal.acknowledge(journalEvents, draftId);
                if (Array.isArray(model.pasteEvidenceDraft)) {
                  const sent = new Set(pasted);
                  model.pasteEvidenceDraft = model.pasteEvidenceDraft.filter((event) => !sent.has(event));
                  if (model.pasteEvidenceDraft.length === 0) delete model.pasteEvidenceDraft;
                }
                if (state.editRevision === revision) markDirty(false);
                // The saved file now holds this work: an older snapshot must
                // not come back as "unsaved" at the next start.
                await recovery.clear();
                if (!state.dirty) recovery.cancel();
                else recovery.schedule();
                notify(tr('sessionSaved', 'Saved'), 'info');
              }
              return result;
            } finally {
              state.saving = false;
              syncDocumentWindowTitle();
            }
          });
        }

        // Save from a command or shortcut: a failure is shown, never swallowed.
        async function saveCommand(as = false) {
          try {
            return await save(as);
          } catch (error) {
            notify(tf('sessionSaveFailed', { reason: shown(error) }, 'The document was not saved: {reason}'), 'error');
            return null;
          }
        }

        // ---- loading -------------------------------------------------------------

        // The view of a new or opened document starts afresh (its zoom).
        function documentReplaced() {
          if (isFn(options.onDocumentReplaced)) options.onDocumentReplaced();
        }

        function loadModel(data, { recovery: fromRecovery = false } = {}) {
          if (!isRecord(data) || data.projectType !== 'document') throw catalogError('Invalid document project.', 'sessionInvalidDocument');
          const source = copy(data);
          const draft = source.authorshipDraftId;
          // A recovery snapshot takes up the journal draft it was written
          // with; every other load starts a fresh one.
          if (journal && isFn(journal.reset)) {
            journal.reset(fromRecovery && draft ? { restoreId: draft, discardPrevious: true } : { discardPrevious: true });
          }
          delete source.authorshipDraftId;
          if (!(fromRecovery && Array.isArray(source.pasteEvidenceDraft))) delete source.pasteEvidenceDraft;
          const model = models.loadModel(source);
          if (fromRecovery && Array.isArray(source.pasteEvidenceDraft)) model.pasteEvidenceDraft = source.pasteEvidenceDraft;
          state.model = model;
          pending.cancel();
          // The previous document's pages must not stay under this model.
          layoutHtml(model.html, { replaceOnFailure: true });
          history.reset();
          history.push(tr('historyDocumentEdit', 'Document edit'));
          markDirty(false);
          refreshStatus();
          refreshWordCount();
          documentReplaced();
          return model;
        }

        async function open() {
          return runFileOperation('open', async () => {
            const f = facade();
            if (!f || !isFn(f.openFile)) return { canceled: true, unsupported: true };
            const result = await f.openFile();
            if (!result || result.canceled) return result;
            return adoptOpenResult(result);
          });
        }

        async function adoptOpenResult(result) {
          if (!result || !isRecord(result.data)) throw catalogError('Invalid Orlix Write project.', 'sessionInvalidProject');
          loadModel(result.data);
          state.recovered = false;
          markDirty(false);
          syncDocumentWindowTitle();
          await recovery.clear();
          return result;
        }

        // ---- new document -----------------------------------------------------------

        async function createDocument(fields = {}) {
          if (journal && isFn(journal.reset)) journal.reset({ discardPrevious: true });
          const language = isFn(options.interfaceLanguage) ? options.interfaceLanguage() : 'en';
          const title = typeof fields.title === 'string' && fields.title.trim() ? fields.title.trim() : UNTITLED;
          state.model = models.newDocument({ title, size: fields.size, orientation: fields.orientation, margins: fields.margins, language });
          pending.cancel();
          layoutHtml(state.model.html, { replaceOnFailure: true });
          history.reset();
          history.push(tr('historyNewDocument', 'New document'));
          await Promise.allSettled([recovery.clear(), callApi('clearProjectPath')]);
          state.recovered = false;
          markDirty(false);
          syncDocumentWindowTitle();
          refreshStatus();
          refreshWordCount();
          documentReplaced();
          if (isFn(options.focusStart)) options.focusStart();
          return state.model;
        }

        async function newDocument(show = true, fields = null) {
          if (!show) return createDocument(fields || {});
          if (!isFn(dialogs.newDocument)) return createDocument({});
          const answer = await dialogs.newDocument({ title: UNTITLED, size: 'A4', orientation: 'portrait', margins: 'normal' });
          return answer ? createDocument(answer) : null;
        }

        // ---- replacing and closing ------------------------------------------------------

        async function confirmReplacement() {
          if (!state.dirty) return true;
          const choice = await callApi('confirmReplace');
          if (choice === 'discard') return true;
          if (choice !== 'save') return false;
          const result = await saveCommand(false);
          return Boolean(result && !result.canceled && !state.dirty);
        }

        async function requestNew() {
          if (state.fileOperation || !(await confirmReplacement())) return null;
          return newDocument(true);
        }

        async function requestOpen() {
          if (state.fileOperation || !(await confirmReplacement())) return null;
          try {
            return await open();
          } catch (error) {
            notify(shown(error), 'error');
            return null;
          }
        }

        async function openProjectPath(path) {
          const result = await callApi('openProjectPath', path);
          if (result && isRecord(result.data)) await adoptOpenResult(result);
          return result;
        }

        // The host holds a close while the document is dirty and asks here
        // after the user chose "Save". A save that fails or is cancelled keeps
        // the window open, and a failure says why.
        async function saveBeforeClose() {
          let result;
          try {
            result = await save(false);
          } catch (error) {
            notify(tf('sessionCloseSaveFailed', { reason: shown(error) }, 'The document was not saved, so the window stays open: {reason}'), 'error');
            return false;
          }
          const saved = Boolean(result && !result.canceled && !state.dirty);
          await callApi('closeSaveResult', saved);
          return saved;
        }

        // ---- properties ----------------------------------------------------------------

        function applyProperties({ title, author, description, protection } = {}) {
          const model = state.model;
          const cleanTitle = typeof title === 'string' ? title.trim() : '';
          model.title = cleanTitle || UNTITLED;
          model.metadata = { ...(isRecord(model.metadata) ? model.metadata : {}) };
          model.metadata.author = typeof author === 'string' ? author.trim() : '';
          model.metadata.description = typeof description === 'string' ? description.trim() : '';
          if (isRecord(protection)) model.protection = { ...model.protection, ...protection };
          model.updatedAt = isoNow();
          syncDocumentWindowTitle();
          if (isFn(options.onPropertiesChanged)) options.onPropertiesChanged(model);
          history.push(tr('historyPropertiesChanged', 'Document properties changed'));
          markDirty(true);
          return model;
        }

        async function showProperties() {
          if (!isFn(dialogs.properties)) {
            notify(tr('sessionPropertiesUnavailable', 'Properties are unavailable.'), 'error');
            return null;
          }
          const answer = await dialogs.properties(copy(state.model));
          return answer ? applyProperties(answer) : null;
        }

        // ---- status bar and word count -------------------------------------------------

        function currentPage() {
          return isFn(options.currentPage) ? Math.max(1, Number(options.currentPage()) || 1) : 1;
        }

        const pageCounter = options.pagination && isFn(options.pagination.pageNodes) && isFn(options.pagination.savedMarkup)
          ? counter.createPageCounter({
            pages,
            pageNodes: (page) => options.pagination.pageNodes(page),
            savedMarkup: (page) => options.pagination.savedMarkup(page),
            merge: (nodes) => collector.canonicalBlocksFromNodes(nodes),
            root: isFn(options.pageRoot) ? options.pageRoot : null,
          })
          : null;

        // The status bar's count: per page, only changed pages read again.
        function liveCounts() {
          if (pageCounter) return pageCounter.count();
          const list = pages();
          const dehydrated = isFn(options.isDehydrated) && list.some((page) => options.isDehydrated(page));
          if (dehydrated && options.pagination) return counter.countHtml(options.pagination.serialize(), doc());
          const boxes = list.map((page) => pageDom.contentBox(page)).filter(Boolean);
          return counter.countNodes(boxes);
        }

        // A status text is written only when it changes: replacing the same
        // text still makes the engine lay out and repaint the status bar,
        // and the page status is refreshed on every keystroke.
        function showStatus(element, text) {
          if (element && element.textContent !== text) element.textContent = text;
        }

        function refreshStatus() {
          const d = doc();
          if (!d || !d.getElementById) return;
          const label = d.getElementById('statusPage');
          if (!label) return;
          const total = pageCount();
          const vars = { page: Math.min(currentPage(), total), total };
          showStatus(label, tf('statusPage', vars, 'Page {page} of {total}'));
        }

        function refreshWordCount() {
          const d = doc();
          const words = d && d.getElementById ? d.getElementById('statusWords') : null;
          const count = liveCounts().words;
          showWords(words, count);
          return count;
        }

        // The word count as last shown; written again in a new language
        // without counting again.
        let shownWords = null;
        function showWords(element, count) {
          shownWords = count;
          showStatus(element, counter.wordsLabel(count, translate));
        }

        function relabelStatus() {
          refreshStatus();
          const d = doc();
          if (shownWords !== null) showWords(d && d.getElementById ? d.getElementById('statusWords') : null, shownWords);
        }

        // Counting a long document reads every page: once the wait is over
        // it runs when the engine is idle, so it does not hold up a keystroke
        // that arrives just then (the time-out bounds the extra wait).
        // Pages not counted yet (after opening, the far pages' saved markup)
        // are read a few milliseconds per idle moment until the sum is known.
        const WORD_COUNT_IDLE_TIMEOUT_MS = 500;
        const WORD_COUNT_SLICE_MS = 8;
        const clock = () => (scope.performance && isFn(scope.performance.now) ? scope.performance.now() : now());
        function countInSlices(deadline) {
          state.wordIdle = null;
          if (!pageCounter) {
            refreshWordCount();
            return;
          }
          const left = deadline && isFn(deadline.timeRemaining) ? deadline.timeRemaining() : WORD_COUNT_SLICE_MS;
          const result = pageCounter.count({ budgetMs: Math.max(2, Math.min(WORD_COUNT_SLICE_MS, left)), clock });
          if (result.words === null) {
            state.wordIdle = frames.idle(countInSlices, { timeout: WORD_COUNT_IDLE_TIMEOUT_MS });
            return;
          }
          const d = doc();
          showWords(d && d.getElementById ? d.getElementById('statusWords') : null, result.words);
        }

        function scheduleWordCount() {
          if (state.wordTimer !== null) timers.clearTimeout(state.wordTimer);
          if (state.wordIdle !== null) frames.cancelIdle(state.wordIdle);
          state.wordIdle = null;
          const wait = Math.max(700, historyModule.reflowDelay(pageCount()) + 220);
          state.wordTimer = timers.setTimeout(() => {
            state.wordTimer = null;
            if (frames.hasIdle()) state.wordIdle = frames.idle(countInSlices, { timeout: WORD_COUNT_IDLE_TIMEOUT_MS });
            else refreshWordCount();
          }, wait);
        }

        function wordCountFigures() {
          const model = state.model;
          const html = options.pagination ? options.pagination.serialize() : model.html;
          return counter.dialogCounts({ html, notes: model.notes, pageCount: pages().length }, doc());
        }

        async function showWordCount() {
          const figures = wordCountFigures();
          if (isFn(dialogs.wordCount)) await dialogs.wordCount(figures);
          return figures;
        }

        // ---- export ----------------------------------------------------------------------

        const exporters = { ...(isRecord(options.exporters) ? options.exporters : {}) };

        // Adds or replaces the exporter of one format.
        function setExporter(format, exporter) {
          if (!EXPORT_FORMATS.includes(format)) throw new TypeError(`setExporter needs one of ${EXPORT_FORMATS.join(', ')}, got ${JSON.stringify(format)}`);
          if (!isFn(exporter)) throw new TypeError(`setExporter needs an exporter function for ${format}, got ${typeof exporter}`);
          exporters[format] = exporter;
        }

        function withAllPages(work) {
          if (!isFn(options.withHydratedPages)) return work();
          return options.withHydratedPages(work);
        }

        async function exportDocument(format) {
          const kind = String(format || '').toLowerCase();
          const f = facade();
          const result = await runFileOperation(`export-${kind}`, async () => {
            try {
              if (!EXPORT_FORMATS.includes(kind)) throw catalogError('Unsupported export format.', 'sessionExportUnsupported');
              const exporter = exporters[kind];
              if (!isFn(exporter)) {
                throw catalogError(`${kind.toUpperCase()} export is not available in this version.`, 'sessionExportUnavailable', { format: kind.toUpperCase() });
              }
              const model = state.model;
              // The exporter sees every page's content: far pages are woken
              // for the barrier and the exporter and put back to sleep after.
              const produced = await withAllPages(async () => {
                persistenceBarrier();
                if (!model.title) model.title = UNTITLED;
                if (kind === 'odt' || kind === 'pdf') return exporter(model);
                return exporter(model, { footnotes: 'Footnotes', endnotes: 'Endnotes', title: model.title });
              });
              const name = safeFileName(model.title);
              let answer;
              if (kind === 'odt') {
                const base64 = produced;
                answer = await f.exportFile({
                  defaultPath: `${stripExtension(name, 'odt')}.odt`, mime: ODT_MIME,
                  filters: [{ name: tr('exportFilterOdt', 'OpenDocument Text'), extensions: ['odt'] }], dataType: 'base64', base64,
                });
              } else if (kind === 'pdf') {
                answer = await callApi('exportDocumentPdf', produced, name);
              } else {
                const target = TEXT_EXPORTS[kind];
                const text = produced;
                answer = await f.exportFile({
                  defaultPath: `${stripExtension(name, target.extension).replace(/\.+$/, '')}.${target.extension}`,
                  mime: target.mime, filters: [{ name: tr(target.key, target.name), extensions: [target.extension] }], dataType: 'text', text,
                });
              }
              if (answer && !answer.canceled && !answer.systemDialog) notify(tr('exportComplete', 'Export complete.'), 'info');
              return answer;
            } catch (error) {
              notify(`${tr('exportFailed', 'Export failed.')} ${shown(error)}`, 'error');
              return undefined;
            }
          });
          return result === null ? undefined : result;
        }

        // ---- recovery ------------------------------------------------------------------

        const recovery = recoveryModule.createRecoveryController({
          store: {
            save: (payload) => facade().recovery.save(payload),
            get: () => facade().recovery.get(),
            clear: () => facade().recovery.clear(),
            prompt: (info) => facade().recovery.prompt(info),
          },
          canStore: () => { const f = facade(); return Boolean(f && f.recovery && (!f.capabilities || f.capabilities.recovery !== false)); },
          preferences: isFn(options.preferences) ? options.preferences : () => null,
          isDirty: () => state.dirty,
          getModel,
          persistenceBarrier: () => snapshotBarrier(),
          // A burst of typing is going on until its commit has run.
          isBusy: () => pending.isPending(),
          now,
          journal: journal ? {
            draftId: () => (isFn(journal.draftId) ? journal.draftId() : null),
            hasPending: () => (isFn(journal.hasPending) ? journal.hasPending() : false),
            discardDraft: (id) => (isFn(journal.discard) ? journal.discard(id) : null),
          } : null,
          restore: (data) => loadModel(data, { recovery: true }),
          adoptProjectPath: (path, snapshot) => quietly('adoptProjectPath', path, snapshot),
          markRecovered: () => { state.recovered = true; syncDocumentWindowTitle(); },
          markDirty,
          notify,
          translate,
          timers,
        });

        // ---- start-up ------------------------------------------------------------------

        // Lays out the empty document; then opens the launch project or offers
        // a recovery snapshot. An error while opening is shown.
        async function start({ openLaunch = true } = {}) {
          const language = isFn(options.interfaceLanguage) ? options.interfaceLanguage() : 'en';
          state.model = models.newDocument({ title: UNTITLED, language });
          layoutHtml(state.model.html);
          history.reset();
          history.push(tr('historyDocumentOpened', 'Document opened'));
          markDirty(false);
          syncDocumentWindowTitle();
          refreshStatus();
          refreshWordCount();
          documentReplaced();
          if (!openLaunch) return 'skipped';
          return openLaunchProject();
        }

        // Opens the project the app was started with, or offers a recovery
        // snapshot when there is none.
        async function openLaunchProject() {
          try {
            const launch = await callApi('getLaunchProject');
            if (isRecord(launch) && isRecord(launch.data) && launch.data.projectType === 'document') {
              await adoptOpenResult(launch);
              return 'opened';
            }
            if (typeof launch === 'string' && launch) {
              await openProjectPath(launch);
              return 'opened';
            }
            return (await recovery.restoreIfAvailable()) ? 'recovered' : 'none';
          } catch (error) {
            notify(shown(error), 'error');
            return 'failed';
          }
        }

        // ---- keyboard -------------------------------------------------------------------

        // Ctrl or Cmd with Z, Shift+Z, Y, S, Shift+S, O, N. Returns true when handled.
        return {
          start,
          openLaunchProject,
          newDocument,
          save,
          saveCommand,
          open,
          loadModel,
          exportDocument,
          setExporter,
          markDirty,
          syncDocumentWindowTitle,
          documentState: () => documentState,
          pushHistory,
          restoreHistory: (index) => history.restore(index),
          flushPendingHistory,
          resetHistoryState,
          undo,
          redo,
          onEditorChange,
          commitEditorDomChange,
          commitLocalChange,
          settleLocalCommit,
          commitCanonicalInsertion,
          persistenceBarrier,
          syncIncrementalCanonicalModel: () => (options.pagination ? options.pagination.sync() : serializeHtml()),
          confirmReplacement,
          requestNew,
          requestOpen,
          openProjectPath,
          saveBeforeClose,
          applyProperties,
          showProperties,
          showWordCount,
          wordCountFigures,
          refreshStatus,
          refreshWordCount,
          relabelStatus,
          compositionStart: () => pending.compositionStart(),
          compositionEnd: () => pending.compositionEnd(),
          // The list shows a command's step even while it waits to be recorded.
          history: { ...history, list: () => { settleLocalCommit(); return history.list(); } },
          recovery,
          getModel,
          state: () => ({
            dirty: state.dirty,
            editRevision: state.editRevision,
            saving: state.saving,
            recovered: state.recovered,
            fileOperation: state.fileOperation,
            lastFileOperation: state.lastFileOperation,
            historyIndex: history.index(),
            historySize: history.size(),
            pendingCommit: pending.isPending(),
            label: documentState.get().label,
          }),
        };
      }

      return { UNTITLED, EXPORT_FORMATS, safeFileName, shownErrorText, catalogError, createSession };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
