// SPDX-License-Identifier: MIT
// The page's worker: runs the library off the page's thread through the npm
// package (web/npm), which web/build unpacks into qmsop/ beside index.html.
// A module worker: js/engine.js starts it with {type: "module"}.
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
import { load, minimize } from './qmsop/index.js';

// Cover "auto": up to this many variables the exact cover, which at this size
// ends well within its time limit; above, the greedy cover.
const EXACT_UP_TO = 8;
// A file's chunks are folded into a Blob each time they reach this size, so
// that a long report moves out of this worker's memory as it is written.
const FOLD_SIZE = 32 << 20;

// The package's options for a run of the page's `options` with `cover`.
function runOptions(options, cover, format) {
  return {
    format,
    input: options.input === 'function' ? 'function' : 'auto',
    exact: cover === 'exact',
    timeLimit: Number(options.timeLimit) || 0,
    pos: Boolean(options.pos),
    traceLimit: Number(options.traceLimit) || 0,
    // The page shows one function's working at a time, and its downloads are
    // what it shows: a PLA's or a table's outputs are minimised one by one.
    perOutput: true,
  };
}

// The page's words for the package's statuses ("read-error": "read error").
const statusOf = (result) => result.status.replaceAll('-', ' ');

// A run with the JSON trace: the package's result, its traces one per
// function (a PLA or a table may hold several). With cover "auto" the greedy
// run comes first, and the exact one follows when the function is small
// enough.
async function traceRun(line, options) {
  const cover = options.cover === 'auto' ? 'greedy' : options.cover;
  const first = await minimize(line, runOptions(options, cover, 'json'));
  if (options.cover !== 'auto' || autoCover(first.traces) === 'greedy') return first;
  return minimize(line, runOptions(options, 'exact', 'json'));
}

// A whole output of `format` as a Blob.
async function fileRun(line, options, format) {
  // "auto" for a line the page has not run: a short trace says how many
  // variables it has.
  let cover = options.cover;
  if (cover === 'auto') {
    const probe = await minimize(line, runOptions({ ...options, traceLimit: 1 }, 'greedy', 'json'));
    cover = autoCover(probe.traces);
  }
  const blobs = [];
  let parts = [];
  let size = 0;
  const result = await minimize(line, {
    ...runOptions(options, cover, format),
    onOutput(chunk) {
      parts.push(chunk);
      size += chunk.length;
      if (size >= FOLD_SIZE) {
        blobs.push(new Blob(parts));
        parts = [];
        size = 0;
      }
    },
  });
  return { status: statusOf(result), blob: new Blob([...blobs, ...parts]) };
}

// The cover "auto" picks for the functions of these traces: exact when each
// has at most EXACT_UP_TO variables (a refused input: greedy). A PLA's
// outputs minimised together make one trace, with its inputs.
function autoCover(traces) {
  const variables = (trace) => (trace.function ? trace.function.variables.length : (trace.inputs ?? []).length);
  const small = traces.every((trace) => trace.accepted && variables(trace) <= EXACT_UP_TO);
  return traces.length > 0 && small ? 'exact' : 'greedy';
}

load().then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', message: `the engine did not load: ${error}` }),
);

onmessage = async (event) => {
  const { id, kind, line, options, format } = event.data;
  try {
    if (kind === 'trace') {
      const result = await traceRun(line, options);
      if (result.traces.length === 0) throw new Error(result.messages.at(-1) ?? 'the run wrote no trace');
      const note = result.messages.map((text) => / is read as (.*) \(--input=auto\)$/.exec(text)).find(Boolean);
      postMessage({
        id,
        type: 'trace',
        status: statusOf(result),
        trace: result.traces[0],
        readAs: note ? note[1] : null,
        functions: result.traces.length,
      });
    } else {
      postMessage({ id, type: 'file', ...(await fileRun(line, options, format)) });
    }
  } catch (error) {
    postMessage({ id, type: 'error', message: String(error && error.message ? error.message : error) });
  }
};
