// The spelling review (Review ▸ Spelling review): every misspelt word of the
// document in document order, sleeping pages included (their saved markup is
// read without waking them; a page is woken only to show one of its words),
// with the dictionary's suggestions, Skip and Replace, in the non-modal panel
// `writeSpellingDialog`. Words are checked through OrlixDocumentSpellingChecker:
// one request per language carrying each distinct word once.
(function (root) {
  'use strict';

  const HIGHLIGHT = 'orlix-spelling-review';
  // Generated content is not reviewed; the layout's own column and section
  // boxes hold the document's text and are walked through.
  const FLOW_BOXES = ['unequal-column', 'section-fragment', 'section-fragment-column'];
  const EXCLUDED = ['code', 'pre', 'kbd', 'samp', 'script', 'style', '.doc-note-ref', 'a[href]',
    `[data-doc-generated]${FLOW_BOXES.map((kind) => `:not([data-doc-generated="${kind}"])`).join('')}`].join(',');
  const BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'li', 'td', 'th', 'blockquote']);
  const SLICE_MS = 25;

  root.OrlixModules.define('OrlixDocumentSpelling', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentPageDom', 'OrlixDocumentSpellingWords', 'OrlixDocumentSpellingChecker'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentPageDom: pageDom, OrlixDocumentSpellingWords: words,
      OrlixDocumentSpellingChecker: checkers }, scope) {
      const { describe } = modules;
      let context = null;
      let checker = null;
      const state = { session: 0, issues: [], index: 0, bookmark: null, skipped: new Set(), panel: null, busyMs: 0 };

      const editor = () => {
        if (!context) throw new Error('The spelling review needs the editor to have started.');
        return context;
      };
      const tr = (key, fallback) => editor().translate(key, fallback);
      const doc = () => editor().document();
      const runtime = () => {
        const engine = editor().layout();
        return engine ? engine.runtime : null;
      };
      const keyOf = (issue) => `${issue.lang}\u0000${issue.word}`;

      // ---- scanning -----------------------------------------------------------

      // The occurrences in one content box (live or a copy of a sleeping
      // page's saved markup), in one descent that carries each element's
      // language, checking state and block down to its text. Text nodes are
      // numbered in tree order, which rebuilding the page from the same
      // markup keeps.
      function scanBox(box, page, fallback, live, out) {
        let ordinal = -1;
        let run = null;
        // Characters of each block before the current text node.
        const counts = new Map();
        const flush = () => {
          if (!run) return;
          // The node and offset of each end are found only for the words
          // shown (pointsOf).
          for (const found of words.wordsOf(run.text, run.lang)) {
            out.push({ lang: run.lang, word: found.word, page, live, run, from: found.start, to: found.end, start: null, end: null });
          }
          run = null;
        };
        const languageCode = (value) => {
          const code = words.normalize(value);
          return words.checkable(code) ? code : '';
        };
        // lang: the checked language or '' (not reviewed); excluded: inside
        // code, a link, generated content or a note mark; checking: the
        // nearest spellcheck attribute's word.
        const visit = (element, lang, excluded, checking, block) => {
          for (let node = element.firstChild; node; node = node.nextSibling) {
            if (node.nodeType === 3) {
              ordinal += 1;
              if (excluded || !checking || !lang) {
                counts.set(block, (counts.get(block) || 0) + node.data.length);
                flush();
                continue;
              }
              if (run && (run.block !== block || run.lang !== lang)) flush();
              if (!run) run = { block, lang, text: '', pieces: [] };
              const before = counts.get(block) || 0;
              counts.set(block, before + node.data.length);
              run.pieces.push({ node, ordinal, from: run.text.length, blockFrom: before });
              run.text += node.data;
            } else if (node.nodeType === 1) {
              if (node.localName === 'br') {
                flush();
                continue;
              }
              const own = node.getAttribute('lang');
              const check = node.getAttribute('spellcheck');
              visit(node, own ? languageCode(own) : lang, excluded || node.matches(EXCLUDED),
                check === null ? checking : check !== 'false', BLOCKS.has(node.localName) ? node : block);
            }
          }
        };
        visit(box, languageCode(box.getAttribute('lang') || fallback), false, box.getAttribute('spellcheck') !== 'false', box);
        flush();
      }

      function pointAt(run, offset, forward) {
        const found = run.pieces.find((piece) => (forward ? offset < piece.from + piece.node.data.length : offset <= piece.from + piece.node.data.length))
          || run.pieces[run.pieces.length - 1];
        const within = Math.min(offset - found.from, found.node.data.length);
        return { node: found.node, ordinal: found.ordinal, offset: within, blockOffset: found.blockFrom + within };
      }

      const now = () => (scope.performance ? scope.performance.now() : Date.now());
      const pause = () => new Promise((resolve) => scope.setTimeout(resolve, 0));

      // Every page in order, in slices of about SLICE_MS so the editor keeps
      // answering; null when the review moved on meanwhile.
      async function scan(session) {
        const model = editor().getModel() || {};
        const fallback = model.proofingLanguage || 'en';
        const r = runtime();
        const out = [];
        // Saved markup is read in a document of its own, where pictures do
        // not load.
        const inert = doc().implementation.createHTMLDocument('');
        let started = now();
        state.busyMs = 0;
        for (const page of editor().pages()) {
          if (now() - started > SLICE_MS) {
            state.busyMs += now() - started;
            await pause();
            if (session !== state.session) return null;
            started = now();
          }
          const box = pageDom.contentBox(page);
          if (!box) continue;
          const saved = r && typeof r.peekContentHtml === 'function' ? r.peekContentHtml(page) : null;
          if (saved === null || saved === undefined) {
            scanBox(box, page, fallback, true, out);
          } else {
            const copy = inert.importNode(box, false);
            copy.innerHTML = saved;
            scanBox(copy, page, fallback, false, out);
          }
        }
        state.busyMs += now() - started;
        return out;
      }

      // ---- ranges -------------------------------------------------------------

      function textNodeAt(box, ordinal) {
        const walker = box.ownerDocument.createTreeWalker(box, 4);
        let index = -1;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          index += 1;
          if (index === ordinal) return node;
        }
        return null;
      }

      function pointsOf(issue) {
        if (!issue.start) {
          issue.blockId = issue.run.block.getAttribute('data-doc-block-id') || '';
          issue.start = pointAt(issue.run, issue.from, true);
          issue.end = pointAt(issue.run, issue.to, false);
          issue.run = null;
        }
        return issue;
      }

      const esc = (value) => (scope.CSS && scope.CSS.escape ? scope.CSS.escape(value) : String(value).replace(/["\\]/g, '\\$&'));
      const BLOCK_SELECTOR = Array.from(BLOCKS).join(',');

      // The range of `length` characters from `offset` among the text of
      // `element` itself (not of blocks inside it), or null.
      function rangeInBlock(element, offset, length) {
        const walker = element.ownerDocument.createTreeWalker(element, 4);
        let count = 0;
        let start = null;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const owner = node.parentElement.closest(BLOCK_SELECTOR);
          if (owner !== element) continue;
          const size = node.data.length;
          if (!start && offset < count + size) start = [node, offset - count];
          if (start && offset + length <= count + size) {
            const range = element.ownerDocument.createRange();
            range.setStart(start[0], start[1]);
            range.setEnd(node, offset + length - count);
            return range;
          }
          count += size;
        }
        return null;
      }

      // The word found again by its block and its offset there, when the
      // page's text nodes no longer line up with the scan (the page was laid
      // out again meanwhile).
      function rangeByBlock(issue) {
        if (!issue.blockId) return null;
        const r = runtime();
        const home = r && typeof r.findPageByBlockId === 'function' ? r.findPageByBlockId(issue.blockId) : null;
        if (home && typeof r.ensurePageHydrated === 'function') r.ensurePageHydrated(home);
        for (const element of doc().querySelectorAll(`#pageStack .page-content [data-doc-block-id="${esc(issue.blockId)}"]`)) {
          const range = rangeInBlock(element, issue.start.blockOffset, issue.word.length);
          if (range && range.toString() === issue.word) {
            issue.page = pageDom.pageOf(element) || issue.page;
            issue.start = { ...issue.start, node: range.startContainer, offset: range.startOffset };
            issue.end = { ...issue.end, node: range.endContainer, offset: range.endOffset };
            issue.live = true;
            return range;
          }
        }
        return null;
      }

      // The live range of an issue, waking its page when it sleeps; null when
      // it can no longer be rebuilt.
      function rangeOf(issue) {
        pointsOf(issue);
        const found = rangeByNodes(issue);
        return found || rangeByBlock(issue);
      }

      function rangeByNodes(issue) {
        if (!issue.page.isConnected) return null;
        if (!issue.live || !issue.start.node.isConnected || !issue.end.node.isConnected) {
          const r = runtime();
          if (r && typeof r.ensurePageHydrated === 'function') r.ensurePageHydrated(issue.page);
          const box = pageDom.contentBox(issue.page);
          if (!box) return null;
          const start = textNodeAt(box, issue.start.ordinal);
          const end = issue.end.ordinal === issue.start.ordinal ? start : textNodeAt(box, issue.end.ordinal);
          if (!start || !end) return null;
          issue.start = { ...issue.start, node: start };
          issue.end = { ...issue.end, node: end };
          issue.live = true;
        }
        try {
          const range = doc().createRange();
          range.setStart(issue.start.node, issue.start.offset);
          range.setEnd(issue.end.node, issue.end.offset);
          return range.toString() === issue.word ? range : null;
        } catch (error) {
          return null;
        }
      }

      // ---- the panel ----------------------------------------------------------

      function element(tag, className, text) {
        const node = doc().createElement(tag);
        if (className) node.className = className;
        if (text !== undefined) node.textContent = text;
        return node;
      }

      function panel() {
        if (state.panel && state.panel.root.isConnected) return state.panel;
        const rootElement = element('section', 'spelling-dialog');
        rootElement.id = 'writeSpellingDialog';
        rootElement.setAttribute('role', 'dialog');
        rootElement.setAttribute('aria-labelledby', 'writeSpellingTitle');
        rootElement.hidden = true;
        const title = element('h2', 'spelling-dialog-title', tr('spellingTitle', 'Spelling review'));
        title.id = 'writeSpellingTitle';
        const close = element('button', 'spelling-dialog-close', '×');
        close.type = 'button';
        close.setAttribute('aria-label', tr('dialogClose', 'Close'));
        close.title = tr('dialogClose', 'Close');
        const status = element('p', 'spelling-dialog-status');
        status.setAttribute('role', 'status');
        const word = element('p', 'spelling-dialog-word');
        const field = element('input', 'spelling-dialog-replacement');
        field.type = 'text';
        field.spellcheck = false;
        field.setAttribute('aria-label', tr('spellingReplacement', 'Replacement'));
        const suggestions = element('div', 'spelling-dialog-suggestions');
        suggestions.setAttribute('role', 'group');
        suggestions.setAttribute('aria-label', tr('spellingSuggestions', 'Suggestions'));
        const buttons = element('div', 'spelling-dialog-buttons');
        const skip = element('button', 'orlix-ui-dialog-button', tr('spellingSkip', 'Skip'));
        skip.type = 'button';
        const replace = element('button', 'orlix-ui-dialog-button is-primary', tr('spellingReplace', 'Replace'));
        replace.type = 'button';
        buttons.append(skip, replace);
        rootElement.append(title, close, status, word, field, suggestions, buttons);
        doc().body.appendChild(rootElement);
        close.addEventListener('click', () => closeReview());
        skip.addEventListener('click', () => skipIssue());
        replace.addEventListener('click', () => replaceIssue(field.value));
        field.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            replaceIssue(field.value);
          }
        });
        // Inside the panel the keymap stands back (it is a dialog); Escape
        // from the page reaches the review through the editor's transients.
        rootElement.addEventListener('keydown', (event) => {
          if (event.key !== 'Escape') return;
          event.preventDefault();
          closeReview();
        });
        state.panel = { root: rootElement, title, close, status, word, field, suggestions, skip, replace };
        return state.panel;
      }

      function showControls(visible) {
        const p = panel();
        for (const control of [p.word, p.field, p.suggestions, p.skip, p.replace]) control.hidden = !visible;
      }

      function setStatus(text) {
        panel().status.textContent = text;
      }

      function clearHighlight() {
        if (scope.CSS && scope.CSS.highlights) scope.CSS.highlights.delete(HIGHLIGHT);
      }

      function highlight(range) {
        if (scope.CSS && scope.CSS.highlights && typeof scope.Highlight === 'function') {
          scope.CSS.highlights.set(HIGHLIGHT, new scope.Highlight(range));
        }
      }

      const protectedDocument = () => Boolean(typeof editor().isProtected === 'function' && editor().isProtected());

      // ---- the review -----------------------------------------------------------

      async function review({ keepBookmark = false } = {}) {
        state.session += 1;
        const session = state.session;
        const selection = editor().selection();
        if (!keepBookmark) {
          state.bookmark = selection ? selection.captureLogicalSelection() : null;
          state.skipped = new Set();
        }
        clearHighlight();
        showControls(false);
        const p = panel();
        setStatus(tr('spellingChecking', 'Checking spelling…'));
        p.root.hidden = false;
        if (!keepBookmark) p.close.focus({ preventScroll: true });
        const began = now();
        const occurrences = await scan(session);
        if (!occurrences) return { session, stale: true };
        const scanned = now();
        const model = editor().getModel() || {};
        if (!occurrences.length && !words.checkable(words.normalize(model.proofingLanguage || 'en'))) {
          setStatus(tr('spellingLanguagesAvailable', 'Spelling dictionaries are available for Croatian, Slovenian and English.'));
          return { session, issues: 0 };
        }
        let answers;
        try {
          answers = await Promise.all(words.requests(occurrences).map(({ lang, words: list }) => checker.check(lang, list)
            .then((wrong) => [lang, new Set(wrong)])));
        } catch (error) {
          if (session === state.session) setStatus(tr('spellingUnavailable', 'The spelling dictionaries could not be loaded.'));
          return { session, issues: 0, error };
        }
        if (session !== state.session) return { session, stale: true };
        const wrong = new Map(answers);
        state.issues = occurrences.filter((item) => wrong.get(item.lang).has(item.word) && !state.skipped.has(keyOf(item)));
        state.index = 0;
        const checked = now();
        await showIssue(session);
        // How long the steps took (for the benchmark).
        return { session, issues: state.issues.length, words: occurrences.length, scanMs: scanned - began, scanBusyMs: state.busyMs, checkMs: checked - scanned };
      }

      async function showIssue(session) {
        let range = null;
        while (state.index < state.issues.length && !(range = rangeOf(state.issues[state.index]))) state.index += 1;
        const p = panel();
        clearHighlight();
        if (!range) {
          showControls(false);
          setStatus(tr('spellingComplete', 'Spelling review complete.'));
          return;
        }
        const issue = state.issues[state.index];
        highlight(range);
        const anchor = issue.start.node.parentNode;
        if (anchor && typeof anchor.scrollIntoView === 'function') anchor.scrollIntoView({ block: 'center' });
        showControls(true);
        setStatus(tr('spellingCheckWord', 'Check this word'));
        p.word.textContent = issue.word;
        p.field.value = issue.word;
        const locked = protectedDocument();
        p.field.disabled = locked;
        p.replace.disabled = locked;
        p.suggestions.replaceChildren();
        let list;
        try {
          list = await checker.suggest(issue.lang, issue.word);
        } catch (error) {
          if (session === state.session) p.suggestions.replaceChildren(element('p', 'spelling-dialog-note', tr('spellingUnavailable', 'The spelling dictionaries could not be loaded.')));
          return;
        }
        if (session !== state.session || state.issues[state.index] !== issue) return;
        if (!list.length) {
          p.suggestions.replaceChildren(element('p', 'spelling-dialog-note', tr('spellingNoSuggestions', 'No replacement suggestions.')));
          return;
        }
        p.suggestions.replaceChildren(...list.map((text) => {
          const button = element('button', 'spelling-suggestion', text);
          button.type = 'button';
          button.disabled = locked;
          button.addEventListener('click', () => { p.field.value = text; p.field.focus(); });
          return button;
        }));
      }

      function skipIssue() {
        if (state.index >= state.issues.length) return false;
        state.index += 1;
        state.session += 1;
        showIssue(state.session);
        return true;
      }

      // Replaces the current word; the formatting of its first text node is
      // kept. One undo step "Spelling correction".
      function replaceIssue(text) {
        const issue = state.issues[state.index];
        if (!issue || protectedDocument()) return false;
        const replacement = String(text === undefined || text === null ? '' : text).trim();
        if (!replacement || replacement === issue.word) return false;
        const range = rangeOf(issue);
        if (!range) return false;
        const session = editor().session();
        if (session) session.flushPendingHistory();
        const { node } = issue.start;
        if (issue.start.node === issue.end.node) {
          node.replaceData(issue.start.offset, issue.end.offset - issue.start.offset, replacement);
        } else {
          range.deleteContents();
          node.insertData(issue.start.offset, replacement);
        }
        const caret = doc().createRange();
        caret.setStart(node, issue.start.offset + replacement.length);
        caret.collapse(true);
        const box = pageDom.contentBoxOf(node);
        const live = scope.getSelection();
        live.removeAllRanges();
        live.addRange(caret);
        const selection = editor().selection();
        const bookmark = selection ? selection.captureLogicalSelection() : null;
        state.bookmark = bookmark;
        for (const earlier of state.issues.slice(0, state.index)) state.skipped.add(keyOf(earlier));
        if (session) session.commitLocalChange(tr('historySpellingCorrection', 'Spelling correction'), bookmark, null, box ? [box] : []);
        if (box && editor().hasArea('hyphenation')) editor().area('hyphenation').refresh(box);
        review({ keepBookmark: true });
        return true;
      }

      function closeReview() {
        state.session += 1;
        clearHighlight();
        if (state.panel) state.panel.root.hidden = true;
        const selection = editor().selection();
        if (state.bookmark && selection) selection.restoreLogicalSelection(state.bookmark);
        state.issues = [];
        return true;
      }

      function mount(given) {
        if (!given || typeof given.session !== 'function' || typeof given.translate !== 'function') {
          throw new TypeError(`The spelling review needs the editor context, got ${describe(given)}`);
        }
        context = given;
        checker = checkers.create();
        return true;
      }

      return {
        HIGHLIGHT,
        mount,
        review,
        skip: skipIssue,
        replace: replaceIssue,
        close: closeReview,
        isOpen: () => Boolean(state.panel && !state.panel.root.hidden),
        issues: () => state.issues.map(({ lang, word }) => ({ lang, word })),
        current: () => (state.issues[state.index] ? { lang: state.issues[state.index].lang, word: state.issues[state.index].word } : null),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
