// Content sanitizer: the one gate for markup that comes from outside — stored
// documents, pastes from other programs and from the editor itself, the
// objects of a suite clipboard envelope, notes. DOMPurify (the vendored
// library, loaded just before this file) removes whatever could run code,
// submit data or load remote content; its hooks hold attributes, addresses
// and inline CSS to the vocabulary of each kind of content. A second pass
// over the safe result applies what depends on context: vector drawings only
// inside shapes, formula markup only inside formulas, and for pastes the
// reduced element set with the formatting the paste mode keeps. The result
// is passed through DOMPurify once more, so the last word is always the
// library's. Unknown elements give way to their children so no text is lost.
(function (root) {
  'use strict';

  const set = (text) => Object.freeze(text.split(/\s+/).filter(Boolean));

  // Removed together with everything inside them, in every profile.
  const DROPPED = set(`script style meta link base iframe frame frameset object embed applet form input
    button textarea select option optgroup datalist svg canvas video audio source track img noscript
    template title head param portal noembed noframes area map keygen isindex dialog`);

  const TEXT_BLOCKS = set('p h1 h2 h3 h4 h5 h6 blockquote');
  const BLOCK_TAGS = set('p h1 h2 h3 h4 h5 h6 blockquote ul ol table pre');

  const VOCABULARY = Object.freeze({
    // The canonical blocks and their inline markup; drawings and formulas are
    // allowed in their own containers only (second pass).
    document: set(`p h1 h2 h3 h4 h5 h6 blockquote pre code div span br hr ul ol li table thead tbody
      tfoot tr td th caption colgroup col img a strong b em i u s strike sub sup ins del mark small font
      section`),
    paste: set(`div p br span strong b em i u s strike sub sup ul ol li a font blockquote h1 h2 h3 h4 h5
      h6 table thead tbody tfoot tr td th pre code mark small`),
    note: set('span strong b em i u s strike sub sup a ins del br'),
  });

  const SVG_TAGS = set(`svg g defs symbol use path rect circle ellipse line polyline polygon text tspan
    textpath title desc lineargradient radialgradient stop pattern clippath mask marker image a
    filter feblend fecolormatrix fecomponenttransfer fecomposite feconvolvematrix fediffuselighting
    fedisplacementmap fedistantlight fedropshadow feflood fefunca fefuncb fefuncg fefuncr
    fegaussianblur femerge femergenode femorphology feoffset fepointlight fespecularlighting
    fespotlight fetile feturbulence`);
  const MATH_TAGS = set(`math maction menclose merror mfenced mfrac mi mmultiscripts mn mo mover mpadded
    mphantom mprescripts mroot mrow ms mspace msqrt mstyle msub msubsup msup mtable mtd mtext mtr
    munder munderover semantics annotation none mlabeledtr`);

  const SHAPE = '.doc-shape';
  const FORMULA = '.doc-formula';

  // Inline CSS a paste keeps, by mode.
  const PASTE_CSS = Object.freeze({
    source: set(`font-family font-size color background-color font-weight font-style text-decoration
      text-decoration-line text-decoration-style text-decoration-color text-align vertical-align
      line-height letter-spacing text-transform font-variant font-variant-caps margin-top
      margin-bottom margin-left margin-right text-indent list-style-type list-style-position direction`),
    merge: set(`font-weight font-style text-decoration text-decoration-line vertical-align text-transform
      font-variant font-variant-caps`),
  });
  const NOTE_CSS = set(`font-family font-size color background-color font-weight font-style text-decoration
    text-decoration-line vertical-align letter-spacing text-transform font-variant`);
  const NOTE_CHANGE_ATTRIBUTES = set('data-doc-change-id data-doc-change-author data-doc-change-time data-doc-change-type');
  const TEXT_ALIGN = set('left right center justify start end');
  const VERTICAL_ALIGN = set('baseline sub super text-top text-bottom middle top bottom');
  const FONT_SIZES_PT = Object.freeze([8, 10, 12, 14, 18, 24, 36]);

  const PASTE_LINKS = /^(?:https?:|mailto:|tel:|file:|#)/i;
  const NOTE_LINKS = /^(?:https?:|mailto:|#)/i;
  const DOCUMENT_LINK_SCHEMES = set('http https mailto tel');
  const RESOURCE_SCHEMES = set('data blob');
  const INTERNAL_MARKER = '<!--orlix-document-clipboard:v1-->';
  const MAX_HTML = 750000;

  root.OrlixModules.define('OrlixDocumentContentSanitizer', {
    version: '2.0.0',
    needs: ['OrlixDocumentUnits'],
    optional: [],
    create({ OrlixDocumentUnits: units }, scope) {
      const describe = root.OrlixModules.describe;
      const PROFILES = Object.freeze(['document', 'paste', 'note']);
      const MODES = Object.freeze(['source', 'merge']);

      function doc() {
        const found = scope.document;
        if (!found) throw new Error('The content sanitizer needs a document to parse markup.');
        return found;
      }

      // One DOMPurify instance per profile, made on first use: its hooks are
      // the profile's rules.
      const purifiers = new Map();
      function library() {
        const vendor = scope.DOMPurify;
        if (typeof vendor !== 'function' || typeof vendor.sanitize !== 'function') {
          throw new Error('The content sanitizer needs the DOMPurify library loaded before it.');
        }
        return vendor;
      }

      function parseHtml(html) {
        const template = doc().createElement('template');
        template.innerHTML = typeof html === 'string' ? html : '';
        return template.content;
      }

      function serialize(fragment) {
        const holder = doc().createElement('div');
        holder.append(fragment);
        return holder.innerHTML;
      }

      // ---- addresses and CSS values ----

      function schemeOf(value) {
        // Browsers ignore control characters and spaces when they read a scheme.
        const compact = String(value).replace(/[\u0000-\u0020\u007f]+/g, '');
        const match = /^([a-z][a-z0-9+.-]*):/i.exec(compact);
        return { compact, scheme: match ? match[1].toLowerCase() : '' };
      }

      function leavesTheApp(compact) {
        return /^(?:\/\/|\\\\|\/\\|\\\/)/.test(compact);
      }

      // Links of a stored document may go to the web, to mail and phone
      // addresses, to bookmarks and to relative files.
      function isSafeLinkHref(value) {
        const { compact, scheme } = schemeOf(value);
        if (scheme) return DOCUMENT_LINK_SCHEMES.includes(scheme);
        return !leavesTheApp(compact);
      }

      // Pictures and CSS images load only from data:/blob: addresses,
      // bookmarks or relative addresses inside the application.
      function isSafeResourceUrl(value) {
        const { compact, scheme } = schemeOf(value);
        if (scheme) return RESOURCE_SCHEMES.includes(scheme);
        return !leavesTheApp(compact);
      }

      function isSafeCssValue(value) {
        if (/\\/.test(value)) return false;
        if (/expression\s*\(|javascript:|vbscript:|-moz-binding|@import|image-set|[<>]/i.test(value)) return false;
        let unsafe = false;
        const rest = value.replace(/url\s*\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"\s]*))\s*\)/gi, (whole, a, b, c) => {
          const target = a !== undefined ? a : (b !== undefined ? b : c);
          if (!isSafeResourceUrl(target || '')) unsafe = true;
          return ' ';
        });
        if (unsafe || /url\s*\(/i.test(rest) || /[a-z0-9+.-]:\/\//i.test(rest)) return false;
        const strings = rest.match(/"[^"]*"|'[^']*'/g) || [];
        return strings.every((quoted) => {
          const { scheme } = schemeOf(quoted.slice(1, -1));
          return !scheme || RESOURCE_SCHEMES.includes(scheme);
        });
      }

      function keepDocumentDeclaration(property, value) {
        if (!/^-?[a-z][a-z0-9-]*$/.test(property)) return false;
        if (property === 'behavior' || property === '-moz-binding') return false;
        if (property === 'position' && /fixed|sticky/i.test(value)) return false;
        return isSafeCssValue(value);
      }

      // A paste's CSS value: short, no markup, no function that loads or runs.
      function safePasteValue(property, value) {
        const text = value.trim();
        if (!text || text.length > 300 || /[<>]/.test(text)) return false;
        if (/url\s*\(|expression\s*\(|image-set|[a-z][a-z0-9+.-]*script\s*:/i.test(text) || /\\/.test(text)) return false;
        const lower = text.toLowerCase();
        if (property === 'direction') return lower === 'ltr' || lower === 'rtl';
        if (property === 'text-align') return TEXT_ALIGN.includes(lower);
        if (property === 'vertical-align') {
          return VERTICAL_ALIGN.includes(lower) || lower === 'none' || /^-?\d+(?:\.\d+)?(?:px|pt|em|rem|%)$/.test(lower);
        }
        return true;
      }

      // The inline style without declarations that could load or run
      // anything. Returns null when the text can stay exactly as it is.
      function sanitizeInlineStyle(text) {
        const entries = units.inlineStyleEntries(text);
        const kept = entries.filter(([property, value]) => keepDocumentDeclaration(property, value));
        if (kept.length === entries.length) {
          const canonical = units.inlineStyleText(entries);
          const trimmed = text.trim();
          if (!/[()\\"']/.test(text) || trimmed === canonical || trimmed === `${canonical};`) return null;
        }
        return units.inlineStyleText(kept);
      }

      function filteredStyle(text, keep) {
        return units.inlineStyleText(units.inlineStyleEntries(text).filter(([property, value]) => keep(property, value)));
      }

      // ---- DOMPurify configuration per profile ----

      const tagOf = (node) => String(node.localName || node.nodeName || '').toLowerCase();

      // Attribute rules after DOMPurify's own: `data` is the hook's record.
      function documentAttribute(node, data) {
        const tag = tagOf(node);
        const name = data.attrName;
        const value = data.attrValue;
        if (name.startsWith('on')) { data.keepAttr = false; return; }
        if (name === 'id' && (!/^[a-z_][\w.:-]*$/i.test(value) || /^(?:orlix|__)/i.test(value))) { data.keepAttr = false; return; }
        if (name === 'style') {
          const style = sanitizeInlineStyle(value);
          if (style === null) return;
          if (style === '') data.keepAttr = false;
          else data.attrValue = style;
          return;
        }
        if (name === 'href' || name === 'xlink:href') {
          if (tag === 'a') data.keepAttr = isSafeLinkHref(value);
          else if (tag === 'image') data.keepAttr = isSafeResourceUrl(value);
          else data.keepAttr = /^\s*#/.test(value);
          if (data.keepAttr) data.forceKeepAttr = true;
          return;
        }
        if (name === 'src') {
          data.keepAttr = isSafeResourceUrl(value);
          if (data.keepAttr) data.forceKeepAttr = true;
          return;
        }
        if (/^(?:srcset|poster|background|action|formaction|ping|target|rel|xmlns:.*)$/.test(name)) { data.keepAttr = false; return; }
        if (/^(?:attributename|values|from|to|by|begin)$/.test(name)) { data.keepAttr = false; return; }
        if (/url\s*\(|javascript:|vbscript:/i.test(value)) data.keepAttr = isSafeCssValue(value);
      }

      function pasteAttribute(node, data, mode) {
        const tag = tagOf(node);
        const name = data.attrName;
        const value = data.attrValue;
        const allowed = PASTE_CSS[mode];
        if (name === 'style') {
          const style = filteredStyle(value, (property, text) => allowed.includes(property) && safePasteValue(property, text));
          if (style) data.attrValue = style;
          else data.keepAttr = false;
          return;
        }
        if (name === 'href') {
          data.keepAttr = tag === 'a' && PASTE_LINKS.test(value.trim());
          if (data.keepAttr) data.forceKeepAttr = true;
          return;
        }
        if (name === 'dir') { data.keepAttr = /^(?:ltr|rtl|auto)$/i.test(value.trim()); return; }
        if (name === 'lang') { data.keepAttr = /^[a-z0-9-]{2,32}$/i.test(value.trim()); return; }
        if (name === 'colspan' || name === 'rowspan') { data.keepAttr = tag === 'td' || tag === 'th'; return; }
        if (name === 'start') { data.keepAttr = tag === 'ol'; return; }
        if (name === 'value') { data.keepAttr = tag === 'li'; return; }
        // Read by the second pass in "source" mode, never kept.
        if (name === 'face' || name === 'size' || name === 'color') { data.keepAttr = mode === 'source' && tag === 'font'; return; }
        if (name === 'align' || name === 'bgcolor') { data.keepAttr = mode === 'source'; return; }
        data.keepAttr = false;
      }

      function noteAttribute(node, data) {
        const tag = tagOf(node);
        const name = data.attrName;
        const value = data.attrValue;
        if (name === 'style') {
          const style = filteredStyle(value, (property, text) => NOTE_CSS.includes(property) && !/[<>]/.test(text)
            && !/url\s*\(|expression\s*\(/i.test(text));
          if (style) data.attrValue = style;
          else data.keepAttr = false;
          return;
        }
        if (name === 'href') {
          data.keepAttr = tag === 'a' && NOTE_LINKS.test(value.trim());
          if (data.keepAttr) data.forceKeepAttr = true;
          return;
        }
        data.keepAttr = NOTE_CHANGE_ATTRIBUTES.includes(name) && (tag === 'ins' || tag === 'del');
      }

      function configFor(profile, mode) {
        const tags = profile === 'document' ? [...VOCABULARY.document, ...SVG_TAGS, ...MATH_TAGS] : [...VOCABULARY[profile]];
        const base = {
          ALLOWED_TAGS: tags,
          FORBID_CONTENTS: profile === 'document' ? DROPPED.filter((tag) => tag !== 'img' && tag !== 'svg' && tag !== 'title') : DROPPED,
          KEEP_CONTENT: true,
          ALLOW_UNKNOWN_PROTOCOLS: false,
          ALLOWED_URI_REGEXP: /^(?:(?:https?|mailto|tel|file|data|blob):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
          ADD_DATA_URI_TAGS: ['img', 'image'],
          WHOLE_DOCUMENT: false,
          RETURN_TRUSTED_TYPE: false,
        };
        if (profile === 'document') {
          return {
            ...base,
            ADD_ATTR: ['contenteditable', 'spellcheck', 'translate', 'xlink:href', 'encoding', 'display', 'stop-color', 'stop-opacity'],
            ALLOW_DATA_ATTR: true,
            ALLOW_ARIA_ATTR: true,
          };
        }
        if (profile === 'paste') {
          return {
            ...base,
            ALLOWED_ATTR: ['style', 'dir', 'lang', 'href', 'colspan', 'rowspan', 'start', 'value', 'face', 'size', 'color', 'align', 'bgcolor'],
            ALLOW_DATA_ATTR: false,
            ALLOW_ARIA_ATTR: false,
            mode,
          };
        }
        return {
          ...base,
          ALLOWED_ATTR: ['style', 'href', ...NOTE_CHANGE_ATTRIBUTES],
          ALLOW_DATA_ATTR: false,
          ALLOW_ARIA_ATTR: false,
        };
      }

      function purifier(profile, mode) {
        const key = `${profile}:${mode || ''}`;
        if (purifiers.has(key)) return purifiers.get(key);
        const instance = library()(scope);
        if (!instance.isSupported) throw new Error('DOMPurify cannot sanitize in this page.');
        const config = configFor(profile, mode);
        const { mode: ignored, ...settings } = config;
        instance.setConfig(settings);
        instance.addHook('uponSanitizeAttribute', (node, data) => {
          const name = String(data.attrName || '').toLowerCase();
          data.attrName = name;
          if (profile === 'document') documentAttribute(node, data);
          else if (profile === 'paste') pasteAttribute(node, data, mode);
          else noteAttribute(node, data);
        });
        const run = (html) => instance.sanitize(html);
        purifiers.set(key, run);
        return run;
      }

      // ---- the second pass: context and paste rules ----

      function unwrap(element) {
        element.replaceWith(...Array.from(element.childNodes));
      }

      // Drawings only inside shapes, formula markup only inside formulas
      // (elsewhere its text stays), pictures only as document images with a
      // source of their own.
      function documentContext(fragment) {
        let changed = false;
        for (const svg of Array.from(fragment.querySelectorAll('svg'))) {
          if (!fragment.contains(svg)) continue;
          if (!svg.parentElement || !svg.parentElement.closest(SHAPE)) { svg.remove(); changed = true; }
        }
        for (const math of Array.from(fragment.querySelectorAll('math'))) {
          if (!fragment.contains(math)) continue;
          if (!math.parentElement || !math.parentElement.closest(FORMULA)) {
            math.replaceWith(doc().createTextNode(math.textContent || ''));
            changed = true;
          }
        }
        return changed;
      }

      function clampSpan(cell, name) {
        if (!cell.hasAttribute(name)) return;
        const value = Math.min(100, Math.max(1, Math.floor(Number(cell.getAttribute(name))) || 1));
        if (value > 1) cell.setAttribute(name, String(value));
        else cell.removeAttribute(name);
      }

      function addStyle(element, property, value) {
        const entries = units.inlineStyleEntries(element.getAttribute('style') || '').filter(([name]) => name !== property);
        entries.push([property, value]);
        element.setAttribute('style', units.inlineStyleText(entries));
      }

      const fontSizePt = (size) => {
        const index = Number(String(size).trim());
        return Number.isInteger(index) && index >= 1 && index <= 7 ? FONT_SIZES_PT[index - 1] : 12;
      };

      // Attributes that only carried formatting into the CSS, the font
      // element rebuilt as a span, numbers of cells and lists checked.
      function pasteRules(fragment, mode) {
        for (const element of Array.from(fragment.querySelectorAll('*'))) {
          const tag = tagOf(element);
          if (mode === 'source') {
            const align = element.getAttribute('align');
            if (align && TEXT_ALIGN.includes(align.trim().toLowerCase())) addStyle(element, 'text-align', align.trim().toLowerCase());
            const background = element.getAttribute('bgcolor');
            if (background && safePasteValue('background-color', background)) addStyle(element, 'background-color', background.trim());
          }
          element.removeAttribute('align');
          element.removeAttribute('bgcolor');
          if (tag === 'font') {
            const span = doc().createElement('span');
            const style = element.getAttribute('style');
            if (style) span.setAttribute('style', style);
            if (mode === 'source') {
              const face = element.getAttribute('face');
              const color = element.getAttribute('color');
              if (face && safePasteValue('font-family', face)) addStyle(span, 'font-family', face.trim());
              if (color && safePasteValue('color', color)) addStyle(span, 'color', color.trim());
              if (element.hasAttribute('size')) addStyle(span, 'font-size', `${fontSizePt(element.getAttribute('size'))}pt`);
            }
            for (const name of ['dir', 'lang']) if (element.hasAttribute(name)) span.setAttribute(name, element.getAttribute(name));
            span.append(...Array.from(element.childNodes));
            element.replaceWith(span);
            continue;
          }
          for (const name of ['face', 'size', 'color']) element.removeAttribute(name);
          if (tag === 'td' || tag === 'th') { clampSpan(element, 'colspan'); clampSpan(element, 'rowspan'); }
          if (tag === 'ol' && element.hasAttribute('start')) {
            const start = Number(element.getAttribute('start'));
            if (!Number.isInteger(start) || start === 1) element.removeAttribute('start');
            else element.setAttribute('start', String(start));
          }
          if (tag === 'li' && element.hasAttribute('value') && !Number.isInteger(Number(element.getAttribute('value')))) element.removeAttribute('value');
        }
      }

      const isElementTag = (node, list) => node && node.nodeType === 1 && list.includes(tagOf(node));
      const hasBreakOrText = (element) => Boolean((element.textContent || '').replace(/\u200b/g, '').trim()) || Boolean(element.querySelector('br'));

      // Top-level content as blocks: runs of inline nodes become one
      // paragraph, a div holding blocks gives way to them, any other div
      // becomes a paragraph with its attributes.
      function normalizeBlocks(fragment) {
        const top = Array.from(fragment.childNodes);
        const blockish = top.some((node) => isElementTag(node, BLOCK_TAGS) || isElementTag(node, ['div']));
        if (!blockish) return false;
        const out = [];
        let run = null;
        const closeRun = () => { run = null; };
        const place = (nodes) => {
          for (const node of nodes) {
            if (node.nodeType === 1 && tagOf(node) === 'div') {
              const inner = Array.from(node.childNodes);
              if (inner.some((child) => isElementTag(child, BLOCK_TAGS) || isElementTag(child, ['div']))) {
                closeRun();
                place(inner);
                continue;
              }
              closeRun();
              const paragraph = doc().createElement('p');
              for (const attribute of Array.from(node.attributes)) paragraph.setAttribute(attribute.name, attribute.value);
              paragraph.append(...inner);
              out.push(paragraph);
              continue;
            }
            if (isElementTag(node, BLOCK_TAGS)) {
              closeRun();
              out.push(node);
              continue;
            }
            if (node.nodeType === 3 && !run && !node.data.trim()) continue;
            if (node.nodeType === 1 && tagOf(node) === 'br' && !run) {
              const empty = doc().createElement('p');
              out.push(empty);
              continue;
            }
            if (!run) {
              run = doc().createElement('p');
              out.push(run);
            }
            run.append(node);
          }
        };
        place(top);
        fragment.replaceChildren(...out);
        for (const element of Array.from(fragment.querySelectorAll('p, h1, h2, h3, h4, h5, h6, blockquote'))) {
          if (!hasBreakOrText(element)) element.append(doc().createElement('br'));
        }
        return true;
      }

      // ---- the public operations ----

      // Sanitized markup of `profile`: "document" (stored documents, the
      // objects of an envelope, headers and footers), "paste" (with `mode`
      // "source" or "merge") or "note". Empty for empty input.
      function sanitize(html, profile = 'document', mode = 'source') {
        if (!PROFILES.includes(profile)) throw new RangeError(`Unknown sanitizer profile ${describe(profile)}`);
        if (profile === 'paste' && !MODES.includes(mode)) throw new RangeError(`Unknown paste mode ${describe(mode)}`);
        if (typeof html !== 'string' || html === '') return '';
        const run = purifier(profile, profile === 'paste' ? mode : '');
        let current = run(html);
        const fragment = parseHtml(current);
        let changed = false;
        if (profile === 'document') changed = documentContext(fragment);
        if (profile === 'paste') {
          pasteRules(fragment, mode);
          changed = true;
        }
        if (changed) current = run(serialize(fragment));
        return current;
      }

      // Sanitized markup of a stored document; the input text itself when it
      // was already clean, so the vocabulary passes through unchanged.
      function sanitizeHtml(html) {
        if (typeof html !== 'string' || html === '') return '';
        // Cleaned markup is cleaned again until it reads the same, so markup
        // that parses differently once serialized cannot slip through.
        let current = html;
        for (let pass = 0; pass < 4; pass += 1) {
          const clean = sanitize(current, 'document');
          if (clean === current) return current;
          current = clean;
        }
        return sanitize(current, 'document') === current ? current : '';
      }

      // Sanitizes the children of a parsed fragment or element in place;
      // true when anything had to change.
      function sanitizeFragment(container) {
        if (!container || (container.nodeType !== 1 && container.nodeType !== 11)) {
          throw new TypeError(`sanitizeFragment needs an element or fragment, got ${describe(container)}`);
        }
        const before = serialize(Array.from(container.childNodes).reduce((holder, node) => {
          holder.append(node.cloneNode(true));
          return holder;
        }, doc().createDocumentFragment()));
        const clean = sanitize(before, 'document');
        if (clean === before) return false;
        container.replaceChildren(parseHtml(clean));
        return true;
      }

      function sanitizeNoteHtml(html) {
        return sanitize(html, 'note');
      }

      // Pasted HTML reduced to the paste vocabulary of `mode`; inline HTML
      // stays inline, anything with blocks is normalised into blocks. Empty
      // or over-long HTML gives ''.
      function sanitizeDocumentPasteHtml(html, mode = 'source') {
        if (typeof html !== 'string' || html === '' || html.length > MAX_HTML) return '';
        const unmarked = html.split(INTERNAL_MARKER).join('');
        const clean = sanitize(unmarked, 'paste', mode === 'merge' ? 'merge' : 'source');
        if (!clean) return '';
        const fragment = parseHtml(clean);
        normalizeBlocks(fragment);
        const holder = doc().createElement('div');
        holder.append(fragment);
        const hasContent = (holder.textContent || '').trim() !== '' || Boolean(holder.querySelector('table, ul, ol'));
        return hasContent ? holder.innerHTML : '';
      }

      return {
        PROFILES,
        MAX_HTML,
        INTERNAL_MARKER,
        BLOCK_TAGS,
        TEXT_BLOCKS,
        parseHtml,
        sanitize,
        sanitizeHtml,
        sanitizeFragment,
        sanitizeNoteHtml,
        sanitizeDocumentPasteHtml,
        sanitizeInlineStyle,
        isSafeLinkHref,
        isSafeResourceUrl,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
