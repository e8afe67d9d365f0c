// Copy, cut and paste in the real app with real key events and the real GTK
// clipboard (written through the host's clipboard service, read back by the
// web view on Ctrl+V): hostile HTML loses everything outside the paste
// vocabulary and keeps its text; two paragraphs pasted into the middle of a
// paragraph are one undo step with the caret before the old tail; Select All,
// Copy and Paste at the end copies blocks, not pages; Keep text only drops
// formatting; the suite's envelope pastes a table; every paste records the
// text it really inserted.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { unzipSync } from 'fflate';
import { installPageHelpers, saveAndReopen, startWithDocument } from './editing-helpers.mjs';

// Runs in the page: puts HTML and text on the system clipboard.
async function putOnClipboard(html, text) {
  await window.__VELAR__.clipboard.writeHtml(html, text);
  return true;
}

// Runs in the page: the document's blocks [tag, id, text] as saved.
function blocks() {
  return Array.from(new DOMParser().parseFromString(window.__edit.saved(), 'text/html').body.children)
    .map((element) => [element.localName, element.getAttribute('data-doc-block-id'), element.textContent]);
}

function pastes() {
  return window.OrlixAuthorshipJournal.pending()
    .filter((event) => event.type === 'text-paste' || event.type === 'object-paste')
    .map((event) => ({ type: event.type, ...event.details }));
}

describe('copy, cut and paste', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
    await app.run(`window.__blocks = ${blocks.toString()}; window.__pastes = ${pastes.toString()}; return true;`);
  });
  after(async () => { if (app) await app.close(); });

  async function loadAt(html, id, offset) {
    await app.run((source, block, at) => {
      window.__edit.load(source);
      window.OrlixAuthorshipJournal.reset({ discardPrevious: true });
      return window.__edit.caretAt(block, at);
    }, html, id, offset);
  }

  async function paste(html, text, keys = [Key.Control, 'v']) {
    await app.run(putOnClipboard, html, text);
    const before = await app.run(() => window.OrlixDocumentProfile.session().history.list().length);
    await app.keys(...keys);
    await app.waitFor((count) => window.OrlixDocumentProfile.session().history.list().length > count
      || window.OrlixAuthorshipJournal.pending().length > 0, 10000, before);
    await app.run(() => window.OrlixDocumentProfile.session().flushPendingHistory());
  }

  it('pastes hostile HTML without anything outside the vocabulary and without losing text', async () => {
    const cases = [
      ['script', '<p>alpha<script>window.__pasteRan = 1</script> beta</p>', 'alpha beta'],
      ['img onerror', '<p>alpha<img src="https://evil.example/x.png" onerror="window.__pasteRan = 2"> beta</p>', 'alpha beta'],
      ['iframe', '<p>alpha</p><iframe src="https://evil.example/"></iframe><p>beta</p>', 'alphabeta'],
      ['javascript: link', '<p><a href="javascript:window.__pasteRan = 3">alpha</a> beta</p>', 'alpha beta'],
      ['url() style', '<p><span style="background-image: url(https://evil.example/p.png); color: #ff0000">alpha</span> beta</p>', 'alpha beta'],
      ['details', '<details open><summary>alpha</summary> beta</details>', 'alpha beta'],
      ['form controls', '<p>alpha<input value="x"><button>b</button><select><option>o</option></select><textarea>t</textarea> beta</p>', 'alpha beta'],
      ['svg', '<p>alpha<svg><text>drawn</text><script>window.__pasteRan = 4</script></svg> beta</p>', 'alpha beta'],
      ['mathml', '<p>alpha <math><mi>x</mi></math> beta</p>', 'alpha x beta'],
    ];
    const forbidden = /<(?:script|img|iframe|input|button|select|option|textarea|details|summary|svg|math|object|embed|noscript|form)\b|javascript:|onerror|url\(/i;
    for (const [name, html, text] of cases) {
      await loadAt('<p data-doc-block-id="host">[] tail</p>', 'host', 1);
      await paste(html, text);
      const result = await app.run(() => ({ saved: window.__edit.saved(), text: document.querySelector('#pageStack .page-content').textContent, ran: window.__pasteRan || 0 }));
      assert.ok(!forbidden.test(result.saved), `${name}: ${result.saved}`);
      // The web view may collapse white space where blocks met; every
      // letter must be there.
      const flat = result.text.replace(/\s+/g, '');
      assert.ok(flat.includes(text.replace(/\s+/g, '')), `${name}: "${text}" in "${result.text}"`);
      assert.equal(result.ran, 0, name);
    }
  });

  it('pastes two paragraphs into the middle of a paragraph as one undo step, the caret before the old tail', async () => {
    await loadAt('<p data-doc-block-id="p1">Hello world</p><p data-doc-block-id="p2">After</p>', 'p1', 6);
    const historyBefore = await app.run(() => window.__edit.history().length);
    await paste('<p>One</p><p>Two</p>', 'One\nTwo');
    const result = await app.run(() => ({
      blocks: window.__blocks(),
      history: window.__edit.history(),
      caret: window.OrlixDocumentProfile.selection().captureLogicalSelection(),
      journal: window.__pastes(),
    }));
    assert.deepEqual(result.blocks.map(([tag, , text]) => [tag, text]), [['p', 'Hello One'], ['p', 'Twoworld'], ['p', 'After']]);
    assert.equal(result.blocks[0][1], 'p1', 'the head keeps its id');
    assert.equal(result.history.length, historyBefore + 1);
    assert.equal(result.history.at(-1)[0], 'Text pasted');
    assert.equal(result.caret.focus.blockId, result.blocks[1][1]);
    assert.equal(result.caret.focus.offset, 3);
    assert.deepEqual(result.journal.map((event) => [event.type, event.blockId, event.characters]), [['text-paste', 'p1', 'One\nTwo'.length]]);

    await app.keys(Key.Control, 'z');
    await app.waitFor(() => window.__blocks().length === 2);
    assert.deepEqual((await app.run(() => window.__blocks())).map(([, , text]) => text), ['Hello world', 'After']);
  });

  it('keeps text only with Ctrl+Shift+V', async () => {
    await loadAt('<p data-doc-block-id="t1">ab</p>', 't1', 1);
    await paste('<b style="color: red">bold</b>', 'bold', [Key.Control, Key.Shift, 'v']);
    const saved = await app.run(() => window.__edit.saved());
    assert.equal(saved, '<p data-doc-block-id="t1">aboldb</p>');
    assert.ok(!/<b\b|color/.test(saved), saved);
  });

  it('copies blocks, not pages: Select All, Copy and Paste at the end doubles the text and the pages once', async () => {
    const paragraphs = Array.from({ length: 60 }, (_, i) => `<p data-doc-block-id="c${i}">Paragraph ${i} of a copied essay about rivers, gardens and the evidence of the northern source.</p>`).join('');
    await app.run((source) => { window.__edit.load(source); return true; }, paragraphs);
    const pagesOf = () => app.run(() => document.querySelectorAll('#pageStack > section.doc-page').length);
    const start = await pagesOf();
    const counts = [];
    for (let round = 0; round < 2; round += 1) {
      await app.run(() => { document.querySelector('#pageStack .page-content').focus(); return true; });
      await app.keys(Key.Control, 'a');
      await app.keys(Key.Control, 'c');
      await app.keys(Key.Control, Key.End);
      const before = await app.run(() => window.OrlixDocumentProfile.session().history.list().length);
      await app.keys(Key.Control, 'v');
      await app.waitFor((count) => window.OrlixDocumentProfile.session().history.list().length > count, 20000, before);
      counts.push(await pagesOf());
    }
    const saved = await app.run(() => window.__edit.saved());
    assert.ok(!/page-header|page-footer|doc-page|page-content/.test(saved), 'no page workspace in the content');
    const copies = (saved.match(/Paragraph 17 of a copied essay/g) || []).length;
    assert.equal(copies, 4, 'two rounds of doubling');
    assert.ok(counts[0] <= start * 2 + 1 && counts[1] <= start * 4 + 1, `pages ${start} -> ${counts.join(' -> ')}`);
  });

  it('pastes a table from the suite envelope and records the text and the object', async () => {
    await loadAt('<p data-doc-block-id="e1">Before</p>', 'e1', 6);
    const html = await app.run(() => {
      const office = window.OrlixOfficeClipboard;
      const envelope = office.createEnvelope({ app: 'orlix-sheets', items: [{ type: 'table', data: { matrix: [['a', 'b'], ['c', 'd']], cells: [[{ s: { fontWeight: 'bold' } }]] } }] });
      return office.clipboardPayload(envelope, { html: '<table><tr><td>a</td></tr></table>', text: 'a\tb' }).html;
    });
    await paste(html, 'a\tb\nc\td');
    const result = await app.run(() => ({ saved: window.__edit.saved(), journal: window.__pastes() }));
    assert.match(result.saved, /<table[^>]*>.*<td[^>]*style="font-weight: bold[^"]*"[^>]*>a<\/td>.*d<\/td>/s);
    assert.deepEqual(result.journal.map((event) => event.type), ['text-paste', 'object-paste']);
    assert.equal(result.journal[1].kind, 'table');
    assert.equal(result.journal[1].sourceApp, 'orlix-sheets');
  });

  it('cuts a selection across blocks only after the clipboard took it, as one step "Cut"', async () => {
    await loadAt('<p data-doc-block-id="x1">First line</p><p data-doc-block-id="x2">Second line</p>', 'x1', 6);
    await app.run(() => window.OrlixDocumentProfile.session().flushPendingHistory());
    await app.run(() => window.OrlixDocumentProfile.selection().restoreLogicalSelection({
      anchor: { blockId: 'x1', offset: 6 }, focus: { blockId: 'x2', offset: 7 }, collapsed: false,
    }));
    await app.keys(Key.Control, 'x');
    await app.waitFor(() => window.__blocks().length === 1);
    // The step is written once the coalescing delay has passed.
    const steps = await app.run(() => window.__edit.history().length);
    await app.waitFor((count) => window.__edit.history().length > count, 10000, steps);
    const result = await app.run(async () => ({
      blocks: window.__blocks(),
      history: window.__edit.history(),
      clipboard: await window.__VELAR__.clipboard.readText(),
    }));
    assert.deepEqual(result.blocks.map(([, , text]) => text), ['First line']);
    assert.equal(result.history.at(-1)[0], 'Cut', JSON.stringify(result.history));
    assert.equal(result.clipboard, 'line\nSecond ');
  });
});

describe('paste evidence in the saved record', () => {
  it('records the text each paste really inserted, and the object of an envelope, in the sealed record', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'orlix-paste-'));
    const file = path.join(folder, 'Essay.owrite');
    const app = await startWithDocument(file, '<p data-doc-block-id="s1">Start</p>');
    try {
      await installPageHelpers(app);
      const pasteNow = async (html, text, keys = [Key.Control, 'v']) => {
        await app.run((id) => window.__edit.caretAt(id, 5), 's1');
        await app.run(putOnClipboard, html, text);
        const count = await app.run(() => window.OrlixAuthorshipJournal.pending().length);
        await app.keys(...keys);
        await app.waitFor((before) => window.OrlixAuthorshipJournal.pending().length > before, 10000, count);
      };
      // A list and a table: the clipboard's own text is shorter than what is inserted.
      await pasteNow('<ul><li>first item</li><li>second item</li></ul><table><tr><td>cell one</td><td>cell two</td></tr></table>', 'first item');
      await pasteNow('<b>bold words</b>', 'bold words', [Key.Control, Key.Shift, 'v']);
      const envelope = await app.run(() => {
        const office = window.OrlixOfficeClipboard;
        return office.clipboardPayload(office.createEnvelope({ app: 'orlix-sheets', items: [{ type: 'table', data: { matrix: [['x', 'y']] } }] }), { text: 'x\ty' }).html;
      });
      await pasteNow(envelope, 'x\ty');
      await saveAndReopen(app, file);
      const entries = unzipSync(new Uint8Array(readFileSync(file)));
      const record = JSON.parse(Buffer.from(entries['creation-evidence.json']).toString('utf8'));
      const pastes = record.events.filter((event) => event.type === 'text-paste' || event.type === 'object-paste')
        .map((event) => [event.type, event.details.characters ?? event.details.kind]);
      assert.deepEqual(pastes, [
        ['text-paste', 'first item\nsecond item\ncell one\ncell two'.length],
        ['text-paste', 'bold words'.length],
        ['text-paste', 'x\ny'.length],
        ['object-paste', 'table'],
      ]);
    } finally {
      await app.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
