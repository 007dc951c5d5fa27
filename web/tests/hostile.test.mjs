// mphi-serve against hostile and starved clients, on 127.0.0.1 only: bodies over 64 KiB in
// any framing, deep nesting and repeated keys, pipelined and half-closed requests, 64 slow
// and 500 idle connections, 70 slow sweeps at once, clients that leave mid-sweep. The
// server runs with a 2 s deadline for analyses; its read timeout is 5 s. Bounded: each case has its own
// timeout (at most 40 s; 90 s for a sanitized build), the whole file under 150 s (300 s).
// Usage: node hostile.test.mjs, with MPHI_SERVE and MPHI_SOURCE.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { start_server, recorded_sections } from './server_process.mjs';

const sanitized = process.env.MPHI_SANITIZED === '1';
const case_timeout = sanitized ? 90_000 : 40_000;
const deadline_s = 2;
const read_timeout_s = 5;
const page_within_ms = 2000;
let server;
let port;

before(async () => {
  server = await start_server(process.env.MPHI_SERVE, ['--deadline', String(deadline_s)]);
  port = Number(new URL(server.address).port);
});
after(async () => { await server?.stop(); });

const beam = recorded_sections[0].section;
// Tension beyond what the steel carries: every load stops with M6300 after its longest
// search, the slowest analysis there is.
const tension = { ...recorded_sections[3].section };
delete tension.axial_load;
const slow_sweep = JSON.stringify({ section: tension, loads: Array(200).fill(-3000) });

function connect() {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port, allowHalfOpen: true }, () => resolve(socket));
    socket.on('error', reject);
  });
}

// The final answers in a byte stream (interim 1xx answers skipped), as far as complete.
function answers_in(buffer) {
  const answers = [];
  let at = 0;
  for (;;) {
    const end = buffer.indexOf('\r\n\r\n', at);
    if (end < 0) break;
    const head = buffer.subarray(at, end).toString('latin1');
    const status = Number(head.split(' ')[1]);
    const length = Number((head.match(/\r\ncontent-length: *(\d+)/i) ?? [0, 0])[1]);
    if (buffer.length < end + 4 + length) break;
    at = end + 4 + length;
    if (status >= 100 && status < 200) continue;
    answers.push({ status, head, text: buffer.subarray(end + 4, at).toString('utf8') });
  }
  return answers;
}

// Sends bytes on a connection of its own and collects the answers until `count` of them
// have come (or the server closes). half_close ends the sending side after the bytes.
async function exchange(bytes, { count = 1, half_close = false, timeout = 10_000 } = {}) {
  const socket = await connect();
  return new Promise((resolve, reject) => {
    let received = Buffer.alloc(0);
    const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no ${count} answers within ${timeout} ms: ${received.toString('latin1').slice(0, 300)}`)); }, timeout);
    const done = (closed) => {
      clearTimeout(timer);
      socket.destroy();
      resolve({ answers: answers_in(received), closed });
    };
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      if (answers_in(received).length >= count) done(false);
    });
    socket.on('end', () => done(true));
    socket.on('error', () => done(true));
    socket.write(bytes);
    if (half_close) socket.end();
  });
}

const post = (path, body, extra = '') =>
  Buffer.concat([Buffer.from(`POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\n${extra}\r\n`), Buffer.from(body)]);
const get = (path, extra = '') => Buffer.from(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n${extra}\r\n`);
const chunked_head = (path) => `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n`;
const chunk = (data) => Buffer.concat([Buffer.from(`${data.length.toString(16)}\r\n`), data, Buffer.from('\r\n')]);

async function page_answered_in_time() {
  const started = Date.now();
  const { answers } = await exchange(get('/'), { timeout: page_within_ms });
  assert.equal(answers[0].status, 200);
  assert.match(answers[0].text, /<html/i);
  return Date.now() - started;
}

function rss_kib() {
  return Number(readFileSync(`/proc/${server.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
}

// CPU seconds the server has used (user and system).
function cpu_seconds() {
  const fields = readFileSync(`/proc/${server.pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

test('a body over 64 KiB is refused with 413 whatever its framing, without being read whole', { timeout: case_timeout }, async () => {
  const big = JSON.stringify({ ...beam, pad: 'x'.repeat(70 * 1024) });
  const cases = [
    post('/api/analyse', big),
    Buffer.concat([Buffer.from(chunked_head('/api/analyse')), chunk(Buffer.alloc(1024 * 1024, ' ')), chunk(Buffer.from('{}')), Buffer.from('0\r\n\r\n')]),
    Buffer.concat([Buffer.from(chunked_head('/api/check')), ...Array.from({ length: 70 }, () => chunk(Buffer.alloc(1024, ' '))), Buffer.from('0\r\n\r\n')]),
  ];
  for (const bytes of cases) {
    const { answers } = await exchange(bytes);
    assert.equal(answers[0]?.status, 413);
    assert.equal(JSON.parse(answers[0].text).message, 'the body is larger than 64 KiB');
  }

  // 200 MiB of spaces streamed as chunks: the server answers and closes long before.
  const rss_before = rss_kib();
  const socket = await connect();
  let received = Buffer.alloc(0);
  socket.on('data', (c) => { received = Buffer.concat([received, c]); });
  const closed = new Promise((resolve) => { socket.on('close', resolve); socket.on('error', () => {}); });
  socket.write(chunked_head('/api/check'));
  const piece = chunk(Buffer.alloc(64 * 1024, ' '));
  let sent = 0;
  let open = true;
  socket.on('close', () => { open = false; });
  while (open && sent < 200 * 1024 * 1024) {
    if (!socket.write(piece)) await Promise.race([new Promise((r) => socket.once('drain', r)), closed]);
    sent += piece.length;
  }
  await closed;
  assert.equal(answers_in(received)[0]?.status, 413);
  // What the system buffers and the server throws away before it closes: a few MiB.
  assert.ok(sent < 16 * 1024 * 1024, `${sent} bytes were taken before the connection closed`);
  if (!sanitized) assert.ok(rss_kib() - rss_before < 8 * 1024, `RSS grew from ${rss_before} to ${rss_kib()} KiB`);
  await page_answered_in_time();
});

test('deep nesting is refused with 400 (413 beyond 64 KiB) and the server serves on; a key given twice is named', { timeout: case_timeout }, async () => {
  const deep = (n) => `{"fc": ${'['.repeat(n)}${']'.repeat(n)}}`;
  const cases = [
    [post('/api/analyse', deep(20_000)), 400, null, 'the body nests deeper than 20 levels'],
    [post('/api/check', deep(32_000)), 400, null, 'the body nests deeper than 20 levels'],
    [Buffer.concat([Buffer.from(chunked_head('/api/analyse')), chunk(Buffer.from(deep(100_000))), Buffer.from('0\r\n\r\n')]), 413, null, 'the body is larger than 64 KiB'],
    [post('/api/analyse', `{"fc": 35, "fc": 35}`), 400, 'fc', 'fc: given more than once'],
    [post('/api/sweep', `{"section": {"width": 1, "width": 2}, "loads": [0]}`), 400, 'width', 'width: given more than once'],
    [post('/api/derived', `{"section": ${'['.repeat(30_000)}${']'.repeat(30_000)}}`), 400, null, 'the body nests deeper than 20 levels'],
    [post('/api/analyse_materials', `{"section": {}, "materials": {"tension": true, "tension": false}}`), 400, 'tension', 'tension: given more than once'],
    [post('/api/confinement', `{"hoops": {"spacing": 100, "spacing": 50}}`), 400, 'spacing', 'spacing: given more than once'],
  ];
  for (const [bytes, status, field, message] of cases) {
    const { answers } = await exchange(bytes);
    assert.equal(answers[0]?.status, status, answers[0]?.text);
    assert.deepEqual(JSON.parse(answers[0].text), { field, message });
    assert.ok(server.alive(), 'the server ended');
    await page_answered_in_time();
  }
});

test('pipelined requests on one connection are all answered, in order', { timeout: case_timeout }, async () => {
  const alone = (await exchange(post('/api/analyse', JSON.stringify(beam)))).answers[0];
  assert.equal(alone.status, 200);
  const { answers } = await exchange(Buffer.concat([
    get('/favicon.ico'), post('/api/check', JSON.stringify(beam)), post('/api/analyse', JSON.stringify(beam)),
    get('/no/such/page'), post('/api/analyse', JSON.stringify(beam), 'Connection: close\r\n'),
  ]), { count: 5 });
  assert.deepEqual(answers.map((a) => a.status), [204, 200, 200, 404, 200]);
  assert.equal(answers[2].text, alone.text);
  assert.equal(answers[4].text, alone.text);
});

test('a client that half-closes after its requests gets its answers', { timeout: case_timeout }, async () => {
  const alone = (await exchange(post('/api/analyse', JSON.stringify(beam)))).answers[0];
  for (const [bytes, statuses] of [
    [get('/'), [200]],
    [post('/api/analyse', JSON.stringify(beam)), [200]],
    [Buffer.concat([post('/api/analyse', JSON.stringify(beam)), get('/favicon.ico')]), [200, 204]],
  ]) {
    const { answers } = await exchange(bytes, { count: statuses.length, half_close: true });
    assert.deepEqual(answers.map((a) => a.status), statuses);
    if (statuses[0] === 200 && bytes[0] === 0x50) assert.equal(answers[0].text, alone.text);
  }
  // A client that waits for "100 Continue" before its body.
  const body = JSON.stringify(beam);
  const socket = await connect();
  let received = Buffer.alloc(0);
  const answered = new Promise((resolve) => socket.on('data', (c) => {
    received = Buffer.concat([received, c]);
    if (received.toString('latin1').startsWith('HTTP/1.1 100')) socket.write(body);
    if (answers_in(received).length) resolve(answers_in(received)[0]);
  }));
  socket.write(`POST /api/analyse HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\nExpect: 100-continue\r\n\r\n`);
  const answer = await answered;
  socket.destroy();
  assert.equal(answer.text, alone.text);
});

test(`64 slow clients and 500 idle connections: the page within 2 s, all of them closed after the ${read_timeout_s} s read timeout`, { timeout: case_timeout }, async () => {
  const opened = Date.now();
  const idle = await Promise.all(Array.from({ length: 500 }, connect));
  const slow = await Promise.all(Array.from({ length: 64 }, connect));
  const closed_after = (socket) => new Promise((resolve) => {
    socket.on('error', () => {});
    // The server's end of the connection: end (half-open sockets stay open) or a reset.
    socket.on('end', () => resolve(Date.now() - opened));
    socket.on('close', () => resolve(Date.now() - opened));
  });
  const closings = [...idle, ...slow].map(closed_after);
  // A header byte every second from each slow client.
  const header = 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ' + 'y'.repeat(100);
  let sent = 0;
  const trickle = setInterval(() => { for (const s of slow) if (!s.destroyed) s.write(header[sent % header.length]); sent++; }, 1000);
  try {
    for (let i = 0; i < 4; i++) {
      const took = await page_answered_in_time();
      assert.ok(took < page_within_ms, `the page took ${took} ms`);
      await sleep(800);
    }
    const times = await Promise.all(closings);
    const latest = Math.max(...times);
    console.log(`564 connections closed by the server ${Math.min(...times)} to ${latest} ms after they opened`);
    assert.ok(latest < (read_timeout_s + 3) * 1000, `a connection stayed open ${latest} ms`);
    assert.ok(Math.min(...times) >= (read_timeout_s - 1) * 1000, 'a connection was closed before its read timeout');
  } finally {
    clearInterval(trickle);
    for (const s of [...idle, ...slow]) s.destroy();
  }
  await page_answered_in_time();
});

test(`slow sweeps: the page within 2 s, each sweep answered 200 after the ${deadline_s} s deadline with the loads it did, those beyond 64 at once 503`, { timeout: case_timeout }, async () => {
  const started = Date.now();
  const sweeps = Array.from({ length: 70 }, () => exchange(post('/api/sweep', slow_sweep), { timeout: case_timeout }).then((r) => ({ ...r.answers[0], took: Date.now() - started })));
  await sleep(300);
  for (let i = 0; i < 4; i++) {
    const took = await page_answered_in_time();
    assert.ok(took < page_within_ms, `the page took ${took} ms`);
    const check = await exchange(post('/api/check', JSON.stringify(beam)), { timeout: page_within_ms });
    assert.equal(check.answers[0].status, 200);
    await sleep(200);
  }
  let done = 0;
  const answers = await Promise.all(sweeps);
  const refused = answers.filter((a) => a.status === 503);
  assert.equal(refused.length, 70 - 64);
  for (const answer of refused) assert.match(JSON.parse(answer.text).message, /^64 requests are analysing or waiting for a core: try again shortly$/);
  for (const answer of answers.filter((a) => a.status !== 503)) {
    assert.equal(answer.status, 200, answer.text.slice(0, 200));
    const body = JSON.parse(answer.text);
    assert.equal(body.rows.length, body.error.loads_done);
    assert.ok(body.rows.length < 200);
    assert.match(body.error.message, new RegExp(`^the request's deadline of ${deadline_s} s stopped the analysis: \\d+ of 200 loads analysed$`));
    for (const row of body.rows) assert.equal(row.error.code, 'M6300');
    // The deadline and the time to stop the analysis under way and to answer.
    assert.ok(answer.took < (deadline_s + (sanitized ? 6 : 1.5)) * 1000, `a sweep answered after ${answer.took} ms`);
    done += body.rows.length;
  }
  console.log(`64 sweeps of 200 slow loads: ${done} loads analysed before the deadline`);
});

test('clients that leave mid-sweep: their analyses stop within a second', { timeout: case_timeout }, async () => {
  const sockets = await Promise.all(Array.from({ length: 8 }, connect));
  for (const s of sockets) { s.on('error', () => {}); s.write(post('/api/sweep', slow_sweep)); }
  await sleep(300);
  const cpu_at_start = cpu_seconds();
  await sleep(200);
  assert.ok(cpu_seconds() - cpu_at_start > 0.1, 'the sweeps were not running');
  for (const s of sockets) s.destroy();
  await sleep(1000);
  const cpu_after = cpu_seconds();
  await sleep(1000);
  const spent = cpu_seconds() - cpu_after;
  console.log(`CPU in the second after the first second since the clients left: ${spent.toFixed(2)} s`);
  assert.ok(spent < 0.1, `the server spent ${spent} CPU-seconds after its clients had gone`);
  await page_answered_in_time();
  assert.equal((await exchange(post('/api/analyse', JSON.stringify(beam)))).answers[0].status, 200);
});

test('a client still connected gets no interim answer while it waits: Node\'s fetch takes the slow sweep\'s answer', { timeout: case_timeout }, async () => {
  // fetch (undici) fails on a 100 Continue it did not ask for.
  const started = Date.now();
  const response = await fetch(`http://127.0.0.1:${port}/api/sweep`, { method: 'POST', body: slow_sweep });
  const body = await response.json();
  assert.equal(response.status, 200);
  // Long enough for the server to have probed a waiting client (every 250 ms) before.
  const took = Date.now() - started;
  assert.ok(took > 300, `the sweep took only ${took} ms`);
  assert.ok(body.rows.length > 0);
  // The bytes on the wire: the final answer and nothing before it.
  const socket = await connect();
  let received = Buffer.alloc(0);
  await new Promise((resolve) => {
    socket.on('data', (c) => { received = Buffer.concat([received, c]); if (answers_in(received).length) resolve(); });
    socket.write(post('/api/sweep', slow_sweep));
  });
  socket.destroy();
  assert.match(received.toString('latin1'), /^HTTP\/1\.1 200 /);
});

test('SIGTERM stops the server with status 0 (a sanitizer report at exit would change it), its analyses cancelled', { timeout: case_timeout }, async () => {
  const socket = await connect();
  socket.on('error', () => {});
  socket.write(post('/api/sweep', slow_sweep));
  await sleep(300);
  const asked = Date.now();
  const ended = await server.stop();
  server = undefined;
  socket.destroy();
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.ok(Date.now() - asked < 2000, `the server took ${Date.now() - asked} ms to stop`);
});
