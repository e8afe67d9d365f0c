// Liang's pattern hyphenation over the hyphenation dictionaries that ship
// with the application (TeX patterns, one per line, the format the Hyphen
// library reads): parsing a pattern file into a trie with the two minimums,
// and the hyphenation points of a word, cached per language.
(function (root) {
  'use strict';

  const CACHE_LIMIT = 6000;
  const PATTERN = /^[\p{L}.\d]+$/u;

  root.OrlixModules.define('OrlixDocumentHyphenationPatterns', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }) {
      const { describe } = modules;

      // One pattern ("1ba", ".ab4c") as its letters and the weight of each
      // gap: weights[i] stands before letters[i] (weights[letters.length]
      // after the last).
      function parsePattern(text) {
        const letters = [];
        const weights = [0];
        for (const char of text) {
          if (char >= '0' && char <= '9') weights[letters.length] = Number(char);
          else {
            letters.push(char);
            weights.push(0);
          }
        }
        return { letters, weights };
      }

      // The text of a pattern file (already decoded) as a language's
      // patterns: {trie, left, right, cache}.
      function parse(text, lang) {
        if (typeof text !== 'string') throw new TypeError(`Hyphenation patterns are a text, got ${describe(text)}`);
        const trie = new Map();
        let left = 2;
        let right = 2;
        let count = 0;
        const lines = text.split('\n');
        for (let index = 1; index < lines.length; index += 1) {
          const line = lines[index].trim();
          if (!line) continue;
          const minimum = /^(LEFT|RIGHT)HYPHENMIN\s+(\d+)$/.exec(line);
          if (minimum) {
            if (minimum[1] === 'LEFT') left = Number(minimum[2]);
            else right = Number(minimum[2]);
            continue;
          }
          if (!PATTERN.test(line) || !/\d/.test(line)) continue;
          const { letters, weights } = parsePattern(line);
          let node = trie;
          for (const letter of letters) {
            if (!node.has(letter)) node.set(letter, new Map());
            node = node.get(letter);
          }
          node.weights = weights; // a pattern met again replaces the earlier one
          count += 1;
        }
        return { lang, trie, left, right, count, cache: new Map() };
      }

      // The offsets (in UTF-16 code units of `word`) after which a hyphen may
      // stand.
      function points(word, patterns, lang = patterns && patterns.lang) {
        if (!patterns) return [];
        if (typeof word !== 'string') throw new TypeError(`points needs a word, got ${describe(word)}`);
        if (word === word.toLocaleUpperCase(lang || undefined)) return [];
        const lower = word.toLocaleLowerCase(lang || undefined);
        if (lower.length !== word.length) return [];
        const cached = patterns.cache.get(lower);
        if (cached) return cached;
        const letters = Array.from(`.${lower}.`);
        // Astral letters would shift offsets; such words are left alone.
        if (letters.length !== lower.length + 2) return [];
        const gaps = new Array(letters.length + 1).fill(0);
        for (let start = 0; start < letters.length; start += 1) {
          let node = patterns.trie;
          for (let at = start; at < letters.length; at += 1) {
            node = node.get(letters[at]);
            if (!node) break;
            if (node.weights) {
              node.weights.forEach((weight, offset) => {
                if (weight > gaps[start + offset]) gaps[start + offset] = weight;
              });
            }
          }
        }
        // gaps[i + 1] is the gap after the first i letters of the word.
        const found = [];
        for (let i = patterns.left; i <= lower.length - patterns.right; i += 1) {
          if (gaps[i + 1] % 2 === 1) found.push(i);
        }
        if (patterns.cache.size > CACHE_LIMIT) patterns.cache.clear();
        patterns.cache.set(lower, found);
        return found;
      }

      // The word with `mark` at each point (for tests and tools).
      function hyphenate(word, patterns, mark = '-') {
        const at = points(word, patterns);
        let out = '';
        let last = 0;
        for (const point of at) {
          out += word.slice(last, point) + mark;
          last = point;
        }
        return out + word.slice(last);
      }

      return { CACHE_LIMIT, parse, points, hyphenate };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
