// Desktop bridge: turns host commands into the editor's platform API
// (`OrlixWriteVelar.bridge(webApi)`). Present only when the host has injected
// its bridge.
(function (root) {
  'use strict';

  const velar = root.__VELAR__;
  if (!velar || !velar.core || typeof velar.core.invoke !== 'function') return;

  const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

  root.OrlixModules.define('OrlixWriteVelar', {
    version: '1.0.0',
    needs: ['OrlixOfficePlatform', 'OrlixVelarEvidence'],
    optional: ['OrlixWebPlatformConfig', 'OrlixSha256', 'OrlixEvidenceReport', 'OrlixI18n', 'OrlixPdfExport'],
    create({
      OrlixOfficePlatform: platform, OrlixWebPlatformConfig: appConfig, OrlixSha256: hash,
      OrlixEvidenceReport: report, OrlixI18n: i18n, OrlixVelarEvidence: host, OrlixPdfExport: pdf,
    }, scope) {
      const APP_NAME = 'Orlix Write';
      const UNTITLED = 'Untitled document';
      const FORMAT = 'owrite';
      const DIRTY_CLOSE_EVENT = 'orlix-dirty-close';
      // Host-side media types that differ from the general table.
      const MEDIA_MIME = Object.freeze({
        mov: 'video/quicktime',
        m4v: 'video/mp4',
        m4a: 'audio/mp4',
        ogg: 'audio/ogg',
      });
      const log = (message, error) => { if (scope.console) scope.console.error(message, error); };

      // The host's failures a user meets while opening, saving and
      // checking files, by their exact English text, and the catalog text
      // each is shown as. The message itself stays as the host wrote it.
      const HOST_MESSAGES = Object.freeze({
        'Choose a Orlix Write project (.owrite).': 'fileChooseProject',
        'Choose a project from the recent files list.': 'fileChooseRecent',
        'Choose a regular file instead of a shortcut or folder.': 'fileChooseRegular',
        'Choose a supported file type.': 'fileChooseSupported',
        'Choose at most 300 files at a time.': 'fileChooseAtMost',
        'The chosen files together exceed 1 GB; check them in smaller groups.': 'fileChosenTooLarge',
        'The file changed on disk. Reopen it or choose a new name.': 'fileChangedOnDisk',
        'The file exceeds 64 MB.': 'fileTooLarge',
        'This build supports projects up to 64 MB.': 'fileProjectTooLarge',
        'The project location changed. Open it using the file dialog.': 'fileLocationChanged',
        'The destination is no longer a regular file.': 'fileDestinationChanged',
        'The save destination is unavailable.': 'fileDestinationUnavailable',
        'The clipboard could not be written.': 'fileClipboardWriteFailed',
        'The Orlix Write signing identity is unavailable.': 'evidenceIdentityUnavailable',
        'Open Print from the editor.': 'printOpenFromEditor',
        'Missing or oversized print document.': 'printDocumentOversized',
        'Missing or oversized PDF document.': 'exportPdfOversized',
        'Invalid PDF page size.': 'exportPdfInvalidPageSize',
        'Timed out preparing the PDF.': 'exportPdfTimedOut',
        'The PDF preview was closed.': 'exportPdfPreviewClosed',
        'WebView2 could not save the PDF.': 'exportPdfNotSaved',
        'The Windows PDF renderer timed out.': 'exportPdfRendererTimedOut',
        'The Windows PDF renderer stopped.': 'exportPdfRendererStopped',
        'The PDF exceeds 64 MB.': 'exportPdfTooLarge',
        'The PDF renderer returned an invalid file.': 'exportPdfInvalidFile',
      });

      // A host failure names its catalog text when it is one of the above.
      function withCatalogKey(error) {
        if (error instanceof Error && typeof error.catalogKey !== 'string'
          && Object.prototype.hasOwnProperty.call(HOST_MESSAGES, error.message)) {
          error.catalogKey = HOST_MESSAGES[error.message];
        }
        return error;
      }

      const invoke = (name, args) => host.invoke(name, args).catch((error) => { throw withCatalogKey(error); });

      // An error with its English message and the catalog text it is shown as.
      function catalogError(message, key, vars) {
        const error = new Error(message);
        error.catalogKey = key;
        if (vars) error.catalogVars = vars;
        return error;
      }

      const describe = root.OrlixModules.describe;
      const tr = (key, fallback) => (i18n && typeof i18n.tr === 'function' ? i18n.tr(key, fallback) : fallback);
      const RECOVERY_ATTACHED = ['evidenceRecoveryAttached',
        'The recovered document is attached to its file again; the next save continues its evidence record.'];
      const RECOVERY_DETACHED = ['evidenceRecoveryGone',
        'The file this recovery came from is gone or was changed since. The recovered document will be saved as a new file with a new evidence record.'];

      // The project a document came from or was saved to. `html` is kept to
      // count the saved document's words when the evidence report asks.
      function projectState(path, token, bytes, read, html) {
        return {
          path: String(path || ''), token, bytes, html: typeof html === 'string' ? html : '',
          manifest: read.manifest, authorship: read.authorship, verification: read.verification,
          sha256: null, contentWords: null, recordBytes: null,
        };
      }

      // SHA-256 of the project's bytes, taken once: a recovery snapshot
      // names the package it was made over, so a restore can tell whether the
      // file still holds it.
      function projectSha256(project) {
        if (!project || !hash) return '';
        if (project.sha256 === null) project.sha256 = hash.hex(project.bytes);
        return project.sha256;
      }

      function requireMethods(webApi) {
        const wanted = ['readProjectPackage', 'askStudentOwner', 'buildProjectPackage', 'saveRecovery',
          'clearRecovery', 'confirmReplace'];
        const missing = wanted.filter((name) => !webApi || typeof webApi[name] !== 'function');
        if (missing.length) throw new TypeError(`The desktop bridge needs the web platform API; missing: ${missing.join(', ')}`);
      }

      function bridge(webApi, web) {
        requireMethods(webApi);
        const webStore = web && web.store ? web.store : null;
        const state = { project: null, dirty: false, label: '' };
        let closeInProgress = false;
        // The window title follows the interface language.
        if (typeof scope.addEventListener === 'function') scope.addEventListener('orlix:locale-changed', () => updateTitle());
        const api = { ...webApi };

        // The window title is the document state's label as the editor
        // composed it ("• Essay — Orlix Write — Saving…"); the bridge only
        // carries it, with the dirty flag, to the host. Until the editor has
        // told one the window shows the application's name.
        function windowTitle() {
          return state.label || APP_NAME;
        }

        function updateTitle() {
          const title = windowTitle();
          const doc = scope.document;
          if (doc && doc.title !== title) doc.title = title;
          invoke('set_project_dirty', { title, dirty: state.dirty })
            .catch((error) => log('[Orlix Write] Could not update the window title', error));
          return title;
        }

        async function recordRecent(token) {
          try {
            await invoke('record_recent_project', { token });
          } catch (error) {
            log('[Orlix Write] Could not update the recent list', error);
          }
        }

        function projectResult(extra) {
          const project = state.project;
          return {
            canceled: false,
            path: project.path,
            name: platform.lastSegment(project.path),
            format: FORMAT,
            ...extra,
            manifest: project.manifest,
            authorship: project.authorship,
            verification: project.verification,
          };
        }

        async function open(target) {
          if (target === null || target === undefined) return { canceled: true };
          if (!isObject(target) || typeof target.packageBase64 !== 'string' || typeof target.token !== 'string') {
            throw new TypeError(`The host returned an unusable project: ${describe(Object.keys(Object(target)))}`);
          }
          const bytes = platform.base64Bytes(target.packageBase64);
          const read = await webApi.readProjectPackage(bytes, target.token);
          // Only a document the editor can load becomes the current project:
          // adopting anything else would point the next save at that file.
          if (!isObject(read.data) || read.data.projectType !== 'document') throw catalogError('Invalid document project.', 'sessionInvalidDocument');
          state.project = projectState(target.path, target.token, bytes, read, read.data.html);
          await recordRecent(target.token);
          return projectResult({ data: read.data });
        }

        async function save(payloads, suggestedName, saveAs) {
          const name = suggestedName === undefined || suggestedName === null || suggestedName === ''
            ? 'document' : String(suggestedName);
          const asNew = saveAs === true;
          const previous = state.project;
          let target;
          if (asNew || !previous) {
            target = await invoke('pick_save', { kind: FORMAT, title: name });
            if (target === null || target === undefined) return { canceled: true };
          } else {
            target = { token: previous.token, path: previous.path };
          }
          let studentOwner;
          if (!previous || !(isObject(previous.authorship) && isObject(previous.authorship.studentOwner))) {
            studentOwner = await webApi.askStudentOwner();
            if (!studentOwner) return { canceled: true };
          }
          const eventType = !previous ? 'create-and-save' : (asNew ? 'save-as' : 'save');
          const built = await webApi.buildProjectPackage(payloads, {
            previousBytes: previous ? previous.bytes : null,
            studentOwner,
            eventType,
            suggestedName: name,
          });
          await invoke('write_project', { token: target.token, bytesBase64: platform.bytesBase64(built.bytes) });
          const written = isObject(payloads) && isObject(payloads.write) ? payloads.write.html : '';
          state.project = projectState(target.path, target.token, built.bytes, built, written);
          await recordRecent(target.token);
          return projectResult({});
        }

        async function saveExportFile(options) {
          const opts = isObject(options) ? options : {};
          const defaultPath = typeof opts.defaultPath === 'string' && opts.defaultPath ? opts.defaultPath : '';
          const kind = platform.fileExt(defaultPath || 'export.txt');
          const target = await invoke('pick_save', { kind, title: defaultPath || 'export' });
          if (target === null || target === undefined) return { canceled: true };
          const bytes = await platform.payloadBytes(opts);
          await invoke('write_project', { token: target.token, bytesBase64: platform.bytesBase64(bytes) });
          return { canceled: false, path: target.path, name: platform.lastSegment(target.path) };
        }

        // PDF export: the target first (a cancel ends it), then the parts
        // rendered by the host one after another and joined, then the file
        // written. Progress goes out as `orlix:pdf-export-progress` events
        // {done, total, cancel, finished}.
        async function exportDocumentPdf(payload, title) {
          if (!pdf) throw catalogError('PDF export is not available in this version.', 'sessionExportUnavailable', { format: 'PDF' });
          const name = String(title || 'document').replace(/\.pdf$/i, '') || 'document';
          const target = await invoke('pick_save', { kind: 'pdf', title: name });
          if (target === null || target === undefined) return { canceled: true };
          const page = scope.document && scope.document.documentElement;
          const locale = (page && page.lang) || 'en';
          let cancelRequested = false;
          const cancel = () => { cancelRequested = true; };
          const announce = (detail) => {
            if (typeof scope.dispatchEvent !== 'function' || typeof scope.CustomEvent !== 'function') return;
            scope.dispatchEvent(new scope.CustomEvent('orlix:pdf-export-progress', { detail: { ...detail, cancel } }));
          };
          let result;
          try {
            result = await pdf.renderDocument(isObject(payload) ? payload : {}, {
              locale,
              render: async (part) => platform.base64Bytes(String(await invoke('export_pdf_part', { payload: part }))),
              onProgress: (done, total) => announce({ done, total, finished: false }),
              cancelled: () => cancelRequested,
            });
          } finally {
            announce({ done: 0, total: 0, finished: true });
          }
          if (result.canceled) return { canceled: true };
          await invoke('write_project', { token: target.token, bytesBase64: platform.bytesBase64(result.bytes) });
          return { canceled: false, path: target.path, name: platform.lastSegment(target.path) };
        }

        async function openMedia(kind) {
          if (typeof kind !== 'string' || !kind) throw new TypeError(`openMedia needs a media kind, got ${describe(kind)}`);
          const picked = await invoke('pick_attachment', { kind });
          if (picked === null || picked === undefined) return { canceled: true };
          const ext = String(picked.extension || platform.fileExt(picked.name)).toLowerCase().replace(/^\.+/, '');
          const mime = Object.prototype.hasOwnProperty.call(MEDIA_MIME, ext) ? MEDIA_MIME[ext] : platform.mimeForExt(ext);
          const dataUrl = `data:${mime};base64,${picked.bytesBase64}`;
          return { ...picked, canceled: false, mime, url: dataUrl, dataUrl, fileName: picked.name };
        }

        async function openCslJson() {
          const picked = await invoke('pick_attachment', { kind: 'csl' });
          if (picked === null || picked === undefined) return { canceled: true };
          let value;
          try {
            value = JSON.parse(platform.bytesText(platform.base64Bytes(picked.bytesBase64)));
          } catch (_) {
            throw catalogError('The reference file is not valid CSL-JSON.', 'fileInvalidCslJson');
          }
          const list = Array.isArray(value) ? value : [value];
          return { canceled: false, items: list.filter(isObject) };
        }

        async function readSettings() {
          try {
            let stored = await invoke('preferences_read', {});
            if (stored === null || stored === undefined) {
              stored = webStore ? await webStore.suiteGet('settings') : null;
            }
            const settings = isObject(stored) ? stored : {};
            return { ...settings, ui: { appearance: 'light', ...(isObject(settings.ui) ? settings.ui : {}) } };
          } catch (error) {
            log('[Orlix Write] Could not read settings', error);
            return { ui: { appearance: 'light' } };
          }
        }

        async function handleCloseRequest(callback) {
          if (closeInProgress) return;
          closeInProgress = true;
          try {
            const choice = await api.confirmReplace();
            if (choice === 'save') {
              await callback();
            } else if (choice === 'discard') {
              await api.clearRecovery();
              await invoke('finish_close', {});
            }
          } catch (error) {
            log('[Orlix Write] Could not close the document', error);
          } finally {
            closeInProgress = false;
          }
        }

        Object.assign(api, {
          openProject: async () => open(await invoke('pick_project', {})),
          // Many project files for Verify submissions: rows of bytes or reasons;
          // no token is handed out, so none of them can be written.
          pickSubmissions: () => invoke('pick_submissions', {}),
          openProjectPath: async (path) => open(await invoke('open_recent_project', { path: String(path) })),
          async getLaunchProject() {
            const target = await invoke('launch_project', {});
            return target === null || target === undefined ? null : open(target);
          },
          saveWriteDocument: (payloads, suggestedName, saveAs) => save(payloads, suggestedName, saveAs),
          saveProject: (data, suggestedName) => save({ write: data }, suggestedName, false),
          saveProjectAs: (data, suggestedName) => save({ write: data }, suggestedName, true),
          getProjectPath: () => (state.project ? state.project.path : ''),
          clearProjectPath() {
            state.project = null;
            return true;
          },
          async getRecentProjects() {
            const paths = await invoke('list_recent_projects', {});
            return (Array.isArray(paths) ? paths : [])
              .filter((path) => typeof path === 'string' && path)
              .map((path) => ({ path, name: platform.lastSegment(path), format: FORMAT }));
          },
          getCurrentEvidence() {
            const project = state.project;
            if (project && project.authorship !== undefined && project.authorship !== null) {
              if (report && project.contentWords === null) project.contentWords = report.wordsInHtml(project.html);
              if (report && project.recordBytes === null) project.recordBytes = report.recordBytes(project.authorship);
              return {
                available: true, app: APP_NAME, path: project.path, manifest: project.manifest,
                authorship: project.authorship, verification: project.verification, dirty: state.dirty,
                contentWords: project.contentWords === null ? undefined : project.contentWords,
                recordBytes: project.recordBytes === null ? undefined : project.recordBytes,
              };
            }
            return { available: false, reason: 'unsaved', app: APP_NAME };
          },
          openMedia,
          openCslJson,
          searchLocalZotero: (query) => invoke('search_local_zotero', {
            query: query === undefined || query === null ? '' : String(query),
          }),
          saveExportFile,
          async printDocument(payload) {
            const page = scope.document && scope.document.documentElement;
            const locale = (page && page.lang) || (scope.navigator && scope.navigator.language) || 'en';
            await invoke('start_print', { payload: { ...(isObject(payload) ? payload : {}), locale } });
            return { success: true, canceled: false, systemDialog: true };
          },
          exportDocumentPdf,
          async openExternal(url) {
            if (!platform.externalUrlAllowed(url)) return false;
            await scope.__VELAR__.opener.openUrl(url.trim());
            return true;
          },
          clipboardReadText: async () => String(await scope.__VELAR__.clipboard.readText()),
          clipboardWriteText: (text) => scope.__VELAR__.clipboard.writeText(
            text === undefined || text === null ? '' : String(text),
          ),
          clipboardReadOffice: () => invoke('read_rich_clipboard', {}),
          // The font families installed on this computer (fontconfig's list).
          listSystemFonts: () => invoke('list_system_fonts', {}),
          clipboardWriteHtml: (html, text) => scope.__VELAR__.clipboard.writeHtml(
            html === undefined || html === null ? '' : String(html),
            text === undefined || text === null ? '' : String(text),
          ),
          async suiteStorageGet(key) {
            return key === 'settings' ? readSettings() : null;
          },
          async suiteStorageSet(key, settings) {
            if (key !== 'settings') return false;
            await invoke('preferences_write', { settings });
            return true;
          },
          // The label to show as the window title (the editor's document
          // state composes it).
          setDocumentTitle(title) {
            state.label = title === undefined || title === null ? '' : String(title);
            updateTitle();
          },
          setDirtyState(dirty) {
            state.dirty = dirty === true;
            updateTitle();
          },
          // Label and dirty flag at once: one title update per change.
          setDocumentState(value) {
            if (!isObject(value)) throw new TypeError(`setDocumentState needs a state object, got ${describe(value)}`);
            if (value.label !== undefined) state.label = value.label === null ? '' : String(value.label);
            if (value.dirty !== undefined) state.dirty = value.dirty === true;
            return updateTitle();
          },
          getAboutInfo: () => ({
            appName: APP_NAME,
            version: appConfig && appConfig.version ? appConfig.version : '',
            platform: 'desktop',
          }),
          saveRecovery: (payload) => webApi.saveRecovery(isObject(payload)
            ? { ...payload, projectPath: state.project ? state.project.path : '', projectSha256: projectSha256(state.project) }
            : payload),
          // A restored recovery goes back to the file it was made over when
          // that file still holds the same package: the next save then
          // continues its evidence record. Otherwise the document stays
          // unattached and its next save asks for a file, as a new one.
          async adoptProjectPath(path, snapshot) {
            const wanted = isObject(snapshot) && typeof snapshot.projectSha256 === 'string' ? snapshot.projectSha256 : '';
            const detached = { attached: false, message: tr(...RECOVERY_DETACHED) };
            if (typeof path !== 'string' || path === '' || !wanted || !hash) return detached;
            let target;
            try {
              target = await invoke('open_recent_project', { path });
            } catch (error) {
              return detached;
            }
            if (!isObject(target) || typeof target.packageBase64 !== 'string') return detached;
            const bytes = platform.base64Bytes(target.packageBase64);
            if (hash.hex(bytes) !== wanted) return detached;
            let read;
            try {
              read = await webApi.readProjectPackage(bytes, target.token);
            } catch (error) {
              return detached;
            }
            state.project = projectState(target.path, target.token, bytes, read, isObject(read.data) ? read.data.html : '');
            state.project.sha256 = wanted;
            return { attached: true, message: tr(...RECOVERY_ATTACHED) };
          },
          async closeSaveResult(saved) {
            if (!saved) return;
            try {
              await invoke('finish_close', {});
            } catch (error) {
              log('[Orlix Write] Could not close the window', error);
            }
          },
          onRequestSaveAndClose(callback) {
            if (typeof callback !== 'function') {
              throw new TypeError(`onRequestSaveAndClose needs a function, got ${describe(callback)}`);
            }
            Promise.resolve()
              .then(() => scope.__VELAR__.event.listen(DIRTY_CLOSE_EVENT, () => handleCloseRequest(callback)))
              .catch((error) => log('[Orlix Write] Could not listen for close requests', error));
            return () => {};
          },
          isDirty: () => state.dirty,
        });
        return api;
      }

      return Object.freeze({ version: '1.0.0', bridge });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
