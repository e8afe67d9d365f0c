// The spelling review's checker: requests {id, kind, lang, words} answered by
// {id, result} or {id, error}, ids counting up from 1, matched to their
// answers through the table of open requests. The dictionaries are loaded
// and queried by the host on its worker threads (libhunspell over the
// compiled-in files), so the editor's thread never parses a dictionary;
// one request checks every distinct word of a language at once.
//   check   -> the words the dictionary does not accept, in their order
//   suggest -> the suggestions for words[0], best first, at most 8
// A language without a dictionary answers an empty list.
(function (root) {
  'use strict';

  const KINDS = Object.freeze(['check', 'suggest']);
  const UNAVAILABLE = 'Spell checker unavailable.';

  root.OrlixModules.define('OrlixDocumentSpellingChecker', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentSpellingWords'],
    optional: ['OrlixVelarEvidence'],
    create({ OrlixModules: modules, OrlixDocumentSpellingWords: words, OrlixVelarEvidence: host }) {
      const { describe } = modules;

      // transport(kind, lang, words) -> Promise of the result; by default
      // the host's spelling commands.
      function create(transport = hostTransport()) {
        if (typeof transport !== 'function') throw new TypeError(`The spelling checker needs a transport, got ${describe(transport)}`);
        let nextId = 1;
        const open = new Map();

        // Delivers an answer; one for an unknown id is ignored.
        function answer(message) {
          const entry = message && open.get(message.id);
          if (!entry) return false;
          open.delete(message.id);
          if (typeof message.error === 'string') entry.reject(new Error(message.error));
          else entry.resolve(message.result);
          return true;
        }

        function request(kind, lang, list) {
          if (!KINDS.includes(kind)) throw new RangeError(`Unknown spelling request ${describe(kind)}`);
          if (!Array.isArray(list) || list.some((word) => typeof word !== 'string')) {
            throw new TypeError(`A spelling request needs a list of words, got ${describe(list)}`);
          }
          const id = nextId;
          nextId += 1;
          const message = { id, kind, lang: String(lang), words: list.slice() };
          const promise = new Promise((resolve, reject) => open.set(id, { resolve, reject, message }));
          if (!words.checkable(message.lang) || (kind === 'suggest' && !list.length)) {
            answer({ id, result: [] });
            return promise;
          }
          Promise.resolve()
            .then(() => transport(kind, message.lang, message.words))
            .then((result) => answer({ id, result: Array.isArray(result) ? result : [] }),
              (error) => answer({ id, error: error && error.message ? error.message : UNAVAILABLE }));
          return promise;
        }

        return {
          request,
          answer,
          check: (lang, list) => request('check', lang, list),
          suggest: (lang, word) => request('suggest', lang, [word]),
          pending: () => open.size,
          lastId: () => nextId - 1,
        };
      }

      function hostTransport() {
        return (kind, lang, list) => {
          if (!host || typeof host.invoke !== 'function') return Promise.reject(new Error(UNAVAILABLE));
          return kind === 'check'
            ? host.invoke('spelling_check', { lang, words: list })
            : host.invoke('spelling_suggest', { lang, word: list[0] });
        };
      }

      return { KINDS, UNAVAILABLE, create };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
