// Main editor module: wires the page stack, the layout engine, the pagination
// state controller and the editor session together — typing, keys and the
// File buttons go to the session, layout commands become history entries, the
// host's save-before-close question is answered by the session — and opens
// the project the app was started with (or offers a recovery snapshot).
// It signals readiness with `data-orlix-ready` on the page root, the
// performance mark and document event "orlix:editor-ready".
(function (root) {
  'use strict';

  const VERSION = '0.1.0';
  const READY_EVENT = 'orlix:editor-ready';
  const INTERFACE_LANGUAGES = ['en', 'hr', 'sl'];

  root.OrlixModules.define('OrlixDocumentProfile', {
    version: VERSION,
    needs: ['OrlixDocumentModel', 'OrlixDocumentBlocks'],
    optional: ['OrlixPlatform', 'OrlixDocumentPagination', 'OrlixDocumentSession', 'OrlixDocumentPaginationStateController', 'OrlixDocumentLiveReflow', 'OrlixDocumentSelection', 'OrlixDocumentSelectionDelete'],
    create(collaborators, scope) {
      const {
        OrlixDocumentModel: models,
        OrlixDocumentBlocks: blockModule,
      } = collaborators;

      const state = {
        launch: 'pending', // pending | none | opened | recovered | failed | skipped
        started: false,
      };
      let blocks = null;

      // ---- collaborators resolved at start ----------------------------------

      // The facade is installed at boot by the web platform module; read it late.
      function platform() {
        return collaborators.OrlixPlatform || scope.OrlixPlatform || null;
      }

      function api() {
        const facade = platform();
        return facade && facade.api ? facade.api : null;
      }

      const doc = () => scope.document;
      const pageStack = () => doc().getElementById('pageStack');
      // The stack's own children: a selector query would walk every node of
      // every page, and the pages are listed several times per keystroke.
      const pages = () => Array.prototype.filter.call(pageStack().children, (child) => child.matches('section.doc-page'));

      function errorText(error) {
        if (typeof error === 'string') return error;
        if (error && typeof error.message === 'string' && error.message) return error.message;
        return String(error);
      }

      // ---- toasts ------------------------------------------------------------

      function toast(text, kind = 'info') {
        const region = doc().getElementById('toastRegion');
        if (!region) {
          scope.console.warn('[Orlix Write]', text);
          return null;
        }
        const item = doc().createElement('div');
        item.className = 'orlix-toast';
        item.dataset.kind = kind;
        item.textContent = text;
        region.append(item);
        scope.setTimeout(() => item.remove(), kind === 'error' ? 10000 : 5000);
        return item;
      }

      function interfaceLanguage() {
        const nav = scope.navigator;
        const system = String((nav && nav.language) || '').slice(0, 2).toLowerCase();
        return INTERFACE_LANGUAGES.includes(system) ? system : 'en';
      }

      // ---- layout engine: the document distributed over real pages ----------
      let layout = null;
      function layoutEngine() {
        const paginationModule = collaborators.OrlixDocumentPagination;
        if (!layout && paginationModule && blocks) {
          layout = paginationModule.createLayoutEngine({
            stack: pageStack, getModel: () => (session ? session.getModel() : null), collector: blocks, toast,
            // Pages a full distribution left overflowing are balanced, and
            // long documents are virtualized again.
            onLayout: () => {
              if (!reflow) return;
              reflow.settleRenderedPageOverflow();
              reflow.schedulePageVirtualization();
            },
          });
        }
        return layout;
      }

      function focusStart() {
        const content = doc().querySelector('#pageStack .page-content');
        if (!content) return;
        content.focus({ preventScroll: true });
        const selection = scope.getSelection && scope.getSelection();
        const first = content.firstElementChild || content;
        if (selection) selection.collapse(first, 0);
      }

      // ---- session -------------------------------------------------------------
      // The session owns the document's life: new, open, save, dirty state,
      // history, recovery and the status bar. It is created at start.
      let session = null;
      let pagination = null;
      let preferences = null;
      let reflow = null;

      // The settings record (recovery interval); read once at start.
      async function readPreferences() {
        const facade = platform();
        const store = facade && facade.suiteStorage;
        if (!store || typeof store.get !== 'function') return null;
        try {
          const value = await store.get('settings');
          return value && typeof value === 'object' ? value : null;
        } catch (error) {
          scope.console.warn('[Orlix Write] Settings could not be read:', errorText(error));
          return null;
        }
      }

      function requireSession() {
        if (!session) throw new Error('The editor has not started yet.');
        return session;
      }

      function selectionFocus() {
        const selection = scope.getSelection && scope.getSelection();
        return selection && selection.rangeCount ? selection.focusNode : null;
      }

      function createPaginationState() {
        const controller = collaborators.OrlixDocumentPaginationStateController || scope.OrlixDocumentPaginationStateController;
        if (!controller) return null;
        return controller.create({
          pages,
          contentBox: (page) => page.querySelector(':scope > .page-content'),
          collector: blocks,
          getModel: () => (session ? session.getModel() : null),
          selectionFocus,
          savedContent: (page) => {
            const engine = layoutEngine();
            return engine && typeof engine.runtime.peekContentHtml === 'function' ? engine.runtime.peekContentHtml(page) : null;
          },
        });
      }

      function createSession() {
        const sessions = collaborators.OrlixDocumentSession || scope.OrlixDocumentSession;
        if (!sessions) throw new Error('The editor session module is missing.');
        pagination = createPaginationState();
        if (pagination) blocks.configure({ onSerialized: (html) => pagination.resetFromHtml(html) });
        const journal = scope.OrlixAuthorshipJournal || null;
        const dialogModule = scope.OrlixDocumentSessionDialogs;
        const sessionDialogs = dialogModule ? dialogModule.create({ session: () => session, notify: toast }) : null;
        return sessions.createSession({
          models,
          collector: blocks,
          layout: () => layoutEngine(),
          pagination,
          platform,
          pages,
          document: doc,
          notify: toast,
          interfaceLanguage,
          preferences: () => preferences,
          journal: journal && typeof journal === 'object' ? journal : null,
          currentPage: selection ? selection.currentPage : undefined,
          selection: selection ? selection.sessionAdapter() : undefined,
          focusStart,
          isDehydrated: (page) => Boolean(reflow && reflow.isDehydrated(page)),
          // A local commit balances the pages it changed through live reflow.
          reflow: () => reflow,
          pageRoot: pageStack,
          // Export and printing see every page: far pages are woken for the
          // exporter and put back to sleep afterwards.
          withHydratedPages: (callback) => {
            const engine = layoutEngine();
            const runtime = engine ? engine.runtime : null;
            if (!runtime || typeof runtime.withHydratedPages !== 'function') return callback();
            return runtime.withHydratedPages(callback, { restore: true });
          },
          // The New, Properties and Word count dialogs and the History buttons.
          dialogs: sessionDialogs ? sessionDialogs.dialogs : undefined,
          onHistoryChange: (history) => { if (sessionDialogs) sessionDialogs.historyChanged(history); },
        });
      }

      // Logical positions, cross-page selection and the document-wide
      // selection commands; positions on dehydrated pages come from the runtime.
      let selection = null;
      function createSelection() {
        const module = collaborators.OrlixDocumentSelection || scope.OrlixDocumentSelection;
        if (!module) return null;
        const runtime = () => {
          const engine = layoutEngine();
          return engine ? engine.runtime : null;
        };
        const fromRuntime = (name, fallback) => (...args) => {
          const r = runtime();
          return r && typeof r[name] === 'function' ? r[name](...args) : fallback;
        };
        return module.create({
          document: doc,
          scope,
          pages,
          contentBox: (page) => page.querySelector(':scope > .page-content'),
          stack: pageStack,
          scrollArea: () => doc().getElementById('documentWorkspace'),
          fragmentsFor: fromRuntime('blockFragments', null),
          pageForBlock: fromRuntime('findPageByBlockId', null),
          hydratePage: fromRuntime('ensurePageHydrated', false),
          onGoToPage: (index) => fromRuntime('ensurePageHydrated', false)(pages()[index]),
          onSelectionChange: () => { if (session) session.refreshStatus(); },
        });
      }

      // Live rebalancing of the pages while typing, and page virtualization.
      function createLiveReflow() {
        const module = collaborators.OrlixDocumentLiveReflow || scope.OrlixDocumentLiveReflow;
        if (!module || !layoutEngine()) return null;
        return module.create({
          layout: () => layoutEngine(),
          collector: blocks,
          pagination: () => pagination,
          stack: pageStack,
          scroll: () => doc().getElementById('documentWorkspace'),
          afterRun: () => session.refreshStatus(),
        });
      }

      // Deleting (and typing over) a selection that spans blocks or pages.
      let selectionDelete = null;
      function createSelectionDelete() {
        const module = collaborators.OrlixDocumentSelectionDelete || scope.OrlixDocumentSelectionDelete;
        if (!module || !selection) return null;
        return module.create({
          selection,
          collector: blocks,
          pages,
          contentBox: (page) => page.querySelector(':scope > .page-content'),
          document: doc,
          session: () => session,
          layout: () => layoutEngine(),
          reflow: () => reflow,
          pagination: () => pagination,
        });
      }

      function markDirty(value = true) {
        return requireSession().markDirty(value);
      }

      // ---- wiring --------------------------------------------------------------------

      const insidePage = (target) => Boolean(target && target.closest && target.closest('#pageStack .page-content'));
      const insideField = (target) => Boolean(target && target.closest
        && target.closest('input, textarea, select, [role="dialog"], dialog'));

      function onInput(event) {
        if (!insidePage(event.target)) return;
        if (reflow) reflow.afterInput(event);
        session.onEditorChange('', { preserveLiveLayout: true });
      }

      function onKeyDown(event) {
        if (event.isComposing || event.defaultPrevented) return;
        const key = String(event.key || '').toLowerCase();
        // Undo and redo belong to the document, not to a dialog's text field.
        if ((key === 'z' || key === 'y') && insideField(event.target)) return;
        session.handleKey(event);
      }

      // A layout command (Page Setup, breaks, headers) has changed the pages
      // and the model: it becomes one history entry under its label.
      function onLayoutCommand(event) {
        const label = event && event.detail && typeof event.detail.label === 'string' ? event.detail.label : '';
        session.flushPendingHistory();
        session.pushHistory(label);
        session.markDirty(true);
        session.refreshStatus();
      }

      function bindControls() {
        const d = doc();
        const stack = pageStack();
        stack.addEventListener('input', onInput);
        // Typing after a formatting command is an undo step of its own.
        stack.addEventListener('beforeinput', () => { session.settleLocalCommit(); }, true);
        stack.addEventListener('compositionstart', (event) => {
          if (reflow) reflow.afterInput(event);
          session.compositionStart();
        });
        stack.addEventListener('compositionend', (event) => {
          if (reflow) reflow.afterInput(event);
          session.compositionEnd();
        });
        d.addEventListener('keydown', onKeyDown);
        d.addEventListener('orlix:layout-command', onLayoutCommand);
        // Content-box key handlers, in their fixed order.
        if (selectionDelete) {
          stack.addEventListener('keydown', (event) => { selectionDelete.handleCrossBlockSelectionDeleteKey(event); });
          stack.addEventListener('beforeinput', (event) => { selectionDelete.handleCrossBlockSelectionBeforeInput(event); });
        }
        if (selection) selection.install();
        const bind = (id, action) => {
          const button = d.getElementById(id);
          if (button) button.addEventListener('click', () => { action(); });
        };
        bind('fileNewButton', () => session.requestNew());
        bind('fileOpenButton', () => session.requestOpen());
        bind('fileSaveButton', () => session.saveCommand(false));
        bind('fileSaveAsButton', () => session.saveCommand(true));
        session.recovery.listen(scope);
        const target = api();
        if (target && typeof target.onRequestSaveAndClose === 'function') {
          target.onRequestSaveAndClose(() => session.saveBeforeClose());
        }
      }

      // Opens a project by its path (File > Recent files) once the current
      // document may be replaced; a failure is shown and the document stays.
      async function requestOpenPath(path) {
        if (typeof path !== 'string' || !path) {
          throw new TypeError(`requestOpenPath needs a project path, got ${JSON.stringify(path)}`);
        }
        const current = requireSession();
        if (current.state().fileOperation || !(await current.confirmReplacement())) return null;
        try {
          const result = await current.openProjectPath(path);
          if (result && !result.canceled) focusStart();
          return result || null;
        } catch (error) {
          toast(errorText(error), 'error');
          return null;
        }
      }

      function announceReady() {
        const d = doc();
        d.documentElement.dataset.orlixReady = '1';
        if (scope.performance && typeof scope.performance.mark === 'function') scope.performance.mark(READY_EVENT);
        d.dispatchEvent(new scope.CustomEvent(READY_EVENT, { detail: { version: VERSION } }));
      }

      // Builds the empty document, announces readiness, then opens the launch
      // project or offers a recovery snapshot.
      async function start() {
        if (state.started) throw new Error('OrlixDocumentProfile is already started.');
        state.started = true;
        blocks = blockModule.createCollector({
          pages,
          contentBox: (page) => page.querySelector(':scope > .page-content'),
        });
        preferences = await readPreferences();
        selection = createSelection();
        session = createSession();
        reflow = createLiveReflow();
        selectionDelete = createSelectionDelete();
        await session.start({ openLaunch: false });
        bindControls();
        focusStart();
        announceReady();
        state.launch = await session.openLaunchProject();
        return state.launch;
      }

      return {
        start,
        save: (as = false) => requireSession().save(as),
        requestNew: () => requireSession().requestNew(),
        requestOpen: () => requireSession().requestOpen(),
        requestOpenPath,
        markDirty,
        getModel: () => (session ? session.getModel() : null),
        layout: () => layoutEngine(),
        session: () => session,
        pagination: () => pagination,
        reflow: () => reflow,
        selection: () => selection,
        selectionDelete: () => selectionDelete,
        state: () => {
          const current = session ? session.state() : null;
          const model = session ? session.getModel() : null;
          return {
            dirty: current ? current.dirty : false,
            editRevision: current ? current.editRevision : 0,
            title: model ? model.title : '',
            launch: state.launch,
            fileOperation: current ? current.fileOperation : '',
          };
        },
      };
    },
  });

  // The entry page loads this module after everything it wires; start once the
  // page has been parsed so the last scripts have run as well.
  const page = root.document;
  if (page) {
    const begin = () => root.OrlixDocumentProfile.start().catch((error) => {
      root.console.error('[Orlix Write] Start-up failed:', error);
      const region = page.getElementById('toastRegion');
      if (region) {
        const item = page.createElement('div');
        item.className = 'orlix-toast';
        item.dataset.kind = 'error';
        item.textContent = `The editor could not start: ${error && error.message ? error.message : String(error)}`;
        region.append(item);
      }
    });
    if (page.readyState === 'loading') page.addEventListener('DOMContentLoaded', begin, { once: true });
    else begin();
  }
})(typeof globalThis !== 'undefined' ? globalThis : this);
