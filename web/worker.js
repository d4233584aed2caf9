// SPDX-License-Identifier: MIT
// The page's worker: runs the library (qmsop_web.wasm) off the page's thread.
//
// Messages in:  {id, kind: "trace", line, options}     a run with the JSON trace
//               {id, kind: "file", line, options, format}  a whole output as a file
//   options: {cover: "auto"|"greedy"|"exact", timeLimit: seconds, pos: bool, traceLimit: n,
//             input: "auto" (the reader picked by content) | "function"}
//   cover "auto": the exact cover for a function of up to EXACT_UP_TO
//   variables, the greedy cover above (the trace's options.cover says which).
//   format:  "text" | "json" | "pla" | "verilog" | "latex" | "markdown"
// Messages out: {type: "ready"} once the module is loaded, then per request
//               {id, type: "trace", status, trace, readAs, functions}
//                 the first function's JSON document, how the input was read
//                 ("expressions", "a truth table", ...; null for the function
//                 line) and how many functions it holds
//               {id, type: "file", status, blob}     the output, as a Blob
//               {id, type: "error", message}  the worker must then be restarted
// The page cancels a run by terminating this worker and starting a new one.
/* global createQmsop */
'use strict';

importScripts('qmsop_web.js');

const FORMATS = { text: 0, json: 1, pla: 2, verilog: 3, latex: 4, markdown: 5 };
const STATUSES = ['accepted', 'refused', 'read error', 'write error'];
// Cover "auto": up to this many variables the exact cover, which at this size
// ends well within its time limit; above, the greedy cover.
const EXACT_UP_TO = 8;

// The output of the run in progress: chunks, and for a file, Blobs of the
// chunks before them, so that a long report moves out of this worker's memory
// as it is written.
let parts = [];
let partsSize = 0;
let folded = null;
const FOLD_SIZE = 32 << 20;
// The run's messages (qmsop: note: ..., warnings, refusals), one per line.
let messages = '';

const engine = createQmsop({
  onOutput(bytes) {
    parts.push(bytes.slice());
    partsSize += bytes.length;
    if (folded && partsSize >= FOLD_SIZE) {
      folded.push(new Blob(parts));
      parts = [];
      partsSize = 0;
    }
  },
  onMessages(bytes) {
    messages = new TextDecoder().decode(bytes);
  },
});

// Runs the library once and returns its status and output: the chunks, or
// for a file (`asFile`) the Blobs and chunks in order.
function run(module, line, options, format, asFile = false) {
  parts = [];
  partsSize = 0;
  folded = asFile ? [] : null;
  messages = '';
  const size = module.lengthBytesUTF8(line) + 1;
  const input = module._malloc(size);
  module.stringToUTF8(line, input, size);
  let code;
  try {
    code = module._qmsop_run(
      input,
      FORMATS[format],
      options.cover === 'exact' ? 1 : 0,
      Number(options.timeLimit) || 0,
      options.pos ? 1 : 0,
      Number(options.traceLimit) || 0,
      options.input === 'function' ? 0 : 1,
    );
  } finally {
    module._free(input);
  }
  const output = asFile ? [...folded, ...parts] : parts;
  parts = [];
  folded = null;
  return { status: STATUSES[code] || `status ${code}`, output };
}

engine.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', message: `the engine did not load: ${error}` }),
);

onmessage = async (event) => {
  const { id, kind, line, options, format } = event.data;
  try {
    const module = await engine;
    if (kind === 'trace') {
      const { status, documents } = traceRun(module, line, options);
      const note = / is read as (.*) \(--input=auto\)$/m.exec(messages);
      postMessage({
        id,
        type: 'trace',
        status,
        trace: JSON.parse(documents[0]),
        readAs: note ? note[1] : null,
        functions: documents.length,
      });
    } else {
      // "auto" for a line the page has not run: a short trace says how many
      // variables it has.
      const probe = () => traceDocuments(run(module, line, { ...options, cover: 'greedy', traceLimit: 1 }, 'json')).documents;
      const cover = options.cover === 'auto' ? autoCover(probe()) : options.cover;
      const { status, output } = run(module, line, { ...options, cover }, format, true);
      postMessage({ id, type: 'file', status, blob: new Blob(output) });
    }
  } catch (error) {
    postMessage({ id, type: 'error', message: String(error && error.message ? error.message : error) });
  }
};

// A run with the JSON trace: its status and its documents, one per function
// (a PLA or a table may hold several). With cover "auto" the greedy run comes
// first, and the exact one follows when the function is small enough.
function traceRun(module, line, options) {
  const cover = options.cover === 'auto' ? 'greedy' : options.cover;
  const first = traceDocuments(run(module, line, { ...options, cover }, 'json'));
  if (options.cover !== 'auto' || autoCover(first.documents) === 'greedy') return first;
  return traceDocuments(run(module, line, { ...options, cover: 'exact' }, 'json'));
}

function traceDocuments({ status, output }) {
  return { status, documents: new TextDecoder().decode(concat(output)).split('\n').filter(Boolean) };
}

// The cover "auto" picks for the functions of these trace documents: exact
// when each has at most EXACT_UP_TO variables (a refused input: greedy). A
// PLA's outputs minimised together make one document, with its inputs.
function autoCover(documents) {
  const traces = documents.map((text) => JSON.parse(text));
  const variables = (trace) => (trace.function ? trace.function.variables.length : (trace.inputs ?? []).length);
  const small = traces.every((trace) => trace.accepted && variables(trace) <= EXACT_UP_TO);
  return traces.length > 0 && small ? 'exact' : 'greedy';
}

// Joins the output chunks into one array of bytes.
function concat(chunks) {
  let total = 0;
  for (const chunk of chunks) total += chunk.length;
  const all = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}
