// The platform facade `OrlixPlatform` through which every editor module
// reaches files, clipboard, printing, recovery storage and preferences, its
// installation and the window's maximise toggle (F11). The helpers it is
// built from live in platform-bytes.js, platform-options.js and
// platform-browser.js; this module hands them on under its own name.
(function (root) {
  'use strict';

  const VERSION = '1.4.0';

  root.OrlixModules.define('OrlixOfficePlatform', {
    version: VERSION,
    needs: ['OrlixPlatformBytes', 'OrlixPlatformOptions', 'OrlixPlatformBrowser'],
    optional: [],
    create({ OrlixPlatformBytes: bytes, OrlixPlatformOptions: platformOptions, OrlixPlatformBrowser: browser }) {
      const {
        MIME_TYPES, isFn, isObject, describe, bytesBase64, base64Bytes, bytesText, textBlob, payloadBytes, mimeForExt,
        fileExt, safeBase, filterTypes, inputAccept, lastSegment, windowTitle, externalUrlAllowed,
      } = bytes;
      const { normalizeConfig } = platformOptions;
      const { PRIVATE_CLIPBOARD_TYPE, createWebPrimitives } = browser;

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
