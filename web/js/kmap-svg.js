// SPDX-License-Identifier: MIT
// The Karnaugh map as SVG, drawn from the trace's "kmap" member (--kmap):
// the maps side by side (6 variables: a 2 x 2 grid), Gray-code labels, each
// cell's value with its number in a corner, and each loop as rounded
// rectangles, split where it wraps at an edge.
//
//   kmapSvg(trace.kmap)  ->  '<svg xmlns="http://www.w3.org/2000/svg" ...>...</svg>'
//
// The text is a whole SVG document, so the same string is shown on the page
// and downloaded. Pure: no DOM, so a test can run it under node.

const CELL = 46;
const LABEL = 44; // room for the row labels and above the column labels
const GAP = 30; // between maps
const TITLE = 20; // a map's title (5 and 6 variables)
const VALUE_COLOURS = { 1: '#000', 0: '#bbb', '-': '#888' };
const COLOURS = ['#d62728', '#1f77b4', '#2ca02c', '#9467bd', '#ff7f0e', '#17becf', '#8c564b', '#e377c2'];

export function escapeXml(text) {
  return String(text).replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

const gray = (i) => i ^ (i >> 1);
const bits = (value, width) => value.toString(2).padStart(width, '0');

// Runs of consecutive positions among `used` (of `size`), joined across the
// edge: [[start, length], ...]; one run of `size` when every position is used.
export function runs(used, size) {
  if (used.length === size) return [[0, size]];
  const set = new Set(used);
  const out = [];
  for (let p = 0; p < size; p++) {
    if (set.has(p) && !set.has((p + size - 1) % size)) {
      let length = 1;
      while (set.has((p + length) % size)) length++;
      out.push([p, length]);
    }
  }
  return out;
}

// The rectangles of one loop on one map, in cells: {row, column, rows,
// columns}; a loop that wraps is cut at the edge into two or four.
export function loopRectangles(kmap, loop, map) {
  const rows = 1 + Math.max(...kmap.cells.map((c) => c.row));
  const columns = 1 + Math.max(...kmap.cells.map((c) => c.column));
  const inside = new Set(loop.cells);
  const cells = kmap.cells.filter((c) => c.map === map && inside.has(c.number));
  const rowRuns = runs([...new Set(cells.map((c) => c.row))], rows);
  const columnRuns = runs([...new Set(cells.map((c) => c.column))], columns);
  const pieces = (start, length, size) =>
    start + length <= size ? [[start, length]] : [[start, size - start], [0, start + length - size]];
  const out = [];
  for (const [r0, rn] of rowRuns) {
    for (const [c0, cn] of columnRuns) {
      for (const [row, rowsHere] of pieces(r0, rn, rows)) {
        for (const [column, columnsHere] of pieces(c0, cn, columns)) {
          out.push({ row, column, rows: rowsHere, columns: columnsHere });
        }
      }
    }
  }
  return out;
}

export function kmapSvg(kmap, title = '') {
  const { maps: mapNames, rows: rowNames, columns: columnNames } = kmap.variables;
  const rows = 1 + Math.max(...kmap.cells.map((c) => c.row));
  const columns = 1 + Math.max(...kmap.cells.map((c) => c.column));
  const maps = 1 + Math.max(...kmap.cells.map((c) => c.map));
  const across = maps >= 2 ? 2 : 1;
  const titled = mapNames.length > 0 ? TITLE : 0;
  const mapWidth = LABEL + columns * CELL;
  const mapHeight = titled + LABEL + rows * CELL;
  const width = across * mapWidth + (across - 1) * GAP + 8;
  const height = Math.ceil(maps / across) * mapHeight + (Math.ceil(maps / across) - 1) * GAP + 8;
  const parts = [];
  const text = (x, y, content, attrs = '') =>
    parts.push(`<text x="${x}" y="${y}" ${attrs}>${escapeXml(content)}</text>`);
  for (let m = 0; m < maps; m++) {
    const ox = 4 + (m % across) * (mapWidth + GAP);
    const oy = 4 + Math.floor(m / across) * (mapHeight + GAP);
    const gx = ox + LABEL;
    const gy = oy + titled + LABEL;
    if (titled) text(ox, oy + 14, `${mapNames.join('')}=${bits(m, mapNames.length)}`, 'font-size="12" font-style="italic"');
    parts.push(`<line x1="${ox}" y1="${oy + titled}" x2="${gx}" y2="${gy}" stroke="#888"/>`);
    text(gx - 4, oy + titled + 14, columnNames.join(''), 'text-anchor="end" font-size="12" font-style="italic"');
    text(ox + 2, gy - 4, rowNames.join(''), 'font-size="12" font-style="italic"');
    for (let c = 0; c < columns; c++) {
      text(gx + c * CELL + CELL / 2, gy - 6, bits(gray(c), columnNames.length), 'text-anchor="middle" font-size="12"');
    }
    for (let r = 0; r < rows; r++) {
      text(gx - 6, gy + r * CELL + CELL / 2 + 5, bits(gray(r), rowNames.length), 'text-anchor="end" font-size="12"');
    }
    for (const cell of kmap.cells.filter((c) => c.map === m)) {
      const x = gx + cell.column * CELL;
      const y = gy + cell.row * CELL;
      parts.push(`<rect x="${x}" y="${y}" width="${CELL}" height="${CELL}" fill="#fff" stroke="#888" class="cell" data-number="${cell.number}"/>`);
      text(x + 3, y + 11, cell.number, 'font-size="9" fill="#888"');
      text(x + CELL / 2, y + CELL / 2 + 7, cell.value, `text-anchor="middle" font-size="17" fill="${VALUE_COLOURS[cell.value]}" class="value"`);
    }
    kmap.loops.forEach((loop, k) => {
      if (!loop.maps.includes(m)) return;
      const inset = 3 + (k % 4) * 3;
      const colour = COLOURS[k % COLOURS.length];
      for (const piece of loopRectangles(kmap, loop, m)) {
        parts.push(
          `<rect x="${gx + piece.column * CELL + inset}" y="${gy + piece.row * CELL + inset}" ` +
            `width="${piece.columns * CELL - 2 * inset}" height="${piece.rows * CELL - 2 * inset}" rx="12" ` +
            `fill="none" stroke-width="2.5" class="loop" data-loop="${k}" stroke="${colour}"><title>${escapeXml(loop.product)}</title></rect>`,
        );
      }
    });
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" ` +
    `font-family="ui-monospace, monospace" role="img" aria-label="${escapeXml(title || 'Karnaugh map')}">${parts.join('')}</svg>`
  );
}
