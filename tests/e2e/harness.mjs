// End-to-end harness: starts the real Orlix Write under its own Xvfb display
// through WebKitWebDriver and drives it with a small W3C WebDriver client.
//
//   import { startApp, Key } from './harness.mjs';
//   const app = await startApp();            // waits for the editor's ready mark
//   try { ... } finally { await app.close(); }
//
// startApp(options) -> app. Options (all optional):
//   args          extra command-line arguments for the app (after --automation)
//   env           extra environment for WebKitWebDriver, which the app inherits
//   profileDir    a folder from makeProfileDir() to use for HOME and the XDG
//                 config/data/cache folders; reuse it across two startApp calls
//                 to test what survives a restart. Without it every app gets a
//                 fresh temporary folder that close() removes.
//   waitReady     wait for `document.documentElement.dataset.orlixReady === "1"`
//                 (default true)
//   screen        the Xvfb screen, e.g. "1280x720x24" (default 1920x1080x24)
//   binary, browserName   another WebKitGTK program with the same automation
//                 hook (the benchmark's reference view); default the app from
//                 $ORLIX_BINARY, else $ORLIX_BUILD_DIR/orlix-write, else build/orlix-write
//
// The app object:
//   app.run(fnOrBody, ...args)   runs in the page and returns the JSON result.
//                                A function is sent as its source and called with
//                                args; a string is a script body (use `return`).
//                                A returned promise is awaited.
//   app.runAsync(body, ...args)  Execute Async Script: the body gets args and a
//                                done callback as its last argument.
//   app.waitFor(predicate, timeoutMs = 10000, ...args)
//                                polls a function or an expression text until it
//                                gives a truthy value and returns that value;
//                                throws with the last value on time-out.
//   app.find(css) / app.findAll(css)   element handles (null / [] when none)
//   app.click(cssOrElement)      Element Click
//   app.type(cssOrElement, text) Element Send Keys: focuses and types with real
//                                key events
//   app.keys(...keys)            presses the keys together and releases them in
//                                reverse order, e.g. app.keys(Key.Control, 's')
//   app.title()                  the page title as WebDriver reports it
//   app.setScriptTimeout(ms)     how long one run/runAsync may take (WebDriver's
//                                script time-out, 30 s unless set)
//   app.kill()                   ends the app process at once (SIGKILL), as a
//                                crash does; close() still stops the rest
//   app.resize(width, height)    sets the main window's size and waits until the
//                                page has taken it
//   app.windows()                the app's top-level X windows [{id, title,
//                                mapped, deletable}], title = the GTK window title
//   app.windowTitle()            the GTK title of the main window
//   app.requestClose()           sends WM_DELETE_WINDOW to the main window, as a
//                                window manager's close button does
//   app.alive()                  the app process is still running
//   app.waitForExit(timeoutMs)   true once the app process has ended
//   app.screenshot(path)         writes a PNG of the page
//   app.close()                  ends the session and every process started for
//                                it; safe to call more than once
//   app.pid, app.display, app.profileDir, app.session
//
// Helpers: until(fn, timeoutMs, what) polls a function here in Node (for
// facts outside the page, like the GTK title) until it gives a truthy value;
// makeProfileDir(), removeProfileDir(dir), Key (WebDriver key codes),
// appBinary(), and the lower-level startDisplay(), startDriver(), WebDriver
// used by the start-up benchmark.
//
// Everything started here is stopped by close(), and again on process exit or
// SIGINT/SIGTERM, so a failing test leaves no Xvfb, driver or app behind.
// Needs Xvfb, WebKitWebDriver and Debian's python3 with python3-xlib
// (scripts/install-deps.sh installs them).

import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, readFileSync, readdirSync, readlinkSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');
const windowTool = path.join(here, 'x11-window.py');
// Debian's interpreter: python3-xlib is installed for it, not for other pythons on PATH.
const systemPython = '/usr/bin/python3';
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export const Key = Object.freeze({
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', Space: '\uE00D', PageUp: '\uE00E', PageDown: '\uE00F',
  End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Delete: '\uE017', F4: '\uE034', F11: '\uE03B', Meta: '\uE03D',
});

export function appBinary() {
  if (process.env.ORLIX_BINARY) return path.resolve(process.env.ORLIX_BINARY);
  const buildDir = process.env.ORLIX_BUILD_DIR ? path.resolve(process.env.ORLIX_BUILD_DIR) : path.join(repoRoot, 'build');
  return path.join(buildDir, 'orlix-write');
}

// Polls fn (here in Node) until it returns a truthy value, and returns it.
export async function until(fn, timeoutMs = 10000, what = fn.toString()) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try { last = await fn(); } catch (err) { last = `error: ${err.message}`; }
    if (last && !(typeof last === 'string' && last.startsWith('error: '))) return last;
    if (Date.now() >= deadline) {
      throw new Error(`Timed out after ${timeoutMs} ms waiting for ${String(what).slice(0, 200)}; last value: ${JSON.stringify(last)}`);
    }
    await sleep(100);
  }
}

// ---------------------------------------------------------------- processes

const live = new Set(); // every child process still to be stopped

function track(child) {
  live.add(child);
  child.once('exit', () => live.delete(child));
  return child;
}

function killNow(pid, signal) {
  try { process.kill(pid, signal); } catch { /* already gone */ }
}

function stopAllSync() {
  for (const child of live) {
    for (const pid of descendants(child.pid)) killNow(pid, 'SIGKILL');
    killNow(child.pid, 'SIGKILL');
  }
  live.clear();
}

process.once('exit', stopAllSync);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => { stopAllSync(); process.exit(128 + (signal === 'SIGINT' ? 2 : 15)); });
}

function procStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = text.lastIndexOf(')');
    const fields = text.slice(close + 2).split(' ');
    return { state: fields[0], ppid: Number(fields[1]) };
  } catch {
    return null;
  }
}

function processRunning(pid) {
  const stat = procStat(pid);
  return Boolean(stat) && stat.state !== 'Z' && stat.state !== 'X';
}

// All processes below pid, children first found first.
export function descendants(pid) {
  const parentOf = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = procStat(Number(name));
    if (stat) parentOf.set(Number(name), stat.ppid);
  }
  const found = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift();
    for (const [child, ppid] of parentOf) {
      if (ppid === parent) { found.push(child); queue.push(child); }
    }
  }
  return found;
}

function exePath(pid) {
  try { return readlinkSync(`/proc/${pid}/exe`); } catch { return ''; }
}

async function stopProcess(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const done = await Promise.race([exited.then(() => true), sleep(graceMs).then(() => false)]);
  if (!done) { child.kill('SIGKILL'); await exited; }
}

// SIGTERM, then SIGKILL after graceMs; resolves once the process has ended.
export async function stopPid(pid, graceMs = 3000) {
  if (!processRunning(pid)) return;
  killNow(pid, 'SIGTERM');
  const until = Date.now() + graceMs;
  while (processRunning(pid) && Date.now() < until) await sleep(50);
  if (!processRunning(pid)) return;
  killNow(pid, 'SIGKILL');
  while (processRunning(pid)) await sleep(20);
}

// ---------------------------------------------------------------- display

// Starts Xvfb on a free display; Xvfb picks the number and reports it once it
// accepts connections (-displayfd), so there is no guessing and no race.
export async function startDisplay({ size = '1920x1080x24', timeoutMs = 20000 } = {}) {
  const child = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  }));
  let errors = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not report a display within ${timeoutMs} ms.\n${errors}`)), timeoutMs);
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      const match = /^(\d+)\n/.exec(text);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    child.once('error', (err) => { clearTimeout(timer); reject(new Error(`Xvfb could not start: ${err.message}`)); });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended early (exit ${code}).\n${errors}`)); });
  }).catch(async (err) => { await stopProcess(child); throw err; });
  return { display: `:${number}`, process: child, stop: () => stopProcess(child) };
}

// ---------------------------------------------------------------- driver

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function startDriver({ env, timeoutMs = 20000 } = {}) {
  let lastError = null;
  for (let attempt = 0; attempt < 3; attempt += 1) {
    const port = await freePort();
    const child = track(spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] }));
    let log = '';
    const keep = (chunk) => { log = (log + chunk).slice(-8000); };
    child.stdout.on('data', keep);
    child.stderr.on('data', keep);
    const base = `http://127.0.0.1:${port}`;
    const until = Date.now() + timeoutMs;
    while (Date.now() < until && child.exitCode === null) {
      try {
        const res = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1000) });
        const body = await res.json();
        if (body.value && body.value.ready) {
          return { base, port, process: child, log: () => log, stop: () => stopProcess(child) };
        }
      } catch { /* not listening yet */ }
      await sleep(50);
    }
    lastError = new Error(`WebKitWebDriver did not become ready on port ${port}.\n${log}`);
    await stopProcess(child);
  }
  throw lastError;
}

// ---------------------------------------------------------------- WebDriver client

export class WebDriver {
  constructor(base) { this.base = base; this.sessionId = null; this.scriptMs = 30000; }

  async request(method, route, body, timeoutMs = 60000) {
    const url = `${this.base}${route}`;
    const res = await fetch(url, {
      method,
      headers: body === undefined ? undefined : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const text = await res.text();
    let parsed;
    try { parsed = JSON.parse(text); } catch {
      throw new Error(`WebDriver ${method} ${route} answered ${res.status} with: ${text.slice(0, 300)}`);
    }
    const value = parsed ? parsed.value : undefined;
    // Errors come with a 4xx/5xx status; a successful script may well return
    // an object with its own `error` member.
    if (!res.ok) {
      const err = new Error(`WebDriver ${method} ${route}: ${value && value.error}: ${value && value.message}`);
      err.webdriverError = value && value.error;
      throw err;
    }
    return value;
  }

  sessionRoute(route) {
    if (!this.sessionId) throw new Error('No WebDriver session.');
    return `/session/${this.sessionId}${route}`;
  }

  async newSession(capabilities, timeoutMs = 120000) {
    const value = await this.request('POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    this.sessionId = value.sessionId;
    return value;
  }

  async deleteSession() {
    if (!this.sessionId) return;
    const route = this.sessionRoute('');
    this.sessionId = null;
    await this.request('DELETE', route, undefined, 15000);
  }

  // A script may run for the session's script time-out; the HTTP request
  // waits a little longer so that WebDriver's own time-out error comes back.
  executeScript(script, args = []) {
    return this.request('POST', this.sessionRoute('/execute/sync'), { script, args }, Math.max(60000, this.scriptMs + 15000));
  }

  executeAsyncScript(script, args = []) {
    return this.request('POST', this.sessionRoute('/execute/async'), { script, args }, Math.max(60000, this.scriptMs + 15000));
  }

  // WebDriver's script time-out (30 s unless set).
  async setScriptTimeout(ms) {
    await this.request('POST', this.sessionRoute('/timeouts'), { script: ms });
    this.scriptMs = ms;
  }

  async findElement(css) {
    try {
      return await this.request('POST', this.sessionRoute('/element'), { using: 'css selector', value: css });
    } catch (err) {
      if (err.webdriverError === 'no such element') return null;
      throw err;
    }
  }

  findElements(css) {
    return this.request('POST', this.sessionRoute('/elements'), { using: 'css selector', value: css });
  }

  click(element) {
    return this.request('POST', this.sessionRoute(`/element/${element[ELEMENT_KEY]}/click`), {});
  }

  sendKeys(element, text) {
    return this.request('POST', this.sessionRoute(`/element/${element[ELEMENT_KEY]}/value`), { text: String(text) });
  }

  // Presses the keys in order and releases them in reverse: a chord.
  async performKeys(keys) {
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...[...keys].reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    await this.request('POST', this.sessionRoute('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.request('DELETE', this.sessionRoute('/actions'));
  }

  getTitle() { return this.request('GET', this.sessionRoute('/title')); }

  setWindowRect(rect) { return this.request('POST', this.sessionRoute('/window/rect'), rect); }

  screenshot() { return this.request('GET', this.sessionRoute('/screenshot')); }
}

// ---------------------------------------------------------------- profile folders

export function makeProfileDir() {
  const dir = mkdtempSync(path.join(tmpdir(), 'orlix-e2e-'));
  for (const sub of ['home', 'config', 'data', 'cache']) mkdirSync(path.join(dir, sub), { recursive: true });
  return dir;
}

export function removeProfileDir(dir) {
  // Helper processes may still be flushing caches into it for a while; a
  // folder that cannot be removed is left in the temporary folder rather
  // than failing the test that used it.
  if (!dir) return;
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 30, retryDelay: 200 });
  } catch (error) {
    process.emitWarning(`Profile folder ${dir} left behind: ${error.message}`);
  }
}

function profileEnv(dir) {
  return {
    HOME: path.join(dir, 'home'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_CACHE_HOME: path.join(dir, 'cache'),
  };
}

// ---------------------------------------------------------------- the app

function scriptFor(fnOrBody) {
  if (typeof fnOrBody === 'function') return `return (${fnOrBody.toString()}).apply(null, arguments);`;
  if (typeof fnOrBody === 'string') return fnOrBody;
  throw new TypeError(`Expected a function or a script text, got ${typeof fnOrBody}`);
}

function runTool(args, env) {
  return new Promise((resolve, reject) => {
    execFile(systemPython, [windowTool, ...args], { env, timeout: 15000 }, (err, stdout, stderr) => {
      if (err) reject(new Error(`x11-window.py ${args.join(' ')} failed: ${stderr || err.message}`));
      else resolve(JSON.parse(stdout));
    });
  });
}

export async function startApp(options = {}) {
  const {
    args = [], env = {}, profileDir = null, waitReady = true, readyTimeoutMs = 60000,
    binary = appBinary(), browserName = 'orlix-write', screen = undefined,
  } = options;
  if (!existsSync(binary)) throw new Error(`The app is not built: ${binary} is missing (run ./run or ./test).`);
  const ownProfile = !profileDir;
  const profile = profileDir || makeProfileDir();
  for (const sub of ['home', 'config', 'data', 'cache']) mkdirSync(path.join(profile, sub), { recursive: true });

  const parts = { display: null, driver: null, appPid: null, childPids: [] };
  const app = {
    profileDir: profile, pid: null, display: null, session: null, env: null,
  };
  let closed = false;

  app.close = async () => {
    if (closed) return;
    closed = true;
    const known = parts.driver ? descendants(parts.driver.process.pid) : [];
    if (app.session && app.session.sessionId && parts.appPid && processRunning(parts.appPid)) {
      try { await app.session.deleteSession(); } catch { /* the app may already be gone */ }
    }
    if (parts.appPid) await stopPid(parts.appPid);
    for (const pid of known) await stopPid(pid, 1000);
    if (parts.driver) await parts.driver.stop();
    if (parts.display) await parts.display.stop();
    if (ownProfile) removeProfileDir(profile);
  };

  try {
    parts.display = await startDisplay(screen ? { size: screen } : {});
    app.display = parts.display.display;
    const baseEnv = { ...process.env };
    delete baseEnv.WAYLAND_DISPLAY;
    app.env = {
      ...baseEnv,
      LANG: 'C.UTF-8',
      LC_ALL: 'C.UTF-8',
      ...profileEnv(profile),
      DISPLAY: app.display,
      GDK_BACKEND: 'x11',
      NO_AT_BRIDGE: '1',
      ...env,
    };
    parts.driver = await startDriver({ env: app.env });
    const session = new WebDriver(parts.driver.base);
    app.session = session;
    await session.newSession({
      browserName,
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
    });
    const binaryReal = path.resolve(binary);
    const children = descendants(parts.driver.process.pid);
    parts.appPid = children.find((pid) => exePath(pid) === binaryReal) || children[0] || null;
    app.pid = parts.appPid;

    app.run = (fnOrBody, ...values) => session.executeScript(scriptFor(fnOrBody), values);
    app.runAsync = (body, ...values) => session.executeAsyncScript(scriptFor(body), values);
    app.waitFor = async (predicate, timeoutMs = 10000, ...values) => {
      const script = typeof predicate === 'string' ? `return (${predicate});` : scriptFor(predicate);
      const until = Date.now() + timeoutMs;
      let last;
      for (;;) {
        try { last = await session.executeScript(script, values); } catch (err) { last = `error: ${err.message}`; }
        if (last && !(typeof last === 'string' && last.startsWith('error: '))) return last;
        if (Date.now() >= until) {
          throw new Error(`Timed out after ${timeoutMs} ms waiting for ${String(predicate).slice(0, 200)}; last value: ${JSON.stringify(last)}`);
        }
        await sleep(100);
      }
    };
    const element = async (target) => {
      if (target && typeof target === 'object') return target;
      const found = await session.findElement(target);
      if (!found) throw new Error(`No element matches ${target}`);
      return found;
    };
    app.find = (css) => session.findElement(css);
    app.findAll = (css) => session.findElements(css);
    app.click = async (target) => session.click(await element(target));
    app.type = async (target, text) => session.sendKeys(await element(target), text);
    app.keys = (...keys) => session.performKeys(keys);
    app.title = () => session.getTitle();
    app.setScriptTimeout = (ms) => session.setScriptTimeout(ms);
    app.kill = async () => {
      if (parts.appPid && processRunning(parts.appPid)) killNow(parts.appPid, 'SIGKILL');
      return app.waitForExit(10000);
    };
    app.resize = async (width, height) => {
      await session.setWindowRect({ width, height });
      return app.waitFor((w, h) => Math.abs(window.innerWidth - w) < 40 && Math.abs(window.innerHeight - h) < 120, 5000, width, height);
    };
    app.alive = () => Boolean(parts.appPid) && processRunning(parts.appPid);
    app.waitForExit = async (timeoutMs = 10000) => {
      const until = Date.now() + timeoutMs;
      while (app.alive()) {
        if (Date.now() >= until) return false;
        await sleep(50);
      }
      return true;
    };
    app.windows = async () => (parts.appPid ? runTool(['list', String(parts.appPid)], app.env) : []);
    const mainWindow = async () => {
      const usable = (await app.windows()).filter((w) => w.mapped && w.deletable);
      if (usable.length === 0) throw new Error('The app shows no window that can be closed.');
      return usable[0];
    };
    app.windowTitle = async () => (await mainWindow()).title;
    app.requestClose = async () => runTool(['close', String((await mainWindow()).id)], app.env);
    app.screenshot = async (file) => {
      // Let the page paint what the test just did before capturing it.
      await session.executeScript('return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));');
      const data = await session.screenshot();
      writeFileSync(file, Buffer.from(data, 'base64'));
      return file;
    };

    if (waitReady) {
      try {
        await app.waitFor('document.documentElement.dataset.orlixReady === "1"', readyTimeoutMs);
      } catch (err) {
        let page = '';
        try {
          page = JSON.stringify(await app.run(() => ({
            url: location.href, title: document.title, text: document.body ? document.body.innerText.slice(0, 300) : '',
          })));
        } catch { /* nothing to add */ }
        throw new Error(`${err.message}\npage: ${page}`);
      }
    }
    return app;
  } catch (err) {
    const driverLog = parts.driver ? parts.driver.log() : '';
    await app.close();
    if (driverLog) err.message += `\nWebKitWebDriver output:\n${driverLog.slice(-3000)}`;
    throw err;
  }
}
