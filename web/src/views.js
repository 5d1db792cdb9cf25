// The two pages: every machine on one overview, and one machine's eight dials. Each is built once for a set
// of machines and then only told the gauges' snapshots, changing a cell only when what it shows changes.

import * as names from './names.js';
import { createDial, formatNumber } from './dial.js';

function h(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') e.className = v;
    else e.setAttribute(k, v);
  }
  e.append(...children);
  return e;
}

// A cell that is written only when its text or its look changes.
function cell(e) {
  let text, look;
  return {
    e,
    set(t, l = '') {
      if (t !== text) e.textContent = text = t;
      if (l !== look) e.className = look = l;
    },
  };
}

const number = (v) => (v === null ? '–' : formatNumber(v));

export function machineTitle(texts, machine) {
  return texts.project(names.headingKey(machine.name)) ?? machine.name;
}

export function gaugeCaption(texts, machine, g) {
  return texts.project(names.captionKey(machine.name, g)) ?? texts.word('Web.Gauge', g);
}

function alarmText(texts, alarm) {
  if (!alarm || alarm.bad) return '';
  if (alarm.state === 'active' && !alarm.acked) return texts.word('Web.Alarm.Active');
  if (alarm.acked) return `${texts.word('Web.Alarm.Active')}, ${texts.word('Web.Alarm.Acked', alarm.by ?? '?')}`;
  return texts.word('Web.Alarm.Cleared');
}

// The look of a value: greyed when it cannot be vouched for, red above its limit.
function valueLook(s) {
  if (s.bad) return 'value bad';
  if (s.stale) return 'value stale';
  return s.above ? 'value above' : 'value';
}

export class Overview {
  constructor(texts, machines) {
    this.texts = texts;
    this.rows = new Map(); // machine number -> {badge, gauges[8]}
    this.element = h('section', { class: 'overview', 'aria-label': texts.word('Web.Overview') });
    const unit = texts.project(names.unitKey) ?? '';
    for (const machine of machines) {
      const badge = cell(h('span'));
      const head = h('a', { class: 'machine-link', href: `#/machine/${machine.number}` },
        h('span', { class: 'machine-name' }, machineTitle(texts, machine)), badge.e);
      const table = h('table', { class: 'gauges' });
      table.append(h('thead', {}, h('tr', {}, h('th', {}, ''),
        h('th', {}, texts.word('Web.Actual')), h('th', {}, texts.word('Web.Limit')),
        h('th', {}, texts.word('Web.Setpoint')))));
      const body = h('tbody');
      const gauges = [];
      for (let g = 1; g <= names.GAUGES; g++) {
        const actual = cell(h('td')), limit = cell(h('td')), setpoint = cell(h('td'));
        const alarm = cell(h('span', { 'data-field': 'alarm' }));
        for (const [c, field] of [[actual, 'actual'], [limit, 'limit'], [setpoint, 'setpoint']]) c.e.dataset.field = field;
        const row = h('tr', { 'data-gauge': g }, h('th', { scope: 'row' }, gaugeCaption(texts, machine, g), ' ', alarm.e),
          actual.e, limit.e, setpoint.e);
        body.append(row);
        gauges.push({ actual, limit, setpoint, alarm });
      }
      table.append(body);
      const card = h('article', { class: 'machine', 'data-machine': machine.number }, head, table,
        h('p', { class: 'unit' }, unit));
      this.element.append(card);
      this.rows.set(machine.number, { badge, gauges, card });
    }
  }

  show(machine, snapshots) {
    const row = this.rows.get(machine.number);
    if (!row) return;
    let alarms = 0, above = 0;
    snapshots.forEach((s, i) => {
      const c = row.gauges[i];
      c.actual.set(s.stale || s.bad ? '---' : number(s.actual), valueLook(s));
      c.limit.set(number(s.limit), s.bad ? 'bad' : '');
      c.setpoint.set(number(s.setpoint), s.bad ? 'bad' : '');
      const text = alarmText(this.texts, s.alarm);
      c.alarm.set(text, text ? (s.alarm.acked ? 'alarm acked' : 'alarm') : '');
      if (s.alarm && !s.alarm.bad && s.alarm.state === 'active' && !s.alarm.acked) alarms++;
      if (s.above && !s.stale) above++;
    });
    const t = this.texts;
    const badge = alarms ? `${t.word('Web.Alarm.Active')} ${alarms}` : above ? t.word('Web.AboveLimit', above) : t.word('Web.Alarm.None');
    row.badge.set(badge, alarms ? 'badge alarm' : above ? 'badge above' : 'badge');
  }
}

export class MachinePage {
  constructor(texts, machine) {
    this.texts = texts;
    this.machine = machine;
    this.unit = texts.project(names.unitKey) ?? '';
    this.slots = [];
    const grid = h('div', { class: 'dials' });
    const setpointLabel = texts.project(names.setpointLabelKey) ?? texts.word('Web.Setpoint');
    for (let g = 1; g <= names.GAUGES; g++) {
      const dial = createDial();
      const setpoint = cell(h('span', { 'data-field': 'setpoint' }));
      const limit = cell(h('span', { 'data-field': 'limit' }));
      const alarm = cell(h('p', { 'data-field': 'alarm' }));
      const slot = h('figure', { class: 'slot', 'data-gauge': g },
        h('figcaption', {}, gaugeCaption(texts, machine, g)), dial.element,
        h('p', { class: 'figures' }, h('span', {}, `${setpointLabel} `), setpoint.e, ` ${this.unit}`, h('span', { class: 'sep' }, ' · '),
          h('span', {}, `${texts.word('Web.Limit')} `), limit.e),
        alarm.e);
      grid.append(slot);
      this.slots.push({ dial, setpoint, limit, alarm });
    }
    this.element = h('section', { class: 'machine-page', 'data-machine': machine.number },
      h('h2', {}, machineTitle(texts, machine)), grid);
  }

  show(snapshots) {
    snapshots.forEach((s, i) => {
      const slot = this.slots[i];
      slot.dial.update({
        scale: s.scale, unit: this.unit, actual: s.bad ? null : s.actual, limit: s.limit, marker: s.marker,
        stale: s.stale || s.bad, alarm: s.above,
      });
      slot.setpoint.set(number(s.setpoint), s.bad ? 'bad' : '');
      slot.limit.set(number(s.limit), s.bad ? 'bad' : '');
      const text = alarmText(this.texts, s.alarm);
      slot.alarm.set(text, text ? (s.alarm.acked ? 'alarm acked' : 'alarm') : '');
    });
  }
}
