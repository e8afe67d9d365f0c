// Word count: words, characters with and without spaces and paragraphs of a
// set of content nodes, for the status bar and the word-count dialog. Charts,
// repeated table header rows and anything marked to be ignored do not count.
// The page counter keeps the status bar's count of a long document cheap: a
// count per page, kept until the page changes, summed with the words that a
// paragraph split across two pages cuts in half counted once.
(function (root) {
  'use strict';

  const SPACED = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'li', 'td', 'th', 'pre']);
  const PARAGRAPHS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'li']);
  const BLOCK_ID = 'data-doc-block-id';
  const CONTINUATION_START = 'data-orlix-flow-continuation-start';
  const CONTINUATION_END = 'data-orlix-flow-continuation-end';
  const ROW_CONTINUATION_START = 'data-orlix-row-continuation-start';
  const ROW_CONTINUATION_END = 'data-orlix-row-continuation-end';
  // Generated wrappers hold content; every other generated node is left
  // out of the saved document, so it is not counted either.
  const GENERATED_WRAPPERS = new Set(['unequal-column', 'section-fragment', 'section-fragment-column']);

  root.OrlixModules.define('OrlixDocumentWordCount', {
    version: '1.0.0',
    needs: ['OrlixDocumentPageDom'],
    optional: ['OrlixI18n'],
    create(collaborators, scope) {
      const pageDom = collaborators.OrlixDocumentPageDom;
      const i18n = collaborators.OrlixI18n;
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

      function skipped(element) {
        const classes = (element.getAttribute('class') || '').split(/\s+/);
        const generated = element.getAttribute('data-doc-generated');
        return classes.includes('doc-chart')
          || element.getAttribute('data-doc-repeat-clone') === '1'
          || element.getAttribute('data-orlix-word-count-ignore') === '1'
          || (generated !== null && !GENERATED_WRAPPERS.has(generated));
      }

      // The characters JavaScript's \s matches.
      function isSpace(code) {
        if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
        if (code < 0xa0) return false;
        return code === 0xa0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 || code === 0x2029
          || code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff;
      }

      // Counts a list of nodes (page content boxes, or parsed blocks). Words
      // are the runs of non-space characters of the text read in order, with
      // a space for a line break and at the start and end of every spaced
      // block; counted in one pass, as long documents are counted often.
      function countNodes(nodes) {
        let words = 0;
        let inWord = false;
        let withSpaces = 0;
        let withoutSpaces = 0;
        let paragraphs = 0;
        const seenIds = new Set();

        function text(data) {
          withSpaces += data.length;
          for (let i = 0; i < data.length; i += 1) {
            if (isSpace(data.charCodeAt(i))) {
              inWord = false;
            } else {
              withoutSpaces += 1;
              if (!inWord) {
                words += 1;
                inWord = true;
              }
            }
          }
        }

        function visit(node) {
          const type = node.nodeType;
          if (type === 3) {
            text(node.data);
            return;
          }
          if (type !== 1 && type !== 11) return;
          let spaced = false;
          if (type === 1) {
            if (node.hasAttributes() && skipped(node)) return;
            const tag = node.localName;
            if (tag === 'br') {
              inWord = false;
              return;
            }
            if (PARAGRAPHS.has(tag) && node.getAttribute(CONTINUATION_START) !== '1') {
              const id = node.getAttribute(BLOCK_ID);
              if (!id || !seenIds.has(id)) {
                if (id) seenIds.add(id);
                paragraphs += 1;
              }
            }
            spaced = SPACED.has(tag);
          }
          if (spaced) inWord = false;
          for (let child = node.firstChild; child; child = child.nextSibling) visit(child);
          if (spaced) inWord = false;
        }

        for (const node of Array.from(nodes || [])) visit(node);
        return { words, charactersWithSpaces: withSpaces, charactersWithoutSpaces: withoutSpaces, paragraphs };
      }

      function countHtml(html, doc = scope.document) {
        if (!doc) throw new Error('Counting markup needs a document.');
        const template = doc.createElement('template');
        template.innerHTML = typeof html === 'string' ? html : '';
        return countNodes(Array.from(template.content.childNodes));
      }

      // Plain text of the footnotes and endnotes, for the dialog's count.
      function notesText(notes) {
        const record = notes && typeof notes === 'object' ? notes : {};
        const lists = [record.footnotes, record.endnotes].filter(Array.isArray);
        return lists.flat().map((note) => (note && typeof note.text === 'string' ? note.text : '')).join(' ');
      }

      // The dialog's figures: the document's markup plus every note's text,
      // and the page count (at least one).
      function dialogCounts({ html, notes, pageCount }, doc = scope.document) {
        const body = countHtml(html, doc);
        const extra = notesText(notes);
        const trimmed = extra.trim();
        const noteWords = trimmed ? trimmed.split(/\s+/).length : 0;
        return {
          words: body.words + noteWords,
          paragraphs: body.paragraphs,
          charactersWithoutSpaces: body.charactersWithoutSpaces + extra.replace(/\s+/g, '').length,
          charactersWithSpaces: body.charactersWithSpaces + (trimmed ? trimmed.length : 0),
          pages: Math.max(1, Number(pageCount) || 0),
        };
      }

      // ---- per-page counting -------------------------------------------------

      const isFloat = (element) => ['page', 'paragraph'].includes(element.getAttribute('data-anchor'));
      const isBlank = (node) => node.nodeType === 3 && node.data.trim() === '';

      // The first and last flow pieces of a page: anchored objects stand
      // outside the flow, loose text is a piece of its own (never a fragment).
      function flowEnds(nodes) {
        const flow = Array.from(nodes).filter((node) => (node.nodeType === 1 ? !isFloat(node) : node.nodeType === 3 && !isBlank(node)));
        const asElement = (node) => (node && node.nodeType === 1 ? node : null);
        return { head: asElement(flow[0]), tail: asElement(flow[flow.length - 1]), flow: flow.length > 0 };
      }

      // Two pieces on neighbouring pages are one block cut by the page end.
      function continues(tail, head) {
        if (!tail || !head) return false;
        const id = tail.getAttribute(BLOCK_ID);
        if (!id || id !== head.getAttribute(BLOCK_ID)) return false;
        return tail.getAttribute(CONTINUATION_END) === '1' || tail.getAttribute(ROW_CONTINUATION_END) === '1'
          || head.getAttribute(CONTINUATION_START) === '1' || head.getAttribute(ROW_CONTINUATION_START) === '1';
      }

      // The last (or first) character of the counted text inside a piece:
      // skipped elements are passed over, a line break is a space, '' when
      // there is no text.
      function edgeChar(node, fromEnd) {
        const children = Array.from(node.childNodes);
        if (fromEnd) children.reverse();
        for (const child of children) {
          if (child.nodeType === 3) {
            if (child.data.length) return fromEnd ? child.data[child.data.length - 1] : child.data[0];
            continue;
          }
          if (child.nodeType !== 1 || skipped(child)) continue;
          if (tagOf(child) === 'br') return ' ';
          const found = edgeChar(child, fromEnd);
          if (found) return found;
        }
        return '';
      }

      // options:
      //   pages() -> the page elements in order
      //   pageNodes(page) -> the nodes the page contributes to the document
      //     (its live content, or its saved markup parsed)
      //   savedMarkup(page) -> the saved markup of a dehydrated page, or null
      //   merge(nodes) -> the canonical blocks the fragments make together
      //   root() -> the element holding the pages, watched for changes
      //     (optional; without it live pages are counted every time)
      //   MutationObserver (optional; the scope's by default)
      // count() -> {words, pages, recounted}: the words of all pages; only the
      // pages that changed since the last count are read again.
      function createPageCounter(options) {
        for (const name of ['pages', 'pageNodes', 'savedMarkup', 'merge']) {
          if (typeof options[name] !== 'function') {
            throw new TypeError(`The page word counter needs the function ${name}, got ${root.OrlixModules.describe(options[name])}`);
          }
        }
        const Observer = options.MutationObserver || scope.MutationObserver || null;
        let live = new WeakMap();
        let saved = new Map();
        let joins = new WeakMap();
        let observer = null;
        let watched = null;

        const pageOf = (node) => pageDom.pageOf(node);
        // A change of a page's content drops its count; headers, footers and
        // footnotes are not counted. A change outside any page (pages added
        // or removed) drops them all.
        function forgetChanged(records) {
          for (const record of records) {
            const target = record.target && record.target.nodeType === 1 ? record.target : record.target && record.target.parentNode;
            const page = pageOf(target);
            if (!page) live = new WeakMap();
            else if (target === page || pageDom.contentBoxOf(target)) live.delete(page);
          }
        }

        // Changes of live pages drop their counts. Records still queued are
        // taken first, so a change made in this same task is seen.
        function watch() {
          const holder = typeof options.root === 'function' ? options.root() : null;
          if (!holder || !Observer) {
            live = new WeakMap();
            return;
          }
          if (holder !== watched) {
            if (observer) observer.disconnect();
            live = new WeakMap();
            observer = new Observer(forgetChanged);
            observer.observe(holder, { subtree: true, childList: true, characterData: true, attributes: true });
            watched = holder;
            return;
          }
          forgetChanged(observer.takeRecords());
        }

        function measure(nodes) {
          const list = Array.from(nodes || []);
          const { head, tail, flow } = flowEnds(list);
          return { words: countNodes(list).words, head, tail, flow };
        }

        // Words a cut page end counted twice: the pieces alone against the
        // block they make together. Text ending or starting with a space at
        // the cut joins nothing, so most cuts need no merging.
        function overlap(before, after) {
          const known = joins.get(before);
          if (known && known.after === after) return known.words;
          if (!/\S/.test(edgeChar(before.tail, true)) || !/\S/.test(edgeChar(after.head, false))) {
            joins.set(before, { after, words: 0 });
            return 0;
          }
          const apart = countNodes([before.tail]).words + countNodes([after.head]).words;
          const words = Math.max(0, apart - countNodes(options.merge([before.tail, after.head])).words);
          joins.set(before, { after, words });
          return words;
        }

        // With a budget (ms, read from clock()) the count stops once the
        // pages read so far took longer, answering words: null; what it read
        // is kept, so the next call goes on from there.
        function count({ budgetMs = Infinity, clock = () => Date.now() } = {}) {
          watch();
          const started = clock();
          const nextSaved = new Map();
          let words = 0;
          let recounted = 0;
          let previous = null;
          const list = Array.from(options.pages() || []);
          for (const page of list) {
            const markup = options.savedMarkup(page);
            let entry = typeof markup === 'string' ? (nextSaved.get(markup) || saved.get(markup)) : live.get(page);
            if (!entry) {
              if (recounted > 0 && clock() - started > budgetMs) {
                for (const [key, value] of nextSaved) saved.set(key, value);
                return { words: null, pages: list.length, recounted };
              }
              entry = measure(options.pageNodes(page));
              recounted += 1;
            }
            if (typeof markup === 'string') nextSaved.set(markup, entry);
            else live.set(page, entry);
            words += entry.words;
            if (previous && continues(previous.tail, entry.head)) words -= overlap(previous, entry);
            if (entry.flow) previous = entry;
          }
          saved = nextSaved;
          return { words, pages: list.length, recounted };
        }

        function reset() {
          live = new WeakMap();
          saved = new Map();
          joins = new WeakMap();
        }

        return { count, reset };
      }

      // The status bar's "N words" in the interface language, with the
      // plural form the language's rules give the number (Slovenian has four,
      // Croatian three).
      const WORD_FORMS = Object.freeze({
        one: ['statusWordsOne', '{count} word'],
        two: ['statusWordsTwo', '{count} words'],
        few: ['statusWordsFew', '{count} words'],
        other: ['statusWordsOther', '{count} words'],
      });
      function pluralForm(locale, count) {
        try {
          return new Intl.PluralRules(locale).select(count);
        } catch (_) {
          return count === 1 ? 'one' : 'other';
        }
      }
      // translate(key, fallback) and the locale are optional: the lookup
      // service's, else the page's language, else English.
      function wordsLabel(count, translate, locale) {
        const page = scope.document && scope.document.documentElement;
        const language = locale || (i18n ? i18n.locale : '') || (page && page.lang) || 'en';
        const [key, fallback] = WORD_FORMS[pluralForm(language, count)] || WORD_FORMS.other;
        const look = typeof translate === 'function' ? translate : (i18n ? (k, f) => i18n.tr(k, f) : null);
        const text = look ? look(key, fallback) : fallback;
        return (typeof text === 'string' && text ? text : fallback).replace('{count}', String(count));
      }

      return { countNodes, countHtml, notesText, dialogCounts, wordsLabel, createPageCounter };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
