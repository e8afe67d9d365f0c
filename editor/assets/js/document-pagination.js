// Block pagination: distributes the document's canonical blocks over page
// elements, measuring with the web view's own layout whether each block fits.
// Honours page, chapter and section breaks (with blank pages for odd/even
// starts and continuous sections that share a page), page-break-before,
// keep-with-next chains, keep-lines-together, widows and orphans (through the
// paragraph splitter), multi-column flow boxes and page-anchored objects. The
// safe wrapper rolls a failed run back to the previous pages. The module also
// holds the pure section helpers distribution consults (break plan and
// continuous-section compatibility).
(function (root) {
  'use strict';

  const ROLLBACK_MESSAGE = 'Layout change could not be completed. The previous document view was restored.';
  // A document being opened has no previous view that belongs to it.
  const REPLACED_MESSAGE = 'The document could not be laid out on pages. Its content is shown on one page.';

  root.OrlixModules.define('OrlixDocumentPagination', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits', 'OrlixDocumentIds', 'OrlixDocumentPageSetup', 'OrlixDocumentParagraphSplit', 'OrlixDocumentPageRuntime',
      'OrlixDocumentPageDom'],
    optional: ['OrlixDocumentStyles', 'OrlixDocumentZoom'],
    create({
      OrlixDocumentUnits: units,
      OrlixDocumentIds: ids,
      OrlixDocumentPageSetup: pageSpecs,
      OrlixDocumentParagraphSplit: splitter,
      OrlixDocumentPageRuntime: pageRuntimes,
      OrlixDocumentPageDom: pageDom,
      OrlixDocumentStyles: styleModule,
      OrlixDocumentZoom: zoom,
    }) {
      // Rectangles on the pages in the pages' own pixels, whatever the zoom:
      // they are compared with CSS lengths, and a page break must not depend
      // on how large the pages are shown.
      const rectOf = zoom ? zoom.rectOf : (element) => element.getBoundingClientRect();
      const MAX_PLACEMENT_ROUNDS = 250;
      const MAX_KEEP_CHAIN = 32;
      // Measuring blocks together: at most this many blocks in one layout, a
      // first guess of a target's height, and the spacing and smallest height
      // assumed for a block when guessing how many fit.
      const MAX_RUN = 40;
      const RUN_FIRST_ROOM_PX = 900;
      const RUN_GAP_PX = 8;
      const RUN_MIN_BLOCK_PX = 14;
      const SPARE_PAGES = 8;
      // Objects anchored to a page past the end of the text may add at most
      // this many pages after the last page of text; stored indexes beyond it
      // are brought back to it, so a wild value cannot create endless pages.
      const MAX_ANCHOR_PAGES_PAST_TEXT = 20;
      // Pages in a row the flow may leave without placing anything on them
      // before the run is given up (and the previous pages come back).
      const MAX_EMPTY_PAGES_IN_A_ROW = MAX_ANCHOR_PAGES_PAST_TEXT + 8;
      const LOSS_MIN_INPUT = 80;
      const BREAK_SELECTOR = 'hr.page-break,hr.section-break';
      const NOT_FLOW_SELECTOR = '[data-doc-generated],[data-anchor="page"],hr.page-break,hr.section-break';
      const LOSS_EXCLUDED = '[data-doc-generated],.table-of-contents,.doc-shape,.doc-chart,.doc-formula,table,img';

      // ---- pure section helpers ----------------------------------------------

      const near = (a, b) => Math.abs((Number(a) || 0) - (Number(b) || 0)) < 0.01;
      const lower = (value) => String(value || '').toLowerCase();

      function sectionBreakPlan(pageIndex, breakType, options = {}) {
        const type = pageSpecs.START_TYPES.includes(breakType) ? breakType : 'next-page';
        if (type === 'continuous') return { blankPages: 0, newPage: options.continuousSupported !== true };
        if (type === 'next-page') return { blankPages: 0, newPage: true };
        const candidate = Math.max(0, Math.floor(Number(pageIndex) || 0)) + 2;
        const wantEven = type === 'even-page';
        return { blankPages: (candidate % 2 === 0) === wantEven ? 0 : 1, newPage: true };
      }

      function sameFootnoteSeparator(a, b) {
        return a.enabled === b.enabled && a.style === b.style && near(a.widthMm, b.widthMm)
          && near(a.relWidthPct, b.relWidthPct) && a.adjustment === b.adjustment && lower(a.color) === lower(b.color)
          && near(a.distanceBeforeMm, b.distanceBeforeMm) && near(a.distanceAfterMm, b.distanceAfterMm);
      }

      function sameColumns(a, b) {
        if (a.columns !== b.columns || !near(a.columnGapMm, b.columnGapMm)) return false;
        if (a.columnDefinitions.length !== b.columnDefinitions.length) return false;
        const gap = (pageSetup, column) => (column.gapAfterMm === null ? pageSetup.columnGapMm : column.gapAfterMm);
        for (let i = 0; i < a.columnDefinitions.length; i += 1) {
          const x = a.columnDefinitions[i];
          const y = b.columnDefinitions[i];
          if (!near(x.relWidth, y.relWidth) || !near(x.startIndentMm, y.startIndentMm)
            || !near(x.endIndentMm, y.endIndentMm) || !near(gap(a, x), gap(b, y))) return false;
        }
        return JSON.stringify(a.columnSeparator) === JSON.stringify(b.columnSeparator);
      }

      function continuousPhysicalPageCompatible(previousPage, nextPage, options = {}) {
        const a = pageSpecs.normalizePageSpec(previousPage);
        const b = pageSpecs.normalizePageSpec(nextPage);
        const physical = a.size === b.size && (a.orientation || 'portrait') === (b.orientation || 'portrait')
          && near(a.widthMm, b.widthMm) && near(a.heightMm, b.heightMm) && a.writingMode === b.writingMode
          && ['top', 'right', 'bottom', 'left'].every((side) => near(a.margins[side], b.margins[side]))
          && ['gutterMm', 'contentTopMm', 'contentBottomMm', 'headerDistanceMm', 'footerDistanceMm'].every((key) => near(a[key], b[key]))
          && Boolean(a.mirrorMargins) === Boolean(b.mirrorMargins)
          && sameFootnoteSeparator(a.footnoteSeparator, b.footnoteSeparator)
          && Boolean(a.border.enabled) === Boolean(b.border.enabled) && a.border.style === b.border.style
          && near(a.border.width, b.border.width) && lower(a.border.color) === lower(b.border.color)
          && lower(a.color) === lower(b.color);
        if (!physical) return false;
        return options.allowColumnFlowChange === true || sameColumns(a, b);
      }

      function continuousDecorationCompatible(previousSection, nextSection) {
        const a = previousSection || {};
        const b = nextSection || {};
        for (const kind of ['header', 'footer']) {
          const x = pageSpecs.normalizeHeaderFooterSpec(a[kind]);
          const y = pageSpecs.normalizeHeaderFooterSpec(b[kind]);
          if (y.linkToPrevious) continue;
          if (x.html !== y.html || x.firstHtml !== y.firstHtml || x.evenHtml !== y.evenHtml
            || x.differentFirstPage !== y.differentFirstPage || x.differentOddEven !== y.differentOddEven) return false;
        }
        const x = pageSpecs.normalizePageNumberSpec(a.pageNumber);
        const y = pageSpecs.normalizePageNumberSpec(b.pageNumber);
        return x.enabled === y.enabled && x.showOnFirstPage === y.showOnFirstPage && x.position === y.position
          && x.format === y.format && x.restartAt === y.restartAt;
      }

      function continuousSectionCompatible(previousPage, nextPage) {
        return continuousPhysicalPageCompatible(previousPage, nextPage);
      }

      function continuousSectionCanSharePage(previousSection, nextSection) {
        return continuousPhysicalPageCompatible(previousSection && previousSection.page, nextSection && nextSection.page)
          && continuousDecorationCompatible(previousSection, nextSection);
      }

      // A multi-column section after a one-column one may open a fragment of
      // columns below the break on the same page.
      function continuousSectionCanShareFragment(previousSection, nextSection) {
        const a = pageSpecs.normalizePageSpec(previousSection && previousSection.page);
        const b = pageSpecs.normalizePageSpec(nextSection && nextSection.page);
        if (a.columns !== 1 || b.columns < 2) return false;
        if (!continuousPhysicalPageCompatible(a, b, { allowColumnFlowChange: true })) return false;
        if (!continuousDecorationCompatible(previousSection, nextSection)) return false;
        if (a.columnSeparator.enabled || b.columnSeparator.enabled) return false;
        return b.columnDefinitions.every((column) => column.gapAfterMm === null || near(column.gapAfterMm, b.columnGapMm));
      }

      // The stored page index of a page-anchored object, as a safe integer.
      function anchorPageIndex(element) {
        const value = Math.round(Number(element && element.getAttribute('data-anchor-page-index')));
        return Number.isFinite(value) && value > 0 ? value : 0;
      }

      // ---- the layout engine -----------------------------------------------------

      function tagOf(node) {
        return node && node.nodeType === 1 ? node.localName.toLowerCase() : '';
      }

      function isPageAnchored(element) {
        if (!element || element.nodeType !== 1 || element.getAttribute('data-anchor') !== 'page') return false;
        return tagOf(element) === 'img' || element.classList.contains('doc-shape') || element.classList.contains('doc-chart');
      }

      const isSectionBreak = (element) => tagOf(element) === 'hr' && element.classList.contains('section-break');
      const isPageBreak = (element) => tagOf(element) === 'hr' && element.classList.contains('page-break');

      // Rules a block follows in the flow; the style runtime adds the values of
      // the block's paragraph style.
      function attributeRules(block) {
        const flag = (name) => block.getAttribute(name);
        const count = (name) => {
          const value = Math.round(Number(block.getAttribute(name)));
          return Number.isFinite(value) && value >= 1 ? value : 2;
        };
        return {
          keepNext: flag('data-keep-with-next') === '1',
          keepLines: flag('data-keep-lines') === '1',
          pageBreakBefore: flag('data-page-break-before') === '1',
          widowOrphan: flag('data-widow-orphan') !== '0',
          widows: count('data-widows'),
          orphans: count('data-orphans'),
        };
      }

      function createLayoutEngine(deps = {}) {
        const doc = () => deps.document || root.document;
        const stack = () => (typeof deps.stack === 'function' ? deps.stack() : deps.stack);
        const getModel = () => (typeof deps.getModel === 'function' ? deps.getModel() : null);
        if (!stack() || typeof deps.getModel !== 'function') {
          throw new TypeError('createLayoutEngine needs a page stack and a getModel accessor.');
        }
        // deps.maxRunBlocks: how many blocks one layout may measure together
        // (1 measures block by block, the way the benchmark's reference does).
        const maxRun = deps.maxRunBlocks === undefined ? MAX_RUN : deps.maxRunBlocks;
        if (!Number.isInteger(maxRun) || maxRun < 1) {
          throw new TypeError(`createLayoutEngine needs maxRunBlocks of 1 or more, got ${root.OrlixModules.describe(maxRun)}`);
        }
        const runtime = deps.pageRuntime || pageRuntimes.createPageRuntime({ document: deps.document, stack: deps.stack, getModel, translate: deps.translate });
        const styles = deps.styles || (styleModule && typeof styleModule.createStyleRuntime === 'function'
          ? styleModule.createStyleRuntime({ document: deps.document, getModel, pageRuntime: runtime })
          : null);
        const state = {
          locked: false, lastError: '', lastStats: null, bottoms: new WeakMap(), measurements: 0, guess: null,
        };
        const now = () => (root.performance && typeof root.performance.now === 'function' ? root.performance.now() : Date.now());

        function rulesOf(block) {
          return styles && typeof styles.flowRules === 'function' ? styles.flowRules(block) : attributeRules(block);
        }

        function toast(text) {
          if (typeof deps.toast === 'function') deps.toast(text, 'error');
          else root.console.warn('[Orlix Write]', text);
        }

        // ---- measurement ----

        // The bottom edge of a flow box's content area, in viewport
        // coordinates (read fresh: the view may scroll during a run; only the
        // box's padding and border are kept).
        function targetBottom(target) {
          let inset = state.bottoms.get(target);
          if (inset === undefined) {
            const style = doc().defaultView.getComputedStyle(target);
            inset = (parseFloat(style.paddingBottom) || 0) + (parseFloat(style.borderBottomWidth) || 0);
            state.bottoms.set(target, inset);
          }
          return rectOf(target).bottom - inset;
        }

        function lastFlowChild(target) {
          for (let child = target.lastElementChild; child; child = child.previousElementSibling) {
            if (!child.matches(NOT_FLOW_SELECTOR)) return child;
          }
          return null;
        }

        const flowChildren = (target) => Array.from(target.children).filter((child) => !child.matches(NOT_FLOW_SELECTOR));

        // True when the flow content of a box reaches below its bottom edge.
        // A page content box laid out in generated columns overflows when any
        // column does.
        function overflows(target) {
          if (!target || !target.isConnected) return false;
          state.measurements += 1;
          const columns = target.querySelectorAll(':scope > [data-doc-generated="unequal-column"]');
          if (columns.length) return Array.from(columns).some((column) => overflows(column));
          const last = lastFlowChild(target);
          if (!last) return false;
          const bottom = rectOf(last).bottom;
          const limit = targetBottom(target) + 0.5;
          if (state.guess) {
            // What is left of the target, for the next guess of a run.
            state.guess.target = target;
            state.guess.room = limit - bottom;
          }
          return bottom > limit;
        }

        function blockPairFits(container, first, second) {
          if (!container || !first || !second) return true;
          return chainFits(container, [first, second]);
        }

        function chainFits(container, chain) {
          const clones = chain.map((block) => block.cloneNode(true));
          container.append(...clones);
          const fits = !overflows(container);
          for (const clone of clones) clone.remove();
          return fits;
        }

        // ---- one run ----

        // The input blocks in a detached holder: copies, or with `adopt` the
        // blocks themselves (for lists the caller made and hands over).
        function cloneInput(blocks, adopt = false) {
          const holder = doc().createElement('div');
          for (const block of Array.from(blocks || [])) {
            if (!block) continue;
            if (block.nodeType === 3) {
              if (!/[^\s\u00a0]/.test(block.data)) continue;
              const paragraph = doc().createElement('p');
              paragraph.textContent = block.data;
              ids.ensureDocumentBlockId(paragraph);
              holder.appendChild(paragraph);
            } else if (block.nodeType === 1) {
              const clone = adopt && block.ownerDocument === doc() ? block : doc().importNode(block, true);
              ids.ensureDocumentBlockId(clone);
              holder.appendChild(clone);
            }
          }
          if (!holder.firstChild) {
            const paragraph = doc().createElement('p');
            paragraph.appendChild(doc().createElement('br'));
            ids.ensureDocumentBlockId(paragraph);
            holder.appendChild(paragraph);
          }
          return holder;
        }

        function distributeUnsafe(blocks, prepared = null) {
          const model = getModel();
          if (!model) throw new Error('There is no document to lay out.');
          if (!Array.isArray(model.sections) || model.sections.length === 0) {
            pageSpecs.ensureSectionsModel(model);
            pageSpecs.syncLegacySectionFields(model);
          }
          const started = now();
          state.measurements = 0;
          const holder = prepared || cloneInput(blocks);
          if (styles && typeof styles.applyDocumentStyles === 'function') styles.applyDocumentStyles(holder);
          const sections = model.sections;
          const sectionById = (id) => sections.find((section) => section.id === id) || sections[0];
          state.bottoms = new WeakMap();
          state.guess = { unitPx: 0.2, units: 0, span: 0, target: null, room: 0, height: 0 };
          stack().replaceChildren();

          const flow = [];
          const anchored = [];
          for (const block of Array.from(holder.children)) {
            if (isPageAnchored(block)) anchored.push(block);
            else flow.push(block);
          }
          const waiting = new Map();
          for (const object of anchored) {
            const index = anchorPageIndex(object);
            if (!waiting.has(index)) waiting.set(index, []);
            waiting.get(index).push(object);
          }

          const cursor = { section: sections[0], pageIndex: -1, page: null, targets: [], targetIndex: 0, target: null, fragment: null };
          let splits = 0;
          let placements = 0;

          function installAnchored(index) {
            const objects = waiting.get(index);
            if (!objects) return;
            waiting.delete(index);
            const content = runtime.contentBox(cursor.page);
            for (const object of objects) {
              object.setAttribute('data-anchor-page-index', String(index));
              object.setAttribute('data-anchor-section-id', cursor.section.id);
              content.appendChild(object);
            }
          }

          function startPage(section, explicit) {
            const left = cursor.page;
            if (left && left.dataset.explicitPageStart !== '1' && pageDom.isContentBlank(runtime.contentBox(left))) {
              cursor.emptyInARow = (cursor.emptyInARow || 0) + 1;
              if (cursor.emptyInARow > MAX_EMPTY_PAGES_IN_A_ROW) {
                throw new Error(`The layout added ${cursor.emptyInARow} pages in a row without placing content.`);
              }
            } else {
              cursor.emptyInARow = 0;
            }
            cursor.section = section;
            cursor.pageIndex += 1;
            // Pages are made a few at a time: adding pages to the stack makes
            // the engine lay the whole stack out once, for the batch rather
            // than for each page. The ones the flow does not reach go at the end.
            if (runtime.pages().length <= cursor.pageIndex) runtime.ensurePage(cursor.pageIndex + SPARE_PAGES - 1, section);
            cursor.page = runtime.ensurePage(cursor.pageIndex, section);
            if (explicit) cursor.page.dataset.explicitPageStart = '1';
            cursor.targets = runtime.setUpFlowTargets(cursor.page, section);
            cursor.targetIndex = 0;
            cursor.target = cursor.targets[0];
            cursor.fragment = null;
            installAnchored(cursor.pageIndex);
          }

          function advance() {
            if (cursor.targetIndex + 1 < cursor.targets.length) {
              cursor.targetIndex += 1;
              cursor.target = cursor.targets[cursor.targetIndex];
            } else {
              startPage(cursor.section, false);
            }
          }

          const targetHasFlow = (target) => flowChildren(target).length > 0;
          const pageHasFlow = () => cursor.targets.some(targetHasFlow);

          // A continuous section opens its columns below the break when the
          // text that follows up to the next break holds no footnote.
          function fragmentAllowed(index, next) {
            if (cursor.fragment || !continuousSectionCanShareFragment(cursor.section, next)) return false;
            const following = flow[index + 1];
            if (following && (isPageBreak(following) || rulesOf(following).pageBreakBefore)) return false;
            for (let j = index + 1; j < flow.length; j += 1) {
              const block = flow[j];
              if (isPageBreak(block) || isSectionBreak(block) || (j > index + 1 && rulesOf(block).pageBreakBefore)) break;
              if (block.querySelector && block.querySelector('.footnote-ref,[data-note-kind="footnote"]')) return false;
            }
            return true;
          }

          function openFragment(next, marker) {
            const content = runtime.contentBox(cursor.page);
            const last = lastFlowChild(cursor.target) || marker;
            const used = last === marker ? rectOf(marker).bottom
              : rectOf(last).bottom + (parseFloat(doc().defaultView.getComputedStyle(last).marginBottom) || 0);
            const room = Math.max(18, Math.round((targetBottom(cursor.target) - used) * 10) / 10);
            const fragment = runtime.createSectionFragment(next, room);
            content.appendChild(fragment.element);
            cursor.fragment = fragment.element;
            cursor.section = next;
            cursor.targets = fragment.columns;
            cursor.targetIndex = 0;
            cursor.target = fragment.columns[0];
          }

          function enterSection(marker, index) {
            const next = sectionById(marker.getAttribute('data-section-id'));
            const stored = marker.getAttribute('data-section-break-type');
            const type = pageSpecs.START_TYPES.includes(stored) ? stored
              : (pageSpecs.START_TYPES.includes(next.startType) ? next.startType : 'next-page');
            next.startType = type;
            cursor.target.appendChild(marker);
            const shares = type === 'continuous' && continuousSectionCanSharePage(cursor.section, next);
            const fragment = type === 'continuous' && !shares && pageHasFlow() && fragmentAllowed(index, next);
            const plan = sectionBreakPlan(cursor.pageIndex, type, { continuousSupported: shares || fragment });
            if (!plan.newPage) {
              if (fragment) openFragment(next, marker);
              else cursor.section = next;
              return;
            }
            if (plan.blankPages === 0 && !pageHasFlow()) {
              // Nothing but break markers on this page yet: it takes the new section.
              cursor.section = next;
              const markers = Array.from(runtime.contentBox(cursor.page).querySelectorAll(BREAK_SELECTOR));
              runtime.applySectionVarsToPage(cursor.page, next);
              cursor.targets = runtime.setUpFlowTargets(cursor.page, next);
              cursor.targetIndex = 0;
              cursor.target = cursor.targets[0];
              cursor.target.append(...markers);
              return;
            }
            for (let i = 0; i < plan.blankPages; i += 1) startPage(cursor.section, true);
            startPage(next, true);
          }

          function keepChain(index) {
            const chain = [flow[index]];
            while (chain.length < MAX_KEEP_CHAIN && rulesOf(chain[chain.length - 1]).keepNext) {
              const next = flow[index + chain.length];
              if (!next || isPageBreak(next) || isSectionBreak(next) || rulesOf(next).pageBreakBefore) break;
              chain.push(next);
            }
            return chain;
          }

          // ---- measuring several blocks in one layout ----
          // In a plain block flow a block's box does not depend on the blocks
          // after it (no document style depends on later siblings), so blocks
          // appended together and measured in one layout have the bottoms they
          // would have had appended one at a time: the first one that ends
          // below the target is the block a block-by-block run stops at. How
          // many blocks go into one measurement is a guess from the text
          // measured so far; a wrong guess costs a layout, never a different
          // result.
          const isFlowBlock = (block) => Boolean(block) && block.nodeType === 1 && !block.matches(NOT_FLOW_SELECTOR);
          const plainTarget = (target) => !target.querySelector(':scope > [data-doc-generated="unequal-column"]');

          function runnable(block) {
            if (!isFlowBlock(block)) return false;
            const rules = rulesOf(block);
            return !rules.keepNext && !rules.pageBreakBefore;
          }

          function predictedHeight(block) {
            return RUN_GAP_PX + Math.max(RUN_MIN_BLOCK_PX, (block.textContent || '').length * state.guess.unitPx);
          }

          // Appends the blocks to the target and measures them in one layout.
          // Returns the index of the first block that ends below the target,
          // or -1 when all fit.
          function appendMeasured(target, blocks) {
            target.append(...blocks);
            placements += 1;
            state.measurements += 1;
            const bottoms = blocks.map((block) => rectOf(block).bottom);
            const limit = targetBottom(target) + 0.5;
            const first = bottoms.findIndex((bottom) => bottom > limit);
            const fitting = first < 0 ? blocks.length : first;
            const guess = state.guess;
            guess.height = limit - rectOf(target).top;
            if (fitting > 0) {
              let length = 0;
              for (let j = 0; j < fitting; j += 1) length += (blocks[j].textContent || '').length;
              const span = bottoms[fitting - 1] - rectOf(blocks[0]).top;
              if (length > 0 && span > 0) {
                guess.units += length;
                guess.span += span;
                guess.unitPx = guess.span / guess.units;
              }
              guess.target = target;
              guess.room = limit - bottoms[fitting - 1];
            }
            return first;
          }

          // Places flow[start] (or, with `carried`, the tail of a block cut at
          // the end of the previous target) and as many of the plain blocks
          // after it as the guess says may fit. Returns {used: the flow
          // entries it took, carry: a tail for the next target or null}.
          function placeRun(start, carried = null) {
            const target = cursor.target;
            const head = carried ? carried.block : flow[start];
            const rounds = carried ? carried.rounds : 0;
            const used = carried ? 0 : 1;
            if (!isFlowBlock(head) || !plainTarget(target)) return { used, carry: place(head, null, rounds) };
            const guess = state.guess;
            const room = guess.target === target ? guess.room : (guess.height > 0 ? guess.height : RUN_FIRST_ROOM_PX);
            const run = [head];
            let predicted = predictedHeight(head);
            for (let j = start + used; j < flow.length && run.length < maxRun && predicted <= room; j += 1) {
              if (!runnable(flow[j])) break;
              run.push(flow[j]);
              predicted += predictedHeight(flow[j]);
            }
            const first = appendMeasured(target, run);
            if (first < 0) return { used: used + run.length - 1, carry: null };
            return { used: used + first, carry: place(run[first], run.slice(first + 1), first === 0 ? rounds : 0) };
          }

          // A keep-with-next block: its chain moves on to the next target when
          // the chain does not fit together below what the target holds. The
          // chain's own blocks are measured where they would stand; when all
          // fit they stay, as a block-by-block run would leave them.
          function placeChain(index) {
            const block = flow[index];
            const chain = keepChain(index);
            const target = cursor.target;
            if (chain.length < 2 || !targetHasFlow(target)) return { used: 1, carry: place(block) };
            const capped = chain.length === MAX_KEEP_CHAIN && rulesOf(chain[chain.length - 1]).keepNext;
            if (capped || chain.length > maxRun || !plainTarget(target) || !chain.every(isFlowBlock)) {
              if (!chainFits(target, chain)) advance();
              return { used: 1, carry: place(block) };
            }
            const first = appendMeasured(target, chain);
            if (first < 0) return { used: chain.length, carry: null };
            const lastBottom = rectOf(chain[chain.length - 1]).bottom;
            const overflowing = lastBottom > targetBottom(target) + 0.5;
            for (const member of chain) member.remove();
            if (overflowing) advance();
            return { used: 1, carry: place(block) };
          }

          // Places one block, cutting it over as many targets as it needs.
          // With `followers` the block was appended and measured together
          // with the blocks after it and is known not to fit: those are taken
          // away again before anything else is appended. A tail that goes on
          // to the next target is handed back as {block, rounds}, to be
          // measured there together with the blocks that follow it.
          function place(block, followers = null, rounds = 0) {
            let current = block;
            let measured = Array.isArray(followers);
            const pending = measured ? followers : [];
            const dropFollowers = () => {
              for (const follower of pending.splice(0)) follower.remove();
            };
            for (let round = rounds; round < MAX_PLACEMENT_ROUNDS; round += 1) {
              const target = cursor.target;
              if (!measured) {
                target.appendChild(current);
                placements += 1;
                if (!overflows(target)) return null;
              }
              measured = false;
              const occupied = flowChildren(target).filter((child) => !pending.includes(child)).length > 1;
              const rules = rulesOf(current);
              if (rules.keepLines && occupied) {
                dropFollowers();
                current.remove();
                advance();
                continue;
              }
              // The splitter measures the block where it stands and leaves
              // the head that fits in the target.
              const parts = splitter.splitBlockToFit(current, target, {
                overflows,
                rules: { enabled: rules.widowOrphan, widows: rules.widows, orphans: rules.orphans },
                inPlace: true,
                keepHead: true,
                afterMeasure: dropFollowers,
              });
              dropFollowers();
              if (current.parentNode) current.remove();
              if (parts) {
                splits += 1;
                current = parts[1];
                advance();
                if (round + 1 < MAX_PLACEMENT_ROUNDS) return { block: current, rounds: round + 1 };
                continue;
              }
              if (occupied) {
                advance();
                continue;
              }
              target.appendChild(current);
              return null;
            }
            dropFollowers();
            // Out of rounds: the rest of the block stays where the flow is.
            if (!current.isConnected) cursor.target.appendChild(current);
            return null;
          }

          // Pages made ahead of the flow that it did not reach.
          function dropSparePages() {
            for (const spare of runtime.pages().slice(cursor.pageIndex + 1)) spare.remove();
          }

          startPage(sections[0], false);
          let carry = null;
          for (let i = 0; i < flow.length || carry;) {
            let step;
            if (carry) {
              step = placeRun(i, carry);
            } else {
              const block = flow[i];
              if (isSectionBreak(block)) {
                enterSection(block, i);
                i += 1;
                continue;
              }
              if (isPageBreak(block)) {
                cursor.target.appendChild(block);
                startPage(cursor.section, true);
                i += 1;
                continue;
              }
              const rules = rulesOf(block);
              if (rules.pageBreakBefore && pageHasFlow()) startPage(cursor.section, false);
              step = rules.keepNext ? placeChain(i) : placeRun(i);
            }
            i += step.used;
            carry = step.carry;
          }
          dropSparePages();

          const flowed = now();
          // Objects for pages the text never reached, within the bound.
          const lastTextPage = cursor.pageIndex;
          const furthest = lastTextPage + MAX_ANCHOR_PAGES_PAST_TEXT;
          const pending = Array.from(waiting.keys()).sort((a, b) => a - b);
          for (const index of pending) {
            const objects = waiting.get(index);
            waiting.delete(index);
            const target = Math.min(index, furthest);
            const section = sectionById(objects[0].getAttribute('data-anchor-section-id'));
            while (cursor.pageIndex < target) startPage(section, false);
            const page = runtime.pages()[target];
            for (const object of objects) {
              object.setAttribute('data-anchor-page-index', String(target));
              object.setAttribute('data-anchor-section-id', page.dataset.sectionId || section.id);
              runtime.contentBox(page).appendChild(object);
            }
          }
          dropSparePages();

          // Trailing pages with nothing on them go, unless a break started them.
          let list = runtime.pages();
          while (list.length > 1) {
            const last = list[list.length - 1];
            if (last.dataset.explicitPageStart === '1' || !pageDom.isContentBlank(runtime.contentBox(last))) break;
            last.remove();
            list = runtime.pages();
          }
          runtime.renumber();
          runtime.refreshPageDecorations({
            applyParagraphStyle: styles && typeof styles.applyParagraphStyleByName === 'function'
              ? (element, name) => styles.applyParagraphStyleByName(element, name)
              : null,
          });
          if (styles && typeof styles.applyHeadingNumbering === 'function') styles.applyHeadingNumbering(stack());
          state.guess = null;
          state.lastStats = {
            pages: list.length,
            blocks: flow.length,
            splits,
            placements,
            measurements: state.measurements,
            flowMs: Math.round(flowed - started),
            finishMs: Math.round(now() - flowed),
          };
          return state.lastStats;
        }

        // Length of the flow text under a node, white space collapsed, leaving
        // out generated content, objects, tables and page decorations.
        function flowTextLength(container) {
          const parts = [];
          const walk = (node) => {
            for (let child = node.firstChild; child; child = child.nextSibling) {
              if (child.nodeType === 3) parts.push(child.data);
              else if (child.nodeType === 1) {
                const skip = child.getAttribute('data-doc-generated') !== 'unequal-column'
                  && (child.matches(LOSS_EXCLUDED) || child.matches('.page-header,.page-footer,.page-number-field,.page-footnotes'));
                if (!skip) walk(child);
              }
            }
          };
          walk(container);
          return parts.join('').replace(/\s+/g, ' ').trim().length;
        }

        // A full distribution that can fail: on an exception, or when the
        // pages hold far less text than the input, the previous pages come
        // back and the user is told. Returns the run's statistics or false.
        // options.adopt: the blocks are the caller's fresh copies and may be
        // placed on the pages themselves.
        // The blocks on the first page, as they are, without pagination: the
        // view of a document whose layout failed (it overflows the page; the
        // pages are balanced live afterwards).
        function placeOnOnePage(holder) {
          const model = getModel();
          stack().replaceChildren();
          const page = runtime.ensurePage(0, model && Array.isArray(model.sections) ? model.sections[0] : undefined);
          runtime.contentBox(page).append(...Array.from(holder.childNodes));
          runtime.refreshPageDecorations();
          return page;
        }

        // Distributes `blocks` over fresh pages. A failed run puts the old
        // pages back; with `replaceOnFailure` (a document being loaded, whose
        // old pages belong to another document) the blocks are shown on one
        // page instead. Either way the failure is told and false returned.
        function distributeBlocks(blocks, options = {}) {
          if (state.locked) throw new Error('A layout run is already in progress.');
          const holder = stack();
          // The old pages themselves are kept aside: a failed run puts them back.
          const previous = Array.from(holder.childNodes);
          const replace = options.replaceOnFailure === true;
          const input = cloneInput(blocks, options.adopt === true);
          const spare = replace ? cloneInput(Array.from(input.childNodes), false) : null;
          const inputLength = flowTextLength(input);
          state.locked = true;
          try {
            const stats = distributeUnsafe(null, input);
            const outputLength = flowTextLength(holder);
            if (inputLength >= LOSS_MIN_INPUT && outputLength < Math.max(12, Math.floor(inputLength * 0.18))) {
              throw new Error('Document reflow lost content');
            }
            state.lastError = '';
            return stats;
          } catch (error) {
            state.lastError = error && error.message ? error.message : String(error);
            root.console.error('[Orlix Write] Layout failed:', error);
            const say = (key, text) => toast(typeof deps.translate === 'function' ? (deps.translate(key, text) || text) : text);
            if (replace) {
              try {
                placeOnOnePage(spare);
              } catch (placing) {
                root.console.error('[Orlix Write] The document could not be shown:', placing);
                holder.replaceChildren();
              }
              say('paginationReplaced', REPLACED_MESSAGE);
            } else {
              holder.replaceChildren(...previous);
              say('paginationRollback', ROLLBACK_MESSAGE);
            }
            return false;
          } finally {
            state.locked = false;
            if (typeof deps.onLayout === 'function') deps.onLayout(state.lastStats);
          }
        }

        // `options.replaceOnFailure`: see distributeBlocks.
        function layoutHtml(html, options = {}) {
          const template = doc().createElement('template');
          template.innerHTML = typeof html === 'string' && html ? html : '<p><br></p>';
          const blocks = deps.collector && typeof deps.collector.canonicalBlocksFromNodes === 'function'
            ? deps.collector.canonicalBlocksFromNodes(template.content.childNodes)
            : Array.from(template.content.childNodes);
          return distributeBlocks(blocks, { adopt: true, replaceOnFailure: options.replaceOnFailure === true });
        }

        // Lays the document out again from its canonical blocks (sleeping
        // pages read from their saved markup). `prepare(blocks)` may change
        // the blocks first and return the list to lay out: a change made there
        // reaches every page, asleep or not.
        function relayout({ prepare } = {}) {
          if (!deps.collector) throw new Error('relayout needs the block collector.');
          let blocks = deps.collector.canonicalBlocks();
          if (typeof prepare === 'function') {
            const prepared = prepare(blocks);
            if (prepared !== undefined) blocks = prepared;
            if (!Array.isArray(blocks)) throw new TypeError(`relayout's prepare gives a list of blocks, got ${String(blocks)}`);
          }
          return distributeBlocks(blocks, { adopt: true });
        }

        return {
          runtime,
          styles,
          distributeBlocks,
          distributeUnsafe,
          layoutHtml,
          relayout,
          overflows,
          blockPairFits,
          flowChildren,
          isPageAnchoredFloatingBlock: isPageAnchored,
          isLocked: () => state.locked,
          lastError: () => state.lastError,
          lastStats: () => state.lastStats,
        };
      }

      return {
        MAX_COLUMNS: pageSpecs.MAX_COLUMNS,
        MAX_ANCHOR_PAGES_PAST_TEXT,
        ROLLBACK_MESSAGE,
        REPLACED_MESSAGE,
        normalizePageSpec: (page, sizes = units.PAGE_SIZES, margins = units.MARGINS) => pageSpecs.normalizePageSpec(page, sizes, margins),
        normalizeHeaderFooterSpec: pageSpecs.normalizeHeaderFooterSpec,
        normalizePageNumberSpec: pageSpecs.normalizePageNumberSpec,
        formatPageNumber: pageRuntimes.formatPageNumber,
        previousWordBoundary: splitter.previousWordBoundary,
        maxFittingIndex: splitter.maxFittingIndex,
        sectionBreakPlan,
        continuousPhysicalPageCompatible,
        continuousSectionCompatible,
        continuousDecorationCompatible,
        continuousSectionCanSharePage,
        continuousSectionCanShareFragment,
        anchorPageIndex,
        createLayoutEngine,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
