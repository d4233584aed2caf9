// SPDX-License-Identifier: MIT
// Browser test of the page's teaching sections (js/tutor.js): the Karnaugh
// map's SVG loops against the command line's cover, Petrick's section, the
// check field and its verdicts, the SVG download, and the print layout (a
// 4-variable working on one A4 page). Debian's chromium, driven by
// playwright-core, on the site that web/build made.
//
//   QMSOP_WEB_SITE   the built site (web/build OUTDIR), required
//   QMSOP_CLI        the command-line program (default: build/qmsop)
//   QMSOP_WEB_SHOTS  where the screenshots go (default: web/test/output)
//   CHROMIUM         the browser (default: /usr/bin/chromium)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.QMSOP_WEB_SITE;
const cliPath = process.env.QMSOP_CLI || join(top, 'build/qmsop');
const shots = process.env.QMSOP_WEB_SHOTS || join(top, 'web/test/output');
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
assert.ok(site, 'set QMSOP_WEB_SITE to the directory that web/build wrote');
mkdirSync(shots, { recursive: true });

function cli(line, args) {
  const run = spawnSync(cliPath, args, { input: `${line}\n` });
  assert.equal(run.error, undefined, `cannot run ${cliPath}`);
  return { stdout: run.stdout.toString('utf8'), status: run.status };
}

let server;
let origin;
let browser;

before(async () => {
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  origin = await new Promise((resolveOrigin, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const port = /port (\d+)/.exec(seen);
      if (port) resolveOrigin(`http://127.0.0.1:${port[1]}`);
    });
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
    setTimeout(() => reject(new Error('http.server did not start')), 10000);
  });
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// Opens the page on `line` and waits for the map and Petrick's section.
async function open(line) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(`${origin}/index.html#${encodeURIComponent(line)}`);
  await page.waitForFunction(() => document.getElementById('petrick')?.textContent.length > 0, null, {
    timeout: 30000,
  });
  return page;
}

describe('the Karnaugh map', () => {
  const lines = [
    'f(a,b) = m(1,2,3)',
    'f(a,b,c) = m(0,1,2,5,6,7)',
    'f(a,b,c,d) = m(0,2,5,7,8,10,13,15) + d(1)',
    'f(a,b,c,d,e) = m(0,2,4,5,8,10,13,15,16,18,21,23,24,26,29,31) + d(1)',
    'f(a,b,c,d,e,g) = m(0,2,8,10,32,34,40,42,5,7,13,15,63)',
  ];
  for (const [k, line] of lines.entries()) {
    test(`${line}: every cell once, the loops exactly the cover's cubes`, async () => {
      const page = await open(line);
      const n = line.slice(2, line.indexOf(')')).split(',').length;
      const drawn = await page.evaluate(() => ({
        cells: [...document.querySelectorAll('#kmap rect.cell')].map((r) => Number(r.dataset.number)),
        loops: [...document.querySelectorAll('#kmap rect.loop')].map((r) => ({
          loop: Number(r.dataset.loop),
          product: r.querySelector('title').textContent,
          box: (({ x, y, width, height }) => ({ x, y, width, height }))(r.getBBox()),
        })),
        cellBoxes: [...document.querySelectorAll('#kmap rect.cell')].map((r) => ({
          number: Number(r.dataset.number),
          box: (({ x, y, width, height }) => ({ x, y, width, height }))(r.getBBox()),
        })),
      }));
      assert.deepEqual([...drawn.cells].sort((a, b) => a - b), [...Array(1 << n).keys()]);
      // The page's default cover for up to 8 variables is the exact one.
      const trace = JSON.parse(cli(line, ['--format=json', '--kmap', '--exact', '--time-limit=10']).stdout);
      // Cell by cell: the cells inside a loop's rectangles are its cube's.
      for (const [j, loop] of trace.kmap.loops.entries()) {
        const inside = new Set();
        for (const { box } of drawn.loops.filter((l) => l.loop === j)) {
          for (const cell of drawn.cellBoxes) {
            const cx = cell.box.x + cell.box.width / 2;
            const cy = cell.box.y + cell.box.height / 2;
            if (cx > box.x && cx < box.x + box.width && cy > box.y && cy < box.y + box.height) inside.add(cell.number);
          }
        }
        assert.deepEqual([...inside].sort((a, b) => a - b), loop.cells, `loop ${loop.product}`);
      }
      assert.equal(new Set(drawn.loops.map((l) => l.loop)).size, trace.result.cubes.length);
      await page.screenshot({ path: join(shots, `kmap-${n}.png`), fullPage: true });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test('the map downloads as an SVG document', async () => {
    const page = await open('f(a,b,c,d) = m(0,2,5,7,8,10,13,15) + d(1)');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#kmap-download')]);
    assert.equal(download.suggestedFilename(), 'kmap.svg');
    const svg = readFileSync(await download.path(), 'utf8');
    assert.match(svg, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    assert.equal((svg.match(/class="cell"/g) || []).length, 16);
    await page.context().close();
  });
});

describe("Petrick's method and the check field", () => {
  test("Petrick's section is the command line's, with both minimum covers", async () => {
    const line = 'f(a,b,c) = m(0,1,2,5,6,7)';
    const page = await open(line);
    const shown = await page.textContent('#petrick');
    const text = cli(line, ['-r', '--petrick']).stdout;
    assert.equal(shown, text.slice(text.indexOf("Petrick's method:")).trimEnd());
    assert.match(shown, /minimum covers: 2, each of 3 products and 6 literals/);
    // The default cover at 3 variables is the exact one: no note; the greedy
    // cover, chosen, has the note that the exact cover proves it minimal.
    assert.equal(await page.textContent('#greedy-note'), '');
    await page.check('input[name="cover"][value="greedy"]');
    await page.waitForFunction(() => document.getElementById('greedy-note').textContent !== '', null, { timeout: 30000 });
    assert.match(await page.textContent('#greedy-note'), /^Greedy cover: the greedy cover is minimal/);
    await page.screenshot({ path: join(shots, 'petrick.png'), fullPage: true });
    await page.context().close();
  });

  const answers = [
    { answer: "a'b' + bc' + ac", verdict: 'equivalent and minimal', status: 'accepted' },
    { answer: "a'c' + b'c + ab", verdict: 'equivalent and minimal', status: 'accepted' },
    { answer: "a'b' + bc' + ac + ab", verdict: 'equivalent, not minimal', status: 'check failed' },
    { answer: "a'b' + bc'", verdict: 'not equivalent', status: 'check failed' },
    { answer: "a'b' + +", verdict: null, status: 'check unreadable' },
  ];
  test('the check field grades answers as --check does', async () => {
    const line = 'f(a,b,c) = m(0,1,2,5,6,7)';
    const page = await open(line);
    for (const { answer, verdict, status } of answers) {
      await page.fill('#check-answer', answer);
      await page.click('#check-run');
      await page.waitForFunction((s) => document.getElementById('check-output').dataset.status === s, status);
      const shown = await page.textContent('#check-output');
      if (verdict) assert.match(shown, new RegExp(`verdict: ${verdict}$`), answer);
      else assert.match(shown, /--check: cannot read the answer/);
      const text = cli(line, ['-r', `--check=${answer}`]);
      assert.equal(text.status, verdict === null ? 2 : status === 'accepted' ? 0 : 1, answer);
      await page.evaluate(() => {
        delete document.getElementById('check-output').dataset.status;
      });
    }
    await page.screenshot({ path: join(shots, 'check.png'), fullPage: true });
    await page.context().close();
  });
});

describe('printing', () => {
  test('a 4-variable working prints on one A4 page without the form', async () => {
    const page = await open('f(a,b,c,d) = m(0,1,2,5,6,7,8,9,10,14)');
    await page.emulateMedia({ media: 'print' });
    await page.screenshot({ path: join(shots, 'print.png'), fullPage: true });
    assert.equal(await page.isVisible('#form'), false);
    assert.equal(await page.isVisible('#kmap svg'), true);
    const pdf = await page.pdf({ format: 'A4', printBackground: false });
    writeFileSync(join(shots, 'print.pdf'), pdf);
    const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page(?!s)/g) || []).length;
    assert.equal(pages, 1);
    await page.context().close();
  });
});
