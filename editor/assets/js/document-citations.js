// Citations and bibliographies on the pages (area `citations`): the citation
// picker and the insertion of a citation mark at the caret, the bibliography
// block, and the refresh that gives every mark its label and every
// bibliography its entries in the document's citation style. Pages asleep
// (kept as saved markup) are read and changed in that markup without waking
// them, so a change of style reaches the whole document. The document's
// sources are changed here too (save, delete, CSL-JSON import and export);
// the source manager dialog calls these operations.
(function (root) {
  'use strict';

  const CITATION = 'doc-citation';
  const BIBLIOGRAPHY = 'doc-bibliography';
  const LIST = 'doc-bibliography-list';
  const UNNUMBERED = 'doc-bibliography-unnumbered';
  const EMPTY = 'doc-bibliography-empty';
  const PICKER_LIMIT = 30;
  const TEXT_BLOCKS = 'p,h1,h2,h3,h4,h5,h6,blockquote';

  root.OrlixModules.define('OrlixDocumentCitations', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixUiDialogs', 'OrlixDocumentPageDom', 'OrlixDocumentReferences', 'OrlixDocumentIds',
      'OrlixDocumentParagraphSplit'],
    optional: [],
    create({
      OrlixModules: modules, OrlixUiDialogs: dialogs, OrlixDocumentPageDom: pageDom, OrlixDocumentReferences: refs,
      OrlixDocumentIds: ids, OrlixDocumentParagraphSplit: splitter,
    }, scope) {
      const { describe } = modules;
      const isFn = (value) => typeof value === 'function';
      let context = null;

      function editor() {
        if (!context) throw new Error('Citations need the editor to have started.');
        return context;
      }

      const tr = (key, fallback) => editor().translate(key, fallback);
      const doc = () => editor().document();
      const locale = () => doc().documentElement.lang || 'en';
      const model = () => editor().getModel();
      const protectedDocument = () => Boolean(model() && model().protection && model().protection.enabled);
      const runtime = () => {
        const engine = editor().layout();
        return engine ? engine.runtime : null;
      };

      function style() {
        const m = model();
        return refs.normalize(m ? m.references : null).citationStyle;
      }

      function sources() {
        const m = model();
        if (!m) return [];
        if (!Array.isArray(m.sources)) m.sources = [];
        return m.sources;
      }

      const sourceById = (id) => sources().find((source) => source && source.id === id) || null;

      // ---- the page stack, live and asleep ----

      // One root per page in order: the live content box, or the saved markup
      // of a sleeping page parsed into a template (written back when changed).
      function scan() {
        const r = runtime();
        const out = [];
        for (const page of editor().pages()) {
          const asleep = Boolean(r && isFn(r.isVirtualized) && r.isVirtualized(page));
          if (asleep) {
            const html = r.peekContentHtml(page);
            // Only the markup of pages holding a citation or a bibliography is parsed.
            if (typeof html !== 'string' || (!html.includes(CITATION) && !html.includes(BIBLIOGRAPHY))) continue;
            const template = doc().createElement('template');
            template.innerHTML = html;
            out.push({ page, root: template.content, template, asleep: true, changed: false });
          } else {
            const box = pageDom.contentBox(page);
            if (box) out.push({ page, root: box, template: null, asleep: false, changed: false });
          }
        }
        return out;
      }

      function marksIn(roots) {
        const marks = [];
        for (const entry of roots) {
          for (const element of entry.root.querySelectorAll(`.${CITATION}`)) marks.push({ element, entry });
        }
        return marks;
      }

      const citedIds = (marks) => marks.map((mark) => mark.element.getAttribute('data-source-id') || '');

      function numbers(marks) {
        const found = new Map();
        refs.citationOrder(citedIds(marks), sources()).forEach((source, index) => found.set(source.id, index + 1));
        return found;
      }

      // ---- bibliography markup ----

      function fillBibliography(block, chosenStyle, entries) {
        const d = block.ownerDocument;
        block.classList.add(BIBLIOGRAPHY);
        block.setAttribute('data-citation-style', chosenStyle);
        block.setAttribute('contenteditable', 'false');
        const heading = d.createElement('h2');
        heading.textContent = tr('bibliography', 'Bibliography');
        const parts = [heading];
        if (entries.length) {
          const list = d.createElement('ol');
          list.className = refs.isNumbered(chosenStyle) ? LIST : `${LIST} ${UNNUMBERED}`;
          for (const item of entries) {
            const li = d.createElement('li');
            li.setAttribute('data-source-id', item.id);
            li.textContent = item.text;
            list.appendChild(li);
          }
          parts.push(list);
        } else {
          const none = d.createElement('p');
          none.className = EMPTY;
          none.textContent = tr('noSources', 'No sources.');
          parts.push(none);
        }
        block.replaceChildren(...parts);
        return block;
      }

      function newBibliography(chosenStyle, entries) {
        const block = doc().createElement('div');
        block.setAttribute('data-doc-block-id', ids.newObjectId('block'));
        return fillBibliography(block, chosenStyle, entries);
      }

      // Rewrites the bibliography fragments in place when they hold as many
      // items as the new content has (the usual case: the style changed, a
      // source was edited); false when the block must be built again.
      function updateFragments(fragments, chosenStyle, entries) {
        const items = [];
        let empty = false;
        for (const { element } of fragments) {
          items.push(...element.querySelectorAll(`.${LIST} > li`));
          if (element.querySelector(`.${EMPTY}`)) empty = true;
        }
        if (items.length !== entries.length || (entries.length === 0) !== empty) return false;
        for (const { element, entry } of fragments) {
          if (element.getAttribute('data-citation-style') !== chosenStyle) {
            element.setAttribute('data-citation-style', chosenStyle);
            entry.changed = true;
          }
          for (const list of element.querySelectorAll(`.${LIST}`)) {
            const unnumbered = !refs.isNumbered(chosenStyle);
            if (list.classList.contains(UNNUMBERED) !== unnumbered) {
              list.classList.toggle(UNNUMBERED, unnumbered);
              entry.changed = true;
            }
          }
        }
        items.forEach((li, index) => {
          const want = entries[index];
          if (li.getAttribute('data-source-id') === want.id && li.textContent === want.text) return;
          li.setAttribute('data-source-id', want.id);
          li.textContent = want.text;
          const owner = fragments.find(({ element }) => element.contains(li));
          if (owner) owner.entry.changed = true;
        });
        return true;
      }

      // ---- refresh ----

      // Gives every citation (or those of one source) its label and every
      // bibliography its entries, then records one undo step under `label`.
      // Returns what changed: {labels (marks relabelled), entries (of the
      // bibliography), rebuild (ids of bibliographies to build again), boxes
      // (content boxes changed in place), style}.
      function render({ sourceId = null, bibliographies = true } = {}) {
        const chosenStyle = style();
        const roots = scan();
        const marks = marksIn(roots);
        const numberOf = numbers(marks);
        let labels = 0;
        for (const { element, entry } of marks) {
          const id = element.getAttribute('data-source-id') || '';
          const source = sourceById(id);
          if (!source || (sourceId && id !== sourceId)) continue;
          const text = refs.citationLabel(source, chosenStyle, numberOf.get(id), element.getAttribute('data-citation-locator') || '');
          if (element.textContent === text) continue;
          element.textContent = text;
          entry.changed = true;
          labels += 1;
        }
        const rebuild = [];
        let entries = [];
        if (bibliographies) {
          entries = refs.bibliographyEntries(sources(), citedIds(marks), chosenStyle, locale());
          const blocks = new Map();
          for (const entry of roots) {
            for (const element of entry.root.querySelectorAll(`.${BIBLIOGRAPHY}`)) {
              const id = element.getAttribute('data-doc-block-id') || '';
              if (!blocks.has(id)) blocks.set(id, []);
              blocks.get(id).push({ element, entry });
            }
          }
          for (const [id, fragments] of blocks) {
            if (!updateFragments(fragments, chosenStyle, entries)) rebuild.push(id);
          }
        }
        const r = runtime();
        for (const entry of roots) {
          if (entry.asleep && entry.changed) r.updateSnapshot(entry.page, entry.template.innerHTML);
        }
        return {
          labels,
          entries,
          rebuild,
          boxes: roots.filter((entry) => entry.changed).map((entry) => pageDom.contentBox(entry.page)).filter(Boolean),
          style: chosenStyle,
        };
      }

      // Records a change under `label`: the pages changed in place are
      // committed locally (balanced, re-serialized); a bibliography whose
      // number of items changed is built again and the document laid out.
      function commit(label, outcome) {
        const session = editor().session();
        const m = model();
        if (outcome && outcome.rebuild.length) {
          const wanted = new Set(outcome.rebuild);
          const blocks = collector().canonicalBlocks();
          const { entries } = outcome;
          for (const block of blocks) {
            if (block.classList && block.classList.contains(BIBLIOGRAPHY) && wanted.has(block.getAttribute('data-doc-block-id'))) {
              fillBibliography(block, outcome.style, entries);
            }
          }
          session.commitCanonicalInsertion(blocks, label);
          return true;
        }
        if (outcome && outcome.boxes.length) {
          const selection = editor().selection();
          const reflow = editor().reflow();
          if (reflow && isFn(reflow.noteBeforeLocalChange)) reflow.noteBeforeLocalChange(outcome.boxes);
          const bookmark = selection ? selection.captureLogicalSelection() : null;
          const viewport = selection ? selection.currentCaretViewport() : null;
          session.commitLocalChange(label, bookmark, viewport, outcome.boxes);
          return true;
        }
        // Only the model's members changed (a source, the style).
        m.html = session.syncIncrementalCanonicalModel();
        session.pushHistory(label, m.html);
        session.markDirty(true);
        return true;
      }

      const collector = () => editor().blocks();

      function refreshCitationLabels(sourceId = null) {
        return render({ sourceId, bibliographies: false });
      }

      function refreshBibliographies() {
        return render({ bibliographies: true });
      }

      // Labels and bibliographies of the whole document, recorded under `label`.
      function refreshAll(label) {
        editor().session().flushPendingHistory();
        return commit(label, render({ bibliographies: true }));
      }

      function applyCitationStyle(value) {
        const m = model();
        if (!m || protectedDocument()) return false;
        const chosen = refs.citationStyles.includes(value) ? value : 'apa7';
        editor().session().flushPendingHistory();
        m.references = { ...refs.normalize(m.references), citationStyle: chosen };
        return commit(tr('historyCitationStyleChanged', 'Citation style changed'), render({ bibliographies: true }));
      }

      // ---- inserting a citation ----

      function liveRange() {
        const selection = isFn(scope.getSelection) ? scope.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        return pageDom.documentContentBoxOf(range.startContainer) ? range : null;
      }

      // Inserts the mark of `sourceId` with `locator` at the selection; its
      // label takes the source's number, or the next free one.
      function insertCitationMark(sourceId, locator = '') {
        const source = sourceById(sourceId);
        if (!source) throw new RangeError(`No source ${describe(sourceId)} in the document`);
        if (protectedDocument()) return false;
        const range = liveRange();
        if (!range) return false;
        const session = editor().session();
        session.flushPendingHistory();
        const marks = marksIn(scan());
        const numberOf = numbers(marks);
        const number = numberOf.get(sourceId) || numberOf.size + 1;
        const where = String(locator || '').trim();
        const mark = doc().createElement('span');
        mark.className = CITATION;
        mark.setAttribute('contenteditable', 'false');
        mark.setAttribute('data-source-id', sourceId);
        mark.setAttribute('data-citation-locator', where);
        mark.textContent = refs.citationLabel(source, style(), number, where);
        const box = pageDom.contentBoxOf(range.startContainer);
        const reflow = editor().reflow();
        if (reflow && isFn(reflow.noteBeforeLocalChange)) reflow.noteBeforeLocalChange([box]);
        range.collapse(false);
        range.insertNode(mark);
        const after = doc().createRange();
        after.setStartAfter(mark);
        after.collapse(true);
        const live = scope.getSelection();
        live.removeAllRanges();
        live.addRange(after);
        const selection = editor().selection();
        const bookmark = selection ? selection.captureLogicalSelection() : null;
        const viewport = selection ? selection.currentCaretViewport() : null;
        session.commitLocalChange(tr('historyCitationInserted', 'Citation inserted'), bookmark, viewport, [box]);
        return true;
      }

      function ribbonButton() {
        return doc().getElementById('referencesInsertCitationButton');
      }

      // The picker: search, results (at most 30), locator; Up and Down move
      // the active row, Enter or Insert cites it.
      async function insertCitation() {
        if (protectedDocument()) return false;
        if (!sources().length) {
          editor().notify(tr('citationNoSources', 'No sources are available. Add a source first.'));
          if (editor().hasArea('sources')) editor().area('sources').open();
          return false;
        }
        const selection = editor().selection();
        const remembered = selection ? selection.captureLogicalSelection() : null;
        const before = model();
        const chosen = await pickCitation();
        if (!chosen) {
          const button = ribbonButton();
          if (button) button.focus({ preventScroll: true });
          return false;
        }
        if (model() !== before || protectedDocument()) return false;
        if (remembered && selection) {
          try {
            if (selection.restoreLogicalSelection(remembered) === false) return false;
          } catch (_) {
            return false;
          }
        }
        return insertCitationMark(chosen.sourceId, chosen.locator);
      }

      function pickCitation() {
        let active = -1;
        let shown = [];
        return dialogs.formDialog({
          title: tr('citationPickerTitle', 'Insert citation'),
          submitLabel: tr('dialogInsert', 'Insert'),
          cancelLabel: tr('dialogCancel', 'Cancel'),
          closeLabel: tr('dialogClose', 'Close'),
          panelClassName: 'citation-picker',
          id: 'citationPicker',
          body(form) {
            const d = form.ownerDocument;
            const search = d.createElement('input');
            search.type = 'search';
            search.name = 'query';
            search.className = 'citation-picker-search';
            search.autocomplete = 'off';
            search.setAttribute('aria-label', tr('citationPickerSearch', 'Search sources'));
            search.placeholder = tr('sourcesSearchPlaceholder', 'Author, title, year or DOI');
            const status = d.createElement('p');
            status.className = 'citation-picker-status';
            status.setAttribute('role', 'status');
            const list = d.createElement('ul');
            list.className = 'citation-picker-results';
            list.setAttribute('role', 'listbox');
            list.setAttribute('aria-label', tr('citationPickerResults', 'Sources found'));
            const locatorLabel = d.createElement('label');
            locatorLabel.className = 'citation-picker-locator';
            const caption = d.createElement('span');
            caption.textContent = tr('citationPickerLocator', 'Page or locator');
            const locator = d.createElement('input');
            locator.type = 'text';
            locator.name = 'locator';
            locator.maxLength = 40;
            locatorLabel.append(caption, locator);
            const insert = () => form.querySelector('[data-action="submit"]');
            const paint = () => {
              list.replaceChildren(...shown.slice(0, PICKER_LIMIT).map((source, index) => {
                const row = d.createElement('li');
                row.setAttribute('role', 'option');
                row.dataset.sourceId = source.id;
                row.setAttribute('aria-selected', String(index === active));
                row.className = index === active ? 'is-active' : '';
                const title = d.createElement('strong');
                title.textContent = source.title || tr('sourcesUntitled', 'Untitled source');
                const meta = d.createElement('span');
                meta.textContent = metaText(source);
                row.append(title, meta);
                row.addEventListener('click', () => {
                  active = index;
                  paint();
                });
                return row;
              }));
              const button = insert();
              if (button) button.disabled = active < 0;
            };
            const update = () => {
              const query = search.value.trim();
              shown = query ? refs.searchSources(sources(), query, locale()) : [];
              active = shown.length ? 0 : -1;
              if (!query) status.textContent = tr('citationPickerStart', 'Start typing to find a source.');
              else if (!shown.length) status.textContent = tr('noMatchingSources', 'No matching sources.');
              else if (shown.length > PICKER_LIMIT) status.textContent = tr('citationPickerMore', 'Showing the first 30 matches. Refine your search.');
              else status.textContent = '';
              paint();
            };
            search.addEventListener('input', update);
            search.addEventListener('keydown', (event) => {
              if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
              event.preventDefault();
              if (!shown.length) return;
              const last = Math.min(shown.length, PICKER_LIMIT) - 1;
              active = Math.max(0, Math.min(last, active + (event.key === 'ArrowDown' ? 1 : -1)));
              paint();
            });
            scope.setTimeout(update, 0);
            return [search, status, list, locatorLabel];
          },
          focus: '.citation-picker-search',
          validate: () => (active >= 0 ? '' : tr('citationPickerChoose', 'Choose a source.')),
          submit: (values) => ({ sourceId: shown[active].id, locator: String(values.locator || '').trim() }),
        });
      }

      // "author · year · publisher" of a list row.
      function metaText(source) {
        return [refs.shownAuthor(source.author) || tr('sourcesUnknownAuthor', 'Unknown author'), source.year, source.publisher]
          .filter(Boolean).join(' · ');
      }

      // ---- the bibliography ----

      function caretBlock() {
        const range = liveRange();
        if (!range) return null;
        const content = pageDom.documentContentBoxOf(range.startContainer);
        let current = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentNode;
        while (current && current.parentNode && current.parentNode !== content
          && !(current.parentNode.getAttribute && current.parentNode.getAttribute('data-doc-generated') === 'unequal-column')) {
          current = current.parentNode;
        }
        return current && current !== content ? { block: current, range, content } : null;
      }

      function unitOffset(block, range) {
        const before = doc().createRange();
        before.setStart(block, 0);
        before.setEnd(range.startContainer, range.startOffset);
        const holder = doc().createElement(block.localName);
        holder.appendChild(before.cloneContents());
        return splitter.storyLength(holder);
      }

      // Updates the bibliographies of the body, or inserts one at the caret
      // (the paragraph split there, an empty paragraph after the block).
      function insertBibliography() {
        if (protectedDocument()) return false;
        const session = editor().session();
        session.flushPendingHistory();
        const label = tr('historyBibliographyUpdated', 'Bibliography updated');
        const existing = scan().some((entry) => entry.root.querySelector(`.${BIBLIOGRAPHY}`));
        if (existing) {
          const outcome = render({ bibliographies: true });
          if (!outcome.rebuild.length && !outcome.boxes.length) return false;
          return commit(label, outcome);
        }
        const marks = marksIn(scan());
        const chosenStyle = style();
        const block = newBibliography(chosenStyle, refs.bibliographyEntries(sources(), citedIds(marks), chosenStyle, locale()));
        const paragraph = doc().createElement('p');
        paragraph.setAttribute('data-doc-block-id', ids.newObjectId('block'));
        paragraph.appendChild(doc().createElement('br'));
        const at = caretBlock();
        let focus = paragraph;
        if (at && at.block.matches(TEXT_BLOCKS)) {
          const { block: target, range } = at;
          const total = splitter.storyLength(target);
          const offset = Math.min(total, unitOffset(target, range));
          const head = splitter.sliceBlock(target, 0, offset);
          const tail = splitter.sliceBlock(target, offset, total);
          for (const piece of [head, tail]) {
            for (const name of [splitter.START_MARK, splitter.END_MARK]) piece.removeAttribute(name);
            if (!(piece.textContent || '').trim() && !piece.querySelector('img,br,svg,canvas')) piece.appendChild(doc().createElement('br'));
          }
          if (target.getAttribute(splitter.START_MARK) === '1') head.setAttribute(splitter.START_MARK, '1');
          if (target.getAttribute(splitter.END_MARK) === '1') tail.setAttribute(splitter.END_MARK, '1');
          else tail.setAttribute('data-doc-block-id', ids.newObjectId('block'));
          const hasText = (tail.textContent || '').trim() !== '';
          target.replaceWith(head, block, hasText ? tail : paragraph);
          focus = hasText ? tail : paragraph;
        } else if (at) {
          at.block.after(block, paragraph);
        } else {
          const content = pageDom.contentBox(editor().pages().slice(-1)[0]);
          if (!content) return false;
          content.append(block, paragraph);
        }
        const blocks = collector().canonicalBlocks();
        session.commitCanonicalInsertion(blocks, label);
        const placed = doc().querySelector(`#pageStack [data-doc-block-id="${focus.getAttribute('data-doc-block-id')}"]`);
        if (placed && isFn(scope.getSelection)) {
          const content = pageDom.contentBoxOf(placed);
          if (content) content.focus({ preventScroll: true });
          scope.getSelection().collapse(placed, 0);
        }
        return true;
      }

      // ---- sources ----

      function citedSourceIds() {
        return new Set(citedIds(marksIn(scan())));
      }

      // Stores a source (replacing the one with its id, else appended with a
      // new id), relabels its citations and refreshes the bibliographies.
      function saveSource(raw) {
        const source = refs.normalizeSource(raw);
        if (!source.title) throw new RangeError('A source needs a title');
        if (protectedDocument()) return null;
        editor().session().flushPendingHistory();
        const list = sources();
        const index = source.id ? list.findIndex((s) => s && s.id === source.id) : -1;
        if (index >= 0) list[index] = source;
        else {
          if (!source.id || list.some((s) => s && s.id === source.id)) source.id = refs.newSourceId();
          list.push(source);
        }
        commit(tr('historySourceChanged', 'Source changed'), render({ bibliographies: true }));
        return source;
      }

      // Deletes a source; its citations become their current text.
      function deleteSource(id) {
        const list = sources();
        const index = list.findIndex((s) => s && s.id === id);
        if (index < 0) throw new RangeError(`No source ${describe(id)} in the document`);
        if (protectedDocument()) return false;
        editor().session().flushPendingHistory();
        const roots = scan();
        for (const { element, entry } of marksIn(roots)) {
          if (element.getAttribute('data-source-id') !== id) continue;
          element.replaceWith(element.ownerDocument.createTextNode(element.textContent));
          entry.changed = true;
        }
        const r = runtime();
        for (const entry of roots) if (entry.asleep && entry.changed) r.updateSnapshot(entry.page, entry.template.innerHTML);
        const unwrapped = roots.filter((entry) => entry.changed).map((entry) => pageDom.contentBox(entry.page)).filter(Boolean);
        list.splice(index, 1);
        const outcome = render({ bibliographies: true });
        outcome.boxes = Array.from(new Set([...unwrapped, ...outcome.boxes]));
        commit(tr('historySourceDeleted', 'Source deleted'), outcome);
        return true;
      }

      // Adds CSL-JSON items not yet among the sources; {added: [sources]} or
      // {added: [], reason} with the text to show.
      function addCslSources(items) {
        const converted = refs.sourcesFromCslJson(items);
        if (!converted.length) {
          return { added: [], reason: tr('cslNoUsableSources', 'No usable CSL-JSON sources were found.') };
        }
        const added = refs.newSources(sources(), converted);
        if (!added.length) return { added: [], reason: tr('cslAlreadyPresent', 'These sources are already in the document.') };
        if (protectedDocument()) return { added: [], reason: '' };
        editor().session().flushPendingHistory();
        sources().push(...added);
        commit(tr('historyCslImported', 'CSL-JSON sources imported'), render({ bibliographies: true }));
        return { added, reason: '' };
      }

      function facadeApi() {
        const facade = editor().platform();
        return facade && facade.api ? facade.api : null;
      }

      // The host's local library search, when the host offers it.
      function librarySearch() {
        const api = facadeApi();
        return api && isFn(api.searchLocalZotero) ? (query) => api.searchLocalZotero(query) : null;
      }

      async function importCslJson() {
        const api = facadeApi();
        if (!api || !isFn(api.openCslJson)) throw new Error('CSL-JSON import is not available here.');
        const picked = await api.openCslJson();
        if (!picked || picked.canceled) return { added: [], reason: '', canceled: true };
        return addCslSources(picked.items);
      }

      async function exportCslJson() {
        const facade = editor().platform();
        const m = model();
        const text = `${JSON.stringify(refs.sourcesToCslJson(sources()), null, 2)}\n`;
        const answer = await facade.exportFile({
          defaultPath: refs.exportFileName(m ? m.title : ''),
          text,
          mime: 'application/json',
          filterName: tr('cslFilterName', 'CSL-JSON'),
        });
        return Boolean(answer && !answer.canceled);
      }

      function mount(given) {
        if (!given || !isFn(given.session) || !isFn(given.translate)) {
          throw new TypeError(`Citations need the editor context, got ${describe(given)}`);
        }
        context = given;
        return true;
      }

      return {
        PICKER_LIMIT,
        mount,
        style,
        sources,
        metaText,
        citedSourceIds,
        citationNumbers: () => numbers(marksIn(scan())),
        refreshCitationLabels,
        refreshBibliographies,
        refreshAll,
        applyCitationStyle,
        insertCitation,
        insertCitationMark,
        insertBibliography,
        saveSource,
        deleteSource,
        addCslSources,
        importCslJson,
        exportCslJson,
        librarySearch,
        isProtected: protectedDocument,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
