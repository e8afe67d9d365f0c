// An open of a file the desktop host read: the host's check of the evidence
// record (from its own copy of the file) stands in for the editor's when it
// checked exactly the bytes the editor holds; any other answer leaves the
// editor's own checks, and their messages, in charge.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  loadPackageScripts, rewritePackage, sampleDocument, PACKAGE_OPTIONS, STUDENT, sha256Hex,
} from '../fixtures/packages/package-fixtures.mjs';
import { createComputer, createEvidenceBridge } from '../fixtures/packages/evidence-host.mjs';

const T1 = '2026-02-01T10:00:00.000Z';

// A host double answering for `bytes` as the native check does: sizes and
// CRC-32 of the entry it read, the stored entry's hash and a verdict.
function hostFor(env, bytes, status, tokens) {
  return async (token) => {
    tokens.push(token);
    const session = env.core.open(bytes);
    const entry = session.entry('creation-evidence.json');
    const record = JSON.parse(await session.text('creation-evidence.json'));
    return {
      status,
      problem: '',
      signerId: record.integrity ? record.integrity.signerId : '',
      evidenceSha256: sha256Hex(await session.text('creation-evidence.json')),
      eventCount: record.events.length,
      entrySize: entry.size,
      entryCrc32: entry.crc32,
      packageBytes: bytes.byteLength,
    };
  };
}

describe('the host check of an opened file', () => {
  it('stands in for the chain walk and the signature check when it checked these bytes', async () => {
    const computer = createComputer();
    const maker = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const built = await maker.browser.build(sampleDocument(), {
      ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: STUDENT, timestamp: T1,
    });
    const bridge = createEvidenceBridge(computer);
    const env = loadPackageScripts({ bridge });
    const tokens = [];
    bridge.global.checkProject = hostFor(env, built.buffer, 'verified', tokens);
    const before = computer.calls.verify;
    const read = await env.browser.inspect(built.buffer, { ...PACKAGE_OPTIONS, projectToken: 'token-1' });
    assert.equal(read.verification.status, 'verified');
    assert.equal(read.verification.signerId, built.authorship.integrity.signerId);
    assert.deepEqual(tokens, ['token-1']);
    assert.equal(computer.calls.verify, before, 'the record was sent for a signature check');
  });

  it('is ignored for other bytes: a damaged record keeps its message', async () => {
    const computer = createComputer();
    const maker = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const built = await maker.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, timestamp: T1 });
    const damaged = await rewritePackage(maker.core, built.buffer, {
      'creation-evidence.json': (text) => {
        const record = JSON.parse(text);
        record.events[0].label = 'Edited afterwards';
        return `${JSON.stringify(record, null, 2)}\n`;
      },
    }, { rehash: true });
    const bridge = createEvidenceBridge(computer);
    const env = loadPackageScripts({ bridge });
    const tokens = [];
    // The host answers for the undamaged package it once read.
    bridge.global.checkProject = hostFor(env, built.buffer, 'verified', tokens);
    await assert.rejects(env.browser.inspect(damaged, { ...PACKAGE_OPTIONS, projectToken: 'token-2' }),
      { message: 'Orlix Write Creation Evidence signature or hash chain is invalid.' });
    assert.deepEqual(tokens, ['token-2']);
  });

  it('leaves a refusal by the host to the editor\'s own check and message', async () => {
    const computer = createComputer();
    const maker = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const built = await maker.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, timestamp: T1 });
    const bridge = createEvidenceBridge(computer);
    const env = loadPackageScripts({ bridge });
    bridge.global.checkProject = hostFor(env, built.buffer, 'modified', []);
    const before = computer.calls.verify;
    const read = await env.browser.inspect(built.buffer, { ...PACKAGE_OPTIONS, projectToken: 'token-3' });
    assert.equal(read.verification.status, 'verified');
    assert.equal(computer.calls.verify, before + 1);
  });
});

describe('the host check handed over with the bytes (Verify submissions)', () => {
  async function setup() {
    const computer = createComputer();
    const maker = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const built = await maker.browser.build(sampleDocument(), {
      ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: STUDENT, timestamp: T1,
    });
    const damaged = await rewritePackage(maker.core, built.buffer, {
      'creation-evidence.json': (text) => {
        const record = JSON.parse(text);
        record.events[0].label = 'Edited afterwards';
        return `${JSON.stringify(record, null, 2)}\n`;
      },
    }, { rehash: true });
    const bridge = createEvidenceBridge(computer);
    const env = loadPackageScripts({ bridge });
    bridge.global.checkProject = async () => { throw new Error('no token was given, nothing may be asked'); };
    const answer = async (bytes, status) => hostFor(env, bytes, status, [])('');
    return { computer, built, original: built.buffer, damaged, env, answer };
  }

  it('stands in for the record check when it covers these bytes', async () => {
    const { computer, built, env, answer } = await setup();
    const before = computer.calls.verify;
    const read = await env.browser.inspect(built.buffer, { hostCheck: await answer(built.buffer, 'verified') });
    assert.equal(read.verification.status, 'verified');
    assert.equal(read.verification.signerId, built.authorship.integrity.signerId);
    assert.equal(computer.calls.verify, before, 'the record was sent for a signature check');
  });

  const cases = [
    ['an answer for other bytes', (s) => s.answer(s.built.buffer, 'verified'), 'damaged',
      'Orlix Write student signature or document ownership is invalid.'],
    ['a refusal by the host', (s) => s.answer(s.damaged, 'modified'), 'damaged',
      'Orlix Write student signature or document ownership is invalid.'],
    ['an answer of another size', async (s) => ({ ...(await s.answer(s.built.buffer, 'verified')), packageBytes: 1 }), 'original', null],
    ['an answer without the stored hash', async (s) => ({ ...(await s.answer(s.built.buffer, 'verified')), evidenceSha256: null }), 'original', null],
  ];
  for (const [name, make, which, message] of cases) {
    it(`is not taken for ${name}: the editor checks the record itself`, async () => {
      const s = await setup();
      const before = s.computer.calls.verify;
      const reading = s.env.browser.inspect(s[which], { hostCheck: await make(s) });
      if (message) {
        await assert.rejects(reading, { message });
      } else {
        assert.equal((await reading).verification.status, 'verified');
        assert.equal(s.computer.calls.verify, before + 1);
      }
    });
  }
});
