// Main editor module: builds the empty document, shows it as a page the user
// types into, keeps the dirty state and the window title in step through the
// platform facade, opens (Open button, Ctrl+O, a recent path), saves (Save
// and Save As buttons, Ctrl+S, Ctrl+Shift+S), answers the host's
// save-before-close question and opens the project the app was started with.
// It signals readiness with `data-orlix-ready` on the page root, the
// performance mark and document event "orlix:editor-ready".
(function (root) {
  'use strict';

  const VERSION = '0.1.0';
  const READY_EVENT = 'orlix:editor-ready';
  const UNTITLED = 'Untitled document';
  const UNAVAILABLE = / is not available in this version\.$/;
  const INTERFACE_LANGUAGES = ['en', 'hr', 'sl'];

  root.OrlixModules.define('OrlixDocumentProfile', {
    version: VERSION,
    needs: ['OrlixDocumentModel', 'OrlixDocumentBlocks', 'OrlixDocumentUnits'],
    optional: ['OrlixPlatform', 'OrlixDocumentContentSanitizer', 'OrlixDocumentPagination'],
    create(collaborators, scope) {
      const {
        OrlixDocumentModel: models,
        OrlixDocumentBlocks: blockModule,
        OrlixDocumentUnits: units,
        OrlixDocumentContentSanitizer: sanitizer,
      } = collaborators;

      const state = {
        model: null,
        dirty: false,
        editRevision: 0,
        fileOperation: '',
        launch: 'pending', // pending | none | opened | unavailable | failed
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
      const pages = () => Array.from(pageStack().querySelectorAll(':scope > section.doc-page'));

      function errorText(error) {
        if (typeof error === 'string') return error;
        if (error && typeof error.message === 'string' && error.message) return error.message;
        return String(error);
      }

      // Calls a facade operation that may be missing, synchronous or asynchronous;
      // a failure is logged, never thrown at the caller.
      function report(name, ...args) {
        const target = api();
        if (!target || typeof target[name] !== 'function') return;
        Promise.resolve()
          .then(() => target[name](...args))
          .catch((error) => scope.console.warn(`[Orlix Write] ${name} failed:`, errorText(error)));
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

      // ---- pages -------------------------------------------------------------

      function interfaceLanguage() {
        const nav = scope.navigator;
        const system = String((nav && nav.language) || '').slice(0, 2).toLowerCase();
        return INTERFACE_LANGUAGES.includes(system) ? system : 'en';
      }

      function createPage(index) {
        const d = doc();
        const page = d.createElement('section');
        page.className = 'doc-page';
        page.dataset.page = String(index + 1);
        const header = d.createElement('div');
        header.className = 'page-header';
        const content = d.createElement('div');
        content.className = 'page-content';
        content.setAttribute('contenteditable', 'true');
        content.setAttribute('spellcheck', 'true');
        content.dataset.pageContent = String(index);
        const footnotes = d.createElement('div');
        footnotes.className = 'page-footnotes';
        footnotes.setAttribute('aria-label', 'Footnotes');
        const footer = d.createElement('div');
        footer.className = 'page-footer';
        const number = d.createElement('div');
        number.className = 'page-number-field';
        page.append(header, content, footnotes, footer, number);
        return page;
      }

      function pageSize(setup) {
        if (Number.isFinite(setup.widthMm) && Number.isFinite(setup.heightMm)) {
          return { width: setup.widthMm, height: setup.heightMm };
        }
        const size = units.PAGE_SIZES[setup.size] || units.PAGE_SIZES.A4;
        return setup.orientation === 'landscape'
          ? { width: size.height, height: size.width }
          : { width: size.width, height: size.height };
      }

      // Paper size, margins and default text of the document on one page.
      function applyPageVars(page, model) {
        const setup = model.page || {};
        const size = pageSize(setup);
        const margins = { ...units.MARGINS.normal, ...(setup.margins || {}) };
        const set = (name, value) => page.style.setProperty(name, value);
        set('--page-width', `${units.px(size.width)}px`);
        set('--page-height', `${units.px(size.height)}px`);
        set('--margin-top', `${units.px(margins.top)}px`);
        set('--margin-right', `${units.px(margins.right)}px`);
        set('--margin-bottom', `${units.px(margins.bottom)}px`);
        set('--margin-left', `${units.px(margins.left)}px`);
        set('--page', typeof setup.color === 'string' && setup.color ? setup.color : '#ffffff');
        const normal = model.styles && model.styles.normal;
        if (normal && typeof normal.fontFamily === 'string' && normal.fontFamily) {
          set('--doc-default-font-family', normal.fontFamily);
        }
        if (normal && Number.isFinite(Number(normal.fontSize)) && Number(normal.fontSize) > 0) {
          set('--doc-default-font-size', `${Number(normal.fontSize)}pt`);
        }
        if (normal && Number.isFinite(Number(normal.lineHeight)) && Number(normal.lineHeight) > 0) {
          set('--doc-default-line-height', String(Number(normal.lineHeight)));
        }
        const content = page.querySelector('.page-content');
        content.lang = model.proofingLanguage || 'en';
        content.setAttribute('spellcheck', model.proofingEnabled === false ? 'false' : 'true');
      }

      // Stored markup never reaches the page unsanitized.
      function contentFragment(html) {
        const template = doc().createElement('template');
        const safe = sanitizer ? sanitizer.sanitizeHtml(String(html || '')) : String(html || '');
        template.innerHTML = safe || '<p><br></p>';
        if (!template.content.firstChild) template.innerHTML = '<p><br></p>';
        return template.content;
      }

      // ---- layout engine: the document distributed over real pages ----------
      let layout = null;
      function layoutEngine() {
        const pagination = collaborators.OrlixDocumentPagination;
        if (!layout && pagination && blocks) {
          layout = pagination.createLayoutEngine({ stack: pageStack, getModel: () => state.model, collector: blocks, toast });
        }
        return layout;
      }

      // The document laid out on pages; without the layout engine (or when its
      // first run fails) one page holds the whole document.
      function render(model) {
        const engine = layoutEngine();
        if (engine) {
          const source = contentFragment(model.html);
          engine.distributeBlocks(blocks.canonicalBlocksFromNodes(Array.from(source.childNodes)));
          if (pages().length) {
            refreshStatus();
            return;
          }
        }
        const stack = pageStack();
        const page = createPage(0);
        applyPageVars(page, model);
        page.querySelector('.page-content').append(contentFragment(model.html));
        stack.replaceChildren(page);
        refreshStatus();
      }

      function focusStart() {
        const content = doc().querySelector('#pageStack .page-content');
        if (!content) return;
        content.focus({ preventScroll: true });
        const selection = scope.getSelection && scope.getSelection();
        const first = content.firstElementChild || content;
        if (selection) selection.collapse(first, 0);
      }

      // ---- status bar ----------------------------------------------------------

      function wordCount() {
        let text = '';
        for (const content of doc().querySelectorAll('#pageStack .page-content')) text += ` ${content.innerText || ''}`;
        const words = text.trim().split(/\s+/).filter(Boolean);
        return words.length;
      }

      function refreshStatus() {
        const d = doc();
        const total = Math.max(1, pages().length);
        const pageLabel = d.getElementById('statusPage');
        if (pageLabel) pageLabel.textContent = `Page 1 of ${total}`;
        const words = d.getElementById('statusWords');
        if (words) {
          const count = wordCount();
          words.textContent = `${count} ${count === 1 ? 'word' : 'words'}`;
        }
        const label = d.getElementById('statusDocument');
        if (label) label.textContent = state.fileOperation === 'save' || state.fileOperation === 'save-as' ? 'Saving…' : '';
      }

      // ---- dirty state -----------------------------------------------------------

      function reportDocumentState() {
        report('setDocumentTitle', state.model ? state.model.title : '');
        report('setDirtyState', state.dirty);
      }

      function markDirty(value = true) {
        const dirty = value !== false;
        if (dirty) state.editRevision += 1;
        const changed = dirty !== state.dirty;
        state.dirty = dirty;
        if (changed) reportDocumentState();
        return state.dirty;
      }

      function onInput(event) {
        if (!event.target || !event.target.closest || !event.target.closest('.page-content')) return;
        if (state.model) state.model.updatedAt = new Date().toISOString();
        markDirty(true);
        refreshStatus();
      }

      // ---- documents ---------------------------------------------------------------

      function show(model) {
        state.model = model;
        render(model);
      }

      function newDocument() {
        show(models.newDocument({ title: UNTITLED, language: interfaceLanguage() }));
        return state.model;
      }

      function loadModel(data) {
        if (!data || typeof data !== 'object' || data.projectType !== 'document') {
          throw new Error('Invalid document project.');
        }
        show(models.loadModel(data));
        return state.model;
      }

      // Current pages back into the model's html.
      function persistenceBarrier() {
        const model = state.model;
        model.html = blocks.serializeHtml();
        model.updatedAt = new Date().toISOString();
        return model.html;
      }

      function safeName(title) {
        const name = String(title || UNTITLED).replace(/[\\/:*?"<>|]+/g, '-').trim();
        return name || 'document';
      }

      async function runFileOperation(name, work) {
        if (state.fileOperation) return null;
        state.fileOperation = name;
        doc().body.classList.add('document-file-operation');
        refreshStatus();
        try {
          return await work();
        } finally {
          state.fileOperation = '';
          doc().body.classList.remove('document-file-operation');
          refreshStatus();
        }
      }

      // Saves through the facade. Resolves with its result, null when another file
      // operation is running; a failed save rejects and leaves the document dirty.
      function save(as = false) {
        return runFileOperation(as ? 'save-as' : 'save', async () => {
          const model = state.model;
          persistenceBarrier();
          if (!model.title) model.title = UNTITLED;
          model.metadata = { author: '', subject: '', description: '', keywords: '', category: '', ...(model.metadata || {}) };
          const facade = platform();
          if (!facade || !facade.capabilities || !facade.capabilities.fileSave) {
            throw new Error('Orlix Write saving is unavailable in this build.');
          }
          const revision = state.editRevision;
          const pasted = Array.isArray(model.pasteEvidenceDraft) ? model.pasteEvidenceDraft.slice() : [];
          const content = models.persistableContent(model);
          const payload = JSON.parse(JSON.stringify({ write: content, extraEvidenceEvents: pasted }));
          const result = await facade.saveFile(payload, safeName(model.title), as === true);
          if (result && !result.canceled && state.model === model) {
            if (Array.isArray(model.pasteEvidenceDraft)) {
              model.pasteEvidenceDraft = model.pasteEvidenceDraft.slice(pasted.length);
              if (model.pasteEvidenceDraft.length === 0) delete model.pasteEvidenceDraft;
            }
            if (state.editRevision === revision) markDirty(false);
            toast('Saved');
          }
          return result;
        });
      }

      // Save from a command: a failure is shown, never swallowed.
      async function saveCommand(as = false) {
        try {
          return await save(as);
        } catch (error) {
          toast(errorText(error), 'error');
          return null;
        }
      }

      // True when the current document may be replaced.
      async function confirmReplacement() {
        if (!state.dirty) return true;
        const target = api();
        const choice = target && typeof target.confirmReplace === 'function'
          ? await target.confirmReplace()
          : (scope.confirm('Discard unsaved changes?') ? 'discard' : 'cancel');
        if (choice === 'discard') return true;
        if (choice !== 'save') return false;
        const result = await saveCommand(false);
        return Boolean(result && !result.canceled && !state.dirty);
      }

      async function clearRecoveryAndPath() {
        const facade = platform();
        const target = api();
        await Promise.allSettled([
          facade && facade.recovery ? facade.recovery.clear() : null,
          target && typeof target.clearProjectPath === 'function' ? target.clearProjectPath() : null,
        ]);
      }

      async function requestNew() {
        if (state.fileOperation || !(await confirmReplacement())) return false;
        newDocument();
        await clearRecoveryAndPath();
        state.dirty = true; // force the report below even when the old one was clean
        markDirty(false);
        focusStart();
        return true;
      }

      // An open result from the facade becomes the current document.
      function adoptOpenResult(result) {
        if (!result || !result.data) throw new Error('Invalid Orlix Write project.');
        loadModel(result.data);
        state.dirty = true;
        markDirty(false);
        const facade = platform();
        if (facade && facade.recovery) Promise.resolve(facade.recovery.clear()).catch(() => {});
        focusStart();
        return result;
      }

      // Runs one open (dialog or path) once the current document may be
      // replaced; a failure is shown and the current document stays.
      async function openThrough(read) {
        if (state.fileOperation || !(await confirmReplacement())) return null;
        return runFileOperation('open', async () => {
          try {
            const result = await read();
            if (!result || result.canceled) return result || null;
            return adoptOpenResult(result);
          } catch (error) {
            toast(errorText(error), 'error');
            return null;
          }
        });
      }

      async function requestOpen() {
        const facade = platform();
        if (!facade) return null;
        return openThrough(() => facade.openFile());
      }

      // Opens a project by its path (File > Recent files).
      async function requestOpenPath(path) {
        if (typeof path !== 'string' || !path) {
          throw new TypeError(`requestOpenPath needs a project path, got ${JSON.stringify(path)}`);
        }
        const target = api();
        if (!target || typeof target.openProjectPath !== 'function') return null;
        return openThrough(() => target.openProjectPath(path));
      }

      // Asks the platform once for the project the app was started with.
      async function openLaunchProject() {
        const target = api();
        if (!target || typeof target.getLaunchProject !== 'function') {
          state.launch = 'none';
          return state.launch;
        }
        try {
          let result = await target.getLaunchProject();
          if (typeof result === 'string' && result) result = await target.openProjectPath(result);
          if (!result || result.canceled) {
            state.launch = 'none';
          } else {
            adoptOpenResult(result);
            state.launch = 'opened';
          }
        } catch (error) {
          const message = errorText(error);
          if (UNAVAILABLE.test(message)) {
            scope.console.warn('[Orlix Write] Launch project:', message);
            state.launch = 'unavailable';
          } else {
            toast(message, 'error');
            state.launch = 'failed';
          }
        }
        return state.launch;
      }

      // ---- wiring --------------------------------------------------------------------

      function onKeyDown(event) {
        if (event.isComposing || event.defaultPrevented) return;
        const command = event.ctrlKey || event.metaKey;
        if (!command || event.altKey) return;
        const key = String(event.key).toLowerCase();
        if (key === 's') {
          event.preventDefault();
          saveCommand(event.shiftKey);
        } else if (key === 'o' && !event.shiftKey) {
          event.preventDefault();
          requestOpen();
        }
      }

      function bindControls() {
        const d = doc();
        pageStack().addEventListener('input', onInput);
        d.addEventListener('keydown', onKeyDown);
        const bind = (id, action) => {
          const button = d.getElementById(id);
          if (button) button.addEventListener('click', () => { action(); });
        };
        bind('fileNewButton', requestNew);
        bind('fileOpenButton', requestOpen);
        bind('fileSaveButton', () => saveCommand(false));
        bind('fileSaveAsButton', () => saveCommand(true));
        const target = api();
        if (target && typeof target.onRequestSaveAndClose === 'function') {
          target.onRequestSaveAndClose(async () => {
            try {
              await save(false);
            } catch (error) {
              toast(errorText(error), 'error');
              return;
            }
            await target.closeSaveResult(!state.dirty);
          });
        }
      }

      function announceReady() {
        const d = doc();
        d.documentElement.dataset.orlixReady = '1';
        if (scope.performance && typeof scope.performance.mark === 'function') scope.performance.mark(READY_EVENT);
        d.dispatchEvent(new scope.CustomEvent(READY_EVENT, { detail: { version: VERSION } }));
      }

      // Builds the empty document, then asks for the launch project.
      async function start() {
        if (state.started) throw new Error('OrlixDocumentProfile is already started.');
        state.started = true;
        blocks = blockModule.createCollector({
          pages,
          contentBox: (page) => page.querySelector(':scope > .page-content'),
        });
        newDocument();
        bindControls();
        focusStart();
        announceReady();
        await openLaunchProject();
        return state.launch;
      }

      return {
        start,
        save,
        requestNew,
        requestOpen,
        requestOpenPath,
        markDirty,
        getModel: () => state.model,
        layout: () => layoutEngine(),
        state: () => ({
          dirty: state.dirty,
          editRevision: state.editRevision,
          title: state.model ? state.model.title : '',
          launch: state.launch,
          fileOperation: state.fileOperation,
        }),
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
