// Document ids: every id in the document model (blocks, rows, cells, objects,
// sections, styles, notes ...) is "prefix-<time in base 36>-<six random base-36
// characters>". Ids are compared as exact texts; nothing parses them.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentIds', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const BLOCK_ID_ATTRIBUTE = 'data-doc-block-id';
      const ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';
      const RANDOM_LENGTH = 6;

      function randomPart(length) {
        const cryptoApi = root.crypto;
        let out = '';
        if (cryptoApi && typeof cryptoApi.getRandomValues === 'function') {
          // Rejection sampling keeps every base-36 digit equally likely.
          while (out.length < length) {
            const bytes = cryptoApi.getRandomValues(new Uint8Array(length * 2));
            for (const byte of bytes) {
              if (byte < 252 && out.length < length) out += ALPHABET[byte % 36];
            }
          }
          return out;
        }
        while (out.length < length) out += ALPHABET[Math.floor(Math.random() * 36)];
        return out;
      }

      function newObjectId(prefix = 'object') {
        if (typeof prefix !== 'string' || prefix === '') {
          throw new TypeError(`newObjectId needs a non-empty prefix text, got ${String(prefix)}`);
        }
        return `${prefix}-${Date.now().toString(36)}-${randomPart(RANDOM_LENGTH)}`;
      }

      // The element's block id, created with prefix "block" when missing;
      // "" for anything that is not an element.
      function ensureDocumentBlockId(element) {
        if (!element || element.nodeType !== 1) return '';
        const existing = element.getAttribute(BLOCK_ID_ATTRIBUTE);
        if (existing) return existing;
        const id = newObjectId('block');
        element.setAttribute(BLOCK_ID_ATTRIBUTE, id);
        return id;
      }

      return { BLOCK_ID_ATTRIBUTE, newObjectId, ensureDocumentBlockId };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
