// Contracts between the editor's parts that no single module test sees: the
// entry page's boot list gives every module what it needs before it is
// defined, no module reads another module's global without declaring it,
// every host command the editor invokes is declared by the host, and every
// keymap entry and ribbon item names a command that exists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { bootList, moduleDeclarations, stripSource, loadModules, repoRoot } from './load.mjs';

const read = (file) => readFileSync(path.join(repoRoot, file), 'utf8');
const BOOT = bootList();
// Globals put in place by an installer rather than by a module definition.
const INSTALLED = new Map([['OrlixPlatform', 'editor/assets/js/orlix-office/web-platform.js']]);

test('the boot list defines every module after everything it needs', () => {
  const defined = new Set(['OrlixModules']);
  const problems = [];
  for (const file of BOOT) {
    for (const module of moduleDeclarations(file)) {
      for (const need of module.needs) {
        if (!defined.has(need)) problems.push(`${module.name} (${file}) needs ${need}, which is defined later or nowhere`);
      }
      defined.add(module.name);
    }
    for (const [global, installer] of INSTALLED) if (installer === file) defined.add(global);
  }
  assert.deepEqual(problems, []);
  assert.ok(BOOT.at(-2).endsWith('document-profile.js'), 'the main module comes after every area it mounts');
});

const GLOBAL_OWNERS = new Set(['root', 'scope', 'global', 'globalThis', 'window', 'self', 'win', 'page']);

test('no module reads a global it has not declared', () => {
  const problems = [];
  for (const file of BOOT) {
    const declarations = moduleDeclarations(file);
    const declared = new Set(['OrlixModules', ...declarations.flatMap((module) => [...module.needs, ...module.optional])]);
    const { code } = stripSource(read(file));
    for (const match of code.matchAll(/(\b[A-Za-z_$][\w$]*\s*\.\s*)?\bOrlix[A-Z][A-Za-z0-9]*\b(\s*:)?/g)) {
      const [text, owner, colon] = match;
      const name = /Orlix[A-Z][A-Za-z0-9]*/.exec(text)[0];
      const ownerName = owner ? owner.replace(/[\s.]/g, '') : '';
      // The registry itself: every module defines itself through it.
      if (ownerName === 'root' && name === 'OrlixModules') continue;
      // A collaborator: a destructured parameter or a property of the
      // collaborators record, declared by the module.
      if (!GLOBAL_OWNERS.has(ownerName) && declared.has(name)) continue;
      problems.push(`${file}: ${text.trim()}`);
    }
  }
  assert.deepEqual(problems, []);
});

test('the checker itself finds undeclared reads', () => {
  const { code } = stripSource("const a = scope.OrlixDocumentProfile; // OrlixIgnored\nconst b = 'OrlixQuoted';");
  assert.match(code, /scope\.OrlixDocumentProfile/);
  assert.doesNotMatch(code, /OrlixIgnored|OrlixQuoted/);
});

test('every host command the editor invokes is declared by the host', () => {
  const declared = new Set();
  for (const file of ['host/app/host_commands.cpp', 'host/app/shell_services.cpp']) {
    for (const match of read(file).matchAll(/table\.declare\("([^"]+)"/g)) declared.add(match[1]);
  }
  assert.ok(declared.has('write_project') && declared.has('window.toggleMaximize'), 'the host tables were read');
  const invoked = new Map();
  for (const file of BOOT) {
    for (const match of read(file).matchAll(/\binvoke\(\s*'([^']+)'/g)) invoked.set(match[1], file);
  }
  assert.ok(invoked.size > 10, `the editor's invocations were found (${invoked.size})`);
  const missing = Array.from(invoked).filter(([name]) => !declared.has(name)).map(([name, file]) => `${name} (${file})`);
  assert.deepEqual(missing, []);
});

test('every keymap entry and every ribbon item names a command that exists', () => {
  const scope = loadModules(['OrlixEditorCommandTable', 'OrlixEditorKeymap', 'OrlixEditorRibbonLayout', 'OrlixEditorRibbonIcons']);
  const ids = new Set(scope.OrlixEditorCommandTable.COMMANDS.map((command) => command.id));
  assert.equal(ids.size, scope.OrlixEditorCommandTable.COMMANDS.length, 'each command is defined once');
  const unknownKeys = scope.OrlixEditorKeymap.SHORTCUTS.filter((entry) => !ids.has(entry.command)).map((entry) => entry.keys);
  assert.deepEqual([...unknownKeys], []);
  const layout = scope.OrlixEditorRibbonLayout;
  const problems = [];
  const items = [...layout.HISTORY_GROUP.items, ...layout.TABS.flatMap((tab) => tab.groups.flatMap((group) => group.items))];
  for (const item of items) {
    if (item.command && !ids.has(item.command)) problems.push(`button ${item.id}: ${item.command}`);
    if (item.icon && !scope.OrlixEditorRibbonIcons.has(item.icon)) problems.push(`icon ${item.icon}`);
    if (Array.isArray(item.entries)) {
      for (const entry of item.entries) if (!ids.has(entry.command)) problems.push(`menu ${item.id}: ${entry.command}`);
    }
  }
  assert.deepEqual(problems, []);
  const buttonIds = items.filter((item) => item.id && !item.id.startsWith('History')).map((item) => item.id);
  assert.equal(new Set(buttonIds).size, buttonIds.length, 'ribbon ids are unique');
});

test('every command, tab, group and menu entry has its label in the English, Croatian and Slovenian catalogs', () => {
  const scope = loadModules(['OrlixEditorCommandTable', 'OrlixEditorRibbonLayout']);
  const keys = new Set(scope.OrlixEditorCommandTable.COMMANDS.map((command) => command.label));
  const layout = scope.OrlixEditorRibbonLayout;
  const items = (groups) => groups.flatMap((group) => [group.label, ...group.items.flatMap((item) => [
    item.label, ...(Array.isArray(item.entries) ? item.entries.flatMap((entry) => [entry.label, entry.detail]) : []),
  ])]);
  for (const key of [...layout.TABS.flatMap((tab) => [tab.label, ...items(tab.groups)]), ...items([layout.HISTORY_GROUP])]) {
    if (key) keys.add(key);
  }
  const missing = [];
  for (const locale of ['en', 'hr', 'sl']) {
    const catalog = JSON.parse(read(`assets/i18n/${locale}.json`));
    for (const key of keys) if (typeof catalog[key] !== 'string' || !catalog[key]) missing.push(`${locale}: ${key}`);
  }
  assert.deepEqual(missing, []);
});

// The layout, style, header and footer, Home and insert modules: every text
// they look up names a key of all three catalogs, and the English catalog
// holds exactly the English wording the call site falls back to.
const LOCALIZED_FILES = [
  'document-page-setup-ui.js', 'document-style-editor-ui.js', 'document-style-defaults.js', 'document-style-runtime.js',
  'document-header-footer-dialog.js', 'document-header-footer-editing.js', 'document-home-ribbon-ui.js',
  'document-insert-text.js',
].map((file) => `editor/assets/js/${file}`);
const CATALOGS = Object.fromEntries(['en', 'hr', 'sl'].map((locale) => [locale, JSON.parse(read(`assets/i18n/${locale}.json`))]));
const unquote = (text) => text.replace(/\\(.)/g, '$1');

function lookedUp() {
  const pairs = [];
  const call = /\b(?:tr|tf|translate)\(\s*'([A-Za-z0-9]+)'\s*,\s*(?:\{[^}]*\}\s*,\s*)?'((?:[^'\\]|\\.)*)'/g;
  // [key, English] at the end of a table row: ['value', 'pageKey', 'English'].
  const row = /'((?:history|page|section|style|headerFooter|heading|dialog|no|menu|command|insert|ui)[A-Z][A-Za-z0-9]*)'\s*,\s*'((?:[^'\\]|\\.)*)'\s*\]/g;
  const keyLike = /^[a-z]+[A-Z][A-Za-z0-9]*$/;
  for (const file of LOCALIZED_FILES) {
    const code = read(file);
    for (const pattern of [call, row]) {
      for (const [, key, english] of code.matchAll(pattern)) {
        if (!keyLike.test(english)) pairs.push({ file, key, english: unquote(english) });
      }
    }
  }
  const scope = loadModules(['OrlixDocumentStyles', 'OrlixDocumentHeaderFooterEditing']);
  const styles = scope.OrlixDocumentStyles;
  const defaults = scope.OrlixDocumentStyleDefaults;
  const editing = scope.OrlixDocumentHeaderFooterEditing;
  for (const [name, key] of Object.entries(styles.LABEL_KEYS)) pairs.push({ file: 'style runtime', key, english: styles.LABELS[name] });
  for (const [name, key] of Object.entries(defaults.DEFAULT_NAME_KEYS)) {
    pairs.push({ file: 'style defaults', key, english: defaults.DEFAULT_DOCUMENT_STYLES[name].displayName });
  }
  pairs.push({ file: 'header editing', key: editing.LABEL_KEY, english: editing.LABEL });
  return pairs;
}

test('the layout, style, header and footer, Home and insert texts are in the three catalogs with their English wording', () => {
  const pairs = lookedUp();
  assert.ok(pairs.length > 90, `the look-ups were found (${pairs.length})`);
  const problems = [];
  for (const { file, key, english } of pairs) {
    if (CATALOGS.en[key] !== english) problems.push(`${file}: en ${key} is ${JSON.stringify(CATALOGS.en[key])}, the code says ${JSON.stringify(english)}`);
    for (const locale of ['hr', 'sl']) {
      if (typeof CATALOGS[locale][key] !== 'string' || !CATALOGS[locale][key]) problems.push(`${file}: ${locale} lacks ${key}`);
    }
  }
  assert.deepEqual(problems, []);
});

test('the catalogs are flat, sorted by key and written with two-space indentation and a final line feed', () => {
  for (const locale of ['en', 'hr', 'sl']) {
    const text = read(`assets/i18n/${locale}.json`);
    const keys = Object.keys(CATALOGS[locale]);
    assert.deepEqual(keys, [...keys].sort(), `${locale} is sorted`);
    assert.ok(Object.values(CATALOGS[locale]).every((value) => typeof value === 'string' && value !== ''), `${locale} holds texts only`);
    assert.equal(text, `${JSON.stringify(CATALOGS[locale], null, 2)}\n`, `${locale} is written in the catalog form`);
    if (locale !== 'en') assert.deepEqual(keys.filter((key) => !(key in CATALOGS.en)), [], `every ${locale} key is an English key`);
  }
});
