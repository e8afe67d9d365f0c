// The interface language: the choice at start and the change from File ▸
// Appearance ▸ Language. At start the setting `ui.language` decides ("en",
// "hr" or "sl" as stored; anything else, "system" included, means the web
// view's language when it is one of the three, else English); the page
// root's `lang` is set before the catalogs load. A change stores the
// setting, sets `lang` and loads the language; everything showing text
// re-labels itself on `orlix:locale-changed`, so nothing needs a restart.
(function (root) {
  'use strict';

  const SETTING = 'ui.language';
  // Each language is offered under its own name.
  const LANGUAGES = Object.freeze([
    Object.freeze({ code: 'en', label: 'languageEnglish', name: 'English' }),
    Object.freeze({ code: 'hr', label: 'languageCroatian', name: 'Hrvatski' }),
    Object.freeze({ code: 'sl', label: 'languageSlovenian', name: 'Slovenščina' }),
  ]);
  const CODES = Object.freeze(LANGUAGES.map((language) => language.code));

  root.OrlixModules.define('OrlixEditorLanguage', {
    version: '1.0.0',
    needs: ['OrlixI18n'],
    optional: ['OrlixSuite'],
    create({ OrlixI18n: i18n, OrlixSuite: suite }, scope) {
      const describe = root.OrlixModules.describe;
      const settings = () => (suite && suite.settings ? suite.settings : null);

      // The language a stored setting and the system language give.
      function choose(stored, system) {
        if (typeof stored === 'string' && CODES.includes(stored)) return stored;
        const short = typeof system === 'string' ? system.slice(0, 2).toLowerCase() : '';
        return CODES.includes(short) ? short : 'en';
      }

      function systemLanguage() {
        return scope.navigator && typeof scope.navigator.language === 'string' ? scope.navigator.language : '';
      }

      function setPageLanguage(code) {
        const page = scope.document;
        if (page && page.documentElement) page.documentElement.lang = code;
      }

      async function storedSetting() {
        const store = settings();
        if (!store) return 'system';
        try {
          return await store.get(SETTING, 'system');
        } catch (error) {
          if (scope.console) scope.console.warn('[Orlix Write] The language setting could not be read:', error && error.message ? error.message : error);
          return 'system';
        }
      }

      // Chooses the language at start and loads it; returns its code.
      async function start() {
        const code = choose(await storedSetting(), systemLanguage());
        setPageLanguage(code);
        // The settings may have loaded this language already while they were
        // applied at start: its catalogs are not fetched a second time.
        const loaded = i18n.english && Object.keys(i18n.english).length > 0;
        if (!(loaded && i18n.locale === code)) await i18n.load(code);
        return code;
      }

      // Stores the choice, then shows the language. A choice that could not
      // be stored is still shown for this session; the failure is reported.
      async function change(code) {
        if (!CODES.includes(code)) throw new RangeError(`Unknown interface language ${describe(code)}`);
        const store = settings();
        let stored = false;
        let failure = null;
        if (store) {
          try {
            stored = (await store.set(SETTING, code)) === true;
          } catch (error) {
            failure = error;
          }
        }
        setPageLanguage(code);
        await i18n.load(code);
        if (store && !stored) {
          const reason = failure && failure.message ? ` ${failure.message}` : '';
          throw new Error(`${i18n.tr('languageNotSaved', 'The language choice could not be saved.')}${reason}`);
        }
        return code;
      }

      return Object.freeze({
        version: '1.0.0',
        SETTING,
        LANGUAGES,
        choose,
        start,
        change,
        current: () => i18n.locale,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
