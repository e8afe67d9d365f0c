// A small DOM for editor tests that run under Node: a linkedom document with
// the template element and DOMParser, handed to the script sandbox as globals.
// The sanitizer's library, DOMPurify, needs a DOM that parses as a browser
// does; it runs here over a jsdom window of its own and is handed to the
// sandbox as the global it has in the page (a factory of instances).
import { parseHTML } from 'linkedom';
import { JSDOM } from 'jsdom';
import createDOMPurify from 'dompurify';

let purifyWindow = null;
function purifyFactory() {
  if (!purifyWindow) purifyWindow = new JSDOM('<!doctype html><html><head></head><body></body></html>').window;
  const factory = () => createDOMPurify(purifyWindow);
  factory.sanitize = (...args) => factory().sanitize(...args);
  return factory;
}

// Globals for loadEditorScripts: a fresh document per call.
export function domGlobals() {
  const window = parseHTML('<!doctype html><html><head></head><body></body></html>');
  const { document, DOMParser, Node, HTMLElement, DocumentFragment } = window;
  return { document, DOMParser, Node, HTMLElement, DocumentFragment, DOMPurify: purifyFactory() };
}

// Parses markup into a detached container of the given document.
export function fragmentOf(document, html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}
