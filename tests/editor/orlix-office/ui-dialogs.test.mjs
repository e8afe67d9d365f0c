// Interface dialogs: the language choice, the unsaved-changes question in
// three languages, and the button rules behind Escape and the backdrop.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';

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

test('the unsaved-changes question: texts per language, button order and roles', () => {
  const expected = {
    en: ['Unsaved changes', 'Save your changes before continuing?', ['Don’t Save', 'Cancel', 'Save']],
    hr: ['Nespremljene promjene', 'Želite li spremiti promjene prije nastavka?', ['Nemoj spremiti', 'Odustani', 'Spremi']],
    sl: ['Neshranjene spremembe', 'Ali želite shraniti spremembe, preden nadaljujete?', ['Ne shrani', 'Prekliči', 'Shrani']],
  };
  for (const [language, [title, text, labels]] of Object.entries(expected)) {
    const question = plain(D.unsavedChangesQuestion({}, language));
    assert.equal(question.title, title);
    assert.equal(question.text, text);
    assert.deepEqual(question.buttons.map((button) => button.label), labels);
    assert.deepEqual(question.buttons.map((button) => button.value), ['discard', 'cancel', 'save']);
    assert.deepEqual(question.buttons.map((button) => Boolean(button.primary)), [false, false, true]);
    assert.equal(D.cancelValue(D.normalizeButtons(question.buttons)), 'cancel', 'Escape and backdrop give cancel');
  }
  const custom = plain(D.unsavedChangesQuestion({
    title: 'Close document?', text: 'Keep the edits?', saveLabel: 'Keep', discardLabel: 'Drop', cancelLabel: 'Back',
  }, 'hr'));
  assert.deepEqual(
    [custom.title, custom.text, ...custom.buttons.map((button) => button.label)],
    ['Close document?', 'Keep the edits?', 'Drop', 'Back', 'Keep'],
  );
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
