// The first window on screens of two sizes, in the real app: 1440×900 where
// the screen holds it, the screen's work area where it does not.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';

describe('the first window fits the screen', () => {
  const CASES = [
    { screen: '1920x1080x24', width: 1440, height: 900 },
    { screen: '1280x720x24', width: 1280, height: 720 },
    { screen: '1024x600x24', width: 1024, height: 600 },
  ];
  for (const c of CASES) {
    it(`opens at ${c.width}×${c.height} on a ${c.screen.replace(/x24$/, '')} screen`, async () => {
      const app = await startApp({ screen: c.screen });
      try {
        const size = await app.run(() => ({ width: window.innerWidth, height: window.innerHeight, screen: [screen.width, screen.height] }));
        assert.deepEqual([size.width, size.height], [c.width, c.height], JSON.stringify(size));
      } finally {
        await app.close();
      }
    });
  }
});
