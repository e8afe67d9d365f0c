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
        { key: 'list', label: 'ribbonGroupList', fallback: 'List', items: [
          { menu: 'numbering', id: 'homeNumberingButton', icon: 'numbering', size: 'large',
            label: 'menuNumbering', fallback: 'Numbering', entries: [
              entry('list.headingNumbering', undefined, 'menuNumberingHeading', 'Heading'),
            ] },
        ] },
        { key: 'styles', label: 'ribbonGroupStyles', fallback: 'Styles', items: [
          { widget: 'styleGallery', id: 'homeStyleGallery' },
          { menu: 'moreStyles', id: 'homeMoreStylesButton', icon: 'styles', size: 'small',
            label: 'menuMoreStyles', fallback: 'More styles', entries: 'moreStyles' },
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
              entry('insert.sectionBreak', 'continuous', 'menuBreaksContinuous', 'Section break — continuous'),
              entry('insert.sectionBreak', 'even-page', 'menuBreaksEven', 'Section break — even page'),
              entry('insert.sectionBreak', 'odd-page', 'menuBreaksOdd', 'Section break — odd page'),
            ] },
          { command: 'layout.sectionProperties', id: 'layoutPageSetupButton', icon: 'sectionProperties', size: 'large' },
        ] },
      ],
    },
    { key: 'references', name: 'References', label: 'ribbonTabReferences', fallback: 'References', groups: [] },
    {
      key: 'review', name: 'Review', label: 'ribbonTabReview', fallback: 'Review',
      groups: [
        { key: 'proofing', label: 'ribbonGroupProofing', fallback: 'Proofing', items: [
          { command: 'review.wordCount', id: 'reviewWordCountButton', icon: 'wordCount', size: 'large' },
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
