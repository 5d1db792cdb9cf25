// What the broker holds of the plant, as the view needs it: the variables by name with when they came, the
// alarms and the status of every client. Nothing here touches the page; views ask it for machines and gauges.

import { classifyTopic, subscriptions, variableTopic } from './topics.js';
import { parsePayload, toInt16, toFlag } from './payload.js';
import * as names from './names.js';
import { markerCode, decodeMarker, POSITIVE, NEGATIVE } from './scale.js';

// A value not given again within this is no longer shown as current (the panel's dials do the same).
export const STALE_AFTER_MS = 3000;
// More machines than this are taken for a damaged count.
const MAX_MACHINES = 100000;

export class Plant {
  constructor(prefix) {
    this.prefix = prefix;
    this.vars = new Map(); // name -> {value, ts, freshAt, bad}
    this.alarms = new Map(); // machine name -> Map(gauge -> alarm)
    this.statuses = new Map(); // client -> {text, bad}
    this.badPayloads = new Map(); // topic -> why
    this.version = 0; // counts changes, so that views redraw only after one
    this.layout = 0; // counts changes of the machines' count or designations, which decide what is read
  }

  // Takes one message. `retained` is the broker's flag: a message from its store at subscription, which
  // proves nothing about now, so its age is its time stamp's; a live one is fresh as it arrives.
  take(topic, bytes, retained, now) {
    const what = classifyTopic(this.prefix, topic);
    if (!what) return false;
    if (what.kind === 'status') {
      this.takeStatus(what.client, bytes, retained, now);
    } else {
      const p = parsePayload(bytes);
      if (p.ok === false) this.badPayloads.set(topic, p.why);
      else this.badPayloads.delete(topic);
      if (what.kind === 'var') this.takeVariable(what.name, p, retained, now);
      else this.takeAlarm(what.machine, what.gauge, p);
    }
    this.version++;
    return true;
  }

  takeVariable(name, p, retained, now) {
    if ((name === names.machineCount || names.isDesignation(name)) && this.vars.get(name)?.value !== p.value) this.layout++;
    if (p.deleted) return void this.vars.delete(name);
    if (p.ok === false) return void this.vars.set(name, { value: undefined, ts: null, freshAt: -Infinity, bad: p.why });
    const src = typeof p.raw.src === 'string' ? p.raw.src : null;
    this.vars.set(name, { value: p.value, ts: p.ts, freshAt: arrivedAt(retained, p.ts, now), src, bad: null });
  }

  takeStatus(client, bytes, retained, now) {
    if (bytes.length === 0) return void this.statuses.delete(client);
    const { state, ts } = statusOf(new TextDecoder().decode(bytes));
    this.statuses.set(client, { state, freshAt: arrivedAt(retained, ts, now) });
  }

  // Whether a client's heartbeat, less than 3 s old and online, vouches for the values it is the source of.
  vouches(client, now) {
    const s = this.statuses.get(client);
    return s !== undefined && s.state === 'online' && now - s.freshAt < STALE_AFTER_MS;
  }

  takeAlarm(machine, gauge, p) {
    let byGauge = this.alarms.get(machine);
    if (p.deleted) {
      byGauge?.delete(gauge);
      return;
    }
    if (!byGauge) this.alarms.set(machine, (byGauge = new Map()));
    if (p.ok === false || p.raw.state === undefined) return void byGauge.set(gauge, { bad: p.why ?? 'no state' });
    byGauge.set(gauge, { bad: null, ...alarmFields(p.raw) });
  }

  value(name) {
    return this.vars.get(name);
  }

  // The topics the view reads, in the order to ask for them: status and alarms, the machine count, each
  // machine's designation, and for each machine that has one its three arrays and eight range flags.
  topics() {
    const variable = (name) => variableTopic(this.prefix, name);
    const out = [...subscriptions(this.prefix), variable(names.machineCount)];
    const count = toInt16(this.vars.get(names.machineCount)?.value);
    if (count === null || count < 1) return out;
    for (let n = 1; n <= count; n++) out.push(variable(names.designation(n)));
    for (const m of this.machines()) {
      out.push(variable(names.actualArray(m.name)), variable(names.limitArray(m.name)), variable(names.setpointArray(m.name)));
      for (let g = 1; g <= names.GAUGES; g++) out.push(variable(names.negativeRange(m.number, g)));
    }
    return out;
  }

  // The machines 1..count with their designations; a machine without one is left out.
  machines() {
    const count = toInt16(this.vars.get(names.machineCount)?.value);
    const out = [];
    if (count === null || count < 1 || count > MAX_MACHINES) return out;
    for (let n = 1; n <= count; n++) {
      const d = this.vars.get(names.designation(n))?.value;
      if (typeof d === 'string') out.push({ number: n, name: d });
    }
    return out;
  }

  // Gauge g (1..8) of a machine as a plain snapshot: actual, limit and setpoint (null where none is
  // known or it does not convert), its scale and marker as the panel's dial shows them, whether the actual
  // value is current (`stale`), above its limit (`alarm`), and the broker's alarm message for it.
  gauge(machine, g, now, connected) {
    const entry = (name) => this.vars.get(name);
    const element = (e) => (e && !e.bad && Array.isArray(e.value) ? toInt16(e.value[g - 1]) : null);
    const ist = entry(names.actualArray(machine.name));
    const grenz = entry(names.limitArray(machine.name));
    const soll = entry(names.setpointArray(machine.name));
    const actual = element(ist), limit = element(grenz), setpoint = element(soll);
    const negative = toFlag(entry(names.negativeRange(machine.number, g))?.value) === true;
    let scale = negative ? NEGATIVE : POSITIVE, marker = null;
    const rawSetpoint = soll && Array.isArray(soll.value) ? soll.value[g - 1] : undefined;
    if (typeof rawSetpoint === 'number') {
      const code = markerCode(rawSetpoint, negative, toInt16);
      if (code !== null) {
        const d = decodeMarker(code);
        scale = d.scale ?? scale;
        marker = d.marker;
      }
    }
    // An actual value is a live process value: current while it is young or its source's heartbeat vouches
    // for it. One that names no source has nobody to vouch for it once it is 3 s old.
    const fresh = connected && ist !== undefined && actual !== null &&
      (now - ist.freshAt < STALE_AFTER_MS || (ist.src !== null && this.vouches(ist.src, now)));
    const bad = [ist, grenz, soll].some((e) => e?.bad) || (ist && !ist.bad && actual === null);
    const alarm = this.alarms.get(machine.name)?.get(g) ?? null;
    return {
      gauge: g, actual, limit, setpoint, negative, scale, marker,
      stale: !fresh, bad: Boolean(bad),
      above: actual !== null && limit !== null && actual > limit,
      alarm,
    };
  }

  // The alarms of a machine that are not back to normal, by gauge.
  activeAlarms(machine) {
    const byGauge = this.alarms.get(machine.name);
    return byGauge ? [...byGauge.entries()].filter(([, a]) => !a.bad) : [];
  }
}

// The age of a message: one that came while subscribed is as old as the time since it came; a retained one
// handed over on subscribing is as old as its time stamp says (none: older than any limit).
function arrivedAt(retained, ts, now) {
  if (!retained) return now;
  return ts === null ? -Infinity : Math.min(ts, now);
}

// A status is {"state": ..., "ts": ...}, or the plain words of a client of an earlier version.
function statusOf(text) {
  try {
    const o = JSON.parse(text);
    if (o && typeof o.state === 'string') return { state: o.state, ts: Number.isFinite(o.ts) ? o.ts : null };
  } catch {
    // plain text
  }
  return { state: text.trim(), ts: null };
}

function alarmFields(doc) {
  const ms = (v) => (Number.isFinite(v) ? v : null);
  return {
    state: doc.state === 'active' ? 'active' : doc.state === 'cleared' ? 'cleared' : 'unknown',
    acked: doc.acked === true,
    since: ms(doc.since),
    until: ms(doc.until),
    value: Number.isFinite(doc.value) ? doc.value : null,
    peak: Number.isFinite(doc.peak) ? doc.peak : null,
    limit: Number.isFinite(doc.limit) ? doc.limit : null,
    by: typeof doc.by === 'string' ? doc.by : null,
    ackedAt: ms(doc.acked_at),
    panel: typeof doc.panel === 'string' ? doc.panel : null,
  };
}
