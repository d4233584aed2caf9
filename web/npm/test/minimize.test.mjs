// SPDX-License-Identifier: MIT
// The npm package's minimize() against the program: the golden files of the
// default run (tests/golden), the formats, refusals and warnings as values,
// option errors, and random functions against the built program
// (QMSOP_BINARY, default build/qmsop; that test skips without it, and fails
// under CI=true).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { minimize } from '../index.js';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const golden = join(top, 'tests', 'golden');

test('the default run writes every golden file byte for byte, messages as standard error', async () => {
  const inputs = readdirSync(golden).filter((name) => name.endsWith('.in'));
  assert.ok(inputs.length >= 5, `only ${inputs.length} golden inputs`);
  for (const name of inputs) {
    const base = join(golden, name.slice(0, -3));
    const result = await minimize(readFileSync(`${base}.in`, 'latin1'));
    assert.equal(result.output, readFileSync(`${base}.out`, 'utf8'), name);
    const err = existsSync(`${base}.err`) ? readFileSync(`${base}.err`, 'utf8') : '';
    assert.deepEqual(result.messages, err.split('\n').filter((line) => line !== ''), name);
    assert.equal(result.exitCode, result.messages.some((m) => !m.startsWith('qmsop: warning:')) ? 1 : 0, name);
  }
});

test('formats and options: result only, exact, JSON traces, PLA, product of sums', async () => {
  const line = 'f(a,b,c) = m(0,1,2,5) + d(6,7)\n';
  assert.deepEqual(await minimize(line, { resultOnly: true, exact: true }), {
    status: 'accepted',
    exitCode: 0,
    output: "f(a,b,c) = a'c' + b'c\nminimum: 2 products, 4 literals (proven)\n",
    messages: [],
  });
  const json = await minimize(line, { format: 'json', exact: true });
  assert.equal(json.traces.length, 1);
  assert.deepEqual(json.traces[0].result.cubes, ['0-0', '-01']);
  assert.equal(json.traces[0].certificate.proven, true);

  const pla = '.i 2\n.o 2\n.ilb x y\n.ob s t\n01 10\n10 11\n11 01\n.e\n';
  const shared = await minimize(pla, { input: 'pla', resultOnly: true });
  assert.equal(shared.output, "s(x,y) = xy' + x'y\nt(x,y) = x\n");
  const perOutput = await minimize(pla, { input: 'pla', resultOnly: true, perOutput: true });
  assert.equal(perOutput.output, "s(x,y) = x'y + xy'\nt(x,y) = x\n");
  const document = await minimize(pla, { input: 'pla', format: 'pla' });
  assert.match(document.output, /^\.i 2\n\.o 2\n/);

  const pos = await minimize('f(a,b) = m(1,3)\n', { resultOnly: true, pos: true });
  assert.equal(pos.output, 'f(a,b) = (b)\n');
  const all = await minimize('f(a) = m(1)\n\nf(a,b) = m(3)\n', { all: true, resultOnly: true });
  assert.equal(all.output, 'f(a) = a\nf(a,b) = ab\n');
});

test('refusals, warnings and --strict come back as values; bad options throw', async () => {
  const refused = await minimize('f(a,b) = m(1,,3\n', { resultOnly: true });
  assert.equal(refused.status, 'refused');
  assert.equal(refused.exitCode, 1);
  assert.match(refused.messages.at(-1), /^qmsop: input refused/);

  const warned = await minimize('f(a,b) = m(1,3) + d(1)\n', { resultOnly: true });
  assert.equal(warned.status, 'accepted');
  assert.deepEqual(warned.messages, ["qmsop: warning: line 1, column 21: 1 is both a minterm and a don't-care"]);
  const strict = await minimize('f(a,b) = m(1,3) + d(1)\n', { resultOnly: true, strict: true });
  assert.equal(strict.status, 'refused');

  await assert.rejects(minimize('f(a) = m(1)\n', { format: 'html' }), TypeError);
  await assert.rejects(minimize('f(a) = m(1)\n', { input: 'csv' }), TypeError);
  await assert.rejects(minimize(42), TypeError);
});

test('random functions: the same result lines as the program, with --exact the same certificates and costs', async (t) => {
  const binary = process.env.QMSOP_BINARY ?? join(top, 'build', 'qmsop');
  if (!existsSync(binary)) {
    if (process.env.CI === 'true') {
      assert.fail(`CI=true: the program ${binary} is missing (build it, or set QMSOP_BINARY)`);
    }
    t.skip(`the program ${binary} is missing (build it, or set QMSOP_BINARY)`);
    return;
  }
  let seed = 2026;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const lines = [];
  for (let i = 0; i < 300; i++) {
    const n = 1 + next(7);
    const names = 'abcdefg'.slice(0, n).split('');
    const on = [];
    const dc = [];
    for (let p = 0; p < 1 << n; p++) {
      const kind = next(3);
      if (kind === 1) on.push(p);
      if (kind === 2) dc.push(p);
    }
    lines.push(`f(${names.join(',')}) = m(${on.join(',')}) + d(${dc.join(',')})\n`);
  }
  const input = lines.join('');
  for (const exact of [false, true]) {
    const args = ['--all', '--result-only', ...(exact ? ['--exact'] : [])];
    const expected = execFileSync(binary, args, { input, encoding: 'utf8' });
    const got = await minimize(input, { all: true, resultOnly: true, exact });
    if (!exact) {
      assert.equal(got.output, expected);
      continue;
    }
    // The WebAssembly build bounds the exact search by subgradient steps, the
    // program by CLP's LP: both prove the same minimum, but where several
    // covers reach it, the two searches may meet another one first. So the
    // certificates must agree line for line, the covers in their cost.
    const cost = (line) =>
      /^f\(.*\) = /.test(line) ? `${line.split(' + ').length} products` : line;
    assert.deepEqual(got.output.split('\n').map(cost), expected.split('\n').map(cost));
  }
});
