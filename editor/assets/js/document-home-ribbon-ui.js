// The Home tab's area: the font and style operations its commands run
// (formatting, styles, heading numbering), the formatting at the caret the
// buttons show, and its widgets — the font family picker, the font size field,
// the text and highlight colour buttons with their palettes and the quick
// style gallery — plus the "More styles" entries. Operations run
// on the selection's per-block pieces through the style runtime, or inside an
// open header or footer edit, and each change is one undo step with its label.
(function (root) {
  'use strict';

  const QUICK_STYLES = Object.freeze(['normal', 'title', 'heading1', 'heading2', 'heading3']);
  const TOGGLES = Object.freeze(['bold', 'italic', 'underline', 'strikethrough', 'subscript', 'superscript']);
  const NO_MORE_STYLES = 'No additional styles';
  // The palettes of the two colour buttons: the keyword entry first
  // ("Automatic" text colour, "No color" highlight), then named colours;
  // `start` is what the main button applies before a colour was chosen.
  const COLOR_PALETTES = Object.freeze({
    'format.color': Object.freeze({
      glyph: 'A', start: '#c00000', keywordShows: '#111111', keyword: Object.freeze(['auto', 'menuColorAutomatic', 'Automatic']),
      colors: Object.freeze([
        ['#000000', 'uiColorBlack', 'Black'], ['#c00000', 'uiColorRed', 'Red'], ['#e36c09', 'uiColorOrange', 'Orange'],
        ['#00843d', 'uiColorGreen', 'Green'], ['#1f4e9d', 'uiColorBlue', 'Blue'], ['#7030a0', 'uiColorPurple', 'Purple'],
        ['#595959', 'uiColorGray', 'Gray'],
      ]),
    }),
    'format.highlight': Object.freeze({
      glyph: 'ab', start: '#ffff00', keywordShows: 'transparent', keyword: Object.freeze(['none', 'menuColorNone', 'No color']),
      colors: Object.freeze([
        ['#ffff00', 'uiColorYellow', 'Yellow'], ['#00ff00', 'uiColorBrightGreen', 'Bright green'], ['#00ffff', 'uiColorTurquoise', 'Turquoise'],
        ['#ff00ff', 'uiColorPink', 'Pink'], ['#d9d9d9', 'uiColorLightGray', 'Light gray'],
      ]),
    }),
  });
  root.OrlixModules.define('OrlixDocumentHomeRibbonUI', {
    version: '1.0.0',
    needs: ['OrlixDocumentStyles', 'OrlixDocumentEditCommit', 'OrlixDocumentFormatting', 'OrlixDocumentModel',
      'OrlixDocumentStyleEditorUI', 'OrlixDocumentHeaderFooterEditing', 'OrlixDocumentPageDom'],
    optional: ['OrlixI18n'],
    create({
      OrlixDocumentStyles: styleModule,
      OrlixDocumentEditCommit: commits,
      OrlixDocumentFormatting: formatting,
      OrlixDocumentModel: models,
      OrlixDocumentStyleEditorUI: styleEditor,
      OrlixDocumentHeaderFooterEditing: headerFooter,
      OrlixDocumentPageDom: pageDom,
      OrlixI18n: i18n,
    }, scope) {
      const doc = () => scope.document;
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      const tf = (key, vars, fallback) => (i18n ? i18n.tf(key, vars, fallback)
        : fallback.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name) => (vars && vars[name] !== undefined ? String(vars[name]) : whole)));
      const locale = () => (i18n ? i18n.locale : 'en');
      // Writers of the widgets' texts in the interface language, run again
      // when the language changes.
      const labellers = [];
      function labelled(write) {
        labellers.push(write);
        write();
      }
      let context = null;
      const profile = () => context;
      const model = () => (profile() ? profile().getModel() : null);
      const engine = () => (profile() && typeof profile().layout === 'function' ? profile().layout() : null);
      const styles = () => {
        const layout = engine();
        return layout && layout.styles ? layout.styles : null;
      };
      const editingHeader = () => Boolean(headerFooter && headerFooter.isEditing());
      let snapshot = null;

      function toast(text) {
        if (context) context.notify(text);
      }

      // ---- where the selection is ----

      const elementOf = (node) => (node && node.nodeType === 1 ? node : node && node.parentNode);

      function inPage(node) {
        const element = elementOf(node);
        return Boolean(pageDom.documentContentBoxOf(element));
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

      // ---- widgets ----

      let tools = null; // the ribbon's helpers, given to the first widget made
      const run = (id, args) => (context ? context.commands().run(id, args) : null);

      function fontFamilies() {
        return models && typeof models.fontCatalog === 'function' ? models.fontCatalog().map((entry) => entry.family) : [];
      }

      // The families the editor knows, flagged (the catalog, the document's
      // and the installed ones; `missing` when the family is not installed).
      function fontEntries() {
        if (context && typeof context.fontCatalog === 'function') return context.fontCatalog();
        return fontFamilies().map((family) => ({ family, missing: false }));
      }

      // The picker's families: the catalog and the installed families
      // without those the user turned off in Settings, keeping every family
      // the document uses.
      function offeredFamilies() {
        const all = fontEntries();
        const settings = context && typeof context.settings === 'function' ? context.settings() : null;
        if (!settings || !settings.current()) return all;
        const m = model();
        const used = m && models && typeof models.documentFontFamilies === 'function' ? models.documentFontFamilies(m) : [];
        return settings.filterFontCatalog(all, settings.fontPrefs(), used);
      }

      // A family the computer lacks is listed as such: its text would show
      // in a fallback font.
      function markMissing(option, missing) {
        option.textContent = missing ? tf('fontNotInstalledOption', { family: option.value }, '{family} (not installed)') : option.value;
        if (missing) option.dataset.missing = '1';
        else delete option.dataset.missing;
      }

      function fillFonts(select) {
        const current = select.value;
        select.replaceChildren();
        for (const entry of offeredFamilies()) {
          const option = doc().createElement('option');
          option.value = entry.family;
          markMissing(option, entry.missing === true);
          // Catalog families preview in their own font; the many families
          // of the system are listed plainly, so opening the list does not
          // load every font installed.
          if (entry.bundled !== false) option.style.fontFamily = `"${entry.family}"`;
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
          option.dataset.extra = '1';
          markMissing(option, Boolean(context && context.hasArea && context.hasArea('fonts') && context.area('fonts').isMissing(family)));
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

      function fontFamilyWidget(item) {
        const family = doc().createElement('select');
        family.id = item.id;
        family.className = 'home-font-family';
        labelled(() => {
          const label = context.commands().label('format.font');
          family.title = label;
          family.setAttribute('aria-label', label);
        });
        fieldKeepsSelection(family);
        family.addEventListener('change', () => run('format.font', family.value));
        fillFonts(family);
        labelled(() => { for (const option of family.options) markMissing(option, option.dataset.missing === '1'); });
        for (const name of ['orlix:office-settings-loaded', 'orlix:office-settings-applied', 'orlix:system-fonts-loaded']) {
          scope.addEventListener(name, () => fillFonts(family));
        }
        if (!fontFamilies().length && models && typeof models.loadFontCatalog === 'function') {
          models.loadFontCatalog().then(() => fillFonts(family))
            .catch((error) => scope.console.warn('[Orlix Write] Font catalog:', error && error.message ? error.message : error));
        }
        return {
          element: family,
          refresh() {
            const state = caretState();
            if (state && doc().activeElement !== family && state.fontFamily) showFont(family, state.fontFamily);
          },
        };
      }

      // The size field with its list of common sizes. The list is a drop-down
      // of the ribbon's own kind, not a datalist: the engine re-renders a
      // datalist's field on every programmatic value change, which held up
      // painting while the selection moved.
      function fontSizeWidget(item) {
        const wrapper = doc().createElement('span');
        wrapper.className = 'home-font-size-field ribbon-popup-owner';
        const size = doc().createElement('input');
        size.id = item.id;
        size.className = 'home-font-size';
        size.type = 'text';
        size.inputMode = 'decimal';
        const label = context.commands().label('format.size');
        fieldKeepsSelection(size);
        size.addEventListener('change', () => {
          const value = Number(String(size.value).replace(',', '.'));
          if (Number.isFinite(value) && value > 0) run('format.size', value);
          else refreshState();
        });
        size.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            size.dispatchEvent(new scope.Event('change'));
          }
        });
        const list = doc().createElement('div');
        list.className = 'ribbon-menu-list';
        list.id = `${item.id}Menu`;
        list.setAttribute('role', 'menu');
        list.hidden = true;
        const opener = tools.button({ id: `${item.id}Button`, size: 'small' }, label, () => {
          if (!list.hidden) {
            list.hidden = true;
            opener.setAttribute('aria-expanded', 'false');
            return;
          }
          tools.closeMenus();
          list.replaceChildren(...styleModule.FONT_SIZE_STEPS.map((step) => {
            const choice = doc().createElement('button');
            choice.type = 'button';
            choice.className = 'ribbon-menu-item';
            choice.setAttribute('role', 'menuitemradio');
            choice.setAttribute('aria-checked', String(String(step) === size.value));
            const text = doc().createElement('span');
            text.className = 'ribbon-menu-label';
            text.textContent = String(step);
            choice.appendChild(text);
            tools.keepCaret(choice);
            choice.addEventListener('click', () => {
              list.hidden = true;
              opener.setAttribute('aria-expanded', 'false');
              run('format.size', step);
            });
            return choice;
          }));
          list.hidden = false;
          tools.placeUnder(list, size);
          opener.setAttribute('aria-expanded', 'true');
        });
        opener.classList.add('has-menu', 'home-font-size-opener');
        labelled(() => {
          const text = context.commands().label('format.size');
          size.title = text;
          size.setAttribute('aria-label', text);
          list.setAttribute('aria-label', text);
          opener.relabel(text);
          opener.title = text;
        });
        opener.setAttribute('aria-haspopup', 'menu');
        opener.setAttribute('aria-expanded', 'false');
        tools.registerPopup({
          isOpen: () => !list.hidden,
          close: () => {
            list.hidden = true;
            opener.setAttribute('aria-expanded', 'false');
          },
          contains: (node) => Boolean(node) && (wrapper.contains(node) || list.contains(node)),
        });
        wrapper.append(size, opener, list);
        return {
          element: wrapper,
          refresh() {
            const state = caretState();
            const text = state ? String(state.fontSize) : '';
            if (state && doc().activeElement !== size && size.value !== text) size.value = text;
          },
        };
      }

      function styleTile(name) {
        const tile = doc().createElement('button');
        tile.type = 'button';
        tile.className = 'ribbon-button style-tile';
        tile.id = `homeStyle-${name}`;
        tile.dataset.style = name;
        tile.setAttribute('aria-pressed', 'false');
        tools.keepCaret(tile);
        tile.addEventListener('click', () => {
          tools.closeMenus();
          run('style.apply', name);
        });
        const sample = doc().createElement('span');
        sample.className = 'style-tile-sample';
        const info = doc().createElement('span');
        info.className = 'style-tile-info';
        tile.append(sample, info);
        return tile;
      }

      // Tile names, previews and hover texts follow the styles.
      let tilesKey = '';
      function refreshTiles(gallery) {
        const m = model();
        const runtime = styles();
        if (!m || !runtime) return;
        const key = `${locale()} ${JSON.stringify(m.styles)}`;
        if (key === tilesKey) return;
        tilesKey = key;
        for (const tile of gallery.querySelectorAll('.style-tile')) {
          const name = tile.dataset.style;
          const resolved = runtime.resolvedStyleDefinition(name);
          const sample = tile.querySelector('.style-tile-sample');
          const title = styleModule.shownStyleName(name, m.styles[name]);
          sample.textContent = title;
          sample.style.fontFamily = styleModule.cssDeclarations(resolved).find(([p]) => p === 'font-family')[1];
          sample.style.fontWeight = String(resolved.fontWeight || '400');
          sample.style.fontStyle = String(resolved.fontStyle || 'normal');
          sample.style.color = String(resolved.color || '#111111');
          sample.style.fontSize = '14px';
          const family = String(resolved.fontFamily || 'Inter').split(',')[0].trim();
          const details = `${family} ${Math.round(Number(resolved.fontSize) || 12)}`;
          tile.querySelector('.style-tile-info').textContent = details;
          tile.title = `${title} (${details})`;
          tile.setAttribute('aria-label', title);
        }
      }

      function styleGalleryWidget(item) {
        const gallery = doc().createElement('div');
        gallery.className = 'style-gallery';
        gallery.id = item.id;
        gallery.append(...QUICK_STYLES.map(styleTile));
        labellers.push(() => refreshTiles(gallery));
        return {
          element: gallery,
          refresh() {
            refreshTiles(gallery);
            const state = caretState();
            for (const tile of gallery.querySelectorAll('.style-tile')) {
              const used = Boolean(state) && tile.dataset.style === state.style;
              tile.classList.toggle('style-in-use', used);
              if (tile.getAttribute('aria-pressed') !== String(used)) tile.setAttribute('aria-pressed', String(used));
            }
          },
        };
      }

      // "More styles": the paragraph styles that have no tile.
      function moreStyles() {
        const m = model();
        const names = m ? Object.keys(m.styles).filter((name) => m.styles[name].type !== 'character' && !QUICK_STYLES.includes(name)) : [];
        if (!names.length) return [{ text: tr('noAdditionalStyles', NO_MORE_STYLES), disabled: true }];
        return names.map((name) => ({ command: 'style.apply', args: name, text: styleModule.shownStyleName(name, m.styles[name]) }));
      }

      // "Character styles": every character style of the document, then the
      // entry that takes them off the selection.
      function characterStyles() {
        const m = model();
        const names = m ? Object.keys(m.styles).filter((name) => m.styles[name].type === 'character') : [];
        return [
          ...names.map((name) => ({ command: 'style.apply', args: name, text: styleModule.shownStyleName(name, m.styles[name]) })),
          { command: 'style.removeCharacter', text: context.commands().label('style.removeCharacter') },
        ];
      }

      // Character styles off the selection: one undo step.
      function removeCharacterStyle() {
        snapshot = null;
        if (!editorContext()) return '';
        const label = formatting.removeCharacterStyle(editorContext());
        refreshState();
        return label;
      }

      function manageStyles() {
        const range = workRange();
        const block = range ? elementOf(range.startContainer).closest('[data-doc-style]') : null;
        return styleEditor.open(block ? block.getAttribute('data-doc-style') : 'normal');
      }

      // ---- the formatting at the caret ----

      // The formatting of the caret or the selection (a toggle is on when all
      // the selected text has it), or null when the caret is elsewhere. Read
      // once per moment: the ribbon asks for it for every button it refreshes.
      let cachedState = null;
      function caretState() {
        if (cachedState) return cachedState.value;
        const value = editorContext() || editingHeader() ? formatting.state(editorContext()) : null;
        cachedState = { value };
        scope.queueMicrotask(() => { cachedState = null; });
        return value;
      }

      function refreshState() {
        cachedState = null;
        if (context && context.ribbon()) context.ribbon().refresh();
      }

      const headingNumberingOn = () => {
        const m = model();
        return Boolean(m && m.outlineNumbering && m.outlineNumbering.enabled);
      };

      // ---- text and highlight colour ----

      // A colour button: the main part applies the choice made last (the bar
      // under its glyph shows it), the arrow opens the palette.
      function colorPickerWidget(item) {
        const palette = COLOR_PALETTES[item.command];
        if (!palette) throw new TypeError(`A colour button runs format.color or format.highlight, got ${String(item.command)}`);
        let last = palette.start;
        const label = () => context.commands().label(item.command);
        const wrapper = doc().createElement('span');
        wrapper.className = 'home-color-button ribbon-popup-owner';
        const list = doc().createElement('div');
        list.className = 'ribbon-menu-list home-color-list';
        list.id = `${item.id}Menu`;
        list.setAttribute('role', 'menu');
        list.hidden = true;
        const close = () => {
          list.hidden = true;
          opener.setAttribute('aria-expanded', 'false');
        };
        const showLast = () => {
          main.style.setProperty('--home-color', last === palette.keyword[0] ? palette.keywordShows : last);
          main.dataset.color = last;
        };
        const choose = (value) => {
          close();
          last = value;
          showLast();
          run(item.command, value);
        };
        const main = tools.button({ id: item.id, size: 'small', glyph: palette.glyph, glyphClass: 'home-color-glyph' }, label(), () => {
          tools.closeMenus();
          run(item.command, last);
        });
        main.dataset.command = item.command;
        const opener = tools.button({ id: `${item.id}Opener`, size: 'small' }, label(), () => {
          if (!list.hidden) {
            close();
            return;
          }
          tools.closeMenus();
          const entry = (value, text, swatch) => {
            const choice = doc().createElement('button');
            choice.type = 'button';
            choice.className = 'ribbon-menu-item home-color-choice';
            choice.setAttribute('role', 'menuitemradio');
            choice.setAttribute('aria-checked', String(value === last));
            choice.dataset.color = value;
            const chip = doc().createElement('span');
            chip.className = 'home-color-chip';
            chip.style.background = swatch;
            chip.setAttribute('aria-hidden', 'true');
            const name = doc().createElement('span');
            name.className = 'ribbon-menu-label';
            name.textContent = text;
            choice.append(chip, name);
            tools.keepCaret(choice);
            choice.addEventListener('click', () => choose(value));
            return choice;
          };
          list.replaceChildren(
            entry(palette.keyword[0], tr(palette.keyword[1], palette.keyword[2]), palette.keywordShows),
            ...palette.colors.map(([value, key, fallback]) => entry(value, tr(key, fallback), value)),
          );
          list.hidden = false;
          tools.placeUnder(list, main);
          opener.setAttribute('aria-expanded', 'true');
          const current = list.querySelector('[aria-checked="true"]') || list.querySelector('button');
          if (current) current.focus({ preventScroll: true });
        });
        opener.classList.add('has-menu', 'home-color-opener');
        opener.setAttribute('aria-haspopup', 'menu');
        opener.setAttribute('aria-expanded', 'false');
        opener.setAttribute('aria-controls', list.id);
        tools.menuKeys(list, close, opener);
        labelled(() => {
          const text = label();
          main.relabel(text);
          main.title = tools.tooltip(text, item.command);
          opener.relabel(text);
          opener.title = text;
          list.setAttribute('aria-label', text);
        });
        tools.registerPopup({
          isOpen: () => !list.hidden,
          close,
          contains: (node) => Boolean(node) && (wrapper.contains(node) || list.contains(node)),
        });
        showLast();
        wrapper.append(main, opener, list);
        return { element: wrapper };
      }

      function mount(editor) {
        if (!editor || typeof editor.ribbon !== 'function') throw new TypeError('The Home tab needs the editor context.');
        if (context) return false;
        context = editor;
        const ribbon = editor.ribbon();
        const withTools = (factory) => (item, given) => {
          tools = given;
          return factory(item);
        };
        ribbon.defineWidget('fontFamily', withTools(fontFamilyWidget));
        ribbon.defineWidget('fontSize', withTools(fontSizeWidget));
        ribbon.defineWidget('styleGallery', withTools(styleGalleryWidget));
        ribbon.defineWidget('colorPicker', withTools(colorPickerWidget));
        ribbon.defineEntries('moreStyles', moreStyles);
        ribbon.defineEntries('characterStyles', characterStyles);
        if (typeof scope.addEventListener === 'function') {
          scope.addEventListener('orlix:locale-changed', () => {
            for (const write of labellers) write();
          });
        }
        return true;
      }

      return {
        QUICK_STYLES,
        typingDeclarations: formatting.typingDeclarations,
        mount,
        format,
        applyStyle,
        removeCharacterStyle,
        toggleHeadingNumbering,
        headingNumberingOn,
        manageStyles,
        stateAt,
        caretState,
        refreshState,
        moreStyles: () => moreStyles().map(({ text, disabled }) => ({ label: text, disabled: disabled === true })),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
