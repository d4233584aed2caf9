// SPDX-License-Identifier: MIT
// qmsop for JavaScript: the program's one run (qmsop::Run) compiled to
// WebAssembly, as an ES module for Node 20 and browsers (the web page's
// workers run it too).
//
//   import { minimize } from 'qmsop';
//   const { output } = await minimize('f(a,b,c) = m(1,3,5,7) + d(0)\n', { resultOnly: true });
//   // output === 'f(a,b,c) = c\n'
//
// The module (qmsop_wasm.mjs, with the .wasm inlined) is instantiated once, on
// the first call (or by load()). A call runs to its end on the calling
// thread: for long exact searches, call it from a worker.
import createQmsop from './qmsop_wasm.mjs';

const FORMATS = { text: 0, json: 1, pla: 2, verilog: 3, latex: 4, markdown: 5 };
const INPUTS = { function: 0, pla: 1, expr: 2, table: 3, auto: 4 };
// The run's statuses (run/run.h), in order.
const STATUSES = ['accepted', 'refused', 'read-error', 'write-error', 'check-failed', 'check-unreadable'];
// The flags of qmsop_npm_run (web/npm/qmsop_npm.cpp).
const FLAGS = {
  exact: 1,
  resultOnly: 2,
  all: 4,
  strict: 8,
  pos: 16,
  perOutput: 32,
  kmap: 64,
  petrick: 128,
  explain: 256,
};

let engine;
// The receiver of the running call's output chunks (a call runs to its end
// before the next starts, so there is one at a time).
let sink = null;

function instance() {
  engine ??= createQmsop({ onOutput: (bytes) => sink(bytes) });
  return engine;
}

/**
 * Instantiates the WebAssembly module, once; resolves when it is ready and
 * rejects when it cannot load.
 * @returns {Promise<void>}
 */
export async function load() {
  await instance();
}

// The code of `value` in `table`, or a TypeError naming the option.
function codeOf(table, name, value) {
  if (!Object.hasOwn(table, value)) {
    throw new TypeError(`qmsop: ${name} must be one of ${Object.keys(table).join(', ')}, not ${value}`);
  }
  return table[value];
}

// A number option, or a TypeError naming it.
function numberOf(options, name, fallback) {
  const value = options[name] ?? fallback;
  if (typeof value !== 'number' || Number.isNaN(value)) {
    throw new TypeError(`qmsop: ${name} must be a number`);
  }
  return value;
}

// Copies `text` into the module's memory as a C string; the caller frees it.
function cString(wasm, text) {
  const size = wasm.lengthBytesUTF8(text) + 1;
  const pointer = wasm._malloc(size);
  if (pointer === 0) {
    throw new RangeError('qmsop: out of memory for the input');
  }
  wasm.stringToUTF8(text, pointer, size);
  return pointer;
}

// The receiver of one call's output: `onOutput`'s, with a copy of each chunk,
// or one that decodes the chunks into `text`. An error thrown by onOutput is
// kept, the chunks after it dropped, and thrown once the run has ended.
function receiver(onOutput) {
  const decoder = new TextDecoder();
  const got = { text: '', error: null };
  got.take = (bytes) => {
    if (got.error) return;
    if (!onOutput) {
      got.text += decoder.decode(bytes, { stream: true });
      return;
    }
    try {
      onOutput(bytes.slice());
    } catch (error) {
      got.error = { error };
    }
  };
  got.end = () => {
    if (got.error) throw got.error.error;
    got.text += decoder.decode();
  };
  return got;
}

// The teaching options work on a sum of products in text (kmap in JSON too),
// as the command line's: else a TypeError, as it gives a usage error.
function checkLessons(options, format) {
  const textOnly = options.check != null || options.petrick || options.explain;
  if (!textOnly && !options.kmap) return;
  if (options.pos) {
    throw new TypeError('qmsop: check, petrick, kmap and explain cannot be combined with pos');
  }
  if (format !== 'text' && (textOnly || format !== 'json')) {
    throw new TypeError(`qmsop: check, petrick and explain write text only (kmap text or json), not ${format}`);
  }
}

/**
 * Runs qmsop on `text` (one function line, or a whole input with `all`, a PLA,
 * an expression, a truth table) and returns what the program would write.
 * @param {string} text
 * @param {import('./index.js').MinimizeOptions} [options]
 * @returns {Promise<import('./index.js').MinimizeResult>}
 */
export async function minimize(text, options = {}) {
  if (typeof text !== 'string') {
    throw new TypeError('qmsop: the input must be a string');
  }
  const format = options.format ?? 'text';
  const formatCode = codeOf(FORMATS, 'format', format);
  const inputCode = codeOf(INPUTS, 'input', options.input ?? 'function');
  let flags = 0;
  for (const [name, bit] of Object.entries(FLAGS)) {
    if (options[name]) {
      flags |= bit;
    }
  }
  const timeLimit = numberOf(options, 'timeLimit', 10);
  const traceLimit = numberOf(options, 'traceLimit', 0);
  if (options.check != null && typeof options.check !== 'string') {
    throw new TypeError('qmsop: check must be a string (the answer to grade)');
  }
  checkLessons(options, format);
  if (options.onOutput != null && typeof options.onOutput !== 'function') {
    throw new TypeError('qmsop: onOutput must be a function');
  }

  const wasm = await instance();
  const output = receiver(options.onOutput);
  let reply = 0;
  const input = cString(wasm, text);
  let check = 0;
  try {
    check = options.check == null ? 0 : cString(wasm, options.check);
    sink = output.take;
    reply = wasm._qmsop_npm_run(input, formatCode, inputCode, flags, timeLimit, traceLimit, check);
  } finally {
    sink = null;
    wasm._free(input);
    if (check !== 0) wasm._free(check);
  }
  if (reply === 0) {
    throw new RangeError('qmsop: out of memory for the messages');
  }
  let status;
  let said;
  try {
    const head = new DataView(wasm.HEAPU8.buffer, reply, 8);
    status = head.getUint32(0, true);
    const start = reply + 8;
    said = new TextDecoder().decode(wasm.HEAPU8.subarray(start, start + head.getUint32(4, true)));
  } finally {
    wasm._free(reply);
  }
  output.end();
  const result = {
    status: STATUSES[status],
    exitCode: status === 0 ? 0 : STATUSES[status] === 'check-unreadable' ? 2 : 1,
    output: output.text,
    messages: said.split('\n').filter((line) => line !== ''),
  };
  if (format === 'json' && !options.onOutput) {
    result.traces = result.output.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
  }
  return result;
}
