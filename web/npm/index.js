// SPDX-License-Identifier: MIT
// qmsop for JavaScript: the program's one run (qmsop::Run) compiled to
// WebAssembly, as an ES module for Node 20 and browsers.
//
//   import { minimize } from 'qmsop';
//   const { output } = await minimize('f(a,b,c) = m(1,3,5,7) + d(0)\n', { resultOnly: true });
//   // output === 'f(a,b,c) = c\n'
//
// The module (qmsop_wasm.mjs, with the .wasm inlined) is instantiated once, on
// the first call. A call runs to its end on the calling thread: for long
// exact searches, call it from a worker.
import createQmsop from './qmsop_wasm.mjs';

const FORMATS = { text: 0, json: 1, pla: 2, verilog: 3 };
const INPUTS = { function: 0, pla: 1, expr: 2, table: 3, auto: 4 };
const STATUSES = ['accepted', 'refused', 'read-error', 'write-error'];
// The flags of qmsop_npm_run (web/npm/qmsop_npm.cpp).
const FLAGS = { exact: 1, resultOnly: 2, all: 4, strict: 8, pos: 16, perOutput: 32 };

let engine;

function instance() {
  engine ??= createQmsop();
  return engine;
}

// The code of `value` in `table`, or a TypeError naming the option.
function codeOf(table, name, value) {
  if (!Object.hasOwn(table, value)) {
    throw new TypeError(`qmsop: ${name} must be one of ${Object.keys(table).join(', ')}, not ${value}`);
  }
  return table[value];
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
  const timeLimit = options.timeLimit ?? 10;
  if (typeof timeLimit !== 'number' || Number.isNaN(timeLimit)) {
    throw new TypeError('qmsop: timeLimit must be a number of seconds');
  }

  const wasm = await instance();
  const size = wasm.lengthBytesUTF8(text) + 1;
  const input = wasm._malloc(size);
  if (input === 0) {
    throw new RangeError('qmsop: out of memory for the input');
  }
  let reply = 0;
  try {
    wasm.stringToUTF8(text, input, size);
    reply = wasm._qmsop_npm_run(input, formatCode, inputCode, flags, timeLimit);
  } finally {
    wasm._free(input);
  }
  if (reply === 0) {
    throw new RangeError('qmsop: out of memory for the output');
  }
  try {
    const head = new DataView(wasm.HEAPU8.buffer, reply, 12);
    const status = head.getUint32(0, true);
    const outputLength = head.getUint32(4, true);
    const messagesLength = head.getUint32(8, true);
    const decoder = new TextDecoder();
    const start = reply + 12;
    const output = decoder.decode(wasm.HEAPU8.subarray(start, start + outputLength));
    const said = decoder.decode(
      wasm.HEAPU8.subarray(start + outputLength, start + outputLength + messagesLength),
    );
    const result = {
      status: STATUSES[status],
      exitCode: status === 0 ? 0 : 1,
      output,
      messages: said.split('\n').filter((line) => line !== ''),
    };
    if (format === 'json') {
      result.traces = output.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
    }
    return result;
  } finally {
    wasm._free(reply);
  }
}
