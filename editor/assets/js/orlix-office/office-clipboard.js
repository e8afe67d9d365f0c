// The suite's clipboard envelope: tables, charts, shapes and document objects
// travel between the applications of the suite as a JSON record, UTF-8 and
// then Base64 encoded, in the clipboard format "application/x-orlix-office"
// (in the web view also "web application/x-orlix-office") and inside the HTML
// flavour as the attribute `data-orlix-office-clipboard` of a wrapping div.
// An envelope that cannot be read, or of another version, is ignored.
(function (root) {
  'use strict';

  const KIND = 'orlix-office-clipboard';
  const VERSION = 1;
  const FORMAT = 'application/x-orlix-office';
  const WEB_FORMAT = `web ${FORMAT}`;
  const ATTRIBUTE = 'data-orlix-office-clipboard';
  const ITEM_TYPES = Object.freeze(['table', 'chart', 'shape', 'image', 'text', 'objects']);

  root.OrlixModules.define('OrlixOfficeClipboard', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentUnits'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentUnits: units }, scope) {
      const { describe } = modules;
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

      function item(raw) {
        if (!isRecord(raw) || !ITEM_TYPES.includes(raw.type)) throw new TypeError(`An envelope item needs a known type, got ${describe(raw && raw.type)}`);
        return {
          type: raw.type,
          id: typeof raw.id === 'string' ? raw.id : '',
          name: typeof raw.name === 'string' ? raw.name : '',
          data: isRecord(raw.data) ? raw.data : {},
          style: isRecord(raw.style) ? raw.style : {},
          geometry: isRecord(raw.geometry) ? raw.geometry : {},
          accessibility: isRecord(raw.accessibility) ? raw.accessibility : {},
          native: raw.native === undefined ? null : raw.native,
        };
      }

      // A new envelope: {app, version} of the source and its items.
      function createEnvelope({ app = 'unknown', version = '', items = [], metadata = {} } = {}) {
        if (!Array.isArray(items)) throw new TypeError(`An envelope needs a list of items, got ${describe(items)}`);
        return {
          kind: KIND,
          version: VERSION,
          createdAt: new Date().toISOString(),
          source: { app: typeof app === 'string' && app ? app : 'unknown', version: String(version) },
          items: items.map(item),
          metadata: isRecord(metadata) ? metadata : {},
        };
      }

      function encodeEnvelope(envelope) {
        const bytes = new TextEncoder().encode(JSON.stringify(envelope));
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return scope.btoa(binary);
      }

      // The envelope of an encoded text, or null when it is not one.
      function decodeEnvelope(text) {
        if (typeof text !== 'string' || text.trim() === '') return null;
        try {
          const binary = scope.atob(text.trim());
          const bytes = Uint8Array.from(binary, (character) => character.charCodeAt(0));
          const value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
          if (!isRecord(value) || value.kind !== KIND || value.version !== VERSION || !Array.isArray(value.items)) return null;
          const source = isRecord(value.source) ? value.source : {};
          return {
            ...value,
            source: { app: typeof source.app === 'string' && source.app ? source.app : 'unknown', version: String(source.version || '') },
            items: value.items.filter((entry) => isRecord(entry) && ITEM_TYPES.includes(entry.type)).map(item),
          };
        } catch (error) {
          return null;
        }
      }

      // The attribute's text inside an HTML flavour, read without parsing
      // the markup as a page would.
      function attributeOf(html) {
        if (typeof html !== 'string' || !html.includes(ATTRIBUTE)) return '';
        const match = new RegExp(`${ATTRIBUTE}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(html);
        return match ? (match[1] !== undefined ? match[1] : match[2]) : '';
      }

      // An envelope from a clipboard payload {envelope, office, custom,
      // [FORMAT], [WEB_FORMAT], html}, or null.
      function envelopeFromClipboard(payload) {
        if (!isRecord(payload)) return null;
        if (isRecord(payload.envelope) && payload.envelope.kind === KIND && payload.envelope.version === VERSION) return payload.envelope;
        for (const key of ['office', 'custom', FORMAT, WEB_FORMAT]) {
          const found = decodeEnvelope(payload[key]);
          if (found) return found;
        }
        return decodeEnvelope(attributeOf(payload.html));
      }

      // {html, text, office} for writing an envelope; `overrides` replace members.
      function clipboardPayload(envelope, overrides = {}) {
        const office = encodeEnvelope(envelope);
        const inner = typeof overrides.html === 'string' ? overrides.html : '';
        return {
          office,
          html: `<div ${ATTRIBUTE}="${office}">${inner}</div>`,
          text: typeof overrides.text === 'string' ? overrides.text : '',
        };
      }

      const CELL_CSS = [
        ['fontFamily', 'font-family'], ['fontWeight', 'font-weight'], ['fontStyle', 'font-style'],
        ['textDecoration', 'text-decoration'], ['color', 'color'], ['textAlign', 'text-align'],
      ];

      // A table item as an HTML table of escaped values, each cell styled
      // from its record (`data.cells[r][c].s` or `data.cells["r,c"].s`).
      function tableHtml(entry) {
        const matrix = isRecord(entry) && isRecord(entry.data) && Array.isArray(entry.data.matrix) ? entry.data.matrix : [];
        const cells = isRecord(entry) && isRecord(entry.data) ? entry.data.cells : null;
        const styleAt = (r, c) => {
          let cell = null;
          if (Array.isArray(cells) && Array.isArray(cells[r])) cell = cells[r][c];
          else if (isRecord(cells)) cell = cells[`${r},${c}`] || (isRecord(cells[r]) ? cells[r][c] : null);
          const s = isRecord(cell) && isRecord(cell.s) ? cell.s : null;
          if (!s) return '';
          const entries = [];
          for (const [key, property] of CELL_CSS) if (typeof s[key] === 'string' && s[key]) entries.push([property, s[key]]);
          const size = Number(s.fontSize);
          if (s.fontSize !== undefined) entries.push(['font-size', `${Number.isFinite(size) && size > 0 ? size : 11}pt`]);
          const background = typeof s.background === 'string' && s.background ? s.background : (typeof s.fill === 'string' ? s.fill : '');
          if (background) entries.push(['background-color', background]);
          return units.inlineStyleText(entries);
        };
        const rows = matrix.filter(Array.isArray).map((row, r) => `<tr>${row.map((value, c) => {
          const style = styleAt(r, c);
          const text = value === null || value === undefined ? '' : String(value);
          return `<td${style ? ` style="${units.escapeHtml(style)}"` : ''}>${text ? units.escapeHtml(text) : '<br>'}</td>`;
        }).join('')}</tr>`);
        return rows.length ? `<table><tbody>${rows.join('')}</tbody></table>` : '';
      }

      const pxToMm = (px) => (Math.max(1, Number(px) || 0) * 25.4) / 96;

      return {
        KIND, VERSION, FORMAT, WEB_FORMAT, ATTRIBUTE, ITEM_TYPES,
        createEnvelope, encodeEnvelope, decodeEnvelope, envelopeFromClipboard, clipboardPayload, tableHtml, pxToMm,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
