// Ribbon tabs: the tab buttons and their panels. Modules ask for a tab by its
// key and get its panel, made on first request and placed in the ribbon's
// fixed tab order; one click handler shows the panel of the pressed tab.
(function (root) {
  'use strict';

  const TAB_ORDER = Object.freeze(['file', 'home', 'insert', 'draw', 'layout', 'references', 'review', 'view',
    'table', 'image', 'object', 'chart']);

  root.OrlixModules.define('OrlixRibbonTabs', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const doc = () => scope.document;
      let listening = false;

      // Shows the panel of the tab with this key and hides the others.
      function select(key) {
        const d = doc();
        let found = false;
        for (const tab of d.querySelectorAll('.ribbon-tabs > .ribbon-tab')) {
          const selected = tab.dataset.tab === key;
          found = found || selected;
          tab.setAttribute('aria-selected', String(selected));
          const panel = d.getElementById(tab.getAttribute('aria-controls'));
          if (panel) panel.hidden = !selected;
        }
        if (!found) throw new RangeError(`No ribbon tab ${root.OrlixModules.describe(key)}`);
        return key;
      }

      function listen(tabs) {
        if (listening) return;
        listening = true;
        tabs.addEventListener('click', (event) => {
          const tab = event.target.closest ? event.target.closest('.ribbon-tab') : null;
          if (tab && tab.dataset.tab) select(tab.dataset.tab);
        });
      }

      // The panel of the tab `key` (titled `title`), made when missing; null
      // when the page has no ribbon.
      function ensureTab(key, title) {
        if (!TAB_ORDER.includes(key)) throw new RangeError(`Unknown ribbon tab ${root.OrlixModules.describe(key)}`);
        const d = doc();
        const tabs = d && d.querySelector('.ribbon-tabs');
        const ribbon = d && d.querySelector('.ribbon');
        if (!tabs || !ribbon) return null;
        listen(tabs);
        const panelId = `ribbonPanel${title}`;
        const existing = d.getElementById(panelId);
        if (existing) return existing;
        const tab = d.createElement('button');
        tab.type = 'button';
        tab.className = 'ribbon-tab';
        tab.id = `ribbonTab${title}`;
        tab.textContent = title;
        tab.setAttribute('role', 'tab');
        tab.dataset.tab = key;
        tab.setAttribute('aria-selected', 'false');
        tab.setAttribute('aria-controls', panelId);
        const rank = TAB_ORDER.indexOf(key);
        const later = Array.from(tabs.querySelectorAll(':scope > .ribbon-tab'))
          .find((other) => TAB_ORDER.indexOf(other.dataset.tab) > rank);
        if (later) later.before(tab);
        else tabs.appendChild(tab);
        const panel = d.createElement('div');
        panel.className = 'ribbon-panel';
        panel.id = panelId;
        panel.setAttribute('role', 'tabpanel');
        panel.dataset.panel = key;
        panel.setAttribute('aria-labelledby', tab.id);
        panel.hidden = true;
        ribbon.appendChild(panel);
        return panel;
      }

      return { TAB_ORDER, ensureTab, select };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
