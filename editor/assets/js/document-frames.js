// The frame scheduler: the one place where editor modules ask for animation
// frames and idle time. Work for a frame is queued in one of two phases:
// `read` (measuring the layout: rectangles, scroll offsets, the selection) and
// `write` (changing the document or the view). In each frame every queued
// read runs before any queued write, so a module's measurement never forces
// a layout in the middle of another module's changes; `frame` queues a write.
// Work queued while a frame runs goes to the next frame. One failing callback
// is reported and does not stop the others. `idle` runs work when the web
// view is idle (or after a short delay where it cannot tell).
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixDocumentFrames', {
    version: '1.0.0',
    needs: [],
    optional: [],
    create(_collaborators, scope) {
      const isFn = (value) => typeof value === 'function';
      const IDLE_FALLBACK_MS = 50;

      // host: {requestAnimationFrame, cancelAnimationFrame, requestIdleCallback,
      // cancelIdleCallback, setTimeout, clearTimeout, console}; the scope by default.
      function createScheduler(host = scope) {
        const request = isFn(host.requestAnimationFrame)
          ? (callback) => host.requestAnimationFrame(callback)
          : (callback) => host.setTimeout(() => callback(Date.now()), 16);
        const cancel = isFn(host.requestAnimationFrame)
          ? (id) => host.cancelAnimationFrame(id)
          : (id) => host.clearTimeout(id);
        const queues = { read: new Map(), write: new Map() };
        let nextId = 1;
        let pending = null;

        function report(error) {
          const out = host.console || scope.console;
          if (out && isFn(out.error)) out.error('[Orlix Write] A frame task failed:', error);
        }

        function flush(time) {
          pending = null;
          const reads = Array.from(queues.read.values());
          const writes = Array.from(queues.write.values());
          queues.read.clear();
          queues.write.clear();
          for (const task of [...reads, ...writes]) {
            try {
              task(time);
            } catch (error) {
              report(error);
            }
          }
        }

        function queue(phase, callback) {
          if (!isFn(callback)) throw new TypeError(`The frame scheduler needs a function to ${phase}, got ${typeof callback}`);
          const id = nextId;
          nextId += 1;
          queues[phase].set(id, callback);
          if (pending === null) pending = request(flush);
          return id;
        }

        // Takes a queued task back (either phase); true when it was waiting.
        function cancelFrame(id) {
          const removed = queues.read.delete(id) || queues.write.delete(id);
          if (pending !== null && queues.read.size === 0 && queues.write.size === 0) {
            cancel(pending);
            pending = null;
          }
          return removed;
        }

        // Idle work: {id} to give to cancelIdle.
        function idle(callback, { timeout = 1000 } = {}) {
          if (!isFn(callback)) throw new TypeError(`idle needs a function, got ${typeof callback}`);
          if (isFn(host.requestIdleCallback)) return { idle: host.requestIdleCallback(callback, { timeout }) };
          const started = Date.now();
          const deadline = { didTimeout: false, timeRemaining: () => Math.max(0, 16 - (Date.now() - started)) };
          return { timer: host.setTimeout(() => callback(deadline), Math.min(timeout, IDLE_FALLBACK_MS)) };
        }

        function cancelIdle(handle) {
          if (!handle) return;
          if (handle.idle !== undefined && isFn(host.cancelIdleCallback)) host.cancelIdleCallback(handle.idle);
          if (handle.timer !== undefined) host.clearTimeout(handle.timer);
        }

        return {
          // Whether the host tells idle moments (else idle work waits a short delay).
          hasIdle: () => isFn(host.requestIdleCallback),
          read: (callback) => queue('read', callback),
          write: (callback) => queue('write', callback),
          frame: (callback) => queue('write', callback),
          cancelFrame,
          idle,
          cancelIdle,
          pending: () => queues.read.size + queues.write.size,
        };
      }

      // The editor's own scheduler, made on first use (the scope's frame
      // functions may be installed after this module is defined).
      let shared = null;
      const editor = () => {
        if (!shared) shared = createScheduler(scope);
        return shared;
      };

      return {
        createScheduler,
        hasIdle: () => editor().hasIdle(),
        read: (callback) => editor().read(callback),
        write: (callback) => editor().write(callback),
        frame: (callback) => editor().frame(callback),
        cancelFrame: (id) => editor().cancelFrame(id),
        idle: (callback, options) => editor().idle(callback, options),
        cancelIdle: (handle) => editor().cancelIdle(handle),
      };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
