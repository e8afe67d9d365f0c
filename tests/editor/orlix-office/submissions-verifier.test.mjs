// Verify submissions checks each file as an open does; a file picked through
// the host comes with the host's check of its record, which stands in for the
// record check here when it covers exactly these bytes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from '../load.mjs';
import {
  loadPackageScripts, rewritePackage, editJson, sampleDocument, PACKAGE_OPTIONS, STUDENT, sha256Hex,
} from '../fixtures/packages/package-fixtures.mjs';
import { createComputer, createEvidenceBridge } from '../fixtures/packages/evidence-host.mjs';

const REPORT = 'editor/assets/js/orlix-office/evidence-report.js';
const VERIFIER = 'editor/assets/js/orlix-office/submissions-verifier.js';

// The verifier over the package module of `env`, in a scope of its own.
function verifierOver(env) {
  const scope = loadEditorScripts([REPORT, VERIFIER], {
    OrlixTesselPackageBrowser: env.browser, OrlixOfficePlatform: {},
  });
  return scope.OrlixSubmissionsVerifier;
}

// The answer the host's native check gives for `bytes`.
async function hostAnswer(env, bytes, status) {
  const session = env.core.open(bytes);
  const entry = session.entry('creation-evidence.json');
  const text = await session.text('creation-evidence.json');
  const record = JSON.parse(text);
  return {
    status, problem: '', signerId: record.integrity ? record.integrity.signerId : '', evidenceSha256: sha256Hex(text),
    eventCount: record.events.length, entrySize: entry.size, entryCrc32: entry.crc32, packageBytes: bytes.byteLength,
  };
}

describe('a submission with the host check of its record', () => {
  it('is verified without sending its record for a signature check, and damage keeps its message', async () => {
    const computer = createComputer();
    const maker = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const built = await maker.browser.build(sampleDocument(), {
      ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: STUDENT, timestamp: '2026-02-01T10:00:00.000Z',
    });
    const damaged = await rewritePackage(maker.core, built.buffer, {
      'creation-evidence.json': editJson((record) => { record.events[1].label = 'Edited later'; }),
    }, { rehash: true });
    const env = loadPackageScripts({ bridge: createEvidenceBridge(computer) });
    const verifier = verifierOver(env);
    const good = await hostAnswer(env, built.buffer, 'verified');

    const before = computer.calls.verify;
    const row = await verifier.checkFile({ name: 'ana.owrite', path: '/class/ana.owrite', bytes: built.buffer, evidenceCheck: good });
    assert.equal(row.status, 'verified');
    assert.equal(row.fingerprint, built.authorship.integrity.signerId);
    assert.equal(row.student, 'Ana Kovač');
    assert.equal(computer.calls.verify, before, 'the record was sent for a signature check');

    // The good answer handed over with damaged bytes, and the host's own
    // refusal of them: the record is checked here and the row says why.
    for (const evidenceCheck of [good, await hostAnswer(env, damaged, 'modified')]) {
      const refused = await verifier.checkFile({ name: 'd.owrite', path: '/class/d.owrite', bytes: damaged, evidenceCheck });
      assert.equal(refused.status, 'invalid');
      assert.equal(refused.message, 'Orlix Write student signature or document ownership is invalid.');
    }
    // Without an answer the record is checked here.
    const plainRow = await verifier.checkFile({ name: 'ana.owrite', path: '/class/ana.owrite', bytes: built.buffer });
    assert.equal(plainRow.status, 'verified');
  });
});
