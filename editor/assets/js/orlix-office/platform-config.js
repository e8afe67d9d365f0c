// Platform configuration: the application's identity as the platform layer
// and the About box see it. Read once at boot by the web platform module.
(function (root) {
  'use strict';

  const APP_NAME = 'Orlix Write';
  const VERSION = '0.9.10';

  root.OrlixModules.define('OrlixWebPlatformConfig', {
    version: VERSION,
    create() {
      return Object.freeze({
        appName: APP_NAME,
        appId: 'orlix-write',
        projectType: 'document',
        extension: 'owrite',
        primaryFormat: 'owrite',
        formats: Object.freeze(['owrite']),
        mime: 'application/vnd.orlix.write+zip',
        version: VERSION,
      });
    },
  });

  root.OrlixModules.define('OrlixAboutConfig', {
    version: VERSION,
    create() {
      return Object.freeze({
        product: APP_NAME,
        version: VERSION,
        icon: 'assets/images/orlix-write-icon.png',
      });
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
