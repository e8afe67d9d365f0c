// The keymap: every keyboard shortcut of the editor, in the order keys are
// checked, each with the condition it needs and the command it runs. One
// keydown handler on the document reads this table; no other module binds
// document shortcuts. Conditions:
//   always   anywhere outside a modal dialog
//   editing  the caret or selection is in a page, in a header or footer being
//            edited, or an object is selected
//   page     the caret or selection is in the content of a page
//   object   an object is selected
// Nothing is checked while a text composition is in progress. Keys typed
// into a dialog, a form, a field of the ribbon or the history list stay
// there: only entries marked `fields` (saving, opening, Escape, full screen)
// run from a ribbon field, and none from a dialog. Entries marked `ifEnabled`
// (Escape, Tab, Enter, Backspace) take the key only when their command can
// run there; otherwise the key keeps its usual meaning. The wheel table holds the
// mouse wheel's entries (Ctrl+Wheel zooms the page view).
(function (root) {
  'use strict';

  const SHORTCUTS = Object.freeze([
    { keys: 'Escape', when: 'always', command: 'view.closeTransient', fields: true, ifEnabled: true },
    { keys: 'Ctrl+G', when: 'always', command: 'edit.goToPage' },
    { keys: 'Ctrl+P', when: 'always', command: 'file.print' },
    { keys: 'Ctrl+Alt+1', when: 'page', command: 'style.apply', args: 'heading1' },
    { keys: 'Ctrl+Alt+2', when: 'page', command: 'style.apply', args: 'heading2' },
    { keys: 'Ctrl+Alt+3', when: 'page', command: 'style.apply', args: 'heading3' },
    { keys: 'Ctrl+Enter', when: 'page', command: 'insert.pageBreak' },
    { keys: 'Ctrl+A', when: 'editing', command: 'edit.selectAll' },
    { keys: 'Ctrl+Home', when: 'page', command: 'edit.documentStart' },
    { keys: 'Ctrl+End', when: 'page', command: 'edit.documentEnd' },
    { keys: 'Ctrl+B', when: 'editing', command: 'format.bold' },
    { keys: 'Ctrl+I', when: 'editing', command: 'format.italic' },
    { keys: 'Ctrl+U', when: 'editing', command: 'format.underline' },
    { keys: 'Ctrl+C', when: 'editing', command: 'edit.copy' },
    { keys: 'Ctrl+X', when: 'editing', command: 'edit.cut' },
    { keys: 'Ctrl+Shift+V', when: 'page', command: 'edit.paste', args: 'text' },
    { keys: 'Ctrl+1', when: 'page', command: 'para.lineSpacing', args: 1 },
    { keys: 'Ctrl+2', when: 'page', command: 'para.lineSpacing', args: 2 },
    { keys: 'Ctrl+5', when: 'page', command: 'para.lineSpacing', args: 1.5 },
    { keys: 'Ctrl+Shift+7', when: 'page', command: 'list.numbering', args: 'decimal' },
    { keys: 'Ctrl+Shift+8', when: 'page', command: 'list.bullets', args: 'disc' },
    { keys: 'Ctrl+Shift+L', when: 'page', command: 'list.bullets', args: 'disc' },
    { keys: 'Tab', when: 'page', command: 'para.insertTab', ifEnabled: true },
    { keys: 'Shift+Tab', when: 'page', command: 'para.outdent' },
    { keys: 'Enter', when: 'page', command: 'list.enter', ifEnabled: true },
    { keys: 'Backspace', when: 'page', command: 'para.backspaceTab', ifEnabled: true },
    { keys: 'Ctrl+Z', when: 'always', command: 'history.undo' },
    { keys: 'Ctrl+Shift+Z', when: 'always', command: 'history.redo' },
    { keys: 'Ctrl+Y', when: 'always', command: 'history.redo' },
    { keys: 'Ctrl+S', when: 'always', command: 'file.save', fields: true },
    { keys: 'Ctrl+Shift+S', when: 'always', command: 'file.saveAs', fields: true },
    { keys: 'Ctrl+O', when: 'always', command: 'file.open', fields: true },
    { keys: 'Ctrl+N', when: 'always', command: 'file.new', fields: true },
    { keys: 'F11', when: 'always', command: 'view.fullScreen', fields: true },
    { keys: 'Ctrl+Plus', when: 'always', command: 'view.zoomIn' },
    { keys: 'Ctrl+Shift+Plus', when: 'always', command: 'view.zoomIn' },
    { keys: 'Ctrl+=', when: 'always', command: 'view.zoomIn' },
    { keys: 'Ctrl+-', when: 'always', command: 'view.zoomOut' },
    { keys: 'Ctrl+0', when: 'always', command: 'view.zoom100' },
  ]);

  // The mouse wheel with modifiers. The command gets {deltaY, deltaMode}.
  // A wheel with Ctrl never zooms the web view itself, wherever it turns.
  const WHEEL = Object.freeze([
    { keys: 'Ctrl+Wheel', when: 'always', command: 'view.zoomWheel' },
  ]);

  // Key names for keys whose character cannot stand in a key text.
  const KEY_NAMES = Object.freeze({ plus: '+' });

  const CONDITIONS = Object.freeze(['always', 'editing', 'page', 'object']);
  const MODIFIERS = Object.freeze(['Ctrl', 'Alt', 'Shift']);

  root.OrlixModules.define('OrlixEditorKeymap', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }, scope) {
      const { describe } = modules;

      // 'Ctrl+Shift+Z' -> {ctrl, alt, shift, key: 'z'}; the key is compared
      // in lower case, digits also by their physical key (Alt may change the
      // character a digit key types).
      function parseKeys(text) {
        if (typeof text !== 'string' || !text) throw new TypeError(`A shortcut is a key text like "Ctrl+B", got ${describe(text)}`);
        const parts = text.split('+');
        const key = parts.pop();
        if (!key) throw new TypeError(`A shortcut needs a key, got ${describe(text)}`);
        for (const part of parts) {
          if (!MODIFIERS.includes(part)) throw new TypeError(`Unknown modifier ${describe(part)} in ${describe(text)}`);
        }
        const name = key.toLowerCase();
        return { ctrl: parts.includes('Ctrl'), alt: parts.includes('Alt'), shift: parts.includes('Shift'), key: KEY_NAMES[name] || name };
      }

      const parseEntry = (entry) => {
        if (!CONDITIONS.includes(entry.when)) throw new TypeError(`Unknown shortcut condition ${describe(entry.when)}`);
        return Object.freeze({ ...entry, chord: parseKeys(entry.keys) });
      };
      const PARSED = SHORTCUTS.map(parseEntry);
      const WHEEL_PARSED = WHEEL.map(parseEntry);

      const sameModifiers = (chord, event) => Boolean(event.ctrlKey || event.metaKey) === chord.ctrl
        && Boolean(event.altKey) === chord.alt && Boolean(event.shiftKey) === chord.shift;

      // The wheel entry a wheel event stands for, or null.
      function wheelEntryFor(event) {
        if (!event) return null;
        return WHEEL_PARSED.find((entry) => sameModifiers(entry.chord, event)) || null;
      }

      function matches(chord, event) {
        if (!sameModifiers(chord, event)) return false;
        const key = String(event.key || '').toLowerCase();
        if (key === chord.key) return true;
        const digit = /^Digit([0-9])$/.exec(String(event.code || ''));
        if (digit && digit[1] === chord.key) return true;
        // Shift turns a letter's key into its capital; Shift+7 may type '/'.
        const letter = /^Key([A-Z])$/.exec(String(event.code || ''));
        return Boolean(letter && chord.shift && letter[1].toLowerCase() === chord.key);
      }

      // The shortcut entry a key event stands for (the first that matches), or null.
      function entryFor(event) {
        if (!event || event.isComposing || event.keyCode === 229) return null;
        return PARSED.find((entry) => matches(entry.chord, event)) || null;
      }

      // The text shown in tooltips for a command: its first shortcut, or ''.
      function shortcutText(commandId, args) {
        const entry = PARSED.find((item) => item.command === commandId
          && (args === undefined || item.args === undefined || item.args === args));
        return entry ? entry.keys : '';
      }

      // options: {
      //   document() -> the page's document,
      //   commands: the command registry (run, has, enabled),
      //   inPage(element) -> true for an element inside the content of a page,
      //   editingElsewhere() -> true while a header, footer or note is edited in place,
      //   objectSelected() -> true while an object is selected,
      //   selectionInPage() -> true when the document selection lies in page content,
      // }
      function create(options = {}) {
        const { commands } = options;
        if (!commands || typeof commands.run !== 'function' || typeof commands.has !== 'function') {
          throw new TypeError(`OrlixEditorKeymap.create needs the command registry, got ${describe(commands)}`);
        }
        if (typeof options.document !== 'function' || typeof options.inPage !== 'function') {
          throw new TypeError(`OrlixEditorKeymap.create needs document() and inPage(element), got ${describe(Object.keys(options))}`);
        }
        const doc = () => options.document();
        const flag = (name) => (typeof options[name] === 'function' ? Boolean(options[name]()) : false);
        const missing = [...PARSED, ...WHEEL_PARSED].filter((entry) => !commands.has(entry.command)).map((entry) => entry.command);
        if (missing.length) throw new Error(`The keymap names commands that do not exist: ${missing.join(', ')}`);
        let installed = null;

        const element = (node) => (node && node.nodeType === 1 ? node : node && node.parentNode) || null;

        // Where a key event happens: 'dialog' (a modal dialog is open or the
        // key is typed in one), 'field' (a text field, list or editable box that
        // is not the document), 'page' (page content) or 'shell' (the ribbon,
        // the workspace, the body).
        function placeOf(event) {
          const d = doc();
          const target = element(event.target);
          if (d.querySelector('dialog[open], [role="dialog"][aria-modal="true"]:not([hidden])')) return 'dialog';
          if (target && target.closest && target.closest('dialog, [role="dialog"], form, [data-keys-stay]')) return 'dialog';
          if (target && options.inPage(target)) return 'page';
          if (target && flag('editingElsewhere') && target.closest('[contenteditable="true"]')) return 'page';
          if (target && target.closest && target.closest('input, textarea, select, [contenteditable="true"], [contenteditable=""], [role="listbox"], [role="menu"]')) return 'field';
          return 'shell';
        }

        function holds(condition, place) {
          if (condition === 'always') return true;
          const object = flag('objectSelected');
          if (condition === 'object') return object;
          const inPage = place === 'page' || (place === 'shell' && flag('selectionInPage'));
          if (condition === 'page') return inPage && !flag('editingElsewhere');
          return inPage || object || flag('editingElsewhere');
        }

        // The command a key event would run here, as {entry} or null.
        function resolve(event) {
          const entry = entryFor(event);
          if (!entry) return null;
          const place = placeOf(event);
          if (place === 'dialog') return null;
          if (place === 'field' && !entry.fields) return null;
          return holds(entry.when, place) ? entry : null;
        }

        function onKeyDown(event) {
          if (event.defaultPrevented) return;
          const entry = resolve(event);
          if (!entry) return;
          // Escape is only taken when something was there to close; Tab,
          // Enter and Backspace only where the editor has its own meaning.
          if (entry.ifEnabled && !commands.enabled(entry.command)) return;
          event.preventDefault();
          if (event.repeat && entry.command === 'view.fullScreen') return;
          commands.run(entry.command, entry.args, { event });
        }

        // A wheel event with Ctrl (or Cmd) is the editor's: the web view's
        // own zoom is prevented even where no entry runs (in a dialog). An
        // earlier listener that prevented the default does not stop it.
        function onWheel(event) {
          if (!event || !(event.ctrlKey || event.metaKey)) return;
          event.preventDefault();
          const entry = wheelEntryFor(event);
          if (!entry || !event.deltaY || placeOf(event) === 'dialog' || !holds(entry.when, placeOf(event))) return;
          commands.run(entry.command, { deltaY: event.deltaY, deltaMode: event.deltaMode || 0 }, { event });
        }

        function install() {
          if (installed) throw new Error('The keymap is already installed.');
          const d = doc();
          d.addEventListener('keydown', onKeyDown);
          d.addEventListener('wheel', onWheel, { passive: false });
          installed = () => {
            d.removeEventListener('keydown', onKeyDown);
            d.removeEventListener('wheel', onWheel, { passive: false });
          };
          return installed;
        }

        return { install, resolve, placeOf, onWheel };
      }

      return { SHORTCUTS, WHEEL, CONDITIONS, parseKeys, entryFor, wheelEntryFor, shortcutText, create };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
