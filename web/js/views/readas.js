// SPDX-License-Identifier: MIT
// How the input was read, under the function field: the page reads what it
// is given by its content (--input=auto), so a student sees which reading
// was taken and the function it gave, in the program's own form:
//
//   Read as expressions: f(a,b,c) = m(1,2,3,5,7) + d()
//   Read as a truth table: f(a,b) = m(0,2,3) + d() (the first of 2 functions)
import { $ } from '../dom.js';

// `reply` is the worker's answer to a trace request.
export function showReadAs({ trace, readAs, functions }) {
  const box = $('read-as');
  box.hidden = !readAs;
  if (!readAs) return;
  let text = `Read as ${readAs}`;
  if (trace.accepted) text += `: ${trace.function.echo}`;
  if (functions > 1) text += ` (the first of ${functions} functions)`;
  box.textContent = text;
}
