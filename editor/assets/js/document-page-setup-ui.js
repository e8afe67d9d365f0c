// Page setup commands: Layout (margins, orientation, size with its custom
// size dialog, columns for the section or for a selection, breaks, page
// colour, the page borders dialog, the Page Setup dialog) and Insert (page
// break, blank page, header, footer, page number). Typing still waiting for
// its undo step is recorded first; then each command changes the section at
// the caret, lays the document out again and reports its history label
// through the document event "orlix:layout-command" ({label}); the editor
// marks the document dirty. The commands are run from the command table; the
// menus show the current section's choices through `currentSection`,
// `marginPresetOf` and `columnCountOf`.
(function (root) {
  'use strict';

  const EVENT = 'orlix:layout-command';
  const LABELS = Object.freeze({
    margins: 'Margins changed',
    section: 'Section settings changed',
    columns: 'Columns changed',
    pageBreak: 'Page break inserted',
    chapterBreak: 'Chapter break inserted',
    sectionBreak: 'Section break inserted',
    headerFooter: 'Header and footer changed',
    borders: 'Page borders changed',
  });
  // The catalog key of each history label above.
  const LABEL_KEYS = Object.freeze({
    margins: 'historyMarginsChanged',
    section: 'historySectionSettingsChanged',
    columns: 'historyColumnsChanged',
    pageBreak: 'historyPageBreakInserted',
    chapterBreak: 'historyChapterBreakInserted',
    sectionBreak: 'historySectionBreakInserted',
    headerFooter: 'historyHeaderFooterChanged',
    borders: 'historyPageBordersChanged',
  });
  // The feedback of the commands: [catalog key, English text].
  const MESSAGES = Object.freeze({
    sectionUpdated: ['sectionUpdated', 'Section updated.'],
    sectionBreakInserted: ['sectionBreakInserted', 'Section break inserted.'],
    columnsUpdated: ['sectionColumnsUpdated', 'Columns updated.'],
    selectTextFirst: ['sectionSelectTextFirst', 'Select text first.'],
    columnsOneSection: ['sectionColumnsOneSection', 'Select text within one section before applying columns.'],
    pageNumbersInText: ['pageNumberInHeaderFooter', 'The header or footer already shows the page number, so no separate number is added.'],
    pageNumbersShown: ['pageNumberAdded', 'Page numbers added.'],
    pageNumbersOff: ['pageNumberRemoved', 'Page numbers removed.'],
  });
  // Custom paper, in millimetres.
  const CUSTOM_SIZE_MM = Object.freeze({ min: 25, max: 1200 });
  const BORDER_WIDTH = Object.freeze({ min: 0.5, max: 12 });
  const BORDER_STYLES = [['solid', 'pageBordersSolid', 'Solid'], ['dashed', 'pageBordersDashed', 'Dashed'], ['dotted', 'pageBordersDotted', 'Dotted']];
  const COLOR = /^#[0-9a-f]{6}$/i;
  const MARGIN_PRESETS = [['normal', 'Normal'], ['narrow', 'Narrow'], ['wide', 'Wide']];
  const SIZES = ['A4', 'Letter', 'Legal', 'A5', 'A3'];
  // [value, catalog key, English text]
  const START_TYPES = [
    ['next-page', 'sectionStartNextPage', 'Next page'], ['continuous', 'sectionStartContinuous', 'Continuous'],
    ['odd-page', 'sectionStartOddPage', 'Odd page'], ['even-page', 'sectionStartEvenPage', 'Even page'],
  ];
  const POSITION_LABELS = {
    'top-left': ['pageNumberTopLeft', 'Top left'], 'top-center': ['pageNumberTopCenter', 'Top center'],
    'top-right': ['pageNumberTopRight', 'Top right'], 'bottom-left': ['pageNumberBottomLeft', 'Bottom left'],
    'bottom-center': ['pageNumberBottomCenter', 'Bottom center'], 'bottom-right': ['pageNumberBottomRight', 'Bottom right'],
  };
  const FORMAT_LABELS = { decimal: '1, 2, 3', 'lower-roman': 'i, ii, iii', 'upper-roman': 'I, II, III', 'lower-alpha': 'a, b, c', 'upper-alpha': 'A, B, C' };

  root.OrlixModules.define('OrlixDocumentPageSetupUI', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentPageSetup', 'OrlixDocumentParagraphSplit',
      'OrlixDocumentHeaderFooterDialog', 'OrlixUiDialogs', 'OrlixDocumentPageDom', 'OrlixDocumentSectionColumns'],
    optional: ['OrlixI18n', 'OrlixOfficeSettings'],
    create({
      OrlixModules: modules,
      OrlixDocumentUnits: units,
      OrlixDocumentIds: ids,
      OrlixDocumentPageSetup: pageSpecs,
      OrlixDocumentParagraphSplit: splitter,
      OrlixDocumentHeaderFooterDialog: headerFooterDialog,
      OrlixUiDialogs: uiDialogs,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentSectionColumns: sectionColumns,
      OrlixI18n: i18n,
      OrlixOfficeSettings: settings,
    }, scope) {
      const doc = () => scope.document;
      const tr = (key, fallback) => (i18n ? i18n.tr(key, fallback) : fallback);
      // A history label in the interface language.
      const historyLabel = (name) => tr(LABEL_KEYS[name], LABELS[name]);
      const message = (name) => tr(...MESSAGES[name]);
      // The default name of the n-th section: the word "Section" and its number.
      const sectionName = (n) => `${tr('sectionWord', 'Section')} ${n}`;
      let context = null;
      const editor = () => context;
      const model = () => (editor() ? editor().getModel() : null);
      const engine = () => (editor() && typeof editor().layout === 'function' ? editor().layout() : null);

      const { describe } = modules;

      // ---- where the caret is ----

      function caret() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        const node = range.startContainer;
        const element = node.nodeType === 1 ? node : node.parentNode;
        const content = pageDom.documentContentBoxOf(element);
        return content ? { range, content, page: pageDom.pageOf(content) } : null;
      }

      // The section of the caret's page, or of `page` when one is given.
      function activeSection(page) {
        const m = model();
        const at = page ? null : caret();
        const id = page && page.dataset ? page.dataset.sectionId : (at && at.page ? at.page.dataset.sectionId : null);
        return m.sections.find((section) => section.id === id) || m.sections[0];
      }

      // The top-level block holding a node of a page content box.
      function blockOf(content, node) {
        let current = node.nodeType === 1 ? node : node.parentNode;
        while (current && current.parentNode && current.parentNode !== content
          && !(current.parentNode.getAttribute && current.parentNode.getAttribute('data-doc-generated') === 'unequal-column')) {
          current = current.parentNode;
        }
        return current && current !== content ? current : null;
      }

      function notify(text) {
        if (editor() && typeof editor().notify === 'function') editor().notify(text);
      }

      // ---- committing ----

      // Typing not yet recorded becomes its own undo step before a command
      // changes the document, so the command's step holds only the command.
      function settleTyping() {
        const session = editor() && typeof editor().session === 'function' ? editor().session() : null;
        if (session && typeof session.flushPendingHistory === 'function') session.flushPendingHistory();
      }

      // `prepare(blocks)`: a change of the canonical blocks before they are laid out.
      function relayout(focusBlockId, prepare) {
        const layout = engine();
        if (!layout) throw new Error('The layout engine is not available.');
        const result = layout.relayout(prepare ? { prepare } : {});
        if (focusBlockId) placeCaret(focusBlockId);
        return result;
      }

      // The caret at the start of the block with this id.
      function placeCaret(blockId) {
        const target = doc().querySelector(`#pageStack [data-doc-block-id="${scope.CSS && scope.CSS.escape ? scope.CSS.escape(blockId) : blockId}"]`);
        const content = target ? pageDom.contentBoxOf(target) : null;
        if (content && scope.getSelection) {
          content.focus({ preventScroll: true });
          scope.getSelection().collapse(target, 0);
        }
        return Boolean(content);
      }

      function commit(label) {
        const m = model();
        m.updatedAt = new Date().toISOString();
        pageSpecs.syncLegacySectionFields(m);
        if (editor() && typeof editor().markDirty === 'function') editor().markDirty(true);
        doc().dispatchEvent(new scope.CustomEvent(EVENT, { detail: { label } }));
        return label;
      }

      // `section`: the one a dialog was opened for (default: the caret's).
      function changeSection(change, label, prepare, section = activeSection()) {
        settleTyping();
        const next = { ...section.page };
        change(next, section);
        section.page = pageSpecs.normalizePageSpec(next);
        pageSpecs.syncLegacySectionFields(model());
        const at = caret();
        const block = at ? blockOf(at.content, at.range.startContainer) : null;
        relayout(block ? block.getAttribute('data-doc-block-id') : null, prepare);
        return commit(label);
      }

      // Hyphenation of the section at the caret, one history step.
      function setHyphenation(on, label) {
        if (typeof label !== 'string' || !label) throw new TypeError(`setHyphenation needs a history label, got ${describe(label)}`);
        changeSection((page) => { page.hyphenate = on === true; }, label);
        return on === true;
      }

      function setMargins(preset) {
        if (!MARGIN_PRESETS.some(([name]) => name === preset)) throw new Error(`Unknown margin preset: ${String(preset)}`);
        return changeSection((page) => { page.margins = units.marginPreset(preset); }, historyLabel('margins'));
      }

      function setCustomMargins(margins) {
        return changeSection((page) => {
          const result = {};
          for (const side of ['top', 'right', 'bottom', 'left']) {
            const value = Number(margins && margins[side]);
            result[side] = Number.isFinite(value) && value >= 0 ? value : 0;
          }
          page.margins = result;
        }, historyLabel('margins'));
      }

      function setOrientation(orientation) {
        if (orientation !== 'portrait' && orientation !== 'landscape') throw new Error(`Unknown orientation: ${String(orientation)}`);
        return changeSection((page) => {
          if (page.size === 'Custom' && page.orientation !== orientation) {
            [page.widthMm, page.heightMm] = [page.heightMm, page.widthMm];
          }
          page.orientation = orientation;
        }, historyLabel('section'));
      }

      function setPageSize(size) {
        if (!SIZES.includes(size)) throw new Error(`Unknown paper size: ${String(size)}`);
        return changeSection((page) => { page.size = size; }, historyLabel('section'));
      }

      // Custom paper of the given width and height in millimetres; the
      // orientation follows its shape.
      function setCustomSize(widthMm, heightMm, section = activeSection()) {
        const width = Number(widthMm);
        const height = Number(heightMm);
        for (const value of [width, height]) {
          if (!Number.isFinite(value) || value < CUSTOM_SIZE_MM.min || value > CUSTOM_SIZE_MM.max) {
            throw new RangeError(`A custom paper side is ${CUSTOM_SIZE_MM.min} to ${CUSTOM_SIZE_MM.max} mm, got ${describe(value)}`);
          }
        }
        return changeSection((page) => {
          page.size = 'Custom';
          page.widthMm = width;
          page.heightMm = height;
          page.orientation = width > height ? 'landscape' : 'portrait';
        }, historyLabel('section'), undefined, section);
      }

      // The colour of the section's paper, "#rrggbb".
      function setPageColor(color) {
        if (typeof color !== 'string' || !COLOR.test(color)) throw new RangeError(`A page colour is "#rrggbb", got ${describe(color)}`);
        return changeSection((page) => { page.color = color.toLowerCase(); }, historyLabel('section'));
      }

      // The live selection (or the one held across pages) as logical
      // positions, or null without one.
      function selectionBookmark() {
        const selection = editor() && typeof editor().selection === 'function' ? editor().selection() : null;
        return selection && typeof selection.captureLogicalSelection === 'function' ? selection.captureLogicalSelection() : null;
      }

      // Columns for the whole section at the caret; with text selected, for
      // the selection only.
      function setColumns(count) {
        const value = Math.floor(Number(count));
        if (!Number.isFinite(value)) throw new Error(`Columns need a number, got ${String(count)}`);
        const bookmark = selectionBookmark();
        if (bookmark && !bookmark.collapsed) return applyColumnsToSelection(value);
        return changeSection((page) => {
          page.columns = value;
          page.columnDefinitions = [];
        }, historyLabel('columns'));
      }

      // The selected blocks become a continuous section with `count` columns,
      // followed by one that restores the section's settings. Returns the
      // history label, or false with a message when the selection is not
      // suitable.
      function applyColumnsToSelection(count) {
        const m = model();
        const columns = sectionColumns.columnCount(count);
        const bookmark = selectionBookmark();
        if (!bookmark || bookmark.collapsed) {
          notify(message('selectTextFirst'));
          return false;
        }
        settleTyping();
        let planned = null;
        let refused = null;
        const before = m.sections;
        const laidOut = relayout(null, (blocks) => {
          const result = sectionColumns.plan({
            blocks, sections: m.sections, bookmark, count: columns, sectionName, markLabel: tr('menuBreaksSection', 'Section break'),
          });
          if (result.refused) {
            refused = result.refused;
            return blocks;
          }
          planned = result;
          m.sections = result.sections;
          return result.blocks;
        });
        if (refused) {
          notify(message(refused === sectionColumns.REFUSALS.acrossSections ? 'columnsOneSection' : 'selectTextFirst'));
          return false;
        }
        if (!planned || laidOut === false) {
          m.sections = before;
          return false;
        }
        placeCaret(planned.focusBlockId);
        const label = commit(historyLabel('columns'));
        notify(message('columnsUpdated'));
        return label;
      }

      // ---- inserting breaks at the caret ----

      function unitOffset(block, range) {
        const before = doc().createRange();
        before.setStart(block, 0);
        before.setEnd(range.startContainer, range.startOffset);
        const holder = doc().createElement(block.localName);
        holder.appendChild(before.cloneContents());
        return splitter.storyLength(holder);
      }

      // Cuts the caret's block in two and puts `markers` between the pieces.
      function insertAtCaret(markers, label) {
        const m = model();
        if (m && m.protection && m.protection.enabled) return false;
        settleTyping();
        const at = caret();
        const content = at ? at.content : pageDom.contentBox(pageDom.pages().pop());
        if (!content) return false;
        const block = at ? blockOf(content, at.range.startContainer) : null;
        const pieces = [];
        if (block && block.matches('p,h1,h2,h3,h4,h5,h6,blockquote')) {
          const total = splitter.storyLength(block);
          const offset = Math.min(total, unitOffset(block, at.range));
          const head = splitter.sliceBlock(block, 0, offset);
          const tail = splitter.sliceBlock(block, offset, total);
          for (const piece of [head, tail]) {
            for (const name of [splitter.START_MARK, splitter.END_MARK]) piece.removeAttribute(name);
            if (!(piece.textContent || '').trim() && !piece.querySelector('img,br,svg,canvas')) piece.appendChild(doc().createElement('br'));
          }
          if (block.getAttribute(splitter.START_MARK) === '1') head.setAttribute(splitter.START_MARK, '1');
          if (block.getAttribute(splitter.END_MARK) === '1') tail.setAttribute(splitter.END_MARK, '1');
          else tail.setAttribute('data-doc-block-id', ids.newObjectId('block'));
          block.replaceWith(head, ...markers, tail);
          pieces.push(tail);
        } else if (block) {
          block.after(...markers);
        } else {
          content.append(...markers);
        }
        let focus = pieces[0];
        if (!focus) {
          const paragraph = doc().createElement('p');
          paragraph.setAttribute('data-doc-block-id', ids.newObjectId('block'));
          paragraph.appendChild(doc().createElement('br'));
          markers[markers.length - 1].after(paragraph);
          focus = paragraph;
        }
        relayout(focus.getAttribute('data-doc-block-id'));
        return commit(label);
      }

      function breakMarker(classes, label, extra = {}) {
        const hr = doc().createElement('hr');
        hr.className = classes;
        hr.setAttribute('contenteditable', 'false');
        hr.setAttribute('data-mark-label', label);
        hr.setAttribute('data-doc-block-id', ids.newObjectId('block'));
        for (const [name, value] of Object.entries(extra)) hr.setAttribute(name, value);
        return hr;
      }

      function insertPageBreak() {
        return insertAtCaret([breakMarker('page-break', tr('menuBreaksPage', 'Page break'))], historyLabel('pageBreak'));
      }

      // A chapter break starts a new page as a page break does.
      function insertChapterBreak() {
        const marker = breakMarker('page-break chapter-break', tr('menuBreaksChapter', 'Chapter break'), { 'data-break-type': 'chapter' });
        return insertAtCaret([marker], historyLabel('chapterBreak'));
      }

      function insertBlankPage() {
        const id = ids.newObjectId('blank-page');
        const paragraph = doc().createElement('p');
        paragraph.setAttribute('data-doc-block-id', ids.newObjectId('block'));
        paragraph.setAttribute('data-blank-page-id', id);
        paragraph.appendChild(doc().createElement('br'));
        const boundary = () => breakMarker('page-break blank-page-boundary', 'Page break', { 'data-blank-page-id': id });
        return insertAtCaret([boundary(), paragraph, boundary()], historyLabel('pageBreak'));
      }

      function insertSectionBreak(type) {
        const kind = pageSpecs.START_TYPES.includes(type) ? type : 'next-page';
        const m = model();
        if (m && m.protection && m.protection.enabled) return false;
        settleTyping();
        const active = activeSection();
        const position = m.sections.indexOf(active);
        const fresh = pageSpecs.cloneSection({
          ...JSON.parse(JSON.stringify(active)),
          startType: kind,
          name: sectionName(position + 2),
          header: { ...active.header, linkToPrevious: true },
          footer: { ...active.footer, linkToPrevious: true },
          pageNumber: { ...active.pageNumber, restartAt: null },
        }, ids.newObjectId('section'));
        const before = m.sections.slice();
        m.sections.splice(position + 1, 0, fresh);
        try {
          const marker = breakMarker('section-break', tr('menuBreaksSection', 'Section break'), { 'data-section-id': fresh.id, 'data-section-break-type': kind });
          const label = insertAtCaret([marker], historyLabel('sectionBreak'));
          if (!label) m.sections = before;
          else notify(message('sectionBreakInserted'));
          return label;
        } catch (error) {
          m.sections = before;
          throw error;
        }
      }

      // ---- dialogs ----

      function field(labelText, input) {
        const label = doc().createElement('label');
        label.className = 'page-setup-field';
        const caption = doc().createElement('span');
        caption.textContent = labelText;
        label.append(caption, input);
        return label;
      }

      const UNIT_KEYS = { mm: 'unitMillimetreShort', inch: 'unitInchShort', px: 'unitPixelShort' };

      // The unit lengths are shown and typed in: the settings' measurement unit.
      function lengthUnit() {
        let unit = 'mm';
        try {
          if (settings && typeof settings.measurementUnit === 'function') unit = settings.measurementUnit();
        } catch (_) { /* settings not installed: millimetres */ }
        return Object.prototype.hasOwnProperty.call(units.MEASUREMENT_UNITS, unit) ? unit : 'mm';
      }

      // A length field: the value and its limits (millimetres) shown in `unit`,
      // the unit after the label.
      function lengthField(labelText, name, mm, minMm, maxMm, unit) {
        const { step, label } = units.measurementUnit(unit);
        const input = numberInput(name, units.mmToUnit(mm, unit), units.mmToUnit(minMm, unit), units.mmToUnit(maxMm, unit), step);
        input.value = String(units.mmToUnit(mm, unit));
        input.dataset.unit = unit;
        const box = doc().createElement('span');
        box.className = 'page-setup-length';
        const suffix = doc().createElement('span');
        suffix.className = 'page-setup-unit';
        suffix.textContent = tr(UNIT_KEYS[unit], label);
        box.append(input, suffix);
        return field(labelText, box);
      }

      // The dialog's length values, typed in `unit`, in millimetres.
      function lengthsInMm(values, names, unit) {
        const out = { ...values };
        for (const name of names) {
          const text = out[name];
          if (text === '' || text === undefined || text === null || !Number.isFinite(Number(text))) continue;
          out[name] = units.unitToMm(Number(text), unit);
        }
        return out;
      }

      function numberInput(name, value, min, max, step = 0.1) {
        const input = doc().createElement('input');
        input.type = 'number';
        input.name = name;
        input.min = String(min);
        input.max = String(max);
        input.step = String(step);
        input.value = String(Math.round(value * 10) / 10);
        return input;
      }

      function select(name, options, value) {
        const element = doc().createElement('select');
        element.name = name;
        for (const [key, text] of options) {
          const option = doc().createElement('option');
          option.value = key;
          option.textContent = text;
          element.appendChild(option);
        }
        element.value = value;
        return element;
      }

      function checkbox(name, checked) {
        const input = doc().createElement('input');
        input.type = 'checkbox';
        input.name = name;
        input.checked = checked === true;
        return input;
      }

      // An in-page form dialog (the shared shell) with a grid of fields;
      // resolves with the form's values or null. The focus is left where the
      // dialog puts it: focusing the page again would move its caret.
      // `more`: further options of the shell (noValidate, validate).
      function formDialog(title, fields, more = {}) {
        const grid = doc().createElement('div');
        grid.className = 'page-setup-grid';
        grid.append(...fields);
        return uiDialogs.formDialog({
          title,
          className: 'page-setup-dialog',
          body: grid,
          cancelLabel: tr('dialogCancel', 'Cancel'),
          submitLabel: tr('dialogApply', 'Apply'),
          returnFocus: false,
          ...more,
        });
      }

      // `initial.size`: the paper size chosen when the dialog opens (Size ▸
      // Custom opens it on "Custom").
      async function openPageSetup(initial = {}) {
        const m = model();
        const section = activeSection();
        const page = pageSpecs.normalizePageSpec(section.page);
        const first = m.sections.indexOf(section) === 0;
        const start = select('startType', START_TYPES.map(([value, key, text]) => [value, tr(key, text)]), section.startType);
        start.disabled = first;
        const orientations = [['portrait', tr('menuOrientationPortrait', 'Portrait')], ['landscape', tr('menuOrientationLandscape', 'Landscape')]];
        const sizes = [...SIZES.map((size) => [size, tr(`menuSize${size}`, size)]), ['Custom', tr('pageSizeCustom', 'Custom')]];
        const unit = lengthUnit();
        const name = doc().createElement('input');
        name.type = 'text';
        name.name = 'name';
        name.maxLength = 120;
        name.value = section.name || sectionName(m.sections.indexOf(section) + 1);
        const values = await formDialog(tr('pageSetupTitle', 'Page Setup'), [
          field(tr('sectionNameField', 'Section name'), name),
          lengthField(tr('pageMarginTop', 'Top'), 'top', page.margins.top, 0, 500, unit),
          lengthField(tr('pageMarginBottom', 'Bottom'), 'bottom', page.margins.bottom, 0, 500, unit),
          lengthField(tr('pageMarginLeft', 'Left'), 'left', page.margins.left, 0, 500, unit),
          lengthField(tr('pageMarginRight', 'Right'), 'right', page.margins.right, 0, 500, unit),
          field(tr('pageOrientation', 'Orientation'), select('orientation', orientations, page.orientation)),
          field(tr('pageSize', 'Size'), select('size', sizes, initial && initial.size === 'Custom' ? 'Custom' : page.size)),
          lengthField(tr('pageWidth', 'Width'), 'widthMm', page.widthMm, 25, 1200, unit),
          lengthField(tr('pageHeight', 'Height'), 'heightMm', page.heightMm, 25, 1200, unit),
          field(tr('pageColumns', 'Columns'), numberInput('columns', page.columns, 1, pageSpecs.MAX_COLUMNS, 1)),
          lengthField(tr('pageColumnSpacing', 'Spacing'), 'columnGapMm', page.columnGapMm, 0, 100, unit),
          field(tr('sectionStart', 'Section start'), start),
        ], { noValidate: true, validate: (entered) => customSizeProblem(entered, unit) });
        if (!values) return null;
        return applyPageSetup(lengthsInMm(values, ['top', 'bottom', 'left', 'right', 'widthMm', 'heightMm', 'columnGapMm'], unit), section);
      }

      // Applies the Page Setup values (numbers as texts or numbers) to the
      // active section. A new start type is written on the section record and
      // on its marker among the canonical blocks, wherever the marker's page
      // is (a sleeping page keeps its markup in a snapshot).
      function applyPageSetup(values, section = activeSection()) {
        settleTyping();
        const position = model().sections.indexOf(section);
        if (typeof values.name === 'string') section.name = values.name.trim() || sectionName(position + 1);
        let prepare;
        if (values.startType && position > 0 && pageSpecs.START_TYPES.includes(values.startType)) {
          section.startType = values.startType;
          prepare = (blocks) => {
            for (const block of blocks) {
              if (block.nodeType !== 1) continue;
              const markers = block.matches('hr.section-break') ? [block] : Array.from(block.querySelectorAll('hr.section-break'));
              for (const marker of markers) {
                if (marker.getAttribute('data-section-id') === section.id) marker.setAttribute('data-section-break-type', values.startType);
              }
            }
            return blocks;
          };
        }
        const label = changeSection((page) => {
          const number = (value, fallback) => (value === '' || value === undefined || !Number.isFinite(Number(value)) ? fallback : Number(value));
          page.margins = {
            top: number(values.top, 0), bottom: number(values.bottom, 0), left: number(values.left, 0), right: number(values.right, 0),
          };
          page.orientation = values.orientation === 'landscape' ? 'landscape' : 'portrait';
          page.size = values.size;
          if (values.size === 'Custom') {
            page.widthMm = number(values.widthMm, page.widthMm);
            page.heightMm = number(values.heightMm, page.heightMm);
          }
          const columns = Math.floor(number(values.columns, page.columns));
          if (columns !== page.columns) page.columnDefinitions = [];
          page.columns = columns;
          page.columnGapMm = number(values.columnGapMm, page.columnGapMm);
        }, historyLabel('section'), prepare, section);
        notify(message('sectionUpdated'));
        return label;
      }

      // Size ▸ Custom: the Page Setup dialog of the section with "Custom"
      // chosen, its width and height in the settings' measurement unit.
      function openCustomSize() {
        return openPageSetup({ size: 'Custom' });
      }

      // A custom paper's width and height must each be 25 to 1200 mm.
      function customSizeProblem(entered, unit) {
        if (!entered || entered.size !== 'Custom') return '';
        const mm = lengthsInMm(entered, ['widthMm', 'heightMm'], unit);
        const fits = (value) => value !== '' && Number.isFinite(Number(value))
          && Number(value) >= CUSTOM_SIZE_MM.min - 0.05 && Number(value) <= CUSTOM_SIZE_MM.max + 0.05;
        if (fits(mm.widthMm) && fits(mm.heightMm)) return '';
        const shown = (value) => String(units.mmToUnit(value, unit));
        return tr('pageSizeCustomRange', 'Enter a width and height from {min} to {max} {unit}.')
          .replace('{min}', shown(CUSTOM_SIZE_MM.min)).replace('{max}', shown(CUSTOM_SIZE_MM.max))
          .replace('{unit}', tr(UNIT_KEYS[unit], units.measurementUnit(unit).label));
      }

      // The page borders dialog: on or off, colour, width 0.5 to 12 and style.
      async function openPageBorders() {
        const section = activeSection();
        const border = pageSpecs.normalizePageSpec(section.page).border;
        const color = doc().createElement('input');
        color.type = 'color';
        color.name = 'color';
        color.value = COLOR.test(border.color) ? border.color.toLowerCase() : '#2563eb';
        const values = await formDialog(tr('pageBordersTitle', 'Page borders'), [
          field(tr('pageBordersShow', 'Show a border'), checkbox('enabled', border.enabled === true)),
          field(tr('pageBordersColor', 'Color'), color),
          field(tr('pageBordersWidth', 'Width (px)'), numberInput('width', Number(border.width) || 1, BORDER_WIDTH.min, BORDER_WIDTH.max, 0.5)),
          field(tr('pageBordersStyle', 'Style'), select('style', BORDER_STYLES.map(([value, key, text]) => [value, tr(key, text)]),
            BORDER_STYLES.some(([value]) => value === border.style) ? border.style : 'solid')),
        ], { noValidate: true }); // a width out of range is clamped
        return values ? applyPageBorders(values, section) : null;
      }

      // The border of the section's pages: only the decorations change.
      function applyPageBorders(values, section = activeSection()) {
        if (!values || typeof values !== 'object') throw new TypeError(`Page borders need the dialog's values, got ${describe(values)}`);
        if (values.color !== undefined && !(typeof values.color === 'string' && COLOR.test(values.color))) {
          throw new RangeError(`A border colour is "#rrggbb", got ${describe(values.color)}`);
        }
        settleTyping();
        const current = pageSpecs.normalizePageSpec(section.page).border;
        const width = Number(values.width);
        const style = BORDER_STYLES.some(([value]) => value === values.style) ? values.style : current.style;
        section.page = pageSpecs.normalizePageSpec({
          ...section.page,
          border: {
            ...current,
            enabled: values.enabled === true,
            color: (values.color || current.color).toLowerCase(),
            width: Number.isFinite(width) ? Math.min(BORDER_WIDTH.max, Math.max(BORDER_WIDTH.min, width)) : current.width,
            style,
          },
        });
        pageSpecs.syncLegacySectionFields(model());
        engine().runtime.refreshPageDecorations();
        return commit(historyLabel('borders'));
      }

      // The header and footer dialog ("header", "footer") or the page-number
      // form ("pageNumber") for the caret's section, or for `page`'s section.
      async function openHeaderFooter(kind, page) {
        const section = activeSection(page);
        if (kind === 'pageNumber') {
          const numbering = pageSpecs.normalizePageNumberSpec(section.pageNumber);
          const positions = pageSpecs.PAGE_NUMBER_POSITIONS.map((p) => [p, tr(...POSITION_LABELS[p])]);
          const values = await formDialog(tr('pageNumberTitle', 'Page number'), [
            field(tr('pageNumberShow', 'Show page numbers'), checkbox('enabled', true)),
            field(tr('pageNumberPosition', 'Position'), select('position', positions, numbering.position)),
            field(tr('pageNumberFormat', 'Format'), select('format', pageSpecs.PAGE_NUMBER_FORMATS.map((f) => [f, FORMAT_LABELS[f]]), numbering.format)),
            field(tr('pageNumberShowOnFirstPage', 'Show on first page'), checkbox('showOnFirstPage', numbering.showOnFirstPage)),
            field(tr('pageNumberStartAt', 'Start at'), numberInput('restartAt', numbering.restartAt || 1, 1, 9999, 1)),
            field(tr('pageNumberRestart', 'Restart numbering'), checkbox('restart', numbering.restartAt !== null)),
          ]);
          return values ? applyPageNumber(values, page) : null;
        }
        if (kind !== 'header' && kind !== 'footer') throw new Error(`Unknown header or footer: ${String(kind)}`);
        const sections = model().sections;
        const shown = page || pageDom.pages().find((each) => each.getAttribute(pageDom.ATTRIBUTES.sectionId) === section.id) || null;
        const values = await headerFooterDialog.open({
          sections,
          sectionIndex: sections.indexOf(section),
          focus: kind,
          pageNumber: shown ? shown.dataset.displayPageNumber || shown.dataset.page || '1' : '1',
        });
        return values ? applyHeaderFooter(values, section.id) : null;
      }

      // Stores the dialog's values ({header, footer}, each part optional) in
      // the section with id `sectionId` (default: the caret's section).
      function applyHeaderFooter(values, sectionId) {
        if (!values || typeof values !== 'object' || !Object.keys(values).length
          || Object.keys(values).some((kind) => kind !== 'header' && kind !== 'footer')) {
          throw new Error(`Header and footer values need a header or footer part, got ${describe(values)}`);
        }
        settleTyping();
        const sections = model().sections;
        const section = sectionId === undefined ? activeSection() : sections.find((entry) => entry.id === sectionId);
        if (!section) throw new Error(`Unknown section: ${String(sectionId)}`);
        const index = sections.indexOf(section);
        for (const kind of Object.keys(values)) headerFooterDialog.storePart(sections, index, kind, values[kind], doc());
        engine().runtime.refreshPageDecorations();
        return commit(historyLabel('headerFooter'));
      }

      // Stores the page-number values and says what the pages show: numbers
      // added or removed, or that the header or footer already holds a page
      // field (the separate number then stays away).
      function applyPageNumber(values, page) {
        settleTyping();
        const section = activeSection(page);
        const restart = values.restart === true ? Math.max(1, Math.floor(Number(values.restartAt) || 1)) : null;
        section.pageNumber = pageSpecs.normalizePageNumberSpec({
          ...section.pageNumber,
          enabled: values.enabled !== false,
          position: values.position,
          format: values.format,
          showOnFirstPage: values.showOnFirstPage !== false,
          restartAt: restart,
        });
        if (section === model().sections[0]) pageSpecs.syncLegacySectionFields(model());
        engine().runtime.refreshPageDecorations();
        const label = commit(historyLabel('headerFooter'));
        const own = pageDom.pages().filter((each) => each.getAttribute(pageDom.ATTRIBUTES.sectionId) === section.id);
        const numbered = own.some((each) => {
          const number = each.querySelector(':scope > .page-number-field');
          return Boolean(number && !number.hidden && number.textContent);
        });
        const inText = own.some((each) => each.querySelector(':scope > .page-header [data-field="page"], :scope > .page-footer [data-field="page"]'));
        if (!section.pageNumber.enabled) notify(message('pageNumbersOff'));
        else if (!numbered && inText) notify(message('pageNumbersInText'));
        else notify(message('pageNumbersShown'));
        return label;
      }

      // ---- what the menus show as the current choice ----

      // The section at the caret (the first one when the caret is elsewhere).
      function currentSection() {
        return model() ? activeSection() : null;
      }

      // The margin preset a section's margins equal, or '' for custom margins.
      function marginPresetOf(section) {
        const margins = section && section.page ? section.page.margins : null;
        if (!margins) return '';
        const found = MARGIN_PRESETS.find(([name]) => {
          const preset = units.marginPreset(name);
          return ['top', 'right', 'bottom', 'left'].every((side) => Math.abs(Number(margins[side]) - preset[side]) < 0.05);
        });
        return found ? found[0] : '';
      }

      // The number of equal columns of a section (1 for none).
      function columnCountOf(section) {
        const page = section && section.page ? section.page : null;
        const count = page ? Math.floor(Number(page.columns)) : 1;
        return Number.isFinite(count) && count > 1 ? count : 1;
      }

      // The editor context arrives when the main module mounts this area.
      function mount(editor) {
        if (!editor || typeof editor.getModel !== 'function') throw new TypeError(`The page setup commands need the editor context, got ${describe(editor)}`);
        context = editor;
        return true;
      }

      return {
        LABELS,
        LABEL_KEYS,
        EVENT,
        mount,
        currentSection,
        marginPresetOf,
        columnCountOf,
        setMargins,
        setCustomMargins,
        setOrientation,
        setPageSize,
        setCustomSize,
        openCustomSize,
        setPageColor,
        openPageBorders,
        applyPageBorders,
        setColumns,
        applyColumnsToSelection,
        setHyphenation,
        insertPageBreak,
        insertChapterBreak,
        insertBlankPage,
        insertSectionBreak,
        openPageSetup,
        applyPageSetup,
        openHeaderFooter,
        applyHeaderFooter,
        applyPageNumber,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
