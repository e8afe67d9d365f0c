// Fonts in the real app: the host lists the installed families, the Home
// font picker offers them next to the catalog and marks the catalog's
// families this computer lacks "(not installed)", a chosen installed family
// really draws the text (a missing one falls back), and the Settings fonts
// list marks the missing ones "Not installed".
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startApp } from './harness.mjs';
import { installLiveReflowHelpers } from './live-reflow-helpers.mjs';

// The families fontconfig reports here, as the host should.
function installedFamilies() {
  const out = execFileSync('fc-list', ['--format', '%{family[0]}\n', ':outline=True'], { encoding: 'utf8' });
  return new Set(out.split('\n').map((line) => line.trim()).filter(Boolean));
}

describe('fonts from the system', () => {
  let app;
  let installed;
  before(async () => {
    installed = installedFamilies();
    app = await startApp();
    await installLiveReflowHelpers(app);
    await app.waitFor(() => Array.isArray(window.OrlixDocumentProfile.editor().area('fonts').systemFamilies()), 20000);
  });
  after(async () => { if (app) await app.close(); });

  it('list_system_fonts answers the installed families, each once', async () => {
    const families = await app.run(() => window.__VELAR__.core.invoke('list_system_fonts', {}));
    assert.ok(Array.isArray(families));
    assert.deepEqual(new Set(families), installed, 'the same families fc-list reports');
    assert.equal(new Set(families.map((family) => family.toLowerCase())).size, families.length, 'each family once');
  });

  it('the font picker offers installed families and marks missing catalog ones', async () => {
    const catalog = await app.run(() => window.OrlixDocumentModel.fontCatalog().map((entry) => entry.family));
    const missing = catalog.filter((family) => !installed.has(family));
    const present = catalog.filter((family) => installed.has(family));
    assert.ok(missing.length > 0, 'some catalog families are not packaged for this system');
    const options = await app.run(() => Array.from(document.querySelectorAll('#fontFamilySelect option'))
      .map((option) => ({ value: option.value, text: option.textContent, missing: option.dataset.missing === '1' })));
    const byValue = new Map(options.map((option) => [option.value, option]));
    for (const family of missing) {
      assert.deepEqual(byValue.get(family), { value: family, text: `${family} (not installed)`, missing: true }, family);
    }
    for (const family of present) assert.deepEqual(byValue.get(family), { value: family, text: family, missing: false }, family);
    assert.ok(byValue.has('DejaVu Sans') && !byValue.get('DejaVu Sans').missing, 'a family of the system that the catalog lacks is offered');
  });

  it('a chosen installed family draws the text; a missing one falls back', async () => {
    const pick = (list) => list.find((family) => installed.has(family));
    const catalog = await app.run(() => window.OrlixDocumentModel.fontCatalog().map((entry) => entry.family));
    const chosen = pick(['Roboto', 'Open Sans', 'Lato', 'Inter', ...catalog]);
    const absent = catalog.find((family) => !installed.has(family));
    assert.ok(chosen, 'an installed catalog family');
    await app.run(() => window.__orlixLive.load('<p data-doc-block-id="p">Handwriting quickly jumps over lazy dogs</p>'));
    await app.run(() => {
      const block = document.querySelector('#pageStack [data-doc-block-id="p"]');
      const range = document.createRange();
      range.selectNodeContents(block);
      block.closest('.page-content').focus();
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return true;
    });
    const widths = await app.run(async (family, missingFamily) => {
      const profile = window.OrlixDocumentProfile;
      profile.commands().run('format.font', family);
      await window.__orlixLive.frames(4);
      const run = document.querySelector(`#pageStack [data-doc-block-id="p"] span[style*="font-family"]`);
      const width = (fontFamily) => {
        const probe = document.createElement('span');
        probe.textContent = run.textContent;
        probe.style.cssText = `position:absolute;visibility:hidden;white-space:nowrap;font-size:40px;font-family:${fontFamily}`;
        document.body.appendChild(probe);
        const value = probe.getBoundingClientRect().width;
        probe.remove();
        return value;
      };
      return {
        family: getComputedStyle(run).fontFamily,
        chosen: width(`"${family}"`),
        fallback: width('"No Such Family Here"'),
        missing: width(`"${missingFamily}"`),
      };
    }, chosen, absent);
    assert.equal(widths.family.replace(/"/g, ''), chosen);
    assert.notEqual(widths.chosen, widths.fallback, `${chosen} is drawn in its own font`);
    assert.equal(widths.missing, widths.fallback, `${absent} falls back, as its mark says`);
  });

  it('the Settings fonts list marks the families that are not installed', async () => {
    const catalog = await app.run(() => window.OrlixDocumentModel.fontCatalog().map((entry) => entry.family));
    const absent = catalog.find((family) => !installed.has(family));
    const present = catalog.find((family) => installed.has(family));
    const rows = await app.run(async (a, b) => {
      window.OrlixSettings.open().catch(() => null);
      await window.__orlixLive.frames(4);
      const row = (family) => {
        const found = document.querySelector(`#orlixOfficeSettingsDialog .orlix-settings-font-row[data-family="${family.toLowerCase()}"]`);
        return found ? { kind: found.querySelector('.orlix-settings-font-kind').textContent, missing: found.dataset.missing === '1' } : null;
      };
      const result = { absent: row(a), present: row(b), system: row('DejaVu Sans') };
      const cancel = Array.from(document.querySelectorAll('#orlixOfficeSettingsDialog button')).find((button) => button.textContent.trim() === 'Cancel');
      if (cancel) cancel.click();
      return result;
    }, absent, present);
    assert.deepEqual(rows.absent, { kind: 'Not installed', missing: true });
    assert.deepEqual(rows.present, { kind: 'Bundled', missing: false });
    assert.deepEqual(rows.system, { kind: 'System fonts', missing: false });
  });
});
