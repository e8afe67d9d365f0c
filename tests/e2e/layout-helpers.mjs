// Page-side helpers for the layout tests and the layout benchmark: a seeded
// document generator and the measurements behind the layout invariants, all
// run inside the real app. installLayoutHelpers(app) defines
// window.__orlixLayout once per app.

// Runs in the page.
function pageHelpers() {
  if (window.__orlixLayout) return true;
  const stack = () => document.getElementById('pageStack');
  const model = () => window.OrlixDocumentProfile.getModel();
  const collector = window.OrlixDocumentBlocks.createCollector({
    pages: () => Array.from(stack().querySelectorAll(':scope > section.doc-page')),
    contentBox: (page) => page.querySelector(':scope > .page-content'),
  });
  let engine = null;
  const layoutEngine = () => {
    if (!engine && window.OrlixDocumentProfile.layout) engine = window.OrlixDocumentProfile.layout();
    if (!engine) {
      engine = window.OrlixDocumentPagination.createLayoutEngine({
        stack, getModel: model, collector,
        toast: (text) => {
          const item = document.createElement('div');
          item.className = 'orlix-toast';
          item.textContent = text;
          document.getElementById('toastRegion').append(item);
        },
      });
    }
    return engine;
  };

  // Deterministic words and documents from a seed.
  function random(seed) {
    let s = seed >>> 0;
    return () => {
      s = (s + 0x6d2b79f5) >>> 0;
      let t = s;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  const WORDS = ('layout page student essay paragraph column margin section chapter evidence source quotation '
    + 'history method result analysis theory argument number reading writing north river mountain garden '
    + 'a an the of to in on for with by at from into over under between during without within although').split(' ');

  // options: {seed, paragraphs, maxWords, breaks (share of Shift+Enter lines),
  //           headings, pageBreaks, widowOrphan ("0" to switch the rules off), format}
  function generate(options = {}) {
    const next = random(options.seed || 1);
    const pick = (list) => list[Math.floor(next() * list.length)];
    const blocks = [];
    let id = 0;
    const attrs = () => {
      id += 1;
      const rules = options.widowOrphan === '0' ? ' data-widow-orphan="0"' : '';
      return `data-doc-block-id="g-${options.seed || 1}-${id}"${rules}`;
    };
    for (let i = 0; i < (options.paragraphs || 20); i += 1) {
      if (options.headings && next() < options.headings) {
        blocks.push(`<h2 ${attrs()} data-keep-with-next="1">${pick(WORDS)} ${pick(WORDS)} ${i}</h2>`);
      }
      if (options.pageBreaks && next() < options.pageBreaks) {
        id += 1;
        blocks.push(`<hr class="page-break" contenteditable="false" data-mark-label="Page break" data-doc-block-id="g-${options.seed || 1}-${id}">`);
      }
      const count = 1 + Math.floor(next() * (options.maxWords || 120));
      let text = '';
      for (let w = 0; w < count; w += 1) {
        let word = pick(WORDS);
        if (options.format && next() < 0.05) word = `<b>${word}</b>`;
        else if (options.format && next() < 0.05) word = `<i>${word} ${pick(WORDS)}</i>`;
        text += (w === 0 ? '' : (options.breaks && next() < options.breaks ? '<br>' : ' ')) + word;
      }
      blocks.push(`<p ${attrs()}>${text}</p>`);
    }
    return blocks.join('');
  }

  function setPage(changes) {
    const m = model();
    const section = m.sections[0];
    section.page = window.OrlixDocumentPageSetup.normalizePageSpec({ ...section.page, ...changes });
    window.OrlixDocumentPageSetup.syncLegacySectionFields(m);
  }

  function resetDocument() {
    const m = model();
    m.sections = m.sections.slice(0, 1);
    m.sections[0].page = window.OrlixDocumentPageSetup.normalizePageSpec({});
    m.sections[0].header = window.OrlixDocumentPageSetup.normalizeHeaderFooterSpec({});
    m.sections[0].footer = window.OrlixDocumentPageSetup.normalizeHeaderFooterSpec({});
    m.sections[0].pageNumber = window.OrlixDocumentPageSetup.normalizePageNumberSpec({});
    m.styles = window.OrlixDocumentStyleDefaults.cloneDefaultStyles();
    m.outlineNumbering = window.OrlixDocumentOutlineNumbering.defaultOutlineNumbering();
    window.OrlixDocumentPageSetup.syncLegacySectionFields(m);
    for (const toast of document.querySelectorAll('#toastRegion .orlix-toast')) toast.remove();
  }

  // A fresh document whose model holds the given sections (each normalized;
  // missing ids become "section-1", "section-2", ...).
  function useSections(sections) {
    resetDocument();
    const m = model();
    const setup = window.OrlixDocumentPageSetup;
    m.sections = sections.map((section, index) => setup.cloneSection(section, section.id || `section-${index + 1}`));
    setup.syncLegacySectionFields(m);
    return m;
  }

  const toasts = () => Array.from(document.querySelectorAll('#toastRegion .orlix-toast')).map((toast) => toast.textContent);

  function layout(html) {
    const started = performance.now();
    const stats = layoutEngine().layoutHtml(html);
    return { stats, ms: performance.now() - started };
  }

  const pages = () => Array.from(stack().querySelectorAll(':scope > section.doc-page'));
  const box = (page) => page.querySelector(':scope > .page-content');
  const NOT_FLOW = '[data-doc-generated],[data-anchor="page"],hr.page-break,hr.section-break';
  // Flow boxes of a page in filling order: generated columns, or the content
  // box followed by the columns of a section fragment opened on the page.
  const targetsOf = (page) => {
    const columns = Array.from(box(page).querySelectorAll(':scope > [data-doc-generated="unequal-column"]'));
    if (columns.length) return columns;
    return [box(page), ...box(page).querySelectorAll(':scope > [data-doc-generated="section-fragment"] > [data-doc-generated="section-fragment-column"]')];
  };
  const flowOf = (target) => Array.from(target.children).filter((child) => !child.matches(NOT_FLOW));

  function saved() {
    return collector.serializeCanonicalBlocks(collector.canonicalBlocks());
  }

  // Rectangles in the pages' own pixels, whatever the zoom of the view.
  const rectOf = (element) => (window.OrlixDocumentZoom ? window.OrlixDocumentZoom.rectOf(element) : element.getBoundingClientRect());

  // Facts about the laid-out pages used by the invariants.
  function measure() {
    const list = pages();
    const overflow = [];
    const gaps = [];
    const tops = [];
    const ids = [];
    list.forEach((page, index) => {
      const targets = targetsOf(page);
      targets.forEach((target, column) => {
        const flow = flowOf(target);
        const last = flow[flow.length - 1];
        const limit = rectOf(target).bottom;
        if (last && rectOf(last).bottom > limit + 1) {
          overflow.push({ page: index + 1, column, by: rectOf(last).bottom - limit });
        }
      });
      const firstFlow = targets.map(flowOf).find((flow) => flow.length);
      tops.push(firstFlow ? `${firstFlow[0].getAttribute('data-doc-block-id')}:${firstFlow[0].hasAttribute('data-orlix-flow-continuation-start') ? 'cont' : 'start'}` : '');
      for (const target of targets) for (const block of flowOf(target)) ids.push(block.getAttribute('data-doc-block-id'));
    });
    // Room left at the bottom of each page against the first line of what follows.
    for (let index = 0; index + 1 < list.length; index += 1) {
      const targets = targetsOf(list[index]);
      const target = targets[targets.length - 1];
      const contentChildren = Array.from(box(list[index]).querySelectorAll('*'));
      const endsWithBreak = contentChildren.some((child) => child.matches('hr.page-break,hr.section-break'));
      const flow = flowOf(target);
      const nextFlow = targetsOf(list[index + 1]).map(flowOf).find((f) => f.length);
      if (!flow.length || !nextFlow) continue;
      const last = flow[flow.length - 1];
      const next = nextFlow[0];
      const style = getComputedStyle(next);
      const lastStyle = getComputedStyle(last);
      const continuation = next.getAttribute('data-orlix-flow-continuation-start') === '1';
      const spacing = Math.max(parseFloat(lastStyle.marginBottom) || 0, continuation ? 0 : (parseFloat(style.marginTop) || 0));
      const lineHeight = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
      const room = rectOf(target).bottom - rectOf(last).bottom - spacing;
      gaps.push({
        page: index + 1, room, lineHeight, endsWithBreak, continuation,
        keep: last.getAttribute('data-keep-with-next') === '1' || next.getAttribute('data-keep-with-next') === '1',
        tag: next.localName,
      });
    }
    const pageText = list.map((page) => {
      const copy = box(page).cloneNode(true);
      for (const generated of copy.querySelectorAll('[data-doc-generated]:not([data-doc-generated="unequal-column"])')) generated.remove();
      return copy.textContent;
    }).join('');
    return { pages: list.length, overflow, gaps, tops, ids, pageText };
  }

  const textOf = (html) => {
    const template = document.createElement('template');
    template.innerHTML = html;
    return template.content.textContent;
  };

  window.__orlixLayout = { toasts, generate, setPage, resetDocument, useSections, layout, measure, saved, textOf, engine: layoutEngine, pages };
  return true;
}

export async function installLayoutHelpers(app) {
  await app.run(pageHelpers);
}
