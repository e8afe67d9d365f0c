// Start-up action: `?tesselStart=new` or `?tesselStart=open` presses the New
// or Open button once the page has loaded, waiting for the button to become
// usable, and then takes the request out of the address.
(function (root) {
  'use strict';

  const startupAction = root.OrlixModules.define('OrlixStartupAction', {
    version: '1.0.0',
    create(_collaborators, scope) {
      const BUTTONS = Object.freeze({ new: '#fileNewButton', open: '#fileOpenButton' });
      const FIRST_DELAY_MS = 650;
      const RETRY_DELAY_MS = 100;
      const MAX_TRIES = 50;

      function requestedAction(search) {
        const value = new URLSearchParams(search || '').get('tesselStart');
        return Object.prototype.hasOwnProperty.call(BUTTONS, value) ? value : null;
      }

      // The current address without tesselStart; path, other parameters and fragment kept.
      function addressWithout(location) {
        const params = new URLSearchParams(location.search || '');
        params.delete('tesselStart');
        const query = params.toString();
        return `${location.pathname}${query ? `?${query}` : ''}${location.hash || ''}`;
      }

      // Tries the button 650 ms after load, then every 100 ms, 50 tries at most.
      // Resolves with {action, clicked, tries}.
      function runAfterLoad(win, action) {
        const selector = BUTTONS[action];
        return new Promise((resolve) => {
          let tries = 0;
          const attempt = () => {
            tries += 1;
            const button = win.document.querySelector(selector);
            if (button && !button.disabled) {
              button.click();
              if (win.history && typeof win.history.replaceState === 'function') {
                win.history.replaceState(win.history.state, '', addressWithout(win.location));
              }
              resolve({ action, clicked: true, tries });
            } else if (tries >= MAX_TRIES) {
              resolve({ action, clicked: false, tries });
            } else {
              win.setTimeout(attempt, RETRY_DELAY_MS);
            }
          };
          win.setTimeout(attempt, FIRST_DELAY_MS);
        });
      }

      // Returns null when the address asks for nothing, else the promise of the outcome.
      function start(win) {
        if (!win || !win.location || !win.document) throw new TypeError('The start-up action needs a window.');
        const action = requestedAction(win.location.search);
        if (!action) return null;
        if (win.document.readyState === 'complete') return runAfterLoad(win, action);
        return new Promise((resolve) => {
          win.addEventListener('load', () => resolve(runAfterLoad(win, action)), { once: true });
        });
      }

      return Object.freeze({ version: '1.0.0', start, requestedAction, addressWithout });
    },
  });

  if (root.document && root.location) startupAction.start(root);
})(typeof globalThis !== 'undefined' ? globalThis : this);
