// SPDX-License-Identifier: MIT
// Types of the qmsop package: minimize(text, options), and load().

/** The options of one run; each is the command-line option of the same name. */
export interface MinimizeOptions {
  /** --format: the output's format (default 'text'). */
  format?: 'text' | 'json' | 'pla' | 'verilog' | 'latex' | 'markdown';
  /** --input: what `text` holds (default 'function', one function line). */
  input?: 'function' | 'pla' | 'expr' | 'table' | 'auto';
  /** --exact: the fewest products, with a certificate. */
  exact?: boolean;
  /** --time-limit: the exact search's budget in seconds (default 10; 0: none). */
  timeLimit?: number;
  /** --trace-limit: the most entries of each list of the JSON trace (default 0: all). */
  traceLimit?: number;
  /** --result-only: only the result line of each function. */
  resultOnly?: boolean;
  /** --all: one function per line until the end of `text`. */
  all?: boolean;
  /** --strict: a warning refuses the input. */
  strict?: boolean;
  /** --pos: a product of sums. */
  pos?: boolean;
  /** --per-output: a PLA's outputs each minimised alone (by default they share products). */
  perOutput?: boolean;
  /** --kmap: the Karnaugh map (text; with format 'json', the trace's "kmap" member). */
  kmap?: boolean;
  /** --petrick: Petrick's method on the cyclic core (text). */
  petrick?: boolean;
  /** --explain: why each product of the cover was chosen (text). */
  explain?: boolean;
  /** --check: grades this answer, a sum of products, against the function (text). */
  check?: string;
  /**
   * Receives the output in chunks (copies, at most 1 MiB each) as it is
   * written, in place of `output`: a long report is never held whole. An
   * error it throws ends the call (once the run has ended) with that error.
   */
  onOutput?: (chunk: Uint8Array) => void;
}

/** What one run wrote and how it ended. */
export interface MinimizeResult {
  /** How the run ended; the program's exit status is `exitCode`. */
  status: 'accepted' | 'refused' | 'read-error' | 'write-error' | 'check-failed' | 'check-unreadable';
  /** The program's exit status: 0 accepted, 2 an answer to check that cannot be read, else 1. */
  exitCode: 0 | 1 | 2;
  /** What the program writes to standard output, in the chosen format ('' with onOutput). */
  output: string;
  /** What it writes to standard error, one entry per line: "qmsop: warning: ...". */
  messages: string[];
  /** With format 'json' (and no onOutput): the traces of `output` parsed, one per function or PLA output. */
  traces?: unknown[];
}

/**
 * Runs qmsop on `text` and returns what the program would write. The
 * WebAssembly module is instantiated on the first call.
 * @throws TypeError for an unknown format or input, a limit that is not a
 * number, a check that is not a string, an onOutput that is not a function,
 * or what the command line refuses as a usage error: kmap, petrick, explain
 * or check with pos, or with a format other than text (kmap: text or json).
 */
export function minimize(text: string, options?: MinimizeOptions): Promise<MinimizeResult>;

/** Instantiates the WebAssembly module (once); rejects when it cannot load. */
export function load(): Promise<void>;
