// The page markup: the one place that knows how pages, content boxes, column
// boxes and flow blocks are written in the page stack, which data attributes
// they carry, how a block's flow rules are read from its attributes and when
// a page counts as empty. Every module finds pages and boxes through here
// instead of writing its own selectors.
//
//   #pageStack > section.doc-page              a page (data-section-id, data-page, …)
//     > .page-content                          its content box (the editing box)
//         > [data-doc-generated="unequal-column"]  a column box, when the page is
//                                              laid out in columns (data-column-flow="1")
//         > block …                            flow blocks (data-doc-block-id)
//     > .page-footnotes                        its footnote area
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentPageDom', {
    version: '1.0.0',
    needs: ['OrlixDocumentPositions'],
    optional: [],
    create({ OrlixDocumentPositions: positions }, scope) {
      const STACK_ID = 'pageStack';
      const PAGE_CLASS = 'doc-page';
      const PAGE_SELECTOR = `section.${PAGE_CLASS}`;
      const CONTENT_CLASS = 'page-content';
      const CONTENT_SELECTOR = '.page-content';
      const FOOTNOTES_SELECTOR = '.page-footnotes';
      const ATTRIBUTES = Object.freeze({
        blockId: 'data-doc-block-id',
        generated: 'data-doc-generated',
        repeatClone: 'data-doc-repeat-clone',
        sectionId: 'data-section-id',
        explicitPageStart: 'data-explicit-page-start',
        virtualized: 'data-virtualized-page',
        columnFlow: 'data-column-flow',
        columnFlowDirection: 'data-column-flow-direction',
        unequalColumnFlow: 'data-unequal-column-flow',
        continuationStart: 'data-orlix-flow-continuation-start',
        continuationEnd: 'data-orlix-flow-continuation-end',
        anchor: 'data-anchor',
      });
      const COLUMN_KIND = 'unequal-column';
      const COLUMN_SELECTOR = `:scope > [${ATTRIBUTES.generated}="${COLUMN_KIND}"]`;
      const BREAK_SELECTOR = 'hr.page-break,hr.section-break';
      // Children of a box that are not flow blocks: generated nodes, objects
      // anchored to the page, page and section breaks.
      const NOT_FLOW_SELECTOR = `[${ATTRIBUTES.generated}],[${ATTRIBUTES.anchor}="page"],${BREAK_SELECTOR}`;
      // Generated wrappers whose children are flow blocks of the content box.
      const GENERATED_WRAPPERS = new Set([COLUMN_KIND, 'section-fragment', 'section-fragment-column']);

      const isElement = (node) => Boolean(node) && node.nodeType === 1;
      const elementOf = (node) => (node && node.nodeType === 3 ? node.parentElement : (isElement(node) ? node : null));
      const doc = () => scope.document;

      const isPage = (node) => isElement(node) && node.localName === 'section' && node.classList.contains(PAGE_CLASS);
      const isContentBox = (node) => isElement(node) && node.classList.contains(CONTENT_CLASS);

      function stack() {
        return doc() ? doc().getElementById(STACK_ID) : null;
      }

      // The pages of a stack (the document's own by default), in order: the
      // stack's children, never a query over every page's content.
      function pages(holder = stack()) {
        const list = [];
        if (!holder) return list;
        for (let child = holder.firstElementChild; child; child = child.nextElementSibling) {
          if (isPage(child)) list.push(child);
        }
        return list;
      }

      const contentBox = (page) => (isElement(page) ? page.querySelector(`:scope > ${CONTENT_SELECTOR}`) : null);
      const footnotesBox = (page) => (isElement(page) ? page.querySelector(`:scope > ${FOOTNOTES_SELECTOR}`) : null);

      function pageOf(node) {
        const element = elementOf(node);
        return element ? element.closest(PAGE_SELECTOR) : null;
      }

      function contentBoxOf(node) {
        const element = elementOf(node);
        return element ? element.closest(CONTENT_SELECTOR) : null;
      }

      // The content box of a document page (one in the page stack) holding a
      // node, or null: header and footer boxes and dialogs are not in it.
      function documentContentBoxOf(node) {
        const element = elementOf(node);
        return element && typeof element.closest === 'function' ? element.closest(`#${STACK_ID} ${CONTENT_SELECTOR}`) : null;
      }

      // ---- column and flow boxes ---------------------------------------------------

      const isColumnFlow = (content) => isElement(content) && content.getAttribute(ATTRIBUTES.columnFlow) === '1';
      const isColumnBox = (node) => isElement(node) && node.getAttribute(ATTRIBUTES.generated) === COLUMN_KIND;
      const columnBoxes = (content) => (isElement(content) ? Array.from(content.querySelectorAll(COLUMN_SELECTOR)) : []);

      // The flow boxes of a content box in filling order: its column boxes
      // when it is laid out in columns, else the box itself.
      function flowBoxes(content) {
        if (!content) return [];
        if (!isColumnFlow(content)) return [content];
        const columns = columnBoxes(content);
        return content.getAttribute(ATTRIBUTES.columnFlowDirection) === 'rtl' ? columns.reverse() : columns;
      }

      // The content box a flow box belongs to (itself, or the content box
      // around a column box), or null.
      function contentOfBox(box) {
        if (!isElement(box)) return null;
        if (isContentBox(box)) return box;
        const parent = box.parentElement;
        return isColumnBox(box) && isContentBox(parent) ? parent : null;
      }

      const isFlow = (child) => !child.matches(NOT_FLOW_SELECTOR);
      const isBreak = (block) => isElement(block) && block.matches(BREAK_SELECTOR);
      const flowChildren = (box) => Array.from(box.children).filter(isFlow);

      function firstFlow(box) {
        for (let child = box.firstElementChild; child; child = child.nextElementSibling) if (isFlow(child)) return child;
        return null;
      }

      function lastFlow(box) {
        for (let child = box.lastElementChild; child; child = child.previousElementSibling) if (isFlow(child)) return child;
        return null;
      }

      const isFlowWrapper = (node) => isElement(node) && GENERATED_WRAPPERS.has(node.getAttribute(ATTRIBUTES.generated));

      // The top-level blocks of a content box, looking through generated
      // column and section-fragment wrappers (breaks and page objects
      // included; other generated nodes left out).
      function flowBlocks(box) {
        const out = [];
        const walk = (container) => {
          for (let child = container.firstElementChild; child; child = child.nextElementSibling) {
            if (child.hasAttribute(ATTRIBUTES.generated)) {
              if (isFlowWrapper(child)) walk(child);
            } else {
              out.push(child);
            }
          }
        };
        if (box) walk(box);
        return out;
      }

      // ---- flow rules and emptiness ----------------------------------------------------

      // A block's pagination rules from its attributes (the style runtime
      // adds what its styles say; this is what the block itself carries).
      function flowRules(block) {
        const count = (name) => {
          const value = Math.round(Number(block.getAttribute(name)));
          return Number.isFinite(value) && value >= 1 ? value : 2;
        };
        return {
          keepNext: block.getAttribute('data-keep-with-next') === '1',
          keepLines: block.getAttribute('data-keep-lines') === '1',
          pageBreakBefore: block.getAttribute('data-page-break-before') === '1',
          widowOrphan: block.getAttribute('data-widow-orphan') !== '0',
          widows: count('data-widows'),
          orphans: count('data-orphans'),
        };
      }

      // A live page is empty when none of its flow boxes (every column of a
      // page in columns) holds a flow block, it holds no object anchored to
      // the page and its footnote area has no text.
      function isPageEmpty(page) {
        const box = contentBox(page);
        if (!box) return true;
        if (flowBoxes(box).some((each) => flowChildren(each).length > 0)) return false;
        if (box.querySelector(`[${ATTRIBUTES.anchor}="page"]`)) return false;
        const notes = footnotesBox(page);
        return !(notes && (notes.textContent || '').trim());
      }

      // Objects that make a content box hold something even without text.
      const CONTENT_OBJECTS = 'img,table,hr,.doc-shape,.doc-formula,.doc-chart,.doc-tab,[data-field],[data-doc-object-id]';

      // A content box is blank when it has no text and no object, and its
      // line breaks are all alone in their parents (empty lines left behind
      // by a layout). Pagination drops trailing pages whose content is blank;
      // unlike isPageEmpty, an empty paragraph counts as blank here.
      function isContentBlank(content) {
        if (!isElement(content)) return true;
        if ((content.textContent || '').trim() || content.querySelector(CONTENT_OBJECTS)) return false;
        for (const lineBreak of content.querySelectorAll('br')) if (lineBreak.parentNode.childNodes.length > 1) return false;
        return true;
      }

      return {
        STACK_ID,
        PAGE_CLASS,
        PAGE_SELECTOR,
        CONTENT_CLASS,
        CONTENT_SELECTOR,
        FOOTNOTES_SELECTOR,
        ATTRIBUTES,
        COLUMN_SELECTOR,
        BREAK_SELECTOR,
        NOT_FLOW_SELECTOR,
        isAtomic: positions.isAtomic,
        isPage,
        isContentBox,
        stack,
        pages,
        contentBox,
        footnotesBox,
        pageOf,
        contentBoxOf,
        documentContentBoxOf,
        isColumnFlow,
        isColumnBox,
        columnBoxes,
        flowBoxes,
        contentOfBox,
        isBreak,
        flowChildren,
        firstFlow,
        lastFlow,
        isFlowWrapper,
        flowBlocks,
        flowRules,
        isPageEmpty,
        isContentBlank,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
