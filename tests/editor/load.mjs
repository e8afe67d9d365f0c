// Loads editor scripts into a fresh global scope, the way the entry page does,
// so logic modules can be tested under Node without a browser.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');

// files: paths relative to the repository root, loaded in order.
// globals: extra globals (stubs of collaborators, config objects).
export function loadEditorScripts(files, globals = {}) {
  const sandbox = {
    console, setTimeout, clearTimeout, setInterval, clearInterval, queueMicrotask,
    TextEncoder, TextDecoder, URL, URLSearchParams, structuredClone, atob, btoa,
    crypto: globalThis.crypto, Blob: globalThis.Blob,
    ...globals,
  };
  const context = vm.createContext(sandbox);
  vm.runInContext('globalThis.window = globalThis; globalThis.self = globalThis;', context);
  const all = ['editor/assets/js/orlix-office/module-registry.js', ...files];
  for (const file of all) {
    const code = readFileSync(path.join(repoRoot, file), 'utf8');
    vm.runInContext(code, context, { filename: file });
  }
  return context;
}

// Values made inside the sandbox belong to another realm; copy them into this
// one before deep comparisons.
export const plain = (value) => (value === undefined ? undefined : structuredClone(value));
