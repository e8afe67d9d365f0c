// Styles in the real app: paragraph styles through basedOn reach the laid-out
// blocks, direct formatting survives every layout, applying a style clears
// only whole-paragraph formatting, heading numbers are shown and never saved,
// and the formatting commands work per block without wrapping blocks.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

describe('styles on the pages', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('renders styles through basedOn and follows a change of the parent style', async () => {
    const result = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const model = window.OrlixDocumentProfile.getModel();
      const html = '<h1 data-doc-block-id="t" data-doc-style="title">Title</h1><h1 data-doc-block-id="h" data-doc-style="heading1">Heading</h1><p data-doc-block-id="n" data-doc-style="normal">Body</p>';
      t.layout(html);
      const look = (id) => {
        const style = getComputedStyle(document.querySelector(`#pageStack [data-doc-block-id="${id}"]`));
        return { size: parseFloat(style.fontSize), weight: style.fontWeight, color: style.color, family: style.fontFamily, after: parseFloat(style.marginBottom) };
      };
      const before = { t: look('t'), h: look('h'), n: look('n') };
      model.styles.normal.fontFamily = 'DejaVu Serif';
      model.styles.normal.color = '#ff0000';
      t.layout(t.saved());
      return { before, after: { t: look('t'), n: look('n') }, saved: t.saved(), html };
    });
    const pt = (value) => (value * 96) / 72;
    const h = result.before.h;
    assert.deepEqual([h.weight, h.color, h.family], ['700', 'rgb(23, 32, 51)', 'Inter']);
    assert.ok(Math.abs(h.size - pt(20)) < 0.05 && Math.abs(h.after - pt(8)) < 0.05, JSON.stringify(h));
    assert.ok(Math.abs(result.before.t.size - pt(28)) < 0.05);
    assert.ok(Math.abs(result.before.n.size - pt(12)) < 0.05);
    assert.equal(result.after.t.family, '"DejaVu Serif"', 'title follows the font of normal');
    assert.equal(result.after.t.color, 'rgb(17, 24, 39)', 'title keeps its own colour');
    assert.equal(result.after.n.color, 'rgb(255, 0, 0)');
    assert.equal(result.saved, result.html, 'style values are not written into the saved blocks');
  });

  it('keeps direct paragraph formatting of a styled block through layouts and reopening', async () => {
    const result = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const html = '<h2 data-doc-block-id="d" data-doc-style="heading2" style="text-align: center; margin-bottom: 30pt; color: rgb(0, 128, 0)">Direct</h2>';
      t.layout(html);
      window.OrlixDocumentProfile.getModel().styles.heading2.color = '#0000ff';
      t.layout(t.saved());
      t.layout(t.saved());
      const style = getComputedStyle(document.querySelector('#pageStack [data-doc-block-id="d"]'));
      return { align: style.textAlign, color: style.color, after: style.marginBottom, saved: t.saved(), html };
    });
    assert.deepEqual([result.align, result.color, result.after], ['center', 'rgb(0, 128, 0)', '40px']);
    assert.equal(result.saved, result.html);
  });

  it('applies a paragraph style: retags with the same id and clears only whole-paragraph formatting', async () => {
    const result = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout('<p data-doc-block-id="a"><b style="font-weight: 700">all bold</b></p><p data-doc-block-id="b">one <span style="font-weight: 700">bold</span> word</p>');
      const styles = t.engine().styles;
      const blocks = Array.from(document.querySelectorAll('#pageStack .page-content > p'));
      const outcome = styles.setStyle('heading1', blocks);
      return { label: outcome.label, saved: t.saved(), tags: outcome.blocks.map((b) => b.localName) };
    });
    assert.equal(result.label, 'Style applied');
    assert.deepEqual(result.tags, ['h1', 'h1']);
    assert.equal(result.saved,
      '<h1 data-doc-block-id="a" data-doc-style="heading1"><b>all bold</b></h1>'
      + '<h1 data-doc-block-id="b" data-doc-style="heading1">one <span style="font-weight: 700">bold</span> word</h1>');
  });

  it('numbers headings on the pages without saving the numbers', async () => {
    const result = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      const model = window.OrlixDocumentProfile.getModel();
      model.outlineNumbering.enabled = true;
      const html = ['heading1', 'heading2', 'heading2', 'heading1', 'heading2']
        .map((style, i) => `<h1 data-doc-block-id="h${i}" data-doc-style="${style}">Part ${i}</h1>`).join('');
      t.layout(html);
      const labels = Array.from(document.querySelectorAll('#pageStack [data-heading-number]')).map((h) => h.dataset.headingNumber);
      const shown = getComputedStyle(document.querySelector('#pageStack [data-heading-number]'), '::before').content;
      const saved = t.saved();
      const toggled = t.engine().styles.toggleHeadingNumbering();
      model.outlineNumbering.enabled = false;
      return { labels, shown, saved, html, toggled };
    });
    assert.deepEqual(result.labels, ['1', '1.1', '1.2', '2', '2.1']);
    assert.ok(result.shown && result.shown !== 'none', `the number is shown before the text (${result.shown})`);
    assert.equal(result.saved, result.html);
    assert.deepEqual(result.toggled, { enabled: false, label: 'Heading numbering changed', message: 'Heading numbering disabled.' });
  });

  it('runs each formatting command on the selected words only', async () => {
    const CASES = [
      // command, value, computed property, expected value on the word, label
      ['italic', null, 'fontStyle', 'italic', 'Formatting changed'],
      ['underline', null, 'textDecorationLine', 'underline', 'Formatting changed'],
      ['strikethrough', null, 'textDecorationLine', 'line-through', 'Formatting changed'],
      ['superscript', null, 'verticalAlign', 'super', 'Formatting changed'],
      ['subscript', null, 'verticalAlign', 'sub', 'Formatting changed'],
      ['color', '#ff0000', 'color', 'rgb(255, 0, 0)', 'Formatting changed'],
      ['highlight', '#ffff00', 'backgroundColor', 'rgb(255, 255, 0)', 'Formatting changed'],
      ['fontName', 'DejaVu Serif', 'fontFamily', '"DejaVu Serif"', 'Formatting changed'],
      ['fontSize', 18, 'fontSize', '24px', 'Formatting changed'],
      ['grow', null, 'fontSize', `${(14 * 96) / 72}px`, 'Formatting changed'],
      ['shrink', null, 'fontSize', `${(11 * 96) / 72}px`, 'Formatting changed'],
    ];
    const results = await app.run((cases) => {
      const t = window.__orlixLayout;
      return cases.map(([command, value, property]) => {
        t.resetDocument();
        t.layout('<p data-doc-block-id="a" data-doc-style="normal">one two three</p>');
        const paragraph = document.querySelector('#pageStack [data-doc-block-id="a"]');
        const range = document.createRange();
        range.setStart(paragraph.firstChild, 4);
        range.setEnd(paragraph.firstChild, 7);
        const outcome = t.engine().styles.exec(command, value, range);
        const span = paragraph.querySelector('span');
        const word = span ? getComputedStyle(span)[property] : null;
        const rest = getComputedStyle(paragraph)[property];
        return { label: outcome.label, word, rest, text: paragraph.textContent, spanText: span ? span.textContent : '' };
      });
    }, CASES);
    CASES.forEach(([command, , , expected, label], i) => {
      const got = results[i];
      assert.equal(got.label, label, command);
      assert.equal(got.text, 'one two three', `${command} keeps the text`);
      assert.equal(got.spanText, 'two', `${command} wraps only the selection`);
      if (/px$/.test(expected)) assert.ok(Math.abs(parseFloat(got.word) - parseFloat(expected)) < 0.05, `${command}: ${got.word}`);
      else assert.equal(got.word, expected, command);
      assert.notEqual(got.rest, got.word, `${command} leaves the rest of the paragraph alone`);
    });
    const cased = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout('<p data-doc-block-id="a">one two three</p>');
      const paragraph = document.querySelector('#pageStack [data-doc-block-id="a"]');
      const range = document.createRange();
      range.setStart(paragraph.firstChild, 0);
      range.setEnd(paragraph.firstChild, 7);
      const outcome = t.engine().styles.exec('changeCase', 'title', range);
      return { label: outcome.label, text: paragraph.textContent };
    });
    assert.deepEqual(cased, { label: 'Formatting changed', text: 'One Two three' });
  });

  it('formats a selection over two paragraphs per block, toggles off and clears', async () => {
    const result = await app.run(() => {
      const t = window.__orlixLayout;
      t.resetDocument();
      t.layout('<p data-doc-block-id="a">alpha beta</p><p data-doc-block-id="b">gamma delta</p>');
      const styles = t.engine().styles;
      const [first, second] = Array.from(document.querySelectorAll('#pageStack .page-content > p'));
      const select = () => {
        const range = document.createRange();
        range.setStart(first.firstChild, 6);
        range.setEnd(second.lastChild, 5);
        return range;
      };
      const steps = [];
      const on = styles.exec('bold', null, select());
      steps.push({ label: on.label, saved: t.saved() });
      const p1 = document.querySelector('#pageStack [data-doc-block-id="a"]');
      const p2 = document.querySelector('#pageStack [data-doc-block-id="b"]');
      const again = document.createRange();
      again.setStart(p1.querySelector('span').firstChild, 0);
      again.setEnd(p2.querySelector('span').firstChild, 5);
      const off = styles.exec('bold', null, again);
      steps.push({ label: off.label, weights: [getComputedStyle(p1.querySelector('span')).fontWeight, getComputedStyle(p2.querySelector('span')).fontWeight] });
      const all = document.createRange();
      all.setStart(p1, 0);
      all.setEnd(p2, p2.childNodes.length);
      const cleared = styles.exec('clearFormatting', null, all);
      steps.push({ label: cleared.label, saved: t.saved(), spansInBlocks: document.querySelectorAll('#pageStack span p, #pageStack span h1').length });
      return steps;
    });
    assert.equal(result[0].label, 'Formatting changed');
    assert.equal(result[0].saved,
      '<p data-doc-block-id="a">alpha <span style="font-weight: 700">beta</span></p>'
      + '<p data-doc-block-id="b"><span style="font-weight: 700">gamma</span> delta</p>');
    assert.deepEqual(result[1], { label: 'Formatting changed', weights: ['400', '400'] });
    assert.equal(result[2].label, 'Formatting cleared');
    assert.equal(result[2].saved, '<p data-doc-block-id="a">alpha beta</p><p data-doc-block-id="b">gamma delta</p>');
    assert.equal(result[2].spansInBlocks, 0);
  });
});
