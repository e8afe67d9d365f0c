// Module registry: every editor module publishes exactly one global through
// `OrlixModules.define`, built by a factory that receives its collaborators.
// A global that is defined twice is an error, never a silent overwrite.
(function (root) {
  'use strict';

  if (Object.prototype.hasOwnProperty.call(root, 'OrlixModules')) {
    throw new Error('Global OrlixModules is defined twice.');
  }

  const definitions = new Map();

  function collect(name, needs, optional) {
    const collaborators = {};
    for (const need of needs) {
      if (root[need] === undefined || root[need] === null) {
        throw new Error(`Module ${name} needs the global ${need}, which is not defined.`);
      }
      collaborators[need] = root[need];
    }
    for (const want of optional) {
      collaborators[want] = root[want] === undefined ? null : root[want];
    }
    return collaborators;
  }

  // definition: { version: text, needs: [global names], optional: [global names],
  //         create(collaborators, root) -> the module's public object }
  function define(name, definition) {
    if (typeof name !== 'string' || !/^Orlix[A-Za-z0-9]+$/.test(name)) {
      throw new TypeError(`Module name must start with "Orlix": ${String(name)}`);
    }
    if (!definition || typeof definition.create !== 'function' || typeof definition.version !== 'string') {
      throw new TypeError(`Module ${name} needs a version text and a create function.`);
    }
    if (definitions.has(name) || Object.prototype.hasOwnProperty.call(root, name)) {
      throw new Error(`Global ${name} is defined twice.`);
    }
    const needs = Array.isArray(definition.needs) ? definition.needs : [];
    const optional = Array.isArray(definition.optional) ? definition.optional : [];
    const api = definition.create(collect(name, needs, optional), root);
    if (!api || (typeof api !== 'object' && typeof api !== 'function')) {
      throw new TypeError(`Module ${name} did not return an object.`);
    }
    if (!Object.prototype.hasOwnProperty.call(api, 'version')) {
      Object.defineProperty(api, 'version', { value: definition.version, enumerable: true });
    }
    Object.defineProperty(root, name, { value: api, enumerable: true, writable: false, configurable: false });
    definitions.set(name, Object.freeze({ version: definition.version, needs, optional, create: definition.create }));
    return api;
  }

  // The stored definition, so tests can build a fresh instance with their own collaborators.
  function definitionOf(name) {
    const found = definitions.get(name);
    if (!found) throw new Error(`Module ${name} is not defined.`);
    return found;
  }

  // A value as it appears in a misuse message: its JSON text where it has
  // one, else its string form.
  function describe(value) {
    try {
      const text = JSON.stringify(value);
      return text === undefined ? String(value) : text;
    } catch (_) {
      return String(value);
    }
  }

  Object.defineProperty(root, 'OrlixModules', {
    value: Object.freeze({ define, definitionOf, describe, names: () => Array.from(definitions.keys()) }),
    enumerable: true, writable: false, configurable: false,
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
