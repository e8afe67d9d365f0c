// Main editor module: wires the page stack, the layout engine, the pagination
// state controller and the editor session together, builds the editor
// context every area receives, mounts the areas in their boot order, registers
// the command table, installs the keymap and renders the ribbon — typing goes
// to the session, keys and ribbon buttons run commands, layout commands become
// history entries, the host's save-before-close question is answered by the
// session — and opens the project the app was started with (or offers a
// recovery snapshot).
// It signals readiness with `data-orlix-ready` on the page root, the
// performance mark and document event "orlix:editor-ready".
(function (root) {
  'use strict';

  const VERSION = '0.1.0';
  const READY_EVENT = 'orlix:editor-ready';

  // The areas of the editor in boot order: [area name, module]. Each module
  // with a `mount(editor)` receives the editor context once the session
  // exists; commands reach an area as `editor.area(name)`.
  const AREAS = Object.freeze([
    ['commits', 'OrlixDocumentEditCommit'],
    ['headerFooter', 'OrlixDocumentHeaderFooterEditing'],
    ['headerFooterDialog', 'OrlixDocumentHeaderFooterDialog'],
    ['pageSetup', 'OrlixDocumentPageSetupUI'],
    ['fonts', 'OrlixDocumentFontAvailability'],
    ['styleEditor', 'OrlixDocumentStyleEditorUI'],
    ['formatting', 'OrlixDocumentHomeRibbonUI'],
    ['paragraph', 'OrlixDocumentParagraphUI'],
    ['numberingDialog', 'OrlixDocumentOutlineNumberingDialog'],
    ['recent', 'OrlixDocumentRecentMenu'],
    ['about', 'OrlixAbout'],
    ['evidence', 'OrlixStudentOwnerUI'],
    ['pasteEvidence', 'OrlixPasteEvidence'],
    ['clipboard', 'OrlixDocumentClipboard'],
    ['autoLink', 'OrlixDocumentAutoLink'],
    ['editingKeys', 'OrlixDocumentEditingKeys'],
    ['submissions', 'OrlixSubmissionsVerifier'],
    ['insertText', 'OrlixDocumentInsertText'],
    ['citations', 'OrlixDocumentCitations'],
    ['sources', 'OrlixDocumentSourcesDialog'],
    ['language', 'OrlixEditorLanguage'],
    ['zoom', 'OrlixDocumentZoomUI'],
    ['settings', 'OrlixOfficeSettings'],
    ['proofing', 'OrlixDocumentProofing'],
    ['spelling', 'OrlixDocumentSpelling'],
    ['hyphenation', 'OrlixDocumentHyphenation'],
    ['print', 'OrlixDocumentPrint'],
  ]);

  const profile = root.OrlixModules.define('OrlixDocumentProfile', {
    version: VERSION,
    needs: ['OrlixDocumentModel', 'OrlixDocumentBlocks', 'OrlixDocumentSession', 'OrlixDocumentSessionDialogs',
      'OrlixEditorCommands', 'OrlixEditorCommandTable', 'OrlixEditorKeymap', 'OrlixEditorRibbon', 'OrlixOfficePlatform', 'OrlixDocumentPageDom',
      // the areas
      'OrlixDocumentEditCommit', 'OrlixDocumentHeaderFooterEditing', 'OrlixDocumentHeaderFooterDialog', 'OrlixDocumentPageSetupUI',
      'OrlixDocumentFontAvailability', 'OrlixDocumentStyleEditorUI', 'OrlixDocumentHomeRibbonUI', 'OrlixDocumentParagraphUI', 'OrlixDocumentOutlineNumberingDialog', 'OrlixDocumentRecentMenu', 'OrlixAbout', 'OrlixStudentOwnerUI',
      'OrlixPasteEvidence', 'OrlixDocumentClipboard', 'OrlixDocumentAutoLink', 'OrlixDocumentEditingKeys', 'OrlixSubmissionsVerifier', 'OrlixDocumentInsertText', 'OrlixDocumentCitations',
      'OrlixDocumentSourcesDialog', 'OrlixEditorLanguage', 'OrlixDocumentZoomUI', 'OrlixOfficeSettings',
      'OrlixDocumentProofing', 'OrlixDocumentSpelling', 'OrlixDocumentHyphenation', 'OrlixDocumentPrint'],
    optional: ['OrlixPlatform', 'OrlixDocumentPagination', 'OrlixDocumentPaginationStateController', 'OrlixDocumentLiveReflow',
      'OrlixDocumentSelection', 'OrlixDocumentSelectionDelete', 'OrlixAuthorshipJournal', 'OrlixI18n'],
    create(collaborators, scope) {
      const {
        OrlixDocumentModel: models,
        OrlixDocumentBlocks: blockModule,
        OrlixEditorCommands: commandModule,
        OrlixEditorCommandTable: commandTable,
        OrlixEditorKeymap: keymapModule,
        OrlixEditorRibbon: ribbonModule,
        OrlixOfficePlatform: platformModule,
        OrlixDocumentPageDom: pageDom,
      } = collaborators;

      const state = {
        launch: 'pending', // pending | none | opened | recovered | failed | skipped
        started: false,
      };
      let blocks = null;

      // ---- collaborators resolved at start ----------------------------------

      // The facade is installed by the web platform module before this module
      // is defined.
      function platform() {
        return collaborators.OrlixPlatform || null;
      }

      function api() {
        const facade = platform();
        return facade && facade.api ? facade.api : null;
      }

      const doc = () => scope.document;
      const pageStack = () => doc().getElementById('pageStack');
      // The stack's own children: a selector query would walk every node of
      // every page, and the pages are listed several times per keystroke.
      const pages = () => pageDom.pages(pageStack());

      function errorText(error) {
        if (typeof error === 'string') return error;
        if (error && typeof error.message === 'string' && error.message) return error.message;
        return String(error);
      }

      // The catalog text of the interface language, else the English wording.
      function translate(key, fallback) {
        return collaborators.OrlixI18n ? collaborators.OrlixI18n.tr(key, fallback) : fallback;
      }

      // An error as the user reads it: one that names its catalog text
      // (catalogKey, catalogVars) in the interface language; the message
      // itself stays English for the code and logs that read it.
      function shownError(error) {
        const english = errorText(error);
        const i18n = collaborators.OrlixI18n;
        if (!error || typeof error.catalogKey !== 'string' || !i18n) return english;
        return i18n.tf(error.catalogKey, error.catalogVars || {}, english);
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

      // The interface language chosen at start (new documents take it).
      const interfaceLanguage = () => collaborators.OrlixEditorLanguage.current();

      // ---- layout engine: the document distributed over real pages ----------
      let layout = null;
      function layoutEngine() {
        const paginationModule = collaborators.OrlixDocumentPagination;
        if (!layout && paginationModule && blocks) {
          layout = paginationModule.createLayoutEngine({
            stack: pageStack, getModel: () => (session ? session.getModel() : null), collector: blocks, toast, translate,
            // Pages a full distribution left overflowing are balanced, and
            // long documents are virtualized again.
            onLayout: () => {
              // Hyphenation markers of the new pages before their balance.
              if (areas.has('hyphenation')) area('hyphenation').refreshAll();
              if (!reflow) return;
              reflow.settleRenderedPageOverflow();
              reflow.schedulePageVirtualization();
            },
          });
        }
        return layout;
      }

      function focusStart() {
        const content = pageDom.contentBox(pages()[0]);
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
      let sessionDialogs = null;
      let pagination = null;
      let preferences = null;
      let reflow = null;
      let commands = null;
      let keymap = null;
      let ribbon = null;
      const areas = new Map();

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

      // The settings as loaded by the settings module (changed by the
      // Settings dialog); the record read at start until it has loaded.
      function currentPreferences() {
        const loaded = collaborators.OrlixOfficeSettings.current();
        return loaded || preferences;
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
        const controller = collaborators.OrlixDocumentPaginationStateController;
        if (!controller) return null;
        return controller.create({
          pages,
          contentBox: pageDom.contentBox,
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
        const sessions = collaborators.OrlixDocumentSession;
        pagination = createPaginationState();
        if (pagination) blocks.configure({ onSerialized: (html) => pagination.resetFromHtml(html) });
        const journal = collaborators.OrlixAuthorshipJournal;
        sessionDialogs = collaborators.OrlixDocumentSessionDialogs.create({ session: () => session, notify: toast });
        return sessions.createSession({
          models,
          collector: blocks,
          layout: () => layoutEngine(),
          pagination,
          platform,
          pages,
          document: doc,
          notify: toast,
          translate,
          interfaceLanguage,
          preferences: currentPreferences,
          // A document saved without an author takes the user's name.
          defaultAuthor: () => collaborators.OrlixOfficeSettings.profile().name,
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
          dialogs: sessionDialogs.dialogs,
          onHistoryChange: (history) => {
            sessionDialogs.historyChanged(history);
            if (ribbon) ribbon.scheduleRefresh();
          },
          // Every new or opened document starts at the default zoom.
          onDocumentReplaced: () => {
            if (areas.has('zoom')) area('zoom').documentReplaced();
            if (areas.has('proofing')) area('proofing').sync();
          },
        });
      }

      // Logical positions, cross-page selection and the document-wide
      // selection commands; positions on dehydrated pages come from the runtime.
      let selection = null;
      function createSelection() {
        const module = collaborators.OrlixDocumentSelection;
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
          contentBox: pageDom.contentBox,
          stack: pageStack,
          scrollArea: () => doc().getElementById('documentWorkspace'),
          fragmentsFor: fromRuntime('blockFragments', null),
          pageForBlock: fromRuntime('findPageByBlockId', null),
          hydratePage: fromRuntime('ensurePageHydrated', false),
          onGoToPage: (index) => fromRuntime('ensurePageHydrated', false)(pages()[index]),
          translate,
          onSelectionChange: () => {
            if (session) session.refreshStatus();
            if (ribbon) ribbon.scheduleRefresh();
          },
        });
      }

      // Live rebalancing of the pages while typing, and page virtualization.
      function createLiveReflow() {
        const module = collaborators.OrlixDocumentLiveReflow;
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
        const module = collaborators.OrlixDocumentSelectionDelete;
        if (!module || !selection) return null;
        return module.create({
          selection,
          collector: blocks,
          pages,
          contentBox: pageDom.contentBox,
          document: doc,
          session: () => session,
          layout: () => layoutEngine(),
          reflow: () => reflow,
          pagination: () => pagination,
          translate,
        });
      }

      function markDirty(value = true) {
        return requireSession().markDirty(value);
      }

      // ---- the editor context ---------------------------------------------------------

      const insidePage = (target) => Boolean(pageDom.documentContentBoxOf(target));

      function area(name) {
        const found = areas.get(name);
        if (!found) throw new RangeError(`No editor area ${JSON.stringify(name)}`);
        return found;
      }

      // What Escape closes, in this order: the history list, an open ribbon
      // menu, a header or footer being edited in place, the spelling review.
      const TRANSIENTS = [
        { open: () => Boolean(sessionDialogs && sessionDialogs.isHistoryOpen()), close: () => sessionDialogs.closeHistoryList() },
        { open: () => Boolean(ribbon && ribbon.anyMenuOpen()), close: () => ribbon.closeMenus() },
        {
          open: () => areas.has('headerFooter') && area('headerFooter').isEditing(),
          close: () => area('headerFooter').finishInlineHeaderFooter({ focusBody: true }),
        },
        { open: () => areas.has('spelling') && area('spelling').isOpen(), close: () => area('spelling').close() },
      ];

      function selectionInPage() {
        const live = scope.getSelection && scope.getSelection();
        if (live && live.rangeCount && insidePage(live.anchorNode && (live.anchorNode.nodeType === 1 ? live.anchorNode : live.anchorNode.parentNode))) return true;
        return Boolean(selection && selection.currentRange());
      }

      // The context every area and command receives.
      const editor = Object.freeze({
        scope,
        document: doc,
        pages,
        notify: toast,
        translate,
        platform,
        settings: () => collaborators.OrlixOfficeSettings,
        // The font families for lists: flagged by the font area (which
        // knows the installed ones) once it is mounted.
        fontCatalog: () => (areas.has('fonts') ? area('fonts').entries() : models.fontCatalog()),
        getModel: () => (session ? session.getModel() : null),
        layout: () => layoutEngine(),
        // The block collector: canonical blocks from the live and sleeping pages.
        blocks: () => blocks,
        session: () => session,
        sessionDialogs: () => sessionDialogs,
        selection: () => selection,
        reflow: () => reflow,
        pagination: () => pagination,
        selectionDelete: () => selectionDelete,
        commands: () => commands,
        ribbon: () => ribbon,
        markDirty: (value = true) => markDirty(value),
        requestOpenPath: (path) => requestOpenPath(path),
        area,
        hasArea: (name) => areas.has(name),
        hasTransient: () => TRANSIENTS.some((entry) => entry.open()),
        closeTransient: () => {
          const found = TRANSIENTS.find((entry) => entry.open());
          if (found) found.close();
          return Boolean(found);
        },
        canToggleFullScreen: () => platformModule.canToggleMaximize(scope),
        toggleFullScreen: () => platformModule.toggleMaximize(scope),
        selectionInPage,
      });

      // Registers the commands, mounts the areas in boot order, installs the
      // keymap and renders the ribbon.
      function mountAreas() {
        commands = commandModule.create({
          editor,
          translate: editor.translate,
          report: (error) => toast(shownError(error), 'error'),
        });
        commands.register(commandTable.COMMANDS);
        ribbon = ribbonModule.create({ document: doc, commands, translate: editor.translate, objectKind: () => null });
        areas.set('sessionDialogs', sessionDialogs);
        for (const [name, global] of AREAS) {
          const module = collaborators[global];
          if (typeof module.mount === 'function') module.mount(editor);
          areas.set(name, module);
        }
        keymap = keymapModule.create({
          document: doc,
          commands,
          inPage: insidePage,
          editingElsewhere: () => areas.has('headerFooter') && area('headerFooter').isEditing(),
          objectSelected: () => false,
          selectionInPage,
        });
        keymap.install();
        const header = doc().querySelector('header.ribbon');
        if (header) ribbon.render(header);
        commands.onRun(() => ribbon.scheduleRefresh());
        if (typeof scope.addEventListener === 'function') scope.addEventListener('orlix:locale-changed', relabel);
      }

      // After a language loads: the ribbon, the document state, status bar
      // and the pages' accessible names in the new language.
      function relabel() {
        ribbon.relabel();
        area('proofing').sync();
        if (session) session.relabelStatus();
        const engine = layout;
        if (engine && engine.runtime && typeof engine.runtime.relabel === 'function') engine.runtime.relabel();
      }

      function onInput(event) {
        if (!insidePage(event.target)) return;
        if (reflow) reflow.afterInput(event);
        session.onEditorChange('', { preserveLiveLayout: true });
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
        d.addEventListener('orlix:layout-command', onLayoutCommand);
        d.addEventListener('selectionchange', () => { if (ribbon) ribbon.scheduleRefresh(); });
        // Content-box key handlers, in their fixed order.
        if (selectionDelete) {
          stack.addEventListener('keydown', (event) => { selectionDelete.handleCrossBlockSelectionDeleteKey(event); });
          stack.addEventListener('beforeinput', (event) => { selectionDelete.handleCrossBlockSelectionBeforeInput(event); });
        }
        if (selection) selection.install();
        session.recovery.listen(scope);
        // New recovery settings take effect at once: the pending snapshot is
        // planned again with the new interval, or dropped when turned off.
        const replanRecovery = () => {
          session.recovery.cancel();
          session.recovery.schedule();
        };
        scope.addEventListener('orlix:office-settings-loaded', replanRecovery);
        scope.addEventListener('orlix:office-settings-applied', replanRecovery);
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
          toast(shownError(error), 'error');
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
        await collaborators.OrlixEditorLanguage.start();
        blocks = blockModule.createCollector({
          pages,
          contentBox: pageDom.contentBox,
          // Hyphenation markers never reach the document.
          stripDecorations: (element) => collaborators.OrlixDocumentHyphenation.strip(element, true),
        });
        preferences = await readPreferences();
        selection = createSelection();
        session = createSession();
        reflow = createLiveReflow();
        selectionDelete = createSelectionDelete();
        mountAreas();
        await session.start({ openLaunch: false });
        area('proofing').sync();
        bindControls();
        focusStart();
        announceReady();
        state.launch = await session.openLaunchProject();
        return state.launch;
      }

      return {
        start,
        translate,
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
        editor: () => editor,
        commands: () => commands,
        ribbon: () => ribbon,
        keymap: () => keymap,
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
    const begin = () => profile.start().catch((error) => {
      root.console.error('[Orlix Write] Start-up failed:', error);
      const region = page.getElementById('toastRegion');
      if (region) {
        const item = page.createElement('div');
        item.className = 'orlix-toast';
        item.dataset.kind = 'error';
        item.textContent = profile.translate('sessionStartFailed', 'The editor could not start: {reason}')
          .replace('{reason}', error && error.message ? error.message : String(error));
        region.append(item);
      }
    });
    if (page.readyState === 'loading') page.addEventListener('DOMContentLoaded', begin, { once: true });
    else begin();
  }
})(typeof globalThis !== 'undefined' ? globalThis : this);
