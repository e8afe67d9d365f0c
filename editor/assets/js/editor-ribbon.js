// The ribbon: renders the tabs, groups, buttons and drop-down menus of the
// ribbon layout, runs their commands through the command registry and shows
// each command's state (enabled, pressed, the checked menu entry). Tooltips
// name the command and its shortcut. One drop-down is open at a time; it
// closes on Escape, on a press outside it and when another opens. Controls
// that are more than a button (the font picker, the style gallery, the recent
// files list) are widgets made by the areas that own them.
(function (root) {
  'use strict';

  const SVG_NS = 'http://www.w3.org/2000/svg';

  root.OrlixModules.define('OrlixEditorRibbon', {
    version: '1.0.0',
    needs: ['OrlixModules', 'OrlixEditorRibbonLayout', 'OrlixEditorRibbonIcons', 'OrlixEditorKeymap', 'OrlixDocumentFrames'],
    optional: [],
    create({
      OrlixModules: modules, OrlixEditorRibbonLayout: ribbonLayout, OrlixEditorRibbonIcons: icons, OrlixEditorKeymap: keymap,
      OrlixDocumentFrames: frames,
    }, scope) {
      const { describe } = modules;
      const isFn = (value) => typeof value === 'function';

      // options: {
      //   document() -> the page's document,
      //   commands: the command registry,
      //   translate(key, fallback) -> text,
      //   layout: the tabs (default: the ribbon layout's),
      //   objectKind() -> the kind of the one selected object ('table', 'picture',
      //     'shape', 'connector', 'chart') or null,
      // }
      function create(options = {}) {
        const { commands } = options;
        if (!commands || !isFn(commands.run) || !isFn(options.document)) {
          throw new TypeError(`OrlixEditorRibbon.create needs document() and the command registry, got ${describe(Object.keys(options || {}))}`);
        }
        const doc = () => options.document();
        const tr = isFn(options.translate) ? options.translate : (key, fallback) => fallback;
        const tabs = Array.isArray(options.layout) ? options.layout : ribbonLayout.TABS;
        const widgets = new Map();
        const providers = new Map();
        const popups = new Set();
        const controls = []; // {element, item, tab}
        const widgetRefreshers = [];
        const labels = []; // functions that write a control's texts in the current language
        let openMenu = null;
        let rendered = null;
        let current = 'home';
        let seenKind = null;

        // ---- definitions from the areas ----

        // factory(item, tools) -> element or {element, refresh()}
        function defineWidget(name, factory) {
          if (typeof name !== 'string' || !name || !isFn(factory)) throw new TypeError(`A ribbon widget needs a name and a factory, got ${describe(name)}`);
          if (widgets.has(name)) throw new Error(`Ribbon widget ${name} is defined twice.`);
          widgets.set(name, factory);
        }

        // provider() -> [{command, args, text, disabled}] for a menu filled on opening.
        function defineEntries(name, provider) {
          if (typeof name !== 'string' || !name || !isFn(provider)) throw new TypeError(`Menu entries need a name and a provider, got ${describe(name)}`);
          if (providers.has(name)) throw new Error(`Menu entries ${name} are defined twice.`);
          providers.set(name, provider);
        }

        // A pop-up of an area (a list of its own) closed with the ribbon's menus:
        // {isOpen(), close(), contains(node)} — a press inside it (or its
        // button) leaves it open.
        function registerPopup(popup) {
          if (!popup || !isFn(popup.isOpen) || !isFn(popup.close)) throw new TypeError(`A popup needs isOpen() and close(), got ${describe(popup)}`);
          popups.add(popup);
          return () => popups.delete(popup);
        }

        // ---- elements ----

        function el(tag, className, text) {
          const element = doc().createElement(tag);
          if (className) element.className = className;
          if (text !== undefined) element.textContent = text;
          return element;
        }

        function iconOf(item) {
          if (item.glyph) {
            const glyph = el('span', `ribbon-glyph ${item.glyphClass || ''}`.trim(), item.glyph);
            glyph.setAttribute('aria-hidden', 'true');
            return glyph;
          }
          if (!item.icon) return null;
          if (!icons.has(item.icon)) throw new RangeError(`No ribbon icon ${describe(item.icon)}`);
          const svg = doc().createElementNS(SVG_NS, 'svg');
          svg.setAttribute('viewBox', '0 0 24 24');
          svg.setAttribute('aria-hidden', 'true');
          svg.innerHTML = icons.ICONS[item.icon];
          return svg;
        }

        function tooltip(label, commandId, args) {
          const keys = commandId ? keymap.shortcutText(commandId, args) : '';
          return keys ? `${label} (${keys})` : label;
        }

        // Keeps the caret in the page while a button is pressed.
        function keepCaret(element) {
          element.addEventListener('pointerdown', (event) => event.preventDefault());
          element.addEventListener('mousedown', (event) => event.preventDefault());
        }

        function buttonFor(item, label, onClick) {
          const button = el('button', `ribbon-button is-${item.size || 'small'}`);
          button.type = 'button';
          if (item.id) button.id = item.id;
          const icon = iconOf(item);
          if (icon) button.appendChild(icon);
          button.appendChild(el('span', 'ribbon-button-label', label));
          button.setAttribute('aria-label', label);
          // Translated again on a language change.
          button.relabel = (text) => {
            button.querySelector('.ribbon-button-label').textContent = text;
            button.setAttribute('aria-label', text);
          };
          keepCaret(button);
          button.addEventListener('click', (event) => onClick(button, event));
          return button;
        }

        // A button's label: its own (a command run with arguments, such as
        // one alignment), else the command's.
        const buttonLabel = (item) => (item.label ? tr(item.label, item.fallback) : commands.label(item.command));

        function commandButton(item, tabKey) {
          const label = buttonLabel(item);
          const button = buttonFor(item, label, (target, event) => {
            closeMenus();
            commands.run(item.command, item.args, { anchor: target, shiftKey: Boolean(event && event.shiftKey) });
          });
          button.dataset.command = item.command;
          button.title = tooltip(label, item.command, item.args);
          labels.push(() => {
            const text = buttonLabel(item);
            button.relabel(text);
            button.title = tooltip(text, item.command, item.args);
          });
          if (item.popup) {
            button.setAttribute('aria-haspopup', item.popup);
            button.setAttribute('aria-expanded', 'false');
          }
          if (commands.get(item.command).pressed) button.setAttribute('aria-pressed', 'false');
          controls.push({ element: button, item, tab: tabKey });
          return button;
        }

        // ---- menus ----

        function menuEntries(item) {
          if (typeof item.entries === 'string') {
            const provider = providers.get(item.entries);
            if (!provider) throw new Error(`No menu entries named ${item.entries}`);
            return provider().map((entry) => ({ ...entry }));
          }
          return item.entries.map((entry) => ({
            ...entry,
            text: tr(entry.label, entry.fallback),
            detailText: entry.detail ? tr(entry.detail, ribbonLayout.DETAILS[entry.detail] || '') : '',
          }));
        }

        // Lists are fixed to the window (a panel that scrolls would clip them),
        // under their trigger and kept inside the window.
        // Keys inside an open drop-down: the arrows move through its enabled
        // buttons, Escape closes it and gives the focus back to its trigger,
        // Tab closes it.
        function menuKeys(list, close, trigger) {
          list.addEventListener('keydown', (event) => {
            const items = Array.from(list.querySelectorAll('button:not(:disabled)'));
            const at = items.indexOf(doc().activeElement);
            if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
              event.preventDefault();
              if (!items.length) return;
              const step = event.key === 'ArrowDown' ? 1 : -1;
              items[(at + step + items.length) % items.length].focus();
            } else if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              close();
              trigger.focus({ preventScroll: true });
            } else if (event.key === 'Tab') {
              close();
            }
          });
        }

        function placeUnder(list, trigger) {
          const view = doc().defaultView;
          const rect = trigger.getBoundingClientRect();
          const width = list.offsetWidth;
          list.style.left = `${Math.max(4, Math.min(rect.left, view.innerWidth - width - 4))}px`;
          list.style.top = `${rect.bottom + 2}px`;
        }

        function closeMenus() {
          let closed = false;
          if (openMenu) {
            const { list, trigger } = openMenu;
            openMenu = null;
            list.hidden = true;
            trigger.setAttribute('aria-expanded', 'false');
            closed = true;
          }
          for (const popup of popups) {
            if (popup.isOpen()) {
              popup.close();
              closed = true;
            }
          }
          return closed;
        }

        const anyMenuOpen = () => Boolean(openMenu) || Array.from(popups).some((popup) => popup.isOpen());

        function fillMenu(item, list) {
          list.replaceChildren();
          menuEntries(item).forEach((entry, index) => {
            const radio = entry.command && commands.get(entry.command).checked;
            const choice = el('button', 'ribbon-menu-item');
            choice.type = 'button';
            choice.id = `${item.id}-${index}`;
            choice.setAttribute('role', radio ? 'menuitemradio' : 'menuitem');
            choice.append(el('span', 'ribbon-menu-label', entry.text));
            if (entry.detailText) choice.append(el('span', 'ribbon-menu-detail', entry.detailText));
            if (radio) choice.setAttribute('aria-checked', String(commands.checked(entry.command, entry.args)));
            choice.disabled = entry.disabled === true || (entry.command ? !commands.enabled(entry.command, entry.args) : false);
            keepCaret(choice);
            choice.addEventListener('click', () => {
              closeMenus();
              if (entry.command) commands.run(entry.command, entry.args, { anchor: choice });
            });
            list.appendChild(choice);
          });
        }

        function menuButton(item, tabKey) {
          const label = tr(item.label, item.fallback);
          const wrapper = el('div', 'ribbon-menu');
          const list = el('div', 'ribbon-menu-list');
          list.setAttribute('role', 'menu');
          list.id = `${item.id}Menu`;
          list.hidden = true;
          const trigger = buttonFor(item, label, () => {
            if (openMenu && openMenu.trigger === trigger) {
              closeMenus();
              return;
            }
            closeMenus();
            fillMenu(item, list);
            list.hidden = false;
            placeUnder(list, trigger);
            trigger.setAttribute('aria-expanded', 'true');
            openMenu = { list, trigger };
            const first = list.querySelector('[aria-checked="true"]:not(:disabled)') || list.querySelector('button:not(:disabled)');
            if (first) first.focus({ preventScroll: true });
          });
          trigger.classList.add('has-menu');
          trigger.title = label;
          labels.push(() => {
            const text = tr(item.label, item.fallback);
            trigger.relabel(text);
            trigger.title = text;
            list.setAttribute('aria-label', text);
          });
          trigger.setAttribute('aria-haspopup', 'menu');
          trigger.setAttribute('aria-expanded', 'false');
          trigger.setAttribute('aria-controls', list.id);
          list.setAttribute('aria-label', label);
          menuKeys(list, closeMenus, trigger);
          wrapper.append(trigger, list);
          controls.push({ element: trigger, item, tab: tabKey, menu: true });
          return wrapper;
        }

        // ---- widgets ----

        function widget(item, tabKey) {
          const factory = widgets.get(item.widget);
          if (!factory) return null;
          const made = factory(item, {
            button: (described, label, onClick) => buttonFor(described, label, onClick),
            keepCaret,
            placeUnder,
            menuKeys,
            closeMenus,
            registerPopup,
            tooltip,
            // Writes the widget's own texts again when the language changes.
            relabel: (apply) => { labels.push(apply); },
          });
          const element = made && made.element ? made.element : made;
          if (!element) throw new Error(`Ribbon widget ${item.widget} made no element.`);
          if (made && isFn(made.refresh)) widgetRefreshers.push({ tab: tabKey, refresh: made.refresh });
          element.classList.add('ribbon-widget');
          return element;
        }

        // ---- groups and tabs ----

        function itemElement(item, tabKey) {
          if (item.break) return el('span', 'ribbon-row-break');
          if (item.widget) return widget(item, tabKey);
          if (item.menu) return menuButton(item, tabKey);
          if (item.command) {
            if (!commands.has(item.command)) throw new Error(`The ribbon names a command that does not exist: ${item.command}`);
            return commandButton(item, tabKey);
          }
          throw new TypeError(`A ribbon item is a command, a menu or a widget, got ${describe(item)}`);
        }

        function groupElement(group, tabKey) {
          const element = el('div', 'ribbon-group');
          element.setAttribute('role', 'group');
          element.dataset.group = group.key;
          const caption = tr(group.label, group.fallback);
          element.setAttribute('aria-label', caption);
          const buttons = el('div', `ribbon-group-buttons${group.rows === 2 ? ' is-two-rows' : ''}`);
          for (const item of group.items) {
            const made = itemElement(group.key === 'history' ? { ...item, id: `${tabKey}${item.id}` } : item, tabKey);
            if (made) buttons.appendChild(made);
          }
          const captionElement = el('span', 'ribbon-group-label', caption);
          element.append(buttons, captionElement);
          labels.push(() => {
            const text = tr(group.label, group.fallback);
            captionElement.textContent = text;
            element.setAttribute('aria-label', text);
          });
          return element;
        }

        // Tabs shown: those with groups of their own; contextual ones only
        // while their kind of object is selected.
        const hasGroups = (tab) => tab.groups.length > 0;

        function render(header) {
          if (rendered) throw new Error('The ribbon is already rendered.');
          if (!header) throw new TypeError('The ribbon needs its header element.');
          const bar = el('div', 'ribbon-tabs');
          bar.setAttribute('role', 'tablist');
          bar.setAttribute('aria-label', tr('ribbonName', 'Ribbon'));
          bar.appendChild(el('span', 'ribbon-app-name', 'Orlix Write'));
          const panels = el('div', 'ribbon-panels');
          for (const tab of tabs) {
            if (!hasGroups(tab)) continue;
            const button = el('button', 'ribbon-tab', tr(tab.label, tab.fallback));
            button.type = 'button';
            button.id = `ribbonTab${tab.name}`;
            button.dataset.tab = tab.key;
            button.setAttribute('role', 'tab');
            button.setAttribute('aria-selected', 'false');
            button.setAttribute('aria-controls', `ribbonPanel${tab.name}`);
            labels.push(() => { button.textContent = tr(tab.label, tab.fallback); });
            if (tab.contextual) {
              button.classList.add('is-contextual');
              button.hidden = true;
            }
            bar.appendChild(button);
            const panel = el('div', 'ribbon-panel');
            panel.id = `ribbonPanel${tab.name}`;
            panel.dataset.panel = tab.key;
            panel.setAttribute('role', 'tabpanel');
            panel.setAttribute('aria-labelledby', button.id);
            panel.hidden = true;
            const groups = tab.key === 'file' ? tab.groups : [ribbonLayout.HISTORY_GROUP, ...tab.groups];
            for (const group of groups) panel.appendChild(groupElement(group, tab.key));
            panels.appendChild(panel);
          }
          header.replaceChildren(bar, panels);
          bar.addEventListener('click', (event) => {
            const tab = event.target.closest ? event.target.closest('.ribbon-tab') : null;
            if (tab && tab.dataset.tab) select(tab.dataset.tab);
          });
          bar.addEventListener('keydown', (event) => {
            if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
            const shown = Array.from(bar.querySelectorAll('.ribbon-tab:not([hidden])'));
            const at = shown.indexOf(doc().activeElement);
            if (at < 0) return;
            event.preventDefault();
            const next = shown[(at + (event.key === 'ArrowRight' ? 1 : -1) + shown.length) % shown.length];
            next.focus();
            select(next.dataset.tab);
          });
          // A press outside an open menu closes it.
          doc().addEventListener('pointerdown', (event) => {
            const target = event.target && event.target.nodeType === 1 ? event.target : event.target && event.target.parentNode;
            const inside = (element) => Boolean(target && element && element.contains(target));
            if (openMenu && !inside(openMenu.list) && !inside(openMenu.trigger)) {
              const { list, trigger } = openMenu;
              openMenu = null;
              list.hidden = true;
              trigger.setAttribute('aria-expanded', 'false');
            }
            for (const popup of popups) {
              if (popup.isOpen() && !(isFn(popup.contains) && popup.contains(target))) popup.close();
            }
          }, true);
          rendered = { header, bar, panels };
          select('home');
          return header;
        }

        function tabButton(key) {
          return rendered ? rendered.bar.querySelector(`.ribbon-tab[data-tab="${key}"]`) : null;
        }

        // Shows the panel of `key`. A tab that is hidden (or not part of the
        // ribbon yet) gives Home instead. Returns the key shown.
        function select(key) {
          if (!ribbonLayout.TAB_ORDER.includes(key)) throw new RangeError(`Unknown ribbon tab ${describe(key)}`);
          if (!rendered) throw new Error('The ribbon is not rendered yet.');
          const button = tabButton(key);
          const shown = button && !button.hidden ? key : 'home';
          closeMenus();
          for (const tab of rendered.bar.querySelectorAll('.ribbon-tab')) {
            const selected = tab.dataset.tab === shown;
            tab.setAttribute('aria-selected', String(selected));
            tab.tabIndex = selected ? 0 : -1;
            const panel = doc().getElementById(tab.getAttribute('aria-controls'));
            if (panel) panel.hidden = !selected;
          }
          current = shown;
          refresh();
          return shown;
        }

        // The contextual rule: the one selected object's kind shows its tab
        // and hides the others; `activate` makes it the shown tab.
        function showContext(kind, { activate = false } = {}) {
          if (!rendered) return null;
          const wanted = kind ? ribbonLayout.CONTEXT_TABS[kind] || null : null;
          for (const tab of rendered.bar.querySelectorAll('.ribbon-tab.is-contextual')) {
            tab.hidden = tab.dataset.tab !== wanted;
          }
          if (wanted && activate && tabButton(wanted)) return select(wanted);
          const button = tabButton(current);
          if (!button || button.hidden) return select('home');
          return current;
        }

        // ---- state ----

        function refresh() {
          if (!rendered) return;
          // A change of the selected object's kind applies the contextual rule.
          if (isFn(options.objectKind)) {
            const kind = options.objectKind() || null;
            if (kind !== seenKind) {
              seenKind = kind;
              showContext(kind);
            }
          }
          for (const { element, item, tab, menu } of controls) {
            if (tab !== current || menu) continue;
            const enabled = commands.enabled(item.command, item.args);
            if (element.disabled !== !enabled) element.disabled = !enabled;
            const pressed = element.hasAttribute('aria-pressed') ? commands.pressed(item.command, item.args) : null;
            if (pressed !== null && element.getAttribute('aria-pressed') !== String(pressed)) element.setAttribute('aria-pressed', String(pressed));
          }
          for (const { tab, refresh: update } of widgetRefreshers) {
            if (tab !== current) continue;
            try { update(); } catch (error) { scope.console.warn('[Orlix Write] Ribbon widget state:', error); }
          }
        }

        // State follows the selection once the engine is idle, so a
        // keystroke's frame is painted before the buttons are looked at.
        let pending = false;
        function scheduleRefresh() {
          if (pending) return;
          pending = true;
          const run = () => {
            pending = false;
            try { refresh(); } catch (error) { scope.console.warn('[Orlix Write] Ribbon state:', error); }
          };
          frames.idle(run, { timeout: 150 });
        }

        // Writes every label, caption, tooltip and tab name in the current
        // language (open menus are filled anew when they open).
        function relabel() {
          for (const apply of labels) apply();
          refresh();
        }

        return {
          relabel,
          defineWidget,
          defineEntries,
          registerPopup,
          render,
          select,
          current: () => current,
          showContext,
          refresh,
          scheduleRefresh,
          closeMenus,
          anyMenuOpen,
          tooltip,
        };
      }

      return { create };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
