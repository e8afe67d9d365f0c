// The frame scheduler: one animation frame serves every queued task, reads
// run before writes whatever order they were queued in, work queued during a
// frame waits for the next one, a cancelled task never runs, a failing task
// does not stop the others, and idle work runs through the host's idle
// callback or, without one, after a short delay.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts } from './load.mjs';

// A host whose frames and timers run only when the test says so.
function fakeHost({ idle = false } = {}) {
  const frames = new Map();
  const timers = [];
  const errors = [];
  let next = 1;
  const host = {
    requestAnimationFrame(callback) { frames.set(next, callback); next += 1; return next - 1; },
    cancelAnimationFrame(id) { frames.delete(id); },
    setTimeout(callback, delay) { timers.push({ callback, delay }); return timers.length; },
    clearTimeout(id) { if (timers[id - 1]) timers[id - 1].callback = null; },
    console: { error: (...args) => errors.push(args) },
    runFrame(time = 1) {
      const list = Array.from(frames.values());
      frames.clear();
      list.forEach((callback) => callback(time));
    },
    frameCount: () => frames.size,
    timers,
    errors,
  };
  if (idle) {
    host.idleCalls = [];
    host.requestIdleCallback = (callback, options) => { host.idleCalls.push({ callback, options }); return host.idleCalls.length; };
    host.cancelIdleCallback = (id) => { host.idleCalls[id - 1].callback = null; };
  }
  return host;
}

function scheduler(host) {
  const scope = loadEditorScripts(['editor/assets/js/document-frames.js']);
  return scope.OrlixDocumentFrames.createScheduler(host);
}

describe('frames', () => {
  it('runs every read before any write, all in one frame', () => {
    const host = fakeHost();
    const frames = scheduler(host);
    const order = [];
    frames.write(() => order.push('write 1'));
    frames.read(() => order.push('read 1'));
    frames.frame(() => order.push('write 2'));
    frames.read(() => order.push('read 2'));
    assert.equal(host.frameCount(), 1, 'one animation frame asked for');
    host.runFrame();
    assert.deepEqual(order, ['read 1', 'read 2', 'write 1', 'write 2']);
  });

  it('puts work queued during a frame into the next frame', () => {
    const host = fakeHost();
    const frames = scheduler(host);
    const order = [];
    frames.write(() => {
      order.push('first');
      frames.read(() => order.push('second'));
    });
    host.runFrame();
    assert.deepEqual(order, ['first']);
    assert.equal(host.frameCount(), 1);
    host.runFrame();
    assert.deepEqual(order, ['first', 'second']);
  });

  it('never runs a cancelled task and gives the frame back when nothing waits', () => {
    const host = fakeHost();
    const frames = scheduler(host);
    const ran = [];
    const kept = frames.write(() => ran.push('kept'));
    const dropped = frames.read(() => ran.push('dropped'));
    assert.equal(frames.cancelFrame(dropped), true);
    assert.equal(frames.cancelFrame(dropped), false, 'a second cancel finds nothing');
    host.runFrame();
    assert.deepEqual(ran, ['kept']);
    assert.equal(frames.cancelFrame(kept), false, 'a task that ran cannot be cancelled');
    const alone = frames.write(() => ran.push('alone'));
    frames.cancelFrame(alone);
    assert.equal(host.frameCount(), 0);
  });

  it('reports a failing task and runs the rest', () => {
    const host = fakeHost();
    const frames = scheduler(host);
    const ran = [];
    frames.read(() => { throw new Error('measure failed'); });
    frames.write(() => ran.push('write'));
    host.runFrame();
    assert.deepEqual(ran, ['write']);
    assert.equal(host.errors.length, 1);
    assert.match(String(host.errors[0][1].message), /measure failed/);
    assert.throws(() => frames.write('later'), /needs a function to write, got string/);
  });
});

describe('idle work', () => {
  it('goes through the host\'s idle callback with its timeout, and can be cancelled', () => {
    const host = fakeHost({ idle: true });
    const frames = scheduler(host);
    const ran = [];
    const handle = frames.idle(() => ran.push('idle'), { timeout: 700 });
    assert.equal(host.idleCalls[0].options.timeout, 700);
    frames.cancelIdle(handle);
    assert.equal(host.idleCalls[0].callback, null);
  });

  it('falls back to a short delay, never longer than the timeout', () => {
    const host = fakeHost();
    const frames = scheduler(host);
    const seen = [];
    frames.idle((deadline) => seen.push(deadline.timeRemaining() >= 0), { timeout: 20 });
    assert.equal(host.timers[0].delay, 20);
    host.timers[0].callback();
    assert.deepEqual(seen, [true]);
  });
  it('tells whether the host has idle callbacks, so callers without them can work at once', () => {
    assert.equal(scheduler(fakeHost({ idle: true })).hasIdle(), true);
    assert.equal(scheduler(fakeHost()).hasIdle(), false);
  });
});
