// The editor session's dialogs: the "New document" dialog, "Document
// properties", the word-count dialog and the history list that opens under a
// History button. Dialogs are in-page, answer with promises and work from the
// keyboard: Enter confirms, Escape cancels.
(function (root) {
  'use strict';

  const UNTITLED = 'Untitled document';
  const PAGE_SIZES = Object.freeze(['A4', 'Letter', 'Legal', 'A5', 'A3']);
  const ORIENTATIONS = Object.freeze(['portrait', 'landscape']);
  const MARGIN_PRESETS = Object.freeze(['normal', 'narrow', 'wide']);
  const POPOVER_GAP = 6;
  const POPOVER_MARGIN = 8;

  root.OrlixModules.define('OrlixDocumentSessionDialogs', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixUiDialogs'],
    optional: ['OrlixI18n'],
    create(collaborators, scope) {
      const { OrlixModules: modules, OrlixUiDialogs: uiDialogs, OrlixI18n: i18n } = collaborators;
      const isFn = (value) => typeof value === 'function';
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const { describe } = modules;
      // The catalog text of the interface language, else the English wording.
      const tr = (key, fallback) => (i18n && isFn(i18n.tr) ? i18n.tr(key, fallback) : fallback);
      // An error as the user reads it: one naming its catalog text
      // (catalogKey, catalogVars) in the interface language, its English
      // message otherwise.
      const shownError = (error) => {
        const english = error && error.message ? error.message : String(error);
        if (!error || typeof error.catalogKey !== 'string' || !i18n || !isFn(i18n.tf)) return english;
        return i18n.tf(error.catalogKey, error.catalogVars || {}, english);
      };
      // The words the lists show for their values; the values stay as they are.
      const CHOICE_TEXTS = Object.freeze({
        portrait: ['sessionOrientationPortrait', 'portrait'],
        landscape: ['sessionOrientationLandscape', 'landscape'],
        normal: ['sessionMarginsNormal', 'normal'],
        narrow: ['sessionMarginsNarrow', 'narrow'],
        wide: ['sessionMarginsWide', 'wide'],
      });

      // ---- decisions (no DOM) ---------------------------------------------------

      function pick(name, value, allowed) {
        if (!allowed.includes(value)) {
          throw new RangeError(`The new-document ${name} must be one of ${allowed.join(', ')}, got ${describe(value)}`);
        }
        return value;
      }

      // The fields the session builds a new document from; an empty title
      // stands for "Untitled document".
      function newDocumentFields(values) {
        if (!isRecord(values)) throw new TypeError(`The new-document fields must be a record, got ${describe(values)}`);
        const title = typeof values.title === 'string' ? values.title.trim() : '';
        return {
          title: title || UNTITLED,
          size: pick('page size', values.size, PAGE_SIZES),
          orientation: pick('orientation', values.orientation, ORIENTATIONS),
          margins: pick('margins', values.margins, MARGIN_PRESETS),
        };
      }

      // What the properties dialog hands back to the session.
      function propertiesAnswer(values) {
        if (!isRecord(values)) throw new TypeError(`The properties must be a record, got ${describe(values)}`);
        const text = (value) => (typeof value === 'string' ? value : '');
        return { title: text(values.title), author: text(values.author), description: text(values.description) };
      }

      // A date and time of the model in the user's locale; "" for none.
      function formatDateTime(iso, locale) {
        if (typeof iso !== 'string' || !iso) return '';
        const date = new Date(iso);
        if (Number.isNaN(date.getTime())) return '';
        return date.toLocaleString(locale || undefined);
      }

      function formatClock(ms, locale) {
        const date = new Date(Number(ms));
        if (Number.isNaN(date.getTime())) return '';
        return date.toLocaleTimeString(locale || undefined, { hour: '2-digit', minute: '2-digit' });
      }

      // The history list: "position/count" and one row per entry, the
      // current one marked "current" and the undone ones "future".
      function historyView(rows, locale) {
        if (!Array.isArray(rows)) throw new TypeError(`The history list needs a list of entries, got ${describe(rows)}`);
        const current = rows.findIndex((row) => row && row.current === true);
        return {
          count: `${current + 1}/${rows.length}`,
          rows: rows.map((row, position) => ({
            index: Number.isInteger(row.index) ? row.index : position,
            label: String(row.label || ''),
            time: formatClock(row.time, locale),
            state: row.current ? 'current' : (row.future ? 'future' : 'past'),
          })),
        };
      }

      // Where the history list goes: 6 px below its button, or above it when
      // there is no room below, and 8 px inside the window either way.
      function popoverPosition(anchor, size, viewport) {
        for (const [name, value, keys] of [['anchor', anchor, ['left', 'top', 'bottom']], ['size', size, ['width', 'height']], ['viewport', viewport, ['width', 'height']]]) {
          if (!isRecord(value) || keys.some((key) => !Number.isFinite(value[key]))) {
            throw new TypeError(`popoverPosition needs a ${name} with ${keys.join(', ')}, got ${describe(value)}`);
          }
        }
        let top = anchor.bottom + POPOVER_GAP;
        let above = false;
        if (top + size.height > viewport.height - POPOVER_MARGIN) {
          above = true;
          top = anchor.top - POPOVER_GAP - size.height;
        }
        const highest = viewport.height - POPOVER_MARGIN - size.height;
        top = Math.max(POPOVER_MARGIN, Math.min(top, highest));
        const widest = viewport.width - POPOVER_MARGIN - size.width;
        const left = Math.max(POPOVER_MARGIN, Math.min(anchor.left, widest));
        return { left, top, above };
      }

      // The word-count dialog's rows, in the order they are shown.
      function wordCountRows(figures) {
        if (!isRecord(figures)) throw new TypeError(`The word count needs its figures, got ${describe(figures)}`);
        const number = (key) => {
          const value = Number(figures[key]);
          if (!Number.isFinite(value) || value < 0) throw new RangeError(`The word count ${key} must be a count, got ${describe(figures[key])}`);
          return value;
        };
        return [
          [tr('sessionWordCountWords', 'Words'), number('words')],
          [tr('sessionWordCountParagraphs', 'Paragraphs'), number('paragraphs')],
          [tr('sessionWordCountCharacters', 'Characters (no spaces)'), number('charactersWithoutSpaces')],
          [tr('sessionWordCountCharactersSpaces', 'Characters (with spaces)'), number('charactersWithSpaces')],
          [tr('sessionWordCountPages', 'Pages'), Math.max(1, number('pages'))],
        ];
      }

      // Which History buttons are usable.
      function historyButtonStates(history) {
        if (!history) return { undo: false, redo: false, show: false };
        return {
          undo: Boolean(history.canUndo()),
          redo: Boolean(history.canRedo()),
          show: history.size() > 0,
        };
      }

      // ---- page helpers -----------------------------------------------------------

      const doc = () => scope.document;
      const locale = () => {
        const d = doc();
        return (d && d.documentElement && d.documentElement.lang) || undefined;
      };

      function element(tag, className, text) {
        const node = doc().createElement(tag);
        if (className) node.className = className;
        if (text !== undefined) node.textContent = text;
        return node;
      }

      // A labelled form control.
      function field(label, control, wide) {
        const wrapper = element('label', wide ? 'session-dialog-field is-wide' : 'session-dialog-field');
        wrapper.append(element('span', 'session-dialog-caption', label), control);
        return wrapper;
      }

      function textInput(name, value, readOnly) {
        const input = element('input', 'session-dialog-input');
        input.type = 'text';
        input.name = name;
        input.value = value;
        if (readOnly) {
          input.readOnly = true;
          input.tabIndex = -1;
        }
        return input;
      }

      function choice(name, values, selected) {
        const select = element('select', 'session-dialog-input');
        select.name = name;
        for (const value of values) {
          const shown = Object.prototype.hasOwnProperty.call(CHOICE_TEXTS, value) ? tr(...CHOICE_TEXTS[value]) : value;
          const option = element('option', '', shown);
          option.value = value;
          select.appendChild(option);
        }
        select.value = values.includes(selected) ? selected : values[0];
        return select;
      }

      // A modal form dialog (the shared shell) with sections of fields.
      // Resolves with the named values when submitted (Enter or the primary
      // button), or null when cancelled (Escape, Cancel, a click beside the
      // panel). Without a cancel label the primary button only closes it and
      // every way of closing resolves with true.
      function formDialog({ title, className, sections, submitLabel, cancelLabel, focus }) {
        const closeOnly = !cancelLabel;
        return uiDialogs.formDialog({
          title,
          className: `session-dialog ${className || ''}`.trim(),
          panelClassName: 'session-dialog-panel',
          body: sections.map((section) => {
            const box = element('fieldset', 'session-dialog-section');
            if (section.heading) box.appendChild(element('legend', 'session-dialog-legend', section.heading));
            box.append(...section.fields);
            return box;
          }),
          submitLabel,
          cancelLabel,
          focus: focus || 'button[data-action="submit"]',
          submit: closeOnly ? () => true : undefined,
          cancelValue: closeOnly ? true : null,
          returnFocus: !closeOnly,
          backdropCancels: true,
          noValidate: true,
        });
      }

      // ---- the dialogs --------------------------------------------------------------

      // defaults: {title, size, orientation, margins}; resolves with the
      // fields for the new document, or null when cancelled. The default
      // title is shown in the interface language; kept as it is, the
      // document gets the default title every document is saved with.
      async function showNewDocument(defaults = {}) {
        const start = isRecord(defaults) ? defaults : {};
        const given = typeof start.title === 'string' ? start.title : UNTITLED;
        const shownDefault = tr('untitledDocument', UNTITLED);
        const values = await formDialog({
          title: tr('sessionNewDocumentTitle', 'New document'),
          className: 'session-new-document',
          sections: [{
            fields: [
              field(tr('sessionFieldTitle', 'Title'), textInput('title', given === UNTITLED ? shownDefault : given), true),
              field(tr('sessionFieldPageSize', 'Page size'), choice('size', PAGE_SIZES, start.size)),
              field(tr('sessionFieldOrientation', 'Orientation'), choice('orientation', ORIENTATIONS, start.orientation)),
              field(tr('sessionFieldMargins', 'Margins'), choice('margins', MARGIN_PRESETS, start.margins)),
            ],
          }],
          cancelLabel: tr('dialogCancel', 'Cancel'),
          submitLabel: tr('dialogCreate', 'Create'),
          focus: 'input[name="title"]',
        });
        if (!values) return null;
        const title = typeof values.title === 'string' && values.title.trim() === shownDefault ? UNTITLED : values.title;
        return newDocumentFields({ ...values, title });
      }

      // model: a copy of the document model; resolves with {title, author,
      // description} for the session to apply, or null when cancelled.
      async function showProperties(model) {
        if (!isRecord(model)) throw new TypeError(`The properties dialog needs the document model, got ${describe(model)}`);
        const metadata = isRecord(model.metadata) ? model.metadata : {};
        const description = element('textarea', 'session-dialog-input');
        description.name = 'description';
        description.rows = 4;
        description.value = typeof metadata.description === 'string' ? metadata.description : '';
        const values = await formDialog({
          title: tr('sessionPropertiesTitle', 'Document properties'),
          className: 'session-properties',
          sections: [{
            heading: tr('sessionPropertiesGeneral', 'General'),
            fields: [
              field(tr('sessionFieldTitle', 'Title'), textInput('title', typeof model.title === 'string' ? model.title : ''), true),
              field(tr('sessionFieldAuthor', 'Author'), textInput('author', typeof metadata.author === 'string' ? metadata.author : ''), true),
              field(tr('sessionFieldDescription', 'Description'), description, true),
              field(tr('sessionFieldCreated', 'Created'), textInput('createdAt', formatDateTime(model.createdAt, locale()), true)),
              field(tr('sessionFieldModified', 'Modified'), textInput('updatedAt', formatDateTime(model.updatedAt, locale()), true)),
            ],
          }],
          cancelLabel: tr('dialogCancel', 'Cancel'),
          submitLabel: tr('dialogApply', 'Apply'),
          focus: 'input[name="title"]',
        });
        return values ? propertiesAnswer(values) : null;
      }

      // figures: the session's dialog counts; resolves once it is closed.
      async function showWordCount(figures) {
        const rows = wordCountRows(figures);
        const table = element('dl', 'session-word-count');
        for (const [label, value] of rows) {
          table.append(element('dt', '', label), element('dd', '', value.toLocaleString(locale())));
        }
        await formDialog({
          title: tr('sessionWordCountTitle', 'Word count'),
          className: 'session-word-count-dialog',
          sections: [{ fields: [table] }],
          submitLabel: tr('dialogOk', 'OK'),
        });
        return rows;
      }

      // ---- the history list -------------------------------------------------------------

      let popover = null; // {element, anchor, history, onPointer, restoreFocus}

      function closeHistoryList({ refocus = true } = {}) {
        if (!popover) return false;
        const open = popover;
        popover = null;
        doc().removeEventListener('pointerdown', open.onPointer, true);
        open.element.remove();
        if (open.anchor) open.anchor.setAttribute('aria-expanded', 'false');
        if (refocus && open.anchor && open.anchor.isConnected) open.anchor.focus({ preventScroll: true });
        return true;
      }

      function fillHistoryList(list, history, choose) {
        const view = historyView(history.list(), locale());
        list.replaceChildren();
        list.appendChild(element('div', 'history-popover-count', view.count));
        const rows = element('div', 'history-popover-rows');
        rows.setAttribute('role', 'list');
        for (const row of view.rows) {
          const entry = element('button', `history-popover-entry ${row.state}`);
          entry.type = 'button';
          entry.dataset.historyIndex = String(row.index);
          entry.setAttribute('role', 'listitem');
          if (row.state === 'current') entry.setAttribute('aria-current', 'step');
          entry.append(element('span', 'history-popover-label', row.label), element('span', 'history-popover-time', row.time));
          entry.addEventListener('pointerdown', (event) => event.preventDefault());
          entry.addEventListener('click', () => choose(row.index));
          rows.appendChild(entry);
        }
        list.appendChild(rows);
      }

      function placeHistoryList(list, anchor) {
        const win = scope;
        const rect = anchor.getBoundingClientRect();
        const place = popoverPosition(
          { left: rect.left, top: rect.top, bottom: rect.bottom },
          { width: list.offsetWidth, height: list.offsetHeight },
          { width: win.innerWidth, height: win.innerHeight },
        );
        list.style.left = `${place.left}px`;
        list.style.top = `${place.top}px`;
        list.classList.toggle('is-above', place.above);
      }

      // Opens the list under its button; choosing an entry restores it.
      function openHistoryList(anchor, session) {
        if (!session) return null;
        closeHistoryList({ refocus: false });
        const history = session.history;
        const list = element('div', 'history-popover');
        list.setAttribute('role', 'dialog');
        list.setAttribute('aria-label', tr('uiHistoryList', 'History'));
        list.dataset.historyPopover = '1';
        const choose = (index) => {
          closeHistoryList();
          session.restoreHistory(index);
        };
        fillHistoryList(list, history, choose);
        list.addEventListener('keydown', (event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            closeHistoryList();
            return;
          }
          if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp' && event.key !== 'Home' && event.key !== 'End') return;
          const entries = Array.from(list.querySelectorAll('.history-popover-entry'));
          if (!entries.length) return;
          event.preventDefault();
          const at = entries.indexOf(doc().activeElement);
          let next = at;
          if (event.key === 'Home') next = 0;
          else if (event.key === 'End') next = entries.length - 1;
          else next = Math.max(0, Math.min(entries.length - 1, at + (event.key === 'ArrowDown' ? 1 : -1)));
          entries[next].focus();
        });
        list.style.position = 'fixed';
        list.style.visibility = 'hidden';
        doc().body.appendChild(list);
        placeHistoryList(list, anchor);
        list.style.visibility = '';
        const onPointer = (event) => {
          const target = event.target;
          if (list.contains(target) || (anchor && anchor.contains(target))) return;
          closeHistoryList({ refocus: false });
        };
        doc().addEventListener('pointerdown', onPointer, true);
        popover = { element: list, anchor, history, onPointer };
        anchor.setAttribute('aria-expanded', 'true');
        const current = list.querySelector('.history-popover-entry.current') || list.querySelector('.history-popover-entry');
        if (current) current.focus({ preventScroll: true });
        return list;
      }

      // options: session() -> the editor session (read late: the session is
      // made after this), notify(text, kind) for failures of a command.
      // Returns {dialogs, historyChanged(history), openHistoryList(anchor),
      // toggleHistoryList(anchor), isHistoryOpen(), closeHistoryList()}.
      function create(options = {}) {
        if (!isRecord(options) || !isFn(options.session)) {
          throw new TypeError(`OrlixDocumentSessionDialogs.create needs a session getter, got ${describe(options && options.session)}`);
        }
        const session = () => options.session();
        const report = (error) => {
          if (isFn(options.notify)) options.notify(shownError(error), 'error');
          else scope.console.error('[Orlix Write]', error);
        };
        const attempt = (work) => {
          try {
            return Promise.resolve(work()).catch(report);
          } catch (error) {
            report(error);
            return Promise.resolve();
          }
        };
        // The History button's list: opened under its button, closed by a
        // second press, by Escape or by a press elsewhere.
        function toggleHistoryList(anchor) {
          if (popover && (!anchor || popover.anchor === anchor)) return closeHistoryList();
          if (!anchor) throw new TypeError('The history list opens under its button; none was given.');
          return Boolean(openHistoryList(anchor, session()));
        }
        return {
          dialogs: { newDocument: showNewDocument, properties: showProperties, wordCount: showWordCount },
          historyChanged: (history) => {
            if (popover && popover.history === history) {
              fillHistoryList(popover.element, history, (index) => {
                closeHistoryList();
                const s = session();
                if (s) s.restoreHistory(index);
              });
            }
          },
          openHistoryList: (anchor) => openHistoryList(anchor, session()),
          toggleHistoryList,
          isHistoryOpen: () => Boolean(popover),
          closeHistoryList,
          attempt,
        };
      }

      return {
        UNTITLED,
        PAGE_SIZES,
        ORIENTATIONS,
        MARGIN_PRESETS,
        newDocumentFields,
        propertiesAnswer,
        formatDateTime,
        historyView,
        popoverPosition,
        wordCountRows,
        historyButtonStates,
        showNewDocument,
        showProperties,
        showWordCount,
        create,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
