// File ▸ Settings in the real app: appearance, interface scale, recovery
// interval and the user's name are chosen in the dialog and applied to the
// window at once; settings.json holds the clamped values next to a member the
// app does not know; they are applied again after a restart; Cancel writes
// nothing; a damaged settings.json starts the app light. A screenshot of the
// dark window is left in the temporary folder.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeProfileDir, removeProfileDir, startApp } from './harness.mjs';

const DIALOG = '#orlixOfficeSettingsDialog';
const settingsFile = (profile) => path.join(profile, 'config', 'app.orlix.write', 'settings.json');

function writeSettings(profile, text) {
  mkdirSync(path.dirname(settingsFile(profile)), { recursive: true });
  writeFileSync(settingsFile(profile), text);
}

// What the window shows of the settings: the root's attributes, the zoom of
// the chrome (ribbon, status bar), the page's width on screen and the colours
// of the workspace and the paper.
const applied = () => {
  const root = document.documentElement;
  const page = document.querySelector('#pageStack .doc-page');
  return {
    theme: root.getAttribute('data-theme'),
    scale: root.getAttribute('data-interface-scale'),
    property: root.style.getPropertyValue('--orlix-interface-scale'),
    chromeZoom: ['header.ribbon', '#statusBar'].map((css) => getComputedStyle(document.querySelector(css)).zoom),
    pageZoom: getComputedStyle(document.getElementById('pageStack')).zoom,
    pageScreenWidth: page.getBoundingClientRect().width,
    workspace: getComputedStyle(document.body).backgroundColor,
    paper: getComputedStyle(page).backgroundColor,
    text: getComputedStyle(document.querySelector('#pageStack .page-content')).color,
  };
};

// Picks an entry of a drop-down of the open dialog the way a user does: a
// click on the field, then on the entry in the list that opens.
async function choose(app, name, label) {
  await app.click(`${DIALOG} select[name="${name}"]`);
  const option = await app.waitFor((text) => [...document.querySelectorAll('#orlix-velar-select-popup [role="option"]')]
    .find((element) => element.textContent.trim() === text) || null, 5000, label);
  await app.click(option);
  await app.waitFor((field, value) => document.querySelector(`#orlixOfficeSettingsDialog select[name="${field}"]`).selectedOptions[0].textContent === value,
    5000, name, label);
}

async function replaceText(app, css, text) {
  await app.run((selector) => { const field = document.querySelector(selector); field.value = ''; field.focus(); return true; }, css);
  await app.type(css, text);
}

// WebKit's automation cannot click inside zoomed elements (it measures them
// unzoomed), so once the chrome is scaled its controls are pressed from the page.
const press = (app, css) => app.run((selector) => { document.querySelector(selector).click(); return true; }, css);

async function openSettings(app, { zoomed = false } = {}) {
  if (zoomed) {
    await press(app, '#ribbonTabFile');
    await press(app, '#fileSettingsButton');
  } else {
    await app.click('#ribbonTabFile');
    await app.click('#fileSettingsButton');
  }
  await app.waitFor((css) => document.querySelector(css), 10000, DIALOG);
}

const settingsReady = () => Boolean(window.OrlixSettings && window.OrlixSettings.current()
  && document.documentElement.getAttribute('data-theme'));

describe('the Settings dialog in the desktop app', () => {
  const profile = makeProfileDir();
  let app;

  before(async () => {
    writeSettings(profile, JSON.stringify({ custom: { kept: 'by hand' }, ui: { language: 'en' } }, null, 2));
    app = await startApp({ profileDir: profile });
    await app.waitFor(settingsReady, 20000);
  });
  after(async () => {
    if (app) await app.close();
    removeProfileDir(profile);
  });

  it('starts light at 100 % with the stored settings', async () => {
    const shown = await app.run(applied);
    assert.deepEqual([shown.theme, shown.scale, shown.property, shown.chromeZoom], ['light', '100', '1', ['1', '1']]);
  });

  it('applies dark appearance, 150 % and the files and user choices at once and stores them clamped', async () => {
    const before = await app.run(applied);
    await openSettings(app);
    assert.deepEqual(await app.run(() => [...document.querySelectorAll('#orlixOfficeSettingsDialog [role="tab"]')].map((tab) => tab.textContent)),
      ['General', 'Fonts', 'User', 'Files']);
    await choose(app, 'appearance', 'Dark');
    await choose(app, 'scale', '150%');
    await app.click(`${DIALOG} [data-tab="files"]`);
    await replaceText(app, `${DIALOG} [name="autosaveIntervalSeconds"]`, '5');
    await app.click(`${DIALOG} [data-tab="user"]`);
    await replaceText(app, `${DIALOG} [name="name"]`, 'Ana Horvat');
    await app.click(`${DIALOG} [data-action="submit"]`);
    await app.waitFor((css) => document.querySelector(css) === null, 10000, DIALOG);

    const after = await app.run(applied);
    assert.deepEqual([after.theme, after.scale, after.property], ['dark', '150', '1.5']);
    assert.deepEqual(after.chromeZoom, ['1.5', '1.5'], 'ribbon and status bar are scaled');
    assert.equal(after.pageZoom, '1', 'the pages are not');
    assert.notEqual(after.workspace, before.workspace, 'the workspace turned dark');
    assert.deepEqual([after.paper, after.text], [before.paper, before.text], 'the page stays white paper with dark text');
    assert.ok(Math.abs(after.pageScreenWidth - before.pageScreenWidth) < 2,
      `the page keeps its size on screen: ${before.pageScreenWidth} → ${after.pageScreenWidth}`);

    const stored = JSON.parse(readFileSync(settingsFile(profile), 'utf8'));
    assert.deepEqual(stored.custom, { kept: 'by hand' }, 'a member the app does not know is kept');
    assert.equal(stored.ui.appearance, 'dark');
    assert.equal(stored.ui.scale, 150);
    assert.equal(stored.files.autosaveIntervalSeconds, 15, 'an interval of 5 s is stored as 15');
    assert.deepEqual([stored.user.name, stored.user.initials], ['Ana Horvat', 'AH']);
    assert.equal(await app.run(() => window.OrlixDocumentProfile.editor().settings().current().files.autosaveIntervalSeconds), 15);

    const file = await app.screenshot(path.join(tmpdir(), 'orlix-write-settings-dark.png'));
    assert.ok(readFileSync(file).length > 1000, `screenshot written to ${file}`);
  });

  it('Cancel closes the dialog and writes nothing', async () => {
    const before = readFileSync(settingsFile(profile));
    await openSettings(app, { zoomed: true });
    await app.run((css) => {
      const field = document.querySelector(css);
      field.value = 'light';
      field.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    }, `${DIALOG} select[name="appearance"]`);
    await press(app, `${DIALOG} [data-action="cancel"]`);
    await app.waitFor((css) => document.querySelector(css) === null, 10000, DIALOG);
    assert.ok(readFileSync(settingsFile(profile)).equals(before), 'settings.json is unchanged');
    assert.equal((await app.run(applied)).theme, 'dark');
  });

  it('after a restart the settings are applied again', async () => {
    await app.close();
    app = await startApp({ profileDir: profile });
    await app.waitFor(settingsReady, 20000);
    const shown = await app.run(applied);
    assert.deepEqual([shown.theme, shown.scale, shown.property], ['dark', '150', '1.5']);
    assert.equal(await app.run(() => window.OrlixSettings.profile().name), 'Ana Horvat');
  });

  it('a damaged settings.json starts the app light and stays as it was until the next save', async () => {
    await app.close();
    writeSettings(profile, '{"ui": {"appearance": "dark"');
    app = await startApp({ profileDir: profile });
    await app.waitFor(settingsReady, 20000);
    const shown = await app.run(applied);
    assert.deepEqual([shown.theme, shown.scale], ['light', '100']);
    assert.equal(readFileSync(settingsFile(profile), 'utf8'), '{"ui": {"appearance": "dark"');
  });
});
