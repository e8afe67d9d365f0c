// The platform configuration: defaults filled in, the extension and the
// supported formats cleaned, the primary format first.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixPlatformOptions', {
    version: '1.0.0',
    needs: ['OrlixPlatformBytes'],
    optional: [],
    create({ OrlixPlatformBytes: bytes }) {
      const { isObject, describe, unique, normalizeExt } = bytes;

      const CONFIG_DEFAULTS = Object.freeze({
        appName: 'Orlix',
        appId: 'orlix-app',
        projectType: 'project',
        extension: 'json',
        mime: 'application/json',
        storageNamespace: 'orlix-tessel',
      });

      function normalizeConfig(input) {
        if (input !== undefined && input !== null && !isObject(input)) {
          throw new TypeError(`Platform configuration must be an object: ${describe(input)}`);
        }
        const merged = { ...CONFIG_DEFAULTS, ...(input || {}) };
        const extension = normalizeExt(merged.extension);
        let listed = [];
        let primaryOfFormats = '';
        if (Array.isArray(merged.formats)) {
          listed = merged.formats;
        } else if (isObject(merged.formats)) {
          listed = Array.isArray(merged.formats.supported) ? merged.formats.supported : [];
          primaryOfFormats = merged.formats.primary;
        }
        const supported = unique(listed.map(normalizeExt).filter(Boolean));
        const primaryFormat = normalizeExt(merged.primaryFormat) || normalizeExt(primaryOfFormats)
          || supported[0] || extension;
        if (primaryFormat && !supported.includes(primaryFormat)) supported.unshift(primaryFormat);
        Object.freeze(supported);
        return Object.freeze({
          ...merged,
          extension,
          formats: supported,
          primaryFormat,
          supportedFormats: supported,
        });
      }

      return Object.freeze({ version: '1.0.0', CONFIG_DEFAULTS, normalizeConfig });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
