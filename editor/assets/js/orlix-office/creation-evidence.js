// Creation evidence record: the canonical JSON form used for hashing and
// signing, the SHA-256 hash chain over the evidence events, the Ed25519 seal
// made through the host's signing identity, and the verification of a record.
// Every operation returns a fresh copy and leaves the record it was given alone.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixCreationEvidence', {
    version: '1.0.0',
    needs: ['OrlixSha256'],
    optional: ['OrlixVelarEvidence'],
    create({ OrlixSha256: hash, OrlixVelarEvidence: hostEvidence }, global) {
      const BRIDGE_MISSING = 'Signing is only available in the Orlix Write desktop app.';
      const ARRAY_INDEX_MAX = 4294967294;
      const utf8 = new root.TextEncoder();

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

      // Sets a member without going through any setter: "__proto__" is
      // defined as an ordinary member, every other key plainly assigned (a
      // defined property costs several times an assignment, and a long record
      // sets hundreds of thousands of members).
      function put(target, key, value) {
        if (key === '__proto__') {
          Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
        } else {
          target[key] = value;
        }
      }

      // Lower-case hexadecimal SHA-256 of bytes, or of the UTF-8 bytes of a
      // text; synchronous, so a long chain is hashed in one pass.
      function sha256(value) {
        return hash.hex(value);
      }

      // The same hash for one large input (an entry, a whole record), by the
      // platform's native digest where there is one.
      async function digest(value) {
        return typeof hash.digestHex === 'function' ? hash.digestHex(value) : hash.hex(value);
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

      // A record's events share the record's value semantics, but they are
      // never changed in place: extendRecord and the seal reuse the event
      // objects of the record they were given instead of copying them, since
      // copying a whole record per save grows with every save.
      function extendRecord(record, events) {
        if (!Array.isArray(events)) {
          throw new TypeError(`extendRecord needs a list of events, got ${describe(events)}.`);
        }
        const base = record === undefined || record === null ? createRecord() : record;
        if (!isObject(base)) throw new TypeError(`extendRecord needs an evidence record, got ${describe(record)}.`);
        if (base.events !== undefined && !Array.isArray(base.events)) {
          throw new TypeError(`extendRecord: the record's events must be a list, got ${describe(base.events)}.`);
        }
        const out = {};
        for (const key of Object.keys(base)) {
          if (key !== 'events') put(out, key, copyJson(base[key]));
          else put(out, key, base.events.slice());
        }
        if (!Array.isArray(out.events)) out.events = [];
        for (const event of events) out.events.push(normalizeEvidenceEvent(event));
        out.integrity = null;
        return out;
      }

      // The canonical texts of one event: `core` without the two chain
      // members (the hashed text), `full` with them (the signed text). Both
      // come from one canonical copy of the event and two native JSON
      // writes. The events of a record frozen with `freezeRecord` cannot
      // change, so their texts are kept: a later save or check of the same
      // event objects does not build them again.
      const CHAIN_MEMBERS = new Set(['previousHash', 'chainHash']);
      const frozenEvents = new WeakSet();
      const eventTexts = new WeakMap();

      function deepFreeze(value) {
        if (value === null || typeof value !== 'object' || Object.isFrozen(value)) return value;
        for (const key of Object.keys(value)) deepFreeze(value[key]);
        return Object.freeze(value);
      }

      function freezeEvent(event) {
        deepFreeze(event);
        frozenEvents.add(event);
        return event;
      }

      // Freezes a record for good (its events, their details, every member)
      // so that its events' canonical texts may be kept. Returns the record.
      function freezeRecord(record) {
        if (!isObject(record)) throw new TypeError(`freezeRecord needs an evidence record, got ${describe(record)}.`);
        if (Array.isArray(record.events)) {
          for (const event of record.events) if (isObject(event)) freezeEvent(event);
        }
        return deepFreeze(record);
      }

      function textsOf(event) {
        const kept = eventTexts.get(event);
        if (kept) return kept;
        const keys = Object.keys(event).filter((key) => key !== 'integrity' && key !== 'signature').sort(compareKeys);
        const full = {};
        const core = {};
        for (const key of keys) {
          const value = canonical(event[key]);
          put(full, key, value);
          if (!CHAIN_MEMBERS.has(key)) put(core, key, value);
        }
        const texts = { core: JSON.stringify(core), full: JSON.stringify(full) };
        if (frozenEvents.has(event)) eventTexts.set(event, texts);
        return texts;
      }

      // The record as the package stores it: exactly JSON.stringify(record,
      // null, 2). A frozen event's text (indented for its place in the
      // events list) is kept, so a save writes out only its new events and
      // joins the rest. Anything else than a plain record with a list of
      // events is written by the engine in one go.
      const storedEventTexts = new WeakMap();
      const EVENT_INDENT = '\n    ';
      const MEMBER_INDENT = '\n  ';

      function plainObject(value) {
        if (!isObject(value) || typeof value.toJSON === 'function') return false;
        const proto = Object.getPrototypeOf(value);
        return proto === Object.prototype || proto === null;
      }

      function storedEventText(event) {
        const kept = storedEventTexts.get(event);
        if (kept !== undefined) return kept;
        const text = `    ${JSON.stringify(event, null, 2).replace(/\n/g, EVENT_INDENT)}`;
        if (frozenEvents.has(event) && Object.isFrozen(event)) storedEventTexts.set(event, text);
        return text;
      }

      function indentedText(record) {
        if (!plainObject(record) || !Array.isArray(record.events) || !record.events.every(plainObject)) {
          return JSON.stringify(record, null, 2);
        }
        const members = [];
        for (const key of Object.keys(record)) {
          let text;
          if (key === 'events') {
            text = record.events.length === 0
              ? '[]'
              : `[\n${record.events.map(storedEventText).join(',\n')}${MEMBER_INDENT}]`;
          } else {
            if (isObject(record[key]) && typeof record[key].toJSON === 'function') return JSON.stringify(record, null, 2);
            const value = JSON.stringify(record[key], null, 2);
            if (value === undefined) continue;
            text = value.replace(/\n/g, MEMBER_INDENT);
          }
          members.push(`  ${JSON.stringify(key)}: ${text}`);
        }
        return members.length === 0 ? '{}' : `{\n${members.join(',\n')}\n}`;
      }

      function linkHash(previous, core) {
        return sha256(`${previous}\n${core}`);
      }

      function storedPrevious(event) {
        return event.previousHash === undefined || event.previousHash === null ? '' : event.previousHash;
      }

      // Canonical text of the whole record from the events' own texts, so the
      // signing payload does not canonicalize the events a second time.
      function payloadText(record, eventTexts) {
        return payloadParts(record, eventTexts, 0).text;
      }

      // The canonical text and, when `kept` events lead the list, how many of
      // its characters run up to the end of the last of them: the part a
      // payload with more events appended has in common with this one.
      function payloadParts(record, eventTexts, kept) {
        const keys = Object.keys(record).filter((key) => key !== 'integrity' && key !== 'signature').sort(compareKeys);
        const parts = [];
        let length = 1;
        let keptChars = 0;
        for (const key of keys) {
          const events = key === 'events' && Array.isArray(record.events);
          const text = events ? `[${eventTexts.join(',')}]` : JSON.stringify(canonical(record[key]));
          if (text === undefined) continue;
          const part = `${JSON.stringify(key)}:${text}`;
          if (events && kept > 0 && kept <= eventTexts.length) {
            let at = length + (parts.length > 0 ? 1 : 0) + JSON.stringify(key).length + 2;
            for (let i = 0; i < kept; i += 1) at += eventTexts[i].length + (i > 0 ? 1 : 0);
            keptChars = at;
          }
          length += part.length + (parts.length > 0 ? 1 : 0);
          parts.push(part);
        }
        return { text: `{${parts.join(',')}}`, keptChars };
      }

      // Links the events of a record: a new record (without `integrity`)
      // whose events carry recomputed chain members, and the signing payload.
      // The first `trusted` events are taken as chained already (the caller
      // checked them earlier in this session) and are not hashed again.
      function link(record, trusted, operation) {
        if (!isObject(record)) {
          throw new TypeError(`${operation} needs an evidence record, got ${describe(record)}.`);
        }
        if (record.events !== undefined && !Array.isArray(record.events)) {
          throw new TypeError(`${operation}: the record's events must be a list, got ${describe(record.events)}.`);
        }
        const source = record.events || [];
        const keep = Math.max(0, Math.min(source.length, Number.isInteger(trusted) ? trusted : 0));
        const out = {};
        for (const key of Object.keys(record)) {
          if (key === 'integrity') continue;
          put(out, key, key === 'events' ? [] : copyJson(record[key]));
        }
        const events = out.events || [];
        const texts = [];
        let previous = '';
        source.forEach((event, index) => {
          if (!isObject(event)) {
            throw new TypeError(`${operation}: every event must be an object, got ${describe(event)}.`);
          }
          if (index < keep) {
            events.push(event);
            texts.push(textsOf(event).full);
            previous = typeof event.chainHash === 'string' ? event.chainHash : '';
            return;
          }
          const chainHash = linkHash(previous, textsOf(event).core);
          const linked = {};
          for (const key of Object.keys(event)) {
            if (!CHAIN_MEMBERS.has(key)) put(linked, key, event[key]);
          }
          linked.previousHash = previous;
          linked.chainHash = chainHash;
          events.push(linked);
          texts.push(textsOf(linked).full);
          previous = chainHash;
        });
        const { text, keptChars } = payloadParts(out, texts, keep);
        return { record: out, payload: text, keptChars };
      }

      function rebuildChain(record) {
        return copyJson(link(record, 0, 'rebuildChain').record);
      }

      // Walks the stored chain once. `chained` tells whether every stored link
      // matches its recomputation; `payload` is the record's canonical text
      // (null when an event is not an object).
      function walk(record, skipHashes) {
        const events = record.events === undefined ? [] : record.events;
        if (!Array.isArray(events)) return { chained: false, payload: null };
        const texts = [];
        let previous = '';
        let chained = true;
        for (const event of events) {
          if (!isObject(event)) return { chained: false, payload: null };
          const { core, full } = textsOf(event);
          texts.push(full);
          if (skipHashes || !chained) continue;
          if (storedPrevious(event) !== previous) {
            chained = false;
            continue;
          }
          const chainHash = linkHash(previous, core);
          if (event.chainHash !== chainHash) chained = false;
          previous = chainHash;
        }
        return { chained, payload: payloadText(record, texts) };
      }

      function chainValid(record) {
        if (!isObject(record)) return false;
        return walk(record, false).chained;
      }

      // The host's signing bridge (absent outside the desktop app).
      function bridge(operation) {
        const evidence = hostEvidence;
        if (!evidence || typeof evidence[operation] !== 'function') {
          // The English message stays for code that compares it; the catalog text is what the user reads.
          throw Object.assign(new Error(BRIDGE_MISSING), { catalogKey: 'evidenceSigningDesktopOnly' });
        }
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

      // options.trustedEvents: how many leading events the caller has already
      // seen chain correctly (read back and verified in this session); they
      // are not hashed again. The sealed copy shares those events' objects
      // with the record given; neither is changed afterwards.
      async function seal(record, givenIdentity, options) {
        return (await sealWithPayload(record, givenIdentity, options)).record;
      }

      // The seal and the signed payload text, for a caller that reads the
      // sealed record back. `checked`: the host verified the new signature
      // over that payload under the key the seal names (a host with the
      // checked signing command); the caller then need not send the payload
      // again to verify the seal.
      async function sealWithPayload(record, givenIdentity, options) {
        const signer = checkIdentity(
          givenIdentity === undefined || givenIdentity === null ? await identity(null) : givenIdentity,
          'seal',
        );
        const trusted = isObject(options) && Number.isInteger(options.trustedEvents) ? options.trustedEvents : 0;
        const { record: copy, payload, keptChars } = link(record, trusted, 'seal');
        const evidence = bridge('sign');
        const checking = typeof evidence.signChecked === 'function';
        let signature;
        let checked = false;
        let payloadId = null;
        try {
          if (checking) {
            const base = isObject(options) && typeof options.continueFrom === 'string' ? options.continueFrom : '';
            const answer = (base && keptChars > 0 && await signContinued(evidence, signer, base, payload, keptChars))
              || await evidence.signChecked(signer.signerId, payload);
            if (isObject(answer) && typeof answer.payloadId === 'string') payloadId = answer.payloadId;
            signature = isObject(answer) ? answer.signature : answer;
            // The host checked this signature over this payload under this
            // key: the seal below carries both, so it verifies as it stands.
            checked = isObject(answer) && answer.verified === true && answer.publicKey === signer.publicSpki
              && answer.signerId === signer.signerId;
          } else {
            signature = await evidence.sign(signer.signerId, payload);
          }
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
        return { record: copy, payload, checked, payloadId };
      }

      // Signs a payload whose first `keptChars` characters are those of the
      // payload the host keeps under `baseId` (the record before this save's
      // events): only the rest crosses, with the SHA-256 of the whole, which
      // the host checks before signing. Null when the host cannot continue
      // (it no longer keeps that payload, the texts differ): the caller then
      // sends the whole payload.
      async function signContinued(evidence, signer, baseId, payload, keptChars) {
        if (typeof evidence.signContinued !== 'function') return null;
        const bytes = utf8.encode(payload);
        const tail = payload.slice(keptChars);
        const keepBytes = bytes.length - utf8.encode(tail).length;
        const payloadSha256 = await digest(bytes);
        try {
          return await evidence.signContinued(signer.signerId, { baseId, keepBytes, tail, payloadSha256 });
        } catch (failure) {
          return null;
        }
      }

      function hasMember(seal, key) {
        return seal[key] !== undefined && seal[key] !== null && seal[key] !== '';
      }

      // Never throws: any failure on the way, the host's included, is "modified".
      // options.chainKnown: the caller has proven this record identical (by the
      // SHA-256 of its serialization) to one whose chain it checked or built
      // in this session; the links are then not hashed again, and
      // options.payload, the canonical text kept from that time, may stand in
      // for building it again. The signature is always checked.
      async function verify(record, options) {
        const sealed = isObject(record) ? record.integrity : undefined;
        if (!isObject(sealed) || !hasMember(sealed, 'signature') || !hasMember(sealed, 'publicKey')) {
          return { status: 'unsigned' };
        }
        const signerId = typeof sealed.signerId === 'string' ? sealed.signerId : '';
        const result = (status) => ({ status, signerId });
        try {
          if (sealed.algorithm !== 'ed25519') return result('modified');
          const known = isObject(options) && options.chainKnown === true;
          const given = known && typeof options.payload === 'string' ? options.payload : null;
          const { chained, payload } = given === null ? walk(record, known) : { chained: true, payload: given };
          if (!chained || payload === null) return result('modified');
          const evidence = bridge('verify');
          const valid = await evidence.verify(sealed.publicKey, sealed.signature, payload);
          return result(valid === true ? 'verified' : 'modified');
        } catch (failure) {
          return result('modified');
        }
      }

      // The host's check of the record in a project file it holds (by the
      // token it handed out): {status, problem, signerId, evidenceSha256,
      // eventCount, entrySize, entryCrc32, packageBytes}, or null where there
      // is no host or the host could not check it (the caller then checks
      // the record itself).
      async function checkOnHost(token) {
        if (!hostEvidence || typeof hostEvidence.checkProject !== 'function') return null;
        if (typeof token !== 'string' || token === '') return null;
        try {
          const answer = await hostEvidence.checkProject(token);
          return isObject(answer) && typeof answer.status === 'string' ? answer : null;
        } catch (failure) {
          return null;
        }
      }

      return {
        sha256,
        digest,
        checkOnHost,
        canonical,
        canonicalText,
        eventCore,
        createRecord,
        normalizeEvidenceEvent,
        appendEvent,
        appendEvents,
        extendRecord,
        rebuildChain,
        chainValid,
        freezeRecord,
        indentedText,
        identity,
        seal,
        sealWithPayload,
        verify,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
