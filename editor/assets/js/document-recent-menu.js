// File > Recent files: the drop-down under the ribbon button that lists the
// projects the host opened or saved last (file name as the label, the full
// path as its tooltip) and reopens the chosen one through the editor. The
// list is fetched again each time the menu opens.
(function (root) {
  'use strict';

  const LIMIT = 10;
  const TEXTS = Object.freeze({
    loading: 'Loading…',
    empty: 'No recently opened files.',
    unavailable: 'Recent files are unavailable.',
  });
  // Their catalog keys.
  const TEXT_KEYS = Object.freeze({
    loading: 'recentLoading',
    empty: 'noRecentFiles',
    unavailable: 'recentUnavailable',
  });
  const LOCALE_EVENT = 'orlix:locale-changed';

  root.OrlixModules.define('OrlixDocumentRecentMenu', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }, scope) {
      const { describe } = modules;

      function lastSegment(path) {
        const parts = path.split(/[\\/]/);
        return parts[parts.length - 1] || path;
      }

      // The platform's rows ({path, name} or bare path texts) as menu entries:
      // at most ten, rows without a usable path left out.
      function menuEntries(rows) {
        if (!Array.isArray(rows)) return [];
        const entries = [];
        for (const row of rows) {
          const path = typeof row === 'string' ? row : (row && typeof row.path === 'string' ? row.path : '');
          if (!path) continue;
          const name = row && typeof row.name === 'string' && row.name ? row.name : lastSegment(path);
          entries.push({ path, name });
          if (entries.length === LIMIT) break;
        }
        return entries;
      }

      // Wires the menu to its button. options.list() gives the recent rows
      // (a promise); options.open(path) reopens one; options.translate(key,
      // fallback) gives the notes in the interface language (optional).
      // Returns the menu's controls; relabel() writes a note shown again in
      // the current language.
      function attach(button, options) {
        if (!button || typeof button.addEventListener !== 'function') {
          throw new TypeError(`The recent files menu needs its button, got ${describe(button)}`);
        }
        const { list, open, translate } = options || {};
        const text = (name) => {
          const found = typeof translate === 'function' ? translate(TEXT_KEYS[name], TEXTS[name]) : TEXTS[name];
          return typeof found === 'string' && found ? found : TEXTS[name];
        };
        if (typeof list !== 'function' || typeof open !== 'function') {
          throw new TypeError('The recent files menu needs list() and open(path) functions.');
        }
        const doc = button.ownerDocument;
        const menu = doc.createElement('div');
        menu.className = 'recent-menu';
        menu.id = `${button.id || 'recent'}Menu`;
        menu.setAttribute('role', 'menu');
        menu.hidden = true;
        button.setAttribute('aria-haspopup', 'menu');
        button.setAttribute('aria-expanded', 'false');
        button.setAttribute('aria-controls', menu.id);
        button.after(menu);
        let sequence = 0;
        let pending = Promise.resolve();

        const items = () => Array.from(menu.querySelectorAll('[role="menuitem"]:not([aria-disabled="true"])'));

        function note(name) {
          const line = doc.createElement('div');
          line.className = 'recent-menu-note';
          line.setAttribute('role', 'menuitem');
          line.setAttribute('aria-disabled', 'true');
          line.dataset.note = name;
          line.textContent = text(name);
          menu.replaceChildren(line);
        }

        function relabel() {
          for (const line of menu.querySelectorAll('.recent-menu-note[data-note]')) line.textContent = text(line.dataset.note);
        }

        function fill(entries) {
          if (entries.length === 0) {
            note('empty');
            return;
          }
          menu.replaceChildren(...entries.map((entry) => {
            const item = doc.createElement('button');
            item.type = 'button';
            item.className = 'recent-menu-item';
            item.setAttribute('role', 'menuitem');
            item.dataset.path = entry.path;
            item.title = entry.path;
            item.textContent = entry.name;
            item.addEventListener('click', () => choose(entry.path));
            return item;
          }));
        }

        function isOpen() {
          return !menu.hidden;
        }

        function close({ focusButton = false } = {}) {
          if (!isOpen()) return;
          sequence += 1;
          menu.hidden = true;
          button.setAttribute('aria-expanded', 'false');
          doc.removeEventListener('pointerdown', onOutside, true);
          if (focusButton) button.focus();
        }

        // Shows "Loading…", then the host's list; only the latest request fills it.
        function show() {
          sequence += 1;
          const mine = sequence;
          note('loading');
          menu.hidden = false;
          button.setAttribute('aria-expanded', 'true');
          doc.addEventListener('pointerdown', onOutside, true);
          pending = Promise.resolve()
            .then(() => list())
            .then((rows) => {
              if (mine !== sequence) return;
              fill(menuEntries(rows));
            }, (error) => {
              if (mine !== sequence) return;
              if (scope.console) scope.console.warn('[Orlix Write] Recent files:', error && error.message ? error.message : error);
              note('unavailable');
            });
          return pending;
        }

        function choose(path) {
          close();
          return open(path);
        }

        function onOutside(event) {
          if (event.target === button || button.contains(event.target) || menu.contains(event.target)) return;
          close();
        }

        button.addEventListener('click', () => {
          if (isOpen()) close();
          else show();
        });

        // Down arrow on the button moves into the open menu.
        button.addEventListener('keydown', (event) => {
          if (event.key !== 'ArrowDown' || !isOpen()) return;
          const first = items()[0];
          if (!first) return;
          event.preventDefault();
          first.focus();
        });

        menu.addEventListener('keydown', (event) => {
          const choices = items();
          const at = choices.indexOf(doc.activeElement);
          if (event.key === 'Escape') {
            event.preventDefault();
            close({ focusButton: true });
          } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            if (choices.length === 0) return;
            const step = event.key === 'ArrowDown' ? 1 : -1;
            choices[(at + step + choices.length) % choices.length].focus();
          } else if (event.key === 'Tab') {
            close();
          }
        });

        return Object.freeze({ show, close, isOpen, relabel, element: menu, settled: () => pending });
      }

      // File ▸ Recent files as a ribbon widget: the button and its list,
      // filled from the platform's recent list; a chosen file is opened
      // through the editor's command.
      function mount(editor) {
        if (!editor || typeof editor.ribbon !== 'function') throw new TypeError(`The recent files menu needs the editor context, got ${describe(editor)}`);
        editor.ribbon().defineWidget('recentFiles', (item, tools) => {
          const anchor = scope.document.createElement('div');
          anchor.className = 'recent-menu-anchor';
          const label = editor.commands().label('file.openRecent');
          const button = tools.button(item, label, () => {});
          button.title = label;
          tools.relabel(() => {
            const text = editor.commands().label('file.openRecent');
            button.relabel(text);
            button.title = text;
          });
          anchor.appendChild(button);
          const menu = attach(button, {
            // At most the settings' recent.limit rows (30 without one).
            async list() {
              const facade = editor.platform();
              if (!facade || !facade.recentFiles) throw new Error('The platform has no recent files list.');
              const rows = await facade.recentFiles.list();
              const settings = typeof editor.settings === 'function' ? editor.settings() : null;
              const current = settings ? settings.current() : null;
              const limit = settings ? settings.clampRecentLimit(current && current.recent ? current.recent.limit : null) : 30;
              return Array.isArray(rows) ? rows.slice(0, limit) : rows;
            },
            open: (path) => editor.commands().run('file.openRecent', path),
            translate: editor.translate,
          });
          // The button's tooltip and an open menu's note follow the interface language.
          if (typeof scope.addEventListener === 'function') {
            scope.addEventListener(LOCALE_EVENT, () => {
              const text = editor.commands().label('file.openRecent');
              if (typeof button.relabel === 'function') button.relabel(text);
              button.title = text;
              menu.relabel();
            });
          }
          button.addEventListener('click', () => { if (menu.isOpen()) tools.placeUnder(menu.element, button); });
          tools.registerPopup({
            isOpen: menu.isOpen,
            close: () => menu.close(),
            contains: (node) => Boolean(node) && (anchor.contains(node) || menu.element.contains(node)),
          });
          return anchor;
        });
        return true;
      }

      return Object.freeze({ version: '1.0.0', TEXTS, TEXT_KEYS, LIMIT, menuEntries, attach, mount });
    },
  });

})(typeof globalThis !== 'undefined' ? globalThis : this);
