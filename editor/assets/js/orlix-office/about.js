// About box: a small modal with the product's icon, name and version, opened
// by the document event "orlix:about".
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixAbout', {
    version: '1.0.0',
    needs: ['OrlixI18n'],
    optional: ['OrlixAboutConfig', 'OrlixWebPlatformConfig'],
    create(collaborators, scope) {
      const { tr, tf } = collaborators.OrlixI18n;
      let openDialog = null;

      // What the box shows in the interface language, from the About
      // configuration (the platform configuration as a fallback).
      function aboutContent() {
        const about = collaborators.OrlixAboutConfig || {};
        const platform = collaborators.OrlixWebPlatformConfig || {};
        const product = about.product || platform.appName || '';
        const version = about.version || platform.version || '';
        return {
          title: tf('aboutTitle', { product }, 'About {product}').trim(),
          product,
          version: version ? tf('aboutVersion', { version }, 'Version {version}') : '',
          icon: about.icon || '',
          close: tr('dialogClose', 'Close'),
        };
      }

      function close() {
        if (!openDialog) return false;
        const { dialog, returnFocus } = openDialog;
        openDialog = null;
        if (typeof dialog.close === 'function' && dialog.open) dialog.close();
        dialog.remove();
        if (returnFocus && typeof returnFocus.focus === 'function') returnFocus.focus({ preventScroll: true });
        return true;
      }

      function open() {
        const doc = scope.document;
        if (!doc || !doc.body) return false;
        if (openDialog) {
          openDialog.closeButton.focus();
          return true;
        }
        const content = aboutContent();
        const dialog = doc.createElement('dialog');
        dialog.className = 'orlix-about-layer';
        dialog.setAttribute('aria-labelledby', 'orlix-about-title');
        dialog.setAttribute('aria-describedby', 'orlix-about-version');
        const panel = doc.createElement('div');
        panel.className = 'orlix-about';
        if (content.icon) {
          const icon = doc.createElement('img');
          icon.className = 'orlix-about-icon';
          icon.src = content.icon;
          icon.alt = '';
          icon.width = 64;
          icon.height = 64;
          panel.appendChild(icon);
        }
        const title = doc.createElement('h2');
        title.id = 'orlix-about-title';
        title.className = 'orlix-about-title';
        title.textContent = content.title;
        const product = doc.createElement('p');
        product.className = 'orlix-about-product';
        product.textContent = content.product;
        const version = doc.createElement('p');
        version.id = 'orlix-about-version';
        version.className = 'orlix-about-version';
        version.textContent = content.version;
        const closeButton = doc.createElement('button');
        closeButton.type = 'button';
        closeButton.className = 'orlix-ui-dialog-button is-primary';
        closeButton.textContent = content.close;
        closeButton.addEventListener('click', close);
        panel.append(title, product, version, closeButton);
        dialog.appendChild(panel);
        dialog.addEventListener('cancel', (event) => {
          event.preventDefault();
          close();
        });
        dialog.addEventListener('keydown', (event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            close();
          }
        });
        dialog.addEventListener('click', (event) => { if (event.target === dialog) close(); });
        openDialog = { dialog, closeButton, returnFocus: doc.activeElement };
        doc.body.appendChild(dialog);
        if (typeof dialog.showModal === 'function') dialog.showModal();
        else dialog.setAttribute('open', '');
        closeButton.focus();
        return true;
      }

      if (scope.document && typeof scope.document.addEventListener === 'function') {
        scope.document.addEventListener('orlix:about', () => { open(); });
      }

      return Object.freeze({ version: '1.0.0', open, close, isOpen: () => Boolean(openDialog), aboutContent });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
