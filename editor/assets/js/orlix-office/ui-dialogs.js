// Interface dialogs: in-page modal dialogs that answer with promises — a
// message, a yes/no question, a question with own buttons (the settings
// module asks the unsaved-changes question through it), a text prompt, and
// the form dialog shell the editor's own dialogs are built on.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixUiDialogs', {
    version: '1.0.0',
    optional: ['OrlixSettings', 'OrlixI18n'],
    create(collaborators, scope) {
      const TEXTS = Object.freeze({
        en: { ok: 'OK', cancel: 'Cancel' },
        hr: { ok: 'U redu', cancel: 'Odustani' },
        sl: { ok: 'V redu', cancel: 'Prekliči' },
      });

      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const text = (value) => (value === undefined || value === null ? '' : String(value));
      let sequence = 0;

      const describe = root.OrlixModules.describe;

      const shortLanguage = (value) => text(value).trim().toLowerCase().split(/[-_]/)[0];

      // The page's language when it has a table, else the settings language
      // ("system" meaning the web view's), else English.
      function dialogLanguage(pageLanguage, settingsLanguage, systemLanguage) {
        const page = shortLanguage(pageLanguage);
        if (TEXTS[page]) return page;
        let chosen = shortLanguage(settingsLanguage);
        if (!chosen || chosen === 'system') chosen = shortLanguage(systemLanguage);
        return TEXTS[chosen] ? chosen : 'en';
      }

      function currentLanguage() {
        const page = scope.document && scope.document.documentElement ? scope.document.documentElement.lang : '';
        let settingsLanguage = '';
        const settings = collaborators.OrlixSettings;
        try {
          const current = settings && typeof settings.current === 'function' ? settings.current() : null;
          if (current && isObject(current.ui)) settingsLanguage = current.ui.language;
        } catch (_) { /* settings not loaded yet */ }
        const system = scope.navigator ? scope.navigator.language : '';
        return dialogLanguage(page, settingsLanguage, system);
      }

      // OK and Cancel in the interface language: the catalogs when the lookup
      // service is there, else the small table by the dialog language.
      function buttonTexts() {
        const i18n = collaborators.OrlixI18n;
        const table = TEXTS[currentLanguage()];
        if (!i18n || typeof i18n.tr !== 'function') return table;
        return { ok: i18n.tr('dialogOk', table.ok), cancel: i18n.tr('dialogCancel', table.cancel) };
      }

      const label = (value, fallback) => (typeof value === 'string' && value ? value : fallback);

      function normalizeButtons(buttons) {
        if (!Array.isArray(buttons) || !buttons.length) {
          throw new TypeError(`A dialog needs at least one button: ${describe(buttons)}`);
        }
        return buttons.map((button) => {
          if (!isObject(button) || typeof button.label !== 'string' || !button.label) {
            throw new TypeError(`A dialog button needs a label: ${describe(button)}`);
          }
          return { value: button.value, label: button.label, primary: button.primary === true, cancel: button.cancel === true };
        });
      }

      // Escape and a press on the backdrop answer with the cancel button's value.
      function cancelValue(buttons) {
        const found = buttons.find((button) => button.cancel);
        return found ? found.value : null;
      }

      function focusTarget(buttons) {
        const primary = buttons.findIndex((button) => button.primary);
        return primary >= 0 ? primary : 0;
      }

      // Shows one modal dialog; resolves with {value, input} once it is answered.
      function show({ title, message, buttons, input, role }) {
        const doc = scope.document;
        if (!doc || !doc.body) return Promise.reject(new Error('Dialogs need a page to show in.'));
        const list = normalizeButtons(buttons);
        sequence += 1;
        const id = `orlix-ui-dialog-${sequence}`;
        const dialog = doc.createElement('dialog');
        dialog.className = 'orlix-ui-dialog-layer';
        dialog.setAttribute('role', role || 'alertdialog');
        dialog.setAttribute('aria-modal', 'true');
        const panel = doc.createElement('div');
        panel.className = 'orlix-ui-dialog';
        if (title) {
          const heading = doc.createElement('h2');
          heading.className = 'orlix-ui-dialog-title';
          heading.id = `${id}-title`;
          heading.textContent = title;
          panel.appendChild(heading);
          dialog.setAttribute('aria-labelledby', heading.id);
        }
        const body = doc.createElement('p');
        body.className = 'orlix-ui-dialog-text';
        body.id = `${id}-text`;
        body.textContent = message;
        panel.appendChild(body);
        if (title) dialog.setAttribute('aria-describedby', body.id);
        else dialog.setAttribute('aria-labelledby', body.id);
        let field = null;
        if (input) {
          field = doc.createElement('input');
          field.type = 'text';
          field.className = 'orlix-ui-dialog-input';
          field.value = text(input.value);
          if (input.placeholder) field.placeholder = input.placeholder;
          field.setAttribute('aria-labelledby', body.id);
          panel.appendChild(field);
        }
        const row = doc.createElement('div');
        row.className = 'orlix-ui-dialog-buttons';
        const elements = list.map((button) => {
          const element = doc.createElement('button');
          element.type = 'button';
          element.className = button.primary ? 'orlix-ui-dialog-button is-primary' : 'orlix-ui-dialog-button';
          element.textContent = button.label;
          row.appendChild(element);
          return element;
        });
        panel.appendChild(row);
        dialog.appendChild(panel);

        const returnFocus = doc.activeElement;
        return new Promise((resolve) => {
          let done = false;
          let pressedOnBackdrop = false;
          const finish = (value) => {
            if (done) return;
            done = true;
            const entered = field ? field.value : null;
            if (typeof dialog.close === 'function' && dialog.open) dialog.close();
            dialog.remove();
            if (returnFocus && typeof returnFocus.focus === 'function') returnFocus.focus({ preventScroll: true });
            resolve({ value, input: entered });
          };
          elements.forEach((element, index) => {
            element.addEventListener('click', () => finish(list[index].value));
          });
          dialog.addEventListener('cancel', (event) => {
            event.preventDefault();
            finish(cancelValue(list));
          });
          dialog.addEventListener('keydown', (event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              finish(cancelValue(list));
            } else if (event.key === 'Enter' && field && event.target === field) {
              event.preventDefault();
              finish(list[focusTarget(list)].value);
            }
          });
          dialog.addEventListener('pointerdown', (event) => { pressedOnBackdrop = event.target === dialog; });
          dialog.addEventListener('click', (event) => {
            if (event.target === dialog && pressedOnBackdrop) finish(cancelValue(list));
            pressedOnBackdrop = false;
          });
          doc.body.appendChild(dialog);
          if (typeof dialog.showModal === 'function') dialog.showModal();
          else dialog.setAttribute('open', '');
          (field || elements[focusTarget(list)]).focus();
          if (field) field.select();
        });
      }

      // The named values of a form: check boxes as true or false, radio
      // buttons only when chosen; read-only fields and buttons are left out.
      function formValues(form) {
        const values = {};
        const controls = form.elements || form.querySelectorAll('button, fieldset, input, object, output, select, textarea');
        for (const control of Array.from(controls)) {
          const type = control.type;
          if (!control.name || control.readOnly || type === 'button' || type === 'submit' || type === 'reset') continue;
          if (type === 'checkbox') values[control.name] = control.checked === true;
          else if (type === 'radio') {
            if (control.checked) values[control.name] = control.value;
          } else values[control.name] = control.value;
        }
        return values;
      }

      // Enter in a multi-line field (a text area, an editable box) is a line
      // break; Ctrl+Enter submits from there. Enter on a button presses it.
      function enterSubmits(event) {
        const target = event.target;
        const tag = target && target.tagName ? target.tagName.toLowerCase() : '';
        if (tag === 'button') return false;
        const multiLine = tag === 'textarea' || Boolean(target && target.isContentEditable);
        return !multiLine || Boolean(event.ctrlKey || event.metaKey);
      }

      function nodesOf(body, form) {
        const made = typeof body === 'function' ? body(form) : body;
        if (made === undefined || made === null) return [];
        return Array.isArray(made) ? made : [made];
      }

      // A modal form dialog: a heading, the caller's body, an error line and
      // the button row (Cancel when `cancelLabel` is given, then the primary
      // submit button). Enter submits (see enterSubmits), Escape and Cancel
      // cancel, and with `backdropCancels` so does a click beside the panel;
      // the page behind is inert while it is open.
      // options: {
      //   title, submitLabel, cancelLabel,
      //   className: classes added to the dialog layer, panelClassName: to the form,
      //   body: nodes, or body(form) giving them (it may listen on the form),
      //   focus: a selector inside the form or an element to focus first (text
      //     is selected); without one the browser picks the first control,
      //   validate(values, form): an error text to show (the dialog stays open) or "",
      //   submit(values, form): what the dialog resolves with (default: the values);
      //     a promise is awaited with the buttons disabled, and a rejection shows
      //     its message and keeps the dialog open,
      //   id: the dialog layer's element id,
      //   closeLabel: the accessible name of a close button in the heading,
      //     which cancels (none without it),
      //   cancelValue: what cancelling resolves with (default null),
      //   returnFocus: give focus back to where it was when cancelled (default true),
      //   backdropCancels: a click beside the panel cancels (default false),
      //   noValidate: submit without the fields' own constraint checks (default false),
      // }
      function formDialog(options) {
        if (!isObject(options)) throw new TypeError(`formDialog needs its options, got ${describe(options)}`);
        const {
          title, submitLabel, cancelLabel, className, panelClassName, body, focus, validate, submit,
        } = options;
        if (typeof title !== 'string' || !title) throw new TypeError(`A form dialog needs a title, got ${describe(title)}`);
        if (typeof submitLabel !== 'string' || !submitLabel) throw new TypeError(`A form dialog needs a submit label, got ${describe(submitLabel)}`);
        for (const [name, value] of [['validate', validate], ['submit', submit]]) {
          if (value !== undefined && typeof value !== 'function') throw new TypeError(`A form dialog's ${name} must be a function, got ${describe(value)}`);
        }
        const cancelValue = Object.prototype.hasOwnProperty.call(options, 'cancelValue') ? options.cancelValue : null;
        const returnFocus = options.returnFocus !== false;
        const doc = scope.document;
        if (!doc || !doc.body) return Promise.reject(new Error('Dialogs need a page to show in.'));
        sequence += 1;
        const id = `orlix-ui-form-${sequence}`;
        const make = (tag, classes, content) => {
          const node = doc.createElement(tag);
          if (classes) node.className = classes;
          if (content !== undefined) node.textContent = content;
          return node;
        };
        const dialog = make('dialog', `orlix-ui-dialog-layer ${text(className)}`.trim());
        if (typeof options.id === 'string' && options.id) dialog.id = options.id;
        dialog.setAttribute('role', 'dialog');
        dialog.setAttribute('aria-modal', 'true');
        const form = make('form', `orlix-ui-dialog ${text(panelClassName)}`.trim());
        form.method = 'dialog';
        form.noValidate = options.noValidate === true;
        const heading = make('h2', 'orlix-ui-dialog-title', title);
        heading.id = `${id}-title`;
        dialog.setAttribute('aria-labelledby', heading.id);
        form.appendChild(heading);
        let closer = null;
        if (typeof options.closeLabel === 'string' && options.closeLabel) {
          closer = make('button', 'orlix-ui-dialog-close', '×');
          closer.type = 'button';
          closer.dataset.action = 'close';
          closer.title = options.closeLabel;
          closer.setAttribute('aria-label', options.closeLabel);
          form.appendChild(closer);
        }
        form.append(...nodesOf(body, form));
        const error = make('p', 'orlix-ui-dialog-error');
        error.id = `${id}-error`;
        error.setAttribute('role', 'alert');
        error.hidden = true;
        const row = make('div', 'orlix-ui-dialog-buttons');
        let cancel = null;
        if (cancelLabel) {
          cancel = make('button', 'orlix-ui-dialog-button', String(cancelLabel));
          cancel.type = 'button';
          cancel.dataset.action = 'cancel';
          row.appendChild(cancel);
        }
        const confirm = make('button', 'orlix-ui-dialog-button is-primary', submitLabel);
        confirm.type = 'submit';
        confirm.dataset.action = 'submit';
        row.appendChild(confirm);
        form.append(error, row);
        dialog.appendChild(form);

        const before = doc.activeElement;
        return new Promise((resolve) => {
          let done = false;
          let pressedOnBackdrop = false;
          const finish = (value, cancelled) => {
            if (done) return;
            done = true;
            if (typeof dialog.close === 'function' && dialog.open) dialog.close();
            dialog.remove();
            if (cancelled && returnFocus && before && typeof before.focus === 'function' && before.isConnected) {
              before.focus({ preventScroll: true });
            }
            resolve(value);
          };
          let busy = false;
          // While a submit is being awaited the dialog cannot be cancelled.
          const cancelNow = () => { if (!busy) finish(cancelValue, true); };
          const showError = (message) => {
            error.textContent = message;
            error.hidden = !message;
            if (message) form.setAttribute('aria-describedby', error.id);
            else form.removeAttribute('aria-describedby');
          };
          if (cancel) cancel.addEventListener('click', cancelNow);
          if (closer) closer.addEventListener('click', cancelNow);
          const submitNow = () => {
            if (done || busy) return;
            const values = formValues(form);
            const problem = validate ? text(validate(values, form)) : '';
            showError(problem);
            if (problem) return;
            const result = submit ? submit(values, form) : values;
            if (!result || typeof result.then !== 'function') {
              finish(result, false);
              return;
            }
            busy = true;
            confirm.disabled = true;
            Promise.resolve(result).then((value) => finish(value, false), (failure) => {
              showError(failure && failure.message ? failure.message : text(failure));
            }).finally(() => {
              busy = false;
              confirm.disabled = false;
            });
          };
          form.addEventListener('submit', (event) => {
            event.preventDefault();
            submitNow();
          });
          dialog.addEventListener('cancel', (event) => {
            event.preventDefault();
            cancelNow();
          });
          dialog.addEventListener('keydown', (event) => {
            // An open drop-down list takes Enter and Escape for itself.
            if (event.isComposing || event.defaultPrevented) return;
            if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              cancelNow();
              return;
            }
            if (event.key !== 'Enter' || !enterSubmits(event)) return;
            event.preventDefault();
            event.stopPropagation();
            if (typeof form.requestSubmit === 'function') form.requestSubmit(confirm);
            else submitNow();
          });
          if (options.backdropCancels === true) {
            dialog.addEventListener('pointerdown', (event) => { pressedOnBackdrop = event.target === dialog; });
            dialog.addEventListener('click', (event) => {
              if (event.target === dialog && pressedOnBackdrop) cancelNow();
              pressedOnBackdrop = false;
            });
          }
          doc.body.appendChild(dialog);
          if (typeof dialog.showModal === 'function') dialog.showModal();
          else dialog.setAttribute('open', '');
          const first = typeof focus === 'string' && focus ? form.querySelector(focus) : focus;
          if (first && typeof first.focus === 'function') {
            first.focus();
            if (typeof first.select === 'function') first.select();
          }
        });
      }

      async function alert(message) {
        const table = buttonTexts();
        await show({ message: text(message), buttons: [{ value: true, label: table.ok, primary: true, cancel: true }] });
      }

      async function confirm(message) {
        const table = buttonTexts();
        const answer = await show({
          message: text(message),
          buttons: [
            { value: false, label: table.cancel, cancel: true },
            { value: true, label: table.ok, primary: true },
          ],
        });
        return answer.value === true;
      }

      async function choose(options) {
        if (!isObject(options)) throw new TypeError(`choose needs {title, text, buttons}: ${describe(options)}`);
        const answer = await show({ title: text(options.title), message: text(options.text), buttons: options.buttons });
        return answer.value;
      }

      // prompt(text, value) or prompt({title, text, value, placeholder, okLabel, cancelLabel});
      // resolves with the entered text, or null when cancelled.
      async function prompt(first, value) {
        const opts = isObject(first) ? first : { text: first, value };
        const table = buttonTexts();
        const answer = await show({
          title: text(opts.title),
          message: text(opts.text),
          role: 'dialog',
          input: { value: opts.value, placeholder: opts.placeholder ? String(opts.placeholder) : '' },
          buttons: [
            { value: false, label: label(opts.cancelLabel, table.cancel), cancel: true },
            { value: true, label: label(opts.okLabel, table.ok), primary: true },
          ],
        });
        return answer.value === true ? answer.input : null;
      }

      return Object.freeze({
        version: '1.0.0',
        TEXTS,
        alert,
        confirm,
        choose,
        prompt,
        formDialog,
        formValues,
        enterSubmits,
        dialogLanguage,
        normalizeButtons,
        cancelValue,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
