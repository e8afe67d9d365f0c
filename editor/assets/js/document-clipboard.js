// Copy, cut and paste in the document body. A copy puts canonical blocks on
// the clipboard — the selected part of each block, never the pages, headers
// or footers around them — behind the editor's own marker, with the plain
// text beside them. A cut deletes only once the clipboard took the content.
// A paste (the paste event of a page, the Paste command in its three modes)
// takes the suite's clipboard envelope first, else the HTML or the text,
// sanitized and normalised, and inserts it at the selection as one undo step
// "Text pasted"; the caret ends after what was pasted and live reflow, or a
// full layout for block content, moves what no longer fits. Every paste is
// recorded by the paste evidence area from the text of what was inserted.
(function (root) {
  'use strict';

  const TEXT_TAGS = Object.freeze(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);
  const LABELS = Object.freeze({
    pasted: ['historyTextPasted', 'Text pasted'],
    objects: ['historyObjectPasted', 'Object pasted'],
    cut: ['historyCut', 'Cut'],
  });
  const UNAVAILABLE = ['clipboardUnavailable', 'Clipboard access is unavailable.'];
  const SOURCE_APP = 'orlix-write';
  // Plain text longer than this goes in as blocks laid out in one run even
  // when it has no line feed, so a huge paste never sits in one line box.
  const INLINE_LIMIT = 20000;

  root.OrlixModules.define('OrlixDocumentClipboard', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentIds', 'OrlixDocumentPositions', 'OrlixDocumentPageDom', 'OrlixDocumentBlocks',
      'OrlixDocumentSelectionDelete', 'OrlixDocumentPasteHtml', 'OrlixDocumentContentSanitizer', 'OrlixOfficeClipboard'],
    optional: [],
    create(collaborators, scope) {
      const {
        OrlixModules: modules, OrlixDocumentIds: ids, OrlixDocumentPositions: positions, OrlixDocumentPageDom: pageDom,
        OrlixDocumentBlocks: blockModule, OrlixDocumentSelectionDelete: deletion, OrlixDocumentPasteHtml: pasteHtml,
        OrlixDocumentContentSanitizer: sanitizer, OrlixOfficeClipboard: office,
      } = collaborators;
      const { describe } = modules;
      const BLOCK_ID = ids.BLOCK_ID_ATTRIBUTE;
      const isFn = (value) => typeof value === 'function';
      const tagOf = (node) => (node && node.nodeType === 1 ? node.localName.toLowerCase() : '');
      const isTextBlock = (node) => TEXT_TAGS.includes(tagOf(node));
      let context = null;

      function editor() {
        if (!context) throw new Error('The clipboard needs the editor to have started.');
        return context;
      }
      const doc = () => editor().document();
      const tr = (pair) => editor().translate(pair[0], pair[1]);
      const session = () => editor().session();
      const selection = () => editor().selection();
      const collector = () => editor().blocks();
      const evidence = () => editor().area('pasteEvidence');
      const model = () => editor().getModel();
      const isProtected = () => Boolean(model() && model().protection && model().protection.enabled === true);

      // ---- copying ------------------------------------------------------------

      // The selection's ends in document order over the canonical blocks:
      // {blocks, si, ei, start, end}, or null.
      function orderedOver(blocks, bookmark) {
        if (!bookmark || !bookmark.anchor || !bookmark.focus) return null;
        const indexOf = (id) => blocks.findIndex((block) => block.getAttribute(BLOCK_ID) === id);
        let start = bookmark.anchor;
        let end = bookmark.focus;
        let si = indexOf(start.blockId);
        let ei = indexOf(end.blockId);
        if (si < 0 || ei < 0) return null;
        if (si > ei || (si === ei && Number(start.offset) > Number(end.offset))) {
          [start, end] = [end, start];
          [si, ei] = [ei, si];
        }
        return { blocks, si, ei, start, end };
      }

      const structured = (point) => Array.isArray(point.listItemPath) || typeof point.tableCellId === 'string';

      function plainCopy(block) {
        const copy = block.cloneNode(true);
        copy.removeAttribute(BLOCK_ID);
        for (const inner of Array.from(copy.querySelectorAll(`[${BLOCK_ID}]`))) inner.removeAttribute(BLOCK_ID);
        return copy;
      }

      // The text of copied blocks: one line per block, a line break as a line feed.
      function blockText(block) {
        const parts = [];
        const walk = (node) => {
          for (let child = node.firstChild; child; child = child.nextSibling) {
            if (child.nodeType === 3) parts.push(child.data.replace(/\u200b/g, ''));
            else if (tagOf(child) === 'br') parts.push('\n');
            else if (child.nodeType === 1 && !child.hasAttribute('data-doc-generated')) {
              walk(child);
              if (/^(?:li|tr|p|h[1-6]|blockquote|pre|div)$/.test(tagOf(child))) parts.push('\n');
              else if (/^(?:td|th)$/.test(tagOf(child))) parts.push('\t');
            }
          }
        };
        walk(block);
        return parts.join('').replace(/\t\n/g, '\n').replace(/\n+$/, '');
      }

      // {text, html, blocks} of the selection: the selected part of each
      // canonical block (a list, table or object whole), ids left out.
      function clipboardPayloadForSelection(bookmark = selection().captureLogicalSelection()) {
        if (!bookmark || bookmark.collapsed) return null;
        const found = orderedOver(collector().canonicalBlocks(), bookmark);
        if (!found) return null;
        const { blocks, si, ei, start, end } = found;
        const copies = [];
        for (let index = si; index <= ei; index += 1) {
          let block = blocks[index];
          if (isTextBlock(block)) {
            if (index === ei && !structured(end)) block = deletion.cutBlock(block, Number(end.offset), 'head');
            if (index === si && !structured(start)) block = deletion.cutBlock(block, Number(start.offset), 'tail');
          }
          copies.push(plainCopy(block));
        }
        const serialized = collector().serializeCanonicalBlocks(copies.map((copy) => copy.cloneNode(true)));
        return {
          html: `${sanitizer.INTERNAL_MARKER}${serialized}`,
          text: copies.map(blockText).join('\n'),
          blocks: copies.length,
        };
      }

      function selectionInPages() {
        const live = scope.getSelection ? scope.getSelection() : null;
        const node = live && live.rangeCount ? live.anchorNode : null;
        const element = node && (node.nodeType === 1 ? node : node.parentNode);
        return Boolean(element && pageDom.documentContentBoxOf(element)) || Boolean(selection() && selection().currentRange());
      }

      // Copy (or cut) the selection. From a copy or cut event the content goes
      // into the event's clipboard data; from a command through the
      // platform's clipboard. False when there is nothing of ours to copy.
      async function copyOrCutSelection(cut = false, event = null) {
        if (!selectionInPages()) return false;
        const bookmark = selection().captureLogicalSelection();
        const viewport = selection().currentCaretViewport();
        const payload = clipboardPayloadForSelection(bookmark);
        if (!payload) return false;
        let written = false;
        if (event) written = pasteHtml.writeClipboardEvent(event, payload.html, payload.text);
        else written = (await pasteHtml.writeClipboard(editor().platform(), payload.html, payload.text)).success;
        if (!written) {
          if (!event) editor().notify(tr(UNAVAILABLE), 'error');
          return false;
        }
        if (cut && !isProtected()) cutSelection(bookmark, viewport);
        return true;
      }

      function cutSelection(bookmark, viewport) {
        const remover = editor().selectionDelete();
        if (!remover) return false;
        return remover.deleteLogicalSelection(bookmark, viewport, { label: tr(LABELS.cut) });
      }

      // ---- inserting ----------------------------------------------------------

      function liveRange() {
        const live = scope.getSelection ? scope.getSelection() : null;
        return live && live.rangeCount ? live.getRangeAt(0) : null;
      }

      // Inline HTML at the selection, replacing it; the caret after it.
      function insertInline(html) {
        const s = session();
        const sel = selection();
        let bookmark = sel.captureLogicalSelection();
        if (bookmark && !bookmark.collapsed) {
          const remover = editor().selectionDelete();
          const span = bookmark.anchor.blockId !== bookmark.focus.blockId;
          if (span && remover) {
            remover.deleteLogicalSelection(bookmark, sel.currentCaretViewport(), { typing: true });
            bookmark = sel.captureLogicalSelection();
          }
        }
        const range = liveRange();
        const box = range ? pageDom.documentContentBoxOf(range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentNode) : null;
        if (!range || !box) return false;
        s.flushPendingHistory();
        range.deleteContents();
        const template = doc().createElement('template');
        template.innerHTML = html;
        const nodes = Array.from(template.content.childNodes);
        if (!nodes.length) return false;
        const last = nodes[nodes.length - 1];
        range.insertNode(template.content);
        const after = doc().createRange();
        after.setStartAfter(last);
        after.collapse(true);
        const live = scope.getSelection();
        live.removeAllRanges();
        live.addRange(after);
        const mark = sel.captureLogicalSelection();
        s.commitLocalChange(tr(LABELS.pasted), mark, sel.currentCaretViewport(), [box]);
        return true;
      }

      function freshBlocks(html) {
        const template = doc().createElement('template');
        template.innerHTML = html;
        const elements = Array.from(template.content.childNodes).filter((node) => node.nodeType === 1);
        for (const element of elements) {
          element.removeAttribute(BLOCK_ID);
          for (const inner of Array.from(element.querySelectorAll(`[${BLOCK_ID}]`))) inner.removeAttribute(BLOCK_ID);
          element.setAttribute(BLOCK_ID, ids.newObjectId('block'));
        }
        return elements;
      }

      function emptyParagraph() {
        const paragraph = doc().createElement('p');
        paragraph.setAttribute(BLOCK_ID, ids.newObjectId('block'));
        paragraph.appendChild(doc().createElement('br'));
        return paragraph;
      }

      const hasText = (block) => blockModule.blockHasEditablePayload(block);

      // Block content between the head of the start block and the tail of
      // the end block, laid out again as one undo step; the caret after it.
      function insertBlocks(html, bookmark) {
        const found = orderedOver(collector().canonicalBlocks(), bookmark);
        if (!found) return null;
        const { blocks, si, ei, start, end } = found;
        if (!isTextBlock(blocks[si]) || !isTextBlock(blocks[ei]) || structured(start) || structured(end)) return null;
        const pasted = freshBlocks(html);
        if (!pasted.length) return false;
        const head = deletion.cutBlock(blocks[si], Number(start.offset), 'head');
        const tail = deletion.cutBlock(blocks[ei], Number(end.offset), 'tail');
        tail.setAttribute(BLOCK_ID, blocks[ei].getAttribute(BLOCK_ID) === head.getAttribute(BLOCK_ID)
          ? ids.newObjectId('block') : blocks[ei].getAttribute(BLOCK_ID));
        const middle = [];
        const first = pasted[0];
        if (hasText(head) && isTextBlock(first)) {
          for (const br of Array.from(head.childNodes).filter((node) => tagOf(node) === 'br' && node === head.lastChild)) br.remove();
          head.append(...Array.from(first.childNodes));
          middle.push(head, ...pasted.slice(1));
        } else {
          if (hasText(head)) middle.push(head);
          middle.push(...pasted);
        }
        const lastPasted = middle[middle.length - 1];
        let caret = null;
        if (hasText(tail) && isTextBlock(lastPasted)) {
          caret = { blockId: lastPasted.getAttribute(BLOCK_ID), offset: positions.length(lastPasted) };
          for (const br of Array.from(lastPasted.childNodes).filter((node) => tagOf(node) === 'br' && node === lastPasted.lastChild)) br.remove();
          lastPasted.append(...Array.from(tail.childNodes));
        } else if (hasText(tail)) {
          middle.push(tail);
          caret = { blockId: tail.getAttribute(BLOCK_ID), offset: 0 };
        } else if (isTextBlock(lastPasted)) {
          caret = { blockId: lastPasted.getAttribute(BLOCK_ID), offset: positions.length(lastPasted) };
        } else {
          const paragraph = emptyParagraph();
          middle.push(paragraph);
          caret = { blockId: paragraph.getAttribute(BLOCK_ID), offset: 0 };
        }
        for (const block of middle) blockModule.ensureBlankBlock(block);
        const next = [...blocks.slice(0, si), ...middle, ...blocks.slice(ei + 1)];
        const s = session();
        s.flushPendingHistory();
        selection().clearSelection();
        if (s.commitCanonicalInsertion(next, tr(LABELS.pasted)) === false) return false;
        selection().restoreLogicalSelection({ anchor: caret, focus: caret, collapsed: true });
        selection().ensureCaretVisibleInEditor();
        selection().rememberSelection();
        return true;
      }

      // Inserts normalised paste HTML at the selection. True when something
      // was inserted.
      function insertDocumentPaste(html) {
        if (typeof html !== 'string') throw new TypeError(`insertDocumentPaste needs HTML, got ${describe(html)}`);
        if (!html || isProtected()) return false;
        const engine = editor().layout();
        if (engine && isFn(engine.isLocked) && engine.isLocked()) return false;
        const sel = selection();
        if (!sel.currentRange() && isFn(sel.restoreSelection)) sel.restoreSelection();
        const bookmark = sel.captureLogicalSelection();
        if (!bookmark) return false;
        if (pasteHtml.hasBlockContent(html)) {
          const done = insertBlocks(html, bookmark);
          if (done !== null) return done;
        } else if (html.length > INLINE_LIMIT) {
          const done = insertBlocks(`<p>${html}</p>`, bookmark);
          if (done !== null) return done;
        }
        return insertInline(html);
      }

      const insertHtmlAtSelection = (html) => insertDocumentPaste(html);
      const insertTextAtSelection = (text) => insertDocumentPaste(pasteHtml.plainTextToDocumentHtml(String(text)));

      // A body paste and its evidence: the text of the HTML inserted, with
      // the block of the selection's anchor taken before the insertion.
      function commitDocumentPaste(html) {
        const where = evidence().bodyContext();
        const inserted = insertDocumentPaste(html);
        if (inserted) evidence().record(evidence().textFromHtml(html), where);
        return inserted;
      }

      // ---- the suite's envelope ----------------------------------------------

      // New ids for pasted objects (the same old id the same new id), page
      // anchors moved to the current page.
      function renewObjectIds(html, pageIndex) {
        const template = doc().createElement('template');
        template.innerHTML = html;
        const renamed = new Map();
        const rename = (old, prefix) => {
          if (!renamed.has(old)) renamed.set(old, ids.newObjectId(prefix));
          return renamed.get(old);
        };
        for (const [attribute, prefix] of [['data-doc-object-id', null], [BLOCK_ID, 'block'], ['data-doc-row-id', 'row'], ['data-doc-cell-id', 'cell']]) {
          for (const element of Array.from(template.content.querySelectorAll(`[${attribute}]`))) {
            const old = element.getAttribute(attribute);
            const kind = prefix || (String(old).split('-')[0] || 'object');
            element.setAttribute(attribute, rename(old, kind));
          }
        }
        for (const element of Array.from(template.content.querySelectorAll('[data-anchor-block-id]'))) {
          const old = element.getAttribute('data-anchor-block-id');
          if (renamed.has(old)) element.setAttribute('data-anchor-block-id', renamed.get(old));
        }
        for (const element of Array.from(template.content.querySelectorAll('[data-anchor="page"]'))) {
          element.setAttribute('data-anchor-page-index', String(pageIndex));
        }
        for (const element of Array.from(template.content.querySelectorAll('.doc-object-selected, .doc-cell-selected'))) {
          element.classList.remove('doc-object-selected', 'doc-cell-selected');
        }
        return Array.from(template.content.childNodes).filter((node) => node.nodeType === 1);
      }

      // Objects after the caret's block (or its page's end), one undo step.
      function pasteObjects(item) {
        const html = sanitizer.sanitizeHtml(typeof item.data.html === 'string' ? item.data.html : '');
        if (!html) return false;
        const sel = selection();
        const bookmark = sel.captureLogicalSelection();
        const blocks = collector().canonicalBlocks();
        const page = isFn(sel.currentPage) ? sel.currentPage() : 0;
        const objects = renewObjectIds(html, Math.max(0, (Number(page) || 1) - 1));
        if (!objects.length) return false;
        const at = bookmark ? blocks.findIndex((block) => block.getAttribute(BLOCK_ID) === bookmark.focus.blockId) : -1;
        const index = at < 0 ? blocks.length : at + 1;
        const next = [...blocks.slice(0, index), ...objects, ...blocks.slice(index)];
        session().flushPendingHistory();
        return session().commitCanonicalInsertion(next, tr(LABELS.objects)) !== false;
      }

      // Pastes the first item of an envelope; records an "object-paste"
      // after a successful paste (a table's text is recorded before it).
      function pasteOfficeContentWithEvidence(envelope) {
        if (isProtected() || !envelope || !Array.isArray(envelope.items) || !envelope.items.length) return false;
        const item = envelope.items[0];
        let done = false;
        if (item.type === 'table') {
          const html = office.tableHtml(item);
          done = Boolean(html) && commitDocumentPaste(pasteHtml.normalizedDocumentPasteHtml(html, '', 'source'));
        } else if (item.type === 'objects') {
          done = pasteObjects(item);
        }
        if (done) evidence().recordObjectPaste(envelope);
        return done;
      }

      // ---- pasting -----------------------------------------------------------

      // {html, text, envelope} pasted in `mode` ("text" ignores the HTML;
      // Keep text only leaves the envelope out before); true when something
      // was inserted.
      function pastePayload(payload, mode) {
        if (payload.envelope && pasteOfficeContentWithEvidence(payload.envelope)) return true;
        const html = mode === 'text' ? '' : payload.html;
        const normalized = pasteHtml.normalizedDocumentPasteHtml(html, payload.text, html ? mode : 'text');
        return normalized ? commitDocumentPaste(normalized) : false;
      }

      // The paste event of a page content box.
      function handleDocumentPaste(event) {
        const target = event.target && (event.target.nodeType === 1 ? event.target : event.target.parentNode);
        if (!target || !pageDom.documentContentBoxOf(target) || target.closest('.doc-shape-label')) return false;
        event.preventDefault();
        if (isProtected()) return false;
        const data = event.clipboardData;
        const read = (type) => { try { return data ? data.getData(type) || '' : ''; } catch (error) { return ''; } };
        const payload = {
          html: read('text/html'),
          text: read('text/plain'),
          office: read(office.FORMAT) || read(office.WEB_FORMAT),
        };
        payload.envelope = office.envelopeFromClipboard(payload);
        const mode = payload.html ? 'source' : 'text';
        const api = editor().platform() ? editor().platform().api : null;
        if (payload.envelope || !api || !isFn(api.clipboardReadOffice)) return pastePayload(payload, mode);
        // The web view may leave the envelope's wrapper out of the HTML it
        // hands over: the system clipboard is read once more, and its
        // envelope taken when it holds the same text.
        const before = model();
        const mark = selection().captureLogicalSelection();
        const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
        return Promise.resolve(api.clipboardReadOffice()).catch(() => null).then((read) => {
          if (model() !== before || !same(selection().captureLogicalSelection(), mark)) return false;
          const found = read && typeof read.html === 'string' && read.html && String(read.text || '') === payload.text
            ? office.envelopeFromClipboard({ html: read.html }) : null;
          return pastePayload({ ...payload, envelope: found }, mode);
        });
      }

      // The Paste command: the clipboard read through the platform.
      async function pasteFromClipboard(mode = 'source') {
        const chosen = pasteHtml.MODES.includes(mode) ? mode : 'source';
        if (isProtected()) return false;
        const before = model();
        const bookmark = selection().captureLogicalSelection();
        const read = await pasteHtml.readClipboard(editor().platform());
        if (model() !== before) return false;
        if (!read || (!read.text && !read.html)) {
          if (!read) editor().notify(tr(UNAVAILABLE), 'error');
          return false;
        }
        if (bookmark) selection().restoreLogicalSelection(bookmark);
        const payload = { ...read, envelope: chosen === 'text' ? null : office.envelopeFromClipboard(read) };
        return pastePayload(payload, chosen);
      }

      function mount(given) {
        if (!given || !isFn(given.session) || !isFn(given.blocks)) throw new TypeError(`The clipboard needs the editor context, got ${describe(given)}`);
        if (context) return false;
        context = given;
        const stack = given.document().getElementById('pageStack');
        if (stack) {
          stack.addEventListener('paste', (event) => { handleDocumentPaste(event); });
          stack.addEventListener('copy', (event) => { copyFromEvent(event, false); });
          stack.addEventListener('cut', (event) => { copyFromEvent(event, true); });
        }
        return true;
      }

      function copyFromEvent(event, cut) {
        const target = event.target && (event.target.nodeType === 1 ? event.target : event.target.parentNode);
        if (!target || !pageDom.documentContentBoxOf(target) || target.closest('.doc-shape-label')) return;
        copyOrCutSelection(cut, event).catch((error) => scope.console.error('[Orlix Write] Copy failed:', error));
      }

      return {
        SOURCE_APP,
        mount,
        clipboardPayloadForSelection,
        copyOrCutSelection,
        copy: () => copyOrCutSelection(false),
        cut: () => copyOrCutSelection(true),
        pasteFromClipboard,
        handleDocumentPaste,
        commitDocumentPaste,
        insertDocumentPaste,
        insertHtmlAtSelection,
        insertTextAtSelection,
        pasteOfficeContentWithEvidence,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
