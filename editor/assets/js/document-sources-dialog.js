// The source manager (area `sources`, References ▸ Manage sources): a modal
// dialog with three tabs — the document's sources (search, list, editor with
// a live bibliography preview, save and delete), the local Zotero library
// (shown only when the host offers its search) and the settings (citation
// style, CSL-JSON import and export). The changes themselves are the
// citations area's operations.
(function (root) {
  'use strict';

  const QUERY_LIMIT = 160;
  const FIELDS = Object.freeze([
    ['title', 'sourcesFieldTitle', 'Title'],
    ['author', 'sourcesFieldAuthor', 'Author'],
    ['type', 'sourcesFieldType', 'Type'],
    ['year', 'sourcesFieldYear', 'Year'],
    ['publisher', 'sourcesFieldPublisher', 'Publisher / Journal'],
    ['doi', 'sourcesFieldDoi', 'DOI'],
    ['url', 'sourcesFieldUrl', 'URL'],
  ]);
  const DETAILS = Object.freeze([
    ['volume', 'sourcesFieldVolume', 'Volume'],
    ['issue', 'sourcesFieldIssue', 'Issue'],
    ['pages', 'sourcesFieldPages', 'Pages'],
    ['edition', 'sourcesFieldEdition', 'Edition'],
    ['accessed', 'sourcesFieldAccessed', 'Accessed'],
  ]);
  const TYPE_LABELS = Object.freeze({
    book: ['sourceTypeBook', 'Book'], article: ['sourceTypeArticle', 'Journal article'], chapter: ['sourceTypeChapter', 'Book chapter'],
    conference: ['sourceTypeConference', 'Conference paper'], thesis: ['sourceTypeThesis', 'Thesis'], report: ['sourceTypeReport', 'Report'],
    web: ['sourceTypeWeb', 'Web page'], other: ['sourceTypeOther', 'Other'],
  });
  const STYLE_LABELS = Object.freeze({
    apa7: ['citationStyleApa', 'APA 7'], harvard: ['citationStyleHarvard', 'Harvard'], vancouver: ['citationStyleVancouver', 'Vancouver'],
    'chicago-author-date': ['citationStyleChicago', 'Chicago (author-date)'], ieee: ['citationStyleIeee', 'IEEE'],
  });
  const LIBRARY_ERRORS = Object.freeze({
    zoteroUnavailable: ['zoteroUnavailable', 'Open Zotero and enable its local API in Settings → Advanced.'],
    zoteroLocalApiDisabled: ['zoteroLocalApiDisabled',
      'Enable \u201cAllow other applications on this computer to communicate with Zotero\u201d in Zotero \u2192 Settings \u2192 Advanced.'],
    zoteroResponseInvalid: ['zoteroResponseInvalid', 'Zotero returned an invalid response.'],
  });

  root.OrlixModules.define('OrlixDocumentSourcesDialog', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixUiDialogs', 'OrlixDocumentReferences'],
    optional: [],
    create({ OrlixModules: modules, OrlixUiDialogs: dialogs, OrlixDocumentReferences: refs }, scope) {
      const { describe } = modules;
      let context = null;
      let open = null; // the dialog's parts while it is shown

      function editor() {
        if (!context) throw new Error('The source manager needs the editor to have started.');
        return context;
      }

      const tr = (key, fallback) => editor().translate(key, fallback);
      const citations = () => editor().area('citations');
      const locale = () => editor().document().documentElement.lang || 'en';

      // The text of a library search failure: one of the three error words,
      // anything else counting as the library being unavailable.
      function libraryErrorText(error) {
        const word = error && typeof error.message === 'string' ? error.message : String(error);
        const [key, fallback] = LIBRARY_ERRORS[word] || LIBRARY_ERRORS.zoteroUnavailable;
        return tr(key, fallback);
      }

      function make(tag, className, text) {
        const node = editor().document().createElement(tag);
        if (className) node.className = className;
        if (text !== undefined) node.textContent = text;
        return node;
      }

      function button(text, action, primary = false) {
        const node = make('button', `orlix-ui-dialog-button${primary ? ' is-primary' : ''}`, text);
        node.type = 'button';
        node.dataset.action = action;
        return node;
      }

      function field(name, key, fallback, control) {
        const label = make('label', 'sources-field');
        label.append(make('span', '', tr(key, fallback)), control);
        control.name = name;
        return label;
      }

      function input(type = 'text') {
        const node = make('input');
        node.type = type;
        node.autocomplete = 'off';
        return node;
      }

      // ---- the sources tab ----

      function buildSourcesTab(parts) {
        const panel = make('section', 'sources-panel');
        const side = make('div', 'sources-side');
        const search = input('search');
        search.className = 'sources-search';
        search.placeholder = tr('sourcesSearchPlaceholder', 'Author, title, year or DOI');
        search.setAttribute('aria-label', tr('sourcesSearchPlaceholder', 'Author, title, year or DOI'));
        const fresh = button(tr('sourcesNew', 'New source'), 'new');
        const list = make('ul', 'sources-list');
        list.setAttribute('role', 'listbox');
        side.append(search, fresh, list);
        const form = make('form', 'sources-editor');
        form.noValidate = true;
        const controls = {};
        for (const [name, key, fallback] of FIELDS) {
          let control;
          if (name === 'type') {
            control = make('select');
            for (const type of refs.sourceTypes) {
              const option = make('option', '', tr(...TYPE_LABELS[type]));
              option.value = type;
              control.appendChild(option);
            }
          } else {
            control = input();
            if (name === 'year') control.maxLength = 12;
          }
          controls[name] = control;
          form.appendChild(field(name, key, fallback, control));
        }
        const more = make('details', 'sources-details');
        more.appendChild(make('summary', '', tr('sourcesAdditionalDetails', 'Additional details')));
        for (const [name, key, fallback] of DETAILS) {
          controls[name] = input();
          more.appendChild(field(name, key, fallback, controls[name]));
        }
        form.appendChild(more);
        const preview = make('div', 'sources-preview');
        const previewText = make('p', 'sources-preview-text');
        preview.append(make('h3', '', tr('sourcesPreview', 'Bibliography preview')), previewText);
        const remove = button(tr('dialogDelete', 'Delete'), 'delete');
        const save = button(tr('dialogSave', 'Save'), 'save', true);
        const row = make('div', 'orlix-ui-dialog-buttons');
        row.append(remove, save);
        const status = make('p', 'sources-status');
        status.setAttribute('role', 'status');
        form.append(preview, status, row);
        panel.append(side, form);
        Object.assign(parts, { search, list, form, controls, previewText, remove, status, currentId: '' });

        search.addEventListener('input', () => drawList());
        fresh.addEventListener('click', () => edit(null));
        form.addEventListener('input', () => drawPreview());
        form.addEventListener('change', () => drawPreview());
        form.addEventListener('submit', (event) => {
          event.preventDefault();
          saveCurrent();
        });
        form.addEventListener('keydown', (event) => {
          if (event.key === 'Enter' && event.target && event.target.localName === 'input') {
            event.preventDefault();
            saveCurrent();
          }
        });
        save.addEventListener('click', () => saveCurrent());
        remove.addEventListener('click', () => { deleteCurrent().catch((error) => editor().notify(error.message, 'error')); });
        return panel;
      }

      function shownSources() {
        return refs.searchSources(citations().sources(), open.search.value, locale());
      }

      function drawList() {
        const list = shownSources();
        const rows = list.map((source) => {
          const row = make('li', source.id === open.currentId ? 'is-active' : '');
          row.setAttribute('role', 'option');
          row.setAttribute('aria-selected', String(source.id === open.currentId));
          row.dataset.sourceId = source.id;
          row.append(make('strong', '', source.title || tr('sourcesUntitled', 'Untitled source')), make('span', '', citations().metaText(source)));
          row.addEventListener('click', () => edit(source));
          return row;
        });
        if (!rows.length) {
          const empty = citations().sources().length ? tr('noMatchingSources', 'No matching sources.') : tr('noSources', 'No sources.');
          rows.push(make('li', 'sources-empty', empty));
        }
        open.list.replaceChildren(...rows);
      }

      function editorValues() {
        const values = { id: open.currentId };
        for (const [name, control] of Object.entries(open.controls)) values[name] = control.value;
        return refs.normalizeSource(values);
      }

      function drawPreview() {
        const source = editorValues();
        if (!source.title) {
          open.previewText.textContent = tr('sourcesChooseSource', 'Choose a source');
          return;
        }
        const style = citations().style();
        const numbers = citations().citationNumbers();
        const number = numbers.get(source.id) || numbers.size + 1;
        open.previewText.textContent = refs.bibliographyText(source, style, number);
      }

      function edit(source) {
        const chosen = source ? refs.normalizeSource(source) : refs.normalizeSource({ type: 'book' });
        open.currentId = chosen.id;
        for (const [name, control] of Object.entries(open.controls)) control.value = chosen[name];
        open.remove.disabled = !chosen.id;
        open.status.textContent = '';
        drawList();
        drawPreview();
      }

      function saveCurrent() {
        const values = editorValues();
        if (!values.title) {
          open.status.textContent = tr('sourcesEnterTitle', 'Enter a source title.');
          open.controls.title.focus();
          return null;
        }
        const saved = citations().saveSource(values);
        if (!saved) return null;
        edit(saved);
        editor().notify(tr('sourcesSaved', 'Source saved.'));
        return saved;
      }

      async function deleteCurrent() {
        const id = open.currentId;
        if (!id) return false;
        if (citations().citedSourceIds().has(id)) {
          const sure = await dialogs.confirm(tr('sourcesDeleteCited',
            'This source is cited in the document. Delete it and keep the citation text as plain text?'));
          if (!sure || !open) return false;
        }
        citations().deleteSource(id);
        editor().notify(tr('sourcesDeleted', 'Source deleted.'));
        const first = refs.sortSources(citations().sources(), locale())[0] || null;
        edit(first);
        return true;
      }

      // ---- the Zotero tab ----

      function buildLibraryTab(parts, search) {
        const panel = make('section', 'sources-panel sources-library');
        const form = make('form', 'sources-library-form');
        form.noValidate = true;
        const query = input('search');
        query.required = true;
        query.maxLength = QUERY_LIMIT;
        query.setAttribute('aria-label', tr('zoteroSearchLabel', 'Search Zotero'));
        const go = make('button', 'orlix-ui-dialog-button', tr('dialogSearch', 'Search'));
        go.type = 'submit';
        form.append(query, go);
        const status = make('p', 'sources-status');
        status.setAttribute('role', 'status');
        const results = make('ul', 'sources-library-results');
        const add = button(tr('zoteroAddSelected', 'Add selected sources'), 'add', true);
        add.disabled = true;
        panel.append(form, status, results, add);
        const library = { query, status, results, add, generation: 0, rows: [] };
        parts.library = library;

        const clear = () => {
          library.generation += 1;
          library.rows = [];
          results.replaceChildren();
          add.disabled = true;
        };
        library.reset = () => {
          clear();
          query.value = '';
          status.textContent = '';
        };
        library.entered = () => {
          if (!library.rows.length && !status.textContent) status.textContent = tr('zoteroPrompt', 'Search your local Zotero library.');
        };
        query.addEventListener('input', () => {
          clear();
          status.textContent = '';
        });
        form.addEventListener('submit', async (event) => {
          event.preventDefault();
          const text = query.value.trim().slice(0, QUERY_LIMIT);
          if (!text) return;
          clear();
          const generation = library.generation;
          status.textContent = tr('zoteroLoading', 'Loading…');
          let answer;
          try {
            answer = await search(text);
          } catch (error) {
            if (generation !== library.generation || !visible(panel)) return;
            status.textContent = libraryErrorText(error);
            return;
          }
          if (generation !== library.generation || !visible(panel)) return;
          const items = answer && Array.isArray(answer.items) ? answer.items : [];
          library.rows = items.map((item) => ({ item, source: refs.fromCslJson(item) })).filter((row) => row.source);
          if (!library.rows.length) status.textContent = tr('noMatchingSources', 'No matching sources.');
          else if (answer.more === true) status.textContent = tr('zoteroMore', 'Showing the first 25 results. Refine the search to see other items.');
          else status.textContent = '';
          results.replaceChildren(...library.rows.map((row) => {
            const li = make('li');
            const label = make('label');
            const box = input('checkbox');
            box.addEventListener('change', () => {
              add.disabled = !results.querySelector('input:checked');
            });
            const text = make('span');
            text.append(make('strong', '', row.source.title || tr('sourcesUntitled', 'Untitled source')),
              make('span', '', citations().metaText(row.source)));
            label.append(box, text);
            li.appendChild(label);
            row.box = box;
            return li;
          }));
        });
        add.addEventListener('click', () => {
          const chosen = library.rows.filter((row) => row.box && row.box.checked).map((row) => row.item);
          if (!chosen.length) return;
          addItems(chosen);
          library.reset();
          selectTab('sources', true);
        });
        return panel;
      }

      const visible = (element) => Boolean(open && element.isConnected && !element.hidden && open.dialog.open !== false);

      // ---- the settings tab ----

      function buildSettingsTab(parts) {
        const panel = make('section', 'sources-panel sources-settings');
        const select = make('select', 'sources-style');
        for (const style of refs.citationStyles) {
          const option = make('option', '', tr(...STYLE_LABELS[style]));
          option.value = style;
          select.appendChild(option);
        }
        select.value = citations().style();
        const importButton = button(tr('cslImport', 'Import CSL-JSON'), 'import');
        const exportButton = button(tr('cslExport', 'Export CSL-JSON'), 'export');
        panel.append(field('citationStyle', 'sourcesCitationStyle', 'Citation style', select), importButton, exportButton);
        parts.style = select;
        select.addEventListener('change', () => {
          citations().applyCitationStyle(select.value);
          select.value = citations().style();
          drawList();
          drawPreview();
        });
        importButton.addEventListener('click', async () => {
          try {
            const outcome = await citations().importCslJson();
            if (outcome.canceled) return;
            report(outcome);
          } catch (error) {
            editor().notify(error && error.message ? error.message : tr('cslImportFailed', 'CSL-JSON import failed.'), 'error');
          }
        });
        exportButton.addEventListener('click', async () => {
          try {
            if (await citations().exportCslJson()) editor().notify(tr('cslExported', 'CSL-JSON exported.'));
          } catch (error) {
            editor().notify(error && error.message ? error.message : String(error), 'error');
          }
        });
        return panel;
      }

      function report(outcome) {
        if (!outcome.added.length) {
          if (outcome.reason) editor().notify(outcome.reason);
          return;
        }
        open.search.value = '';
        edit(outcome.added[0]);
        editor().notify(tr('cslImported', '{count} CSL-JSON source(s) imported.').replace('{count}', String(outcome.added.length)));
      }

      function addItems(items) {
        report(citations().addCslSources(items));
      }

      // ---- tabs and the dialog ----

      function selectTab(name, focus = false) {
        for (const tab of open.tabs) {
          const chosen = tab.dataset.tab === name;
          tab.setAttribute('aria-selected', String(chosen));
          tab.tabIndex = chosen ? 0 : -1;
          open.panels[tab.dataset.tab].hidden = !chosen;
          if (chosen && focus) tab.focus();
        }
        if (name !== 'zotero' && open.library) open.library.generation += 1;
        if (name === 'zotero' && open.library) open.library.entered();
        if (name === 'settings') open.style.value = citations().style();
      }

      function close() {
        if (!open) return;
        const { dialog, library } = open;
        if (library) library.reset();
        open = null;
        if (dialog.open && typeof dialog.close === 'function') dialog.close();
        dialog.remove();
      }

      function openDialog(tab = 'sources') {
        if (open) {
          selectTab(tab);
          return open.dialog;
        }
        const d = editor().document();
        const dialog = make('dialog', 'orlix-ui-dialog-layer');
        dialog.id = 'sourcesDialog';
        dialog.setAttribute('aria-modal', 'true');
        const panel = make('div', 'orlix-ui-dialog sources-dialog');
        const title = make('h2', 'orlix-ui-dialog-title', tr('sourcesDialogTitle', 'Manage sources'));
        title.id = 'sourcesDialogTitle';
        dialog.setAttribute('aria-labelledby', title.id);
        const closer = make('button', 'orlix-ui-dialog-close', '×');
        closer.type = 'button';
        closer.dataset.action = 'close';
        closer.setAttribute('aria-label', tr('dialogClose', 'Close'));
        closer.title = tr('dialogClose', 'Close');
        const tablist = make('div', 'sources-tabs');
        tablist.setAttribute('role', 'tablist');
        const parts = { dialog, tabs: [], panels: {} };
        open = parts;
        const search = citations().librarySearch();
        const tabs = [
          ['sources', 'sourcesTabDocument', 'Sources in this document', () => buildSourcesTab(parts)],
          ...(search ? [['zotero', 'sourcesTabZotero', 'Zotero', () => buildLibraryTab(parts, search)]] : []),
          ['settings', 'sourcesTabSettings', 'Settings', () => buildSettingsTab(parts)],
        ];
        const panels = [];
        for (const [name, key, fallback, build] of tabs) {
          const tabButton = make('button', 'sources-tab', tr(key, fallback));
          tabButton.type = 'button';
          tabButton.setAttribute('role', 'tab');
          tabButton.dataset.tab = name;
          tabButton.addEventListener('click', () => selectTab(name));
          tablist.appendChild(tabButton);
          parts.tabs.push(tabButton);
          const body = build();
          body.setAttribute('role', 'tabpanel');
          body.dataset.panel = name;
          parts.panels[name] = body;
          panels.push(body);
        }
        tablist.addEventListener('keydown', (event) => {
          const shown = parts.tabs.filter((tab) => !tab.hidden);
          const at = shown.indexOf(d.activeElement);
          if (at < 0) return;
          let next = -1;
          if (event.key === 'ArrowRight') next = (at + 1) % shown.length;
          else if (event.key === 'ArrowLeft') next = (at - 1 + shown.length) % shown.length;
          else if (event.key === 'Home') next = 0;
          else if (event.key === 'End') next = shown.length - 1;
          if (next < 0) return;
          event.preventDefault();
          selectTab(shown[next].dataset.tab, true);
        });
        panel.append(title, closer, tablist, ...panels);
        dialog.appendChild(panel);
        closer.addEventListener('click', close);
        dialog.addEventListener('cancel', (event) => {
          event.preventDefault();
          close();
        });
        dialog.addEventListener('keydown', (event) => {
          if (event.key !== 'Escape' || event.defaultPrevented) return;
          // An open drop-down list takes Escape for itself.
          if (d.querySelector('.orlix-velar-select-popup')) return;
          event.preventDefault();
          close();
        });
        d.body.appendChild(dialog);
        if (typeof dialog.showModal === 'function') dialog.showModal();
        else dialog.setAttribute('open', '');
        const first = refs.sortSources(citations().sources(), locale())[0] || null;
        edit(first);
        selectTab(parts.panels[tab] ? tab : 'sources');
        parts.search.focus();
        return dialog;
      }

      function mount(given) {
        if (!given || typeof given.area !== 'function' || typeof given.translate !== 'function') {
          throw new TypeError(`The source manager needs the editor context, got ${describe(given)}`);
        }
        context = given;
        return true;
      }

      return {
        QUERY_LIMIT,
        mount,
        open: openDialog,
        close,
        isOpen: () => Boolean(open),
        libraryErrorText,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
