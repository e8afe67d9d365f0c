// Platform helpers over bytes, text and file names.
import test from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS } from './platform-fakes.mjs';

function load(globals = {}) {
  return loadEditorScripts(PLATFORM_SCRIPTS, globals);
}

const P = load().OrlixPlatformBytes;

test('Base64 helpers round-trip every byte value and large buffers', () => {
  const every = Uint8Array.from({ length: 256 }, (_, i) => i);
  const large = randomBytes(32768 * 3 + 17);
  for (const bytes of [new Uint8Array(0), every, large, Uint8Array.of(0xff, 0xfe)]) {
    const text = P.bytesBase64(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64'));
    assert.deepEqual(Buffer.from(P.base64Bytes(text)), Buffer.from(bytes));
  }
  assert.equal(P.bytesBase64(every.buffer), Buffer.from(every).toString('base64'));
  assert.equal(P.bytesBase64(every.subarray(10, 20)), Buffer.from(every.subarray(10, 20)).toString('base64'));
  assert.throws(() => P.bytesBase64('abc'), /needs bytes, got "abc"/);
});

test('base64Bytes removes a data-URL header and rejects broken text', () => {
  const cases = [
    ['aGk=', 'hi'],
    ['data:text/plain;base64,aGk=', 'hi'],
    ['DATA:image/png;base64,aGk=', 'hi'],
    ['data:,aGk=', 'hi'],
    ['', ''],
  ];
  for (const [input, expected] of cases) assert.equal(P.bytesText(P.base64Bytes(input)), expected, input);
  assert.throws(() => P.base64Bytes('data:text/plain;base64,***'), /not valid Base64/);
  assert.throws(() => P.base64Bytes(null), /needs a text, got null/);
});

test('text helpers decode UTF-8 and build typed blobs', async () => {
  const bytes = new TextEncoder().encode('čćž — ok');
  assert.equal(P.bytesText(bytes), 'čćž — ok');
  const blob = P.textBlob('Zdravo', 'text/html');
  assert.equal(blob.type, 'text/html;charset=utf-8');
  assert.equal(await blob.text(), 'Zdravo');
  assert.equal(P.textBlob('x').type, 'text/plain;charset=utf-8');
});

test('fileExt takes the letters and digits after the last dot', () => {
  const cases = [
    ['Essay.OWRITE', 'owrite'], ['archive.tar.gz', 'gz'], ['photo.jpeg', 'jpeg'], ['noext', ''],
    ['trailing.', ''], ['a.b c', ''], ['/home/ana/.config', 'config'], ['C:\\x\\y.Mp3', 'mp3'],
    ['v2.final-draft', ''], ['', ''], [undefined, ''],
  ];
  for (const [name, ext] of cases) assert.equal(P.fileExt(name), ext, String(name));
});

test('safeBase makes a file-name base and strips one known extension', () => {
  const cases = [
    [[undefined], 'untitled'],
    [[''], 'untitled'],
    [['  /\\:  '], '-'],
    [['a/b\\c:d*e?f"g<h>i|j'], 'a-b-c-d-e-f-g-h-i-j'],
    [['Essay: draft??'], 'Essay- draft-'],
    [['  Report  '], 'Report'],
    [['Report.OWRITE', ['owrite']], 'Report'],
    [['Report.owrite.owrite', 'owrite'], 'Report.owrite'],
    [['Report.txt', ['owrite', '.TXT']], 'Report'],
    [['Report.pdf', ['owrite']], 'Report.pdf'],
    [['.owrite', ['owrite']], 'untitled'],
    [[42], '42'],
  ];
  for (const [args, expected] of cases) assert.equal(P.safeBase(...args), expected, JSON.stringify(args));
});

test('mimeForExt knows the table and falls back to octet-stream', () => {
  const cases = [
    ['json', 'application/json'], ['HTM', 'text/html'], ['.png', 'image/png'], ['jpg', 'image/jpeg'],
    ['odt', 'application/vnd.oasis.opendocument.text'],
    ['docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
    ['m4a', 'audio/mp4'], ['m4v', 'video/x-m4v'], ['mov', 'video/quicktime'], ['owrite', 'application/octet-stream'],
    ['', 'application/octet-stream'], ['toString', 'application/octet-stream'],
  ];
  for (const [ext, mime] of cases) assert.equal(P.mimeForExt(ext), mime, ext);
  assert.equal(Object.keys(P.MIME_TYPES).length, 27);
});

test('filterTypes and inputAccept describe file pickers', () => {
  assert.deepEqual(plain(P.filterTypes(undefined, 'owrite', 'Orlix Write')), [
    { description: 'Orlix Write', accept: { 'application/octet-stream': ['.owrite'] } },
  ]);
  const filters = [
    { name: 'Pictures', extensions: ['PNG', '.jpg', 'jpeg'] },
    { name: 'Nothing', extensions: [] },
    { extensions: ['txt'] },
  ];
  assert.deepEqual(plain(P.filterTypes(filters, 'owrite', 'App')), [
    { description: 'Pictures', accept: { 'image/png': ['.png'], 'image/jpeg': ['.jpg', '.jpeg'] } },
    { description: 'App', accept: { 'text/plain': ['.txt'] } },
  ]);
  assert.equal(P.inputAccept(filters, 'owrite', 'App'), 'image/png,.png,image/jpeg,.jpg,.jpeg,text/plain,.txt');
  assert.equal(P.inputAccept([], 'json', 'App'), 'application/json,.json');
  assert.throws(() => P.filterTypes(['png']), /must be an object: "png"/);
});

test('payloadBytes picks the export bytes in order', async () => {
  const blob = new Blob([Uint8Array.of(7, 8)]);
  const cases = [
    [{ base64: 'AQI=', text: 'no' }, [1, 2]],
    [{ dataType: 'base64', data: 'AwQ=' }, [3, 4]],
    [{ blob, bytes: [9] }, [7, 8]],
    [{ bytes: Uint8Array.of(5), text: 'no' }, [5]],
    [{ text: '', data: 'no' }, []],
    [{ text: 'é' }, [0xc3, 0xa9]],
    [{ data: 'hi' }, [0x68, 0x69]],
    [{ data: Uint8Array.of(1, 2, 3) }, [1, 2, 3]],
    [{}, []],
    [undefined, []],
  ];
  for (const [options, expected] of cases) {
    assert.deepEqual(Array.from(await P.payloadBytes(options)), expected, JSON.stringify(options));
  }
});

test('windowTitle names the project, marks unsaved work and falls back to the app name', () => {
  const cases = [
    [{ title: 'Essay', dirty: true }, 'Essay * — Orlix Write'],
    [{ title: 'Essay', dirty: false }, 'Essay — Orlix Write'],
    [{ title: '', dirty: true }, 'Orlix Write'],
    [{ path: '/home/ana/Seminar.OWRITE', title: 'Essay', dirty: true }, 'Seminar * — Orlix Write'],
    [{ path: 'C:\\Users\\ana\\Rad.owrite' }, 'Rad — Orlix Write'],
    [{ path: '/home/ana/.owrite', title: 'Essay' }, 'Essay — Orlix Write'],
    [{ path: '/home/ana/notes.txt' }, 'notes.txt — Orlix Write'],
  ];
  for (const [input, expected] of cases) {
    assert.equal(P.windowTitle({ appName: 'Orlix Write', extension: 'owrite', ...input }), expected);
  }
});

test('only web, mail and phone addresses may leave the app', () => {
  const cases = [
    ['https://example.org/a', true], ['http://example.org', true], ['mailto:a@b.c', true], ['tel:+385123', true],
    ['javascript:alert(1)', false], ['file:///etc/passwd', false], ['orlix://app/x', false], ['no scheme', false],
    ['', false], [null, false],
  ];
  for (const [url, allowed] of cases) assert.equal(P.externalUrlAllowed(url), allowed, String(url));
});

