// Lists as the document keeps them: an `ol` or `ul` block with `li` items, a
// nested list inside an item. The appearance is `data-list-style` (bulleted:
// disc, circle, square, dash, custom; numbered: decimal, lower-alpha,
// upper-alpha, lower-roman, upper-roman, multilevel) with the matching
// `list-style-type` and class; a custom bullet is one grapheme kept in
// `data-custom-bullet`. The operations here work on elements of the live
// pages and take a `newId()` for the block ids they make: paragraphs into a
// list, a list back into paragraphs, nesting and un-nesting an item, Enter
// in an item, and restarting or continuing the numbering.
(function (root) {
  'use strict';

  const STYLES = Object.freeze({
    ul: Object.freeze(['disc', 'circle', 'square', 'dash', 'custom']),
    ol: Object.freeze(['decimal', 'lower-alpha', 'upper-alpha', 'lower-roman', 'upper-roman', 'multilevel']),
  });
  const DRAWN = Object.freeze({ dash: 'doc-dash-list', custom: 'doc-custom-bullet-list', multilevel: 'doc-multilevel-list' });
  const DEFAULT_BULLET = '•';
  const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote';
  // What an item keeps of the paragraph it was made from.
  const CARRIED = Object.freeze(['style', 'data-doc-style', 'data-keep-with-next', 'data-keep-lines', 'data-page-break-before',
    'data-widow-orphan', 'data-widows', 'data-orphans', 'data-line-spacing-mode', 'data-line-spacing-at', 'data-tab-stops',
    'data-default-tab-interval']);

  function describe(value) {
    try {
      return JSON.stringify(value) || String(value);
    } catch (_) {
      return String(value);
    }
  }

  // The first grapheme of a text ('' for none).
  function firstGrapheme(text) {
    const value = String(text || '').trim();
    if (!value) return '';
    if (typeof Intl !== 'undefined' && Intl.Segmenter) {
      const first = new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(value)[Symbol.iterator]().next();
      return first.done ? '' : first.value.segment;
    }
    return Array.from(value)[0];
  }

  // A custom bullet as stored: trimmed, at most 8 characters, "•" when empty.
  const bulletText = (text) => Array.from(String(text || '').trim()).slice(0, 8).join('') || DEFAULT_BULLET;

  root.OrlixModules.define('OrlixDocumentLists', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_, scope) {
      const doc = () => scope.document;
      const isList = (node) => Boolean(node && node.nodeType === 1 && (node.localName === 'ol' || node.localName === 'ul'));
      const items = (list) => Array.from(list.children).filter((child) => child.localName === 'li');
      const checkId = (newId) => {
        if (typeof newId !== 'function') throw new TypeError(`A list operation needs newId() for new blocks, got ${describe(newId)}`);
      };

      // The style a list kind takes, unknown styles falling back to its first.
      function styleFor(kind, style) {
        if (!Object.prototype.hasOwnProperty.call(STYLES, kind)) throw new RangeError(`A list is "ol" or "ul", got ${describe(kind)}`);
        return STYLES[kind].includes(style) ? style : STYLES[kind][0];
      }

      // Gives a list (and the custom bullet to its direct items) its appearance.
      function setAppearance(list, style, bullet) {
        if (!isList(list)) throw new TypeError(`setAppearance needs a list element, got ${describe(list)}`);
        const chosen = styleFor(list.localName, style);
        list.setAttribute('data-list-style', chosen);
        list.style.listStyleType = DRAWN[chosen] ? 'none' : chosen;
        for (const name of Object.values(DRAWN)) list.classList.remove(name);
        if (DRAWN[chosen]) list.classList.add(DRAWN[chosen]);
        if (chosen === 'custom') {
          const text = bulletText(bullet || list.getAttribute('data-custom-bullet'));
          list.setAttribute('data-custom-bullet', text);
          for (const item of items(list)) item.setAttribute('data-custom-bullet', text);
        } else {
          list.removeAttribute('data-custom-bullet');
          for (const item of items(list)) item.removeAttribute('data-custom-bullet');
        }
        return chosen;
      }

      // Turns `list` into the element `kind` (attributes and children kept).
      function retag(list, kind) {
        if (list.localName === kind) return list;
        const next = doc().createElement(kind);
        for (const attribute of Array.from(list.attributes)) next.setAttribute(attribute.name, attribute.value);
        if (kind === 'ul') {
          next.removeAttribute('start');
          next.removeAttribute('data-numbering-restart');
        }
        while (list.firstChild) next.appendChild(list.firstChild);
        list.replaceWith(next);
        return next;
      }

      function itemFrom(block) {
        const item = doc().createElement('li');
        for (const name of CARRIED) {
          const value = block.getAttribute(name);
          if (value !== null) item.setAttribute(name, value);
        }
        while (block.firstChild) item.appendChild(block.firstChild);
        if (!item.firstChild) item.appendChild(doc().createElement('br'));
        return item;
      }

      // Puts `blocks` (text blocks and lists, in document order) into one new
      // list where the first of them stood. Returns the list.
      function makeList(blocks, kind, style, bullet, newId) {
        checkId(newId);
        const sources = Array.from(blocks || []).filter((block) => block && block.nodeType === 1 && (block.matches(TEXT_BLOCKS) || isList(block)));
        if (!sources.length) throw new RangeError('makeList needs at least one paragraph or list.');
        const list = doc().createElement(kind === 'ol' ? 'ol' : 'ul');
        list.setAttribute('data-doc-block-id', newId());
        sources[0].before(list);
        for (const block of sources) {
          if (isList(block)) {
            for (const item of items(block)) list.appendChild(item);
          } else {
            list.appendChild(itemFrom(block));
          }
          block.remove();
        }
        setAppearance(list, style, bullet);
        return list;
      }

      // A paragraph holding an item's own content (its nested lists left out).
      function paragraphFrom(item, newId) {
        const paragraph = doc().createElement('p');
        paragraph.setAttribute('data-doc-block-id', newId());
        for (const name of CARRIED) {
          const value = item.getAttribute(name);
          if (value !== null) paragraph.setAttribute(name, value);
        }
        for (const child of Array.from(item.childNodes)) {
          if (!isList(child)) paragraph.appendChild(child);
        }
        if (!paragraph.textContent.replace(/\u200b/g, '') && !paragraph.querySelector('br,img,.doc-tab,[contenteditable="false"]')) {
          paragraph.replaceChildren(doc().createElement('br'));
        }
        return paragraph;
      }

      // The list back into paragraphs, one per item; the items of nested
      // lists become paragraphs too, after their parent item's, so no text is
      // lost. Returns the paragraphs.
      function unwrapList(list, newId) {
        checkId(newId);
        if (!isList(list)) throw new TypeError(`unwrapList needs a list element, got ${describe(list)}`);
        const out = [];
        const walk = (from) => {
          for (const item of items(from)) {
            const nested = Array.from(item.children).filter(isList);
            out.push(paragraphFrom(item, newId));
            for (const inner of nested) walk(inner);
          }
        };
        walk(list);
        if (!out.length) {
          const empty = doc().createElement('p');
          empty.setAttribute('data-doc-block-id', newId());
          empty.appendChild(doc().createElement('br'));
          out.push(empty);
        }
        list.replaceWith(...out);
        return out;
      }

      // Moves an item into a list of the same element inside the previous
      // item. False for the first item of a list.
      function indentItem(item) {
        const previous = item.previousElementSibling;
        const parent = item.parentElement;
        if (!previous || previous.localName !== 'li' || !isList(parent)) return false;
        let nested = Array.from(previous.children).reverse().find((child) => child.localName === parent.localName);
        if (!nested) {
          nested = doc().createElement(parent.localName);
          previous.appendChild(nested);
          setAppearance(nested, parent.getAttribute('data-list-style'), parent.getAttribute('data-custom-bullet'));
        }
        nested.appendChild(item);
        if (nested.getAttribute('data-list-style') === 'custom') item.setAttribute('data-custom-bullet', nested.getAttribute('data-custom-bullet'));
        return true;
      }

      // Moves an item out of its nested list to just after its parent item;
      // the items after it go along inside it. False for a top-level item.
      function outdentItem(item) {
        const list = item.parentElement;
        const parentItem = list ? list.parentElement : null;
        if (!isList(list) || !parentItem || parentItem.localName !== 'li') return false;
        const rest = [];
        for (let next = item.nextElementSibling; next; next = next.nextElementSibling) rest.push(next);
        if (rest.length) {
          const carry = list.cloneNode(false);
          for (const moved of rest) carry.appendChild(moved);
          item.appendChild(carry);
        }
        parentItem.after(item);
        const outer = item.parentElement;
        if (outer && outer.getAttribute('data-list-style') === 'custom') item.setAttribute('data-custom-bullet', outer.getAttribute('data-custom-bullet'));
        else item.removeAttribute('data-custom-bullet');
        if (!items(list).length) list.remove();
        return true;
      }

      const emptyItem = (item) => !Array.from(item.childNodes).some((child) => !isList(child)
        && (child.nodeType === 3 ? child.data.replace(/\u200b/g, '') !== '' : child.nodeType === 1 && child.localName !== 'br' && (child.textContent.replace(/\u200b/g, '') || child.querySelector('img,.doc-tab'))));

      // Enter at a collapsed caret (`range`) in an item. Returns the element
      // the caret goes to.
      function enterInItem(item, range, newId) {
        checkId(newId);
        const list = item.parentElement;
        if (!isList(list)) throw new TypeError('enterInItem needs an item of a list.');
        if (!emptyItem(item)) {
          const tail = doc().createRange();
          tail.setStart(range.startContainer, range.startOffset);
          const nested = Array.from(item.children).find(isList);
          if (nested) tail.setEndBefore(nested);
          else tail.setEnd(item, item.childNodes.length);
          const next = item.cloneNode(false);
          next.removeAttribute('value');
          next.appendChild(tail.extractContents());
          if (nested) next.appendChild(nested);
          for (const part of [item, next]) {
            if (!part.textContent.replace(/\u200b/g, '') && !part.querySelector('br,img,.doc-tab')) part.insertBefore(doc().createElement('br'), part.firstChild);
          }
          item.after(next);
          return next;
        }
        const parentItem = list.parentElement && list.parentElement.localName === 'li' ? list.parentElement : null;
        if (parentItem) {
          const fresh = doc().createElement('li');
          fresh.appendChild(doc().createElement('br'));
          const rest = [];
          for (let next = item.nextElementSibling; next; next = next.nextElementSibling) rest.push(next);
          item.remove();
          if (rest.length) {
            const carry = list.cloneNode(false);
            for (const moved of rest) carry.appendChild(moved);
            fresh.appendChild(carry);
          }
          if (!items(list).length) list.remove();
          parentItem.after(fresh);
          return fresh;
        }
        const paragraph = doc().createElement('p');
        paragraph.setAttribute('data-doc-block-id', newId());
        if (item.getAttribute('data-doc-style')) paragraph.setAttribute('data-doc-style', item.getAttribute('data-doc-style'));
        paragraph.appendChild(doc().createElement('br'));
        const rest = [];
        for (let next = item.nextElementSibling; next; next = next.nextElementSibling) rest.push(next);
        const first = !item.previousElementSibling;
        item.remove();
        if (first) {
          list.before(paragraph);
          if (!items(list).length) list.remove();
          return paragraph;
        }
        list.after(paragraph);
        if (rest.length) {
          const after = list.cloneNode(false);
          after.setAttribute('data-doc-block-id', newId());
          for (const moved of rest) after.appendChild(moved);
          paragraph.after(after);
        }
        return paragraph;
      }

      function restartNumbering(list) {
        if (!isList(list) || list.localName !== 'ol') return false;
        list.setAttribute('start', '1');
        list.setAttribute('data-numbering-restart', '1');
        return true;
      }

      // Continues from the nearest numbered list before `list` in `lists`
      // (every top-level numbered list of the document, in order).
      function continueNumbering(list, lists) {
        if (!isList(list) || list.localName !== 'ol') return false;
        const all = Array.from(lists || []);
        const at = all.indexOf(list);
        const before = all.slice(0, at < 0 ? all.length : at).filter((other) => other.localName === 'ol' && other !== list);
        const previous = before[before.length - 1];
        list.setAttribute('data-numbering-restart', '0');
        if (!previous) {
          list.removeAttribute('start');
          return true;
        }
        const start = Number.parseInt(previous.getAttribute('start') || '1', 10);
        list.setAttribute('start', String((Number.isFinite(start) ? start : 1) + items(previous).length));
        return true;
      }

      return {
        STYLES,
        DEFAULT_BULLET,
        firstGrapheme,
        bulletText,
        isList,
        isEmptyItem: emptyItem,
        styleFor,
        setAppearance,
        retag,
        makeList,
        unwrapList,
        indentItem,
        outdentItem,
        enterInItem,
        restartNumbering,
        continueNumbering,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
