// Select popup: on the desktop, single-choice drop-downs open an in-page list
// box instead of the native popup, so the list shares the page's layer, zoom,
// fonts and keyboard handling.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixSelectPopup', {
    version: '1.0.0',
    needs: [],
    optional: ['OrlixWriteVelar'],
    create({ OrlixWriteVelar: desktop }, scope) {
      const LIST_ID = 'orlix-velar-select-popup';
      const OPTION_ID_PREFIX = 'orlix-velar-option-';
      const EXCLUDED_ID = 'fontFamilySelect';
      const GAP = 3;
      const MARGIN = 8;
      const MIN_HEIGHT = 24;
      const PAGE_STEP = 8;
      const TYPE_AHEAD_RESET_MS = 650;

      // ---- decisions (no DOM) ---------------------------------------------

      function isReplaceable(select) {
        return Boolean(select)
          && String(select.tagName).toUpperCase() === 'SELECT'
          && !select.multiple
          && (Number(select.size) || 0) <= 1
          && !select.disabled
          && select.id !== EXCLUDED_ID;
      }

      const isHidden = (element) => Boolean(element.hidden)
        || (element.style && element.style.display === 'none');

      // One row per visible option and one heading per visible group:
      // {kind: "group", label} or {kind: "option", index, text, disabled, selected, fontFamily}.
      function buildRows(select) {
        const rows = [];
        const optionRow = (option, groupDisabled) => ({
          kind: 'option',
          index: option.index,
          text: String(option.label || option.text || ''),
          disabled: Boolean(option.disabled || groupDisabled),
          selected: Boolean(option.selected),
          fontFamily: option.style && option.style.fontFamily ? option.style.fontFamily : '',
        });
        for (const child of Array.from(select.children || [])) {
          const tag = String(child.tagName).toUpperCase();
          if (tag === 'OPTION' && !isHidden(child)) {
            rows.push(optionRow(child, false));
          } else if (tag === 'OPTGROUP' && !isHidden(child)) {
            const options = Array.from(child.children || [])
              .filter((option) => String(option.tagName).toUpperCase() === 'OPTION' && !isHidden(option));
            if (!options.length) continue;
            rows.push({ kind: 'group', label: String(child.label || '') });
            for (const option of options) rows.push(optionRow(option, child.disabled));
          }
        }
        return rows;
      }

      const choosable = (rows) => rows
        .map((row, position) => (row.kind === 'option' && !row.disabled ? position : -1))
        .filter((position) => position >= 0);

      // Where the highlight goes for first/last/move; positions are row positions.
      function moveTarget(rows, current, action) {
        const targets = choosable(rows);
        if (!targets.length) return -1;
        if (action.type === 'first') return targets[0];
        if (action.type === 'last') return targets[targets.length - 1];
        let at = targets.indexOf(current);
        if (at < 0) at = action.delta > 0 ? -1 : targets.length;
        const next = Math.min(targets.length - 1, Math.max(0, at + action.delta));
        return targets[next];
      }

      // Type-ahead text after one more key; a pause of 650 ms starts a new text.
      function typeAheadStep(previous, key, now) {
        const fresh = !previous || now - previous.at >= TYPE_AHEAD_RESET_MS;
        return { text: fresh ? key : previous.text + key, at: now };
      }

      function matchTypeAhead(rows, typed) {
        const wanted = String(typed).toLocaleLowerCase();
        return choosable(rows).find((position) => rows[position].text.toLocaleLowerCase().startsWith(wanted)) ?? -1;
      }

      // Keys that open a closed list while the select has focus.
      function opensList(event) {
        if (event.ctrlKey || event.metaKey) return false;
        if (event.key === 'ArrowDown') return event.altKey;
        return !event.altKey && (event.key === ' ' || event.key === 'Enter' || event.key === 'F4');
      }

      // What a key does while the list is open; null lets the key through.
      function keyAction(event) {
        if (event.ctrlKey || event.metaKey) return null;
        const key = event.key;
        if (key === 'Escape' || key === 'F4' || (key === 'ArrowUp' && event.altKey)) return { type: 'close' };
        if (key === 'Enter' || key === ' ') return { type: 'choose' };
        if (key === 'Home') return { type: 'first' };
        if (key === 'End') return { type: 'last' };
        if (key === 'ArrowUp') return { type: 'move', delta: -1 };
        if (key === 'ArrowDown') return { type: 'move', delta: 1 };
        if (key === 'PageUp') return { type: 'move', delta: -PAGE_STEP };
        if (key === 'PageDown') return { type: 'move', delta: PAGE_STEP };
        if (key === 'Tab') return { type: 'tab' };
        if (!event.altKey && typeof key === 'string' && Array.from(key).length === 1) return { type: 'type', key };
        return null;
      }

      // Position of the list for a select at `rect` (viewport pixels); every
      // length is divided by the page zoom because the list lives in the page.
      function placement({ rect, listWidth, listHeight, viewportWidth, viewportHeight, zoom }) {
        const scale = zoom > 0 ? zoom : 1;
        const minWidth = Math.max(0, Math.min(rect.width, viewportWidth - 2 * MARGIN));
        const width = Math.max(listWidth, minWidth);
        const spaceBelow = viewportHeight - rect.bottom - GAP - MARGIN;
        const spaceAbove = rect.top - GAP - MARGIN;
        const above = listHeight > spaceBelow && spaceAbove > spaceBelow;
        const maxHeight = Math.max(MIN_HEIGHT, above ? spaceAbove : spaceBelow);
        const height = Math.min(listHeight, maxHeight);
        const top = above ? rect.top - GAP - height : rect.bottom + GAP;
        const left = Math.max(MARGIN, Math.min(rect.left, viewportWidth - MARGIN - width));
        return {
          above,
          left: left / scale,
          top: top / scale,
          minWidth: minWidth / scale,
          maxHeight: maxHeight / scale,
        };
      }

      function isOpenModalDialog(element) {
        if (String(element.tagName).toUpperCase() !== 'DIALOG' || !element.open) return false;
        try {
          return element.matches(':modal');
        } catch (_) {
          return true;
        }
      }

      // The layer the list must join so that it shows above (and inside) a modal.
      function hostLayer(select, body) {
        for (let element = select.parentElement; element; element = element.parentElement) {
          if (isOpenModalDialog(element)) return element;
          const classes = element.classList;
          if (!classes) continue;
          if (classes.contains('orlix-settings-backdrop')) return element;
          if ((classes.contains('orlix-ui-dialog-layer') || classes.contains('modal'))
            && !classes.contains('docked-properties-dialog')) return element;
        }
        return body;
      }

      function accessibleName(select) {
        const own = select.getAttribute('aria-label');
        if (own) return own;
        const labelElement = select.labels && select.labels[0];
        const span = labelElement ? labelElement.querySelector('span') : null;
        return span ? span.textContent.trim() : '';
      }

      // ---- the live list ----------------------------------------------------

      function install(doc) {
        if (!doc || !doc.documentElement) throw new TypeError('The select popup needs a document.');
        const win = doc.defaultView || scope;
        doc.documentElement.setAttribute('data-orlix-desktop', 'velar');
        let current = null; // {select, list, rows, elements, active, typed}

        function pageZoom() {
          const zoom = parseFloat(win.getComputedStyle(doc.documentElement).zoom);
          return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
        }

        function setActive(position) {
          if (!current || position < 0) return;
          const previous = current.elements.get(current.active);
          if (previous) previous.classList.remove('is-active');
          current.active = position;
          const element = current.elements.get(position);
          if (!element) return;
          element.classList.add('is-active');
          current.select.setAttribute('aria-activedescendant', element.id);
          if (typeof element.scrollIntoView === 'function') element.scrollIntoView({ block: 'nearest' });
        }

        function close() {
          if (!current) return;
          const { select, list } = current;
          current = null;
          list.remove();
          select.removeAttribute('aria-activedescendant');
          select.setAttribute('aria-expanded', 'false');
        }

        function choose(position) {
          if (!current) return;
          const row = current.rows[position];
          const select = current.select;
          if (!row || row.kind !== 'option' || row.disabled) return;
          const changed = select.selectedIndex !== row.index;
          close();
          select.selectedIndex = row.index;
          select.focus({ preventScroll: true });
          if (changed) {
            select.dispatchEvent(new win.Event('input', { bubbles: true }));
            select.dispatchEvent(new win.Event('change', { bubbles: true }));
          }
        }

        function open(select) {
          close();
          const rows = buildRows(select);
          if (!rows.some((row) => row.kind === 'option')) return;
          const list = doc.createElement('div');
          list.id = LIST_ID;
          list.className = 'orlix-velar-select-popup';
          list.setAttribute('role', 'listbox');
          const name = accessibleName(select);
          if (name) list.setAttribute('aria-label', name);
          const elements = new Map();
          rows.forEach((row, position) => {
            const element = doc.createElement('div');
            if (row.kind === 'group') {
              element.className = 'orlix-velar-select-group';
              element.setAttribute('role', 'presentation');
              element.textContent = row.label;
            } else {
              element.className = 'orlix-velar-select-option';
              element.id = `${OPTION_ID_PREFIX}${row.index}`;
              element.setAttribute('role', 'option');
              element.setAttribute('aria-selected', row.selected ? 'true' : 'false');
              if (row.disabled) element.setAttribute('aria-disabled', 'true');
              if (row.fontFamily) element.style.fontFamily = row.fontFamily;
              element.textContent = row.text;
              element.dataset.position = String(position);
              elements.set(position, element);
            }
            list.appendChild(element);
          });
          list.addEventListener('pointerdown', (event) => event.preventDefault());
          list.addEventListener('pointermove', (event) => {
            const element = event.target.closest('[role="option"]');
            if (element && element.getAttribute('aria-disabled') !== 'true') setActive(Number(element.dataset.position));
          });
          list.addEventListener('click', (event) => {
            const element = event.target.closest('[role="option"]');
            if (element) choose(Number(element.dataset.position));
          });

          const layer = hostLayer(select, doc.body);
          list.style.position = 'fixed';
          list.style.visibility = 'hidden';
          list.style.left = '0px';
          list.style.top = '0px';
          layer.appendChild(list);
          const zoom = pageZoom();
          const place = placement({
            rect: select.getBoundingClientRect(),
            listWidth: list.offsetWidth * zoom,
            listHeight: list.scrollHeight * zoom,
            viewportWidth: win.innerWidth,
            viewportHeight: win.innerHeight,
            zoom,
          });
          list.style.minWidth = `${place.minWidth}px`;
          list.style.maxHeight = `${place.maxHeight}px`;
          list.style.left = `${place.left}px`;
          list.style.top = `${place.top}px`;
          list.classList.toggle('is-above', place.above);
          list.style.visibility = '';

          current = { select, list, rows, elements, active: -1, typed: null };
          select.setAttribute('aria-expanded', 'true');
          select.setAttribute('aria-controls', LIST_ID);
          const selected = rows.findIndex((row) => row.kind === 'option' && row.selected && !row.disabled);
          setActive(selected >= 0 ? selected : moveTarget(rows, -1, { type: 'first' }));
        }

        doc.addEventListener('pointerdown', (event) => {
          if (current && current.list.contains(event.target)) return;
          const select = event.target && typeof event.target.closest === 'function' ? event.target.closest('select') : null;
          const sameSelect = current && select === current.select;
          if (current && !sameSelect) close();
          if (!select || !isReplaceable(select) || event.button !== 0) return;
          event.preventDefault();
          select.focus({ preventScroll: true });
          if (sameSelect) close();
          else open(select);
        }, true);

        // The native popup opens on mousedown; it never may.
        doc.addEventListener('mousedown', (event) => {
          const select = event.target && typeof event.target.closest === 'function' ? event.target.closest('select') : null;
          if (select && isReplaceable(select) && event.button === 0) event.preventDefault();
        }, true);

        doc.addEventListener('click', (event) => {
          const select = event.target;
          if (event.detail !== 0 || !isReplaceable(select) || (current && current.select === select)) return;
          event.preventDefault();
          open(select);
        }, true);

        doc.addEventListener('keydown', (event) => {
          if (!current) {
            if (isReplaceable(event.target) && opensList(event)) {
              event.preventDefault();
              open(event.target);
            }
            return;
          }
          const action = keyAction(event);
          if (!action) return;
          if (action.type === 'tab') {
            close();
            return;
          }
          event.preventDefault();
          event.stopPropagation();
          if (action.type === 'close') {
            const select = current.select;
            close();
            select.focus({ preventScroll: true });
          } else if (action.type === 'choose') {
            choose(current.active);
          } else if (action.type === 'type') {
            current.typed = typeAheadStep(current.typed, action.key, Date.now());
            setActive(matchTypeAhead(current.rows, current.typed.text));
          } else {
            setActive(moveTarget(current.rows, current.active, action));
          }
        }, true);

        doc.addEventListener('focusin', (event) => {
          if (current && event.target !== current.select && !current.list.contains(event.target)) close();
        }, true);

        doc.addEventListener('scroll', (event) => {
          if (!current || current.list.contains(event.target)) return;
          const target = event.target;
          if (target === doc || target === doc.documentElement || target === doc.body
            || (typeof target.contains === 'function' && target.contains(current.select))) close();
        }, true);

        win.addEventListener('resize', close);

        return Object.freeze({ open, close, isOpen: () => Boolean(current) });
      }

      let installed = null;
      if (scope.document && desktop) installed = install(scope.document);

      return Object.freeze({
        version: '1.0.0',
        install,
        controller: () => installed,
        isReplaceable,
        buildRows,
        moveTarget,
        typeAheadStep,
        matchTypeAhead,
        opensList,
        keyAction,
        placement,
        hostLayer,
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
