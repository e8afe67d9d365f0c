// The Home ribbon tab: undo and redo, the font controls (family from the font
// catalog, size, grow and shrink, change case, bold, italic, underline,
// strikethrough, subscript, superscript, clear formatting) and the quick
// style tiles with "More styles" and "Manage styles", plus the keyboard
// shortcuts Ctrl+B, Ctrl+I, Ctrl+U and Ctrl+Alt+1, 2, 3. The buttons show the
// formatting of the caret or the selection. The commands themselves are the
// formatting module's (the editor's selection across pages, one undo step
// each); this module builds the controls and calls it.
(function (root) {
  'use strict';

  const QUICK_STYLES = Object.freeze(['normal', 'title', 'heading1', 'heading2', 'heading3']);
  const TOGGLES = Object.freeze(['bold', 'italic', 'underline', 'strikethrough', 'subscript', 'superscript']);
  const CASES = Object.freeze([['lower', 'lowercase'], ['upper', 'UPPERCASE'], ['title', 'Capitalize Each Word']]);
  const NO_MORE_STYLES = 'No additional styles';
  // Ctrl (or Cmd) shortcuts: [key, alt, shift] -> command.
  const SHORTCUTS = Object.freeze([
    { key: 'b', alt: false, action: ['format', 'bold'], where: 'editing' },
    { key: 'i', alt: false, action: ['format', 'italic'], where: 'editing' },
    { key: 'u', alt: false, action: ['format', 'underline'], where: 'editing' },
    { key: '1', alt: true, action: ['style', 'heading1'], where: 'page' },
    { key: '2', alt: true, action: ['style', 'heading2'], where: 'page' },
    { key: '3', alt: true, action: ['style', 'heading3'], where: 'page' },
  ]);

  // The shortcut a key event stands for, or null. Digits are read from the
  // physical key as well, since Alt may change the character typed.
  function shortcutFor(event) {
    if (!event || event.isComposing || !(event.ctrlKey || event.metaKey) || event.shiftKey) return null;
    const key = String(event.key || '').toLowerCase();
    const digit = /^Digit([0-9])$/.exec(String(event.code || ''));
    const typed = event.altKey && digit ? digit[1] : key;
    return SHORTCUTS.find((entry) => entry.key === typed && entry.alt === Boolean(event.altKey)) || null;
  }

  root.OrlixModules.define('OrlixDocumentHomeRibbonUI', {
    version: '1.0.0',
    needs: ['OrlixDocumentStyles', 'OrlixDocumentEditCommit', 'OrlixDocumentFormatting', 'OrlixRibbonTabs', 'OrlixRibbonMenus'],
    optional: ['OrlixDocumentProfile', 'OrlixDocumentModel', 'OrlixDocumentStyleEditorUI', 'OrlixDocumentHeaderFooterEditing'],
    create({
      OrlixDocumentStyles: styleModule,
      OrlixDocumentEditCommit: commits,
      OrlixDocumentFormatting: formatting,
      OrlixRibbonTabs: ribbonTabs,
      OrlixRibbonMenus: ribbonMenus,
      OrlixDocumentProfile: profileModule,
      OrlixDocumentModel: models,
      OrlixDocumentStyleEditorUI: styleEditor,
      OrlixDocumentHeaderFooterEditing: headerFooter,
    }, scope) {
      const doc = () => scope.document;
      const profile = () => profileModule || scope.OrlixDocumentProfile || null;
      const model = () => (profile() ? profile().getModel() : null);
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);
      const styles = () => {
        const layout = engine();
        return layout && layout.styles ? layout.styles : null;
      };
      const editingHeader = () => Boolean(headerFooter && headerFooter.isEditing());
      let snapshot = null;
      let panel = null;

      function toast(text) {
        const region = doc().getElementById('toastRegion');
        if (!region) return;
        const item = doc().createElement('div');
        item.className = 'orlix-toast';
        item.dataset.kind = 'info';
        item.textContent = text;
        region.append(item);
        scope.setTimeout(() => item.remove(), 5000);
      }

      // ---- where the selection is ----

      const elementOf = (node) => (node && node.nodeType === 1 ? node : node && node.parentNode);

      function inPage(node) {
        const element = elementOf(node);
        return Boolean(element && element.closest && element.closest('#pageStack .page-content'));
      }

      function liveRange() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        return selection && selection.rangeCount ? selection.getRangeAt(0) : null;
      }

      // The range a command works on: the one saved when a ribbon field took
      // the focus, else the live selection inside a page.
      function workRange() {
        const range = snapshot || liveRange();
        return range && inPage(range.startContainer) && inPage(range.endContainer) ? range : null;
      }

      function rememberSelection() {
        const range = liveRange();
        if (!range) return;
        const element = elementOf(range.startContainer);
        if (inPage(range.startContainer) || (element && element.closest && element.closest('[data-hf-editing="1"]'))) snapshot = range.cloneRange();
      }

      // Puts a remembered selection back before a command runs from a field.
      function reselect() {
        if (!snapshot) return;
        const editable = elementOf(snapshot.startContainer).closest('[contenteditable="true"]');
        if (editable && doc().activeElement !== editable) editable.focus({ preventScroll: true });
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(snapshot);
        snapshot = null;
      }

      // ---- the commands (the formatting module's) ----

      const editorContext = () => (profile() && engine() ? profile() : null);

      // A direct formatting command on the selection (or in the header or
      // footer being edited). Returns the history label, or '' when nothing
      // was recorded.
      function format(command, value = null) {
        if (editingHeader()) reselect();
        else snapshot = null;
        const label = editingHeader() || editorContext() ? formatting.format(editorContext(), command, value) : '';
        refreshState();
        return label;
      }

      // Applies a paragraph or character style to the selection. Returns the
      // history label, or '' when nothing changed.
      function applyStyle(name) {
        snapshot = null;
        const m = model();
        if (!editorContext() || !m || !m.styles[name]) return '';
        const label = formatting.applyStyle(editorContext(), name);
        refreshState();
        return label;
      }

      const stateAt = (node) => formatting.stateAt(node);

      // Heading numbering on or off: one undo step and a toast.
      function toggleHeadingNumbering() {
        const runtime = styles();
        if (!runtime) return null;
        commits.settleTyping();
        const result = runtime.toggleHeadingNumbering();
        commits.commitModelChange(result.label);
        toast(result.message);
        return result;
      }

      // ---- the panel ----

      function button(id, text, title, action) {
        const element = doc().createElement('button');
        element.type = 'button';
        element.className = 'ribbon-button home-button';
        element.id = id;
        element.textContent = text;
        if (title) element.title = title;
        element.addEventListener('pointerdown', (event) => { rememberSelection(); event.preventDefault(); });
        element.addEventListener('mousedown', (event) => event.preventDefault());
        element.addEventListener('click', () => run(action));
        return element;
      }

      function run(action) {
        try {
          action();
        } catch (error) {
          scope.console.error('[Orlix Write] Home command failed:', error);
        }
      }

      function group(label, children) {
        const element = doc().createElement('div');
        element.className = 'ribbon-group home-group';
        element.setAttribute('role', 'group');
        element.setAttribute('aria-label', label);
        const buttons = doc().createElement('div');
        buttons.className = 'ribbon-group-buttons';
        buttons.append(...children);
        const caption = doc().createElement('span');
        caption.className = 'ribbon-group-label';
        caption.textContent = label;
        element.append(buttons, caption);
        return element;
      }

      // A button with a drop-down list; `entries()` gives [label, action, disabled].
      function menu(id, text, entries) {
        return ribbonMenus.menuButton({
          id,
          text,
          entries,
          classPrefix: 'home-menu',
          button: (itemId, label, action, kind) => button(itemId, label, kind === 'trigger' ? label : '', action),
        });
      }

      function fontFamilies() {
        return models && typeof models.fontCatalog === 'function' ? models.fontCatalog().map((entry) => entry.family) : [];
      }

      function fillFonts(select) {
        const current = select.value;
        select.replaceChildren();
        for (const family of fontFamilies()) {
          const option = doc().createElement('option');
          option.value = family;
          option.textContent = family;
          option.style.fontFamily = `"${family}"`;
          select.appendChild(option);
        }
        if (current) showFont(select, current);
      }

      // Shows a family in the picker, adding it when the catalog lacks it.
      function showFont(select, family) {
        let option = Array.from(select.options).find((entry) => entry.value.toLowerCase() === family.toLowerCase());
        if (!option && family) {
          for (const extra of Array.from(select.querySelectorAll('option[data-extra]'))) extra.remove();
          option = doc().createElement('option');
          option.value = family;
          option.textContent = family;
          option.dataset.extra = '1';
          select.prepend(option);
        }
        // Setting even the same value makes the engine measure every
        // option again, so the picker is only touched when it changes.
        if (option && select.value !== option.value) select.value = option.value;
      }

      function fieldKeepsSelection(field) {
        field.addEventListener('pointerdown', rememberSelection);
        field.addEventListener('focus', () => { if (!snapshot) rememberSelection(); });
      }

      function fontControls() {
        const family = doc().createElement('select');
        family.id = 'fontFamilySelect';
        family.className = 'home-font-family';
        family.title = 'Font';
        family.setAttribute('aria-label', 'Font');
        fieldKeepsSelection(family);
        family.addEventListener('change', () => run(() => format('fontName', family.value)));
        const size = doc().createElement('input');
        size.id = 'fontSizeInput';
        size.className = 'home-font-size';
        size.type = 'text';
        size.inputMode = 'decimal';
        size.title = 'Font size';
        size.setAttribute('aria-label', 'Font size');
        size.setAttribute('list', 'fontSizeList');
        const sizes = doc().createElement('datalist');
        sizes.id = 'fontSizeList';
        for (const step of styleModule.FONT_SIZE_STEPS) {
          const option = doc().createElement('option');
          option.value = String(step);
          sizes.appendChild(option);
        }
        fieldKeepsSelection(size);
        size.addEventListener('change', () => run(() => {
          const value = Number(String(size.value).replace(',', '.'));
          if (Number.isFinite(value) && value > 0) format('fontSize', Math.min(288, Math.max(6, value)));
          else refreshState();
        }));
        size.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            size.dispatchEvent(new scope.Event('change'));
          }
        });
        fillFonts(family);
        if (!fontFamilies().length && models && typeof models.loadFontCatalog === 'function') {
          models.loadFontCatalog().then(() => fillFonts(family))
            .catch((error) => scope.console.warn('[Orlix Write] Font catalog:', error && error.message ? error.message : error));
        }
        return [family, size, sizes];
      }

      function styleTile(name) {
        const tile = button(`homeStyle-${name}`, '', '', () => applyStyle(name));
        tile.classList.add('style-tile');
        tile.dataset.style = name;
        const sample = doc().createElement('span');
        sample.className = 'style-tile-sample';
        const info = doc().createElement('span');
        info.className = 'style-tile-info';
        tile.append(sample, info);
        return tile;
      }

      // Tile names and previews follow the styles.
      let tilesKey = '';
      function refreshTiles() {
        const m = model();
        const runtime = styles();
        if (!panel || !m || !runtime) return;
        const key = JSON.stringify(m.styles);
        if (key === tilesKey) return;
        tilesKey = key;
        for (const tile of panel.querySelectorAll('.style-tile')) {
          const name = tile.dataset.style;
          const resolved = runtime.resolvedStyleDefinition(name);
          const sample = tile.querySelector('.style-tile-sample');
          sample.textContent = (m.styles[name] && m.styles[name].displayName) || name;
          sample.style.fontFamily = styleModule.cssDeclarations(resolved).find(([p]) => p === 'font-family')[1];
          sample.style.fontWeight = String(resolved.fontWeight || '400');
          sample.style.fontStyle = String(resolved.fontStyle || 'normal');
          sample.style.color = String(resolved.color || '#111111');
          sample.style.fontSize = '14px';
          const family = String(resolved.fontFamily || 'Inter').split(',')[0].trim();
          tile.querySelector('.style-tile-info').textContent = `${family} ${Math.round(Number(resolved.fontSize) || 12)}`;
        }
      }

      function moreStyles() {
        const m = model();
        const names = m ? Object.keys(m.styles).filter((name) => m.styles[name].type !== 'character' && !QUICK_STYLES.includes(name)) : [];
        if (!names.length) return [[NO_MORE_STYLES, () => {}, true]];
        return names.map((name) => [m.styles[name].displayName || name, () => applyStyle(name), false]);
      }

      function manageStyles() {
        const editor = styleEditor || scope.OrlixDocumentStyleEditorUI;
        if (!editor) return;
        const range = workRange();
        const block = range ? elementOf(range.startContainer).closest('[data-doc-style]') : null;
        editor.open(block ? block.getAttribute('data-doc-style') : 'normal');
      }

      function buildPanel() {
        if (doc().getElementById('ribbonPanelHome')) return null;
        const element = ribbonTabs.ensureTab('home', 'Home');
        if (!element) return null;
        element.classList.add('home-panel');
        // Home is the tab shown at start.
        ribbonTabs.select('home');
        const toggle = (command, text, shortcut) => {
          const id = `home${command[0].toUpperCase()}${command.slice(1)}Button`;
          const control = button(id, text, shortcut ? `${text} (${shortcut})` : text, () => format(command));
          control.classList.add('home-toggle');
          control.dataset.command = command;
          control.setAttribute('aria-pressed', 'false');
          return control;
        };
        // The History group (Undo, Redo, the history list) is added to every
        // tab but File by the session dialogs module.
        element.append(
          group('Font', [
            ...fontControls(),
            button('homeGrowFontButton', 'A+', 'Increase font size', () => format('grow')),
            button('homeShrinkFontButton', 'A−', 'Decrease font size', () => format('shrink')),
            menu('homeChangeCaseButton', 'Aa', () => CASES.map(([mode, label]) => [label, () => format('changeCase', mode)])),
            toggle('bold', 'B', 'Ctrl+B'),
            toggle('italic', 'I', 'Ctrl+I'),
            toggle('underline', 'U', 'Ctrl+U'),
            toggle('strikethrough', 'S', ''),
            toggle('subscript', 'x₂', ''),
            toggle('superscript', 'x²', ''),
            button('homeClearFormattingButton', 'Clear', 'Clear formatting', () => format('clearFormatting')),
          ]),
          // Numbering of body lists comes with the list commands; heading
          // numbering is already here.
          group('List', [
            menu('homeNumberingButton', 'Numbering', () => [['Heading', () => { toggleHeadingNumbering(); }]]),
          ]),
          group('Styles', [
            ...QUICK_STYLES.map(styleTile),
            menu('homeMoreStylesButton', 'More styles', moreStyles),
            button('homeManageStylesButton', 'Manage styles', 'Manage styles', manageStyles),
          ]),
        );
        element.querySelector('#homeChangeCaseButton').title = 'Change capitalization';
        element.querySelector('#homeStrikethroughButton').title = 'Strikethrough';
        element.querySelector('#homeSubscriptButton').title = 'Subscript';
        element.querySelector('#homeSuperscriptButton').title = 'Superscript';
        return element;
      }

      // ---- the state shown ----

      function refreshState() {
        if (!panel) return;
        refreshTiles();
        const state = formatting.state(editorContext());
        if (!state) return;
        // Only what changed is written: every write makes the engine restyle
        // and repaint the control, and this runs after each keystroke.
        const pressed = (element, value) => {
          if (element.getAttribute('aria-pressed') !== value) element.setAttribute('aria-pressed', value);
        };
        for (const control of panel.querySelectorAll('.home-toggle')) {
          pressed(control, String(state[control.dataset.command] === true));
        }
        const family = panel.querySelector('#fontFamilySelect');
        if (family && doc().activeElement !== family && state.fontFamily) showFont(family, state.fontFamily);
        const size = panel.querySelector('#fontSizeInput');
        const sizeText = String(state.fontSize);
        if (size && doc().activeElement !== size && size.value !== sizeText) size.value = sizeText;
        for (const tile of panel.querySelectorAll('.style-tile')) {
          const used = tile.dataset.style === state.style;
          tile.classList.toggle('style-in-use', used);
          pressed(tile, String(used));
        }
      }

      // The caret state follows the selection once the engine is idle, so a
      // keystroke's frame is painted before the buttons are looked at; the
      // time-out bounds the wait while the user keeps typing.
      const STATE_IDLE_TIMEOUT_MS = 150;
      let pending = false;
      function scheduleState() {
        if (pending) return;
        pending = true;
        const refresh = () => {
          pending = false;
          try {
            refreshState();
          } catch (error) {
            scope.console.warn('[Orlix Write] Ribbon state:', error);
          }
        };
        if (typeof scope.requestIdleCallback === 'function') scope.requestIdleCallback(refresh, { timeout: STATE_IDLE_TIMEOUT_MS });
        else if (scope.requestAnimationFrame) scope.requestAnimationFrame(refresh);
        else scope.setTimeout(refresh, 16);
      }

      // ---- keys ----

      function onKeyDown(event) {
        if (event.defaultPrevented) return;
        const shortcut = shortcutFor(event);
        if (!shortcut) return;
        const range = liveRange();
        const inEditor = range && (inPage(range.startContainer) || (editingHeader() && elementOf(range.startContainer).closest('[data-hf-editing="1"]')));
        if (!inEditor || (shortcut.where === 'page' && !inPage(range.startContainer))) return;
        event.preventDefault();
        snapshot = null;
        const [kind, name] = shortcut.action;
        run(() => (kind === 'format' ? format(name) : applyStyle(name)));
      }

      function mount() {
        if (panel) return false;
        panel = buildPanel();
        if (!panel) return false;
        doc().addEventListener('keydown', onKeyDown);
        doc().addEventListener('selectionchange', scheduleState);
        doc().addEventListener('pointerdown', (event) => {
          const target = elementOf(event.target);
          if (!target || !target.closest || !target.closest('.home-menu')) {
            for (const list of panel.querySelectorAll('.home-menu-list')) list.hidden = true;
          }
        }, true);
        return true;
      }

      if (doc()) {
        if (doc().readyState === 'loading') doc().addEventListener('DOMContentLoaded', mount, { once: true });
        else mount();
      }

      return {
        QUICK_STYLES,
        shortcutFor,
        typingDeclarations: formatting.typingDeclarations,
        mount,
        format,
        applyStyle,
        toggleHeadingNumbering,
        stateAt,
        refreshState,
        moreStyles: () => moreStyles().map(([label, , disabled]) => ({ label, disabled: disabled === true })),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
