// Project package module: opens an .owrite package and runs every container,
// manifest, hash and creation-evidence check on it (inspect), and builds a new
// package from the document content, sealing the evidence record and reading
// the new bytes back before handing them out (build).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixTesselPackageBrowser', {
    version: '0.19.0-WIP',
    needs: ['OrlixCreationEvidence', 'OrlixStudentOwner'],
    optional: ['OrlixPackageCore'],
    create({ OrlixCreationEvidence: evidence, OrlixStudentOwner: owners, OrlixPackageCore: packageCore }) {
      const VERSION = '0.19.0-WIP';

      // The package options record of this application.
      const DEFAULT_OPTIONS = Object.freeze({
        schema: 'orlix.write',
        version: 1,
        mime: 'application/vnd.orlix.write+zip',
        app: 'Orlix Write',
        kind: 'document',
        contentPath: 'document.json',
      });

      const MANIFEST_ENTRY = 'manifest.json';
      const EVIDENCE_ENTRY = 'creation-evidence.json';
      const EVIDENCE_ALGORITHM = 'Ed25519 + SHA-256 chained events';
      const MANIFEST_KEYS = [
        'schema', 'version', 'mime', 'app', 'kind', 'projectId', 'title', 'createdAt', 'updatedAt',
        'contentPath', 'contentSha256', 'evidenceSha256', 'evidence',
      ];
      const EVENT_TYPES = ['create-and-save', 'save', 'save-as'];
      const LOCK_LABEL = 'Student name registered and locked';
      const CHANGE_LABEL = 'Document content changed';
      const CREATED_LABEL = 'Project created and saved';
      const SAVED_LABEL = 'Project saved';
      const RESIGN_REFUSED = 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.';
      const NAME_LOCKED = 'Student name is permanently locked after first save.';

      const IDENTITY_UNAVAILABLE = 'The Orlix Write signing identity is unavailable.';
      const utf8 = new root.TextEncoder();
      // Records whose chain this session has checked or built, by the SHA-256
      // of their serialized entry: the same bytes coming back (the previous
      // package of a save, the read-back of a build) are not hashed link by
      // link again. Only a few are kept: the open document's and the last save's.
      const KNOWN_LIMIT = 4;
      const known = new Map();

      function remember(evidenceSha256, value) {
        known.delete(evidenceSha256);
        known.set(evidenceSha256, value);
        while (known.size > KNOWN_LIMIT) known.delete(known.keys().next().value);
      }

      // Whole packages this session has opened or built with every check
      // passed: a private copy of their bytes with what the checks found.
      // The same bytes coming back (the previous package of the next save)
      // are compared byte for byte and not checked again; the records kept
      // here are frozen, so nothing handed out can change them.
      const PACKAGES_LIMIT = 2;
      const packages = [];

      function sameBytes(a, b) {
        if (a.byteLength !== b.byteLength) return false;
        const n = a.byteLength;
        if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
          const wa = new Uint32Array(a.buffer, a.byteOffset, n >>> 2);
          const wb = new Uint32Array(b.buffer, b.byteOffset, n >>> 2);
          for (let i = 0; i < wa.length; i += 1) if (wa[i] !== wb[i]) return false;
          for (let i = n & ~3; i < n; i += 1) if (a[i] !== b[i]) return false;
          return true;
        }
        for (let i = 0; i < n; i += 1) if (a[i] !== b[i]) return false;
        return true;
      }

      function asUint8(bytes) {
        if (bytes instanceof Uint8Array) return bytes;
        if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        if (Object.prototype.toString.call(bytes) === '[object ArrayBuffer]') return new Uint8Array(bytes);
        return null;
      }

      function rememberPackage(bytes, configKey, found) {
        const view = asUint8(bytes);
        if (!view) return;
        const index = packages.findIndex((item) => item.configKey === configKey && sameBytes(item.bytes, view));
        if (index >= 0) packages.splice(index, 1);
        packages.push({ bytes: view.slice(), configKey, ...found });
        while (packages.length > PACKAGES_LIMIT) packages.shift();
      }

      function knownPackage(bytes, configKey) {
        const view = asUint8(bytes);
        if (!view) return null;
        return packages.find((item) => item.configKey === configKey && sameBytes(item.bytes, view)) || null;
      }

      function isObject(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function hasText(value) {
        return typeof value === 'string' && value.trim() !== '';
      }

      function describe(value) {
        if (value === null || value === undefined) return String(value);
        if (typeof value === 'string') return JSON.stringify(value);
        if (typeof value === 'object') return Object.prototype.toString.call(value);
        return String(value);
      }

      // Sets a member without invoking any setter, so "__proto__" stays data.
      function put(target, key, value) {
        Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
      }

      // Package JSON entries: two-space indentation and one final line feed.
      function serialize(value) {
        return `${JSON.stringify(value, null, 2)}\n`;
      }

      // Entries and records are hashed whole, by the native digest where the
      // page has one.
      function sha256(bytes) {
        return evidence.digest(bytes);
      }

      function settings(options) {
        if (options !== undefined && options !== null && !isObject(options)) {
          throw new TypeError(`Package options must be an object: ${describe(options)}`);
        }
        const merged = { ...DEFAULT_OPTIONS };
        for (const key of Object.keys(DEFAULT_OPTIONS)) {
          if (options && options[key] !== undefined && options[key] !== null) merged[key] = options[key];
        }
        return merged;
      }

      // The catalog text each check message is shown as; the message itself
      // stays English for the code and tests that compare it.
      const CHECK_KEYS = Object.freeze({
        missing: 'validationEntryMissing',
        invalid: 'validationPackageInvalid',
        version: 'validationVersionUnsupported',
        content: 'validationContentIntegrity',
        evidenceHash: 'validationEvidenceHash',
        ownership: 'validationOwnershipInvalid',
        fingerprint: 'validationFingerprintMismatch',
        modified: 'validationEvidenceModified',
        stale: 'validationEvidenceStale',
        recordingMissing: 'validationRecordingMissing',
        recordingHash: 'validationRecordingIntegrity',
      });

      // The failure of one check: its English message, catalog key and slots.
      function checkError(text, which, name) {
        const message = typeof text[which] === 'function' ? text[which](name) : text[which];
        const error = new Error(message);
        error.catalogKey = CHECK_KEYS[which];
        error.catalogVars = name === undefined ? { app: text.app } : { app: text.app, name };
        return error;
      }

      // An error with its English message and the catalog text it is shown as.
      function catalogError(message, key) {
        const error = new Error(message);
        error.catalogKey = key;
        return error;
      }

      function messages(app) {
        return {
          app,
          missing: (name) => `${app} project is missing ${name}.`,
          invalid: `Invalid ${app} project package.`,
          version: `Unsupported ${app} project version.`,
          content: `${app} content integrity check failed.`,
          evidenceHash: `${app} Creation Evidence hash does not match the package.`,
          ownership: `${app} student signature or document ownership is invalid.`,
          fingerprint: `${app} signer fingerprint does not match the public key.`,
          modified: `${app} Creation Evidence signature or hash chain is invalid.`,
          stale: `${app} Creation Evidence does not match current content.`,
          recordingMissing: `${app} recording is missing from the project package.`,
          recordingHash: `${app} recording integrity check failed.`,
        };
      }

      function runtime() {
        if (!packageCore || typeof packageCore.open !== 'function' || typeof packageCore.buildHybrid !== 'function') {
          throw new Error('Orlix package runtime is unavailable.');
        }
        return packageCore;
      }

      function openPackage(bytes) {
        return runtime().open(bytes);
      }

      async function parseEntry(session, name, text) {
        try {
          return JSON.parse(await session.text(name));
        } catch (error) {
          if (error instanceof SyntaxError) throw checkError(text, 'invalid');
          throw error;
        }
      }

      // The evidence checks of an open, in their fixed order.
      async function verifyKnown(record, evidenceSha256) {
        const seen = known.get(evidenceSha256);
        if (seen && seen.verification) return { ...seen.verification };
        const result = await evidence.verify(record, seen ? { chainKnown: true, payload: seen.payload } : undefined);
        if (result && result.status === 'verified') {
          remember(evidenceSha256, { verification: { ...result }, payload: null, payloadId: seen ? seen.payloadId : undefined });
        }
        return result;
      }

      // The host's answer for the file these bytes came from, when it checked
      // exactly these bytes (same package size, same evidence entry size and
      // CRC-32, same event count) and its verdict can stand: "verified", or
      // "unsigned", which it decides from the seal's members alone. Anything
      // else is checked here again, so every refusal keeps its message.
      // The answer comes from the host's check by the file's token
      // (`projectToken`), or was handed over with the bytes (`hostCheck`, a
      // Verify submissions row).
      async function hostAnswer(options) {
        if (isObject(options.hostCheck)) return options.hostCheck;
        const token = options.projectToken;
        if (typeof token !== 'string' || token === '' || typeof evidence.checkOnHost !== 'function') return null;
        return evidence.checkOnHost(token);
      }

      async function hostCheck(options, session, record) {
        const answer = await hostAnswer(options);
        const entry = session.entry(EVIDENCE_ENTRY);
        const events = Array.isArray(record.events) ? record.events.length : 0;
        if (!answer || !entry || answer.packageBytes !== session.byteLength || answer.entrySize !== entry.size
          || answer.entryCrc32 !== entry.crc32 || answer.eventCount !== events
          || typeof answer.evidenceSha256 !== 'string') {
          return null;
        }
        if (answer.status === 'verified' && typeof answer.signerId === 'string') {
          return {
            evidenceSha256: answer.evidenceSha256,
            result: { status: 'verified', signerId: answer.signerId },
            payloadId: typeof answer.payloadId === 'string' ? answer.payloadId : null,
          };
        }
        if (answer.status === 'unsigned') return { evidenceSha256: answer.evidenceSha256, result: { status: 'unsigned' } };
        return null;
      }

      async function checkEvidence(record, manifest, contentSha256, evidenceSha256, text, checked) {
        const result = checked ? { ...checked } : await verifyKnown(record, evidenceSha256);
        const status = result && result.status;
        const owner = record.studentOwner;
        if (owner !== undefined && owner !== null) {
          if (status !== 'verified'
            || !owners.checkBinding(owner, manifest.projectId, result.signerId)
            || !owners.hasLockEvent(record)) {
            throw checkError(text, 'ownership');
          }
          const publicKey = record.integrity.publicKey;
          const fingerprint = typeof publicKey === 'string' ? (await sha256(publicKey)).slice(0, 24) : '';
          if (fingerprint !== result.signerId) throw checkError(text, 'fingerprint');
        }
        if (status === 'modified') throw checkError(text, 'modified');
        const events = Array.isArray(record.events) ? record.events : [];
        const last = events[events.length - 1];
        const claimed = isObject(last) && isObject(last.details) ? last.details.contentSha256 : undefined;
        if (claimed !== undefined && claimed !== null && claimed !== '' && claimed !== contentSha256) {
          throw checkError(text, 'stale');
        }
        return result;
      }

      // expected (the read-back of a build): {evidenceBytes, record,
      // evidenceSha256}. When the package's evidence entry holds exactly the
      // bytes just serialized, the sealed record stands for its parse and its
      // hash is the one just taken; the signature is still checked (or was,
      // by the host, as it was made).
      async function inspect(bytes, options, expected) {
        const config = settings(options);
        const configKey = JSON.stringify(config);
        const text = messages(config.app);
        const contentPath = config.contentPath;
        const seen = knownPackage(bytes, configKey);
        const session = openPackage(bytes);

        for (const name of [MANIFEST_ENTRY, contentPath, EVIDENCE_ENTRY]) {
          if (!session.has(name)) throw checkError(text, 'missing', name);
        }
        const content = await parseEntry(session, contentPath, text);
        if (seen) {
          return {
            manifest: seen.manifest,
            content,
            authorship: seen.authorship,
            verification: { ...seen.verification },
            session,
            bytes,
          };
        }
        const manifest = await parseEntry(session, MANIFEST_ENTRY, text);
        let authorship;
        let evidenceSha256;
        if (expected) {
          const stored = asUint8(await session.read(EVIDENCE_ENTRY));
          if (stored && sameBytes(stored, expected.evidenceBytes)) {
            authorship = expected.record;
            evidenceSha256 = expected.evidenceSha256;
          }
        }
        if (authorship === undefined) authorship = await parseEntry(session, EVIDENCE_ENTRY, text);
        // The checks below read members of both records; anything else than
        // an object is not a package of ours.
        if (!isObject(manifest) || !isObject(authorship)) throw checkError(text, 'invalid');
        // Frozen for good: its events' canonical texts are then kept, and
        // a record handed out here cannot drift from the bytes it came from.
        evidence.freezeRecord(authorship);
        evidence.freezeRecord(manifest);

        if (manifest.schema !== config.schema || Number(manifest.version) !== Number(config.version)) {
          throw checkError(text, 'version');
        }
        const contentSha256 = await sha256(serialize(content));
        if (contentSha256 !== manifest.contentSha256) throw checkError(text, 'content');
        // A file the desktop host read for this open: the host checks the
        // record (its stored form's hash, the chain and the signature) from
        // its own copy of the file, so the record need not cross to it. The
        // files of Verify submissions come with that answer already.
        let host = null;
        if (evidenceSha256 === undefined && !expected && isObject(options)) {
          host = await hostCheck(options, session, authorship);
          if (host && host.evidenceSha256 === manifest.evidenceSha256) {
            evidenceSha256 = host.evidenceSha256;
            if (host.result.status === 'verified') {
              remember(evidenceSha256, { verification: { ...host.result }, payload: null, payloadId: host.payloadId });
            }
          } else {
            host = null;
          }
        }
        if (evidenceSha256 === undefined) evidenceSha256 = await sha256(serialize(authorship));
        if (evidenceSha256 !== manifest.evidenceSha256) throw checkError(text, 'evidenceHash');

        const result = await checkEvidence(authorship, manifest, contentSha256, evidenceSha256, text,
          host ? host.result : null);

        const recording = manifest.recording;
        if (isObject(recording) && hasText(recording.path) && hasText(recording.sha256)) {
          const data = await session.read(recording.path);
          if (data === null) throw checkError(text, 'recordingMissing');
          if ((await sha256(data)) !== recording.sha256) throw checkError(text, 'recordingHash');
        }

        const verification = {
          ...result,
          contentSha256,
          eventCount: Array.isArray(authorship.events) ? authorship.events.length : 0,
        };
        rememberPackage(bytes, configKey, { manifest, authorship, verification });
        return {
          manifest,
          content,
          authorship,
          verification: { ...verification },
          session,
          bytes,
        };
      }

      function saveTime(value) {
        if (value === undefined || value === null || value === '') return new Date().toISOString();
        if (typeof value === 'string') return value;
        if (Object.prototype.toString.call(value) === '[object Date]' && !Number.isNaN(value.getTime())) {
          return value.toISOString();
        }
        throw new TypeError(`Save timestamp must be an ISO time text or a date: ${describe(value)}`);
      }

      function newProjectId() {
        const api = root.crypto;
        if (!api || typeof api.randomUUID !== 'function') {
          throw new Error('Project ids need crypto.randomUUID, which this page does not offer.');
        }
        return api.randomUUID();
      }

      function firstText(...values) {
        for (const value of values) if (hasText(value)) return value;
        return undefined;
      }

      // Keys of the previous manifest keep their places; new keys follow in
      // the fixed order.
      function composeManifest(previous, values) {
        const manifest = {};
        if (isObject(previous)) {
          for (const key of Object.keys(previous)) {
            put(manifest, key, MANIFEST_KEYS.includes(key) ? values[key] : previous[key]);
          }
        }
        for (const key of MANIFEST_KEYS) {
          if (!Object.prototype.hasOwnProperty.call(manifest, key)) put(manifest, key, values[key]);
        }
        return manifest;
      }

      // Puts the owner record right before the seal member, where a fresh
      // record keeps it.
      function withOwner(record, owner) {
        const out = {};
        for (const key of Object.keys(record)) {
          if (key === 'integrity' || key === 'studentOwner') continue;
          put(out, key, record[key]);
        }
        put(out, 'studentOwner', owner);
        put(out, 'integrity', record.integrity === undefined ? null : record.integrity);
        return out;
      }

      // The extra events a save appends: not objects skipped, ids already in
      // the record (or earlier in the list) skipped, a missing time the save's.
      function extraEvents(record, extras, now) {
        if (extras === undefined || extras === null) return [];
        if (!Array.isArray(extras)) {
          throw new TypeError(`extraEvidenceEvents must be a list: ${describe(extras)}`);
        }
        const seen = new Set();
        for (const event of Array.isArray(record.events) ? record.events : []) {
          if (isObject(event) && event.id !== undefined && event.id !== null && event.id !== '') {
            seen.add(String(event.id));
          }
        }
        const accepted = [];
        for (const extra of extras) {
          if (!isObject(extra)) continue;
          const hasId = extra.id !== undefined && extra.id !== null && extra.id !== '';
          if (hasId) {
            const id = String(extra.id);
            if (seen.has(id)) continue;
            seen.add(id);
          }
          const timed = extra.time === undefined || extra.time === null || extra.time === ''
            ? { ...extra, time: now }
            : extra;
          accepted.push(timed);
        }
        return accepted;
      }

      // The identity of an owned document must be the one that locked it. A
      // computer without that key cannot re-sign the document, and the
      // student is told so rather than that a key is missing.
      async function signingIdentity(owner) {
        if (!owner) return evidence.identity(null);
        try {
          return await evidence.identity(owner.signerId);
        } catch (failure) {
          if (failure && failure.message === IDENTITY_UNAVAILABLE) throw catalogError(RESIGN_REFUSED, 'validationResignRefused');
          throw failure;
        }
      }

      async function build(content, options) {
        if (!isObject(content)) throw new Error('Project content is required.');
        runtime();
        const opts = options === undefined || options === null ? {} : options;
        if (!isObject(opts)) throw new TypeError(`Package options must be an object: ${describe(options)}`);
        const config = settings(opts);
        const now = saveTime(opts.timestamp);
        const eventType = opts.eventType === undefined || opts.eventType === null
          ? null
          : String(opts.eventType);
        if (eventType !== null && !EVENT_TYPES.includes(eventType)) {
          throw new TypeError(`Unknown save event type: ${describe(opts.eventType)}`);
        }

        const hasPrevious = opts.previousBytes !== undefined && opts.previousBytes !== null;
        const previous = hasPrevious ? await inspect(opts.previousBytes, config) : null;
        const previousManifest = previous ? previous.manifest : null;

        const projectId = firstText(previousManifest && previousManifest.projectId, opts.projectId) || newProjectId();
        const contentText = serialize(content);
        const contentSha256 = await sha256(contentText);

        // Evidence steps of a save.
        const previousRecord = previous ? previous.authorship : null;
        const owner = previousRecord && previousRecord.studentOwner !== undefined && previousRecord.studentOwner !== null
          ? previousRecord.studentOwner
          : null;
        const signer = await signingIdentity(owner);
        if (owner) {
          if (!owners.checkBinding(owner, projectId, signer.signerId)) throw catalogError(RESIGN_REFUSED, 'validationResignRefused');
          if (opts.studentOwner !== undefined && opts.studentOwner !== null && !owners.sameNames(owner, opts.studentOwner)) {
            throw catalogError(NAME_LOCKED, 'validationNameLocked');
          }
        }
        const wantsOwner = opts.studentOwnerMode === 'required'
          || (opts.studentOwner !== undefined && opts.studentOwner !== null);
        const newOwner = !owner && wantsOwner ? owners.create(opts.studentOwner, projectId, signer.signerId, now) : null;

        let record = previousRecord
          || evidence.createRecord(firstText(previousManifest && previousManifest.createdAt) || now);
        const added = [];
        if (newOwner) {
          record = withOwner(record, newOwner);
          added.push({
            time: now,
            type: 'student-owner-locked',
            label: LOCK_LABEL,
            details: {
              firstName: newOwner.firstName,
              lastName: newOwner.lastName,
              projectId,
              signerId: signer.signerId,
              legacyDocument: Boolean(previous),
            },
          });
        }
        if (previous && previousManifest.contentSha256 !== contentSha256) {
          added.push({
            time: now,
            type: 'content-modified',
            label: CHANGE_LABEL,
            details: {
              kind: config.kind,
              previousContentSha256: previousManifest.contentSha256,
              contentSha256,
            },
          });
        }
        added.push(...extraEvents(record, opts.extraEvidenceEvents, now));
        added.push({
          time: now,
          type: eventType || (previous ? 'save' : 'create-and-save'),
          label: previous ? SAVED_LABEL : CREATED_LABEL,
          details: { contentSha256, kind: config.kind },
        });
        // The previous package was read and verified just now (its links
        // checked, or known from this session); only the new events are linked.
        const trustedEvents = previous && previous.verification.status === 'verified'
          && Array.isArray(previousRecord.events) ? previousRecord.events.length : 0;
        // The host may still keep the previous record's signed payload (it
        // signed or checked it): the new one then crosses as its new part only.
        const base = trustedEvents > 0 ? known.get(previousManifest.evidenceSha256) : undefined;
        const continueFrom = base && typeof base.payloadId === 'string' ? base.payloadId : undefined;
        const { record: sealed, payload, checked, payloadId } = await evidence.sealWithPayload(
          evidence.extendRecord(record, added), signer, { trustedEvents, continueFrom },
        );

        evidence.freezeRecord(sealed);
        // The stored form from the events' kept texts: only this save's new
        // events are written out. Encoded once for the hash and the archive.
        const evidenceBytes = utf8.encode(`${evidence.indentedText(sealed)}\n`);
        const evidenceSha256 = await sha256(evidenceBytes);
        // The read-back below finds the same record by this hash: its chain was
        // just built here. Its signature was checked by the host when it was
        // made (over this payload, under the key the seal names), else it is
        // checked over the payload kept.
        remember(evidenceSha256, checked
          ? { verification: { status: 'verified', signerId: sealed.integrity.signerId }, payload, payloadId }
          : { verification: null, payload, payloadId });
        const manifest = composeManifest(previousManifest, {
          schema: config.schema,
          version: config.version,
          mime: config.mime,
          app: config.app,
          kind: config.kind,
          projectId,
          title: firstText(opts.title, content.title, isObject(content.metadata) ? content.metadata.title : undefined)
            || 'Untitled',
          createdAt: firstText(
            previousManifest && previousManifest.createdAt,
            content.createdAt,
            isObject(content.metadata) ? content.metadata.createdAt : undefined,
          ) || now,
          updatedAt: now,
          contentPath: config.contentPath,
          contentSha256,
          evidenceSha256,
          evidence: {
            algorithm: EVIDENCE_ALGORITHM,
            eventCount: sealed.events.length,
            signerId: isObject(sealed.integrity) && typeof sealed.integrity.signerId === 'string'
              ? sealed.integrity.signerId
              : '',
          },
        });

        const entries = [
          { name: MANIFEST_ENTRY, data: serialize(manifest) },
          { name: config.contentPath, data: contentText },
          { name: EVIDENCE_ENTRY, data: evidenceBytes },
        ];
        if (previous) {
          const own = new Set([MANIFEST_ENTRY, config.contentPath, EVIDENCE_ENTRY]);
          for (const name of previous.session.list()) {
            if (own.has(name)) continue;
            const carried = previous.session.compressedEntry(name);
            // Raw bytes of an encrypted entry cannot be re-wrapped under our
            // own headers without losing what makes them readable.
            if (carried.flags & 1) throw catalogError('Encrypted packages are unsupported.', 'packageEncrypted');
            entries.push({
              name: carried.name,
              compressedData: carried.compressedData,
              method: carried.method,
              size: carried.size,
              crc32: carried.crc32,
            });
          }
        }
        const buffer = runtime().buildHybrid(entries);

        // The new package must pass every check of an open before anyone may write it.
        const check = await inspect(buffer, config, { evidenceBytes, record: sealed, evidenceSha256 });
        return {
          buffer,
          manifest: check.manifest,
          authorship: check.authorship,
          verification: check.verification,
          content: check.content,
        };
      }

      return {
        VERSION,
        inspect,
        build,
        sha256,
        createRecord: (...args) => evidence.createRecord(...args),
        appendEvent: (...args) => evidence.appendEvent(...args),
        seal: (...args) => evidence.seal(...args),
        verify: (...args) => evidence.verify(...args),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
