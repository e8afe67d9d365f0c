// Content sanitizer: reduces markup that comes from outside (stored documents,
// pasted HTML) to the document's block vocabulary. Whatever could run code,
// submit data or load remote content is removed; unknown elements give way to
// their children so no legitimate text is lost. Parsing is inert (template
// content), so nothing in the input runs or loads while it is inspected.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentContentSanitizer', {
    version: '1.0.0',
    needs: ['OrlixDocumentUnits'],
    optional: [],
    create({ OrlixDocumentUnits: units }) {
      const set = (text) => new Set(text.split(/\s+/).filter(Boolean));

      // Removed together with everything inside them.
      const DROP = {
        html: set(`script style iframe frame frameset object embed applet form link meta base noscript
          template title head param portal noembed noframes track area keygen isindex`),
        svg: set(`script style animate animatemotion animatetransform animatecolor set discard handler
          listener metadata iframe audio video canvas`),
        math: set('annotation-xml script style mglyph'),
      };

      // Kept (with their allowed attributes) in each markup context.
      const KEEP = {
        html: set(`p h1 h2 h3 h4 h5 h6 blockquote pre code div span br wbr hr ul ol li dl dt dd
          table thead tbody tfoot tr td th caption colgroup col img a strong b em i u s strike sub sup
          ins del mark small big font abbr cite q kbd samp var dfn bdi bdo time ruby rt rp tt center
          figure figcaption section article aside header footer nav address hgroup details summary
          label canvas audio video source input select option optgroup textarea svg math`),
        svg: set(`svg g defs symbol use path rect circle ellipse line polyline polygon text tspan
          textpath title desc lineargradient radialgradient stop pattern clippath mask marker image a
          switch foreignobject filter feblend fecolormatrix fecomponenttransfer fecomposite
          feconvolvematrix fediffuselighting fedisplacementmap fedistantlight fedropshadow feflood
          fefunca fefuncb fefuncg fefuncr fegaussianblur feimage femerge femergenode femorphology
          feoffset fepointlight fespecularlighting fespotlight fetile feturbulence`),
        math: set(`math maction menclose merror mfenced mfrac mi mmultiscripts mn mo mover mpadded
          mphantom mprescripts mroot mrow ms mspace msqrt mstyle msub msubsup msup mtable mtd mtext
          mtr munder munderover semantics annotation none mlabeledtr maligngroup malignmark`),
      };

      const HTML_GLOBAL_ATTRIBUTES = set(`class id style title lang dir hidden contenteditable spellcheck
        translate role align valign width height bgcolor border nowrap`);
      const HTML_ELEMENT_ATTRIBUTES = {
        a: set('href name'),
        img: set('src alt'),
        font: set('face size color'),
        ol: set('start type reversed'),
        ul: set('type'),
        li: set('value type'),
        td: set('colspan rowspan headers scope abbr'),
        th: set('colspan rowspan headers scope abbr'),
        col: set('span'),
        colgroup: set('span'),
        table: set('cellpadding cellspacing summary frame rules'),
        time: set('datetime'),
        ins: set('datetime'),
        del: set('datetime'),
        details: set('open'),
        audio: set('src controls loop muted preload'),
        video: set('src controls loop muted preload poster playsinline'),
        source: set('src type'),
        input: set('type checked value disabled readonly placeholder min max step size maxlength name'),
        select: set('multiple size disabled name'),
        option: set('value selected disabled label'),
        optgroup: set('label disabled'),
        textarea: set('rows cols disabled readonly placeholder maxlength name wrap'),
      };
      const INPUT_TYPES = set(`checkbox radio text number date time datetime-local month week range color
        email tel url search`);
      const LINK_SCHEMES = set('http https mailto tel');
      const RESOURCE_SCHEMES = set('data blob');
      const ANIMATION_ATTRIBUTES = set('attributename values from to by begin');
      const ATTRIBUTE_NAME = /^[a-z_:][-a-z0-9_:.]*$/i;
      const ID_VALUE = /^[a-z_][\w.:-]*$/i;

      function doc() {
        const found = root.document;
        if (!found) throw new Error('The content sanitizer needs a document to parse markup.');
        return found;
      }

      function parseHtml(html) {
        const template = doc().createElement('template');
        template.innerHTML = typeof html === 'string' ? html : '';
        return template.content;
      }

      function schemeOf(value) {
        // Browsers ignore control characters and spaces when they read a scheme.
        const compact = String(value).replace(/[\u0000-\u0020\u007f]+/g, '');
        const match = /^([a-z][a-z0-9+.-]*):/i.exec(compact);
        return { compact, scheme: match ? match[1].toLowerCase() : '' };
      }

      function leavesTheApp(compact) {
        return /^(?:\/\/|\\\\|\/\\|\\\/)/.test(compact);
      }

      // Links may go to the web, to mail and phone addresses, to bookmarks in
      // the document and to relative files.
      function isSafeLinkHref(value) {
        const { compact, scheme } = schemeOf(value);
        if (scheme) return LINK_SCHEMES.has(scheme);
        return !leavesTheApp(compact);
      }

      // Pictures, media and CSS images load only from data:/blob: addresses,
      // bookmarks or relative addresses inside the application.
      function isSafeResourceUrl(value) {
        const { compact, scheme } = schemeOf(value);
        if (scheme) return RESOURCE_SCHEMES.has(scheme);
        return !leavesTheApp(compact);
      }

      function isSafeCssValue(value) {
        if (/\\/.test(value)) return false;
        if (/expression\s*\(|javascript:|vbscript:|-moz-binding|@import/i.test(value)) return false;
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
          return !scheme || RESOURCE_SCHEMES.has(scheme);
        });
      }

      function keepDeclaration(property, value) {
        if (!/^-?[a-z][a-z0-9-]*$/.test(property)) return false;
        if (property === 'behavior' || property === '-moz-binding') return false;
        if (property === 'position' && /fixed|sticky/i.test(value)) return false;
        return isSafeCssValue(value);
      }

      // The inline style without declarations that could load or run anything.
      // Returns null when the text can stay exactly as it is.
      function sanitizeInlineStyle(text) {
        const entries = units.inlineStyleEntries(text);
        const kept = entries.filter(([property, value]) => keepDeclaration(property, value));
        if (kept.length === entries.length) {
          // Text with quotes or parentheses stays only when it reads exactly
          // as the declarations that were checked.
          const canonical = units.inlineStyleText(entries);
          const trimmed = text.trim();
          if (!/[()\\"']/.test(text) || trimmed === canonical || trimmed === `${canonical};`) return null;
        }
        return units.inlineStyleText(kept);
      }

      function isEventAttribute(name) {
        return name.startsWith('on');
      }

      function allowedHtmlAttribute(tag, name) {
        if (HTML_GLOBAL_ATTRIBUTES.has(name)) return true;
        if (/^data-[a-z0-9_.:-]+$/.test(name) || /^aria-[a-z]+$/.test(name)) return true;
        const extra = HTML_ELEMENT_ATTRIBUTES[tag];
        return Boolean(extra && extra.has(name));
      }

      // Returns the value to keep, or null to remove the attribute.
      function cleanAttributeValue(context, tag, name, value) {
        if (name === 'id') return ID_VALUE.test(value) && !/^(?:orlix|__)/i.test(value) ? value : null;
        if (name === 'style') {
          const style = sanitizeInlineStyle(value);
          if (style === null) return value;
          return style === '' ? null : style;
        }
        if (context === 'html') {
          if (!allowedHtmlAttribute(tag, name)) return null;
          if (name === 'href') return isSafeLinkHref(value) ? value : null;
          if (name === 'src' || name === 'poster') return isSafeResourceUrl(value) ? value : null;
          if (tag === 'input' && name === 'type') return INPUT_TYPES.has(value.trim().toLowerCase()) ? value : null;
          return value;
        }
        if (ANIMATION_ATTRIBUTES.has(name)) return null;
        if (name === 'href' || name === 'xlink:href') {
          if (tag === 'a') return isSafeLinkHref(value) ? value : null;
          if (tag === 'image' || tag === 'feimage') return isSafeResourceUrl(value) ? value : null;
          return /^\s*#/.test(value) ? value : null;
        }
        if (name === 'src') return isSafeResourceUrl(value) ? value : null;
        if (/url\s*\(|javascript:|vbscript:/i.test(value)) return isSafeCssValue(value) ? value : null;
        return value;
      }

      function cleanAttributes(element, context, tag) {
        let changed = false;
        for (const attribute of Array.from(element.attributes)) {
          const name = attribute.name.toLowerCase();
          const keep = ATTRIBUTE_NAME.test(name) && !isEventAttribute(name)
            ? cleanAttributeValue(context, tag, name, attribute.value)
            : null;
          if (keep === null) {
            element.removeAttribute(attribute.name);
            changed = true;
          } else if (keep !== attribute.value) {
            element.setAttribute(attribute.name, keep);
            changed = true;
          }
        }
        return changed;
      }

      function contextOf(parentContext, tag) {
        if (parentContext === 'html' && tag === 'svg') return 'svg';
        if (parentContext === 'html' && tag === 'math') return 'math';
        return parentContext;
      }

      function childContext(context, tag) {
        return context === 'svg' && tag === 'foreignobject' ? 'html' : context;
      }

      // Cleans the children of `parent` in place; returns true when anything
      // was removed or rewritten.
      function cleanChildren(parent, parentContext) {
        let changed = false;
        let node = parent.firstChild;
        while (node) {
          const next = node.nextSibling;
          if (node.nodeType === 1) {
            const tag = node.localName.toLowerCase();
            const context = contextOf(parentContext, tag);
            if (DROP[context].has(tag)) {
              node.remove();
              changed = true;
            } else if (KEEP[context].has(tag)) {
              if (cleanAttributes(node, context, tag)) changed = true;
              if (cleanChildren(node, childContext(context, tag))) changed = true;
            } else {
              // Unknown element: its cleaned children take its place.
              cleanChildren(node, context);
              while (node.firstChild) parent.insertBefore(node.firstChild, node);
              node.remove();
              changed = true;
            }
          } else if (node.nodeType !== 3) {
            node.remove();
            changed = true;
          }
          node = next;
        }
        return changed;
      }

      // Sanitizes a parsed fragment or element's content in place.
      function sanitizeFragment(container) {
        if (!container || (container.nodeType !== 1 && container.nodeType !== 11)) {
          throw new TypeError(`sanitizeFragment needs an element or fragment, got ${String(container)}`);
        }
        return cleanChildren(container, 'html');
      }

      // Sanitized markup; the input text itself when nothing had to change.
      // Cleaned markup is parsed and checked again, so markup that reads
      // differently once serialized cannot slip through.
      function sanitizeHtml(html) {
        if (typeof html !== 'string' || html === '') return '';
        let current = html;
        for (let pass = 0; pass < 4; pass += 1) {
          const fragment = parseHtml(current);
          if (!sanitizeFragment(fragment)) return current;
          const holder = doc().createElement('div');
          holder.append(fragment);
          current = holder.innerHTML;
        }
        const last = parseHtml(current);
        if (sanitizeFragment(last)) return '';
        return current;
      }

      return {
        parseHtml,
        sanitizeHtml,
        sanitizeFragment,
        sanitizeInlineStyle,
        isSafeLinkHref,
        isSafeResourceUrl,
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
