// The document model modules in the real web engine: collecting blocks from
// pages with a split paragraph, sanitizing with the engine's own HTML parser,
// repairing malformed tables, and loading the font catalog asset.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';

describe('document model in the app', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { if (app) await app.close(); });

  it('collects a paragraph split over two pages as one block', async () => {
    const result = await app.run(() => {
      const make = (html) => {
        const page = document.createElement('section');
        page.className = 'doc-page';
        const box = document.createElement('div');
        box.className = 'page-content';
        box.innerHTML = html;
        page.appendChild(box);
        return page;
      };
      const pages = [
        make('<p data-doc-block-id="a">One</p><p data-doc-block-id="s" data-orlix-flow-continuation-end="1" data-orlix-flow-original-margin-bottom="8pt" style="margin-bottom: 0px">Split </p>'),
        make('<p data-doc-block-id="s" data-orlix-flow-continuation-start="1" data-orlix-flow-original-margin-top="6pt" style="margin-top: 0px; margin-bottom: 8pt">paragraph</p>'
          + '<img class="doc-image" data-anchor="paragraph" data-anchor-block-id="gone" data-doc-block-id="img" src="data:,">'
          + '<p data-doc-block-id="a"><br></p><p data-doc-block-id="b">Two<span data-orlix-typing="1">\u200b</span></p>'),
      ];
      const collector = window.OrlixDocumentBlocks.createCollector({ pages: () => pages });
      return collector.serializeCanonicalBlocks(collector.canonicalBlocks());
    });
    assert.equal(result,
      '<p data-doc-block-id="a">One</p>'
      + '<p data-doc-block-id="s" style="margin-top: 6pt; margin-bottom: 8pt">Split paragraph</p>'
      + '<p data-doc-block-id="b">Two</p>'
      + '<img class="doc-image" data-anchor="paragraph" data-anchor-block-id="gone" data-doc-block-id="img" src="data:,">');
  });

  it('sanitizes hostile markup without running it and keeps the vocabulary', async () => {
    const result = await app.run(async () => {
      const sanitizer = window.OrlixDocumentContentSanitizer;
      window.__sanitizerRan = 0;
      const hostile = [
        '<img src="x" onerror="window.__sanitizerRan = 1">',
        '<svg><animate onbegin="window.__sanitizerRan = 2" attributeName="x" dur="1s"></animate><a href="javascript:window.__sanitizerRan = 3"><text>t</text></a></svg>',
        '<math><mtext><table><mglyph><style><img src=x onerror="window.__sanitizerRan = 4"></style></mglyph></table></mtext></math>',
        '<noscript><p title="</noscript><img src=x onerror=window.__sanitizerRan=5>"></p></noscript>',
        '<form><math><mtext></form><form><mglyph><style></math><img src=x onerror="window.__sanitizerRan = 6">',
        '<p style="background: url(https://example.invalid/p.png); color: red">x</p>',
        '<table><tbody><tr><td>a</td></tr></tbody><iframe src="https://example.invalid"></iframe></table>',
      ];
      const outputs = hostile.map((html) => sanitizer.sanitizeHtml(html));
      const holder = document.createElement('div');
      document.body.appendChild(holder);
      holder.innerHTML = outputs.join('');
      await new Promise((resolve) => setTimeout(resolve, 300));
      holder.remove();
      const legitimate = [
        '<p data-doc-block-id="block-1" style="text-align: center; margin-top: 12pt;">Hello <strong>bold</strong> <a href="https://example.org/">link</a></p>',
        '<div class="doc-shape" data-anchor="page"><svg viewBox="0 0 10 10"><defs><linearGradient id="grad-1"><stop offset="0"></stop></linearGradient></defs><rect width="10" height="10" fill="url(#grad-1)"></rect></svg></div>',
        '<span class="doc-formula"><math><msup><mi>x</mi><mn>2</mn></msup></math></span>',
        '<table data-doc-object-id="table-1"><tbody><tr data-doc-row-id="row-1"><td data-doc-cell-id="cell-1">A</td></tr></tbody></table>',
      ];
      return {
        ran: window.__sanitizerRan,
        outputs,
        changed: legitimate.filter((html) => sanitizer.sanitizeHtml(html) !== html),
      };
    });
    assert.equal(result.ran, 0, `sanitized markup ran code: ${JSON.stringify(result.outputs)}`);
    for (const output of result.outputs) {
      assert.ok(!/onerror|onbegin|javascript:|<style|<iframe|example\.invalid|<animate/i.test(output), output);
    }
    assert.ok(result.outputs[5].includes('color: red'));
    assert.deepEqual(result.changed, []);
  });

  it('repairs rows split inside spans with the browser parser', async () => {
    const result = await app.run(() => {
      const repair = window.OrlixDocumentStructureRepair;
      const html = '<table data-logical-column-count="2"><tbody>'
        + '<span style="color: #ff0000"><tr data-doc-row-id="r1"><td data-doc-cell-id="c1">A</td><td data-doc-cell-id="c2"><br></td></tr></span>'
        + '<span style="color: #ff0000"><tr data-doc-row-id="r1"><td data-doc-cell-id="c2">B</td></tr></span>'
        + '</tbody></table>';
      const lines = [];
      for (let i = 0; i < 10; i += 1) lines.push(i % 2 === 0 ? 'w'.repeat(500) : '');
      const template = document.createElement('template');
      template.innerHTML = repair.repairHtml(html, false) + repair.repairHtml(`<p data-doc-block-id="p">${lines.join('<br>')}</p>`, false);
      const rows = [...template.content.querySelectorAll('tr')];
      return {
        rows: rows.map((row) => [...row.children].map((cell) => [cell.textContent, cell.style.color])),
        paragraphs: [...template.content.children].filter((node) => node.localName === 'p').length,
        spans: template.content.querySelectorAll('span').length,
      };
    });
    assert.deepEqual(result.rows, [[['A', 'rgb(255, 0, 0)'], ['B', 'rgb(255, 0, 0)']]]);
    assert.equal(result.paragraphs, 5);
    assert.equal(result.spans, 0);
  });

  it('loads a stored document', async () => {
    const result = await app.run(() => {
      const loaded = window.OrlixDocumentModel.loadModel({
        projectType: 'document', html: '<p onclick="x()"><br>Old<br></p>', styles: { normal: { fontSize: 11 } },
      });
      return { html: loaded.html, normalColor: loaded.styles.normal.color, styles: Object.keys(loaded.styles).length, version: loaded.structureVersion };
    });
    assert.deepEqual(result, { html: '<p>Old</p>', normalColor: '#111111', styles: 11, version: 3 });
  });

  it('fetches the font catalog asset', async () => {
    const result = await app.run(async () => {
      const catalog = await window.OrlixDocumentModel.loadFontCatalog();
      return { fonts: catalog.length, first: catalog[0].family };
    });
    assert.deepEqual(result, { fonts: 102, first: 'Inter' });
  });
});
