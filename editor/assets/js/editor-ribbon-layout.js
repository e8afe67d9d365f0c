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
    key: 'history', label: 'ribbon.group.history', fallback: 'History',
    items: Object.freeze([
      { command: 'history.undo', id: 'HistoryUndoButton', icon: 'undo', size: 'large' },
      { command: 'history.redo', id: 'HistoryRedoButton', icon: 'redo', size: 'large' },
      { command: 'history.show', id: 'HistoryShowButton', icon: 'history', size: 'small', popup: 'dialog' },
    ]),
  });

  const entry = (command, args, label, fallback, detail) => ({ command, args, label, fallback, detail });

  const TABS = [
    {
      key: 'file', name: 'File', label: 'ribbon.tab.file', fallback: 'File',
      groups: [
        { key: 'file', label: 'ribbon.group.file', fallback: 'File', items: [
          { command: 'file.new', id: 'fileNewButton', icon: 'new', size: 'large' },
          { command: 'file.open', id: 'fileOpenButton', icon: 'open', size: 'large' },
          { widget: 'recentFiles', id: 'fileRecentButton', icon: 'recent', size: 'large' },
          { command: 'file.save', id: 'fileSaveButton', icon: 'save', size: 'large' },
          { command: 'file.saveAs', id: 'fileSaveAsButton', icon: 'saveAs', size: 'large' },
        ] },
        { key: 'document', label: 'ribbon.group.document', fallback: 'Document', items: [
          { command: 'file.properties', id: 'fileDocumentPropertiesButton', icon: 'properties', size: 'large' },
        ] },
        { key: 'evidence', label: 'ribbon.group.evidence', fallback: 'Evidence', items: [
          { command: 'file.evidence', id: 'evidenceOfAuthorshipButton', icon: 'evidence', size: 'large' },
        ] },
        { key: 'help', label: 'ribbon.group.help', fallback: 'Help', items: [
          { command: 'help.about', id: 'fileAboutButton', icon: 'about', size: 'large' },
        ] },
      ],
    },
    {
      key: 'home', name: 'Home', label: 'ribbon.tab.home', fallback: 'Home',
      groups: [
        { key: 'font', label: 'ribbon.group.font', fallback: 'Font', rows: 2, items: [
          { widget: 'fontFamily', id: 'fontFamilySelect' },
          { widget: 'fontSize', id: 'fontSizeInput' },
          { command: 'format.grow', id: 'homeGrowFontButton', glyph: 'A+', size: 'small' },
          { command: 'format.shrink', id: 'homeShrinkFontButton', glyph: 'A−', size: 'small' },
          { menu: 'changeCase', id: 'homeChangeCaseButton', glyph: 'Aa', size: 'small',
            label: 'command.format.changeCase', fallback: 'Change capitalization', entries: [
              entry('format.changeCase', 'lower', 'menu.case.lower', 'lowercase'),
              entry('format.changeCase', 'upper', 'menu.case.upper', 'UPPERCASE'),
              entry('format.changeCase', 'title', 'menu.case.title', 'Capitalize Each Word'),
            ] },
          { break: true },
          { command: 'format.bold', id: 'homeBoldButton', glyph: 'B', glyphClass: 'is-bold', size: 'small' },
          { command: 'format.italic', id: 'homeItalicButton', glyph: 'I', glyphClass: 'is-italic', size: 'small' },
          { command: 'format.underline', id: 'homeUnderlineButton', glyph: 'U', glyphClass: 'is-underline', size: 'small' },
          { command: 'format.strikethrough', id: 'homeStrikethroughButton', glyph: 'S', glyphClass: 'is-strike', size: 'small' },
          { command: 'format.subscript', id: 'homeSubscriptButton', glyph: 'x₂', size: 'small' },
          { command: 'format.superscript', id: 'homeSuperscriptButton', glyph: 'x²', size: 'small' },
          { command: 'format.clear', id: 'homeClearFormattingButton', icon: 'clearFormatting', size: 'small' },
        ] },
        { key: 'list', label: 'ribbon.group.list', fallback: 'List', items: [
          { menu: 'numbering', id: 'homeNumberingButton', icon: 'numbering', size: 'large',
            label: 'menu.numbering', fallback: 'Numbering', entries: [
              entry('list.headingNumbering', undefined, 'menu.numbering.heading', 'Heading'),
            ] },
        ] },
        { key: 'styles', label: 'ribbon.group.styles', fallback: 'Styles', items: [
          { widget: 'styleGallery', id: 'homeStyleGallery' },
          { menu: 'moreStyles', id: 'homeMoreStylesButton', icon: 'styles', size: 'small',
            label: 'menu.moreStyles', fallback: 'More styles', entries: 'moreStyles' },
          { command: 'style.manage', id: 'homeManageStylesButton', icon: 'manageStyles', size: 'small' },
        ] },
        { key: 'editing', label: 'ribbon.group.editing', fallback: 'Editing', items: [
          { command: 'edit.goToPage', id: 'homeGoToButton', icon: 'goTo', size: 'small' },
          { command: 'edit.selectAll', id: 'homeSelectAllButton', icon: 'selectAll', size: 'small' },
        ] },
      ],
    },
    {
      key: 'insert', name: 'Insert', label: 'ribbon.tab.insert', fallback: 'Insert',
      groups: [
        { key: 'pages', label: 'ribbon.group.pages', fallback: 'Pages', items: [
          { command: 'insert.pageBreak', id: 'insertPageBreakButton', icon: 'pageBreak', size: 'large' },
          { command: 'insert.blankPage', id: 'insertBlankPageButton', icon: 'blankPage', size: 'large' },
        ] },
        { key: 'headerFooter', label: 'ribbon.group.headerFooter', fallback: 'Header & Footer', items: [
          { command: 'insert.header', id: 'insertHeaderButton', icon: 'header', size: 'large' },
          { command: 'insert.footer', id: 'insertFooterButton', icon: 'footer', size: 'large' },
          { command: 'insert.pageNumber', id: 'insertPageNumberButton', icon: 'pageNumber', size: 'large' },
        ] },
      ],
    },
    { key: 'draw', name: 'Draw', label: 'ribbon.tab.draw', fallback: 'Draw', groups: [] },
    {
      key: 'layout', name: 'Layout', label: 'ribbon.tab.layout', fallback: 'Layout',
      groups: [
        { key: 'pageSetup', label: 'ribbon.group.pageSetup', fallback: 'Page Setup', items: [
          { menu: 'margins', id: 'layoutMarginsButton', icon: 'margins', size: 'large',
            label: 'command.layout.margins', fallback: 'Margins', entries: [
              entry('layout.margins', 'normal', 'menu.margins.normal', 'Normal', 'menu.margins.normalDetail'),
              entry('layout.margins', 'narrow', 'menu.margins.narrow', 'Narrow', 'menu.margins.narrowDetail'),
              entry('layout.margins', 'wide', 'menu.margins.wide', 'Wide', 'menu.margins.wideDetail'),
              entry('layout.margins', 'custom', 'menu.margins.custom', 'Custom margins…'),
            ] },
          { menu: 'orientation', id: 'layoutOrientationButton', icon: 'orientation', size: 'large',
            label: 'command.layout.orientation', fallback: 'Orientation', entries: [
              entry('layout.orientation', 'portrait', 'menu.orientation.portrait', 'Portrait'),
              entry('layout.orientation', 'landscape', 'menu.orientation.landscape', 'Landscape'),
            ] },
          { menu: 'size', id: 'layoutSizeButton', icon: 'size', size: 'large',
            label: 'command.layout.size', fallback: 'Size', entries: [
              entry('layout.size', 'A4', 'menu.size.a4', 'A4', 'menu.size.a4Detail'),
              entry('layout.size', 'A3', 'menu.size.a3', 'A3', 'menu.size.a3Detail'),
              entry('layout.size', 'A5', 'menu.size.a5', 'A5', 'menu.size.a5Detail'),
              entry('layout.size', 'Letter', 'menu.size.letter', 'Letter', 'menu.size.letterDetail'),
              entry('layout.size', 'Legal', 'menu.size.legal', 'Legal', 'menu.size.legalDetail'),
            ] },
          { menu: 'columns', id: 'layoutColumnsButton', icon: 'columns', size: 'large',
            label: 'command.layout.columns', fallback: 'Columns', entries: [
              entry('layout.columns', 1, 'menu.columns.one', 'One column'),
              entry('layout.columns', 2, 'menu.columns.two', 'Two columns'),
              entry('layout.columns', 3, 'menu.columns.three', 'Three columns'),
            ] },
          { menu: 'breaks', id: 'layoutBreaksButton', icon: 'breaks', size: 'large',
            label: 'menu.breaks', fallback: 'Breaks', entries: [
              entry('insert.pageBreak', undefined, 'menu.breaks.page', 'Page break'),
              entry('insert.sectionBreak', 'next-page', 'menu.breaks.section', 'Section break'),
              entry('insert.sectionBreak', 'continuous', 'menu.breaks.continuous', 'Section break — continuous'),
              entry('insert.sectionBreak', 'even-page', 'menu.breaks.even', 'Section break — even page'),
              entry('insert.sectionBreak', 'odd-page', 'menu.breaks.odd', 'Section break — odd page'),
            ] },
          { command: 'layout.sectionProperties', id: 'layoutPageSetupButton', icon: 'sectionProperties', size: 'large' },
        ] },
      ],
    },
    { key: 'references', name: 'References', label: 'ribbon.tab.references', fallback: 'References', groups: [] },
    {
      key: 'review', name: 'Review', label: 'ribbon.tab.review', fallback: 'Review',
      groups: [
        { key: 'proofing', label: 'ribbon.group.proofing', fallback: 'Proofing', items: [
          { command: 'review.wordCount', id: 'reviewWordCountButton', icon: 'wordCount', size: 'large' },
        ] },
      ],
    },
    { key: 'view', name: 'View', label: 'ribbon.tab.view', fallback: 'View', groups: [] },
    { key: 'table', name: 'Table', label: 'ribbon.tab.table', fallback: 'Table', contextual: 'table', groups: [] },
    { key: 'image', name: 'Picture', label: 'ribbon.tab.image', fallback: 'Picture', contextual: 'picture', groups: [] },
    { key: 'object', name: 'Object', label: 'ribbon.tab.object', fallback: 'Object', contextual: 'shape', groups: [] },
    { key: 'chart', name: 'Chart', label: 'ribbon.tab.chart', fallback: 'Chart', contextual: 'chart', groups: [] },
  ];

  // Selected object kinds and the contextual tab each shows.
  const CONTEXT_TABS = Object.freeze({ table: 'table', picture: 'image', shape: 'object', connector: 'object', chart: 'chart' });

  // Details shown under a menu entry (sizes of presets), in millimetres.
  const DETAILS = Object.freeze({
    'menu.margins.normalDetail': '25.4 mm',
    'menu.margins.narrowDetail': '12.7 mm',
    'menu.margins.wideDetail': '25.4 mm × 50.8 mm',
    'menu.size.a4Detail': '210 × 297 mm',
    'menu.size.a3Detail': '297 × 420 mm',
    'menu.size.a5Detail': '148 × 210 mm',
    'menu.size.letterDetail': '215.9 × 279.4 mm',
    'menu.size.legalDetail': '215.9 × 355.6 mm',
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
