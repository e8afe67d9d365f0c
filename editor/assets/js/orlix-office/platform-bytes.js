// Platform helpers over bytes, text and file names: Base64 and UTF-8
// conversion, the bytes an export writes, the MIME table, extensions, safe
// file names, picker filters, the window title and which links may leave the
// application.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixPlatformBytes', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, scope) {
      const CHUNK = 32768;
      const EXTERNAL_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

      const MIME_TYPES = Object.freeze({
        json: 'application/json',
        txt: 'text/plain',
        html: 'text/html',
        htm: 'text/html',
        csv: 'text/csv',
        svg: 'image/svg+xml',
        png: 'image/png',
        jpg: 'image/jpeg',
        jpeg: 'image/jpeg',
        webp: 'image/webp',
        gif: 'image/gif',
        bmp: 'image/bmp',
        pdf: 'application/pdf',
        odp: 'application/vnd.oasis.opendocument.presentation',
        odt: 'application/vnd.oasis.opendocument.text',
        ods: 'application/vnd.oasis.opendocument.spreadsheet',
        docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
        xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
        pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
        mp3: 'audio/mpeg',
        wav: 'audio/wav',
        ogg: 'audio/ogg',
        m4a: 'audio/mp4',
        mp4: 'video/mp4',
        webm: 'video/webm',
        mov: 'video/quicktime',
        m4v: 'video/x-m4v',
      });

      const isFn = (value) => typeof value === 'function';
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

      function describe(value) {
        if (typeof value === 'string') return JSON.stringify(value);
        try {
          const text = JSON.stringify(value);
          if (text !== undefined) return text.length > 80 ? `${text.slice(0, 77)}...` : text;
        } catch (_) { /* fall through to String */ }
        return String(value);
      }

      function unique(list) {
        return Array.from(new Set(list));
      }

      // ---- bytes and text -------------------------------------------------

      function toBytes(value, what) {
        if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        const tag = Object.prototype.toString.call(value);
        if (tag === '[object ArrayBuffer]' || tag === '[object SharedArrayBuffer]') return new Uint8Array(value);
        if (Array.isArray(value) && value.every((n) => Number.isInteger(n) && n >= 0 && n <= 255)) {
          return Uint8Array.from(value);
        }
        throw new TypeError(`${what} needs bytes, got ${describe(value)}`);
      }

      function bytesBase64(bytes) {
        const data = toBytes(bytes, 'bytesBase64');
        let binary = '';
        for (let start = 0; start < data.length; start += CHUNK) {
          binary += String.fromCharCode.apply(null, data.subarray(start, start + CHUNK));
        }
        return scope.btoa(binary);
      }

      function base64Bytes(text) {
        if (typeof text !== 'string') throw new TypeError(`base64Bytes needs a text, got ${describe(text)}`);
        const body = text.replace(/^data:[^,]*,/i, '');
        let binary;
        try {
          binary = scope.atob(body);
        } catch (_) {
          throw new Error('The data is not valid Base64 text.');
        }
        const out = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i);
        return out;
      }

      function bytesText(bytes) {
        return new TextDecoder('utf-8').decode(toBytes(bytes, 'bytesText'));
      }

      function textBlob(text, mime) {
        const type = mime === undefined || mime === null || mime === '' ? 'text/plain' : String(mime);
        return new scope.Blob([text === undefined || text === null ? '' : String(text)], { type: `${type};charset=utf-8` });
      }

      const isBlob = (value) => value !== null && typeof value === 'object' && isFn(value.arrayBuffer)
        && typeof value.size === 'number';
      const isBinary = (value) => ArrayBuffer.isView(value)
        || ['[object ArrayBuffer]', '[object SharedArrayBuffer]'].includes(Object.prototype.toString.call(value));
      const present = (value) => value !== undefined && value !== null;

      // The bytes an export writes: Base64 first, then a blob, raw bytes, and
      // last the UTF-8 form of the text (an empty text gives an empty file).
      async function payloadBytes(options) {
        const opts = isObject(options) ? options : {};
        if (present(opts.base64)) return base64Bytes(String(opts.base64));
        if (opts.dataType === 'base64' && present(opts.data)) return base64Bytes(String(opts.data));
        if (isBlob(opts.blob)) return new Uint8Array(await opts.blob.arrayBuffer());
        if (present(opts.bytes)) return toBytes(opts.bytes, 'payloadBytes');
        if (present(opts.text)) return new TextEncoder().encode(String(opts.text));
        if (isBinary(opts.data)) return toBytes(opts.data, 'payloadBytes');
        if (isBlob(opts.data)) return new Uint8Array(await opts.data.arrayBuffer());
        if (present(opts.data)) return new TextEncoder().encode(String(opts.data));
        return new Uint8Array(0);
      }

      // ---- file names -----------------------------------------------------

      function normalizeExt(value) {
        if (value === undefined || value === null) return '';
        return String(value).trim().toLowerCase().replace(/^\.+/, '');
      }

      function mimeForExt(ext) {
        const key = normalizeExt(ext);
        return hasOwn(MIME_TYPES, key) ? MIME_TYPES[key] : 'application/octet-stream';
      }

      function fileExt(name) {
        const match = /\.([A-Za-z0-9]+)$/.exec(name === undefined || name === null ? '' : String(name));
        return match ? match[1].toLowerCase() : '';
      }

      function safeBase(value, strip) {
        let text = value === undefined || value === null ? 'untitled' : String(value);
        text = text.replace(/[\\/:*?"<>|]+/g, '-').trim();
        if (!text) text = 'untitled';
        const extensions = strip === undefined || strip === null ? [] : (Array.isArray(strip) ? strip : [strip]);
        const lower = text.toLowerCase();
        for (const ext of extensions.map(normalizeExt)) {
          if (ext && lower.endsWith(`.${ext}`)) {
            text = text.slice(0, text.length - ext.length - 1);
            break;
          }
        }
        // A name that was only an extension would leave a hidden, nameless file.
        return text.trim() ? text : 'untitled';
      }

      function lastSegment(path) {
        const parts = String(path === undefined || path === null ? '' : path).split(/[\\/]/);
        return parts[parts.length - 1];
      }

      function filterTypes(filters, fallbackExt, appName) {
        const list = Array.isArray(filters) && filters.length
          ? filters
          : [{ name: appName, extensions: [fallbackExt] }];
        const out = [];
        for (const filter of list) {
          if (!isObject(filter)) throw new TypeError(`A file filter must be an object: ${describe(filter)}`);
          const extensions = unique((Array.isArray(filter.extensions) ? filter.extensions : [])
            .map(normalizeExt).filter(Boolean));
          if (!extensions.length) continue;
          const accept = {};
          for (const ext of extensions) {
            const mime = mimeForExt(ext);
            if (!accept[mime]) accept[mime] = [];
            accept[mime].push(`.${ext}`);
          }
          const description = filter.name === undefined || filter.name === null || filter.name === ''
            ? String(appName === undefined || appName === null ? '' : appName)
            : String(filter.name);
          out.push({ description, accept });
        }
        return out;
      }

      function inputAccept(filters, fallbackExt, appName) {
        const parts = [];
        for (const type of filterTypes(filters, fallbackExt, appName)) {
          for (const [mime, extensions] of Object.entries(type.accept)) parts.push(mime, ...extensions);
        }
        return unique(parts).join(',');
      }

      // The window and page title: "Name * — App" or just the application name.
      function windowTitle({ path, title, dirty, appName, extension } = {}) {
        let name = lastSegment(path);
        const ext = normalizeExt(extension);
        if (ext && name.toLowerCase().endsWith(`.${ext}`)) name = name.slice(0, name.length - ext.length - 1);
        name = name.trim();
        if (!name) name = title === undefined || title === null ? '' : String(title).trim();
        const app = appName === undefined || appName === null ? '' : String(appName);
        return name ? `${name}${dirty ? ' *' : ''} — ${app}` : app;
      }

      // Only web and mail/phone addresses leave the application; anything else
      // (file:, javascript:, custom schemes) could run or open local programs.
      function externalUrlAllowed(url) {
        if (typeof url !== 'string' || !url.trim()) return false;
        try {
          return EXTERNAL_SCHEMES.includes(new URL(url.trim()).protocol);
        } catch (_) {
          return false;
        }
      }

      return Object.freeze({
        version: '1.0.0',
        MIME_TYPES,
        isFn,
        isObject,
        describe,
        unique,
        toBytes,
        bytesBase64,
        base64Bytes,
        bytesText,
        textBlob,
        payloadBytes,
        normalizeExt,
        mimeForExt,
        fileExt,
        safeBase,
        filterTypes,
        inputAccept,
        lastSegment,
        windowTitle,
        externalUrlAllowed,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
