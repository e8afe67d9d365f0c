// Helpers for tests of the interface in another language: a language loaded
// in the real app for the length of a test (English again afterwards, so the
// file's other tests read English), and the visible texts of a part of the
// page checked against the loaded catalog.

// Runs `body(catalog)` with `locale` loaded through the app's own lookup;
// `catalog` is the merged table the app now translates from.
export async function inLocale(app, locale, body) {
  const catalog = await app.run((wanted) => window.OrlixI18n.load(wanted).then((loaded) => ({ ...loaded.catalog })), locale);
  try {
    return await body(catalog);
  } finally {
    await app.run(() => window.OrlixI18n.load('en').then(() => true));
  }
}

// The texts a user sees in the element `css`: its visible text nodes (the
// options of a shown list box included) and the title, aria-label and
// placeholder of its shown elements, skipping what lies inside `skip` (the
// document's own content, style previews). Each text is checked against the
// loaded catalog: `foreign` lists texts that are no catalog text, `rawKeys`
// texts that are a catalog key.
export function catalogCheck(app, css, skip = '') {
  return app.run((rootCss, skipCss) => {
    const root = document.querySelector(rootCss);
    if (!root) return null;
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    const skipped = (element) => Boolean(skipCss) && Boolean(element.closest(skipCss));
    const texts = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const owner = node.parentElement;
      const text = node.textContent.trim();
      if (!text || skipped(owner)) continue;
      const box = owner.closest('option') ? owner.closest('select') : owner;
      if (box && shown(box)) texts.push(text);
    }
    for (const element of [root, ...root.querySelectorAll('*')]) {
      if (skipped(element) || !shown(element)) continue;
      for (const name of ['title', 'aria-label', 'placeholder']) {
        const value = (element.getAttribute(name) || '').trim();
        if (value) texts.push(value);
      }
    }
    const { catalog } = window.OrlixI18n;
    const values = new Set(Object.values(catalog));
    return {
      texts,
      foreign: texts.filter((text) => !values.has(text)),
      rawKeys: texts.filter((text) => Object.prototype.hasOwnProperty.call(catalog, text)),
    };
  }, css, skip);
}
