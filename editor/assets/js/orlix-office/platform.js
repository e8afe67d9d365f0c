// Platform layer: the configuration normaliser, the byte/text/file-name helpers,
// the browser primitives (store, recent lists, clipboard, pickers, ...) and the
// platform facade `OrlixPlatform` through which every editor module reaches
// files, clipboard, printing, recovery storage and preferences.
(function (root) {
  'use strict';

  const VERSION = '1.4.0';

  root.OrlixModules.define('OrlixOfficePlatform', {
    version: VERSION,
    needs: [],
    optional: [],
    create(_collaborators, scope) {
      const CHUNK = 32768;
      const PRIVATE_CLIPBOARD_TYPE = 'application/x-orlix-office';
      const WEB_PRIVATE_CLIPBOARD_TYPE = `web ${PRIVATE_CLIPBOARD_TYPE}`;
      const APP_RECENT_LIMIT = 20;
      const SUITE_RECENT_LIMIT = 100;
      const EXTERNAL_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

      const CONFIG_DEFAULTS = Object.freeze({
        appName: 'Orlix',
        appId: 'orlix-app',
        projectType: 'project',
        extension: 'json',
        mime: 'application/json',
        storageNamespace: 'orlix-tessel',
      });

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

      // ---- configuration --------------------------------------------------

      function normalizeConfig(input) {
        if (input !== undefined && input !== null && !isObject(input)) {
          throw new TypeError(`Platform configuration must be an object: ${describe(input)}`);
        }
        const merged = { ...CONFIG_DEFAULTS, ...(input || {}) };
        const extension = normalizeExt(merged.extension);
        let listed = [];
        let primaryOfFormats = '';
        if (Array.isArray(merged.formats)) {
          listed = merged.formats;
        } else if (isObject(merged.formats)) {
          listed = Array.isArray(merged.formats.supported) ? merged.formats.supported : [];
          primaryOfFormats = merged.formats.primary;
        }
        const supported = unique(listed.map(normalizeExt).filter(Boolean));
        const primaryFormat = normalizeExt(merged.primaryFormat) || normalizeExt(primaryOfFormats)
          || supported[0] || extension;
        if (primaryFormat && !supported.includes(primaryFormat)) supported.unshift(primaryFormat);
        Object.freeze(supported);
        return Object.freeze({
          ...merged,
          extension,
          formats: supported,
          primaryFormat,
          supportedFormats: supported,
        });
      }

      // ---- browser primitives ---------------------------------------------

      function createStore(global, config) {
        const ns = config.storageNamespace;
        const appKey = (key) => `${ns}:platform:${config.appId}:${key}`;
        const suiteKey = (key) => `${ns}:suite:${key}`;
        const idb = global && global.indexedDB && isFn(global.indexedDB.open) ? global.indexedDB : null;
        let opening = null;

        function openDatabase() {
          if (!opening) {
            opening = new Promise((resolve, reject) => {
              const request = idb.open(`${ns}-platform`, 1);
              request.onupgradeneeded = () => {
                const db = request.result;
                if (!db.objectStoreNames.contains('kv')) db.createObjectStore('kv');
              };
              request.onsuccess = () => resolve(request.result);
              request.onerror = () => reject(request.error);
              request.onblocked = () => reject(new Error('The platform store is blocked by another page.'));
            }).catch((error) => {
              opening = null;
              throw error;
            });
          }
          return opening;
        }

        async function idbRun(mode, work) {
          const db = await openDatabase();
          return new Promise((resolve, reject) => {
            const tx = db.transaction('kv', mode);
            const request = work(tx.objectStore('kv'));
            let value;
            request.onsuccess = () => { value = request.result; };
            tx.oncomplete = () => resolve(value);
            tx.onerror = () => reject(tx.error || request.error);
            tx.onabort = () => reject(tx.error || new Error('Store transaction aborted.'));
          });
        }

        const local = () => {
          const storage = global ? global.localStorage : null;
          if (!storage) throw new Error('No storage is available.');
          return storage;
        };

        async function read(fullKey) {
          try {
            if (idb) {
              const value = await idbRun('readonly', (kv) => kv.get(fullKey));
              return value === undefined ? null : value;
            }
            const text = local().getItem(fullKey);
            return text === null ? null : JSON.parse(text);
          } catch (_) {
            return null;
          }
        }

        async function write(fullKey, value) {
          try {
            if (idb) await idbRun('readwrite', (kv) => kv.put(value, fullKey));
            else local().setItem(fullKey, JSON.stringify(value));
            return true;
          } catch (_) {
            return false;
          }
        }

        async function remove(fullKey) {
          try {
            if (idb) await idbRun('readwrite', (kv) => kv.delete(fullKey));
            else local().removeItem(fullKey);
            return true;
          } catch (_) {
            return false;
          }
        }

        return Object.freeze({
          kind: idb ? 'indexeddb' : 'localstorage',
          appKey,
          suiteKey,
          get: (key) => read(appKey(key)),
          set: (key, value) => write(appKey(key), value),
          delete: (key) => remove(appKey(key)),
          suiteGet: (key) => read(suiteKey(key)),
          suiteSet: (key, value) => write(suiteKey(key), value),
          suiteDelete: (key) => remove(suiteKey(key)),
        });
      }

      function createRecentList(getList, setList, limit, makeRow) {
        async function list() {
          const rows = await getList();
          return Array.isArray(rows) ? rows.filter((row) => isObject(row) && typeof row.path === 'string') : [];
        }
        async function record(entry) {
          if (!isObject(entry) || typeof entry.path !== 'string' || !entry.path.trim()) {
            throw new TypeError(`A recent entry needs a path: ${describe(entry)}`);
          }
          const row = makeRow(entry);
          const rows = (await list()).filter((old) => old.path !== row.path);
          return setList([row, ...rows].slice(0, limit));
        }
        async function remove(path) {
          const rows = await list();
          const kept = rows.filter((row) => row.path !== path);
          return kept.length === rows.length ? false : setList(kept);
        }
        return Object.freeze({ list, record, remove });
      }

      function createWebClipboard(global) {
        const nav = global && global.navigator;
        const clip = nav && nav.clipboard;
        if (!clip) return null;
        const ClipboardItemCtor = global.ClipboardItem;

        async function readText() {
          return isFn(clip.readText) ? String(await clip.readText()) : '';
        }

        async function read() {
          const found = { text: null, html: null, office: null, svg: null };
          const wanted = [
            ['text', ['text/plain']],
            ['html', ['text/html']],
            ['office', [WEB_PRIVATE_CLIPBOARD_TYPE, PRIVATE_CLIPBOARD_TYPE]],
            ['svg', ['image/svg+xml']],
          ];
          let items = [];
          if (isFn(clip.read)) {
            try {
              items = Array.from(await clip.read());
            } catch (_) {
              items = [];
            }
          }
          for (const [slot, types] of wanted) {
            for (const item of items) {
              const type = types.find((name) => Array.from(item.types || []).includes(name));
              if (!type) continue;
              try {
                found[slot] = await (await item.getType(type)).text();
              } catch (_) {
                found[slot] = null;
              }
              break;
            }
          }
          if (found.text === null && found.html === null && found.office === null && found.svg === null) {
            return { text: await readText(), html: '', office: '', svg: '', items };
          }
          return {
            text: found.text || '',
            html: found.html || '',
            office: found.office || '',
            svg: found.svg || '',
            items,
          };
        }

        async function pngBlob(png) {
          if (!png) return null;
          if (typeof png === 'string') {
            if (!/^data:image\/png;base64,/i.test(png)) return null;
            return new global.Blob([base64Bytes(png)], { type: 'image/png' });
          }
          return png;
        }

        async function write(payload) {
          const data = isObject(payload) ? payload : { text: payload };
          const text = data.text === undefined || data.text === null ? '' : String(data.text);
          if (!isFn(clip.write) || !isFn(ClipboardItemCtor)) {
            await clip.writeText(text);
            return true;
          }
          const blob = (value, type) => new global.Blob([value], { type });
          const png = await pngBlob(data.png);
          const full = { 'text/plain': blob(text, 'text/plain') };
          if (data.html) full['text/html'] = blob(String(data.html), 'text/html');
          if (data.office) full[WEB_PRIVATE_CLIPBOARD_TYPE] = blob(String(data.office), PRIVATE_CLIPBOARD_TYPE);
          if (data.svg) full['image/svg+xml'] = blob(String(data.svg), 'image/svg+xml');
          if (png) full['image/png'] = png;
          try {
            await clip.write([new ClipboardItemCtor(full)]);
            return true;
          } catch (_) {
            const reduced = { 'text/plain': full['text/plain'] };
            if (full['text/html']) reduced['text/html'] = full['text/html'];
            if (png) reduced['image/png'] = png;
            await clip.write([new ClipboardItemCtor(reduced)]);
            return true;
          }
        }

        return Object.freeze({
          readText,
          writeText: async (text) => {
            await clip.writeText(text === undefined || text === null ? '' : String(text));
            return true;
          },
          read,
          write,
        });
      }

      function createWebFiles(global, config) {
        const doc = () => (global && global.document) || null;

        function inputPick(accept, multiple) {
          const document = doc();
          if (!document || !document.body) return Promise.resolve(null);
          return new Promise((resolve) => {
            const input = document.createElement('input');
            input.type = 'file';
            if (accept) input.accept = accept;
            input.multiple = Boolean(multiple);
            input.hidden = true;
            const finish = (files) => {
              input.remove();
              resolve(files && files.length ? files.map((file) => ({ file, handle: null })) : null);
            };
            input.addEventListener('change', () => finish(Array.from(input.files || [])), { once: true });
            input.addEventListener('cancel', () => finish(null), { once: true });
            document.body.appendChild(input);
            input.click();
          });
        }

        async function open({ filters, fallbackExt, accept, multiple } = {}) {
          if (!accept && isFn(global.showOpenFilePicker)) {
            let handles;
            try {
              handles = await global.showOpenFilePicker({
                multiple: Boolean(multiple),
                types: filterTypes(filters, fallbackExt || config.extension, config.appName),
              });
            } catch (error) {
              if (error && error.name === 'AbortError') return null;
              throw error;
            }
            return Promise.all(handles.map(async (handle) => ({ file: await handle.getFile(), handle })));
          }
          return inputPick(accept || inputAccept(filters, fallbackExt || config.extension, config.appName), multiple);
        }

        async function writeHandle(handle, blob) {
          const writable = await handle.createWritable();
          await writable.write(blob);
          await writable.close();
        }

        // Where a file will go: the given handle, a handle the user picks, or
        // (without the file-system pickers) a download under the suggested name.
        async function chooseSaveTarget({ suggestedName, filters, fallbackExt, handle } = {}) {
          const name = suggestedName || `untitled.${config.extension}`;
          if (handle && isFn(handle.createWritable)) return { name: handle.name || name, handle };
          if (isFn(global.showSaveFilePicker)) {
            let picked;
            try {
              picked = await global.showSaveFilePicker({
                suggestedName: name,
                types: filterTypes(filters, fallbackExt || fileExt(name) || config.extension, config.appName),
              });
            } catch (error) {
              if (error && error.name === 'AbortError') return null;
              throw error;
            }
            return { name: picked.name || name, handle: picked };
          }
          return { name, handle: null };
        }

        async function write(target, blob) {
          if (target.handle) {
            await writeHandle(target.handle, blob);
            return target;
          }
          const document = doc();
          if (!document || !document.body || !global.URL || !isFn(global.URL.createObjectURL)) {
            throw new Error('This browser cannot save files.');
          }
          const url = global.URL.createObjectURL(blob);
          const link = document.createElement('a');
          link.href = url;
          link.download = target.name;
          link.rel = 'noopener';
          document.body.appendChild(link);
          link.click();
          link.remove();
          global.setTimeout(() => global.URL.revokeObjectURL(url), 60000);
          return target;
        }

        async function save(options = {}) {
          const target = await chooseSaveTarget(options);
          return target ? write(target, options.blob) : null;
        }

        return Object.freeze({ open, chooseSaveTarget, write, save });
      }

      function createWebPrimitives(global, rawConfig) {
        const config = normalizeConfig(rawConfig);
        const store = createStore(global, config);
        const now = () => new Date().toISOString();

        const recent = createRecentList(
          () => store.get('recent-files'),
          (rows) => store.set('recent-files', rows),
          APP_RECENT_LIMIT,
          (entry) => ({
            name: entry.name ? String(entry.name) : lastSegment(entry.path),
            path: entry.path,
            format: normalizeExt(entry.format) || fileExt(entry.path) || config.primaryFormat,
            appId: entry.appId ? String(entry.appId) : config.appId,
            lastOpenedAt: entry.lastOpenedAt ? String(entry.lastOpenedAt) : now(),
          }),
        );

        const suiteRecent = createRecentList(
          () => store.suiteGet('recent-files'),
          (rows) => store.suiteSet('recent-files', rows),
          SUITE_RECENT_LIMIT,
          (entry) => ({
            ...entry,
            name: entry.name ? String(entry.name) : lastSegment(entry.path),
            format: normalizeExt(entry.format) || fileExt(entry.path),
            appId: entry.appId ? String(entry.appId) : config.appId,
            lastOpenedAt: entry.lastOpenedAt ? String(entry.lastOpenedAt) : now(),
          }),
        );

        const handoff = Object.freeze({
          async create({ name, type, format, bytes } = {}) {
            const data = toBytes(bytes, 'handoff.create');
            const id = global.crypto.randomUUID();
            const record = {
              version: 1,
              name: String(name || 'untitled'),
              type: String(type || mimeForExt(format || fileExt(name))),
              format: normalizeExt(format) || fileExt(name),
              appId: config.appId,
              createdAt: now(),
              size: data.length,
              base64: bytesBase64(data),
            };
            return (await store.suiteSet(`web-open:${id}`, record)) ? id : null;
          },
          async take(id) {
            if (typeof id !== 'string' || !id) return null;
            const record = await store.suiteGet(`web-open:${id}`);
            if (!isObject(record) || record.version !== 1 || typeof record.base64 !== 'string') return null;
            await store.suiteDelete(`web-open:${id}`);
            return record;
          },
        });

        const NotificationCtor = global && global.Notification;
        const notifications = isFn(NotificationCtor)
          ? Object.freeze({
            async show(title, options) {
              let permission = NotificationCtor.permission;
              if (permission === 'default' && isFn(NotificationCtor.requestPermission)) {
                permission = await NotificationCtor.requestPermission();
              }
              if (permission !== 'granted') return false;
              // eslint-disable-next-line no-new
              new NotificationCtor(String(title === undefined || title === null ? '' : title), isObject(options) ? options : {});
              return true;
            },
          })
          : null;

        const fonts = global && isFn(global.queryLocalFonts)
          ? Object.freeze({
            async listSystemFonts() {
              try {
                const faces = await global.queryLocalFonts();
                return unique(Array.from(faces, (face) => face.family).filter(Boolean))
                  .sort((a, b) => a.localeCompare(b));
              } catch (_) {
                return [];
              }
            },
          })
          : null;

        const openExternal = global && isFn(global.open)
          ? async (url) => {
            if (!externalUrlAllowed(url)) return false;
            global.open(url.trim(), '_blank', 'noopener,noreferrer');
            return true;
          }
          : null;

        const print = global && isFn(global.print)
          ? async () => {
            global.print();
            return { success: true, canceled: false };
          }
          : null;

        const intents = Object.freeze({
          send: async () => ({ delivered: false, launched: false, unavailable: true }),
          on: () => () => {},
          available: false,
        });

        return Object.freeze({
          config,
          store,
          recent,
          suiteRecent,
          handoff,
          clipboard: createWebClipboard(global),
          notifications,
          fonts,
          openExternal,
          print,
          intents,
          files: createWebFiles(global, config),
          fileSystemAccess: Boolean(global && isFn(global.showOpenFilePicker) && isFn(global.showSaveFilePicker)),
        });
      }

      // ---- facade ---------------------------------------------------------

      function createFacade(options) {
        if (!isObject(options)) throw new TypeError(`createFacade needs an options object: ${describe(options)}`);
        const { mode, api, web, map } = options;
        if (mode !== 'desktop' && mode !== 'web') {
          throw new TypeError(`Platform mode must be "desktop" or "web": ${describe(mode)}`);
        }
        const config = normalizeConfig(options.config);
        const source = isObject(api) || isFn(api) ? api : {};
        const names = isObject(map) ? map : {};
        const webSide = isObject(web) ? web : null;

        // The first API method among the names, bound to the API object.
        function fromApi(...candidates) {
          for (const name of candidates) {
            if (typeof name === 'string' && name && isFn(source[name])) {
              const method = source[name];
              return async (...args) => method.apply(source, args);
            }
          }
          return null;
        }
        const fromWeb = (fn) => (isFn(fn) ? async (...args) => fn(...args) : null);
        const unsupported = async () => ({ canceled: true, unsupported: true });
        const constant = (value) => async () => value;

        const openFile = fromApi(names.openFile, 'openProject', 'openWorkbook');
        const saveFile = fromApi(names.saveFile, 'saveProject', 'saveWorkbook', 'saveOfficeDocument');
        const saveFileAs = fromApi(names.saveFileAs, 'saveProjectAs');
        const pickMedia = fromApi(names.pickMedia, 'openMedia', 'pickImage');
        const exportFile = fromApi(names.exportFile, 'saveExportFile', 'exportPdf');
        const print = fromApi(names.print, 'printDocument', 'printHtml') || fromWeb(webSide && webSide.print);
        const openExternal = fromApi('openExternal') || fromWeb(webSide && webSide.openExternal);

        const webClip = webSide && webSide.clipboard;
        const readText = fromApi('clipboardReadText') || fromWeb(webClip && webClip.readText);
        const writeText = fromApi('clipboardWriteText') || fromWeb(webClip && webClip.writeText);
        const apiReadHtml = fromApi('clipboardReadHtml');
        const apiWriteHtml = fromApi('clipboardWriteHtml');
        const apiReadOffice = fromApi('clipboardReadOffice');
        const apiWriteOffice = fromApi('clipboardWriteOffice');
        const webRead = fromWeb(webClip && webClip.read);
        const webWrite = fromWeb(webClip && webClip.write);

        const clipboard = Object.freeze({
          readText: readText || constant(''),
          writeText: writeText || constant(false),
          readHtml: apiReadHtml || constant(''),
          writeHtml: apiWriteHtml || (webWrite
            ? async (html, text) => webWrite({ html, text })
            : constant(false)),
          async read() {
            if (apiReadOffice) {
              const result = await apiReadOffice();
              if (result !== null && typeof result === 'object') return result;
            }
            if (webRead) return webRead();
            const [text, html] = await Promise.all([clipboard.readText(), clipboard.readHtml()]);
            return { text, html, office: '' };
          },
          async write(payload) {
            if (apiWriteOffice) return apiWriteOffice(payload);
            if (webWrite) return webWrite(payload);
            const data = isObject(payload) ? payload : { text: payload };
            if (data.html) return clipboard.writeHtml(data.html, data.text);
            return clipboard.writeText(data.text);
          },
        });

        const saveRecovery = fromApi('saveRecovery');
        const getRecovery = fromApi('getRecovery');
        const clearRecovery = fromApi('clearRecovery');
        const promptRecovery = fromApi('promptRecovery');
        const recovery = Object.freeze({
          save: saveRecovery || constant({ ok: false, unsupported: true }),
          get: getRecovery || constant(null),
          clear: clearRecovery || constant(false),
          prompt: promptRecovery || constant('discard'),
        });

        const webRecent = webSide && webSide.recent;
        const apiRecentList = fromApi('getRecentProjects');
        const apiRecentRemove = fromApi('removeRecentProject');
        const recentFiles = Object.freeze({
          list: apiRecentList || fromWeb(webRecent && webRecent.list) || constant([]),
          record: fromWeb(webRecent && webRecent.record) || constant(false),
          remove: apiRecentRemove || fromWeb(webRecent && webRecent.remove) || constant(false),
        });

        const apiFonts = fromApi('listSystemFonts');
        const webFonts = fromWeb(webSide && webSide.fonts && webSide.fonts.listSystemFonts);
        const fonts = Object.freeze({ listSystemFonts: apiFonts || webFonts || constant([]) });

        const store = webSide && webSide.store;
        const suiteGet = fromApi('suiteStorageGet') || fromWeb(store && store.suiteGet);
        const suiteSet = fromApi('suiteStorageSet') || fromWeb(store && store.suiteSet);
        const suiteDelete = fromApi('suiteStorageDelete') || fromWeb(store && store.suiteDelete);
        const suiteStorage = Object.freeze({
          get: suiteGet || constant(null),
          set: suiteSet || constant(false),
          delete: suiteDelete || constant(false),
        });

        const webSuiteRecent = webSide && webSide.suiteRecent;
        const suiteRecentList = fromApi('suiteRecentList') || fromWeb(webSuiteRecent && webSuiteRecent.list);
        const suiteRecentRecord = fromApi('suiteRecentRecord') || fromWeb(webSuiteRecent && webSuiteRecent.record);
        const suiteRecentRemove = fromApi('suiteRecentRemove') || fromWeb(webSuiteRecent && webSuiteRecent.remove);
        const suiteRecentFiles = Object.freeze({
          list: suiteRecentList || constant([]),
          record: suiteRecentRecord || constant(false),
          remove: suiteRecentRemove || constant(false),
        });

        const webNotify = fromWeb(webSide && webSide.notifications && webSide.notifications.show);
        const suiteNotify = fromApi('suiteNotify') || webNotify;
        const suiteNotifications = Object.freeze({ notify: suiteNotify || constant(false) });
        const notifications = Object.freeze({ show: webNotify || constant(false) });

        const intentSend = fromApi('suiteIntentSend');
        const intentOn = isFn(source.onSuiteIntent) ? (handler) => source.onSuiteIntent(handler) : null;
        const webIntents = webSide && webSide.intents;
        const unavailableIntent = constant({ delivered: false, launched: false, unavailable: true });
        const suiteIntents = Object.freeze({
          send: intentSend || fromWeb(webIntents && webIntents.send) || unavailableIntent,
          on: intentOn || (webIntents && isFn(webIntents.on) ? webIntents.on : () => () => {}),
        });

        const capabilities = Object.freeze({
          fileOpen: Boolean(openFile),
          fileSave: Boolean(saveFile),
          fileSaveAs: Boolean(saveFileAs),
          mediaPicker: Boolean(pickMedia),
          clipboardRead: Boolean(readText || apiReadOffice || webRead),
          clipboardWrite: Boolean(writeText || apiWriteOffice || webWrite),
          recovery: Boolean(saveRecovery && getRecovery),
          print: Boolean(print),
          export: Boolean(exportFile),
          fonts: Boolean(apiFonts || webFonts),
          recentFiles: Boolean(apiRecentList || webRecent),
          notifications: Boolean(webNotify),
          externalOpen: Boolean(openExternal),
          fileSystemAccess: Boolean(webSide && webSide.fileSystemAccess),
          suiteStorage: Boolean(suiteGet && suiteSet),
          suiteRecentFiles: Boolean(suiteRecentList && suiteRecentRecord),
          suiteNotifications: Boolean(suiteNotify),
          suiteIntents: Boolean(intentSend),
        });

        return Object.freeze({
          mode,
          isWeb: mode === 'web',
          api: source,
          config,
          web: webSide,
          storage: store || null,
          formats: config.supportedFormats,
          primaryFormat: config.primaryFormat,
          capabilities,
          openFile: openFile || unsupported,
          saveFile: saveFile || unsupported,
          saveFileAs: saveFileAs || unsupported,
          pickMedia: pickMedia || unsupported,
          exportFile: exportFile || unsupported,
          print: print || unsupported,
          openExternal: openExternal || constant(false),
          clipboard,
          recovery,
          recentFiles,
          fonts,
          suiteStorage,
          suiteRecentFiles,
          suiteNotifications,
          suiteIntents,
          notifications,
        });
      }

      function defineGlobal(global, name, value) {
        if (Object.prototype.hasOwnProperty.call(global, name) && global[name] !== value) {
          throw new Error(`Global ${name} is defined twice.`);
        }
        Object.defineProperty(global, name, { value, enumerable: true, writable: false, configurable: true });
      }

      function currentWindow(global) {
        try {
          const velar = global.__VELAR__;
          return velar && velar.window && isFn(velar.window.getCurrentWindow) ? velar.window.getCurrentWindow() : null;
        } catch (_) {
          return null;
        }
      }

      // F11 (through the keymap) maximises the main desktop window: the web
      // view has no full screen of its own.
      let maximizing = false;
      function canToggleMaximize(global) {
        const win = currentWindow(global);
        return Boolean(win && win.label === 'main' && isFn(win.toggleMaximize));
      }

      function toggleMaximize(global) {
        if (!canToggleMaximize(global) || maximizing) return Promise.resolve(false);
        maximizing = true;
        return Promise.resolve()
          .then(() => currentWindow(global).toggleMaximize())
          .then(() => true)
          .finally(() => { maximizing = false; });
      }

      function install(global, options) {
        if (!global || (typeof global !== 'object' && typeof global !== 'function')) {
          throw new TypeError(`install needs the global object, got ${describe(global)}`);
        }
        const opts = isObject(options) ? options : {};
        const facade = createFacade(opts);
        defineGlobal(global, 'OrlixPlatform', facade);
        if (opts.legacyGlobal && global[opts.legacyGlobal] !== facade.api) global[opts.legacyGlobal] = facade.api;
        for (const alias of Array.isArray(opts.aliases) ? opts.aliases : []) defineGlobal(global, alias, facade);
        const page = global.document && global.document.documentElement;
        if (page && isFn(page.setAttribute)) page.setAttribute('data-platform', facade.mode);
        return facade;
      }

      return Object.freeze({
        version: VERSION,
        MIME_TYPES,
        PRIVATE_CLIPBOARD_TYPE,
        install,
        canToggleMaximize,
        toggleMaximize,
        createFacade,
        createWebPrimitives,
        normalizeConfig,
        bytesBase64,
        base64Bytes,
        bytesText,
        textBlob,
        payloadBytes,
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
