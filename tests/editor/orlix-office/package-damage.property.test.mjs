// inspect() against random damage, with a fixed seed so every run checks the
// same packages: truncation, flipped bytes, rewritten sizes and offsets in the
// directory and the local headers, and duplicated names. Whatever the damage,
// inspect either opens the package or refuses it with one of the package's
// own messages; it never throws anything else and never hangs.
// ORLIX_DAMAGE_RUNS and ORLIX_DAMAGE_SEED give a longer or another pass.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { loadPackageScripts, createInflateHost, sampleDocument, PACKAGE_OPTIONS, STUDENT } from '../fixtures/packages/package-fixtures.mjs';

const RUNS = Number(process.env.ORLIX_DAMAGE_RUNS || 400);
const SEED = Number(process.env.ORLIX_DAMAGE_SEED || 20260131);

// Every refusal inspect may give: the package's container, manifest, hash
// and evidence messages, and the host inflater's (a deflate error is passed
// on as the inflater words it).
const EXACT = new Set([
  'Invalid ZIP package.', 'Package contains too many entries.', 'Damaged ZIP directory.', 'Package entry too large.',
  'Invalid package entry name.', 'Unsafe package entry path.', 'Encrypted packages are unsupported.',
  'Unsupported ZIP compression.', 'Package decoded data exceeds safety limit.', 'Invalid Orlix Write project package.',
  'Unsupported Orlix Write project version.', 'Orlix Write content integrity check failed.',
  'Orlix Write Creation Evidence hash does not match the package.',
  'Orlix Write student signature or document ownership is invalid.',
  'Orlix Write signer fingerprint does not match the public key.',
  'Orlix Write Creation Evidence signature or hash chain is invalid.',
  'Orlix Write Creation Evidence does not match current content.',
  'Orlix Write recording is missing from the project package.', 'Orlix Write recording integrity check failed.',
  'The project archive entry is too large.', 'Damaged archive entry size.',
]);
const PREFIXES = ['Duplicate package entry: ', 'Damaged ZIP local header: ', 'Truncated ZIP entry: ', 'Orlix Write project is missing '];
const INFLATER = /^(invalid|incorrect|unexpected end of file|too many length or distance symbols|Z_)/i;

function allowed(message) {
  return EXACT.has(message) || PREFIXES.some((prefix) => message.startsWith(prefix)) || INFLATER.test(message);
}

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Offsets of the central headers and local headers of a well-formed archive.
function layout(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = bytes.length - 22;
  const count = view.getUint16(end + 10, true);
  const central = [];
  let at = view.getUint32(end + 16, true);
  for (let i = 0; i < count; i += 1) {
    central.push(at);
    at += 46 + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  const local = central.map((c) => view.getUint32(c + 42, true));
  return { end, central, local };
}

const DAMAGE = {
  truncate(bytes, rnd) {
    return bytes.slice(0, Math.floor(rnd() * bytes.length));
  },
  flip(bytes, rnd) {
    const out = bytes.slice();
    const flips = 1 + Math.floor(rnd() * 8);
    for (let i = 0; i < flips; i += 1) out[Math.floor(rnd() * out.length)] ^= 1 << Math.floor(rnd() * 8);
    return out;
  },
  sizes(bytes, rnd) {
    const out = bytes.slice();
    const view = new DataView(out.buffer);
    const { central, local } = layout(out);
    const pick = Math.floor(rnd() * central.length);
    const values = [0, 1, 0xffffffff, 0x7fffffff, Math.floor(rnd() * 0xffffffff), view.getUint32(central[pick] + 20, true) + 1];
    const field = [central[pick] + 20, central[pick] + 24, local[pick] + 18, local[pick] + 22][Math.floor(rnd() * 4)];
    view.setUint32(field, values[Math.floor(rnd() * values.length)], true);
    return out;
  },
  offsets(bytes, rnd) {
    const out = bytes.slice();
    const view = new DataView(out.buffer);
    const { end, central } = layout(out);
    const choices = [
      () => view.setUint32(central[Math.floor(rnd() * central.length)] + 42, Math.floor(rnd() * out.length * 2), true),
      () => view.setUint32(end + 16, Math.floor(rnd() * out.length), true),
      () => view.setUint16(end + 10, Math.floor(rnd() * 0x10000), true),
      () => view.setUint16(central[Math.floor(rnd() * central.length)] + 28, Math.floor(rnd() * 0x10000), true),
      () => view.setUint16(central[Math.floor(rnd() * central.length)] + 10, [1, 8, 12, 99][Math.floor(rnd() * 4)], true),
    ];
    choices[Math.floor(rnd() * choices.length)]();
    return out;
  },
  duplicate(bytes, rnd) {
    // Renames one entry to another's name (same length names only keep the
    // layout; otherwise the name is padded with slashes, which normalise away).
    const out = bytes.slice();
    const view = new DataView(out.buffer);
    const { central } = layout(out);
    const names = central.map((c) => ({ at: c + 46, length: view.getUint16(c + 28, true) }));
    const from = names[Math.floor(rnd() * names.length)];
    const to = names[Math.floor(rnd() * names.length)];
    const source = new TextDecoder().decode(out.subarray(from.at, from.at + from.length));
    const text = source.length <= to.length ? '/'.repeat(to.length - source.length) + source : source.slice(0, to.length);
    out.set(new TextEncoder().encode(text), to.at);
    return out;
  },
};

function withTimeout(promise, ms, what) {
  let timer;
  const guard = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`hang: ${what}`)), ms); });
  return Promise.race([promise, guard]).finally(() => clearTimeout(timer));
}

describe('inspect under random damage', () => {
  let env;
  let valid;
  before(async () => {
    env = loadPackageScripts({ desktop: createInflateHost() });
    const first = await env.browser.build(sampleDocument(), { ...PACKAGE_OPTIONS, studentOwnerMode: 'required', studentOwner: STUDENT });
    // A deflated media entry carried over, so inflation is reached too.
    const media = zlib.deflateRawSync(Buffer.from('frame '.repeat(400)));
    const session = env.core.open(first.buffer);
    const entries = [];
    for (const name of session.list()) entries.push({ name, data: await session.read(name) });
    entries.push({ name: 'media/clip.bin', compressedData: new Uint8Array(media), method: 8, size: 2400, crc32: zlib.crc32 ? zlib.crc32(Buffer.from('frame '.repeat(400))) : 0 });
    valid = env.core.buildHybrid(entries);
    await env.browser.inspect(valid, PACKAGE_OPTIONS);
  });

  it(`opens or refuses with a package message, ${RUNS} damaged packages from seed ${SEED}`, async () => {
    const rnd = random(SEED);
    const kinds = Object.keys(DAMAGE);
    const seen = { opened: 0, refused: 0 };
    const bad = [];
    for (let run = 0; run < RUNS; run += 1) {
      const kind = kinds[run % kinds.length];
      const damaged = DAMAGE[kind](new Uint8Array(valid), rnd);
      try {
        const read = await withTimeout(env.browser.inspect(damaged, PACKAGE_OPTIONS), 20000, `${kind} #${run}`);
        // A package that still opens must still be what was saved.
        assert.equal(read.verification.status, 'verified', `${kind} #${run} opened unverified`);
        assert.equal(read.authorship.studentOwner.fullName, 'Ana Kovač');
        seen.opened += 1;
      } catch (failure) {
        const message = failure && typeof failure.message === 'string' ? failure.message : String(failure);
        if (message.startsWith('hang:') || !allowed(message) || failure instanceof assert.AssertionError) {
          bad.push(`${kind} #${run}: ${message}`);
        }
        seen.refused += 1;
      }
    }
    assert.deepEqual(bad, []);
    assert.ok(seen.refused > RUNS / 2, `most damage is refused (${JSON.stringify(seen)})`);
  });
});
