// Proofing languages: the document's language and whether it is checked
// (`proofingLanguage`, `proofingEnabled`), languages and switched-off checking
// of a paragraph or a run of text (`lang`, `spellcheck`,
// `data-proofing-language`, `data-proofing-disabled`), the web view's live
// marking told through `lang` and `spellcheck`, and the proofing language
// dialog (Review ▸ Language). Marks on a selection are applied inside each
// block the selection touches, never around whole paragraphs.
(function (root) {
  'use strict';

  const BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote,li,td,th';
  const ATTRIBUTES = ['lang', 'spellcheck', 'data-proofing-language', 'data-proofing-disabled'];
  const SCOPES = Object.freeze(['selection', 'paragraph', 'document']);

  root.OrlixModules.define('OrlixDocumentProofing', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixDocumentPageDom', 'OrlixDocumentSpellingWords', 'OrlixUiDialogs'],
    optional: [],
    create({ OrlixModules: modules, OrlixDocumentPageDom: pageDom, OrlixDocumentSpellingWords: words,
      OrlixUiDialogs: dialogs }, scope) {
      const { describe } = modules;
      let context = null;

      const editor = () => {
        if (!context) throw new Error('Proofing needs the editor to have started.');
        return context;
      };
      const tr = (key, fallback) => editor().translate(key, fallback);
      const model = () => editor().getModel();
      const normalize = (value) => words.normalize(value);
      const enabled = () => !model() || model().proofingEnabled !== false;
      const esc = (value) => (scope.CSS && scope.CSS.escape ? scope.CSS.escape(value) : String(value).replace(/["\\]/g, '\\$&'));

      function boxes() {
        return editor().pages().map((page) => pageDom.contentBox(page)).filter(Boolean);
      }

      function spellingButton() {
        return editor().document().getElementById('reviewSpellingButton');
      }

      // The document's language and checking on every page content box.
      function sync(lang) {
        const current = model();
        if (!current) return null;
        const code = normalize(lang === undefined ? current.proofingLanguage : lang);
        current.proofingLanguage = code;
        for (const box of boxes()) {
          box.lang = code;
          box.setAttribute('spellcheck', enabled() ? 'true' : 'false');
        }
        const button = spellingButton();
        if (button) {
          button.title = enabled() ? tr('proofingEnabled', 'Spell checking is enabled.') : tr('proofingDisabled', 'Spell checking is disabled.');
        }
        const ribbon = editor().ribbon();
        if (ribbon) ribbon.scheduleRefresh();
        return code;
      }

      function setMarks(element, code, check) {
        element.setAttribute('lang', code);
        element.setAttribute('data-proofing-language', code);
        element.setAttribute('spellcheck', check ? 'true' : 'false');
        if (check) element.removeAttribute('data-proofing-disabled');
        else element.setAttribute('data-proofing-disabled', '1');
      }

      function clearMarks(root) {
        for (const name of ATTRIBUTES) {
          for (const element of Array.from(root.querySelectorAll(`[${name}]`))) element.removeAttribute(name);
        }
      }

      function liveRange() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        return pageDom.contentBoxOf(range.startContainer) ? range : null;
      }

      const blockOf = (node) => {
        const element = node && (node.nodeType === 1 ? node : node.parentNode);
        const block = element && element.closest ? element.closest(BLOCKS) : null;
        return block && pageDom.contentBoxOf(block) ? block : null;
      };

      // The focus block and its pieces on other pages (same block id).
      function paragraphTargets() {
        const selection = scope.getSelection ? scope.getSelection() : null;
        const block = selection && selection.rangeCount ? blockOf(selection.focusNode) : null;
        if (!block) return [];
        const id = block.getAttribute('data-doc-block-id');
        if (!id) return [block];
        const pieces = Array.from(editor().document().querySelectorAll(`#pageStack .page-content [data-doc-block-id="${esc(id)}"]`));
        return pieces.length ? pieces : [block];
      }

      // The innermost blocks a range touches, each with the part of the range
      // inside it.
      function blockParts(range) {
        const parts = [];
        const start = blockOf(range.startContainer);
        const end = blockOf(range.endContainer);
        if (start && start === end) return [{ block: start, range }];
        const common = range.commonAncestorContainer.nodeType === 1 ? range.commonAncestorContainer : range.commonAncestorContainer.parentNode;
        for (const block of Array.from(common.querySelectorAll(BLOCKS))) {
          if (!range.intersectsNode(block) || block.querySelector(BLOCKS) || !pageDom.contentBoxOf(block)) continue;
          const part = range.cloneRange();
          if (!block.contains(range.startContainer)) part.setStart(block, 0);
          if (!block.contains(range.endContainer)) part.setEnd(block, block.childNodes.length);
          if (!part.collapsed) parts.push({ block, range: part });
        }
        return parts;
      }

      function markSelection(range, code, check) {
        const parts = blockParts(range);
        const spans = [];
        for (const { range: part } of parts) {
          const piece = part.extractContents();
          clearMarks(piece);
          const span = editor().document().createElement('span');
          setMarks(span, code, check);
          span.appendChild(piece);
          part.insertNode(span);
          spans.push(span);
        }
        if (spans.length) {
          const selected = editor().document().createRange();
          selected.setStartBefore(spans[0]);
          selected.setEndAfter(spans[spans.length - 1]);
          const live = scope.getSelection();
          live.removeAllRanges();
          live.addRange(selected);
        }
        return spans.length;
      }

      // {lang, scope, check}: check "yes" (default) or "no".
      function applySettings({ lang, scope: where = 'selection', check = 'yes' } = {}) {
        if (!SCOPES.includes(where)) throw new RangeError(`Unknown proofing scope ${describe(where)}`);
        if (check !== 'yes' && check !== 'no') throw new RangeError(`Spell checking is "yes" or "no", got ${describe(check)}`);
        const current = model();
        if (!current) return false;
        const code = normalize(lang);
        const on = check === 'yes';
        const session = editor().session();
        const selection = editor().selection();
        if (session) session.flushPendingHistory();
        const label = tr('historyProofingChanged', 'Proofing changed');
        const range = liveRange();
        let mode = where === 'selection' && (!range || range.collapsed) ? 'paragraph' : where;
        const affected = [];
        if (mode === 'document') {
          current.proofingLanguage = code;
          current.proofingEnabled = on;
          const r = editor().layout() ? editor().layout().runtime : null;
          const sleeping = r && typeof r.withHydratedPages === 'function';
          // Every page, sleeping ones too, loses its own marks; one undo step.
          const clear = () => { for (const box of boxes()) { clearMarks(box); affected.push(box); } };
          if (sleeping) r.withHydratedPages(clear, { restore: false });
          else clear();
        } else if (mode === 'paragraph') {
          const targets = paragraphTargets();
          for (const block of targets) setMarks(block, code, on);
          affected.push(...targets.map((block) => pageDom.contentBoxOf(block)));
          if (!targets.length) mode = '';
        } else {
          const box = pageDom.contentBoxOf(range.startContainer);
          if (!markSelection(range, code, on)) mode = '';
          affected.push(box);
        }
        if (!mode) return false;
        if (!current.proofingLanguage) current.proofingLanguage = code;
        const bookmark = selection ? selection.captureLogicalSelection() : null;
        if (mode === 'document') {
          sync(code);
          if (session) session.commitEditorDomChange(label);
        } else if (session) {
          session.commitLocalChange(label, bookmark, null, affected.filter(Boolean));
          sync();
        }
        if (editor().hasArea('hyphenation')) editor().area('hyphenation').refreshAll();
        editor().notify(on ? tr('proofingLanguageSet', 'Proofing language set.')
          : tr('proofingDisabledForSelection', 'Spell checking disabled for the selected text.'));
        return true;
      }

      function toggleDocumentSpellcheck() {
        const current = model();
        if (!current) return false;
        current.proofingEnabled = current.proofingEnabled === false;
        sync();
        editor().markDirty(true);
        editor().notify(enabled() ? tr('proofingEnabled', 'Spell checking is enabled.') : tr('proofingDisabled', 'Spell checking is disabled.'));
        return enabled();
      }

      const setLanguage = (lang) => applySettings({ lang, scope: 'document', check: enabled() ? 'yes' : 'no' });

      // The nearest language and checking state around the selection.
      function nearest() {
        const range = liveRange();
        let element = range ? (range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentNode) : null;
        let lang = '';
        let check = null;
        for (; element && element.nodeType === 1; element = element.parentNode) {
          if (!lang && (element.getAttribute('data-proofing-language') || element.getAttribute('lang'))) {
            lang = element.getAttribute('data-proofing-language') || element.getAttribute('lang');
          }
          if (check === null && element.hasAttribute('spellcheck')) check = element.getAttribute('spellcheck') !== 'false';
          if (element.classList && element.classList.contains('page-content')) break;
        }
        const current = model() || {};
        return {
          lang: normalize(lang || current.proofingLanguage),
          check: check === null ? current.proofingEnabled !== false : check,
          scope: range && !range.collapsed ? 'selection' : 'paragraph',
        };
      }

      function select(page, name, options, value) {
        const field = page.createElement('select');
        field.name = name;
        for (const [code, text] of options) {
          const option = page.createElement('option');
          option.value = code;
          option.textContent = text;
          option.selected = code === value;
          field.appendChild(option);
        }
        return field;
      }

      function labelled(page, text, field) {
        const label = page.createElement('label');
        label.className = 'orlix-ui-field';
        const caption = page.createElement('span');
        caption.textContent = text;
        label.append(caption, field);
        return label;
      }

      async function openSettings() {
        const preset = nearest();
        const selection = editor().selection();
        const remembered = selection ? selection.captureLogicalSelection() : null;
        const chosen = await dialogs.formDialog({
          title: tr('proofingDialogTitle', 'Language'),
          submitLabel: tr('dialogOk', 'OK'),
          cancelLabel: tr('dialogCancel', 'Cancel'),
          id: 'writeProofingDialog',
          panelClassName: 'proofing-dialog',
          body(form) {
            const page = form.ownerDocument;
            return [
              labelled(page, tr('proofingLanguageLabel', 'Language'),
                select(page, 'lang', words.LANGUAGES.map(({ code, name }) => [code, name]), preset.lang)),
              labelled(page, tr('proofingApplyTo', 'Apply to'), select(page, 'scope', [
                ['selection', tr('proofingScopeSelection', 'Selected text')],
                ['paragraph', tr('proofingScopeParagraph', 'Current paragraph')],
                ['document', tr('proofingScopeDocument', 'Whole document')],
              ], preset.scope)),
              labelled(page, tr('proofingCheckLabel', 'Spell checking'), select(page, 'check', [
                ['yes', tr('proofingCheck', 'Check spelling')],
                ['no', tr('proofingNoCheck', 'Do not check spelling')],
              ], preset.check ? 'yes' : 'no')),
            ];
          },
          focus: 'select[name="lang"]',
        });
        if (!chosen) return false;
        if (remembered && selection) selection.restoreLogicalSelection(remembered);
        return applySettings({ lang: chosen.lang, scope: chosen.scope, check: chosen.check });
      }

      function mount(given) {
        if (!given || typeof given.getModel !== 'function' || typeof given.translate !== 'function') {
          throw new TypeError(`Proofing needs the editor context, got ${describe(given)}`);
        }
        context = given;
        return true;
      }

      return { SCOPES, mount, sync, applySettings, openSettings, toggleDocumentSpellcheck, setLanguage, normalize, enabled, nearest };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
