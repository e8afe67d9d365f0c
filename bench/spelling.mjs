// Spelling benchmark, in the shipped app (real web engine under Xvfb, the
// host's spelling commands over the compiled-in dictionaries):
//   - dictionary load per language: the first check of a fresh app minus a
//     warm check of the same word;
//   - words checked per second: one request of many words per language;
//   - review of a long document (about 300 A4 pages, far pages asleep): the
//     time from starting the review to the first suggestion shown, and the
//     longest stretch the editor's thread did not answer meanwhile (a 0 ms
//     timer chain measures the gaps);
//   - agreement with the `hunspell` command-line tool on word lists of each
//     language (words of the dictionary's list and misspelt variants of them).
//
//   node bench/spelling.mjs [--words 200000] [--agreement 20000] [--parts load,rate,agreement,review] [--json out.json]
//
// The app must be built first (scripts/build.sh).
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.mjs';
import { commandLine, loadLongDocument, round } from './common.mjs';

const { option } = commandLine();
const wordCount = Math.max(1000, Number(option('--words', 200000)) || 200000);
const agreementCount = Math.max(100, Number(option('--agreement', 20000)) || 20000);
const jsonPath = option('--json', '');
const parts = new Set(option('--parts', 'load,rate,agreement,review').split(','));

const LANGUAGES = {
  en: { dictionary: '/usr/share/hunspell/en_US', encoding: 'utf-8' },
  hr: { dictionary: '/usr/share/hunspell/hr_HR', encoding: 'utf-8' },
  sl: { dictionary: '/usr/share/hunspell/sl_SI', encoding: 'iso-8859-2' },
};

// A fixed pseudo-random sequence, so every run checks the same lists.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Words of the dictionary's list (the stems, single words of letters only)
// and as many misspelt variants (two neighbouring letters swapped, or one
// letter doubled).
function wordList(lang, count, seed) {
  const { dictionary, encoding } = LANGUAGES[lang];
  const lines = new TextDecoder(encoding).decode(readFileSync(`${dictionary}.dic`)).split('\n').slice(1);
  const stems = lines.map((line) => line.split(/[/\t ]/)[0]).filter((word) => /^\p{L}{2,}$/u.test(word));
  const next = random(seed);
  const out = [];
  while (out.length < count) {
    const word = stems[Math.floor(next() * stems.length)];
    if (next() < 0.5) {
      out.push(word);
    } else if (next() < 0.5) {
      const at = 1 + Math.floor(next() * (word.length - 1));
      out.push(word.slice(0, at - 1) + word[at] + word[at - 1] + word.slice(at + 1));
    } else {
      const at = Math.floor(next() * word.length);
      out.push(word.slice(0, at + 1) + word.slice(at));
    }
  }
  return out;
}

// The words the command-line tool does not accept, one word per line.
function hunspellMisspelt(lang, words) {
  const { dictionary } = LANGUAGES[lang];
  const output = execFileSync('hunspell', ['-d', dictionary, '-i', 'utf-8', '-l'], {
    input: `${words.join('\n')}\n`, maxBuffer: 256 * 1024 * 1024, encoding: 'utf8',
  });
  return new Set(output.split('\n').filter(Boolean));
}

const tooLong = (word) => Buffer.byteLength(word) > 400;

const hostCall = (name, args) => window.__VELAR__.core.invoke(name, args);

const timedCheck = async (lang, words) => {
  const start = performance.now();
  const wrong = await window.__VELAR__.core.invoke('spelling_check', { lang, words });
  return { ms: performance.now() - start, wrong };
};

// In the page: the review of the loaded document, timed.
const timedReview = async () => {
  const spelling = window.OrlixDocumentProfile.editor().area('spelling');
  let longest = 0;
  let last = performance.now();
  let watching = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (watching) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const start = performance.now();
  const asleep = document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length;
  const steps = spelling.review();
  const shown = await new Promise((resolve) => {
    const poll = () => {
      const buttons = document.querySelectorAll('#writeSpellingDialog .spelling-suggestion, #writeSpellingDialog .spelling-dialog-note');
      const status = document.querySelector('#writeSpellingDialog .spelling-dialog-status');
      if (buttons.length || (status && status.textContent === 'Spelling review complete.')) resolve(performance.now() - start);
      else setTimeout(poll, 2);
    };
    poll();
  });
  watching = false;
  const issues = spelling.issues().length;
  const { scanMs, scanBusyMs, checkMs, words } = await steps;
  spelling.close();
  return { firstSuggestionMs: shown, longestBlockMs: longest, issues, asleep, scanMs, scanBusyMs, checkMs, words };
};

const app = await startApp();
const results = { loadavg: loadavg().map(round), load: {}, wordsPerSecond: {}, correctWordsPerSecond: {}, review: null, agreement: {} };
try {
  app.setScriptTimeout(600000);
  for (const lang of parts.has('load') ? Object.keys(LANGUAGES) : []) {
    const cold = await app.run(timedCheck, lang, ['probe']);
    const warm = await app.run(timedCheck, lang, ['probe']);
    results.load[lang] = round(cold.ms - warm.ms);
  }
  for (const lang of parts.has('rate') ? Object.keys(LANGUAGES) : []) {
    // Half misspelt (a misspelt word costs the engine several times a
    // correct one), then the dictionary's own words only, as running text
    // mostly is.
    const words = wordList(lang, wordCount, 7);
    const { ms } = await app.run(timedCheck, lang, words);
    results.wordsPerSecond[lang] = Math.round(words.length / (ms / 1000));
    const correct = wordList(lang, wordCount * 2, 7).filter((word, index, list) => index % 2 === 0 || list.length < 2);
    const known = correct.filter((word) => !tooLong(word)).slice(0, wordCount);
    const wrong = new Set((await app.run(timedCheck, lang, known)).wrong);
    const accepted = known.filter((word) => !wrong.has(word));
    const timed = await app.run(timedCheck, lang, accepted);
    results.correctWordsPerSecond[lang] = Math.round(accepted.length / (timed.ms / 1000));
  }
  for (const lang of parts.has('agreement') ? Object.keys(LANGUAGES) : []) {
    const words = Array.from(new Set(wordList(lang, agreementCount, 11)));
    const app_ = new Set(await app.run(hostCall, 'spelling_check', { lang, words }));
    const tool = hunspellMisspelt(lang, words);
    const differ = words.filter((word) => app_.has(word) !== tool.has(word));
    results.agreement[lang] = { words: words.length, misspelt: tool.size, disagreements: differ.length, examples: differ.slice(0, 10) };
  }
  if (parts.has('review')) {
    const pages = await loadLongDocument(app);
    await app.waitFor(() => document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length > 20, 60000);
    // The review starts once the pages have settled: far pages asleep and
    // no layout work left (the count of sleeping pages steady for 3 s).
    let steady = 0;
    let last = -1;
    while (steady < 3) {
      const count = await app.run(() => document.querySelectorAll('#pageStack > section.doc-page[data-virtualized-page="1"]').length);
      steady = count === last ? steady + 1 : 0;
      last = count;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
    results.review = { pages, ...(await app.run(timedReview)) };
    for (const key of ['firstSuggestionMs', 'longestBlockMs']) results.review[key] = round(results.review[key]);
  }
} finally {
  await app.close();
}

console.log(`load average ${results.loadavg.join(' ')}`);
for (const lang of Object.keys(LANGUAGES)) {
  const agreement = results.agreement[lang];
  const figures = [];
  if (lang in results.load) figures.push(`dictionary load ${results.load[lang]} ms`);
  if (lang in results.wordsPerSecond) {
    figures.push(`${results.wordsPerSecond[lang].toLocaleString('en')} words/s (half misspelt)`,
      `${results.correctWordsPerSecond[lang].toLocaleString('en')} words/s (correct words)`);
  }
  if (agreement) {
    figures.push(`${agreement.disagreements} disagreements with hunspell over ${agreement.words} words (${agreement.misspelt} misspelt)`
      + (agreement.examples.length ? ` e.g. ${agreement.examples.join(', ')}` : ''));
  }
  if (figures.length) console.log(`${lang}: ${figures.join(', ')}`);
}
const { review } = results;
if (review) {
  console.log(`review of ${review.pages} pages: first suggestion (or the end) after ${review.firstSuggestionMs} ms, `
    + `longest block ${review.longestBlockMs} ms, ${review.issues} issues, ${review.asleep} pages asleep `
    + `(scan of ${review.words} words ${round(review.scanMs)} ms, ${round(review.scanBusyMs)} ms of it working, check ${round(review.checkMs)} ms)`);
}
if (jsonPath) writeFileSync(jsonPath, `${JSON.stringify(results, null, 2)}\n`);
