// Starts mphi-serve on a free port of 127.0.0.1 for a test and stops it again.
import { spawn } from 'node:child_process';

export async function start_server(executable, options = []) {
  const child = spawn(executable, ['--host', '127.0.0.1', '--port', '0', ...options], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('mphi-serve printed no address within 10 s')), 10000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) { clearTimeout(timer); resolve(found[0]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`mphi-serve ended with ${code}`)); });
  });
  return {
    address,
    pid: child.pid,
    alive: () => child.exitCode === null && child.signalCode === null,
    // Resolves with how it ended: { code, signal }.
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve({ code: child.exitCode, signal: child.signalCode });
      child.once('exit', (code, signal) => resolve({ code, signal }));
      child.kill('SIGTERM');
    }),
  };
}

// The sections of the shipped examples and of recorded runs, with the folder of the files
// the program wrote for them.
export const recorded_sections = [
  { dir: 'examples/beam-350x700', section: { axial_load: 50, fc: 35, confinement: 1.1, fy: 500, width: 350, height: 700, cover_bottom: 50, cover_top: 50, cover_side: 40, bar_areas: [1473, 402] } },
  { dir: 'examples/column-450x450-concrete-governs', file: true },
  { dir: 'examples/column-500x500-high-load', file: true },
  { dir: 'tests/data/reference-runs/tension-beyond-steel', section: { axial_load: -3000, fc: 30, confinement: 1.2, fy: 413.7, width: 300, height: 600, cover_bottom: 50, cover_top: 50, cover_side: 40, bar_areas: [1000, 1000] }, code: 'M6300' },
  { dir: 'tests/data/reference-runs/zero-height', section: { axial_load: 100, fc: 30, confinement: 1.2, fy: 413.7, width: 300, height: 0, cover_bottom: 40, cover_top: 40, cover_side: 35, bar_areas: [942.5, 402.1] }, code: 'M6103' },
  { dir: 'tests/data/reference-runs/ten-rows', section: { axial_load: 800, fc: 40, confinement: 1.5, fy: 500, width: 500, height: 800, cover_bottom: 60, cover_top: 60, cover_side: 45, bar_areas: [1963, 402, 402, 402, 402, 402, 402, 402, 402, 1963] } },
  { dir: 'tests/data/reference-runs/singly-reinforced-beam', section: { axial_load: 0, fc: 30, confinement: 1, fy: 500, width: 300, height: 500, cover_bottom: 50, cover_top: 50, cover_side: 40, bar_areas: [1257, 0] } },
  { dir: 'tests/data/reference-runs/yield-none-compression', section: { axial_load: 11500, fc: 40, confinement: 1.2, fy: 500, width: 500, height: 500, cover_bottom: 50, cover_top: 50, cover_side: 40, bar_areas: [1473, 982, 1473] }, code: 'M6301' },
  { dir: 'tests/data/reference-runs/yield-none-tension', section: { axial_load: -1964, fc: 40, confinement: 1.2, fy: 500, width: 500, height: 500, cover_bottom: 50, cover_top: 50, cover_side: 40, bar_areas: [1473, 982, 1473] }, code: 'M6301' },
  { dir: 'tests/data/reference-runs/one-row', section: { axial_load: 0, fc: 25, confinement: 1.0, fy: 450, width: 250, height: 450, cover_bottom: 37.3, cover_top: 40, cover_side: 30, bar_areas: [804] } },
];

// A plain input file (one number a line) as a section.
export function section_of_plain_input(text) {
  const v = text.split(/\r?\n/).filter((line) => line.trim() !== '').map(Number);
  const names = ['axial_load', 'fc', 'confinement', 'fy', 'width', 'height', 'cover_bottom', 'cover_top', 'cover_side'];
  const section = Object.fromEntries(names.map((name, i) => [name, v[i]]));
  section.bar_areas = v.slice(10, 10 + v[9]);
  return section;
}
