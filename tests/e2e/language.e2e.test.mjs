// The interface language in the real app: File ▸ Appearance ▸ Language
// switches every ribbon tab, button and group label, the status bar and the
// About box to Croatian and to Slovenian at once, without a restart; no
// visible text or accessible name is left as a raw catalog key; the menu
// marks the current language; the choice is stored in settings.json and
// survives a restart with the same profile folder. A screenshot of each
// language is written to a temporary folder named in the test output.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeProfileDir, removeProfileDir, startApp } from './harness.mjs';

const SETTINGS = (profile) => path.join(profile, 'config', 'app.orlix.write', 'settings.json');

// Every shown tab in turn: its name, and the visible label and accessible
// name of each of its buttons, fields and groups; then the status bar. Tabs are
// selected in the page; the first tab is selected again at the end.
function ribbonTexts() {
  const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const tabs = Array.from(document.querySelectorAll('.ribbon-tab')).filter(visible);
  const out = { tabs: [], items: {}, status: [] };
  for (const tab of tabs) {
    tab.click();
    const panel = document.getElementById(tab.getAttribute('aria-controls'));
    out.tabs.push(tab.textContent.trim());
    const items = [];
    // Style tiles show the document's own style names, not interface texts.
    for (const button of panel.querySelectorAll('.ribbon-button:not(.style-tile)')) {
      if (!visible(button)) continue;
      const label = button.querySelector('.ribbon-button-label');
      items.push({ id: button.id, name: button.getAttribute('aria-label'), text: label && visible(label) ? label.textContent.trim() : null });
    }
    for (const field of panel.querySelectorAll('select[aria-label], input[aria-label]')) {
      if (visible(field)) items.push({ id: field.id, name: field.getAttribute('aria-label'), text: null });
    }
    for (const group of panel.querySelectorAll('.ribbon-group')) {
      if (visible(group)) items.push({ id: `group ${group.dataset.group}`, name: group.getAttribute('aria-label'), text: group.querySelector('.ribbon-group-label').textContent.trim() });
    }
    out.items[tab.dataset.tab] = items;
  }
  tabs[0].click();
  out.status = ['statusPage', 'statusWords'].map((id) => document.getElementById(id).textContent);
  return out;
}

// Visible texts and accessible names that look like a raw catalog key: a
// lower-camel identifier such as ribbonTabFile.
function rawKeys() {
  const KEY = /(^|[^\p{L}\p{N}])([a-z]+(?:[A-Z][a-z0-9]*)+)(?=$|[^\p{L}\p{N}])/u;
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || parent.closest('[data-doc-page], .doc-page') || parent.getClientRects().length === 0) continue;
    const match = KEY.exec(node.textContent);
    if (match) found.push(`text: ${match[2]}`);
  }
  for (const element of document.querySelectorAll('[title], [aria-label], [placeholder]')) {
    if (element.getClientRects().length === 0) continue;
    for (const attribute of ['title', 'aria-label', 'placeholder']) {
      const match = KEY.exec(element.getAttribute(attribute) || '');
      if (match) found.push(`${attribute} of ${element.id || element.className}: ${match[2]}`);
    }
  }
  return found;
}

// Chooses a language through the ribbon: the File tab, the Language menu,
// the entry; waits until the page has taken it.
async function chooseLanguage(app, index, code) {
  await app.click('#ribbonTabFile');
  await app.click('#fileLanguageButton');
  await app.waitFor(() => !document.getElementById('fileLanguageButtonMenu').hidden);
  await app.click(`#fileLanguageButton-${index}`);
  // The root's lang changes before the catalogs arrive; the texts follow the load.
  await app.waitFor((lang) => document.documentElement.lang === lang && window.OrlixI18n.locale === lang, 10000, code);
}

async function menuChecks(app) {
  await app.click('#ribbonTabFile');
  await app.click('#fileLanguageButton');
  const checks = await app.waitFor(() => {
    const list = document.getElementById('fileLanguageButtonMenu');
    if (list.hidden) return null;
    return Array.from(list.querySelectorAll('[role="menuitemradio"]'), (item) => `${item.textContent}:${item.getAttribute('aria-checked')}`);
  });
  await app.click('#fileLanguageButton');
  return checks;
}

async function aboutTitle(app) {
  await app.run(() => { document.dispatchEvent(new CustomEvent('orlix:about')); return true; });
  const title = await app.waitFor(() => {
    const dialog = document.querySelector('dialog.orlix-about-layer[open]');
    return dialog ? [dialog.querySelector('.orlix-about-title').textContent, dialog.querySelector('button').textContent] : null;
  });
  await app.run(() => { document.querySelector('dialog.orlix-about-layer button').click(); return true; });
  return title;
}

describe('the interface language', () => {
  let profile;
  let app;
  let english;
  const shots = mkdtempSync(path.join(tmpdir(), 'orlix-language-shots-'));

  before(async () => {
    profile = makeProfileDir();
    app = await startApp({ profileDir: profile });
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
  });

  it('starts in English where nothing is stored and the system language is none of the three', async (t) => {
    t.diagnostic(`screenshots: ${shots}`);
    assert.equal(await app.run(() => document.documentElement.lang), 'en');
    english = await app.run(ribbonTexts);
    assert.deepEqual(english.status, ['Page 1 of 1', '0 words']);
    assert.ok(english.tabs.includes('File') && english.tabs.includes('Home'), english.tabs.join(', '));
    assert.deepEqual(await app.run(rawKeys), []);
    assert.deepEqual(await menuChecks(app), ['English:true', 'Hrvatski:false', 'Slovenščina:false']);
    await app.screenshot(path.join(shots, 'en.png'));
  });

  // Labels that are the same word in English and the language.
  const SAME_WORDS = { hr: ['Font'], sl: [] };
  const LANGUAGES = [
    { code: 'hr', index: 1, status: ['Stranica 1 od 1', '0 riječi'], tabs: ['Datoteka', 'Početna'], about: ['O programu Orlix Write', 'Zatvori'],
      checks: ['English:false', 'Hrvatski:true', 'Slovenščina:false'] },
    { code: 'sl', index: 2, status: ['Stran 1 od 1', '0 besed'], tabs: ['Datoteka', 'Osnovno'], about: ['O programu Orlix Write', 'Zapri'],
      checks: ['English:false', 'Hrvatski:false', 'Slovenščina:true'] },
  ];
  for (const language of LANGUAGES) {
    it(`switches everything to ${language.code} at once`, async (t) => {
      await chooseLanguage(app, language.index, language.code);
      const shown = await app.run(ribbonTexts);
      assert.deepEqual(shown.status, language.status);
      assert.deepEqual(shown.tabs.slice(0, 2), language.tabs);
      assert.equal(shown.tabs.length, english.tabs.length);
      const unchanged = [];
      shown.tabs.forEach((name, index) => { if (name === english.tabs[index]) unchanged.push(`tab ${name}`); });
      for (const [tab, items] of Object.entries(shown.items)) {
        assert.deepEqual(items.map((item) => item.id), english.items[tab].map((item) => item.id), `the same items on ${tab}`);
        items.forEach((item, index) => {
          const before = english.items[tab][index];
          if (item.name === before.name && !SAME_WORDS[language.code].includes(item.name)) unchanged.push(`${tab} ${item.id} name ${item.name}`);
          if (item.text !== null && item.text === before.text && !SAME_WORDS[language.code].includes(item.text)) unchanged.push(`${tab} ${item.id} label ${item.text}`);
        });
      }
      assert.deepEqual(unchanged, [], 'every tab, button and group label is translated');
      assert.ok(Object.values(shown.items).flat().length > 30, 'the ribbon\'s items were read');
      assert.deepEqual(await app.run(rawKeys), []);
      assert.deepEqual(await menuChecks(app), language.checks);
      assert.deepEqual(await aboutTitle(app), language.about);
      const file = path.join(shots, `${language.code}.png`);
      await app.screenshot(file);
      assert.ok(existsSync(file));
      t.diagnostic(`screenshot: ${file}`);
    });
  }

  it('keeps the choice across a restart with the same profile', async () => {
    const stored = JSON.parse(readFileSync(SETTINGS(profile), 'utf8'));
    assert.equal(stored.ui.language, 'sl');
    await app.close();
    app = await startApp({ profileDir: profile });
    assert.equal(await app.run(() => document.documentElement.lang), 'sl');
    const shown = await app.run(ribbonTexts);
    assert.deepEqual(shown.status, ['Stran 1 od 1', '0 besed']);
    assert.deepEqual(shown.tabs.slice(0, 2), ['Datoteka', 'Osnovno']);
  });

  it('switches back to English with nothing of the other language left', async () => {
    await chooseLanguage(app, 0, 'en');
    assert.deepEqual(await app.run(ribbonTexts), english);
    assert.equal(JSON.parse(readFileSync(SETTINGS(profile), 'utf8')).ui.language, 'en');
  });
});
