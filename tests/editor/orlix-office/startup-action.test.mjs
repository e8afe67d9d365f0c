// The start-up action on a window double with a virtual clock: when the
// button is pressed, how long it is waited for, and what the address becomes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from '../load.mjs';

const { OrlixStartupAction } = loadEditorScripts(['editor/assets/js/orlix-office/startup-action.js']);

// `usableAt(selector, now)` says whether the button exists and is enabled at a time.
function fakeWindow({ search, hash = '#top', usableAt }) {
  let now = 0;
  const timers = [];
  const clicks = [];
  const tries = [];
  const replaced = [];
  let onLoad = null;
  const win = {
    location: { pathname: '/editor/index-tessel.html', search, hash },
    history: { state: { keep: 1 }, replaceState: (state, title, url) => replaced.push({ state, url, at: now }) },
    document: {
      readyState: 'interactive',
      querySelector(selector) {
        tries.push(now);
        const state = usableAt(selector, now);
        if (state === 'missing') return null;
        return { disabled: state !== 'enabled', click: () => clicks.push({ selector, at: now }) };
      },
    },
    addEventListener(type, handler) {
      if (type === 'load') onLoad = handler;
    },
    setTimeout(fn, delay) {
      timers.push({ at: now + delay, fn });
    },
  };
  return {
    win,
    clicks,
    tries,
    replaced,
    timers,
    load() {
      onLoad();
    },
    // Runs every timer in time order until none is left.
    runAll() {
      while (timers.length) {
        timers.sort((a, b) => a.at - b.at);
        const next = timers.shift();
        now = next.at;
        next.fn();
      }
    },
  };
}

test('"open" clicks the Open button once, even when it is enabled only 3 s after load', async () => {
  const page = fakeWindow({
    search: '?tesselStart=open&lang=hr',
    usableAt: (selector, now) => (selector === '#fileOpenButton' && now >= 3000 ? 'enabled' : now < 1000 ? 'missing' : 'disabled'),
  });
  const outcome = OrlixStartupAction.start(page.win);
  assert.equal(page.timers.length, 0, 'nothing happens before the load event');
  page.load();
  page.runAll();
  const result = await outcome;
  assert.deepEqual(page.clicks, [{ selector: '#fileOpenButton', at: 3050 }]);
  assert.equal(page.tries[0], 650);
  assert.deepEqual({ ...result }, { action: 'open', clicked: true, tries: 25 });
  assert.deepEqual(page.replaced, [{ state: { keep: 1 }, url: '/editor/index-tessel.html?lang=hr#top', at: 3050 }]);
});

test('a button still unusable at the 50th try is never clicked and no further try is made', async () => {
  const page = fakeWindow({ search: '?tesselStart=new', usableAt: () => 'disabled' });
  const outcome = OrlixStartupAction.start(page.win);
  page.load();
  page.runAll();
  const result = await outcome;
  assert.equal(page.tries.length, 50);
  assert.equal(page.tries.at(-1), 5550);
  assert.equal(page.timers.length, 0);
  assert.deepEqual(page.clicks, []);
  assert.deepEqual(page.replaced, []);
  assert.deepEqual({ ...result }, { action: 'new', clicked: false, tries: 50 });
});

test('"new" presses the New button and an address without other parameters stays clean', async () => {
  const page = fakeWindow({ search: '?tesselStart=new', hash: '', usableAt: () => 'enabled' });
  page.win.document.readyState = 'complete';
  const outcome = OrlixStartupAction.start(page.win);
  page.runAll();
  await outcome;
  assert.deepEqual(page.clicks, [{ selector: '#fileNewButton', at: 650 }]);
  assert.equal(page.replaced[0].url, '/editor/index-tessel.html');
});

test('any other value, or none, does nothing', () => {
  for (const search of ['', '?tesselStart=print', '?tesselStart=OPEN', '?other=open']) {
    const page = fakeWindow({ search, usableAt: () => 'enabled' });
    assert.equal(OrlixStartupAction.start(page.win), null, search);
    assert.equal(page.timers.length, 0);
  }
});
