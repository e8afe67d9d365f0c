// Moves over the whole document: select all, the document's start and end,
// Go To Page and the page holding the caret. `attach(ctx)` adds these
// functions to a selection controller (document-selection.js builds `ctx`).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentSelectionNavigation', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create() {
      // ctx: one selection controller: its options, state and the functions of its parts.
      function attach(ctx) {
        const { NOT_FLOW, text, options } = ctx;
        const applySelection = (...args) => ctx.applySelection(...args);
        const centreDistance = (...args) => ctx.centreDistance(...args);
        const contentBox = (...args) => ctx.contentBox(...args);
        const current = (...args) => ctx.current(...args);
        const dialogs = (...args) => ctx.dialogs(...args);
        const ensureCaretVisibleInEditor = (...args) => ctx.ensureCaretVisibleInEditor(...args);
        const flowBlocks = (...args) => ctx.flowBlocks(...args);
        const isFn = (...args) => ctx.isFn(...args);
        const pageOf = (...args) => ctx.pageOf(...args);
        const pages = (...args) => ctx.pages(...args);
        const queueRefresh = (...args) => ctx.queueRefresh(...args);
        const rectOf = (...args) => ctx.rectOf(...args);
        const remember = (...args) => ctx.remember(...args);
        const scrollArea = (...args) => ctx.scrollArea(...args);
        const textPositionInFragment = (...args) => ctx.textPositionInFragment(...args);

        // ---- document-wide commands -------------------------------------------------------

        const flowOnly = (box) => flowBlocks(box).filter((block) => !block.matches(NOT_FLOW));

        function boxes() {
          return pages().map(contentBox).filter(Boolean);
        }

        function selectAll() {
          const list = boxes();
          if (!list.length) return false;
          const first = list[0];
          const last = list[list.length - 1];
          const ok = applySelection({ node: first, offset: 0 }, { node: last, offset: last.childNodes.length });
          if (ok) {
            remember();
            queueRefresh();
          }
          return ok;
        }

        function placeCaret(position) {
          if (!position || !applySelection(position, position)) return false;
          remember();
          ensureCaretVisibleInEditor();
          queueRefresh();
          return true;
        }

        function documentStart() {
          for (const box of boxes()) {
            const block = flowOnly(box)[0];
            if (block) return placeCaret(textPositionInFragment(block, 0));
          }
          return false;
        }

        function documentEnd() {
          const list = boxes();
          for (let index = list.length - 1; index >= 0; index -= 1) {
            const blocks = flowOnly(list[index]);
            const block = blocks[blocks.length - 1];
            if (block) return placeCaret(textPositionInFragment(block, Number.MAX_SAFE_INTEGER));
          }
          return false;
        }

        // Scrolls page `number` (1-based) to the top of the view.
        function goToPage(number) {
          const list = pages();
          const wanted = Number(number);
          if (!Number.isInteger(wanted) || wanted < 1 || wanted > list.length) return false;
          if (isFn(options.onGoToPage)) options.onGoToPage(wanted - 1);
          const area = scrollArea();
          const page = pages()[wanted - 1];
          if (!area || !page) return false;
          area.scrollTop += rectOf(page).top - rectOf(area).top;
          return true;
        }

        function parsePageNumber(text, count) {
          const trimmed = String(text === null || text === undefined ? '' : text).trim();
          if (!/^\d+$/.test(trimmed)) return null;
          const number = Number(trimmed);
          return number >= 1 && number <= count ? number : null;
        }

        // Asks for the page number in the in-page dialog; resolves with the
        // page gone to, or null.
        async function promptGoToPage() {
          const ui = dialogs();
          const count = pages().length;
          if (!ui || !isFn(ui.prompt) || count < 1) return null;
          const answer = await ui.prompt({
            title: text('goToTitle'),
            text: text('goToField'),
            value: String(Math.min(currentPage(), count)),
            placeholder: `1–${count}`,
            okLabel: text('goToButton'),
          });
          if (answer === null) return null;
          const number = parsePageNumber(answer, count);
          if (number === null) {
            if (isFn(ui.alert)) await ui.alert(text('goToRange').replace('{count}', String(count)));
            return null;
          }
          return goToPage(number) ? number : null;
        }

        // The 1-based page holding the caret, else the page nearest the
        // middle of the view.
        function currentPage() {
          const list = pages();
          const found = current();
          const page = found ? pageOf(found.focus.node) : null;
          if (page && list.includes(page)) return list.indexOf(page) + 1;
          const area = scrollArea();
          if (!area || !list.length) return 1;
          const areaRect = rectOf(area);
          const centre = (areaRect.top + areaRect.bottom) / 2;
          let best = 0;
          let distance = Infinity;
          list.forEach((candidate, index) => {
            const d = centreDistance(rectOf(candidate), centre);
            if (d < distance) {
              distance = d;
              best = index;
            }
          });
          return best + 1;
        }

        return {
          boxes,
          currentPage,
          documentEnd,
          documentStart,
          flowOnly,
          goToPage,
          parsePageNumber,
          placeCaret,
          promptGoToPage,
          selectAll,
        };
      }

      return { attach };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
