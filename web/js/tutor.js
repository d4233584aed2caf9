// SPDX-License-Identifier: MIT
// The teaching sections of the page: the Karnaugh map (SVG, downloadable),
// Petrick's method, a field that grades an answer, and a note on whether the
// greedy cover is minimal. They run in a worker of their own
// (tutor-worker.js), after each result the page shows, for the function in
// the input field and the page's cover option.
import { $, h } from './dom.js';
import { kmapSvg } from './kmap-svg.js';
import { GREEDY_NOTE } from './views/result.js';

const WORKER_URL = new URL('../tutor-worker.js', import.meta.url);

// One request at a time; a newer one wins.
class Lessons {
  constructor() {
    this.nextId = 1;
    this.waiting = new Map();
    this.worker = new Worker(WORKER_URL, { type: 'module' });
    this.worker.onmessage = ({ data }) => {
      const done = this.waiting.get(data.id);
      if (!done) return;
      this.waiting.delete(data.id);
      if (data.error) done.reject(new Error(data.error));
      else done.resolve(data);
    };
  }

  ask(line, format, options) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ id, line, format, options });
    });
  }
}

function buildSection() {
  const svgBox = h('div', { id: 'kmap', class: 'kmap' });
  const download = h('button', { id: 'kmap-download', type: 'button', disabled: true }, 'Download SVG');
  const section = h(
    'section',
    { id: 'tutor-section', 'aria-labelledby': 'kmap-heading' },
    h('h2', { id: 'kmap-heading' }, '5. Karnaugh map'),
    h('p', { class: 'hint' }, 'Each chosen product is a loop; loops wrap at the edges. A cell shows its value ' +
      '(- for a don\u2019t-care) and, in its corner, its number.'),
    h('p', { id: 'kmap-note', class: 'note', hidden: true }),
    svgBox,
    h('div', { class: 'downloads' }, download),
    h('p', { id: 'greedy-note' }),
    h('h2', { id: 'petrick-heading' }, '6. Petrick\u2019s method'),
    h('pre', { id: 'petrick', class: 'mono' }),
    h('h2', { id: 'check-heading' }, '7. Check an answer'),
    h(
      'form',
      { id: 'check-form', class: 'check-form', autocomplete: 'off' },
      h('label', { for: 'check-answer' }, 'Your sum of products '),
      h('input', { id: 'check-answer', type: 'text', spellcheck: 'false', placeholder: "a'b + c" }),
      h('button', { id: 'check-run', type: 'submit' }, 'Check'),
    ),
    h('pre', { id: 'check-output', class: 'mono', 'aria-live': 'polite' }),
  );
  $('result-section').after(section);
  const nav = document.querySelector('nav.steps');
  if (nav) {
    nav.append(' · ', h('a', { href: '#tutor-section' }, '5. Map'), ' · ',
      h('a', { href: '#petrick-heading' }, '6. Petrick'), ' · ', h('a', { href: '#check-heading' }, '7. Check'));
  }
}

// The options of the result shown: its cover is the one the page's run used
// (for "auto", the one it chose).
function pageOptions() {
  const form = $('form');
  const chosen = form.elements.cover ? form.elements.cover.value : 'greedy';
  return {
    cover: chosen === 'auto' ? ($('result').dataset.cover ?? 'greedy') : chosen,
    timeLimit: Math.max(0.1, Number($('time-limit')?.value) || 10),
  };
}

// The part of a text run after its result line.
const afterResult = (text) => text.slice(text.indexOf('\n') + 1).trimEnd();

async function showLessons(lessons, line) {
  const options = pageOptions();
  const [map, text] = await Promise.all([
    lessons.ask(line, 'json', { ...options, kmap: true }),
    lessons.ask(line, 'text', { ...options, petrick: true, explain: options.cover === 'greedy' }),
  ]);
  let kmap = null;
  try {
    kmap = JSON.parse(map.text.split('\n')[0]).kmap ?? null;
  } catch {
    kmap = null;
  }
  const box = $('kmap');
  const download = $('kmap-download');
  box.replaceChildren();
  $('kmap-note').hidden = kmap !== null;
  $('kmap-note').textContent = kmap ? '' : 'A Karnaugh map is drawn for 2 to 6 variables.';
  download.disabled = kmap === null;
  if (kmap) {
    const svg = kmapSvg(kmap, `Karnaugh map of ${line}`);
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    box.append(document.importNode(doc.documentElement, true));
    download.onclick = () => {
      const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      const a = h('a', { href: url, download: 'kmap.svg' });
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    };
  }
  const body = afterResult(text.text);
  const note = /^ {2}note: (.*)$/m.exec(body);
  $('greedy-note').textContent = note
    ? `Greedy cover: ${note[1]}.`
    : options.cover === 'exact'
      ? ''
      : GREEDY_NOTE;
  const petrick = body.indexOf("Petrick's method:");
  $('petrick').textContent = petrick >= 0 ? body.slice(petrick) : body;
}

async function check(lessons) {
  const answer = $('check-answer').value.trim();
  const output = $('check-output');
  if (!answer) {
    output.textContent = 'Type a sum of products first.';
    return;
  }
  const { status, text } = await lessons.ask($('fn').value, 'text', { ...pageOptions(), check: answer });
  output.textContent = afterResult(text);
  output.dataset.status = status;
}

function init() {
  if (!$('result-section') || !$('fn')) return;
  buildSection();
  const lessons = new Lessons();
  let shown = '';
  // After each result the page shows, for the line it was run on.
  new MutationObserver(() => {
    const line = $('fn').value;
    const result = $('result').textContent;
    const key = `${line}\n${result}\n${$('result').dataset.cover}`;
    if (!result || key === shown) return;
    shown = key;
    $('check-output').textContent = '';
    showLessons(lessons, line).catch((error) => {
      $('petrick').textContent = `The teaching sections failed: ${error.message}`;
    });
  }).observe($('result'), { childList: true, characterData: true, subtree: true, attributeFilter: ['data-cover'] });
  $('check-form').addEventListener('submit', (event) => {
    event.preventDefault();
    check(lessons).catch((error) => {
      $('check-output').textContent = `The check failed: ${error.message}`;
    });
  });
}

init();
