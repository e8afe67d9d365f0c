// Header and footer editing in place: a double click in a page's header or
// footer area makes that element editable with a small toolbar; every input
// stores the cleaned markup in the section record that page shows (following
// "link to previous", in the first-page, even-page or default variant the page
// displays), and the other pages that show the same record follow. Ending the
// edit (Escape, Close, a press outside) refreshes every page and records one
// undo step. While an edit is open the formatting commands of the ribbon run
// here first, and Insert ▸ Picture puts a picture chosen through the host's
// picker at the edit's caret.
(function (root) {
  'use strict';

  const LABEL = 'Header and footer changed';
  const LABEL_KEY = 'historyHeaderFooterChanged';
  const KINDS = Object.freeze(['header', 'footer']);
  const KEPT_TAGS = new Set(['b', 'strong', 'i', 'em', 'u', 'span', 'br', 'div', 'p', 'img', 'table', 'thead', 'tbody', 'tfoot', 'tr', 'td', 'th']);
  // Elements whose content is code or markup, never text to show.
  const DROPPED_TAGS = new Set(['script', 'style', 'template', 'noscript', 'iframe', 'object', 'embed']);
  const KEPT_STYLE = new Set([
    'font-weight', 'font-style', 'text-decoration', 'text-align', 'font-family', 'font-variant', 'text-transform',
    'font-size', 'line-height', 'color', 'vertical-align', 'width', 'height', 'max-width',
    'margin-top', 'margin-right', 'margin-bottom', 'margin-left',
    'padding-top', 'padding-right', 'padding-bottom', 'padding-left',
    ...['top', 'right', 'bottom', 'left'].flatMap((side) => ['style', 'width', 'color'].map((part) => `border-${side}-${part}`)),
    'background-color', 'text-decoration-line',
  ]);
  const IMAGE_SOURCE = /^data:image\/(?:png|jpe?g|gif|webp|svg\+xml);base64,[a-z0-9+/=\s]+$/i;
  const ALT_LIMIT = 240;
  // Presses on these do not end an edit: the ribbon tabs, the Home panel and
  // the edit's own toolbar.
  const KEEP_OPEN = '.ribbon-tab, #ribbonPanelHome, #insertPictureButton, .hf-inline-toolbar, .orlix-ui-dialog-layer, #orlix-velar-select-popup';
  const NOT_A_START = '.page-footnotes, [data-doc-object-id], a, button, input, select, textarea, .hf-inline-toolbar';
  // [command, catalog key, English text]
  const TOOLBAR = Object.freeze([
    ['bold', 'commandFormatBold', 'Bold'], ['italic', 'commandFormatItalic', 'Italic'],
    ['underline', 'commandFormatUnderline', 'Underline'], ['page', 'commandInsertPageNumber', 'Page number'],
    ['picture', 'commandInsertPicture', 'Picture'], ['settings', 'headerFooterSettings', 'Settings'], ['close', 'dialogClose', 'Close'],
  ]);
  const IMAGE_FAILED = ['headerFooterImageFailed', 'Could not insert image.'];
  // How large a picture first appears in a header or footer.
  const IMAGE_STYLE = 'height: 15mm; max-width: 100%';
  const KIND_NAMES = Object.freeze({ header: ['headerFooterHeader', 'Header'], footer: ['headerFooterFooter', 'Footer'] });

  // The declarations of a style attribute that may stay on header markup.
  function filterStyle(text) {
    const kept = [];
    for (const part of String(text || '').split(';')) {
      const colon = part.indexOf(':');
      if (colon < 0) continue;
      const property = part.slice(0, colon).trim().toLowerCase();
      const value = part.slice(colon + 1).trim();
      if (!KEPT_STYLE.has(property) || !value || /[<>]|url\(/i.test(value)) continue;
      kept.push(`${property}: ${value}`);
    }
    return kept.join('; ');
  }

  function cleanElement(element) {
    const tag = element.localName;
    for (const attribute of Array.from(element.attributes)) {
      const name = attribute.name.toLowerCase();
      const keep = (name === 'data-field' && tag === 'span')
        || ((name === 'colspan' || name === 'rowspan') && (tag === 'td' || tag === 'th'))
        || (name === 'src' && tag === 'img' && IMAGE_SOURCE.test(attribute.value.trim()))
        || (name === 'alt' && tag === 'img')
        || name === 'style';
      if (!keep) element.removeAttribute(attribute.name);
    }
    if (element.hasAttribute('style')) {
      const style = filterStyle(element.getAttribute('style'));
      if (style) element.setAttribute('style', style);
      else element.removeAttribute('style');
    }
    if (tag === 'img') {
      if (!element.hasAttribute('src')) {
        element.remove();
        return;
      }
      if (element.hasAttribute('alt')) element.setAttribute('alt', element.getAttribute('alt').slice(0, ALT_LIMIT));
    }
    if (tag === 'span' && element.hasAttribute('data-field')) element.setAttribute('contenteditable', 'false');
  }

  function cleanChildren(parent) {
    for (const node of Array.from(parent.childNodes)) {
      if (node.nodeType === 8) {
        node.remove();
      } else if (node.nodeType === 1) {
        const tag = node.localName;
        if (DROPPED_TAGS.has(tag)) {
          node.remove();
          continue;
        }
        cleanChildren(node);
        if (KEPT_TAGS.has(tag)) {
          cleanElement(node);
        } else {
          while (node.firstChild) parent.insertBefore(node.firstChild, node);
          node.remove();
        }
      } else if (node.nodeType !== 3) {
        node.remove();
      }
    }
  }

  // Header and footer markup reduced to the small vocabulary they may hold.
  function sanitizeHeaderFooterHtml(html, document) {
    if (!document || typeof document.createElement !== 'function') {
      throw new TypeError(`sanitizeHeaderFooterHtml needs a document, got ${String(document)}`);
    }
    const template = document.createElement('template');
    template.innerHTML = typeof html === 'string' ? html : '';
    const holder = template.content || template;
    cleanChildren(holder);
    const out = document.createElement('div');
    out.appendChild(holder);
    return out.innerHTML;
  }

  // The section whose header or footer a section shows: "link to previous"
  // is followed back, and the first section always shows its own.
  function ownerIndex(sections, index, kind) {
    if (!KINDS.includes(kind)) throw new Error(`A header or footer kind is header or footer, got ${String(kind)}`);
    let at = Math.max(0, Math.min(index, sections.length - 1));
    while (at > 0 && sections[at] && sections[at][kind] && sections[at][kind].linkToPrevious === true) at -= 1;
    return at;
  }

  // The variant a page shows, from the marks the decoration pass put on it.
  function variantKey(element) {
    if (element.getAttribute('data-hf-first') === '1') return 'firstHtml';
    if (element.getAttribute('data-hf-even') === '1') return 'evenHtml';
    return 'html';
  }

  root.OrlixModules.define('OrlixDocumentHeaderFooterEditing', {
    version: '1.0.0',
    needs: ['OrlixDocumentPageSetup', 'OrlixDocumentPageDom'],
    optional: ['OrlixI18n', 'OrlixDocumentZoom'],
    create({ OrlixDocumentPageSetup: pageSpecs, OrlixDocumentPageDom: pageDom, OrlixI18n: i18n, OrlixDocumentZoom: zoom }, scope) {
      // How large the pages are shown: screen pixels per CSS pixel of a page.
      const pageScale = (page) => {
        if (zoom) return zoom.factor();
        return page.offsetHeight ? page.getBoundingClientRect().height / page.offsetHeight : 1;
      };
      const doc = () => scope.document;
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      let context = null;
      const profile = () => context;
      const model = () => (profile() ? profile().getModel() : null);
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);
      const session = () => (profile() && typeof profile().session === 'function' ? profile().session() : null);
      let active = null;
      let refreshTimer = null;

      const isProtected = () => {
        const m = model();
        return Boolean(m && m.protection && m.protection.enabled === true);
      };

      function refreshDecorations() {
        const layout = engine();
        if (layout && layout.runtime) layout.runtime.refreshPageDecorations();
      }

      function scheduleRefresh() {
        if (refreshTimer !== null) scope.clearTimeout(refreshTimer);
        refreshTimer = scope.setTimeout(() => {
          refreshTimer = null;
          if (active) refreshDecorations();
        }, 200);
      }

      // Which part of a page a point falls in: "header" above the content
      // box, "footer" within the bottom margin, else null.
      function areaAt(page, x, y) {
        const rect = page.getBoundingClientRect();
        const content = pageDom.contentBox(page);
        if (!content || x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) return null;
        if (y < content.getBoundingClientRect().top) return 'header';
        const scale = pageScale(page);
        const margin = parseFloat(scope.getComputedStyle(page).getPropertyValue('--margin-bottom')) || 0;
        if (y >= rect.bottom - margin * scale) return 'footer';
        return null;
      }

      function toolbarFor(kind) {
        const bar = doc().createElement('div');
        bar.className = 'hf-inline-toolbar';
        bar.setAttribute('data-doc-generated', 'hf-toolbar');
        bar.setAttribute('role', 'toolbar');
        bar.dataset.hfKind = kind;
        bar.setAttribute('contenteditable', 'false');
        for (const [command] of TOOLBAR) {
          const button = doc().createElement('button');
          button.type = 'button';
          button.className = 'hf-inline-button';
          button.dataset.hfCommand = command;
          button.addEventListener('pointerdown', (event) => event.preventDefault());
          button.addEventListener('mousedown', (event) => event.preventDefault());
          button.addEventListener('click', () => toolbarCommand(command));
          bar.appendChild(button);
        }
        labelToolbar(bar);
        return bar;
      }

      // The toolbar's name and buttons in the interface language; an open
      // edit's toolbar is labelled again when the language changes.
      function labelToolbar(bar) {
        bar.setAttribute('aria-label', tr(...KIND_NAMES[bar.dataset.hfKind]));
        for (const [command, key, fallback] of TOOLBAR) {
          const button = bar.querySelector(`[data-hf-command="${command}"]`);
          if (button) button.textContent = tr(key, fallback);
        }
      }

      // Starts editing the header or footer of a page. Returns false when the
      // document is protected or the page has no such element.
      function beginInlineHeaderFooter(kind, page) {
        if (!KINDS.includes(kind)) throw new Error(`A header or footer kind is header or footer, got ${String(kind)}`);
        if (!page || !page.classList || !page.classList.contains('doc-page')) throw new TypeError(`beginInlineHeaderFooter needs a page element, got ${String(page)}`);
        const m = model();
        if (!m || isProtected()) return false;
        const element = page.querySelector(`:scope > .page-${kind}`);
        if (!element) return false;
        if (active && active.element === element) return true;
        if (active) finishInlineHeaderFooter({ focusBody: false });
        if (!Array.isArray(m.sections) || !m.sections.length) pageSpecs.ensureSectionsModel(m);
        const sectionIndex = Math.max(0, m.sections.findIndex((section) => section.id === page.dataset.sectionId));
        const owner = m.sections[ownerIndex(m.sections, sectionIndex, kind)];
        const key = variantKey(element);
        const record = pageSpecs.normalizeHeaderFooterSpec(owner[kind]);
        element.setAttribute('data-hf-editing', '1');
        element.setAttribute('contenteditable', 'true');
        element.classList.add('hf-editing');
        const toolbar = toolbarFor(kind);
        page.appendChild(toolbar);
        const placeToolbar = () => {
          const pageRect = page.getBoundingClientRect();
          const rect = element.getBoundingClientRect();
          const scale = pageScale(page);
          const top = kind === 'header' ? rect.bottom - pageRect.top + 4 : rect.top - pageRect.top - toolbar.offsetHeight * scale - 4;
          toolbar.style.top = `${Math.max(0, top / scale)}px`;
          toolbar.style.left = `${Math.max(0, (rect.left - pageRect.left) / scale)}px`;
        };
        placeToolbar();
        active = { kind, page, element, toolbar, owner, key, before: record[key] || '', changed: false, placeToolbar };
        element.addEventListener('input', onInput);
        element.focus({ preventScroll: true });
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (selection) {
          const range = doc().createRange();
          range.selectNodeContents(element);
          range.collapse(false);
          selection.removeAllRanges();
          selection.addRange(range);
        }
        return true;
      }

      // Writes the element's markup into the record it edits.
      function store() {
        if (!active || !active.element.isConnected) return false;
        const m = model();
        const html = sanitizeHeaderFooterHtml(active.element.innerHTML, doc());
        const current = pageSpecs.normalizeHeaderFooterSpec(active.owner[active.kind]);
        if (current[active.key] === html) return false;
        const next = { ...current, [active.key]: html };
        if (active.key === 'html') delete next.text;
        active.owner[active.kind] = pageSpecs.normalizeHeaderFooterSpec(next);
        if (m.sections[0] === active.owner) pageSpecs.syncLegacySectionFields(m);
        m.updatedAt = new Date().toISOString();
        active.changed = html !== active.before;
        const s = session();
        if (s && typeof s.markDirty === 'function') s.markDirty(true);
        else if (profile() && typeof profile().markDirty === 'function') profile().markDirty(true);
        return true;
      }

      function onInput() {
        if (!active) return;
        store();
        active.placeToolbar();
        scheduleRefresh();
      }

      // Ends editing: the pages are decorated again and, when anything
      // changed, one undo step is recorded. Returns true when it changed.
      function finishInlineHeaderFooter({ focusBody = false } = {}) {
        if (!active) return false;
        store();
        const { element, toolbar, changed, page } = active;
        element.removeEventListener('input', onInput);
        active = null;
        if (refreshTimer !== null) {
          scope.clearTimeout(refreshTimer);
          refreshTimer = null;
        }
        toolbar.remove();
        element.removeAttribute('data-hf-editing');
        element.removeAttribute('contenteditable');
        element.classList.remove('hf-editing');
        refreshDecorations();
        if (changed) record();
        if (focusBody) {
          const content = pageDom.contentBox(page.isConnected ? page : pageDom.pages()[0]);
          if (content) {
            content.focus({ preventScroll: true });
            const selection = scope.getSelection ? scope.getSelection() : null;
            if (selection) selection.collapse(content.firstElementChild || content, 0);
          }
        }
        return changed;
      }

      function record() {
        const s = session();
        if (s && typeof s.pushHistory === 'function') {
          s.pushHistory(tr(LABEL_KEY, LABEL));
          if (typeof s.markDirty === 'function') s.markDirty(true);
          return;
        }
        if (profile() && typeof profile().markDirty === 'function') profile().markDirty(true);
        doc().dispatchEvent(new scope.CustomEvent('orlix:layout-command', { detail: { label: tr(LABEL_KEY, LABEL) } }));
      }

      function editorRange() {
        if (!active) return null;
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        return active.element.contains(range.commonAncestorContainer) ? range : null;
      }

      // True while an edit is open: the ribbon's formatting goes to exec here.
      const isEditing = () => active !== null;

      // A direct formatting command on the selection inside the edited
      // header or footer. Returns the runtime's answer, or null when the
      // selection is elsewhere.
      function exec(command, value) {
        const range = editorRange();
        const layout = engine();
        if (!range || !layout || !layout.styles) return null;
        const result = layout.styles.exec(command, value, range);
        if (result.changed) onInput();
        return result;
      }

      // Replaces what `range` holds with a page-number field showing `shown`
      // and puts the caret just after the field.
      function placePageField(range, shown) {
        const field = range.startContainer.ownerDocument.createElement('span');
        field.className = 'doc-field';
        field.setAttribute('data-field', 'page');
        field.setAttribute('contenteditable', 'false');
        field.textContent = shown;
        range.deleteContents();
        range.insertNode(field);
        range.setStartAfter(field);
        range.collapse(true);
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return field;
      }

      function insertPageField() {
        const range = editorRange();
        if (!range) return false;
        placePageField(range, active.page.dataset.displayPageNumber || active.page.dataset.page || '1');
        onInput();
        return true;
      }

      // ---- pictures ----

      function notify(text) {
        if (context && typeof context.notify === 'function') context.notify(text);
      }

      // A picture chosen through the host's picker: {dataUrl, name}, null when
      // the choice was cancelled, or false (with the message shown) when what
      // came back is not a picture held as a data URL.
      async function pickImage() {
        const facade = context && typeof context.platform === 'function' ? context.platform() : null;
        if (!facade || typeof facade.pickMedia !== 'function') {
          notify(tr(...IMAGE_FAILED));
          return false;
        }
        let picked;
        try {
          picked = await facade.pickMedia('image');
        } catch (error) {
          scope.console.error('[Orlix Write] Picture picker failed:', error);
          notify(tr(...IMAGE_FAILED));
          return false;
        }
        if (!picked || picked.canceled) return null;
        const dataUrl = typeof picked.dataUrl === 'string' ? picked.dataUrl.trim() : '';
        if (!IMAGE_SOURCE.test(dataUrl)) {
          notify(tr(...IMAGE_FAILED));
          return false;
        }
        const name = typeof picked.fileName === 'string' ? picked.fileName : (typeof picked.name === 'string' ? picked.name : '');
        return { dataUrl, name };
      }

      // Puts a picture ({dataUrl, name}) where `range` is and the caret after it.
      function placeImage(range, picture) {
        const image = range.startContainer.ownerDocument.createElement('img');
        image.className = 'hf-inline-image';
        image.src = picture.dataUrl;
        image.alt = String(picture.name || '').slice(0, ALT_LIMIT);
        image.setAttribute('style', IMAGE_STYLE);
        range.deleteContents();
        range.insertNode(image);
        range.setStartAfter(image);
        range.collapse(true);
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return image;
      }

      // Insert ▸ Picture in the header or footer being edited: at its caret
      // (at its end when the caret is elsewhere). Resolves true when a
      // picture went in.
      async function insertImage() {
        if (!active) return false;
        const edited = active;
        let range = editorRange();
        if (!range) {
          range = doc().createRange();
          range.selectNodeContents(edited.element);
          range.collapse(false);
        }
        const kept = range.cloneRange();
        const picture = await pickImage();
        if (!picture) return false;
        if (active !== edited || !edited.element.isConnected) {
          notify(tr(...IMAGE_FAILED));
          return false;
        }
        edited.element.focus({ preventScroll: true });
        placeImage(kept, picture);
        onInput();
        return true;
      }

      function toolbarCommand(command) {
        if (!active) return;
        if (command === 'close') finishInlineHeaderFooter({ focusBody: true });
        else if (command === 'page') insertPageField();
        else if (command === 'picture') {
          insertImage().catch((error) => scope.console.error('[Orlix Write] Picture insertion failed:', error));
        }
        else if (command === 'settings') {
          const { kind, page } = active;
          finishInlineHeaderFooter({ focusBody: false });
          const ui = context && context.hasArea('pageSetup') ? context.area('pageSetup') : null;
          if (ui) {
            Promise.resolve(ui.openHeaderFooter(kind, page)).catch((error) => scope.console.error('[Orlix Write] Header dialog failed:', error));
          }
        } else exec(command, null);
      }

      // ---- events ----

      function onDoubleClick(event) {
        const target = event.target && event.target.nodeType === 1 ? event.target : event.target && event.target.parentNode;
        if (!target || !target.closest) return;
        const page = pageDom.pageOf(target);
        if (page && page.parentElement !== pageDom.stack()) return;
        if (!page || target.closest(NOT_A_START)) return;
        if (active && active.element.contains(target)) return;
        const kind = areaAt(page, event.clientX, event.clientY);
        if (!kind) return;
        if (beginInlineHeaderFooter(kind, page)) event.preventDefault();
      }

      function onPointerDown(event) {
        if (!active) return;
        const target = event.target && event.target.nodeType === 1 ? event.target : event.target && event.target.parentNode;
        if (target && (active.element.contains(target) || (target.closest && target.closest(KEEP_OPEN)))) return;
        finishInlineHeaderFooter({ focusBody: false });
      }

      // Ctrl+A while editing selects the whole header or footer.
      function selectAllInEdit() {
        if (!active) return false;
        const range = doc().createRange();
        range.selectNodeContents(active.element);
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return true;
      }

      // Keys (Escape ends the edit, Ctrl+A selects it, undo and redo end it
      // first) come through the editor's commands.
      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('Header and footer editing needs the editor context.');
        const d = doc();
        if (context) return false;
        context = editor;
        d.addEventListener('dblclick', onDoubleClick, true);
        d.addEventListener('pointerdown', onPointerDown, true);
        if (typeof scope.addEventListener === 'function') {
          scope.addEventListener('orlix:locale-changed', () => {
            if (active) {
              labelToolbar(active.toolbar);
              active.placeToolbar();
            }
          });
        }
        return true;
      }

      return {
        LABEL,
        LABEL_KEY,
        sanitizeHeaderFooterHtml: (html, document = doc()) => sanitizeHeaderFooterHtml(html, document),
        filterStyle,
        ownerIndex,
        variantKey,
        areaAt,
        beginInlineHeaderFooter,
        finishInlineHeaderFooter,
        isEditing,
        selectAllInEdit,
        mount,
        editedPart: () => (active ? { kind: active.kind, key: active.key, sectionId: active.owner.id } : null),
        exec,
        insertPageField,
        placePageField,
        insertImage,
        pickImage,
        placeImage,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
