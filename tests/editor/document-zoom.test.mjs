// The zoom's rules: the range, the wheel's steps, the zoom buttons, the
// fitting arithmetic and the Zoom dialog's percentage; and the conversion of
// screen rectangles back to the pages' own pixels.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules, plain } from './load.mjs';

const { OrlixDocumentZoom: zoom } = loadModules(['OrlixDocumentZoom']);

describe('the zoom range', () => {
  test('a zoom is a whole percentage from 50 to 180', () => {
    const CASES = [[90, 90], [50, 50], [180, 180], [49, 50], [10, 50], [181, 180], [400, 180], [92.4, 92], [92.5, 93], ['75', 75]];
    for (const [given, expected] of CASES) assert.equal(zoom.clampPercent(given), expected, String(given));
    for (const bad of [NaN, Infinity, 'ninety', null, undefined, '', true]) {
      assert.throws(() => zoom.clampPercent(bad), /A zoom percentage must be a number/, String(bad));
    }
  });

  test('the zoom starts at 90 %', () => {
    assert.equal(zoom.DEFAULT_PERCENT, 90);
    assert.equal(zoom.percent(), 90);
    assert.equal(zoom.factor(), 0.9);
    assert.equal(zoom.mode(), 'percent');
  });
});

describe('the mouse wheel with Ctrl', () => {
  test('one wheel step zooms 5 %, or 10 % when it is longer than 80 units; away from the user zooms in', () => {
    const CASES = [
      // [current, deltaY, deltaMode, expected]
      [90, -53, 0, 95],
      [90, 53, 0, 85],
      [90, -80, 0, 95],
      [90, -81, 0, 100],
      [90, 120, 0, 80],
      [90, -1, 0, 95],
      [90, 0, 0, 90],
      // Lines and pages are counted in pixels: one line is 40, three are 120.
      [90, -1, 1, 95],
      [90, -3, 1, 100],
      [90, 1, 2, 80],
      // The ends of the range hold.
      [180, -120, 0, 180],
      [178, -53, 0, 180],
      [50, 53, 0, 50],
      [52, 120, 0, 50],
      // A fitted zoom steps from where it is.
      [87, -53, 0, 92],
    ];
    for (const [current, deltaY, deltaMode, expected] of CASES) {
      assert.equal(zoom.wheelPercent(current, deltaY, deltaMode), expected, `${current} ${deltaY} ${deltaMode}`);
    }
    assert.deepEqual([zoom.wheelStep(-80), zoom.wheelStep(80.5), zoom.wheelStep(0)], [5, 10, 0]);
  });

  test('a wheel delta must be a number and its mode 0, 1 or 2', () => {
    assert.throws(() => zoom.wheelStep('up'), /A wheel delta must be a number, got "up"/);
    assert.throws(() => zoom.wheelStep(10, 3), /A wheel delta mode is 0, 1 or 2, got 3/);
  });
});

describe('the zoom buttons', () => {
  test('zoom in and out go to the next multiple of 10 that way, within the range', () => {
    const CASES = [[90, 1, 100], [90, -1, 80], [87, 1, 90], [87, -1, 80], [175, 1, 180], [180, 1, 180], [55, -1, 50], [50, -1, 50], [60, -1, 50]];
    for (const [current, direction, expected] of CASES) {
      assert.equal(zoom.steppedPercent(current, direction), expected, `${current} ${direction}`);
    }
    assert.throws(() => zoom.steppedPercent(90, 2), /A zoom direction is 1 or -1, got 2/);
  });
});

describe('fitting the pages to the view', () => {
  // A4 at 96 px per inch.
  const A4 = { width: 793.7, height: 1122.52 };

  test('page width: the scroll area less 90 px, at least 300 px, over the page width, rounded down and kept in the range', () => {
    const CASES = [
      // [area width, page width, expected]
      [1000, A4.width, 114], // 910 / 793.7 = 1.1465
      [1804, A4.width, 180], // 1714 / 793.7 = 2.159, kept at 180
      [800, A4.width, 89], // 710 / 793.7 = 0.8945
      [883.7, A4.width, 100], // exactly the page width
      [300, A4.width, 50], // 300 px at least: 300 / 793.7 = 0.378, kept at 50
      [390, 600, 50],
      [700, 600, 101], // 610 / 600
      [450, 300, 120], // 360 / 300
    ];
    for (const [area, page, expected] of CASES) assert.equal(zoom.fitWidthPercent(area, page), expected, `${area} ${page}`);
    assert.throws(() => zoom.fitWidthPercent(1000, 0), /A page width must be more than 0, got 0/);
  });

  test('one page: a whole page in the height of the view (and within its usable width)', () => {
    assert.equal(zoom.onePagePercent(1600, 900, A4.width, A4.height), 80); // 900 / 1122.52 = 0.8018
    assert.equal(zoom.onePagePercent(1600, 1400, A4.width, A4.height), 124); // 1400 / 1122.52 = 1.2472
    assert.equal(zoom.onePagePercent(700, 1400, A4.width, A4.height), 76); // the width decides: 610 / 793.7
    assert.equal(zoom.onePagePercent(1600, 300, A4.width, A4.height), 50);
  });

  test('multiple pages: two pages and their margins across the usable width', () => {
    assert.equal(zoom.multiplePagesPercent(1900, A4.width), 110); // 1810 / (2 × 817.7) = 1.1068
    assert.equal(zoom.multiplePagesPercent(1400, A4.width), 80); // 1310 / 1635.4
    assert.equal(zoom.multiplePagesPercent(900, A4.width), 50);
  });
});

describe('the Zoom dialog', () => {
  test('takes a whole multiple of 5 from 50 to 180; anything else is a range problem', () => {
    const CASES = [
      ['90', { percent: 90 }], [' 125 ', { percent: 125 }], ['50', { percent: 50 }], ['180', { percent: 180 }], ['75 %', { percent: 75 }],
      ['45', { problem: 'range' }], ['185', { problem: 'range' }], ['93', { problem: 'range' }], ['', { problem: 'range' }],
      ['9O', { problem: 'range' }], ['-90', { problem: 'range' }], ['90.5', { problem: 'range' }], ['1e2', { problem: 'range' }],
    ];
    for (const [text, expected] of CASES) assert.deepEqual(plain(zoom.dialogPercent(text)), expected, JSON.stringify(text));
  });
});

describe('screen rectangles in the pages\' own pixels', () => {
  test('divided by the zoom, so comparisons with CSS lengths are the layout\'s', () => {
    const element = { getBoundingClientRect: () => ({ top: 90, bottom: 180, left: 45, right: 450, width: 405, height: 90 }) };
    const range = { getClientRects: () => [{ top: 9, bottom: 18, left: 0, right: 9, width: 9, height: 9 }] };
    zoom.set(90);
    assert.deepEqual(plain(zoom.rectOf(element)), { top: 100, bottom: 200, left: 50, right: 500, width: 450, height: 100, x: 50, y: 100 });
    assert.deepEqual(plain(zoom.rectsOf(range).map((rect) => [rect.top, rect.height])), [[10, 10]]);
    assert.equal(zoom.toLayout(45), 50);
    assert.equal(zoom.toScreen(50), 45);
    zoom.set(100);
    assert.equal(zoom.rectOf(element).bottom, 180);
    assert.throws(() => zoom.rectOf({}), /rectOf needs an element or a range/);
    zoom.reset();
    assert.equal(zoom.percent(), 90);
  });

  test('a change is told to the listeners once; fitting without a view keeps the zoom and notes the mode', () => {
    const seen = [];
    const stop = zoom.onChange((change) => seen.push(plain(change)));
    zoom.set(120);
    zoom.set(120);
    zoom.fit('multiplePages');
    zoom.zoomOut();
    zoom.reset();
    stop();
    zoom.set(60);
    zoom.reset();
    assert.deepEqual(seen, [
      { percent: 120, mode: 'percent', sideBySide: false },
      { percent: 120, mode: 'multiplePages', sideBySide: true },
      { percent: 110, mode: 'percent', sideBySide: true },
      { percent: 90, mode: 'percent', sideBySide: false },
    ]);
    assert.throws(() => zoom.fit('twoPages'), /A zoom fit is one of pageWidth, onePage, multiplePages, got "twoPages"/);
  });
});
