// End-to-end checks of the real app under Xvfb: desktop boot, the page's
// script policy, the host bridge, typing with real key events, the guarded
// close of a dirty window, replacing a dirty document and the launch project.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp, until } from './harness.mjs';

const QUESTION = 'Save your changes before continuing?';

// The open in-page question's text and button labels, or null.
const openQuestion = () => {
  const dialog = [...document.querySelectorAll('dialog[open], [role="alertdialog"], [role="dialog"]')]
    .find((element) => element.offsetParent !== null || element.open);
  if (!dialog) return null;
  return {
    text: dialog.textContent,
    buttons: [...dialog.querySelectorAll('button')].map((button) => button.textContent.trim()),
  };
};

// The button with this label inside the open question, as a WebDriver element.
const questionButton = (label) => {
  const dialog = [...document.querySelectorAll('dialog[open], [role="alertdialog"], [role="dialog"]')]
    .find((element) => element.offsetParent !== null || element.open);
  return dialog ? [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim() === label) || null : null;
};

const pageText = () => [...document.querySelectorAll('#pageStack .page-content')].map((c) => c.innerText).join('\n');

describe('the editor in the desktop app', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { if (app) await app.close(); });

  it('boots in desktop mode; the window title names the untitled document', async () => {
    const facts = await app.run(() => ({
      platform: document.documentElement.dataset.platform,
      mode: window.OrlixPlatform && window.OrlixPlatform.mode,
      title: document.title,
      ready: document.documentElement.dataset.orlixReady,
      bridge: typeof (window.__VELAR__ && window.__VELAR__.core && window.__VELAR__.core.invoke),
      tab: [...document.querySelectorAll('.ribbon-tab[aria-selected="true"]')].map((tab) => tab.dataset.tab),
    }));
    assert.deepEqual(facts, {
      platform: 'desktop', mode: 'desktop', title: 'Untitled document — Orlix Write', ready: '1', bridge: 'function', tab: ['home'],
    });
    await until(async () => (await app.windowTitle()) === 'Untitled document — Orlix Write', 10000, 'the clean GTK title');
  });

  it('loads every editor module of the entry page', async () => {
    const missing = await app.run(() => [
      'OrlixWebPlatformConfig', 'OrlixAboutConfig', 'OrlixOfficePlatform', 'OrlixOfficeSuiteServices',
      'OrlixPackageCore', 'OrlixCreationEvidence', 'OrlixStudentOwner', 'OrlixTesselPackageBrowser',
      'OrlixTesselSchema', 'OrlixWriteVelar', 'OrlixVelarEvidence', 'OrlixWebPlatform', 'OrlixSelectPopup',
      'OrlixAbout', 'OrlixUiDialogs', 'OrlixStudentOwnerUI', 'OrlixDocumentUnits', 'OrlixDocumentIds',
      'OrlixDocumentStructureRepair', 'OrlixDocumentBlocks', 'OrlixDocumentModel', 'OrlixDocumentProfile',
      'OrlixStartupAction',
    ].filter((name) => !window[name]));
    assert.deepEqual(missing, []);
  });

  it('shows one A4 page with the page element markup and the model margins', async () => {
    const page = await app.run(() => {
      const stack = document.querySelector('main#documentWorkspace > div#pageZoomFrame > div#pageStack.page-stack');
      const pages = stack ? [...stack.children] : [];
      const first = pages[0];
      // Sizes in the page's own pixels, whatever the zoom of the view.
      const rectOf = (element) => window.OrlixDocumentZoom.rectOf(element);
      const box = rectOf(first);
      const content = first.querySelector('.page-content');
      const inner = rectOf(content);
      return {
        count: pages.length,
        tag: first.tagName.toLowerCase(),
        dataPage: first.dataset.page,
        children: [...first.children].map((child) => `${child.tagName.toLowerCase()}.${child.classList[0]}`),
        editable: content.getAttribute('contenteditable'),
        spellcheck: content.getAttribute('spellcheck'),
        index: content.dataset.pageContent,
        footnotes: first.querySelector('.page-footnotes').getAttribute('aria-label'),
        lang: content.lang,
        width: box.width,
        height: box.height,
        marginLeft: inner.left - box.left,
        marginTop: inner.top - box.top,
        margins: window.OrlixDocumentProfile.getModel().page.margins,
        buttons: ['fileNewButton', 'fileOpenButton', 'fileSaveButton']
          .map((id) => document.getElementById(id).textContent.trim()),
      };
    });
    assert.equal(page.count, 1);
    assert.equal(page.tag, 'section');
    assert.equal(page.dataPage, '1');
    assert.deepEqual(page.children,
      ['div.page-header', 'div.page-content', 'div.page-footnotes', 'div.page-footer', 'div.page-number-field']);
    assert.deepEqual([page.editable, page.spellcheck, page.index, page.footnotes], ['true', 'true', '0', 'Footnotes']);
    assert.equal(page.lang, 'en');
    const mm = 96 / 25.4;
    assert.ok(Math.abs(page.width - 210 * mm) < 1, `page width ${page.width}`);
    assert.ok(Math.abs(page.height - 297 * mm) < 1, `page height ${page.height}`);
    assert.ok(Math.abs(page.marginLeft - page.margins.left * mm) < 1, `left margin ${page.marginLeft}`);
    assert.ok(Math.abs(page.marginTop - page.margins.top * mm) < 1, `top margin ${page.marginTop}`);
    assert.deepEqual(page.buttons, ['New', 'Open', 'Save']);
  });

  it('blocks an inline script and reports the policy violation', async () => {
    const outcome = await app.run(() => new Promise((resolve) => {
      window.orlixInlineRan = false;
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) => {
        violations.push(event.effectiveDirective || event.violatedDirective);
      });
      const script = document.createElement('script');
      script.textContent = 'window.orlixInlineRan = true;';
      document.body.append(script);
      setTimeout(() => resolve({ ran: window.orlixInlineRan, violations }), 500);
    }));
    assert.equal(outcome.ran, false);
    assert.ok(outcome.violations.some((d) => String(d).startsWith('script-src')), JSON.stringify(outcome.violations));
  });

  it('reaches host commands through the bridge and refuses unknown ones', async () => {
    const call = (name, args) => app.run(async (n, a) => {
      try {
        return { ok: true, value: await window.__VELAR__.core.invoke(n, a) };
      } catch (error) {
        return { ok: false, error: typeof error === 'string' ? error : String(error && error.message) };
      }
    }, name, args);

    assert.deepEqual(await call('set_project_dirty', { dirty: false, title: 'Bridge check — Orlix Write' }), { ok: true, value: null });
    await until(async () => (await app.windowTitle()) === 'Bridge check — Orlix Write', 10000, 'the GTK title to change');
    assert.deepEqual(await call('no_such_command', {}), { ok: false, error: 'Unknown host command: no_such_command' });
    const missing = await call('set_project_dirty', { title: 'x' });
    assert.equal(missing.ok, false);
    assert.match(missing.error, /set_project_dirty/);
    assert.match(missing.error, /dirty/);
    assert.deepEqual(await call('set_project_dirty', { dirty: false, title: 'Orlix Write' }), { ok: true, value: null });
    await until(async () => (await app.windowTitle()) === 'Orlix Write', 10000, 'the GTK title to change back');
  });
});

describe('typing and closing a dirty window', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.run(() => {
      window.orlixDirtyCloseEvents = 0;
      return window.__VELAR__.event.listen('orlix-dirty-close', () => { window.orlixDirtyCloseEvents += 1; });
    });
  });
  after(async () => { if (app) await app.close(); });

  it('types real keys into the page and reports the document dirty', async () => {
    await app.type('#pageStack .page-content', 'Hello Orlix writer');
    assert.match(await app.run(pageText), /Hello Orlix writer/);
    assert.equal(await app.run(() => window.OrlixDocumentProfile.state().dirty), true);
    // The word count follows after the typing pause.
    await app.waitFor(() => document.getElementById('statusWords').textContent === '3 words');
    assert.equal(await app.run(() => document.title), '• Untitled document — Orlix Write');
    await until(async () => (await app.windowTitle()) === '• Untitled document — Orlix Write', 10000, 'the dirty GTK title');
  });

  it('holds the close, asks once, and stays open on Cancel', async () => {
    await app.requestClose();
    const question = await app.waitFor(openQuestion);
    assert.ok(question.text.includes(QUESTION), question.text);
    assert.deepEqual([...question.buttons].sort(), ['Cancel', 'Don’t Save', 'Save']);
    assert.equal(await app.run(() => window.orlixDirtyCloseEvents), 1);
    await app.click(await app.run(questionButton, 'Cancel'));
    await app.waitFor(() => !document.querySelector('dialog[open]'));
    assert.equal(app.alive(), true);
    assert.equal((await app.windows()).filter((w) => w.mapped).length, 1);
    assert.match(await app.run(pageText), /Hello Orlix writer/);
    assert.equal(await app.run(() => window.orlixDirtyCloseEvents), 1);
  });

  it("closes the app on Don't Save", async () => {
    await app.requestClose();
    await app.waitFor(openQuestion);
    assert.equal(await app.run(() => window.orlixDirtyCloseEvents), 2);
    await app.click(await app.run(questionButton, 'Don’t Save'));
    assert.equal(await app.waitForExit(15000), true, 'the app process should end');
  });
});

describe('replacing a dirty document', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { if (app) await app.close(); });

  it('asks before New and starts an empty clean document on Don’t Save', async () => {
    await app.type('#pageStack .page-content', 'Draft text');
    await app.click('#ribbonTabFile');
    await app.click('#fileNewButton');
    const question = await app.waitFor(openQuestion);
    assert.ok(question.text.includes(QUESTION), question.text);
    await app.click(await app.run(questionButton, 'Cancel'));
    await app.waitFor(() => !document.querySelector('dialog[open]'));
    assert.match(await app.run(pageText), /Draft text/);

    await app.click('#ribbonTabFile');
    await app.click('#fileNewButton');
    await app.waitFor(openQuestion);
    await app.click(await app.run(questionButton, 'Don’t Save'));
    await app.waitFor(() => document.querySelector('dialog.session-new-document[open]'));
    await app.click('dialog.session-new-document button[data-action="submit"]');
    await app.waitFor(() => window.OrlixDocumentProfile.state().dirty === false);
    assert.equal((await app.run(pageText)).trim(), '');
    await until(async () => (await app.windowTitle()) === 'Untitled document — Orlix Write', 10000, 'the clean GTK title');
  });
});

describe('start with a project file argument', () => {
  let app;
  let folder;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-launch-'));
    writeFileSync(path.join(folder, 'Essay.OWRITE'), 'not a project package');
    app = await startApp({ args: [path.join(folder, 'Essay.OWRITE')] });
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('asks the host for the launch project once the empty document is ready', async () => {
    const launch = await app.waitFor(() => {
      const value = window.OrlixDocumentProfile.state().launch;
      return value === 'pending' ? null : value;
    }, 20000);
    const toasts = await app.run(() => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => t.textContent));
    if (launch === 'unavailable') {
      // The host has not bound launch_project yet: nothing is shown to the user.
      assert.deepEqual(toasts, []);
    } else {
      // A damaged package is refused with a message and the empty document stays.
      assert.equal(launch, 'failed');
      assert.equal(toasts.length, 1);
      assert.equal((await app.run(pageText)).trim(), '');
    }
  });
});

describe('screenshot', () => {
  it('captures the running editor as a PNG', async () => {
    const app = await startApp();
    try {
      await app.type('#pageStack .page-content', 'An essay about rivers.');
      const file = await app.screenshot(path.join(tmpdir(), 'orlix-write-editor.png'));
      const bytes = readFileSync(file);
      assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      assert.ok(bytes.length > 10000, `screenshot is only ${bytes.length} bytes`);
    } finally {
      await app.close();
    }
  });
});
