// Automatic hyphenation on the laid-out pages (Layout ▸ Hyphenation, per
// section). Croatian, Slovenian and English words get their points from the
// shipped patterns (OrlixDocumentHyphenationPatterns); each point is an empty
// marker element whose style sheet rule draws a soft hyphen, so the line
// breaker may break there. Markers exist only on the pages: serializing,
// copying and the paste evidence strip or skip them, so no hyphen ever
// reaches the document, the clipboard or an export as a character. Text in
// other languages is left to the web view's own `hyphens: auto`.
(function (root) {
  'use strict';

  const MARKER = 'data-orlix-auto-hyphen';
  const SOURCES = Object.freeze({
    hr: ['hyph_hr_HR.dic', 'iso-8859-2'],
    sl: ['hyph_sl_SI.dic', 'iso-8859-2'],
    en: ['hyph_en_US.dic', 'utf-8'],
  });
  const LANGUAGES = Object.freeze(Object.keys(SOURCES));
  const SKIP = 'a,abbr,code,pre,kbd,samp,script,style,[contenteditable="false"],.doc-note-ref';
  const CANDIDATE = /[\p{L}\p{M}]{5,}/gu;
  const MAX_WORD = 100;
  const REFRESH_MS = 280;

  root.OrlixModules.define('OrlixDocumentHyphenation', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentPageDom', 'OrlixDocumentHyphenationPatterns'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentPageDom: pageDom, OrlixDocumentHyphenationPatterns: liang }, scope) {
      const { describe } = modules;
      const patterns = new Map();
      const seen = new WeakMap();
      const timers = new Map();
      let context = null;
      let composing = false;

      // Loads the three pattern files; a language that fails is not
      // hyphenated by the editor.
      async function loadLanguage(lang, base) {
        const [file, encoding] = SOURCES[lang];
        const response = await scope.fetch(new URL(`assets/proofing/${file}`, base).href);
        if (!response.ok) throw new Error(`Hyphenation patterns unavailable for ${lang}`);
        const text = new scope.TextDecoder(encoding).decode(await response.arrayBuffer());
        patterns.set(lang, liang.parse(text.replace(/\r/g, ''), lang));
      }

      const ready = scope.document && typeof scope.fetch === 'function'
        ? Promise.allSettled(LANGUAGES.map((lang) => loadLanguage(lang, scope.document.baseURI))).then((results) => {
          results.forEach((result) => {
            if (result.status === 'rejected') scope.console.warn('[Orlix Write]', result.reason && result.reason.message);
          });
          return Array.from(patterns.keys());
        })
        : Promise.resolve([]);

      // Removes every marker below `element`; `normalize` merges the text
      // nodes they separated.
      function strip(element, normalize = true) {
        if (!element || typeof element.querySelectorAll !== 'function') return 0;
        const markers = Array.from(element.querySelectorAll(`[${MARKER}]`));
        const parents = new Set();
        for (const marker of markers) {
          parents.add(marker.parentNode);
          marker.remove();
        }
        if (normalize) for (const parent of parents) if (parent) parent.normalize();
        return markers.length;
      }

      const primary = (value) => String(value || '').toLowerCase().replace(/_/g, '-').split('-')[0];

      function languageOf(node, box) {
        for (let element = node.parentNode; element && element !== box; element = element.parentNode) {
          if (element.nodeType === 1 && element.getAttribute('lang')) return primary(element.getAttribute('lang'));
        }
        return primary(box.getAttribute('lang'));
      }

      function skipped(node, block) {
        for (let element = node.parentNode; element && element !== block.parentNode; element = element.parentNode) {
          if (element.nodeType === 1 && element.matches(SKIP)) return true;
        }
        return false;
      }

      // Places the markers of one text node; returns how many.
      function markText(node, lang) {
        const text = node.data;
        const cuts = [];
        for (const match of text.matchAll(CANDIDATE)) {
          const word = match[0];
          if (word.length > MAX_WORD) continue;
          if (text.slice(Math.max(0, match.index - 8), match.index).includes('://')) continue;
          for (const point of liang.points(word, patterns.get(lang), lang)) cuts.push(match.index + point);
        }
        if (!cuts.length) return 0;
        const page = node.ownerDocument;
        const pieces = [];
        let last = 0;
        for (const cut of cuts) {
          pieces.push(page.createTextNode(text.slice(last, cut)));
          const marker = page.createElement('span');
          marker.setAttribute(MARKER, '');
          marker.setAttribute('aria-hidden', 'true');
          pieces.push(marker);
          last = cut;
        }
        pieces.push(page.createTextNode(text.slice(last)));
        node.replaceWith(...pieces);
        return cuts.length;
      }

      // Places or removes the markers of one block of a page content box;
      // true when the block changed.
      function decorate(block, content, force = false) {
        if (!block || !content || block.nodeType !== 1 || block.matches(SKIP)) return false;
        const on = content.classList.contains('hyphenate');
        const lang = primary(content.getAttribute('lang'));
        const text = block.textContent;
        const before = seen.get(block);
        if (!force && before && before.text === text && before.on === on && before.lang === lang) return false;
        seen.set(block, { text, on, lang });
        const removed = strip(block, true);
        if (!on) return removed > 0;
        const walker = block.ownerDocument.createTreeWalker(block, 4);
        const nodes = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node);
        let added = 0;
        for (const node of nodes) {
          if (skipped(node, block)) continue;
          const code = languageOf(node, content);
          if (patterns.has(code)) added += markText(node, code);
        }
        return removed > 0 || added > 0;
      }

      function decorateBox(box, force = false) {
        let changed = false;
        for (const block of Array.from(box.children)) if (decorate(block, box, force)) changed = true;
        return changed;
      }

      const editor = () => context;
      const liveBoxes = () => (context ? context.pages().map((page) => pageDom.contentBox(page)).filter(Boolean) : []);

      function balance() {
        const reflow = context && context.reflow();
        if (reflow && typeof reflow.settleRenderedPageOverflow === 'function') reflow.settleRenderedPageOverflow();
      }

      // Every awake page after a layout or a proofing change.
      function refreshAll(force = false) {
        let changed = false;
        for (const box of liveBoxes()) if (decorateBox(box, force)) changed = true;
        if (changed) balance();
        return changed;
      }

      function refreshNow(box) {
        const engine = context && context.layout();
        if (composing || !box.isConnected || (engine && typeof engine.isLocked === 'function' && engine.isLocked())) return false;
        const selection = context.selection();
        const inside = scope.getSelection && scope.getSelection().rangeCount && box.contains(scope.getSelection().anchorNode);
        const mark = inside && selection ? selection.captureLogicalSelection() : null;
        const changed = decorateBox(box);
        if (changed && mark) selection.restoreLogicalSelection(mark);
        if (changed) balance();
        return changed;
      }

      // The typing refresh of one content box, 280 ms after the last input.
      function refresh(box, delay = REFRESH_MS) {
        if (!box) return false;
        scope.clearTimeout(timers.get(box));
        if (delay === 0) return refreshNow(box);
        timers.set(box, scope.setTimeout(() => {
          timers.delete(box);
          refreshNow(box);
        }, delay));
        return true;
      }

      function onInput(event) {
        if (event.type === 'compositionstart') composing = true;
        if (event.type === 'compositionend') composing = false;
        if (event.type === 'input' && event.isComposing) return;
        const box = pageDom.contentBoxOf(event.target);
        if (box && box.classList.contains('hyphenate')) refresh(box);
        else if (box && box.querySelector(`[${MARKER}]`)) refresh(box);
      }

      // A copy from the pages carries no markers: the selection's markup and
      // text are written without them.
      function onCopy(event) {
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount || !event.clipboardData) return;
        const range = selection.getRangeAt(0);
        if (!pageDom.contentBoxOf(range.commonAncestorContainer)) return;
        const holder = range.commonAncestorContainer.ownerDocument.createElement('div');
        holder.appendChild(range.cloneContents());
        if (!strip(holder, true)) return;
        event.clipboardData.setData('text/html', holder.innerHTML);
        event.clipboardData.setData('text/plain', selection.toString());
        event.preventDefault();
      }

      function enabled() {
        const pageSetup = context && context.hasArea('pageSetup') ? context.area('pageSetup') : null;
        const section = pageSetup ? pageSetup.currentSection() : null;
        return Boolean(section && section.page && section.page.hyphenate === true);
      }

      // Layout ▸ Hyphenation: the section at the caret, one undo step.
      function toggle() {
        const on = !enabled();
        context.area('pageSetup').setHyphenation(on, context.translate('historyHyphenationChanged', 'Hyphenation changed'));
        context.notify(on ? context.translate('hyphenationOn', 'Hyphenation on.') : context.translate('hyphenationOff', 'Hyphenation off.'));
        return on;
      }

      function mount(given) {
        if (!given || typeof given.pages !== 'function' || typeof given.translate !== 'function') {
          throw new TypeError(`Hyphenation needs the editor context, got ${describe(given)}`);
        }
        context = given;
        const stack = given.document().getElementById('pageStack');
        if (stack) {
          for (const type of ['input', 'compositionstart', 'compositionend']) stack.addEventListener(type, onInput);
          stack.addEventListener('copy', onCopy);
        }
        ready.then(() => refreshAll(true));
        return true;
      }

      return {
        MARKER, LANGUAGES, REFRESH_MS, ready, mount, decorate, decorateBox, strip, refresh, refreshAll, toggle, enabled,
        patterns: (lang) => patterns.get(lang) || null,
        points: (word, lang) => liang.points(word, patterns.get(lang), lang),
        editor,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
