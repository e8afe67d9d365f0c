// Browser primitives the platform is built from when the host offers no
// better: the settings store, recent lists, the clipboard with the editor's
// private type, file pickers and downloads, and the set of them for a page.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixPlatformBrowser', {
    version: '1.0.0',
    needs: ['OrlixPlatformBytes', 'OrlixPlatformOptions'],
    optional: [],
    create({ OrlixPlatformBytes: bytes, OrlixPlatformOptions: options }) {
      const {
        isFn, isObject, describe, unique, toBytes, bytesBase64, base64Bytes, normalizeExt, mimeForExt, fileExt,
        filterTypes, inputAccept, lastSegment, externalUrlAllowed,
      } = bytes;
      const { normalizeConfig } = options;
      const PRIVATE_CLIPBOARD_TYPE = 'application/x-orlix-office';
      const WEB_PRIVATE_CLIPBOARD_TYPE = `web ${PRIVATE_CLIPBOARD_TYPE}`;
      const APP_RECENT_LIMIT = 20;
      const SUITE_RECENT_LIMIT = 100;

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
        version: '1.0.0',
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
        version: '1.0.0',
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
            throw Object.assign(new Error('This browser cannot save files.'), { catalogKey: 'fileBrowserCannotSave' });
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
        version: '1.0.0',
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

      return Object.freeze({
        version: '1.0.0',
        PRIVATE_CLIPBOARD_TYPE,
        createStore,
        createRecentList,
        createWebClipboard,
        createWebFiles,
        createWebPrimitives,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
