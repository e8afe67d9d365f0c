// Automatic links while typing: a web address typed into a page becomes a
// link once the word has ended — the address is followed by white space —
// so that typing "www.google.com" never links "www.go" on the way. Full
// stops, commas and the like at the end of the address stay outside the link
// as plain text, and the caret stays after what was typed. The change is part
// of the typing step it belongs to.
(function (root) {
  'use strict';

  // An address at the end of the text before the caret, then white space.
  const TYPED = /(^|[\s(\[{"'«“‘])((?:https?:\/\/|www\.)[^\s<>]+)(\s+)$/i;
  const TRAILING = /[.,;:!?)]+$/;
  // A host with a dot and two letters (and a port), then a path, query,
  // fragment or the end.
  const COMPLETE = /\.[a-z]{2,}(?::\d+)?(?:[/?#]|$)/i;

  root.OrlixModules.define('OrlixDocumentAutoLink', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentPageDom'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentPageDom: pageDom }, scope) {
      const { describe } = modules;

      // {start, address, href, trailing} of the address that ends `text`
      // (followed by white space), or null.
      function linkableAddress(text) {
        if (typeof text !== 'string') throw new TypeError(`linkableAddress needs a text, got ${describe(text)}`);
        const match = TYPED.exec(text);
        if (!match) return null;
        let address = match[2];
        const punctuation = TRAILING.exec(address);
        const moved = punctuation ? punctuation[0] : '';
        if (moved) address = address.slice(0, -moved.length);
        if (!COMPLETE.test(address.replace(/^(?:https?:\/\/)/i, ''))) return null;
        return {
          start: match.index + match[1].length,
          address,
          href: /^https?:\/\//i.test(address) ? address : `https://${address}`,
          trailing: moved + match[3],
        };
      }

      // Links the address just typed before the collapsed caret in
      // `contentBox`; true when a link was made.
      function autoLinkAtSelection(contentBox) {
        const page = scope.document;
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount || !selection.isCollapsed) return false;
        const node = selection.anchorNode;
        if (!node || node.nodeType !== 3 || !contentBox || !contentBox.contains(node)) return false;
        const parent = node.parentElement;
        if (!parent || parent.closest('a, [contenteditable="false"]')) return false;
        const offset = selection.anchorOffset;
        const found = linkableAddress(node.data.slice(0, offset));
        if (!found) return false;
        const middle = node.splitText(found.start);
        const rest = middle.splitText(found.address.length);
        const link = page.createElement('a');
        link.setAttribute('href', found.href);
        middle.replaceWith(link);
        link.appendChild(middle);
        selection.collapse(rest, found.trailing.length);
        return true;
      }

      function mount(editor) {
        if (!editor || typeof editor.document !== 'function') throw new TypeError(`Automatic links need the editor context, got ${describe(editor)}`);
        const stack = editor.document().getElementById('pageStack');
        if (!stack) return false;
        stack.addEventListener('input', (event) => {
          if (event.isComposing || event.inputType !== 'insertText') return;
          const target = event.target && event.target.nodeType === 1 ? event.target : null;
          const box = target ? pageDom.documentContentBoxOf(target) : null;
          if (box) autoLinkAtSelection(box);
        });
        return true;
      }

      return { mount, linkableAddress, autoLinkAtSelection };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
