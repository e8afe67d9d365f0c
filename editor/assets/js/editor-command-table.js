// The command table: every command of the editor, once, with its catalog
// label key, English label, what it runs and when it is enabled, pressed or
// checked. A command reaches its area of the editor through `editor.area(name)`
// (the areas are mounted by the main editor module); the ribbon, the keymap,
// menus and tests run commands by id through OrlixEditorCommands.
(function (root) {
  'use strict';

  const TOGGLES = Object.freeze([
    ['bold', 'Bold'], ['italic', 'Italic'], ['underline', 'Underline'], ['strikethrough', 'Strikethrough'],
    ['subscript', 'Subscript'], ['superscript', 'Superscript'],
  ]);
  const CASES = Object.freeze({ lower: 'lowercase', upper: 'UPPERCASE', title: 'Capitalize Each Word' });
  const MARGINS = Object.freeze(['normal', 'narrow', 'wide']);
  const ORIENTATIONS = Object.freeze(['portrait', 'landscape']);
  const SIZES = Object.freeze(['A4', 'A3', 'A5', 'Letter', 'Legal']);
  // The paper colours of Layout ▸ Page color, white ("No color") first.
  const PAGE_COLORS = Object.freeze(['#ffffff', '#fff8e1', '#fffbd6', '#eaf6ea', '#e8f1fb', '#f2f2f2']);
  const COLUMNS = Object.freeze([1, 2, 3]);
  const SECTION_BREAKS = Object.freeze(['next-page', 'continuous', 'even-page', 'odd-page']);
  const ALIGNMENTS = Object.freeze(['left', 'center', 'right', 'justify']);
  const LINE_SPACINGS = Object.freeze([1, 1.15, 1.5, 2]);
  const BULLETS = Object.freeze(['disc', 'circle', 'square', 'dash']);
  const NUMBERINGS = Object.freeze(['decimal', 'lower-alpha', 'upper-alpha', 'lower-roman', 'upper-roman', 'multilevel']);
  const PARAGRAPH_METRICS = Object.freeze(['indentLeft', 'indentRight', 'spacingBefore', 'spacingAfter']);
  const PASTE_MODES = Object.freeze(['source', 'merge', 'text']);

  root.OrlixModules.define('OrlixEditorCommandTable', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }) {
      const { describe } = modules;

      // A colour choice: "#rrggbb", or the palette's keyword ("auto" for the
      // text colour, "none" for the highlight) that stands for `keywordValue`.
      const colorChoice = (color, keyword, keywordValue) => {
        if (color === keyword) return keywordValue;
        if (typeof color === 'string' && /^#[0-9a-f]{6}$/i.test(color)) return color.toLowerCase();
        throw new RangeError(`A colour is "#rrggbb" or ${describe(keyword)}, got ${describe(color)}`);
      };
      const area = (editor, name) => editor.area(name);
      const has = (editor, name) => editor.hasArea(name);
      const session = (editor) => editor.session();
      const selection = (editor) => editor.selection();
      const formatting = (editor) => area(editor, 'formatting');
      const clipboard = (editor) => area(editor, 'clipboard');
      const nativeEdit = (editor, name) => editor.document().execCommand(name);
      const pageSetup = (editor) => area(editor, 'pageSetup');
      const headerFooter = (editor) => (has(editor, 'headerFooter') ? area(editor, 'headerFooter') : null);
      const editingHeader = (editor) => Boolean(headerFooter(editor) && headerFooter(editor).isEditing());
      const ready = (editor) => Boolean(session(editor));
      const idle = (editor) => ready(editor) && !session(editor).state().fileOperation;
      const section = (editor) => (has(editor, 'pageSetup') ? pageSetup(editor).currentSection() : null);
      const caret = (editor) => formatting(editor).caretState() || {};
      const paragraph = (editor) => area(editor, 'paragraph');
      const listAt = (editor) => (ready(editor) ? paragraph(editor).listStyleAtCaret() : null);
      const zoom = (editor) => area(editor, 'zoom');
      const zoomable = (editor) => has(editor, 'zoom');
      const zoomMode = (editor, mode) => zoomable(editor) && zoom(editor).mode() === mode;

      function oneOf(list, value, what) {
        if (!list.includes(value)) throw new RangeError(`Unknown ${what} ${describe(value)}`);
        return value;
      }

      // A finished in-place header edit becomes its own history step before
      // the document's undo or redo runs.
      function endHeaderEdit(editor) {
        if (editingHeader(editor)) headerFooter(editor).finishInlineHeaderFooter({ focusBody: false });
      }

      const COMMANDS = [
        // ---- File
        { id: 'file.new', label: 'commandFileNew', fallback: 'New', run: (e) => session(e).requestNew(), enabled: idle },
        { id: 'file.open', label: 'commandFileOpen', fallback: 'Open', run: (e) => session(e).requestOpen(), enabled: idle },
        { id: 'file.openRecent', label: 'commandFileOpenRecent', fallback: 'Recent files',
          run: (e, path) => e.requestOpenPath(path), enabled: idle },
        { id: 'file.save', label: 'commandFileSave', fallback: 'Save', run: (e) => session(e).saveCommand(false), enabled: idle },
        { id: 'file.saveAs', label: 'commandFileSaveAs', fallback: 'Save As...', run: (e) => session(e).saveCommand(true), enabled: idle },
        { id: 'file.print', label: 'commandFilePrint', fallback: 'Print', run: (e) => area(e, 'print').printDocumentContent(), enabled: idle },
        { id: 'file.export', label: 'commandFileExport', fallback: 'Export', run: (e, format) => session(e).exportDocument(format), enabled: idle },
        { id: 'file.properties', label: 'commandFileProperties', fallback: 'Properties', run: (e) => session(e).showProperties(), enabled: ready },
        { id: 'file.evidence', label: 'commandFileEvidence', fallback: 'Evidence of Authorship', run: (e) => area(e, 'evidence').open() },
        { id: 'file.verifySubmissions', label: 'evidenceSubmissionsTitle', fallback: 'Verify submissions',
          run: (e) => area(e, 'submissions').openAndChoose() },
        { id: 'file.language', label: 'commandFileLanguage', fallback: 'Language',
          run: (e, code) => area(e, 'language').change(code),
          checked: (e, code) => area(e, 'language').current() === code },
        { id: 'file.settings', label: 'commandFileSettings', fallback: 'Settings', run: (e) => area(e, 'settings').open() },
        { id: 'help.about', label: 'commandHelpAbout', fallback: 'About', run: (e) => area(e, 'about').open() },

        // ---- History
        { id: 'history.undo', label: 'commandHistoryUndo', fallback: 'Undo',
          run: (e) => { endHeaderEdit(e); return session(e).undo(); },
          enabled: (e) => ready(e) && (editingHeader(e) || session(e).history.canUndo()) },
        { id: 'history.redo', label: 'commandHistoryRedo', fallback: 'Redo',
          run: (e) => { endHeaderEdit(e); return session(e).redo(); },
          enabled: (e) => ready(e) && (editingHeader(e) || session(e).history.canRedo()) },
        { id: 'history.show', label: 'commandHistoryShow', fallback: 'History',
          run: (e, args, source) => area(e, 'sessionDialogs').toggleHistoryList(source && source.anchor),
          enabled: (e) => ready(e) && session(e).history.size() > 0 },

        // ---- Home: font
        ...TOGGLES.map(([name, fallback]) => ({
          id: `format.${name}`, label: `commandFormat${name[0].toUpperCase()}${name.slice(1)}`, fallback,
          run: (e) => formatting(e).format(name),
          pressed: (e) => caret(e)[name] === true,
        })),
        { id: 'format.font', label: 'commandFormatFont', fallback: 'Font',
          run: (e, family) => {
            if (typeof family !== 'string' || !family.trim()) throw new TypeError(`A font family is a name, got ${describe(family)}`);
            return formatting(e).format('fontName', family);
          } },
        { id: 'format.size', label: 'commandFormatSize', fallback: 'Font size',
          run: (e, size) => {
            const value = Number(size);
            if (!Number.isFinite(value) || value <= 0) throw new RangeError(`A font size is a positive number of points, got ${describe(size)}`);
            return formatting(e).format('fontSize', Math.min(288, Math.max(6, value)));
          } },
        { id: 'format.color', label: 'commandFormatColor', fallback: 'Font color',
          run: (e, color) => formatting(e).format('color', colorChoice(color, 'auto', '#111111')) },
        { id: 'format.highlight', label: 'commandFormatHighlight', fallback: 'Highlight color',
          run: (e, color) => formatting(e).format('highlight', colorChoice(color, 'none', 'transparent')) },
        { id: 'format.grow', label: 'commandFormatGrow', fallback: 'Increase font size', run: (e) => formatting(e).format('grow') },
        { id: 'format.shrink', label: 'commandFormatShrink', fallback: 'Decrease font size', run: (e) => formatting(e).format('shrink') },
        { id: 'format.changeCase', label: 'commandFormatChangeCase', fallback: 'Change capitalization',
          run: (e, mode) => formatting(e).format('changeCase', oneOf(Object.keys(CASES), mode, 'capitalization')) },
        { id: 'format.clear', label: 'commandFormatClear', fallback: 'Clear formatting', run: (e) => formatting(e).format('clearFormatting') },

        // ---- Home: paragraph
        { id: 'para.align', label: 'commandParaAlign', fallback: 'Alignment',
          run: (e, align) => paragraph(e).applyAlignment(oneOf(ALIGNMENTS, align, 'alignment')), enabled: ready,
          pressed: (e, align) => ready(e) && paragraph(e).alignmentAtCaret() === align },
        { id: 'para.lineSpacing', label: 'commandParaLineSpacing', fallback: 'Line Spacing',
          run: (e, value) => paragraph(e).setShortcutLineSpacing(oneOf(LINE_SPACINGS, value, 'line spacing')), enabled: ready,
          checked: (e, value) => { const at = ready(e) ? paragraph(e).lineSpacingAtCaret() : null; return Boolean(at) && at.at === value && at.mode !== 'exactly' && at.mode !== 'at-least'; } },
        { id: 'para.indent', label: 'commandParaIndent', fallback: 'Indent',
          run: (e, direction) => paragraph(e).changeIndent(oneOf([1, -1], direction, 'indent direction')), enabled: ready },
        { id: 'para.metric', label: 'commandParaMetric', fallback: 'Paragraph spacing and indents',
          run: (e, args) => {
            if (!args || typeof args !== 'object') throw new TypeError(`A paragraph metric needs {name, mm}, got ${describe(args)}`);
            return paragraph(e).applyParagraphMetric(oneOf(PARAGRAPH_METRICS, args.name, 'paragraph metric'), args.mm);
          },
          enabled: ready },
        { id: 'para.settings', label: 'commandParaSettings', fallback: 'Paragraph Settings', run: (e) => paragraph(e).openParagraphDialog(), enabled: ready },
        { id: 'para.tabStops', label: 'commandParaTabStops', fallback: 'Tab stops', run: (e) => paragraph(e).openTabStopsDialog(), enabled: ready },
        { id: 'para.insertTab', label: 'commandParaInsertTab', fallback: 'Insert tab',
          run: (e) => paragraph(e).insertDocumentTab(), enabled: (e) => ready(e) && paragraph(e).canInsertTab() },
        { id: 'para.backspaceTab', label: 'commandParaBackspaceTab', fallback: 'Delete tab',
          run: (e) => paragraph(e).backspaceDocumentTab(), enabled: (e) => ready(e) && Boolean(paragraph(e).tabBeforeCaret()) },
        { id: 'para.outdent', label: 'commandParaOutdent', fallback: 'Decrease indent',
          run: (e) => paragraph(e).changeIndent(-1), enabled: ready },
        { id: 'para.formatPainter', label: 'commandParaFormatPainter', fallback: 'Format Painter',
          run: (e) => paragraph(e).toggleFormatPainter(), enabled: ready, pressed: (e) => ready(e) && paragraph(e).painterArmed() },
        { id: 'para.formattingMarks', label: 'commandParaFormattingMarks', fallback: 'Show formatting marks',
          run: (e) => paragraph(e).toggleFormattingMarks(), enabled: ready, pressed: (e) => ready(e) && paragraph(e).formattingMarksShown() },

        // ---- Home: list, styles
        { id: 'list.bullets', label: 'commandListBullets', fallback: 'Bullets',
          run: (e, style) => paragraph(e).applyListPreset('ul', oneOf(BULLETS, style, 'bullet style')), enabled: ready,
          checked: (e, style) => { const at = listAt(e); return Boolean(at) && at.kind === 'ul' && at.style === style; } },
        { id: 'list.numbering', label: 'commandListNumbering', fallback: 'Numbering',
          run: (e, style) => paragraph(e).applyListPreset('ol', oneOf(NUMBERINGS, style, 'numbering style')), enabled: ready,
          checked: (e, style) => { const at = listAt(e); return Boolean(at) && at.kind === 'ol' && at.style === style; } },
        { id: 'list.customBullet', label: 'commandListCustomBullet', fallback: 'Custom…',
          run: (e, text) => paragraph(e).applyCustomBullet(text), enabled: ready },
        { id: 'list.none', label: 'commandListNone', fallback: 'None', run: (e) => paragraph(e).unwrapListAtSelection(), enabled: ready },
        { id: 'list.restart', label: 'commandListRestart', fallback: 'Restart at 1', run: (e) => paragraph(e).restartNumbering(), enabled: ready },
        { id: 'list.continue', label: 'commandListContinue', fallback: 'Continue', run: (e) => paragraph(e).continueNumbering(), enabled: ready },
        { id: 'list.enter', label: 'commandListEnter', fallback: 'New list item',
          run: (e) => paragraph(e).enterInListItem(), enabled: (e) => ready(e) && paragraph(e).canEnterInItem() },
        { id: 'list.headingNumbering', label: 'commandListHeadingNumbering', fallback: 'Heading',
          run: (e) => formatting(e).toggleHeadingNumbering(), enabled: ready,
          checked: (e) => Boolean(e.getModel() && formatting(e).headingNumberingOn()) },
        { id: 'list.defineMultilevel', label: 'commandListDefineMultilevel', fallback: 'Define multilevel…',
          run: (e) => area(e, 'numberingDialog').open(), enabled: ready },
        { id: 'style.apply', label: 'commandStyleApply', fallback: 'Apply style',
          run: (e, name) => {
            const model = e.getModel();
            if (!model || !model.styles[name]) throw new RangeError(`No style ${describe(name)}`);
            return formatting(e).applyStyle(name);
          },
          checked: (e, name) => caret(e).style === name },
        { id: 'style.removeCharacter', label: 'commandStyleRemoveCharacter', fallback: 'Remove character style',
          run: (e) => formatting(e).removeCharacterStyle(), enabled: ready },
        { id: 'style.manage', label: 'commandStyleManage', fallback: 'Manage styles', run: (e) => formatting(e).manageStyles() },

        // ---- Home: clipboard (outside the pages the web view's own copy and cut)
        { id: 'edit.cut', label: 'commandEditCut', fallback: 'Cut',
          run: async (e) => (await clipboard(e).cut()) || nativeEdit(e, 'cut'), enabled: ready },
        { id: 'edit.copy', label: 'commandEditCopy', fallback: 'Copy',
          run: async (e) => (await clipboard(e).copy()) || nativeEdit(e, 'copy'), enabled: ready },
        { id: 'edit.paste', label: 'commandEditPaste', fallback: 'Paste',
          run: (e, mode = 'source') => clipboard(e).pasteFromClipboard(oneOf(PASTE_MODES, mode, 'paste mode')), enabled: ready },

        // ---- Home: editing
        { id: 'edit.goToPage', label: 'commandEditGoToPage', fallback: 'Go To', run: (e) => selection(e).promptGoToPage(), enabled: ready },
        { id: 'edit.selectAll', label: 'commandEditSelectAll', fallback: 'Select All',
          run: (e) => (editingHeader(e) ? headerFooter(e).selectAllInEdit() : selection(e).selectAll()), enabled: ready },
        { id: 'edit.documentStart', label: 'commandEditDocumentStart', fallback: 'Go to document start', run: (e) => selection(e).documentStart(), enabled: ready },
        { id: 'edit.documentEnd', label: 'commandEditDocumentEnd', fallback: 'Go to document end', run: (e) => selection(e).documentEnd(), enabled: ready },

        // ---- Insert
        { id: 'insert.pageBreak', label: 'commandInsertPageBreak', fallback: 'Page break', run: (e) => pageSetup(e).insertPageBreak(), enabled: ready },
        { id: 'insert.blankPage', label: 'commandInsertBlankPage', fallback: 'Blank page', run: (e) => pageSetup(e).insertBlankPage(), enabled: ready },
        { id: 'insert.chapterBreak', label: 'commandInsertChapterBreak', fallback: 'Chapter break',
          run: (e) => pageSetup(e).insertChapterBreak(), enabled: ready },
        // A picture goes into the header or footer being edited.
        { id: 'insert.picture', label: 'commandInsertPicture', fallback: 'Picture',
          run: (e) => headerFooter(e).insertImage(), enabled: editingHeader },
        { id: 'insert.sectionBreak', label: 'commandInsertSectionBreak', fallback: 'Section break',
          run: (e, type) => pageSetup(e).insertSectionBreak(oneOf(SECTION_BREAKS, type, 'section start')), enabled: ready },
        { id: 'insert.dateTime', label: 'commandInsertDateTime', fallback: 'Date & time',
          run: (e) => area(e, 'insertText').insertDateTime(), enabled: ready },
        { id: 'insert.symbol', label: 'commandInsertSymbol', fallback: 'Symbol',
          run: (e, symbol) => area(e, 'insertText').insertSymbol(symbol), enabled: ready },
        { id: 'insert.header', label: 'commandInsertHeader', fallback: 'Header', run: (e) => pageSetup(e).openHeaderFooter('header'), enabled: ready },
        { id: 'insert.footer', label: 'commandInsertFooter', fallback: 'Footer', run: (e) => pageSetup(e).openHeaderFooter('footer'), enabled: ready },
        { id: 'insert.pageNumber', label: 'commandInsertPageNumber', fallback: 'Page number', run: (e) => pageSetup(e).openHeaderFooter('pageNumber'), enabled: ready },

        // ---- Layout
        { id: 'layout.margins', label: 'commandLayoutMargins', fallback: 'Margins',
          run: (e, preset) => (preset === 'custom' ? pageSetup(e).openPageSetup() : pageSetup(e).setMargins(oneOf(MARGINS, preset, 'margin preset'))),
          enabled: ready,
          checked: (e, preset) => { const s = section(e); return Boolean(s) && preset !== 'custom' && pageSetup(e).marginPresetOf(s) === preset; } },
        { id: 'layout.orientation', label: 'commandLayoutOrientation', fallback: 'Orientation',
          run: (e, value) => pageSetup(e).setOrientation(oneOf(ORIENTATIONS, value, 'orientation')), enabled: ready,
          checked: (e, value) => { const s = section(e); return Boolean(s) && s.page.orientation === value; } },
        { id: 'layout.size', label: 'commandLayoutSize', fallback: 'Size',
          run: (e, size) => (size === 'Custom' ? pageSetup(e).openCustomSize() : pageSetup(e).setPageSize(oneOf(SIZES, size, 'paper size'))),
          enabled: ready,
          checked: (e, size) => { const s = section(e); return Boolean(s) && s.page.size === size; } },
        { id: 'layout.pageColor', label: 'commandLayoutPageColor', fallback: 'Page color',
          run: (e, color) => pageSetup(e).setPageColor(oneOf(PAGE_COLORS, color, 'page colour')), enabled: ready,
          checked: (e, color) => { const s = section(e); return Boolean(s) && String(s.page.color || '#ffffff').toLowerCase() === color; } },
        { id: 'layout.pageBorders', label: 'commandLayoutPageBorders', fallback: 'Page borders',
          run: (e) => pageSetup(e).openPageBorders(), enabled: ready },
        { id: 'layout.columns', label: 'commandLayoutColumns', fallback: 'Columns',
          run: (e, count) => pageSetup(e).setColumns(oneOf(COLUMNS, count, 'column count')), enabled: ready,
          checked: (e, count) => { const s = section(e); return Boolean(s) && pageSetup(e).columnCountOf(s) === count; } },
        { id: 'layout.hyphenation', label: 'commandLayoutHyphenation', fallback: 'Hyphenation',
          run: (e) => area(e, 'hyphenation').toggle(), enabled: ready, pressed: (e) => area(e, 'hyphenation').enabled() },
        { id: 'layout.sectionProperties', label: 'commandLayoutSectionProperties', fallback: 'Section properties',
          run: (e) => pageSetup(e).openPageSetup(), enabled: ready },

        // ---- References
        { id: 'references.insertCitation', label: 'commandInsertCitation', fallback: 'Insert citation',
          run: (e) => area(e, 'citations').insertCitation(), enabled: ready },
        { id: 'references.manageSources', label: 'commandManageSources', fallback: 'Manage sources',
          run: (e) => area(e, 'sources').open(), enabled: ready },
        { id: 'references.bibliography', label: 'commandBibliography', fallback: 'Bibliography',
          run: (e) => area(e, 'citations').insertBibliography(), enabled: ready },

        // ---- Review
        { id: 'review.spelling', label: 'commandReviewSpelling', fallback: 'Spelling review',
          // With Shift held the button switches checking of the whole document.
          run: (e, _args, source) => (source && source.shiftKey ? area(e, 'proofing').toggleDocumentSpellcheck() : area(e, 'spelling').review()),
          enabled: ready, pressed: (e) => area(e, 'proofing').enabled() },
        { id: 'review.language', label: 'commandReviewLanguage', fallback: 'Language', run: (e) => area(e, 'proofing').openSettings(), enabled: ready },
        { id: 'review.wordCount', label: 'commandReviewWordCount', fallback: 'Word count', run: (e) => session(e).showWordCount(), enabled: ready },

        // ---- View and window
        { id: 'view.closeTransient', label: 'commandViewCloseTransient', fallback: 'Close',
          run: (e) => e.closeTransient(), enabled: (e) => e.hasTransient() },
        { id: 'view.fullScreen', label: 'commandViewFullScreen', fallback: 'Full screen',
          run: (e) => e.toggleFullScreen(), enabled: (e) => e.canToggleFullScreen() },

        // ---- View: zoom
        { id: 'view.zoomDialog', label: 'commandViewZoom', fallback: 'Zoom', run: (e) => zoom(e).openDialog(), enabled: zoomable },
        { id: 'view.zoomTo', label: 'commandViewZoomTo', fallback: 'Zoom to a percentage',
          run: (e, percent) => {
            const { MIN_PERCENT: min, MAX_PERCENT: max } = zoom(e);
            const value = typeof percent === 'number' ? percent : NaN;
            if (!Number.isInteger(value) || value < min || value > max) {
              throw new RangeError(`A zoom is a whole percentage from ${min} to ${max}, got ${describe(percent)}`);
            }
            return zoom(e).set(value);
          },
          enabled: zoomable },
        { id: 'view.zoomIn', label: 'commandViewZoomIn', fallback: 'Zoom in', run: (e) => zoom(e).zoomIn(),
          enabled: (e) => zoomable(e) && zoom(e).percent() < zoom(e).MAX_PERCENT },
        { id: 'view.zoomOut', label: 'commandViewZoomOut', fallback: 'Zoom out', run: (e) => zoom(e).zoomOut(),
          enabled: (e) => zoomable(e) && zoom(e).percent() > zoom(e).MIN_PERCENT },
        { id: 'view.zoom100', label: 'commandViewZoom100', fallback: '100%', run: (e) => zoom(e).actualSize(), enabled: zoomable,
          pressed: (e) => zoomMode(e, 'percent') && zoom(e).percent() === 100 && !zoom(e).sideBySide() },
        { id: 'view.zoomOnePage', label: 'commandViewZoomOnePage', fallback: 'One page', run: (e) => zoom(e).fit('onePage'),
          enabled: zoomable, pressed: (e) => zoomMode(e, 'onePage') },
        { id: 'view.zoomMultiplePages', label: 'commandViewZoomMultiplePages', fallback: 'Multiple pages',
          run: (e) => zoom(e).fit('multiplePages'), enabled: zoomable, pressed: (e) => zoomable(e) && zoom(e).sideBySide() },
        { id: 'view.zoomPageWidth', label: 'commandViewZoomPageWidth', fallback: 'Page width', run: (e) => zoom(e).fit('pageWidth'),
          enabled: zoomable, pressed: (e) => zoomMode(e, 'pageWidth') },
        // A Ctrl+wheel event: {deltaY, deltaMode} as the event has them.
        { id: 'view.zoomWheel', label: 'commandViewZoomWheel', fallback: 'Zoom with the mouse wheel',
          run: (e, wheel) => {
            if (!wheel || typeof wheel.deltaY !== 'number' || !Number.isFinite(wheel.deltaY)) {
              throw new TypeError(`A wheel zoom needs the wheel's deltaY, got ${describe(wheel)}`);
            }
            return zoom(e).wheel(wheel.deltaY, wheel.deltaMode || 0);
          },
          enabled: zoomable },
      ];

      return {
        COMMANDS: Object.freeze(COMMANDS.map((command) => Object.freeze(command))),
        CASES, MARGINS, ORIENTATIONS, SIZES, PAGE_COLORS, COLUMNS, SECTION_BREAKS, ALIGNMENTS, LINE_SPACINGS, BULLETS, NUMBERINGS, PARAGRAPH_METRICS, PASTE_MODES,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
