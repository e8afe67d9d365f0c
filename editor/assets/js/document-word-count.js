// Word count: words, characters with and without spaces and paragraphs of a
// set of content nodes, for the status bar and the word-count dialog. Charts,
// repeated table header rows and anything marked to be ignored do not count.
(function (root) {
  'use strict';

  const SPACED = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'li', 'td', 'th', 'pre']);
  const PARAGRAPHS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'li']);
  const BLOCK_ID = 'data-doc-block-id';
  const CONTINUATION_START = 'data-orlix-flow-continuation-start';

  root.OrlixModules.define('OrlixDocumentWordCount', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');

      function skipped(element) {
        const classes = (element.getAttribute('class') || '').split(/\s+/);
        return classes.includes('doc-chart')
          || element.getAttribute('data-doc-repeat-clone') === '1'
          || element.getAttribute('data-orlix-word-count-ignore') === '1';
      }

      // Counts a list of nodes (page content boxes, or parsed blocks).
      function countNodes(nodes) {
        const parts = [];
        let withSpaces = 0;
        let withoutSpaces = 0;
        let paragraphs = 0;
        const seenIds = new Set();

        function visit(node) {
          if (node.nodeType === 3) {
            const text = node.data;
            parts.push(text);
            withSpaces += text.length;
            withoutSpaces += text.replace(/\s+/g, '').length;
            return;
          }
          if (node.nodeType !== 1 && node.nodeType !== 11) return;
          if (node.nodeType === 1) {
            if (skipped(node)) return;
            const tag = tagOf(node);
            if (tag === 'br') {
              parts.push(' ');
              return;
            }
            if (PARAGRAPHS.has(tag) && node.getAttribute(CONTINUATION_START) !== '1') {
              const id = node.getAttribute(BLOCK_ID);
              if (!id || !seenIds.has(id)) {
                if (id) seenIds.add(id);
                paragraphs += 1;
              }
            }
            const spaced = SPACED.has(tag);
            if (spaced) parts.push(' ');
            for (const child of Array.from(node.childNodes)) visit(child);
            if (spaced) parts.push(' ');
            return;
          }
          for (const child of Array.from(node.childNodes)) visit(child);
        }

        for (const node of Array.from(nodes || [])) visit(node);
        const text = parts.join('').trim();
        const words = text ? text.split(/\s+/).filter(Boolean).length : 0;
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

      const wordsLabel = (count) => `${count} ${count === 1 ? 'word' : 'words'}`;

      return { countNodes, countHtml, notesText, dialogCounts, wordsLabel };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
