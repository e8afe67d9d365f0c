// The host's signing identity as `OrlixVelarEvidence`: the identity, sign
// (plain, checked and continued), verify and project check host commands. Present only when the host has injected its bridge.
(function (root) {
  'use strict';

  const velar = root.__VELAR__;
  if (!velar || !velar.core || typeof velar.core.invoke !== 'function') return;

  // Host rejections are plain texts; callers get Error objects with that text.
  function hostCall(scope) {
    return async (name, args) => {
      try {
        return await scope.__VELAR__.core.invoke(name, args);
      } catch (error) {
        if (error && typeof error.message === 'string') throw error;
        throw new Error(String(error));
      }
    };
  }

  root.OrlixModules.define('OrlixVelarEvidence', {
    version: '1.0.0',
    create(_collaborators, scope) {
      const invoke = hostCall(scope);
      return Object.freeze({
        version: '1.0.0',
        identity: (signerId) => invoke('evidence_identity', {
          signerId: signerId === undefined || signerId === null ? null : signerId,
        }),
        sign: (signerId, payload) => invoke('evidence_sign', { signerId, payload }),
        // Signs and has the host check the new signature under the stored
        // public key: {signature, signerId, publicKey, verified}.
        signChecked: (signerId, payload) => invoke('evidence_sign_checked', { signerId, payload }),
        // The same over a payload the host already holds under `baseId` (the
        // `payloadId` of an earlier answer): its first `keepBytes` UTF-8
        // bytes, then `tail`; the whole must have the SHA-256 `payloadSha256`.
        signContinued: (signerId, { baseId, keepBytes, tail, payloadSha256 }) => invoke('evidence_sign_continued', {
          signerId, baseId, keepBytes, tail, payloadSha256,
        }),
        verify: (publicKey, signature, payload) => invoke('evidence_verify', { publicKey, signature, payload }),
        // The record of a project file the host read or wrote under `token`,
        // checked by the host from the file's bytes.
        checkProject: (token) => invoke('evidence_check_project', { token }),
        // Any host command, its rejection made an Error (the desktop bridge
        // calls the host through this too).
        invoke,
      });
    },
  });

})(typeof globalThis !== 'undefined' ? globalThis : this);
