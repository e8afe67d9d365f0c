// The page's side of the host bridge, injected at document start into the
// top frame of every app window. It defines the global __VELAR__ (host
// commands, host events, the current window, the shell services) and hands
// link clicks meant for a new window to the system opener.
//
// The host completes this expression with the window's label and the app's
// page prefix: (function ...)("main", "orlix://app/").
(function (windowLabel, appPagePrefix) {
  'use strict';

  const root = window;
  if (!String(root.location.href).startsWith(appPagePrefix)) return;
  if (Object.prototype.hasOwnProperty.call(root, '__VELAR__')) return;
  const handlers = root.webkit && root.webkit.messageHandlers;
  const channel = handlers && handlers.velar;
  if (!channel || typeof channel.postMessage !== 'function') return;

  // Kept from before any page script runs.
  const postMessage = channel.postMessage;
  const stringify = JSON.stringify;
  const parse = JSON.parse;

  function errorText(error) {
    return error && typeof error.message === 'string' ? error.message : String(error);
  }

  function reportLater(error) {
    if (typeof root.reportError === 'function') root.reportError(error);
    else console.error(error);
  }

  // One request over the channel; resolves with the value, rejects with the
  // host's message text.
  function send(kind, name, args) {
    let text;
    try {
      text = stringify({ [kind]: name, args: args ?? {} });
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    let pending;
    try {
      pending = Promise.resolve(postMessage.call(channel, text));
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return pending.then(
      (replyText) => {
        let reply = null;
        try {
          reply = typeof replyText === 'string' ? parse(replyText) : null;
        } catch (error) {
          reply = null;
        }
        if (!reply || typeof reply.ok !== 'boolean') {
          throw 'The host sent a reply that could not be read.';
        }
        if (!reply.ok) throw String(reply.error);
        return reply.value === undefined ? null : reply.value;
      },
      (error) => {
        throw errorText(error);
      });
  }

  // Host events: the host calls the hidden __deliver through script evaluation.
  const listeners = new Map();

  function listen(name, handler) {
    if (typeof handler !== 'function') {
      throw new TypeError(`__VELAR__.event.listen needs a function for "${String(name)}", got ${String(handler)}`);
    }
    const key = String(name);
    if (!listeners.has(key)) listeners.set(key, new Set());
    const entry = (event) => handler(event);  // each registration removable on its own
    listeners.get(key).add(entry);
    return Promise.resolve(function unlisten() {
      const set = listeners.get(key);
      if (set) set.delete(entry);
    });
  }

  function deliver(name, payload) {
    const set = listeners.get(String(name));
    if (!set) return 0;
    const entries = Array.from(set);
    for (const entry of entries) {
      try {
        const result = entry({ event: String(name), payload: payload === undefined ? null : payload });
        if (result && typeof result.then === 'function') result.then(undefined, reportLater);
      } catch (error) {
        reportLater(error);
      }
    }
    return entries.length;
  }

  function service(name, args) {
    return send('service', name, args);
  }

  const currentWindow = Object.freeze({
    label: windowLabel,
    toggleMaximize: () => service('window.toggleMaximize', {}).then(() => undefined),
  });

  const opener = Object.freeze({
    openUrl: (url) => service('opener.openUrl', { url }).then(() => undefined),
  });

  const clipboard = Object.freeze({
    readText: () => service('clipboard.readText', {}),
    writeText: (text) => service('clipboard.writeText', { text }).then(() => undefined),
    writeHtml: (html, altText) =>
      service('clipboard.writeHtml', { html, altText: altText ?? null }).then(() => undefined),
  });

  const events = { listen };
  Object.defineProperty(events, '__deliver', { value: deliver });

  const velar = Object.freeze({
    core: Object.freeze({ invoke: (name, args) => send('cmd', name, args) }),
    event: Object.freeze(events),
    window: Object.freeze({ getCurrentWindow: () => currentWindow }),
    opener,
    clipboard,
  });
  Object.defineProperty(root, '__VELAR__', { value: velar, enumerable: false });

  // Link take-over: a click nobody cancelled, with the primary button and
  // without Meta or Alt, on a link whose effective target is "_blank" (or
  // with Ctrl or Shift held) to an http, https, mailto or tel address is
  // opened by the system instead of the page.
  const EXTERNAL_PROTOCOLS = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  function clickedAnchor(event) {
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [event.target];
    for (const node of path) {
      if (node instanceof root.HTMLAnchorElement) return node;
    }
    return null;
  }

  function effectiveTarget(anchor) {
    if (anchor.hasAttribute('target')) return anchor.getAttribute('target');
    const base = anchor.ownerDocument.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  }

  root.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = clickedAnchor(event);
    if (!anchor || !anchor.hasAttribute('href')) return;
    const newWindow = effectiveTarget(anchor).toLowerCase() === '_blank';
    if (!newWindow && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try {
      address = new URL(anchor.href);
    } catch (error) {
      return;
    }
    if (!EXTERNAL_PROTOCOLS.has(address.protocol)) return;
    event.preventDefault();
    opener.openUrl(address.href).catch((error) => console.error('[Orlix] Could not open the link:', error));
  });
})
