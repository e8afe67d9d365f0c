// Settings: the user's preferences as the editor uses them — read once at
// start through the suite settings service, applied to the window (language,
// light or dark appearance, interface scale), the Settings dialog (File ▸
// Settings) that writes them back with one update, the profile and font
// preferences other modules read, the unsaved-changes question, and the
// document state behind the window title and the status bar.
(function (root) {
  'use strict';

  const VERSION = '1.2.0';

  root.OrlixModules.define('OrlixOfficeSettings', {
    version: VERSION,
    needs: [],
    optional: ['OrlixUiDialogs', 'OrlixI18n'],
    create(collaborators, scope) {
      const LANGUAGES = Object.freeze(['en', 'hr', 'sl']);
      const APPEARANCES = Object.freeze(['system', 'light', 'dark']);
      const SCALES = Object.freeze([100, 125, 150, 175, 200]);
      const UNITS = Object.freeze(['mm', 'inch', 'px']);
      const UNIT_STORAGE_KEY = 'orlix-document-measurement-unit';
      const FONT_GROUPS = Object.freeze(['sans-serif', 'serif', 'display', 'handwriting', 'monospace', 'other']);
      const INITIALS_MAX = 12;
      const RECENT = Object.freeze({ min: 1, max: 100, fallback: 30 });
      const INTERVAL = Object.freeze({ min: 15, max: 300, step: 5, fallback: 30 });
      const DEFAULT_CREATOR = 'Orlix Tessel';
      const DIALOG_ID = 'orlixOfficeSettingsDialog';
      const OPEN_ATTRIBUTE = 'data-orlix-office-settings-open';
      const LOADED_EVENT = 'orlix:office-settings-loaded';
      const APPLIED_EVENT = 'orlix:office-settings-applied';
      const DARK_QUERY = '(prefers-color-scheme: dark)';

      const describe = root.OrlixModules.describe;
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const copy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));
      const text = (value) => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));
      const i18n = collaborators.OrlixI18n;
      const tr = (key, fallback) => (i18n && typeof i18n.tr === 'function' ? i18n.tr(key, fallback) : fallback);
      const log = (message, error) => { if (scope.console) scope.console.error(message, error); };

      const state = { suite: null, settings: null, editor: null, open: null, installed: false };

      // ---- rules ----------------------------------------------------------------

      // Each field trimmed; initials, when empty, from the first letters of
      // the name's first three words; at most 12 characters.
      function normalizeProfile(value) {
        const source = isObject(value) ? value : {};
        const name = text(source.name).trim();
        let initials = text(source.initials).trim();
        if (!initials) {
          initials = name.split(/\s+/).filter(Boolean).slice(0, 3)
            .map((word) => Array.from(word)[0].toLocaleUpperCase()).join('');
        }
        return {
          name,
          initials: Array.from(initials).slice(0, INITIALS_MAX).join(''),
          organization: text(source.organization).trim(),
          email: text(source.email).trim(),
        };
      }

      // The disabled families trimmed, without empty entries and duplicates
      // (ignoring case, the first spelling kept).
      function normalizeFontPrefs(value) {
        const source = isObject(value) ? value : {};
        const seen = new Set();
        const disabled = [];
        for (const entry of Array.isArray(source.disabled) ? source.disabled : []) {
          if (typeof entry !== 'string') continue;
          const family = entry.trim();
          const key = family.toLocaleLowerCase();
          if (!family || seen.has(key)) continue;
          seen.add(key);
          disabled.push(family);
        }
        return { ...source, disabled };
      }

      function fontIsActive(family, prefs) {
        const key = text(family).trim().toLocaleLowerCase();
        return !normalizeFontPrefs(prefs).disabled.some((entry) => entry.toLocaleLowerCase() === key);
      }

      // Catalog entries ({family, …} or family names) that are active or used
      // by the current document.
      function filterFontCatalog(catalog, prefs, documentFonts) {
        const used = new Set((Array.isArray(documentFonts) ? documentFonts : [])
          .map((family) => text(family).trim().toLocaleLowerCase()));
        const normalized = normalizeFontPrefs(prefs);
        return (Array.isArray(catalog) ? catalog : []).filter((entry) => {
          const family = isObject(entry) ? entry.family : entry;
          return used.has(text(family).trim().toLocaleLowerCase()) || fontIsActive(family, normalized);
        });
      }

      function metadataFromProfile(profileValue, fallbackCreator) {
        const profileRecord = normalizeProfile(profileValue);
        const creator = profileRecord.name || text(fallbackCreator).trim() || DEFAULT_CREATOR;
        return {
          creator,
          lastModifiedBy: creator,
          initialCreator: creator,
          initials: profileRecord.initials,
          organization: profileRecord.organization,
          email: profileRecord.email,
        };
      }

      // "en", "hr" or "sl": the setting when it is one of them, else the
      // system language's first two letters when they are, else English.
      function resolveLanguage(setting, systemLanguage) {
        const chosen = text(setting).trim().toLowerCase();
        if (LANGUAGES.includes(chosen)) return chosen;
        const system = text(systemLanguage === undefined ? (scope.navigator && scope.navigator.language) : systemLanguage)
          .trim().toLowerCase().slice(0, 2);
        return LANGUAGES.includes(system) ? system : 'en';
      }

      // "light" or "dark"; "system" (and anything unknown) follows the web
      // view's dark-scheme preference.
      function resolveAppearance(setting, prefersDark) {
        const chosen = text(setting).trim().toLowerCase();
        if (chosen === 'light' || chosen === 'dark') return chosen;
        let dark = prefersDark;
        if (dark === undefined) {
          dark = Boolean(typeof scope.matchMedia === 'function' && scope.matchMedia(DARK_QUERY).matches);
        }
        return dark === true ? 'dark' : 'light';
      }

      function resolveInterfaceScale(value) {
        const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
        return SCALES.includes(number) ? number : 100;
      }

      function clampWhole(value, { min, max, fallback }) {
        const number = typeof value === 'string' ? (value.trim() === '' ? NaN : Number(value)) : Number(value);
        if (value === null || value === undefined || typeof value === 'boolean' || !Number.isFinite(number)) return fallback;
        return Math.min(max, Math.max(min, Math.round(number)));
      }

      const clampRecentLimit = (value) => clampWhole(value, RECENT);
      const clampRecoveryInterval = (value) => clampWhole(value, INTERVAL);

      function storedUnit() {
        try {
          const storage = scope.localStorage;
          return storage && typeof storage.getItem === 'function' ? storage.getItem(UNIT_STORAGE_KEY) : null;
        } catch (_) {
          return null;
        }
      }

      // "mm", "inch" or "px" for rulers and dimension fields.
      function measurementUnit(settings) {
        const source = settings === undefined ? state.settings : settings;
        const ui = isObject(source) && isObject(source.ui) ? source.ui : {};
        if (UNITS.includes(ui.measurementUnit)) return ui.measurementUnit;
        const fallback = storedUnit();
        return UNITS.includes(fallback) ? fallback : 'mm';
      }

      // ---- loading and applying ---------------------------------------------------

      function requireSuite() {
        if (!state.suite) throw new Error('The settings are not installed yet.');
        return state.suite;
      }

      async function load() {
        const all = await requireSuite().settings.all();
        const settings = isObject(all) ? all : {};
        settings.user = normalizeProfile(settings.user);
        settings.fonts = normalizeFontPrefs(settings.fonts);
        state.settings = settings;
        return copy(settings);
      }

      function current() {
        return state.settings ? copy(state.settings) : null;
      }

      const profile = () => normalizeProfile(state.settings ? state.settings.user : null);
      const fontPrefs = () => normalizeFontPrefs(state.settings ? state.settings.fonts : null);

      // Sets the root's lang, data-theme, data-interface-scale and the scale
      // property the window chrome is zoomed by; gives what it applied.
      function applyRuntime(settings) {
        const source = settings === undefined ? state.settings : settings;
        const ui = isObject(source) && isObject(source.ui) ? source.ui : {};
        const applied = {
          language: resolveLanguage(ui.language),
          appearance: resolveAppearance(ui.appearance),
          scale: resolveInterfaceScale(ui.scale),
        };
        const page = scope.document && scope.document.documentElement;
        if (page) {
          page.lang = applied.language;
          page.setAttribute('data-theme', applied.appearance);
          page.setAttribute('data-interface-scale', String(applied.scale));
          if (page.style && typeof page.style.setProperty === 'function') {
            page.style.setProperty('--orlix-interface-scale', String(applied.scale / 100));
          }
        }
        return applied;
      }

      // The interface catalogs follow the stored language when it changed.
      async function applyLanguage(language) {
        if (!i18n || typeof i18n.load !== 'function') return;
        if (i18n.locale === language) return;
        try {
          await i18n.load(language);
        } catch (error) {
          log('[Orlix Write] Could not load the interface language', error);
        }
      }

      // A key written elsewhere (the language menu, another module) through the
      // suite service: the current settings follow it, so a later apply or the
      // dialog does not bring back the old value.
      function followChange(event) {
        const detail = event && isObject(event.detail) ? event.detail : null;
        if (!detail || typeof detail.key !== 'string' || !isObject(state.settings)) return;
        const parts = detail.key.split('.');
        if (parts.some((part) => !part || part === '__proto__' || part === 'prototype' || part === 'constructor')) return;
        let node = state.settings;
        for (const part of parts.slice(0, -1)) {
          if (!isObject(node[part])) node[part] = {};
          node = node[part];
        }
        node[parts[parts.length - 1]] = copy(detail.value);
      }

      function emit(name, settings) {
        if (typeof scope.dispatchEvent !== 'function' || typeof scope.CustomEvent !== 'function') return;
        scope.dispatchEvent(new scope.CustomEvent(name, { detail: copy(settings) }));
      }

      // The web view's own Ctrl/Meta + wheel zoom would scale the pages with
      // the chrome; the interface scale is the setting's job.
      function blockWheelZoom(event) {
        if (event.ctrlKey || event.metaKey) event.preventDefault();
      }

      function openFromElement(event) {
        const target = event.target && typeof event.target.closest === 'function'
          ? event.target.closest(`[${OPEN_ATTRIBUTE}]`) : null;
        if (!target) return;
        event.preventDefault();
        open().catch((error) => log('[Orlix Write] Could not open the settings', error));
      }

      // options: {suite} — the suite services (`OrlixSuite`).
      async function install(options) {
        const suite = isObject(options) ? options.suite : null;
        if (!suite || !suite.settings || typeof suite.settings.all !== 'function') {
          throw new TypeError(`The settings need the suite services, got ${describe(suite)}`);
        }
        if (state.installed) throw new Error('Global OrlixSettings is defined twice.');
        state.installed = true;
        state.suite = suite;
        try {
          await load();
        } catch (error) {
          log('[Orlix Write] Could not read settings', error);
          state.settings = { ...copy(suite.settings.defaults), ui: { ...suite.settings.defaults.ui, appearance: 'light' } };
        }
        const applied = applyRuntime();
        Object.defineProperty(scope, 'OrlixSettings', { value: api, enumerable: true, writable: false, configurable: true });
        emit(LOADED_EVENT, state.settings);
        if (typeof scope.addEventListener === 'function') {
          scope.addEventListener('wheel', blockWheelZoom, { capture: true, passive: false });
          scope.addEventListener('orlix:suite-settings-changed', followChange);
        }
        const doc = scope.document;
        if (doc && typeof doc.addEventListener === 'function') doc.addEventListener('click', openFromElement);
        if (typeof scope.matchMedia === 'function') {
          const query = scope.matchMedia(DARK_QUERY);
          if (query && typeof query.addEventListener === 'function') query.addEventListener('change', () => applyRuntime());
        }
        await applyLanguage(applied.language);
        return current();
      }

      // ---- the unsaved-changes question -----------------------------------------------

      function unsavedChangesQuestion(options) {
        const opts = isObject(options) ? options : {};
        const own = (value, key, fallback) => (typeof value === 'string' && value ? value : tr(key, fallback));
        return {
          title: own(opts.title, 'dialogUnsavedTitle', 'Unsaved changes'),
          text: own(opts.text, 'dialogUnsavedText', 'Save your changes before continuing?'),
          buttons: [
            { value: 'discard', label: own(opts.discardLabel, 'dialogDontSave', 'Don’t Save') },
            { value: 'cancel', label: own(opts.cancelLabel, 'dialogCancel', 'Cancel'), cancel: true },
            { value: 'save', label: own(opts.saveLabel, 'dialogSave', 'Save'), primary: true },
          ],
        };
      }

      // "discard", "cancel" or "save"; Escape and the backdrop give "cancel".
      async function confirmUnsavedChanges(options) {
        const dialogs = collaborators.OrlixUiDialogs;
        if (!dialogs || typeof dialogs.choose !== 'function') throw new Error('Dialogs are not available.');
        const question = unsavedChangesQuestion(options);
        const answer = await dialogs.choose(question);
        return ['discard', 'cancel', 'save'].includes(answer) ? answer : 'cancel';
      }

      // ---- the document state ------------------------------------------------------------

      // "• Essay — Orlix Write — Saving… — Recovered — Read-only"
      function documentLabel({ dirty, title, appName, saving, recovered, readOnly }) {
        let label = `${dirty ? '• ' : ''}${text(title).trim() || tr('documentUntitled', 'Untitled')}`;
        if (text(appName)) label += ` — ${appName}`;
        if (saving) label += ` — ${tr('documentSaving', 'Saving…')}`;
        if (recovered) label += ` — ${tr('documentRecovered', 'Recovered')}`;
        if (readOnly) label += ` — ${tr('documentReadOnly', 'Read-only')}`;
        return label;
      }

      // The status bar's words for the same state: "Saving…", "Recovered",
      // "Read-only" (those that apply), else nothing.
      function documentStatus({ saving, recovered, readOnly }) {
        const parts = [];
        if (saving) parts.push(tr('documentSaving', 'Saving…'));
        if (recovered) parts.push(tr('documentRecovered', 'Recovered'));
        if (readOnly) parts.push(tr('documentReadOnly', 'Read-only'));
        return parts.join(' · ');
      }

      // The one owner of the document's dirty, saving, recovered and
      // read-only state and of the label made from it. Every change sets the
      // page title, tells the desktop API (one `setDocumentState` call when it
      // has one, else `setDocumentTitle` and `setDirtyState`) and calls
      // onChange with a frozen copy plus the title and label.
      function createDocumentState(options) {
        const opts = isObject(options) ? options : {};
        for (const name of ['getTitle', 'onChange']) {
          if (opts[name] !== undefined && typeof opts[name] !== 'function') {
            throw new TypeError(`createDocumentState: ${name} must be a function, got ${describe(opts[name])}`);
          }
        }
        const appName = text(opts.appName);
        const desktop = () => (typeof opts.desktop === 'function' ? opts.desktop() : opts.desktop) || null;
        const flags = { dirty: false, saving: false, recovered: false, readOnly: false, title: '' };

        function snapshot() {
          const title = typeof opts.getTitle === 'function' ? text(opts.getTitle()) : flags.title;
          const label = documentLabel({ ...flags, title, appName });
          return Object.freeze({ ...flags, title, label, status: documentStatus(flags) });
        }

        function tell(target, name, ...args) {
          try {
            const result = target[name](...args);
            if (result && typeof result.catch === 'function') result.catch((error) => log(`[Orlix Write] ${name} failed`, error));
          } catch (error) {
            log(`[Orlix Write] ${name} failed`, error);
          }
        }

        function publish() {
          const now = snapshot();
          const doc = scope.document;
          if (doc && doc.title !== now.label) doc.title = now.label;
          const target = desktop();
          if (target && typeof target.setDocumentState === 'function') {
            tell(target, 'setDocumentState', { title: now.title, label: now.label, dirty: now.dirty,
              saving: now.saving, recovered: now.recovered, readOnly: now.readOnly });
          } else if (target) {
            if (typeof target.setDocumentTitle === 'function') tell(target, 'setDocumentTitle', now.title);
            if (typeof target.setDirtyState === 'function') tell(target, 'setDirtyState', now.dirty);
          }
          if (typeof opts.onChange === 'function') opts.onChange(now);
          return now;
        }

        // changes: any of {dirty, saving, recovered, readOnly} (booleans) and title (text).
        function set(changes) {
          if (!isObject(changes)) throw new TypeError(`The document state needs an object of changes, got ${describe(changes)}`);
          for (const name of ['dirty', 'saving', 'recovered', 'readOnly']) {
            if (changes[name] !== undefined) flags[name] = changes[name] === true;
          }
          if (changes.title !== undefined) flags.title = text(changes.title);
          return publish();
        }

        return Object.freeze({
          set,
          refresh: publish,
          get: snapshot,
          setDirty: (value) => set({ dirty: value }),
          setSaving: (value) => set({ saving: value }),
          setRecovered: (value) => set({ recovered: value }),
          setReadOnly: (value) => set({ readOnly: value }),
          setTitle: (value) => set({ title: value }),
        });
      }

      // ---- the Settings dialog ---------------------------------------------------------------

      function fontRows(catalog) {
        const seen = new Set();
        const rows = [];
        for (const entry of Array.isArray(catalog) ? catalog : []) {
          const family = text(isObject(entry) ? entry.family : entry).trim();
          const key = family.toLocaleLowerCase();
          if (!family || seen.has(key)) continue;
          seen.add(key);
          const category = isObject(entry) && FONT_GROUPS.includes(entry.category) ? entry.category : 'other';
          const bundled = !isObject(entry) || entry.bundled !== false;
          const missing = isObject(entry) && entry.missing === true;
          rows.push({ family, category, bundled, missing });
        }
        return rows;
      }

      // The rows by category in the fixed group order, each sorted by name ignoring case.
      function fontGroups(catalog) {
        const rows = fontRows(catalog);
        return FONT_GROUPS.map((category) => ({
          category,
          rows: rows.filter((row) => row.category === category)
            .sort((a, b) => a.family.localeCompare(b.family, undefined, { sensitivity: 'base' })),
        })).filter((group) => group.rows.length > 0);
      }

      // The object the dialog's values are saved as (one update).
      function settingsFromForm(values, disabledFonts) {
        const v = isObject(values) ? values : {};
        const ui = {
          language: ['system', ...LANGUAGES].includes(v.language) ? v.language : 'system',
          appearance: APPEARANCES.includes(v.appearance) ? v.appearance : 'system',
          scale: resolveInterfaceScale(v.scale),
        };
        if (UNITS.includes(v.measurementUnit)) ui.measurementUnit = v.measurementUnit;
        return {
          ui,
          user: normalizeProfile({ name: v.name, initials: v.initials, organization: v.organization, email: v.email }),
          fonts: { disabled: normalizeFontPrefs({ disabled: disabledFonts }).disabled },
          recent: { limit: clampRecentLimit(v.recentLimit) },
          files: { autosaveRecovery: v.autosaveRecovery === true, autosaveIntervalSeconds: clampRecoveryInterval(v.autosaveIntervalSeconds) },
        };
      }

      function buildDialogBody(doc, form, settings, catalog) {
        const make = (tag, props = {}, children = []) => {
          const node = doc.createElement(tag);
          for (const [name, value] of Object.entries(props)) {
            if (name === 'text') node.textContent = value;
            else if (name === 'className') node.className = value;
            else if (name === 'dataset') Object.assign(node.dataset, value);
            else if (name in node && typeof value !== 'string') node[name] = value;
            else node.setAttribute(name, value);
          }
          node.append(...children);
          return node;
        };
        let fieldSequence = 0;
        const field = (labelText, control) => {
          fieldSequence += 1;
          control.id = `orlixSettingsField${fieldSequence}`;
          return make('div', { className: 'orlix-settings-field' }, [make('label', { for: control.id, text: labelText }), control]);
        };
        const select = (name, choices, value) => {
          const node = make('select', { name });
          for (const [choice, label] of choices) {
            const option = make('option', { value: String(choice), text: label });
            if (String(choice) === String(value)) option.setAttribute('selected', '');
            node.appendChild(option);
          }
          return node;
        };
        const input = (name, type, value, extra = {}) => {
          const node = make('input', { name, type, ...extra });
          node.value = text(value);
          return node;
        };
        const ui = isObject(settings.ui) ? settings.ui : {};
        const user = normalizeProfile(settings.user);
        const files = isObject(settings.files) ? settings.files : {};
        const recent = isObject(settings.recent) ? settings.recent : {};

        const general = [
          field(tr('settingsLanguage', 'Interface language'), select('language', [
            ['system', tr('settingsSystem', 'System')], ['en', 'English'], ['hr', 'Hrvatski'], ['sl', 'Slovenščina'],
          ], ['system', ...LANGUAGES].includes(ui.language) ? ui.language : 'system')),
          field(tr('settingsAppearance', 'Appearance'), select('appearance', [
            ['system', tr('settingsSystem', 'System')], ['light', tr('settingsLight', 'Light')], ['dark', tr('settingsDark', 'Dark')],
          ], APPEARANCES.includes(ui.appearance) ? ui.appearance : 'system')),
          field(tr('settingsInterfaceScaling', 'Interface Scaling'),
            select('scale', SCALES.map((scale) => [scale, `${scale}%`]), resolveInterfaceScale(ui.scale))),
          field(tr('settingsMeasurement', 'Measurement'), select('measurementUnit', [
            ['mm', tr('settingsUnitMillimetres', 'Millimetres (mm)')],
            ['inch', tr('settingsUnitInches', 'Inches (in)')],
            ['px', tr('settingsUnitPixels', 'Pixels (px)')],
          ], measurementUnit(settings))),
        ];

        // Fonts: a check box per family (checked = offered in font choices),
        // one per group switching the whole group, search, all and none.
        const prefs = normalizeFontPrefs(settings.fonts);
        const search = make('input', { type: 'search', className: 'orlix-settings-font-search',
          placeholder: tr('settingsFontSearch', 'Search fonts'), 'aria-label': tr('settingsFontSearch', 'Search fonts') });
        const allButton = make('button', { type: 'button', className: 'orlix-ui-dialog-button', text: tr('settingsSelectAll', 'Select all') });
        const noneButton = make('button', { type: 'button', className: 'orlix-ui-dialog-button', text: tr('settingsSelectNone', 'Select none') });
        const list = make('div', { className: 'orlix-settings-font-list' });
        const groupBoxes = [];
        for (const group of fontGroups(catalog)) {
          const groupBox = make('input', { type: 'checkbox', dataset: { fontGroup: group.category } });
          const groupLabel = make('label', { className: 'orlix-settings-font-group-label' },
            [groupBox, ` ${tr(`settingsFontGroup${group.category.replace(/(^|-)([a-z])/g, (_m, _d, c) => c.toUpperCase())}`, group.category)}`]);
          const rowsBox = make('div', { className: 'orlix-settings-font-rows' });
          const boxes = group.rows.map((row) => {
            const box = make('input', { type: 'checkbox', dataset: { fontFamily: row.family } });
            box.checked = fontIsActive(row.family, prefs);
            const name = make('span', { className: 'orlix-settings-font-name', text: row.family });
            name.style.fontFamily = `"${row.family}"`;
            // A family the computer lacks shows in a fallback font.
            const kindText = row.missing ? tr('settingsFontMissing', 'Not installed')
              : row.bundled ? tr('settingsFontBundled', 'Bundled') : tr('settingsFontSystem', 'System fonts');
            const kind = make('span', { className: 'orlix-settings-font-kind', text: kindText });
            const rowData = { family: row.family.toLocaleLowerCase() };
            if (row.missing) rowData.missing = '1';
            rowsBox.appendChild(make('label', { className: 'orlix-settings-font-row', dataset: rowData }, [box, name, kind]));
            return box;
          });
          const sync = () => {
            const on = boxes.filter((box) => box.checked).length;
            groupBox.checked = on === boxes.length;
            groupBox.indeterminate = on > 0 && on < boxes.length;
          };
          groupBox.addEventListener('change', () => { for (const box of boxes) box.checked = groupBox.checked; sync(); });
          for (const box of boxes) box.addEventListener('change', sync);
          sync();
          groupBoxes.push({ groupBox, boxes, sync });
          list.appendChild(make('fieldset', { className: 'orlix-settings-font-group', dataset: { category: group.category } }, [groupLabel, rowsBox]));
        }
        const setAll = (on) => { for (const entry of groupBoxes) { for (const box of entry.boxes) box.checked = on; entry.sync(); } };
        allButton.addEventListener('click', () => setAll(true));
        noneButton.addEventListener('click', () => setAll(false));
        search.addEventListener('input', () => {
          const wanted = search.value.trim().toLocaleLowerCase();
          for (const row of list.querySelectorAll('.orlix-settings-font-row')) row.hidden = Boolean(wanted) && !row.dataset.family.includes(wanted);
        });
        const fonts = [make('div', { className: 'orlix-settings-font-tools' }, [search, allButton, noneButton]), list];

        const userFields = [
          field(tr('settingsUserName', 'Name'), input('name', 'text', user.name)),
          field(tr('settingsUserInitials', 'Initials'), input('initials', 'text', user.initials, { maxLength: INITIALS_MAX })),
          field(tr('settingsUserOrganization', 'Organization'), input('organization', 'text', user.organization)),
          field(tr('settingsUserEmail', 'Email'), input('email', 'email', user.email)),
        ];

        const recovery = make('input', { name: 'autosaveRecovery', type: 'checkbox' });
        recovery.checked = files.autosaveRecovery !== false;
        const filesFields = [
          field(tr('settingsRecentLimit', 'Recent documents limit'),
            input('recentLimit', 'number', clampRecentLimit(recent.limit), { min: String(RECENT.min), max: String(RECENT.max), step: '1' })),
          make('label', { className: 'orlix-settings-check' }, [recovery, ` ${tr('settingsAutosaveRecovery', 'Save recovery information automatically')}`]),
          field(tr('settingsRecoveryInterval', 'Recovery interval (seconds)'),
            input('autosaveIntervalSeconds', 'number', clampRecoveryInterval(files.autosaveIntervalSeconds),
              { min: String(INTERVAL.min), max: String(INTERVAL.max), step: String(INTERVAL.step) })),
        ];

        const tabs = [
          ['general', tr('settingsTabGeneral', 'General'), general],
          ['fonts', tr('settingsTabFonts', 'Fonts'), fonts],
          ['user', tr('settingsTabUser', 'User'), userFields],
          ['files', tr('settingsTabFiles', 'Files'), filesFields],
        ];
        const tabList = make('div', { className: 'orlix-settings-tabs', role: 'tablist' });
        const panels = [];
        const buttons = tabs.map(([key, label, children], index) => {
          const button = make('button', { type: 'button', role: 'tab', className: 'orlix-settings-tab', text: label,
            id: `orlixSettingsTab-${key}`, dataset: { tab: key } });
          const panel = make('div', { role: 'tabpanel', className: 'orlix-settings-panel', id: `orlixSettingsPanel-${key}`,
            'aria-labelledby': button.id, dataset: { panel: key } }, children);
          button.setAttribute('aria-controls', panel.id);
          button.setAttribute('aria-selected', index === 0 ? 'true' : 'false');
          panel.hidden = index !== 0;
          panels.push(panel);
          tabList.appendChild(button);
          return button;
        });
        const choose = (index) => buttons.forEach((button, at) => {
          button.setAttribute('aria-selected', at === index ? 'true' : 'false');
          button.tabIndex = at === index ? 0 : -1;
          panels[at].hidden = at !== index;
        });
        buttons.forEach((button, index) => {
          button.addEventListener('click', () => choose(index));
          button.addEventListener('keydown', (event) => {
            if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
            event.preventDefault();
            const next = (index + (event.key === 'ArrowRight' ? 1 : buttons.length - 1)) % buttons.length;
            choose(next);
            buttons[next].focus();
          });
        });
        choose(0);

        // Families unchecked in the dialog, plus disabled families the
        // catalog no longer lists (they stay disabled).
        const listed = new Set(groupBoxes.flatMap((entry) => entry.boxes.map((box) => box.dataset.fontFamily.toLocaleLowerCase())));
        form.orlixDisabledFonts = () => [
          ...prefs.disabled.filter((family) => !listed.has(family.toLocaleLowerCase())),
          ...groupBoxes.flatMap((entry) => entry.boxes.filter((box) => !box.checked).map((box) => box.dataset.fontFamily)),
        ];
        return [tabList, ...panels];
      }

      function catalogForDialog(options) {
        if (isObject(options) && Array.isArray(options.fonts)) return options.fonts;
        const editor = state.editor;
        if (editor && typeof editor.fontCatalog === 'function') {
          try {
            return editor.fontCatalog();
          } catch (error) {
            log('[Orlix Write] Font catalog', error);
          }
        }
        return [];
      }

      // Writes the dialog's settings; a refused or failed write keeps the
      // dialog open with "Settings could not be saved.".
      async function saveFromDialog(values, form) {
        const next = settingsFromForm(values, form.orlixDisabledFonts ? form.orlixDisabledFonts() : []);
        let ok = false;
        try {
          ok = (await requireSuite().settings.update(next)) === true;
        } catch (error) {
          log('[Orlix Write] Could not save settings', error);
        }
        if (!ok) throw new Error(tr('settingsSaveFailed', 'Settings could not be saved.'));
        return next;
      }

      async function afterSave() {
        try {
          await load();
        } catch (error) {
          log('[Orlix Write] Could not read settings', error);
        }
        const applied = applyRuntime();
        await applyLanguage(applied.language);
        emit(APPLIED_EVENT, state.settings);
        return current();
      }

      // Opens the Settings dialog (once at a time); resolves with the applied
      // settings after Save, or null when closed without saving.
      function open(options) {
        if (state.open) return state.open;
        const dialogs = collaborators.OrlixUiDialogs;
        const doc = scope.document;
        if (!dialogs || typeof dialogs.formDialog !== 'function' || !doc) {
          return Promise.reject(new Error('The settings dialog needs the dialog shell and a page.'));
        }
        requireSuite();
        const settings = current() || copy(state.suite.settings.defaults);
        const catalog = catalogForDialog(options);
        const shown = dialogs.formDialog({
          id: DIALOG_ID,
          title: tr('settingsTitle', 'Settings'),
          submitLabel: tr('dialogSave', 'Save'),
          cancelLabel: tr('dialogCancel', 'Cancel'),
          className: 'orlix-settings-layer',
          panelClassName: 'orlix-settings-dialog',
          closeLabel: tr('dialogClose', 'Close'),
          backdropCancels: true,
          noValidate: true,
          body: (form) => buildDialogBody(doc, form, settings, catalog),
          submit: (values, form) => saveFromDialog(values, form),
        });
        state.open = shown.then(async (saved) => (saved ? afterSave() : null))
          .finally(() => { state.open = null; });
        return state.open;
      }

      // The Settings dialog as an editor area: the editor context gives the font catalog.
      function mount(editor) {
        if (!isObject(editor)) throw new TypeError(`The settings need the editor context, got ${describe(editor)}`);
        state.editor = editor;
        return true;
      }

      const api = Object.freeze({
        version: VERSION,
        LANGUAGES,
        SCALES,
        UNITS,
        install,
        load,
        current,
        measurementUnit,
        profile,
        fontPrefs,
        metadataFromProfile,
        normalizeProfile,
        normalizeFontPrefs,
        fontIsActive,
        filterFontCatalog,
        resolveLanguage,
        resolveAppearance,
        resolveInterfaceScale,
        applyRuntime,
        open,
        mount,
        confirmUnsavedChanges,
        unsavedChangesQuestion,
        createDocumentState,
        documentLabel,
        documentStatus,
        settingsFromForm,
        fontGroups,
        clampRecentLimit,
        clampRecoveryInterval,
      });
      return api;
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
