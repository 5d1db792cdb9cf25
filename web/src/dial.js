// One dial as the panel draws it (platform/qt/dial_face.cpp): the same geometry on a 300 x 225 view box, the
// same colours (RGB), a face made again only when its scale or unit changes, the limit zone and the setpoint
// marker only when they change, and per value only the needle's turn and the read-out.

import { angleOf, majorTicks, minorTicks, START_DEGREES, SWEEP_DEGREES } from './scale.js';

const SVG = 'http://www.w3.org/2000/svg';
const W = 300, H = 225;

const C = {
  faceTop: 'rgb(252,252,250)', faceBottom: 'rgb(226,228,230)', faceEdge: 'rgb(96,96,96)',
  ink: 'rgb(30,30,30)', limitZone: 'rgba(220,40,30,0.784)', limitMark: 'rgb(200,0,0)',
  markerEdge: 'rgb(0,60,0)', markerFill: 'rgb(0,170,60)', readoutEdge: 'rgb(60,60,60)',
  readout: 'rgb(20,30,20)', readoutDigits: 'rgb(90,255,120)',
  alarmReadout: 'rgb(200,0,0)', alarmDigits: 'rgb(255,255,255)',
  stale: 'rgb(150,150,150)', needle: 'rgb(20,20,20)', alarmNeedle: 'rgb(210,0,0)', hub: 'rgb(70,70,70)',
};

const BAND = 0.1, CORNER = 0.08, SCALE = 0.86;

// DialGeometry::For at the view box's size.
const m = Math.max(2, Math.min(W, H) * 0.02);
const R = Math.max(1, Math.min((W - 2 * m) / 2, (H - 2 * m) / 1.5));
const cx = W / 2, cy = m + R + (H - 2 * m - 1.5 * R) / 2;
const r = R * SCALE;
const readout = { w: R * 0.62, h: R * 0.26 };
readout.x = cx - readout.w / 2;
readout.y = cy + R * 0.14;

const rad = (deg) => (deg * Math.PI) / 180;
const at = (deg, radius) => [cx + radius * Math.cos(rad(deg)), cy - radius * Math.sin(rad(deg))];
const f = (n) => Math.round(n * 100) / 100;
const pt = ([x, y]) => `${f(x)} ${f(y)}`;

function el(name, attrs = {}, text) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  if (text !== undefined) e.textContent = text;
  return e;
}

// An arc from one angle to a smaller one, clockwise on the screen.
function arc(radius, from, to, move = true) {
  const large = Math.abs(from - to) > 180 ? 1 : 0;
  return `${move ? 'M' : 'L'} ${pt(at(from, radius))} A ${f(radius)} ${f(radius)} 0 ${large} 1 ${pt(at(to, radius))}`;
}

function arcBack(radius, from, to) {
  const large = Math.abs(from - to) > 180 ? 1 : 0;
  return `L ${pt(at(from, radius))} A ${f(radius)} ${f(radius)} 0 ${large} 0 ${pt(at(to, radius))}`;
}

// A whole number as the panel writes it.
export const formatNumber = (v) => (Object.is(v, -0) ? '0' : String(v));

function face(scale, unit, gradientId) {
  const g = el('g');
  const defs = el('defs');
  const grad = el('linearGradient', { id: gradientId, x1: 0, y1: 0, x2: 0, y2: 1 });
  grad.append(el('stop', { offset: 0, 'stop-color': C.faceTop }), el('stop', { offset: 1, 'stop-color': C.faceBottom }));
  defs.append(grad);
  const edge = Math.max(1, R * 0.015);
  g.append(defs, el('rect', {
    x: m / 2, y: m / 2, width: W - m, height: H - m, rx: f(R * CORNER),
    fill: `url(#${gradientId})`, stroke: C.faceEdge, 'stroke-width': f(edge),
  }));
  g.append(el('path', {
    d: arc(r, START_DEGREES, START_DEGREES - SWEEP_DEGREES), fill: 'none', stroke: C.ink,
    'stroke-width': f(Math.max(1, R * 0.012)),
  }));
  let ticks = '';
  for (const v of minorTicks(scale)) ticks += `M ${pt(at(angleOf(scale, v), r))} L ${pt(at(angleOf(scale, v), r * 0.93))} `;
  g.append(el('path', { d: ticks, stroke: C.ink, 'stroke-width': f(Math.max(1, R * 0.008)) }));
  let majors = '';
  const labels = el('g', {
    class: 'dial-labels', fill: C.ink, 'font-size': f(Math.max(7, Math.floor(R * 0.11))), 'font-weight': 'bold',
    'text-anchor': 'middle', 'dominant-baseline': 'central',
  });
  for (const v of majorTicks(scale)) {
    const a = angleOf(scale, v);
    majors += `M ${pt(at(a, r))} L ${pt(at(a, r * 0.86))} `;
    const [x, y] = at(a, r * 0.69);
    labels.append(el('text', { x: f(x), y: f(y) }, formatNumber(v)));
  }
  g.append(el('path', { d: majors, stroke: C.ink, 'stroke-width': f(Math.max(1.5, R * 0.02)) }), labels);
  g.append(el('text', {
    class: 'dial-unit', x: cx, y: f(cy - R * 0.32), fill: C.ink, 'font-size': f(Math.max(7, Math.floor(R * 0.13))),
    'font-weight': 'bold', 'text-anchor': 'middle', 'dominant-baseline': 'central',
  }, unit));
  return g;
}

function limitZone(scale, limit) {
  const g = el('g', { class: 'dial-limit' });
  if (limit === null) return g;
  const from = Math.min(Math.max(limit, scale.min), scale.max);
  const a1 = angleOf(scale, from), a2 = angleOf(scale, scale.max);
  if (from < scale.max)
    g.append(el('path', { d: `${arc(r * 0.99, a1, a2)} ${arcBack(r * (1 - BAND), a2, a1)} Z`, fill: C.limitZone }));
  g.append(el('path', {
    d: `M ${pt(at(a1, r))} L ${pt(at(a1, r * 0.8))}`, stroke: C.limitMark, 'stroke-width': f(Math.max(2, R * 0.03)),
  }));
  return g;
}

function setpointMarker(scale, marker) {
  const g = el('g', { class: 'dial-marker' });
  if (marker === null) return g;
  const a = angleOf(scale, marker);
  const tip = at(a, r * 1.01), base = at(a, R * 0.99);
  const half = R * 0.055;
  const side = [half * Math.sin(rad(a)), half * Math.cos(rad(a))];
  const points = [tip, [base[0] + side[0], base[1] + side[1]], [base[0] - side[0], base[1] - side[1]]];
  g.append(el('polygon', { points: points.map(pt).join(' '), fill: C.markerFill, stroke: C.markerEdge, 'stroke-width': 1 }));
  return g;
}

let dials = 0;

export function createDial() {
  const id = `dial-face-${++dials}`;
  const svg = el('svg', { viewBox: `0 0 ${W} ${H}`, class: 'dial', role: 'img' });
  const faceSlot = el('g'), limitSlot = el('g'), markerSlot = el('g');
  const box = el('rect', {
    x: f(readout.x), y: f(readout.y), width: f(readout.w), height: f(readout.h), rx: 3,
    stroke: C.readoutEdge, 'stroke-width': 1,
  });
  const digits = el('text', {
    class: 'dial-readout', x: f(readout.x + readout.w - 6), y: f(readout.y + readout.h / 2),
    'font-size': f(Math.max(7, Math.floor(readout.h * 0.72))), 'font-weight': 'bold',
    'text-anchor': 'end', 'dominant-baseline': 'central',
  });
  const len = r * 0.9, tail = R * 0.12, half = R * 0.035;
  // Pointing at three o'clock; turned to its value.
  const needle = el('polygon', {
    class: 'dial-needle',
    points: [[cx + len, cy], [cx - tail * 0.2, cy - half], [cx - tail, cy], [cx - tail * 0.2, cy + half]].map(pt).join(' '),
  });
  const hub = el('circle', { cx, cy, r: f(R * 0.06), fill: C.hub });
  const moving = el('g');
  moving.append(needle, hub);
  svg.append(faceSlot, limitSlot, markerSlot, box, digits, moving);

  let shown = {};
  function update(s) {
    if (shown.scale !== s.scale || shown.unit !== s.unit) {
      faceSlot.replaceChildren(face(s.scale, s.unit, id));
      shown = { scale: s.scale, unit: s.unit };
    }
    if (shown.limit !== s.limit || shown.limitScale !== s.scale) {
      limitSlot.replaceChildren(limitZone(s.scale, s.limit));
      shown.limit = s.limit;
      shown.limitScale = s.scale;
    }
    if (shown.marker !== s.marker || shown.markerScale !== s.scale) {
      markerSlot.replaceChildren(setpointMarker(s.scale, s.marker));
      shown.marker = s.marker;
      shown.markerScale = s.scale;
    }
    const current = s.actual !== null && !s.stale;
    const text = current ? formatNumber(s.actual) : '---';
    if (digits.textContent !== text) digits.textContent = text;
    const look = !current ? 'stale' : s.alarm ? 'alarm' : 'normal';
    if (shown.look !== look) {
      box.setAttribute('fill', look === 'alarm' ? C.alarmReadout : C.readout);
      digits.setAttribute('fill', look === 'alarm' ? C.alarmDigits : look === 'stale' ? C.stale : C.readoutDigits);
      needle.setAttribute('fill', look === 'stale' ? C.stale : look === 'alarm' ? C.alarmNeedle : C.needle);
      svg.classList.toggle('stale', look === 'stale');
      svg.classList.toggle('alarm', look === 'alarm');
      shown.look = look;
    }
    // A stale value keeps its needle where it was, greyed; without any value there is none.
    if (s.actual !== null) {
      const turn = `rotate(${f(-angleOf(s.scale, s.actual))} ${f(cx)} ${f(cy)})`;
      if (shown.turn !== turn) moving.setAttribute('transform', (shown.turn = turn));
    }
    moving.style.display = s.actual === null ? 'none' : '';
  }
  return { element: svg, update };
}
