// Note records: footnote and endnote records {id, text, html}. The rich text
// is reduced to the small inline vocabulary notes may hold, and the plain text
// is always recomputed from it.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentNoteSanitizer', {
    version: '1.0.0',
    needs: ['OrlixDocumentIds', 'OrlixDocumentUnits'],
    optional: [],
    create({ OrlixDocumentIds: ids, OrlixDocumentUnits: units }) {
      const ALLOWED_TAGS = new Set([
        'span', 'strong', 'b', 'em', 'i', 'u', 's', 'strike', 'sub', 'sup', 'a', 'ins', 'del', 'br',
      ]);
      // Never shown as text, so never part of a note's text either.
      const DROPPED_TAGS = new Set(['script', 'style', 'template', 'noscript', 'title', 'head', 'iframe', 'object', 'embed']);
      const STYLE_PROPERTIES = new Set([
        'font-family', 'font-size', 'color', 'background-color', 'font-weight', 'font-style',
        'text-decoration', 'text-decoration-line', 'vertical-align', 'letter-spacing',
        'text-transform', 'font-variant',
      ]);
      const CHANGE_ATTRIBUTES = new Set([
        'data-doc-change-id', 'data-doc-change-author', 'data-doc-change-time', 'data-doc-change-type',
      ]);
      const LINK_PREFIXES = ['http:', 'https:', 'mailto:', '#'];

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

      function safeHref(value) {
        const trimmed = String(value).trim().toLowerCase();
        return LINK_PREFIXES.some((prefix) => trimmed.startsWith(prefix));
      }

      function cleanStyle(value) {
        const kept = units.inlineStyleEntries(value)
          .filter(([property, text]) => STYLE_PROPERTIES.has(property) && !/[<>]/.test(text));
        return units.inlineStyleText(kept);
      }

      function cleanAttributes(element, tag) {
        for (const attribute of Array.from(element.attributes)) {
          const name = attribute.name.toLowerCase();
          let keep = false;
          if (name === 'style') {
            const style = cleanStyle(attribute.value);
            if (style) {
              element.setAttribute('style', style);
              continue;
            }
          } else if (name === 'href') {
            keep = tag === 'a' && safeHref(attribute.value);
          } else if (CHANGE_ATTRIBUTES.has(name)) {
            keep = tag === 'ins' || tag === 'del';
          }
          if (!keep) element.removeAttribute(attribute.name);
        }
      }

      function cleanChildren(parent) {
        let node = parent.firstChild;
        while (node) {
          const next = node.nextSibling;
          if (node.nodeType === 1) {
            const tag = node.localName.toLowerCase();
            if (DROPPED_TAGS.has(tag)) {
              node.remove();
              node = next;
              continue;
            }
            cleanChildren(node);
            if (ALLOWED_TAGS.has(tag)) {
              cleanAttributes(node, tag);
            } else {
              while (node.firstChild) parent.insertBefore(node.firstChild, node);
              node.remove();
            }
          } else if (node.nodeType !== 3) {
            node.remove();
          }
          node = next;
        }
      }

      function sanitizeNoteHtml(html) {
        if (typeof html !== 'string' || html === '') return '';
        const fragment = parse(html);
        cleanChildren(fragment);
        const holder = doc().createElement('div');
        holder.append(fragment);
        return holder.innerHTML;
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
