// Paragraph formatting in the real app: the alignment buttons (pressed at the
// caret), Ctrl+1/2/5 and the Line Spacing menu (1.15 stored as a multiple and
// read back as 1.15); "at least" line spacing grows a line holding larger
// text where "exactly" keeps it; the indent buttons move a paragraph by
// 6.35 mm and not below 0; the Layout tab's indent and spacing fields; the
// Paragraph Settings dialog in the settings'
// unit with its messages (out-of-range line spacing, no paragraph at the
// caret) writes indents, the special indent, keeps, shading and border; the
// format painter and the formatting marks. Every command runs through the
// command table.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp } from './harness.mjs';
import { installPageHelpers } from './editing-helpers.mjs';

const block = (id) => document.querySelector(`#pageStack [data-doc-block-id="${id}"]`);
const lastLabel = () => {
  window.OrlixDocumentProfile.session().flushPendingHistory();
  return window.__edit.history().at(-1)[0];
};
const inlineOf = (id, ...names) => {
  const element = document.querySelector(`#pageStack [data-doc-block-id="${id}"]`);
  return Object.fromEntries(names.map((name) => [name, name.startsWith('data-') ? element.getAttribute(name) : element.style.getPropertyValue(name)]));
};

describe('paragraph formatting', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installPageHelpers(app);
  });
  after(async () => { if (app) await app.close(); });

  it('aligns from the ribbon, the button showing the caret\'s alignment', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Centred text</p><p data-doc-block-id="b">Other</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 3);
    for (const [button, align] of [['#homeAlignCenterButton', 'center'], ['#homeJustifyButton', 'justify'], ['#homeAlignRightButton', 'right']]) {
      await app.click(button);
      await app.waitFor((id, want) => document.querySelector(`#pageStack [data-doc-block-id="${id}"]`).style.textAlign === want || null, 5000, 'a', align);
      // The other paragraph keeps Normal's alignment (left, or the engine's start).
      assert.ok(['start', 'left'].includes(await app.run(() => getComputedStyle(document.querySelector('#pageStack [data-doc-block-id="b"]')).textAlign)), 'only the caret\'s paragraph');
      await app.waitFor((selector) => document.querySelector(selector).getAttribute('aria-pressed') === 'true' || null, 5000, button);
    }
    assert.equal(await app.run(lastLabel), 'Paragraph changed');
  });

  it('sets line spacing from the shortcuts and the menu, 1.15 kept as a multiple', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Spaced text</p>');
    const cases = [
      [[Key.Control, '2'], { 'line-height': '2', 'data-line-spacing-mode': 'double', 'data-line-spacing-at': '2' }],
      [[Key.Control, '5'], { 'line-height': '1.5', 'data-line-spacing-mode': '1.5', 'data-line-spacing-at': '1.5' }],
      [[Key.Control, '1'], { 'line-height': '1', 'data-line-spacing-mode': 'single', 'data-line-spacing-at': '1' }],
    ];
    for (const [keys, expected] of cases) {
      await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
      await app.keys(...keys);
      await app.waitFor((want) => document.querySelector('#pageStack [data-doc-block-id="a"]').getAttribute('data-line-spacing-mode') === want || null, 5000, expected['data-line-spacing-mode']);
      assert.deepEqual(await app.run(inlineOf, 'a', 'line-height', 'data-line-spacing-mode', 'data-line-spacing-at'), expected, keys.join('+'));
    }
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.click('#homeLineSpacingButton');
    const entry = await app.run(() => [...document.querySelectorAll('.ribbon-menu-list:not([hidden]) button')].find((button) => button.textContent.trim() === '1.15'));
    await app.click(entry);
    await app.waitFor(() => document.querySelector('#pageStack [data-doc-block-id="a"]').getAttribute('data-line-spacing-mode') === 'multiple' || null);
    assert.deepEqual(await app.run(inlineOf, 'a', 'line-height', 'data-line-spacing-at'), { 'line-height': '1.15', 'data-line-spacing-at': '1.15' });
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    assert.equal(await app.run(() => window.OrlixDocumentProfile.commands().checked('para.lineSpacing', 1.15)), true);
    assert.equal(await app.run(lastLabel), 'Paragraph changed');
  });

  it('grows a line holding larger text under "at least", not under "exactly"', async () => {
    const line = (id, mode) => `<p data-doc-block-id="${id}" data-line-spacing-mode="${mode}" data-line-spacing-at="12" style="line-height: ${mode === 'exactly' ? '12pt' : 'max(12pt, 1.15em)'}">`
      + `small <span style="font-size: 36pt">Big</span></p>`;
    await app.run((html) => window.__edit.load(html), `${line('least', 'at-least')}${line('exact', 'exactly')}<p data-doc-block-id="plain" data-line-spacing-mode="at-least" data-line-spacing-at="30" style="line-height: max(30pt, 1.15em)">small</p>`);
    const heights = await app.run(() => Object.fromEntries(['least', 'exact', 'plain'].map((id) => [id, document.querySelector(`#pageStack [data-doc-block-id="${id}"]`).offsetHeight])));
    assert.ok(heights.least >= 48 * 1.15 - 1, `at least grows to a single line of the 36 pt text: ${heights.least} px`);
    assert.ok(heights.exact < heights.least - 15, `exactly keeps the big text's line short: ${heights.exact} px against ${heights.least} px`);
    assert.equal(heights.plain, 40, 'at least 30 pt keeps a small line at 40 px');
  });

  it('moves the left indent by 6.35 mm with the indent buttons, not below 0', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Indented</p>');
    const indents = [];
    for (const button of ['#homeIncreaseIndentButton', '#homeIncreaseIndentButton', '#homeDecreaseIndentButton', '#homeDecreaseIndentButton', '#homeDecreaseIndentButton']) {
      await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 1);
      await app.click(button);
      indents.push(await app.run(() => document.querySelector('#pageStack [data-doc-block-id="a"]').style.marginLeft));
    }
    assert.deepEqual(indents, ['6.35mm', '12.7mm', '6.35mm', '0mm', '0mm']);
  });

  it('shows and takes the indent and spacing of the caret\'s paragraph in the Layout tab\'s fields', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a" style="margin-left: 12.7mm">Indented</p><p data-doc-block-id="b">Plain</p>');
    await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
    await app.click('#ribbonTabLayout');
    assert.equal(await app.waitFor(() => document.getElementById('layoutIndentLeftInput').value || null), '12.7');
    await app.run(() => {
      const field = document.getElementById('layoutSpacingAfterInput');
      field.focus();
      field.value = '4';
      field.dispatchEvent(new Event('change'));
    });
    await app.waitFor(() => document.querySelector('#pageStack [data-doc-block-id="a"]').style.marginBottom === '4mm' || null);
    assert.equal(await app.run(() => document.querySelector('#pageStack [data-doc-block-id="b"]').style.marginBottom), '', 'only the caret\'s paragraph');
    assert.equal(await app.run(lastLabel), 'Paragraph changed');
    await app.click('#ribbonTabHome');
  });

  it('edits a paragraph in the Paragraph Settings dialog, in the settings\' unit, with its messages', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a">Settings</p>'
      + '<table data-doc-block-id="t"><tbody><tr><td>cell</td></tr></tbody></table>');
    await app.run(() => {
      const cell = document.querySelector('#pageStack td');
      cell.closest('.page-content').focus();
      getSelection().collapse(cell.firstChild, 1);
    });
    await app.run(() => { window.OrlixDocumentProfile.commands().run('para.settings'); return true; });
    await app.waitFor(() => window.__edit.toasts().includes('Place the cursor in a paragraph first.') || null);
    await app.run((value) => window.OrlixSuite.settings.set('ui.measurementUnit', value), 'inch');
    try {
      await app.run((id, at) => window.__edit.caretAt(id, at), 'a', 2);
      await app.run(() => { window.OrlixDocumentProfile.commands().run('para.settings'); return true; });
      await app.waitFor(() => document.querySelector('dialog.paragraph-dialog[open]'));
      const shown = await app.run(() => {
        const dialog = document.querySelector('dialog.paragraph-dialog');
        const field = (name) => dialog.querySelector(`[name="${name}"]`);
        return { left: field('indentLeft').value, unit: field('indentLeft').parentElement.textContent, rule: field('lineRule').value, atDisabled: field('lineAt').disabled, widow: field('widowOrphan').checked };
      });
      assert.deepEqual(shown, { left: '0', unit: 'in', rule: 'multiple', atDisabled: false, widow: true });
      const submitWith = (values) => app.run((given) => {
        const dialog = document.querySelector('dialog.paragraph-dialog');
        for (const [name, value] of Object.entries(given)) {
          const control = dialog.querySelector(`[name="${name}"]`);
          if (control.type === 'checkbox') control.checked = value;
          else control.value = value;
          control.dispatchEvent(new Event('change'));
        }
        dialog.querySelector('button[type="submit"]').click();
        const error = dialog.querySelector('.orlix-ui-dialog-error');
        return dialog.isConnected && !error.hidden ? error.textContent : '';
      }, values);
      assert.equal(await submitWith({ lineRule: 'multiple', lineAt: '20' }), 'Enter a multiple from 0.5 to 10.');
      assert.equal(await submitWith({ lineRule: 'exactly', lineAt: '250' }), 'Enter a line height from 1 to 200 pt.');
      assert.equal(await submitWith({
        lineRule: 'at-least', lineAt: '14', indentLeft: '0.5', special: 'hanging', specialBy: '0.25', spacingAfter: '0.1',
        keepNext: true, widowOrphan: false, shading: '#ffeecc', borderWidth: '2', borderStyle: 'dashed', borderColor: '#000000',
      }), '');
      await app.waitFor(() => !document.querySelector('dialog.paragraph-dialog'));
      assert.deepEqual(await app.run(inlineOf, 'a', 'margin-left', 'text-indent', 'margin-bottom', 'data-line-spacing-mode', 'data-line-spacing-at',
        'data-keep-with-next', 'data-widow-orphan', 'background-color', 'border-top-style', 'padding-top'), {
        'margin-left': '12.7mm', 'text-indent': '-6.35mm', 'margin-bottom': '2.54mm', 'data-line-spacing-mode': 'at-least', 'data-line-spacing-at': '14',
        'data-keep-with-next': '1', 'data-widow-orphan': '0', 'background-color': 'rgb(255, 238, 204)', 'border-top-style': 'dashed', 'padding-top': '1.2mm',
      });
      assert.equal(await app.run(lastLabel), 'Paragraph settings changed');
    } finally {
      await app.run(() => window.OrlixSuite.settings.delete('ui.measurementUnit'));
    }
  });

  it('paints the formatting at the caret onto the next selection, and shows formatting marks', async () => {
    await app.run((html) => window.__edit.load(html), '<p data-doc-block-id="a"><span style="font-weight: 700; color: rgb(192, 0, 0)">Bold</span> plain target</p>');
    await app.run(() => {
      const bold = document.querySelector('#pageStack [data-doc-block-id="a"] span').firstChild;
      bold.parentElement.closest('.page-content').focus();
      getSelection().collapse(bold, 2);
    });
    assert.equal(await app.run(() => window.OrlixDocumentProfile.commands().run('para.formatPainter').then((r) => r.ran)), true);
    assert.ok((await app.run(() => window.__edit.toasts())).includes('Format painter ready. Select the target text to apply formatting.'));
    await app.run(() => {
      const text = document.querySelector('#pageStack [data-doc-block-id="a"]').lastChild;
      getSelection().setBaseAndExtent(text, 7, text, 13);
      text.parentElement.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    });
    await app.waitFor(() => window.__edit.toasts().includes('Formatting applied.') || null);
    const painted = await app.run(() => {
      const spans = [...document.querySelectorAll('#pageStack [data-doc-block-id="a"] span')];
      const target = spans.find((span) => span.textContent === 'target');
      return target ? { weight: getComputedStyle(target).fontWeight, color: getComputedStyle(target).color } : null;
    });
    assert.deepEqual(painted, { weight: '700', color: 'rgb(192, 0, 0)' });
    assert.equal(await app.run(lastLabel), 'Formatting changed');
    await app.run(() => window.OrlixDocumentProfile.commands().run('para.formattingMarks'));
    await app.waitFor(() => document.querySelector('#pageStack .page-content.show-formatting-marks'));
    assert.equal(await app.run(() => getComputedStyle(document.querySelector('#pageStack [data-doc-block-id="a"]'), '::after').content), '"¶"');
    await app.run(() => window.OrlixDocumentProfile.commands().run('para.formattingMarks'));
    await app.waitFor(() => !document.querySelector('#pageStack .page-content.show-formatting-marks'));
  });
});
