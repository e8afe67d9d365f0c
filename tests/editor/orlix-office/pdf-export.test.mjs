// PDF export parts and their joining: runs of pages of one paper size become
// one part each (cut at the part limit), every part must bring exactly its
// number of pages, and the joined file has every page in order at its size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { loadEditorScripts, plain } from '../load.mjs';

const require = createRequire(import.meta.url);
const PDFLib = require('@cantoo/pdf-lib');

function load() {
  return loadEditorScripts(['editor/assets/js/orlix-office/pdf-export.js'], { PDFLib }).OrlixPdfExport;
}

const A4 = { widthMm: 210, heightMm: 297 };
const A5 = { widthMm: 148, heightMm: 210 };
const A4_LANDSCAPE = { widthMm: 297, heightMm: 210 };
const item = (size, n) => ({ html: `<section class="print-page">${n}</section>`, ...size, sectionId: 's', pageIndex: n });
const payloadOf = (sizes) => ({ html: 'all', pages: sizes.map((size, n) => item(size, n)), page: sizes[0] });
const PT_PER_MM = 72 / 25.4;

// A PDF of `sizes.length` pages, each of its size in millimetres.
async function pdfOf(sizes) {
  const doc = await PDFLib.PDFDocument.create();
  for (const size of sizes) doc.addPage([size.widthMm * PT_PER_MM, size.heightMm * PT_PER_MM]);
  return doc.save();
}

test('parts are runs of one paper size, cut at the page limit', () => {
  const pdf = load();
  const cases = [
    { sizes: [A4, A4, A4], max: 100, parts: [[0, 3, A4]] },
    { sizes: [A4, A4, A5, A4_LANDSCAPE, A4_LANDSCAPE, A4], max: 100,
      parts: [[0, 2, A4], [2, 1, A5], [3, 2, A4_LANDSCAPE], [5, 1, A4]] },
    { sizes: [A4, A4, A4, A4, A4], max: 2, parts: [[0, 2, A4], [2, 2, A4], [4, 1, A4]] },
    { sizes: [A4, A5, A4], max: 1, parts: [[0, 1, A4], [1, 1, A5], [2, 1, A4]] },
  ];
  for (const { sizes, max, parts } of cases) {
    const planned = plain(pdf.planParts(payloadOf(sizes), { locale: 'hr', maxPages: max }));
    assert.deepEqual(planned.map((p) => [p.firstPage, p.pageCount, p.page]), parts);
    for (const part of planned) {
      assert.equal(part.locale, 'hr');
      const expected = sizes.slice(part.firstPage, part.firstPage + part.pageCount)
        .map((size, i) => item(size, part.firstPage + i).html).join('');
      assert.equal(part.html, `<div class="print-stack">${expected}</div>`);
    }
  }
  const long = plain(pdf.planParts(payloadOf(Array(300).fill(A4))));
  assert.deepEqual(long.map((p) => [p.firstPage, p.pageCount]), [[0, 300]], 'a run is one part however long');
  const whole = plain(pdf.planParts({ html: '<div class="print-stack"></div>', page: A5 }));
  assert.deepEqual(whole, [{ page: A5, html: '<div class="print-stack"></div>', locale: 'en', firstPage: 0, pageCount: 1 }]);
  assert.throws(() => pdf.planParts(null), /planParts needs a print payload, got null/);
  assert.throws(() => pdf.planParts(payloadOf([A4]), { maxPages: 0 }), /page limit of 1 or more, got 0/);
});

test('joined parts keep every page in order at its own size', async () => {
  const pdf = load();
  const sizes = [A4, A4, A5, A4_LANDSCAPE];
  const parts = [
    { bytes: await pdfOf([A4, A4]), pageCount: 2 },
    { bytes: await pdfOf([A5]), pageCount: 1 },
    { bytes: await pdfOf([A4_LANDSCAPE]), pageCount: 1 },
  ];
  const merged = await PDFLib.PDFDocument.load(await pdf.mergeParts(parts));
  assert.equal(merged.getPageCount(), 4);
  merged.getPages().forEach((page, i) => {
    const { width, height } = page.getSize();
    assert.equal(Math.round(width / PT_PER_MM), sizes[i].widthMm, `page ${i + 1} width`);
    assert.equal(Math.round(height / PT_PER_MM), sizes[i].heightMm, `page ${i + 1} height`);
  });
});

test('a single part is the renderer\'s bytes unchanged', async () => {
  const pdf = load();
  const bytes = await pdfOf([A4, A4, A4]);
  const result = await pdf.mergeParts([{ bytes, pageCount: 3 }]);
  assert.equal(result, bytes);
});

test('a part with the wrong number of pages, or none, ends the export', async () => {
  const pdf = load();
  const empty = await (await PDFLib.PDFDocument.create()).save({ addDefaultPage: false });
  const cases = [
    { parts: [{ bytes: await pdfOf([A4, A4]), pageCount: 3 }],
      message: 'The native renderer returned 2 PDF pages for 3 document pages.', key: 'exportPdfPageCount' },
    { parts: [{ bytes: await pdfOf([A4]), pageCount: 1 }, { bytes: await pdfOf([A5, A5]), pageCount: 1 }],
      message: 'The native renderer returned 2 PDF pages for 1 document pages.', key: 'exportPdfPageCount' },
    { parts: [{ bytes: empty, pageCount: 1 }], message: 'The native renderer returned no PDF pages.', key: 'exportPdfNoPages' },
  ];
  for (const { parts, message, key } of cases) {
    await assert.rejects(pdf.mergeParts(parts), (error) => error.message === message && error.catalogKey === key);
  }
});

test('rendering reports pages done and stops before the next part when cancelled', async () => {
  const pdf = load();
  const sizes = [A4, A4, A5, A4];
  const rendered = [];
  const progress = [];
  const render = async (part) => {
    rendered.push(plain(part.page));
    return pdfOf(Array(part.html.split('print-page').length - 1).fill(part.page));
  };
  const done = await pdf.renderDocument(payloadOf(sizes), { render, onProgress: (d, t) => progress.push([d, t]) });
  assert.deepEqual(progress, [[0, 4], [2, 4], [3, 4], [4, 4]]);
  assert.deepEqual(rendered, [A4, A5, A4]);
  assert.equal((await PDFLib.PDFDocument.load(done.bytes)).getPageCount(), 4);

  rendered.length = 0;
  let stop = false;
  const cancelled = await pdf.renderDocument(payloadOf(sizes), {
    render: async (part) => { stop = true; return render(part); },
    cancelled: () => stop,
  });
  assert.deepEqual(plain(cancelled), { canceled: true });
  assert.equal(rendered.length, 1);
});
