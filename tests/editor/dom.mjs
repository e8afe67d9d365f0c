// A small DOM for editor tests that run under Node: a linkedom document with
// the template element and DOMParser, handed to the script sandbox as globals.
import { parseHTML } from 'linkedom';

// Globals for loadEditorScripts: a fresh document per call.
export function domGlobals() {
  const window = parseHTML('<!doctype html><html><head></head><body></body></html>');
  const { document, DOMParser, Node, HTMLElement, DocumentFragment } = window;
  return { document, DOMParser, Node, HTMLElement, DocumentFragment };
}

// Parses markup into a detached container of the given document.
export function fragmentOf(document, html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}
