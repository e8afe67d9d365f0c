// Timers the tests drive by hand: nothing fires until `tick` moves the clock.
export function fakeTimers(start = 1_700_000_000_000) {
  let clock = start;
  let nextId = 1;
  const queue = new Map();
  return {
    now: () => clock,
    setTimeout(fn, ms = 0) {
      const id = nextId;
      nextId += 1;
      queue.set(id, { fn, at: clock + Math.max(0, Number(ms) || 0) });
      return id;
    },
    clearTimeout(id) {
      queue.delete(id);
    },
    pending: () => queue.size,
    // Moves the clock, firing due timers in time order.
    tick(ms) {
      const end = clock + ms;
      for (;;) {
        let due = null;
        for (const [id, timer] of queue) {
          if (timer.at <= end && (!due || timer.at < due[1].at)) due = [id, timer];
        }
        if (!due) break;
        queue.delete(due[0]);
        clock = due[1].at;
        due[1].fn();
      }
      clock = end;
    },
  };
}
