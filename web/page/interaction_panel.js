// The interaction panel of the page: the section of the form, its first-yield N–M diagram
// for both directions of bending (POST /api/interaction), the labelled points, and design
// actions typed in, marked inside or outside. Uses the page's helpers of app.js.
'use strict';

const interaction_state = { reply: null };

const point_names = {
  pure_compression: 'pure compression',
  balanced_first_yield: 'balanced, first yield',
  balanced_nominal: 'balanced, nominal',
  pure_tension: 'pure tension',
};

// "N, M" a line (kN, kN·m; M negative for hogging), or why a line cannot be read.
function read_actions(text) {
  const actions = [];
  const lines = text.split('\n').map((l) => l.trim()).filter((l) => l.length > 0);
  for (const [k, line] of lines.entries()) {
    const parts = line.split(/[\s,;]+/).filter((p) => p.length > 0);
    const n = parts.length === 2 ? parse_number(parts[0]) : null, m = parts.length === 2 ? parse_number(parts[1]) : null;
    if (!n || !m || n.problem || m.problem) return { problem: `design action ${k + 1}: write "N, M" in kN and kN·m` };
    actions.push([n.value, m.value]);
  }
  return { actions };
}

async function run_interaction() {
  const note = $('#interaction-note');
  note.textContent = '';
  const { section, problems } = read_form();
  const read = read_actions($('#interaction-actions').value);
  const problem = Object.values(problems)[0] || read.problem;
  if (problem) { note.textContent = problem; return; }
  delete section.axial_load;
  $('#run-interaction').disabled = true;
  note.textContent = 'computing the diagram…';
  try {
    const curve = $('#interaction-curve').value;
    const answer = await post('/api/interaction', { section, actions: read.actions, curve });
    if (answer.status !== 200) { note.textContent = answer.body.message; return; }
    interaction_state.reply = answer.body;
    const missing = ['positive', 'negative'].map((d) => answer.body[d].first_yield_moment.filter((m) => m === null).length);
    note.textContent = `Nt = ${answer.body.tension_capacity.toPrecision(6)} kN to N0 = ${answer.body.compression_capacity.toPrecision(6)} kN; ` +
      `loads without a first-yield point: ${missing[0]} sagging, ${missing[1]} hogging`;
    draw_interaction(answer.body);
    $('#download-interaction-csv').disabled = false;
    $('#download-interaction-svg').disabled = false;
  } catch (error) {
    note.textContent = `the server did not answer: ${error.message}`;
  } finally {
    $('#run-interaction').disabled = false;
  }
}

function draw_interaction(reply) {
  const series = ['positive', 'negative'].map((direction, k) => {
    const c = reply[direction];
    const points = c.axial_load.map((n, i) => ({
      x: c.first_yield_moment[i] === null ? NaN : c.first_yield_moment[i], y: n,
      attributes: { 'data-direction': direction },
      tip: c.error[i] ? `N = ${n.toPrecision(6)} kN: ${c.error[i].code}: ${c.error[i].message}`
        : `N = ${n.toPrecision(6)} kN: M = ${c.first_yield_moment[i].toPrecision(6)} kN·m (${c.governs[i]}), ${c.compressed_face} face compressed`,
    }));
    const marks = Object.entries(point_names).map(([name, label]) => ({
      x: c.points[name].moment, y: c.points[name].axial_load, label: direction === 'positive' ? label : '',
      attributes: { 'data-point': name },
      tip: `${label} (${direction}): N = ${c.points[name].axial_load.toPrecision(6)} kN, M = ${c.points[name].moment.toPrecision(6)} kN·m`,
    }));
    return { colour: run_colours[k === 0 ? 0 : 3], points, marks };
  });
  // The nominal and ultimate curves beside the first-yield one, in lighter colours.
  ['positive', 'negative'].forEach((direction, k) => {
    const c = reply[direction];
    [['nominal_moment', 'nominal'], ['ultimate_moment', 'ultimate']].forEach(([key, name], j) => {
      series.push({
        colour: run_colours[k === 0 ? 5 + j : 1 + j * 5],
        points: c.axial_load.map((n, i) => ({
          x: c[key][i] === null ? NaN : c[key][i], y: n,
          attributes: { 'data-curve': name, 'data-side': direction },
          tip: c[key][i] === null ? `N = ${n.toPrecision(6)} kN: no ${name} point: ${c.beyond_yield_reason[i]}`
            : `N = ${n.toPrecision(6)} kN: ${name} M = ${c[key][i].toPrecision(6)} kN·m (${name === 'nominal' ? c.nominal_governs[i] : c.ultimate_governs[i]})` +
              (name === 'ultimate' && c.curvature_ductility[i] !== null ? `, ductility ${c.curvature_ductility[i].toPrecision(4)}` : ''),
        })),
        marks: [],
      });
    });
  });
  series.push({
    colour: '#15803d', points: [],
    marks: reply.actions.map((a, i) => ({
      x: a.moment, y: a.axial_load, label: `${i + 1}: ${a.inside === true ? 'inside' : 'outside'}`,
      attributes: { 'data-action': String(i + 1), 'data-inside': String(a.inside === true), stroke: a.inside === true ? '#15803d' : '#b91c1c' },
      tip: `N* = ${a.axial_load} kN, M* = ${a.moment} kN·m: ${a.ratio === null ? a.why_none : `M*/M(N*) = ${a.ratio.toPrecision(4)}`}`,
    })),
  });
  line_chart($('#interaction-chart'), series, { x_label: 'moment M (kN·m), negative for hogging', y_label: 'axial load N (kN)', from_zero: false });
  const body = $('#interaction-table tbody');
  body.replaceChildren();
  reply.actions.forEach((a, i) => {
    const row = element('tr', a.inside === true ? {} : { class: 'stopped' });
    row.append(element('td', {}, String(i + 1)), element('td', {}, String(a.axial_load)), element('td', {}, String(a.moment)),
      element('td', {}, a.direction), element('td', {}, a.capacity_moment === null ? '—' : a.capacity_moment.toPrecision(6)),
      element('td', {}, a.ratio === null ? '—' : a.ratio.toPrecision(4)),
      element('td', {}, a.inside === true ? 'inside' : a.ratio === null ? `outside: ${a.why_none}` : 'outside'));
    body.append(row);
  });
}

function start_interaction_panel() {
  $('#run-interaction').addEventListener('click', run_interaction);
  $('#download-interaction-csv').addEventListener('click', () => download('interaction.csv', interaction_state.reply.csv));
  $('#download-interaction-svg').addEventListener('click', () =>
    download('interaction.svg', new XMLSerializer().serializeToString($('#interaction-chart'))));
  line_chart($('#interaction-chart'), [], { x_label: 'moment M (kN·m)', y_label: 'axial load N (kN)' });
}

document.addEventListener('DOMContentLoaded', start_interaction_panel);
