// Page-side helpers for the live reflow tests and the typing benchmark:
// loading generated documents through the session, placing the caret, and
// reading back pages, overflow and the caret's page. installLiveReflowHelpers(app)
// defines window.__orlixLive once per app (and the layout helpers it builds on).
import { installLayoutHelpers } from './layout-helpers.mjs';

// Runs in the page.
function pageHelpers() {
  if (window.__orlixLive) return true;
  const profile = window.OrlixDocumentProfile;
  const stack = () => document.getElementById('pageStack');
  const pages = () => Array.from(stack().querySelectorAll(':scope > section.doc-page'));
  const box = (page) => page.querySelector(':scope > .page-content');
  const engine = () => profile.layout();
  const frames = (count = 2) => new Promise((resolve) => {
    const step = (left) => (left <= 0 ? resolve(true) : requestAnimationFrame(() => step(left - 1)));
    step(count);
  });

  // A document replaces the current one through the session, as opening does.
  function load(html) {
    const session = profile.session();
    const data = JSON.parse(JSON.stringify(session.getModel()));
    data.html = html;
    session.loadModel(data);
    return pages().length;
  }

  // `count` paragraphs of one short line each.
  function lines(count, prefix = 'line') {
    let html = '';
    for (let i = 0; i < count; i += 1) html += `<p data-doc-block-id="${prefix}-${i}">${prefix} ${i} river garden with evidence from the northern source</p>`;
    return html;
  }

  // The largest number of one-line paragraphs that still fits on one page.
  // When the room left under the last paragraph still holds a line (the
  // paragraphs' spacing need not add up to the page), its text grows by words
  // put before its ending until one more line would not fit: one more typed
  // line then always overflows the page.
  function fullPageOfLines(prefix = 'line') {
    load(lines(120, prefix));
    const onFirst = box(pages()[0]).children.length;
    load(lines(onFirst, prefix));
    const content = () => box(pages()[0]);
    const lastText = (extra) => `${prefix} ${onFirst - 1} ${extra}river garden with evidence from the northern source`;
    const room = () => {
      const last = content().lastElementChild;
      // The last paragraph's own spacing after it may run past the box.
      return content().getBoundingClientRect().bottom - last.getBoundingClientRect().bottom;
    };
    const lineHeight = () => parseFloat(getComputedStyle(content().lastElementChild).lineHeight) || 20;
    let extra = '';
    for (let round = 0; round < 80 && pages().length === 1 && room() >= lineHeight(); round += 1) {
      const grown = `${extra}filler `;
      load(`${lines(onFirst - 1, prefix)}<p data-doc-block-id="${prefix}-${onFirst - 1}">${lastText(grown)}</p>`);
      if (pages().length > 1) break;
      extra = grown;
    }
    const html = `${lines(onFirst - 1, prefix)}<p data-doc-block-id="${prefix}-${onFirst - 1}">${lastText(extra)}</p>`;
    load(html);
    return { paragraphs: onFirst, pages: pages().length, html, last: lastText(extra) };
  }

  function placeCaret(selector, where = 'end') {
    const element = stack().querySelector(selector);
    const content = element.closest('.page-content');
    content.focus({ preventScroll: true });
    const range = document.createRange();
    range.selectNodeContents(element);
    range.collapse(where !== 'end');
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    element.scrollIntoView({ block: 'center' });
    return true;
  }

  // The caret at the end of the last paragraph of page `index` (0-based;
  // negative counts from the end), with the page scrolled to the middle of the
  // view. The paragraph is found by its block id: a mark of our own would end
  // up in the saved markup.
  async function caretAtPageEnd(index) {
    const list = pages();
    const page = list[index < 0 ? list.length + index : index];
    page.scrollIntoView({ block: 'center' });
    await frames(4);
    const blocks = Array.from(box(page).children).filter((element) => element.matches('p'));
    placeCaret(`[data-doc-block-id="${blocks[blocks.length - 1].getAttribute('data-doc-block-id')}"]`, 'end');
    await frames(2);
    return true;
  }

  // Where the caret is: page number (1-based) and the text before it in its block.
  function caret() {
    const selection = getSelection();
    if (!selection.rangeCount) return null;
    const node = selection.anchorNode;
    const element = node.nodeType === 3 ? node.parentElement : node;
    const page = element.closest('section.doc-page');
    const block = element.closest('.page-content > *');
    let before = '';
    if (block) {
      const range = document.createRange();
      range.setStart(block, 0);
      range.setEnd(node, selection.anchorOffset);
      before = range.toString();
    }
    return { page: pages().indexOf(page) + 1, before, collapsed: selection.isCollapsed };
  }

  function facts() {
    const list = pages();
    return {
      pages: list.length,
      overflow: list.map((page, i) => (engine().overflows(box(page)) ? i + 1 : 0)).filter(Boolean),
      texts: list.map((page) => (box(page).textContent || '')),
      saved: profile.session().syncIncrementalCanonicalModel(),
      stats: profile.reflow().liveStats(),
    };
  }

  // The whole document's text, from the saved form.
  function savedText() {
    const template = document.createElement('template');
    template.innerHTML = profile.session().syncIncrementalCanonicalModel();
    return Array.from(template.content.children).map((element) => element.textContent).join('\n');
  }

  // Records which pages' content changed from now on.
  let observer = null;
  let touched = new Set();
  function watchPages() {
    if (observer) observer.disconnect();
    touched = new Set();
    observer = new MutationObserver((records) => {
      for (const record of records) {
        const target = record.target.nodeType === 3 ? record.target.parentElement : record.target;
        const page = target && target.closest ? target.closest('section.doc-page') : null;
        if (page) touched.add(page.dataset.page);
      }
    });
    observer.observe(stack(), { subtree: true, childList: true, characterData: true });
    return true;
  }
  function touchedPages() {
    if (observer) observer.disconnect();
    observer = null;
    return Array.from(touched).map(Number).sort((a, b) => a - b);
  }

  window.__orlixLive = { load, lines, fullPageOfLines, placeCaret, caretAtPageEnd, caret, facts, savedText, frames, watchPages, touchedPages, pages, box };
  return true;
}

export async function installLiveReflowHelpers(app) {
  await installLayoutHelpers(app);
  await app.run(pageHelpers);
}

// Types text with real key events, one key press per character (or `count`
// presses of one key), letting an animation frame pass after each press as
// a person's typing does.
export async function typeKeys(app, text) {
  for (const ch of text) {
    await app.keys(ch);
    await app.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
  }
}

export async function pressKey(app, key, count) {
  for (let i = 0; i < count; i += 1) {
    await app.keys(key);
    await app.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
  }
}
