// The header and footer dialog's record logic: what a section's part shows
// (its own content, or through "link to previous" the content it follows)
// and how the dialog's values are stored (cleaned variants, both flags, the
// link only after the first section), plus the dialog's own form in a DOM:
// linked parts are read-only and the first section cannot link.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

function load() {
  const globals = domGlobals();
  const scope = loadEditorScripts([
    'editor/assets/js/document-units.js',
    'editor/assets/js/document-ids.js',
    'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js',
    'editor/assets/js/document-page-setup.js',
    'editor/assets/js/document-header-footer-editing.js',
    'editor/assets/js/orlix-office/ui-dialogs.js',
    'editor/assets/js/document-header-footer-dialog.js',
  ], globals);
  return { scope, dialog: scope.OrlixDocumentHeaderFooterDialog, setup: scope.OrlixDocumentPageSetup, document: globals.document };
}

// Three sections: the second links its header to the first, the third
// links its header to the second (so to the first) and has its own footer.
function threeSections(setup) {
  return [
    setup.cloneSection({ header: { html: 'Essay', firstHtml: 'Cover', differentFirstPage: true }, footer: { html: 'Foot 1' } }, 'section-1'),
    setup.cloneSection({ header: { html: 'stale copy', linkToPrevious: true }, footer: { html: 'Foot 2' } }, 'section-2'),
    setup.cloneSection({ header: { linkToPrevious: true }, footer: { html: 'Foot 3', evenHtml: 'Even 3', differentOddEven: true } }, 'section-3'),
  ];
}

describe('header and footer dialog records', () => {
  it('shows a section its own part and, through links, the part it follows', () => {
    const { dialog, setup } = load();
    const sections = threeSections(setup);
    const cases = [
      [0, 'header', { first: true, linked: false, ownerIndex: 0, own: 'Essay', previous: 'Essay' }],
      [1, 'header', { first: false, linked: true, ownerIndex: 0, own: 'stale copy', previous: 'Essay' }],
      [2, 'header', { first: false, linked: true, ownerIndex: 0, own: '', previous: 'Essay' }],
      [2, 'footer', { first: false, linked: false, ownerIndex: 1, own: 'Foot 3', previous: 'Foot 2' }],
    ];
    for (const [index, kind, expected] of cases) {
      const state = plain(dialog.partState(sections, index, kind));
      assert.deepEqual(
        { first: state.first, linked: state.linked, ownerIndex: state.ownerIndex, own: state.own.html, previous: state.previous.html },
        expected,
        `section ${index + 1} ${kind}`,
      );
    }
    const linked = plain(dialog.partState(sections, 2, 'header'));
    assert.deepEqual([linked.previous.firstHtml, linked.previous.differentFirstPage], ['Cover', true], 'the owner\'s variants come along');
  });

  it('stores the three cleaned variants, both flags and, after the first section, the link', () => {
    const { dialog, setup, document } = load();
    const sections = threeSections(setup);
    const values = {
      html: '<b onclick="x()">Title</b><script>alert(1)</script>',
      firstHtml: '<a href="http://example.org">Cover</a><span data-field="page" class="doc-field">4</span>',
      evenHtml: '<img src="javascript:alert(1)">Even',
      differentFirstPage: true,
      differentOddEven: true,
      linkToPrevious: true,
    };
    assert.equal(dialog.storePart(sections, 1, 'header', values, document), true);
    const stored = plain(sections[1].header);
    assert.deepEqual(
      [stored.html, stored.firstHtml, stored.evenHtml, stored.text],
      ['<b>Title</b>', 'Cover<span contenteditable="false" data-field="page">4</span>', 'Even', 'Title'],
    );
    assert.deepEqual([stored.differentFirstPage, stored.differentOddEven, stored.linkToPrevious], [true, true, true]);

    // Clearing the link and a flag is stored too.
    dialog.storePart(sections, 1, 'header', { ...values, differentOddEven: false, linkToPrevious: false }, document);
    assert.deepEqual([sections[1].header.differentOddEven, sections[1].header.linkToPrevious], [false, false]);

    // The first section has nothing to link to: its stored link is kept.
    dialog.storePart(sections, 0, 'footer', { html: 'New foot', linkToPrevious: true }, document);
    assert.deepEqual(
      plain([sections[0].footer.html, sections[0].footer.firstHtml, sections[0].footer.linkToPrevious, sections[0].footer.differentFirstPage]),
      ['New foot', '', false, false],
    );
    assert.equal(dialog.storePart(sections, 0, 'footer', { html: 'New foot' }, document), false, 'the same values change nothing');
  });

  it('refuses misuse with the bad value in the message', () => {
    const { dialog, setup, document } = load();
    const sections = threeSections(setup);
    const cases = [
      [() => dialog.partState(sections, 0, 'pageNumber'), /"pageNumber"/],
      [() => dialog.partState(sections, 3, 'header'), /position 3 of 3/],
      [() => dialog.storePart(sections, 0, 'header', null, document), /got null/],
      [() => dialog.storePart(sections, 0, 'header', { html: 42 }, document), /html of a header is markup text, got 42/],
      [() => dialog.partState([], 0, 'header'), /got \[\]/],
    ];
    for (const [call, message] of cases) assert.throws(call, message);
  });
});

describe('header and footer dialog form', () => {
  // Opens the dialog in the DOM and returns it with its promise.
  function openOn(sectionIndex, focus) {
    const loaded = load();
    const sections = threeSections(loaded.setup);
    const result = loaded.dialog.open({ sections, sectionIndex, focus, pageNumber: '7' });
    const form = loaded.document.querySelector('dialog.hf-dialog form');
    return { ...loaded, sections, result, form };
  }
  const editorsOf = (form, kind) => [...form.querySelectorAll(`[data-hf-part="${kind}"] .hf-dialog-editor`)];

  it('shows a linked part read-only with the owner\'s content, and its own again when the link is cleared', async () => {
    const { form, result, document } = openOn(1, 'header');
    const header = editorsOf(form, 'header');
    assert.deepEqual(header.map((editor) => [editor.dataset.hfVariant, editor.innerHTML, editor.getAttribute('contenteditable')]),
      [['html', 'Essay', 'false'], ['firstHtml', 'Cover', 'false'], ['evenHtml', '', 'false']]);
    const link = form.querySelector('input[name="header-linkToPrevious"]');
    const firstPage = form.querySelector('input[name="header-differentFirstPage"]');
    assert.deepEqual([link.checked, link.disabled, firstPage.checked, firstPage.disabled], [true, false, true, true]);
    assert.equal(form.querySelector('[data-hf-part="footer"]').hidden, true, 'the footer tab is not shown');

    link.checked = false;
    link.dispatchEvent(new document.defaultView.Event('change'));
    assert.deepEqual(header.map((editor) => [editor.innerHTML, editor.getAttribute('contenteditable')]),
      [['stale copy', 'true'], ['', 'true'], ['', 'true']]);
    assert.equal(firstPage.disabled, false);
    header[0].innerHTML = 'Own header';
    header[0].dispatchEvent(new document.defaultView.Event('input'));
    link.checked = true;
    link.dispatchEvent(new document.defaultView.Event('change'));
    assert.equal(header[0].innerHTML, 'Essay');
    link.checked = false;
    link.dispatchEvent(new document.defaultView.Event('change'));
    assert.equal(header[0].innerHTML, 'Own header', 'what was typed before linking comes back');

    form.dispatchEvent(new document.defaultView.Event('submit'));
    const values = plain(await result);
    assert.deepEqual(Object.keys(values), ['header'], 'the untouched footer is left alone');
    assert.deepEqual(values.header, {
      linkToPrevious: false, html: 'Own header', firstHtml: '', evenHtml: '', differentFirstPage: false, differentOddEven: false,
    });
  });

  it('disables the link boxes in the first section and resolves null on Cancel', async () => {
    const { form, result } = openOn(0, 'footer');
    const links = ['header', 'footer'].map((kind) => form.querySelector(`input[name="${kind}-linkToPrevious"]`));
    assert.deepEqual(links.map((box) => [box.checked, box.disabled]), [[false, true], [false, true]]);
    assert.deepEqual(editorsOf(form, 'footer').map((editor) => editor.getAttribute('contenteditable')), ['true', 'true', 'true']);
    [...form.querySelectorAll('button')].find((button) => button.textContent === 'Cancel').click();
    assert.equal(await result, null);
  });
});
