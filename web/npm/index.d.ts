// SPDX-License-Identifier: MIT
// Types of the qmsop package: one call, minimize(text, options).

/** The options of one run; each is the command-line option of the same name. */
export interface MinimizeOptions {
  /** --format: the output's format (default 'text'). */
  format?: 'text' | 'json' | 'pla' | 'verilog';
  /** --input: what `text` holds (default 'function', one function line). */
  input?: 'function' | 'pla' | 'expr' | 'table' | 'auto';
  /** --exact: the fewest products, with a certificate. */
  exact?: boolean;
  /** --time-limit: the exact search's budget in seconds (default 10; 0: none). */
  timeLimit?: number;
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
}

/** What one run wrote and how it ended. */
export interface MinimizeResult {
  /** How the run ended; the program's exit status is `exitCode`. */
  status: 'accepted' | 'refused' | 'read-error' | 'write-error';
  /** 0 when every function was accepted, 1 otherwise (as the program exits). */
  exitCode: 0 | 1;
  /** What the program writes to standard output, in the chosen format. */
  output: string;
  /** What it writes to standard error, one entry per line: "qmsop: warning: ...". */
  messages: string[];
  /** With format 'json': the traces of `output` parsed, one per function or PLA output. */
  traces?: unknown[];
}

/**
 * Runs qmsop on `text` and returns what the program would write. The
 * WebAssembly module is instantiated on the first call.
 * @throws TypeError for an unknown format, input or a time limit that is not a number.
 */
export function minimize(text: string, options?: MinimizeOptions): Promise<MinimizeResult>;
