// Interface dialogs: the language choice, the button rules behind Escape and
// the backdrop, and the form dialog shell (values, the Enter rule,
// validation, an awaited submit, cancelling).
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { domGlobals } from '../dom.mjs';

const { OrlixUiDialogs: D } = loadEditorScripts(['editor/assets/js/orlix-office/ui-dialogs.js']);

test('the dialog language is the page language, else the settings language, else English', () => {
  const cases = [
    [['hr', 'sl', 'en-US'], 'hr'],
    [['sl-SI', 'en', 'en'], 'sl'],
    [['de', 'sl', 'en'], 'sl'],
    [['', 'system', 'hr-HR'], 'hr'],
    [['fr', 'system', 'fr-FR'], 'en'],
    [['', '', 'sl_SI'], 'sl'],
    [[undefined, undefined, undefined], 'en'],
  ];
  for (const [args, expected] of cases) assert.equal(D.dialogLanguage(...args), expected, JSON.stringify(args));
});

test('dialog buttons need labels; without a cancel button Escape gives null', () => {
  assert.throws(() => D.normalizeButtons([]), /at least one button/);
  assert.throws(() => D.normalizeButtons([{ value: 1 }]), /needs a label: \{"value":1\}/);
  const buttons = D.normalizeButtons([{ value: 'a', label: 'A' }, { value: 'b', label: 'B', primary: true }]);
  assert.equal(D.cancelValue(buttons), null);
});

test('without a page the dialogs refuse instead of hanging', async () => {
  await assert.rejects(D.confirm('Sure?'), /need a page/);
  await assert.rejects(D.choose({ title: 't', text: 'x', buttons: [{ value: 1, label: 'One' }] }), /need a page/);
  await assert.rejects(D.choose('not options'), /choose needs \{title, text, buttons\}/);
});

// ---- the form dialog shell, in a small DOM ----

function formShell() {
  const globals = domGlobals();
  const scope = loadEditorScripts(['editor/assets/js/orlix-office/ui-dialogs.js'], globals);
  const { document } = globals;
  const event = (type, props = {}) => {
    const made = new document.defaultView.Event(type, { bubbles: true, cancelable: true });
    for (const [name, value] of Object.entries(props)) Object.defineProperty(made, name, { value });
    return made;
  };
  const press = (target, key, extra = {}) => target.dispatchEvent(event('keydown', { key, ...extra }));
  return { dialogs: scope.OrlixUiDialogs, document, event, press };
}

// A body with a one-line field, a text area and an editable box.
function fieldsBody(document) {
  return () => {
    const name = document.createElement('input');
    name.name = 'name';
    name.value = 'Ana';
    const notes = document.createElement('textarea');
    notes.name = 'notes';
    const box = document.createElement('div');
    box.className = 'editable';
    box.setAttribute('contenteditable', 'true');
    return [name, notes, box];
  };
}

test('form values: named fields, check boxes as booleans, the chosen radio, no read-only fields or buttons', () => {
  const { dialogs, document } = formShell();
  const form = document.createElement('form');
  form.innerHTML = '<input name="title" value="Essay"><input name="created" value="today" readonly>'
    + '<input type="checkbox" name="first" checked><input type="checkbox" name="even">'
    + '<input type="radio" name="side" value="left"><input type="radio" name="side" value="right" checked>'
    + '<select name="size"><option value="A4">A4</option><option value="A5" selected>A5</option></select>'
    + '<textarea name="notes">x</textarea><input value="nameless"><button name="go" type="submit">Go</button>';
  form.querySelector('[name="created"]').readOnly = true;
  form.querySelector('[name="first"]').checked = true;
  form.querySelector('[value="right"]').checked = true;
  assert.deepEqual(plain(dialogs.formValues(form)),
    { title: 'Essay', first: true, even: false, side: 'right', size: 'A5', notes: 'x' });
});

test('Enter submits from one-line fields, not from text areas, editable boxes or buttons (Ctrl+Enter does)', () => {
  const { dialogs, document } = formShell();
  const make = (tag, editable) => {
    const node = document.createElement(tag);
    if (editable) node.setAttribute('contenteditable', 'true');
    return node;
  };
  const cases = [
    ['input', false, {}, true],
    ['select', false, {}, true],
    ['textarea', false, {}, false],
    ['textarea', false, { ctrlKey: true }, true],
    ['div', true, {}, false],
    ['div', true, { metaKey: true }, true],
    ['button', false, {}, false],
    ['button', false, { ctrlKey: true }, false],
  ];
  for (const [tag, editable, keys, expected] of cases) {
    assert.equal(dialogs.enterSubmits({ target: make(tag, editable), ...keys }), expected, `${tag} ${editable} ${JSON.stringify(keys)}`);
  }
});

test('the shell: Enter in an editable box or text area keeps it open, a validation error keeps it open, then it submits', async () => {
  const { dialogs, document, press } = formShell();
  let seen = null;
  const result = dialogs.formDialog({
    title: 'Names',
    className: 'names-dialog',
    panelClassName: 'names-panel',
    body: fieldsBody(document),
    cancelLabel: 'Cancel',
    submitLabel: 'Save',
    validate: (values) => (values.name.trim() ? '' : 'A name is needed.'),
    submit: (values) => { seen = values; return { saved: values.name }; },
  });
  const dialog = document.querySelector('dialog.orlix-ui-dialog-layer.names-dialog');
  const form = dialog.querySelector('form.orlix-ui-dialog.names-panel');
  assert.equal(dialog.getAttribute('aria-labelledby'), form.querySelector('h2').id);
  assert.deepEqual([...form.querySelectorAll('.orlix-ui-dialog-buttons button')].map((b) => [b.textContent, b.type, b.dataset.action]),
    [['Cancel', 'button', 'cancel'], ['Save', 'submit', 'submit']]);
  press(form.querySelector('.editable'), 'Enter');
  press(form.querySelector('textarea'), 'Enter');
  assert.ok(dialog.isConnected, 'Enter in a multi-line field is a line break');
  form.querySelector('[name="name"]').value = '  ';
  press(form.querySelector('[name="name"]'), 'Enter');
  const error = form.querySelector('.orlix-ui-dialog-error');
  assert.deepEqual([dialog.isConnected, error.hidden, error.textContent, error.getAttribute('role')], [true, false, 'A name is needed.', 'alert']);
  form.querySelector('[name="name"]').value = 'Ivo';
  press(form.querySelector('[name="name"]'), 'Enter');
  assert.deepEqual(plain(await result), { saved: 'Ivo' });
  assert.deepEqual(plain(seen), { name: 'Ivo', notes: '' });
  assert.equal(document.querySelector('dialog'), null, 'the dialog is gone');
});

test('the shell: Escape, Cancel and (when asked) the backdrop give the cancel value; misuse throws', async () => {
  const { dialogs, document, press, event } = formShell();
  const open = (extra) => dialogs.formDialog({ title: 'T', submitLabel: 'OK', cancelLabel: 'Cancel', body: fieldsBody(document), ...extra });
  const closers = [
    ['Escape', {}, (dialog) => press(dialog.querySelector('[name="name"]'), 'Escape'), null],
    ['Cancel', {}, (dialog) => dialog.querySelector('[data-action="cancel"]').click(), null],
    ['Escape, own value', { cancelValue: 'closed' }, (dialog) => press(dialog, 'Escape'), 'closed'],
    ['backdrop', { backdropCancels: true }, (dialog) => { dialog.dispatchEvent(event('pointerdown')); dialog.dispatchEvent(event('click')); }, null],
  ];
  for (const [what, extra, close, expected] of closers) {
    const result = open(extra);
    close(document.querySelector('dialog'));
    assert.equal(await result, expected, what);
    assert.equal(document.querySelector('dialog'), null, what);
  }
  const result = open({});
  const dialog = document.querySelector('dialog');
  dialog.dispatchEvent(event('pointerdown'));
  dialog.dispatchEvent(event('click'));
  assert.ok(dialog.isConnected, 'without backdropCancels a click beside the panel does nothing');
  press(dialog, 'Escape');
  await result;
  assert.throws(() => dialogs.formDialog({ submitLabel: 'OK' }), /needs a title, got undefined/);
  assert.throws(() => dialogs.formDialog({ title: 'T' }), /needs a submit label, got undefined/);
  assert.throws(() => dialogs.formDialog({ title: 'T', submitLabel: 'OK', validate: 'yes' }), /validate must be a function, got "yes"/);
  assert.throws(() => dialogs.formDialog('T'), /needs its options, got "T"/);
});

test('the shell: an awaited submit keeps the dialog open on failure with its message, and the close button cancels', async () => {
  const { dialogs, document } = formShell();
  let attempts = 0;
  const result = dialogs.formDialog({
    id: 'namesDialog',
    title: 'Names',
    submitLabel: 'Save',
    cancelLabel: 'Cancel',
    closeLabel: 'Close',
    body: fieldsBody(document),
    submit: async (values) => {
      attempts += 1;
      if (attempts === 1) throw new Error('Could not be written.');
      return { stored: values.name };
    },
  });
  const dialog = document.getElementById('namesDialog');
  const submit = dialog.querySelector('[data-action="submit"]');
  const error = dialog.querySelector('.orlix-ui-dialog-error');
  dialog.querySelector('form').dispatchEvent(new document.defaultView.Event('submit', { cancelable: true }));
  assert.equal(submit.disabled, true, 'the button waits for the submit');
  dialog.querySelector('[data-action="cancel"]').click();
  await new Promise((done) => setImmediate(done));
  assert.deepEqual([dialog.isConnected, error.hidden, error.textContent, submit.disabled], [true, false, 'Could not be written.', false]);
  dialog.querySelector('form').dispatchEvent(new document.defaultView.Event('submit', { cancelable: true }));
  assert.deepEqual(plain(await result), { stored: 'Ana' });
  assert.equal(document.getElementById('namesDialog'), null);

  const closed = dialogs.formDialog({ title: 'T', submitLabel: 'OK', closeLabel: 'Close', body: fieldsBody(document) });
  const closer = document.querySelector('dialog [data-action="close"]');
  assert.deepEqual([closer.getAttribute('aria-label'), closer.type], ['Close', 'button']);
  closer.click();
  assert.equal(await closed, null);
});

test('the question buttons come from the catalogs of the interface language when the lookup service is there', async () => {
  const globals = domGlobals();
  const scope = loadEditorScripts(['editor/assets/js/orlix-office/office-i18n.js', 'editor/assets/js/orlix-office/i18n.js',
    'editor/assets/js/orlix-office/ui-dialogs.js'], globals);
  const { document } = globals;
  const shown = () => Array.from(document.querySelectorAll('button'), (button) => button.textContent.trim()).filter(Boolean);
  for (const [locale, expected] of [['sl', ['Prekliči', 'V redu']], ['hr', ['Odustani', 'U redu']], ['en', ['Cancel', 'OK']]]) {
    await scope.OrlixI18n.load(locale, { en: {} });
    // The page says English: the catalogs of the loaded language still win.
    document.documentElement.lang = 'en';
    const answer = scope.OrlixUiDialogs.confirm('Sure?');
    assert.deepEqual(shown(), expected, locale);
    Array.from(document.querySelectorAll('button')).find((button) => button.textContent.trim() === expected[1]).click();
    assert.equal(await answer, true, locale);
  }
});
