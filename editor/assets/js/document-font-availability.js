// Which font families render on this computer. No font files ship with the
// editor: a family the system lacks is drawn in a fallback font, so the font
// menus and the Settings fonts list mark it "Not installed". The area asks
// the platform once for the installed families (on the desktop the host's
// fontconfig list), then announces `orlix:system-fonts-loaded`; until the
// answer comes, and where the platform cannot tell, nothing is marked.
(function (root) {
  'use strict';

  const LOADED_EVENT = 'orlix:system-fonts-loaded';

  root.OrlixModules.define('OrlixDocumentFontAvailability', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentModel'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentModel: models }, scope) {
      const { describe } = modules;
      let context = null;
      let system = null; // the installed families, null while unknown
      let loading = null;

      const caseKey = (name) => String(name).trim().toLowerCase();

      // Keeps a platform answer: a list of family names.
      function setSystemFamilies(list) {
        if (!Array.isArray(list) || list.some((family) => typeof family !== 'string')) {
          throw new TypeError(`The system fonts are a list of family names, got ${describe(list)}`);
        }
        system = list.map((family) => family.trim()).filter(Boolean);
        if (typeof scope.dispatchEvent === 'function' && typeof scope.CustomEvent === 'function') {
          scope.dispatchEvent(new scope.CustomEvent(LOADED_EVENT, { detail: { count: system.length } }));
        }
        return system.slice();
      }

      // Asks the platform once; a failure leaves the list unknown and is logged.
      function load() {
        if (loading) return loading;
        const platform = context && typeof context.platform === 'function' ? context.platform() : null;
        const fonts = platform && platform.fonts;
        const can = platform && platform.capabilities ? platform.capabilities.fonts !== false : true;
        if (!fonts || typeof fonts.listSystemFonts !== 'function' || !can) {
          loading = Promise.resolve(null);
          return loading;
        }
        loading = Promise.resolve()
          .then(() => fonts.listSystemFonts())
          .then((list) => setSystemFamilies(list))
          .catch((error) => {
            if (scope.console) scope.console.warn('[Orlix Write] System fonts:', error && error.message ? error.message : error);
            return null;
          });
        return loading;
      }

      const systemFamilies = () => (system ? system.slice() : null);

      // Every family the editor knows for the open document, flagged
      // (bundled, system, document, missing).
      function entries() {
        const model = context && typeof context.getModel === 'function' ? context.getModel() : null;
        return models.fontFamilies({ model, systemFamilies: system });
      }

      // Whether a family would render in a fallback font (false while unknown).
      function isMissing(family) {
        if (!system || typeof family !== 'string' || !family.trim()) return false;
        const key = caseKey(family);
        return !system.some((name) => caseKey(name) === key);
      }

      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError(`The font area needs the editor context, got ${describe(editor)}`);
        if (context) return false;
        context = editor;
        load();
        return true;
      }

      return { LOADED_EVENT, mount, load, setSystemFamilies, systemFamilies, entries, isMissing };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
