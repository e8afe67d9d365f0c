// Test doubles for the platform layer: a local storage, the host bridge
// object that records every call, the package, schema and owner-prompt
// modules, and a console that keeps what was logged.
import { loadEditorScripts } from '../load.mjs';

export const PLATFORM_SCRIPTS = [
  'editor/assets/js/orlix-office/platform-config.js',
  'editor/assets/js/orlix-office/platform-bytes.js',
  'editor/assets/js/orlix-office/platform-options.js',
  'editor/assets/js/orlix-office/platform-browser.js',
  'editor/assets/js/orlix-office/platform.js',
  'editor/assets/js/orlix-office/suite-services.js',
];

export const BOOT_SCRIPTS = [
  ...PLATFORM_SCRIPTS,
  'editor/assets/js/orlix-office/velar-evidence.js',
  'editor/assets/js/orlix-office/velar-bridge.js',
  'editor/assets/js/orlix-office/web-platform.js',
];

export class FakeLocalStorage {
  constructor({ failing = false } = {}) {
    this.map = new Map();
    this.failing = failing;
  }
  getItem(key) {
    if (this.failing) throw new Error('storage unavailable');
    return this.map.has(key) ? this.map.get(key) : null;
  }
  setItem(key, value) {
    if (this.failing) throw new Error('quota exceeded');
    this.map.set(key, String(value));
  }
  removeItem(key) {
    if (this.failing) throw new Error('storage unavailable');
    this.map.delete(key);
  }
}

export function recordingConsole() {
  const errors = [];
  const warnings = [];
  return {
    errors,
    warnings,
    console: {
      log() {},
      info() {},
      debug() {},
      warn: (...args) => warnings.push(args),
      error: (...args) => errors.push(args),
    },
  };
}

// The host bridge object: `handlers` answer commands by name (a function of
// the arguments, or a plain value); unknown commands reject like the host.
export function fakeVelar(handlers = {}, { label = 'main', log = [] } = {}) {
  const calls = [];
  const listeners = new Map();
  const opened = [];
  const clipboard = { text: '', html: '', alt: '' };
  const velar = {
    calls,
    log,
    listeners,
    opened,
    clipboardState: clipboard,
    core: {
      async invoke(name, args) {
        calls.push({ name, args: structuredClone(args) });
        log.push(name);
        if (!Object.prototype.hasOwnProperty.call(handlers, name)) {
          throw `${name} is not available in this version.`;
        }
        const handler = handlers[name];
        return typeof handler === 'function' ? handler(args) : handler;
      },
    },
    event: {
      async listen(name, handler) {
        if (!listeners.has(name)) listeners.set(name, []);
        listeners.get(name).push(handler);
        return () => {};
      },
    },
    window: {
      getCurrentWindow: () => ({ label, toggleMaximize: async () => {} }),
    },
    opener: { openUrl: async (url) => { opened.push(url); } },
    clipboard: {
      readText: async () => clipboard.text,
      writeText: async (text) => { clipboard.text = text; },
      writeHtml: async (html, alt) => { clipboard.html = html; clipboard.alt = alt; },
    },
    emit(name) {
      for (const handler of listeners.get(name) || []) handler({ event: name, payload: null });
    },
    callsOf(name) {
      return calls.filter((call) => call.name === name);
    },
  };
  return velar;
}

// Package module double: inspect reads back what build wrote (a JSON text of
// the content and the options), so an open after a save sees the same record.
export function fakePackageModule(log = []) {
  const inspected = [];
  const built = [];
  const module = {
    inspected,
    built,
    failInspect: null,
    async inspect(bytes, options) {
      log.push('inspect');
      inspected.push({ bytes: Uint8Array.from(bytes), options: structuredClone(options) });
      if (module.failInspect) throw new Error(module.failInspect);
      const record = JSON.parse(new TextDecoder().decode(bytes));
      return {
        manifest: { projectId: record.projectId, title: record.title },
        content: record.content,
        authorship: record.authorship,
        verification: { status: 'verified' },
      };
    },
    async build(content, options) {
      log.push('build');
      const owner = options.studentOwner || (options.previousBytes
        ? JSON.parse(new TextDecoder().decode(options.previousBytes)).authorship.studentOwner
        : null);
      const record = {
        projectId: 'p-1',
        title: options.title,
        content,
        authorship: { studentOwner: owner, events: [options.eventType] },
      };
      built.push({ content: structuredClone(content), options: structuredClone(options) });
      return {
        buffer: new TextEncoder().encode(JSON.stringify(record)).buffer,
        manifest: { projectId: record.projectId, title: record.title },
        authorship: record.authorship,
        verification: { status: 'verified' },
        content,
      };
    },
  };
  return module;
}

export function fakeSchemaModule(log = []) {
  return {
    async migrate(kind, content) {
      log.push('migrate');
      if (kind !== 'write') throw new Error(`unexpected kind ${kind}`);
      return { content: { ...content, migrated: true }, from: 0, to: 1 };
    },
    async normalize(kind, content) {
      log.push('normalize');
      if (kind !== 'write') throw new Error(`unexpected kind ${kind}`);
      return { ...content, normalized: true };
    },
  };
}

export function fakeOwnerPrompt(log = [], answer = { firstName: 'Ana', lastName: 'Horvat' }) {
  const prompt = {
    answer,
    count: 0,
    async prompt() {
      log.push('owner-prompt');
      prompt.count += 1;
      return prompt.answer;
    },
  };
  return prompt;
}

export const encodeRecord = (record) => Buffer.from(JSON.stringify(record)).toString('base64');

// Loads the boot scripts with doubles; `document` given means the page boots
// itself, as in the app; otherwise the test calls installPlatform().
export function loadPlatform({ velar, globals = {}, log = [] } = {}) {
  const logged = recordingConsole();
  const pkg = fakePackageModule(log);
  const schema = fakeSchemaModule(log);
  const owner = fakeOwnerPrompt(log);
  const scope = loadEditorScripts(BOOT_SCRIPTS, {
    console: logged.console,
    localStorage: new FakeLocalStorage(),
    OrlixTesselPackageBrowser: pkg,
    OrlixTesselSchema: schema,
    OrlixStudentOwnerUI: owner,
    ...(velar ? { __VELAR__: velar } : {}),
    ...globals,
  });
  return { scope, pkg, schema, owner, logged, log };
}

// A Promise whose resolution the test controls.
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((ok, fail) => { resolve = ok; reject = fail; });
  return { promise, resolve, reject };
}

export const settle = () => new Promise((resolve) => setImmediate(resolve));
