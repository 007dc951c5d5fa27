// The page of mphi-serve: a form of the section, its drawing, the curve of each run and a
// load sweep. Every figure shown as a result is the library's: the tables show the texts of
// the program's files, the charts the numbers of the JSON interface.
'use strict';

const svg_ns = 'http://www.w3.org/2000/svg';

// The example beam of examples/beam-350x700/input_2.txt, in the file's order.
const example = {
  axial_load: '50', fc: '35', confinement: '1.1', fy: '500', width: '350', height: '700',
  cover_bottom: '50', cover_top: '50', cover_side: '40', bar_areas: ['1473', '402'],
};

const fields = [
  { name: 'axial_load', group: 'materials', label: 'Axial load N', unit: 'kN', hint: 'Compression positive, tension negative; constant over the curve.' },
  { name: 'fc', group: 'materials', label: 'Concrete strength fc', unit: 'MPa', hint: 'Compressive strength of unconfined concrete, at least 8.' },
  { name: 'confinement', group: 'materials', label: 'Confinement ratio K', unit: '–', hint: 'Confined strength / fc of the core; 1 for no confinement.' },
  { name: 'fy', group: 'materials', label: 'Steel yield strength fy', unit: 'MPa', hint: 'Yield strength of the reinforcing bars (Es = 205000 MPa).' },
  { name: 'width', group: 'geometry', label: 'Width b', unit: 'mm', hint: 'Width of the rectangular section.' },
  { name: 'height', group: 'geometry', label: 'Height h', unit: 'mm', hint: 'Height of the section, in the plane of bending.' },
  { name: 'cover_bottom', group: 'geometry', label: 'Bottom cover', unit: 'mm', hint: 'Bottom face to the centre of the bottom bar row.' },
  { name: 'cover_top', group: 'geometry', label: 'Top cover', unit: 'mm', hint: 'Top face to the centre of the top bar row.' },
  { name: 'cover_side', group: 'geometry', label: 'Side cover', unit: 'mm', hint: 'Each side face to the edge of the confined core.' },
];

const run_colours = ['#1f5fa8', '#c2410c', '#15803d', '#7e22ce', '#b91c1c', '#0e7490', '#a16207', '#4d4d4d'];

const state = {
  bar_rows_top_down: [],  // area texts as drawn, the top row first
  runs: [],               // every run kept for comparison: {label, colour, reply}
  check_timer: null,
  check_serial: 0,
  placed_rows: null,      // the bar rows as the library places them ({area, depth}, file order)
};

const $ = (selector) => document.querySelector(selector);

function element(tag, attributes = {}, text) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

function svg_element(tag, attributes = {}, text) {
  const node = document.createElementNS(svg_ns, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

// A number as typed: a point is the decimal separator (the program reads "1,25" as 1).
function parse_number(text) {
  const trimmed = text.trim();
  if (trimmed === '') return { problem: 'a value is needed' };
  if (/,/.test(trimmed)) return { problem: 'use a point as the decimal separator (1.25, not 1,25)' };
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return { problem: `"${trimmed}" is not a number` };
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return { problem: 'the number is too large' };
  return { value };
}

// File order of the bar areas (the listed order of section/section.hpp): the bottom row
// first, the rows between from the top down, the top row last (one row serves as both).
function file_order(top_down) {
  const m = top_down.length;
  if (m === 1) return [top_down[0]];
  return [top_down[m - 1], ...top_down.slice(1, m - 1), top_down[0]];
}

// The file line (1-based) of the bar row drawn at position k from the top.
function file_row_of(k, m) {
  if (m === 1) return 1;
  if (k === 0) return m;
  if (k === m - 1) return 1;
  return k + 1;
}

// The section as the form gives it, and the problems of the values as typed.
function read_form() {
  const section = {};
  const problems = {};
  for (const field of fields) {
    const parsed = parse_number($(`#field-${field.name}`).value);
    if (parsed.problem) problems[field.name] = parsed.problem;
    else section[field.name] = parsed.value;
  }
  const areas = [];
  state.bar_rows_top_down.forEach((text, k) => {
    const parsed = parse_number(text);
    if (parsed.problem) {
      const row = file_row_of(k, state.bar_rows_top_down.length);
      problems.bar_areas = `bar row of file line ${10 + row}: ${parsed.problem}`;
    }
    areas.push(parsed.value);
  });
  section.bar_areas = file_order(areas);
  return { section, problems };
}

function build_fields() {
  for (const field of fields) {
    const box = element('div', { class: 'field' });
    const label = element('label', { for: `field-${field.name}` });
    label.append(element('span', { class: 'name' }, field.label), ' ', element('span', { class: 'unit' }, field.unit));
    const input = element('input', { id: `field-${field.name}`, name: field.name, type: 'text', inputmode: 'decimal', 'aria-describedby': `hint-${field.name}` });
    input.value = example[field.name];
    box.append(label, input, element('div', { class: 'hint', id: `hint-${field.name}` }, field.hint),
      element('div', { class: 'field-note', 'data-note-for': field.name }));
    $(`#fields-${field.group}`).append(box);
  }
}

function build_bar_rows() {
  const body = $('#bar-rows tbody');
  body.replaceChildren();
  const m = state.bar_rows_top_down.length;
  const depths = bar_row_depths();
  state.bar_rows_top_down.forEach((text, k) => {
    const file_row = file_row_of(k, m);
    const name = m === 1 ? 'top and bottom' : k === 0 ? 'top' : k === m - 1 ? 'bottom' : `${k + 1}. from the top`;
    const input = element('input', { type: 'text', inputmode: 'decimal', 'data-bar-row': String(file_row), 'aria-label': `area of the ${name} row` });
    input.value = text;
    input.addEventListener('input', () => { state.bar_rows_top_down[k] = input.value; section_changed(false); });
    const remove = element('button', { type: 'button', class: 'remove', 'aria-label': `remove the ${name} row` }, '×');
    remove.disabled = m === 1;
    remove.addEventListener('click', () => { state.bar_rows_top_down.splice(k, 1); section_changed(true); });
    const depth = depths && Number.isFinite(depths[k]) ? `${format_length(depths[k])} mm` : '';
    const row = element('tr');
    row.append(element('td', {}, name), cell_with(input), element('td', { class: 'depth' }, depth),
      element('td', {}, `${10 + file_row}`), cell_with(remove));
    body.append(row);
  });
  $('#add-row').disabled = m >= 10;
}

function cell_with(node) {
  const cell = element('td');
  cell.append(node);
  return cell;
}

// A moment in N·mm as kN·m, to the precision of the result files' kN·m records.
function moment_text(n_mm) {
  return String(Number((n_mm / 1e6).toPrecision(10)));
}

// A load in kN as a person writes it: whole kN as they are, others to 0.1 kN.
function load_text(kn) {
  return Number.isInteger(kn) ? String(kn) : kn.toFixed(1);
}

function format_length(value) {
  return Number.isInteger(value) ? String(value) : value.toFixed(1);
}

// Depths from the top face of the rows as drawn, the top row first, as the library placed
// them for the last section checked (/api/check gives them in the file's order); none
// until it has answered for this number of rows.
function bar_row_depths() {
  const m = state.bar_rows_top_down.length;
  const placed = state.placed_rows;
  if (!placed || placed.length !== (m === 1 ? 2 : m)) return null;
  if (m === 1) return [placed[1].depth, placed[0].depth];
  return Array.from({ length: m }, (_, k) => placed[file_row_of(k, m) - 1].depth);
}

function section_changed(rebuild_rows) {
  if (rebuild_rows) build_bar_rows();
  else update_depths();
  draw_section();
  const { section, problems } = read_form();
  show_notes(problems, []);
  clearTimeout(state.check_timer);
  if (Object.keys(problems).length === 0) state.check_timer = setTimeout(() => check_section(section), 150);
  else state.placed_rows = null;
}

function update_depths() {
  const depths = bar_row_depths();
  document.querySelectorAll('#bar-rows tbody td.depth').forEach((cell, k) => {
    cell.textContent = depths && Number.isFinite(depths[k]) ? `${format_length(depths[k])} mm` : '';
  });
}

// Problems of the values as typed (red) and the library's warnings (amber), beside their field.
function show_notes(problems, warnings) {
  document.querySelectorAll('[data-note-for]').forEach((note) => {
    const name = note.getAttribute('data-note-for');
    note.replaceChildren();
    if (problems[name]) note.append(element('div', { class: 'problem' }, problems[name]));
    for (const warning of warnings.filter((w) => w.field === name)) {
      note.append(element('div', { class: 'warning' }, warning.message));
    }
  });
  for (const field of fields) {
    $(`#field-${field.name}`).classList.toggle('invalid', Boolean(problems[field.name]));
  }
  $('#run').disabled = Object.keys(problems).length > 0;
}

async function post(path, body) {
  const response = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return { status: response.status, body: await response.json() };
}

async function check_section(section) {
  const serial = ++state.check_serial;
  try {
    const answer = await post('/api/check', section);
    if (serial !== state.check_serial) return;  // the form changed meanwhile
    state.placed_rows = answer.status === 200 ? answer.body.bar_rows : null;
    update_depths();
    draw_section();
    if (answer.status === 200) show_notes({}, answer.body.warnings);
    else show_notes({ [answer.body.field || 'bar_areas']: answer.body.message }, []);
  } catch (error) {
    show_notes({}, []);
  }
}

// ---- The section drawing -------------------------------------------------------------

function draw_section() {
  const drawing = $('#section-drawing');
  drawing.replaceChildren();
  const { section } = read_form();
  const { width: b, height: h, cover_side: side } = section;
  const view_w = 360, view_h = 420, margin = 70;
  drawing.setAttribute('viewBox', `0 0 ${view_w} ${view_h}`);
  if (!(b > 0 && h > 0)) {
    drawing.append(svg_element('text', { x: 20, y: 40, class: 'drawing-note' }, 'Width and height are needed for the drawing.'));
    return;
  }
  const scale = Math.min((view_w - 2 * margin) / b, (view_h - 2 * margin) / h);
  const x0 = (view_w - b * scale) / 2, y0 = (view_h - h * scale) / 2;
  const X = (x) => x0 + x * scale, Y = (y) => y0 + y * scale;
  drawing.append(svg_element('rect', { x: X(0), y: Y(0), width: b * scale, height: h * scale, class: 'cover', 'data-part': 'outline' }));
  const depths = bar_row_depths() || [];
  const top = depths[0], bottom = depths[depths.length - 1];
  if (Number.isFinite(side) && side >= 0 && 2 * side < b && bottom > top) {
    drawing.append(svg_element('rect', { x: X(side), y: Y(top), width: (b - 2 * side) * scale, height: (bottom - top) * scale, class: 'core', 'data-part': 'core' }));
  }
  const m = state.bar_rows_top_down.length;
  depths.forEach((depth, k) => {
    if (!Number.isFinite(depth)) return;
    const area_text = m === 1 ? state.bar_rows_top_down[0] : state.bar_rows_top_down[k];
    const y = Y(depth);
    const bar_w = Math.max(2, (b - 2 * Math.max(side || 0, 0)) * scale);
    drawing.append(svg_element('rect', { x: X(Math.max(side || 0, 0)), y: y - 2.5, width: bar_w, height: 5, class: 'bar', 'data-part': 'bar-row', 'data-depth': String(depth) }));
    drawing.append(svg_element('text', { x: X(b) + 6, y: y + 4, class: 'bar-label' }, `${area_text} mm²`));
    drawing.append(svg_element('text', { x: X(0) - 6, y: y + 4, class: 'depth-label', 'text-anchor': 'end' }, `${format_length(depth)}`));
  });
  drawing.append(svg_element('text', { x: X(b / 2), y: Y(h) + 20, 'text-anchor': 'middle', class: 'dimension' }, `b = ${format_length(b)} mm`));
  // The depth column's heading above it, the height under the width: beside the section
  // they would fall on a bar row's area or on the width of a narrow section.
  drawing.append(svg_element('text', { x: X(0) - 6, y: Y(0) - 8, 'text-anchor': 'end', class: 'depth-label' }, 'depth mm'));
  const label = svg_element('text', { x: X(b / 2), y: Y(h) + 38, 'text-anchor': 'middle', class: 'dimension' });
  label.textContent = `h = ${format_length(h)} mm`;
  drawing.append(label);
  drawing.append(svg_element('text', { x: X(b / 2), y: Y(0) - 8, 'text-anchor': 'middle', class: 'dimension' }, 'top face'));
  draw_hoops(drawing, X, Y, section, depths);
}

// ---- Charts ------------------------------------------------------------------------

function nice_step(span, count) {
  const raw = span / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  for (const factor of [1, 2, 2.5, 5, 10]) if (factor * power >= raw) return factor * power;
  return 10 * power;
}

function ticks(low, high, count) {
  if (!(high > low)) { high = low + 1; }
  const step = nice_step(high - low, count);
  const start = Math.floor(low / step) * step, end = Math.ceil(high / step) * step;
  const values = [];
  for (let v = start; v <= end + step / 2; v += step) values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  return values;
}

function tick_text(value) {
  return Number(value.toPrecision(6)).toString();
}

// A line chart of series [{colour, points: [{x, y, attributes, tip}], marks: [{x, y, label}]}].
// Returns the scales used, so that a reader (or a test) can map a point back to its values.
function line_chart(svg, series, { x_label, y_label, from_zero = true }) {
  svg.replaceChildren();
  const width = 640, height = 380, left = 74, right = 24, top = 18, bottom = 50;
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  const xs = series.flatMap((s) => s.points.map((p) => p.x).concat(s.marks.map((p) => p.x))).filter(Number.isFinite);
  const ys = series.flatMap((s) => s.points.map((p) => p.y).concat(s.marks.map((p) => p.y))).filter(Number.isFinite);
  if (xs.length === 0) {
    svg.append(svg_element('text', { x: width / 2, y: height / 2, 'text-anchor': 'middle', class: 'drawing-note' }, 'Nothing to draw yet.'));
    return null;
  }
  let x_low = Math.min(...xs), x_high = Math.max(...xs), y_low = Math.min(...ys), y_high = Math.max(...ys);
  if (from_zero) {
    // A small residual below zero (the moment at zero curvature) stays in the margin.
    x_low = Math.min(0, x_low < -0.01 * Math.abs(x_high) ? x_low : 0);
    y_low = Math.min(0, y_low < -0.01 * Math.abs(y_high) ? y_low : 0);
    x_high = Math.max(x_high, 0);
    y_high = Math.max(y_high, 0);
  }
  const x_ticks = ticks(x_low, x_high, 8), y_ticks = ticks(y_low, y_high, 6);
  const x_min = x_ticks[0], x_max = x_ticks[x_ticks.length - 1];
  const y_min = y_ticks[0], y_max = y_ticks[y_ticks.length - 1];
  const X = (x) => left + ((x - x_min) / (x_max - x_min)) * (width - left - right);
  const Y = (y) => height - bottom - ((y - y_min) / (y_max - y_min)) * (height - top - bottom);
  const grid = svg_element('g', { class: 'grid' });
  for (const t of x_ticks) {
    grid.append(svg_element('line', { x1: X(t), x2: X(t), y1: Y(y_min), y2: Y(y_max) }));
    svg.append(svg_element('text', { x: X(t), y: Y(y_min) + 16, 'text-anchor': 'middle', class: 'tick' }, tick_text(t)));
  }
  for (const t of y_ticks) {
    grid.append(svg_element('line', { x1: X(x_min), x2: X(x_max), y1: Y(t), y2: Y(t) }));
    svg.append(svg_element('text', { x: X(x_min) - 6, y: Y(t) + 4, 'text-anchor': 'end', class: 'tick' }, tick_text(t)));
  }
  svg.prepend(grid);
  svg.append(svg_element('rect', { x: X(x_min), y: Y(y_max), width: X(x_max) - X(x_min), height: Y(y_min) - Y(y_max), class: 'frame' }));
  svg.append(svg_element('text', { x: (X(x_min) + X(x_max)) / 2, y: height - 10, 'text-anchor': 'middle', class: 'axis-label' }, x_label));
  svg.append(svg_element('text', { x: 16, y: (Y(y_min) + Y(y_max)) / 2, 'text-anchor': 'middle', class: 'axis-label', transform: `rotate(-90 16 ${(Y(y_min) + Y(y_max)) / 2})` }, y_label));

  for (const s of series) {
    const drawn = s.points.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
    if (drawn.length > 1) {
      svg.append(svg_element('polyline', { points: drawn.map((p) => `${X(p.x)},${Y(p.y)}`).join(' '), class: 'curve', stroke: s.colour, ...(s.line_attributes || {}) }));
    }
    for (const p of drawn) {
      const dot = svg_element('circle', { cx: X(p.x), cy: Y(p.y), r: 3.5, fill: s.colour, class: 'point', ...p.attributes });
      dot.addEventListener('mouseenter', () => show_tip(svg, dot, p.tip));
      dot.addEventListener('mouseleave', hide_tip);
      svg.append(dot);
    }
    for (const mark of s.marks) {
      if (!Number.isFinite(mark.x) || !Number.isFinite(mark.y)) continue;
      const ring = svg_element('circle', { cx: X(mark.x), cy: Y(mark.y), r: 8, stroke: s.colour, class: 'mark', ...mark.attributes });
      ring.addEventListener('mouseenter', () => show_tip(svg, ring, mark.tip));
      ring.addEventListener('mouseleave', hide_tip);
      svg.append(ring);
      if (mark.label) {
        const on_left = X(mark.x) > (X(x_min) + X(x_max)) / 2;
        svg.append(svg_element('text', { x: X(mark.x) + (on_left ? -12 : 10), y: Y(mark.y) + (mark.below ? 18 : -10), 'text-anchor': on_left ? 'end' : 'start', class: 'mark-label', fill: s.colour }, mark.label));
      }
    }
  }
  return { x_min, x_max, y_min, y_max, left, right, top, bottom, width, height };
}

function show_tip(svg, node, text) {
  const tip = svg.parentElement.querySelector('.chart-tip');
  if (!tip || !text) return;
  tip.textContent = text;
  tip.hidden = false;
  const box = svg.parentElement.getBoundingClientRect(), at = node.getBoundingClientRect();
  tip.style.left = `${at.left - box.left + 14}px`;
  tip.style.top = `${at.top - box.top - 10}px`;
}

function hide_tip() {
  document.querySelectorAll('.chart-tip').forEach((tip) => { tip.hidden = true; });
}

// Curvature on the axis in 10⁻⁶/mm, or 10⁻³ or 10⁻⁹ where a section needs it.
function curvature_unit(values) {
  const largest = Math.max(0, ...values.filter(Number.isFinite).map(Math.abs));
  if (largest >= 1e-3) return { factor: 1e3, label: '10⁻³/mm' };
  if (largest > 0 && largest < 1e-8) return { factor: 1e9, label: '10⁻⁹/mm' };
  return { factor: 1e6, label: '10⁻⁶/mm' };
}

// The program's record texts of a file: the numbers of each line as written.
function record_fields(text) {
  return text.split('\r\n').filter((line) => line !== '').map((line) => line.trim().split(/\s+/));
}

function draw_curves() {
  const all = state.runs.flatMap((run) => run.reply.curve.map((p) => p.curvature).concat(run.reply.yield ? [run.reply.yield.curvature] : []));
  const unit = curvature_unit(all);
  const series = state.runs.map((run, index) => {
    const reply = run.reply;
    const records = record_fields(reply.mom_curv_txt);
    const latest = index === state.runs.length - 1;
    const points = reply.curve.map((p, i) => ({
      x: p.curvature * unit.factor,
      y: p.moment / 1e6,
      attributes: latest ? { 'data-curvature': String(p.curvature), 'data-moment': String(p.moment), 'data-index': String(i + 1) } : { 'data-run': String(index + 1) },
      tip: `${run.label}, point ${i + 1}: φ = ${records[i] ? records[i][0] : p.curvature} 1/mm, M = ${moment_text(p.moment)} kN·m`,
    }));
    const output = record_fields(reply.output_txt).map((r) => r[0]);
    const marks = [];
    if (reply.cracking) {
      marks.push({ x: reply.cracking.curvature * unit.factor, y: reply.cracking.moment / 1e6, below: true,
        label: latest ? `cracking ${Number(output[0]).toPrecision(4)} kN·m, φ ${Number(output[1]).toExponential(3)}/mm` : '',
        attributes: latest ? { 'data-mark': 'cracking' } : {},
        tip: `${run.label}, cracking: M = ${output[0]} kN·m, φ = ${output[1]} 1/mm` });
    }
    if (reply.yield) {
      marks.push({ x: reply.yield.curvature * unit.factor, y: reply.yield.moment / 1e6,
        label: latest ? `yield ${Number(output[2]).toPrecision(4)} kN·m, φ ${Number(output[3]).toExponential(3)}/mm` : '',
        attributes: latest ? { 'data-mark': 'yield' } : {},
        tip: `${run.label}, yield (${reply.yield.governs}): M = ${output[2]} kN·m, φ = ${output[3]} 1/mm` });
    }
    return { colour: run.colour, points, marks, line_attributes: latest ? { 'data-latest': 'true' } : {} };
  });
  const scales = line_chart($('#curve-chart'), series, { x_label: `curvature φ (${unit.label})`, y_label: 'moment M (kN·m)' });
  $('#curve-chart').dataset.curvatureFactor = String(unit.factor);
  if (scales) for (const [key, value] of Object.entries(scales)) $('#curve-chart').dataset[`scale_${key}`] = String(value);

  const legend = $('#run-legend');
  legend.replaceChildren();
  for (const run of state.runs) {
    const item = element('li');
    item.append(element('span', { class: 'swatch', style: `background:${run.colour}` }), run.label);
    legend.append(item);
  }
}

// ---- Runs --------------------------------------------------------------------------

function describe(section) {
  return `N = ${section.axial_load} kN, fc = ${section.fc} MPa, b × h = ${section.width} × ${section.height} mm, As = ${section.bar_areas.join(' / ')} mm²`;
}

async function run_analysis(event) {
  event.preventDefault();
  const { section, problems } = read_form();
  if (Object.keys(problems).length > 0) return;
  $('#run').disabled = true;
  try {
    // With material settings (materials_panel.js) the run goes with them.
    const request = analysis_request(section);
    const answer = await post(request.path, request.body);
    if (answer.status !== 200) {
      show_notes({ [answer.body.field || 'bar_areas']: answer.body.message }, []);
      show_error({ code: `HTTP ${answer.status}`, message: answer.body.message });
      return;
    }
    const reply = answer.body;
    const number = state.runs.length === 0 ? 1 : Number(state.runs[state.runs.length - 1].label.match(/\d+/)[0]) + 1;
    state.runs.push({ label: `Run ${number}: ${describe(section)}`, colour: run_colours[(number - 1) % run_colours.length], reply, section });
    show_notes({}, reply.warnings);
    show_error(reply.error);
    draw_curves();
    fill_results(reply);
    show_derived(reply, section);
    fill_print_input(section);
    for (const id of ['#download-input', '#download-output', '#download-mom-curv']) $(id).disabled = false;
  } catch (error) {
    show_error({ code: 'no answer', message: `the server did not answer: ${error.message}` });
  } finally {
    $('#run').disabled = false;
  }
}

function show_error(error) {
  const box = $('#run-error');
  box.replaceChildren();
  box.hidden = !error;
  if (!error) return;
  box.append(element('span', { class: 'error-code' }, error.code), ' ', element('span', { class: 'error-message' }, error.message));
  box.append(element('div', { class: 'hint' }, 'The run stopped here; the records computed before the stop are shown and written to the files, as the program does.'));
}

const cracking_notes = {
  found: 'bottom face at the cracking strain',
  load_above_crack_limit: 'no cracking point: the load is above the crack-limit load (records 0)',
  cracked_through_by_tension: 'no cracking point: the tension cracks the section through (records 0)',
};
const governs_notes = {
  steel: 'first yield of the bottom bar row',
  concrete: 'top face at the peak strain 0.002',
};

function fill_results(reply) {
  const output = record_fields(reply.output_txt).map((r) => r[0]);
  const body = $('#results-table tbody');
  body.replaceChildren();
  // The note goes on a line of its own under the figures, so that the table fits a narrow
  // panel without cutting the 16-digit records.
  const add = (name, moment, curvature, note, key) => {
    const row = element('tr', { 'data-row': key });
    row.append(element('th', {}, name), element('td', { 'data-value': 'moment' }, moment === undefined ? '—' : `${moment} kN·m`),
      element('td', { 'data-value': 'curvature' }, curvature === undefined ? '—' : curvature));
    const note_row = element('tr', { class: 'note-row' });
    const note_cell = element('td', { class: 'note', colspan: '2' }, note);
    note_row.append(element('td'), note_cell);
    body.append(row, note_row);
  };
  add('Cracking point', output[0], output[1], reply.cracking_kind ? cracking_notes[reply.cracking_kind] : 'not reached', 'cracking');
  add('Yield point', output[2], output[3], reply.yield ? governs_notes[reply.yield.governs] : 'not reached', 'yield');

  const points = $('#points-table tbody');
  points.replaceChildren();
  record_fields(reply.mom_curv_txt).forEach((record, i) => {
    const row = element('tr');
    row.append(element('td', {}, String(i + 1)), element('td', {}, record[0]), element('td', {}, record[1]));
    points.append(row);
  });
}

function fill_print_input(section) {
  const body = $('#print-input tbody');
  body.replaceChildren();
  for (const field of fields) {
    const row = element('tr');
    row.append(element('th', {}, field.label), element('td', {}, String(section[field.name])), element('td', {}, field.unit));
    body.append(row);
  }
  const row = element('tr');
  row.append(element('th', {}, 'Bar areas, file order (bottom row first)'), element('td', {}, section.bar_areas.join('  ')), element('td', {}, 'mm²'));
  body.append(row);
}

function download(name, text) {
  const link = element('a', { download: name, href: URL.createObjectURL(new Blob([text], { type: 'text/plain' })) });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function latest_reply() {
  return state.runs.length ? state.runs[state.runs.length - 1].reply : null;
}

// ---- Sweep -------------------------------------------------------------------------

async function run_sweep() {
  const note = $('#sweep-note');
  note.textContent = '';
  const { section, problems } = read_form();
  const from = parse_number($('#sweep-from').value), to = parse_number($('#sweep-to').value);
  const count = parse_number($('#sweep-count').value);
  const problem = Object.values(problems)[0] || from.problem || to.problem || count.problem ||
    (!(Number.isInteger(count.value) && count.value >= 1 && count.value <= 200) ? 'the number of loads is 1 to 200' : '');
  if (problem) { note.textContent = problem; return; }
  const loads = Array.from({ length: count.value }, (_, i) => (count.value === 1 ? from.value : from.value + (i * (to.value - from.value)) / (count.value - 1)));
  delete section.axial_load;
  $('#run-sweep').disabled = true;
  note.textContent = `analysing ${loads.length} loads…`;
  try {
    const answer = await post('/api/sweep', { section, loads });
    if (answer.status !== 200) { note.textContent = answer.body.message; return; }
    const rows = answer.body.rows;
    const stopped = rows.filter((r) => r.error).length;
    note.textContent = stopped ? `${stopped} of ${rows.length} runs stopped (marked in the table)` : `${rows.length} loads analysed`;
    // The server's deadline cut the sweep short: the rows are the loads done before it.
    if (answer.body.error) note.textContent += ` (${answer.body.error.message})`;
    draw_sweep(rows);
  } catch (error) {
    note.textContent = `the server did not answer: ${error.message}`;
  } finally {
    $('#run-sweep').disabled = false;
  }
}

function draw_sweep(rows) {
  const done = rows.filter((r) => r.yield && Number.isFinite(r.load_ratio));
  const unit = curvature_unit(done.map((r) => r.yield.curvature));
  const point = (r, y) => ({ x: r.load_ratio, y, attributes: { 'data-load': String(r.axial_load) },
    tip: `N = ${load_text(r.axial_load)} kN (N/(fc·b·h) = ${r.load_ratio.toPrecision(4)}): M_y = ${record_fields(r.output_txt).map((f) => f[0])[2]} kN·m, φ_y = ${record_fields(r.output_txt).map((f) => f[0])[3]} 1/mm` });
  line_chart($('#sweep-moment'), [{ colour: run_colours[0], points: done.map((r) => point(r, r.yield.moment / 1e6)), marks: [] }],
    { x_label: 'N/(fc·b·h)', y_label: 'yield moment M_y (kN·m)', from_zero: false });
  line_chart($('#sweep-curvature'), [{ colour: run_colours[1], points: done.map((r) => point(r, r.yield.curvature * unit.factor)), marks: [] }],
    { x_label: 'N/(fc·b·h)', y_label: `yield curvature φ_y (${unit.label})`, from_zero: false });
  const body = $('#sweep-table tbody');
  body.replaceChildren();
  for (const r of rows) {
    const records = record_fields(r.output_txt).map((f) => f[0]);
    const row = element('tr', r.error ? { class: 'stopped' } : {});
    row.append(element('td', {}, load_text(r.axial_load)), element('td', {}, Number.isFinite(r.load_ratio) ? r.load_ratio.toPrecision(4) : '—'),
      element('td', {}, records[2] || '—'), element('td', {}, records[3] || '—'),
      element('td', {}, r.yield ? governs_notes[r.yield.governs] : '—'),
      element('td', {}, r.error ? `${r.error.code}: ${r.error.message}` : ''));
    body.append(row);
  }
}

// ---- Start -------------------------------------------------------------------------

function load_example() {
  fill_form(example);
}

function fill_form(section) {
  for (const field of fields) $(`#field-${field.name}`).value = section[field.name];
  // Drawn from the top down: the top row is the file's last area, the bottom row its first.
  const areas = section.bar_areas;
  state.bar_rows_top_down = areas.length === 1 ? [areas[0]] : [areas[areas.length - 1], ...areas.slice(1, -1), areas[0]];
  section_changed(true);
  // The printed summary shows the form's input until a run gives its own.
  if (state.runs.length === 0) fill_print_input(read_form().section);
}

// An input file read by the server as the program reads it: the form takes its numbers,
// and the notes say where the reading took something other than the file seems to say.
async function upload_input(event) {
  const file = event.target.files[0];
  if (!file) return;
  const list = $('#upload-notes');
  list.replaceChildren();
  list.hidden = false;
  const say = (text, kind) => list.append(element('li', kind ? { class: kind } : {}, text));
  try {
    const response = await fetch('/api/read_input', { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: await file.arrayBuffer() });
    const answer = await response.json();
    if (response.status !== 200) {
      say(answer.message, 'problem');
    } else if (answer.error) {
      say(`${file.name} cannot be read as the program reads it: ${answer.error.code}: ${answer.error.message}`, 'problem');
    } else {
      // The form holds texts: each number as its shortest text that reads back to it.
      const texts = Object.fromEntries(Object.entries(answer.section).map(([k, v]) => [k, Array.isArray(v) ? v.map(String) : String(v)]));
      fill_form(texts);
      if (answer.notes.length === 0) say(`${file.name} read as it is written.`);
      for (const note of answer.notes) say(note, 'note');
    }
  } catch (error) {
    say(`the server did not answer: ${error.message}`, 'problem');
  }
  event.target.value = '';
}

function start() {
  build_fields();
  for (const field of fields) $(`#field-${field.name}`).addEventListener('input', () => section_changed(false));
  $('#add-row').addEventListener('click', () => {
    // A new row above the bottom row, with the bottom row's area to start from.
    const m = state.bar_rows_top_down.length;
    state.bar_rows_top_down.splice(m === 1 ? 1 : m - 1, 0, state.bar_rows_top_down[m - 1]);
    section_changed(true);
  });
  $('#section-form').addEventListener('submit', run_analysis);
  $('#clear-runs').addEventListener('click', () => {
    // Keeps the latest run, whose files the buttons download.
    state.runs = state.runs.slice(-1);
    draw_curves();
  });
  $('#reset-example').addEventListener('click', load_example);
  $('#upload-input').addEventListener('change', upload_input);
  $('#download-input').addEventListener('click', () => download('input_2.txt', latest_reply().input_txt));
  $('#download-output').addEventListener('click', () => download('output.txt', latest_reply().output_txt));
  $('#download-mom-curv').addEventListener('click', () => download('mom_curv.txt', latest_reply().mom_curv_txt));
  $('#print-summary').addEventListener('click', () => window.print());
  $('#run-sweep').addEventListener('click', run_sweep);
  load_example();
  draw_curves();
  line_chart($('#sweep-moment'), [], { x_label: 'N/(fc·b·h)', y_label: 'yield moment M_y (kN·m)' });
  line_chart($('#sweep-curvature'), [], { x_label: 'N/(fc·b·h)', y_label: 'yield curvature φ_y' });
}

document.addEventListener('DOMContentLoaded', start);
