// Creation evidence: canonical text, hash chain, seal and verification, run
// against a stand-in for the host signing identity built on Node's Ed25519.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  createHash, generateKeyPairSync, sign as edSign, verify as edVerify, createPublicKey,
} from 'node:crypto';
import { loadEditorScripts, plain } from '../load.mjs';

const HASH = ['node_modules/js-sha256/build/sha256.min.js', 'editor/assets/js/orlix-office/sha256.js'];
const SCRIPT = 'editor/assets/js/orlix-office/creation-evidence.js';
const ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
const UUID4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const hex = (text) => createHash('sha256').update(text, 'utf8').digest('hex');

// Behaves like the host: keys live outside the page, failures reject with
// plain message texts, verify never rejects.
function makeHostIdentity(count = 1) {
  const keys = [];
  for (let i = 0; i < count; i += 1) {
    const { publicKey, privateKey } = generateKeyPairSync('ed25519');
    const pem = publicKey.export({ type: 'spki', format: 'pem' });
    keys.push({ signerId: hex(pem).slice(0, 24), publicSpki: pem, privateKey });
  }
  const calls = [];
  const find = (signerId) => keys.find((key) => key.signerId === signerId);
  const bridge = {
    async identity(signerId) {
      calls.push(['identity', signerId]);
      const key = signerId === null ? keys[0] : find(signerId);
      if (!key) throw 'The Orlix Write signing identity is unavailable.';
      return { signerId: key.signerId, publicSpki: key.publicSpki };
    },
    async sign(signerId, payload) {
      calls.push(['sign', signerId, payload]);
      const key = find(signerId);
      if (!key) throw 'The Orlix Write signing identity is unavailable.';
      return edSign(null, Buffer.from(payload, 'utf8'), key.privateKey).toString('base64');
    },
    async verify(publicKey, signature, payload) {
      calls.push(['verify', publicKey, signature, payload]);
      try {
        const bytes = Buffer.from(signature, 'base64');
        if (bytes.length !== 64) return false;
        return edVerify(null, Buffer.from(payload, 'utf8'), createPublicKey(publicKey), bytes);
      } catch {
        return false;
      }
    },
  };
  return { bridge, keys, calls };
}

function load(globals = {}) {
  return loadEditorScripts([...HASH, SCRIPT], globals).OrlixCreationEvidence;
}

const event = (id, label, details = {}) => ({
  id, time: '2026-01-31T09:05:00.000Z', sessionId: '', type: 'save', label, details,
});

describe('canonical text', () => {
  const evidence = load();
  const cases = [
    ['nested arrays and objects',
      { b: [1, { d: 2, c: [true, null] }], a: 'x', e: [[], {}] },
      '{"a":"x","b":[1,{"c":[true,null],"d":2}],"e":[[],{}]}'],
    ['array-index keys first, numerically; the rest by UTF-16 units',
      { a: 1, B: 2, 10: 3, 2: 4, _: 5, '01': 6 },
      '{"2":4,"10":3,"01":6,"B":2,"_":5,"a":1}'],
    ['largest array index and the first key past it',
      { x: 3, 4294967295: 1, 4294967294: 2 },
      '{"4294967294":2,"4294967295":1,"x":3}'],
    ['a surrogate pair sorts by its first unit, before U+FF21',
      { '\uFF21': 1, '\u{1F600}': 2 },
      '{"\u{1F600}":2,"\uFF21":1}'],
    ['numbers',
      [-0, 1e21, 1e20, 1.5, 0.000001, 1e-7, 0.1 + 0.2, -1.5e-7, 123e-20, NaN, Infinity, -Infinity],
      '[0,1e+21,100000000000000000000,1.5,0.000001,1e-7,0.30000000000000004,-1.5e-7,1.23e-18,null,null,null]'],
    ['escaped characters',
      'a"b\\c\b\t\n\f\r\u0001\u001f',
      String.raw`"a\"b\\c\b\t\n\f\r\u0001\u001f"`],
    ['characters written as themselves',
      '/é\u007f\u2028\u{1F600}',
      '"/é\u007f\u2028\u{1F600}"'],
    ['unpaired surrogates',
      ['\uD800x', 'y\uDFFF', '\uDC00\uD800'],
      String.raw`["\ud800x","y\udfff","\udc00\ud800"]`],
    ['integrity and signature dropped at every depth',
      {
        integrity: { signature: 's' },
        events: [{ signature: 2, details: { signature: 'x', keep: 1, inner: [{ integrity: 0, z: 1 }] } }],
        a: { integrity: null },
      },
      '{"a":{},"events":[{"details":{"inner":[{"z":1}],"keep":1}}]}'],
    ['undefined members left out',
      { b: undefined, a: 1 },
      '{"a":1}'],
    ['a member named __proto__ is an ordinary member',
      JSON.parse('{"__proto__":{"b":1},"a":2}'),
      '{"__proto__":{"b":1},"a":2}'],
    ['scalars', [true, false, null, 'x'], '[true,false,null,"x"]'],
  ];
  for (const [name, value, expected] of cases) {
    test(name, () => {
      assert.equal(evidence.canonicalText(value), expected);
    });
  }

  test('canonical returns a value, not text, and leaves its input alone', () => {
    const input = { b: 1, a: { signature: 'x', c: 2 } };
    assert.deepEqual(plain(evidence.canonical(input)), { a: { c: 2 }, b: 1 });
    assert.deepEqual(Object.keys(evidence.canonical(input)), ['a', 'b']);
    assert.deepEqual(input, { b: 1, a: { signature: 'x', c: 2 } });
  });

  test('eventCore leaves out the chain members', () => {
    const core = evidence.eventCore({ ...event('e1', 'L', { k: 1 }), previousHash: 'p', chainHash: 'c' });
    assert.equal(JSON.stringify(core),
      '{"details":{"k":1},"id":"e1","label":"L","sessionId":"","time":"2026-01-31T09:05:00.000Z","type":"save"}');
  });
});

describe('sha256', () => {
  const evidence = load();
  const abc = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';
  test('text, byte views and buffers give the hash of the same bytes', async () => {
    assert.equal(await evidence.sha256('abc'), abc);
    assert.equal(await evidence.sha256(new TextEncoder().encode('abc')), abc);
    assert.equal(await evidence.sha256(new TextEncoder().encode('abc').buffer), abc);
    assert.equal(await evidence.sha256(new TextEncoder().encode('xabcx').subarray(1, 4)), abc);
    assert.equal(await evidence.sha256('é\u{1F600}'), hex('é\u{1F600}'));
  });
  test('the hash is given at once, not as a promise', () => {
    assert.equal(evidence.sha256('abc'), abc);
  });
  test('anything else is a misuse naming the value', () => {
    assert.throws(() => evidence.sha256(42), /got 42/);
  });
});

describe('records and events', () => {
  const evidence = load();

  test('createRecord lays out a fresh record', () => {
    const record = evidence.createRecord('2026-01-31T09:05:00.000Z');
    assert.deepEqual(Object.keys(record),
      ['version', 'createdAt', 'sessions', 'events', 'checkpoints', 'submission', 'integrity']);
    assert.deepEqual(plain(record), {
      version: 1, createdAt: '2026-01-31T09:05:00.000Z', sessions: [], events: [],
      checkpoints: [], submission: null, integrity: null,
    });
    assert.match(evidence.createRecord().createdAt, ISO);
    assert.throws(() => evidence.createRecord(5), /got 5/);
  });

  const normalizeCases = [
    ['defaults for an empty event', {},
      { sessionId: '', type: 'edit', label: 'Edit', details: {} }],
    ['label defaults to the type', { type: 'active-work', details: { activeMs: 5 } },
      { sessionId: '', type: 'active-work', label: 'active-work', details: { activeMs: 5 } }],
    ['members coerced to text, details not an object, extras dropped',
      { extra: 1, chainHash: 'c', details: [1], label: 9, type: 7, sessionId: 3, time: 't', id: 12 },
      { id: '12', time: 't', sessionId: '3', type: '7', label: '9', details: {} }],
  ];
  for (const [name, input, expected] of normalizeCases) {
    test(`normalizeEvidenceEvent: ${name}`, () => {
      const out = plain(evidence.normalizeEvidenceEvent(input));
      assert.deepEqual(Object.keys(out), ['id', 'time', 'sessionId', 'type', 'label', 'details']);
      if (!('id' in expected)) {
        assert.match(out.id, UUID4);
        assert.match(out.time, ISO);
        delete out.id;
        delete out.time;
      }
      assert.deepEqual(out, expected);
    });
  }

  test('normalizeEvidenceEvent refuses a non-object naming it', () => {
    assert.throws(() => evidence.normalizeEvidenceEvent('save'), /"save"/);
  });

  test('appendEvent copies, appends the normalized event and clears the seal', () => {
    const sealed = { ...evidence.createRecord('2026-01-01T00:00:00.000Z'), integrity: { signature: 's' } };
    const before = JSON.stringify(sealed);
    const details = { kind: 'document' };
    const next = evidence.appendEvent(sealed, { id: 'e1', type: 'save', label: 'Project saved', details, junk: 1 });
    assert.equal(JSON.stringify(sealed), before);
    assert.equal(next.integrity, null);
    assert.deepEqual(Object.keys(next), Object.keys(sealed));
    assert.equal(next.events.length, 1);
    assert.deepEqual(Object.keys(next.events[0]), ['id', 'time', 'sessionId', 'type', 'label', 'details']);
    details.kind = 'changed';
    assert.equal(next.events[0].details.kind, 'document');

    const fresh = evidence.appendEvent(null, { type: 'save' });
    assert.equal(fresh.version, 1);
    assert.equal(fresh.events[0].label, 'save');
  });

  test('appendEvents gives the same record as appending one event at a time', () => {
    const start = evidence.createRecord('2026-01-01T00:00:00.000Z');
    const events = [
      { id: 'a', time: '2026-01-01T00:00:01.000Z', type: 'paste', details: { words: 3 } },
      { id: 'b', time: '2026-01-01T00:00:02.000Z', type: 'activity' },
      { id: 'c', time: '2026-01-01T00:00:03.000Z', type: 'save', label: 'Project saved' },
    ];
    const oneByOne = events.reduce((record, event) => evidence.appendEvent(record, event), start);
    assert.deepEqual(plain(evidence.appendEvents(start, events)), plain(oneByOne));
    assert.equal(start.events.length, 0);
    assert.throws(() => evidence.appendEvents(start, { id: 'x' }), /list of events/);
  });
});

describe('hash chain', () => {
  const evidence = load();
  const coreText = (id, label) =>
    `{"details":{"kind":"document"},"id":"${id}","label":"${label}","sessionId":"","time":"2026-01-31T09:05:00.000Z","type":"save"}`;

  async function chained() {
    let record = evidence.createRecord('2026-01-31T09:00:00.000Z');
    for (const id of ['e1', 'e2', 'e3']) record = evidence.appendEvent(record, event(id, `L${id}`, { kind: 'document' }));
    return evidence.rebuildChain(record);
  }

  test('rebuildChain links each event to the one before it', async () => {
    const record = await chained();
    assert.equal('integrity' in record, false);
    const [first, second, third] = record.events;
    assert.equal(first.previousHash, '');
    assert.equal(first.chainHash, hex(`\n${coreText('e1', 'Le1')}`));
    assert.equal(second.previousHash, first.chainHash);
    assert.equal(second.chainHash, hex(`${first.chainHash}\n${coreText('e2', 'Le2')}`));
    assert.equal(third.previousHash, second.chainHash);
    assert.deepEqual(Object.keys(first),
      ['id', 'time', 'sessionId', 'type', 'label', 'details', 'previousHash', 'chainHash']);
    assert.equal(await evidence.chainValid(record), true);
  });

  test('long records: a tampered link is found past the first batch and a rebuild repairs it exactly', async () => {
    let record = evidence.createRecord('2026-01-31T09:00:00.000Z');
    const many = Array.from({ length: 600 }, (_, i) => event(`e${i}`, `L${i}`, { n: i }));
    record = await evidence.rebuildChain(evidence.appendEvents(record, many));
    assert.equal(await evidence.chainValid(record), true);

    // Recompute every link one by one, independently of the module's batching.
    const expected = [];
    let previous = '';
    for (const item of record.events) {
      const core = JSON.stringify(evidence.canonical(evidence.eventCore(item)));
      previous = hex(`${previous}\n${core}`);
      expected.push(previous);
    }
    assert.deepEqual(plain(record.events.map((item) => item.chainHash)), expected);

    const edited = JSON.parse(JSON.stringify(record));
    edited.events[300].label = 'Changed';
    assert.equal(await evidence.chainValid(edited), false);
    const repaired = await evidence.rebuildChain(edited);
    assert.equal(await evidence.chainValid(repaired), true);
    assert.deepEqual(plain(repaired.events.slice(0, 300).map((item) => item.chainHash)), expected.slice(0, 300));
    assert.notEqual(repaired.events[300].chainHash, expected[300]);
    assert.equal(repaired.events[301].previousHash, repaired.events[300].chainHash);
  });

  test('rebuildChain does not touch the record it was given', async () => {
    const record = evidence.appendEvent(evidence.createRecord(), event('e1', 'x'));
    const before = JSON.stringify(record);
    await evidence.rebuildChain(record);
    assert.equal(JSON.stringify(record), before);
  });

  const tamper = [
    ['a changed label', (r) => { r.events[1].label = 'Other'; }, false],
    ['a changed details field', (r) => { r.events[0].details.kind = 'x'; }, false],
    ['two swapped events', (r) => { r.events.reverse(); }, false],
    ['the middle event dropped', (r) => { r.events.splice(1, 1); }, false],
    ['the first event dropped', (r) => { r.events.shift(); }, false],
    ['the last event dropped', (r) => { r.events.pop(); }, true],
    ['a new event appended without hashes', (r) => { r.events.push(event('e4', 'x')); }, false],
    ['a signature member added inside details', (r) => { r.events[1].details.signature = 'free'; }, true],
    ['the first previousHash removed (missing counts as empty)', (r) => { delete r.events[0].previousHash; }, true],
    ['all events removed', (r) => { r.events = []; }, true],
    ['events not a list', (r) => { r.events = {}; }, false],
  ];
  for (const [name, change, expected] of tamper) {
    test(`chainValid after ${name}: ${expected}`, async () => {
      const record = await chained();
      change(record);
      assert.equal(await evidence.chainValid(record), expected);
    });
  }
});

describe('seal and verify', () => {
  async function sealedSetup(keyCount = 2) {
    const host = makeHostIdentity(keyCount);
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    let record = evidence.createRecord('2026-01-31T09:00:00.000Z');
    record = evidence.appendEvent(record, event('e1', 'Project created and saved', { contentSha256: 'aa', kind: 'document' }));
    record = evidence.appendEvent(record, event('e2', 'Project saved', { contentSha256: 'bb', kind: 'document' }));
    const sealed = await evidence.seal(record);
    return { host, evidence, record, sealed };
  }

  test('seal fetches the identity, signs the canonical record and stores the seal', async () => {
    const { host, evidence, record, sealed } = await sealedSetup();
    const [key] = host.keys;
    assert.deepEqual(host.calls.map((call) => call.slice(0, 2)), [['identity', null], ['sign', key.signerId]]);
    const payload = host.calls[1][2];
    assert.equal(payload, evidence.canonicalText(sealed));
    assert.ok(payload.includes('"chainHash"'), 'the payload covers the rebuilt chain');
    assert.deepEqual(Object.keys(sealed),
      ['version', 'createdAt', 'sessions', 'events', 'checkpoints', 'submission', 'integrity']);
    const seal = sealed.integrity;
    assert.deepEqual(Object.keys(seal), ['algorithm', 'signature', 'publicKey', 'signerId', 'sealedAt', 'format']);
    assert.equal(seal.algorithm, 'ed25519');
    assert.equal(seal.format, 2);
    assert.equal(seal.publicKey, key.publicSpki);
    assert.equal(seal.signerId, key.signerId);
    assert.match(seal.sealedAt, ISO);
    assert.equal(Buffer.from(seal.signature, 'base64').length, 64);
    assert.ok(edVerify(null, Buffer.from(payload, 'utf8'), createPublicKey(key.publicSpki),
      Buffer.from(seal.signature, 'base64')));
    assert.equal(record.integrity, null, 'the unsealed record is left alone');
    assert.equal(await evidence.chainValid(sealed), true);
  });

  test('a record with no events seals and verifies', async () => {
    const host = makeHostIdentity();
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    const sealed = await evidence.seal(evidence.createRecord());
    assert.deepEqual(plain(await evidence.verify(sealed)), { status: 'verified', signerId: host.keys[0].signerId });
  });

  const verifyCases = [
    ['the sealed record', () => {}, 'verified'],
    ['sealedAt changed', (r) => { r.integrity.sealedAt = '2000-01-01T00:00:00.000Z'; }, 'verified'],
    ['format changed', (r) => { r.integrity.format = 3; }, 'verified'],
    ['a signature member added inside details', (r) => { r.events[0].details.signature = 'x'; }, 'verified'],
    ['signerId edited (not compared with the key here)', (r) => { r.integrity.signerId = 'f'.repeat(24); }, 'verified'],
    ['a label changed', (r) => { r.events[0].label = 'Other'; }, 'modified'],
    ['createdAt changed', (r) => { r.createdAt = '2020-01-01T00:00:00.000Z'; }, 'modified'],
    ['a studentOwner added', (r) => { r.studentOwner = { firstName: 'Ana' }; }, 'modified'],
    ['algorithm written "Ed25519"', (r) => { r.integrity.algorithm = 'Ed25519'; }, 'modified'],
    ['signature cut to 63 bytes', (r) => {
      r.integrity.signature = Buffer.from(r.integrity.signature, 'base64').subarray(0, 63).toString('base64');
    }, 'modified'],
    ['the public key of another identity', (r, host) => { r.integrity.publicKey = host.keys[1].publicSpki; }, 'modified'],
    ['a public key that is not PEM', (r) => { r.integrity.publicKey = 'not a key'; }, 'modified'],
    ['integrity null', (r) => { r.integrity = null; }, 'unsigned'],
    ['integrity removed', (r) => { delete r.integrity; }, 'unsigned'],
    ['signature removed', (r) => { delete r.integrity.signature; }, 'unsigned'],
    ['publicKey removed', (r) => { delete r.integrity.publicKey; }, 'unsigned'],
  ];
  for (const [name, change, status] of verifyCases) {
    test(`verify, ${name}: ${status}`, async () => {
      const { host, evidence, sealed } = await sealedSetup();
      change(sealed, host);
      const result = plain(await evidence.verify(sealed));
      if (status === 'unsigned') assert.deepEqual(result, { status });
      else assert.deepEqual(result, { status, signerId: sealed.integrity.signerId });
    });
  }

  test('an edited label with the chain rebuilt still fails the signature', async () => {
    const { evidence, sealed } = await sealedSetup();
    const edited = JSON.parse(JSON.stringify(sealed));
    edited.events[1].label = 'Other';
    const rebuilt = await evidence.rebuildChain(edited);
    rebuilt.integrity = sealed.integrity;
    assert.equal(await evidence.chainValid(rebuilt), true);
    assert.equal((await evidence.verify(rebuilt)).status, 'modified');
  });

  test('sealed again with another key, the record verifies under that key', async () => {
    const { host, evidence, sealed } = await sealedSetup();
    const other = host.keys[1];
    const resealed = await evidence.seal(sealed, { signerId: other.signerId, publicSpki: other.publicSpki });
    assert.deepEqual(plain(await evidence.verify(resealed)), { status: 'verified', signerId: other.signerId });
    assert.equal(resealed.events[0].chainHash, sealed.events[0].chainHash);
  });

  test('identity passes the wanted signer id and the host message on failure', async () => {
    const host = makeHostIdentity();
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    const found = plain(await evidence.identity(host.keys[0].signerId));
    assert.deepEqual(found, { signerId: host.keys[0].signerId, publicSpki: host.keys[0].publicSpki });
    await assert.rejects(evidence.identity('0'.repeat(24)),
      (error) => error.message === 'The Orlix Write signing identity is unavailable.');
  });

  test('a failing sign command fails the seal with the host message', async () => {
    const host = makeHostIdentity();
    host.bridge.sign = async () => { throw 'The evidence record is too large.'; };
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    await assert.rejects(evidence.seal(evidence.createRecord()),
      (error) => error.message === 'The evidence record is too large.');
  });

  test('verify never fails: a throwing host verify or a broken record is "modified"', async () => {
    const { host, evidence, sealed } = await sealedSetup();
    host.bridge.verify = async () => { throw 'boom'; };
    assert.equal((await evidence.verify(sealed)).status, 'modified');
    host.bridge.verify = async () => 'true';
    assert.equal((await evidence.verify(sealed)).status, 'modified', 'only a true answer verifies');
    const broken = { ...sealed, events: [null] };
    assert.equal((await evidence.verify(broken)).status, 'modified');
    assert.deepEqual(plain(await evidence.verify('not a record')), { status: 'unsigned' });
  });

  test('without the host bridge, signing fails with a message and signed records do not verify', async () => {
    const { sealed } = await sealedSetup();
    const bare = load();
    const message = 'Signing is only available in the Orlix Write desktop app.';
    await assert.rejects(bare.identity(), (error) => error.message === message);
    await assert.rejects(bare.seal(bare.createRecord()), (error) => error.message === message);
    assert.equal((await bare.verify(sealed)).status, 'modified');
    assert.equal((await bare.verify(bare.createRecord())).status, 'unsigned');
  });

  test('the serialized sealed record reads back to the same bytes', async () => {
    const { evidence, sealed } = await sealedSetup();
    const bytes = `${JSON.stringify(sealed, null, 2)}\n`;
    const reread = JSON.parse(bytes);
    assert.equal(`${JSON.stringify(reread, null, 2)}\n`, bytes);
    assert.equal((await evidence.verify(reread)).status, 'verified');
  });
});

describe('digest', () => {
  const abc = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';
  const large = `${'Ćao, svijete. '.repeat(6000)}\u{1F600}`;
  const largeBytes = new TextEncoder().encode(`xx${large}`);
  const cases = [
    ['a short text', 'abc', abc],
    ['a short byte view inside a larger buffer', new TextEncoder().encode('xabcx').subarray(1, 4), abc],
    ['a text past the native size', large, hex(large)],
    ['a byte view past the native size', largeBytes.subarray(2), hex(large)],
    ['a buffer past the native size', largeBytes.slice(2).buffer, hex(large)],
  ];
  for (const [withSubtle, globals] of [['with', {}], ['without', { crypto: {} }]]) {
    test(`gives the same hash as sha256 ${withSubtle} the platform digest`, async () => {
      const evidence = load(globals);
      for (const [name, value, expected] of cases) {
        const promise = evidence.digest(value);
        assert.equal(typeof promise.then, 'function', `${name}: a promise`);
        assert.equal(await promise, expected, name);
        assert.equal(evidence.sha256(value), expected, name);
      }
      await assert.rejects(evidence.digest(42), /got 42/);
    });
  }
});

describe('indentedText', () => {
  const evidence = load();
  const stored = (record) => JSON.stringify(record, null, 2);
  const events = () => [
    { ...event('e1', 'Prvi "korak"\n', { nested: { list: [1, [2, {}], []], empty: {} }, 10: 'ten', 2: 'two' }), previousHash: '', chainHash: 'a' },
    { ...event('e2', 'Ünïcödé \u{1F600} \u2028', { n: -0, big: 1e21, small: 1.5e-7, missing: undefined }), chainHash: 'b' },
  ];
  const cases = [
    ['a fresh record', () => evidence.createRecord('2026-01-31T09:00:00.000Z')],
    ['a record with events, an owner and a seal', () => ({
      version: 1, createdAt: 'c', sessions: [], events: events(), checkpoints: [], submission: null,
      studentOwner: { version: 1, firstName: 'Ana', lastName: 'Kovač' }, integrity: { algorithm: 'ed25519', format: 2 },
    })],
    ['array-index members first, undefined members left out', () => ({ b: 1, 1: 'one', 0: [], events: events(), u: undefined, f: () => 1 })],
    ['no events member', () => ({ version: 1, sessions: [{ a: [] }] })],
    ['events that are not a list', () => ({ version: 1, events: { 0: { id: 'x' } } })],
    ['an event that is not an object', () => ({ version: 1, events: [events()[0], 'text', null] })],
    ['a member with its own JSON form', () => ({ version: 1, events: events(), when: new Date(0) })],
    ['an empty record', () => ({})],
  ];
  for (const [name, make] of cases) {
    test(`is the engine's two-space JSON: ${name}`, () => {
      assert.equal(evidence.indentedText(make()), stored(make()));
      const frozen = evidence.freezeRecord(make());
      assert.equal(evidence.indentedText(frozen), stored(make()), 'frozen, with its events kept');
      assert.equal(evidence.indentedText(frozen), stored(make()), 'again, from the kept texts');
    });
  }

  test('kept event texts are reused in a later record and never go stale', () => {
    const first = evidence.freezeRecord({ version: 1, events: events(), integrity: null });
    evidence.indentedText(first);
    const later = { version: 1, events: [...first.events, { ...event('e3', 'Later'), chainHash: 'c' }], integrity: { signature: 's' } };
    assert.equal(evidence.indentedText(later), stored(later));
    // An event that is not frozen may change between two writes.
    later.events[2].label = 'Changed';
    assert.equal(evidence.indentedText(later), stored(later));
    assert.ok(evidence.indentedText(later).includes('"label": "Changed"'));
  });
});

describe('seal with the host checked signing command', () => {
  // The host signs and checks the signature under its stored key, answering
  // with the key text it checked under.
  function checkedHost(answerFor) {
    const host = makeHostIdentity(2);
    host.bridge.signChecked = async (signerId, payload) => {
      host.calls.push(['signChecked', signerId, payload]);
      const key = host.keys.find((candidate) => candidate.signerId === signerId);
      if (!key) throw 'The Orlix Write signing identity is unavailable.';
      const signature = edSign(null, Buffer.from(payload, 'utf8'), key.privateKey).toString('base64');
      return answerFor({ signature, signerId, publicKey: key.publicSpki, verified: true }, host);
    };
    return host;
  }
  const answers = [
    ['the key the seal names', (answer) => answer, true],
    ['another key', (answer, host) => ({ ...answer, publicKey: host.keys[1].publicSpki }), false],
    ['another signer id', (answer) => ({ ...answer, signerId: 'f'.repeat(24) }), false],
    ['no verified member', ({ verified, ...answer }) => answer, false],
    ['verified not true', (answer) => ({ ...answer, verified: 'true' }), false],
  ];
  for (const [name, answerFor, checked] of answers) {
    test(`an answer for ${name} is ${checked ? '' : 'not '}taken as checked`, async () => {
      const host = checkedHost(answerFor);
      const evidence = load({ OrlixVelarEvidence: host.bridge });
      const record = evidence.appendEvent(evidence.createRecord('2026-01-31T09:00:00.000Z'), event('e1', 'Saved'));
      const sealed = await evidence.sealWithPayload(record);
      assert.equal(sealed.checked, checked);
      assert.deepEqual(host.calls.map((call) => call[0]), ['identity', 'signChecked'], 'no plain sign, no verify');
      assert.equal(sealed.payload, host.calls[1][2]);
      assert.equal(sealed.payload, evidence.canonicalText(sealed.record));
      assert.equal(sealed.record.integrity.publicKey, host.keys[0].publicSpki, 'the seal names the identity, whatever the answer says');
      assert.deepEqual(plain(await evidence.verify(sealed.record)), { status: 'verified', signerId: host.keys[0].signerId });
    });
  }

  test('a failing checked signing fails the seal with the host message', async () => {
    const host = checkedHost(() => { throw 'The new evidence signature does not verify under the signing identity\'s public key.'; });
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    await assert.rejects(evidence.seal(evidence.createRecord()),
      { message: 'The new evidence signature does not verify under the signing identity\'s public key.' });
  });

  test('without the checked command the seal signs plainly and is not marked checked', async () => {
    const host = makeHostIdentity();
    const evidence = load({ OrlixVelarEvidence: host.bridge });
    const sealed = await evidence.sealWithPayload(evidence.createRecord());
    assert.equal(sealed.checked, false);
    assert.deepEqual(host.calls.map((call) => call[0]), ['identity', 'sign']);
  });
});
