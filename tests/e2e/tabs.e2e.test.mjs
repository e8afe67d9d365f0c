// Tabs in the real app: a tab goes to the first stop more than half a
// millimetre after it (a right stop at 30 mm takes a tab starting at 29.4 mm,
// the implicit 38.1 mm stop takes one at 29.6 or 30.2 mm); a decimal stop
// lines up "12,50" on its comma and "3.5" on its point, a run without a
// separator ending at the stop; the Tab key inserts a tab ("Tab inserted"),
// Backspace takes it away; the Tab stops dialog sets and clears stops in the
// measurement unit of the settings.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';

const TAB = '<span class="doc-tab" contenteditable="false">\t</span>';

// A paragraph whose tab starts `lead` mm into the text area, followed by the
// run `run` (its part before `cut` characters marked), with the given stops.
const lineWith = (id, lead, stops, run, cut = run.length) => `<p data-doc-block-id="${id}" data-tab-stops='${JSON.stringify(stops)}'>`
  + `<span style="display: inline-block; width: ${lead}mm"></span>${TAB}<span class="head">${run.slice(0, cut)}</span><span class="tail">${run.slice(cut)}</span></p>`;

// Where the parts of each paragraph's run stand, in mm from the text area's
// left edge (in the pages' own pixels, whatever the zoom).
function runPlaces() {
  const mm = (px) => Math.round((px * 25.4 / 96) * 10) / 10;
  const out = {};
  for (const block of document.querySelectorAll('#pageStack .page-content p[data-doc-block-id]')) {
    const box = block.closest('.page-content');
    const rect = box.getBoundingClientRect();
    const scale = rect.width / box.offsetWidth;
    const x = (element, side) => mm((element.getBoundingClientRect()[side] - rect.left) / scale - box.clientLeft);
    const head = block.querySelector('.head');
    const tail = block.querySelector('.tail');
    const tab = block.querySelector('.doc-tab');
    out[block.getAttribute('data-doc-block-id')] = {
      target: tab ? tab.getAttribute('data-tab-target') : null,
      align: tab ? tab.getAttribute('data-tab-align') : null,
      headLeft: x(head, 'left'),
      headRight: x(head, 'right'),
      tailRight: tail.textContent ? x(tail, 'right') : x(head, 'right'),
    };
  }
  return out;
}

const close = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 0.3, `${what}: ${actual} mm, expected ${expected} mm`);

describe('tabs laid out to their stops', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('takes a right stop only when it lies more than 0.5 mm ahead, else the next implicit stop', async () => {
    const right = [{ pos: 30, align: 'right' }];
    await app.run((html) => window.__edit.load(html), [
      lineWith('a', 29.4, right, 'ab'), lineWith('b', 29.6, right, 'ab'), lineWith('c', 30.2, right, 'ab'), lineWith('d', 5, right, 'ab'),
    ].join(''));
    const places = await app.waitFor(() => {
      const tabs = [...document.querySelectorAll('#pageStack .doc-tab')];
      return tabs.length === 4 && tabs.every((tab) => tab.hasAttribute('data-tab-target')) ? true : null;
    }).then(() => app.run(runPlaces));
    assert.deepEqual([places.a.target, places.a.align], ['30', 'right']);
    close(places.a.headLeft, 29.4 + 25.4 / 96, 'a run wider than the room left follows the tab, kept 1 px wide');
    for (const id of ['b', 'c']) {
      assert.deepEqual([places[id].target, places[id].align], ['38.1', 'left'], id);
      close(places[id].headLeft, 38.1, `${id} starts at the implicit stop`);
    }
    assert.deepEqual([places.d.target, places.d.align], ['30', 'right']);
    close(places.d.tailRight, 30, 'the run before the right stop ends at it');
  });

  it('lines a decimal stop up on the comma, the point, or the end of a run without one', async () => {
    const decimal = [{ pos: 40, align: 'decimal' }];
    await app.run((html) => window.__edit.load(html), [
      lineWith('a', 5, decimal, '12,50', 2), lineWith('b', 5, decimal, '3.5', 1), lineWith('c', 5, decimal, '125'),
    ].join(''));
    await app.waitFor(() => [...document.querySelectorAll('#pageStack .doc-tab')].every((tab) => tab.getAttribute('data-tab-align') === 'decimal') || null);
    const places = await app.run(runPlaces);
    close(places.a.headRight, 40, 'the comma of 12,50');
    close(places.b.headRight, 40, 'the point of 3.5');
    close(places.c.headRight, 40, 'the end of 125');
  });

  it('inserts a tab with the Tab key and takes it away with Backspace, each one undo step', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">abcd</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.keys(Key.Tab);
    const typed = await app.waitFor(() => {
      const block = document.querySelector('#pageStack [data-doc-block-id="a"]');
      const tab = block.querySelector('.doc-tab');
      return tab && tab.hasAttribute('data-tab-target') ? {
        text: block.textContent.replace(/\u200b/g, ''), target: tab.getAttribute('data-tab-target'),
        label: tab.getAttribute('aria-label'), editable: tab.getAttribute('contenteditable'),
      } : null;
    });
    assert.deepEqual(typed, { text: 'ab\tcd', target: '12.7', label: 'Tab stop', editable: 'false' });
    assert.equal(await app.run(() => document.activeElement.closest('.page-content') !== null), true, 'the focus stays in the page');
    await app.keys('X');
    assert.equal(await app.run(() => document.querySelector('#pageStack [data-doc-block-id="a"]').textContent.replace(/\u200b/g, '')), 'ab\tXcd');
    await app.keys(Key.Backspace);
    await app.keys(Key.Backspace);
    const after = await app.run(() => {
      window.OrlixDocumentProfile.session().flushPendingHistory();
      return {
        text: document.querySelector('#pageStack [data-doc-block-id="a"]').textContent.replace(/\u200b/g, ''),
        labels: window.__edit.history().map(([label]) => label),
      };
    });
    assert.equal(after.text, 'abcd');
    assert.ok(after.labels.includes('Tab inserted'), after.labels.join(' | '));
    assert.equal(after.labels.at(-1), 'Tab deleted');
  });

  it('sets, replaces and clears stops in the Tab stops dialog, in the unit of the settings', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Name</p><p data-doc-block-id="b">Other</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.run((value) => window.OrlixSuite.settings.set('ui.measurementUnit', value), 'inch');
    try {
      await app.run(() => { window.OrlixDocumentProfile.commands().run('para.tabStops'); });
      await app.waitFor(() => document.querySelector('dialog.tab-stops-dialog[open]'));
      const shown = await app.run(() => {
        const dialog = document.querySelector('dialog.tab-stops-dialog');
        const position = dialog.querySelector('input[name="position"]');
        return { position: position.value, unit: position.parentElement.querySelector('.page-setup-unit').textContent, interval: dialog.querySelector('input[name="interval"]').value };
      });
      assert.deepEqual(shown, { position: '0.5', unit: 'in', interval: '0.5' });
      const set = async (inches, align) => app.run((value, kind) => {
        const dialog = document.querySelector('dialog.tab-stops-dialog');
        dialog.querySelector('input[name="position"]').value = value;
        dialog.querySelector('select[name="align"]').value = kind;
        dialog.querySelector('[data-tab-action="set"]').click();
        return [...dialog.querySelectorAll('select[name="stop"] option')].map((option) => option.textContent);
      }, inches, align);
      assert.deepEqual(await set('2', 'right'), ['2 in · Right']);
      assert.deepEqual(await set('1', 'decimal'), ['1 in · Decimal', '2 in · Right']);
      assert.deepEqual(await set('2', 'center'), ['1 in · Decimal', '2 in · Center'], 'a stop at the same place is replaced');
      await app.run(() => {
        const dialog = document.querySelector('dialog.tab-stops-dialog');
        dialog.querySelector('select[name="stop"]').value = '0';
        dialog.querySelector('[data-tab-action="clear"]').click();
        dialog.querySelector('input[name="interval"]').value = '1';
      });
      await app.click('dialog.tab-stops-dialog button[type="submit"]');
      await app.waitFor(() => !document.querySelector('dialog.tab-stops-dialog'));
      const stored = await app.run(() => {
        const block = document.querySelector('#pageStack [data-doc-block-id="a"]');
        return { stops: JSON.parse(block.getAttribute('data-tab-stops')), interval: block.getAttribute('data-default-tab-interval'), last: window.__edit.history().at(-1)[0] };
      });
      assert.deepEqual(stored, { stops: [{ pos: 50.8, align: 'center' }], interval: '25.4', last: 'Tab stops changed' });
    } finally {
      await app.run(() => window.OrlixSuite.settings.delete('ui.measurementUnit'));
    }
  });
});
