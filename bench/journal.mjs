// Authorship journal benchmark, in the shipped app (real web engine under
// Xvfb): what the journal adds to each keystroke (time in its input handler,
// for a counted key in a page and for an ignored one in the status bar) and
// to a save that hands over 10,000 pending events (the save's checkpoint,
// copying the pending list, the package build with those events as extra
// evidence compared with the same build without them, and the
// acknowledgement that rewrites the stored draft).
//
//   node bench/journal.mjs [--runs 5] [--keys 200000] [--events 10000] [--json out.json]
//
// The app must be built first (scripts/build.sh, or ORLIX_BUILD_DIR for
// another build folder). The figures are medians over the runs; the machine's
// load average is printed beside them.
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { commandLine, median } from './common.mjs';

const { option } = commandLine();
const runs = Math.max(1, Number(option('--runs', 5)) || 5);
const keys = Math.max(1000, Number(option('--keys', 200000)) || 200000);
const eventCount = Math.max(1, Number(option('--events', 10000)) || 10000);
const jsonPath = option('--json', '');


// In the page: one journal on the page's real storage, fed key events that
// carry the page's own elements as targets (the handler's checks — trust,
// focus, the workspace and dialog tests — run exactly as for a real key).
const keystrokeCost = (count) => {
  const journal = window.OrlixAuthorshipJournal.createJournal({ announce: () => {} });
  journal.reset();
  const inPage = { type: 'keydown', isTrusted: true, target: document.querySelector('#pageStack .page-content') };
  const inStatus = { type: 'keydown', isTrusted: true, target: document.querySelector('#statusBar') || document.body };
  const time = (event) => {
    const start = performance.now();
    for (let i = 0; i < count; i += 1) journal.handleInput(event);
    return ((performance.now() - start) * 1e6) / count; // ns per key
  };
  const counted = time(inPage);
  if (!journal.burst().running) throw new Error('the keys were not counted: the page has no focus');
  const ignored = time(inStatus);
  journal.finishBurst();
  journal.acknowledge(journal.pending(), journal.draftId());
  return { countedNs: counted, ignoredNs: ignored };
};

const saveCost = async (count) => {
  const journal = window.OrlixAuthorshipJournal.createJournal({ announce: () => {} });
  journal.reset();
  // The draft as the journal stores it, written once: recording 10,000
  // events one by one would rewrite the growing stored list each time.
  const start = Date.UTC(2026, 0, 10);
  const stored = [];
  for (let i = 0; i < count; i += 1) {
    const time = new Date(start + i * 15000).toISOString();
    const details = i % 5 === 4
      ? { schemaVersion: 1, blockId: `block-${i}`, words: 7, characters: 33, large: false }
      : { schemaVersion: 1, activeMs: 15000, idleThresholdMs: 60000 };
    stored.push({ id: crypto.randomUUID(), type: i % 5 === 4 ? 'text-paste' : 'active-work', time, details });
  }
  const draftKey = window.OrlixAuthorshipJournal.STORAGE_PREFIX + journal.draftId();
  localStorage.setItem(draftKey, JSON.stringify(stored));
  journal.reset({ restoreId: journal.draftId() });
  if (journal.pending().length !== count) throw new Error(`the draft holds ${journal.pending().length} events`);

  const t0 = performance.now();
  journal.checkpointActivity();
  const draftId = journal.draftId();
  const events = journal.pending();
  const t1 = performance.now();
  const recordStart = performance.now();
  journal.record('content-import', { kind: 'image' }); // one more event with the long list stored
  const recordMs = performance.now() - recordStart;

  const models = window.OrlixDocumentModel;
  const model = models.newDocument({ title: 'Bench', language: 'en' });
  model.html = '<p>Rivers carry silt to the sea.</p>';
  const write = models.persistableContent(model);
  const owner = { studentOwner: { firstName: 'Ana', lastName: 'Horvat' }, eventType: 'create-and-save', suggestedName: 'Bench' };
  const b0 = performance.now();
  const plainBuild = await window.orlixDesktop.buildProjectPackage({ write, extraEvidenceEvents: [] }, owner);
  const b1 = performance.now();
  const withEvents = await window.orlixDesktop.buildProjectPackage({ write, extraEvidenceEvents: events }, owner);
  const b2 = performance.now();
  if (withEvents.authorship.events.length !== plainBuild.authorship.events.length + count) {
    throw new Error('the package does not hold the journal events');
  }
  const a0 = performance.now();
  journal.acknowledge(events, draftId);
  const a1 = performance.now();
  if (journal.pending().length !== 1) throw new Error('the acknowledgement left the wrong events');
  journal.reset({ discardPrevious: true });
  return {
    handOverMs: t1 - t0,
    recordAtSizeMs: recordMs,
    buildWithoutMs: b1 - b0,
    buildWithMs: b2 - b1,
    acknowledgeMs: a1 - a0,
    storedBytes: JSON.stringify(events).length,
  };
};

const app = await startApp();
const samples = { countedNs: [], ignoredNs: [], handOverMs: [], recordAtSizeMs: [], buildWithoutMs: [], buildWithMs: [], acknowledgeMs: [] };
let storedBytes = 0;
try {
  await app.run(keystrokeCost, 1000); // warm-up
  await app.run(saveCost, Math.min(eventCount, 500));
  for (let run = 0; run < runs; run += 1) {
    const keyResult = await app.run(keystrokeCost, keys);
    const saveResult = await app.run(saveCost, eventCount);
    for (const [name, value] of Object.entries({ ...keyResult, ...saveResult })) {
      if (samples[name]) samples[name].push(value);
    }
    storedBytes = saveResult.storedBytes;
  }
} finally {
  await app.close();
}

const m = Object.fromEntries(Object.entries(samples).map(([name, values]) => [name, median(values)]));
const fixed = (value, digits = 1) => value.toFixed(digits);
console.log(`Authorship journal, ${runs} runs, medians (load average ${loadavg().map((v) => v.toFixed(2)).join(' ')})`);
console.log(`per keystroke, counted key in a page:     ${fixed(m.countedNs, 0)} ns in the handler`);
console.log(`per keystroke, ignored (status bar):       ${fixed(m.ignoredNs, 0)} ns in the handler`);
console.log(`save with ${eventCount} pending events (${(storedBytes / 1048576).toFixed(2)} MiB of JSON stored):`);
console.log(`  checkpoint and copy of the pending list: ${fixed(m.handOverMs)} ms`);
console.log(`  package build without / with the events: ${fixed(m.buildWithoutMs)} / ${fixed(m.buildWithMs)} ms (+${fixed(m.buildWithMs - m.buildWithoutMs)} ms)`);
console.log(`  acknowledgement (stored list rewritten): ${fixed(m.acknowledgeMs)} ms`);
console.log(`  one more event recorded at that size:    ${fixed(m.recordAtSizeMs)} ms`);
if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify({ runs, keys, eventCount, storedBytes, samples, medians: m }, null, 2)}\n`);
