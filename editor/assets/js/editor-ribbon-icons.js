// Ribbon icons: 24×24 line drawings by name, drawn with the current text
// colour (the ribbon's style sheet sets stroke and fill).
(function (root) {
  'use strict';

  const ICONS = Object.freeze({
    new: '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M12 11v6M9 14h6"/>',
    open: '<path d="M3 7h6l2 2h10v10H3z"/><path d="M3 11h18"/>',
    recent: '<circle cx="12" cy="12" r="8"/><path d="M12 8v4l3 2"/>',
    language: '<circle cx="12" cy="12" r="9"/><path d="M3 12h18"/><path d="M12 3c3.5 3.5 3.5 14.5 0 18M12 3c-3.5 3.5-3.5 14.5 0 18"/>',
    save: '<path d="M4 4h13l3 3v13H4z"/><path d="M8 4v5h8V4"/><path d="M8 20v-6h8v6"/>',
    saveAs: '<path d="M4 4h11l3 3v5"/><path d="M4 4v16h8"/><path d="M8 4v5h7V4"/><path d="M14 20l1-3 5-5 2 2-5 5z"/>',
    print: '<path d="M7 9V3h10v6"/><path d="M7 17H4v-8h16v8h-3"/><path d="M7 14h10v7H7z"/>',
    export: '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M12 10v7M9 14l3 3 3-3"/>',
    properties: '<path d="M6 3h8l4 4v14H6z"/><path d="M9 11h6M9 14h6M9 17h4"/>',
    evidence: '<path d="M12 3l7 3v5c0 5-3 8-7 10-4-2-7-5-7-10V6z"/><path d="M9 12l2 2 4-4"/>',
    verifySubmissions: '<path d="M4 5h16M4 12h16M4 19h10"/><path d="M15 18l2 2 4-4"/>',
    settings: '<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/><circle cx="12" cy="12" r="6.5"/>',
    about: '<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/><path d="M12 7.5v.5"/>',
    undo: '<path d="M9 7L4 12l5 5"/><path d="M4 12h10a6 6 0 0 1 0 12"/>',
    redo: '<path d="M15 7l5 5-5 5"/><path d="M20 12H10a6 6 0 0 0 0 12"/>',
    history: '<circle cx="12" cy="12" r="8"/><path d="M12 8v4l3 2"/><path d="M4 4v4h4"/>',
    clearFormatting: '<path d="M5 5h11M10 5l-3 14"/><path d="M14 14l6 6M20 14l-6 6"/>',
    numbering: '<path d="M10 6h10M10 12h10M10 18h10"/><path d="M4 5l1.5-1v5"/><path d="M3.5 14.5a1.5 1.5 0 1 1 2.5 1L3.5 19H6.5"/>',
    styles: '<path d="M4 19l5-14h2l5 14"/><path d="M6.5 13h7"/><path d="M18 9v10"/>',
    manageStyles: '<path d="M4 19l5-14h2l5 14"/><path d="M6.5 13h7"/><circle cx="19" cy="17" r="2.5"/>',
    goTo: '<path d="M6 3h8l4 4v14H6z"/><path d="M9 14h6M12 11l3 3-3 3"/>',
    selectAll: '<path d="M4 4h4M16 4h4v4M20 16v4h-4M8 20H4v-4M4 8v8M20 8v8M8 4h8M8 20h8" stroke-dasharray="2 2"/><path d="M8 9h8M8 12h8M8 15h5"/>',
    pageBreak: '<path d="M6 3v6h12V3"/><path d="M6 21v-6h12v6"/><path d="M3 12h3M9 12h2M13 12h2M18 12h3"/>',
    blankPage: '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/>',
    header: '<path d="M5 3h14v18H5z"/><path d="M8 7h8" stroke-width="2.4"/><path d="M8 12h8M8 15h8M8 18h5"/>',
    footer: '<path d="M5 3h14v18H5z"/><path d="M8 6h8M8 9h8M8 12h5"/><path d="M8 17h8" stroke-width="2.4"/>',
    pageNumber: '<path d="M5 3h14v18H5z"/><path d="M11 15l1.5-1v5"/>',
    margins: '<path d="M5 3h14v18H5z"/><path d="M8 3v18M16 3v18M5 6h14M5 18h14" stroke-dasharray="2 2"/>',
    orientation: '<path d="M4 8h10v12H4z"/><path d="M10 4h10v8"/><path d="M16 14l2 2 2-2"/>',
    size: '<path d="M5 3h14v18H5z"/><path d="M9 8h6M12 8v8M9 16h6"/>',
    columns: '<path d="M4 4h16v16H4z"/><path d="M12 4v16"/><path d="M6.5 8h3M6.5 11h3M6.5 14h3M14.5 8h3M14.5 11h3M14.5 14h3"/>',
    breaks: '<path d="M6 3v5h12V3"/><path d="M6 21v-5h12v5"/><path d="M3 12h18" stroke-dasharray="2 2"/>',
    sectionProperties: '<path d="M5 3h14v18H5z"/><circle cx="12" cy="12" r="3"/><path d="M12 7v2M12 15v2M7 12h2M15 12h2"/>',
    dateTime: '<rect x="4" y="5" width="16" height="15" rx="2"/><path d="M4 10h16M9 3v4M15 3v4"/><path d="M12 13v3l2 1"/>',
    symbol: '<path d="M7 19h3v-3a6 6 0 1 1 4 0v3h3"/>',
    wordCount: '<path d="M4 6h16M4 10h16M4 14h10"/><path d="M16 16l2 2 4-4"/>',
    zoom: '<circle cx="10" cy="10" r="6"/><path d="M14.5 14.5L20 20"/><path d="M7 10h6M10 7v6"/>',
    zoom100: '<circle cx="10" cy="10" r="6"/><path d="M14.5 14.5L20 20"/><path d="M8 8l1-1v6M11.5 8.5a1.5 1.5 0 0 1 3 0v3a1.5 1.5 0 0 1-3 0z"/>',
    onePage: '<path d="M7 3h10v18H7z"/><path d="M10 7h4M10 10h4M10 13h4"/>',
    multiplePages: '<path d="M3 5h8v14H3zM13 5h8v14h-8z"/><path d="M5 9h4M5 12h4M15 9h4M15 12h4"/>',
    pageWidth: '<path d="M6 3h12v18H6z"/><path d="M2 12h6M16 12h6M4 10l-2 2 2 2M20 10l2 2-2 2"/>',
  });

  root.OrlixModules.define('OrlixEditorRibbonIcons', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      return { ICONS, has: (name) => Object.prototype.hasOwnProperty.call(ICONS, name) };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
