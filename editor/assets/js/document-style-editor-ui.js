// The style editor dialog: lists the paragraph or character styles, edits one
// (name, based on, next style, font, size, weight, style, decoration, colours,
// case, spacing, alignment, indents) with a live preview, and applies, resets,
// creates, duplicates and deletes styles through the style runtime. A change
// lays the document out again and is one undo step ("Styles changed").
(function (root) {
  'use strict';

  const PREVIEW_TEXT = 'The quick brown fox jumps over the lazy dog.';
  const NO_PARENT = 'Choose a Based on style first.';
  const DEFAULT_NAMES = ['normal', 'title', 'heading1', 'heading2', 'heading3', 'header', 'footer', 'caption', 'emphasis', 'strong', 'subtle'];
  // Choices: [value, English text]; CHOICE_KEYS holds the catalog keys in the same order.
  const CHOICES = Object.freeze({
    fontWeight: [['300', 'Light'], ['400', 'Regular'], ['500', 'Medium'], ['600', 'Semibold'], ['700', 'Bold'], ['800', 'Extra bold']],
    fontStyle: [['normal', 'Normal'], ['italic', 'Italic']],
    textDecoration: [['none', 'None'], ['underline', 'Underline'], ['line-through', 'Strikethrough']],
    textTransform: [['none', 'None'], ['uppercase', 'UPPERCASE'], ['lowercase', 'lowercase'], ['capitalize', 'Capitalize Each Word']],
    alignment: [['left', 'Left'], ['center', 'Center'], ['right', 'Right'], ['justify', 'Justify']],
  });
  const CHOICE_KEYS = Object.freeze({
    fontWeight: ['styleWeightLight', 'styleWeightRegular', 'styleWeightMedium', 'styleWeightSemibold', 'styleWeightBold', 'styleWeightExtraBold'],
    fontStyle: ['styleFontStyleNormal', 'styleFontStyleItalic'],
    textDecoration: ['styleDecorationNone', 'styleDecorationUnderline', 'styleDecorationStrikethrough'],
    textTransform: ['styleCaseNone', 'menuCaseUpper', 'menuCaseLower', 'menuCaseTitle'],
    alignment: ['styleAlignLeft', 'styleAlignCenter', 'styleAlignRight', 'styleAlignJustify'],
  });
  // Number fields: [property, label, min, max, default, step, paragraph only, label key].
  const NUMBERS = Object.freeze([
    ['fontSize', 'Size (pt)', 6, 240, 12, 0.5, false, 'styleFontSize'],
    ['letterSpacing', 'Letter spacing (pt)', -20, 100, 0, 0.1, false, 'styleLetterSpacing'],
    ['spaceBefore', 'Space before (pt)', 0, Infinity, 0, 1, true, 'styleSpaceBefore'],
    ['spaceAfter', 'Space after (pt)', 0, Infinity, 0, 1, true, 'styleSpaceAfter'],
    ['lineHeight', 'Line height', 0.6, Infinity, 1.45, 0.05, true, 'styleLineHeight'],
    ['marginLeft', 'Left indent (mm)', 0, Infinity, 0, 0.5, true, 'styleIndentLeft'],
    ['marginRight', 'Right indent (mm)', 0, Infinity, 0, 0.5, true, 'styleIndentRight'],
    ['textIndent', 'First line (mm)', -500, 500, 0, 0.5, true, 'styleIndentFirstLine'],
  ]);
  // Choice fields: [property, label, default, paragraph only, label key].
  const SELECTS = Object.freeze([
    ['fontWeight', 'Weight', '400', false, 'styleFontWeight'],
    ['fontStyle', 'Style', 'normal', false, 'styleFontStyle'],
    ['textDecoration', 'Decoration', 'none', false, 'styleDecoration'],
    ['textTransform', 'Case', 'none', false, 'styleCase'],
    ['alignment', 'Alignment', 'left', true, 'styleAlignment'],
  ]);
  const COLOUR = /^#[0-9a-f]{6}$/i;

  const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
  const has = (object, key) => Object.prototype.hasOwnProperty.call(object || {}, key);

  // "Inter · 12pt" for the list and the tiles.
  function styleSummary(resolved) {
    const family = String((resolved && resolved.fontFamily) || 'Inter').split(',')[0].trim().replace(/^['"]|['"]$/g, '') || 'Inter';
    const size = Number(resolved && resolved.fontSize);
    return `${family} · ${Number.isFinite(size) ? Math.round(size * 10) / 10 : 12}pt`;
  }

  // Styles a style may be based on: the same type, not itself and not one
  // of its descendants. `dependsOn(name, candidate)` is the runtime's test.
  function basedOnChoices(styles, name, dependsOn) {
    if (!isRecord(styles) || !has(styles, name)) throw new Error(`Unknown style: ${String(name)}`);
    const type = styles[name].type === 'character' ? 'character' : 'paragraph';
    return Object.keys(styles).filter((key) => key !== name
      && (styles[key].type === 'character' ? 'character' : 'paragraph') === type
      && !dependsOn(styles, name, key));
  }

  // The field values shown for a resolved definition.
  function fieldValues(resolved) {
    const source = isRecord(resolved) ? resolved : {};
    const values = {
      fontFamily: String(source.fontFamily || 'Inter'),
      color: COLOUR.test(String(source.color)) ? String(source.color).toLowerCase() : '#111111',
      backgroundColor: COLOUR.test(String(source.backgroundColor)) ? String(source.backgroundColor).toLowerCase() : 'transparent',
    };
    for (const [prop, , , , fallback] of NUMBERS) {
      const value = Number(source[prop]);
      values[prop] = source[prop] !== undefined && source[prop] !== null && source[prop] !== '' && Number.isFinite(value) ? value : fallback;
    }
    for (const [prop, , fallback] of SELECTS) {
      const value = source[prop] === undefined ? '' : String(source[prop]);
      values[prop] = CHOICES[prop].some(([key]) => key === value) ? value : fallback;
    }
    return values;
  }

  // A style draft from the dialog's field texts: numbers clamped to their
  // ranges, unknown choices and colours back to their defaults. A property
  // the edited style left unset stays unset while its field still shows
  // what it showed (so it keeps following the parent).
  function draftFromValues(values, type, shown) {
    if (type !== 'paragraph' && type !== 'character') throw new Error(`A style type is paragraph or character, got ${String(type)}`);
    const source = isRecord(values) ? values : {};
    const before = isRecord(shown) ? shown : {};
    const draft = {};
    const set = (prop, value) => {
      const unsetBefore = has(before, '_unset') && before._unset.includes(prop);
      if (unsetBefore && String(value) === String(fieldValues(before)[prop])) return;
      draft[prop] = value;
    };
    const family = String(source.fontFamily || '').split(',')[0].trim().replace(/["'\\;{}<>]/g, '');
    set('fontFamily', family || 'Inter');
    for (const [prop, , min, max, fallback, , paragraphOnly] of NUMBERS) {
      if (paragraphOnly && type === 'character') continue;
      const text = source[prop];
      const number = text === '' || text === null || text === undefined ? NaN : Number(text);
      set(prop, Number.isFinite(number) ? Math.min(max, Math.max(min, number)) : fallback);
    }
    for (const [prop, , fallback, paragraphOnly] of SELECTS) {
      if (paragraphOnly && type === 'character') continue;
      const value = String(source[prop] === undefined ? '' : source[prop]);
      set(prop, CHOICES[prop].some(([key]) => key === value) ? value : fallback);
    }
    set('color', COLOUR.test(String(source.color)) ? String(source.color).toLowerCase() : '#111111');
    if (type === 'character') {
      set('backgroundColor', COLOUR.test(String(source.backgroundColor)) ? String(source.backgroundColor).toLowerCase() : 'transparent');
    }
    const name = String(source.displayName === undefined ? '' : source.displayName).trim();
    if (name) draft.displayName = name;
    draft.basedOn = typeof source.basedOn === 'string' ? source.basedOn : '';
    if (type === 'paragraph' && typeof source.nextStyle === 'string' && source.nextStyle) draft.nextStyle = source.nextStyle;
    return draft;
  }

  // What the dialog shows for a stored style: its resolved values, noting the
  // properties no style in its chain sets.
  function shownFor(resolved) {
    const unset = [...NUMBERS.map(([prop]) => prop), ...SELECTS.map(([prop]) => prop), 'backgroundColor']
      .filter((prop) => resolved[prop] === undefined || resolved[prop] === null || resolved[prop] === '');
    return { ...resolved, _unset: unset };
  }

  root.OrlixModules.define('OrlixDocumentStyleEditorUI', {
    version: '1.0.0',
    needs: ['OrlixDocumentStyles'],
    optional: ['OrlixDocumentModel', 'OrlixDocumentEditCommit', 'OrlixI18n'],
    create({
      OrlixDocumentStyles: styleModule,
      OrlixDocumentModel: models,
      OrlixDocumentEditCommit: commits,
      OrlixI18n: i18n,
    }, scope) {
      const doc = () => scope.document;
      // The dialog is built in the interface language each time it opens.
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      const choicesOf = (prop) => CHOICES[prop].map(([value, text], index) => [value, tr(CHOICE_KEYS[prop][index], text)]);
      let context = null;
      const profile = () => context;
      // The editor context arrives when the main module mounts this area.
      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('This area needs the editor context.');
        context = editor;
        return true;
      }
      const model = () => (profile() ? profile().getModel() : null);
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);
      const runtime = () => {
        const layout = engine();
        if (!layout || !layout.styles) throw new Error('The style runtime is not available.');
        return layout.styles;
      };
      const styles = () => model().styles;
      const typeOf = (name) => (styles()[name] && styles()[name].type === 'character' ? 'character' : 'paragraph');
      // The name shown for a style: a default style's in the interface language.
      const displayName = (name) => styleModule.shownStyleName(name, styles()[name]);
      let open = null;

      function commit(label, mark) {
        if (commits) return commits.commitModelChange(label, mark);
        const layout = engine();
        if (layout) layout.relayout();
        if (profile() && typeof profile().markDirty === 'function') profile().markDirty(true);
        return label;
      }

      // ---- building the dialog ----

      function element(tag, props = {}, children = []) {
        const node = doc().createElement(tag);
        for (const [key, value] of Object.entries(props)) {
          if (key === 'dataset') Object.assign(node.dataset, value);
          else if (key in node && typeof value !== 'string') node[key] = value;
          else node.setAttribute(key, value);
        }
        node.append(...children);
        return node;
      }

      function labelled(text, input) {
        return element('label', { class: 'style-editor-field' }, [element('span', {}, [text]), input]);
      }

      function selectOf(name, options, value) {
        const select = element('select', { name });
        for (const [key, text] of options) select.appendChild(element('option', { value: key }, [text]));
        select.value = value;
        return select;
      }

      function fontFamilies() {
        const list = models && typeof models.fontCatalog === 'function' ? models.fontCatalog().map((entry) => entry.family) : [];
        return list.length ? list : ['Inter'];
      }

      function buildDialog() {
        const d = doc();
        const heading = tr('styleEditorTitle', 'Styles');
        const dialog = element('dialog', { class: 'orlix-ui-dialog-layer style-editor-dialog', 'aria-modal': 'true', 'aria-label': heading });
        const form = element('form', { class: 'orlix-ui-dialog style-editor', method: 'dialog' });
        const title = element('h2', { class: 'orlix-ui-dialog-title' }, [heading]);
        const types = element('div', { class: 'style-editor-types', role: 'tablist' }, [
          element('button', { type: 'button', class: 'style-editor-type', dataset: { type: 'paragraph' } },
            [tr('styleParagraphStyles', 'Paragraph styles')]),
          element('button', { type: 'button', class: 'style-editor-type', dataset: { type: 'character' } },
            [tr('styleCharacterStyles', 'Character styles')]),
        ]);
        const list = element('div', { class: 'style-editor-list', role: 'listbox', 'aria-label': heading });
        const datalist = element('datalist', { id: 'styleEditorFonts' }, fontFamilies().map((family) => element('option', { value: family })));
        const fields = element('div', { class: 'style-editor-fields' }, [
          labelled(tr('styleName', 'Name'), element('input', { type: 'text', name: 'displayName', maxlength: '80' })),
          labelled(tr('styleBasedOn', 'Based on'), element('select', { name: 'basedOn' })),
          labelled(tr('styleNextStyle', 'Next style'), element('select', { name: 'nextStyle' })),
          labelled(tr('styleFont', 'Font'), element('input', { type: 'text', name: 'fontFamily', list: 'styleEditorFonts' })),
          ...NUMBERS.map(([prop, text, min, max, , step, , key]) => labelled(tr(key, text), element('input', {
            type: 'number', name: prop, step: String(step), min: String(min), ...(Number.isFinite(max) ? { max: String(max) } : {}),
          }))),
          ...SELECTS.map(([prop, text, fallback, , key]) => labelled(tr(key, text), selectOf(prop, choicesOf(prop), fallback))),
          labelled(tr('styleColour', 'Colour'), element('input', { type: 'color', name: 'color' })),
          labelled(tr('styleBackground', 'Background'), element('input', { type: 'color', name: 'backgroundColor' })),
          labelled(tr('styleTransparentBackground', 'Transparent background'), element('input', { type: 'checkbox', name: 'transparentBackground' })),
          datalist,
        ]);
        const preview = element('div', { class: 'style-editor-preview', 'aria-label': tr('stylePreview', 'Preview') },
          [tr('stylePreviewText', PREVIEW_TEXT)]);
        const message = element('p', { class: 'style-editor-message', role: 'alert' });
        const button = (command, text) => element('button', { type: 'button', class: 'orlix-ui-dialog-button', dataset: { styleCommand: command } }, [text]);
        const actions = element('div', { class: 'style-editor-actions' }, [
          button('new', tr('styleNew', 'New')), button('duplicate', tr('styleDuplicate', 'Duplicate')),
          button('delete', tr('styleDelete', 'Delete')), button('reset', tr('styleReset', 'Reset')),
          button('parent', tr('styleUseParentFormatting', 'Use parent formatting')),
        ]);
        const closing = element('div', { class: 'orlix-ui-dialog-buttons' }, [
          button('close', tr('dialogClose', 'Close')),
          element('button', { type: 'submit', class: 'orlix-ui-dialog-button is-primary', dataset: { styleCommand: 'apply' } },
            [tr('dialogApply', 'Apply')]),
        ]);
        const body = element('div', { class: 'style-editor-body' }, [element('div', { class: 'style-editor-side' }, [types, list]),
          element('div', { class: 'style-editor-main' }, [fields, preview, message])]);
        form.append(title, body, actions, closing);
        dialog.appendChild(form);
        d.body.appendChild(dialog);
        return { dialog, form, list, preview, message, types };
      }

      // ---- state shown ----

      const input = (name) => open.form.elements.namedItem(name);

      function say(text) {
        open.message.textContent = text || '';
      }

      function fillList() {
        const { list } = open;
        list.replaceChildren();
        const all = styles();
        for (const name of Object.keys(all).filter((key) => typeOf(key) === open.type)) {
          const option = element('button', {
            type: 'button', class: 'style-editor-item', role: 'option', dataset: { style: name },
            'aria-selected': String(name === open.name),
          }, [
            element('span', { class: 'style-editor-item-name' }, [displayName(name)]),
            element('span', { class: 'style-editor-item-summary' }, [styleSummary(runtime().resolvedStyleDefinition(name))]),
          ]);
          list.appendChild(option);
        }
        for (const tab of open.types.children) tab.setAttribute('aria-selected', String(tab.dataset.type === open.type));
      }

      function showValues(values) {
        for (const [prop, value] of Object.entries(values)) {
          const field = input(prop);
          if (!field) continue;
          if (prop === 'backgroundColor') {
            field.value = value === 'transparent' ? '#ffffff' : value;
            input('transparentBackground').checked = value === 'transparent';
          } else field.value = String(value);
        }
        updatePreview();
      }

      function fillStyleChoices(select, names, noneLabel) {
        select.replaceChildren();
        if (noneLabel) select.appendChild(element('option', { value: '' }, [noneLabel]));
        for (const key of names) select.appendChild(element('option', { value: key }, [displayName(key)]));
      }

      function selectStyle(name) {
        const stored = styles()[name];
        if (!stored) throw new Error(`Unknown style: ${String(name)}`);
        open.name = name;
        open.type = typeOf(name);
        const resolved = runtime().resolvedStyleDefinition(name);
        open.shown = shownFor(resolved);
        fillList();
        input('displayName').value = displayName(name);
        fillStyleChoices(input('basedOn'), basedOnChoices(styles(), name, styleModule.styleDependsOn), tr('styleBasedOnNone', 'None'));
        input('basedOn').value = stored.basedOn && has(styles(), stored.basedOn) ? stored.basedOn : '';
        const paragraphs = Object.keys(styles()).filter((key) => typeOf(key) === 'paragraph');
        fillStyleChoices(input('nextStyle'), paragraphs, '');
        input('nextStyle').value = stored.nextStyle || 'normal';
        for (const [prop, , , , , , paragraphOnly] of NUMBERS) input(prop).closest('label').hidden = paragraphOnly && open.type === 'character';
        for (const [prop, , , paragraphOnly] of SELECTS) input(prop).closest('label').hidden = paragraphOnly && open.type === 'character';
        input('nextStyle').closest('label').hidden = open.type === 'character';
        input('backgroundColor').closest('label').hidden = open.type !== 'character';
        input('transparentBackground').closest('label').hidden = open.type !== 'character';
        open.form.querySelector('[data-style-command="delete"]').disabled = DEFAULT_NAMES.includes(name);
        open.form.querySelector('[data-style-command="reset"]').disabled = !DEFAULT_NAMES.includes(name);
        showValues(fieldValues(resolved));
        say('');
      }

      function formValues() {
        const values = {};
        for (const field of open.form.elements) {
          if (field.name) values[field.name] = field.type === 'checkbox' ? field.checked : field.value;
        }
        if (values.transparentBackground) values.backgroundColor = 'transparent';
        delete values.transparentBackground;
        return values;
      }

      // A name field still showing a default style's translated name leaves
      // the stored name as it is.
      function currentDraft() {
        const values = formValues();
        if (String(values.displayName || '').trim() === displayName(open.name)) values.displayName = '';
        return draftFromValues(values, open.type, open.shown);
      }

      function updatePreview() {
        const resolved = { ...runtime().resolvedStyleDefinition(open.name), ...currentDraft(), type: open.type };
        const declarations = styleModule.cssDeclarations(resolved).filter(([property]) => !/^margin|^display$/.test(property));
        open.preview.removeAttribute('style');
        for (const [property, value] of declarations) open.preview.style.setProperty(property, value);
      }

      // A new parent: the fields of properties the style does not set itself
      // take the parent's values.
      function onBasedOnChange() {
        const parent = input('basedOn').value;
        if (!parent) return;
        const own = new Set(Array.isArray(styles()[open.name]._explicit) ? styles()[open.name]._explicit : []);
        const values = fieldValues(runtime().resolvedStyleDefinition(parent));
        const copy = {};
        for (const [prop, value] of Object.entries(values)) if (!own.has(prop)) copy[prop] = value;
        showValues(copy);
      }

      function useParentFormatting() {
        const parent = input('basedOn').value;
        if (!parent) {
          say(tr('styleNoParent', NO_PARENT));
          return false;
        }
        showValues(fieldValues(runtime().resolvedStyleDefinition(parent)));
        return true;
      }

      // ---- commands ----

      function apply() {
        const result = runtime().applyStyleEdit(open.name, currentDraft());
        if (!result.ok) {
          say(result.message);
          return result;
        }
        commit(result.label, open.mark);
        selectStyle(open.name);
        return result;
      }

      function reset() {
        const result = runtime().resetStyle(open.name);
        commit(result.label, open.mark);
        selectStyle(open.name);
        return result;
      }

      // Sleeping pages keep their blocks as saved markup: a deleted style
      // leaves that markup too, or it would come back with the page.
      function releaseOnSleepingPages(name) {
        const layout = engine();
        const pages = layout && layout.runtime;
        if (!pages || typeof pages.isVirtualized !== 'function' || typeof pages.peekContentHtml !== 'function') return 0;
        let count = 0;
        for (const page of Array.from(pages.pages())) {
          if (!pages.isVirtualized(page)) continue;
          const html = pages.peekContentHtml(page);
          if (typeof html !== 'string') continue;
          const holder = doc().createElement('template');
          holder.innerHTML = html;
          if (!runtime().releaseStyle(name, holder.content)) continue;
          pages.updateSnapshot(page, holder.innerHTML);
          count += 1;
        }
        return count;
      }

      function remove() {
        const name = open.name;
        const result = runtime().deleteStyle(name, doc().getElementById('pageStack'));
        releaseOnSleepingPages(name);
        commit(result.label, open.mark);
        selectStyle(open.type === 'character' ? 'emphasis' : 'normal');
        return result;
      }

      function run(command) {
        switch (command) {
          case 'apply': return apply();
          case 'reset': return reset();
          case 'delete': return remove();
          case 'new': return selectStyle(runtime().newStyle(open.type));
          case 'duplicate': return selectStyle(runtime().duplicateStyle(open.name));
          case 'parent': return useParentFormatting();
          case 'close': return close();
          default: throw new Error(`Unknown style editor command: ${String(command)}`);
        }
      }

      function close() {
        if (!open) return false;
        const { dialog, resolve } = open;
        open = null;
        if (dialog.open) dialog.close();
        dialog.remove();
        resolve();
        return true;
      }

      // Opens the editor on a style (default: the paragraph style at the
      // caret, else "normal"). Resolves when the dialog closes.
      function openEditor(name) {
        if (open) close();
        const m = model();
        if (!m) throw new Error('There is no document whose styles could be edited.');
        const start = typeof name === 'string' && has(m.styles, name) ? name : 'normal';
        const mark = commits ? commits.bookmark(commits.selectionRange()) : null;
        const parts = buildDialog();
        return new Promise((resolve) => {
          open = { ...parts, resolve, mark, name: start, type: typeOf(start), shown: null };
          const { form, list, types, dialog } = parts;
          form.addEventListener('submit', (event) => { event.preventDefault(); run('apply'); });
          form.addEventListener('click', (event) => {
            const target = event.target.closest ? event.target.closest('[data-style-command]') : null;
            if (target && target.type !== 'submit') run(target.dataset.styleCommand);
          });
          list.addEventListener('click', (event) => {
            const item = event.target.closest ? event.target.closest('[data-style]') : null;
            if (item) selectStyle(item.dataset.style);
          });
          types.addEventListener('click', (event) => {
            const tab = event.target.closest ? event.target.closest('[data-type]') : null;
            if (tab) selectStyle(tab.dataset.type === 'character' ? 'emphasis' : 'normal');
          });
          form.addEventListener('input', (event) => { if (event.target.name !== 'basedOn') updatePreview(); });
          form.addEventListener('change', (event) => {
            if (event.target.name === 'basedOn') onBasedOnChange();
            updatePreview();
          });
          dialog.addEventListener('cancel', (event) => { event.preventDefault(); close(); });
          selectStyle(start);
          if (typeof dialog.showModal === 'function') dialog.showModal();
          else dialog.setAttribute('open', '');
        });
      }

      return {
        mount,
        PREVIEW_TEXT,
        styleSummary,
        basedOnChoices,
        fieldValues,
        draftFromValues,
        shownFor,
        open: openEditor,
        close,
        isOpen: () => open !== null,
        selectStyle: (name) => { if (!open) throw new Error('The style editor is not open.'); return selectStyle(name); },
        command: (name) => { if (!open) throw new Error('The style editor is not open.'); return run(name); },
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
