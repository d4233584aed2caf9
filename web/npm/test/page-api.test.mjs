// SPDX-License-Identifier: MIT
// What the web page's workers ask of the package beyond the plain run: the
// teaching sections (kmap, petrick, explain, check) and their statuses, the
// trace limit, LaTeX and Markdown, the reader picked by content, against the
// built program (QMSOP_BINARY, default build/qmsop; skipped without it, failed
// under CI=true); the output streamed through onOutput; and the option errors
// that the command line gives as usage errors.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { load, minimize } from '../index.js';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const binary = process.env.QMSOP_BINARY ?? join(top, 'build', 'qmsop');

// The program's run of `text` with `args`: stdout, stderr's lines, exit status.
function program(text, args) {
  const run = spawnSync(binary, args, { input: text, encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.equal(run.error, undefined, `cannot run ${binary}`);
  return { output: run.stdout, messages: run.stderr.split('\n').filter((line) => line !== ''), exitCode: run.status };
}

// 2^n points with about 2 in 5 of them minterms, the same each time.
function randomLine(n, seed) {
  let state = seed;
  const on = [];
  for (let p = 0; p < 1 << n; p++) {
    state = (state * 1103515245 + 12345) % 2147483648;
    if (state % 5 < 2) on.push(p);
  }
  return `f(${'abcdeghijk'.slice(0, n).split('').join(',')}) = m(${on.join(',')})\n`;
}

const three = 'f(a,b,c) = m(0,1,2,5,6,7)\n';
const four = 'f(a,b,c,d) = m(0,2,5,7,8,10,13,15) + d(1)\n';
const cases = [
  { text: three, options: { resultOnly: true, petrick: true }, args: ['-r', '--petrick'], status: 'accepted' },
  { text: four, options: { resultOnly: true, explain: true }, args: ['-r', '--explain'], status: 'accepted' },
  { text: four, options: { kmap: true }, args: ['--kmap'], status: 'accepted' },
  { text: four, options: { format: 'json', kmap: true, exact: true }, args: ['--format=json', '--kmap', '--exact'], status: 'accepted' },
  { text: three, options: { resultOnly: true, check: "a'c' + b'c + ab" }, args: ['-r', "--check=a'c' + b'c + ab"], status: 'accepted' },
  { text: three, options: { resultOnly: true, check: "a'b' + bc'" }, args: ['-r', "--check=a'b' + bc'"], status: 'check-failed' },
  { text: three, options: { resultOnly: true, check: "a'b' + +" }, args: ['-r', "--check=a'b' + +"], status: 'check-unreadable' },
  { text: randomLine(5, 7), options: { format: 'json', traceLimit: 2 }, args: ['--format=json', '--trace-limit=2'], status: 'accepted' },
  { text: four, options: { format: 'latex', exact: true }, args: ['--format=latex', '--exact'], status: 'accepted' },
  { text: four, options: { format: 'markdown' }, args: ['--format=markdown'], status: 'accepted' },
  { text: "a'b + c\n", options: { input: 'auto', resultOnly: true }, args: ['--input=auto', '-r'], status: 'accepted' },
  { text: 'f(a,b) = m(1,,3\n', options: { format: 'json', input: 'auto' }, args: ['--format=json', '--input=auto'], status: 'refused' },
];

test('the teaching sections, trace limit, LaTeX, Markdown and the reader by content: the program\'s output, messages and exit status', async (t) => {
  if (!existsSync(binary)) {
    if (process.env.CI === 'true') assert.fail(`CI=true: the program ${binary} is missing (build it, or set QMSOP_BINARY)`);
    t.skip(`the program ${binary} is missing (build it, or set QMSOP_BINARY)`);
    return;
  }
  for (const { text, options, args, status } of cases) {
    const got = await minimize(text, options);
    const want = program(text, args);
    const name = args.join(' ');
    assert.equal(got.status, status, name);
    assert.equal(got.output, want.output, name);
    assert.deepEqual(got.messages, want.messages, name);
    assert.equal(got.exitCode, want.exitCode, name);
  }
  // The trace limit cuts the lists the page pages through.
  const [limited] = (await minimize(randomLine(5, 7), { format: 'json', traceLimit: 2 })).traces;
  const [whole] = (await minimize(randomLine(5, 7), { format: 'json' })).traces;
  assert.notDeepEqual(limited, whole);
  assert.ok(JSON.stringify(limited).length < JSON.stringify(whole).length);
});

test('onOutput: the output in copied chunks of at most 1 MiB, in order; its error ends the call, and the next call runs', async () => {
  await load();
  const text = randomLine(10, 1) + randomLine(10, 2);
  const whole = await minimize(text, { all: true });
  const chunks = [];
  const streamed = await minimize(text, { all: true, onOutput: (chunk) => chunks.push(chunk) });
  // Another run between: chunks that were views of the module's memory
  // would now hold its bytes.
  await minimize(text, { all: true, exact: true });
  assert.ok(chunks.length > 1, `${chunks.length} chunk(s) of ${whole.output.length} bytes`);
  assert.ok(chunks.every((chunk) => chunk instanceof Uint8Array && chunk.length <= 1 << 20));
  assert.equal(Buffer.concat(chunks).toString('utf8'), whole.output);
  assert.equal(streamed.output, '');
  assert.equal(streamed.status, 'accepted');

  const json = await minimize(four, { format: 'json', onOutput: () => {} });
  assert.equal(json.traces, undefined);

  const stop = new Error('the reader went away');
  let calls = 0;
  const throwing = (chunk) => {
    calls += 1;
    if (chunk.length > 0) throw stop;
  };
  await assert.rejects(minimize(text, { all: true, onOutput: throwing }), stop);
  assert.equal(calls, 1, 'chunks after the error are dropped');
  assert.equal((await minimize(three, { resultOnly: true })).output, "f(a,b,c) = a'b' + bc' + ac\n");
});

test('options the command line refuses as usage errors throw a TypeError', async () => {
  const bad = [
    { kmap: true, pos: true },
    { petrick: true, format: 'json' },
    { check: "a'b", format: 'json' },
    { kmap: true, format: 'latex' },
    { explain: true, format: 'pla' },
    { check: 3 },
    { onOutput: 'stdout' },
    { traceLimit: 'all' },
    { timeLimit: Number.NaN },
    { format: 'html' },
  ];
  for (const options of bad) {
    await assert.rejects(minimize(three, options), TypeError, JSON.stringify(options));
  }
});
