// Note records: footnote and endnote records {id, text, html}. The rich text
// is reduced by the content sanitizer to the small inline vocabulary notes may
// hold, and the plain text is always recomputed from it.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentNoteSanitizer', {
    version: '1.0.0',
    needs: ['OrlixDocumentIds', 'OrlixDocumentUnits', 'OrlixDocumentContentSanitizer'],
    optional: [],
    create({ OrlixDocumentIds: ids, OrlixDocumentUnits: units, OrlixDocumentContentSanitizer: sanitizer }) {
      function doc() {
        const found = root.document;
        if (!found) throw new Error('The note sanitizer needs a document to parse note text.');
        return found;
      }

      // Inert parse: template content runs no scripts and loads no images.
      function parse(html) {
        const template = doc().createElement('template');
        template.innerHTML = html;
        return template.content;
      }

      const escapeHtml = units.escapeHtml;

      // Note markup through the one content sanitizer, with the note rules.
      function sanitizeNoteHtml(html) {
        return sanitizer.sanitizeNoteHtml(html);
      }

      function textOf(node) {
        let out = '';
        for (let child = node.firstChild; child; child = child.nextSibling) {
          if (child.nodeType === 3) out += child.data;
          else if (child.nodeType === 1) out += child.localName.toLowerCase() === 'br' ? '\n' : textOf(child);
        }
        return out;
      }

      // Plain text of note html; each line break counts as one line feed.
      function noteTextFromHtml(html) {
        if (typeof html !== 'string' || html === '') return '';
        return textOf(parse(html));
      }

      function htmlFromText(text) {
        return escapeHtml(String(text).replace(/\r\n?/g, '\n')).replace(/\n/g, '<br>');
      }

      // One stored note record made safe. prefix names new ids ("footnote",
      // "endnote"); a record that is not an object becomes an empty "note" record.
      function normalizeNoteRecord(raw, prefix = 'note') {
        if (raw === null || typeof raw !== 'object' || Array.isArray(raw)) {
          return { id: ids.newObjectId('note'), text: '', html: '' };
        }
        const source = typeof raw.html === 'string'
          ? raw.html
          : htmlFromText(typeof raw.text === 'string' ? raw.text : '');
        const html = sanitizeNoteHtml(source);
        return {
          ...raw,
          id: typeof raw.id === 'string' && raw.id !== '' ? raw.id : ids.newObjectId(prefix),
          text: noteTextFromHtml(html),
          html,
        };
      }

      function normalizeNoteList(list, prefix) {
        return Array.isArray(list) ? list.map((record) => normalizeNoteRecord(record, prefix)) : [];
      }

      return { escapeHtml, sanitizeNoteHtml, noteTextFromHtml, normalizeNoteRecord, normalizeNoteList };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
