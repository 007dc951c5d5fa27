// The page in a real browser: Debian's chromium, headless, driven by playwright-core.
// Usage: node browser.test.mjs, with MPHI_SERVE (the server binary), MPHI_SOURCE
// (the repository) and optionally MPHI_SCREENSHOTS (a folder for the screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { start_server } from './server_process.mjs';

const source = process.env.MPHI_SOURCE;
const screenshots = process.env.MPHI_SCREENSHOTS;
let chromium_path = process.env.MPHI_CHROMIUM;
if (!chromium_path) {
  try { chromium_path = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(); } catch { chromium_path = ''; }
}
let playwright = null;
try { playwright = await import('playwright-core'); } catch { playwright = null; }
if (!chromium_path || !playwright) {
  console.log(`SKIP: the browser tests need ${!chromium_path ? 'chromium on PATH (apt-get install chromium)' : 'playwright-core (npm ci in web/tests)'}`);
  // Continuous integration installs both: there a skip is a failure.
  process.exit(process.env.MPHI_REQUIRE_BROWSER === '1' ? 1 : 77);
}

let server, browser, page;
const page_faults = [];

before(async () => {
  server = await start_server(process.env.MPHI_SERVE);
  browser = await playwright.chromium.launch({
    executablePath: chromium_path,
    // The machine's network is closed: no background connections, no updates.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  page = await browser.newPage({ viewport: { width: 1500, height: 1000 }, acceptDownloads: true });
  page.on('pageerror', (error) => page_faults.push(`page error: ${error.message}`));
  // The page must load nothing from elsewhere.
  page.on('request', (request) => {
    if (!request.url().startsWith(server.address) && !request.url().startsWith('blob:')) page_faults.push(`a request left the server: ${request.url()}`);
  });
});

after(async () => {
  assert.deepEqual(page_faults, []);
  await browser?.close();
  await server?.stop();
});

async function api(path, body) {
  const response = await fetch(new URL(path, server.address), { method: 'POST', body: JSON.stringify(body) });
  return { status: response.status, body: await response.json() };
}

async function open_page() {
  await page.goto(server.address);
  await page.waitForSelector('#bar-rows input[data-bar-row="1"]');
}

async function run_and_wait() {
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/analyse'));
  await page.click('#run');
  await answered;
  await page.waitForFunction(() => !document.querySelector('#run').disabled);
}

async function downloaded(button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The section the form shows, as a test would send it.
async function form_section() {
  return page.evaluate(() => read_form().section);
}

test('the example beam: the downloads are the program\'s files byte for byte', async () => {
  await open_page();
  await run_and_wait();
  const example = join(source, 'examples/beam-350x700');
  for (const [button, name] of [['#download-output', 'output.txt'], ['#download-mom-curv', 'mom_curv.txt'], ['#download-input', 'input_2.txt']]) {
    const file = await downloaded(button);
    assert.equal(file.name, name);
    assert.deepEqual(file.bytes, readFileSync(join(example, name)), `${name} differs from the program's`);
  }
});

test('a changed width and bar areas: the drawn curve and the tables are the API\'s values', async () => {
  await open_page();
  await run_and_wait();  // an earlier run, kept for comparison
  await page.fill('#field-width', '300');
  await page.fill('#bar-rows input[data-bar-row="1"]', '1600');  // the bottom row
  await page.fill('#bar-rows input[data-bar-row="2"]', '628');   // the top row
  const section = await form_section();
  assert.equal(section.width, 300);
  assert.deepEqual(section.bar_areas, [1600, 628]);
  await run_and_wait();
  const expected = await api('/api/analyse', section);
  assert.equal(expected.status, 200);
  const reply = expected.body;

  // The drawing follows the form: the outline's width against its height, to scale.
  const outline = await page.$eval('#section-drawing [data-part="outline"]', (r) => [Number(r.getAttribute('width')), Number(r.getAttribute('height'))]);
  assert.ok(Math.abs(outline[0] / outline[1] - 300 / 700) < 1e-9);

  // The latest curve's points carry the API's numbers and sit where the axes put them.
  const chart = await page.$eval('#curve-chart', (svg) => ({ ...svg.dataset }));
  const points = await page.$$eval('#curve-chart circle.point[data-index]', (dots) => dots.map((d) => ({
    curvature: Number(d.dataset.curvature), moment: Number(d.dataset.moment), cx: Number(d.getAttribute('cx')), cy: Number(d.getAttribute('cy')) })));
  assert.equal(points.length, 13);
  const [left, right, top, bottom, width, height] = ['left', 'right', 'top', 'bottom', 'width', 'height'].map((k) => Number(chart[`scale_${k}`]));
  const [x_min, x_max, y_min, y_max] = ['x_min', 'x_max', 'y_min', 'y_max'].map((k) => Number(chart[`scale_${k}`]));
  const factor = Number(chart.curvatureFactor);
  points.forEach((p, i) => {
    assert.equal(p.curvature, reply.curve[i].curvature, `curvature of point ${i + 1}`);
    assert.equal(p.moment, reply.curve[i].moment, `moment of point ${i + 1}`);
    const x = x_min + ((p.cx - left) / (width - left - right)) * (x_max - x_min);
    const y = y_min + ((height - bottom - p.cy) / (height - top - bottom)) * (y_max - y_min);
    assert.ok(Math.abs(x - p.curvature * factor) < 1e-9 * (x_max - x_min), `x of point ${i + 1}`);
    assert.ok(Math.abs(y - p.moment / 1e6) < 1e-9 * (y_max - y_min), `y of point ${i + 1}`);
  });
  const marks = await page.$$eval('#curve-chart circle.mark[data-mark]', (rings) => rings.map((r) => r.dataset.mark));
  assert.deepEqual(marks, ['cracking', 'yield']);
  const labels = await page.$$eval('#curve-chart text.mark-label', (t) => t.map((n) => n.textContent));
  assert.ok(labels.some((l) => l.startsWith('cracking')) && labels.some((l) => l.startsWith('yield')));
  // The earlier run stays on the chart until cleared.
  assert.equal(await page.locator('#curve-chart polyline.curve').count(), 2);

  // The results table shows the program's records of output.txt, the points table those of
  // mom_curv.txt; each figure is the API's number to the 16 digits the program prints.
  const records = reply.output_txt.split('\r\n').filter(Boolean).map((l) => l.trim());
  const cells = await page.$$eval('#results-table tbody td[data-value]', (tds) => tds.map((td) => td.textContent));
  assert.deepEqual(cells, [`${records[0]} kN·m`, records[1], `${records[2]} kN·m`, records[3]]);
  // The program's 16-digit text can differ from the correctly rounded decimal by one in
  // its last digit (it prints as the program always has): one unit of the 16th digit.
  const same_to_16_digits = (text, value, what) => {
    const unit = 10 ** (Math.floor(Math.log10(Math.abs(value) || 1)) - 15);
    assert.ok(Math.abs(Number(text) - value) <= 1.5 * unit, `${what}: ${text} against ${value}`);
  };
  reply.output_records.forEach((value, i) => same_to_16_digits(records[i], value, `record ${i + 1}`));
  assert.equal(reply.output_records[0], reply.cracking.moment / 1e6);
  const point_cells = await page.$$eval('#points-table tbody tr', (rows) => rows.map((r) => [...r.cells].slice(1).map((c) => c.textContent)));
  const curve_records = reply.mom_curv_txt.split('\r\n').filter(Boolean).map((l) => l.trim().split(/\s+/));
  assert.deepEqual(point_cells, curve_records);
  curve_records.forEach(([c, m], i) => {
    same_to_16_digits(c, reply.curve[i].curvature, `curvature record ${i + 1}`);
    same_to_16_digits(m, reply.curve[i].moment, `moment record ${i + 1}`);
  });

  // Hovering a point tells its values: the curvature as recorded, the moment in kN·m.
  await page.hover('#curve-chart circle.point[data-index="13"]');
  const tip = await page.textContent('#chart-tip');
  const moment_kn_m = String(Number((reply.curve[12].moment / 1e6).toPrecision(10)));
  assert.ok(tip.includes(curve_records[12][0]) && tip.includes(`M = ${moment_kn_m} kN·m`), tip);
  assert.ok(!tip.includes('N·mm'), tip);

  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.click('#run-sweep');
    await page.waitForSelector('#sweep-table tbody tr');
    await page.mouse.move(0, 0);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(screenshots, 'mphi-serve-page.png') });
    await page.locator('#sweep-panel').screenshot({ path: join(screenshots, 'mphi-serve-sweep.png') });
  }
  await page.click('#clear-runs');
  assert.equal(await page.locator('#curve-chart polyline.curve').count(), 1);
});

test('overlapping covers: the warning appears beside the top cover', async () => {
  await open_page();
  await page.fill('#field-cover_top', '680');
  const section = await form_section();
  const expected = (await api('/api/check', section)).body.warnings.filter((w) => w.field === 'cover_top');
  assert.ok(expected.some((w) => w.message.includes('overlap')));
  const note = page.locator('[data-note-for="cover_top"] .warning');
  await note.first().waitFor();
  assert.deepEqual(await note.allTextContents(), expected.map((w) => w.message));
  // A comma decimal is refused as typed, beside its field, and Run waits for a fix.
  await page.fill('#field-confinement', '1,25');
  await page.locator('[data-note-for="confinement"] .problem').waitFor();
  assert.ok(await page.isDisabled('#run'));
});

test('the bar rows are drawn where the library places them', async () => {
  await open_page();
  // The bottom cover is held in single precision: the bottom row lies at h - 50.1 rounded so.
  await page.fill('#field-cover_bottom', '50.1');
  const section = await form_section();
  const placed = (await api('/api/check', section)).body.bar_rows;
  assert.equal(placed[0].depth, section.height - Math.fround(50.1));
  assert.notEqual(placed[0].depth, section.height - 50.1);
  const expected = [placed[placed.length - 1].depth, ...placed.slice(1, -1).map((r) => r.depth), placed[0].depth];
  await page.waitForFunction((n) => document.querySelectorAll('#section-drawing [data-part="bar-row"]').length === n &&
    document.querySelector('#section-drawing [data-part="bar-row"]:last-of-type'), expected.length);
  await page.waitForFunction((bottom) => [...document.querySelectorAll('#section-drawing [data-part="bar-row"]')]
    .some((bar) => bar.getAttribute('data-depth') === bottom), String(placed[0].depth));
  const drawn = await page.$$eval('#section-drawing [data-part="bar-row"]', (bars) => bars.map((bar) => Number(bar.getAttribute('data-depth'))));
  assert.deepEqual(drawn, expected);
});

test('a run that stops shows its code and message and keeps the records before the stop', async () => {
  await open_page();
  await page.fill('#field-axial_load', '-3000');
  const section = await form_section();
  const expected = (await api('/api/analyse', section)).body;
  assert.equal(expected.error.code, 'M6300');
  await run_and_wait();
  assert.equal(await page.textContent('#run-error .error-code'), expected.error.code);
  assert.equal(await page.textContent('#run-error .error-message'), expected.error.message);
  const file = await downloaded('#download-output');
  assert.equal(file.bytes.toString('latin1'), expected.output_txt);
  // A tension equal to what all the steel carries (500 MPa × 1875 mm²): the load alone
  // takes the section past first yield, and the page says so in words.
  await page.fill('#field-axial_load', '-937.5');
  await run_and_wait();
  assert.equal(await page.textContent('#run-error .error-code'), 'M6301');
  assert.match(await page.textContent('#run-error .error-message'), /^no yield point at positive curvature: the axial load alone takes the section past first yield$/);
});

test('the sweep draws the yield point of each load and lists the API\'s rows', async () => {
  await open_page();
  await page.fill('#sweep-from', '0');
  await page.fill('#sweep-to', '1000');
  await page.fill('#sweep-count', '11');
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/sweep'));
  await page.click('#run-sweep');
  await answered;
  await page.waitForSelector('#sweep-table tbody tr');
  const section = await form_section();
  delete section.axial_load;
  const loads = Array.from({ length: 11 }, (_, i) => i * 100);
  const expected = (await api('/api/sweep', { section, loads })).body.rows;
  const drawn = await page.$$eval('#sweep-moment circle.point', (dots) => dots.map((d) => Number(d.dataset.load)));
  assert.deepEqual(drawn, loads);
  const rows = await page.$$eval('#sweep-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  rows.forEach((cells, i) => {
    const records = expected[i].output_txt.split('\r\n').filter(Boolean).map((l) => l.trim());
    assert.equal(Number(cells[0]), loads[i]);
    assert.equal(cells[2], records[2]);
    assert.equal(cells[3], records[3]);
  });
  // Loads between whole kN are listed as a person writes them, to 0.1 kN.
  await page.fill('#sweep-from', '-2000');
  await page.fill('#sweep-to', '1500');
  await page.fill('#sweep-count', '60');
  const again = page.waitForResponse((r) => r.url().endsWith('/api/sweep'));
  await page.click('#run-sweep');
  await again;
  await page.waitForFunction(() => document.querySelectorAll('#sweep-table tbody tr').length === 60);
  const listed = await page.$$eval('#sweep-table tbody tr', (trs) => trs.map((tr) => tr.cells[0].textContent));
  for (const text of listed) assert.match(text, /^-?\d+(\.\d)?$/);
});

test('an uploaded input file fills the form and its notes say what the reading took', async () => {
  await open_page();
  const bytes = Buffer.from('0\r\n30\r\n1,1\r\n500\r\n300\r\n500\r\n50\r\n50\r\n40\r\n2\r\n1257\r\n');
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/read_input'));
  await page.setInputFiles('#upload-input', { name: 'input_2.txt', mimeType: 'text/plain', buffer: bytes });
  await answered;
  await page.locator('#upload-notes li').first().waitFor();
  const section = await form_section();
  assert.equal(section.width, 300);
  assert.equal(section.confinement, 1);
  assert.deepEqual(section.bar_areas, [1257, 0]);
  const notes = await page.$$eval('#upload-notes li', (items) => items.map((li) => li.textContent));
  assert.deepEqual(notes, ['record 3: `1,1` read as 1 — the decimal separator is the point',
    'record 12 missing: a bar area taken as 0']);
  // A file the program cannot read leaves the form and says why.
  const refused = page.waitForResponse((r) => r.url().endsWith('/api/read_input'));
  await page.setInputFiles('#upload-input', { name: 'input_2.txt', mimeType: 'text/plain', buffer: Buffer.from('0\r\n30x\r\n') });
  await refused;
  await page.waitForFunction(() => document.querySelector('#upload-notes li.problem'));
  assert.match(await page.textContent('#upload-notes li.problem'), /F6103/);
  assert.equal((await form_section()).width, 300);
});

// Boxes of the elements that must not overlap or spill out of their panel.
async function layout() {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
    const table = document.querySelector('#results-table');
    const panel = document.querySelector('#results-panel');
    const labels = [...document.querySelectorAll('#section-drawing text')].map((t) => ({ text: t.textContent, ...box(t) }));
    return { table: box(table), panel: box(panel), table_scroll: table.parentElement.scrollWidth - table.parentElement.clientWidth, labels };
  });
}

test('at 1280, 1400 and 1920 px the results table fits its panel and no labels of the drawing overlap', async () => {
  for (const width of [1280, 1400, 1920]) {
    await page.setViewportSize({ width, height: 1000 });
    await open_page();
    await run_and_wait();
    const l = await layout();
    assert.ok(l.table.right <= l.panel.right + 0.5 && l.table.left >= l.panel.left - 0.5,
      `${width} px: the results table (${l.table.left}…${l.table.right}) within its panel (${l.panel.left}…${l.panel.right})`);
    // The example beam, then a narrow one of three rows, whose labels crowd.
    for (const narrow of [false, true]) {
      if (narrow) {
        await page.fill('#field-width', '200');
        await page.click('#add-row');
      }
      const drawn = narrow ? (await layout()).labels : l.labels;
      for (let i = 0; i < drawn.length; i++) {
        for (let j = i + 1; j < drawn.length; j++) {
          const a = drawn[i], b = drawn[j];
          const overlap = a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
          assert.ok(!overlap, `${width} px${narrow ? ', b = 200 mm' : ''}: "${a.text}" over "${b.text}"`);
        }
      }
    }
  }
  await page.setViewportSize({ width: 1500, height: 1000 });
});

test('clear earlier runs leaves the latest run alone on the chart and in the legend', async () => {
  await open_page();
  await run_and_wait();
  await page.fill('#field-width', '300');
  await run_and_wait();
  await page.fill('#field-width', '400');
  await run_and_wait();
  assert.equal(await page.locator('#curve-chart polyline.curve').count(), 3);
  await page.click('#clear-runs');
  assert.equal(await page.locator('#curve-chart polyline.curve').count(), 1);
  assert.equal(await page.locator('#curve-chart [data-run]').count(), 0);
  const legend = await page.$$eval('#run-legend li', (items) => items.map((li) => li.textContent));
  assert.equal(legend.length, 1);
  assert.ok(legend[0].includes('400 × 700'), legend[0]);
});

test('the printed summary holds the input, the assumptions, the results and the chart', async () => {
  await open_page();
  await run_and_wait();
  await page.emulateMedia({ media: 'print' });
  assert.ok(await page.isHidden('#input-panel'));
  for (const part of ['#print-summary-panel', '#results-table', '#curve-chart', '#section-drawing']) assert.ok(await page.isVisible(part), part);
  const input = await page.textContent('#print-input');
  assert.ok(input.includes('Width b') && input.includes('350'));
  if (screenshots) await page.pdf({ path: join(screenshots, 'mphi-serve-summary.pdf') });
  await page.emulateMedia({ media: 'screen' });
});

test('to ultimate: the curve beyond first yield, its named points and the CSV of mphi --full', async () => {
  await open_page();
  await page.check('#to-ultimate');
  const full = page.waitForResponse((r) => r.url().endsWith('/api/full'));
  await run_and_wait();
  await full;
  await page.waitForSelector('#ultimate-panel:not([hidden])');
  const expected = await api('/api/full', { section: await form_section() });
  assert.equal(expected.status, 200);
  const cells = await page.$$eval('#ultimate-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  const nominal = cells.find((c) => c[0] === 'nominal moment');
  assert.equal(Number(nominal[1]), Number((expected.body.nominal.moment / 1e6).toPrecision(6)));
  assert.equal(nominal[3], 'steel');
  assert.equal(cells.find((c) => c[0] === 'ultimate moment')[3], 'concrete_strain');
  for (const mark of ['first_yield', 'nominal', 'peak', 'ultimate']) {
    assert.ok(await page.$(`#ultimate-chart [data-mark="${mark}"]`), mark);
  }
  assert.ok(await page.$('#ultimate-chart [data-bilinear="true"]'));
  const csv = await downloaded('#download-full-csv');
  assert.equal(csv.name, 'full_response.csv');
  assert.equal(csv.bytes.toString('utf8'), expected.body.csv);
  if (screenshots) await page.locator('#ultimate-panel').screenshot({ path: join(screenshots, 'mphi-serve-ultimate.png') });
  await page.uncheck('#to-ultimate');
  assert.ok(await page.isHidden('#ultimate-panel'));
});

test('to ultimate: the settings of the materials panel go with the request', async () => {
  await open_page();
  await page.waitForSelector('#setting-steel_modulus');
  await page.fill('#setting-steel_modulus', '200000');
  await page.check('#setting-no-tension');
  await page.check('#to-ultimate');
  const full = page.waitForResponse((r) => r.url().endsWith('/api/full'));
  await page.click('#run');
  const sent = JSON.parse((await full).request().postData());
  assert.deepEqual(sent.materials, { steel_modulus: 200000, tension: false });
  await page.waitForSelector('#ultimate-panel:not([hidden])');
  const expected = await api('/api/full', { section: sent.section, materials: sent.materials });
  const plain = await api('/api/full', { section: sent.section });
  assert.notEqual(expected.body.csv, plain.body.csv);
  const csv = await downloaded('#download-full-csv');
  assert.equal(csv.bytes.toString('utf8'), expected.body.csv);
  await page.uncheck('#to-ultimate');
});

test('the interaction panel draws both curves and marks the design actions inside or outside', async () => {
  await open_page();
  await page.fill('#interaction-actions', '1500, 300\n3000, -2000');
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/interaction'));
  await page.click('#run-interaction');
  // The page's own answer (the interface's values against the library: tests/web).
  const response = await answered;
  assert.deepEqual(JSON.parse(response.request().postData()).actions, [[1500, 300], [3000, -2000]]);
  const expected = await response.json();
  await page.waitForSelector('#interaction-table tbody tr');
  for (const direction of ['positive', 'negative']) {
    const drawn = await page.$$eval(`#interaction-chart circle.point[data-direction="${direction}"]`, (dots) => dots.length);
    assert.equal(drawn, expected[direction].first_yield_moment.filter((m) => m !== null).length, direction);
  }
  const points = await page.$$eval('#interaction-chart circle.mark[data-point]', (rings) => rings.length);
  assert.equal(points, 8);
  const inside = await page.$$eval('#interaction-chart circle.mark[data-action]', (rings) => rings.map((r) => r.dataset.inside));
  assert.deepEqual(inside, expected.actions.map((a) => String(a.inside === true)));
  assert.deepEqual(expected.actions.map((a) => a.inside), [true, false]);
  const rows = await page.$$eval('#interaction-table tbody tr', (trs) => trs.map((tr) => tr.cells[6].textContent));
  assert.equal(rows[0], 'inside');
  assert.ok(rows[1].startsWith('outside'));
  const csv = await downloaded('#download-interaction-csv');
  assert.equal(csv.bytes.toString('utf8'), expected.csv);
  const svg = await downloaded('#download-interaction-svg');
  assert.ok(svg.bytes.toString('utf8').startsWith('<svg'));
  for (const curve of ['nominal', 'ultimate']) {
    const drawn = await page.$$eval(`#interaction-chart circle.point[data-curve="${curve}"]`, (dots) => dots.length);
    assert.equal(drawn, ['positive', 'negative'].map((d) => expected[d][`${curve}_moment`].filter((m) => m !== null).length)
      .reduce((a, b) => a + b), curve);
  }
  // The check against the ultimate curve: the choice goes with the request.
  await page.selectOption('#interaction-curve', 'ultimate');
  const again = page.waitForResponse((r) => r.url().endsWith('/api/interaction'));
  await page.click('#run-interaction');
  const ultimate = await again;
  assert.equal(JSON.parse(ultimate.request().postData()).curve, 'ultimate');
  assert.equal((await ultimate.json()).curve, 'ultimate');
  if (screenshots) await page.locator('#interaction-panel').screenshot({ path: join(screenshots, 'mphi-serve-interaction.png') });
});
