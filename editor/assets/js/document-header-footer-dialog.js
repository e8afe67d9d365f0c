// The header and footer dialog: for one section it shows three small rich
// editors for the header (default, first page, even pages) and three for the
// footer, with the "link to previous" and variant check boxes; the first-page
// and even-page editors are shown only while their check box is on. A linked
// part shows the content of the section it follows, read-only; the first
// section has nothing to link to. The toolbar formats, inserts a page field
// and a picture chosen through the host's picker. The dialog only collects values; `storePart`
// writes one part's values, cleaned, into a section record.
(function (root) {
  'use strict';

  const KINDS = Object.freeze(['header', 'footer']);
  const VARIANTS = Object.freeze(['html', 'firstHtml', 'evenHtml']);
  const FLAGS = Object.freeze(['differentFirstPage', 'differentOddEven']);
  const TEXT = Object.freeze({
    title: 'Header and footer',
    header: 'Header',
    footer: 'Footer',
    linkToPrevious: 'Link to previous',
    differentFirstPage: 'Different first page',
    differentOddEven: 'Different odd and even pages',
    linkedNote: 'This part shows the previous section\'s content. Clear "Link to previous" to give this section its own.',
    apply: 'Apply',
    cancel: 'Cancel',
  });
  // The catalog key of each text above.
  const TEXT_KEYS = Object.freeze({
    title: 'headerFooterTitle',
    header: 'headerFooterHeader',
    footer: 'headerFooterFooter',
    linkToPrevious: 'headerFooterLinkToPrevious',
    differentFirstPage: 'headerFooterDifferentFirstPage',
    differentOddEven: 'headerFooterDifferentOddEven',
    linkedNote: 'headerFooterLinkedNote',
    apply: 'dialogApply',
    cancel: 'dialogCancel',
  });
  // [catalog key, English text] of each editor's caption.
  const EDITOR_LABELS = Object.freeze({
    header: {
      html: ['headerFooterHeader', 'Header'],
      firstHtml: ['headerFooterFirstPageHeader', 'First page header'],
      evenHtml: ['headerFooterEvenPageHeader', 'Even page header'],
    },
    footer: {
      html: ['headerFooterFooter', 'Footer'],
      firstHtml: ['headerFooterFirstPageFooter', 'First page footer'],
      evenHtml: ['headerFooterEvenPageFooter', 'Even page footer'],
    },
  });
  // [command, catalog key, English text]
  const TOOLBAR = Object.freeze([
    ['bold', 'commandFormatBold', 'Bold'], ['italic', 'commandFormatItalic', 'Italic'],
    ['underline', 'commandFormatUnderline', 'Underline'], ['page', 'commandInsertPageNumber', 'Page number'],
    ['picture', 'commandInsertPicture', 'Picture'],
  ]);
  // The variant each flag shows.
  const FLAG_VARIANTS = Object.freeze({ differentFirstPage: 'firstHtml', differentOddEven: 'evenHtml' });
  const SHORTCUTS = Object.freeze({ b: 'bold', i: 'italic', u: 'underline' });

  root.OrlixModules.define('OrlixDocumentHeaderFooterDialog', {
    version: '1.0.0',
    needs: ['OrlixDocumentPageSetup', 'OrlixDocumentHeaderFooterEditing', 'OrlixUiDialogs'],
    optional: ['OrlixI18n'],
    create({
      OrlixDocumentPageSetup: pageSpecs,
      OrlixDocumentHeaderFooterEditing: editing,
      OrlixUiDialogs: uiDialogs,
      OrlixI18n: i18n,
    }, scope) {
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      // One of the dialog's texts in the interface language (the dialog is
      // built anew each time it opens).
      const text = (name) => tr(TEXT_KEYS[name], TEXT[name]);
      const describe = root.OrlixModules.describe;
      const doc = () => scope.document;
      let context = null;
      const profile = () => context;
      // The editor context arrives when the main module mounts this area.
      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('This area needs the editor context.');
        context = editor;
        return true;
      }
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);

      function checkKind(kind) {
        if (!KINDS.includes(kind)) throw new Error(`A header or footer kind is header or footer, got ${describe(kind)}`);
      }

      function checkIndex(sections, index) {
        if (!Array.isArray(sections) || !sections.length) throw new TypeError(`A sections list is needed, got ${describe(sections)}`);
        if (!Number.isInteger(index) || index < 0 || index >= sections.length) {
          throw new RangeError(`No section at position ${describe(index)} of ${sections.length}`);
        }
      }

      const variantsOf = (part) => ({
        html: part.html, firstHtml: part.firstHtml, evenHtml: part.evenHtml,
        differentFirstPage: part.differentFirstPage, differentOddEven: part.differentOddEven,
      });

      // What the dialog shows for one part of one section: its own variants
      // and flags, and those of the section a link leads to (the previous
      // section's part, followed back through its own links).
      function partState(sections, index, kind) {
        checkKind(kind);
        checkIndex(sections, index);
        const own = pageSpecs.normalizeHeaderFooterSpec(sections[index][kind]);
        const first = index === 0;
        const ownerAt = first ? 0 : editing.ownerIndex(sections, index - 1, kind);
        return {
          kind,
          first,
          linked: !first && own.linkToPrevious,
          ownerIndex: ownerAt,
          own: variantsOf(own),
          previous: variantsOf(pageSpecs.normalizeHeaderFooterSpec(sections[ownerAt][kind])),
        };
      }

      // Writes one part of a section from the dialog's values: all three
      // variants cleaned, both variant flags, and the link for every section
      // but the first (the first has no previous section, its link stays as
      // stored). `document` builds the cleaning's scratch elements.
      function storePart(sections, index, kind, values, document = doc()) {
        checkKind(kind);
        checkIndex(sections, index);
        if (!values || typeof values !== 'object') throw new TypeError(`storePart needs the dialog's values, got ${describe(values)}`);
        const current = pageSpecs.normalizeHeaderFooterSpec(sections[index][kind]);
        const next = { ...current };
        for (const key of VARIANTS) {
          const html = values[key] === undefined || values[key] === null ? '' : values[key];
          if (typeof html !== 'string') throw new TypeError(`The ${key} of a ${kind} is markup text, got ${describe(html)}`);
          next[key] = editing.sanitizeHeaderFooterHtml(html, document);
        }
        for (const flag of FLAGS) next[flag] = values[flag] === true;
        if (index > 0) next.linkToPrevious = values.linkToPrevious === true;
        delete next.text;
        const stored = pageSpecs.normalizeHeaderFooterSpec(next);
        const changed = JSON.stringify(stored) !== JSON.stringify(current);
        sections[index][kind] = stored;
        return changed;
      }

      // ---- the dialog ----

      function element(tag, className, text) {
        const node = doc().createElement(tag);
        if (className) node.className = className;
        if (text !== undefined) node.textContent = text;
        return node;
      }

      function checkbox(name, caption) {
        const label = element('label', 'hf-dialog-check');
        const input = element('input');
        input.type = 'checkbox';
        input.name = name;
        label.append(input, doc().createTextNode(` ${caption}`));
        return { label, input };
      }

      // The editors, check boxes and draft of one part.
      function buildPart(state, markup) {
        const { kind } = state;
        const box = element('fieldset', 'hf-dialog-part');
        box.dataset.hfPart = kind;
        const legend = element('legend', 'hf-dialog-legend', text(kind));
        const checks = element('div', 'hf-dialog-checks');
        const link = checkbox(`${kind}-linkToPrevious`, text('linkToPrevious'));
        link.input.checked = state.linked;
        link.input.disabled = state.first;
        const flags = {};
        for (const flag of FLAGS) flags[flag] = checkbox(`${kind}-${flag}`, text(flag));
        checks.append(link.label, flags.differentFirstPage.label, flags.differentOddEven.label);
        const note = element('p', 'hf-dialog-note', text('linkedNote'));
        const editors = {};
        const editorFields = {};
        const fields = element('div', 'hf-dialog-editors');
        for (const key of VARIANTS) {
          const field = element('div', 'hf-dialog-field');
          const caption = element('span', 'hf-dialog-caption', tr(...EDITOR_LABELS[kind][key]));
          caption.id = `hfDialog-${kind}-${key}`;
          const editor = element('div', 'hf-dialog-editor');
          editor.dataset.hfVariant = key;
          editor.setAttribute('role', 'textbox');
          editor.setAttribute('aria-multiline', 'true');
          editor.setAttribute('aria-labelledby', caption.id);
          editor.spellcheck = true;
          field.append(caption, editor);
          field.dataset.hfField = key;
          fields.appendChild(field);
          editors[key] = editor;
          editorFields[key] = field;
        }
        box.append(legend, checks, note, fields);

        // The section's own content, kept while the part is linked so that
        // clearing the link again brings back what was there.
        let draft = { ...state.own };
        const part = { kind, state, box, link: link.input, flags, editors, touched: false };
        // A variant's editor is shown while its flag is on.
        const showVariants = () => {
          for (const flag of FLAGS) editorFields[FLAG_VARIANTS[flag]].hidden = !flags[flag].input.checked;
        };

        const show = (values, linked) => {
          for (const key of VARIANTS) {
            editors[key].innerHTML = markup(values[key]);
            editors[key].setAttribute('contenteditable', linked ? 'false' : 'true');
            editors[key].setAttribute('aria-readonly', String(linked));
          }
          for (const flag of FLAGS) {
            flags[flag].input.checked = values[flag] === true;
            flags[flag].input.disabled = linked;
          }
          box.classList.toggle('is-linked', linked);
          note.hidden = !linked;
          showVariants();
        };
        part.read = () => {
          const values = { linkToPrevious: link.input.checked };
          for (const key of VARIANTS) values[key] = editors[key].innerHTML;
          for (const flag of FLAGS) values[flag] = flags[flag].input.checked;
          return values;
        };
        link.input.addEventListener('change', () => {
          part.touched = true;
          if (link.input.checked) {
            draft = part.read();
            show(state.previous, true);
          } else {
            show(draft, false);
          }
        });
        for (const flag of FLAGS) {
          flags[flag].input.addEventListener('change', () => {
            part.touched = true;
            showVariants();
          });
        }
        for (const editor of Object.values(editors)) editor.addEventListener('input', () => { part.touched = true; });
        show(state.linked ? state.previous : state.own, state.linked);
        return part;
      }

      function selectionIn(editor) {
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        return editor.contains(range.commonAncestorContainer) ? range : null;
      }

      // A page field at the caret of an editor (at its end when the caret is
      // elsewhere), showing the number given.
      function insertPageField(editor, value) {
        let range = selectionIn(editor);
        if (!range) {
          range = doc().createRange();
          range.selectNodeContents(editor);
          range.collapse(false);
        }
        editing.placePageField(range, String(value));
        return true;
      }

      function format(editor, command) {
        const range = selectionIn(editor);
        const layout = engine();
        if (!range || range.collapsed) return false;
        if (!layout || !layout.styles || typeof layout.styles.exec !== 'function') {
          throw new Error(`Formatting needs the layout engine's styles, got ${describe(layout && typeof layout)}`);
        }
        return layout.styles.exec(command, null, range).changed === true;
      }

      // Shows the dialog for the section at `sectionIndex` of `sections`,
      // opened on the part `focus`. Resolves with {header, footer}: the
      // values of the opened part and of any other part the user changed, or
      // null when cancelled. `pageNumber` is the number a new page field
      // shows until the pages are decorated again.
      function open({ sections, sectionIndex, focus = 'header', pageNumber = '1' } = {}) {
        checkKind(focus);
        checkIndex(sections, sectionIndex);
        const d = doc();
        const markup = (html) => editing.sanitizeHeaderFooterHtml(html, d);
        const parts = {};
        for (const kind of KINDS) parts[kind] = buildPart(partState(sections, sectionIndex, kind), markup);

        const tabs = element('div', 'hf-dialog-tabs');
        tabs.setAttribute('role', 'tablist');
        const tabButtons = {};
        for (const kind of KINDS) {
          const tab = element('button', 'hf-dialog-tab', text(kind));
          tab.type = 'button';
          tab.dataset.hfTab = kind;
          tab.setAttribute('role', 'tab');
          tab.addEventListener('click', () => select(kind));
          tabButtons[kind] = tab;
          tabs.appendChild(tab);
        }
        const toolbar = element('div', 'hf-dialog-toolbar');
        toolbar.setAttribute('role', 'toolbar');
        let current = focus;
        let lastEditor = null;
        const editable = (editor) => editor && editor.getAttribute('contenteditable') === 'true';
        // The editor a toolbar button acts on: the one last typed in on the
        // shown tab, else that tab's default editor.
        const target = () => {
          const part = parts[current];
          if (lastEditor && part.box.contains(lastEditor)) return lastEditor;
          return part.editors.html;
        };
        // A picture from the host's picker at the editor's caret (kept while
        // the picker is open), else at its end.
        const insertPicture = async (editor) => {
          let range = selectionIn(editor);
          if (!range) {
            range = doc().createRange();
            range.selectNodeContents(editor);
            range.collapse(false);
          }
          const kept = range.cloneRange();
          const picture = await editing.pickImage();
          if (!picture || !editor.isConnected) return false;
          editor.focus({ preventScroll: true });
          editing.placeImage(kept, picture);
          for (const part of Object.values(parts)) if (part.box.contains(editor)) part.touched = true;
          return true;
        };
        const command = (name) => {
          const editor = target();
          if (!editable(editor)) return false;
          if (name === 'picture') {
            insertPicture(editor).catch((error) => scope.console.error('[Orlix Write] Picture insertion failed:', error));
            return true;
          }
          const done = name === 'page' ? insertPageField(editor, String(pageNumber)) : format(editor, name);
          if (done) parts[current].touched = true;
          return done;
        };
        for (const [name, key, fallback] of TOOLBAR) {
          const button = element('button', 'hf-dialog-tool', tr(key, fallback));
          button.type = 'button';
          button.dataset.hfCommand = name;
          // The editor keeps its selection while the toolbar is used.
          button.addEventListener('pointerdown', (event) => event.preventDefault());
          button.addEventListener('mousedown', (event) => event.preventDefault());
          button.addEventListener('click', () => {
            try {
              command(name);
            } catch (error) {
              scope.console.error('[Orlix Write] Header and footer formatting failed:', error);
            }
          });
          toolbar.appendChild(button);
        }
        function select(kind) {
          current = kind;
          for (const name of KINDS) {
            parts[name].box.hidden = name !== kind;
            tabButtons[name].setAttribute('aria-selected', String(name === kind));
          }
        }
        select(focus);

        // The form is the shell's; the editors' focus and shortcuts are heard on it.
        const listen = (form) => {
          form.addEventListener('focusin', (event) => {
            const editor = event.target && event.target.closest ? event.target.closest('.hf-dialog-editor') : null;
            if (editor) lastEditor = editor;
          });
          form.addEventListener('keydown', (event) => {
            const editor = event.target && event.target.closest ? event.target.closest('.hf-dialog-editor') : null;
            const name = SHORTCUTS[String(event.key).toLowerCase()];
            if (!editor || !name || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
            event.preventDefault();
            lastEditor = editor;
            try {
              command(name);
            } catch (error) {
              scope.console.error('[Orlix Write] Header and footer formatting failed:', error);
            }
          });
          return [tabs, toolbar, parts.header.box, parts.footer.box];
        };

        const first = parts[focus].editors.html;
        return uiDialogs.formDialog({
          title: text('title'),
          className: 'hf-dialog',
          panelClassName: 'hf-dialog-form',
          body: listen,
          cancelLabel: text('cancel'),
          submitLabel: text('apply'),
          focus: editable(first) ? first : null,
          // The opened part, and any other part the user changed.
          submit: () => {
            const values = {};
            for (const kind of KINDS) {
              if (kind === focus || parts[kind].touched) values[kind] = parts[kind].read();
            }
            return values;
          },
          returnFocus: false,
        });
      }

      return {
        mount,
        KINDS,
        VARIANTS,
        TEXT,
        TEXT_KEYS,
        partState,
        storePart,
        open,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
