// Interface catalogs and their lookup: `tr(key, fallback)` gives the loaded
// language's text, else the English catalog's, else the caller's English
// wording, else the key. Catalogs are flat JSON objects of key to text in
// /assets/i18n/<locale>.json; loading one never fails (a missing file is an
// empty table) and is announced with `orlix:locale-changed`.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixI18n', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, global) {
      const LOCALES = ['en', 'hr', 'sl'];
      const CHANGED_EVENT = 'orlix:locale-changed';
      const SLOT = /\{([A-Za-z0-9_]+)\}/g;
      const own = (table, key) => Object.prototype.hasOwnProperty.call(table, key);
      const state = { locale: 'en', english: Object.freeze({}), catalog: Object.freeze({}) };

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

      function lookup(key) {
        if (own(state.catalog, key) && typeof state.catalog[key] === 'string') return state.catalog[key];
        if (own(state.english, key) && typeof state.english[key] === 'string') return state.english[key];
        return null;
      }

      function tr(key, fallback) {
        if (typeof key !== 'string' || key === '') throw new TypeError(`tr needs a catalog key, got ${root.OrlixModules.describe(key)}`);
        const found = lookup(key);
        if (found !== null) return found;
        return typeof fallback === 'string' && fallback !== '' ? fallback : key;
      }

      function tf(key, vars, fallback) {
        return format(tr(key, fallback), vars);
      }

      function catalogBase() {
        const script = global.document && global.document.currentScript;
        const src = script && script.src ? script.src : '';
        try {
          return src ? new URL('/assets/i18n/', src).href : null;
        } catch (_) {
          return null;
        }
      }
      const base = catalogBase();

      async function fetchTable(locale) {
        if (!base || typeof global.fetch !== 'function') return {};
        try {
          const response = await global.fetch(`${base}${locale}.json`, { cache: 'no-store' });
          if (!response.ok) return {};
          const table = await response.json();
          return table !== null && typeof table === 'object' && !Array.isArray(table) ? table : {};
        } catch (_) {
          return {};
        }
      }

      // Marked elements take their key's text; an element whose key no
      // catalog holds keeps the English text the page carries.
      function localizeDocument(target) {
        const page = target || global.document;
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

      // Loads a language and applies it. Tables may be given directly (tests,
      // pages without the catalog files); otherwise they are fetched.
      // Loads overlap when the settings ask for a language while the page's
      // own is still being fetched: only the latest request is applied.
      let requests = 0;
      async function load(requested, tables) {
        const locale = normalizeLocale(requested);
        requests += 1;
        const ticket = requests;
        const given = tables !== null && typeof tables === 'object' ? tables : null;
        const englishFile = given ? (given.en || {}) : await fetchTable('en');
        const localeFile = locale === 'en' ? {} : (given ? (given[locale] || {}) : await fetchTable(locale));
        if (ticket !== requests) return { locale: state.locale, english: state.english, catalog: state.catalog, superseded: true };
        state.locale = locale;
        state.english = Object.freeze({ ...englishFile });
        state.catalog = Object.freeze({ ...englishFile, ...localeFile });
        const page = global.document;
        if (page && page.documentElement) {
          localizeDocument(page);
          page.documentElement.lang = locale;
        }
        if (typeof global.dispatchEvent === 'function' && typeof global.CustomEvent === 'function') {
          global.dispatchEvent(new global.CustomEvent(CHANGED_EVENT, { detail: { locale } }));
        }
        return { locale, english: state.english, catalog: state.catalog };
      }

      // The page's own language is loaded at start.
      const page = global.document;
      if (page && page.documentElement && base) {
        load(page.documentElement.lang).catch(() => {});
      }

      return {
        normalizeLocale,
        format,
        tr,
        t: tr,
        tf,
        load,
        localizeDocument,
        get locale() { return state.locale; },
        get catalog() { return state.catalog; },
        get english() { return state.english; },
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
