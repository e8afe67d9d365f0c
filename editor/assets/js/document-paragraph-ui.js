// The paragraph area (`paragraph`): what the Home tab's Paragraph and List
// groups, their shortcuts and the Tab, Enter and Backspace keys do to the
// paragraphs at the selection — alignment, indents, line spacing, the
// Paragraph Settings dialog, bulleted and numbered lists (nesting, Enter in
// an item, restart and continue), tabs and the Tab stops dialog, the format
// painter and the formatting marks. Lengths in the dialogs are shown and
// typed in the settings' measurement unit. Each change is one undo step.
(function (root) {
  'use strict';

  const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,li';
  const ALIGN_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,ol,ul';
  const LIST_SOURCES = 'p,h1,h2,h3,h4,h5,h6,blockquote,ol,ul';
  const ZWSP = '\u200b';
  const LABELS = Object.freeze({
    paragraph: ['historyParagraphChanged', 'Paragraph changed'],
    settings: ['historyParagraphSettingsChanged', 'Paragraph settings changed'],
    list: ['historyListChanged', 'List changed'],
    tab: ['historyTabInserted', 'Tab inserted'],
    tabDeleted: ['historyTabDeleted', 'Tab deleted'],
    tabStops: ['historyTabStopsChanged', 'Tab stops changed'],
    painter: ['historyFormattingChanged', 'Formatting changed'],
  });
  const PLACE_CURSOR = ['paragraphPlaceCursor', 'Place the cursor in a paragraph first.'];
  const UNIT_KEYS = Object.freeze({ mm: 'unitMillimetreShort', inch: 'unitInchShort', px: 'unitPixelShort' });
  const PAINTED = Object.freeze(['font-family', 'font-size', 'font-weight', 'font-style', 'text-decoration-line', 'color', 'background-color']);
  const INLINE = 'span,strong,b,em,i,u,a,del,ins,code';

  root.OrlixModules.define('OrlixDocumentParagraphUI', {
    version: '1.0.0',
    needs: ['OrlixDocumentParagraphFormat', 'OrlixDocumentLists', 'OrlixDocumentTabStops', 'OrlixDocumentEditCommit',
      'OrlixDocumentPageDom', 'OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentPositions', 'OrlixUiDialogs', 'OrlixModules'],
    optional: ['OrlixI18n'],
    create({
      OrlixDocumentParagraphFormat: format,
      OrlixDocumentLists: lists,
      OrlixDocumentTabStops: tabs,
      OrlixDocumentEditCommit: commits,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentUnits: units,
      OrlixDocumentIds: ids,
      OrlixDocumentPositions: positions,
      OrlixUiDialogs: uiDialogs,
      OrlixModules: modules,
      OrlixI18n: i18n,
    }, scope) {
      const { describe } = modules;
      const doc = () => scope.document;
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      const label = (name) => tr(LABELS[name][0], LABELS[name][1]);
      const newId = () => ids.newObjectId('block');
      const elementOf = (node) => (node && node.nodeType === 1 ? node : node && node.parentNode);
      let context = null;
      let painter = null;
      let marksOn = false;

      const model = () => (context ? context.getModel() : null);
      const isProtected = () => {
        const m = model();
        return Boolean(m && m.protection && m.protection.enabled === true);
      };
      const notify = (pair) => { if (context) context.notify(tr(pair[0], pair[1])); };

      // ---- where the selection is ----

      const inPage = (node) => Boolean(pageDom.documentContentBoxOf(elementOf(node)));

      // The selection a command works on: the live one in a page, else the
      // one the editor remembers (a ribbon field or dialog took the focus),
      // put back first when `restore` (commands do; state readers only look).
      function workRange(restore = true) {
        const selection = scope.getSelection ? scope.getSelection() : null;
        const live = selection && selection.rangeCount ? selection.getRangeAt(0) : null;
        if (live && inPage(live.startContainer) && inPage(live.endContainer)) return live;
        const held = context && context.selection();
        if (restore && held && typeof held.restoreSelection === 'function') held.restoreSelection();
        const range = held && typeof held.currentRange === 'function' ? held.currentRange() : null;
        return range && inPage(range.startContainer) && inPage(range.endContainer) ? range : null;
      }

      // A live div directly in a content box becomes a paragraph (keeping
      // its attributes and the caret).
      function paragraphOfDiv(element) {
        const div = element && element.closest ? element.closest('div') : null;
        if (!div || !pageDom.isContentBox(div.parentElement)) return null;
        const paragraph = doc().createElement('p');
        for (const attribute of Array.from(div.attributes)) paragraph.setAttribute(attribute.name, attribute.value);
        if (!paragraph.hasAttribute('data-doc-block-id')) paragraph.setAttribute('data-doc-block-id', newId());
        const selection = scope.getSelection();
        const range = selection.rangeCount ? selection.getRangeAt(0) : null;
        const mark = range ? [range.startContainer, range.startOffset] : null;
        while (div.firstChild) paragraph.appendChild(div.firstChild);
        div.replaceWith(paragraph);
        if (mark && paragraph.contains(mark[0])) selection.collapse(mark[0], mark[1]);
        return paragraph;
      }

      // The paragraph (or list item) at the caret; a state reader (`convert`
      // false) leaves a bare div as it is.
      function caretBlock(range = workRange(), convert = true) {
        if (!range) return null;
        const element = elementOf(range.startContainer);
        const found = element.closest(TEXT_BLOCKS);
        if (found && inPage(found)) return found;
        return convert ? paragraphOfDiv(element) : null;
      }
      const blockAtCaret = () => caretBlock(workRange(false), false);

      // The blocks of the selection matching `selector`: at a caret in a list
      // item that item alone; otherwise every block the selection touches on
      // the live pages, with the other live pieces of a block split over pages.
      function selectedBlocks(selector, range = workRange()) {
        if (!range) return [];
        const start = caretBlock(range);
        if (range.collapsed || !start) {
          if (!start) return [];
          if (start.localName === 'li') return selector.split(',').includes('li') ? [start] : [];
          return piecesOf(start.matches(selector) ? [start] : []);
        }
        const found = [];
        for (const box of pageDom.pages().map((page) => pageDom.contentBox(page)).filter(Boolean)) {
          if (!range.intersectsNode(box)) continue;
          for (const block of box.querySelectorAll(selector)) {
            if (!range.intersectsNode(block)) continue;
            if (block.localName !== 'li' && block.querySelector(selector) && !['ol', 'ul'].includes(block.localName)) continue;
            found.push(block);
          }
        }
        return piecesOf(found);
      }

      function piecesOf(blocks) {
        const out = [...blocks];
        for (const block of blocks) {
          const id = block.getAttribute('data-doc-block-id');
          if (!id) continue;
          for (const other of doc().querySelectorAll(`#pageStack .page-content [data-doc-block-id="${scope.CSS.escape(id)}"]`)) {
            if (!out.includes(other)) out.push(other);
          }
        }
        return out;
      }

      // ---- committing ----

      function commit(name) {
        const text = label(name);
        commits.commitDomChange(text);
        return text;
      }

      function change(selector, work, name = 'paragraph') {
        if (!context) return '';
        commits.settleTyping();
        const blocks = selectedBlocks(selector);
        if (!blocks.length) return '';
        for (const block of blocks) work(block);
        return commit(name);
      }

      // ---- paragraph formatting ----

      const ALIGN_COMMANDS = Object.freeze({ justifyLeft: 'left', justifyCenter: 'center', justifyRight: 'right', justifyFull: 'justify' });

      function applyAlignment(align) {
        if (!format.ALIGNMENTS.includes(align)) throw new RangeError(`Unknown alignment ${describe(align)}`);
        return change(`${ALIGN_BLOCKS},li`, (block) => format.setAlignment(block, align));
      }

      const applyAlignmentCommand = (command) => {
        if (!ALIGN_COMMANDS[command]) throw new RangeError(`Unknown alignment command ${describe(command)}`);
        return applyAlignment(ALIGN_COMMANDS[command]);
      };

      function alignmentAtCaret() {
        const block = blockAtCaret();
        return block ? format.alignmentOf(block) : '';
      }

      function applyParagraphMetric(name, mm) {
        if (!Object.prototype.hasOwnProperty.call(format.METRICS, name)) throw new RangeError(`Unknown paragraph metric ${describe(name)}`);
        const value = Number(mm);
        if (!Number.isFinite(value)) throw new RangeError(`A paragraph length is a number of millimetres, got ${describe(mm)}`);
        return change(TEXT_BLOCKS, (block) => format.setMetric(block, name, Math.max(0, value)));
      }

      function setShortcutLineSpacing(value) {
        const rule = format.ruleForMultiple(value);
        return change(TEXT_BLOCKS, (block) => format.setLineSpacing(block, rule.mode, rule.at));
      }

      function lineSpacingAtCaret() {
        const block = blockAtCaret();
        return block ? format.lineSpacingOf(block) : null;
      }

      // Increase or decrease indent: nests or un-nests a list item, else
      // moves the left indent by 6.35 mm (not below 0).
      function changeIndent(direction) {
        if (!context) return '';
        const block = caretBlock();
        if (!block) return '';
        commits.settleTyping();
        if (block.localName === 'li') {
          const done = direction > 0 ? lists.indentItem(block) : lists.outdentItem(block);
          if (done) {
            keepCaretIn(block);
            return commit('list');
          }
        }
        return change(TEXT_BLOCKS, (target) => format.setMetric(target, 'indentLeft', format.steppedIndent(target, direction)));
      }

      function keepCaretIn(block) {
        const selection = scope.getSelection();
        if (selection.rangeCount && block.contains(selection.getRangeAt(0).startContainer)) return;
        selection.collapse(block, 0);
      }

      // ---- dialogs ----

      function lengthUnit() {
        let unit = 'mm';
        try {
          const settings = context && context.settings();
          if (settings && typeof settings.measurementUnit === 'function') unit = settings.measurementUnit();
        } catch (_) { /* settings not installed: millimetres */ }
        return Object.prototype.hasOwnProperty.call(units.MEASUREMENT_UNITS, unit) ? unit : 'mm';
      }

      function make(tag, props = {}) {
        const element = doc().createElement(tag);
        for (const [key, value] of Object.entries(props)) {
          if (key === 'text') element.textContent = value;
          else if (key === 'className') element.className = value;
          else element.setAttribute(key, value);
        }
        return element;
      }

      function field(text, control, extra) {
        const wrap = make('label', { className: 'page-setup-field' });
        wrap.append(make('span', { text }), control);
        if (extra) wrap.append(extra);
        return wrap;
      }

      function numberInput(name, value, min, max, step) {
        const input = make('input', { type: 'number', name, min: String(min), max: String(max), step: String(step) });
        input.value = String(value);
        return input;
      }

      // A length field in `unit` (value and limits given in millimetres).
      function lengthField(text, name, mm, minMm, maxMm, unit) {
        const { step, label: unitLabel } = units.measurementUnit(unit);
        const input = numberInput(name, units.mmToUnit(mm, unit), units.mmToUnit(minMm, unit), units.mmToUnit(maxMm, unit), step);
        input.dataset.unit = unit;
        const box = make('span', { className: 'page-setup-length' });
        box.append(input, make('span', { className: 'page-setup-unit', text: tr(UNIT_KEYS[unit], unitLabel) }));
        return field(text, box);
      }

      function select(name, options, value) {
        const element = make('select', { name });
        for (const [key, text] of options) element.append(Object.assign(make('option', { value: key }), { textContent: text }));
        element.value = value;
        return element;
      }

      function checkbox(text, name, checked) {
        const input = make('input', { type: 'checkbox', name });
        input.checked = checked === true;
        const wrap = make('label', { className: 'page-setup-field paragraph-check' });
        wrap.append(input, make('span', { text }));
        return wrap;
      }

      function dialog(title, body, options = {}) {
        const grid = make('div', { className: 'page-setup-grid' });
        grid.append(...body);
        if (options.wire) options.wire(grid);
        return uiDialogs.formDialog({
          title,
          className: `page-setup-dialog paragraph-dialog ${options.className || ''}`.trim(),
          body: options.extra ? [grid, ...options.extra] : grid,
          cancelLabel: tr('dialogCancel', 'Cancel'),
          submitLabel: options.submitLabel || tr('dialogApply', 'Apply'),
          returnFocus: false,
          validate: options.validate,
          submit: options.submit,
          // The dialog's own messages say what is out of range.
          noValidate: Boolean(options.validate),
        });
      }

      const RULE_TEXT = Object.freeze({
        single: ['paragraphLineSingle', 'Single'], '1.15': ['paragraphLine115', '1.15'], '1.5': ['paragraphLine15', '1.5 lines'],
        double: ['paragraphLineDouble', 'Double'], multiple: ['paragraphLineMultiple', 'Multiple'],
        'at-least': ['paragraphLineAtLeast', 'At least'], exactly: ['paragraphLineExactly', 'Exactly'],
      });
      const ALIGN_TEXT = Object.freeze({
        left: ['commandParaAlignLeft', 'Align left'], center: ['commandParaAlignCenter', 'Center'],
        right: ['commandParaAlignRight', 'Align right'], justify: ['commandParaAlignJustify', 'Justify'],
      });

      // The value field of the line-spacing rule: enabled only for the rules
      // that take a value, labelled and limited for each.
      function wireLineRule(form) {
        const rule = form.querySelector('[name="lineRule"]');
        const at = form.querySelector('[name="lineAt"]');
        const caption = at.closest('label').querySelector('span');
        const update = () => {
          const multiple = rule.value === 'multiple';
          const points = rule.value === 'at-least' || rule.value === 'exactly';
          at.disabled = !(multiple || points);
          const limits = multiple ? format.MULTIPLE : format.POINTS;
          at.min = String(limits.min);
          at.max = String(limits.max);
          at.step = multiple ? '0.05' : '0.1';
          caption.textContent = multiple ? tr('paragraphMultiplier', 'Multiplier') : tr('paragraphAtPoints', 'At (pt)');
        };
        rule.addEventListener('change', () => {
          const multiple = rule.value === 'multiple';
          const points = rule.value === 'at-least' || rule.value === 'exactly';
          if (multiple && !(Number(at.value) >= format.MULTIPLE.min && Number(at.value) <= format.MULTIPLE.max)) at.value = '1';
          if (points && !(Number(at.value) >= format.POINTS.min)) at.value = '12';
          update();
        });
        update();
      }

      function validateParagraph(values) {
        const rule = values.lineRule;
        const at = Number(values.lineAt);
        if (rule === 'multiple' && !(at >= format.MULTIPLE.min && at <= format.MULTIPLE.max)) {
          return tr('paragraphMultipleRange', 'Enter a multiple from 0.5 to 10.');
        }
        if ((rule === 'at-least' || rule === 'exactly') && !(at >= format.POINTS.min && at <= format.POINTS.max)) {
          return tr('paragraphPointsRange', 'Enter a line height from 1 to 200 pt.');
        }
        for (const name of ['indentLeft', 'indentRight', 'spacingBefore', 'spacingAfter', 'specialBy']) {
          if (values[name] !== '' && !(Number(values[name]) >= 0)) return tr('paragraphLengthNegative', 'Lengths cannot be negative.');
        }
        return '';
      }

      async function openParagraphDialog() {
        const block = caretBlock();
        if (!block) {
          notify(PLACE_CURSOR);
          return null;
        }
        const current = format.readParagraph(block);
        const unit = lengthUnit();
        const mark = commits.bookmark(workRange());
        const values = await dialog(tr('paragraphSettingsTitle', 'Paragraph Settings'), [
          field(tr('paragraphAlignment', 'Alignment'), select('align', format.ALIGNMENTS.map((a) => [a, tr(...ALIGN_TEXT[a])]), current.align)),
          lengthField(tr('paragraphIndentLeft', 'Left indent'), 'indentLeft', current.indentLeft, 0, 200, unit),
          lengthField(tr('paragraphIndentRight', 'Right indent'), 'indentRight', current.indentRight, 0, 200, unit),
          field(tr('paragraphSpecial', 'Special'), select('special', [['none', tr('paragraphSpecialNone', '(none)')],
            ['first-line', tr('paragraphSpecialFirstLine', 'First line')], ['hanging', tr('paragraphSpecialHanging', 'Hanging')]], current.special)),
          lengthField(tr('paragraphSpecialBy', 'By'), 'specialBy', current.specialBy, 0, 200, unit),
          lengthField(tr('paragraphSpacingBefore', 'Spacing before'), 'spacingBefore', current.spacingBefore, 0, 200, unit),
          lengthField(tr('paragraphSpacingAfter', 'Spacing after'), 'spacingAfter', current.spacingAfter, 0, 200, unit),
          field(tr('paragraphLineSpacing', 'Line spacing'), select('lineRule', format.LINE_RULES.map((r) => [r, tr(...RULE_TEXT[r])]), current.lineRule)),
          field(tr('paragraphAtPoints', 'At (pt)'), numberInput('lineAt', current.lineAt, format.POINTS.min, format.POINTS.max, 0.1)),
          checkbox(tr('paragraphKeepNext', 'Keep with next'), 'keepNext', current.keepNext),
          checkbox(tr('paragraphKeepLines', 'Keep lines together'), 'keepLines', current.keepLines),
          checkbox(tr('paragraphPageBreakBefore', 'Page break before'), 'pageBreakBefore', current.pageBreakBefore),
          checkbox(tr('paragraphWidowOrphan', 'Widow/orphan control'), 'widowOrphan', current.widowOrphan),
          field(tr('paragraphShading', 'Shading'), Object.assign(make('input', { type: 'color', name: 'shading' }), { value: current.shading })),
          field(tr('paragraphBorderColor', 'Border colour'), Object.assign(make('input', { type: 'color', name: 'borderColor' }), { value: current.borderColor })),
          field(tr('paragraphBorderWidth', 'Border width (px)'), numberInput('borderWidth', current.borderWidth, 0, 20, 0.5)),
          field(tr('paragraphBorderStyle', 'Border style'), select('borderStyle', [['solid', tr('paragraphBorderSolid', 'Solid')],
            ['dashed', tr('paragraphBorderDashed', 'Dashed')], ['dotted', tr('paragraphBorderDotted', 'Dotted')]], current.borderStyle)),
        ], { validate: validateParagraph, wire: wireLineRule });
        return values ? applyParagraphDialog(values, unit, mark) : null;
      }

      // Writes the dialog's values (lengths typed in `unit`) on the selected
      // paragraphs and lays the document out again.
      function applyParagraphDialog(values, unit = 'mm', mark = null) {
        if (!values || typeof values !== 'object') throw new TypeError(`applyParagraphDialog needs the dialog's values, got ${describe(values)}`);
        if (mark) commits.restore(mark);
        const inMm = { ...values };
        for (const name of ['indentLeft', 'indentRight', 'spacingBefore', 'spacingAfter', 'specialBy']) {
          const number = Number(values[name]);
          inMm[name] = values[name] === '' || !Number.isFinite(number) ? 0 : units.unitToMm(number, unit);
        }
        return change(TEXT_BLOCKS, (block) => format.writeParagraph(block, inMm), 'settings');
      }

      // ---- lists ----

      function applyListPreset(kind, style, bullet) {
        if (!context) return '';
        if (!['ol', 'ul'].includes(kind)) throw new RangeError(`A list is "ol" or "ul", got ${describe(kind)}`);
        if (!lists.STYLES[kind].includes(style)) throw new RangeError(`Unknown ${kind} style ${describe(style)}`);
        if (isProtected()) return '';
        commits.settleTyping();
        const range = workRange();
        const block = caretBlock(range);
        if (!block) return '';
        if (block.localName === 'li' && range.collapsed) {
          let list = block.parentElement;
          list = lists.retag(list, kind);
          lists.setAppearance(list, style, bullet);
          keepCaretIn(block);
          return commit('list');
        }
        const sources = selectedBlocks(LIST_SOURCES, range).filter((element, index, all) => !all.some((other) => other !== element && other.contains(element)));
        const tops = [];
        for (const element of sources) {
          const top = element.closest('ol,ul') && element.localName !== 'ol' && element.localName !== 'ul' ? element.closest('ol,ul') : element;
          const outer = top.parentElement && top.parentElement.closest('ol,ul') ? top.parentElement.closest('ol,ul') : top;
          if (!tops.includes(outer)) tops.push(outer);
        }
        if (!tops.length) return '';
        // The caret keeps its offsets, counted in the new list: each old
        // block's first item starts where that block's text now starts.
        const mark = commits.bookmark(range);
        const firsts = [];
        let count = 0;
        for (const top of tops) {
          firsts.push([top.getAttribute('data-doc-block-id'), count]);
          count += lists.isList(top) ? Array.from(top.children).filter((child) => child.localName === 'li').length : 1;
        }
        const list = lists.makeList(tops, kind, style, bullet, newId);
        const listItems = Array.from(list.children);
        const moved = (point) => {
          const found = firsts.find(([id]) => id === point.id);
          if (!found || !listItems[found[1]]) return null;
          return { id: list.getAttribute('data-doc-block-id'), offset: positions.offsetOf(list, listItems[found[1]], 0) + point.offset };
        };
        const start = mark ? moved(mark.start) : null;
        const end = mark ? moved(mark.end) : null;
        const text = label('list');
        if (start && end) commits.commitDomChange(text, { start, end });
        else commits.commitDomChange(text);
        return text;
      }

      async function applyCustomBullet(text) {
        let chosen = text;
        if (chosen === undefined) {
          const values = await dialog(tr('paragraphListCustomBulletTitle', 'Custom bullet'), [
            field(tr('paragraphListBulletCharacter', 'Bullet character'), Object.assign(make('input', { type: 'text', name: 'bullet', maxlength: '8' }), { value: '★' })),
          ], { submitLabel: tr('dialogOk', 'OK') });
          if (!values) return '';
          chosen = values.bullet;
        }
        const bullet = lists.firstGrapheme(chosen) || lists.DEFAULT_BULLET;
        return applyListPreset('ul', 'custom', bullet);
      }

      function unwrapListAtSelection() {
        if (!context) return '';
        commits.settleTyping();
        const block = caretBlock();
        const list = block ? block.closest('ol,ul') : null;
        if (!list) return '';
        let top = list;
        while (top.parentElement && top.parentElement.closest('ol,ul')) top = top.parentElement.closest('ol,ul');
        lists.unwrapList(top, newId);
        return commit('list');
      }

      function adjustListIndent(direction) {
        const block = caretBlock();
        if (!block || block.localName !== 'li') return '';
        commits.settleTyping();
        const done = direction > 0 ? lists.indentItem(block) : lists.outdentItem(block);
        if (!done) return '';
        keepCaretIn(block);
        return commit('list');
      }

      function numberedListAtCaret() {
        const block = caretBlock();
        return block ? block.closest('ol') : null;
      }

      function topLists() {
        const seen = new Set();
        const out = [];
        for (const list of doc().querySelectorAll('#pageStack .page-content > ol[data-doc-block-id], #pageStack .page-content > ul[data-doc-block-id]')) {
          const id = list.getAttribute('data-doc-block-id');
          if (seen.has(id)) continue;
          seen.add(id);
          out.push(list);
        }
        return out;
      }

      function restartNumbering() {
        const list = numberedListAtCaret();
        if (!list) return '';
        commits.settleTyping();
        for (const piece of piecesOf([list])) lists.restartNumbering(piece);
        return commit('list');
      }

      function continueNumbering() {
        const list = numberedListAtCaret();
        if (!list) return '';
        commits.settleTyping();
        const all = topLists();
        const first = all.find((other) => other.getAttribute('data-doc-block-id') === list.getAttribute('data-doc-block-id')) || list;
        lists.continueNumbering(first, all);
        for (const piece of piecesOf([first])) {
          if (piece === first) continue;
          for (const name of ['start', 'data-numbering-restart']) {
            if (first.hasAttribute(name)) piece.setAttribute(name, first.getAttribute(name));
            else piece.removeAttribute(name);
          }
        }
        return commit('list');
      }

      function listStyleAtCaret() {
        const block = blockAtCaret();
        const list = block ? block.closest('ol,ul') : null;
        return list ? { kind: list.localName, style: list.getAttribute('data-list-style') || lists.styleFor(list.localName, '') } : null;
      }

      // Enter at a collapsed caret in a list item.
      function canEnterInItem() {
        const range = workRange(false);
        const block = range && range.collapsed ? caretBlock(range, false) : null;
        return Boolean(block && block.localName === 'li' && !isProtected());
      }

      function enterInListItem() {
        if (!canEnterInItem()) return false;
        // Ending a list is a step of its own: typing before it is settled
        // first (which may lay the pages out again, so the item is found after).
        if (lists.isEmptyItem(caretBlock(workRange(false), false))) commits.settleTyping();
        const range = workRange();
        const item = caretBlock(range);
        if (!item || item.localName !== 'li') return false;
        const itemEmpty = lists.isEmptyItem(item);
        const target = lists.enterInItem(item, range, newId);
        const selection = scope.getSelection();
        selection.collapse(target, 0);
        if (itemEmpty) {
          commit('list');
          return true;
        }
        const box = pageDom.contentBoxOf(target);
        if (box) box.dispatchEvent(new scope.InputEvent('input', { bubbles: true, inputType: 'insertParagraph' }));
        return true;
      }

      // ---- tabs ----

      function tabBlock(convert = true) {
        if (isProtected()) return null;
        const block = convert ? caretBlock() : blockAtCaret();
        return block && inPage(block) ? block : null;
      }

      function layoutTabs(block) {
        tabs.applyTabLayout(block);
      }

      function insertDocumentTab() {
        if (!tabBlock(false)) return false;
        // Typing before the tab is its own step (settling may lay the pages
        // out again, so the paragraph is found after it).
        commits.settleTyping();
        const block = tabBlock();
        if (!block) return false;
        const box = before(block);
        const selection = scope.getSelection();
        let range = workRange();
        const marker = elementOf(range.startContainer).closest('[data-orlix-typing="tab"]');
        if (range.collapsed && marker) {
          range = doc().createRange();
          range.setStartBefore(marker);
          range.collapse(true);
          marker.remove();
        }
        if (!range.collapsed) range.deleteContents();
        const tab = tabs.makeTab(tr('uiTabStop', 'Tab stop'));
        range.insertNode(tab);
        const after = tab.nextSibling;
        const caret = doc().createRange();
        if (after && after.nodeType === 3 && after.data.length) {
          caret.setStart(after, 0);
        } else {
          const holder = make('span', { 'data-orlix-typing': 'tab' });
          holder.textContent = ZWSP;
          tab.after(holder);
          caret.setStart(holder.firstChild, 1);
        }
        caret.collapse(true);
        selection.removeAllRanges();
        selection.addRange(caret);
        for (const br of Array.from(block.querySelectorAll(':scope > br'))) if (br === block.lastChild && block.textContent.replace(/\u200b/g, '')) br.remove();
        layoutTabs(block);
        announce(box, 'tab');
        return true;
      }

      // A tab inserted or removed is its own undo step under its label,
      // committed locally: live balancing compares the page with how it
      // ended before (`before` is called ahead of the change).
      function before(block) {
        const box = pageDom.contentBoxOf(block);
        const reflow = context && context.reflow();
        if (box && reflow && typeof reflow.noteBeforeLocalChange === 'function') reflow.noteBeforeLocalChange([box]);
        return box;
      }

      function announce(box, name) {
        const session = context && context.session();
        if (!session || typeof session.commitLocalChange !== 'function') {
          commits.commitDomChange(label(name));
          return;
        }
        const held = context.selection();
        const mark = held && typeof held.captureLogicalSelection === 'function' ? held.captureLogicalSelection() : null;
        session.commitLocalChange(label(name), mark, null, box ? [box] : []);
      }

      // The tab just before a collapsed caret, or null.
      function tabBeforeCaret() {
        const range = workRange(false);
        if (!range || !range.collapsed || isProtected()) return null;
        const block = caretBlock(range, false);
        if (!block) return null;
        let node = range.startContainer;
        let offset = range.startOffset;
        if (node.nodeType === 3) {
          if (node.data.slice(0, offset).replace(/\u200b/g, '')) return null;
        } else {
          node = node.childNodes[offset - 1] || null;
          if (node) return walkBack(node, block, true);
          node = range.startContainer;
        }
        return walkBack(node, block, false);
      }

      function walkBack(start, block, inclusive) {
        let node = start;
        let first = inclusive;
        while (node && node !== block) {
          const candidate = first ? node : node.previousSibling;
          first = false;
          if (!candidate) {
            node = node.parentNode;
            if (!node || node === block || (node.nodeType === 1 && node.matches(TEXT_BLOCKS))) return null;
            continue;
          }
          node = candidate;
          if (tabs.isTab(node)) return node;
          if (node.nodeType === 3) {
            if (node.data.replace(/\u200b/g, '')) return null;
            continue;
          }
          if (node.nodeType !== 1) continue;
          if (node.getAttribute('data-orlix-typing') === 'tab' || (!node.textContent.replace(/\u200b/g, '') && !node.querySelector('br,img,.doc-tab') && node.localName === 'span')) continue;
          return null;
        }
        return null;
      }

      function backspaceDocumentTab() {
        if (!tabBeforeCaret()) return false;
        commits.settleTyping();
        const tab = tabBeforeCaret();
        if (!tab) return false;
        const block = tab.parentElement.closest(TEXT_BLOCKS);
        const box = before(block);
        const next = tab.nextSibling;
        if (next && next.nodeType === 1 && next.getAttribute('data-orlix-typing') === 'tab') next.remove();
        const previous = tab.previousSibling;
        const parent = tab.parentNode;
        const index = Array.prototype.indexOf.call(parent.childNodes, tab);
        tab.remove();
        const selection = scope.getSelection();
        if (tabs.isTab(previous)) {
          const holder = make('span', { 'data-orlix-typing': 'tab' });
          holder.textContent = ZWSP;
          previous.after(holder);
          selection.collapse(holder.firstChild, 1);
        } else {
          if (!block.textContent.replace(/\u200b/g, '') && !block.querySelector('br,img,.doc-tab')) block.appendChild(make('br'));
          selection.collapse(parent, Math.min(index, parent.childNodes.length));
        }
        layoutTabs(block);
        announce(box, 'tabDeleted');
        return true;
      }

      // Tab stops dialog: a working copy of the paragraph's stops.
      async function openTabStopsDialog() {
        const block = caretBlock();
        if (!block) {
          notify(PLACE_CURSOR);
          return null;
        }
        const mark = commits.bookmark(workRange());
        let stops = tabs.tabStopsForBlock(block);
        const unit = lengthUnit();
        const alignText = (align) => tr(`paragraphTabAlign${align[0].toUpperCase()}${align.slice(1)}`, align[0].toUpperCase() + align.slice(1));
        const listBox = make('select', { name: 'stop', size: '5', className: 'tab-stop-list' });
        const unitText = tr(UNIT_KEYS[unit], units.measurementUnit(unit).label);
        const show = () => {
          listBox.replaceChildren(...stops.map((stop, index) => Object.assign(make('option', { value: String(index) }), {
            textContent: `${units.mmToUnit(stop.pos, unit)} ${unitText} · ${alignText(stop.align)}`,
          })));
        };
        show();
        const buttons = make('div', { className: 'tab-stop-buttons' });
        const button = (key, fallback, action) => {
          const element = make('button', { type: 'button', className: 'orlix-ui-dialog-button', 'data-tab-action': action });
          element.textContent = tr(key, fallback);
          buttons.append(element);
          return element;
        };
        const setButton = button('paragraphTabSet', 'Set', 'set');
        const clearButton = button('paragraphTabClear', 'Clear', 'clear');
        const clearAllButton = button('paragraphTabClearAll', 'Clear all', 'clear-all');
        const position = lengthField(tr('paragraphTabPosition', 'Tab stop position'), 'position', 12.7, 0, tabs.MAX_POSITION_MM, unit);
        const alignment = field(tr('paragraphTabAlignment', 'Alignment'), select('align', tabs.ALIGNS.map((a) => [a, alignText(a)]), 'left'));
        const interval = lengthField(tr('paragraphTabDefaultInterval', 'Default tab stops'), 'interval', tabs.defaultTabIntervalForBlock(block),
          tabs.MIN_INTERVAL_MM, tabs.MAX_INTERVAL_MM, unit);
        setButton.addEventListener('click', () => {
          const input = position.querySelector('input');
          const typed = Number(input.value);
          if (!Number.isFinite(typed)) return;
          const pos = Math.min(tabs.MAX_POSITION_MM, Math.max(0, units.unitToMm(typed, unit)));
          const align = alignment.querySelector('select').value;
          const kept = stops.filter((stop) => Math.abs(stop.pos - pos) > 0.05);
          const old = stops.find((stop) => Math.abs(stop.pos - pos) <= 0.05);
          stops = tabs.normalizeStops([...kept, { pos, align, leader: old ? old.leader : undefined }]);
          show();
        });
        clearButton.addEventListener('click', () => {
          const index = Number(listBox.value);
          if (listBox.value !== '' && Number.isInteger(index)) stops = stops.filter((_, at) => at !== index);
          show();
        });
        clearAllButton.addEventListener('click', () => {
          stops = [];
          show();
        });
        const values = await dialog(tr('paragraphTabStopsTitle', 'Tab stops'), [interval, position, alignment, field(tr('paragraphTabStopsList', 'Tab stops'), listBox)], {
          extra: [buttons], className: 'tab-stops-dialog',
        });
        if (!values) return null;
        if (!block.isConnected) return null;
        const typedInterval = Number(values.interval);
        const mm = Number.isFinite(typedInterval) ? units.unitToMm(typedInterval, unit) : tabs.DEFAULT_INTERVAL_MM;
        if (mark) commits.restore(mark);
        commits.settleTyping();
        for (const piece of piecesOf([block])) tabs.setTabStopsOnBlock(piece, stops, mm);
        return commit('tabStops');
      }

      // ---- format painter ----

      function captureFormatPainter() {
        const range = workRange();
        const block = range ? caretBlock(range) : null;
        if (!block) {
          notify(['formattingSelectTextFirst', 'Select text first.']);
          return false;
        }
        const element = elementOf(range.startContainer);
        const source = element.closest(INLINE) && block.contains(element.closest(INLINE)) ? element.closest(INLINE) : block;
        const style = scope.getComputedStyle(source);
        painter = {};
        for (const name of PAINTED) painter[name] = style.getPropertyValue(name);
        notify(['paragraphPainterReady', 'Format painter ready. Select the target text to apply formatting.']);
        return true;
      }

      function applyFormatPainterToSelection() {
        if (!painter) return false;
        const selection = scope.getSelection();
        const range = selection.rangeCount ? selection.getRangeAt(0) : null;
        if (!range || range.collapsed || !inPage(range.startContainer) || !inPage(range.endContainer)) {
          notify(['paragraphPainterSelectTarget', 'Select the target text.']);
          return false;
        }
        const held = context.selection();
        const pieces = held && typeof held.selectionSubranges === 'function' ? held.selectionSubranges(range) : [range];
        commits.settleTyping();
        for (const piece of [...pieces].reverse()) {
          const span = make('span');
          for (const [name, value] of Object.entries(painter)) if (value) span.style.setProperty(name, value);
          span.appendChild(piece.extractContents());
          piece.insertNode(span);
        }
        painter = null;
        commit('painter');
        notify(['paragraphPainterApplied', 'Formatting applied.']);
        return true;
      }

      function toggleFormatPainter() {
        if (painter) {
          painter = null;
          return false;
        }
        return captureFormatPainter();
      }

      // ---- formatting marks ----

      function toggleFormattingMarks() {
        marksOn = !marksOn;
        showMarks();
        return marksOn;
      }

      const MARK_LABELS = Object.freeze({
        'chapter-break': ['paragraphMarkChapterBreak', 'Chapter break'], 'section-break': ['paragraphMarkSectionBreak', 'Section break'], 'page-break': ['paragraphMarkPageBreak', 'Page break'],
      });

      function showMarks() {
        for (const box of doc().querySelectorAll('#pageStack .page-content')) {
          box.classList.toggle('show-formatting-marks', marksOn);
          if (!marksOn) continue;
          for (const marker of box.querySelectorAll('hr.page-break, hr.section-break, hr.chapter-break')) {
            if (marker.getAttribute('data-mark-label')) continue;
            const kind = ['chapter-break', 'section-break', 'page-break'].find((name) => marker.classList.contains(name));
            marker.setAttribute('data-mark-label', tr(...MARK_LABELS[kind]));
          }
        }
        const stack = doc().getElementById('pageStack');
        if (stack) stack.classList.toggle('formatting-marks-on', marksOn);
      }

      // ---- the Layout tab's paragraph fields ----

      const METRIC_TEXT = Object.freeze({
        indentLeft: ['paragraphIndentLeft', 'Left indent'], indentRight: ['paragraphIndentRight', 'Right indent'],
        spacingBefore: ['paragraphSpacingBefore', 'Spacing before'], spacingAfter: ['paragraphSpacingAfter', 'Spacing after'],
      });

      // A length field for one metric of the paragraph at the caret, in the
      // settings' unit; a new value applies on change or Enter.
      function metricWidget(item, tools) {
        if (!Object.prototype.hasOwnProperty.call(METRIC_TEXT, item.metric)) throw new RangeError(`Unknown paragraph metric ${describe(item.metric)}`);
        const wrap = make('label', { className: 'paragraph-metric-field' });
        const caption = make('span', { className: 'paragraph-metric-caption' });
        const input = make('input', { type: 'number', id: item.id, min: '0' });
        const unitText = make('span', { className: 'page-setup-unit' });
        wrap.append(caption, input, unitText);
        const write = () => {
          const unit = lengthUnit();
          caption.textContent = tr(...METRIC_TEXT[item.metric]);
          unitText.textContent = tr(UNIT_KEYS[unit], units.measurementUnit(unit).label);
          input.step = String(units.measurementUnit(unit).step);
          input.setAttribute('aria-label', caption.textContent);
        };
        write();
        tools.relabel(write);
        input.addEventListener('change', () => {
          const typed = Number(input.value);
          if (input.value === '' || !Number.isFinite(typed)) return;
          if (context) context.commands().run('para.metric', { name: item.metric, mm: units.unitToMm(Math.max(0, typed), lengthUnit()) });
        });
        return {
          element: wrap,
          refresh() {
            if (doc().activeElement === input) return;
            const block = blockAtCaret();
            const shown = block ? String(units.mmToUnit(format.metricsOf(block)[item.metric], lengthUnit())) : '';
            if (input.value !== shown) input.value = shown;
            write();
          },
        };
      }

      // ---- mounting ----

      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError('The paragraph area needs the editor context.');
        if (context) return false;
        context = editor;
        if (typeof editor.ribbon === 'function' && editor.ribbon()) editor.ribbon().defineWidget('paragraphMetric', metricWidget);
        doc().addEventListener('mouseup', (event) => {
          if (painter && inPage(event.target)) scope.setTimeout(() => applyFormatPainterToSelection(), 0);
        });
        // After a layout or an edit: new pages get the marks' class, and the
        // tabs of changed paragraphs (of every page after a layout) are laid
        // out again on the next frame.
        const stack = doc().getElementById('pageStack');
        if (stack && scope.MutationObserver) {
          let whole = false;
          const touched = new Set();
          let planned = false;
          const run = () => {
            planned = false;
            if (marksOn) showMarks();
            if (whole) tabs.applyTabLayout(stack);
            else for (const block of touched) if (block.isConnected) tabs.applyTabLayout(block);
            whole = false;
            touched.clear();
          };
          new scope.MutationObserver((records) => {
            // Nothing to do in a document without tabs while marks are off.
            if (!marksOn && !stack.querySelector('.doc-tab')) return;
            for (const record of records) {
              const target = record.target;
              if (target.nodeType === 1 && target.closest('.doc-tab')) continue;
              const block = target.nodeType === 1 ? target.closest(TEXT_BLOCKS) : (target.parentElement && target.parentElement.closest(TEXT_BLOCKS));
              if (!block) whole = true;
              else if (block.querySelector('.doc-tab')) touched.add(block);
            }
            if ((whole || touched.size) && !planned) {
              planned = true;
              // The next frame, or soon when no frame is drawn (a window
              // out of sight draws none).
              const once = () => { if (planned) run(); };
              scope.requestAnimationFrame(once);
              scope.setTimeout(once, 100);
            }
          }).observe(stack, { childList: true, subtree: true, characterData: true });
        }
        return true;
      }

      return {
        mount,
        applyAlignment,
        applyAlignmentCommand,
        alignmentAtCaret,
        applyParagraphMetric,
        setShortcutLineSpacing,
        lineSpacingAtCaret,
        changeIndent,
        openParagraphDialog,
        applyParagraphDialog,
        applyListPreset,
        applyCustomBullet,
        unwrapListAtSelection,
        adjustListIndent,
        restartNumbering,
        continueNumbering,
        listStyleAtCaret,
        canEnterInItem,
        enterInListItem,
        canInsertTab: () => Boolean(tabBlock(false)),
        insertDocumentTab,
        tabBeforeCaret,
        backspaceDocumentTab,
        openTabStopsDialog,
        captureFormatPainter,
        applyFormatPainterToSelection,
        toggleFormatPainter,
        painterArmed: () => Boolean(painter),
        toggleFormattingMarks,
        formattingMarksShown: () => marksOn,
        caretBlock: blockAtCaret,
        lengthUnit,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
