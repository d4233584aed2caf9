// SPDX-License-Identifier: MIT
// The teaching sections' worker: runs the library with --kmap, --petrick,
// --explain or --check through the npm package (web/npm, unpacked into
// qmsop/ beside index.html) off the page's thread, beside the page's own
// worker, so that a map or a grade never waits for (or cancels) the main run.
// A module worker: js/tutor.js starts it with {type: "module"}.
//
// Message in:  {id, line, format: "text"|"json", options}
//   options: {cover: "greedy"|"exact", timeLimit: seconds, kmap, petrick,
//             explain: bool, check: answer or null}
//   format "text" is the result line (-r) and the chosen sections; "json"
//   the trace, with its "kmap" member (petrick, explain and check are text
//   only, and left out).
// Messages out: {type: "ready"} once the module is loaded, then per request
//               {id, status, text}   the output (with any message at its end)
//               {id, error}          the run failed
import { load, minimize } from './qmsop/index.js';

async function lesson(line, format, options) {
  const text = format === 'text';
  const result = await minimize(line.endsWith('\n') ? line : `${line}\n`, {
    format: text ? 'text' : 'json',
    resultOnly: text,
    exact: options.cover === 'exact',
    timeLimit: Number(options.timeLimit) || 0,
    kmap: Boolean(options.kmap),
    petrick: text && Boolean(options.petrick),
    explain: text && Boolean(options.explain),
    check: text && options.check != null ? String(options.check) : undefined,
  });
  // A refusal or an unreadable answer, at the end.
  const said = result.messages.map((message) => `${message}\n`).join('');
  // The page's words for the package's statuses ("check-failed": "check failed").
  return { status: result.status.replaceAll('-', ' '), text: result.output + said };
}

load().then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', message: `the engine did not load: ${error}` }),
);

onmessage = async (event) => {
  const { id, line, format, options } = event.data;
  try {
    postMessage({ id, ...(await lesson(line, format, options)) });
  } catch (error) {
    postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
