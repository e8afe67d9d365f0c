// Settings module: the profile and font rules, language / appearance / scale
// resolution, loading and applying over the real suite settings service, the
// Settings dialog in a small DOM (clamps, one update, unknown members kept,
// a refused write, cancelling), the unsaved-changes question from the
// catalogs and the document state behind the window title.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadEditorScripts, plain, repoRoot } from '../load.mjs';
import { domGlobals } from '../dom.mjs';

const SCRIPTS = [
  'editor/assets/js/orlix-office/suite-services.js',
  'editor/assets/js/orlix-office/office-i18n.js',
  'editor/assets/js/orlix-office/i18n.js',
  'editor/assets/js/orlix-office/ui-dialogs.js',
  'editor/assets/js/orlix-office/settings.js',
];
const CATALOGS = Object.fromEntries(['en', 'hr', 'sl'].map((locale) => [
  locale, JSON.parse(readFileSync(path.join(repoRoot, 'assets/i18n', `${locale}.json`), 'utf8')),
]));
const settle = async () => { for (let i = 0; i < 10; i += 1) await new Promise((done) => setImmediate(done)); };

// The settings module over the real suite service and an in-memory store
// (`failing` makes every write reject like a refusing host, `broken` every read).
function setup({ stored = null, failing = false, broken = false, prefersDark = false, unit = null, language = 'en-US' } = {}) {
  const globals = domGlobals();
  const events = [];
  const errors = [];
  const listeners = [];
  const storage = {
    value: stored === null ? null : structuredClone(stored),
    writes: [],
    async get() {
      if (broken) throw new Error('parse error at line 1, column 8');
      return this.value === null ? null : structuredClone(this.value);
    },
    async set(_key, value) {
      if (failing) throw new Error('The settings are too large.');
      this.writes.push(structuredClone(value));
      this.value = structuredClone(value);
      return true;
    },
    async delete() { this.value = null; return true; },
  };
  const scope = loadEditorScripts(SCRIPTS, {
    ...globals,
    console: { error: (...args) => errors.push(args.map(String)), warn() {}, log() {} },
    navigator: { language },
    localStorage: { getItem: (key) => (key === 'orlix-document-measurement-unit' ? unit : null) },
    matchMedia: (query) => ({ matches: prefersDark && query === '(prefers-color-scheme: dark)', addEventListener() {} }),
    CustomEvent: class { constructor(type, init) { this.type = type; this.detail = init.detail; } },
    dispatchEvent: (event) => { events.push({ type: event.type, detail: event.detail }); return true; },
    addEventListener: (type, fn, options) => listeners.push({ type, fn, options }),
  });
  const platform = { suiteStorage: storage, suiteRecentFiles: { list: async () => [] }, config: { appId: 'orlix-write' } };
  const suite = scope.OrlixOfficeSuiteServices.create({ platform, appId: 'orlix-write' });
  return { scope, S: scope.OrlixOfficeSettings, suite, storage, events, errors, listeners, document: globals.document };
}

const { OrlixOfficeSettings: S } = setup().scope;

describe('rules', () => {
  test('a profile is trimmed; empty initials come from the first three words of the name, cut to 12', () => {
    const cases = [
      [{ name: '  Ana Marija Horvat Kovač ' }, { name: 'Ana Marija Horvat Kovač', initials: 'AMH', organization: '', email: '' }],
      [{ name: 'čedomir ivić', initials: '  ' }, { name: 'čedomir ivić', initials: 'ČI', organization: '', email: '' }],
      [{ name: 'Ana', initials: ' ABCDEFGHIJKLMNOP ', organization: ' FER ', email: ' ana@example.org ' },
        { name: 'Ana', initials: 'ABCDEFGHIJKL', organization: 'FER', email: 'ana@example.org' }],
      [null, { name: '', initials: '', organization: '', email: '' }],
      [{ name: 7, initials: null }, { name: '7', initials: '7', organization: '', email: '' }],
    ];
    for (const [given, expected] of cases) assert.deepEqual(plain(S.normalizeProfile(given)), expected, JSON.stringify(given));
  });

  test('document metadata from the profile: the name, else the fallback, else the suite name', () => {
    assert.deepEqual(plain(S.metadataFromProfile({ name: 'Ana Horvat', organization: 'FER' }, 'Teacher')), {
      creator: 'Ana Horvat', lastModifiedBy: 'Ana Horvat', initialCreator: 'Ana Horvat', initials: 'AH', organization: 'FER', email: '',
    });
    assert.equal(S.metadataFromProfile({}, ' Teacher ').creator, 'Teacher');
    assert.equal(S.metadataFromProfile(null).initialCreator, 'Orlix Tessel');
  });

  test('disabled fonts are unique ignoring case (first spelling kept); active and filtered families follow them', () => {
    const prefs = S.normalizeFontPrefs({ disabled: [' Inter ', 'inter', '', 'Lora', 7, 'LORA', 'Roboto Mono'], other: 1 });
    assert.deepEqual(plain(prefs), { disabled: ['Inter', 'Lora', 'Roboto Mono'], other: 1 });
    assert.deepEqual(plain(S.normalizeFontPrefs(null)), { disabled: [] });
    assert.equal(S.fontIsActive('INTER', prefs), false);
    assert.equal(S.fontIsActive('Merriweather', prefs), true);
    const catalog = [{ family: 'Inter' }, { family: 'Lora' }, { family: 'Merriweather' }, { family: 'Roboto Mono' }];
    assert.deepEqual(plain(S.filterFontCatalog(catalog, prefs, ['lora'])).map((entry) => entry.family), ['Lora', 'Merriweather'],
      'a family the document uses stays');
    assert.deepEqual(plain(S.filterFontCatalog(['Inter', 'Lora'], prefs, [])), []);
  });

  test('language, appearance and scale resolve to what the window can show', () => {
    for (const [setting, system, expected] of [
      ['hr', 'en-US', 'hr'], ['system', 'sl-SI', 'sl'], ['system', 'de-DE', 'en'], ['fr', 'hr_HR', 'hr'], [undefined, '', 'en'], [' SL ', 'en', 'sl'],
    ]) assert.equal(S.resolveLanguage(setting, system), expected, `${setting} ${system}`);
    for (const [setting, dark, expected] of [
      ['light', true, 'light'], ['dark', false, 'dark'], ['system', true, 'dark'], ['system', false, 'light'], ['sepia', true, 'dark'], [null, false, 'light'],
    ]) assert.equal(S.resolveAppearance(setting, dark), expected, `${setting} ${dark}`);
    for (const [value, expected] of [[100, 100], [125, 125], ['150', 150], [200, 200], [110, 100], [250, 100], ['', 100], [null, 100], [true, 100]]) {
      assert.equal(S.resolveInterfaceScale(value), expected, JSON.stringify(value));
    }
  });

  test('the dialog clamps: recovery interval 15–300 (30 when empty), recent limit 1–100 (30 when not a number)', () => {
    for (const [value, expected] of [[5, 15], ['5', 15], [1000, 300], ['', 30], ['abc', 30], [null, 30], [42.4, 42], [300, 300]]) {
      assert.equal(S.clampRecoveryInterval(value), expected, JSON.stringify(value));
    }
    for (const [value, expected] of [[0, 1], ['500', 100], ['', 30], ['x', 30], [12, 12]]) {
      assert.equal(S.clampRecentLimit(value), expected, JSON.stringify(value));
    }
  });

  test('the measurement unit: the setting, else the stored page-setup unit, else millimetres', () => {
    const { S: withUnit } = setup({ unit: 'inch' });
    assert.equal(withUnit.measurementUnit({ ui: { measurementUnit: 'px' } }), 'px');
    assert.equal(withUnit.measurementUnit({ ui: { measurementUnit: 'cm' } }), 'inch');
    const { S: without } = setup({ unit: 'furlong' });
    assert.equal(without.measurementUnit({ ui: {} }), 'mm');
  });

  test('font groups keep the fixed order, sort by name ignoring case and put unknown categories under other', () => {
    const groups = plain(S.fontGroups([
      { family: 'lora', category: 'serif' }, { family: 'Inter', category: 'sans-serif' }, { family: 'Arvo', category: 'serif' },
      { family: 'Odd', category: 'fancy' }, { family: 'Caveat', category: 'handwriting' }, { family: 'inter', category: 'serif' },
    ]));
    assert.deepEqual(groups.map((group) => [group.category, group.rows.map((row) => row.family)]), [
      ['sans-serif', ['Inter']], ['serif', ['Arvo', 'lora']], ['handwriting', ['Caveat']], ['other', ['Odd']],
    ]);
  });

  test('font rows carry whether a family is bundled and whether it is missing', () => {
    const rows = plain(S.fontGroups([
      { family: 'Inter', category: 'sans-serif', bundled: true, missing: false },
      { family: 'Poppins', category: 'sans-serif', bundled: true, missing: true },
      { family: 'DejaVu Sans', category: null, bundled: false, missing: false },
      'Lora',
    ])).flatMap((group) => group.rows);
    assert.deepEqual(rows.map((row) => [row.family, row.bundled, row.missing]), [
      ['Inter', true, false], ['Poppins', true, true], ['DejaVu Sans', false, false], ['Lora', true, false],
    ]);
  });
});

describe('loading and applying', () => {
  test('install loads over the defaults, applies to the root, publishes OrlixSettings and blocks wheel zoom', async () => {
    const stored = { ui: { appearance: 'dark', scale: 150, language: 'system' }, user: { name: 'Ana Horvat' }, custom: { kept: true } };
    const { scope, S: settings, suite, events, listeners, document } = setup({ stored, language: 'hr-HR' });
    const loaded = await settings.install({ suite });
    assert.equal(scope.OrlixSettings, settings);
    const root = document.documentElement;
    assert.deepEqual([root.lang, root.getAttribute('data-theme'), root.getAttribute('data-interface-scale'),
      root.style.getPropertyValue('--orlix-interface-scale')], ['hr', 'dark', '150', '1.5']);
    assert.equal(loaded.user.initials, 'AH');
    assert.deepEqual(plain(loaded.custom), { kept: true });
    assert.equal(settings.profile().name, 'Ana Horvat');
    assert.deepEqual(events.map((event) => event.type), ['orlix:office-settings-loaded', 'orlix:locale-changed']);
    assert.equal(events[0].detail.ui.scale, 150);
    const wheel = listeners.find((entry) => entry.type === 'wheel');
    assert.equal(wheel.options.capture, true);
    for (const [keys, prevented] of [[{ ctrlKey: true }, true], [{ metaKey: true }, true], [{}, false]]) {
      let stopped = false;
      wheel.fn({ ...keys, preventDefault: () => { stopped = true; } });
      assert.equal(stopped, prevented, JSON.stringify(keys));
    }
    await assert.rejects(settings.install({ suite }), /OrlixSettings is defined twice/);
    await assert.rejects(S.install({}), /need the suite services, got undefined/);
  });

  test('a damaged settings file starts with light appearance over the defaults and is logged', async () => {
    const { S: settings, suite, errors, document } = setup({ broken: true, prefersDark: true });
    const loaded = await settings.install({ suite });
    assert.equal(loaded.ui.appearance, 'light');
    assert.equal(loaded.files.autosaveIntervalSeconds, 30);
    assert.equal(document.documentElement.getAttribute('data-theme'), 'light');
    assert.equal(errors[0][0], '[Orlix Write] Could not read settings');
  });

  test('"system" appearance follows the web view\'s dark preference', async () => {
    const { S: settings, suite, document } = setup({ stored: { ui: { appearance: 'system' } }, prefersDark: true });
    await settings.install({ suite });
    assert.equal(document.documentElement.getAttribute('data-theme'), 'dark');
  });
});

// Sets a control of the open dialog the way a user's choice does.
function fill(dialog, name, value) {
  const control = dialog.querySelector(`[name="${name}"]`);
  if (control.localName === 'select') {
    for (const option of control.querySelectorAll('option')) option.toggleAttribute('selected', option.value === value);
  } else if (control.type === 'checkbox') control.checked = value;
  else control.value = value;
}

async function openDialog(options = {}) {
  const env = setup(options);
  await env.S.install({ suite: env.suite });
  const fonts = [{ family: 'Inter', category: 'sans-serif' }, { family: 'Lora', category: 'serif' }, { family: 'Arvo', category: 'serif' }];
  const shown = env.S.open({ fonts });
  const dialog = env.document.getElementById('orlixOfficeSettingsDialog');
  const save = () => dialog.querySelector('form').dispatchEvent(new env.document.defaultView.Event('submit', { cancelable: true }));
  return { ...env, shown, dialog, save };
}

describe('the Settings dialog', () => {
  test('tabs General, Fonts, User and Files; the fields show the current settings', async () => {
    const { dialog, shown, storage } = await openDialog({ stored: { ui: { scale: 175, language: 'sl' }, files: { autosaveIntervalSeconds: 45 } } });
    assert.equal(dialog.getAttribute('role'), 'dialog');
    assert.deepEqual([...dialog.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent), ['General', 'Fonts', 'User', 'Files']);
    assert.deepEqual([...dialog.querySelectorAll('[role="tabpanel"]')].map((panel) => panel.hidden), [false, true, true, true]);
    dialog.querySelector('[data-tab="files"]').click();
    assert.deepEqual([...dialog.querySelectorAll('[role="tabpanel"]')].map((panel) => panel.hidden), [true, true, true, false]);
    assert.equal(dialog.querySelector('[name="scale"]').value, '175');
    assert.equal(dialog.querySelector('[name="language"]').value, 'sl');
    assert.equal(dialog.querySelector('[name="autosaveIntervalSeconds"]').value, '45');
    assert.deepEqual([...dialog.querySelectorAll('.orlix-settings-font-group')].map((group) => group.dataset.category), ['sans-serif', 'serif']);
    assert.deepEqual([...dialog.querySelectorAll('.orlix-settings-font-name')].map((name) => name.textContent), ['Inter', 'Arvo', 'Lora']);
    assert.ok([...dialog.querySelectorAll('.orlix-settings-font-kind')].every((kind) => kind.textContent === 'Bundled'));
    dialog.querySelector('[data-action="cancel"]').click();
    assert.equal(await shown, null);
    assert.equal(storage.writes.length, 0, 'Cancel writes nothing');
  });

  test('Save clamps and writes everything with one update, keeps unknown members, applies and announces', async () => {
    const cases = [['5', '0', 15, 1], ['1000', '500', 300, 100], ['', '', 30, 30]];
    for (const [interval, limit, storedInterval, storedLimit] of cases) {
      const { dialog, shown, save, storage, events, document, S: settings } = await openDialog({
        stored: { custom: { kept: [1] }, fonts: { disabled: ['Gone Family'] } },
      });
      fill(dialog, 'appearance', 'dark');
      fill(dialog, 'scale', '150');
      fill(dialog, 'measurementUnit', 'inch');
      fill(dialog, 'autosaveIntervalSeconds', interval);
      fill(dialog, 'recentLimit', limit);
      fill(dialog, 'autosaveRecovery', false);
      fill(dialog, 'name', ' Ana Horvat ');
      dialog.querySelector('[data-font-family="Lora"]').checked = false;
      save();
      const applied = await shown;
      assert.equal(storage.writes.length, 1, 'one write');
      const written = storage.writes[0];
      assert.deepEqual(plain(written.custom), { kept: [1] });
      assert.deepEqual(plain(written.ui), { language: 'system', appearance: 'dark', scale: 150, measurementUnit: 'inch' });
      assert.deepEqual(plain(written.files), { autosaveRecovery: false, autosaveIntervalSeconds: storedInterval });
      assert.deepEqual(plain(written.recent), { limit: storedLimit });
      assert.deepEqual(plain(written.user), { name: 'Ana Horvat', initials: 'AH', organization: '', email: '' });
      assert.deepEqual(plain(written.fonts.disabled), ['Gone Family', 'Lora'], 'families the catalog no longer lists stay disabled');
      assert.equal(applied.files.autosaveIntervalSeconds, storedInterval);
      assert.equal(settings.current().ui.appearance, 'dark');
      assert.equal(settings.measurementUnit(), 'inch');
      assert.deepEqual([document.documentElement.getAttribute('data-theme'), document.documentElement.getAttribute('data-interface-scale')], ['dark', '150']);
      assert.equal(events.at(-1).type, 'orlix:office-settings-applied');
      assert.equal(events.at(-1).detail.ui.scale, 150);
      assert.equal(document.getElementById('orlixOfficeSettingsDialog'), null, 'closed after saving');
    }
  });

  test('a refused write keeps the dialog open with "Settings could not be saved."; the backdrop closes it unsaved', async () => {
    const { dialog, shown, save, events, document } = await openDialog({ failing: true });
    save();
    await settle();
    const error = dialog.querySelector('.orlix-ui-dialog-error');
    assert.deepEqual([dialog.isConnected, error.textContent], [true, 'Settings could not be saved.']);
    const event = (type) => new document.defaultView.Event(type, { bubbles: true });
    dialog.dispatchEvent(event('pointerdown'));
    dialog.dispatchEvent(event('click'));
    assert.equal(await shown, null);
    assert.ok(!events.some((entry) => entry.type === 'orlix:office-settings-applied'));
  });

  test('Select none and a group box switch the families; search hides rows that do not match', async () => {
    const { dialog, shown } = await openDialog();
    const boxes = () => [...dialog.querySelectorAll('[data-font-family]')].map((box) => [box.dataset.fontFamily, box.checked]);
    const buttons = [...dialog.querySelectorAll('.orlix-settings-font-tools button')];
    buttons[1].click();
    assert.deepEqual(boxes(), [['Inter', false], ['Arvo', false], ['Lora', false]]);
    const serif = dialog.querySelector('[data-font-group="serif"]');
    serif.checked = true;
    serif.dispatchEvent(new dialog.ownerDocument.defaultView.Event('change'));
    assert.deepEqual(boxes(), [['Inter', false], ['Arvo', true], ['Lora', true]]);
    const search = dialog.querySelector('.orlix-settings-font-search');
    search.value = 'lo';
    search.dispatchEvent(new dialog.ownerDocument.defaultView.Event('input'));
    assert.deepEqual([...dialog.querySelectorAll('.orlix-settings-font-row')].map((row) => row.hidden), [true, true, false]);
    dialog.querySelector('[data-action="close"]').click();
    assert.equal(await shown, null);
  });
});

describe('the unsaved-changes question and the document state', () => {
  test('the question comes from the catalogs in each language; every text can be replaced', async () => {
    const expected = {
      en: ['Unsaved changes', 'Save your changes before continuing?', ['Don’t Save', 'Cancel', 'Save']],
      hr: ['Promjene nisu spremljene', 'Želite li spremiti promjene prije nastavka?', ['Nemoj spremiti', 'Odustani', 'Spremi']],
      sl: ['Spremembe niso shranjene', 'Ali želite shraniti spremembe, preden nadaljujete?', ['Ne shrani', 'Prekliči', 'Shrani']],
    };
    const { scope } = setup();
    for (const [language, [title, text, labels]] of Object.entries(expected)) {
      await scope.OrlixI18n.load(language, CATALOGS);
      const question = plain(scope.OrlixOfficeSettings.unsavedChangesQuestion({}));
      assert.deepEqual([question.title, question.text, question.buttons.map((button) => button.label)], [title, text, labels]);
      assert.deepEqual(question.buttons.map((button) => [button.value, Boolean(button.primary), Boolean(button.cancel)]),
        [['discard', false, false], ['cancel', false, true], ['save', true, false]]);
    }
    const custom = plain(scope.OrlixOfficeSettings.unsavedChangesQuestion({
      title: 'Close document?', text: 'Keep the edits?', saveLabel: 'Keep', discardLabel: 'Drop', cancelLabel: 'Back',
    }));
    assert.deepEqual([custom.title, custom.text, ...custom.buttons.map((button) => button.label)],
      ['Close document?', 'Keep the edits?', 'Drop', 'Back', 'Keep']);
  });

  test('confirmUnsavedChanges answers save, discard or cancel; Escape is cancel', async () => {
    const { S: settings, document } = setup();
    for (const [act, expected] of [
      [(dialog) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === 'Save').click(), 'save'],
      [(dialog) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === 'Don’t Save').click(), 'discard'],
      [(dialog) => dialog.dispatchEvent(Object.assign(new document.defaultView.Event('keydown'), { key: 'Escape' })), 'cancel'],
    ]) {
      const answer = settings.confirmUnsavedChanges();
      act(document.querySelector('dialog'));
      assert.equal(await answer, expected);
    }
  });

  test('the document state composes the label, tells the desktop and reports a frozen copy', () => {
    const { S: settings, document } = setup();
    const told = [];
    const changes = [];
    let title = 'Essay';
    const state = settings.createDocumentState({
      appName: 'Orlix Write',
      getTitle: () => title,
      desktop: { setDocumentState: (value) => told.push(plain(value)) },
      onChange: (now) => changes.push(now),
    });
    const labels = [
      [{ dirty: true }, '• Essay — Orlix Write'],
      [{ saving: true }, '• Essay — Orlix Write — Saving…'],
      [{ saving: false, recovered: true, readOnly: true }, '• Essay — Orlix Write — Recovered — Read-only'],
      [{ dirty: false, recovered: false, readOnly: false }, 'Essay — Orlix Write'],
    ];
    for (const [change, label] of labels) {
      assert.equal(state.set(change).label, label);
      assert.equal(document.title, label);
    }
    title = '  ';
    assert.equal(state.set({ dirty: true }).label, '• Untitled — Orlix Write');
    assert.deepEqual(told[1], { title: 'Essay', label: '• Essay — Orlix Write — Saving…', dirty: true, saving: true, recovered: false, readOnly: false });
    assert.ok(Object.isFrozen(changes[0]));
    assert.equal(changes[2].status, 'Recovered · Read-only');
    assert.throws(() => state.set('dirty'), /needs an object of changes, got "dirty"/);

    // Without setDocumentState the desktop hears the title and the dirty flag.
    const calls = [];
    const plainState = settings.createDocumentState({
      appName: '', desktop: { setDocumentTitle: (t) => calls.push(['title', t]), setDirtyState: (d) => calls.push(['dirty', d]) },
    });
    plainState.set({ title: 'Notes', dirty: true });
    assert.deepEqual(calls, [['title', 'Notes'], ['dirty', true]]);
    assert.equal(plainState.get().label, '• Notes');
  });
});

test('a key set elsewhere through the suite service is followed: the dialog shows it and saving keeps it', async () => {
  const env = setup({ stored: { ui: { language: 'system' } } });
  await env.S.install({ suite: env.suite });
  // The language menu stores its choice through the suite service.
  await env.suite.settings.set('ui.language', 'hr');
  const changed = env.events.filter((event) => event.type === 'orlix:suite-settings-changed');
  assert.deepEqual(changed.map((event) => JSON.parse(JSON.stringify(event.detail))), [{ key: 'ui.language', value: 'hr' }]);
  for (const listener of env.listeners.filter((entry) => entry.type === 'orlix:suite-settings-changed')) listener.fn(changed[0]);
  assert.equal(env.S.current().ui.language, 'hr');
  assert.equal(env.S.applyRuntime().language, 'hr', 'applying again keeps the chosen language');
  const shown = env.S.open({ fonts: [] });
  const dialog = env.document.getElementById('orlixOfficeSettingsDialog');
  assert.equal(dialog.querySelector('[name="language"]').value, 'hr');
  dialog.querySelector('form').dispatchEvent(new env.document.defaultView.Event('submit', { cancelable: true }));
  await shown;
  assert.equal(env.storage.value.ui.language, 'hr');
});
