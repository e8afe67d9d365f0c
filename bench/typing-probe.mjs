// Typing probes shared by the benchmarks: keystroke-to-next-paint times,
// frame gaps and balancing slices recorded in the page while real keys are
// typed, and the same-run reference (a bare content-editable box in a frame
// of its own, with the app's style sheets and a page's font and width).
import { percentile, round } from './common.mjs';

export const TEXT = 'the river carries silt to the delta and students write about it ';

// Runs in the page: starts recording keystroke latencies and frame gaps.
// With `inReference` the keys go to the reference frame's document, and its
// window's clock and frames are used.
function startRecording(inReference) {
  const frame = inReference ? document.getElementById('benchReferenceFrame') : null;
  const win = frame ? frame.contentWindow : window;
  const doc = win.document;
  const record = { latencies: [], handled: [], frames: [], slices: [], running: true };
  let pressed = 0;
  // Bubbling on the document: runs after the editor's own input handlers.
  const onInput = () => { if (pressed) record.handled.push(win.performance.now() - pressed); pressed = 0; };
  doc.addEventListener('input', onInput);
  const channel = new win.MessageChannel();
  let waiting = [];
  channel.port1.onmessage = () => {
    const now = win.performance.now();
    for (const stamp of waiting) record.latencies.push(now - stamp);
    waiting = [];
  };
  const onKey = (event) => {
    const stamp = event.timeStamp;
    pressed = stamp;
    win.requestAnimationFrame(() => {
      waiting.push(stamp);
      channel.port2.postMessage(0);
    });
  };
  doc.addEventListener('keydown', onKey, true);
  let last = 0;
  const tick = (time) => {
    if (last) record.frames.push(time - last);
    last = time;
    const stats = window.OrlixDocumentProfile.reflow().liveStats();
    if (stats) {
      record.slices.push(stats.maxSliceMs);
      window.OrlixDocumentProfile.reflow().resetLiveStats();
    }
    if (record.running) win.requestAnimationFrame(tick);
  };
  win.requestAnimationFrame(tick);
  record.stop = () => {
    record.running = false;
    doc.removeEventListener('keydown', onKey, true);
    doc.removeEventListener('input', onInput);
  };
  window.__typingRecord = record;
  return true;
}

function stopRecording() {
  const record = window.__typingRecord;
  record.stop();
  return { latencies: record.latencies, handled: record.handled, frames: record.frames, slices: record.slices };
}

// Runs in the page: a bare content-editable box in a frame of its own over
// the workspace, with the app's style sheets (so the same fonts) and the
// font, size, line height and width of a page content box, holding the text
// of the first paragraphs of page 1, the caret at its end. The frame's
// document has no listener of any editor module: typing into it costs what
// the web engine alone costs in this window.
async function addReferenceBox() {
  const t = window.__orlixLive;
  const source = t.box(t.pages()[0]);
  const style = getComputedStyle(source);
  const frame = document.createElement('iframe');
  frame.id = 'benchReferenceFrame';
  Object.assign(frame.style, {
    position: 'fixed', left: '40px', top: '120px', zIndex: '100000', background: '#fff',
    width: `${source.clientWidth + 40}px`, height: '420px', border: '1px solid #999',
  });
  document.body.appendChild(frame);
  const doc = frame.contentDocument;
  for (const sheet of document.querySelectorAll('link[rel="stylesheet"]')) {
    const link = doc.createElement('link');
    link.rel = 'stylesheet';
    link.href = sheet.href;
    doc.head.appendChild(link);
  }
  const reference = doc.createElement('div');
  reference.setAttribute('contenteditable', 'true');
  reference.setAttribute('spellcheck', 'false');
  Object.assign(reference.style, {
    width: `${source.clientWidth}px`, margin: '8px', padding: '0', outline: 'none', background: '#fff',
    fontFamily: style.fontFamily, fontSize: style.fontSize, lineHeight: style.lineHeight, color: style.color,
  });
  const paragraphs = Array.from(source.children).filter((element) => element.matches('p')).slice(0, 4);
  for (const paragraph of paragraphs) {
    const copy = doc.createElement('p');
    copy.textContent = paragraph.textContent;
    reference.appendChild(copy);
  }
  doc.body.style.margin = '0';
  doc.body.appendChild(reference);
  await t.frames(4);
  frame.focus();
  reference.focus();
  const range = doc.createRange();
  range.selectNodeContents(reference.lastElementChild || reference);
  range.collapse(false);
  const selection = frame.contentWindow.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  await t.frames(2);
  return doc.activeElement === reference;
}

function removeReferenceBox() {
  const frame = document.getElementById('benchReferenceFrame');
  const text = frame ? frame.contentDocument.body.textContent : '';
  if (frame) frame.remove();
  return text.length;
}

// Types the keys into whatever holds the caret and summarizes the record.
export async function typeKeys(app, keyCount, inReference = false) {
  await app.run(startRecording, inReference);
  for (let i = 0; i < keyCount; i += 1) {
    await app.keys(TEXT[i % TEXT.length]);
    await app.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
  }
  await app.run(() => window.__orlixLive.frames(6));
  const record = await app.run(stopRecording);
  const hydrated = await app.run(() => window.OrlixDocumentProfile.layout().runtime.state().hydratedPages);
  return {
    hydratedAfter: hydrated,
    samples: record.latencies.length,
    p50: round(percentile(record.latencies, 50)),
    p95: round(percentile(record.latencies, 95)),
    max: round(Math.max(...record.latencies)),
    handledP95: round(percentile(record.handled, 95)),
    longestFrame: round(Math.max(0, ...record.frames)),
    longestSlice: round(Math.max(0, ...record.slices)),
  };
}

export async function typeInReference(app, keyCount) {
  if (!(await app.run(addReferenceBox))) throw new Error('The reference box did not take the focus.');
  let result;
  let before = 0;
  try {
    before = await app.run(() => document.getElementById('benchReferenceFrame').contentDocument.body.textContent.length);
    result = await typeKeys(app, keyCount, true);
  } finally {
    const after = await app.run(removeReferenceBox);
    // Keys that did not reach the box would make the reference meaningless.
    if (result && after - before < keyCount) throw new Error(`The reference box took ${after - before} of ${keyCount} keys.`);
  }
  return result;
}
