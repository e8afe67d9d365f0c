// Synchronous SHA-256 for the evidence chain and the package hashes, over the
// vendored js-sha256 (loaded just before this file as the global `sha256`).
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

      return { hex };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
