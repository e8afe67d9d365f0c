// Session background-work benchmark: in the shipped app under Xvfb, with the
// generated 300-page document loaded through the session (page virtualization
// on), it types a few keys in the middle of the document and then measures
// how long the interface thread is held by
//   - one recovery snapshot (the controller's write: barrier, copy, store),
//     with the typing commit still pending and after it has run;
//   - one status-bar word count;
// and, for the split of that time, its parts on their own: a full
// serialization, the incremental store's serialization, a deep copy of the
// model through JSON, the store write; plus a plain JSON.stringify of the
// model's html as the same-run reference.
//
//   node bench/session.mjs [--runs 5] [--json out.json]
//
// The app must be built first (scripts/build.sh; ORLIX_BINARY or
// ORLIX_BUILD_DIR picks another build). A task's time is measured from just
// before the call to the delivery of a message posted just before it: the
// message waits for the call, its promise continuations and anything else
// queued in that task, which is what a keystroke arriving then would wait for.
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { commandLine, loadLongDocument, median, round } from './common.mjs';

const { option } = commandLine();
const runs = Math.max(1, Number(option('--runs', 5)) || 5);
const jsonPath = option('--json', '');


// The caret at the end of the last paragraph of a page.
const caretAt = (index) => window.__orlixLive.caretAtPageEnd(index);

// Runs in the page: installs the task timer and the measured steps.
function installProbes() {
  const profile = window.OrlixDocumentProfile;
  // Time from now until a message posted now is delivered.
  const held = (work) => new Promise((resolve) => {
    const channel = new MessageChannel();
    const start = performance.now();
    let result;
    channel.port1.onmessage = () => resolve({ ms: performance.now() - start, result });
    channel.port2.postMessage(0);
    result = work();
  });
  const settle = async () => {
    for (let i = 0; i < 600; i += 1) {
      const state = profile.session().state();
      if (!state.pendingCommit && !state.fileOperation) break;
      await window.__orlixLive.frames(2);
    }
    await window.__orlixLive.frames(4);
    return true;
  };
  window.__orlixSessionBench = {
    settle,
    pending: () => profile.session().state().pendingCommit,
    async snapshot() {
      const recovery = profile.session().recovery;
      const { ms, result } = await held(() => recovery.persist());
      const stored = await result;
      return { ms, stored };
    },
    // The typing commit on its own (incremental sync and history entry).
    async commit() {
      const { ms } = await held(() => profile.session().flushPendingHistory());
      return { ms };
    },
    async wordCount() {
      const { ms, result } = await held(() => profile.session().refreshWordCount());
      return { ms, words: result };
    },
    // The parts of a snapshot on their own, and the reference.
    async parts() {
      const session = profile.session();
      const model = session.getModel();
      const out = {};
      // With no commit pending the barrier is one full serialization.
      let t = performance.now();
      const fullHtml = session.persistenceBarrier();
      out.fullSerialization = performance.now() - t;
      t = performance.now();
      const incremental = profile.pagination().serialize();
      out.incrementalSerialize = performance.now() - t;
      out.incrementalMatchesFull = incremental === fullHtml;
      t = performance.now();
      const copy = JSON.parse(JSON.stringify(model));
      out.modelCopy = performance.now() - t;
      t = performance.now();
      JSON.stringify({ data: copy });
      out.snapshotJson = performance.now() - t;
      t = performance.now();
      JSON.stringify(model.html);
      out.referenceHtmlJson = performance.now() - t;
      const write = await held(() => window.OrlixPlatform.recovery.save({ data: copy }));
      await write.result;
      out.storeWrite = write.ms;
      out.htmlChars = model.html.length;
      return out;
    },
  };
  return true;
}

async function typeSome(app, text) {
  for (const ch of text) {
    await app.keys(ch);
    await app.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
  }
}

const app = await startApp();
try {
  const pages = await loadLongDocument(app);
  await app.run(installProbes);
  await app.run(caretAt, 149);
  // The first count once the far pages are asleep: nothing is known yet.
  await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length > 100, 30000);
  const coldWordCount = (await app.run(() => window.__orlixSessionBench.wordCount())).ms;
  const samples = { pendingSnapshot: [], snapshot: [], wordCount: [], commit: [], parts: [] };
  for (let run = 0; run < runs; run += 1) {
    // A snapshot taken while the typing commit is still pending (the barrier
    // runs that commit first), as when the timer fires during a burst.
    await typeSome(app, 'ab');
    const pending = await app.run(() => window.__orlixSessionBench.pending());
    const first = await app.run(() => window.__orlixSessionBench.snapshot());
    if (pending) samples.pendingSnapshot.push(first.ms);
    await app.run(() => window.__orlixSessionBench.settle());
    // After the commit: a snapshot and a word count of the changed document.
    await typeSome(app, 'c ');
    await app.run(() => window.__orlixSessionBench.settle());
    samples.snapshot.push((await app.run(() => window.__orlixSessionBench.snapshot())).ms);
    await typeSome(app, 'd');
    await app.run(() => window.__orlixSessionBench.settle());
    samples.wordCount.push((await app.run(() => window.__orlixSessionBench.wordCount())).ms);
    samples.parts.push(await app.run(() => window.__orlixSessionBench.parts()));
    await typeSome(app, 'e');
    if (await app.run(() => window.__orlixSessionBench.pending())) samples.commit.push((await app.run(() => window.__orlixSessionBench.commit())).ms);
    await app.run(() => window.__orlixSessionBench.settle());
  }
  const part = (name) => round(median(samples.parts.map((p) => p[name])));
  const results = {
    pages, runs, load: loadavg()[0],
    snapshotPendingCommitMs: round(median(samples.pendingSnapshot)),
    snapshotMs: round(median(samples.snapshot)),
    wordCountMs: round(median(samples.wordCount)),
    coldWordCountMs: round(coldWordCount),
    commitMs: round(median(samples.commit)),
    parts: {
      fullSerialization: part('fullSerialization'), incrementalSerialize: part('incrementalSerialize'),
      modelCopy: part('modelCopy'), snapshotJson: part('snapshotJson'), storeWrite: part('storeWrite'),
      referenceHtmlJson: part('referenceHtmlJson'), htmlChars: samples.parts[0].htmlChars,
      incrementalMatchesFull: samples.parts.every((p) => p.incrementalMatchesFull !== false),
    },
    samples,
  };
  console.log(`Document: ${pages} pages, ${results.parts.htmlChars} characters of html; ${runs} runs; load average ${results.load.toFixed(2)}`);
  console.log('interface thread held, median ms:');
  console.log(`  recovery snapshot, typing commit pending  ${results.snapshotPendingCommitMs} (${samples.pendingSnapshot.length} samples)`);
  console.log(`  recovery snapshot, after the commit       ${results.snapshotMs}`);
  console.log(`  status word count after a change          ${results.wordCountMs}`);
  console.log(`  first word count, far pages asleep        ${results.coldWordCountMs}`);
  console.log(`  the typing commit alone                   ${results.commitMs}`);
  console.log('parts on their own, median ms:');
  for (const [name, value] of Object.entries(results.parts)) console.log(`  ${name.padEnd(24)} ${value}`);
  if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await app.close();
}
