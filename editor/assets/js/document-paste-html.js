// What a paste brings and what a copy writes: plain text as document HTML,
// the plain text of a payload, pasted HTML normalised for the document in the
// three paste modes (through the content sanitizer and the fragment repair),
// and the clipboard reads and writes through the platform facade or a copy
// event's own clipboard data.
(function (root) {
  'use strict';

  const MODES = Object.freeze(['source', 'merge', 'text']);

  root.OrlixModules.define('OrlixDocumentPasteHtml', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentUnits', 'OrlixDocumentContentSanitizer', 'OrlixDocumentStructureRepair'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentUnits: units, OrlixDocumentContentSanitizer: sanitizer,
      OrlixDocumentStructureRepair: repair }, scope) {
      const { describe } = modules;
      const isFn = (value) => typeof value === 'function';
      const MAX_HTML = sanitizer.MAX_HTML;

      function doc() {
        if (!scope.document) throw new Error('Pasting needs a document to parse markup.');
        return scope.document;
      }

      // Text with line feeds: each line a paragraph (an empty one a line
      // break); text without a line feed stays inline.
      function plainTextToDocumentHtml(text) {
        if (typeof text !== 'string') throw new TypeError(`plainTextToDocumentHtml needs a text, got ${describe(text)}`);
        const normal = text.replace(/\r\n?/g, '\n');
        if (!normal.includes('\n')) return units.escapeHtml(normal);
        return normal.split('\n').map((line) => (line ? `<p>${units.escapeHtml(line)}</p>` : '<p><br></p>')).join('');
      }

      function textOfHtml(html) {
        const template = doc().createElement('template');
        template.innerHTML = html;
        const holder = doc().createElement('div');
        holder.append(template.content);
        return holder.textContent || '';
      }

      // The text flavour when there is one, else the text of the HTML.
      function clipboardPlainText(html, text) {
        if (typeof text === 'string' && text !== '') return text;
        if (typeof html !== 'string' || html === '') return '';
        return textOfHtml(html.slice(0, MAX_HTML)).slice(0, MAX_HTML);
      }

      const sanitizeDocumentPasteHtml = (html, mode) => sanitizer.sanitizeDocumentPasteHtml(html, mode);

      // The HTML a paste inserts: in "text" mode or without HTML the plain
      // text; otherwise the sanitized HTML, or the plain text when nothing
      // is left of it. Repaired as a fragment (tables squared, very long
      // paragraphs of line breaks cut).
      function normalizedDocumentPasteHtml(html, text, mode = 'source') {
        if (!MODES.includes(mode)) throw new RangeError(`Unknown paste mode ${describe(mode)}`);
        let result = '';
        if (mode !== 'text' && typeof html === 'string' && html !== '') result = sanitizeDocumentPasteHtml(html, mode);
        if (!result) {
          const plain = clipboardPlainText(mode === 'text' ? '' : html, text);
          result = plain ? plainTextToDocumentHtml(plain) : '';
        }
        return result && hasBlockContent(result) ? repair.repairFragmentHtml(result) : result;
      }

      function topLevelNodes(html) {
        const template = doc().createElement('template');
        template.innerHTML = typeof html === 'string' ? html : '';
        return Array.from(template.content.childNodes);
      }

      function hasBlockContent(html) {
        return topLevelNodes(html).some((node) => node.nodeType === 1
          && (sanitizer.BLOCK_TAGS.includes(node.localName.toLowerCase()) || node.localName.toLowerCase() === 'div'));
      }

      // Writes both flavours into a copy or cut event's clipboard data.
      function writeClipboardEvent(event, html, text) {
        const data = event && event.clipboardData;
        if (!data || !isFn(data.setData)) return false;
        if (html) data.setData('text/html', html);
        data.setData('text/plain', typeof text === 'string' ? text : '');
        event.preventDefault();
        return true;
      }

      function desktopClipboardAvailable(facade) {
        return Boolean(facade && facade.api && isFn(facade.api.clipboardWriteHtml) && isFn(facade.api.clipboardReadOffice));
      }

      // Writes HTML and text through the desktop clipboard, else the web
      // clipboard, else text only, else the web view's copy command.
      // {success, method, rich}.
      async function writeClipboard(facade, html, text) {
        const plain = typeof text === 'string' ? text : '';
        const api = facade && facade.api;
        const attempts = [
          ['desktop', true, () => (api && isFn(api.clipboardWriteHtml) ? api.clipboardWriteHtml(html || '', plain) : undefined)],
          ['web', true, () => (facade && facade.clipboard && isFn(facade.clipboard.writeHtml) && html ? facade.clipboard.writeHtml(html, plain) : undefined)],
          ['text', false, () => (facade && facade.clipboard && isFn(facade.clipboard.writeText) ? facade.clipboard.writeText(plain) : undefined)],
        ];
        for (const [method, rich, attempt] of attempts) {
          try {
            const pending = attempt();
            if (pending === undefined) continue;
            const result = await pending;
            if (result !== false) return { success: true, method, rich: rich && Boolean(html) };
          } catch (error) {
            if (scope.console) scope.console.warn('[Orlix Write] Clipboard write failed:', method, error && error.message ? error.message : error);
          }
        }
        try {
          if (isFn(doc().execCommand) && doc().execCommand('copy')) return { success: true, method: 'command', rich: false };
        } catch (error) { /* the last way failed too */ }
        return { success: false, method: '', rich: false };
      }

      // {text, html, method} from the facade's rich read, else its separate
      // text and HTML reads; null when nothing could be read.
      async function readClipboard(facade) {
        const clipboard = facade && facade.clipboard;
        if (!clipboard) return null;
        try {
          if (isFn(clipboard.read)) {
            const found = await clipboard.read();
            if (found && typeof found === 'object') {
              return { text: String(found.text || ''), html: String(found.html || ''), office: String(found.office || ''), method: 'rich' };
            }
          }
        } catch (error) {
          if (scope.console) scope.console.warn('[Orlix Write] Clipboard read failed:', error && error.message ? error.message : error);
        }
        try {
          const [text, html] = await Promise.all([
            isFn(clipboard.readText) ? clipboard.readText() : '',
            isFn(clipboard.readHtml) ? clipboard.readHtml() : '',
          ]);
          return { text: String(text || ''), html: String(html || ''), office: '', method: 'separate' };
        } catch (error) {
          return null;
        }
      }

      return {
        MODES, MAX_HTML,
        plainTextToDocumentHtml, clipboardPlainText, sanitizeDocumentPasteHtml, normalizedDocumentPasteHtml,
        hasBlockContent, topLevelNodes, writeClipboardEvent, writeClipboard, readClipboard, desktopClipboardAvailable,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
