// mphi-serve under load on 127.0.0.1 only: rounds of 500 requests from 16 concurrent
// clients (valid analyses, malformed and oversized bodies, bad fields, sweeps), every one
// answered, the valid ones equal to the program's recorded files, the server alive and its
// memory flat over the last two rounds. Bounded: 1500 requests, 30 s a request, 240 s in all
// (a sanitized Debug build, some twenty times slower: one round, 120 s a request, 540 s).
// Usage: node robustness.test.mjs, with MPHI_SERVE and MPHI_SOURCE.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { start_server, recorded_sections, section_of_plain_input } from './server_process.mjs';

const source = process.env.MPHI_SOURCE;
const clients = 16;
const requests_per_round = 500;
// A sanitized build analyses several times slower and keeps freed memory in quarantine.
const sanitized = process.env.MPHI_SANITIZED === '1';
const deadline = Date.now() + (sanitized ? 540_000 : 240_000);
const request_timeout = sanitized ? 120_000 : 30_000;
let server;

after(async () => { await server?.stop(); });

const agent = new http.Agent({ keepAlive: true, maxSockets: clients });

function request(method, path, body) {
  assert.ok(Date.now() < deadline, 'the test ran out of time');
  return new Promise((resolve, reject) => {
    const url = new URL(path, server.address);
    assert.equal(url.hostname, '127.0.0.1');
    const data = body === undefined ? undefined : Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
    const req = http.request(url, { method, agent, timeout: request_timeout, headers: data ? { 'Content-Type': 'application/json', 'Content-Length': data.length } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString('utf8') }));
    });
    req.on('timeout', () => req.destroy(new Error(`no answer within ${request_timeout / 1000} s: ${method} ${path}`)));
    req.on('error', reject);
    req.end(data);
  });
}

function rss_kib(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
}

const sections = recorded_sections.map((r) => ({
  ...r,
  section: r.section ?? section_of_plain_input(readFileSync(join(source, r.dir, 'input_2.txt'), 'utf8')),
  output: readFileSync(join(source, r.dir, 'output.txt'), 'latin1'),
  mom_curv: readFileSync(join(source, r.dir, 'mom_curv.txt'), 'latin1'),
}));
const beam = sections[0].section;
const sweep_loads = (n) => Array.from({ length: n }, (_, i) => -400 + i * 50);

// The refusals: body, the status and the field the message must name.
const refusals = [
  ['{"axial_load": 50, "fc": 35', 400, null],
  ['not json at all', 400, null],
  ['[1, 2, 3]', 400, null],
  [JSON.stringify({ ...beam, width: 'wide' }), 400, 'width'],
  [JSON.stringify({ ...beam, fy: undefined }), 400, 'fy'],
  [JSON.stringify({ ...beam, bar_areas: Array(11).fill(402) }), 400, 'bar_areas'],
  [JSON.stringify({ ...beam, bar_areas: [] }), 400, 'bar_areas'],
  [JSON.stringify({ ...beam, bar_areas: [1473, null] }), 400, 'bar_areas'],
  [JSON.stringify({ ...beam, widht: 350 }), 400, 'widht'],
  ['{"axial_load": 1e999}', 400, null],
  [JSON.stringify({ ...beam, pad: 'x'.repeat(70 * 1024) }), 413, null],
  [Buffer.from('{"fc\xff": 35}', 'latin1'), 400, null],
];

// The answer each valid request must give, taken one at a time before the load.
const expected = new Map();

function request_of(i) {
  const kind = i % 10;
  if (kind <= 3) {
    // Four sections in each ten requests, all of them within ten requests per section.
    const s = sections[(Math.floor(i / 10) * 4 + kind) % sections.length];
    return { method: 'POST', path: '/api/analyse', body: s.section, key: `analyse ${s.dir}`, recorded: s };
  }
  if (kind <= 5) {
    const [body, status, field] = refusals[i % refusals.length];
    return { method: 'POST', path: '/api/analyse', body, status, field };
  }
  if (kind === 6) {
    const n = i % 50 === 6 ? 200 : 12;  // now and then a sweep of the largest size
    return { method: 'POST', path: '/api/sweep', body: { section: beam, loads: sweep_loads(n) }, key: `sweep ${n}` };
  }
  if (kind === 7) return { method: 'POST', path: '/api/sweep', body: { section: beam, loads: sweep_loads(201) }, status: 400, field: 'loads' };
  if (kind === 8) return { method: 'POST', path: '/api/check', body: { ...beam, cover_top: 680 }, key: 'check' };
  return i % 20 === 9 ? { method: 'GET', path: '/', key: 'page' } : { method: 'GET', path: '/no/such/page', status: 404 };
}

function judge(r, answer) {
  if (r.key) {
    assert.equal(answer.status, 200, `${r.key}: ${answer.text.slice(0, 200)}`);
    assert.equal(answer.text, expected.get(r.key), `${r.key} answered differently under load`);
    return;
  }
  assert.equal(answer.status, r.status, `${r.path}: ${answer.text.slice(0, 200)}`);
  const body = JSON.parse(answer.text);
  assert.equal(typeof body.message, 'string');
  if (r.field) {
    assert.equal(body.field, r.field);
    assert.ok(body.message.includes(r.field), body.message);
  }
}

async function round(offset) {
  let next = 0;
  let answered = 0;
  const worker = async () => {
    while (next < requests_per_round) {
      const r = request_of(offset + next++);
      judge(r, await request(r.method, r.path, r.body));
      answered++;
    }
  };
  await Promise.all(Array.from({ length: clients }, worker));
  return answered;
}

test('rounds of 500 requests from 16 clients: all answered, valid ones correct, memory flat', { timeout: 560_000 }, async () => {
  // Every answer is judged against its unloaded twin: no deadline may cut a sweep here.
  server = await start_server(process.env.MPHI_SERVE, ['--deadline', '600']);
  for (let i = 0; i < 10 * sections.length; i++) {
    const r = request_of(i);
    if (!r.key || expected.has(r.key)) continue;
    const answer = await request(r.method, r.path, r.body);
    assert.equal(answer.status, 200);
    expected.set(r.key, answer.text);
  }
  expected.set('sweep 200', (await request('POST', '/api/sweep', { section: beam, loads: sweep_loads(200) })).text);
  // The valid analyses are the program's files, byte for byte, and its stops.
  for (const s of sections) {
    const reply = JSON.parse(expected.get(`analyse ${s.dir}`));
    assert.equal(reply.output_txt, s.output, `output.txt of ${s.dir}`);
    assert.equal(reply.mom_curv_txt, s.mom_curv, `mom_curv.txt of ${s.dir}`);
    assert.equal(reply.error?.code, s.code, `error of ${s.dir}`);
  }

  const started = Date.now();
  // The first round warms the allocator's arenas up; the next two repeat it.
  assert.equal(await round(0), requests_per_round);
  if (sanitized) {
    console.log(`500 requests in ${((Date.now() - started) / 1000).toFixed(1)} s; the sanitized server's RSS is not judged`);
  } else {
    const rss_warm = rss_kib(server.pid);
    assert.equal(await round(requests_per_round), requests_per_round);
    assert.equal(await round(2 * requests_per_round), requests_per_round);
    const rss_end = rss_kib(server.pid);
    console.log(`1500 requests in ${((Date.now() - started) / 1000).toFixed(1)} s; RSS ${rss_warm} KiB after the first 500, ${rss_end} KiB after 1500`);
    // Fragmentation moves it by up to about 2 MiB (valgrind finds no leak); an answer's
    // JSON is 5 to 10 KiB, so leaking it would add 5 MiB or more over 1000 requests.
    assert.ok(rss_end - rss_warm < 4096, `RSS grew by ${rss_end - rss_warm} KiB`);
  }

  assert.ok(server.alive(), 'the server ended');
  // A second server cannot take the port of the first.
  const port = new URL(server.address).port;
  const second = spawnSync(process.env.MPHI_SERVE, ['--host', '127.0.0.1', '--port', port], { encoding: 'utf8', timeout: 10_000 });
  assert.equal(second.status, 2, `a second server on port ${port}: ${second.stdout}${second.stderr}`);
  assert.match(second.stderr, /cannot listen/);
  const page = await request('GET', '/');
  assert.equal(page.status, 200);
  assert.equal((await request('POST', '/api/analyse', beam)).text, expected.get(`analyse ${sections[0].dir}`));
  agent.destroy();
  // A clean stop: a sanitizer's report at exit (a leak) would change the status.
  assert.deepEqual(await server.stop(), { code: 0, signal: null });
});
