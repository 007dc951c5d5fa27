// The page's hoops and material settings: K computed from the hoops (the library's chain,
// shown as it comes), the hoop legs drawn over the section, the settings sent with a run,
// and the derived quantities of the latest run. Loaded after app.js, whose functions it uses.
'use strict';

const hoop_fields = [
  { name: 'diameter', label: 'Hoop bar diameter dh', unit: 'mm', value: '10' },
  { name: 'spacing', label: 'Hoop spacing s', unit: 'mm', value: '100' },
  { name: 'legs_x', label: 'Legs along the width nx', unit: '–', value: '2' },
  { name: 'legs_y', label: 'Legs along the depth ny', unit: '–', value: '2' },
  { name: 'yield_strength', label: 'Hoop yield strength fyh', unit: 'MPa', value: '500' },
  { name: 'ultimate_strain', label: 'Hoop strain at maximum stress εsu,h', unit: '–', value: '0.10' },
];

const setting_fields = [
  { name: 'steel_modulus', label: 'Steel modulus Es', unit: 'MPa', hint: 'Empty: 205000.' },
  { name: 'concrete_modulus', label: 'Concrete modulus Ec', unit: 'MPa', hint: 'Empty: 5000·√fc.' },
  { name: 'tensile_strength', label: 'Tensile strength ft', unit: 'MPa', hint: 'Empty: 0.36·(fc − 8)^(2/3).' },
  { name: 'peak_strain', label: 'Peak strain εc0', unit: '–', hint: 'Empty: 0.002.' },
];

const chain_rows = [
  ['bc', 'core width bc', 'mm'], ['dc', 'core depth dc', 'mm'], ['s_prime', 'clear spacing s′', 'mm'],
  ['sum_w2', 'Σ w′²', 'mm²'], ['ke', 'ke', '–'], ['rho_x', 'ρx', '–'], ['rho_y', 'ρy', '–'],
  ['flx', 'f′lx', 'MPa'], ['fly', 'f′ly', 'MPa'], ['K', 'K', '–'], ['fcc', 'fcc', 'MPa'],
  ['eps_cc', 'εcc', '–'], ['eps_cu', 'εcu', '–'],
];

const derived_rows = [
  ['concrete_modulus', 'Ec', 'MPa'], ['tensile_strength', 'ft', 'MPa'], ['steel_modulus', 'Es', 'MPa'],
  ['modular_ratio', 'n = Es/Ec', '–'], ['yield_strain', 'εy', '–'], ['peak_strain', 'εc0', '–'],
  ['gross_second_moment', 'Ig about mid-height', 'mm⁴'], ['transformed_second_moment', 'I with n·As', 'mm⁴'],
  ['squash_load', 'squash load 0.85·fc·b·h + fy·ΣAs', 'kN'], ['tension_capacity', 'tension capacity fy·ΣAs', 'kN'],
  ['compression_capacity', 'compression capacity of the model', 'kN'],
  ['balanced_load', 'balanced load', 'kN'], ['crack_limit_load', 'crack-limit load', 'kN'],
  ['confinement_ratio', 'K', '–'],
];

// K and the confined concrete's ultimate strain of the latest hoops computed, kept together:
// a run to ultimate with that K ends the core at the hoops' εcu, as mphi --full does.
const materials_state = { hoops_k: null, hoops_eps_cu: null };

function labelled_input(prefix, field) {
  const box = element('div', { class: 'field' });
  const label = element('label', { for: `${prefix}-${field.name}` });
  label.append(element('span', { class: 'name' }, field.label), ' ', element('span', { class: 'unit' }, field.unit));
  const input = element('input', { id: `${prefix}-${field.name}`, type: 'text', inputmode: 'decimal' });
  input.value = field.value || '';
  box.append(label, input);
  if (field.hint) box.append(element('div', { class: 'hint' }, field.hint));
  box.append(element('div', { class: 'field-note', 'data-note-for': `${prefix}.${field.name}` }));
  return box;
}

function build_materials_panel() {
  for (const field of hoop_fields) $('#fields-hoops').append(labelled_input('hoops', field));
  for (const field of setting_fields) $('#fields-settings').append(labelled_input('setting', field));
  draw_section();
  for (const field of hoop_fields) $(`#hoops-${field.name}`).addEventListener('input', () => draw_section());
  $('#hoops-bars').addEventListener('input', () => draw_section());
  $('#compute-k').addEventListener('click', compute_k);
  $('#field-confinement').addEventListener('input', () => {
    materials_state.hoops_k = null;
    materials_state.hoops_eps_cu = null;
  });
}

// The settings as typed: the given numbers, tension off when asked; null when none is given.
function material_settings() {
  const settings = {};
  for (const field of setting_fields) {
    const text = $(`#setting-${field.name}`).value.trim();
    if (text === '') continue;
    const parsed = parse_number(text);
    settings[field.name] = parsed.problem ? text : parsed.value;
  }
  if ($('#setting-no-tension').checked) settings.tension = false;
  return Object.keys(settings).length > 0 ? settings : null;
}

// The request of a run: the plain analysis, or the analysis with the settings.
function analysis_request(section) {
  const materials = material_settings();
  return materials ? { path: '/api/analyse_materials', body: { section, materials } } : { path: '/api/analyse', body: section };
}

function hoops_of_form() {
  const hoops = {};
  if (!$('#hoops-diameter')) return { problem: 'the panel is not built yet' };
  for (const field of hoop_fields) {
    const parsed = parse_number($(`#hoops-${field.name}`).value);
    if (parsed.problem) return { problem: `${field.label}: ${parsed.problem}` };
    hoops[field.name] = parsed.value;
  }
  // Bars per row as the rows are drawn, the top row first.
  const counts = $('#hoops-bars').value.trim().split(/[\s,;]+/).filter((t) => t !== '').map(Number);
  if (counts.some((n) => !Number.isInteger(n))) return { problem: 'bars per row: whole numbers, the top row first' };
  return { hoops, counts };
}

async function compute_k() {
  const note = $('#confinement-note');
  note.textContent = '';
  const { section } = read_form();
  const form = hoops_of_form();
  if (form.problem) { note.textContent = form.problem; return; }
  const body = { section, hoops: form.hoops, bars_per_row: file_order(form.counts), rule: $('#hoops-rule').value };
  const materials = material_settings();
  if (materials) body.materials = materials;
  const answer = await post('/api/confinement', body);
  const chain = $('#confinement-chain tbody');
  chain.replaceChildren();
  if (answer.status !== 200 || answer.body.error) {
    const error = answer.status !== 200 ? answer.body : answer.body.error;
    note.textContent = `${error.code ? error.code + ': ' : ''}${error.message}`;
    return;
  }
  for (const [key, name, unit] of chain_rows) {
    const row = element('tr', { 'data-chain': key });
    row.append(element('th', {}, name), element('td', {}, String(answer.body.chain[key])), element('td', {}, unit));
    chain.append(row);
  }
  // The K of the library, in the digits that give back its double.
  const k = answer.body.chain.K;
  $('#field-confinement').value = String(k);
  materials_state.hoops_k = k;
  materials_state.hoops_eps_cu = answer.body.chain.eps_cu;
  section_changed(false);
}

// The hoops' εcu when the section's K is the one they gave; null when K was typed.
function hoops_ultimate_strain(section) {
  const from_hoops = materials_state.hoops_k !== null && section.confinement === materials_state.hoops_k;
  return from_hoops ? materials_state.hoops_eps_cu : null;
}

// The hoop legs over the section: the outer hoop around the core, and the inner legs
// evenly between (nx running along the width, ny along the depth).
function draw_hoops(drawing, X, Y, section, depths) {
  const form = hoops_of_form();
  if (form.problem || !depths || depths.length === 0) return;
  const { legs_x: nx, legs_y: ny } = form.hoops;
  const side = section.cover_side, b = section.width;
  const top = depths[0], bottom = depths[depths.length - 1];
  if (!(nx >= 2 && ny >= 2 && nx <= 20 && ny <= 20 && side >= 0 && 2 * side < b && bottom > top)) return;
  const leg = (x1, y1, x2, y2, direction) => drawing.append(svg_element('line', {
    x1: X(x1), y1: Y(y1), x2: X(x2), y2: Y(y2), class: 'hoop-leg', 'data-part': 'hoop-leg', 'data-direction': direction }));
  for (let i = 0; i < nx; ++i) {
    const y = top + (bottom - top) * i / (nx - 1);
    leg(side, y, b - side, y, 'x');
  }
  for (let j = 0; j < ny; ++j) {
    const x = side + (b - 2 * side) * j / (ny - 1);
    leg(x, top, x, bottom, 'y');
  }
}

// The print summary names the settings of the run in place of the defaults above them.
function show_print_settings() {
  const item = $('#print-settings');
  const materials = material_settings();
  item.hidden = !materials;
  if (!materials) return;
  const names = { steel_modulus: 'Es', concrete_modulus: 'Ec', tensile_strength: 'ft', peak_strain: 'εc0' };
  const given = Object.entries(materials).filter(([key]) => key !== 'tension').map(([key, value]) => `${names[key]} = ${value}`);
  if (materials.tension === false) given.push('no tension in the concrete (no cracking point)');
  item.textContent = `Material settings of this run, in place of the values above: ${given.join(', ')}.`;
}

async function show_derived(reply, section) {
  show_print_settings();
  let derived = reply.derived;
  const from_hoops = materials_state.hoops_k !== null && section.confinement === materials_state.hoops_k;
  if (!derived) {
    const answer = await post('/api/derived', { section, confinement_from_hoops: from_hoops });
    derived = answer.status === 200 ? answer.body : null;
  }
  const body = $('#derived-table tbody');
  body.replaceChildren();
  if (!derived) return;
  if (derived.error) {
    body.append(element('tr', {}, `${derived.error.code}: ${derived.error.message}`));
    return;
  }
  for (const [key, name, unit] of derived_rows) {
    const row = element('tr', { 'data-derived': key });
    row.append(element('th', {}, name), element('td', {}, String(derived[key])), element('td', {}, unit));
    body.append(row);
  }
  const origin = element('tr', { 'data-derived': 'confinement_origin' });
  origin.append(element('th', {}, 'K from'), element('td', {}, from_hoops ? 'the hoops' : 'the form'), element('td', {}, ''));
  body.append(origin);
  if (!derived.tension) {
    const note = element('tr', { 'data-derived': 'no_tension' });
    note.append(element('th', {}, 'tension'), element('td', {}, 'none: the concrete carries no tension, and nothing cracks'), element('td', {}, ''));
    body.append(note);
  }
}

document.addEventListener('DOMContentLoaded', build_materials_panel);
