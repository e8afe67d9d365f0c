// Loads the document model modules, in page order, into a fresh sandbox with a DOM.
import { loadEditorScripts } from './load.mjs';
import { domGlobals } from './dom.mjs';

export const DOCUMENT_MODULE_FILES = [
  'editor/assets/js/document-units.js',
  'editor/assets/js/document-ids.js',
  'editor/assets/js/document-positions.js', 'editor/assets/js/document-page-dom.js', 'editor/assets/js/document-frames.js',
  'editor/assets/js/document-outline-numbering.js',
  'editor/assets/js/document-style-defaults.js',
  'editor/assets/js/document-page-setup.js',
  'editor/assets/js/document-reference-settings.js',
  'editor/assets/js/document-content-sanitizer.js',
  'editor/assets/js/document-note-sanitizer.js',
  'editor/assets/js/document-structure-repair.js',
  'editor/assets/js/document-blocks.js',
  'editor/assets/js/document-model.js',
];

export function loadDocumentModules(extraGlobals = {}) {
  return loadEditorScripts(DOCUMENT_MODULE_FILES, { ...domGlobals(), ...extraGlobals });
}
