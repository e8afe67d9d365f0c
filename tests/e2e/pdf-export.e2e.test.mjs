// PDF export and printing in the real app: File ▸ Export ▸ PDF through the
// native save dialog writes one PDF page per editor page at its section's
// paper size (A4, A5 and A4 landscape sections in one document), each page
// holding the editor page's text; a cancelled save dialog writes nothing;
// Ctrl+P opens the print window with the pages and the print dialog.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startApp, until } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

const PT_PER_MM = 72 / 25.4;

function run(program, args, env = {}) {
  return new Promise((resolve, reject) => {
    execFile(program, args, { env: { ...process.env, ...env }, timeout: 20000, maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${program} ${args.join(' ')} failed: ${stderr || error.message}`));
      else resolve(stdout);
    });
  });
}

const xdotool = (app, args) => run('xdotool', args, { ...app.env, DISPLAY: app.display });

async function mainWindowId(app) {
  return (await app.windows()).filter((w) => w.mapped && w.deletable)[0].id;
}

// The native dialog (or window) that opened over the main window.
const otherWindow = (app, mainId, what) => until(async () => (await app.windows()).find((w) => w.mapped && w.id !== mainId), 20000, what);

// Types the full path into the save dialog's name field and confirms it;
// typed again when GTK's completion swallowed it.
async function answerSaveDialog(app, mainId, file) {
  const dialog = await otherWindow(app, mainId, 'the save dialog');
  const closed = async () => !(await app.windows()).some((w) => w.mapped && w.id === dialog.id);
  for (let attempt = 1; attempt <= 3; attempt += 1) {
    await xdotool(app, ['windowfocus', '--sync', String(dialog.id)]);
    await xdotool(app, ['key', '--clearmodifiers', 'ctrl+a']);
    await xdotool(app, ['type', '--delay', '15', file]);
    await sleep(300 * attempt + 300);
    await xdotool(app, ['key', 'Return']);
    try {
      await until(closed, attempt === 3 ? 20000 : 6000, 'the dialog to close');
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

// Page sizes in points from pdfinfo, in page order.
async function pdfPageSizes(file, count) {
  const out = await run('pdfinfo', ['-f', '1', '-l', String(count), file]);
  const pages = Number(/^Pages:\s+(\d+)/m.exec(out)[1]);
  const sizes = [...out.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
  return { pages, sizes };
}

const words = (text) => text.split(/\s+/).filter(Boolean).sort();

// Runs in the page: every page's visible words (body, header, footer, page
// number, footnotes) and its section's size.
function editorPages() {
  return Array.from(document.querySelectorAll('#pageStack > section.doc-page')).map((page) => ({
    section: page.dataset.sectionId,
    text: page.innerText,
  }));
}

const para = (id, words) => `<p data-doc-block-id="${id}">${Array.from({ length: words }, (_, i) => `${id}w${i}`).join(' ')}</p>`;
const sectionBreak = (id) => `<hr class="section-break" contenteditable="false" data-section-id="${id}" data-section-break-type="next-page" data-doc-block-id="m-${id}">`;

describe('PDF export and printing', () => {
  let app;
  let folder;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'orlix-pdf-'));
    app = await startApp();
    await installLayoutHelpers(app);
  });
  after(async () => {
    if (app) await app.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('writes one PDF page per editor page at its section\'s size, with the page\'s text', async () => {
    const sections = [
      { id: 's1', page: { size: 'A4' } },
      { id: 's2', page: { size: 'A5' } },
      { id: 's3', page: { size: 'A4', orientation: 'landscape' } },
    ];
    const html = [
      '<h1 data-doc-block-id="h1">Rivers of Europe</h1>',
      para('a', 700),
      sectionBreak('s2'),
      para('b', 300),
      sectionBreak('s3'),
      para('c', 120),
    ].join('');
    await app.run((list, source) => {
      const t = window.__orlixLayout;
      t.useSections(list);
      t.layout(source);
      return true;
    }, sections, html);
    const pages = await app.run(editorPages);
    const sizeOf = { s1: [210, 297], s2: [148, 210], s3: [297, 210] };
    assert.ok(pages.length >= 5, `a document of several pages (${pages.length})`);
    assert.deepEqual([...new Set(pages.map((p) => p.section))], ['s1', 's2', 's3']);

    const mainId = await mainWindowId(app);
    const file = path.join(folder, 'Rivers.pdf');
    const exporting = app.run(() => window.OrlixDocumentProfile.commands().run('file.export', 'pdf').then((r) => r.ran));
    await answerSaveDialog(app, mainId, file);
    assert.equal(await exporting, true);
    const shown = await app.waitFor(() => [...document.querySelectorAll('#toastRegion .orlix-toast')]
      .map((t) => t.textContent).find((t) => t.startsWith('Export')), 60000);
    assert.equal(shown, 'Export complete.');
    assert.ok(existsSync(file));

    const { pages: count, sizes } = await pdfPageSizes(file, pages.length);
    assert.equal(count, pages.length, 'one PDF page per editor page');
    pages.forEach((page, i) => {
      const [w, h] = sizeOf[page.section];
      assert.ok(Math.abs(sizes[i][0] - w * PT_PER_MM) <= 1 && Math.abs(sizes[i][1] - h * PT_PER_MM) <= 1,
        `page ${i + 1} (${page.section}) is ${w} × ${h} mm, got ${sizes[i].join(' × ')} pt`);
    });
    for (let i = 0; i < pages.length; i += 1) {
      const text = await run('pdftotext', ['-f', String(i + 1), '-l', String(i + 1), file, '-']);
      assert.deepEqual(words(text), words(pages[i].text), `the text of page ${i + 1}`);
    }
  });

  it('writes nothing when the save dialog is cancelled', async () => {
    const mainId = await mainWindowId(app);
    const before = readdirSync(folder).sort();
    const exporting = app.run(() => window.OrlixDocumentProfile.commands().run('file.export', 'pdf').then((r) => r.ran));
    const dialog = await otherWindow(app, mainId, 'the save dialog');
    await xdotool(app, ['windowfocus', '--sync', String(dialog.id)]);
    await xdotool(app, ['key', 'Escape']);
    await until(async () => !(await app.windows()).some((w) => w.mapped && w.id === dialog.id), 20000, 'the dialog to close');
    assert.equal(await exporting, true);
    await app.waitFor(() => !window.OrlixDocumentProfile.session().state().fileOperation, 20000);
    assert.deepEqual(readdirSync(folder).sort(), before);
    const shown = await app.run(() => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => t.textContent));
    assert.equal(shown.filter((t) => t === 'Export complete.').length, 1, 'only the first export completed');
    assert.ok(!shown.some((t) => t.startsWith('Export failed.')), shown.join(' | '));
  });

  it('opens the print window with the pages and the print dialog on Ctrl+P', async () => {
    const mainId = await mainWindowId(app);
    await app.run(() => { document.querySelector('#pageStack .page-content').focus(); return true; });
    await xdotool(app, ['windowfocus', '--sync', String(mainId)]);
    await xdotool(app, ['key', '--clearmodifiers', 'ctrl+p']);
    const opened = await until(async () => {
      const list = (await app.windows()).filter((w) => w.mapped && w.id !== mainId);
      return list.some((w) => w.title === 'Orlix Write') && list.some((w) => w.title !== 'Orlix Write') ? list : null;
    }, 30000, 'the print window and the print dialog');
    const dialog = opened.find((w) => w.title !== 'Orlix Write');
    await xdotool(app, ['windowfocus', '--sync', String(dialog.id)]);
    await xdotool(app, ['key', 'Escape']);
    await until(async () => !(await app.windows()).some((w) => w.mapped && w.id === dialog.id), 20000, 'the print dialog to close');
    const toasts = await app.run(() => [...document.querySelectorAll('#toastRegion .orlix-toast')].map((t) => t.textContent));
    assert.ok(!toasts.some((t) => /print/i.test(t) && t !== 'Export complete.'), toasts.join(' | '));
  });
});
