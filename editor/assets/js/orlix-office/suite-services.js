// Suite services: installs `OrlixSuite`, the settings store (defaults merged
// under the stored object, one write queue, change events) and the suite-wide
// recent-documents list, both on top of the platform facade.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixOfficeSuiteServices', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, scope) {
      const KEY_ERROR = 'Invalid suite setting key.';
      const MAX_KEY_LENGTH = 160;
      const FORBIDDEN_PARTS = ['__proto__', 'prototype', 'constructor'];
      const SETTINGS_KEY = 'settings';

      const DEFAULTS = Object.freeze({
        ui: { language: 'system', appearance: 'system', scale: 100 },
        user: { name: '', initials: '', organization: '', email: '' },
        fonts: { disabled: [] },
        files: { autosaveRecovery: true, autosaveIntervalSeconds: 30 },
        recent: { limit: 30 },
        updates: { channel: 'stable', autoCheck: true },
      });

      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const copy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

      const describe = root.OrlixModules.describe;

      // Objects merge member by member; lists and plain values of `over` win.
      function merge(base, over) {
        if (!isObject(base) || !isObject(over)) return copy(over);
        const out = copy(base);
        for (const [key, value] of Object.entries(over)) {
          if (FORBIDDEN_PARTS.includes(key)) continue;
          out[key] = isObject(value) && isObject(out[key]) ? merge(out[key], value) : copy(value);
        }
        return out;
      }

      function keyParts(key) {
        if (typeof key !== 'string') throw new Error(KEY_ERROR);
        const trimmed = key.trim().replace(/^\.+/, '').replace(/\.+$/, '');
        if (!trimmed || trimmed.length > MAX_KEY_LENGTH) throw new Error(KEY_ERROR);
        const parts = trimmed.split('.');
        if (parts.some((part) => !part || FORBIDDEN_PARTS.includes(part))) throw new Error(KEY_ERROR);
        return parts;
      }

      function readPath(object, parts) {
        let node = object;
        for (const part of parts) {
          if (!isObject(node) || !Object.prototype.hasOwnProperty.call(node, part)) return { found: false };
          node = node[part];
        }
        return { found: true, value: node };
      }

      function writePath(object, parts, value) {
        let node = object;
        for (const part of parts.slice(0, -1)) {
          if (!isObject(node[part])) node[part] = {};
          node = node[part];
        }
        node[parts[parts.length - 1]] = copy(value);
      }

      function deletePath(object, parts) {
        const parent = readPath(object, parts.slice(0, -1));
        if (parent.found && isObject(parent.value)) delete parent.value[parts[parts.length - 1]];
      }

      function emit(key, value) {
        if (typeof scope.dispatchEvent !== 'function' || typeof scope.CustomEvent !== 'function') return;
        scope.dispatchEvent(new scope.CustomEvent('orlix:suite-settings-changed', { detail: { key, value: copy(value) } }));
      }

      function createSettings(storage) {
        let queue = Promise.resolve();

        async function readFresh() {
          const stored = await storage.get(SETTINGS_KEY);
          return merge(DEFAULTS, isObject(stored) ? stored : {});
        }

        // Every write runs alone, in call order; a failed write does not stop later ones.
        function enqueue(work) {
          const run = queue.then(work);
          queue = run.catch(() => {});
          return run;
        }

        async function store(settings) {
          return (await storage.set(SETTINGS_KEY, settings)) === true;
        }

        function writeChanges(changes, announce) {
          return enqueue(async () => {
            const settings = await readFresh();
            for (const change of changes) {
              if (change.remove) deletePath(settings, change.parts);
              else writePath(settings, change.parts, change.value);
            }
            const ok = await store(settings);
            if (ok && announce) for (const change of changes) emit(change.key, change.value);
            return ok;
          });
        }

        async function all() {
          await queue;
          return readFresh();
        }

        async function get(key, fallback) {
          const parts = keyParts(key);
          const found = readPath(await all(), parts);
          return found.found ? copy(found.value) : fallback;
        }

        async function set(key, value) {
          const parts = keyParts(key);
          return writeChanges([{ key: parts.join('.'), parts, value }], true);
        }

        async function update(groups) {
          if (!isObject(groups)) throw new TypeError(`Settings update needs groups of keys: ${describe(groups)}`);
          const changes = [];
          for (const [group, values] of Object.entries(groups)) {
            if (!isObject(values)) throw new TypeError(`Settings group ${group} needs an object: ${describe(values)}`);
            for (const [name, value] of Object.entries(values)) {
              const parts = keyParts(`${group}.${name}`);
              changes.push({ key: parts.join('.'), parts, value });
            }
          }
          return writeChanges(changes, true);
        }

        async function remove(key) {
          const parts = keyParts(key);
          return writeChanges([{ key: parts.join('.'), parts, remove: true }], false);
        }

        // The stored object is replaced by an empty one: on the desktop the
        // host file cannot be deleted from here, and an empty object reads
        // back exactly like a missing one.
        function reset() {
          return enqueue(async () => {
            await storage.delete(SETTINGS_KEY);
            await storage.set(SETTINGS_KEY, {});
            return readFresh();
          });
        }

        return Object.freeze({
          get defaults() { return copy(DEFAULTS); },
          all,
          get,
          set,
          update,
          delete: remove,
          reset,
        });
      }

      function createRecent(recentFiles, settings, appId) {
        const now = () => new Date().toISOString();
        const extOf = (path) => {
          const match = /\.([A-Za-z0-9]+)$/.exec(path);
          return match ? match[1].toLowerCase() : '';
        };

        function normalize(entry) {
          if (!isObject(entry) || typeof entry.path !== 'string' || !entry.path.trim()) {
            throw new TypeError(`A recent entry needs a path: ${describe(entry)}`);
          }
          const path = entry.path.trim();
          const format = (typeof entry.format === 'string' && entry.format.trim()
            ? entry.format.trim()
            : extOf(path)).toLowerCase().replace(/^\.+/, '');
          let entryApp = typeof entry.appId === 'string' && entry.appId ? entry.appId : appId;
          if (format === 'owrite') entryApp = 'orlix-write';
          const out = {
            name: typeof entry.name === 'string' && entry.name ? entry.name : path,
            path,
            format,
            appId: entryApp,
            kind: typeof entry.kind === 'string' && entry.kind ? entry.kind : 'document',
            lastOpenedAt: typeof entry.lastOpenedAt === 'string' && entry.lastOpenedAt ? entry.lastOpenedAt : now(),
          };
          if (isObject(entry.metadata)) out.metadata = copy(entry.metadata);
          return out;
        }

        function clampLimit(value) {
          const number = Number(value);
          if (!Number.isFinite(number)) return null;
          return Math.min(100, Math.max(1, Math.floor(number)));
        }

        // options: {limit, appId ("*" for every application), kind, formats}
        async function list(options = {}) {
          const opts = isObject(options) ? options : {};
          const rows = await recentFiles.list();
          const wantedApp = opts.appId === undefined ? appId : opts.appId;
          const formats = Array.isArray(opts.formats)
            ? opts.formats.map((f) => String(f).toLowerCase().replace(/^\.+/, ''))
            : null;
          const entries = [];
          for (const row of Array.isArray(rows) ? rows : []) {
            let entry;
            try {
              entry = normalize(row);
            } catch (_) {
              continue;
            }
            if (wantedApp !== '*' && entry.appId !== wantedApp) continue;
            if (opts.kind && entry.kind !== opts.kind) continue;
            if (formats && !formats.includes(entry.format)) continue;
            entries.push(entry);
          }
          entries.sort((a, b) => (a.lastOpenedAt < b.lastOpenedAt ? 1 : a.lastOpenedAt > b.lastOpenedAt ? -1 : 0));
          let limit = clampLimit(opts.limit);
          if (limit === null) limit = clampLimit(await settings.get('recent.limit', 30));
          return entries.slice(0, limit === null ? 30 : limit);
        }

        return Object.freeze({
          normalize,
          list,
          record: (entry) => recentFiles.record(normalize(entry)),
          remove: (path) => recentFiles.remove(String(path)),
        });
      }

      function create({ platform, appId, version } = {}) {
        if (!platform || !platform.suiteStorage || !platform.suiteRecentFiles) {
          throw new TypeError(`Suite services need the platform facade, got ${describe(platform)}`);
        }
        const settings = createSettings(platform.suiteStorage);
        const recent = createRecent(platform.suiteRecentFiles, settings, String(appId || platform.config.appId));
        return Object.freeze({
          appId: String(appId || platform.config.appId),
          version: String(version || platform.config.version || ''),
          platform,
          settings,
          recent,
        });
      }

      function install(options) {
        const suite = create(options);
        if (Object.prototype.hasOwnProperty.call(scope, 'OrlixSuite')) {
          throw new Error('Global OrlixSuite is defined twice.');
        }
        Object.defineProperty(scope, 'OrlixSuite', { value: suite, enumerable: true, writable: false, configurable: true });
        return suite;
      }

      return Object.freeze({ version: '1.0.0', DEFAULTS, install, create, merge, keyParts });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
