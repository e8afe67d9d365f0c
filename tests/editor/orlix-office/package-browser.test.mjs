// The package module: new packages and later saves (manifest, evidence events,
// carried-over media, read-back) and the open checks against every kind of
// damage, each with its exact message.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { plain } from '../load.mjs';
import {
  loadPackageScripts, createInflateHost, rewritePackage, editJson, jsonText, sha256Hex, sampleDocument, PACKAGE_OPTIONS, STUDENT,
} from '../fixtures/packages/package-fixtures.mjs';
import { createComputer, createEvidenceBridge } from '../fixtures/packages/evidence-host.mjs';
import { pythonRead } from '../fixtures/packages/python-zip.mjs';
import { rawZip } from '../fixtures/packages/raw-zip.mjs';

const T1 = '2026-02-01T10:00:00.000Z';
const T2 = '2026-02-02T11:30:00.000Z';
const MANIFEST_ORDER = [
  'schema', 'version', 'mime', 'app', 'kind', 'projectId', 'title', 'createdAt', 'updatedAt',
  'contentPath', 'contentSha256', 'evidenceSha256', 'evidence',
];
const owned = (extra = {}) => ({ ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: STUDENT, timestamp: T1, ...extra });
const entriesOf = (bytes) => pythonRead(bytes).entries;
const entryText = (bytes, name) => entriesOf(bytes).find((e) => e.name === name).data.toString('utf8');

describe('a new package', () => {
  let env;
  let built;
  before(async () => {
    env = loadPackageScripts();
    built = await env.browser.build(sampleDocument(), owned());
  });

  it('holds the three JSON entries, stored, in order, as indented JSON with a final line feed', () => {
    const entries = entriesOf(built.buffer);
    assert.deepEqual(entries.map((e) => [e.name, e.method]), [['manifest.json', 0], ['document.json', 0], ['creation-evidence.json', 0]]);
    const [manifestText, docText, evidenceText] = entries.map((e) => e.data.toString('utf8'));
    assert.equal(docText, jsonText(sampleDocument()));
    assert.equal(manifestText, jsonText(plain(built.manifest)));
    assert.equal(evidenceText, jsonText(plain(built.authorship)));
    assert.equal(built.manifest.contentSha256, sha256Hex(docText));
    assert.equal(built.manifest.evidenceSha256, sha256Hex(evidenceText));
  });

  it('writes the manifest keys in their fixed order with the save values', () => {
    const manifest = plain(built.manifest);
    assert.deepEqual(Object.keys(manifest), MANIFEST_ORDER);
    assert.match(manifest.projectId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const signerId = built.authorship.integrity.signerId;
    assert.deepEqual({ ...manifest, projectId: undefined, contentSha256: undefined, evidenceSha256: undefined }, {
      schema: 'orlix.write', version: 1, mime: 'application/vnd.orlix.write+zip', app: 'Orlix Write', kind: 'document',
      projectId: undefined, title: 'Essay on rivers', createdAt: '2026-01-05T10:00:00.000Z', updatedAt: T1,
      contentPath: 'document.json', contentSha256: undefined, evidenceSha256: undefined,
      evidence: { algorithm: 'Ed25519 + SHA-256 chained events', eventCount: 2, signerId },
    });
  });

  it('locks the student owner and seals the record; the read-back verifies', () => {
    const record = plain(built.authorship);
    const { projectId } = built.manifest;
    const signerId = record.integrity.signerId;
    assert.equal(signerId, env.bridge.computer.identities[0].signerId);
    assert.deepEqual(Object.keys(record), ['version', 'createdAt', 'sessions', 'events', 'checkpoints', 'submission', 'studentOwner', 'integrity']);
    assert.deepEqual(record.studentOwner, {
      version: 1, firstName: 'Ana', lastName: 'Kovač', fullName: 'Ana Kovač', projectId, signerId, lockedAt: T1,
    });
    assert.deepEqual(record.events.map((e) => [e.type, e.label, e.time]), [
      ['student-owner-locked', 'Student name registered and locked', T1],
      ['create-and-save', 'Project created and saved', T1],
    ]);
    assert.deepEqual(record.events[0].details, { firstName: 'Ana', lastName: 'Kovač', projectId, signerId, legacyDocument: false });
    assert.deepEqual(record.events[1].details, { contentSha256: built.manifest.contentSha256, kind: 'document' });
    assert.equal(record.createdAt, T1);
    assert.deepEqual(plain(built.verification), { status: 'verified', signerId, contentSha256: built.manifest.contentSha256, eventCount: 2 });
    assert.deepEqual(plain(built.content), sampleDocument());
  });

  it('takes title and createdAt from the save, the document, its metadata, or defaults', async () => {
    const cases = [
      [{ title: 'Given' }, { title: 'Doc', metadata: { title: 'Meta' } }, 'Given', T1],
      [{}, { title: 'Doc', createdAt: '2025-01-01T00:00:00.000Z', metadata: { title: 'Meta' } }, 'Doc', '2025-01-01T00:00:00.000Z'],
      [{}, { title: '', metadata: { title: 'Meta', createdAt: '2024-06-01T00:00:00.000Z' } }, 'Meta', '2024-06-01T00:00:00.000Z'],
      [{}, { blocks: [] }, 'Untitled', T1],
    ];
    for (const [extra, content, title, createdAt] of cases) {
      const result = await env.browser.build(content, { ...PACKAGE_OPTIONS, timestamp: T1, ...extra });
      assert.deepEqual([result.manifest.title, result.manifest.createdAt], [title, createdAt], JSON.stringify(content));
    }
  });

  it('without an owner request the package is sealed but has no owner', async () => {
    const result = await env.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, timestamp: T1, projectId: 'project-given' });
    assert.equal(result.manifest.projectId, 'project-given');
    assert.equal(result.authorship.studentOwner, undefined);
    assert.deepEqual(plain(result.authorship.events.map((e) => e.type)), ['create-and-save']);
    assert.equal(result.verification.status, 'verified');
  });

  it('refuses content that is not an object and an owner request without names', async () => {
    for (const content of [null, [], 'text', 3]) {
      await assert.rejects(env.browser.build(content, owned()), { message: 'Project content is required.' });
    }
    await assert.rejects(env.browser.build(sampleDocument(), owned({ studentOwner: undefined })),
      { message: 'First name and family name are required.' });
  });

  it('sha256 and the evidence operations are available from the module', async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    assert.equal(await env.browser.sha256(bytes), sha256Hex(Buffer.from(bytes)));
    assert.equal(env.browser.VERSION, '0.19.0-WIP');
    const record = env.browser.appendEvent(env.browser.createRecord(T1), { type: 'save', time: T1 });
    const sealed = await env.browser.seal(record);
    assert.equal((await env.browser.verify(sealed)).status, 'verified');
  });
});

describe('saving over a previous package', () => {
  let env;
  let first;
  before(async () => {
    env = loadPackageScripts();
    first = await env.browser.build(sampleDocument(), owned());
  });

  it('keeps projectId and createdAt, and appends content-change and save events', async () => {
    const second = await env.browser.build(sampleDocument('Second draft'), owned({
      previousBytes: first.buffer, studentOwner: undefined, timestamp: T2, projectId: 'ignored-when-a-previous-exists',
    }));
    assert.equal(second.manifest.projectId, first.manifest.projectId);
    assert.equal(second.manifest.createdAt, first.manifest.createdAt);
    assert.equal(second.manifest.updatedAt, T2);
    const events = plain(second.authorship.events);
    assert.deepEqual(events.map((e) => [e.type, e.label, e.time]), [
      ['student-owner-locked', 'Student name registered and locked', T1],
      ['create-and-save', 'Project created and saved', T1],
      ['content-modified', 'Document content changed', T2],
      ['save', 'Project saved', T2],
    ]);
    assert.deepEqual(events[2].details, {
      kind: 'document', previousContentSha256: first.manifest.contentSha256, contentSha256: second.manifest.contentSha256,
    });
    assert.deepEqual(events.slice(0, 2), plain(first.authorship.events), 'earlier events stay as they were');
    assert.deepEqual(plain(second.authorship.studentOwner), plain(first.authorship.studentOwner));
    assert.equal(second.verification.status, 'verified');
    assert.equal(second.manifest.evidence.eventCount, 4);

    const third = await env.browser.build(sampleDocument('Second draft'), owned({
      previousBytes: second.buffer, studentOwner: { firstName: '  Ana ', lastName: 'Kovač  ' }, eventType: 'save-as', timestamp: T2,
    }));
    assert.deepEqual(plain(third.authorship.events.slice(4).map((e) => [e.type, e.label])), [['save-as', 'Project saved']],
      'unchanged content adds no content-change event; the same names are accepted');
  });

  it('keeps the previous manifest key order and unknown keys; missing keys are appended', async () => {
    const reordered = await rewritePackage(env.core, first.buffer, {
      'manifest.json': editJson((m) => {
        const { title, evidence, ...rest } = m;
        return { custom: { keep: true }, evidence, ...rest };
      }),
    });
    const next = await env.browser.build(sampleDocument(), owned({ previousBytes: reordered, studentOwner: undefined, timestamp: T2, title: 'New title' }));
    const keys = Object.keys(JSON.parse(entryText(next.buffer, 'manifest.json')));
    assert.deepEqual(keys, ['custom', 'evidence', ...MANIFEST_ORDER.filter((k) => k !== 'title' && k !== 'evidence'), 'title']);
    assert.deepEqual(plain(next.manifest.custom), { keep: true });
    assert.equal(next.manifest.title, 'New title');
    assert.equal(next.manifest.evidence.eventCount, 3);
  });

  it('carries a deflated media entry over byte for byte, after the JSON entries', async () => {
    const media = Buffer.from('media bytes '.repeat(100));
    const compressed = zlib.deflateRawSync(media);
    const withMedia = await rewritePackage(env.core, first.buffer, {}, {
      add: [
        { name: 'media/clip.webm', compressedData: new Uint8Array(compressed), method: 8, size: media.length, crc32: zlib.crc32(media) },
        { name: 'media/a.png', data: new Uint8Array([1, 2, 3]) },
      ],
    });
    const next = await env.browser.build(sampleDocument('Third'), owned({ previousBytes: withMedia, studentOwner: undefined, timestamp: T2 }));
    const entries = entriesOf(next.buffer);
    assert.deepEqual(entries.map((e) => [e.name, e.method]), [
      ['manifest.json', 0], ['document.json', 0], ['creation-evidence.json', 0], ['media/clip.webm', 8], ['media/a.png', 0],
    ]);
    const session = env.core.open(next.buffer);
    const carried = session.compressedEntry('media/clip.webm');
    assert.ok(Buffer.from(carried.compressedData).equals(compressed));
    assert.deepEqual([carried.method, carried.size, carried.crc32], [8, media.length, zlib.crc32(media)]);
    assert.ok(entries[3].data.equals(media));
  });

  it('folds in extra events: skips repeats and non-objects, stamps missing times with the save time', async () => {
    const knownId = first.authorship.events[0].id;
    const next = await env.browser.build(sampleDocument('Fourth'), owned({
      previousBytes: first.buffer, studentOwner: undefined, timestamp: T2,
      extraEvidenceEvents: [
        { id: 'paste-1', type: 'text-paste', time: '2026-02-02T09:00:00.000Z', details: { chars: 12 }, extra: 'dropped' },
        'not an event',
        { id: 'paste-1', type: 'text-paste' },
        { id: knownId, type: 'active-work' },
        { type: 'active-work', label: 'Writing' },
        null,
      ],
    }));
    const events = plain(next.authorship.events.slice(2));
    assert.deepEqual(events.map((e) => [e.type, e.time]), [
      ['content-modified', T2], ['text-paste', '2026-02-02T09:00:00.000Z'], ['active-work', T2], ['save', T2],
    ]);
    assert.equal(events[1].id, 'paste-1');
    assert.deepEqual(events[1].details, { chars: 12 });
    assert.equal(events[1].extra, undefined);
    assert.match(events[2].id, /^[0-9a-f-]{36}$/);
    assert.equal(events[2].label, 'Writing');
  });

  it('registers a name on a document saved before without one', async () => {
    const unowned = await env.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, timestamp: T1 });
    const next = await env.browser.build(sampleDocument(), owned({ previousBytes: unowned.buffer, timestamp: T2 }));
    const record = plain(next.authorship);
    assert.deepEqual(record.events.map((e) => e.type), ['create-and-save', 'student-owner-locked', 'save']);
    assert.equal(record.events[1].details.legacyDocument, true);
    assert.equal(record.studentOwner.lockedAt, T2);
    assert.deepEqual(Object.keys(record).slice(-2), ['studentOwner', 'integrity']);
  });

  it('refuses a changed name, a damaged previous package and another computer, and hands out no bytes', async () => {
    const damaged = await rewritePackage(env.core, first.buffer, {
      'creation-evidence.json': editJson((r) => { r.events[1].label = 'Edited'; }),
    }, { rehash: true });
    const cases = [
      ['a locked name changed', owned({ previousBytes: first.buffer, studentOwner: { firstName: 'Ana', lastName: 'Horvat' } }),
        'Student name is permanently locked after first save.'],
      ['a previous package that no longer verifies', owned({ previousBytes: damaged, studentOwner: undefined }),
        'Orlix Write student signature or document ownership is invalid.'],
    ];
    for (const [label, options, message] of cases) {
      await assert.rejects(env.browser.build(sampleDocument(), options), { message }, label);
    }
    // The other computer's host has no identity with the locked signer id:
    // the student is told the document is locked to the original key.
    const home = env.bridge.computer;
    const elsewhere = createComputer();
    await elsewhere.identity(null);
    env.bridge.use(elsewhere);
    try {
      await assert.rejects(env.browser.build(sampleDocument(), owned({ previousBytes: first.buffer, studentOwner: undefined })),
        { message: 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.' });
      assert.equal(elsewhere.calls.sign, 0, 'nothing was signed');
    } finally {
      env.bridge.use(home);
    }
  });
});

describe('carrying over entries that cannot be re-wrapped', () => {
  it('an encrypted entry in the previous package stops the save', async () => {
    const env = loadPackageScripts();
    const first = await env.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, timestamp: T1 });
    const entries = entriesOf(first.buffer).map((e) => ({ name: e.name, data: e.data }));
    const previous = rawZip([...entries, { name: 'media/secret.bin', data: 'sealed', flags: 0x0801 }]);
    assert.equal((await env.browser.inspect(previous, PACKAGE_OPTIONS)).verification.status, 'verified', 'it still opens');
    await assert.rejects(env.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, previousBytes: previous, timestamp: T2 }),
      { message: 'Encrypted packages are unsupported.' });
  });
});

describe('re-signing refused through the binding check', () => {
  it('an identity that answers with another signer id cannot save an owned document', async () => {
    const home = createComputer();
    const bridge = createEvidenceBridge(home);
    const env = loadPackageScripts({ bridge });
    const first = await env.browser.build(sampleDocument(), owned());
    // A host that ignores the wanted signer id and hands out its own identity.
    const careless = createComputer();
    await careless.identity(null);
    bridge.use({ ...careless, identity: () => careless.identity(null) });
    await assert.rejects(env.browser.build(sampleDocument(), owned({ previousBytes: first.buffer, studentOwner: undefined })),
      { message: 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.' });
  });
});

describe('the read-back of a new package', () => {
  for (const [label, options, message] of [
    ['owned', owned(), 'Orlix Write student signature or document ownership is invalid.'],
    ['unowned', { ...PACKAGE_OPTIONS, timestamp: T1 }, 'Orlix Write Creation Evidence signature or hash chain is invalid.'],
  ]) {
    it(`fails the build when the seal does not verify (${label})`, async () => {
      const computer = createComputer();
      // Signs something other than the payload it was given.
      const forging = { ...computer, sign: (signerId, payload) => computer.sign(signerId, `${payload} `) };
      const env = loadPackageScripts({ bridge: createEvidenceBridge(forging) });
      await assert.rejects(env.browser.build(sampleDocument(), options), { message });
    });
  }
});

describe('a build with the host checked signing command', () => {
  it('reads the new package back without sending the payload to verify it, and it verifies anywhere', async () => {
    const env = loadPackageScripts({ bridge: createEvidenceBridge(createComputer(), { checked: true }) });
    const calls = env.bridge.computer.calls;
    const first = await env.browser.build(sampleDocument(), owned());
    const second = await env.browser.build(sampleDocument('Again'), owned({
      previousBytes: first.buffer, studentOwner: undefined, timestamp: T2,
      extraEvidenceEvents: [{ id: 'w1', type: 'active-work', time: T1, details: { activeMs: 15000 } }],
    }));
    assert.deepEqual({ ...calls }, { identity: 2, sign: 0, signChecked: 2, signContinued: 0, verify: 0 });
    for (const built of [first, second]) assert.equal(built.verification.status, 'verified');
    assert.deepEqual(plain(second.authorship.events).map((e) => e.type), ['student-owner-locked', 'create-and-save', 'content-modified', 'active-work', 'save']);
    // The stored record is the engine's two-space JSON of the sealed record.
    assert.equal(entryText(second.buffer, 'creation-evidence.json'), jsonText(plain(second.authorship)));
    assert.equal(second.manifest.evidenceSha256, sha256Hex(entryText(second.buffer, 'creation-evidence.json')));

    // A session that saw none of it checks the signature over the payload itself.
    const reader = loadPackageScripts({ bridge: createEvidenceBridge(env.bridge.computer) });
    const opened = await reader.browser.inspect(second.buffer, PACKAGE_OPTIONS);
    assert.equal(opened.verification.status, 'verified');
    assert.equal(calls.verify, 1);
  });

  it('a later save sends only the record\'s new part when the host keeps the last payload, else the whole', async () => {
    const env = loadPackageScripts({ bridge: createEvidenceBridge(createComputer(), { checked: true, continued: true }) });
    const { calls } = env.bridge.computer;
    const events = (from, n) => Array.from({ length: n }, (_, i) => ({
      id: `w${from + i}`, type: 'active-work', time: T1, details: { activeMs: 15000, note: 'čćžšđ — 写作 🙂' },
    }));
    const first = await env.browser.build(sampleDocument(), owned({ extraEvidenceEvents: events(0, 40) }));
    const second = await env.browser.build(sampleDocument('Again'), owned({
      previousBytes: first.buffer, studentOwner: undefined, timestamp: T2, extraEvidenceEvents: events(40, 3),
    }));
    const third = await env.browser.build(sampleDocument('Third'), owned({
      previousBytes: second.buffer, studentOwner: undefined, timestamp: T2, extraEvidenceEvents: events(43, 2),
    }));
    assert.deepEqual([calls.signChecked, calls.signContinued], [1, 2], 'both later saves continued the payload');
    // The host forgot it (another document saved in between, a restart): the whole payload goes.
    env.bridge.computer.forgetPayloads();
    const fourth = await env.browser.build(sampleDocument('Fourth'), owned({
      previousBytes: third.buffer, studentOwner: undefined, timestamp: T2,
    }));
    assert.deepEqual([calls.signChecked, calls.signContinued], [2, 3]);
    const reader = loadPackageScripts({ bridge: createEvidenceBridge(env.bridge.computer) });
    for (const built of [second, third, fourth]) {
      assert.equal(built.verification.status, 'verified');
      assert.equal((await reader.browser.inspect(built.buffer, PACKAGE_OPTIONS)).verification.status, 'verified');
    }
    // lock, 40, create; change, 3, save; change, 2, save; change, save
    assert.equal(plain(fourth.authorship.events).length, 42 + 5 + 4 + 2);
  });

  for (const [label, answer] of [
    ['for another key', (computer, other) => async (signerId, payload) => ({
      ...(await computer.signChecked(signerId, payload)), publicKey: other.publicSpki,
    })],
    ['without its check', (computer) => async (signerId, payload) => {
      const { verified, ...rest } = await computer.signChecked(signerId, payload);
      return rest;
    }],
  ]) {
    it(`an answer ${label} is not taken: the seal is verified over the payload, and a forged one fails the build`, async () => {
      const computer = createComputer();
      const other = await createComputer().identity(null);
      const honest = { ...computer, signChecked: answer(computer, other) };
      const env = loadPackageScripts({ bridge: createEvidenceBridge(honest, { checked: true }) });
      const built = await env.browser.build(sampleDocument(), owned());
      assert.equal(built.verification.status, 'verified');
      assert.equal(computer.calls.verify, 1, 'the read-back verified the seal itself');

      const forging = {
        ...computer,
        signChecked: async (signerId, payload) => answer(computer, other)(signerId, `${payload} `),
      };
      const forged = loadPackageScripts({ bridge: createEvidenceBridge(forging, { checked: true }) });
      await assert.rejects(forged.browser.build(sampleDocument(), owned()),
        { message: 'Orlix Write student signature or document ownership is invalid.' });
    });
  }
});

describe('opening packages', () => {
  let env;
  const base = {};
  before(async () => {
    env = loadPackageScripts();
    base.owned = (await env.browser.build(sampleDocument(), owned())).buffer;
    base.unowned = (await env.browser.build(sampleDocument(), {
      ...PACKAGE_OPTIONS, timestamp: T1,
      extraEvidenceEvents: [
        { id: 'e1', type: 'active-work', time: '2026-01-31T08:00:00.000Z' },
        { id: 'e2', type: 'text-paste', time: '2026-01-31T08:05:00.000Z' },
      ],
    })).buffer;
    base.twice = (await env.browser.build(sampleDocument('Again'), owned({ previousBytes: base.owned, studentOwner: undefined, timestamp: T2 }))).buffer;

    // Sealed again on another computer, keeping the original signer id in the seal.
    const record = JSON.parse(entryText(base.owned, 'creation-evidence.json'));
    const home = env.bridge.computer;
    const other = createComputer();
    const otherIdentity = await other.identity(null);
    env.bridge.use(other);
    const resealed = plain(await env.evidence.seal(record, otherIdentity));
    env.bridge.use(home);
    resealed.integrity.signerId = record.integrity.signerId;
    base.resealedText = jsonText(resealed);
  });

  const evidence = (edit) => ({ 'creation-evidence.json': editJson(edit) });
  const drop = (name) => ({ [name]: () => null });
  const CHAIN = 'Orlix Write Creation Evidence signature or hash chain is invalid.';
  const OWNER = 'Orlix Write student signature or document ownership is invalid.';

  // [label, base package, entry changes, update the manifest hashes, expected message (null: opens)]
  const cases = [
    ['a valid owned package', 'owned', {}, false, null],
    ['a valid unowned package', 'unowned', {}, false, null],
    ['a document saved twice through the same identity', 'twice', {}, false, null],
    ['an event label changed', 'unowned', evidence((r) => { r.events[0].label = 'Changed'; }), true, CHAIN],
    ['an event label changed (owned)', 'owned', evidence((r) => { r.events[1].label = 'Changed'; }), true, OWNER],
    ['two events swapped', 'unowned', evidence((r) => { [r.events[0], r.events[1]] = [r.events[1], r.events[0]]; }), true, CHAIN],
    ['one event dropped', 'unowned', evidence((r) => { r.events.splice(1, 1); }), true, CHAIN],
    ['the seal algorithm written "Ed25519"', 'unowned', evidence((r) => { r.integrity.algorithm = 'Ed25519'; }), true, CHAIN],
    ['the seal algorithm written "Ed25519" (owned)', 'owned', evidence((r) => { r.integrity.algorithm = 'Ed25519'; }), true, OWNER],
    ['document.json edited', 'owned', { 'document.json': editJson((d) => { d.blocks.push('<p>more</p>'); }) }, false,
      'Orlix Write content integrity check failed.'],
    ['document.json edited with contentSha256 updated', 'owned', { 'document.json': editJson((d) => { d.blocks.push('<p>more</p>'); }) }, true,
      'Orlix Write Creation Evidence does not match current content.'],
    ['the evidence edited without its manifest hash', 'unowned', evidence((r) => { r.events[0].label = 'Changed'; }), false,
      'Orlix Write Creation Evidence hash does not match the package.'],
    ['manifest.json missing', 'owned', drop('manifest.json'), false, 'Orlix Write project is missing manifest.json.'],
    ['document.json missing', 'owned', drop('document.json'), false, 'Orlix Write project is missing document.json.'],
    ['creation-evidence.json missing', 'owned', drop('creation-evidence.json'), false, 'Orlix Write project is missing creation-evidence.json.'],
    ['version 2', 'owned', { 'manifest.json': editJson((m) => { m.version = 2; }) }, false, 'Unsupported Orlix Write project version.'],
    ['another schema', 'owned', { 'manifest.json': editJson((m) => { m.schema = 'orlix.sheet'; }) }, false, 'Unsupported Orlix Write project version.'],
    ['the version written as text "1"', 'owned', { 'manifest.json': editJson((m) => { m.version = '1'; }) }, false, null],
    ['an owned document re-sealed with another key', 'owned', { 'creation-evidence.json': () => base.resealedText }, true,
      'Orlix Write signer fingerprint does not match the public key.'],
    ['only the seal signerId edited (owned)', 'owned', evidence((r) => { r.integrity.signerId = 'f'.repeat(24); }), true, OWNER],
    ['the seal removed (owned)', 'owned', evidence((r) => { r.integrity = null; }), true, OWNER],
    ['the seal removed (unowned) opens unsigned', 'unowned', evidence((r) => { r.integrity = null; }), true, null],
    ['the owner lock event removed', 'owned', evidence((r) => { r.events.shift(); }), true, OWNER],
    ['a reindented document.json', 'owned', { 'document.json': (t) => `${JSON.stringify(JSON.parse(t), null, 4)}` }, false, null],
    ['a changed sealedAt', 'owned', evidence((r) => { r.integrity.sealedAt = '2030-01-01T00:00:00.000Z'; }), true, null],
    ['a manifest that is not JSON', 'owned', { 'manifest.json': () => '{ not json' }, false, 'Invalid Orlix Write project package.'],
    ['a manifest that is a list', 'owned', { 'manifest.json': () => '[]\n' }, false, 'Invalid Orlix Write project package.'],
  ];

  for (const [label, from, changes, rehash, message] of cases) {
    it(`${label}: ${message ?? 'opens'}`, async () => {
      const bytes = await rewritePackage(env.core, base[from], typeof changes === 'function' ? changes() : changes, { rehash });
      const run = env.browser.inspect(bytes, PACKAGE_OPTIONS);
      if (message) {
        await assert.rejects(run, { message });
      } else {
        const result = await run;
        const record = JSON.parse(entryText(bytes, 'creation-evidence.json'));
        const expectedStatus = record.integrity ? 'verified' : 'unsigned';
        assert.equal(result.verification.status, expectedStatus);
        assert.equal(result.verification.eventCount, record.events.length);
        assert.equal(result.verification.contentSha256, sha256Hex(jsonText(JSON.parse(entryText(bytes, 'document.json')))));
        assert.deepEqual(plain(result.manifest), JSON.parse(entryText(bytes, 'manifest.json')));
        assert.equal(result.session.entryCount, 3);
        assert.equal(result.bytes, bytes);
      }
    });
  }

  it('checks a recording named by the manifest', async () => {
    const audio = Buffer.from('recorded audio');
    const withRecording = (sha256) => rewritePackage(env.core, base.owned, {
      'manifest.json': editJson((m) => { m.recording = { path: 'media/rec.webm', sha256 }; }),
    }, { add: [{ name: 'media/rec.webm', data: new Uint8Array(audio) }] });
    const withoutEntry = await rewritePackage(env.core, base.owned, {
      'manifest.json': editJson((m) => { m.recording = { path: 'media/rec.webm', sha256: sha256Hex(audio) }; }),
    });
    await assert.rejects(env.browser.inspect(withoutEntry, PACKAGE_OPTIONS), { message: 'Orlix Write recording is missing from the project package.' });
    await assert.rejects(env.browser.inspect(await withRecording('0'.repeat(64)), PACKAGE_OPTIONS), { message: 'Orlix Write recording integrity check failed.' });
    assert.equal((await env.browser.inspect(await withRecording(sha256Hex(audio)), PACKAGE_OPTIONS)).verification.status, 'verified');
  });

  it('an archive with only an end record misses manifest.json; without the ZIP module nothing opens', async () => {
    await assert.rejects(env.browser.inspect(rawZip([]), PACKAGE_OPTIONS), { message: 'Orlix Write project is missing manifest.json.' });
    const bare = loadPackageScripts({ withCore: false });
    await assert.rejects(bare.browser.inspect(base.owned, PACKAGE_OPTIONS), { message: 'Orlix package runtime is unavailable.' });
    await assert.rejects(bare.browser.build(sampleDocument(), owned()), { message: 'Orlix package runtime is unavailable.' });
  });

  it('opens packages whose JSON entries another writer deflated, in the page and on the desktop', async () => {
    const session = env.core.open(base.owned);
    const entries = [];
    for (const name of session.list()) {
      const data = Buffer.from(await session.read(name));
      entries.push({ name, compressedData: new Uint8Array(zlib.deflateRawSync(data)), method: 8, size: data.length, crc32: zlib.crc32(data) });
    }
    const deflated = env.core.buildHybrid(entries);
    assert.equal((await env.browser.inspect(deflated, PACKAGE_OPTIONS)).verification.status, 'verified');
    const host = createInflateHost();
    const desktop = loadPackageScripts({ desktop: host, streams: false, bridge: env.bridge });
    assert.equal((await desktop.browser.inspect(deflated, PACKAGE_OPTIONS)).verification.status, 'verified');
    assert.equal(host.calls.length, 3);
  });
});
