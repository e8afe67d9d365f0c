// Package and evidence benchmark: how long a save of a large project takes in
// the editor's package modules, step by step, how long the read-back and the
// verification of a long evidence record take, and what the same bytes cost
// through plain JSON + Web Crypto and through the bare ZIP writer, all in one
// run so the figures read as ratios.
//
//   node bench/package/run.mjs [--runs 5] [--doc-mb 5] [--events 10000]
//        [--journal 24] [--verify-events 100000] [--extras 250,500,1000]
//        [--json out.json]
//
// The modules run unchanged in the sandbox the editor tests use, with the test
// fixtures' stand-ins for the host (Ed25519 signing identity on Node's crypto).
// Steps are timed by calling the modules' public functions one after the other
// with the same inputs that build() and inspect() pass them; the whole build()
// is timed as well so the sum of the steps can be checked against it.
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { loadPackageScripts, jsonText, sampleDocument, STUDENT } from '../../tests/editor/fixtures/packages/package-fixtures.mjs';
import { makeDocument, editedDocument, seededRandom } from './document-text.mjs';
import { journalEvent, previousPackage, largeSealedRecord } from './evidence-history.mjs';
import { Samples, printTable } from './timing.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '..', '..');

// Large records need more heap than Node's default, and runs are fairer with a
// collection between them: start again with both flags when they are missing.
if (typeof globalThis.gc !== 'function' && !process.argv.includes('--no-respawn')) {
  const child = spawnSync(process.execPath, [
    '--expose-gc', '--max-old-space-size=8192', fileURLToPath(import.meta.url), ...process.argv.slice(2), '--no-respawn',
  ], { stdio: 'inherit' });
  process.exit(child.status ?? 1);
}

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && process.argv[at + 1] !== undefined ? process.argv[at + 1] : fallback;
}

function positiveInteger(name, fallback) {
  const value = Number(option(name, fallback));
  if (!Number.isInteger(value) || value < 1) throw new Error(`--${name} must be a positive whole number, got ${option(name, fallback)}`);
  return value;
}

const runs = positiveInteger('runs', '5');
const docBytes = Math.round(Number(option('doc-mb', '5')) * 1024 * 1024);
const historyEvents = positiveInteger('events', '10000');
const journalCount = positiveInteger('journal', '24');
const verifyEvents = positiveInteger('verify-events', '100000');
const extrasSizes = option('extras', '250,500,1000').split(',').filter(Boolean).map(Number);
const jsonOut = option('json', '');
if (!(docBytes > 0)) throw new Error(`--doc-mb must be a positive number, got ${option('doc-mb')}`);
if (extrasSizes.some((n) => !Number.isInteger(n) || n < 1)) throw new Error(`--extras takes positive whole numbers, got ${option('extras')}`);

const HOST_PAYLOAD_LIMIT = 16777216;
const ENTRY_NAMES = ['manifest.json', 'document.json', 'creation-evidence.json'];
const utf8 = new TextEncoder();
const collect = () => { if (typeof globalThis.gc === 'function') globalThis.gc(); };
const mb = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;

function expect(condition, message) {
  if (!condition) throw new Error(`Benchmark self-check failed: ${message}`);
}

// The reference floors: one compact stringify plus one Web Crypto digest of a
// value, and the ZIP layout with CRC-32 computed natively.
async function stringifyAndDigest(value) {
  return Buffer.from(await crypto.subtle.digest('SHA-256', utf8.encode(JSON.stringify(value)))).toString('hex');
}

function nativeZipFloor(texts) {
  const parts = texts.map((text) => Buffer.from(text, 'utf8'));
  const crcs = parts.map((part) => zlib.crc32(part));
  return { bytes: Buffer.concat(parts), crcs };
}

// --- 1. A save of a large project -------------------------------------------

async function saveOnce(env, fixture, samples, measured) {
  const { browser, evidence, core, bridge } = env;
  const { previousBytes, doc, extras, now } = fixture;
  const s = measured ? samples : new Samples();
  const steps = {};
  const step = async (name, fn) => {
    const value = await s.time(name, fn);
    steps[name] = true;
    return value;
  };

  // The steps of build(), in its order.
  const previous = await step('read previous package (inspect + verify)', () => browser.inspect(previousBytes));
  const contentText = await step('serialise document', () => jsonText(doc));
  const contentSha256 = await step('hash document', () => browser.sha256(contentText));
  const owner = previous.authorship.studentOwner;
  const signer = await step('signing identity (host)', () => evidence.identity(owner.signerId));
  const record = await step(`append events (1 change, ${extras.length} journal, 1 save)`, async () => {
    let out = await evidence.appendEvent(previous.authorship, {
      time: now, type: 'content-modified', label: 'Document content changed',
      details: { kind: 'document', previousContentSha256: previous.manifest.contentSha256, contentSha256 },
    });
    for (const extra of extras) out = await evidence.appendEvent(out, extra);
    return evidence.appendEvent(out, {
      time: now, type: 'save', label: 'Project saved', details: { contentSha256, kind: 'document' },
    });
  });
  const chained = await step('rebuild chain', () => evidence.rebuildChain(record));
  const payload = await step('canonical text (signing payload)', () => evidence.canonicalText(chained));
  const signature = await step('sign (host)', () => bridge.global.sign(signer.signerId, payload));
  chained.integrity = {
    algorithm: 'ed25519', signature, publicKey: signer.publicSpki, signerId: signer.signerId, sealedAt: now, format: 2,
  };
  const evidenceText = await step('serialise record', () => jsonText(chained));
  const evidenceSha256 = await step('hash record', () => browser.sha256(evidenceText));
  const manifest = {
    ...previous.manifest,
    updatedAt: now,
    contentSha256,
    evidenceSha256,
    evidence: { ...previous.manifest.evidence, eventCount: chained.events.length },
  };
  const entries = [
    { name: ENTRY_NAMES[0], data: jsonText(manifest) },
    { name: ENTRY_NAMES[1], data: contentText },
    { name: ENTRY_NAMES[2], data: evidenceText },
  ];
  const buffer = await step('ZIP build (buildHybrid)', () => core.buildHybrid(entries));
  const check = await step('read-back (inspect + verify)', () => browser.inspect(buffer));
  expect(check.verification.status === 'verified', `step-by-step package verifies (${check.verification.status})`);

  // Inside the read-back.
  const session = await s.time('  open + read + parse entries', async () => {
    const opened = core.open(buffer);
    const parsed = {};
    for (const name of ENTRY_NAMES) parsed[name] = JSON.parse(await opened.text(name));
    return parsed;
  });
  const readRecord = session['creation-evidence.json'];
  await s.time('  re-serialise + hash document', async () => browser.sha256(jsonText(session['document.json'])));
  await s.time('  re-serialise + hash record', async () => browser.sha256(jsonText(readRecord)));
  const chainOk = await s.time('  chain check (chainValid)', () => evidence.chainValid(readRecord));
  const readPayload = await s.time('  canonical text (verify payload)', () => evidence.canonicalText(readRecord));
  const signatureOk = await s.time('  signature check (host)', () => bridge.global.verify(
    readRecord.integrity.publicKey, readRecord.integrity.signature, readPayload,
  ));
  expect(chainOk === true && signatureOk === true, 'read-back chain and signature check out');
  // The chain check split in its two halves: canonical text of every event's
  // core, and the awaited SHA-256 per link; then the same links hashed
  // synchronously by Node, the floor for per-event hashing.
  const cores = await s.time('    event cores to canonical text', () => readRecord.events.map(
    (event) => evidence.canonicalText(evidence.eventCore(event)),
  ));
  const last = await s.time('    awaited sha256() per link', async () => {
    let previousHash = '';
    for (const core of cores) previousHash = await evidence.sha256(`${previousHash}\n${core}`);
    return previousHash;
  });
  const lastSync = await s.time('    ref: node:crypto SHA-256 per link', () => {
    let previousHash = '';
    for (const core of cores) previousHash = crypto.createHash('sha256').update(`${previousHash}\n${core}`).digest('hex');
    return previousHash;
  });
  expect(last === readRecord.events.at(-1).chainHash && lastSync === last, 'the split chain check ends on the stored hash');

  // The references, over the same values and bytes.
  await s.time('ref: stringify + digest of document', () => stringifyAndDigest(doc));
  await s.time('ref: stringify + digest of record', () => stringifyAndDigest(chained));
  await s.time('ref: buildStored of the same entries', () => core.buildStored(entries));
  await s.time('ref: native concat + zlib.crc32', () => nativeZipFloor(entries.map((entry) => entry.data)));

  // The real thing, end to end, with the same inputs, on a collected heap
  // like the step sequence above.
  collect();
  const built = await s.time('build() end to end', () => browser.build(doc, {
    previousBytes, extraEvidenceEvents: extras, timestamp: now,
  }));
  const expectedEvents = previous.verification.eventCount + extras.length + 2;
  expect(built.verification.status === 'verified', `build() result verifies (${built.verification.status})`);
  expect(built.verification.eventCount === expectedEvents, `build() holds ${expectedEvents} events (${built.verification.eventCount})`);
  expect(check.verification.eventCount === expectedEvents, 'step-by-step package holds as many events as build()');
  expect(built.manifest.contentSha256 === contentSha256, 'build() and the steps hash the document alike');
  return {
    stepNames: Object.keys(steps),
    sizes: {
      packageBytes: buffer.length,
      documentBytes: Buffer.byteLength(contentText, 'utf8'),
      recordBytes: Buffer.byteLength(evidenceText, 'utf8'),
      payloadBytes: Buffer.byteLength(payload, 'utf8'),
      events: chained.events.length,
    },
  };
}

async function benchSave(env) {
  console.log(`Preparing a ${mb(docBytes)} document and a package whose record holds ${historyEvents} events...`);
  const { doc, random } = makeDocument({ htmlBytes: docBytes });
  const history = await previousPackage(env, doc, historyEvents, random);
  const edited = editedDocument(doc, random);
  const extras = Array.from({ length: journalCount }, (_, i) => journalEvent(historyEvents + i, random));
  const fixture = { previousBytes: history.bytes, doc: edited, extras, now: '2026-03-01T12:00:00.000Z' };

  const samples = new Samples();
  let info;
  for (let run = 0; run <= runs; run += 1) {
    collect();
    info = await saveOnce(env, fixture, samples, run > 0);  // run 0 warms up
  }
  const m = (name) => samples.median(name);
  const refDoc = m('ref: stringify + digest of document');
  const refRecord = m('ref: stringify + digest of record');
  const refBoth = refDoc + refRecord;
  const refs = {
    'serialise document': ['doc stringify+digest', refDoc],
    'hash document': ['doc stringify+digest', refDoc],
    'read previous package (inspect + verify)': ['doc+record floor', refBoth],
    'rebuild chain': ['record stringify+digest', refRecord],
    'canonical text (signing payload)': ['record stringify+digest', refRecord],
    'serialise record': ['record stringify+digest', refRecord],
    'hash record': ['record stringify+digest', refRecord],
    'ZIP build (buildHybrid)': ['buildStored', m('ref: buildStored of the same entries')],
    'read-back (inspect + verify)': ['doc+record floor', refBoth],
    '  open + read + parse entries': ['doc+record floor', refBoth],
    '  re-serialise + hash document': ['doc stringify+digest', refDoc],
    '  re-serialise + hash record': ['record stringify+digest', refRecord],
    '  chain check (chainValid)': ['record stringify+digest', refRecord],
    '  canonical text (verify payload)': ['record stringify+digest', refRecord],
    '    event cores to canonical text': ['record stringify+digest', refRecord],
    '    awaited sha256() per link': ['node:crypto per link', m('    ref: node:crypto SHA-256 per link')],
  };
  refs[`append events (1 change, ${journalCount} journal, 1 save)`] = ['record stringify+digest', refRecord];

  const stepTotal = info.stepNames.reduce((sum, name) => sum + m(name), 0);
  const rows = info.stepNames.map((name) => ({
    label: name, ms: m(name), share: m(name) / stepTotal, refLabel: refs[name]?.[0], refMs: refs[name]?.[1],
  }));
  rows.push({ label: 'sum of the steps', ms: stepTotal, share: 1, refLabel: 'doc+record floor', refMs: refBoth });
  rows.push({ label: 'build() end to end', ms: m('build() end to end'), refLabel: 'doc+record floor', refMs: refBoth });
  for (const name of ['  open + read + parse entries', '  re-serialise + hash document', '  re-serialise + hash record',
    '  chain check (chainValid)', '    event cores to canonical text', '    awaited sha256() per link',
    '    ref: node:crypto SHA-256 per link', '  canonical text (verify payload)', '  signature check (host)']) {
    rows.push({ label: `read-back:${name}`, ms: m(name), refLabel: refs[name]?.[0], refMs: refs[name]?.[1] });
  }
  for (const name of ['ref: stringify + digest of document', 'ref: stringify + digest of record',
    'ref: buildStored of the same entries', 'ref: native concat + zlib.crc32']) {
    rows.push({ label: name, ms: m(name) });
  }
  const top = rows.slice(0, info.stepNames.length).sort((a, b) => b.ms - a.ms)[0];
  const { sizes } = info;
  printTable(
    `1. Save of a ${mb(sizes.documentBytes)} document over a package holding ${historyEvents} events `
      + `(+${journalCount} journal events; ${sizes.events} after the save; package ${mb(sizes.packageBytes)}, `
      + `record ${mb(sizes.recordBytes)}, signing payload ${mb(sizes.payloadBytes)}), median of ${runs} runs`,
    rows,
  );
  console.log(`Dominant step: ${top.label} (${(top.share * 100).toFixed(1)}% of the steps).`);
  return { samples, sizes, dominant: top.label };
}

// --- 2. Verification of a long record ----------------------------------------

async function benchVerify(env) {
  const { evidence, bridge, scope } = env;
  console.log(`\nPreparing a sealed record of ${verifyEvents} events...`);
  const large = await largeSealedRecord(env, verifyEvents, seededRandom(7));
  // Parsed in the page's realm, as a read package would be.
  const record = vm.runInContext('JSON', scope).parse(JSON.stringify(large.record));
  const samples = new Samples();
  let status;
  for (let run = 0; run <= runs; run += 1) {
    collect();
    const s = run > 0 ? samples : new Samples();
    const result = await s.time('verify() through the host', () => evidence.verify(record));
    status = result.status;
    const chainOk = await s.time('  chain check (chainValid)', () => evidence.chainValid(record));
    const payload = await s.time('  canonical text (payload)', () => evidence.canonicalText(record));
    const hostAnswer = await s.time('  signature check (host, 16 MiB limit)', () => bridge.global.verify(
      record.integrity.publicKey, record.integrity.signature, payload,
    ));
    const raw = await s.time('  Ed25519 verify of the payload, no limit', () => crypto.verify(
      null, Buffer.from(payload, 'utf8'), crypto.createPublicKey(large.publicSpki), Buffer.from(record.integrity.signature, 'base64'),
    ));
    expect(chainOk === true && raw === true, 'the large record is intact');
    expect(hostAnswer === (large.payloadBytes <= HOST_PAYLOAD_LIMIT), 'the host refuses exactly the payloads over its limit');
    expect(status === (hostAnswer ? 'verified' : 'modified'), `verify() reports what the host answered (${status})`);
    await s.time('ref: stringify + digest of record', () => stringifyAndDigest(record));
  }
  const m = (name) => samples.median(name);
  const ref = m('ref: stringify + digest of record');
  const names = [...samples.byName.keys()].filter((name) => !name.startsWith('ref:'));
  const rows = names.map((name) => ({
    label: name, ms: m(name), share: m(name) / m('verify() through the host'), refLabel: 'record stringify+digest', refMs: ref,
  }));
  rows.push({ label: 'ref: stringify + digest of record', ms: ref });
  const perEvent = large.payloadBytes / verifyEvents;
  printTable(
    `2. verify() of a ${verifyEvents}-event record (signing payload ${mb(large.payloadBytes)}, `
      + `${perEvent.toFixed(0)} bytes per event), median of ${runs} runs`,
    rows,
  );
  const parts = rows.slice(1, 4).sort((a, b) => b.ms - a.ms);
  console.log(`Dominant part: ${parts[0].label.trim()}. verify() status: ${status}.`);
  if (large.payloadBytes > HOST_PAYLOAD_LIMIT) {
    console.log(`The payload exceeds the host's ${mb(HOST_PAYLOAD_LIMIT)} signing and verification limit: such a record can be `
      + `neither sealed nor verified. At ${perEvent.toFixed(0)} bytes per event the limit is reached near `
      + `${Math.floor(HOST_PAYLOAD_LIMIT / perEvent)} events.`);
  }
  return { samples, status, payloadBytes: large.payloadBytes };
}

// --- 3. Many events handed to one save ----------------------------------------

async function benchExtras(env) {
  const samples = new Samples();
  const random = seededRandom(11);
  const rows = [];
  let previousMs = null;
  let previousCount = null;
  for (const [index, count] of extrasSizes.entries()) {
    const extras = Array.from({ length: count }, (_, i) => journalEvent(i, random));
    const name = `build() with ${count} extraEvidenceEvents`;
    for (let run = index === 0 ? -1 : 0; run < runs; run += 1) {  // one warm-up before the first size
      collect();
      const s = run >= 0 ? samples : new Samples();
      const built = await s.time(name, () => env.browser.build(sampleDocument(), {
        studentOwnerMode: 'required', studentOwner: STUDENT, extraEvidenceEvents: extras, timestamp: '2026-03-01T12:00:00.000Z',
      }));
      expect(built.verification.eventCount === count + 2, `${count} extra events all arrive`);
    }
    const ms = samples.median(name);
    rows.push({
      label: `${name}${previousMs === null ? '' : ` (x${(count / previousCount).toFixed(1)} events -> x${(ms / previousMs).toFixed(1)} time)`}`,
      ms,
    });
    previousMs = ms;
    previousCount = count;
  }
  printTable(`3. Journal events handed to a single save of a small new document, median of ${runs} runs`, rows);
  return { samples };
}

const env = loadPackageScripts();
const started = Date.now();
console.log(`Package benchmark: Node ${process.version}, ${runs} measured runs after one warm-up.`);
const save = await benchSave(env);
const verify = await benchVerify(env);
const extras = extrasSizes.length ? await benchExtras(env) : null;
console.log(`\nDone in ${((Date.now() - started) / 1000).toFixed(0)} s.`);

const out = jsonOut || path.join(repoRoot, 'bench', 'results', `package-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
mkdirSync(path.dirname(out), { recursive: true });
writeFileSync(out, `${JSON.stringify({
  node: process.version,
  options: { runs, docBytes, historyEvents, journalCount, verifyEvents, extrasSizes },
  save: { sizes: save.sizes, dominant: save.dominant, steps: save.samples },
  verify: { status: verify.status, payloadBytes: verify.payloadBytes, steps: verify.samples },
  extras: extras ? extras.samples : null,
}, null, 2)}\n`);
console.log(`Samples written to ${path.relative(process.cwd(), out)}`);
