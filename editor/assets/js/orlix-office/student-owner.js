// Student owner: cleans and validates the student's first and family name,
// builds the owner record that the first signed save locks into a document,
// and checks that a stored owner is intact and bound to its project and signer.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixStudentOwner', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const NAMES_REQUIRED = 'First name and family name are required.';
      const NAME_INVALID = 'Enter a valid first name and family name (2–80 characters each).';
      const IDS_REQUIRED = 'A project ID and signing identity are required.';
      const LOCK_EVENT = 'student-owner-locked';
      const MIN_LENGTH = 2;
      const MAX_LENGTH = 80;
      // A letter first, then letters, combining marks, spaces, full stops,
      // hyphens, apostrophes and right single quotation marks.
      const NAME_PATTERN = /^\p{L}[\p{L}\p{M} .\-'\u2019]*$/u;

      function isObject(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function cleanName(value) {
        if (typeof value !== 'string') return null;
        return value.normalize('NFC').trim().replace(/\s+/g, ' ');
      }

      function validName(name) {
        return typeof name === 'string'
          && name.length >= MIN_LENGTH
          && name.length <= MAX_LENGTH
          && NAME_PATTERN.test(name);
      }

      // A refused name: the English message and the catalog text it is shown as.
      const refusal = (message, key) => Object.assign(new Error(message), { catalogKey: key });

      function names(input) {
        if (!isObject(input)) throw refusal(NAMES_REQUIRED, 'evidenceOwnerNamesRequired');
        const firstName = cleanName(input.firstName);
        const lastName = cleanName(input.lastName);
        if (!validName(firstName) || !validName(lastName)) throw refusal(NAME_INVALID, 'evidenceOwnerNameInvalid');
        return { firstName, lastName };
      }

      function nonEmptyText(value) {
        return typeof value === 'string' && value !== '';
      }

      function create(input, projectId, signerId, lockedAt) {
        const cleaned = names(input);
        if (!nonEmptyText(projectId) || !nonEmptyText(signerId)) throw refusal(IDS_REQUIRED, 'evidenceOwnerIdsRequired');
        let stamp = lockedAt;
        if (stamp === undefined || stamp === null || stamp === '') stamp = new Date().toISOString();
        if (typeof stamp !== 'string') {
          throw new TypeError(`create needs lockedAt as an ISO time text, got ${String(stamp)}.`);
        }
        return {
          version: 1,
          firstName: cleaned.firstName,
          lastName: cleaned.lastName,
          fullName: `${cleaned.firstName} ${cleaned.lastName}`,
          projectId,
          signerId,
          lockedAt: stamp,
        };
      }

      function tryNames(input) {
        try {
          return names(input);
        } catch (error) {
          return null;
        }
      }

      function sameNames(owner, candidate) {
        if (!isObject(owner)) return false;
        const cleaned = tryNames(candidate);
        return cleaned !== null
          && cleaned.firstName === owner.firstName
          && cleaned.lastName === owner.lastName;
      }

      function checkBinding(owner, projectId, signerId) {
        if (!isObject(owner)) return false;
        const cleaned = tryNames(owner);
        if (cleaned === null) return false;
        return cleaned.firstName === owner.firstName
          && cleaned.lastName === owner.lastName
          && owner.version === 1
          && owner.fullName === `${owner.firstName} ${owner.lastName}`
          && nonEmptyText(owner.projectId) && owner.projectId === projectId
          && nonEmptyText(owner.signerId) && owner.signerId === signerId
          && nonEmptyText(owner.lockedAt);
      }

      function hasLockEvent(record) {
        if (!isObject(record) || !isObject(record.studentOwner) || !Array.isArray(record.events)) return false;
        const owner = record.studentOwner;
        return record.events.some((event) => isObject(event)
          && event.type === LOCK_EVENT
          && isObject(event.details)
          && event.details.firstName === owner.firstName
          && event.details.lastName === owner.lastName
          && event.details.projectId === owner.projectId
          && event.details.signerId === owner.signerId);
      }

      return { names, create, sameNames, checkBinding, hasLockEvent };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
