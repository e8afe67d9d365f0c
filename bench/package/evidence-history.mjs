// Builds the evidence side of the benchmark: authorship journal events of the
// kinds a student's writing produces, and an owned, sealed package whose
// record already holds a long history of them (what a document that has been
// saved many times carries into its next save).
import crypto from 'node:crypto';
import { jsonText, rewritePackage, editJson, STUDENT } from '../../tests/editor/fixtures/packages/package-fixtures.mjs';

const START = Date.parse('2026-01-10T08:00:00.000Z');

// The i-th journal event since the document was created: mostly activity
// checkpoints (every 15 s of work), with pastes and imports in between.
export function journalEvent(i, random, startMs = START) {
  const time = new Date(startMs + i * 15000).toISOString();
  const roll = random();
  if (roll < 0.82) {
    return {
      id: crypto.randomUUID(),
      time,
      type: 'active-work',
      label: 'Active work',
      details: {
        activeMs: 15000,
        keystrokes: 20 + Math.floor(random() * 90),
        deletions: Math.floor(random() * 12),
        wordsAdded: Math.floor(random() * 25),
      },
    };
  }
  if (roll < 0.95) {
    const length = 20 + Math.floor(random() * 400);
    return {
      id: crypto.randomUUID(),
      time,
      type: 'text-paste',
      label: 'Text pasted',
      details: {
        characters: length,
        source: random() < 0.5 ? 'external' : 'internal',
        textSha256: crypto.createHash('sha256').update(`paste-${i}`).digest('hex'),
      },
    };
  }
  if (roll < 0.99) {
    return {
      id: crypto.randomUUID(), time, type: 'object-paste', label: 'Object pasted',
      details: { objectKind: 'image', bytes: 10000 + Math.floor(random() * 500000) },
    };
  }
  return {
    id: crypto.randomUUID(), time, type: 'content-import', label: 'Content imported',
    details: { format: 'html', characters: 200 + Math.floor(random() * 4000) },
  };
}

// A sealed record body with `total` events: the owner lock, journal events and
// a save event after every 40 of them, the last event being the save of
// `contentSha256`. Events are normalized by the evidence module itself.
function historyEvents(evidence, firstEvents, total, contentSha256, random) {
  const events = firstEvents.map((event) => JSON.parse(JSON.stringify(event)));
  let journal = 0;
  while (events.length < total - 1) {
    if (journal > 0 && journal % 40 === 0) {
      events.push(evidence.normalizeEvidenceEvent({
        time: new Date(START + journal * 15000).toISOString(),
        type: 'save',
        label: 'Project saved',
        details: { contentSha256: crypto.createHash('sha256').update(`version-${journal}`).digest('hex'), kind: 'document' },
      }));
    } else {
      events.push(evidence.normalizeEvidenceEvent(journalEvent(journal, random)));
    }
    journal += 1;
  }
  events.push(evidence.normalizeEvidenceEvent({
    time: new Date(START + (journal + 1) * 15000).toISOString(),
    type: 'save',
    label: 'Project saved',
    details: { contentSha256, kind: 'document' },
  }));
  return events;
}

// An owned package of `doc` whose record holds `eventCount` events, made the
// way the save path leaves it: first signed save through build(), then the
// history written into the record, sealed by the same identity, and the
// manifest's hashes and event count brought up to date.
export async function previousPackage(env, doc, eventCount, random) {
  const { browser, evidence, core } = env;
  const first = await browser.build(doc, {
    studentOwnerMode: 'required', studentOwner: STUDENT, timestamp: new Date(START).toISOString(),
  });
  const record = JSON.parse(JSON.stringify(first.authorship));
  record.events = historyEvents(evidence, record.events, eventCount, first.manifest.contentSha256, random);
  const signer = await evidence.identity(record.integrity.signerId);
  const sealed = JSON.parse(JSON.stringify(await evidence.seal(record, signer)));
  const bytes = await rewritePackage(core, first.buffer, {
    'creation-evidence.json': () => jsonText(sealed),
    'manifest.json': editJson((manifest) => { manifest.evidence.eventCount = sealed.events.length; }),
  }, { rehash: true });
  const check = await browser.inspect(bytes);
  if (check.verification.status !== 'verified' || check.verification.eventCount !== eventCount) {
    throw new Error(`The history package did not verify: ${JSON.stringify(check.verification)}`);
  }
  return { bytes, signer, record: sealed };
}

// A chained record of `eventCount` events sealed with the computer's key
// directly (the host would refuse payloads over its 16 MiB limit, and a large
// record is exactly what the verify benchmark needs).
export async function largeSealedRecord(env, eventCount, random) {
  const { evidence, bridge } = env;
  const signer = await evidence.identity(null);
  const owner = bridge.computer.identities.find((one) => one.signerId === signer.signerId);
  const record = evidence.createRecord('2026-01-10T08:00:00.000Z');
  for (let i = 0; i < eventCount; i += 1) record.events.push(evidence.normalizeEvidenceEvent(journalEvent(i, random)));
  const chained = JSON.parse(JSON.stringify(await evidence.rebuildChain(record)));
  const payload = evidence.canonicalText(chained);
  chained.integrity = {
    algorithm: 'ed25519',
    signature: crypto.sign(null, Buffer.from(payload, 'utf8'), owner.privateKey).toString('base64'),
    publicKey: signer.publicSpki,
    signerId: signer.signerId,
    sealedAt: new Date().toISOString(),
    format: 2,
  };
  return { record: chained, payloadBytes: Buffer.byteLength(payload, 'utf8'), publicSpki: signer.publicSpki };
}
