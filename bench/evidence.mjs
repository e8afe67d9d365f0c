// Evidence benchmark in the shipped app: a record of 12,000 journal events
// (about 50 hours of writing at one activity event per 15 s), built by a
// first save with all of them pending, then opened (every open check, the
// chain and the host's signature check) and saved again (the package step of
// Ctrl+S: previous package, new events, seal, ZIP, read-back), each as a ratio
// to JSON.parse plus one SHA-256 of the same record in the same page.
//
//   scripts/build.sh && node bench/evidence.mjs [--events 12000] [--saves 5]
import fs from 'node:fs';
import path from 'node:path';
import { makeProfileDir, removeProfileDir, startApp } from '../tests/e2e/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const EVENTS = option('events', 12000);
const SAVES = option('saves', 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const profile = makeProfileDir();
try {
  const maker = await startApp({ profileDir: profile });
  // A first save of a whole semester's pending events may take longer than
  // WebDriver's default 30 s for one script.
  await maker.setScriptTimeout(600000);
  let built;
  try {
    built = await maker.run(async (count) => {
      const start = Date.parse('2026-02-01T08:00:00.000Z');
      const events = [];
      for (let i = 0; i < count; i += 1) {
        events.push(i % 40 === 39
          ? { type: 'text-paste', time: new Date(start + i * 15000).toISOString(), details: { schemaVersion: 1, blockId: '', words: 12, characters: 70, large: false } }
          : { type: 'active-work', time: new Date(start + i * 15000).toISOString(), details: { schemaVersion: 1, activeMs: 15000, idleThresholdMs: 60000 } });
      }
      const models = window.OrlixDocumentModel;
      const model = models.newDocument({ title: 'Thesis', language: 'en' });
      model.html = `<p class="doc-p">${'A sentence of the thesis. '.repeat(2000)}</p>`;
      const t0 = performance.now();
      const out = await window.orlixDesktop.buildProjectPackage({ write: models.persistableContent(model), extraEvidenceEvents: events },
        { studentOwner: { firstName: 'Ana', lastName: 'Horvat' }, eventType: 'create-and-save', suggestedName: 'Thesis' });
      return { ms: performance.now() - t0, base64: window.OrlixOfficePlatform.bytesBase64(out.bytes), events: out.authorship.events.length };
    }, EVENTS);
  } finally {
    await maker.close();
  }

  // A fresh app: nothing of the package is known to it yet.
  const app = await startApp({ profileDir: profile });
  await app.setScriptTimeout(600000);
  try {
    const result = await app.run(async (base64, saves) => {
      const platform = window.OrlixOfficePlatform;
      const packages = window.OrlixTesselPackageBrowser;
      const bytes = platform.base64Bytes(base64);
      const session = window.OrlixPackageCore.open(bytes);
      const reference = async (data) => {
        const text = await window.OrlixPackageCore.open(data).text('creation-evidence.json');
        const t0 = performance.now();
        JSON.parse(text);
        window.OrlixSha256.hex(text);
        return { ms: performance.now() - t0, bytes: text.length };
      };
      await session.text('creation-evidence.json');
      const refs = [];
      for (let i = 0; i < 5; i += 1) refs.push((await reference(bytes)).ms);
      const t0 = performance.now();
      const read = await packages.inspect(bytes);
      const openMs = performance.now() - t0;
      if (read.verification.status !== 'verified') throw new Error(`the package did not verify: ${read.verification.status}`);
      const models = window.OrlixDocumentModel;
      const saveRuns = [];
      let previous = bytes;
      for (let s = 0; s < saves; s += 1) {
        const model = { ...read.content, html: `${read.content.html}<p class="doc-p">Save ${s}.</p>` };
        const journal = [];
        for (let i = 0; i < 24; i += 1) {
          journal.push({ id: crypto.randomUUID(), type: 'active-work', time: new Date().toISOString(), details: { schemaVersion: 1, activeMs: 15000, idleThresholdMs: 60000 } });
        }
        const s0 = performance.now();
        const out = await window.orlixDesktop.buildProjectPackage({ write: models.persistableContent(model), extraEvidenceEvents: journal },
          { previousBytes: previous, eventType: 'save', suggestedName: 'Thesis' });
        const ms = performance.now() - s0;
        const ref = await reference(out.bytes);
        saveRuns.push({ ms, ref: ref.ms, events: out.authorship.events.length, recordBytes: ref.bytes });
        previous = out.bytes;
      }
      return { refs, openMs, saveRuns, events: read.authorship.events.length };
    }, built.base64, SAVES);
    const ref = median(result.refs);
    const save = median(result.saveRuns.map((run) => run.ms));
    const saveRatio = median(result.saveRuns.map((run) => run.ms / run.ref));
    console.log(`events ${result.events}, record ${(result.saveRuns[0].recordBytes / 1048576).toFixed(2)} MB of JSON text`);
    console.log(`reference (JSON.parse + one SHA-256 of the record), median of 5: ${ref.toFixed(1)} ms`);
    console.log(`first save with ${EVENTS} pending events: ${built.ms.toFixed(0)} ms`);
    console.log(`open verification (inspect, nothing known): ${result.openMs.toFixed(0)} ms = ×${(result.openMs / ref).toFixed(2)}`);
    console.log(`save package step, median of ${SAVES}: ${save.toFixed(0)} ms = ×${saveRatio.toFixed(2)} (each against its own record's reference)`);
    console.log(JSON.stringify(result.saveRuns.map((run) => Math.round(run.ms))));
  } finally {
    await app.close();
  }

  // The shipped open of a file: a third app, which has seen nothing of the
  // package, reads it through the host (open_recent_project gives the bytes
  // and a token) and inspects it with that token, so the host checks the
  // record from its own copy of the file.
  const file = path.join(profile, 'Thesis.owrite');
  fs.writeFileSync(file, Buffer.from(built.base64, 'base64'));
  // Started on the file, the app opens it and records it in the recent list,
  // which is what lets the host hand the file out again by its path.
  const reader = await startApp({ profileDir: profile, args: [file] });
  await reader.setScriptTimeout(600000);
  await reader.waitFor(() => window.OrlixDocumentProfile.state().launch !== 'pending', 600000);
  try {
    const opened = await reader.run(async (where) => {
      let target;
      try {
        target = await window.__VELAR__.core.invoke('open_recent_project', { path: where });
      } catch (failure) {
        throw new Error(`open_recent_project: ${failure && failure.message ? failure.message : String(failure)}`);
      }
      const bytes = window.OrlixOfficePlatform.base64Bytes(target.packageBase64);
      const reference = async () => {
        const text = await window.OrlixPackageCore.open(bytes).text('creation-evidence.json');
        const t0 = performance.now();
        JSON.parse(text);
        window.OrlixSha256.hex(text);
        return performance.now() - t0;
      };
      const refs = [];
      for (let i = 0; i < 5; i += 1) refs.push(await reference());
      const t0 = performance.now();
      const read = await window.OrlixTesselPackageBrowser.inspect(bytes, { projectToken: target.token });
      const ms = performance.now() - t0;
      if (read.verification.status !== 'verified') throw new Error(`the package did not verify: ${read.verification.status}`);
      return { ms, refs };
    }, file);
    const ref = median(opened.refs);
    console.log(`open verification of a file the host read (token), nothing known: ${opened.ms.toFixed(0)} ms = ×${(opened.ms / ref).toFixed(2)} (reference ${ref.toFixed(1)} ms)`);
  } finally {
    await reader.close();
  }
} finally {
  removeProfileDir(profile);
}
