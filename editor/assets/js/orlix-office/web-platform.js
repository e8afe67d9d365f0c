// Web platform: the platform API of a plain browser (project files through
// the browser's pickers and downloads, recovery copy in the platform store)
// and the boot step that installs the platform facade, wrapping this API in
// the desktop bridge when the host is present.
(function (root) {
  'use strict';

  const VERSION = '1.0.0';

  const webPlatform = root.OrlixModules.define('OrlixWebPlatform', {
    version: VERSION,
    needs: [],
    optional: [
      'OrlixOfficePlatform', 'OrlixOfficeSuiteServices', 'OrlixWebPlatformConfig',
      'OrlixTesselPackageBrowser', 'OrlixTesselSchema', 'OrlixWriteVelar',
      'OrlixUiDialogs', 'OrlixOfficeSettings', 'OrlixStudentOwnerUI', 'OrlixCodeGenerator', 'OrlixI18n',
    ],
    create(collaborators, scope) {
      const BASE_CONFIG = Object.freeze({
        appName: 'Orlix Write',
        appId: 'orlix-write',
        projectType: 'document',
        extension: 'owrite',
        primaryFormat: 'owrite',
        formats: ['owrite'],
        mime: 'application/vnd.orlix.write+zip',
        version: '0.74.0-WIP',
      });

      // The package options record of this application.
      const PACKAGE_OPTIONS = Object.freeze({
        schema: 'orlix.write',
        version: 1,
        mime: 'application/vnd.orlix.write+zip',
        app: 'Orlix Write',
        kind: 'document',
        contentPath: 'document.json',
      });

      const FACADE_MAP = Object.freeze({
        openFile: 'openProject',
        saveFile: 'saveWriteDocument',
        saveFileAs: 'saveProjectAs',
        pickMedia: 'openMedia',
        print: 'printDocument',
        exportFile: 'saveExportFile',
      });

      const MEDIA_ACCEPT = Object.freeze({
        image: 'image/*',
        audio: 'audio/*',
        video: 'video/*',
        media: 'audio/*,video/*',
        csl: '.json,application/json',
      });

      const isFn = (value) => typeof value === 'function';
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const lookup = (name) => collaborators[name] || null;
      const log = (message, error) => { if (scope.console) scope.console.error(message, error); };

      const describe = root.OrlixModules.describe;
      // The catalog text of the interface language, else the English wording.
      const tr = (key, fallback) => {
        const i18n = lookup('OrlixI18n');
        return i18n && isFn(i18n.tr) ? i18n.tr(key, fallback) : fallback;
      };

      // An error with its English message and the catalog text it is shown as.
      function catalogError(message, key) {
        const error = new Error(message);
        error.catalogKey = key;
        return error;
      }

      function firstText(...values) {
        for (const value of values) if (typeof value === 'string' && value.trim()) return value;
        return '';
      }

      function hasStudentOwner(authorship) {
        return isObject(authorship) && isObject(authorship.studentOwner);
      }

      function saveEventType(previous, saveAs) {
        if (!previous) return 'create-and-save';
        return saveAs ? 'save-as' : 'save';
      }

      // "An unsaved document was recovered from <time>. Restore it?", in
      // the interface language.
      function recoveryQuestion(savedAt, locale) {
        if (savedAt !== undefined && savedAt !== null && savedAt !== '') {
          const date = new Date(savedAt);
          if (!Number.isNaN(date.getTime())) {
            return tr('sessionRecoveryQuestion', 'An unsaved document was recovered from {time}. Restore it?')
              .replace('{time}', date.toLocaleString(locale || undefined));
          }
        }
        return tr('sessionRecoveryQuestionUndated', 'An unsaved document was recovered. Restore it?');
      }

      async function askYesNo(text) {
        const dialogs = lookup('OrlixUiDialogs');
        if (dialogs && isFn(dialogs.confirm)) return (await dialogs.confirm(text)) === true;
        return isFn(scope.confirm) ? scope.confirm(text) === true : false;
      }

      const REPLACE_CHOICES = ['save', 'discard', 'cancel'];
      const UNTITLED = 'Untitled document';

      async function confirmReplace() {
        const settings = lookup('OrlixOfficeSettings');
        let answer;
        if (settings && isFn(settings.confirmUnsavedChanges)) answer = await settings.confirmUnsavedChanges();
        else if (isFn(scope.confirm)) {
          if (scope.confirm(tr('sessionSaveBeforeContinuing', 'Save changes before continuing?'))) answer = 'save';
          else answer = scope.confirm(tr('sessionDiscardChanges', 'Discard unsaved changes?')) ? 'discard' : 'cancel';
        }
        // Anything unexpected keeps the document: closing without an answer loses work.
        return REPLACE_CHOICES.includes(answer) ? answer : 'cancel';
      }

      function packageModule() {
        const found = lookup('OrlixTesselPackageBrowser');
        if (!found) throw new Error('Orlix Tessel browser package runtime is unavailable.');
        return found;
      }

      function schemaModule() {
        const found = lookup('OrlixTesselSchema');
        if (!found) throw new Error('Orlix Tessel schema migration runtime is unavailable.');
        return found;
      }

      function asBytes(value) {
        if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value);
        throw new TypeError(`The package builder returned no bytes: ${describe(value)}`);
      }

      // Checks a project package and brings its document up to the current schema.
      // projectToken: the desktop host's token of the file these bytes were
      // read from; the host then checks the evidence record from its own copy.
      async function readProjectPackage(bytes, projectToken) {
        const options = typeof projectToken === 'string' && projectToken !== ''
          ? { ...PACKAGE_OPTIONS, projectToken } : { ...PACKAGE_OPTIONS };
        const inspected = await packageModule().inspect(bytes, options);
        const migrated = await schemaModule().migrate('write', inspected.content);
        return {
          data: isObject(migrated) && 'content' in migrated ? migrated.content : migrated,
          manifest: inspected.manifest,
          authorship: inspected.authorship,
          verification: inspected.verification,
        };
      }

      async function askStudentOwner() {
        const prompt = lookup('OrlixStudentOwnerUI');
        if (!prompt || !isFn(prompt.prompt)) throw new Error('The student name prompt is unavailable.');
        const answer = await prompt.prompt();
        return answer || null;
      }

      async function buildProjectPackage(payloads, { previousBytes, studentOwner, eventType, suggestedName } = {}) {
        const model = isObject(payloads) && payloads.write !== undefined ? payloads.write : payloads;
        const content = await schemaModule().normalize('write', model);
        const options = {
          ...PACKAGE_OPTIONS,
          studentOwnerMode: 'required',
          extraEvidenceEvents: isObject(payloads) ? payloads.extraEvidenceEvents : undefined,
          title: firstText(content && content.title,
            content && isObject(content.metadata) ? content.metadata.title : '', suggestedName),
          eventType,
        };
        if (previousBytes) options.previousBytes = previousBytes;
        if (studentOwner) options.studentOwner = studentOwner;
        const built = await packageModule().build(content, options);
        return {
          bytes: asBytes(built.buffer),
          manifest: built.manifest,
          authorship: built.authorship,
          verification: built.verification,
        };
      }

      function createWebApi({ platform, config, web }) {
        if (!platform || !config || !web) {
          throw new TypeError('The web platform API needs the platform module, its configuration and the web primitives.');
        }
        const state = { project: null, dirty: false, title: '' };
        const appName = config.appName;
        const format = config.primaryFormat;

        // The default title of a new document is saved in English and shown
        // in the interface language (again after a change of language, in
        // the browser; the desktop bridge keeps its own title).
        function updateTitle() {
          const title = platform.windowTitle({
            path: state.project ? state.project.path : '',
            title: state.title.trim() === UNTITLED ? tr('untitledDocument', UNTITLED) : state.title,
            dirty: state.dirty,
            appName,
            extension: config.extension,
          });
          const doc = scope.document;
          if (doc && doc.title !== title) doc.title = title;
          return title;
        }

        function projectResult(extra) {
          const project = state.project;
          return {
            canceled: false,
            path: project.path,
            name: project.name,
            format,
            ...extra,
            manifest: project.manifest,
            authorship: project.authorship,
            verification: project.verification,
          };
        }

        async function rememberRecent() {
          const project = state.project;
          try {
            await web.recent.record({ name: project.name, path: project.path, format });
          } catch (error) {
            log('[Orlix Write] Could not update the recent list', error);
          }
        }

        async function openBytes(bytes, name, handle) {
          const read = await readProjectPackage(bytes);
          state.project = {
            path: name, name, handle: handle || null, bytes,
            manifest: read.manifest, authorship: read.authorship, verification: read.verification,
          };
          updateTitle();
          await rememberRecent();
          return projectResult({ data: read.data });
        }

        async function openProject() {
          const picked = await web.files.open({ fallbackExt: config.extension });
          if (!picked || !picked.length) return { canceled: true };
          const { file, handle } = picked[0];
          return openBytes(new Uint8Array(await file.arrayBuffer()), file.name, handle);
        }

        async function openWebPayload(payload) {
          const record = isObject(payload) ? payload : await web.handoff.take(payload);
          if (!isObject(record) || typeof record.base64 !== 'string') return { canceled: true };
          return openBytes(platform.base64Bytes(record.base64), String(record.name || 'untitled'), null);
        }

        async function saveWriteDocument(payloads, suggestedName, saveAs) {
          const baseName = suggestedName === undefined || suggestedName === null || suggestedName === ''
            ? 'document' : String(suggestedName);
          const asNew = saveAs === true;
          const previous = state.project;
          const reuse = previous && !asNew && previous.handle ? previous.handle : null;
          const target = await web.files.chooseSaveTarget({
            suggestedName: `${platform.safeBase(baseName, config.supportedFormats)}.${config.extension}`,
            fallbackExt: config.extension,
            handle: reuse,
          });
          if (!target) return { canceled: true };
          let studentOwner;
          if (!previous || !hasStudentOwner(previous.authorship)) {
            studentOwner = await askStudentOwner();
            if (!studentOwner) return { canceled: true };
          }
          const built = await buildProjectPackage(payloads, {
            previousBytes: previous ? previous.bytes : null,
            studentOwner,
            eventType: saveEventType(previous, asNew),
            suggestedName: baseName,
          });
          const written = await web.files.write(target, new scope.Blob([built.bytes], { type: config.mime }));
          state.project = {
            path: written.name, name: written.name, handle: written.handle || null, bytes: built.bytes,
            manifest: built.manifest, authorship: built.authorship, verification: built.verification,
          };
          await rememberRecent();
          updateTitle();
          return projectResult({});
        }

        async function saveExportFile(options) {
          const opts = isObject(options) ? options : {};
          const defaultPath = typeof opts.defaultPath === 'string' && opts.defaultPath ? opts.defaultPath : 'export.txt';
          const ext = platform.fileExt(defaultPath);
          const target = await web.files.chooseSaveTarget({
            suggestedName: platform.lastSegment(defaultPath), fallbackExt: ext,
          });
          if (!target) return { canceled: true };
          const bytes = await platform.payloadBytes(opts);
          const written = await web.files.write(target, new scope.Blob([bytes], { type: platform.mimeForExt(ext) }));
          return { canceled: false, path: written.name, name: written.name };
        }

        async function openMedia(kind) {
          const accept = MEDIA_ACCEPT[kind] || '';
          const picked = await web.files.open({ accept: accept || '*/*' });
          if (!picked || !picked.length) return { canceled: true };
          const { file } = picked[0];
          const bytes = new Uint8Array(await file.arrayBuffer());
          const extension = platform.fileExt(file.name);
          const mime = file.type || platform.mimeForExt(extension);
          const bytesBase64 = platform.bytesBase64(bytes);
          const dataUrl = `data:${mime};base64,${bytesBase64}`;
          return {
            canceled: false, bytesBase64, name: file.name, extension, size: bytes.length,
            mime, url: dataUrl, dataUrl, fileName: file.name,
          };
        }

        async function saveRecovery(payload) {
          if (!isObject(payload)) throw new TypeError(`saveRecovery needs a payload object: ${describe(payload)}`);
          const savedAt = new Date().toISOString();
          const projectPath = typeof payload.projectPath === 'string'
            ? payload.projectPath
            : (state.project ? state.project.path : '');
          const data = payload.data === undefined ? null : payload.data;
          const record = { data, savedAt, projectPath };
          // The desktop names the package the snapshot was made over.
          if (typeof payload.projectSha256 === 'string' && payload.projectSha256) record.projectSha256 = payload.projectSha256;
          const ok = await web.store.set('recovery', record);
          return ok ? { ok: true, savedAt } : { ok: false };
        }

        async function getRecovery() {
          const record = await web.store.get('recovery');
          return isObject(record) ? record : null;
        }

        async function promptRecovery(record) {
          const known = record === undefined ? await getRecovery() : record;
          const locale = scope.document && scope.document.documentElement
            ? scope.document.documentElement.lang : '';
          const yes = await askYesNo(recoveryQuestion(isObject(known) ? known.savedAt : null, locale));
          return yes ? 'restore' : 'discard';
        }

        function codeGenerator() {
          return lookup('OrlixCodeGenerator');
        }

        async function generateQrCode(text) {
          const generator = codeGenerator();
          if (!generator || !isFn(generator.qrCode)) throw catalogError('QR codes are not available in this version.', 'sessionQrUnavailable');
          return generator.qrCode(String(text === undefined || text === null ? '' : text));
        }

        async function generateBarcode(text, barcodeFormat) {
          const generator = codeGenerator();
          if (!generator || !isFn(generator.barcode)) throw catalogError('Barcodes are not available in this version.', 'sessionBarcodeUnavailable');
          return generator.barcode(String(text === undefined || text === null ? '' : text), barcodeFormat);
        }

        function getCurrentEvidence() {
          const project = state.project;
          if (project && project.authorship !== undefined && project.authorship !== null) {
            return {
              available: true, app: appName, path: project.path, manifest: project.manifest,
              authorship: project.authorship, verification: project.verification, dirty: state.dirty,
            };
          }
          return { available: false, reason: 'unsaved', app: appName };
        }

        const nothing = () => () => {};

        return {
          openProject,
          openWebPayload,
          saveProject: (data, suggestedName) => saveWriteDocument({ write: data }, suggestedName, false),
          saveProjectAs: (data, suggestedName) => saveWriteDocument({ write: data }, suggestedName, true),
          saveWriteDocument,
          saveExportFile,
          openMedia,
          openProjectPath: async () => ({ canceled: true, unsupported: true }),
          getProjectPath: () => (state.project ? state.project.path : ''),
          clearProjectPath() {
            state.project = null;
            updateTitle();
            return true;
          },
          adoptProjectPath(path) {
            if (typeof path !== 'string' || !path.trim()) return false;
            state.project = { ...(state.project || {}), path, name: platform.lastSegment(path) };
            updateTitle();
            return true;
          },
          async printDocument() {
            if (!web.print) return { success: false, canceled: true, unsupported: true };
            await web.print();
            return { success: true, canceled: false, systemDialog: true };
          },
          saveRecovery,
          getRecovery,
          clearRecovery: () => web.store.delete('recovery'),
          promptRecovery,
          confirmReplace,
          generateQrCode,
          generateBarcode,
          getLaunchProject: async () => null,
          getCurrentEvidence,
          getRecentProjects: () => web.recent.list(),
          removeRecentProject: (path) => web.recent.remove(path),
          openExternal: async (url) => (web.openExternal ? web.openExternal(url) : false),
          setDirtyState(dirty) {
            state.dirty = dirty === true;
            updateTitle();
          },
          setDocumentTitle(title) {
            state.title = title === undefined || title === null ? '' : String(title);
            updateTitle();
          },
          updateMenuState() {},
          closeSaveResult: () => false,
          onMenu: nothing,
          onMenuCommand: nothing,
          onOpenProjectPath: nothing,
          onRequestSaveAndClose: nothing,
          clipboardReadText: async () => (web.clipboard ? web.clipboard.readText() : ''),
          clipboardWriteText: async (text) => (web.clipboard ? web.clipboard.writeText(text) : false),
          showAbout() {
            const doc = scope.document;
            if (!doc || !isFn(scope.CustomEvent)) return false;
            doc.dispatchEvent(new scope.CustomEvent('orlix:about'));
            return true;
          },
          getAboutInfo: () => ({ appName, version: config.version, platform: 'web' }),
          clearRecoveryOnUnload: false,
          // Shared with the desktop bridge, which keeps its own project state.
          readProjectPackage,
          askStudentOwner,
          buildProjectPackage,
          isDirty: () => state.dirty,
          relabelTitle: () => updateTitle(),
        };
      }

      function installSuite(config, facade) {
        const services = lookup('OrlixOfficeSuiteServices');
        if (!services) {
          log('[Orlix Write] Suite services are unavailable.');
          return null;
        }
        const suite = services.install({ platform: facade, appId: config.appId, version: config.version });
        installSettings(suite);
        return suite;
      }

      // The settings are read and applied once the suite services exist;
      // the editor starts meanwhile and reads them when they are loaded.
      function installSettings(suite) {
        const settings = lookup('OrlixOfficeSettings');
        if (!settings || !isFn(settings.install) || !suite) return null;
        const loading = settings.install({ suite });
        loading.catch((error) => log('[Orlix Write] Could not apply settings', error));
        return loading;
      }

      // Runs once at boot: builds the configuration and installs `OrlixPlatform`.
      function installPlatform() {
        const platform = lookup('OrlixOfficePlatform');
        if (!platform) throw new Error('Orlix Platform runtime is unavailable.');
        const config = platform.normalizeConfig({ ...BASE_CONFIG, ...(lookup('OrlixWebPlatformConfig') || {}) });

        if (scope.orlixDesktop) {
          const facade = platform.install(scope, {
            mode: 'desktop', api: scope.orlixDesktop, config,
            web: platform.createWebPrimitives(scope, config), map: FACADE_MAP, legacyGlobal: 'orlixDesktop',
          });
          installSuite(config, facade);
          return facade;
        }

        packageModule();
        schemaModule();
        const web = platform.createWebPrimitives(scope, config);
        const webApi = createWebApi({ platform, config, web });
        const bridge = lookup('OrlixWriteVelar');
        const mode = bridge ? 'desktop' : 'web';
        const api = bridge ? bridge.bridge(webApi, web) : webApi;
        const facade = platform.install(scope, {
          mode, api, config, web, map: FACADE_MAP, legacyGlobal: 'orlixDesktop',
        });
        installSuite(config, facade);
        if (mode === 'web' && isFn(scope.addEventListener)) {
          scope.addEventListener('orlix:locale-changed', () => webApi.relabelTitle());
          scope.addEventListener('beforeunload', (event) => {
            if (!webApi.isDirty()) return;
            event.preventDefault();
            event.returnValue = '';
          });
        }
        return facade;
      }

      return Object.freeze({
        version: VERSION,
        PACKAGE_OPTIONS,
        FACADE_MAP,
        createWebApi,
        installPlatform,
        confirmReplace,
        recoveryQuestion,
        saveEventType,
        hasStudentOwner,
      });
    },
  });

  // Boot: the entry page loads this script once, after the platform modules.
  if (root.document) webPlatform.installPlatform();
})(typeof globalThis !== 'undefined' ? globalThis : this);
