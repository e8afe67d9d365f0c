// The suite's built-in interface catalog and the lookup service over the
// catalog files. The built-in catalog holds the terms every application of
// the suite shares (ribbon tabs, common commands, dialog buttons, colour
// picker, settings, accessibility checker), with the same keys in English,
// Croatian and Slovenian. `createLoader` makes the lookup service that reads
// `<locale>.json` catalog files and lays the built-in texts over them: a
// built-in text always wins over a file's text for the same key.
(function (root) {
  'use strict';

  const LOCALES = Object.freeze(['en', 'hr', 'sl']);
  const CHANGED_EVENT = 'orlix:locale-changed';
  const SLOT = /\{([A-Za-z0-9_]+)\}/g;

  // [key, English, Croatian, Slovenian]. Slovenian sets a space before an
  // ellipsis; it is a no-break space, so a wrapped label keeps it on its line.
  const ROWS = [
    // ribbon tabs
    ['ribbonTabFile', 'File', 'Datoteka', 'Datoteka'],
    ['ribbonTabHome', 'Home', 'Početna', 'Osnovno'],
    ['ribbonTabInsert', 'Insert', 'Umetanje', 'Vstavljanje'],
    ['ribbonTabLayout', 'Layout', 'Raspored', 'Postavitev'],
    ['ribbonTabReview', 'Review', 'Pregled', 'Pregled'],
    ['ribbonTabView', 'View', 'Prikaz', 'Pogled'],

    // common commands
    ['commandFileNew', 'New', 'Novi', 'Nov'],
    ['commandFileOpen', 'Open', 'Otvori', 'Odpri'],
    ['commandFileSave', 'Save', 'Spremi', 'Shrani'],
    ['commandFileSaveAs', 'Save As…', 'Spremi kao…', 'Shrani kot …'],
    ['commandFilePrint', 'Print', 'Ispiši', 'Natisni'],
    ['commandFileExport', 'Export', 'Izvezi', 'Izvozi'],
    ['commandFileClose', 'Close', 'Zatvori', 'Zapri'],
    ['commandFileProperties', 'Properties', 'Svojstva', 'Lastnosti'],
    ['commandFileSettings', 'Settings', 'Postavke', 'Nastavitve'],
    ['commandHelpAbout', 'About', 'O programu', 'O programu'],
    ['commandHistoryUndo', 'Undo', 'Poništi', 'Razveljavi'],
    ['commandHistoryRedo', 'Redo', 'Ponovi', 'Uveljavi'],
    ['commandEditCut', 'Cut', 'Izreži', 'Izreži'],
    ['commandEditCopy', 'Copy', 'Kopiraj', 'Kopiraj'],
    ['commandEditPaste', 'Paste', 'Zalijepi', 'Prilepi'],
    ['commandEditPastePlain', 'Paste as plain text', 'Zalijepi kao običan tekst', 'Prilepi kot navadno besedilo'],
    ['commandEditFind', 'Find', 'Traži', 'Najdi'],
    ['commandEditReplace', 'Replace', 'Zamijeni', 'Zamenjaj'],
    ['commandEditDelete', 'Delete', 'Izbriši', 'Izbriši'],
    ['commandEditSelectAll', 'Select All', 'Odaberi sve', 'Izberi vse'],
    ['commandObjectGroup', 'Group', 'Grupiraj', 'Združi v skupino'],
    ['commandObjectUngroup', 'Ungroup', 'Razgrupiraj', 'Razdruži skupino'],
    ['commandObjectBringForward', 'Bring Forward', 'Premjesti naprijed', 'Premakni naprej'],
    ['commandObjectSendBackward', 'Send Backward', 'Premjesti natrag', 'Premakni nazaj'],
    ['commandObjectBringToFront', 'Bring to Front', 'Premjesti ispred svega', 'Postavi v ospredje'],
    ['commandObjectSendToBack', 'Send to Back', 'Premjesti iza svega', 'Postavi v ozadje'],
    ['commandFormatBold', 'Bold', 'Podebljano', 'Krepko'],
    ['commandFormatItalic', 'Italic', 'Kurziv', 'Ležeče'],
    ['commandFormatUnderline', 'Underline', 'Podcrtano', 'Podčrtano'],
    ['commandFormatStrikethrough', 'Strikethrough', 'Precrtano', 'Prečrtano'],
    ['commandFormatSubscript', 'Subscript', 'Indeks', 'Podpisano'],
    ['commandFormatSuperscript', 'Superscript', 'Eksponent', 'Nadpisano'],
    ['commandInsertPicture', 'Picture', 'Slika', 'Slika'],
    ['commandInsertTable', 'Table', 'Tablica', 'Tabela'],
    ['commandInsertLink', 'Link', 'Poveznica', 'Povezava'],
    ['commandInsertComment', 'Comment', 'Komentar', 'Komentar'],

    // dialog buttons
    ['dialogOk', 'OK', 'U redu', 'V redu'],
    ['dialogCancel', 'Cancel', 'Odustani', 'Prekliči'],
    ['dialogApply', 'Apply', 'Primijeni', 'Uporabi'],
    ['dialogClose', 'Close', 'Zatvori', 'Zapri'],
    ['dialogReset', 'Reset', 'Vrati na zadano', 'Povrni privzeto'],
    ['dialogYes', 'Yes', 'Da', 'Da'],
    ['dialogNo', 'No', 'Ne', 'Ne'],
    ['dialogSave', 'Save', 'Spremi', 'Shrani'],
    ['dialogDontSave', 'Don’t Save', 'Nemoj spremiti', 'Ne shrani'],
    ['dialogInsert', 'Insert', 'Umetni', 'Vstavi'],
    ['dialogDelete', 'Delete', 'Izbriši', 'Izbriši'],
    ['dialogBrowse', 'Browse…', 'Pregledaj…', 'Prebrskaj …'],
    ['dialogHelp', 'Help', 'Pomoć', 'Pomoč'],
    ['dialogBack', 'Back', 'Natrag', 'Nazaj'],
    ['dialogNext', 'Next', 'Dalje', 'Naprej'],
    ['dialogDone', 'Done', 'Gotovo', 'Končano'],

    // the colour picker
    ['colorPickerTitle', 'Colors', 'Boje', 'Barve'],
    ['colorAutomatic', 'Automatic', 'Automatski', 'Samodejno'],
    ['colorNone', 'No Color', 'Bez boje', 'Brez barve'],
    ['colorThemeColors', 'Theme Colors', 'Boje teme', 'Barve teme'],
    ['colorStandardColors', 'Standard Colors', 'Standardne boje', 'Standardne barve'],
    ['colorRecentColors', 'Recent Colors', 'Nedavne boje', 'Nedavne barve'],
    ['colorMoreColors', 'More Colors…', 'Više boja…', 'Več barv …'],
    ['colorCustom', 'Custom', 'Prilagođena', 'Po meri'],
    ['colorHexCode', 'Hex code', 'Heksadecimalni kod', 'Šestnajstiška koda'],
    ['colorRed', 'Red', 'Crvena', 'Rdeča'],
    ['colorGreen', 'Green', 'Zelena', 'Zelena'],
    ['colorBlue', 'Blue', 'Plava', 'Modra'],
    ['colorHue', 'Hue', 'Nijansa', 'Odtenek'],
    ['colorSaturation', 'Saturation', 'Zasićenost', 'Nasičenost'],
    ['colorLightness', 'Lightness', 'Svjetlina', 'Svetlost'],
    ['colorTransparency', 'Transparency', 'Prozirnost', 'Prosojnost'],
    ['colorPreview', 'Preview', 'Pregled', 'Predogled'],
    ['colorEyedropper', 'Pick a color from the screen', 'Odaberi boju sa zaslona', 'Izberi barvo z zaslona'],
    ['colorBlack', 'Black', 'Crna', 'Črna'],
    ['colorWhite', 'White', 'Bijela', 'Bela'],
    ['colorYellow', 'Yellow', 'Žuta', 'Rumena'],
    ['colorOrange', 'Orange', 'Narančasta', 'Oranžna'],
    ['colorPurple', 'Purple', 'Ljubičasta', 'Vijolična'],
    ['colorGray', 'Gray', 'Siva', 'Siva'],
    ['colorFontColor', 'Font Color', 'Boja fonta', 'Barva pisave'],
    ['colorHighlight', 'Text Highlight Color', 'Boja isticanja teksta', 'Barva označevanja besedila'],
    ['colorFill', 'Fill Color', 'Boja ispune', 'Barva polnila'],
    ['colorOutline', 'Outline Color', 'Boja obruba', 'Barva obrobe'],

    // settings sections and fields
    ['settingsTitle', 'Settings', 'Postavke', 'Nastavitve'],
    ['settingsGeneral', 'General', 'Općenito', 'Splošno'],
    ['settingsFonts', 'Fonts', 'Fontovi', 'Pisave'],
    ['settingsUser', 'User', 'Korisnik', 'Uporabnik'],
    ['settingsFiles', 'Files', 'Datoteke', 'Datoteke'],
    ['settingsLanguage', 'Interface language', 'Jezik sučelja', 'Jezik vmesnika'],
    ['settingsLanguageSystem', 'System language', 'Jezik sustava', 'Sistemski jezik'],
    ['settingsAppearance', 'Appearance', 'Izgled', 'Videz'],
    ['settingsAppearanceSystem', 'Use system setting', 'Prema postavci sustava', 'Po sistemski nastavitvi'],
    ['settingsAppearanceLight', 'Light', 'Svijetlo', 'Svetlo'],
    ['settingsAppearanceDark', 'Dark', 'Tamno', 'Temno'],
    ['settingsScale', 'Interface Scaling', 'Skaliranje sučelja', 'Povečava vmesnika'],
    ['settingsMeasurement', 'Measurement', 'Mjerna jedinica', 'Merska enota'],
    ['settingsUnitMillimetres', 'Millimetres (mm)', 'Milimetri (mm)', 'Milimetri (mm)'],
    ['settingsUnitInches', 'Inches (in)', 'Inči (in)', 'Palci (in)'],
    ['settingsUnitPixels', 'Pixels (px)', 'Pikseli (px)', 'Slikovne pike (px)'],
    ['settingsFontsSearch', 'Search fonts', 'Pretraži fontove', 'Iskanje pisav'],
    ['settingsFontsSelectAll', 'Select all', 'Odaberi sve', 'Izberi vse'],
    ['settingsFontsSelectNone', 'Select none', 'Poništi odabir', 'Prekliči izbor'],
    ['settingsFontsBundled', 'Bundled', 'Ugrađeno', 'Vgrajeno'],
    ['settingsFontsSystem', 'System fonts', 'Fontovi sustava', 'Sistemske pisave'],
    ['settingsUserName', 'Name', 'Ime', 'Ime'],
    ['settingsUserInitials', 'Initials', 'Inicijali', 'Začetnice'],
    ['settingsUserOrganization', 'Organization', 'Organizacija', 'Organizacija'],
    ['settingsUserEmail', 'Email', 'E-pošta', 'E-pošta'],
    ['settingsRecentLimit', 'Recent documents limit', 'Najveći broj nedavnih dokumenata', 'Največje število nedavnih dokumentov'],
    ['settingsAutosaveRecovery', 'Save recovery information automatically', 'Automatski spremaj podatke za oporavak', 'Samodejno shranjuj podatke za obnovitev'],
    ['settingsAutosaveInterval', 'Recovery interval (seconds)', 'Interval oporavka (sekunde)', 'Interval obnovitve (sekunde)'],
    ['settingsSaveFailed', 'Settings could not be saved.', 'Postavke nije moguće spremiti.', 'Nastavitev ni bilo mogoče shraniti.'],

    // language names, each written in its own language
    ['languageEnglish', 'English', 'English', 'English'],
    ['languageCroatian', 'Hrvatski', 'Hrvatski', 'Hrvatski'],
    ['languageSlovenian', 'Slovenščina', 'Slovenščina', 'Slovenščina'],

    // the accessibility checker
    ['accessibilityTitle', 'Accessibility Checker', 'Provjera pristupačnosti', 'Preverjanje dostopnosti'],
    ['accessibilityCheck', 'Check Accessibility', 'Provjeri pristupačnost', 'Preveri dostopnost'],
    ['accessibilityRecheck', 'Check Again', 'Provjeri ponovno', 'Preveri znova'],
    ['accessibilityNoIssues', 'No accessibility issues found.', 'Nisu pronađeni problemi s pristupačnošću.', 'Ni najdenih težav z dostopnostjo.'],
    ['accessibilityIssueCount', 'Issues found: {count}', 'Pronađeni problemi: {count}', 'Najdene težave: {count}'],
    ['accessibilityErrors', 'Errors', 'Pogreške', 'Napake'],
    ['accessibilityWarnings', 'Warnings', 'Upozorenja', 'Opozorila'],
    ['accessibilityTips', 'Tips', 'Savjeti', 'Namigi'],
    ['accessibilityGoTo', 'Go to', 'Idi na', 'Pojdi na'],
    ['accessibilityIgnore', 'Ignore', 'Zanemari', 'Prezri'],
    ['accessibilityHowToFix', 'How to fix', 'Kako popraviti', 'Kako odpraviti'],
    ['accessibilityWhyFix', 'Why fix', 'Zašto popraviti', 'Zakaj odpraviti'],
    ['accessibilityMissingAltText', 'Picture has no alternative text.', 'Slika nema zamjenski tekst.', 'Slika nima nadomestnega besedila.'],
    ['accessibilityMissingAltTextFix', 'Describe the picture in its alternative text.', 'Opišite sliku u zamjenskom tekstu.', 'Opišite sliko v nadomestnem besedilu.'],
    ['accessibilityTableNoHeader', 'Table has no header row.', 'Tablica nema redak zaglavlja.', 'Tabela nima naslovne vrstice.'],
    ['accessibilityMergedCells', 'Table has merged cells.', 'Tablica ima spojene ćelije.', 'Tabela ima spojene celice.'],
    ['accessibilityEmptyHeading', 'Heading is empty.', 'Naslov je prazan.', 'Naslov je prazen.'],
    ['accessibilitySkippedHeading', 'Heading levels skipped from {from} to {to}.', 'Preskočene razine naslova od {from} do {to}.', 'Preskočene ravni naslovov od {from} do {to}.'],
    ['accessibilityLowContrast', 'Text contrast is too low ({ratio}:1).', 'Kontrast teksta je prenizak ({ratio}:1).', 'Kontrast besedila je prenizek ({ratio}:1).'],
    ['accessibilityNoTitle', 'Document has no title.', 'Dokument nema naslov.', 'Dokument nima naslova.'],
    ['accessibilityNoLanguage', 'Document language is not set.', 'Jezik dokumenta nije postavljen.', 'Jezik dokumenta ni nastavljen.'],
    ['accessibilityLinkText', 'Link text does not describe its target: {text}', 'Tekst poveznice ne opisuje njezino odredište: {text}', 'Besedilo povezave ne opisuje cilja: {text}'],
    ['accessibilityBlankSpacing', 'Repeated blank characters are used for spacing.', 'Za razmak se koriste uzastopni prazni znakovi.', 'Za razmik so uporabljeni zaporedni prazni znaki.'],
    ['accessibilityEmptyParagraphs', 'Empty paragraphs are used for spacing.', 'Za razmak se koriste prazni odlomci.', 'Za razmik so uporabljeni prazni odstavki.'],
    ['accessibilityFloatingObject', 'Object is not in line with text.', 'Objekt nije u retku s tekstom.', 'Predmet ni v vrstici z besedilom.'],
    ['accessibilityChartNoTitle', 'Chart has no title.', 'Grafikon nema naslov.', 'Grafikon nima naslova.'],
    ['accessibilityColorOnly', 'Color alone carries meaning.', 'Značenje se prenosi samo bojom.', 'Pomen je izražen samo z barvo.'],
  ];

  root.OrlixModules.define('OrlixOfficeI18n', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, scope) {
      const describe = root.OrlixModules.describe;
      const own = (table, key) => table !== null && typeof table === 'object' && Object.prototype.hasOwnProperty.call(table, key);
      const textAt = (table, key) => (own(table, key) && typeof table[key] === 'string' ? table[key] : null);

      const BUILT_IN = Object.freeze(Object.fromEntries(LOCALES.map((locale, column) => [
        locale, Object.freeze(Object.fromEntries(ROWS.map((row) => [row[0], row[column + 1]]))),
      ])));

      function requireKey(key, what) {
        if (typeof key !== 'string' || key === '') throw new TypeError(`${what} needs a catalog key, got ${describe(key)}`);
        return key;
      }

      // en, hr or sl from any language tag ("hr_HR", "HR-hr", "sl-SI"); English otherwise.
      function normalizeLocale(value) {
        const text = typeof value === 'string' ? value.toLowerCase().replace('_', '-') : '';
        const base = text.split('-')[0];
        return LOCALES.includes(base) ? base : 'en';
      }

      // Fills {name} slots; a slot without a value stays as written.
      function format(text, vars) {
        const source = typeof text === 'string' ? text : String(text);
        if (vars === null || typeof vars !== 'object') return source;
        return source.replace(SLOT, (whole, name) => (own(vars, name) && vars[name] !== undefined && vars[name] !== null
          ? String(vars[name]) : whole));
      }

      // A key as words: noMatchingSources -> "No Matching Sources".
      function readableKey(key) {
        const words = key.replace(/([a-z])([A-Z])/g, '$1 $2').replace(/[_-]+/g, ' ').trim();
        return words ? words[0].toUpperCase() + words.slice(1) : key;
      }

      // The built-in text of the locale, else the English one, else the
      // caller's wording, else the key made readable.
      function t(key, locale, fallback) {
        requireKey(key, 't');
        const found = textAt(BUILT_IN[normalizeLocale(locale)], key) ?? textAt(BUILT_IN.en, key);
        if (found !== null) return found;
        return typeof fallback === 'string' && fallback !== '' ? fallback : readableKey(key);
      }

      const tf = (key, vars, locale, fallback) => format(t(key, locale, fallback), vars);
      const has = (key) => textAt(BUILT_IN.en, key) !== null;

      // The directory the catalog files are read from: `directory` resolved
      // against `baseUrl` (by default the directory of `baseUrl` itself).
      function catalogDirectory(baseUrl, directory) {
        if (typeof baseUrl !== 'string' || baseUrl === '') return null;
        try {
          return new URL(typeof directory === 'string' && directory ? directory : './', baseUrl).href;
        } catch (_) {
          return null;
        }
      }

      // The lookup service. options: {baseUrl, directory}; without a base
      // (tests, pages without catalog files) only tables given to `load` or
      // the built-in catalog are used.
      function createLoader(options = {}) {
        if (options === null || typeof options !== 'object') throw new TypeError(`createLoader needs options, got ${describe(options)}`);
        const base = catalogDirectory(options.baseUrl, options.directory);
        const state = { locale: 'en', english: BUILT_IN.en, catalog: BUILT_IN.en };
        let loads = 0;

        function lookup(key) {
          return textAt(state.catalog, key) ?? textAt(state.english, key);
        }

        // The current table's text, else the English table's, else the
        // built-in lookup with the caller's wording (down to the readable key).
        function lookupText(key, fallback) {
          requireKey(key, 't');
          const found = lookup(key);
          return found !== null ? found : t(key, state.locale, fallback);
        }

        // The editor's convention: the catalog text, else the caller's English
        // wording, else the key itself.
        function tr(key, fallback) {
          requireKey(key, 'tr');
          const found = lookup(key);
          if (found !== null) return found;
          return typeof fallback === 'string' && fallback !== '' ? fallback : key;
        }

        async function fetchTable(locale) {
          if (!base || typeof scope.fetch !== 'function') return {};
          try {
            const response = await scope.fetch(`${base}${locale}.json`, { cache: 'no-store' });
            if (!response || !response.ok) return {};
            const table = await response.json();
            return table !== null && typeof table === 'object' && !Array.isArray(table) ? table : {};
          } catch (_) {
            return {};
          }
        }

        // Only texts: a file entry that is not a text is no entry.
        const textsOf = (table) => Object.fromEntries(Object.entries(table || {}).filter(([, value]) => typeof value === 'string'));

        // Marked elements take their key's text; an element whose key no
        // table holds keeps the English text the page carries.
        function localizeDocument(target) {
          const page = target || scope.document;
          if (!page || typeof page.querySelectorAll !== 'function') return;
          for (const node of page.querySelectorAll('[data-i18n]')) {
            const text = lookup(node.getAttribute('data-i18n'));
            if (text !== null) node.textContent = text;
          }
          for (const attribute of ['title', 'aria-label', 'placeholder']) {
            for (const node of page.querySelectorAll(`[data-i18n-${attribute}]`)) {
              const text = lookup(node.getAttribute(`data-i18n-${attribute}`));
              if (text !== null) node.setAttribute(attribute, text);
            }
          }
        }

        // Loads a language and applies it; never fails (a missing file is an
        // empty table). Tables may be given directly ({en, hr, sl}); otherwise
        // they are fetched. When a later load has started meanwhile, this one
        // only returns its tables and the later one is applied.
        async function load(requested, tables) {
          const ticket = ++loads;
          const locale = normalizeLocale(requested);
          const given = tables !== null && typeof tables === 'object' ? tables : null;
          const [englishFile, localeFile] = await Promise.all([
            given ? given.en : fetchTable('en'),
            locale === 'en' ? {} : (given ? given[locale] : fetchTable(locale)),
          ]);
          const english = Object.freeze({ ...textsOf(englishFile), ...BUILT_IN.en });
          const catalog = Object.freeze({ ...english, ...textsOf(localeFile), ...BUILT_IN[locale] });
          if (ticket !== loads) return { locale, english, catalog };
          state.locale = locale;
          state.english = english;
          state.catalog = catalog;
          const page = scope.document;
          if (page && page.documentElement) {
            localizeDocument(page);
            page.documentElement.lang = locale;
          }
          if (typeof scope.dispatchEvent === 'function' && typeof scope.CustomEvent === 'function') {
            scope.dispatchEvent(new scope.CustomEvent(CHANGED_EVENT, { detail: { locale } }));
          }
          return { locale, english, catalog };
        }

        return Object.freeze({
          load,
          t: lookupText,
          tf: (key, vars, fallback) => format(lookupText(key, fallback), vars),
          tr,
          format,
          normalizeLocale,
          localizeDocument,
          get locale() { return state.locale; },
          get catalog() { return state.catalog; },
          get english() { return state.english; },
        });
      }

      return Object.freeze({
        version: '1.0.0',
        LOCALES,
        CHANGED_EVENT,
        builtIn: BUILT_IN,
        normalizeLocale,
        format,
        readableKey,
        t,
        tf,
        has,
        createLoader,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
