// Project schema: which content schema, project type and format version each
// application of the suite writes, and the migration of stored content to the
// current format (run on every open) and its normalization (run on every save).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixTesselSchema', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const SUITE_NAME = 'Orlix Tessel';

      // steps: migration steps keyed by the version they migrate from; each is
      // a pure function of a deep copy of the content returning the next form.
      const BUILT_IN = [
        {
          app: 'write', label: 'Orlix Write', schema: 'orlix.write.document',
          projectType: 'document', versionField: 'version', currentVersion: 1, steps: {},
        },
        {
          app: 'sheet', label: 'Orlix Sheet', schema: 'orlix.sheet.workbook',
          projectType: 'workbook', versionField: 'version', currentVersion: 1, steps: {},
        },
        {
          app: 'slides', label: 'Orlix Slides', schema: 'orlix.slides.presentation',
          projectType: 'presentation', versionField: 'version', currentVersion: 1, steps: {},
        },
      ];

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function deepCopy(value) {
        if (typeof root.structuredClone === 'function') return root.structuredClone(value);
        return JSON.parse(JSON.stringify(value));
      }

      function publicDescriptor(descriptor) {
        const { steps, ...rest } = descriptor;
        return { ...rest, migrations: Object.keys(steps).map(Number).sort((a, b) => a - b) };
      }

      function checkDescriptor(descriptor) {
        const valid = isRecord(descriptor)
          && typeof descriptor.app === 'string' && descriptor.app !== ''
          && typeof descriptor.label === 'string'
          && typeof descriptor.schema === 'string'
          && typeof descriptor.projectType === 'string'
          && typeof descriptor.versionField === 'string'
          && Number.isInteger(descriptor.currentVersion) && descriptor.currentVersion > 0
          && (descriptor.steps === undefined || isRecord(descriptor.steps));
        if (!valid) throw new TypeError(`Invalid schema descriptor: ${JSON.stringify(descriptor)}`);
        return { ...descriptor, app: descriptor.app.toLowerCase(), steps: { ...(descriptor.steps || {}) } };
      }

      // A schema registry over a descriptor list; the module itself is the
      // registry of the suite's built-in descriptors.
      function createRegistry(descriptors) {
        const byApp = new Map();
        for (const descriptor of descriptors.map(checkDescriptor)) byApp.set(descriptor.app, descriptor);

        function lookup(app) {
          const found = byApp.get(String(app ?? '').toLowerCase());
          if (!found) throw new Error(`Unknown Orlix Tessel schema: ${String(app)}`);
          return found;
        }

        function describe(app) {
          return publicDescriptor(lookup(app));
        }

        // An error with its English message and the catalog text it is
        // shown as ({label} the application's name).
        function catalogError(message, key, label) {
          const error = new Error(message);
          error.catalogKey = key;
          error.catalogVars = { label };
          return error;
        }

        function readVersion(descriptor, value) {
          if (value === undefined || value === null || value === '') return 1;
          let number = value;
          if (typeof value === 'string' && /^\s*\d+\s*$/.test(value)) number = Number(value);
          if (typeof number !== 'number' || !Number.isInteger(number) || number < 1) {
            throw catalogError(`Invalid ${descriptor.label} project version.`, 'validationProjectVersionInvalid', descriptor.label);
          }
          return number;
        }

        function migrate(app, content) {
          const descriptor = lookup(app);
          const label = descriptor.label;
          if (!isRecord(content)) throw catalogError(`${label} project content is invalid.`, 'validationProjectContentInvalid', label);
          if (content.schema !== undefined && content.schema !== descriptor.schema) {
            throw catalogError(`Unsupported ${label} content schema.`, 'validationContentSchemaUnsupported', label);
          }
          if (content.projectType !== undefined && content.projectType !== descriptor.projectType) {
            throw catalogError(`Unsupported ${label} project type.`, 'validationProjectTypeUnsupported', label);
          }
          let working = deepCopy(content);
          const fromVersion = readVersion(descriptor, working[descriptor.versionField]);
          const current = descriptor.currentVersion;
          if (fromVersion > current) {
            throw new Error(`${label} project was created by a newer version of ${SUITE_NAME} (format ${fromVersion}; supported ${current}).`);
          }
          const steps = [];
          let version = fromVersion;
          while (version < current) {
            const step = descriptor.steps[version];
            if (typeof step !== 'function') {
              throw new Error(`${label} project format ${version} cannot be migrated to ${current}.`);
            }
            const next = step(deepCopy(working));
            if (!isRecord(next)) throw new TypeError(`Migration step ${version} of ${label} returned ${String(next)}`);
            working = next;
            working[descriptor.versionField] = version + 1;
            steps.push(`${version}->${version + 1}`);
            version += 1;
          }
          working.schema = descriptor.schema;
          working.projectType = descriptor.projectType;
          working[descriptor.versionField] = current;
          return {
            content: working,
            fromVersion,
            toVersion: current,
            migrated: steps.length > 0,
            steps,
            descriptor: publicDescriptor(descriptor),
          };
        }

        function normalize(app, content) {
          return migrate(app, content).content;
        }

        return { describe, migrate, normalize, apps: () => Array.from(byApp.keys()) };
      }

      return { ...createRegistry(BUILT_IN), createRegistry };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
