// What every benchmark script shares: reading its command-line options, the
// summary figures it prints (median, percentile, rounding) and the long
// generated document the editing benchmarks type into.
import { installLiveReflowHelpers } from '../tests/e2e/live-reflow-helpers.mjs';

// Options of the form `--name value` and bare flags like `--no-scroll`.
export function commandLine(argv = process.argv.slice(2)) {
  return {
    option(name, fallback) {
      const at = argv.indexOf(name);
      return at >= 0 && argv[at + 1] ? argv[at + 1] : fallback;
    },
    flag: (name) => argv.includes(name),
  };
}

// The middle of the finite values (the mean of the two middle ones for an
// even count); NaN when there is none.
export function median(values) {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The nearest-rank percentile `p` (0-100) of the values; NaN when empty.
export function percentile(values, p) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

export const round = (value) => Math.round(value * 10) / 10;

// Loads the long document of the editing benchmarks through the session, as
// opening a file does (seed 21, 1,500 paragraphs with headings: about 300 A4
// pages, so page virtualization is on). Returns the page count.
export async function loadLongDocument(app) {
  await installLiveReflowHelpers(app);
  return app.run(() => {
    const l = window.__orlixLayout;
    l.resetDocument();
    return window.__orlixLive.load(l.generate({ seed: 21, paragraphs: 1500, maxWords: 150, headings: 0.1 }));
  });
}
