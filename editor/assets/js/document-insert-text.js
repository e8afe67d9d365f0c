// Small insertions at the selection: the current date and time as plain text,
// and a symbol from the "Symbols" picker. The text is typed into the page the
// way a key would type it (so a selection is replaced and live reflow moves
// what no longer fits), then committed as one undo step of its own.
(function (root) {
  'use strict';

  const SYMBOLS = Object.freeze('© ® ™ ° ± × ÷ ≠ ≈ ≤ ≥ ∞ √ π Σ Δ Ω µ € £ ¥ ¢ → ← ↑ ↓ ↔ ⇒ ▶ ⏹ ⏸ ✓ ✗ ★ ☆ ♥ • … – — “ ” ‘ ’ « » § ¶'.split(' '));

  root.OrlixModules.define('OrlixDocumentInsertText', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixUiDialogs', 'OrlixDocumentPageDom'],
    optional: [],
    create({ OrlixModules: modules, OrlixUiDialogs: dialogs, OrlixDocumentPageDom: pageDom }, scope) {
      const { describe } = modules;
      let context = null;

      function editor() {
        if (!context) throw new Error('Inserting text needs the editor to have started.');
        return context;
      }

      const tr = (key, fallback) => editor().translate(key, fallback);

      // The date and time in the interface language's default form.
      function dateTimeText(date = new Date(), locale) {
        if (!(date instanceof Date) || Number.isNaN(date.getTime())) throw new TypeError(`dateTimeText needs a date, got ${describe(date)}`);
        return date.toLocaleString(locale || undefined);
      }

      // The content box holding the live selection, or null.
      function selectedBox() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        return pageDom.contentBoxOf(selection.getRangeAt(0).startContainer);
      }

      // Types `text` at the selection and records it as one step under `label`.
      // False when the selection is not in a page.
      function insertAtSelection(text, label) {
        if (typeof text !== 'string' || !text) throw new TypeError(`Inserting needs a text, got ${describe(text)}`);
        const session = editor().session();
        const selection = editor().selection();
        const box = selectedBox();
        if (!session || !box) return false;
        session.flushPendingHistory();
        box.focus({ preventScroll: true });
        editor().document().execCommand('insertText', false, text);
        const bookmark = selection ? selection.captureLogicalSelection() : null;
        const viewport = selection ? selection.currentCaretViewport() : null;
        session.commitLocalChange(label, bookmark, viewport, [selectedBox() || box]);
        return true;
      }

      function insertDateTime() {
        const page = editor().document();
        return insertAtSelection(dateTimeText(new Date(), page.documentElement.lang), tr('historyDateTimeInserted', 'Date and time inserted'));
      }

      // A symbol given, or the one chosen in the picker; the selection is
      // remembered while the picker has the focus and put back before typing.
      async function insertSymbol(symbol) {
        if (symbol !== undefined && !SYMBOLS.includes(symbol)) throw new RangeError(`Not a symbol of the picker: ${describe(symbol)}`);
        const selection = editor().selection();
        const remembered = selection ? selection.captureLogicalSelection() : null;
        const chosen = symbol !== undefined ? symbol : await pickSymbol();
        if (!chosen) return false;
        if (remembered && selection) selection.restoreLogicalSelection(remembered);
        return insertAtSelection(chosen, tr('historySymbolInserted', 'Symbol inserted'));
      }

      // The picker: a grid of the symbols; a click chooses one at once.
      function pickSymbol() {
        return dialogs.formDialog({
          title: tr('insertSymbolsTitle', 'Symbols'),
          submitLabel: tr('insertSymbolChoose', 'Insert'),
          cancelLabel: tr('dialogCancel', 'Cancel'),
          panelClassName: 'symbol-picker',
          backdropCancels: true,
          body(form) {
            const page = form.ownerDocument;
            const value = page.createElement('input');
            value.type = 'hidden';
            value.name = 'symbol';
            value.value = SYMBOLS[0];
            const grid = page.createElement('div');
            grid.className = 'symbol-grid';
            grid.setAttribute('role', 'listbox');
            grid.setAttribute('aria-label', tr('insertSymbolsTitle', 'Symbols'));
            for (const symbol of SYMBOLS) {
              const button = page.createElement('button');
              button.type = 'button';
              button.className = 'symbol-choice';
              button.textContent = symbol;
              button.setAttribute('role', 'option');
              button.addEventListener('click', () => {
                value.value = symbol;
                form.requestSubmit();
              });
              grid.appendChild(button);
            }
            return [value, grid];
          },
          focus: '.symbol-choice',
          submit: (values) => values.symbol,
        });
      }

      function mount(given) {
        if (!given || typeof given.session !== 'function' || typeof given.translate !== 'function') {
          throw new TypeError(`Inserting text needs the editor context, got ${describe(given)}`);
        }
        context = given;
        return true;
      }

      return { SYMBOLS, mount, dateTimeText, insertDateTime, insertSymbol };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
