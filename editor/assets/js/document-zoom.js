// The zoom of the page view, and the one place that knows it. The pages are
// laid out at their real size; the view shows them scaled by a transform on
// the page stack inside a frame sized to the scaled stack, so zooming never
// changes a line or a page break. A measurement on the pages is a screen
// rectangle: `rectOf`, `rectsOf` and `toLayout` turn it back into the pages'
// own CSS pixels, which is what the layout engine compares with lengths.
//
// Rules (pure, tested on their own): the zoom is a whole percentage from 50
// to 180, 90 at start and for every new or opened document; the mouse wheel
// with Ctrl steps 5, or 10 when one wheel step is longer than 80 pixels; the
// zoom buttons go to the next multiple of 10; the dialog takes multiples of
// 5; page width is the scroll area's width less 90 px (at least 300 px)
// divided by the page's width, rounded down; one page fits a whole page in
// the scroll area; multiple pages sets the pages side by side and fits two
// of them across.
(function (root) {
  'use strict';

  const MIN_PERCENT = 50;
  const MAX_PERCENT = 180;
  const DEFAULT_PERCENT = 90;
  const DIALOG_STEP = 5;
  const BUTTON_STEP = 10;
  const WHEEL_STEP = 5;
  const WHEEL_LARGE_STEP = 10;
  const WHEEL_LARGE_UNITS = 80;
  const FIT_MARGIN_PX = 90;
  const FIT_MIN_PX = 300;
  // Space around a page in the side-by-side view (its margins on both sides).
  const SIDE_BY_SIDE_GAP_PX = 24;
  // A wheel step given in lines or pages, in pixels.
  const WHEEL_LINE_PX = 40;
  const WHEEL_PAGE_PX = 800;
  const PRESETS = Object.freeze([50, 75, 90, 100, 125, 150, 180]);
  const MODES = Object.freeze(['percent', 'pageWidth', 'onePage', 'multiplePages']);
  const FIT_MODES = Object.freeze(['pageWidth', 'onePage', 'multiplePages']);
  const MULTIPLE_CLASS = 'is-multiple-pages';

  root.OrlixModules.define('OrlixDocumentZoom', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }, scope) {
      const { describe } = modules;
      const isFn = (value) => typeof value === 'function';

      function finite(value, what) {
        const number = Number(value);
        if (typeof value === 'boolean' || value === null || value === '' || !Number.isFinite(number)) {
          throw new TypeError(`${what} must be a number, got ${describe(value)}`);
        }
        return number;
      }

      // ---- the rules ----

      // A zoom as a whole percentage within the range.
      function clampPercent(value) {
        const number = finite(value, 'A zoom percentage');
        return Math.min(MAX_PERCENT, Math.max(MIN_PERCENT, Math.round(number)));
      }

      // The size of one wheel step in pixels, whatever unit the event used.
      function wheelUnits(deltaY, deltaMode = 0) {
        const delta = Math.abs(finite(deltaY, 'A wheel delta'));
        if (deltaMode === 1) return delta * WHEEL_LINE_PX;
        if (deltaMode === 2) return delta * WHEEL_PAGE_PX;
        if (deltaMode !== 0) throw new RangeError(`A wheel delta mode is 0, 1 or 2, got ${describe(deltaMode)}`);
        return delta;
      }

      // The step one wheel event makes: 5, or 10 for a step longer than 80
      // units; 0 for a wheel event that does not move vertically.
      function wheelStep(deltaY, deltaMode = 0) {
        const units = wheelUnits(deltaY, deltaMode);
        if (units === 0) return 0;
        return units > WHEEL_LARGE_UNITS ? WHEEL_LARGE_STEP : WHEEL_STEP;
      }

      // The zoom after a wheel event: the wheel turned away from the user
      // (a negative delta) zooms in.
      function wheelPercent(current, deltaY, deltaMode = 0) {
        const from = clampPercent(current);
        const step = wheelStep(deltaY, deltaMode);
        return clampPercent(from + (Number(deltaY) < 0 ? step : -step));
      }

      // The zoom after a zoom-in (+1) or zoom-out (-1) button: the next
      // multiple of 10 that way.
      function steppedPercent(current, direction) {
        const from = clampPercent(current);
        if (direction !== 1 && direction !== -1) throw new RangeError(`A zoom direction is 1 or -1, got ${describe(direction)}`);
        const next = direction > 0 ? Math.floor(from / BUTTON_STEP) * BUTTON_STEP + BUTTON_STEP
          : Math.ceil(from / BUTTON_STEP) * BUTTON_STEP - BUTTON_STEP;
        return clampPercent(next);
      }

      function positive(value, what) {
        const number = finite(value, what);
        if (number <= 0) throw new RangeError(`${what} must be more than 0, got ${describe(value)}`);
        return number;
      }

      // The width the fitting rules may use: the scroll area less 90 px, at
      // least 300 px.
      const usableWidth = (areaWidth) => Math.max(FIT_MIN_PX, finite(areaWidth, 'A scroll area width') - FIT_MARGIN_PX);

      function fitWidthPercent(areaWidth, pageWidth) {
        return clampPercent(Math.floor((usableWidth(areaWidth) / positive(pageWidth, 'A page width')) * 100));
      }

      // A whole page in the area's height (and its usable width).
      function onePagePercent(areaWidth, areaHeight, pageWidth, pageHeight) {
        const byHeight = Math.max(1, finite(areaHeight, 'A scroll area height')) / positive(pageHeight, 'A page height');
        const byWidth = usableWidth(areaWidth) / positive(pageWidth, 'A page width');
        return clampPercent(Math.floor(Math.min(byHeight, byWidth) * 100));
      }

      // Two pages and the space around them across the usable width.
      function multiplePagesPercent(areaWidth, pageWidth) {
        const across = 2 * (positive(pageWidth, 'A page width') + SIDE_BY_SIDE_GAP_PX);
        return clampPercent(Math.floor((usableWidth(areaWidth) / across) * 100));
      }

      // What the Zoom dialog's percentage field holds: {percent} for a whole
      // multiple of 5 within the range, else {problem: 'range'}.
      function dialogPercent(text) {
        const source = String(text === undefined || text === null ? '' : text).trim().replace(/\s*%$/, '');
        if (!/^\d+$/.test(source)) return { problem: 'range' };
        const value = Number(source);
        if (value < MIN_PERCENT || value > MAX_PERCENT || value % DIALOG_STEP !== 0) return { problem: 'range' };
        return { percent: value };
      }

      // ---- the view ----

      const state = {
        percent: DEFAULT_PERCENT,
        mode: 'percent',
        sideBySide: false,
        view: null,
        listeners: new Set(),
      };

      const factor = () => state.percent / 100;
      const percent = () => state.percent;
      const mode = () => state.mode;
      const sideBySide = () => state.sideBySide;

      // A length measured on the screen, in the pages' own CSS pixels.
      const toLayout = (px) => px / factor();
      // A length of the pages' CSS pixels as it shows on the screen.
      const toScreen = (px) => px * factor();

      // A rectangle of an element on the pages in the pages' own CSS pixels
      // (the origin stays where the screen has it, divided by the zoom:
      // differences and comparisons between such rectangles, and with CSS
      // lengths, are the layout's).
      function scaleRect(rect) {
        const f = factor();
        if (f === 1) return rect;
        return {
          top: rect.top / f, bottom: rect.bottom / f, left: rect.left / f, right: rect.right / f,
          width: rect.width / f, height: rect.height / f, x: rect.left / f, y: rect.top / f,
        };
      }

      function rectOf(target) {
        if (!target || !isFn(target.getBoundingClientRect)) throw new TypeError(`rectOf needs an element or a range, got ${describe(target)}`);
        return scaleRect(target.getBoundingClientRect());
      }

      function rectsOf(range) {
        if (!range || !isFn(range.getClientRects)) throw new TypeError(`rectsOf needs an element or a range, got ${describe(range)}`);
        const rects = range.getClientRects();
        return factor() === 1 ? Array.from(rects) : Array.from(rects, scaleRect);
      }

      function onChange(listener) {
        if (!isFn(listener)) throw new TypeError(`onChange needs a function, got ${describe(listener)}`);
        state.listeners.add(listener);
        return () => state.listeners.delete(listener);
      }

      function announce() {
        for (const listener of Array.from(state.listeners)) {
          try {
            listener({ percent: state.percent, mode: state.mode, sideBySide: state.sideBySide });
          } catch (error) {
            scope.console.error('[Orlix Write] A zoom listener failed:', error);
          }
        }
      }

      // The scroll area's inner size without its padding.
      function areaBox(view) {
        const area = view.workspace;
        const style = view.window.getComputedStyle(area);
        const pad = (name) => parseFloat(style[name]) || 0;
        return {
          width: area.clientWidth,
          innerWidth: Math.max(0, area.clientWidth - pad('paddingLeft') - pad('paddingRight')),
          innerHeight: Math.max(0, area.clientHeight - pad('paddingTop') - pad('paddingBottom')),
        };
      }

      // The stack's layout width fills the area at this zoom (the pages stay
      // centred); the frame takes the stack's scaled size, so the scroll
      // area scrolls exactly over what is shown.
      function sizeFrame() {
        const view = state.view;
        if (!view) return;
        const { stack, frame } = view;
        const f = factor();
        if (f === 1) {
          stack.style.removeProperty('transform');
          stack.style.removeProperty('width');
          frame.style.removeProperty('width');
          frame.style.removeProperty('height');
          return;
        }
        const width = `${areaBox(view).innerWidth / f}px`;
        if (stack.style.width !== width) stack.style.width = width;
        const transform = `scale(${f})`;
        if (stack.style.transform !== transform) stack.style.transform = transform;
        const frameWidth = `${stack.offsetWidth * f}px`;
        const frameHeight = `${stack.offsetHeight * f}px`;
        if (frame.style.width !== frameWidth) frame.style.width = frameWidth;
        if (frame.style.height !== frameHeight) frame.style.height = frameHeight;
      }

      function caretRect(view) {
        const selection = view.window.getSelection ? view.window.getSelection() : null;
        if (!selection || !selection.rangeCount) return null;
        const range = selection.getRangeAt(0);
        if (!view.stack.contains(range.startContainer)) return null;
        let rect = range.getBoundingClientRect();
        if (!rect || rect.height === 0) {
          const node = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentNode;
          rect = node && isFn(node.getBoundingClientRect) ? node.getBoundingClientRect() : null;
        }
        return rect && rect.height > 0 ? rect : null;
      }

      const inside = (rect, view) => rect.bottom > view.top && rect.top < view.bottom && rect.right > view.left && rect.left < view.right;

      // The point the view keeps in place while the zoom changes: the caret
      // when it is in view, else the middle of the view.
      function anchorPoint(view) {
        const area = view.workspace.getBoundingClientRect();
        const stackRect = view.stack.getBoundingClientRect();
        const caret = caretRect(view);
        const onCaret = Boolean(caret && inside(caret, area));
        const x = onCaret ? caret.left : (area.left + area.right) / 2;
        const y = onCaret ? (caret.top + caret.bottom) / 2 : (area.top + area.bottom) / 2;
        const f = factor();
        return { x, y, layoutX: (x - stackRect.left) / f, layoutY: (y - stackRect.top) / f, onCaret };
      }

      function keepAnchor(view, anchor) {
        const area = view.workspace;
        const stackRect = view.stack.getBoundingClientRect();
        const f = factor();
        area.scrollTop += stackRect.top + anchor.layoutY * f - anchor.y;
        area.scrollLeft += stackRect.left + anchor.layoutX * f - anchor.x;
        if (!anchor.onCaret) return;
        // The ends of the document may have stopped the scroll short.
        const caret = caretRect(view);
        const box = area.getBoundingClientRect();
        if (!caret || inside(caret, box)) return;
        if (caret.bottom > box.bottom) area.scrollTop += caret.bottom - box.bottom + 24;
        else if (caret.top < box.top) area.scrollTop -= box.top - caret.top + 24;
        if (caret.right > box.right) area.scrollLeft += caret.right - box.right + 24;
        else if (caret.left < box.left) area.scrollLeft -= box.left - caret.left + 24;
      }

      // The page the fitting rules measure: the one with the caret, else the
      // first.
      function measuredPage(view) {
        const pages = Array.from(view.stack.children).filter((node) => node.classList && node.classList.contains('doc-page'));
        const selection = view.window.getSelection ? view.window.getSelection() : null;
        if (selection && selection.rangeCount) {
          const node = selection.getRangeAt(0).startContainer;
          const found = pages.find((page) => page.contains(node));
          if (found) return found;
        }
        return pages[0] || null;
      }

      function fitPercent(view, fit) {
        const page = measuredPage(view);
        if (!page || !page.offsetWidth || !page.offsetHeight) return state.percent;
        const box = areaBox(view);
        if (fit === 'pageWidth') return fitWidthPercent(box.width, page.offsetWidth);
        if (fit === 'onePage') return onePagePercent(box.width, box.innerHeight, page.offsetWidth, page.offsetHeight);
        return multiplePagesPercent(box.width, page.offsetWidth);
      }

      // Shows the pages at `value` percent in `nextMode`, side by side or in
      // one column; the caret (or the middle of the view) stays where it is
      // on the screen.
      function show(value, nextMode, { anchor = true, across = state.sideBySide } = {}) {
        const view = state.view;
        const point = view && anchor ? anchorPoint(view) : null;
        const changed = value !== state.percent || nextMode !== state.mode || across !== state.sideBySide;
        state.percent = value;
        state.mode = nextMode;
        state.sideBySide = across;
        if (view) {
          view.stack.classList.toggle(MULTIPLE_CLASS, across);
          sizeFrame();
          if (point) keepAnchor(view, point);
        }
        if (changed) announce();
        return state.percent;
      }

      // Sets the zoom to a percentage (clamped to the range); the pages keep
      // their arrangement. 100 % shows them in one column again.
      function set(value) {
        const next = clampPercent(value);
        return show(next, 'percent');
      }

      const actualSize = () => show(100, 'percent', { across: false });

      // Fits the pages to the view: 'pageWidth', 'onePage' or 'multiplePages'.
      function fit(fitMode) {
        if (!FIT_MODES.includes(fitMode)) throw new RangeError(`A zoom fit is one of ${FIT_MODES.join(', ')}, got ${describe(fitMode)}`);
        const view = state.view;
        const across = fitMode === 'multiplePages';
        if (!view) return show(state.percent, fitMode, { anchor: false, across });
        if (fitMode === 'onePage') {
          const page = measuredPage(view);
          show(fitPercent(view, fitMode), fitMode, { anchor: false, across });
          if (page) {
            const area = view.workspace;
            const style = view.window.getComputedStyle(area);
            area.scrollTop += page.getBoundingClientRect().top - area.getBoundingClientRect().top - (parseFloat(style.paddingTop) || 0);
          }
          return state.percent;
        }
        return show(fitPercent(view, fitMode), fitMode, { across });
      }

      const zoomIn = () => show(steppedPercent(state.percent, 1), 'percent');
      const zoomOut = () => show(steppedPercent(state.percent, -1), 'percent');

      // A Ctrl+wheel event's zoom.
      const wheel = (deltaY, deltaMode = 0) => show(wheelPercent(state.percent, deltaY, deltaMode), 'percent');

      // A new or opened document starts at the default zoom, in one column.
      function reset() {
        return show(DEFAULT_PERCENT, 'percent', { anchor: false, across: false });
      }

      // options: {window, workspace (the scroll area), stack (the page stack),
      // frame (the stack's parent, sized to the scaled stack)}. Returns a
      // function that detaches the view.
      function attach(options = {}) {
        const { workspace, stack, frame } = options;
        const win = options.window || scope;
        for (const [name, element] of [['workspace', workspace], ['stack', stack], ['frame', frame]]) {
          if (!element || element.nodeType !== 1) throw new TypeError(`The zoom view needs its ${name} element, got ${describe(element)}`);
        }
        if (stack.parentNode !== frame || !workspace.contains(frame)) {
          throw new Error('The zoom view needs the page stack inside its frame, inside the scroll area.');
        }
        if (state.view) throw new Error('The zoom view is already attached.');
        const view = { window: win, workspace, stack, frame, observer: null, mutations: null };
        state.view = view;
        stack.style.transformOrigin = '0 0';
        // The stack grows and shrinks with its pages, the area with the
        // window: the frame follows; a fitted zoom is fitted again.
        if (isFn(win.ResizeObserver)) {
          let areaWidth = workspace.clientWidth;
          let areaHeight = workspace.clientHeight;
          view.observer = new win.ResizeObserver(() => {
            const areaChanged = workspace.clientWidth !== areaWidth || workspace.clientHeight !== areaHeight;
            areaWidth = workspace.clientWidth;
            areaHeight = workspace.clientHeight;
            if (areaChanged && FIT_MODES.includes(state.mode)) show(fitPercent(view, state.mode), state.mode);
            else sizeFrame();
          });
          view.observer.observe(stack);
          view.observer.observe(workspace);
        }
        // Pages added or taken away: the frame follows before the next task
        // (a scroll right after a layout must reach the new pages; the
        // resize observer only reports at the next frame).
        if (isFn(win.MutationObserver)) {
          view.mutations = new win.MutationObserver(() => { if (factor() !== 1) sizeFrame(); });
          view.mutations.observe(stack, { childList: true });
        }
        show(state.percent, state.mode, { anchor: false });
        return () => {
          if (view.observer) view.observer.disconnect();
          if (view.mutations) view.mutations.disconnect();
          stack.classList.remove(MULTIPLE_CLASS);
          stack.style.removeProperty('transform');
          stack.style.removeProperty('transform-origin');
          stack.style.removeProperty('width');
          frame.style.removeProperty('width');
          frame.style.removeProperty('height');
          if (state.view === view) state.view = null;
        };
      }

      return {
        MIN_PERCENT, MAX_PERCENT, DEFAULT_PERCENT, DIALOG_STEP, BUTTON_STEP, WHEEL_STEP, WHEEL_LARGE_STEP, WHEEL_LARGE_UNITS,
        FIT_MARGIN_PX, FIT_MIN_PX, PRESETS, MODES, FIT_MODES,
        clampPercent, wheelUnits, wheelStep, wheelPercent, steppedPercent, fitWidthPercent, onePagePercent, multiplePagesPercent,
        dialogPercent,
        factor, percent, mode, sideBySide, toLayout, toScreen, rectOf, rectsOf,
        attach, set, actualSize, fit, zoomIn, zoomOut, wheel, reset, onChange,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
