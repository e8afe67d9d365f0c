// The words of the spelling review: proofing language codes, the languages
// the compiled dictionaries check, and the segmentation of a run of text into
// the words the review asks the dictionary about (letters and combining
// marks, inner apostrophes kept, hyphens separating; acronyms, words glued to
// digits or an at sign and parts of web addresses left out).
(function (root) {
  'use strict';

  const CHECKABLE = Object.freeze(['hr', 'sl', 'en']);
  // The proofing language dialog's languages, each named in its own language.
  const LANGUAGES = Object.freeze([
    ['bg', 'Български'], ['cs', 'Čeština'], ['da', 'Dansk'], ['de', 'Deutsch'], ['el', 'Ελληνικά'],
    ['en', 'English'], ['es', 'Español'], ['fi', 'Suomi'], ['fr', 'Français'], ['hr', 'Hrvatski'],
    ['hu', 'Magyar'], ['it', 'Italiano'], ['nl', 'Nederlands'], ['no', 'Norsk'], ['pl', 'Polski'],
    ['pt', 'Português'], ['ro', 'Română'], ['sk', 'Slovenčina'], ['sl', 'Slovenščina'], ['sv', 'Svenska'],
    ['uk', 'Українська'],
  ].map(([code, name]) => Object.freeze({ code, name })));

  const WORD = /[\p{L}\p{M}]+(?:['\u2019][\p{L}\p{M}]+)*/gu;
  const DIGIT_OR_AT = /[\p{Nd}@]/u;
  const LOWER = /\p{Ll}/u;
  const ADDRESS = /[\p{L}\p{N}_]:\/\//u;
  const MIN_LENGTH = 2;
  const MAX_LENGTH = 80;
  const ADDRESS_LOOKBACK = 22;

  root.OrlixModules.define('OrlixDocumentSpellingWords', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }) {
      const { describe } = modules;

      // The primary subtag of a language tag, lower case ("hr-HR", "sl_SI");
      // anything that is not two or three letters is "en".
      function normalize(value) {
        const primary = String(value === undefined || value === null ? '' : value).trim().replace(/_/g, '-').split('-')[0].toLowerCase();
        return /^[a-z]{2,3}$/.test(primary) ? primary : 'en';
      }

      const checkable = (lang) => CHECKABLE.includes(lang);

      // The words of `text` in language `lang` the review checks:
      // [{word, start, end}] with offsets in UTF-16 code units.
      function wordsOf(text, lang) {
        if (typeof text !== 'string') throw new TypeError(`wordsOf needs a text, got ${describe(text)}`);
        const out = [];
        for (const match of text.matchAll(WORD)) {
          const word = match[0];
          const start = match.index;
          const end = start + word.length;
          if (word.length < MIN_LENGTH || word.length > MAX_LENGTH) continue;
          // A lower-case letter settles it without asking for the upper case.
          if (!LOWER.test(word) && word === word.toLocaleUpperCase(lang || undefined)) continue;
          if (start > 0 && DIGIT_OR_AT.test(text[start - 1])) continue;
          if (end < text.length && DIGIT_OR_AT.test(text[end])) continue;
          if (ADDRESS.test(text.slice(Math.max(0, start - ADDRESS_LOOKBACK), start))) continue;
          out.push({ word, start, end });
        }
        return out;
      }

      // Each language's distinct words, in first-occurrence order.
      function requests(occurrences) {
        const byLanguage = new Map();
        for (const { lang, word } of occurrences) {
          if (!byLanguage.has(lang)) byLanguage.set(lang, new Set());
          byLanguage.get(lang).add(word);
        }
        return Array.from(byLanguage, ([lang, words]) => ({ lang, words: Array.from(words) }));
      }

      return { CHECKABLE, LANGUAGES, normalize, checkable, wordsOf, requests };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
