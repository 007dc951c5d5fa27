// The page's "to ultimate" choice: with it ticked, each run also asks /api/full for the
// section's response beyond first yield and draws it beside the first-yield curve (the
// first-yield part as the run's own chart shows it, the steps beyond, the bilinear line and
// the named points), with the table of named points and derived quantities and a download
// of full_response.csv. Uses the page's own helpers of app.js.
'use strict';

const ultimate_state = { reply: null, serial: 0 };

function ultimate_number(value, digits = 6) {
  return value === null || value === undefined ? '–' : Number(value).toPrecision(digits);
}

function draw_ultimate(reply) {
  const points = reply.points;
  const n = reply.first_yield_points;
  const unit = curvature_unit(points.map((p) => p.curvature));
  const point_of = (p, i) => ({
    x: p.curvature * unit.factor, y: p.moment / 1e6,
    attributes: { 'data-index': String(i + 1) },
    tip: `point ${i + 1}: φ = ${p.curvature} 1/mm, M = ${p.moment / 1e6} kN·m`,
  });
  const first = points.slice(0, n).map(point_of);
  const beyond = points.slice(n - 1).map((p, i) => point_of(p, i + n - 1));
  const named = [
    ['first yield', reply.first_yield], ['nominal', reply.nominal],
    ['peak', reply.peak], ['ultimate', reply.ultimate],
  ];
  const marks = named.filter(([, p]) => p).map(([name, p]) => ({
    x: p.curvature * unit.factor, y: p.moment / 1e6,
    label: `${name} ${(p.moment / 1e6).toPrecision(4)} kN·m`,
    attributes: { 'data-mark': name.replace(' ', '_') },
    tip: `${name}${p.governs ? ` (${p.governs})` : ''}: M = ${p.moment / 1e6} kN·m, φ = ${p.curvature} 1/mm`,
    below: name === 'first yield' || name === 'peak',
  }));
  const series = [
    { colour: '#1f5fa8', points: first, marks: [] },
    { colour: '#0e7490', points: beyond, marks },
  ];
  if (reply.nominal && reply.equivalent_yield_curvature !== null) {
    const end = reply.ultimate ? reply.ultimate.curvature : points[points.length - 1].curvature;
    const mn = reply.nominal.moment / 1e6;
    series.push({
      colour: '#4d4d4d', marks: [], line_attributes: { 'stroke-dasharray': '6 4', 'data-bilinear': 'true' },
      points: [{ x: 0, y: 0 }, { x: reply.equivalent_yield_curvature * unit.factor, y: mn }, { x: end * unit.factor, y: mn }]
        .map((p) => ({ ...p, attributes: { r: 0 }, tip: 'bilinear idealisation' })),
    });
  }
  line_chart($('#ultimate-chart'), series, { x_label: `curvature φ (${unit.label})`, y_label: 'moment M (kN·m)' });
}

function fill_ultimate_table(reply, hoops_eps_cu) {
  const body = $('#ultimate-table tbody');
  body.replaceChildren();
  const add = (name, value, unit_text, note) => {
    const tr = element('tr');
    tr.append(element('th', {}, name), element('td', {}, value), element('td', {}, unit_text), element('td', {}, note || ''));
    body.append(tr);
  };
  for (const [name, p] of [['first yield', reply.first_yield], ['nominal', reply.nominal], ['peak', reply.peak], ['ultimate', reply.ultimate]]) {
    if (!p) continue;
    add(`${name} moment`, ultimate_number(p.moment / 1e6), 'kN·m', p.governs || '');
    add(`${name} curvature`, ultimate_number(p.curvature), '1/mm', '');
  }
  if (reply.ultimate_not_reached) add('ultimate', '–', '', reply.ultimate_not_reached);
  if (reply.no_response_beyond_yield) add('beyond yield', '–', '', reply.no_response_beyond_yield);
  add('equivalent yield curvature φy', ultimate_number(reply.equivalent_yield_curvature), '1/mm', 'φ1 · Mn / M1');
  add('effective stiffness EI', reply.effective_stiffness === null ? '–' : ultimate_number(reply.effective_stiffness / 1e9), 'kN·m²', 'M1 / φ1');
  add('curvature ductility μ', ultimate_number(reply.curvature_ductility, 4), '–', 'φu / φy');
  if (hoops_eps_cu !== null) add('concrete ultimate strain εcu', String(hoops_eps_cu), '–', 'of the hoops that gave K');
  add('steps below the ultimate', String(reply.steps), '', reply.settings);
}

async function run_to_ultimate() {
  if (!$('#to-ultimate').checked) return;
  const { section, problems } = read_form();
  if (Object.keys(problems).length > 0) return;
  const serial = ++ultimate_state.serial;
  const note = $('#ultimate-note');
  note.textContent = 'computing the response to ultimate …';
  try {
    // The settings the materials panel holds (materials_panel.js) go with it, as with a run.
    const materials = typeof material_settings === 'function' ? material_settings() : null;
    // With K from the hoops the core ends at their εcu, not at the 0.004 of plain concrete.
    const eps_cu = typeof hoops_ultimate_strain === 'function' ? hoops_ultimate_strain(section) : null;
    const body = { section };
    if (materials) body.materials = materials;
    if (eps_cu !== null) body.settings = { concrete_ultimate_strain: eps_cu };
    const answer = await post('/api/full', body);
    if (serial !== ultimate_state.serial) return;
    if (answer.status !== 200) {
      note.textContent = answer.body.message;
      return;
    }
    const reply = answer.body;
    ultimate_state.reply = reply;
    $('#ultimate-panel').hidden = false;
    note.textContent = reply.error ? `stopped: ${reply.error.code} ${reply.error.message}` : '';
    draw_ultimate(reply);
    fill_ultimate_table(reply, eps_cu);
    $('#download-full-csv').disabled = false;
  } catch (error) {
    note.textContent = `the server did not answer: ${error.message}`;
  }
}

document.addEventListener('DOMContentLoaded', () => {
  $('#section-form').addEventListener('submit', run_to_ultimate);
  $('#to-ultimate').addEventListener('change', () => {
    if (!$('#to-ultimate').checked) $('#ultimate-panel').hidden = true;
  });
  $('#download-full-csv').addEventListener('click', () => {
    if (ultimate_state.reply) download('full_response.csv', ultimate_state.reply.csv);
  });
});
