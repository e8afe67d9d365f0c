// Structure repair: mends stored or pasted content markup before layout —
// tables whose rows were split and wrapped in spans, ragged table grids, stray
// line breaks at the edges of old paragraphs, and very long paragraphs made of
// line breaks. Also normalizes the proofing language and clears whole-paragraph
// direct formatting before a paragraph style is applied.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentStructureRepair', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentContentSanitizer'],
    optional: [],
    create({ OrlixDocumentUnits: units, OrlixDocumentIds: ids, OrlixDocumentContentSanitizer: sanitizer }) {
      const CURRENT_STRUCTURE_VERSION = 3;
      const CELL_TEXT_STYLES = [
        'font-family', 'font-size', 'font-weight', 'font-style', 'text-decoration',
        'text-decoration-line', 'color', 'background-color',
      ];
      const DIRECT_STYLE_PROPERTIES = ['font-family', 'font-size', 'font-weight', 'font-style', 'text-decoration', 'color'];
      const TEXT_BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);
      const HEADINGS = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
      const CELL_PAYLOAD = 'img,table,svg,canvas,input,select,textarea,hr,.doc-shape,.doc-formula,.doc-object,.doc-chart,[data-field]';
      const LONG_PARAGRAPH_BREAKS = 8;
      const LONG_PARAGRAPH_CHARACTERS = 2000;
      const MIN_SPLIT_SEGMENTS = 4;
      // A stored column count beyond this is not trusted for padding rows.
      const MAX_LOGICAL_COLUMNS = 1000;
      const TOKEN = /<!--[\s\S]*?(?:-->|$)|<(\/?)([a-zA-Z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;

      function doc() {
        const found = root.document;
        if (!found) throw new Error('The structure repair needs a document to parse markup.');
        return found;
      }

      function isRecord(value) {
        return value !== null && typeof value === 'object' && !Array.isArray(value);
      }

      function tagOf(node) {
        return node && node.nodeType === 1 ? node.localName.toLowerCase() : '';
      }

      function isBlankText(text) {
        return !/[^\s\u200b]/.test(text);
      }

      function serialize(container) {
        const holder = doc().createElement('div');
        for (const node of Array.from(container.childNodes)) holder.appendChild(node);
        return holder.innerHTML;
      }

      // ---- Malformed table source (works on the raw text: the HTML parser would
      // move spans that wrap rows out of the table before we could see them).

      function tokens(html) {
        const list = [];
        TOKEN.lastIndex = 0;
        let match;
        while ((match = TOKEN.exec(html)) !== null) {
          list.push({
            start: match.index,
            end: match.index + match[0].length,
            text: match[0],
            closing: match[1] === '/',
            name: match[2] ? match[2].toLowerCase() : '',
          });
        }
        return list;
      }

      function parseOne(html, selector) {
        const template = doc().createElement('template');
        template.innerHTML = html;
        return template.content.querySelector(selector);
      }

      function spanStyle(openTag) {
        const span = parseOne(`${openTag}</span>`, 'span');
        return span ? span.getAttribute('style') || '' : '';
      }

      function directCells(row) {
        return Array.from(row.children).filter((cell) => tagOf(cell) === 'td' || tagOf(cell) === 'th');
      }

      function applySpanStyles(row, styles) {
        for (const style of styles) {
          const entries = units.inlineStyleEntries(style).filter(([property]) => CELL_TEXT_STYLES.includes(property));
          for (const cell of directCells(row)) {
            for (const [property, value] of entries) units.setInlineStyle(cell, property, value);
          }
        }
      }

      function cellIsBlank(cell) {
        return isBlankText(cell.textContent || '') && !cell.querySelector(CELL_PAYLOAD);
      }

      const INLINE_EDGE = (node) => node && (node.nodeType === 3 || ['span', 'b', 'strong', 'i', 'em', 'u', 's', 'a', 'sub', 'sup', 'font'].includes(tagOf(node)));

      // Cells with the same id become one: a blank first cell takes the later
      // content; different non-blank content is kept after it, never dropped.
      function mergeCell(first, later) {
        if (cellIsBlank(first)) {
          while (first.firstChild) first.firstChild.remove();
          while (later.firstChild) first.appendChild(later.firstChild);
        } else if (!cellIsBlank(later) && later.innerHTML !== first.innerHTML) {
          if (INLINE_EDGE(first.lastChild) && INLINE_EDGE(later.firstChild)) first.appendChild(doc().createElement('br'));
          while (later.firstChild) first.appendChild(later.firstChild);
        }
        for (const property of CELL_TEXT_STYLES) {
          const value = units.getInlineStyle(later, property);
          if (value) units.setInlineStyle(first, property, value);
        }
      }

      function mergeRow(target, later) {
        const byId = new Map();
        for (const cell of directCells(target)) {
          const id = cell.getAttribute('data-doc-cell-id');
          if (id && !byId.has(id)) byId.set(id, cell);
        }
        for (const cell of directCells(later)) {
          const id = cell.getAttribute('data-doc-cell-id');
          if (id && byId.has(id)) {
            mergeCell(byId.get(id), cell);
          } else {
            target.appendChild(cell);
            if (id) byId.set(id, cell);
          }
        }
      }

      // Splits a tbody's raw content into rows (with the styles of the spans
      // that enclose them) and other material.
      function readBody(body) {
        const items = [];
        const spans = [];
        let row = null;
        let nested = 0;
        let wrapped = false;
        const closeRow = (end) => {
          items.push({ kind: 'row', html: body.slice(row.start, end), styles: row.styles });
          row = null;
        };
        let last = 0;
        for (const token of tokens(body)) {
          if (!row) {
            const between = body.slice(last, token.start);
            if (!isBlankText(between)) items.push({ kind: 'other', html: between });
          }
          last = token.end;
          if (row) {
            if (token.name === 'table') nested += token.closing ? -1 : 1;
            if (nested > 0) continue;
            nested = 0;
            if (token.name === 'tr' && !token.closing) {
              closeRow(token.start);
            } else if (token.name === 'tr' && token.closing) {
              closeRow(token.end);
              continue;
            } else {
              continue;
            }
          }
          if (token.name === 'tr' && !token.closing) {
            row = { start: token.start, styles: spans.slice() };
            if (spans.length) wrapped = true;
            nested = 0;
          } else if (token.name === 'span') {
            if (token.closing) spans.pop();
            else spans.push(spanStyle(token.text));
          } else if (token.name !== 'tr' && !token.text.startsWith('<!--')) {
            items.push({ kind: 'other', html: token.text });
          }
        }
        if (row) closeRow(body.length);
        else if (!isBlankText(body.slice(last))) items.push({ kind: 'other', html: body.slice(last) });
        return { items, wrapped };
      }

      function rowIdOf(html) {
        const match = /^<tr\b((?:[^>"']|"[^"]*"|'[^']*')*)>/i.exec(html);
        const row = match ? parseOne(`<table><tbody>${match[0]}</tr></tbody></table>`, 'tr') : null;
        return row ? row.getAttribute('data-doc-row-id') || '' : '';
      }

      function rebuildBody(body) {
        const { items, wrapped } = readBody(body);
        const rows = items.filter((item) => item.kind === 'row');
        const seen = new Set();
        let repeated = false;
        for (const item of rows) {
          item.id = rowIdOf(item.html);
          if (item.id && seen.has(item.id)) repeated = true;
          if (item.id) seen.add(item.id);
        }
        if (!wrapped && !repeated) return null;

        const order = [];
        const byId = new Map();
        const others = [];
        for (const item of items) {
          if (item.kind === 'other') {
            others.push(item.html);
            continue;
          }
          const row = parseOne(`<table><tbody>${item.html}</tbody></table>`, 'tr');
          if (!row) continue;
          applySpanStyles(row, item.styles);
          if (item.id && byId.has(item.id)) {
            mergeRow(byId.get(item.id), row);
          } else {
            if (item.id) byId.set(item.id, row);
            order.push(row);
          }
        }
        return others.join('') + order.map((row) => row.outerHTML).join('');
      }

      function repairTable(table) {
        const list = tokens(table);
        const open = list[0];
        const close = list[list.length - 1];
        let inner = repairTablesIn(table.slice(open.end, close.start));
        const innerTokens = tokens(inner);
        let depth = 0;
        let bodyStart = -1;
        let bodyEnd = -1;
        for (const token of innerTokens) {
          if (token.name === 'table') depth += token.closing ? -1 : 1;
          if (depth !== 0 || token.name !== 'tbody') continue;
          if (!token.closing && bodyStart < 0) bodyStart = token.end;
          else if (token.closing && bodyStart >= 0) {
            bodyEnd = token.start;
            break;
          }
        }
        if (bodyStart >= 0) {
          if (bodyEnd < 0) bodyEnd = inner.length;
          const rebuilt = rebuildBody(inner.slice(bodyStart, bodyEnd));
          if (rebuilt !== null) inner = inner.slice(0, bodyStart) + rebuilt + inner.slice(bodyEnd);
        }
        return table.slice(0, open.end) + inner + table.slice(close.start);
      }

      // Repairs every table in a piece of raw markup, innermost first.
      function repairTablesIn(html) {
        if (!/<table\b/i.test(html)) return html;
        let out = '';
        let depth = 0;
        let start = -1;
        let copied = 0;
        for (const token of tokens(html)) {
          if (token.name !== 'table') continue;
          if (!token.closing) {
            if (depth === 0) start = token.start;
            depth += 1;
          } else if (depth > 0) {
            depth -= 1;
            if (depth === 0) {
              out += html.slice(copied, start) + repairTable(html.slice(start, token.end));
              copied = token.end;
            }
          }
        }
        return out + html.slice(copied);
      }

      // ---- Table grid.

      const tableRows = units.tableRows;

      function span(cell, name) {
        const value = parseInt(cell.getAttribute(name) || '1', 10);
        return Number.isFinite(value) && value > 0 ? value : 1;
      }

      // Row widths that count the columns covered by row spans from above, so
      // a row next to a tall cell is not mistaken for a short one.
      function rowWidths(rows) {
        let pending = [];
        return rows.map((row) => {
          const occupied = pending.map((count) => count > 0);
          const next = pending.map((count) => Math.max(0, count - 1));
          let column = 0;
          for (const cell of directCells(row)) {
            while (occupied[column]) column += 1;
            const columns = span(cell, 'colspan');
            const rowsDown = span(cell, 'rowspan');
            for (let k = 0; k < columns; k += 1) {
              occupied[column + k] = true;
              next[column + k] = rowsDown - 1;
            }
            column += columns;
          }
          pending = next;
          return occupied.lastIndexOf(true) + 1;
        });
      }

      function repairTableGrid(table) {
        let changed = false;
        const rows = tableRows(table);
        const widths = rowWidths(rows);
        const declared = parseInt(table.getAttribute('data-logical-column-count') || '0', 10) || 0;
        const stored = Math.min(declared, MAX_LOGICAL_COLUMNS);
        const count = widths.reduce((widest, width) => Math.max(widest, width), Math.max(0, stored));
        if (rows.length && table.getAttribute('data-logical-column-count') !== String(count)) {
          table.setAttribute('data-logical-column-count', String(count));
          changed = true;
        }
        const usesCellIds = Boolean(table.querySelector('[data-doc-cell-id]'));
        rows.forEach((row, index) => {
          for (let missing = count - widths[index]; missing > 0; missing -= 1) {
            const cell = doc().createElement('td');
            if (usesCellIds) cell.setAttribute('data-doc-cell-id', ids.newObjectId('cell'));
            cell.appendChild(doc().createElement('br'));
            row.appendChild(cell);
            changed = true;
          }
        });
        const seenRows = new Set();
        const seenCells = new Set();
        for (const row of rows) {
          const rowId = row.getAttribute('data-doc-row-id');
          if (rowId && seenRows.has(rowId)) {
            row.removeAttribute('data-doc-row-id');
            changed = true;
          } else if (rowId) seenRows.add(rowId);
          for (const cell of directCells(row)) {
            const cellId = cell.getAttribute('data-doc-cell-id');
            if (cellId && seenCells.has(cellId)) {
              cell.removeAttribute('data-doc-cell-id');
              changed = true;
            } else if (cellId) seenCells.add(cellId);
          }
        }
        return changed;
      }

      // ---- Paragraph repairs.

      function hasNonBlankText(element) {
        return !isBlankText(element.textContent || '');
      }

      function isEdgeNode(node) {
        return (node.nodeType === 3 && isBlankText(node.data)) || tagOf(node) === 'br';
      }

      function removeEdgeBreaks(block) {
        let changed = false;
        while (block.firstChild && isEdgeNode(block.firstChild)) {
          block.firstChild.remove();
          changed = true;
        }
        while (block.lastChild && isEdgeNode(block.lastChild)) {
          block.lastChild.remove();
          changed = true;
        }
        return changed;
      }

      function directBreakCount(block) {
        if (!block || block.nodeType !== 1) return 0;
        return Array.from(block.childNodes).filter((node) => tagOf(node) === 'br').length;
      }

      // A paragraph made of many line breaks is cut into paragraphs at them.
      function splitLongParagraph(block) {
        if (directBreakCount(block) < LONG_PARAGRAPH_BREAKS) return null;
        if ((block.textContent || '').length < LONG_PARAGRAPH_CHARACTERS) return null;
        const segments = [[]];
        for (const node of Array.from(block.childNodes)) {
          if (tagOf(node) === 'br') segments.push([]);
          else segments[segments.length - 1].push(node);
        }
        const kept = segments.filter((nodes) => nodes.some((node) => node.nodeType === 1
          || (node.nodeType === 3 && !isBlankText(node.data))));
        if (kept.length < MIN_SPLIT_SEGMENTS) return null;
        return kept.map((nodes, index) => {
          const paragraph = block.cloneNode(false);
          if (index > 0) {
            paragraph.removeAttribute(ids.BLOCK_ID_ATTRIBUTE);
            paragraph.removeAttribute('id');
          }
          for (const node of nodes) paragraph.appendChild(node);
          if (!hasNonBlankText(paragraph) && !paragraph.querySelector(CELL_PAYLOAD)) {
            paragraph.appendChild(doc().createElement('br'));
          }
          return paragraph;
        });
      }

      function repairContainer(container, legacy) {
        let changed = false;
        for (const table of Array.from(container.querySelectorAll('table'))) {
          if (repairTableGrid(table)) changed = true;
        }
        for (const block of Array.from(container.children)) {
          const tag = tagOf(block);
          if (legacy && TEXT_BLOCKS.has(tag) && hasNonBlankText(block) && removeEdgeBreaks(block)) changed = true;
          if (tag === 'p') {
            const pieces = splitLongParagraph(block);
            if (pieces) {
              block.replaceWith(...pieces);
              changed = true;
            }
          }
        }
        return changed;
      }

      // Repaired markup, or the input text itself when nothing needed mending.
      // The markup is also reduced to the document vocabulary on the way.
      function repairHtml(html, legacy) {
        if (typeof html !== 'string' || html === '') return typeof html === 'string' ? html : '';
        const tablesFixed = repairTablesIn(html);
        const fragment = sanitizer.parseHtml(tablesFixed);
        let changed = tablesFixed !== html;
        if (sanitizer.sanitizeFragment(fragment)) changed = true;
        if (repairContainer(fragment, Boolean(legacy))) changed = true;
        if (!changed) return html;
        return sanitizer.sanitizeHtml(serialize(fragment));
      }

      // The same repair for pasted markup, without the old-document step.
      function repairFragmentHtml(html) {
        return repairHtml(html, false);
      }

      function normalizeLanguage(value, fallback = 'en') {
        const chosen = typeof fallback === 'string' && fallback.trim() !== '' ? fallback : 'en';
        if (typeof value !== 'string') return chosen;
        const primary = value.trim().toLowerCase().replace(/_/g, '-').split('-')[0];
        return /^[a-z]{2,3}$/.test(primary) ? primary : chosen;
      }

      function repairModel(model) {
        if (!isRecord(model)) throw new TypeError(`repairModel needs a document model, got ${String(model)}`);
        const version = model.structureVersion;
        const legacy = !(typeof version === 'number' && version >= CURRENT_STRUCTURE_VERSION);
        if (typeof model.html === 'string') {
          const repaired = repairHtml(model.html, legacy);
          if (repaired !== model.html) model.html = repaired;
        }
        model.structureVersion = CURRENT_STRUCTURE_VERSION;
        model.proofingLanguage = normalizeLanguage(model.proofingLanguage);
        return model;
      }

      // Before a paragraph style is applied: direct formatting that covers the
      // whole paragraph gives way to the style; formatting of a part stays.
      function prepareStyleBlock(block, definition) {
        if (!block || block.nodeType !== 1) throw new TypeError(`prepareStyleBlock needs an element, got ${String(block)}`);
        const texts = [];
        const walk = (node) => {
          for (let child = node.firstChild; child; child = child.nextSibling) {
            if (child.nodeType === 3) {
              if (!isBlankText(child.data)) texts.push(child);
            } else if (child.nodeType === 1) walk(child);
          }
        };
        walk(block);
        for (const property of DIRECT_STYLE_PROPERTIES) {
          const setters = new Set();
          const covered = texts.length > 0 && texts.every((text) => {
            let found = false;
            for (let element = text.parentNode; element && element !== block; element = element.parentNode) {
              if (element.nodeType !== 1 || element.hasAttribute('data-doc-character-style')) break;
              if (units.getInlineStyle(element, property)) {
                setters.add(element);
                found = true;
              }
            }
            return found;
          });
          if (covered) for (const element of setters) units.removeInlineStyle(element, property);
        }
        const targetTag = isRecord(definition) && typeof definition.tag === 'string' ? definition.tag.toLowerCase() : '';
        if ((HEADINGS.has(targetTag) || HEADINGS.has(tagOf(block))) && hasNonBlankText(block)) removeEdgeBreaks(block);
        return block;
      }

      return {
        CURRENT_STRUCTURE_VERSION,
        repairModel,
        repairHtml,
        repairFragmentHtml,
        normalizeLanguage,
        prepareStyleBlock,
        directBreakCount,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
