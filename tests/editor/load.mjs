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

// ---- the entry page's boot list ----

const BOOT_PAGE = 'editor/index-tessel.html';

// The editor's own scripts in the entry page's order, as repository paths
// (third-party scripts under assets/vendor/ come from npm at build time).
export function bootList() {
  const html = readFileSync(path.join(repoRoot, BOOT_PAGE), 'utf8');
  return Array.from(html.matchAll(/<script\s+src="([^"]+)"><\/script>/g), (match) => match[1])
    .filter((src) => !src.startsWith('assets/vendor/'))
    .map((src) => path.posix.join('editor', src));
}

// A module file's source without comments and with every string literal
// emptied, keeping the strings aside.
export function stripSource(code) {
  let out = '';
  const strings = [];
  for (let i = 0; i < code.length;) {
    const two = code.slice(i, i + 2);
    if (two === '//') {
      const end = code.indexOf('\n', i);
      i = end < 0 ? code.length : end;
    } else if (two === '/*') {
      const end = code.indexOf('*/', i + 2);
      i = end < 0 ? code.length : end + 2;
    } else if (code[i] === '/' && /(^|[(,=:[!&|?{};+\-*%<>~^]|\breturn)\s*$/.test(out.slice(-40))) {
      // A regular expression literal: skipped whole, classes included.
      let j = i + 1;
      let inClass = false;
      while (j < code.length && (inClass || code[j] !== '/')) {
        if (code[j] === '\\') j += 1;
        else if (code[j] === '[') inClass = true;
        else if (code[j] === ']') inClass = false;
        j += 1;
      }
      out += '/re/';
      i = j + 1;
    } else if (code[i] === '\'' || code[i] === '"' || code[i] === '`') {
      const quote = code[i];
      let j = i + 1;
      while (j < code.length && code[j] !== quote) j += code[j] === '\\' ? 2 : 1;
      strings.push(code.slice(i + 1, j));
      out += `${quote}${quote}`;
      i = j + 1;
    } else {
      out += code[i];
      i += 1;
    }
  }
  return { code: out, strings };
}

const NAME_LIST = (text) => Array.from(text.matchAll(/'([A-Za-z0-9]+)'/g), (match) => match[1]);

// The modules a file defines: [{name, needs, optional}], read from its
// `OrlixModules.define(...)` calls.
export function moduleDeclarations(file) {
  const code = readFileSync(path.join(repoRoot, file), 'utf8');
  const found = [];
  const pattern = /OrlixModules\.define\('([A-Za-z0-9]+)',\s*\{([\s\S]*?)\bcreate\b/g;
  for (const match of code.matchAll(pattern)) {
    const body = match[2];
    const list = (key) => {
      const at = new RegExp(`\\b${key}:\\s*\\[([\\s\\S]*?)\\]`).exec(body);
      return at ? NAME_LIST(at[1].replace(/\/\/[^\n]*/g, '')) : [];
    };
    found.push({ name: match[1], needs: list('needs'), optional: list('optional') });
  }
  return found;
}

// Loads the named modules from the boot list with every module they need,
// in boot order, into a fresh scope (see loadEditorScripts).
export function loadModules(names, globals = {}) {
  const list = bootList();
  const definedIn = new Map();
  for (const file of list) for (const module of moduleDeclarations(file)) definedIn.set(module.name, { file, ...module });
  const wanted = new Set();
  const visit = (name) => {
    const module = definedIn.get(name);
    if (!module) throw new Error(`No module ${name} in the boot list.`);
    if (wanted.has(module.file)) return;
    wanted.add(module.file);
    for (const need of module.needs) if (definedIn.has(need)) visit(need);
  };
  for (const name of names) visit(name);
  const files = list.filter((file) => wanted.has(file) && !file.endsWith('module-registry.js'));
  return loadEditorScripts(files, globals);
}
