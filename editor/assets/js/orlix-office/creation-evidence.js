// Creation evidence record: the canonical JSON form used for hashing and
// signing, the SHA-256 hash chain over the evidence events, the Ed25519 seal
// made through the host's signing identity, and the verification of a record.
// Every operation returns a fresh copy and leaves the record it was given alone.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixCreationEvidence', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, global) {
      const BRIDGE_MISSING = 'Signing is only available in the Orlix Write desktop app.';
      const ARRAY_INDEX_MAX = 4294967294;
      const HEX = '0123456789abcdef';

      function isObject(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function describe(value) {
        if (typeof value === 'string') return JSON.stringify(value);
        if (typeof value === 'bigint') return `${value}n`;
        try {
          const text = JSON.stringify(value);
          return text === undefined ? String(value) : text;
        } catch (error) {
          return Object.prototype.toString.call(value);
        }
      }

      function nowIso() {
        return new Date().toISOString();
      }

      // Deep copy of a JSON value; member order is kept and a member named
      // "__proto__" stays an ordinary member.
      function copyJson(value) {
        if (value === undefined) return undefined;
        return JSON.parse(JSON.stringify(value));
      }

      // Sets a member without going through any setter (safe for "__proto__").
      function put(target, key, value) {
        Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
      }

      function subtle() {
        const cryptoApi = global.crypto;
        if (!cryptoApi || !cryptoApi.subtle) {
          throw new Error('SHA-256 needs the Web Crypto API, which this page does not offer.');
        }
        return cryptoApi.subtle;
      }

      function isArrayBuffer(value) {
        return Object.prototype.toString.call(value) === '[object ArrayBuffer]';
      }

      function toHex(buffer) {
        const bytes = new Uint8Array(buffer);
        let out = '';
        for (const byte of bytes) out += HEX[byte >> 4] + HEX[byte & 15];
        return out;
      }

      // Lower-case hexadecimal SHA-256 of bytes, or of the UTF-8 bytes of a text.
      async function sha256(value) {
        let data;
        if (typeof value === 'string') {
          data = new TextEncoder().encode(value);
        } else if (ArrayBuffer.isView(value)) {
          data = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        } else if (isArrayBuffer(value)) {
          data = new Uint8Array(value);
        } else {
          throw new TypeError(`sha256 needs a text or a byte buffer, got ${describe(value)}.`);
        }
        // Copy into this realm's buffer so the digest accepts bytes from any frame.
        const digest = await subtle().digest('SHA-256', Uint8Array.from(data));
        return toHex(digest);
      }

      function isArrayIndexKey(key) {
        if (!/^(0|[1-9][0-9]*)$/.test(key)) return false;
        return key.length <= 10 && Number(key) <= ARRAY_INDEX_MAX;
      }

      function compareKeys(a, b) {
        const aIndex = isArrayIndexKey(a);
        const bIndex = isArrayIndexKey(b);
        if (aIndex && bIndex) return Number(a) - Number(b);
        if (aIndex) return -1;
        if (bIndex) return 1;
        // Default string comparison is by UTF-16 code units.
        if (a < b) return -1;
        return a > b ? 1 : 0;
      }

      // The canonical form: members sorted, "integrity" and "signature"
      // members dropped at every depth, everything else unchanged.
      function canonical(value) {
        if (Array.isArray(value)) return value.map(canonical);
        if (value === null || typeof value !== 'object') return value;
        const out = {};
        const keys = Object.keys(value)
          .filter((key) => key !== 'integrity' && key !== 'signature')
          .sort(compareKeys);
        for (const key of keys) put(out, key, canonical(value[key]));
        return out;
      }

      // Compact JSON of the canonical form. The engine's JSON writer already
      // gives the number and string forms the record uses (shortest round-trip
      // numbers, -0 as 0, non-finite as null, lone surrogates escaped), and
      // property order puts array-index keys first in ascending order.
      function canonicalText(value) {
        const text = JSON.stringify(canonical(value));
        if (text === undefined) {
          throw new TypeError(`canonicalText needs a JSON value, got ${describe(value)}.`);
        }
        return text;
      }

      function eventCore(event) {
        if (!isObject(event)) {
          throw new TypeError(`eventCore needs an event object, got ${describe(event)}.`);
        }
        const core = {};
        for (const key of Object.keys(event)) {
          if (key !== 'previousHash' && key !== 'chainHash') put(core, key, event[key]);
        }
        return canonical(core);
      }

      function createRecord(createdAt) {
        let stamp;
        if (createdAt === undefined || createdAt === null) {
          stamp = nowIso();
        } else if (typeof createdAt === 'string') {
          stamp = createdAt;
        } else if (createdAt instanceof Date || Object.prototype.toString.call(createdAt) === '[object Date]') {
          if (Number.isNaN(createdAt.getTime())) {
            throw new RangeError(`createRecord needs a valid date, got ${String(createdAt)}.`);
          }
          stamp = createdAt.toISOString();
        } else {
          throw new TypeError(`createRecord needs an ISO time text, got ${describe(createdAt)}.`);
        }
        return {
          version: 1,
          createdAt: stamp,
          sessions: [],
          events: [],
          checkpoints: [],
          submission: null,
          integrity: null,
        };
      }

      function newId() {
        const cryptoApi = global.crypto;
        if (!cryptoApi || typeof cryptoApi.randomUUID !== 'function') {
          throw new Error('Evidence event ids need crypto.randomUUID, which this page does not offer.');
        }
        return cryptoApi.randomUUID();
      }

      function given(value) {
        return value !== undefined && value !== null && value !== '';
      }

      function normalizeEvidenceEvent(event) {
        if (!isObject(event)) {
          throw new TypeError(`normalizeEvidenceEvent needs an event object, got ${describe(event)}.`);
        }
        const type = given(event.type) ? String(event.type) : 'edit';
        let label;
        if (given(event.label)) label = String(event.label);
        else label = given(event.type) ? type : 'Edit';
        return {
          id: given(event.id) ? String(event.id) : newId(),
          time: given(event.time) ? String(event.time) : nowIso(),
          sessionId: given(event.sessionId) ? String(event.sessionId) : '',
          type,
          label,
          details: isObject(event.details) ? copyJson(event.details) : {},
        };
      }

      function copyRecord(record, operation) {
        if (!isObject(record)) {
          throw new TypeError(`${operation} needs an evidence record, got ${describe(record)}.`);
        }
        const copy = copyJson(record);
        if (copy.events !== undefined && !Array.isArray(copy.events)) {
          throw new TypeError(`${operation}: the record's events must be a list, got ${describe(record.events)}.`);
        }
        return copy;
      }

      // Appends several events to one copy of the record: a save folds in many
      // journal events, and copying the whole record once per event would make
      // the save grow with the square of the event count.
      function appendEvents(record, events) {
        if (!Array.isArray(events)) {
          throw new TypeError(`appendEvents needs a list of events, got ${describe(events)}.`);
        }
        const copy = record === undefined || record === null ? createRecord() : copyRecord(record, 'appendEvent');
        if (!Array.isArray(copy.events)) copy.events = [];
        for (const event of events) copy.events.push(normalizeEvidenceEvent(event));
        copy.integrity = null;
        return copy;
      }

      function appendEvent(record, event) {
        return appendEvents(record, [event]);
      }

      async function linkHash(previous, event) {
        return sha256(`${previous}\n${canonicalText(eventCore(event))}`);
      }

      // Each link's hash depends only on the previous hash and the event, so
      // links whose stored previous hash is known can be hashed concurrently;
      // awaiting one digest at a time dominates long records otherwise.
      const LINK_BATCH = 256;

      function storedPrevious(event) {
        return event.previousHash === undefined || event.previousHash === null ? '' : event.previousHash;
      }

      // Hashes of events[from..to) taken over their stored previous hashes.
      function hashStoredLinks(events, from, to) {
        const pending = [];
        for (let i = from; i < to; i += 1) {
          const event = events[i];
          const previous = storedPrevious(event);
          pending.push(typeof previous === 'string' ? linkHash(previous, event) : Promise.resolve(null));
        }
        return Promise.all(pending);
      }

      async function rebuildChain(record) {
        const copy = copyRecord(record, 'rebuildChain');
        delete copy.integrity;
        const events = copy.events || [];
        events.forEach((event) => {
          if (!isObject(event)) {
            throw new TypeError(`rebuildChain: every event must be an object, got ${describe(event)}.`);
          }
        });
        // Stored links that already chain correctly are kept as they are (the
        // result is the same as recomputing them); from the first link that
        // does not, every hash is computed in order.
        let previous = '';
        let index = 0;
        while (index < events.length) {
          const to = Math.min(events.length, index + LINK_BATCH);
          const hashes = await hashStoredLinks(events, index, to);
          let kept = 0;
          while (kept < hashes.length) {
            const event = events[index + kept];
            if (storedPrevious(event) !== previous || event.chainHash !== hashes[kept]) break;
            event.previousHash = previous;
            previous = hashes[kept];
            kept += 1;
          }
          index += kept;
          if (kept < hashes.length) break;
        }
        for (; index < events.length; index += 1) {
          const event = events[index];
          const chainHash = await linkHash(previous, event);
          event.previousHash = previous;
          event.chainHash = chainHash;
          previous = chainHash;
        }
        return copy;
      }

      async function chainValid(record) {
        if (!isObject(record)) return false;
        if (record.events === undefined) return true;
        if (!Array.isArray(record.events)) return false;
        const events = record.events;
        let previous = '';
        for (let from = 0; from < events.length; from += LINK_BATCH) {
          const to = Math.min(events.length, from + LINK_BATCH);
          for (let i = from; i < to; i += 1) {
            if (!isObject(events[i])) return false;
          }
          const hashes = await hashStoredLinks(events, from, to);
          for (let i = from; i < to; i += 1) {
            const event = events[i];
            if (storedPrevious(event) !== previous) return false;
            if (event.chainHash !== hashes[i - from]) return false;
            previous = hashes[i - from];
          }
        }
        return true;
      }

      // The host evidence bridge is defined later in the page (by the desktop
      // bridge module), so it is looked up on every call.
      function bridge(operation) {
        const evidence = global.OrlixVelarEvidence;
        if (!evidence || typeof evidence[operation] !== 'function') throw new Error(BRIDGE_MISSING);
        return evidence;
      }

      // Host commands reject with their message as plain text; callers get an
      // Error carrying exactly that message.
      function asError(failure) {
        if (failure instanceof Error) return failure;
        if (failure && typeof failure.message === 'string') return new Error(failure.message);
        return new Error(String(failure));
      }

      function checkIdentity(value, operation) {
        if (!isObject(value) || typeof value.signerId !== 'string' || value.signerId === ''
          || typeof value.publicSpki !== 'string' || value.publicSpki === '') {
          throw new TypeError(`${operation} needs an identity with signerId and publicSpki, got ${describe(value)}.`);
        }
        return value;
      }

      async function identity(wantedSignerId) {
        const wanted = wantedSignerId === undefined || wantedSignerId === null ? null : String(wantedSignerId);
        const evidence = bridge('identity');
        let answer;
        try {
          answer = await evidence.identity(wanted);
        } catch (failure) {
          throw asError(failure);
        }
        return copyJson(checkIdentity(answer, 'identity'));
      }

      async function seal(record, givenIdentity) {
        const signer = checkIdentity(
          givenIdentity === undefined || givenIdentity === null ? await identity(null) : givenIdentity,
          'seal',
        );
        const copy = await rebuildChain(record);
        const payload = canonicalText(copy);
        const evidence = bridge('sign');
        let signature;
        try {
          signature = await evidence.sign(signer.signerId, payload);
        } catch (failure) {
          throw asError(failure);
        }
        if (typeof signature !== 'string' || signature === '') {
          throw new Error(`The signing identity returned no signature (${describe(signature)}).`);
        }
        copy.integrity = {
          algorithm: 'ed25519',
          signature,
          publicKey: signer.publicSpki,
          signerId: signer.signerId,
          sealedAt: nowIso(),
          format: 2,
        };
        return copy;
      }

      function hasMember(seal, key) {
        return seal[key] !== undefined && seal[key] !== null && seal[key] !== '';
      }

      // Never throws: any failure on the way, the host's included, is "modified".
      async function verify(record) {
        const sealed = isObject(record) ? record.integrity : undefined;
        if (!isObject(sealed) || !hasMember(sealed, 'signature') || !hasMember(sealed, 'publicKey')) {
          return { status: 'unsigned' };
        }
        const signerId = typeof sealed.signerId === 'string' ? sealed.signerId : '';
        const result = (status) => ({ status, signerId });
        try {
          if (sealed.algorithm !== 'ed25519') return result('modified');
          if (!(await chainValid(record))) return result('modified');
          const evidence = bridge('verify');
          const valid = await evidence.verify(sealed.publicKey, sealed.signature, canonicalText(record));
          return result(valid === true ? 'verified' : 'modified');
        } catch (failure) {
          return result('modified');
        }
      }

      return {
        sha256,
        canonical,
        canonicalText,
        eventCore,
        createRecord,
        normalizeEvidenceEvent,
        appendEvent,
        appendEvents,
        rebuildChain,
        chainValid,
        identity,
        seal,
        verify,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
