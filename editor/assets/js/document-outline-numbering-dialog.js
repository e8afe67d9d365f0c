// The "Define multilevel" dialog (Home ▸ Numbering): the document's heading
// numbering scheme edited level by level — on or off, and for each of the
// nine levels its number style, its label format (%1 … %9 stand for the
// counters of levels 1 to 9), the number it starts at, the level after which
// it starts again, and the paragraph style it numbers. Applying stores the
// normalized scheme and lays the document out again as one undo step.
(function (root) {
  'use strict';

  const STYLE_TEXT = Object.freeze({
    decimal: ['menuNumberingDecimal', '1, 2, 3'], 'lower-alpha': ['menuNumberingLowerAlpha', 'a, b, c'],
    'upper-alpha': ['menuNumberingUpperAlpha', 'A, B, C'], 'lower-roman': ['menuNumberingLowerRoman', 'i, ii, iii'],
    'upper-roman': ['menuNumberingUpperRoman', 'I, II, III'],
  });

  root.OrlixModules.define('OrlixDocumentOutlineNumberingDialog', {
    version: '1.0.0',
    needs: ['OrlixDocumentOutlineNumbering', 'OrlixDocumentEditCommit', 'OrlixUiDialogs', 'OrlixDocumentStyleDefaults'],
    optional: ['OrlixI18n'],
    create({
      OrlixDocumentOutlineNumbering: outline,
      OrlixDocumentEditCommit: commits,
      OrlixUiDialogs: uiDialogs,
      OrlixDocumentStyleDefaults: styleDefaults,
      OrlixI18n: i18n,
    }, scope) {
      const doc = () => scope.document;
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      let context = null;

      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('The numbering dialog needs the editor context.');
        context = editor;
        return true;
      }

      function make(tag, props = {}, text) {
        const element = doc().createElement(tag);
        for (const [key, value] of Object.entries(props)) element.setAttribute(key, value);
        if (text !== undefined) element.textContent = text;
        return element;
      }

      function select(name, options, value, caption) {
        const element = make('select', { name, 'aria-label': caption });
        for (const [key, text] of options) element.append(make('option', { value: key }, text));
        element.value = value;
        return element;
      }

      // The paragraph styles of the document, by their shown names.
      function paragraphStyles(model) {
        const styles = model.styles || {};
        const shown = (name) => styleDefaults.shownStyleName(name, styles[name], tr);
        return Object.keys(styles).filter((name) => styles[name].type !== 'character').map((name) => [name, shown(name)]);
      }

      // The scheme the dialog's values describe (normalized).
      function schemeFrom(values) {
        const levels = [];
        for (let level = 1; level <= outline.LEVEL_COUNT; level += 1) {
          levels.push({
            numberStyle: values[`style${level}`],
            numberFormat: values[`format${level}`],
            startAt: Number(values[`start${level}`]),
            restartAfter: Number(values[`restart${level}`]),
            linkedStyle: values[`linked${level}`] || '',
          });
        }
        return outline.normalizeOutlineNumbering({ enabled: values.enabled === true, levels });
      }

      function validate(values) {
        for (let level = 1; level <= outline.LEVEL_COUNT; level += 1) {
          const start = Number(values[`start${level}`]);
          if (!Number.isInteger(start) || start < 1 || start > 999) return tr('numberingStartRange', 'Start numbers are whole numbers from 1 to 999.');
          if (!/%[1-9]/.test(String(values[`format${level}`] || ''))) return tr('numberingFormatNeedsNumber', 'Each level\'s format needs a number, such as %1.');
        }
        return '';
      }

      async function open() {
        const model = context ? context.getModel() : null;
        if (!model) return null;
        const scheme = outline.normalizeOutlineNumbering(model.outlineNumbering);
        const styleOptions = [['', tr('numberingNoStyle', '(none)')], ...paragraphStyles(model)];
        const table = make('table', { class: 'numbering-levels' });
        const head = make('tr');
        for (const [key, fallback] of [['numberingLevel', 'Level'], ['numberingStyle', 'Number style'], ['numberingFormat', 'Format'],
          ['numberingStartAt', 'Start at'], ['numberingRestartAfter', 'Restart after level'], ['numberingLinkedStyle', 'Paragraph style']]) {
          head.append(make('th', {}, tr(key, fallback)));
        }
        table.append(head);
        for (const level of scheme.levels) {
          const row = make('tr');
          const n = level.level;
          const styles = Object.keys(STYLE_TEXT).map((style) => [style, tr(...STYLE_TEXT[style])]);
          const restart = [];
          for (let above = 0; above < n; above += 1) restart.push([String(above), above === 0 ? tr('numberingNever', 'never') : String(above)]);
          const format = make('input', { type: 'text', name: `format${n}`, maxlength: '80', 'aria-label': `${tr('numberingFormat', 'Format')} ${n}` });
          format.value = level.numberFormat;
          const start = make('input', { type: 'number', name: `start${n}`, min: '1', max: '999', step: '1', 'aria-label': `${tr('numberingStartAt', 'Start at')} ${n}` });
          start.value = String(level.startAt);
          const linked = select(`linked${n}`, styleOptions.some(([name]) => name === level.linkedStyle) ? styleOptions : [...styleOptions, [level.linkedStyle, level.linkedStyle]],
            level.linkedStyle, `${tr('numberingLinkedStyle', 'Paragraph style')} ${n}`);
          const cells = [make('span', {}, String(n)), select(`style${n}`, styles, level.numberStyle, `${tr('numberingStyle', 'Number style')} ${n}`), format, start,
            select(`restart${n}`, restart, String(level.restartAfter), `${tr('numberingRestartAfter', 'Restart after level')} ${n}`), linked];
          for (const cell of cells) {
            const td = make('td');
            td.append(cell);
            row.append(td);
          }
          table.append(row);
        }
        const enabled = make('label', { class: 'page-setup-field paragraph-check' });
        const box = make('input', { type: 'checkbox', name: 'enabled' });
        box.checked = scheme.enabled;
        enabled.append(box, make('span', {}, tr('numberingEnabled', 'Number headings')));
        const mark = commits.bookmark(commits.selectionRange());
        const values = await uiDialogs.formDialog({
          title: tr('numberingDefineTitle', 'Define multilevel numbering'),
          className: 'page-setup-dialog numbering-dialog',
          body: [enabled, table],
          cancelLabel: tr('dialogCancel', 'Cancel'),
          submitLabel: tr('dialogApply', 'Apply'),
          returnFocus: false,
          validate,
        });
        if (!values) return null;
        return apply(schemeFrom(values), mark);
      }

      // Stores a scheme and lays the document out again.
      function apply(scheme, mark) {
        const model = context ? context.getModel() : null;
        if (!model) return '';
        commits.settleTyping();
        model.outlineNumbering = outline.normalizeOutlineNumbering(scheme);
        const label = tr('historyHeadingNumberingChanged', 'Heading numbering changed');
        return mark ? commits.commitModelChange(label, mark) : commits.commitModelChange(label);
      }

      return { mount, open, apply, schemeFrom };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
