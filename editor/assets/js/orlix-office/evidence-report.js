// What a creation evidence record proves about how a document was written,
// read from the record alone: who signed it and since when, whether the name
// was registered on a document first saved unsigned, saves, active time,
// pastes and imports, the record's size; and the timeline drawn from it
// (active minutes per day as bars, pastes and imports as marks sized by
// words, saves as ticks). Nothing here guesses at intent.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixEvidenceReport', {
    version: '1.0.0',
    needs: [],
    optional: ['OrlixI18n'],
    create({ OrlixI18n: i18n }) {
      const SAVE_TYPES = new Set(['create-and-save', 'save', 'save-as']);
      const PASTE_TYPES = new Set(['text-paste', 'object-paste', 'content-import']);
      // A record lives in the project file, whose bound is 64 MiB.
      const RECORD_LIMIT = 67108864;
      const WARN_SHARE = 0.8;
      const WORD = /[\p{L}\p{N}]+(?:['\u2019-][\p{L}\p{N}]+)*/gu;
      const SVG_NS = 'http://www.w3.org/2000/svg';
      const DAY_MS = 86400000;
      const describe = root.OrlixModules.describe;

      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const finite = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

      function tr(key, fallback, vars) {
        const text = i18n && typeof i18n.tr === 'function' ? i18n.tr(key, fallback) : fallback;
        if (!vars) return text;
        return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name) => (
          Object.prototype.hasOwnProperty.call(vars, name) ? String(vars[name]) : whole));
      }

      function timeOf(event) {
        const value = Date.parse(event && event.time);
        return Number.isFinite(value) ? value : null;
      }

      // Block and line-break tags part words; inline tags (bold, a link, a
      // span) do not, so "Half<b>way</b>" stays one word.
      const BREAKING_TAG = /<\/?(?:p|div|h[1-6]|li|ul|ol|td|th|tr|table|thead|tbody|tfoot|caption|blockquote|pre|br|hr|section|article|header|footer|figure|figcaption|img|dd|dt|dl)\b[^>]*>/gi;

      // Words of a document's html, counted as the journal counts pasted words.
      function wordsInHtml(html) {
        if (typeof html !== 'string' || html === '') return 0;
        const text = html
          .replace(/<(script|style)[\s\S]*?<\/\1>/gi, ' ')
          .replace(BREAKING_TAG, ' ')
          .replace(/<[^>]*>/g, '')
          .replace(/&nbsp;|&#160;/g, ' ')
          .replace(/&[a-z]+;|&#\d+;/gi, 'x');
        return (text.match(WORD) || []).length;
      }

      function utf8Length(text) {
        let bytes = 0;
        for (let i = 0; i < text.length; i += 1) {
          const code = text.charCodeAt(i);
          if (code < 0x80) bytes += 1;
          else if (code < 0x800) bytes += 2;
          else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
            bytes += 4;
            i += 1;
          } else bytes += 3;
        }
        return bytes;
      }

      // The record as stored: two-space JSON and a final line feed.
      function recordBytes(record) {
        return utf8Length(`${JSON.stringify(record, null, 2)}\n`);
      }

      // summary(record, {contentWords, recordBytes}) -> the facts of the record.
      function summarize(record, options = {}) {
        if (!isObject(record)) throw new TypeError(`summarize needs an evidence record, got ${describe(record)}`);
        const events = Array.isArray(record.events) ? record.events.filter(isObject) : [];
        const owner = isObject(record.studentOwner) ? record.studentOwner : null;
        const seal = isObject(record.integrity) ? record.integrity : null;
        const lock = events.find((event) => event.type === 'student-owner-locked') || null;
        const lockDetails = lock && isObject(lock.details) ? lock.details : {};
        const saves = events.filter((event) => SAVE_TYPES.has(event.type));
        let activeMs = 0;
        const pastes = { count: 0, words: 0, large: 0, text: 0, objects: 0, imports: 0 };
        for (const event of events) {
          const details = isObject(event.details) ? event.details : {};
          if (event.type === 'active-work') activeMs += Math.max(0, finite(details.activeMs));
          if (!PASTE_TYPES.has(event.type)) continue;
          pastes.count += 1;
          if (event.type === 'text-paste') {
            pastes.text += 1;
            pastes.words += Math.max(0, finite(details.words));
            if (details.large === true) pastes.large += 1;
          } else if (event.type === 'object-paste') pastes.objects += 1;
          else pastes.imports += 1;
        }
        const contentWords = Number.isFinite(options.contentWords) ? options.contentWords : null;
        const size = Number.isFinite(options.recordBytes) ? options.recordBytes : recordBytes(record);
        let signedSince = null;
        if (seal) signedSince = lock ? lock.time : (saves[0] ? saves[0].time : null);
        return {
          studentName: owner && typeof owner.fullName === 'string' ? owner.fullName : '',
          signerId: seal && typeof seal.signerId === 'string' ? seal.signerId : '',
          sealed: Boolean(seal && seal.signature),
          signedSince,
          legacy: lockDetails.legacyDocument === true ? { since: lock.time } : null,
          firstEventAt: events.length ? events[0].time : null,
          saves: saves.length,
          lastSave: saves.length ? saves[saves.length - 1].time : null,
          activeMs,
          pastes: {
            ...pastes,
            share: contentWords && contentWords > 0 ? Math.min(1, pastes.words / contentWords) : null,
          },
          contentWords,
          size: { bytes: size, limit: RECORD_LIMIT, warn: size >= RECORD_LIMIT * WARN_SHARE },
          events: events.length,
        };
      }

      // ---- texts ------------------------------------------------------------

      function formatDate(iso, locale) {
        const time = Date.parse(iso);
        if (!Number.isFinite(time)) return '';
        try {
          return new Date(time).toLocaleString(locale || 'en', {
            year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit',
          });
        } catch (_) {
          return new Date(time).toISOString();
        }
      }

      function formatDuration(ms) {
        const minutes = Math.round(ms / 60000);
        const hours = Math.floor(minutes / 60);
        return hours > 0 ? `${hours} h ${minutes % 60} min` : `${minutes} min`;
      }

      function formatBytes(bytes) {
        if (bytes >= 1048576) return `${(bytes / 1048576).toFixed(1)} MB`;
        if (bytes >= 1024) return `${Math.round(bytes / 1024)} KB`;
        return `${bytes} B`;
      }

      function formatShare(share) {
        return share === null ? '' : `${Math.round(share * 100)} %`;
      }

      // The report's lines, each {key, text} (and `warn` for warnings).
      function lines(summary, locale) {
        const date = (iso) => formatDate(iso, locale);
        const out = [];
        const add = (key, fallback, vars, extra) => out.push({ key, text: tr(key, fallback, vars), ...extra });
        if (summary.studentName) add('evidenceReportStudent', 'Student: {name}', { name: summary.studentName });
        if (summary.signerId) add('evidenceReportSigner', 'Signer fingerprint: {signerId}', { signerId: summary.signerId });
        if (summary.signedSince) add('evidenceReportSignedSince', 'Signed since: {date}', { date: date(summary.signedSince) });
        if (summary.legacy) {
          add('evidenceReportLegacy',
            'The name was registered on {date} on a document first saved without a signature; events recorded before that date were not protected by a signature.',
            { date: date(summary.legacy.since) }, { warn: true });
        }
        add('evidenceReportSaves', 'Saves: {count}', { count: summary.saves });
        add('evidenceReportActive', 'Total active time: {time}', { time: formatDuration(summary.activeMs) });
        const p = summary.pastes;
        if (p.share === null) {
          add('evidenceReportPastesNoShare', 'Pastes and imports: {count} ({words} pasted words, {large} large)',
            { count: p.count, words: p.words, large: p.large });
        } else {
          add('evidenceReportPastes', 'Pastes and imports: {count} ({words} pasted words, {share} of the document\'s words, {large} large)',
            { count: p.count, words: p.words, share: formatShare(p.share), large: p.large });
        }
        if (summary.lastSave) add('evidenceReportLastSave', 'Last save: {date}', { date: date(summary.lastSave) });
        add('evidenceReportSize', 'Evidence record: {size} of at most {limit}',
          { size: formatBytes(summary.size.bytes), limit: formatBytes(summary.size.limit) });
        if (summary.size.warn) {
          add('evidenceReportSizeWarning',
            'The evidence record has used more than 80 % of the room a project file allows. Start a new document for further work.',
            {}, { warn: true });
        }
        return out;
      }

      function unsavedText() {
        return tr('evidenceReportUnsaved',
          'Nothing is recorded in a file yet: active writing time, pastes and imports are kept from now on, and at the first save they are sealed with your name and this computer\'s signature.');
      }

      // ---- timeline ---------------------------------------------------------

      // The timeline's data: one entry per calendar day (local time) from the
      // first to the last event, and the paste, import and save moments.
      function timelineData(record) {
        const events = isObject(record) && Array.isArray(record.events) ? record.events.filter(isObject) : [];
        const timed = events.map((event) => ({ event, time: timeOf(event) })).filter((item) => item.time !== null);
        if (timed.length === 0) return null;
        const dayStart = (time) => {
          const date = new Date(time);
          return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
        };
        let first = Infinity;
        let last = -Infinity;
        for (const item of timed) {
          first = Math.min(first, item.time);
          last = Math.max(last, item.time);
        }
        const start = dayStart(first);
        const dayCount = Math.round((dayStart(last) - start) / DAY_MS) + 1;
        const days = new Array(Math.min(dayCount, 3660)).fill(0);
        const marks = [];
        const saves = [];
        for (const { event, time } of timed) {
          const index = Math.min(days.length - 1, Math.round((dayStart(time) - start) / DAY_MS));
          const details = isObject(event.details) ? event.details : {};
          if (event.type === 'active-work') days[index] += Math.max(0, finite(details.activeMs)) / 60000;
          else if (PASTE_TYPES.has(event.type)) {
            marks.push({ time, kind: event.type, words: Math.max(0, finite(details.words)), large: details.large === true });
          } else if (SAVE_TYPES.has(event.type)) saves.push(time);
        }
        return { start, end: start + days.length * DAY_MS, days, marks, saves };
      }

      // An SVG element drawing the timeline; {width, height, compact} size it.
      function timeline(page, record, options = {}) {
        if (!page || typeof page.createElementNS !== 'function') {
          throw new TypeError(`timeline needs a document, got ${describe(page)}`);
        }
        const width = options.width || 560;
        const height = options.height || 120;
        const compact = options.compact === true;
        const data = timelineData(record);
        const svg = page.createElementNS(SVG_NS, 'svg');
        const set = (node, attributes) => {
          for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
          return node;
        };
        const make = (tag, attributes) => set(page.createElementNS(SVG_NS, tag), attributes);
        set(svg, {
          class: 'orlix-evidence-timeline', viewBox: `0 0 ${width} ${height}`, width, height, role: 'img',
          'aria-label': tr('evidenceTimelineLabel', 'Timeline: active minutes per day as bars, pastes and imports as marks sized by words, saves as ticks'),
        });
        const title = make('title', {});
        title.textContent = svg.getAttribute('aria-label');
        svg.append(title);
        if (!data) return svg;
        const pad = compact ? 2 : 8;
        const labels = compact ? 0 : 14;
        const plotTop = pad;
        const plotBottom = height - pad - labels;
        const plotHeight = plotBottom - plotTop;
        const span = data.end - data.start;
        const x = (time) => pad + ((time - data.start) / span) * (width - 2 * pad);
        const dayWidth = (width - 2 * pad) / data.days.length;
        const most = Math.max(1, ...data.days);
        data.days.forEach((minutes, index) => {
          if (minutes <= 0) return;
          const barHeight = Math.max(1, (minutes / most) * plotHeight * 0.75);
          svg.append(make('rect', {
            class: 'orlix-timeline-active', 'data-day': index, 'data-minutes': Math.round(minutes),
            x: (pad + index * dayWidth + dayWidth * 0.1).toFixed(1), width: Math.max(1, dayWidth * 0.8).toFixed(1),
            y: (plotBottom - barHeight).toFixed(1), height: barHeight.toFixed(1),
          }));
        });
        for (const time of data.saves) {
          const at = x(time).toFixed(1);
          svg.append(make('line', {
            class: 'orlix-timeline-save', x1: at, x2: at, y1: plotBottom, y2: plotBottom + (compact ? 3 : 5),
          }));
        }
        const maxRadius = compact ? 5 : 10;
        for (const mark of data.marks) {
          const radius = Math.min(maxRadius, 1.5 + Math.sqrt(mark.words) * (compact ? 0.4 : 0.8));
          svg.append(make('circle', {
            class: `orlix-timeline-paste${mark.large ? ' orlix-timeline-large' : ''}`,
            'data-kind': mark.kind, 'data-words': mark.words,
            cx: x(mark.time).toFixed(1), cy: (plotTop + maxRadius).toFixed(1), r: radius.toFixed(1),
          }));
        }
        if (!compact) {
          const day = (time) => new Date(time).toLocaleDateString(options.locale || 'en', { month: 'short', day: 'numeric' });
          const from = make('text', { class: 'orlix-timeline-axis', x: pad, y: height - 3 });
          from.textContent = day(data.start);
          const to = make('text', { class: 'orlix-timeline-axis', x: width - pad, y: height - 3, 'text-anchor': 'end' });
          to.textContent = day(data.end - DAY_MS);
          svg.append(from, to);
        }
        return svg;
      }

      return {
        RECORD_LIMIT,
        summarize,
        lines,
        unsavedText,
        wordsInHtml,
        recordBytes,
        timelineData,
        timeline,
        formatDuration,
        formatShare,
        formatDate,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
