// The zoom controls: the status bar's zoom slider with its zoom-out and
// zoom-in buttons and the percentage (a click opens the Zoom dialog), and
// the Zoom dialog (a percentage in steps of 5, the presets, page width, one
// page and multiple pages). The zoom itself belongs to OrlixDocumentZoom;
// this area attaches it to the page view when the editor mounts it and
// gives the commands their operations.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentZoomUI', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixUiDialogs', 'OrlixDocumentZoom'],
    optional: [],
    create({ OrlixModules: modules, OrlixUiDialogs: dialogs, OrlixDocumentZoom: zoom }) {
      const { describe } = modules;
      const FIT_LABELS = Object.freeze({
        pageWidth: ['commandViewZoomPageWidth', 'Page width'],
        onePage: ['commandViewZoomOnePage', 'One page'],
        multiplePages: ['commandViewZoomMultiplePages', 'Multiple pages'],
      });
      let context = null;
      let controls = null;

      function editor() {
        if (!context) throw new Error('The zoom controls need the editor to have started.');
        return context;
      }

      const tr = (key, fallback) => editor().translate(key, fallback);
      const percentText = (value) => tr('zoomPercent', '{percent}%').replace('{percent}', String(value));

      // ---- the status bar ----

      function button(page, className, text, labelKey, fallback, onClick) {
        const node = page.createElement('button');
        node.type = 'button';
        node.className = className;
        node.textContent = text;
        node.dataset.labelKey = labelKey;
        node.dataset.labelFallback = fallback;
        node.addEventListener('click', onClick);
        return node;
      }

      function buildControls(host) {
        const page = host.ownerDocument;
        const run = (id, args) => editor().commands().run(id, args);
        const out = button(page, 'status-zoom-step status-zoom-out', '−', 'commandViewZoomOut', 'Zoom out', () => run('view.zoomOut'));
        const slider = page.createElement('input');
        slider.type = 'range';
        slider.className = 'status-zoom-slider';
        slider.min = String(zoom.MIN_PERCENT);
        slider.max = String(zoom.MAX_PERCENT);
        slider.step = String(zoom.DIALOG_STEP);
        slider.dataset.labelKey = 'uiZoomSlider';
        slider.dataset.labelFallback = 'Zoom level';
        slider.addEventListener('input', () => run('view.zoomTo', slider.valueAsNumber));
        const into = button(page, 'status-zoom-step status-zoom-in', '+', 'commandViewZoomIn', 'Zoom in', () => run('view.zoomIn'));
        const value = button(page, 'status-zoom-value', '', 'uiZoomDialogOpen', 'Open the Zoom dialog', () => run('view.zoomDialog'));
        value.setAttribute('aria-haspopup', 'dialog');
        host.replaceChildren(out, slider, into, value);
        host.setAttribute('role', 'group');
        return { host, out, slider, into, value };
      }

      function labelControls() {
        if (!controls) return;
        controls.host.setAttribute('aria-label', tr('ribbonGroupZoom', 'Zoom'));
        for (const node of [controls.out, controls.slider, controls.into]) {
          const text = tr(node.dataset.labelKey, node.dataset.labelFallback);
          node.setAttribute('aria-label', text);
          node.title = text;
        }
        // The percentage button is named by the percentage it shows.
        controls.value.title = tr(controls.value.dataset.labelKey, controls.value.dataset.labelFallback);
        showZoom();
      }

      function showZoom() {
        if (!controls) return;
        const value = zoom.percent();
        if (controls.slider.valueAsNumber !== value) controls.slider.value = String(value);
        const text = percentText(value);
        if (controls.value.textContent !== text) controls.value.textContent = text;
        controls.out.disabled = value <= zoom.MIN_PERCENT;
        controls.into.disabled = value >= zoom.MAX_PERCENT;
      }

      // ---- the dialog ----

      // Resolves with {percent} or {fit} once applied, or null when cancelled.
      async function openDialog() {
        const current = zoom.percent();
        const fitNow = zoom.mode() === 'percent' ? '' : zoom.mode();
        const answer = await dialogs.formDialog({
          title: tr('zoomDialogTitle', 'Zoom'),
          submitLabel: tr('dialogOk', 'OK'),
          cancelLabel: tr('dialogCancel', 'Cancel'),
          panelClassName: 'zoom-dialog',
          noValidate: true,
          focus: '[name="percent"]',
          body(form) {
            const page = form.ownerDocument;
            const make = (tag, className, text) => {
              const node = page.createElement(tag);
              if (className) node.className = className;
              if (text !== undefined) node.textContent = text;
              return node;
            };
            const choices = make('fieldset', 'zoom-dialog-choices');
            choices.append(make('legend', '', tr('zoomDialogChoices', 'Zoom to')));
            const percentField = make('input', 'zoom-dialog-percent');
            const radio = (value, text, checked) => {
              const label = make('label', 'zoom-dialog-choice');
              const input = make('input');
              input.type = 'radio';
              input.name = 'choice';
              input.value = value;
              input.checked = checked;
              input.addEventListener('change', () => {
                if (input.checked && /^\d+$/.test(value)) percentField.value = value;
              });
              label.append(input, make('span', '', text));
              return label;
            };
            for (const preset of zoom.PRESETS) {
              choices.append(radio(String(preset), percentText(preset), !fitNow && preset === current));
            }
            for (const [fit, [key, fallback]] of Object.entries(FIT_LABELS)) {
              choices.append(radio(fit, tr(key, fallback), fitNow === fit));
            }
            const field = make('label', 'zoom-dialog-field');
            percentField.type = 'number';
            percentField.name = 'percent';
            percentField.min = String(zoom.MIN_PERCENT);
            percentField.max = String(zoom.MAX_PERCENT);
            percentField.step = String(zoom.DIALOG_STEP);
            percentField.value = String(current);
            // A typed percentage is the choice: the preset with that value
            // is shown chosen, a fitting choice no longer.
            percentField.addEventListener('input', () => {
              for (const input of choices.querySelectorAll('input[name="choice"]')) input.checked = input.value === percentField.value.trim();
            });
            field.append(make('span', '', tr('zoomDialogPercent', 'Percentage')), percentField, make('span', 'zoom-dialog-unit', '%'));
            return [choices, field];
          },
          validate(values) {
            if (FIT_LABELS[values.choice]) return '';
            return dialogProblem(values.percent);
          },
          submit(values) {
            if (FIT_LABELS[values.choice]) return { fit: values.choice };
            return { percent: zoom.dialogPercent(values.percent).percent };
          },
        });
        if (!answer) return null;
        if (answer.fit) editor().commands().run(fitCommand(answer.fit));
        else editor().commands().run('view.zoomTo', answer.percent);
        return answer;
      }

      function dialogProblem(text) {
        const checked = zoom.dialogPercent(text);
        if (!checked.problem) return '';
        return tr('zoomDialogRange', 'Enter a percentage from {min} to {max} in steps of 5.')
          .replace('{min}', String(zoom.MIN_PERCENT)).replace('{max}', String(zoom.MAX_PERCENT));
      }

      const fitCommand = (fit) => ({ pageWidth: 'view.zoomPageWidth', onePage: 'view.zoomOnePage', multiplePages: 'view.zoomMultiplePages' })[fit];

      // ---- mounting ----

      function mount(given) {
        if (!given || typeof given.document !== 'function' || typeof given.translate !== 'function' || typeof given.commands !== 'function') {
          throw new TypeError(`The zoom controls need the editor context, got ${describe(given)}`);
        }
        context = given;
        const page = given.document();
        const stack = page.getElementById('pageStack');
        zoom.attach({
          window: given.scope,
          workspace: page.getElementById('documentWorkspace'),
          stack,
          frame: stack ? stack.parentElement : null,
        });
        const host = page.getElementById('statusZoom');
        if (host) controls = buildControls(host);
        zoom.onChange(showZoom);
        if (given.scope && typeof given.scope.addEventListener === 'function') given.scope.addEventListener('orlix:locale-changed', labelControls);
        labelControls();
        return true;
      }

      return {
        MIN_PERCENT: zoom.MIN_PERCENT,
        MAX_PERCENT: zoom.MAX_PERCENT,
        mount,
        openDialog,
        dialogProblem,
        percent: () => zoom.percent(),
        mode: () => zoom.mode(),
        sideBySide: () => zoom.sideBySide(),
        set: (value) => zoom.set(value),
        actualSize: () => zoom.actualSize(),
        zoomIn: () => zoom.zoomIn(),
        zoomOut: () => zoom.zoomOut(),
        fit: (mode) => zoom.fit(mode),
        wheel: (deltaY, deltaMode) => zoom.wheel(deltaY, deltaMode),
        documentReplaced: () => zoom.reset(),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
