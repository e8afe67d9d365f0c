// Generates the benchmark's student document: the editor's own new-document
// record with its `html` member filled with paragraphs and headings of essay
// prose (English with some Croatian and Slovenian quotations, so the UTF-8 path
// sees multi-byte characters), up to a wanted number of UTF-8 bytes.
import { loadDocumentModules } from '../../tests/editor/document-modules.mjs';

// Small, seeded generator so every run writes the same prose.
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NOUNS = [
  'river', 'basin', 'floodplain', 'sediment', 'channel', 'wetland', 'catchment', 'estuary', 'tributary',
  'meander', 'levee', 'delta', 'aquifer', 'watershed', 'current', 'bank', 'valley', 'dam', 'reservoir',
  'settlement', 'harbour', 'trade route', 'bridge', 'mill', 'fishery', 'farmland', 'forest', 'climate',
  'rainfall', 'drought', 'policy', 'community', 'survey', 'measurement', 'station', 'record', 'archive',
  'map', 'model', 'hypothesis', 'sample', 'evidence', 'argument', 'source', 'author', 'chapter', 'table',
];
const VERBS = [
  'shapes', 'carries', 'erodes', 'deposits', 'supports', 'limits', 'connects', 'divides', 'feeds',
  'changes', 'reveals', 'suggests', 'shows', 'confirms', 'challenges', 'explains', 'affects', 'protects',
  'threatens', 'documents', 'describes', 'measures', 'records', 'follows', 'crosses', 'drains',
];
const ADJECTIVES = [
  'seasonal', 'shallow', 'braided', 'fertile', 'regulated', 'historic', 'upstream', 'downstream',
  'lowland', 'alpine', 'navigable', 'polluted', 'restored', 'protected', 'gradual', 'sudden', 'annual',
  'local', 'regional', 'careful', 'recent', 'earlier', 'detailed', 'limited', 'broad', 'narrow',
];
const LINKS = [
  'However,', 'In addition,', 'For this reason,', 'As a result,', 'By contrast,', 'In the nineteenth century,',
  'According to the survey,', 'Taken together,', 'At the same time,', 'Later,', 'In practice,',
];
const PLACES = ['the Sava', 'the Drava', 'the Danube', 'the Kupa', 'the Mura', 'the Soča', 'Ljubljana', 'Zagreb', 'Osijek', 'Maribor'];
const QUOTES = [
  '„Rijeka je žila kucavica cijelog kraja“', '„Reka je tekla počasi čez ravnico“', '„Ovdje se vode spajaju“',
  '„Mlinarji so živeli ob vodi“', '„Poplave su došle svake jeseni“',
];

function pick(random, list) {
  return list[Math.floor(random() * list.length)];
}

function sentence(random) {
  const parts = [];
  if (random() < 0.3) parts.push(pick(random, LINKS));
  const subject = `${random() < 0.5 ? 'the' : 'each'} ${pick(random, ADJECTIVES)} ${pick(random, NOUNS)}`;
  parts.push(parts.length === 0 ? subject[0].toUpperCase() + subject.slice(1) : subject);
  parts.push(pick(random, VERBS));
  parts.push(`the ${pick(random, NOUNS)} of ${pick(random, PLACES)}`);
  if (random() < 0.4) parts.push(`and the ${pick(random, ADJECTIVES)} ${pick(random, NOUNS)} around it`);
  if (random() < 0.15) parts.push(`(${1800 + Math.floor(random() * 220)}, p. ${1 + Math.floor(random() * 300)})`);
  let text = `${parts.join(' ')}.`;
  if (random() < 0.06) text += ` One informant put it simply: ${pick(random, QUOTES)}.`;
  return text;
}

function paragraphHtml(random, blockId) {
  const count = 3 + Math.floor(random() * 6);
  const sentences = [];
  for (let i = 0; i < count; i += 1) {
    let text = sentence(random);
    const style = random();
    if (style < 0.05) text = `<strong>${text}</strong>`;
    else if (style < 0.1) text = `<em>${text}</em>`;
    else if (style < 0.12) text = `<span style="color: #2563eb">${text}</span>`;
    sentences.push(text);
  }
  return `<p data-doc-block-id="${blockId}">${sentences.join(' ')}</p>`;
}

// A document record whose html member holds at least `htmlBytes` UTF-8 bytes.
export function makeDocument({ htmlBytes, seed = 20260201 }) {
  const scope = loadDocumentModules();
  const model = scope.OrlixDocumentModel;
  const ids = scope.OrlixDocumentIds;
  const doc = JSON.parse(JSON.stringify(model.newDocument({ title: 'Rivers of the Pannonian Basin', language: 'en' })));
  const random = seededRandom(seed);
  const blocks = [];
  let bytes = 0;
  let section = 0;
  while (bytes < htmlBytes) {
    let block;
    if (blocks.length % 24 === 0) {
      section += 1;
      block = `<h2 data-doc-block-id="${ids.newObjectId('block')}">${section}. ${pick(random, ADJECTIVES)} ${pick(random, NOUNS)}s of ${pick(random, PLACES)}</h2>`;
    } else {
      block = paragraphHtml(random, ids.newObjectId('block'));
    }
    blocks.push(block);
    bytes += Buffer.byteLength(block, 'utf8');
  }
  doc.html = blocks.join('');
  return { doc, blockCount: blocks.length, random };
}

// The same document after the student rewrote one paragraph near the end.
export function editedDocument(doc, random) {
  const copy = { ...doc };
  const cut = doc.html.lastIndexOf('<p data-doc-block-id=');
  copy.html = `${doc.html.slice(0, cut)}${paragraphHtml(random, 'block-edited-000001')}${doc.html.slice(doc.html.indexOf('</p>', cut) + 4)}`;
  copy.updatedAt = '2026-03-01T12:00:00.000Z';
  return copy;
}
