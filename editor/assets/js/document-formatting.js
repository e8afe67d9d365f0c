// Character formatting, change of case, clear formatting and styles on the
// document selection: the range the editor holds (which may run over many
// pages, where the web view's own selection stays inside one page), cut into
// one piece per text block. Pages asleep in the selection (their content kept
// as saved markup) are changed in that markup without waking them; they owe a
// balance when they wake. Each command is one undo step, committed locally:
// the pages it touched are re-serialized and balanced, the document is not
// laid out again. At a collapsed caret a character command formats the text
// typed next. Readers tell the ribbon and the command table what is pressed.
(function (root) {
  'use strict';

  const TOGGLES = Object.freeze(['bold', 'italic', 'underline', 'strikethrough', 'subscript', 'superscript']);
  const CASES = Object.freeze(['lower', 'upper', 'title']);
  const VALUE_COMMANDS = Object.freeze(['fontName', 'fontSize', 'color', 'highlight']);
  const SELECT_TEXT_FIRST = 'Select text first.';
  const ZWSP = '\u200b';
  const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,li';
  const HEADER_EDIT = '[data-hf-editing="1"]';

  // Declarations of a typing span (the formatting the next typed text gets).
  function typingDeclarations(command, value, on) {
    switch (command) {
      case 'bold': return [['font-weight', on ? '700' : '400']];
      case 'italic': return [['font-style', on ? 'italic' : 'normal']];
      case 'underline': return [['text-decoration-line', on ? 'underline' : 'none']];
      case 'strikethrough': return [['text-decoration-line', on ? 'line-through' : 'none']];
      case 'subscript': return [['vertical-align', 'sub'], ['font-size', '0.8em']];
      case 'superscript': return [['vertical-align', 'super'], ['font-size', '0.8em']];
      case 'fontName': return [['font-family', `"${String(value || 'Inter').replace(/["'\\;{}<>]/g, '')}"`]];
      case 'fontSize': return [['font-size', `${value}pt`]];
      case 'color': return [['color', String(value || '#111111')]];
      case 'highlight': return [['background-color', String(value || 'transparent')]];
      default: return null;
    }
  }

  function describe(value) {
    if (value === null || value === undefined) return String(value);
    try {
      return JSON.stringify(value) || String(value);
    } catch (_) {
      return String(value);
    }
  }

  root.OrlixModules.define('OrlixDocumentFormatting', {
    version: '1.0.0',
    needs: ['OrlixDocumentStyles', 'OrlixDocumentPageDom'],
    optional: ['OrlixDocumentHeaderFooterEditing'],
    create({
      OrlixDocumentStyles: styleModule,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentHeaderFooterEditing: headerFooter,
    }, scope) {
      const isFn = (value) => typeof value === 'function';
      const elementOf = (node) => (node && node.nodeType === 1 ? node : node && node.parentNode);
      const doc = () => scope.document;

      // The editor a command runs in: the editor context (layout(), session(),
      // selection(), reflow(), getModel()); null before the editor has started.
      function context(editor) {
        const source = editor === undefined ? null : editor;
        if (source === null || source === undefined) return null;
        if (typeof source !== 'object' || !isFn(source.layout)) {
          throw new TypeError(`Formatting needs the editor (with layout()), got ${describe(editor)}`);
        }
        const engine = source.layout();
        if (!engine || !engine.styles) return null;
        return {
          engine,
          styles: engine.styles,
          runtime: engine.runtime || null,
          session: isFn(source.session) ? source.session() : null,
          selection: isFn(source.selection) ? source.selection() : null,
          reflow: isFn(source.reflow) ? source.reflow() : null,
          model: isFn(source.getModel) ? source.getModel() : null,
        };
      }

      const inPage = (node) => Boolean(pageDom.documentContentBoxOf(node));

      function nativeRange() {
        const selection = isFn(scope.getSelection) ? scope.getSelection() : null;
        return selection && selection.rangeCount ? selection.getRangeAt(0) : null;
      }

      const editingHeader = () => Boolean(headerFooter && isFn(headerFooter.isEditing) && headerFooter.isEditing());

      // The selection a command works on: the editor's held range (across
      // pages too). When a ribbon field has taken the focus the remembered
      // selection is put back first.
      function heldRange(ctx) {
        const active = doc().activeElement;
        if (ctx.selection && !(active && inPage(active)) && isFn(ctx.selection.restoreSelection)) ctx.selection.restoreSelection();
        const range = ctx.selection && isFn(ctx.selection.currentRange) ? ctx.selection.currentRange() : nativeRange();
        return range && inPage(range.startContainer) && inPage(range.endContainer) ? range : null;
      }

      // ---- the pieces of a selection ----

      const contentBoxOf = (node) => pageDom.contentBoxOf(node);

      // One range per innermost text block on the live pages: the editor's
      // per-block sub-ranges, each cut into its list items, cells and
      // paragraphs.
      function livePieces(ctx, range) {
        if (range.collapsed) return [];
        const tops = ctx.selection && isFn(ctx.selection.selectionSubranges) ? ctx.selection.selectionSubranges(range) : [range];
        const out = [];
        for (const top of tops) {
          const box = contentBoxOf(top.startContainer);
          // A piece must lie in one page's content: the whole range comes
          // back when no block of a live page is touched.
          if (!box || box !== contentBoxOf(top.endContainer) || top.collapsed) continue;
          for (const piece of ctx.styles.selectionSubranges(top)) out.push(piece);
        }
        return out;
      }

      function pageList(ctx) {
        if (ctx.runtime && isFn(ctx.runtime.pages)) return Array.from(ctx.runtime.pages());
        return pageDom.pages();
      }

      const boxOfPage = (page) => pageDom.contentBox(page);
      const sleeping = (ctx, page) => Boolean(ctx.runtime && isFn(ctx.runtime.isVirtualized) && ctx.runtime.isVirtualized(page));

      // Pages asleep inside the range: their content box is empty, so a
      // range touching it takes the whole page.
      function sleepingPagesIn(ctx, range) {
        if (range.collapsed || !ctx.runtime || !isFn(ctx.runtime.peekContentHtml) || !isFn(ctx.runtime.updateSnapshot)) return [];
        return pageList(ctx).filter((page) => {
          if (!sleeping(ctx, page)) return false;
          const box = boxOfPage(page);
          return Boolean(box) && range.intersectsNode(box);
        });
      }

      // Runs `work(content)` on a sleeping page's saved markup, laid out of
      // sight under a copy of the page's own class and variables so that
      // styles resolve as on the page; returns the markup afterwards.
      function onSavedContent(ctx, page, work) {
        const html = ctx.runtime.peekContentHtml(page);
        if (typeof html !== 'string') return null;
        const d = page.ownerDocument;
        const holder = d.createElement('div');
        holder.className = page.className;
        const style = page.getAttribute('style');
        if (style) holder.setAttribute('style', style);
        holder.style.display = 'none';
        holder.setAttribute('aria-hidden', 'true');
        if (page.dataset.sectionId) holder.dataset.sectionId = page.dataset.sectionId;
        const content = d.createElement('div');
        content.className = 'page-content';
        content.innerHTML = html;
        holder.appendChild(content);
        (d.body || d.documentElement).appendChild(holder);
        try {
          const result = work(content);
          return { result, html: content.innerHTML };
        } finally {
          holder.remove();
        }
      }

      function wholeContentPieces(ctx, content) {
        const range = content.ownerDocument.createRange();
        range.selectNodeContents(content);
        return ctx.styles.selectionSubranges(range);
      }

      // ---- state at the caret or over the selection ----

      function enclosing(node, test) {
        const element = elementOf(node);
        const stop = element && element.closest ? element.closest('p,h1,h2,h3,h4,h5,h6,blockquote,li,td,th,pre') : null;
        for (let current = element; current && current !== stop && current.closest && current.closest(`.page-content,${HEADER_EDIT}`); current = current.parentNode) {
          if (current.nodeType === 1 && test(current)) return current;
        }
        return null;
      }

      const scriptTest = (kind) => (element) => element.getAttribute('data-orlix-script') === kind
        || element.localName === kind.slice(0, 3)
        || (element.style && element.style.verticalAlign === kind);

      // The formatting at a node, as the buttons show it at a caret.
      function stateAt(node) {
        const element = elementOf(node);
        const view = doc().defaultView;
        const style = view.getComputedStyle(element);
        const line = (kind, tags) => Boolean(enclosing(node, (e) => tags.includes(e.localName)
          || String(view.getComputedStyle(e).textDecorationLine).includes(kind)));
        const block = element.closest('[data-doc-style]');
        return {
          bold: Number(style.fontWeight) >= 600,
          italic: style.fontStyle === 'italic' || style.fontStyle === 'oblique',
          underline: line('underline', ['u']),
          strikethrough: line('line-through', ['s', 'strike']),
          subscript: Boolean(enclosing(node, scriptTest('sub'))),
          superscript: Boolean(enclosing(node, scriptTest('super'))),
          fontFamily: String(style.fontFamily).split(',')[0].trim().replace(/^['"]|['"]$/g, ''),
          fontSize: Math.round((parseFloat(style.fontSize) * 72) / 96 * 2) / 2,
          style: block && pageDom.contentBoxOf(block) ? block.getAttribute('data-doc-style') : (pageDom.contentBoxOf(element) ? 'normal' : ''),
        };
      }

      // What the buttons show: at a caret the formatting there; over a
      // selection a toggle is pressed only when all the selected text on the
      // live pages has it; family, size and style come from the start.
      function state(editor) {
        const ctx = context(editor);
        const range = ctx ? (ctx.selection && isFn(ctx.selection.currentRange) ? ctx.selection.currentRange() : nativeRange()) : nativeRange();
        if (!range) return null;
        const node = range.startContainer;
        const where = elementOf(node);
        if (!where || !where.closest || !where.closest(`.page-content,${HEADER_EDIT}`)) return null;
        const found = stateAt(node);
        if (ctx && !range.collapsed && inPage(range.startContainer) && inPage(range.endContainer)) {
          const pieces = livePieces(ctx, range);
          if (pieces.length) for (const command of TOGGLES) found[command] = ctx.styles.coverage(command, pieces);
        }
        return found;
      }

      function pressed(editor, command) {
        if (!TOGGLES.includes(command)) throw new TypeError(`pressed needs one of ${TOGGLES.join(', ')}, got ${describe(command)}`);
        const found = state(editor);
        return Boolean(found && found[command] === true);
      }

      function currentStyle(editor) {
        const found = state(editor);
        return found ? found.style : '';
      }

      // ---- at a collapsed caret ----

      function placeCaret(node, offset) {
        const range = doc().createRange();
        range.setStart(node, offset);
        range.collapse(true);
        const selection = scope.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
      }

      // Moves the caret out of a wrapper by cutting the wrapper in two there.
      function leaveWrapper(wrapper, range) {
        const tail = doc().createRange();
        tail.setStart(range.startContainer, range.startOffset);
        tail.setEnd(wrapper, wrapper.childNodes.length);
        const rest = wrapper.cloneNode(false);
        rest.appendChild(tail.extractContents());
        if ((rest.textContent || '').replace(/\u200b/g, '')) wrapper.after(rest);
        const parent = wrapper.parentNode;
        const index = Array.prototype.indexOf.call(parent.childNodes, wrapper) + 1;
        if (!(wrapper.textContent || '').replace(/\u200b/g, '')) wrapper.remove();
        placeCaret(parent, wrapper.isConnected ? index : index - 1);
      }

      // Underline and strikethrough at a caret inside text that has the
      // line: a decoration drawn by an ancestor cannot be switched off below
      // it, so the wrappers drawing it are cut at the caret and the text
      // typed next goes between the halves, in copies of those wrappers
      // without the line (their other formatting stays).
      const LINE_TAGS = Object.freeze({ underline: ['u'], strikethrough: ['s', 'strike'] });
      const LINE_OF = Object.freeze({ underline: 'underline', strikethrough: 'line-through' });

      function drawsLine(element, command) {
        if (LINE_TAGS[command].includes(element.localName)) return true;
        return String(element.style ? element.style.textDecorationLine : '').split(/\s+/).includes(LINE_OF[command]);
      }

      function withoutLine(element, command) {
        let copy = element.cloneNode(false);
        if (LINE_TAGS[command].includes(copy.localName)) {
          const span = doc().createElement('span');
          for (const attribute of Array.from(copy.attributes)) span.setAttribute(attribute.name, attribute.value);
          copy = span;
        }
        copy.removeAttribute('data-orlix-typing');
        const rest = String(copy.style.textDecorationLine || '').split(/\s+/)
          .filter((word) => ['underline', 'overline', 'line-through'].includes(word) && word !== LINE_OF[command]);
        copy.style.removeProperty('text-decoration');
        copy.style.removeProperty('text-decoration-line');
        if (rest.length) copy.style.setProperty('text-decoration-line', rest.join(' '));
        if (!copy.getAttribute('style')) copy.removeAttribute('style');
        return copy;
      }

      function leaveLineAtCaret(command, range) {
        const start = elementOf(range.startContainer);
        const stop = start.closest('p,h1,h2,h3,h4,h5,h6,blockquote,li,td,th,pre');
        const chain = [];
        let reach = 0;
        for (let current = start; current && current !== stop && current.closest && current.closest(`.page-content,${HEADER_EDIT}`); current = current.parentNode) {
          if (current.classList.contains('page-content')) break;
          chain.push(current);
          if (drawsLine(current, command)) reach = chain.length;
        }
        if (!reach) return false;
        const wrappers = chain.slice(0, reach);
        const outer = wrappers[wrappers.length - 1];
        const rest = doc().createRange();
        rest.setStart(range.startContainer, range.startOffset);
        rest.setEnd(outer, outer.childNodes.length);
        const tail = outer.cloneNode(false);
        tail.removeAttribute('data-orlix-typing');
        tail.appendChild(rest.extractContents());
        const hasText = (element) => Boolean((element.textContent || '').replace(/\u200b/g, ''));
        const typing = doc().createElement('span');
        typing.setAttribute('data-orlix-typing', '1');
        typing.textContent = ZWSP;
        let inner = typing;
        for (const wrapper of wrappers) {
          const copy = withoutLine(wrapper, command);
          copy.appendChild(inner);
          inner = copy;
        }
        outer.after(inner);
        if (hasText(tail)) inner.after(tail);
        if (!hasText(outer)) outer.remove();
        placeCaret(typing.firstChild, 1);
        return true;
      }

      // A command at a collapsed caret: the text typed next gets it.
      function formatAtCaret(command, value, range) {
        if (command === 'clearFormatting' || command === 'changeCase') return false;
        if (LINE_TAGS[command] && stateAt(range.startContainer)[command] && leaveLineAtCaret(command, range)) return true;
        if (command === 'subscript' || command === 'superscript') {
          const kind = command === 'subscript' ? 'sub' : 'super';
          const other = kind === 'sub' ? 'super' : 'sub';
          const same = enclosing(range.startContainer, scriptTest(kind));
          if (same) {
            leaveWrapper(same, range);
            return true;
          }
          const opposite = enclosing(range.startContainer, scriptTest(other));
          if (opposite && opposite.localName === 'span') {
            opposite.style.verticalAlign = kind;
            opposite.setAttribute('data-orlix-script', kind);
            return true;
          }
        }
        const here = stateAt(range.startContainer);
        let declarations;
        if (command === 'grow' || command === 'shrink') {
          declarations = typingDeclarations('fontSize', styleModule.nextFontSize(here.fontSize, command === 'grow' ? 1 : -1), true);
        } else {
          const size = command === 'fontSize' ? Math.min(288, Math.max(6, Number(value))) : value;
          declarations = typingDeclarations(command, size, TOGGLES.includes(command) ? !here[command] : true);
        }
        if (!declarations) throw new Error(`Unknown formatting command: ${String(command)}`);
        const holder = elementOf(range.startContainer);
        let span = holder.closest('[data-orlix-typing="1"]');
        if (!span || (span.textContent || '') !== ZWSP) {
          span = doc().createElement('span');
          span.setAttribute('data-orlix-typing', '1');
          span.textContent = ZWSP;
          range.insertNode(span);
        }
        for (const [property, css] of declarations) span.style.setProperty(property, css);
        if (command === 'subscript' || command === 'superscript') span.setAttribute('data-orlix-script', command === 'subscript' ? 'sub' : 'super');
        placeCaret(span.firstChild, 1);
        return true;
      }

      // ---- committing ----

      function settleTyping(ctx) {
        if (ctx.session && isFn(ctx.session.flushPendingHistory)) ctx.session.flushPendingHistory();
      }

      // A selection end at the empty content box of a sleeping page (select
      // all while far pages sleep): the start or the end of that page's text,
      // from the page runtime's fragment records.
      function sleepingPoint(ctx, container, atEnd) {
        if (!pageDom.isContentBox(container)) return null;
        const page = pageDom.pageOf(container);
        if (!page || !sleeping(ctx, page) || !isFn(ctx.runtime.blockFragments)) return null;
        const template = page.ownerDocument.createElement('template');
        template.innerHTML = ctx.runtime.peekContentHtml(page) || '';
        const ids = Array.from(template.content.querySelectorAll(':scope > [data-doc-block-id], :scope > [data-doc-generated] > [data-doc-block-id]'))
          .filter((element) => element.localName !== 'hr')
          .map((element) => element.getAttribute('data-doc-block-id'));
        const id = atEnd ? ids[ids.length - 1] : ids[0];
        if (!id) return null;
        let offset = 0;
        for (const fragment of ctx.runtime.blockFragments(id)) {
          if (fragment.page === page) {
            if (atEnd) offset += fragment.textLength;
            break;
          }
          offset += fragment.textLength;
        }
        return { blockId: id, offset };
      }

      // Where the selection is before a change, to be put back after it.
      function capture(ctx, range) {
        const selection = ctx.selection;
        let bookmark = null;
        let viewport = null;
        if (selection && isFn(selection.captureLogicalSelection)) bookmark = selection.captureLogicalSelection();
        if (!bookmark && !range.collapsed && selection && isFn(selection.logicalPointBookmark)) {
          const anchor = sleepingPoint(ctx, range.startContainer, false) || selection.logicalPointBookmark(range.startContainer, range.startOffset);
          const focus = sleepingPoint(ctx, range.endContainer, true) || selection.logicalPointBookmark(range.endContainer, range.endOffset);
          if (anchor && focus) bookmark = { anchor, focus, collapsed: false };
        }
        // The view is kept for a selection on one page; a selection over
        // pages keeps its place anyway, and bringing its end into view would
        // scroll away from where the user is.
        if (selection && isFn(selection.currentCaretViewport) && contentBoxOf(range.startContainer) === contentBoxOf(range.endContainer)) {
          viewport = selection.currentCaretViewport();
        }
        return { bookmark, viewport };
      }

      function commit(ctx, label, where, boxes) {
        const session = ctx.session;
        if (session && isFn(session.commitLocalChange)) {
          session.commitLocalChange(label, where.bookmark, where.viewport, boxes);
        } else if (session && isFn(session.commitEditorDomChange)) {
          session.commitEditorDomChange(label);
        } else {
          doc().dispatchEvent(new scope.CustomEvent('orlix:edit-command', { detail: { label } }));
        }
        return label;
      }

      const uniqueBoxes = (pieces) => Array.from(new Set(pieces.map((piece) => contentBoxOf(piece.startContainer)).filter(Boolean)));

      // Live balancing after the change looks at how the pages' text ends
      // compared with now.
      function beforeChange(ctx, boxes) {
        if (ctx.reflow && isFn(ctx.reflow.noteBeforeLocalChange)) ctx.reflow.noteBeforeLocalChange(boxes);
      }

      // ---- direct formatting ----

      // Runs a direct formatting command on the held selection, on every
      // page it covers, or at the caret (the text typed next), or inside the
      // header or footer being edited. Returns the history label, or '' when
      // nothing was recorded.
      function format(editor, command, value = null) {
        const known = TOGGLES.includes(command) || VALUE_COMMANDS.includes(command)
          || ['grow', 'shrink', 'changeCase', 'clearFormatting'].includes(command);
        if (!known) throw new TypeError(`Unknown formatting command: ${describe(command)}`);
        if (command === 'changeCase' && !CASES.includes(value)) throw new TypeError(`changeCase needs lower, upper or title, got ${describe(value)}`);
        if (editingHeader()) {
          const range = nativeRange();
          if (range && range.collapsed && elementOf(range.startContainer).closest(HEADER_EDIT)) formatAtCaret(command, value, range);
          else headerFooter.exec(command, value);
          return '';
        }
        const ctx = context(editor);
        if (!ctx) return '';
        const range = heldRange(ctx);
        if (!range) return '';
        if (range.collapsed) {
          formatAtCaret(command, value, range);
          return '';
        }
        settleTyping(ctx);
        const where = capture(ctx, range);
        const live = livePieces(ctx, range);
        const asleep = sleepingPagesIn(ctx, range);
        let off;
        if (TOGGLES.includes(command)) {
          // Turned off only when every part of the selection has it.
          off = ctx.styles.coverage(command, live)
            && asleep.every((page) => {
              const seen = onSavedContent(ctx, page, (content) => ctx.styles.coverage(command, wholeContentPieces(ctx, content)));
              return !seen || seen.result;
            });
        }
        let label = '';
        const boxes = uniqueBoxes(live);
        beforeChange(ctx, boxes);
        if (live.length) {
          const result = ctx.styles.exec(command, value, null, { pieces: live, off });
          if (result.changed) label = result.label;
        }
        for (const page of asleep) {
          const done = onSavedContent(ctx, page, (content) => ctx.styles.exec(command, value, null, { pieces: wholeContentPieces(ctx, content), off }));
          if (!done || !done.result.changed) continue;
          ctx.runtime.updateSnapshot(page, done.html);
          label = done.result.label;
          boxes.push(boxOfPage(page));
        }
        if (!label) return '';
        return commit(ctx, label, where, boxes);
      }

      const toggle = (editor, command) => {
        if (!TOGGLES.includes(command)) throw new TypeError(`toggle needs one of ${TOGGLES.join(', ')}, got ${describe(command)}`);
        return format(editor, command);
      };
      const setFont = (editor, family) => {
        if (typeof family !== 'string' || !family.trim()) throw new TypeError(`setFont needs a font family, got ${describe(family)}`);
        return format(editor, 'fontName', family);
      };
      const setSize = (editor, points) => {
        const size = Number(points);
        if (!Number.isFinite(size) || size <= 0) throw new TypeError(`setSize needs a size in points, got ${describe(points)}`);
        return format(editor, 'fontSize', Math.min(288, Math.max(6, size)));
      };
      const grow = (editor) => format(editor, 'grow');
      const shrink = (editor) => format(editor, 'shrink');
      const setColor = (editor, color) => format(editor, 'color', color);
      const setHighlight = (editor, color) => format(editor, 'highlight', color);
      const changeCase = (editor, mode) => format(editor, 'changeCase', mode);
      const clearFormatting = (editor) => format(editor, 'clearFormatting');

      // ---- styles ----

      // The content boxes of the pages from the range's first page to its last.
      function touchedContentBoxes(range) {
        const first = pageDom.pageOf(range.startContainer);
        const last = pageDom.pageOf(range.endContainer);
        if (!first || !last || first.parentElement !== last.parentElement) return pageDom.pages().map(boxOfPage).filter(Boolean);
        const out = [];
        for (let page = first; page; page = page.nextElementSibling) {
          if (pageDom.isPage(page)) {
            const box = boxOfPage(page);
            if (box) out.push(box);
          }
          if (page === last) break;
        }
        return out;
      }

      // The text blocks a paragraph style goes to on the live pages: those
      // the selection touches (or the list item at the caret).
      function liveBlocks(range) {
        const start = elementOf(range.startContainer).closest('p,h1,h2,h3,h4,h5,h6,blockquote,li,td,th,pre');
        if (start && start.localName === 'li' && range.collapsed) return [start];
        const found = [];
        // Bounded by the selection: only the pages from the one holding its
        // start to the one holding its end are read (every page only when an
        // end lies outside the pages).
        for (const content of touchedContentBoxes(range)) {
          if (!range.intersectsNode(content)) continue;
          for (const block of content.querySelectorAll(TEXT_BLOCKS)) {
            if (block.querySelector(TEXT_BLOCKS)) continue;
            if (range.intersectsNode(block) || block.contains(range.startContainer)) found.push(block);
          }
        }
        return found;
      }

      const blockIdOf = (block) => {
        const top = block.closest('[data-doc-block-id]');
        return top ? top.getAttribute('data-doc-block-id') : '';
      };

      // Applies a paragraph style to every block the selection touches (all
      // pieces of a block split over pages, asleep or not), or a character
      // style to the selected text. Returns the history label, or '' when
      // nothing changed (a message is shown for a character style without
      // selected text).
      function applyStyle(editor, styleId) {
        const ctx = context(editor);
        if (!ctx) return '';
        const styles = ctx.model && ctx.model.styles ? ctx.model.styles : null;
        if (!styles || !Object.prototype.hasOwnProperty.call(styles, styleId)) throw new TypeError(`applyStyle needs a style of the document, got ${describe(styleId)}`);
        const range = heldRange(ctx);
        if (!range) return '';
        settleTyping(ctx);
        const where = capture(ctx, range);
        const asleep = sleepingPagesIn(ctx, range);
        const boxes = [];
        let label = '';
        if (styles[styleId].type === 'character') {
          return onSelectedText(editor, ctx, range, where, asleep,
            (pieces) => ctx.styles.applyCharacterStyle(styleId, null, { pieces }));
        }
        const blocks = liveBlocks(range);
        // The other pieces of the blocks touched: live ones join the list,
        // sleeping ones are changed in their page's saved markup.
        const ids = new Set(blocks.map(blockIdOf).filter(Boolean));
        const wanted = new Map();
        for (const page of asleep) wanted.set(page, null);
        for (const id of ids) {
          const fragments = ctx.runtime && isFn(ctx.runtime.blockFragments) ? ctx.runtime.blockFragments(id) : [];
          for (const fragment of fragments) {
            if (fragment.virtualized) {
              if (!wanted.has(fragment.page)) wanted.set(fragment.page, new Set());
              const list = wanted.get(fragment.page);
              if (list) list.add(id);
            } else if (fragment.element) {
              const extra = fragment.element.matches(TEXT_BLOCKS) && !fragment.element.querySelector(TEXT_BLOCKS)
                ? [fragment.element] : Array.from(fragment.element.querySelectorAll(TEXT_BLOCKS)).filter((b) => !b.querySelector(TEXT_BLOCKS));
              for (const block of extra) if (!blocks.includes(block)) blocks.push(block);
            }
          }
        }
        if (blocks.length) {
          boxes.push(...new Set(blocks.map((block) => contentBoxOf(block)).filter(Boolean)));
          beforeChange(ctx, boxes);
          const result = ctx.styles.setStyle(styleId, blocks, { numbering: false });
          if (result.label) label = result.label;
        }
        for (const [page, only] of wanted) {
          const done = onSavedContent(ctx, page, (content) => {
            const targets = Array.from(content.querySelectorAll(TEXT_BLOCKS))
              .filter((block) => !block.querySelector(TEXT_BLOCKS) && (!only || only.has(blockIdOf(block))));
            return ctx.styles.setStyle(styleId, targets, { numbering: false });
          });
          if (!done || !done.result.label) continue;
          ctx.runtime.updateSnapshot(page, done.html);
          label = done.result.label;
          boxes.push(boxOfPage(page));
        }
        if (!label) return '';
        if (isFn(ctx.styles.applyHeadingNumbering)) ctx.styles.applyHeadingNumbering(doc());
        return commit(ctx, label, where, boxes);
      }

      // Runs `work(pieces)` on the selected text of the live pages and on the
      // saved markup of the sleeping pages inside the selection, as one undo
      // step; without selected text, "Select text first.".
      function onSelectedText(editor, ctx, range, where, asleep, work) {
        const boxes = [];
        let label = '';
        const live = livePieces(ctx, range);
        const savedText = asleep.some((page) => {
          const seen = onSavedContent(ctx, page, (content) => content.textContent.trim() !== '');
          return seen && seen.result;
        });
        if (!live.length && !savedText) {
          notify(editor, 'formattingSelectTextFirst', SELECT_TEXT_FIRST);
          return '';
        }
        if (live.length && live.map((piece) => piece.toString()).join('').trim()) {
          beforeChange(ctx, uniqueBoxes(live));
          const result = work(live);
          if (result.changed) label = result.label;
          boxes.push(...uniqueBoxes(live));
        }
        for (const page of asleep) {
          const done = onSavedContent(ctx, page, (content) => work(wholeContentPieces(ctx, content)));
          if (!done || !done.result.changed) continue;
          ctx.runtime.updateSnapshot(page, done.html);
          label = done.result.label;
          boxes.push(boxOfPage(page));
        }
        if (!label) {
          if (!live.length || !live.map((piece) => piece.toString()).join('').trim()) notify(editor, 'formattingSelectTextFirst', SELECT_TEXT_FIRST);
          return '';
        }
        return commit(ctx, label, where, boxes);
      }

      // Takes character styles off the selected text (the runs are cut at
      // the selection's ends, so the text around keeps its style). Returns
      // the history label, or '' when no run was there.
      function removeCharacterStyle(editor) {
        const ctx = context(editor);
        if (!ctx) return '';
        const range = heldRange(ctx);
        if (!range) return '';
        settleTyping(ctx);
        const where = capture(ctx, range);
        const asleep = sleepingPagesIn(ctx, range);
        return onSelectedText(editor, ctx, range, where, asleep, (pieces) => ctx.styles.removeCharacterStyle(null, { pieces }));
      }

      // A toast in the interface language (the editor's translate), else in English.
      function notify(editor, key, fallback) {
        const found = editor && isFn(editor.translate) ? editor.translate(key, fallback) : fallback;
        const text = typeof found === 'string' && found ? found : fallback;
        const region = doc().getElementById('toastRegion');
        if (!region) return;
        const item = doc().createElement('div');
        item.className = 'orlix-toast';
        item.dataset.kind = 'info';
        item.textContent = text;
        region.append(item);
        scope.setTimeout(() => item.remove(), 5000);
      }

      return {
        TOGGLES,
        CASES,
        SELECT_TEXT_FIRST,
        typingDeclarations,
        format,
        toggle,
        setFont,
        setSize,
        grow,
        shrink,
        setColor,
        setHighlight,
        changeCase,
        clearFormatting,
        applyStyle,
        removeCharacterStyle,
        state,
        stateAt,
        pressed,
        currentStyle,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
