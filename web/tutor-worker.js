// SPDX-License-Identifier: MIT
// The teaching sections' worker: runs the library's qmsop_lesson
// (qmsop_tutor_web.cpp) off the page's thread, beside the page's own worker,
// so that a map or a grade never waits for (or cancels) the main run.
//
// Message in:  {id, line, format: "text"|"json", options}
//   options: {cover: "greedy"|"exact", timeLimit: seconds, kmap, petrick,
//             explain: bool, check: answer or null}
// Messages out: {type: "ready"} once the module is loaded, then per request
//               {id, status, text}   the output (with any message at its end)
//               {id, error}          the run failed
/* global createQmsop */
'use strict';

importScripts('qmsop_web.js');

// The run's status codes (run/run.h), in order.
const STATUSES = ['accepted', 'refused', 'read error', 'write error', 'check failed', 'check unreadable'];

let chunks = [];
const engine = createQmsop({
  onOutput(bytes) {
    chunks.push(bytes.slice());
  },
});

// Copies a string into the module's memory; the caller frees it.
function cString(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(text, pointer, size);
  return pointer;
}

function lesson(module, line, format, options) {
  chunks = [];
  const input = cString(module, line.endsWith('\n') ? line : `${line}\n`);
  const check = options.check == null ? 0 : cString(module, options.check);
  let code;
  try {
    code = module._qmsop_lesson(
      input,
      format === 'json' ? 1 : 0,
      options.cover === 'exact' ? 1 : 0,
      Number(options.timeLimit) || 0,
      options.kmap ? 1 : 0,
      options.petrick ? 1 : 0,
      options.explain ? 1 : 0,
      check,
    );
  } finally {
    module._free(input);
    if (check) module._free(check);
  }
  const text = new TextDecoder().decode(new Uint8Array(chunks.flatMap((chunk) => [...chunk])));
  chunks = [];
  return { status: STATUSES[code] || `status ${code}`, text };
}

engine.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', message: `the engine did not load: ${error}` }),
);

onmessage = async (event) => {
  const { id, line, format, options } = event.data;
  try {
    const module = await engine;
    postMessage({ id, ...lesson(module, line, format, options) });
  } catch (error) {
    postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
