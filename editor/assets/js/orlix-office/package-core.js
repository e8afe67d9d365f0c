// ZIP module for project packages: indexes and reads archives (lazily, one
// entry at a time, within fixed safety limits) and writes the plain ZIP layout
// the application uses: stored new entries plus carried-over raw entries.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixPackageCore', {
    version: '0.1.0',
    needs: [],
    optional: ['OrlixOfficePlatform'],
    create({ OrlixOfficePlatform }) {
      const MAX_ENTRIES = 20000;
      const MAX_ENTRY = 134217728;   // 128 MiB per entry
      const MAX_TOTAL = 268435456;   // 256 MiB per build and per opened package

      const SIG_LOCAL = 0x04034b50;
      const SIG_CENTRAL = 0x02014b50;
      const SIG_END = 0x06054b50;
      const LOCAL_SIZE = 30;
      const CENTRAL_SIZE = 46;
      const END_SIZE = 22;
      const END_SEARCH = 65536;
      const VERSION = 20;
      const FLAG_UTF8 = 0x0800;
      const FLAG_ENCRYPTED = 0x0001;

      const utf8Encoder = new TextEncoder();
      const utf8Decoder = new TextDecoder('utf-8');

      // A package failure: the English message code and tests compare, and
      // the catalog text (`catalogKey`, `catalogVars`) it is shown as.
      function fail(message, key, vars) {
        const error = new Error(message);
        if (key) error.catalogKey = key;
        if (vars) error.catalogVars = vars;
        return error;
      }

      // Accepts a Uint8Array, any other typed view or an ArrayBuffer (from any
      // realm) and returns a Uint8Array over the same memory.
      function asBytes(value, what) {
        if (ArrayBuffer.isView(value)) {
          return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        }
        const tag = Object.prototype.toString.call(value);
        if (tag === '[object ArrayBuffer]' || tag === '[object SharedArrayBuffer]') {
          return new Uint8Array(value);
        }
        throw new TypeError(`${what} must be bytes (Uint8Array or ArrayBuffer): ${describe(value)}`);
      }

      function describe(value) {
        if (value === null) return 'null';
        if (typeof value === 'string') return JSON.stringify(value.length > 60 ? `${value.slice(0, 60)}…` : value);
        if (typeof value === 'object') return Object.prototype.toString.call(value);
        return String(value);
      }

      // --- Base64: the platform helpers when present, else a local pair -----

      function localBytesBase64(bytes) {
        let text = '';
        const chunk = 0x8000;
        for (let i = 0; i < bytes.length; i += chunk) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
        }
        return root.btoa(text);
      }

      function localBase64Bytes(text) {
        const binary = root.atob(String(text));
        const out = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i);
        return out;
      }

      const platform = OrlixOfficePlatform || null;
      const bytesBase64 = platform && typeof platform.bytesBase64 === 'function'
        ? (bytes) => platform.bytesBase64(bytes)
        : localBytesBase64;
      const base64Bytes = platform && typeof platform.base64Bytes === 'function'
        ? (text) => asBytes(platform.base64Bytes(text), 'Decoded Base64')
        : localBase64Bytes;

      // --- CRC-32 (reflected, polynomial 0xEDB88320) -----------------------

      const CRC_TABLE = (() => {
        const table = new Uint32Array(256);
        for (let n = 0; n < 256; n += 1) {
          let c = n;
          for (let k = 0; k < 8; k += 1) c = (c & 1) ? (0xEDB88320 ^ (c >>> 1)) : (c >>> 1);
          table[n] = c >>> 0;
        }
        return table;
      })();

      // Eight bytes per step ("slicing by eight"): table k gives the CRC of a
      // byte followed by k zero bytes, so eight lookups replace eight
      // dependent steps. A record of several megabytes is checked at every save.
      const CRC_SLICES = (() => {
        const slices = [CRC_TABLE];
        for (let k = 1; k < 8; k += 1) {
          const before = slices[k - 1];
          const table = new Uint32Array(256);
          for (let n = 0; n < 256; n += 1) table[n] = (before[n] >>> 8) ^ CRC_TABLE[before[n] & 0xFF];
          slices.push(table);
        }
        return slices;
      })();

      function crc32(bytes) {
        const [t0, t1, t2, t3, t4, t5, t6, t7] = CRC_SLICES;
        const n = bytes.length;
        let c = 0xFFFFFFFF;
        let i = 0;
        for (; i + 8 <= n; i += 8) {
          const low = c ^ (bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24));
          c = t7[low & 0xFF] ^ t6[(low >>> 8) & 0xFF] ^ t5[(low >>> 16) & 0xFF] ^ t4[low >>> 24]
            ^ t3[bytes[i + 4]] ^ t2[bytes[i + 5]] ^ t1[bytes[i + 6]] ^ t0[bytes[i + 7]];
        }
        for (; i < n; i += 1) c = t0[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
        return (c ^ 0xFFFFFFFF) >>> 0;
      }

      // --- Entry names ------------------------------------------------------

      function normalizeName(name) {
        if (typeof name !== 'string') {
          throw new TypeError(`Package entry name must be text: ${describe(name)}`);
        }
        const slashed = name.replace(/\\/g, '/').replace(/^\/+/, '');
        if (slashed === '' || slashed.includes('\u0000')) throw fail('Invalid package entry name.', 'packageEntryNameInvalid');
        const parts = [];
        for (const part of slashed.split('/')) {
          if (part === '' || part === '.') continue;
          if (part === '..') throw fail('Unsafe package entry path.', 'packageEntryPathUnsafe');
          parts.push(part);
        }
        // "./" and the like name nothing at all.
        if (parts.length === 0) throw fail('Invalid package entry name.', 'packageEntryNameInvalid');
        return parts.join('/');
      }

      // A name asked for by a caller: only a leading slash is ignored.
      function requestedName(name) {
        if (typeof name !== 'string') {
          throw new TypeError(`Package entry name must be text: ${describe(name)}`);
        }
        return name.replace(/^\/+/, '');
      }

      // --- Reading ------------------------------------------------------------

      function findEndRecord(bytes, view) {
        const last = bytes.length - END_SIZE;
        const stop = Math.max(0, last - END_SEARCH);
        for (let at = last; at >= stop; at -= 1) {
          if (view.getUint32(at, true) === SIG_END) return at;
        }
        throw fail('Invalid ZIP package.', 'packageZipInvalid');
      }

      function indexZip(input) {
        const bytes = asBytes(input, 'ZIP package');
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        const end = findEndRecord(bytes, view);
        const count = view.getUint16(end + 10, true);
        if (count > MAX_ENTRIES) throw fail('Package contains too many entries.', 'packageTooManyEntries');
        const directorySize = view.getUint32(end + 12, true);
        const directoryOffset = view.getUint32(end + 16, true);

        const entries = [];
        const byName = new Map();
        let at = directoryOffset;
        for (let i = 0; i < count; i += 1) {
          if (at + CENTRAL_SIZE > bytes.length || view.getUint32(at, true) !== SIG_CENTRAL) {
            throw fail('Damaged ZIP directory.', 'packageZipDirectoryDamaged');
          }
          const flags = view.getUint16(at + 8, true);
          const method = view.getUint16(at + 10, true);
          const crc = view.getUint32(at + 16, true);
          const compressedSize = view.getUint32(at + 20, true);
          const size = view.getUint32(at + 24, true);
          const nameLength = view.getUint16(at + 28, true);
          const extraLength = view.getUint16(at + 30, true);
          const commentLength = view.getUint16(at + 32, true);
          const offset = view.getUint32(at + 42, true);
          if (at + CENTRAL_SIZE + nameLength > bytes.length) throw fail('Damaged ZIP directory.', 'packageZipDirectoryDamaged');
          if (size > MAX_ENTRY) throw fail('Package entry too large.', 'packageEntryTooLarge');
          const rawName = utf8Decoder.decode(bytes.subarray(at + CENTRAL_SIZE, at + CENTRAL_SIZE + nameLength));
          const name = normalizeName(rawName);
          if (byName.has(name)) throw fail(`Duplicate package entry: ${name}`, 'packageEntryDuplicate', { name });
          const entry = Object.freeze({
            name, rawName, index: i, flags, method, crc32: crc, compressedSize, size, offset,
          });
          entries.push(entry);
          byName.set(name, entry);
          at += CENTRAL_SIZE + nameLength + extraLength + commentLength;
        }
        return { byteLength: bytes.length, entryCount: count, directoryOffset, directorySize, entries, byName };
      }

      function rawData(bytes, view, entry) {
        const at = entry.offset;
        if (at + LOCAL_SIZE > bytes.length || view.getUint32(at, true) !== SIG_LOCAL) {
          throw fail(`Damaged ZIP local header: ${entry.name}`, 'packageZipHeaderDamaged', { name: entry.name });
        }
        const start = at + LOCAL_SIZE + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
        const stop = start + entry.compressedSize;
        if (stop > bytes.length) throw fail(`Truncated ZIP entry: ${entry.name}`, 'packageEntryTruncated', { name: entry.name });
        return bytes.subarray(start, stop);
      }

      function hostInvoke() {
        const velar = root.__VELAR__;
        const invoke = velar && velar.core && velar.core.invoke;
        return typeof invoke === 'function' ? invoke.bind(velar.core) : null;
      }

      async function inflateOnHost(invoke, raw, size) {
        let answer;
        try {
          answer = await invoke('decompress_package_entry', { encoded: bytesBase64(raw), size });
        } catch (error) {
          throw error instanceof Error ? error : fail(String(error));
        }
        if (typeof answer !== 'string') {
          throw new TypeError(`decompress_package_entry answered with something other than Base64 text: ${describe(answer)}`);
        }
        return base64Bytes(answer);
      }

      async function inflateInPage(raw) {
        const Stream = root.DecompressionStream;
        if (typeof Stream !== 'function') throw fail('Compressed ZIP requires DecompressionStream.', 'packageInflateUnavailable');
        const stream = new Stream('deflate-raw');
        const writer = stream.writable.getWriter();
        // Errors surface through the reader; keep the writer's own promises quiet.
        writer.write(raw).catch(() => {});
        writer.close().catch(() => {});
        const reader = stream.readable.getReader();
        const chunks = [];
        let total = 0;
        for (;;) {
          let step;
          try {
            step = await reader.read();
          } catch (error) {
            throw error instanceof Error ? fail(error.message) : fail(String(error));
          }
          if (step.done) break;
          total += step.value.byteLength;
          if (total > MAX_ENTRY) {
            reader.cancel().catch(() => {});
            throw fail('Package entry too large.', 'packageEntryTooLarge');
          }
          chunks.push(step.value);
        }
        const out = new Uint8Array(total);
        let at = 0;
        for (const chunk of chunks) {
          out.set(chunk, at);
          at += chunk.byteLength;
        }
        return out;
      }

      function fnv1a36(text) {
        let hash = 0x811c9dc5;
        for (let i = 0; i < text.length; i += 1) {
          hash ^= text.charCodeAt(i);
          hash = Math.imul(hash, 0x01000193) >>> 0;
        }
        return hash.toString(36);
      }

      function acceptsName(wanted) {
        if (wanted === undefined || wanted === null) return () => true;
        if (typeof wanted === 'function') return (name, entry) => Boolean(wanted(name, entry));
        if (typeof wanted === 'string') {
          const one = requestedName(wanted);
          return (name) => name === one;
        }
        if (Array.isArray(wanted)) {
          const set = new Set(wanted.map(requestedName));
          return (name) => set.has(name);
        }
        if (typeof wanted === 'object' && typeof wanted.has === 'function' && typeof wanted[Symbol.iterator] === 'function') {
          const set = new Set(Array.from(wanted, requestedName));
          return (name) => set.has(name);
        }
        throw new TypeError(`Entries to read must be a set, a list, a predicate or nothing: ${describe(wanted)}`);
      }

      function open(input) {
        const bytes = asBytes(input, 'ZIP package');
        const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        const index = indexZip(bytes);
        const names = index.entries.map((entry) => entry.name);
        const id = `pkg-${fnv1a36([String(bytes.length), ...names].join('|'))}`;
        const cache = new Map();
        let decodedTotal = 0;

        const lookup = (name) => index.byName.get(requestedName(name)) || null;

        async function decode(entry) {
          if (entry.flags & FLAG_ENCRYPTED) throw fail('Encrypted packages are unsupported.', 'packageEncrypted');
          if (entry.method !== 0 && entry.method !== 8) throw fail('Unsupported ZIP compression.', 'packageCompressionUnsupported');
          const raw = rawData(bytes, view, entry);
          let data;
          if (entry.method === 0) {
            data = raw.slice();
          } else {
            const invoke = hostInvoke();
            data = invoke ? await inflateOnHost(invoke, raw, entry.size) : await inflateInPage(raw);
          }
          decodedTotal += data.byteLength;
          if (decodedTotal > MAX_TOTAL) throw fail('Package decoded data exceeds safety limit.', 'packageDecodedTooLarge');
          return data;
        }

        function read(name) {
          const entry = lookup(name);
          if (!entry) return Promise.resolve(null);
          let pending = cache.get(entry.name);
          if (!pending) {
            pending = decode(entry);
            cache.set(entry.name, pending);
            // A failed read is not remembered, so the caller sees the real error again.
            pending.catch(() => { if (cache.get(entry.name) === pending) cache.delete(entry.name); });
          }
          return pending;
        }

        async function text(name) {
          const data = await read(name);
          return data ? utf8Decoder.decode(data) : '';
        }

        async function readMany(wanted) {
          const accept = acceptsName(wanted);
          const out = new Map();
          for (const entry of index.entries) {
            if (!accept(entry.name, { ...entry })) continue;
            out.set(entry.name, await read(entry.name));
          }
          return out;
        }

        function compressedEntry(name) {
          const entry = lookup(name);
          if (!entry) return null;
          return { ...entry, compressedData: rawData(bytes, view, entry).slice() };
        }

        function stats() {
          let compressedBytes = 0;
          let declaredBytes = 0;
          let deflated = 0;
          for (const entry of index.entries) {
            compressedBytes += entry.compressedSize;
            declaredBytes += entry.size;
            if (entry.method === 8) deflated += 1;
          }
          return {
            byteLength: bytes.length,
            entryCount: index.entryCount,
            storedEntries: index.entryCount - deflated,
            deflatedEntries: deflated,
            compressedBytes,
            declaredBytes,
            decodedBytes: decodedTotal,
            cachedEntries: cache.size,
          };
        }

        function diagnostics() {
          return {
            id,
            byteLength: bytes.length,
            entryCount: index.entryCount,
            directoryOffset: index.directoryOffset,
            directorySize: index.directorySize,
            decodedBytes: decodedTotal,
            limits: { maxEntries: MAX_ENTRIES, maxEntry: MAX_ENTRY, maxTotal: MAX_TOTAL },
            entries: index.entries.map((entry) => ({
              name: entry.name,
              method: entry.method,
              flags: entry.flags,
              size: entry.size,
              compressedSize: entry.compressedSize,
              crc32: entry.crc32,
              offset: entry.offset,
              cached: cache.has(entry.name),
            })),
          };
        }

        return Object.freeze({
          id,
          byteLength: bytes.length,
          entryCount: index.entryCount,
          list(predicate) {
            if (predicate === undefined || predicate === null) return names.slice();
            if (typeof predicate !== 'function') {
              throw new TypeError(`list() takes a predicate function: ${describe(predicate)}`);
            }
            return index.entries.filter((entry) => predicate(entry.name, { ...entry })).map((entry) => entry.name);
          },
          has: (name) => lookup(name) !== null,
          entry(name) {
            const entry = lookup(name);
            return entry ? { ...entry } : null;
          },
          compressedEntry,
          read,
          text,
          readMany,
          stats,
          diagnostics,
        });
      }

      // --- Writing ------------------------------------------------------------

      // Date and time fields in the local clock, taken once per build.
      function dosStamp(now) {
        const year = Math.max(now.getFullYear(), 1980);
        const date = (((year - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate()) & 0xFFFF;
        const time = ((now.getHours() << 11) | (now.getMinutes() << 5) | Math.floor(now.getSeconds() / 2)) & 0xFFFF;
        return { date, time };
      }

      function entryData(data, name) {
        if (typeof data === 'string') return utf8Encoder.encode(data);
        return asBytes(data, `Data of package entry ${name}`);
      }

      function prepare(entries, allowCarried) {
        if (!Array.isArray(entries)) throw new TypeError(`Package entries must be a list: ${describe(entries)}`);
        if (entries.length > MAX_ENTRIES) throw fail('Package contains too many entries.', 'packageTooManyEntries');
        const prepared = [];
        const seen = new Set();
        let total = 0;
        for (const item of entries) {
          if (!item || typeof item !== 'object') throw new TypeError(`Package entry must be an object: ${describe(item)}`);
          const name = normalizeName(item.name);
          const nameBytes = utf8Encoder.encode(name);
          if (nameBytes.length > 0xFFFF) throw fail('Invalid package entry name.', 'packageEntryNameInvalid');
          if (seen.has(name)) throw fail(`Duplicate package entry: ${name}`, 'packageEntryDuplicate', { name });
          seen.add(name);
          let body;
          let method;
          let size;
          let crc;
          const carried = item.compressedData !== undefined && item.compressedData !== null;
          if (carried) {
            if (!allowCarried) {
              throw new TypeError(`buildStored takes {name, data} entries only: ${name}`);
            }
            method = item.method;
            if (method !== 0 && method !== 8) throw fail(`Unsupported preserved ZIP compression for ${name}.`, 'packagePreservedCompressionUnsupported', { name });
            body = asBytes(item.compressedData, `Compressed data of package entry ${name}`);
            size = Number(item.size);
            crc = Number(item.crc32);
            if (!Number.isInteger(size) || size < 0 || size > 0xFFFFFFFF) {
              throw new TypeError(`Size of preserved package entry ${name} must be a whole number of bytes: ${describe(item.size)}`);
            }
            if (!Number.isInteger(crc) || crc < 0 || crc > 0xFFFFFFFF) {
              throw new TypeError(`CRC-32 of preserved package entry ${name} must be a 32-bit number: ${describe(item.crc32)}`);
            }
          } else {
            body = entryData(item.data, name);
            method = 0;
            size = body.length;
            crc = null;
          }
          total += size;
          if (size > MAX_ENTRY || total > MAX_TOTAL) throw fail('Package too large.', 'packageTooLarge');
          if (crc === null) crc = crc32(body);
          prepared.push({ name, nameBytes, body, method, size, crc });
        }
        return prepared;
      }

      function writeArchive(prepared) {
        const { date, time } = dosStamp(new Date());
        let localBytes = 0;
        let centralBytes = 0;
        for (const item of prepared) {
          localBytes += LOCAL_SIZE + item.nameBytes.length + item.body.length;
          centralBytes += CENTRAL_SIZE + item.nameBytes.length;
        }
        const out = new Uint8Array(localBytes + centralBytes + END_SIZE);
        const view = new DataView(out.buffer);
        let at = 0;
        const offsets = [];
        for (const item of prepared) {
          offsets.push(at);
          view.setUint32(at, SIG_LOCAL, true);
          view.setUint16(at + 4, VERSION, true);
          view.setUint16(at + 6, FLAG_UTF8, true);
          view.setUint16(at + 8, item.method, true);
          view.setUint16(at + 10, time, true);
          view.setUint16(at + 12, date, true);
          view.setUint32(at + 14, item.crc, true);
          view.setUint32(at + 18, item.body.length, true);
          view.setUint32(at + 22, item.size, true);
          view.setUint16(at + 26, item.nameBytes.length, true);
          view.setUint16(at + 28, 0, true);
          out.set(item.nameBytes, at + LOCAL_SIZE);
          out.set(item.body, at + LOCAL_SIZE + item.nameBytes.length);
          at += LOCAL_SIZE + item.nameBytes.length + item.body.length;
        }
        const directoryOffset = at;
        prepared.forEach((item, i) => {
          view.setUint32(at, SIG_CENTRAL, true);
          view.setUint16(at + 4, VERSION, true);
          view.setUint16(at + 6, VERSION, true);
          view.setUint16(at + 8, FLAG_UTF8, true);
          view.setUint16(at + 10, item.method, true);
          view.setUint16(at + 12, time, true);
          view.setUint16(at + 14, date, true);
          view.setUint32(at + 16, item.crc, true);
          view.setUint32(at + 20, item.body.length, true);
          view.setUint32(at + 24, item.size, true);
          view.setUint16(at + 28, item.nameBytes.length, true);
          // Offsets 30-41 (extra and comment lengths, disk, attributes) stay 0.
          view.setUint32(at + 42, offsets[i], true);
          out.set(item.nameBytes, at + CENTRAL_SIZE);
          at += CENTRAL_SIZE + item.nameBytes.length;
        });
        view.setUint32(at, SIG_END, true);
        view.setUint16(at + 8, prepared.length, true);
        view.setUint16(at + 10, prepared.length, true);
        view.setUint32(at + 12, at - directoryOffset, true);
        view.setUint32(at + 16, directoryOffset, true);
        return out;
      }

      function buildHybrid(entries) {
        return writeArchive(prepare(entries, true));
      }

      function buildStored(entries) {
        return writeArchive(prepare(entries, false));
      }

      return {
        MAX_ENTRIES,
        MAX_ENTRY,
        MAX_TOTAL,
        normalizeName,
        indexZip,
        open,
        buildHybrid,
        buildStored,
        crc32: (bytes) => crc32(asBytes(bytes, 'CRC-32 input')),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
