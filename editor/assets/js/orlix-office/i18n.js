// The interface's lookup service, `OrlixI18n`: the suite's loader made once
// at start with this script's own address as its base, so the catalog files
// are read from /assets/i18n/<locale>.json of the same application. `t` and
// `tf` fall back from the loaded language to English, then to the built-in
// lookup with the caller's wording (down to the readable key); the editor's
// `tr(key, fallback)` gives the catalog text, else the caller's English
// wording, else the key. Every load announces `orlix:locale-changed`.
(function (root) {
  'use strict';

  const CATALOG_DIRECTORY = '/assets/i18n/';

  root.OrlixModules.define('OrlixI18n', {
    version: '2.0.0',
    needs: ['OrlixOfficeI18n'],
    optional: [],
    create({ OrlixOfficeI18n: office }, global) {
      const script = global.document && global.document.currentScript;
      const loader = office.createLoader({
        baseUrl: script && typeof script.src === 'string' ? script.src : '',
        directory: CATALOG_DIRECTORY,
      });
      return Object.freeze({
        version: '2.0.0',
        normalizeLocale: office.normalizeLocale,
        format: office.format,
        load: loader.load,
        t: loader.t,
        tf: loader.tf,
        tr: loader.tr,
        localizeDocument: loader.localizeDocument,
        get locale() { return loader.locale; },
        get catalog() { return loader.catalog; },
        get english() { return loader.english; },
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
