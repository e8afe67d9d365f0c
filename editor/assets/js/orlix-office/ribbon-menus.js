// Ribbon menus: a ribbon button that opens a drop-down list of commands. The
// tab that asks for one supplies its own button maker, so the trigger and the
// items look and handle the pointer like that tab's other buttons; the list is
// filled anew each time it opens, so entries may depend on the moment.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixRibbonMenus', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(collaborators, scope) {
      const describe = root.OrlixModules.describe;
      const isFn = (value) => typeof value === 'function';

      // An entry is [label, action] or [label, action, disabled].
      function readEntries(entries) {
        const list = isFn(entries) ? entries() : entries;
        if (!Array.isArray(list)) throw new TypeError(`A ribbon menu needs a list of entries, got ${describe(list)}`);
        for (const entry of list) {
          if (!Array.isArray(entry) || entry[0] === undefined || entry[0] === null || !isFn(entry[1])) {
            throw new TypeError(`A ribbon menu entry is [label, action, disabled], got ${describe(entry)}`);
          }
        }
        return list;
      }

      // options: {
      //   text: the trigger's label, id: the trigger's id (items get `${id}-0`, `${id}-1` …),
      //   entries: [[label, action, disabled] …] or a function giving them when the list opens,
      //   classPrefix: the wrapper's class; the list's is `${classPrefix}-list`,
      //   button(id, label, action, kind): the tab's button maker ("" for no id; kind is
      //     "trigger" or "item"), returning a <button> whose click runs `action` (the
      //     tab decides how failures are reported),
      // }
      // Returns the wrapper holding the trigger and its (hidden) list.
      function menuButton(options) {
        const opts = options && typeof options === 'object' ? options : {};
        const { text, id, entries, classPrefix, button } = opts;
        if (typeof text !== 'string' || !text) throw new TypeError(`A ribbon menu needs a label, got ${describe(text)}`);
        if (typeof classPrefix !== 'string' || !classPrefix) throw new TypeError(`A ribbon menu needs a class prefix, got ${describe(classPrefix)}`);
        if (!isFn(button)) throw new TypeError(`A ribbon menu needs a button maker, got ${describe(button)}`);
        if (!isFn(entries)) readEntries(entries);
        const doc = scope.document;
        const wrapper = doc.createElement('div');
        wrapper.className = classPrefix;
        const list = doc.createElement('div');
        list.className = `${classPrefix}-list`;
        list.setAttribute('role', 'menu');
        list.hidden = true;
        let trigger = null;
        const show = (open) => {
          list.hidden = !open;
          trigger.setAttribute('aria-expanded', String(open));
        };
        const fill = () => {
          list.replaceChildren();
          readEntries(entries).forEach(([label, action, disabled], index) => {
            const item = button(id ? `${id}-${index}` : '', String(label), () => {
              show(false);
              return action();
            }, 'item');
            item.setAttribute('role', 'menuitem');
            item.disabled = disabled === true;
            list.appendChild(item);
          });
        };
        trigger = button(id || '', text, () => {
          if (!list.hidden) {
            show(false);
            return;
          }
          fill();
          show(true);
        }, 'trigger');
        trigger.setAttribute('aria-haspopup', 'menu');
        trigger.setAttribute('aria-expanded', 'false');
        wrapper.append(trigger, list);
        return wrapper;
      }

      return { menuButton };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
