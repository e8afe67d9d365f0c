// The ribbon as data: its tabs in order, each tab's groups and each group's
// items. An item is one of
//   {command, args, id, icon | glyph, size}   a button running a command
//   {menu, id, icon, label, fallback, entries} a drop-down; entries are
//       [{command, args, label, fallback, detail}] or the name of an entry
//       provider an area registers (filled anew on each opening)
//   {widget, id}                               a control an area makes (font
//       picker, style gallery, recent files)
// `size` is "large" (icon above its label) or "small" (icon beside it).
// Every tab but File begins with the History group, added by the ribbon
// itself. Contextual tabs are shown only while their kind of object is
// selected. Tabs and groups whose commands are not part of the editor yet
// are simply not listed.
(function (root) {
  'use strict';

  const HISTORY_GROUP = Object.freeze({
    key: 'history', label: 'ribbonGroupHistory', fallback: 'History',
    items: Object.freeze([
      { command: 'history.undo', id: 'HistoryUndoButton', icon: 'undo', size: 'large' },
      { command: 'history.redo', id: 'HistoryRedoButton', icon: 'redo', size: 'large' },
      { command: 'history.show', id: 'HistoryShowButton', icon: 'history', size: 'small', popup: 'dialog' },
    ]),
  });

  const entry = (command, args, label, fallback, detail) => ({ command, args, label, fallback, detail });

  const TABS = [
    {
      key: 'file', name: 'File', label: 'ribbonTabFile', fallback: 'File',
      groups: [
        { key: 'file', label: 'ribbonGroupFile', fallback: 'File', items: [
          { command: 'file.new', id: 'fileNewButton', icon: 'new', size: 'large' },
          { command: 'file.open', id: 'fileOpenButton', icon: 'open', size: 'large' },
          { widget: 'recentFiles', id: 'fileRecentButton', icon: 'recent', size: 'large' },
          { command: 'file.save', id: 'fileSaveButton', icon: 'save', size: 'large' },
          { command: 'file.saveAs', id: 'fileSaveAsButton', icon: 'saveAs', size: 'large' },
          { command: 'file.print', id: 'filePrintButton', icon: 'print', size: 'large' },
          { menu: 'export', id: 'fileExportButton', icon: 'export', size: 'large', label: 'commandFileExport', fallback: 'Export',
            entries: [entry('file.export', 'pdf', 'commandFileExportPdf', 'Portable Document Format (pdf)')] },
        ] },
        { key: 'document', label: 'ribbonGroupDocument', fallback: 'Document', items: [
          { command: 'file.properties', id: 'fileDocumentPropertiesButton', icon: 'properties', size: 'large' },
        ] },
        { key: 'evidence', label: 'ribbonGroupEvidence', fallback: 'Evidence', items: [
          { command: 'file.evidence', id: 'evidenceOfAuthorshipButton', icon: 'evidence', size: 'large' },
          { command: 'file.verifySubmissions', id: 'verifySubmissionsButton', icon: 'verifySubmissions', size: 'large' },
        ] },
        { key: 'appearance', label: 'ribbonGroupAppearance', fallback: 'Appearance', items: [
          { menu: 'language', id: 'fileLanguageButton', icon: 'language', size: 'large',
            label: 'commandFileLanguage', fallback: 'Language', entries: [
              entry('file.language', 'en', 'languageEnglish', 'English'),
              entry('file.language', 'hr', 'languageCroatian', 'Hrvatski'),
              entry('file.language', 'sl', 'languageSlovenian', 'Slovenščina'),
            ] },
        ] },
        { key: 'options', label: 'ribbonGroupOptions', fallback: 'Options', items: [
          { command: 'file.settings', id: 'fileSettingsButton', icon: 'settings', size: 'large' },
        ] },
        { key: 'help', label: 'ribbonGroupHelp', fallback: 'Help', items: [
          { command: 'help.about', id: 'fileAboutButton', icon: 'about', size: 'large' },
        ] },
      ],
    },
    {
      key: 'home', name: 'Home', label: 'ribbonTabHome', fallback: 'Home',
      groups: [
        { key: 'clipboard', label: 'ribbonGroupClipboard', fallback: 'Clipboard', items: [
          { menu: 'paste', id: 'homePasteButton', icon: 'paste', size: 'large',
            label: 'commandEditPaste', fallback: 'Paste', entries: [
              entry('edit.paste', 'source', 'menuPasteSource', 'Keep source formatting'),
              entry('edit.paste', 'merge', 'menuPasteMerge', 'Merge formatting'),
              entry('edit.paste', 'text', 'menuPasteText', 'Keep text only'),
            ] },
          { command: 'edit.cut', id: 'homeCutButton', icon: 'cut', size: 'small' },
          { command: 'edit.copy', id: 'homeCopyButton', icon: 'copy', size: 'small' },
        ] },
        { key: 'font', label: 'ribbonGroupFont', fallback: 'Font', rows: 2, items: [
          { widget: 'fontFamily', id: 'fontFamilySelect' },
          { widget: 'fontSize', id: 'fontSizeInput' },
          { command: 'format.grow', id: 'homeGrowFontButton', glyph: 'A+', size: 'small' },
          { command: 'format.shrink', id: 'homeShrinkFontButton', glyph: 'A−', size: 'small' },
          { menu: 'changeCase', id: 'homeChangeCaseButton', glyph: 'Aa', size: 'small',
            label: 'commandFormatChangeCase', fallback: 'Change capitalization', entries: [
              entry('format.changeCase', 'lower', 'menuCaseLower', 'lowercase'),
              entry('format.changeCase', 'upper', 'menuCaseUpper', 'UPPERCASE'),
              entry('format.changeCase', 'title', 'menuCaseTitle', 'Capitalize Each Word'),
            ] },
          { break: true },
          { command: 'format.bold', id: 'homeBoldButton', glyph: 'B', glyphClass: 'is-bold', size: 'small' },
          { command: 'format.italic', id: 'homeItalicButton', glyph: 'I', glyphClass: 'is-italic', size: 'small' },
          { command: 'format.underline', id: 'homeUnderlineButton', glyph: 'U', glyphClass: 'is-underline', size: 'small' },
          { command: 'format.strikethrough', id: 'homeStrikethroughButton', glyph: 'S', glyphClass: 'is-strike', size: 'small' },
          { command: 'format.subscript', id: 'homeSubscriptButton', glyph: 'x₂', size: 'small' },
          { command: 'format.superscript', id: 'homeSuperscriptButton', glyph: 'x²', size: 'small' },
          { command: 'format.clear', id: 'homeClearFormattingButton', icon: 'clearFormatting', size: 'small' },
          { widget: 'colorPicker', id: 'homeFontColorButton', command: 'format.color' },
          { widget: 'colorPicker', id: 'homeHighlightButton', command: 'format.highlight' },
        ] },
        { key: 'paragraph', label: 'ribbonGroupParagraph', fallback: 'Paragraph', rows: 2, items: [
          { command: 'para.align', args: 'left', id: 'homeAlignLeftButton', icon: 'alignLeft', size: 'small', label: 'commandParaAlignLeft', fallback: 'Align left' },
          { command: 'para.align', args: 'center', id: 'homeAlignCenterButton', icon: 'alignCenter', size: 'small', label: 'commandParaAlignCenter', fallback: 'Center' },
          { command: 'para.align', args: 'right', id: 'homeAlignRightButton', icon: 'alignRight', size: 'small', label: 'commandParaAlignRight', fallback: 'Align right' },
          { command: 'para.align', args: 'justify', id: 'homeJustifyButton', icon: 'justify', size: 'small', label: 'commandParaAlignJustify', fallback: 'Justify' },
          { menu: 'lineSpacing', id: 'homeLineSpacingButton', icon: 'lineSpacing', size: 'small',
            label: 'commandParaLineSpacing', fallback: 'Line Spacing', entries: [
              entry('para.lineSpacing', 1, 'menuLineSpacing1', '1'),
              entry('para.lineSpacing', 1.15, 'menuLineSpacing115', '1.15'),
              entry('para.lineSpacing', 1.5, 'menuLineSpacing15', '1.5'),
              entry('para.lineSpacing', 2, 'menuLineSpacing2', '2'),
              entry('para.settings', undefined, 'menuLineSpacingOptions', 'Line Spacing options…'),
            ] },
          { break: true },
          { command: 'para.tabStops', id: 'homeTabStopsButton', icon: 'tabStops', size: 'small', popup: 'dialog' },
          { command: 'para.formattingMarks', id: 'homeFormattingMarksButton', icon: 'formattingMarks', size: 'small' },
          { command: 'para.settings', id: 'homeParagraphSettingsButton', icon: 'paragraphSettings', size: 'small', popup: 'dialog' },
          { command: 'para.formatPainter', id: 'homeFormatPainterButton', icon: 'formatPainter', size: 'small' },
        ] },
        { key: 'list', label: 'ribbonGroupList', fallback: 'List', items: [
          { menu: 'bullets', id: 'homeBulletsButton', icon: 'bullets', size: 'large',
            label: 'menuBullets', fallback: 'Bullets', entries: [
              entry('list.bullets', 'disc', 'menuBulletsDisc', 'Filled circle'),
              entry('list.bullets', 'circle', 'menuBulletsCircle', 'Open circle'),
              entry('list.bullets', 'square', 'menuBulletsSquare', 'Square'),
              entry('list.bullets', 'dash', 'menuBulletsDash', 'Dash'),
              entry('list.none', undefined, 'menuListNone', 'None'),
              entry('list.customBullet', undefined, 'menuBulletsCustom', 'Custom…'),
            ] },
          { menu: 'numbering', id: 'homeNumberingButton', icon: 'numbering', size: 'large',
            label: 'menuNumbering', fallback: 'Numbering', entries: [
              entry('list.numbering', 'decimal', 'menuNumberingDecimal', '1, 2, 3'),
              entry('list.numbering', 'lower-alpha', 'menuNumberingLowerAlpha', 'a, b, c'),
              entry('list.numbering', 'upper-alpha', 'menuNumberingUpperAlpha', 'A, B, C'),
              entry('list.numbering', 'lower-roman', 'menuNumberingLowerRoman', 'i, ii, iii'),
              entry('list.numbering', 'upper-roman', 'menuNumberingUpperRoman', 'I, II, III'),
              entry('list.numbering', 'multilevel', 'menuNumberingMultilevel', 'Multilevel'),
              entry('list.none', undefined, 'menuListNone', 'None'),
              entry('list.headingNumbering', undefined, 'menuNumberingHeading', 'Heading'),
              entry('list.defineMultilevel', undefined, 'menuNumberingDefine', 'Define multilevel…'),
              entry('list.restart', undefined, 'menuNumberingRestart', 'Restart at 1'),
              entry('list.continue', undefined, 'menuNumberingContinue', 'Continue'),
            ] },
          { command: 'para.indent', args: -1, id: 'homeDecreaseIndentButton', icon: 'indentLess', size: 'small', label: 'commandParaDecreaseIndent', fallback: 'Decrease indent' },
          { command: 'para.indent', args: 1, id: 'homeIncreaseIndentButton', icon: 'indentMore', size: 'small', label: 'commandParaIncreaseIndent', fallback: 'Increase indent' },
        ] },
        { key: 'styles', label: 'ribbonGroupStyles', fallback: 'Styles', items: [
          { widget: 'styleGallery', id: 'homeStyleGallery' },
          { menu: 'moreStyles', id: 'homeMoreStylesButton', icon: 'styles', size: 'small',
            label: 'menuMoreStyles', fallback: 'More styles', entries: 'moreStyles' },
          { menu: 'characterStyles', id: 'homeCharacterStylesButton', glyph: 'a', glyphClass: 'is-italic', size: 'small',
            label: 'menuCharacterStyles', fallback: 'Character styles', entries: 'characterStyles' },
          { command: 'style.manage', id: 'homeManageStylesButton', icon: 'manageStyles', size: 'small' },
        ] },
        { key: 'editing', label: 'ribbonGroupEditing', fallback: 'Editing', items: [
          { command: 'edit.goToPage', id: 'homeGoToButton', icon: 'goTo', size: 'small' },
          { command: 'edit.selectAll', id: 'homeSelectAllButton', icon: 'selectAll', size: 'small' },
        ] },
      ],
    },
    {
      key: 'insert', name: 'Insert', label: 'ribbonTabInsert', fallback: 'Insert',
      groups: [
        { key: 'pages', label: 'ribbonGroupPages', fallback: 'Pages', items: [
          { command: 'insert.pageBreak', id: 'insertPageBreakButton', icon: 'pageBreak', size: 'large' },
          { command: 'insert.blankPage', id: 'insertBlankPageButton', icon: 'blankPage', size: 'large' },
        ] },
        { key: 'illustrations', label: 'ribbonGroupIllustrations', fallback: 'Illustrations', items: [
          { command: 'insert.picture', id: 'insertPictureButton', icon: 'picture', size: 'large', popup: 'dialog' },
        ] },
        { key: 'headerFooter', label: 'ribbonGroupHeaderFooter', fallback: 'Header & Footer', items: [
          { command: 'insert.header', id: 'insertHeaderButton', icon: 'header', size: 'large' },
          { command: 'insert.footer', id: 'insertFooterButton', icon: 'footer', size: 'large' },
          { command: 'insert.pageNumber', id: 'insertPageNumberButton', icon: 'pageNumber', size: 'large' },
        ] },
        { key: 'text', label: 'ribbonGroupText', fallback: 'Text', items: [
          { command: 'insert.dateTime', id: 'insertDateTimeButton', icon: 'dateTime', size: 'large' },
        ] },
        { key: 'symbols', label: 'ribbonGroupSymbols', fallback: 'Symbols', items: [
          { command: 'insert.symbol', id: 'insertSymbolButton', icon: 'symbol', size: 'large', popup: 'dialog' },
        ] },
      ],
    },
    { key: 'draw', name: 'Draw', label: 'ribbonTabDraw', fallback: 'Draw', groups: [] },
    {
      key: 'layout', name: 'Layout', label: 'ribbonTabLayout', fallback: 'Layout',
      groups: [
        { key: 'pageSetup', label: 'ribbonGroupPageSetup', fallback: 'Page Setup', items: [
          { menu: 'margins', id: 'layoutMarginsButton', icon: 'margins', size: 'large',
            label: 'commandLayoutMargins', fallback: 'Margins', entries: [
              entry('layout.margins', 'normal', 'menuMarginsNormal', 'Normal', 'menuMarginsNormalDetail'),
              entry('layout.margins', 'narrow', 'menuMarginsNarrow', 'Narrow', 'menuMarginsNarrowDetail'),
              entry('layout.margins', 'wide', 'menuMarginsWide', 'Wide', 'menuMarginsWideDetail'),
              entry('layout.margins', 'custom', 'menuMarginsCustom', 'Custom margins…'),
            ] },
          { menu: 'orientation', id: 'layoutOrientationButton', icon: 'orientation', size: 'large',
            label: 'commandLayoutOrientation', fallback: 'Orientation', entries: [
              entry('layout.orientation', 'portrait', 'menuOrientationPortrait', 'Portrait'),
              entry('layout.orientation', 'landscape', 'menuOrientationLandscape', 'Landscape'),
            ] },
          { menu: 'size', id: 'layoutSizeButton', icon: 'size', size: 'large',
            label: 'commandLayoutSize', fallback: 'Size', entries: [
              entry('layout.size', 'A4', 'menuSizeA4', 'A4', 'menuSizeA4Detail'),
              entry('layout.size', 'A3', 'menuSizeA3', 'A3', 'menuSizeA3Detail'),
              entry('layout.size', 'A5', 'menuSizeA5', 'A5', 'menuSizeA5Detail'),
              entry('layout.size', 'Letter', 'menuSizeLetter', 'Letter', 'menuSizeLetterDetail'),
              entry('layout.size', 'Legal', 'menuSizeLegal', 'Legal', 'menuSizeLegalDetail'),
              entry('layout.size', 'Custom', 'menuSizeCustom', 'Custom…'),
            ] },
          { menu: 'columns', id: 'layoutColumnsButton', icon: 'columns', size: 'large',
            label: 'commandLayoutColumns', fallback: 'Columns', entries: [
              entry('layout.columns', 1, 'menuColumnsOne', 'One column'),
              entry('layout.columns', 2, 'menuColumnsTwo', 'Two columns'),
              entry('layout.columns', 3, 'menuColumnsThree', 'Three columns'),
            ] },
          { menu: 'breaks', id: 'layoutBreaksButton', icon: 'breaks', size: 'large',
            label: 'menuBreaks', fallback: 'Breaks', entries: [
              entry('insert.pageBreak', undefined, 'menuBreaksPage', 'Page break'),
              entry('insert.sectionBreak', 'next-page', 'menuBreaksSection', 'Section break'),
              entry('insert.chapterBreak', undefined, 'menuBreaksChapter', 'Chapter break'),
              entry('insert.sectionBreak', 'continuous', 'menuBreaksContinuous', 'Section break — continuous'),
              entry('insert.sectionBreak', 'even-page', 'menuBreaksEven', 'Section break — even page'),
              entry('insert.sectionBreak', 'odd-page', 'menuBreaksOdd', 'Section break — odd page'),
            ] },
          { command: 'layout.sectionProperties', id: 'layoutPageSetupButton', icon: 'sectionProperties', size: 'large' },
        ] },
        { key: 'paragraph', label: 'ribbonGroupParagraph', fallback: 'Paragraph', rows: 2, items: [
          { widget: 'paragraphMetric', id: 'layoutIndentLeftInput', metric: 'indentLeft' },
          { widget: 'paragraphMetric', id: 'layoutSpacingBeforeInput', metric: 'spacingBefore' },
          { break: true },
          { widget: 'paragraphMetric', id: 'layoutIndentRightInput', metric: 'indentRight' },
          { widget: 'paragraphMetric', id: 'layoutSpacingAfterInput', metric: 'spacingAfter' },
          { command: 'para.settings', id: 'layoutParagraphSettingsButton', icon: 'paragraphSettings', size: 'small', popup: 'dialog' },
        ] },
        { key: 'text', label: 'ribbonGroupText', fallback: 'Text', items: [
          { command: 'layout.hyphenation', id: 'layoutHyphenationButton', icon: 'hyphenation', size: 'large' },
          { menu: 'pageColor', id: 'layoutPageColorButton', icon: 'pageColor', size: 'large',
            label: 'commandLayoutPageColor', fallback: 'Page color', entries: [
              entry('layout.pageColor', '#ffffff', 'menuColorNone', 'No color'),
              entry('layout.pageColor', '#fff8e1', 'uiColorIvory', 'Ivory'),
              entry('layout.pageColor', '#fffbd6', 'uiColorPaleYellow', 'Pale yellow'),
              entry('layout.pageColor', '#eaf6ea', 'uiColorPaleGreen', 'Pale green'),
              entry('layout.pageColor', '#e8f1fb', 'uiColorPaleBlue', 'Pale blue'),
              entry('layout.pageColor', '#f2f2f2', 'uiColorPaleGray', 'Pale gray'),
            ] },
          { command: 'layout.pageBorders', id: 'layoutPageBordersButton', icon: 'pageBorders', size: 'large', popup: 'dialog' },
        ] },
      ],
    },
    {
      key: 'references', name: 'References', label: 'ribbonTabReferences', fallback: 'References',
      groups: [
        { key: 'citations', label: 'ribbonGroupCitations', fallback: 'Citations & Bibliography', items: [
          { command: 'references.insertCitation', id: 'referencesInsertCitationButton', icon: 'citation', size: 'large', popup: 'dialog' },
          { command: 'references.manageSources', id: 'referencesManageSourcesButton', icon: 'sources', size: 'large', popup: 'dialog' },
          { command: 'references.bibliography', id: 'referencesBibliographyButton', icon: 'bibliography', size: 'large' },
        ] },
      ],
    },
    {
      key: 'review', name: 'Review', label: 'ribbonTabReview', fallback: 'Review',
      groups: [
        { key: 'proofing', label: 'ribbonGroupProofing', fallback: 'Proofing', items: [
          { command: 'review.spelling', id: 'reviewSpellingButton', icon: 'spelling', size: 'large' },
          { command: 'review.wordCount', id: 'reviewWordCountButton', icon: 'wordCount', size: 'large' },
        ] },
        { key: 'language', label: 'ribbonGroupLanguage', fallback: 'Language', items: [
          { command: 'review.language', id: 'reviewLanguageButton', icon: 'language', size: 'large', popup: 'dialog' },
        ] },
      ],
    },
    {
      key: 'view', name: 'View', label: 'ribbonTabView', fallback: 'View',
      groups: [
        { key: 'zoom', label: 'ribbonGroupZoom', fallback: 'Zoom', items: [
          { command: 'view.zoomDialog', id: 'viewZoomButton', icon: 'zoom', size: 'large', popup: 'dialog' },
          { command: 'view.zoom100', id: 'viewZoom100Button', icon: 'zoom100', size: 'large' },
          { command: 'view.zoomOnePage', id: 'viewZoomOnePageButton', icon: 'onePage', size: 'small' },
          { command: 'view.zoomMultiplePages', id: 'viewZoomMultiplePagesButton', icon: 'multiplePages', size: 'small' },
          { command: 'view.zoomPageWidth', id: 'viewZoomPageWidthButton', icon: 'pageWidth', size: 'small' },
        ] },
      ],
    },
    { key: 'table', name: 'Table', label: 'ribbonTabTable', fallback: 'Table', contextual: 'table', groups: [] },
    { key: 'image', name: 'Picture', label: 'ribbonTabImage', fallback: 'Picture', contextual: 'picture', groups: [] },
    { key: 'object', name: 'Object', label: 'ribbonTabObject', fallback: 'Object', contextual: 'shape', groups: [] },
    { key: 'chart', name: 'Chart', label: 'ribbonTabChart', fallback: 'Chart', contextual: 'chart', groups: [] },
  ];

  // Selected object kinds and the contextual tab each shows.
  const CONTEXT_TABS = Object.freeze({ table: 'table', picture: 'image', shape: 'object', connector: 'object', chart: 'chart' });

  // Details shown under a menu entry (sizes of presets), in millimetres.
  const DETAILS = Object.freeze({
    'menuMarginsNormalDetail': '25.4 mm',
    'menuMarginsNarrowDetail': '12.7 mm',
    'menuMarginsWideDetail': '25.4 mm × 50.8 mm',
    'menuSizeA4Detail': '210 × 297 mm',
    'menuSizeA3Detail': '297 × 420 mm',
    'menuSizeA5Detail': '148 × 210 mm',
    'menuSizeLetterDetail': '215.9 × 279.4 mm',
    'menuSizeLegalDetail': '215.9 × 355.6 mm',
  });

  root.OrlixModules.define('OrlixEditorRibbonLayout', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      const freeze = (value) => {
        if (value && typeof value === 'object') {
          for (const key of Object.keys(value)) freeze(value[key]);
          Object.freeze(value);
        }
        return value;
      };
      return {
        TABS: freeze(TABS),
        HISTORY_GROUP,
        CONTEXT_TABS,
        DETAILS,
        TAB_ORDER: Object.freeze(TABS.map((tab) => tab.key)),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
