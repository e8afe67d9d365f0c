// The ZIP module: layout checked by Python's zipfile, reading archives that
// other writers made, the reading session, and every limit and damage message.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { plain } from '../load.mjs';
import { loadPackageScripts, createInflateHost } from '../fixtures/packages/package-fixtures.mjs';
import { rawZip } from '../fixtures/packages/raw-zip.mjs';
import { pythonRead, pythonWrite, zipToolAvailable, zipToolWrite } from '../fixtures/packages/python-zip.mjs';

const MiB = 1024 * 1024;
const text = (bytes) => Buffer.from(bytes).toString('utf8');
const pageScope = () => loadPackageScripts();
const desktopScope = () => {
  const host = createInflateHost();
  return { ...loadPackageScripts({ desktop: host }), host };
};

// Local-clock DOS stamp of a moment, as [year, month, day, hour, minute, second].
const dosParts = (date) => [
  Math.max(date.getFullYear(), 1980), date.getMonth() + 1, date.getDate(),
  date.getHours(), date.getMinutes(), date.getSeconds() - (date.getSeconds() % 2),
];

const fnv1a = (value) => {
  let hash = 0x811c9dc5;
  for (const ch of value) {
    for (let i = 0; i < ch.length; i += 1) {
      hash ^= ch.charCodeAt(i);
      hash = Math.imul(hash, 0x01000193) >>> 0;
    }
  }
  return hash;
};

describe('normalizeName', () => {
  const { core } = pageScope();
  const cases = [
    ['media/a.png', 'media/a.png'],
    ['/a.png', 'a.png'],
    ['///a.png', 'a.png'],
    ['media\\sub\\a.png', 'media/sub/a.png'],
    ['\\media\\a.png', 'media/a.png'],
    ['media//./a.png', 'media/a.png'],
    ['./document.json', 'document.json'],
    ['media/', 'media'],
    ['naïve ✓.json', 'naïve ✓.json'],
  ];
  for (const [input, expected] of cases) {
    it(`${JSON.stringify(input)} -> ${JSON.stringify(expected)}`, () => {
      assert.equal(core.normalizeName(input), expected);
    });
  }
  const failures = [
    ['', 'Invalid package entry name.'],
    ['/', 'Invalid package entry name.'],
    ['a\u0000b', 'Invalid package entry name.'],
    ['./', 'Invalid package entry name.'],
    ['media/../x.png', 'Unsafe package entry path.'],
    ['..\\x.png', 'Unsafe package entry path.'],
    ['../x.png', 'Unsafe package entry path.'],
  ];
  for (const [input, message] of failures) {
    it(`${JSON.stringify(input)} fails: ${message}`, () => {
      assert.throws(() => core.normalizeName(input), { message });
    });
  }
  it('refuses a name that is not text, naming the value', () => {
    assert.throws(() => core.normalizeName(42), { name: 'TypeError', message: /42/ });
  });
});

describe('writing archives, read back by Python zipfile', () => {
  const { core } = pageScope();
  const media = Buffer.from('PNG-like bytes \u0000\u0001\u00ff '.repeat(40), 'latin1');
  const mediaDeflated = zlib.deflateRawSync(media);

  it('buildStored writes stored UTF-8 entries with the fixed header fields and correct CRCs', () => {
    const before = new Date();
    const bytes = core.buildStored([
      { name: 'manifest.json', data: '{\n  "a": 1\n}\n' },
      { name: '\\media\\čćž.txt', data: 'Grüße' },
      { name: 'empty.bin', data: new Uint8Array(0) },
      { name: 'bytes.bin', data: new Uint8Array([0, 1, 2, 255]).buffer },
    ]);
    const after = new Date();
    const seen = pythonRead(bytes);
    assert.equal(seen.bad, null, 'every CRC matches');
    assert.equal(seen.comment, '');
    assert.deepEqual(seen.entries.map((e) => e.name), ['manifest.json', 'media/čćž.txt', 'empty.bin', 'bytes.bin']);
    assert.deepEqual(seen.entries.map((e) => text(e.data)), ['{\n  "a": 1\n}\n', 'Grüße', '', '\u0000\u0001\u0002\ufffd']);
    const stamps = new Set(seen.entries.map((e) => JSON.stringify(e.dateTime)));
    assert.equal(stamps.size, 1, 'one date and time for the whole build');
    const stamp = seen.entries[0].dateTime;
    assert.ok([JSON.stringify(dosParts(before)), JSON.stringify(dosParts(after))].includes(JSON.stringify(stamp)), `stamp ${stamp}`);
    for (const entry of seen.entries) {
      assert.equal(entry.method, 0);
      assert.equal(entry.flags, 0x0800);
      assert.equal(entry.createVersion, 20);
      assert.equal(entry.extractVersion, 20);
      assert.equal(entry.extra, '');
      assert.equal(entry.comment, '');
      assert.equal(entry.internalAttr, 0);
      assert.equal(entry.externalAttr, 0);
      assert.equal(entry.compressedSize, entry.size);
      assert.equal(entry.crc, zlib.crc32(entry.data));
    }
  });

  it('lays out local headers, then the directory, then a bare end record', () => {
    const bytes = Buffer.from(core.buildStored([{ name: 'a.txt', data: 'hello' }, { name: 'b', data: 'xy' }]));
    const localA = 30 + 5 + 5;
    const localB = 30 + 1 + 2;
    const directory = 46 + 5 + 46 + 1;
    assert.equal(bytes.length, localA + localB + directory + 22);
    assert.equal(bytes.readUInt32LE(0), 0x04034b50);
    assert.equal(bytes.readUInt16LE(28), 0, 'no local extra field');
    assert.equal(bytes.readUInt32LE(localA), 0x04034b50);
    const central = localA + localB;
    assert.equal(bytes.readUInt32LE(central), 0x02014b50);
    assert.deepEqual([...bytes.subarray(central + 30, central + 42)], new Array(12).fill(0));
    // Local and central headers agree on method, time, date, CRC and sizes.
    assert.ok(bytes.subarray(8, 26).equals(bytes.subarray(central + 10, central + 28)));
    assert.ok(bytes.subarray(localA + 8, localA + 26).equals(bytes.subarray(central + 51 + 10, central + 51 + 28)));
    assert.equal(bytes.readUInt32LE(central + 42), 0);
    assert.equal(bytes.readUInt32LE(central + 46 + 5 + 42), localA);
    const end = bytes.length - 22;
    assert.equal(bytes.readUInt32LE(end), 0x06054b50);
    assert.deepEqual(
      [bytes.readUInt16LE(end + 4), bytes.readUInt16LE(end + 6), bytes.readUInt16LE(end + 8), bytes.readUInt16LE(end + 10)],
      [0, 0, 2, 2],
    );
    assert.equal(bytes.readUInt32LE(end + 12), directory);
    assert.equal(bytes.readUInt32LE(end + 16), central);
    assert.equal(bytes.readUInt16LE(end + 20), 0);
  });

  it('buildHybrid copies carried-over raw entries byte for byte with their method, size and CRC', () => {
    const bytes = core.buildHybrid([
      { name: 'document.json', data: '{}\n' },
      { name: 'media/a.png', compressedData: new Uint8Array(mediaDeflated), method: 8, size: media.length, crc32: zlib.crc32(media) },
      { name: 'media/b.bin', compressedData: new Uint8Array([7, 8, 9]), method: 0, size: 3, crc32: zlib.crc32(Buffer.from([7, 8, 9])) },
    ]);
    const seen = pythonRead(bytes);
    assert.equal(seen.bad, null);
    assert.deepEqual(seen.entries.map((e) => [e.name, e.method, e.size]), [
      ['document.json', 0, 3], ['media/a.png', 8, media.length], ['media/b.bin', 0, 3],
    ]);
    assert.ok(seen.entries[1].data.equals(media));
    const raw = Buffer.from(bytes);
    const at = raw.indexOf(mediaDeflated);
    assert.ok(at > 0, 'deflated bytes appear unchanged in the archive');
    assert.equal(raw.readUInt32LE(at - 'media/a.png'.length - 30 + 18), mediaDeflated.length);
  });

  it('refuses what it cannot write', () => {
    const cases = [
      ['carried-over method 12', () => core.buildHybrid([{ name: 'x.bin', compressedData: new Uint8Array(1), method: 12, size: 1, crc32: 0 }]),
        'Unsupported preserved ZIP compression for x.bin.'],
      ['too many entries', () => core.buildStored(Array.from({ length: 20001 }, (_, i) => ({ name: `e${i}`, data: '' }))),
        'Package contains too many entries.'],
      ['one entry above 128 MiB', () => core.buildHybrid([{ name: 'big', compressedData: new Uint8Array(1), method: 8, size: 134217729, crc32: 0 }]),
        'Package too large.'],
      ['the sum above 256 MiB', () => core.buildHybrid([0, 1, 2].map((i) => ({ name: `p${i}`, compressedData: new Uint8Array(1), method: 8, size: 100 * MiB, crc32: 0 }))),
        'Package too large.'],
      ['an unsafe name', () => core.buildStored([{ name: 'media/../x.png', data: '' }]), 'Unsafe package entry path.'],
      ['two names that normalise alike', () => core.buildStored([{ name: 'a.png', data: '1' }, { name: '/a.png', data: '2' }]),
        'Duplicate package entry: a.png'],
    ];
    for (const [label, run, message] of cases) assert.throws(run, { message }, label);
    assert.ok(core.buildStored(Array.from({ length: 20000 }, (_, i) => ({ name: `e${i}`, data: '' }))).length > 0, '20000 entries are allowed');
    assert.throws(() => core.buildStored([{ name: 'x', compressedData: new Uint8Array(1), method: 0, size: 1, crc32: 0 }]), { name: 'TypeError' });
  });
});

describe('reading archives written by other tools', () => {
  const files = [
    { name: 'manifest.json', data: '{"schema":"x"}\n', deflate: false },
    { name: 'document.json', data: JSON.stringify({ text: 'word '.repeat(500) }), deflate: true },
    { name: 'media/ßild.png', data: Buffer.from([137, 80, 78, 71, 0, 255]), deflate: false },
  ];

  for (const [label, make] of [['in the page (DecompressionStream)', pageScope], ['on the desktop (host inflation)', desktopScope]]) {
    it(`Python stored and deflated entries read ${label}`, async () => {
      const { core, host } = make();
      const bytes = pythonWrite(files);
      const index = core.indexZip(bytes);
      assert.deepEqual(plain(index.entries.map((e) => [e.name, e.method])), [['manifest.json', 0], ['document.json', 8], ['media/ßild.png', 0]]);
      const session = core.open(bytes);
      for (const file of files) assert.ok(Buffer.from(await session.read(file.name)).equals(Buffer.from(file.data)), file.name);
      if (host) {
        assert.equal(host.calls.length, 1, 'only the deflated entry goes to the host');
        assert.equal(host.calls[0].args.size, Buffer.byteLength(files[1].data));
        assert.ok(zlib.inflateRawSync(Buffer.from(host.calls[0].args.encoded, 'base64')).equals(Buffer.from(files[1].data)));
      }
    });
  }

  it('archives of the zip tool (extra fields, folder entries) read', { skip: !zipToolAvailable() && 'zip is not installed' }, async () => {
    const { core } = pageScope();
    const bytes = zipToolWrite({ 'notes.txt': 'zip tool text '.repeat(200), 'media/pic.png': Buffer.from([1, 2, 3, 4]) });
    const session = core.open(bytes);
    assert.ok(session.has('notes.txt') && session.has('media/pic.png'));
    assert.equal(session.entry('notes.txt').method, 8);
    assert.equal(session.entry('media/pic.png').method, 0);
    assert.equal(await session.text('notes.txt'), 'zip tool text '.repeat(200));
    assert.deepEqual([...await session.read('media/pic.png')], [1, 2, 3, 4]);
  });
});

describe('reading session', () => {
  const { core } = pageScope();
  const media = Buffer.from('ab'.repeat(300));
  const bytes = core.buildHybrid([
    { name: 'manifest.json', data: '{"m":1}' },
    { name: 'document.json', data: 'dokument' },
    { name: 'media/a.png', compressedData: new Uint8Array(zlib.deflateRawSync(media)), method: 8, size: media.length, crc32: zlib.crc32(media) },
  ]);

  it('names itself from the byte length and entry names', () => {
    const session = core.open(bytes);
    assert.equal(fnv1a('a'), 0xe40c292c, 'reference FNV-1a');
    const expected = `pkg-${fnv1a([bytes.length, 'manifest.json', 'document.json', 'media/a.png'].join('|')).toString(36)}`;
    assert.equal(session.id, expected);
    assert.equal(core.open(bytes.slice()).id, expected);
    assert.equal(session.byteLength, bytes.length);
    assert.equal(session.entryCount, 3);
  });

  it('lists, looks up and copies entries; a leading slash in a request is ignored', async () => {
    const session = core.open(bytes);
    assert.deepEqual(plain(session.list()), ['manifest.json', 'document.json', 'media/a.png']);
    assert.deepEqual(plain(session.list((name) => name.startsWith('media/'))), ['media/a.png']);
    assert.ok(session.has('/document.json'));
    assert.ok(!session.has('missing.json'));
    const entry = session.entry('/media/a.png');
    assert.deepEqual([entry.name, entry.method, entry.size, entry.crc32], ['media/a.png', 8, media.length, zlib.crc32(media)]);
    entry.size = 1;
    assert.equal(session.entry('media/a.png').size, media.length, 'entry() hands out a copy');
    const raw = session.compressedEntry('media/a.png');
    assert.ok(zlib.inflateRawSync(Buffer.from(raw.compressedData)).equals(media));
    assert.equal(session.entry('nope'), null);
    assert.equal(session.compressedEntry('nope'), null);
    assert.equal(await session.read('nope'), null);
    assert.equal(await session.text('nope'), '');
    assert.equal(await session.text('/document.json'), 'dokument');
  });

  it('reads lazily, caches per name and counts decoded bytes', async () => {
    const session = core.open(bytes);
    assert.equal(session.stats().decodedBytes, 0);
    const first = await session.read('media/a.png');
    assert.ok(Buffer.from(first).equals(media));
    assert.equal(await session.read('/media/a.png'), first, 'the cached bytes come back');
    assert.equal(session.stats().decodedBytes, media.length);
    assert.equal(session.stats().cachedEntries, 1);
    const diag = session.diagnostics();
    assert.deepEqual(plain(diag.entries.map((e) => e.cached)), [false, false, true]);
    assert.equal(diag.id, session.id);
  });

  it('readMany takes a set, a list, a predicate or nothing', async () => {
    const session = core.open(bytes);
    const names = async (wanted) => [...(await session.readMany(wanted)).keys()];
    assert.deepEqual(await names(new Set(['/document.json', 'missing'])), ['document.json']);
    assert.deepEqual(await names(['media/a.png', 'manifest.json']), ['manifest.json', 'media/a.png']);
    assert.deepEqual(await names((name) => name.endsWith('.json')), ['manifest.json', 'document.json']);
    assert.deepEqual(await names(), ['manifest.json', 'document.json', 'media/a.png']);
    assert.equal(text((await session.readMany(['manifest.json'])).get('manifest.json')), '{"m":1}');
  });
});

describe('limits and damage', () => {
  const ok = { name: 'a.txt', data: 'hello' };
  const zeros = (n) => zlib.deflateRawSync(Buffer.alloc(n));
  const hundred = zeros(100 * MiB);

  // [label, archive, what to do with it, expected message]
  const index = (core, bytes) => core.indexZip(bytes);
  const readAll = async (core, bytes) => {
    const session = core.open(bytes);
    for (const name of session.list()) await session.read(name);
  };
  const rawOf = (core, bytes) => core.open(bytes).compressedEntry('a.txt');

  const cases = [
    ['no end record', () => new Uint8Array(100), index, 'Invalid ZIP package.'],
    ['an end record further than 64 KiB from the end', () => Buffer.concat([rawZip([ok]), Buffer.alloc(65537)]), index, 'Invalid ZIP package.'],
    ['shorter than an end record', () => new Uint8Array(10), index, 'Invalid ZIP package.'],
    ['too many entries', () => rawZip([], { count: 20001 }), index, 'Package contains too many entries.'],
    ['entry declared above 128 MiB', () => rawZip([{ ...ok, size: 134217729 }]), index, 'Package entry too large.'],
    ['duplicate a.png and /a.png', () => rawZip([{ name: 'a.png', data: '1' }, { name: '/a.png', data: '2' }]), index, 'Duplicate package entry: a.png'],
    ['media/../x.png', () => rawZip([{ name: 'media/../x.png', data: '1' }]), index, 'Unsafe package entry path.'],
    ['damaged directory', () => rawZip([ok], { centralSignature: 0x12345678 }), index, 'Damaged ZIP directory.'],
    ['directory cut short', () => rawZip([ok, { name: 'b.txt', data: 'x' }], { count: 3 }), index, 'Damaged ZIP directory.'],
    ['damaged local header', () => rawZip([{ ...ok, localSignature: 0 }]), readAll, 'Damaged ZIP local header: a.txt'],
    ['damaged local header (raw copy)', () => rawZip([{ ...ok, localSignature: 0 }]), rawOf, 'Damaged ZIP local header: a.txt'],
    ['truncated entry', () => rawZip([{ ...ok, centralCompressedSize: 5000 }]), readAll, 'Truncated ZIP entry: a.txt'],
    ['encrypted flag', () => rawZip([{ ...ok, flags: 0x0801 }]), readAll, 'Encrypted packages are unsupported.'],
    ['unsupported method', () => rawZip([{ ...ok, method: 12, compressed: Buffer.from('hello') }]), readAll, 'Unsupported ZIP compression.'],
    ['inflates beyond 128 MiB though declared small', () => rawZip([{ name: 'z', method: 8, compressed: zeros(134217729), size: 10, crc: 0 }]),
      readAll, 'Package entry too large.'],
    ['decoded total above 256 MiB', () => rawZip([0, 1, 2].map((i) => ({ name: `z${i}`, method: 8, compressed: hundred, size: 100 * MiB, crc: 0 }))),
      readAll, 'Package decoded data exceeds safety limit.'],
  ];

  for (const [label, make, act, message] of cases) {
    it(`${label}: ${message}`, async () => {
      const { core } = pageScope();
      await assert.rejects(async () => act(core, make()), { message });
    });
  }

  it('deflated entries in a page without DecompressionStream fail plainly', async () => {
    const { core } = loadPackageScripts({ streams: false });
    const session = core.open(rawZip([{ name: 'd.txt', data: 'x'.repeat(100), method: 8 }]));
    await assert.rejects(session.read('d.txt'), { message: 'Compressed ZIP requires DecompressionStream.' });
  });

  it('a host inflation failure reaches the caller as an error with the host message', async () => {
    const { core } = desktopScope();
    const session = core.open(rawZip([{ name: 'd.txt', data: 'x'.repeat(100), method: 8, size: 101 }]));
    await assert.rejects(session.read('d.txt'), (error) => Object.prototype.toString.call(error) === '[object Error]' && error.message === 'Damaged archive entry size.');
  });

  it('finds an end record followed by up to 64 KiB of trailing bytes', async () => {
    const { core } = pageScope();
    for (const tail of [1, 1000, 65536]) {
      const session = core.open(Buffer.concat([rawZip([ok]), Buffer.alloc(tail, 0x50)]));
      assert.equal(await session.text('a.txt'), 'hello', `${tail} trailing bytes`);
    }
  });

  it('an end record with no entries indexes as empty; CRCs are not checked on reading', async () => {
    const { core } = pageScope();
    assert.equal(core.indexZip(rawZip([])).entries.length, 0);
    const session = core.open(rawZip([{ ...ok, crc: 1 }]));
    assert.equal(await session.text('a.txt'), 'hello');
  });
});
