// Timing helpers for the package benchmark: a stopwatch around one awaited
// call, per-step sample collection over several runs, medians and the printed
// table.
import { performance } from 'node:perf_hooks';

export async function timed(fn) {
  const start = performance.now();
  const value = await fn();
  return { ms: performance.now() - start, value };
}

export function median(values) {
  if (values.length === 0) throw new RangeError('median of no samples');
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Collects named samples across runs, keeping the order in which names first
// appear.
export class Samples {
  constructor() {
    this.byName = new Map();
  }

  add(name, ms) {
    if (!this.byName.has(name)) this.byName.set(name, []);
    this.byName.get(name).push(ms);
  }

  // Times fn, stores the sample under name, returns fn's value.
  async time(name, fn) {
    const { ms, value } = await timed(fn);
    this.add(name, ms);
    return value;
  }

  median(name) {
    const values = this.byName.get(name);
    if (!values) throw new Error(`No samples named ${name}`);
    return median(values);
  }

  toJSON() {
    return Object.fromEntries([...this.byName].map(([name, values]) => [name, { median: median(values), samples: values }]));
  }
}

const fmtMs = (ms) => (ms >= 100 ? ms.toFixed(0) : ms >= 10 ? ms.toFixed(1) : ms.toFixed(2));

// rows: {label, ms, share?, refLabel?, refMs?}; prints aligned columns.
export function printTable(title, rows) {
  const lines = rows.map((row) => [
    row.label,
    fmtMs(row.ms),
    row.share === undefined ? '' : `${(row.share * 100).toFixed(1)}%`,
    row.refLabel ?? '',
    row.refMs === undefined ? '' : `${(row.ms / row.refMs).toFixed(1)}x`,
  ]);
  const header = ['step', 'median ms', 'share', 'reference', 'ratio'];
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((line) => line[i].length)));
  const render = (cells) => cells.map((cell, i) => (i === 1 || i === 2 || i === 4 ? cell.padStart(widths[i]) : cell.padEnd(widths[i]))).join('  ');
  console.log(`\n${title}`);
  console.log(render(header));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const line of lines) console.log(render(line));
}
