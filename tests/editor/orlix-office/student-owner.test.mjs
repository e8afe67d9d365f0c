// Student owner: name cleaning and its messages, the owner record, the
// binding check and the lock event check.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';

const owners = loadEditorScripts(['editor/assets/js/orlix-office/student-owner.js']).OrlixStudentOwner;

const REQUIRED = 'First name and family name are required.';
const INVALID = 'Enter a valid first name and family name (2–80 characters each).';
const IDS = 'A project ID and signing identity are required.';
const PROJECT = '3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f';
const SIGNER = '0123456789abcdef01234567';

describe('names', () => {
  const accepted = [
    ['trimmed, runs of white space become one space', { firstName: '  Ana \t\n Marija ', lastName: ' Horvat  ' },
      { firstName: 'Ana Marija', lastName: 'Horvat' }],
    ['apostrophes, hyphens and full stops', { firstName: "Jean-Luc", lastName: "O'Brien St. D\u2019Arcy" },
      { firstName: 'Jean-Luc', lastName: "O'Brien St. D\u2019Arcy" }],
    ['letters beyond Latin-1 and combining marks', { firstName: 'Đurđa', lastName: 'Ša\u0346ić' },
      { firstName: 'Đurđa', lastName: 'Ša\u0346ić' }],
    ['decomposed input is stored composed (NFC)', { firstName: 'Zoe\u0308', lastName: 'Kac\u030Cic\u0301' },
      { firstName: 'Zo\u00EB', lastName: 'Ka\u010Di\u0107' }],
    ['2 and 80 code units are the limits', { firstName: 'Al', lastName: 'b'.repeat(80) },
      { firstName: 'Al', lastName: 'b'.repeat(80) }],
  ];
  for (const [name, input, expected] of accepted) {
    test(`accepts: ${name}`, () => {
      assert.deepEqual(plain(owners.names(input)), expected);
    });
  }

  const refused = [
    ['no input', undefined, REQUIRED],
    ['null input', null, REQUIRED],
    ['a text instead of an object', 'Ana Horvat', REQUIRED],
    ['a list instead of an object', ['Ana', 'Horvat'], REQUIRED],
    ['empty object', {}, INVALID],
    ['one letter', { firstName: 'A', lastName: 'Horvat' }, INVALID],
    ['one letter after composing', { firstName: 'e\u0301', lastName: 'Horvat' }, INVALID],
    ['begins with a hyphen', { firstName: '-Ana', lastName: 'Horvat' }, INVALID],
    ['begins with a digit', { firstName: 'Ana', lastName: '1Horvat' }, INVALID],
    ['begins with a combining mark', { firstName: '\u0301Ana', lastName: 'Horvat' }, INVALID],
    ['contains a digit', { firstName: 'Ana3', lastName: 'Horvat' }, INVALID],
    ['contains an underscore', { firstName: 'Ana', lastName: 'Hor_vat' }, INVALID],
    ['contains an emoji', { firstName: 'Ana\u{1F600}', lastName: 'Horvat' }, INVALID],
    ['81 code units', { firstName: 'Ana', lastName: 'b'.repeat(81) }, INVALID],
    ['only white space', { firstName: '   ', lastName: 'Horvat' }, INVALID],
    ['family name missing', { firstName: 'Ana' }, INVALID],
    ['a number as name', { firstName: 42, lastName: 'Horvat' }, INVALID],
  ];
  for (const [name, input, message] of refused) {
    test(`refuses: ${name}`, () => {
      assert.throws(() => owners.names(input), (error) => error.message === message);
    });
  }
});

describe('create and sameNames', () => {
  test('create builds the owner record in its field order', () => {
    const owner = owners.create({ firstName: ' Ana  Marija', lastName: 'Horvat' }, PROJECT, SIGNER,
      '2026-01-31T09:05:00.000Z');
    assert.deepEqual(Object.keys(owner),
      ['version', 'firstName', 'lastName', 'fullName', 'projectId', 'signerId', 'lockedAt']);
    assert.deepEqual(plain(owner), {
      version: 1, firstName: 'Ana Marija', lastName: 'Horvat', fullName: 'Ana Marija Horvat',
      projectId: PROJECT, signerId: SIGNER, lockedAt: '2026-01-31T09:05:00.000Z',
    });
    assert.match(owners.create({ firstName: 'Ana', lastName: 'Horvat' }, PROJECT, SIGNER).lockedAt,
      /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  const failures = [
    ['no project id', [{ firstName: 'Ana', lastName: 'Horvat' }, '', SIGNER], IDS],
    ['no signer id', [{ firstName: 'Ana', lastName: 'Horvat' }, PROJECT, undefined], IDS],
    ['bad names', [{ firstName: 'A', lastName: 'Horvat' }, PROJECT, SIGNER], INVALID],
    ['no names', [null, PROJECT, SIGNER], REQUIRED],
  ];
  for (const [name, args, message] of failures) {
    test(`create fails: ${name}`, () => {
      assert.throws(() => owners.create(...args), (error) => error.message === message);
    });
  }

  test('sameNames compares cleaned candidate names with the owner', () => {
    const owner = owners.create({ firstName: 'Ana Marija', lastName: 'Horvat' }, PROJECT, SIGNER, 't');
    assert.equal(owners.sameNames(owner, { firstName: '  Ana   Marija ', lastName: 'Horvat' }), true);
    assert.equal(owners.sameNames(owner, { firstName: 'Ana', lastName: 'Horvat' }), false);
    assert.equal(owners.sameNames(owner, { firstName: 'ana marija', lastName: 'Horvat' }), false);
    assert.equal(owners.sameNames(owner, { firstName: 'A', lastName: 'Horvat' }), false);
    assert.equal(owners.sameNames(owner, null), false);
  });
});

describe('checkBinding', () => {
  const good = () => owners.create({ firstName: 'Ana', lastName: 'Horvat' }, PROJECT, SIGNER, '2026-01-31T09:05:00.000Z');
  const cases = [
    ['an intact owner bound here', (o) => o, PROJECT, SIGNER, true],
    ['another project', (o) => o, 'other', SIGNER, false],
    ['another signer', (o) => o, PROJECT, 'f'.repeat(24), false],
    ['signer differing only in case', (o) => o, PROJECT, SIGNER.toUpperCase(), false],
    ['version 2', (o) => ({ ...o, version: 2 }), PROJECT, SIGNER, false],
    ['version as text', (o) => ({ ...o, version: '1' }), PROJECT, SIGNER, false],
    ['fullName not matching', (o) => ({ ...o, fullName: 'Ana  Horvat' }), PROJECT, SIGNER, false],
    ['names not in cleaned form', (o) => ({ ...o, firstName: 'Ana ', fullName: 'Ana  Horvat' }), PROJECT, SIGNER, false],
    ['names not valid', (o) => ({ ...o, firstName: 'A', fullName: 'A Horvat' }), PROJECT, SIGNER, false],
    ['lockedAt empty', (o) => ({ ...o, lockedAt: '' }), PROJECT, SIGNER, false],
    ['lockedAt missing', (o) => { const c = { ...o }; delete c.lockedAt; return c; }, PROJECT, SIGNER, false],
    ['project ids both missing', (o) => { const c = { ...o }; delete c.projectId; return c; }, undefined, SIGNER, false],
    ['no owner', () => null, PROJECT, SIGNER, false],
  ];
  for (const [name, change, projectId, signerId, expected] of cases) {
    test(`${name}: ${expected}`, () => {
      assert.equal(owners.checkBinding(change(good()), projectId, signerId), expected);
    });
  }
});

describe('hasLockEvent', () => {
  const owner = owners.create({ firstName: 'Ana', lastName: 'Horvat' }, PROJECT, SIGNER, '2026-01-31T09:05:00.000Z');
  const lock = (details, type = 'student-owner-locked') => ({
    id: 'e1', time: 't', sessionId: '', type, label: 'Student name registered and locked', details,
  });
  const lockDetails = {
    firstName: 'Ana', lastName: 'Horvat', projectId: PROJECT, signerId: SIGNER, legacyDocument: false,
  };
  const save = { id: 'e0', type: 'save', details: {} };
  const cases = [
    ['a matching lock event after other events', { studentOwner: owner, events: [save, lock(lockDetails)] }, true],
    ['no events', { studentOwner: owner, events: [] }, false],
    ['no owner', { events: [lock(lockDetails)] }, false],
    ['the same details under another type', { studentOwner: owner, events: [lock(lockDetails, 'save')] }, false],
    ['lock event without details', { studentOwner: owner, events: [lock(undefined)] }, false],
    ...['firstName', 'lastName', 'projectId', 'signerId'].map((field) => [
      `lock event with another ${field}`,
      { studentOwner: owner, events: [lock({ ...lockDetails, [field]: 'Other' })] }, false]),
    ['one mismatching and one matching lock event',
      { studentOwner: owner, events: [lock({ ...lockDetails, lastName: 'Kovač' }), lock(lockDetails)] }, true],
  ];
  for (const [name, record, expected] of cases) {
    test(`${name}: ${expected}`, () => {
      assert.equal(owners.hasLockEvent(record), expected);
    });
  }
});
