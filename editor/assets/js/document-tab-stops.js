// Tab stops of a paragraph and the layout of its tabs. A paragraph keeps its
// explicit stops in `data-tab-stops` (a JSON list of {pos, align, leader},
// positions in millimetres from the left edge of the text area) and the
// spacing of its implicit left stops in `data-default-tab-interval`. A tab in
// the text is a non-editable `span.doc-tab` holding one tab character; its
// width is recomputed so that the text after it lands on the next stop:
// left, centred on it, ending at it (right), or with its first decimal
// separator on it (decimal, "." or ","; a run without one aligns right).
(function (root) {
  'use strict';

  const ALIGNS = Object.freeze(['left', 'center', 'right', 'decimal']);
  const LEADERS = Object.freeze(['dot', 'hyphen', 'underscore', 'heavy', 'middleDot']);
  const DEFAULT_INTERVAL_MM = 12.7;
  const MIN_INTERVAL_MM = 2;
  const MAX_INTERVAL_MM = 50;
  const MAX_POSITION_MM = 200;
  // A stop this close after the tab's start does not take it.
  const STOP_SLACK_MM = 0.5;
  const PX_PER_MM = 96 / 25.4;
  const TAB_TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,li';

  const round1 = (value) => Math.round(value * 10) / 10;

  // One stop record made sound, or null when it has no numeric position.
  function normalizeStop(raw) {
    if (!raw || typeof raw !== 'object') return null;
    const pos = typeof raw.pos === 'number' ? raw.pos : (typeof raw.pos === 'string' && raw.pos.trim() ? Number(raw.pos) : NaN);
    if (!Number.isFinite(pos)) return null;
    const stop = { pos: round1(Math.max(0, pos)), align: ALIGNS.includes(raw.align) ? raw.align : 'left' };
    if (LEADERS.includes(raw.leader)) stop.leader = raw.leader;
    return stop;
  }

  // A list of stops, sorted by position; anything that is not a list reads as none.
  function normalizeStops(list) {
    if (!Array.isArray(list)) return [];
    return list.map(normalizeStop).filter(Boolean).sort((a, b) => a.pos - b.pos);
  }

  // The stops stored as text (a malformed text reads as none).
  function parseTabStops(text) {
    if (typeof text !== 'string' || !text.trim()) return [];
    try {
      return normalizeStops(JSON.parse(text));
    } catch (_) {
      return [];
    }
  }

  // The implicit interval stored as text: below 2 or unreadable is the default.
  function parseInterval(text) {
    const value = Number(text);
    if (text === null || text === undefined || text === '' || !Number.isFinite(value) || value < MIN_INTERVAL_MM) return DEFAULT_INTERVAL_MM;
    return Math.min(MAX_INTERVAL_MM, value);
  }

  // The stop a tab starting at `xMm` goes to: the first explicit stop more
  // than half a millimetre after it, else the next implicit left stop.
  function nextStop(stops, interval, xMm) {
    if (!Number.isFinite(xMm)) throw new TypeError(`nextStop needs a position in millimetres, got ${String(xMm)}`);
    const explicit = normalizeStops(stops).find((stop) => stop.pos > xMm + STOP_SLACK_MM);
    if (explicit) return explicit;
    const step = Number.isFinite(interval) && interval >= MIN_INTERVAL_MM ? Math.min(MAX_INTERVAL_MM, interval) : DEFAULT_INTERVAL_MM;
    return { pos: Math.round((Math.floor((xMm + 0.1) / step) + 1) * step * 1000) / 1000, align: 'left' };
  }

  // The part of a run that lies before its alignment point at a stop.
  function alignedPart(align, run) {
    const text = String(run || '').replace(/\u200b/g, '');
    if (align === 'right') return { text, share: 1 };
    if (align === 'center') return { text, share: 0.5 };
    if (align === 'decimal') {
      const at = text.search(/[.,]/);
      return { text: at < 0 ? text : text.slice(0, at), share: 1 };
    }
    return { text: '', share: 0 };
  }

  // How far before the stop the run starts, given a measure(text) -> mm.
  function alignOffsetMm(align, run, measure) {
    const part = alignedPart(align, run);
    if (!part.share || !part.text) return 0;
    return measure(part.text) * part.share;
  }

  root.OrlixModules.define('OrlixDocumentTabStops', {
    version: '1.0.0',
    needs: ['OrlixDocumentPageDom'],
    optional: [],
    create({ OrlixDocumentPageDom: pageDom }, scope) {
      const doc = () => scope.document;
      const isBlock = (block) => Boolean(block && block.nodeType === 1 && typeof block.getAttribute === 'function');
      const check = (block, what) => {
        if (!isBlock(block)) throw new TypeError(`${what} needs a paragraph element, got ${String(block)}`);
      };

      const tabStopsForBlock = (block) => {
        check(block, 'tabStopsForBlock');
        return parseTabStops(block.getAttribute('data-tab-stops'));
      };
      const defaultTabIntervalForBlock = (block) => {
        check(block, 'defaultTabIntervalForBlock');
        return parseInterval(block.getAttribute('data-default-tab-interval'));
      };

      // Writes the stops (positions to 0.1 mm, within 0–200) and, when given,
      // the interval (2–50 mm); an empty list removes the attribute.
      function setTabStopsOnBlock(block, stops, interval) {
        check(block, 'setTabStopsOnBlock');
        if (!Array.isArray(stops)) throw new TypeError(`setTabStopsOnBlock needs a list of stops, got ${String(stops)}`);
        const clean = normalizeStops(stops).map((stop) => ({ ...stop, pos: Math.min(MAX_POSITION_MM, stop.pos) }));
        if (clean.length) block.setAttribute('data-tab-stops', JSON.stringify(clean));
        else block.removeAttribute('data-tab-stops');
        if (interval !== undefined) {
          const value = Number(interval);
          if (!Number.isFinite(value)) throw new RangeError(`A default tab interval is a number of millimetres, got ${String(interval)}`);
          block.setAttribute('data-default-tab-interval', String(round1(Math.min(MAX_INTERVAL_MM, Math.max(MIN_INTERVAL_MM, value)))));
        }
        return clean;
      }

      const nextTabStopMm = (block, xMm) => nextStop(tabStopsForBlock(block), defaultTabIntervalForBlock(block), xMm);

      // The width of a text in the paragraph's font, in millimetres.
      let canvas = null;
      function measureTabRunMm(text, block) {
        check(block, 'measureTabRunMm');
        if (!text) return 0;
        if (!canvas) canvas = doc().createElement('canvas');
        const context = canvas.getContext('2d');
        const style = scope.getComputedStyle(block);
        context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
        return context.measureText(text).width / PX_PER_MM;
      }

      // A new tab element.
      function makeTab(label = 'Tab stop') {
        const tab = doc().createElement('span');
        tab.className = 'doc-tab';
        tab.setAttribute('contenteditable', 'false');
        tab.setAttribute('aria-label', label);
        tab.textContent = '\t';
        return tab;
      }

      const isTab = (node) => Boolean(node && node.nodeType === 1 && node.classList.contains('doc-tab'));

      // The text from a tab to the next tab of its paragraph (or its end).
      function runAfter(tab, paragraph) {
        const walker = doc().createTreeWalker(paragraph, scope.NodeFilter.SHOW_TEXT | scope.NodeFilter.SHOW_ELEMENT);
        walker.currentNode = tab;
        let text = '';
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (tab.contains(node)) continue;
          if (isTab(node)) break;
          if (node.nodeType === 3) text += node.data;
        }
        return text.replace(/\u200b/g, '');
      }

      function resetTab(tab) {
        if (tab.textContent !== '\t') tab.textContent = '\t';
        tab.style.display = 'inline-block';
        tab.style.width = '1px';
        tab.style.minWidth = '1px';
        for (const name of ['data-tab-align', 'data-tab-target', 'data-tab-leader']) tab.removeAttribute(name);
      }

      // Lays out every tab under `rootNode` (an element or the document) that
      // stands in a paragraph on a page: all are first reset, then each in
      // document order gets the width that brings the run after it to its stop.
      function applyTabLayout(rootNode) {
        const where = rootNode || doc();
        const tabs = Array.from(where.querySelectorAll ? where.querySelectorAll('.doc-tab') : []);
        if (isTab(where)) tabs.unshift(where);
        for (const tab of tabs) resetTab(tab);
        let laid = 0;
        for (const tab of tabs) {
          const paragraph = tab.parentElement ? tab.parentElement.closest(TAB_TEXT_BLOCKS) : null;
          const box = paragraph ? pageDom.contentBoxOf(paragraph) : null;
          if (!box) continue;
          const boxRect = box.getBoundingClientRect();
          const scale = box.offsetWidth ? boxRect.width / box.offsetWidth : 1;
          const xPx = (tab.getBoundingClientRect().left - boxRect.left) / (scale || 1) - box.clientLeft;
          const xMm = xPx / PX_PER_MM;
          const stop = nextTabStopMm(paragraph, xMm);
          const offset = alignOffsetMm(stop.align, runAfter(tab, paragraph), (text) => measureTabRunMm(text, paragraph));
          tab.setAttribute('data-tab-align', stop.align);
          tab.setAttribute('data-tab-target', String(stop.pos));
          if (stop.leader) tab.setAttribute('data-tab-leader', stop.leader);
          const width = Math.max(1, (stop.pos - xMm - offset) * PX_PER_MM);
          tab.style.width = `${width}px`;
          tab.style.minWidth = `${width}px`;
          laid += 1;
        }
        return laid;
      }

      return {
        ALIGNS,
        LEADERS,
        DEFAULT_INTERVAL_MM,
        MIN_INTERVAL_MM,
        MAX_INTERVAL_MM,
        MAX_POSITION_MM,
        TAB_TEXT_BLOCKS,
        normalizeStops,
        parseTabStops,
        parseInterval,
        nextStop,
        alignedPart,
        alignOffsetMm,
        tabStopsForBlock,
        defaultTabIntervalForBlock,
        setTabStopsOnBlock,
        nextTabStopMm,
        measureTabRunMm,
        makeTab,
        isTab,
        applyTabLayout,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
