// The page's hoops and material settings in a real browser: K from the hoops is the
// library's, the hoop legs are drawn, a run with settings is the library's analysis with
// them, and the derived quantities are shown. Usage as browser.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { start_server } from './server_process.mjs';

let chromium_path = process.env.MPHI_CHROMIUM;
if (!chromium_path) {
  try { chromium_path = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(); } catch { chromium_path = ''; }
}
let playwright = null;
try { playwright = await import('playwright-core'); } catch { playwright = null; }
if (!chromium_path || !playwright) {
  console.log(`SKIP: the browser tests need ${!chromium_path ? 'chromium on PATH (apt-get install chromium)' : 'playwright-core (npm ci in web/tests)'}`);
  process.exit(process.env.MPHI_REQUIRE_BROWSER === '1' ? 1 : 77);
}

let server, browser, page;
const page_faults = [];

before(async () => {
  server = await start_server(process.env.MPHI_SERVE);
  browser = await playwright.chromium.launch({
    executablePath: chromium_path,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  page = await browser.newPage({ viewport: { width: 1500, height: 1400 } });
  page.on('pageerror', (error) => page_faults.push(`page error: ${error.message}`));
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
  await page.waitForSelector('#hoops-diameter');
}

test('K from the hoops is the library\'s, with its chain and the legs drawn', async () => {
  await open_page();
  await page.fill('#hoops-legs_x', '3');
  await page.fill('#hoops-legs_y', '4');
  // The drawing follows the input; on a loaded machine it may come a moment later.
  await page.waitForFunction(() => document.querySelectorAll('#section-drawing [data-part="hoop-leg"]').length === 7);
  const legs = await page.$$eval('#section-drawing [data-part="hoop-leg"]', (lines) => lines.map((l) => l.dataset.direction));
  assert.equal(legs.filter((d) => d === 'x').length, 3);
  assert.equal(legs.filter((d) => d === 'y').length, 4);

  const section = await page.evaluate(() => read_form().section);
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/confinement'));
  await page.click('#compute-k');
  await answered;
  await page.waitForSelector('#confinement-chain tr[data-chain="K"]');
  const expected = await api('/api/confinement', {
    section, hoops: { diameter: 10, spacing: 100, legs_x: 3, legs_y: 4, yield_strength: 500, ultimate_strain: 0.1 },
    bars_per_row: [3, 3], rule: 'surface' });
  assert.equal(expected.status, 200);
  const k = await page.$eval('#field-confinement', (input) => Number(input.value));
  assert.equal(k, expected.body.chain.K);
  const shown = await page.$eval('#confinement-chain tr[data-chain="eps_cu"] td', (td) => Number(td.textContent));
  assert.equal(shown, expected.body.chain.eps_cu);

  // Too few legs: the library's refusal, named.
  await page.fill('#hoops-legs_x', '1');
  await page.click('#compute-k');
  await page.waitForFunction(() => document.querySelector('#confinement-note').textContent.includes('F6701'));
});

test('a run with settings is the library\'s analysis with them, with the derived quantities', async () => {
  await open_page();
  await page.fill('#setting-steel_modulus', '200000');
  await page.check('#setting-no-tension');
  const section = await page.evaluate(() => read_form().section);
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/analyse_materials'));
  await page.click('#run');
  await answered;
  await page.waitForSelector('#derived-table tr[data-derived="modular_ratio"]');
  const expected = await api('/api/analyse_materials', { section, materials: { steel_modulus: 200000, tension: false } });
  assert.equal(expected.status, 200);
  assert.equal(expected.body.cracking_kind, 'no_tension');
  const n = await page.$eval('#derived-table tr[data-derived="modular_ratio"] td', (td) => Number(td.textContent));
  assert.equal(n, expected.body.derived.modular_ratio);
  // The model's compression capacity beside the code's squash load, as the library gives it.
  const capacity = await page.$eval('#derived-table tr[data-derived="compression_capacity"] td', (td) => Number(td.textContent));
  assert.equal(capacity, expected.body.derived.compression_capacity);
  assert.ok(capacity > 0);
  const yield_moment = await page.$eval('#results-table tr[data-row="yield"] td[data-value="moment"]', (td) => td.textContent);
  const records = expected.body.output_txt.split('\r\n').map((r) => r.trim());
  assert.equal(yield_moment, `${records[2]} kN·m`);
  assert.ok(await page.$('#derived-table tr[data-derived="no_tension"]'));
});

test('the print summary names the settings of the run', async () => {
  await open_page();
  await page.fill('#setting-concrete_modulus', '30000');
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/analyse_materials'));
  await page.click('#run');
  await answered;
  await page.waitForFunction(() => !document.querySelector('#print-settings').hidden);
  assert.match(await page.$eval('#print-settings', (li) => li.textContent), /Ec = 30000/);
});

test('to ultimate with K from the hoops ends the core at the hoops\' εcu; a typed K at 0.004', async () => {
  await open_page();
  await page.fill('#hoops-spacing', '60');
  const computed = page.waitForResponse((r) => r.url().endsWith('/api/confinement'));
  await page.click('#compute-k');
  const chain = (await (await computed).json()).chain;
  await page.waitForSelector('#confinement-chain tr[data-chain="K"]');
  await page.check('#to-ultimate');

  let full = page.waitForResponse((r) => r.url().endsWith('/api/full'));
  await page.click('#run');
  let answer = await full;
  const sent = JSON.parse(answer.request().postData());
  assert.equal(sent.section.confinement, chain.K);
  assert.deepEqual(sent.settings, { concrete_ultimate_strain: chain.eps_cu });
  assert.ok(chain.eps_cu > 0.004);
  const expected = await api('/api/full', { section: sent.section, settings: sent.settings });
  const plain = await api('/api/full', { section: sent.section });
  assert.equal((await answer.json()).csv, expected.body.csv);
  assert.notEqual(expected.body.csv, plain.body.csv);
  await page.waitForSelector('#ultimate-panel:not([hidden])');
  const rows = await page.$$eval('#ultimate-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  assert.deepEqual(rows.find((c) => c[0] === 'concrete ultimate strain εcu'),
    ['concrete ultimate strain εcu', String(chain.eps_cu), '–', 'of the hoops that gave K']);

  // A K typed by hand has no hoops behind it: the plain concrete's εcu.
  await page.fill('#field-confinement', '1.3');
  full = page.waitForResponse((r) => r.url().endsWith('/api/full'));
  await page.click('#run');
  answer = await full;
  assert.equal(JSON.parse(answer.request().postData()).settings, undefined);
  await page.waitForFunction(() => ![...document.querySelectorAll('#ultimate-table th')]
    .some((th) => th.textContent === 'concrete ultimate strain εcu'));
  await page.uncheck('#to-ultimate');
});
