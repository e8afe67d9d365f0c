// Paste evidence: turns what enters the document from outside into journal
// events — the sizes and place of pasted or dropped text, objects pasted from
// the suite clipboard, pictures imported from files — never the text itself.
// The recorder is what the editor's own paste paths call; the native hooks
// cover what the web view inserts by itself (pastes and drops into the page
// stack, frame labels, headers and footers), recording only once the web view
// really inserted something.
(function (root) {
  'use strict';

  const REMOVED = [
    'script', 'style', 'link[rel~="stylesheet"]', 'svg', 'button', 'input',
    '[data-orlix-auto-hyphen]', '[data-doc-generated]', 'del[data-doc-change-id]',
  ].join(', ');
  const LINE_ENDS = 'p, h1, h2, h3, h4, h5, h6, blockquote, li, td, th, pre, div, br';
  const REGION_EDITORS = '.doc-shape-label, .page-header, .page-footer, .hf-rich-editor';
  const BODY_BOX = '.page-content';
  const BLOCK_ID = 'data-doc-block-id';
  const OBJECT_KINDS = Object.freeze(['table', 'chart', 'shape', 'image', 'text', 'objects']);

  root.OrlixModules.define('OrlixPasteEvidence', {
    version: '1.0.0',
    needs: ['OrlixAuthorshipJournal'],
    optional: ['OrlixDocumentContentSanitizer'],
    create(collaborators, scope) {
      const { OrlixAuthorshipJournal: sharedJournal, OrlixDocumentContentSanitizer: sanitizer } = collaborators;
      const isFn = (value) => typeof value === 'function';
      const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const describe = root.OrlixModules.describe;

      // The text of a pasted HTML fragment, parsed inert: what cannot be
      // read as text (scripts, styles, pictures of text, controls, generated
      // and deleted content) is left out, and block ends become line feeds.
      function textFromHtml(html, page = scope.document) {
        if (typeof html !== 'string') throw new TypeError(`textFromHtml needs an HTML text, got ${describe(html)}`);
        if (html === '') return '';
        const template = page.createElement('template');
        template.innerHTML = html;
        const fragment = template.content;
        for (const element of Array.from(fragment.querySelectorAll(REMOVED))) element.remove();
        for (const element of Array.from(fragment.querySelectorAll(LINE_ENDS))) {
          element.after(page.createTextNode('\n'));
        }
        return textContentOf(fragment).trim();
      }

      // The text nodes in order, read inside the inert fragment.
      function textContentOf(node) {
        let text = '';
        for (let child = node.firstChild; child; child = child.nextSibling) {
          if (child.nodeType === 3) text += child.nodeValue;
          else if (child.nodeType === 1 || child.nodeType === 11) text += textContentOf(child);
        }
        return text;
      }

      function pasteEvidenceText(html, plain) {
        if (typeof html === 'string' && html !== '') return textFromHtml(html);
        return typeof plain === 'string' ? plain : '';
      }

      // The outermost block of the page content box that holds the node.
      function blockIdAt(node) {
        let element = node && node.nodeType === 1 ? node : node && node.parentElement;
        let found = '';
        while (element) {
          if (element.hasAttribute && element.hasAttribute(BLOCK_ID)) found = element.getAttribute(BLOCK_ID) || found;
          if (element.matches && element.matches(BODY_BOX)) break;
          element = element.parentElement;
        }
        return found;
      }

      // options:
      //   journal: the authorship journal (default the editor's own)
      //   pageStack(): the element holding the pages (for the body context)
      //   getModel(): the document model (protection)
      //   markDirty(): marks the document changed after a recorded event
      //   selection(): the live selection (default the page's)
      function createRecorder(options = {}) {
        if (!isRecord(options)) throw new TypeError(`Recorder options must be an object, got ${describe(options)}`);
        const journal = options.journal || sharedJournal;
        const markDirty = isFn(options.markDirty) ? options.markDirty : () => {};
        const getModel = isFn(options.getModel) ? options.getModel : () => null;
        const pageStack = isFn(options.pageStack) ? options.pageStack : () => (scope.document ? scope.document.getElementById('pageStack') : null);
        const liveSelection = isFn(options.selection) ? options.selection : () => (isFn(scope.getSelection) ? scope.getSelection() : null);
        let rememberedBlockId = '';

        function changed(recorded) {
          if (recorded) markDirty();
          return recorded;
        }

        function record(text, context) {
          return changed(journal.paste(text, context));
        }

        // {blockId} of the selection's anchor in the body; the last one seen
        // when the selection is not in the pages now.
        function bodyContext() {
          const stack = pageStack();
          const selected = liveSelection();
          const anchor = selected && selected.rangeCount !== 0 ? selected.anchorNode : null;
          if (stack && anchor && stack.contains(anchor)) rememberedBlockId = blockIdAt(anchor);
          return { blockId: rememberedBlockId };
        }

        function recordObjectPaste(envelope) {
          const items = isRecord(envelope) && Array.isArray(envelope.items) ? envelope.items : [];
          const kind = isRecord(items[0]) ? items[0].type : undefined;
          if (!OBJECT_KINDS.includes(kind)) {
            throw new TypeError(`An object paste needs an envelope whose first item has a known type, got ${describe(kind)}`);
          }
          const source = isRecord(envelope.source) ? envelope.source.app : '';
          const sourceApp = typeof source === 'string' && source !== '' ? source : 'unknown';
          return changed(journal.record('object-paste', { kind, sourceApp }));
        }

        // A picture (or other content) brought in from a file: inserting a
        // picture, replacing one, a shape's picture fill, a dropped file.
        function recordImport(kind = 'image') {
          if (typeof kind !== 'string' || kind === '') throw new TypeError(`An import needs a kind text, got ${describe(kind)}`);
          return changed(journal.record('content-import', { kind }));
        }

        function isProtected() {
          const model = getModel();
          return Boolean(isRecord(model) && isRecord(model.protection) && model.protection.enabled === true);
        }

        return { record, recordObjectPaste, recordImport, bodyContext, isProtected, textFromHtml, pasteEvidenceText };
      }

      function editable(element) {
        if (!element) return false;
        const holder = element.closest('[contenteditable]');
        return Boolean(holder) && holder.getAttribute('contenteditable') !== 'false';
      }

      // The paste context of a region editor (frame label, header, footer).
      function regionContext(editor) {
        const shape = editor.matches('.doc-shape-label') ? editor.closest('[data-doc-object-id]') : null;
        if (shape && shape.getAttribute('data-doc-object-id')) {
          return { region: 'frame', regionId: shape.getAttribute('data-doc-object-id') };
        }
        const footer = editor.matches('.page-footer')
          || String(editor.getAttribute('data-hf-editor') || '').startsWith('footer');
        return { region: footer ? 'footer' : 'header', regionId: '' };
      }

      // Native pastes and drops. options:
      //   recorder: from createRecorder
      //   page: the document to listen to (default the editor's)
      //   trusted(event): true when the user caused the event
      //   timers: {setTimeout} (a pending insertion is forgotten on the next turn)
      // Returns the function that stops listening.
      function bindDocumentPasteEvidence(options = {}) {
        if (!isRecord(options) || !isRecord(options.recorder)) {
          throw new TypeError(`bindDocumentPasteEvidence needs a recorder, got ${describe(options && options.recorder)}`);
        }
        const recorder = options.recorder;
        const page = options.page || scope.document;
        const timers = options.timers || scope;
        const trusted = isFn(options.trusted) ? options.trusted : (event) => event.isTrusted === true;
        const pending = new Map(); // editor element -> {inputType, texts, imports, context}
        let draggingInside = false;

        // The editable element that receives the content, and its context.
        function receiver(target) {
          const element = target && target.nodeType === 1 ? target : target && target.parentElement;
          if (!element || !isFn(element.closest)) return null;
          const region = element.closest(REGION_EDITORS);
          if (region) return editable(region) ? { editor: region, context: () => regionContext(region) } : null;
          const box = element.closest(BODY_BOX);
          const stack = isFn(page.getElementById) ? page.getElementById('pageStack') : null;
          if (!box || !stack || !stack.contains(box) || !editable(box)) return null;
          return { editor: box, context: () => recorder.bodyContext() };
        }

        function textOf(data) {
          if (!data || !isFn(data.getData)) return '';
          const plain = data.getData('text/plain');
          if (plain) return plain;
          const html = data.getData('text/html');
          if (!html) return '';
          const clean = sanitizer && isFn(sanitizer.sanitizeHtml) ? sanitizer.sanitizeHtml(html) : html;
          return textFromHtml(clean, page);
        }

        function pictureFiles(data) {
          const files = data && data.files ? Array.from(data.files) : [];
          return files.filter((file) => typeof file.type === 'string' && file.type.startsWith('image/')).length;
        }

        function remember(editor, entry) {
          pending.set(editor, entry);
          timers.setTimeout(() => {
            if (pending.get(editor) === entry) pending.delete(editor);
          }, 0);
        }

        function onPaste(event) {
          if (!trusted(event) || recorder.isProtected()) return;
          const found = receiver(event.target);
          if (!found) return;
          const text = textOf(event.clipboardData);
          if (text === '') return;
          remember(found.editor, { inputType: 'insertFromPaste', text, imports: 0, context: found.context() });
        }

        // Content dragged in from another program; a drag that began in this
        // page only moves what is already in the document.
        function onDrop(event) {
          const inside = draggingInside;
          draggingInside = false;
          if (inside || !trusted(event) || recorder.isProtected()) return;
          const found = receiver(event.target);
          if (!found) return;
          const data = event.dataTransfer;
          const imports = pictureFiles(data);
          const text = textOf(data);
          if (text === '' && imports === 0) return;
          remember(found.editor, { inputType: 'insertFromDrop', text, imports, context: found.context() });
        }

        function onInput(event) {
          if (!trusted(event) || pending.size === 0) return;
          const found = receiver(event.target);
          if (!found) return;
          const entry = pending.get(found.editor);
          if (!entry || entry.inputType !== event.inputType) return;
          pending.delete(found.editor);
          if (entry.text !== '') recorder.record(entry.text, entry.context);
          for (let i = 0; i < entry.imports; i += 1) recorder.recordImport('image');
        }

        const onDragStart = () => { draggingInside = true; };
        const onDragEnd = () => { draggingInside = false; };
        const capture = { capture: true };
        page.addEventListener('paste', onPaste, capture);
        page.addEventListener('drop', onDrop, capture);
        page.addEventListener('input', onInput, capture);
        page.addEventListener('dragstart', onDragStart, capture);
        page.addEventListener('dragend', onDragEnd, capture);
        return () => {
          page.removeEventListener('paste', onPaste, capture);
          page.removeEventListener('drop', onDrop, capture);
          page.removeEventListener('input', onInput, capture);
          page.removeEventListener('dragstart', onDragStart, capture);
          page.removeEventListener('dragend', onDragEnd, capture);
        };
      }

      // The editor's own recorder: the model and dirty marker come from the
      // editor context, which arrives when the main module mounts this area;
      // the native paste and drop hooks are bound then.
      let context = null;
      const recorder = createRecorder({
        getModel: () => (context ? context.getModel() : null),
        markDirty: () => {
          const session = context ? context.session() : null;
          if (session && isFn(session.markDirty)) session.markDirty(true);
        },
      });

      function mount(editor) {
        if (!editor || !isFn(editor.getModel) || !isFn(editor.session)) throw new TypeError(`Paste evidence needs the editor context, got ${describe(editor)}`);
        if (context) return false;
        context = editor;
        const page = isFn(editor.document) ? editor.document() : null;
        if (page && isFn(page.addEventListener)) bindDocumentPasteEvidence({ recorder });
        return true;
      }

      return {
        mount,
        record: recorder.record,
        recordObjectPaste: recorder.recordObjectPaste,
        recordImport: recorder.recordImport,
        bodyContext: recorder.bodyContext,
        textFromHtml,
        pasteEvidenceText,
        createRecorder,
        bindDocumentPasteEvidence,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
