// Synchronous SHA-256 for the evidence chain and the package hashes, over the
// vendored js-sha256 (loaded just before this file as the global `sha256`),
// and an asynchronous one for single large inputs (`digestHex`).
// The Web Crypto digest is asynchronous, and awaiting one digest per evidence
// event made long records slow to open and save.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixSha256', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, global) {
      const vendor = global.sha256;
      if (typeof vendor !== 'function' || typeof vendor.arrayBuffer !== 'function') {
        throw new Error('OrlixSha256 needs the js-sha256 library loaded before it.');
      }
      const encoder = new TextEncoder();
      const describe = root.OrlixModules.describe;

      function bytesOf(value) {
        if (typeof value === 'string') return encoder.encode(value);
        if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value);
        throw new TypeError(`sha256 needs a text or a byte buffer, got ${describe(value)}.`);
      }

      // Lower-case hexadecimal SHA-256 of bytes, or of the UTF-8 bytes of a
      // text (lone surrogates become U+FFFD, as the web's UTF-8 encoder does).
      function hex(value) {
        return vendor.hex(bytesOf(value));
      }

      // The same digest for one large input (a package entry, a whole
      // record): the platform's native SHA-256 where the page has it, which
      // is many times faster than the script over megabytes. Small inputs
      // stay with the script, where a promise per digest costs more than it saves.
      const subtle = global.crypto && global.crypto.subtle && typeof global.crypto.subtle.digest === 'function'
        ? global.crypto.subtle : null;
      const NATIVE_FROM = 65536;
      const DIGITS = '0123456789abcdef';

      async function digestHex(value) {
        const bytes = bytesOf(value);
        if (!subtle || bytes.length < NATIVE_FROM) return vendor.hex(bytes);
        const digest = new Uint8Array(await subtle.digest('SHA-256', bytes));
        let out = '';
        for (const byte of digest) out += DIGITS[byte >> 4] + DIGITS[byte & 15];
        return out;
      }

      return { hex, digestHex };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
