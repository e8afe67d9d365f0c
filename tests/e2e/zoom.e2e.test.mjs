// Page zoom in the real app: 90 % at start and for a new document; the status
// bar's slider, buttons and percentage (which opens the Zoom dialog); the
// dialog with a valid percentage, out-of-range and off-step ones, and page
// width; Ctrl with the real mouse wheel (a notch is the long step) and
// short steps, without the web view zooming itself; the zoom commands and the View tab. At 50 %, 90 % and
// 180 % a click puts the caret where it was clicked, typing inserts there, a
// drag selects the text between its ends, a multi-page document is cut into
// the same pages as at 100 %, and typing on its first page leaves no page
// overflowing at the pages' real size.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { Key, startApp } from './harness.mjs';
import { installLayoutHelpers } from './layout-helpers.mjs';

async function actions(app, sources) {
  const route = app.session.sessionRoute('/actions');
  await app.session.request('POST', route, { actions: sources });
  await app.session.request('DELETE', route);
}

const mouse = (steps) => ({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps });
const at = (point, duration = 0) => ({ type: 'pointerMove', duration, origin: 'viewport', x: Math.round(point.x), y: Math.round(point.y) });

const clickAt = (app, point) => actions(app, [mouse([at(point), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }])]);

async function dragBetween(app, from, to, steps = 6) {
  const moves = [];
  for (let i = 1; i <= steps; i += 1) {
    moves.push(at({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }, 30));
  }
  await actions(app, [mouse([at(from), { type: 'pointerDown', button: 0 }, ...moves, { type: 'pointerUp', button: 0 }])]);
}

// Real key events, one character after the other.
async function typeText(app, text) {
  const keys = [];
  for (const character of text) keys.push({ type: 'keyDown', value: character }, { type: 'keyUp', value: character });
  await actions(app, [{ type: 'key', id: 'keyboard', actions: keys }]);
}

// X input through xdotool on the app's display (WebDriver's wheel action
// carries no modifier keys).
function xdotool(app, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...app.env, DISPLAY: app.display }, timeout: 15000 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`xdotool ${args.join(' ')} failed: ${stderr || error.message}`));
      else resolve(stdout);
    });
  });
}

// The real mouse wheel turned by `notches` (negative: away from the user)
// over the middle of the window with Ctrl held.
async function ctrlWheel(app, notches) {
  const main = (await app.windows()).find((window) => window.mapped);
  await xdotool(app, ['mousemove', '--window', String(main.id), '600', '500']);
  const button = notches < 0 ? '4' : '5';
  const clicks = Array.from({ length: Math.abs(notches) }, () => ['click', button]).flat();
  await xdotool(app, ['keydown', 'ctrl', ...clicks, 'keyup', 'ctrl']);
}

// Runs in the page: the zoom as the status bar, the zoom module and the
// page stack show it.
function zoomState() {
  const stack = document.getElementById('pageStack');
  const frame = document.getElementById('pageZoomFrame');
  const zoom = window.OrlixDocumentZoom;
  return {
    percent: zoom.percent(),
    mode: zoom.mode(),
    sideBySide: zoom.sideBySide(),
    label: document.querySelector('#statusZoom .status-zoom-value').textContent,
    slider: document.querySelector('#statusZoom .status-zoom-slider').value,
    shown: stack.getBoundingClientRect().width / stack.offsetWidth,
    frameFits: Math.abs(frame.getBoundingClientRect().height - stack.getBoundingClientRect().height) < 1.5,
  };
}

// Runs in the page: how the document is cut into pages — per page its
// blocks' ids and text lengths.
function pageBreaks() {
  return Array.from(document.querySelectorAll('#pageStack > section.doc-page')).map((page) => Array.from(page.querySelector(':scope > .page-content').children)
    .filter((child) => child.hasAttribute('data-doc-block-id'))
    .map((child) => `${child.getAttribute('data-doc-block-id')}:${child.textContent.length}`).join(' '));
}

const DOCUMENT = { seed: 11, paragraphs: 26, maxWords: 170, headings: 0.3 };

describe('page zoom in the real app', () => {
  let app;
  before(async () => {
    app = await startApp();
    await installLayoutHelpers(app);
    await app.run(`window.__zoomState = ${zoomState.toString()}; window.__pageBreaks = ${pageBreaks.toString()}; return true;`);
  });
  after(async () => { if (app) await app.close(); });

  const state = () => app.run(() => window.__zoomState());
  const run = (id, args) => app.run((command, value) => window.OrlixDocumentProfile.commands().run(command, value).then((result) => result.ran), id, args);

  it('starts at 90 %, shown by the status bar and by the scaled pages, and a new document starts there again', async () => {
    const start = await state();
    assert.deepEqual({ ...start, shown: Math.round(start.shown * 1000) / 1000 },
      { percent: 90, mode: 'percent', sideBySide: false, label: '90%', slider: '90', shown: 0.9, frameFits: true });
    assert.equal(await run('view.zoomTo', 130), true);
    assert.equal((await state()).percent, 130);
    await app.run(() => window.OrlixDocumentProfile.session().newDocument(false));
    assert.equal((await state()).percent, 90, 'a new document is shown at 90 %');
  });

  it('the status bar: the slider by keys, the zoom-out and zoom-in buttons', async () => {
    await app.click('#statusZoom .status-zoom-slider');
    await app.keys(Key.Home);
    assert.equal((await state()).percent, 50, 'Home takes the slider to 50 %');
    await app.keys(Key.ArrowRight);
    await app.keys(Key.ArrowRight);
    assert.deepEqual(await app.run(() => { const s = window.__zoomState(); return [s.percent, s.label]; }), [60, '60%']);
    await app.click('#statusZoom .status-zoom-in');
    assert.equal((await state()).percent, 70);
    await app.click('#statusZoom .status-zoom-out');
    await app.click('#statusZoom .status-zoom-out');
    assert.equal((await state()).percent, 50);
    assert.equal(await app.run(() => document.querySelector('#statusZoom .status-zoom-out').disabled), true, 'zoom out stops at 50 %');
  });

  it('the Zoom dialog from the percentage: a valid percentage, the range message for others, page width', async () => {
    const openDialog = async () => {
      await app.click('#statusZoom .status-zoom-value');
      await app.waitFor(() => document.querySelector('dialog.orlix-ui-dialog-layer .zoom-dialog'));
    };
    const enter = async (text) => {
      await app.run(() => { const field = document.querySelector('.zoom-dialog [name="percent"]'); field.focus(); field.select(); });
      await app.keys(Key.Backspace);
      await typeText(app, text);
      await app.keys(Key.Enter);
    };
    const error = () => app.run(() => {
      const line = document.querySelector('.zoom-dialog .orlix-ui-dialog-error');
      return line && !line.hidden ? line.textContent : '';
    });
    await openDialog();
    await enter('125');
    await app.waitFor(() => !document.querySelector('.zoom-dialog'));
    assert.equal((await state()).percent, 125);

    await openDialog();
    for (const text of ['200', '45', '93', 'ab']) {
      await enter(text);
      assert.equal(await error(), 'Enter a percentage from 50 to 180 in steps of 5.', text);
      assert.ok(await app.run(() => Boolean(document.querySelector('.zoom-dialog'))), `the dialog stays open after ${text}`);
    }
    await app.keys(Key.Escape);
    await app.waitFor(() => !document.querySelector('.zoom-dialog'));
    assert.equal((await state()).percent, 125, 'a cancelled dialog leaves the zoom');

    await openDialog();
    await app.click('.zoom-dialog input[name="choice"][value="pageWidth"]');
    await app.click('.zoom-dialog button[data-action="submit"]');
    await app.waitFor(() => !document.querySelector('.zoom-dialog'));
    const fitted = await app.run(() => {
      const area = document.getElementById('documentWorkspace');
      const page = document.querySelector('#pageStack > section.doc-page');
      return { ...window.__zoomState(), expected: Math.min(180, Math.max(50, Math.floor((Math.max(300, area.clientWidth - 90) / page.offsetWidth) * 100))) };
    });
    assert.equal(fitted.mode, 'pageWidth');
    assert.equal(fitted.percent, fitted.expected);
  });

  it('Ctrl with the mouse wheel: a wheel notch steps 10 %, a short step 5 %, and the web view itself never zooms', async () => {
    await run('view.zoomTo', 90);
    const before = await app.run(() => {
      window.__wheels = [];
      window.addEventListener('wheel', (event) => window.__wheels.push(event.ctrlKey ? event.deltaY : 0), { capture: true });
      return { width: window.innerWidth, height: window.innerHeight, dpr: window.devicePixelRatio };
    });
    const wheelState = () => app.waitFor(() => window.__wheels.length > 0 && {
      deltas: window.__wheels.splice(0), percent: window.OrlixDocumentZoom.percent(), width: window.innerWidth, height: window.innerHeight, dpr: window.devicePixelRatio,
    });
    // A notch of a real wheel is longer than 80 pixels in this web view.
    await ctrlWheel(app, -1);
    const notch = await wheelState();
    assert.equal(notch.deltas.length, 1);
    assert.ok(notch.deltas[0] < -80, `one long step away from the user (${notch.deltas[0]})`);
    assert.equal(notch.percent, 100);
    await ctrlWheel(app, 2);
    const back = await wheelState();
    assert.equal(back.deltas.length, 2);
    assert.equal(back.percent, 80);
    assert.deepEqual([back.width, back.height, back.dpr], [before.width, before.height, before.dpr], 'the web view kept its own zoom');
    // A touchpad's short steps (no real one here): events of the web
    // engine's own kind, through the same handler.
    const short = await app.run(() => {
      const target = document.querySelector('#pageStack .page-content');
      const send = (deltaY) => {
        const event = new WheelEvent('wheel', { deltaY, deltaMode: 0, ctrlKey: true, bubbles: true, cancelable: true });
        target.dispatchEvent(event);
        return [window.OrlixDocumentZoom.percent(), event.defaultPrevented];
      };
      return [send(-30), send(-80), send(40), send(81), send(-3)];
    });
    assert.deepEqual(short, [[85, true], [90, true], [85, true], [75, true], [80, true]]);
  });

  it('the commands and the View tab\'s Zoom group', async () => {
    await app.click('.ribbon-tab[data-tab="view"]');
    const ids = await app.run(() => ['viewZoomButton', 'viewZoom100Button', 'viewZoomOnePageButton', 'viewZoomMultiplePagesButton', 'viewZoomPageWidthButton']
      .map((id) => Boolean(document.getElementById(id))));
    assert.deepEqual(ids, [true, true, true, true, true]);
    await app.run((options) => {
      window.__orlixLayout.resetDocument();
      window.OrlixDocumentProfile.layout().layoutHtml(window.__orlixLayout.generate(options));
    }, DOCUMENT);
    assert.equal(await run('view.zoom100'), true);
    assert.equal((await state()).percent, 100);
    assert.equal(await app.run(() => window.OrlixDocumentProfile.commands().pressed('view.zoom100')), true);
    assert.equal(await run('view.zoomIn'), true);
    assert.equal((await state()).percent, 110);
    assert.equal(await run('view.zoomOut'), true);
    assert.equal(await run('view.zoomOut'), true);
    assert.equal((await state()).percent, 90);
    assert.equal(await run('view.zoomOnePage'), true);
    const onePage = await app.run(() => {
      const area = document.getElementById('documentWorkspace').getBoundingClientRect();
      const page = document.querySelector('#pageStack > section.doc-page').getBoundingClientRect();
      return { ...window.__zoomState(), pressed: window.OrlixDocumentProfile.commands().pressed('view.zoomOnePage'), whole: page.top >= area.top - 1 && page.bottom <= area.bottom + 1 };
    });
    assert.equal(onePage.mode, 'onePage');
    assert.equal(onePage.pressed, true);
    assert.equal(onePage.whole, true, 'the whole first page is in view');
    assert.equal(await run('view.zoomMultiplePages'), true);
    const multiple = await app.run(() => {
      const pages = Array.from(document.querySelectorAll('#pageStack > section.doc-page')).map((page) => page.getBoundingClientRect());
      const area = document.getElementById('documentWorkspace');
      return { ...window.__zoomState(), sameRow: Math.abs(pages[0].top - pages[1].top) < 1, across: pages[1].left > pages[0].right, fits: pages[1].right <= area.getBoundingClientRect().right };
    });
    assert.deepEqual([multiple.sideBySide, multiple.sameRow, multiple.across, multiple.fits], [true, true, true, true]);
    assert.equal(await run('view.zoom100'), true);
    assert.equal((await state()).sideBySide, false, '100 % gives one column again');
    const refused = await app.run(() => window.OrlixDocumentProfile.commands().run('view.zoomTo', 181).then((r) => r.ran));
    assert.equal(refused, false, 'a zoom outside the range is refused');
  });

  it('keeps the caret in view and in the same place on the screen when the zoom changes', async () => {
    const result = await app.run(() => {
      const zoom = window.OrlixDocumentZoom;
      zoom.set(90);
      const area = document.getElementById('documentWorkspace');
      const box = document.querySelectorAll('#pageStack .page-content')[2];
      const paragraph = box.querySelector('p');
      box.focus({ preventScroll: true });
      getSelection().collapse(paragraph.firstChild, 5);
      const caret = () => getSelection().getRangeAt(0).getBoundingClientRect();
      area.scrollTop += caret().top - (area.getBoundingClientRect().top + area.clientHeight / 2);
      const before = caret().top;
      const seen = [];
      for (const value of [180, 50, 135]) {
        zoom.set(value);
        const rect = caret();
        const view = area.getBoundingClientRect();
        seen.push({ value, moved: Math.abs(rect.top - before), inView: rect.top >= view.top && rect.bottom <= view.bottom });
      }
      return seen;
    });
    for (const step of result) {
      assert.ok(step.inView, `caret in view at ${step.value} %`);
      assert.ok(step.moved < 12, `caret stayed in place at ${step.value} % (moved ${step.moved} px)`);
    }
  });

  for (const percent of [50, 90, 180]) {
    it(`at ${percent} %: a click puts the caret where clicked, typing inserts there, a drag selects its text`, async () => {
      const target = await app.run((value) => {
        window.__orlixLayout.resetDocument();
        window.OrlixDocumentProfile.layout().layoutHtml('<p data-doc-block-id="z-1">alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu one two three four five six seven eight nine ten</p><p data-doc-block-id="z-2">second paragraph</p>');
        window.OrlixDocumentZoom.set(value);
        const area = document.getElementById('documentWorkspace');
        area.scrollTop = 0;
        area.scrollLeft = 0;
        const text = document.querySelector('[data-doc-block-id="z-1"]').firstChild;
        const point = (offset) => {
          const range = document.createRange();
          range.setStart(text, offset);
          range.setEnd(text, offset + 1);
          const rect = Array.from(range.getClientRects()).find((r) => r.width > 0);
          return { x: rect.left + rect.width * 0.25, y: (rect.top + rect.bottom) / 2 };
        };
        return { click: point(12), from: point(20), to: point(131), text: text.data, shown: window.__zoomState().shown };
      }, percent);
      assert.ok(Math.abs(target.shown - percent / 100) < 0.002, `shown at ${percent} %`);
      const caretOffset = () => app.run(() => {
        const selection = getSelection();
        const paragraph = document.querySelector('[data-doc-block-id="z-1"]');
        const range = document.createRange();
        range.setStart(paragraph, 0);
        range.setEnd(selection.anchorNode, selection.anchorOffset);
        return { offset: range.toString().length, collapsed: selection.isCollapsed, inside: paragraph.contains(selection.anchorNode) };
      });
      await clickAt(app, target.click);
      await sleep(100);
      assert.deepEqual(await caretOffset(), { offset: 12, collapsed: true, inside: true });
      await typeText(app, 'Qz');
      const typed = await app.waitFor(() => document.querySelector('[data-doc-block-id="z-1"]').textContent.includes('Qz')
        && document.querySelector('[data-doc-block-id="z-1"]').textContent);
      assert.equal(typed, `${target.text.slice(0, 12)}Qz${target.text.slice(12)}`);
      // The drag's points were measured before the two letters went in.
      const after = await app.run(() => {
        const text = document.querySelector('[data-doc-block-id="z-1"]').firstChild;
        const point = (offset) => {
          const range = document.createRange();
          range.setStart(text, offset);
          range.setEnd(text, offset + 1);
          const rect = Array.from(range.getClientRects()).find((r) => r.width > 0);
          return { x: rect.left + rect.width * 0.25, y: (rect.top + rect.bottom) / 2 };
        };
        return { from: point(22), to: point(133) };
      });
      await dragBetween(app, after.from, after.to);
      await sleep(150);
      const selected = await app.run(() => getSelection().toString());
      assert.equal(selected, typed.slice(22, 133));
    });
  }

  it('cuts a multi-page document into the same pages at 50 %, 90 % and 180 % as at 100 %', async () => {
    const layOut = (value) => app.run((options, zoomPercent) => {
      window.OrlixDocumentZoom.set(zoomPercent);
      window.__orlixLayout.resetDocument();
      window.OrlixDocumentProfile.layout().layoutHtml(window.__orlixLayout.generate(options));
      // Before the next task (no frame has been drawn yet) the view scrolls
      // over every new page.
      return Promise.resolve().then(() => ({
        breaks: window.__pageBreaks(), percent: window.OrlixDocumentZoom.percent(), frameFits: window.__zoomState().frameFits,
      }));
    }, DOCUMENT, value);
    const reference = await layOut(100);
    assert.ok(reference.breaks.length >= 4, `the fixture has several pages (${reference.breaks.length})`);
    for (const percent of [50, 90, 200]) {
      const laid = await layOut(percent);
      assert.equal(laid.percent, Math.min(180, percent));
      assert.deepEqual(laid.breaks, reference.breaks, `the same pages at ${laid.percent} %`);
      assert.equal(laid.frameFits, true, `the scroll area covers the pages at ${laid.percent} % at once`);
    }
  });

  it('typing at 50 %, 90 % and 180 % is balanced by live reflow into the same pages as at 100 %, none overflowing at its real size', async () => {
    const TYPED = ' and the delta grows wider every spring while the river runs';
    const typeAndBalance = async (percent) => {
      const block = await app.run((options, value) => {
        const session = window.OrlixDocumentProfile.session();
        const data = JSON.parse(JSON.stringify(session.getModel()));
        data.html = window.__orlixLayout.generate(options);
        session.loadModel(data);
        window.OrlixDocumentZoom.set(value);
        const area = document.getElementById('documentWorkspace');
        const box = document.querySelector('#pageStack .page-content');
        // The last block that ends on page 1 (its last piece may continue on page 2).
        const next = document.querySelectorAll('#pageStack .page-content')[1];
        const onNext = new Set(next ? Array.from(next.children).map((child) => child.getAttribute('data-doc-block-id')) : []);
        const paragraph = Array.from(box.children).reverse().find((child) => !onNext.has(child.getAttribute('data-doc-block-id')));
        box.focus({ preventScroll: true });
        const range = document.createRange();
        range.selectNodeContents(paragraph);
        range.collapse(false);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        area.scrollTop += range.getBoundingClientRect().top - (area.getBoundingClientRect().top + area.clientHeight / 2);
        return paragraph.getAttribute('data-doc-block-id');
      }, DOCUMENT, percent);
      await typeText(app, TYPED);
      await app.waitFor(() => !window.OrlixDocumentProfile.session().state().pendingCommit, 20000);
      // Whatever still overflows is pushed on by live reflow's forward balance,
      // at this zoom; then the pages are read at their real size.
      return app.run((id) => {
        const profile = window.OrlixDocumentProfile;
        profile.reflow().settleRenderedPageOverflow();
        window.OrlixDocumentZoom.set(100);
        const engine = profile.layout();
        const boxes = Array.from(document.querySelectorAll('#pageStack > section.doc-page > .page-content'));
        return {
          text: Array.from(document.querySelectorAll(`[data-doc-block-id="${id}"]`)).map((node) => node.textContent).join(''),
          overflowing: boxes.map((box, i) => (engine.overflows(box) ? i + 1 : 0)).filter(Boolean),
          breaks: window.__pageBreaks(),
        };
      }, block);
    };
    const reference = await typeAndBalance(100);
    assert.ok(reference.text.endsWith(TYPED));
    assert.deepEqual(reference.overflowing, []);
    for (const percent of [50, 90, 180]) {
      const typed = await typeAndBalance(percent);
      assert.ok(typed.text.endsWith(TYPED), `typed at the end of the block at ${percent} %`);
      assert.deepEqual(typed.overflowing, [], `no page overflows after typing at ${percent} %`);
      assert.deepEqual(typed.breaks, reference.breaks, `the same pages after typing at ${percent} %`);
    }
  });
});
