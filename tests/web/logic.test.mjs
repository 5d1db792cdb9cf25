// The web view's reading of the broker, without a browser: topic names, payloads, the dial's scale and
// marker, when a value stops counting as current, and what it subscribes to in which steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeLevel, decodeLevel, classifyTopic } from '../../web/src/topics.js';
import { parsePayload, toInt16 } from '../../web/src/payload.js';
import { markerCode, decodeMarker, POSITIVE, NEGATIVE, angleOf } from '../../web/src/scale.js';
import { Plant, STALE_AFTER_MS } from '../../web/src/plant.js';
import { Texts } from '../../web/src/texts.js';
import { Subscriber, CHUNK } from '../../web/src/subscriber.js';

const bytes = (s) => new TextEncoder().encode(s);
const message = (v, ts) => bytes(JSON.stringify(ts === undefined ? { v } : { v, ts }));

test('variable names encode to one topic level as the panels write them', () => {
  const rows = [
    ['plain', 'Ch1.A_T_pressidor<.mA_druk_ist>', 'Ch1.A_T_pressidor<.mA_druk_ist>'],
    ['slash', 'Ch1.A/B_T_pressidor<.mA/B_druk_soll>', 'Ch1.A%2FB_T_pressidor<.mA%2FB_druk_soll>'],
    ['wildcards and percent', 'a+b#c%d', 'a%2Bb%23c%25d'],
    ['control character', 'a\u0001b\u007f', 'a%01b%7F'],
    ['C1 control', 'a\u0085', 'a%C2%85'],
    ['non-character', 'a\ufffe', 'a%EF%BF%BE'],
    ['umlaut and Arabic stay', 'Presse Ä ب', 'Presse Ä ب'],
  ];
  for (const [name, variable, level] of rows) {
    assert.equal(encodeLevel(variable), level, name);
    assert.equal(decodeLevel(level), variable, name);
  }
});

test('only the one spelling of a name is taken', () => {
  for (const [name, level] of [
    ['lower-case hex', 'a%2fb'],
    ['needless escape', '%41'],
    ['raw slash', 'a/b'],
    ['raw control character', 'a\u0001'],
    ['not UTF-8', 'a%FF'],
    ['cut escape', 'a%2'],
  ])
    assert.equal(decodeLevel(level), null, name);
});

test('topics are told apart by their kind under the prefix', () => {
  const rows = [
    ['variable', 'plant/hall2/var/parameter<.maschinenanzahl>', { kind: 'var', name: 'parameter<.maschinenanzahl>' }],
    ['status', 'plant/hall2/status/panel-1', { kind: 'status', client: 'panel-1' }],
    ['alarm', 'plant/hall2/alarm/A%2FB/3', { kind: 'alarm', machine: 'A/B', gauge: 3 }],
    ['alarm of no gauge', 'plant/hall2/alarm/A/9', null],
    ['variable split by a raw slash', 'plant/hall2/var/a/b', null],
    ['another prefix', 'plant/hall3/var/x', null],
    ['sync topic', 'plant/hall2/sync/panel-1', null],
  ];
  for (const [name, topic, expected] of rows) assert.deepEqual(classifyTopic('plant/hall2', topic), expected, name);
});

test('payloads parse as the panels write them, and nothing else does', () => {
  const rows = [
    ['array with time', '{"v":[1,2],"ts":5}', { ok: true, value: [1, 2], ts: 5 }],
    ['Empty value', '{"ts":5}', { ok: true, value: undefined, ts: 5 }],
    ['without time', '{"v":"A"}', { ok: true, value: 'A', ts: null }],
    ['not JSON', '{"v":', { ok: false }],
    ['a bare number', '12', { ok: false }],
    ['an array', '[1]', { ok: false }],
    ['nested too deep', `{"v":${'['.repeat(17)}${']'.repeat(17)}}`, { ok: false }],
    ['an object as value', '{"v":{"a":1}}', { ok: false }],
  ];
  for (const [name, text, expected] of rows) {
    const p = parsePayload(bytes(text));
    assert.equal(p.ok, expected.ok, name);
    if (expected.ok) assert.deepEqual([p.value, p.ts], [expected.value, expected.ts], name);
  }
  assert.deepEqual(parsePayload(new Uint8Array()), { deleted: true });
  assert.equal(parsePayload(new Uint8Array([0x7b, 0xff, 0x7d])).ok, false, 'not UTF-8');
});

test('values become 16-bit whole numbers as the page converts them', () => {
  const rows = [[2.5, 2], [3.5, 4], [-2.5, -2], [-3.5, -4], [0.4, 0], [-0.4, 0], [32767.4, 32767],
    [32767.5, null], [-32768, -32768], [-32769, null], [' 12 ', 12], ['x', null], [null, null], [true, -1]];
  for (const [v, expected] of rows) assert.equal(toInt16(v), expected, `${v}`);
});

test('the setpoint marker follows the page rule and the dial reading of its code', () => {
  const rows = [
    ['0 on a positive gauge', 0, false, POSITIVE, 0],
    ['0 on a negative gauge: no marker', 0, true, NEGATIVE, null],
    ['-5 on a positive gauge turns the scale', -5, false, NEGATIVE, -5],
    ['-5 on a negative gauge', -5, true, NEGATIVE, -5],
    ['600 on a positive gauge', 600, false, POSITIVE, 600],
    ['half rounds to even', 600.5, false, POSITIVE, 600],
  ];
  for (const [name, setpoint, negative, scale, marker] of rows) {
    const d = decodeMarker(markerCode(setpoint, negative, toInt16));
    assert.deepEqual([d.scale, d.marker], [scale, marker], name);
  }
  assert.equal(markerCode(30000, false, toInt16), null, 'past 16 bits the page keeps what it had');
  assert.equal(angleOf(POSITIVE, 0), 210);
  assert.equal(angleOf(POSITIVE, 1000), -30);
  assert.equal(angleOf(NEGATIVE, -50), 90);
  assert.equal(angleOf(POSITIVE, 5000), 210 - 240 * 1.03, 'a pegged needle stops just past the end');
});

// A plant of one machine "A", negative range on gauge 8.
function demoPlant(now, retained = false) {
  const plant = new Plant('pressidor');
  const put = (name, v, ts = now, r = retained) => plant.take(`pressidor/var/${encodeLevel(name)}`, message(v, ts), r, now);
  put('parameter<.maschinenanzahl>', 1);
  put('parameter<.maschinenbez_1>', 'A');
  put('parameter<.druk_1_8>', true);
  put('Ch1.A_T_pressidor<.mA_druk_ist>', [612, 388, 745, 201, 530, 904, -42, -75]);
  put('Ch1.A_T_pressidor<.mA_druk_grenz>', [850, 600, 700, 400, 700, 980, -10, -20]);
  put('Ch1.A_T_pressidor<.mA_druk_soll>', [600, 400, 750, 200, 520, 900, -40, 0]);
  return { plant, put };
}

test('a gauge shows the arrays element, its limit, marker and range', () => {
  const { plant } = demoPlant(1000);
  const [machine] = plant.machines();
  assert.deepEqual(machine, { number: 1, name: 'A' });
  const g1 = plant.gauge(machine, 1, 1000, true);
  assert.deepEqual([g1.actual, g1.limit, g1.setpoint, g1.marker, g1.scale, g1.stale, g1.above], [612, 850, 600, 600, POSITIVE, false, false]);
  assert.equal(plant.gauge(machine, 3, 1000, true).above, true, '745 above 700');
  const g8 = plant.gauge(machine, 8, 1000, true);
  assert.deepEqual([g8.scale, g8.marker], [NEGATIVE, null], 'setpoint 0 on a negative gauge');
});

test('a value stops counting as current 3 s after it came, at once when the broker is away', () => {
  const rows = [
    ['live, just came', false, 0, 0, true, false],
    ['live, 3 s old', false, 0, STALE_AFTER_MS, true, true],
    ['live, just under 3 s', false, 0, STALE_AFTER_MS - 1, true, false],
    ['retained with a recent time stamp', true, -1000, 0, true, false],
    ['retained from a minute ago: proves nothing about now', true, -60000, 0, true, true],
    ['retained with a time stamp ahead of this clock', true, 60000, STALE_AFTER_MS, true, true],
    ['broker away', false, 0, 0, false, true],
  ];
  for (const [name, retained, tsOffset, later, connected, stale] of rows) {
    const now = 100000;
    const { plant, put } = demoPlant(now);
    put('Ch1.A_T_pressidor<.mA_druk_ist>', [1, 2, 3, 4, 5, 6, 7, 8], now + tsOffset, retained);
    assert.equal(plant.gauge(plant.machines()[0], 1, now + later, connected).stale, stale, name);
  }
});

test('a source whose heartbeat is current vouches for values that do not change', () => {
  const now = 100000;
  const heartbeat = (state) => bytes(JSON.stringify({ state, ts: now, every_ms: 1000 }));
  const rows = [
    ['heartbeat a second old', 'gateway', 'online', now - 1000, false],
    ['heartbeat 3 s old', 'gateway', 'online', now - STALE_AFTER_MS, true],
    ['source offline', 'gateway', 'offline', now - 1000, true],
    ['another client\'s heartbeat', 'panel-1', 'online', now - 1000, true],
    ['no source: nobody vouches', null, 'online', now - 1000, true],
  ];
  for (const [name, heartbeatOf, state, beatAt, stale] of rows) {
    const plant = new Plant('pressidor');
    const put = (k, v, extra = {}) =>
      plant.take(`pressidor/var/${encodeLevel(k)}`, bytes(JSON.stringify({ v, ts: now - 10000, ...extra })), false, now - 10000);
    put('parameter<.maschinenanzahl>', 1);
    put('parameter<.maschinenbez_1>', 'A');
    put('Ch1.A_T_pressidor<.mA_druk_ist>', [1, 2, 3, 4, 5, 6, 7, 8], name.startsWith('no source') ? {} : { src: 'gateway' });
    plant.take(`pressidor/status/${heartbeatOf ?? 'gateway'}`, heartbeat(state), false, beatAt);
    assert.equal(plant.gauge(plant.machines()[0], 1, now, true).stale, stale, name);
  }
});

test('a payload that does not parse greys its gauges and is named until a good one comes', () => {
  const { plant, put } = demoPlant(0);
  const topic = `pressidor/var/${encodeLevel('Ch1.A_T_pressidor<.mA_druk_grenz>')}`;
  plant.take(topic, bytes('garbage'), false, 0);
  const [machine] = plant.machines();
  assert.equal(plant.gauge(machine, 1, 0, true).bad, true);
  assert.deepEqual([...plant.badPayloads.keys()], [topic]);
  put('Ch1.A_T_pressidor<.mA_druk_grenz>', [850, 600, 700, 400, 700, 980, -10, -20]);
  assert.equal(plant.gauge(machine, 1, 0, true).bad, false);
  assert.equal(plant.badPayloads.size, 0);
  put('Ch1.A_T_pressidor<.mA_druk_ist>', [1, 2, 'x', 4, 5, 6, 7, 8]);
  assert.equal(plant.gauge(machine, 3, 0, true).bad, true, 'an element that is no number');
  assert.equal(plant.gauge(machine, 2, 0, true).bad, false);
});

test('machines come from the count and the designations', () => {
  const rows = [
    ['two', { 'parameter<.maschinenanzahl>': 2, 'parameter<.maschinenbez_1>': 'A', 'parameter<.maschinenbez_2>': 'B' }, ['A', 'B']],
    ['one without designation', { 'parameter<.maschinenanzahl>': 2, 'parameter<.maschinenbez_2>': 'B' }, ['B']],
    ['count that is no number', { 'parameter<.maschinenanzahl>': 'x', 'parameter<.maschinenbez_1>': 'A' }, []],
    ['no count', { 'parameter<.maschinenbez_1>': 'A' }, []],
  ];
  for (const [name, vars, expected] of rows) {
    const plant = new Plant('p');
    for (const [k, v] of Object.entries(vars)) plant.take(`p/var/${encodeLevel(k)}`, message(v, 0), false, 0);
    assert.deepEqual(plant.machines().map((m) => m.name), expected, name);
  }
});

test('alarm messages show until the alarm is back to normal, and a damaged one says so', () => {
  const { plant } = demoPlant(0);
  const [machine] = plant.machines();
  const topic = 'pressidor/alarm/A/3';
  const alarm = { state: 'active', acked: false, since: 1, until: null, value: 745, peak: 760, limit: 700, by: null, acked_at: null, panel: 'panel-1', ts: 2 };
  plant.take(topic, bytes(JSON.stringify(alarm)), true, 0);
  assert.deepEqual(
    (({ state, acked, peak, panel }) => ({ state, acked, peak, panel }))(plant.gauge(machine, 3, 0, true).alarm),
    { state: 'active', acked: false, peak: 760, panel: 'panel-1' });
  plant.take(topic, bytes(JSON.stringify({ ...alarm, state: 'cleared', acked: true, by: 'operator' })), false, 0);
  assert.equal(plant.gauge(machine, 3, 0, true).alarm.by, 'operator');
  plant.take(topic, new Uint8Array(), false, 0);
  assert.equal(plant.gauge(machine, 3, 0, true).alarm, null);
  plant.take(topic, bytes('{"v":1}'), false, 0);
  assert.ok(plant.gauge(machine, 3, 0, true).alarm.bad);
});

test('status topics count panels and gateways online and offline, plain or JSON', () => {
  const plant = new Plant('p');
  plant.take('p/status/panel-1', bytes('online'), true, 0);
  plant.take('p/status/panel-2', bytes('offline'), true, 0);
  plant.take('p/status/gateway', bytes('{"state":"online","ts":1}'), true, 0);
  assert.deepEqual([...plant.statuses.values()].map((s) => s.state), ['online', 'offline', 'online']);
  plant.take('p/status/panel-2', new Uint8Array(), false, 0);
  assert.equal(plant.statuses.size, 2);
});

test('the view takes its words from the project, in English where a language lacks one', () => {
  const t = new Texts('de', { 'Web.Limit': 'Grenzwert', '@Pressidor.1': 'bar' });
  assert.equal(t.word('Web.Limit'), 'Grenzwert');
  assert.equal(t.word('Web.Gauge', 3), 'Gauge 3');
  assert.equal(t.project('@Pressidor.1'), 'bar');
  assert.equal(t.project('@Pressidor.A.11'), null);
  assert.equal(new Texts('ar', {}).dir, 'rtl');
});

// A broker that answers each subscription when the test says, and remembers what it was asked.
function steppedBroker() {
  const b = { chunks: [], open: [], unsubscribed: [] };
  b.subscriber = new Subscriber({
    subscribe: (topics) => new Promise((resolve) => {
      b.chunks.push(topics);
      b.open.push(() => resolve(topics.map((topic) => ({ topic, qos: topic.endsWith('#') ? 0x87 : 0 }))));
    }),
    unsubscribe: (topics) => b.unsubscribed.push(...topics),
  });
  b.answer = async () => {
    assert.ok(b.open.length <= 1, 'one chunk at a time');
    b.open.shift()?.();
    await new Promise((r) => setImmediate(r));
  };
  b.answerAll = async () => {
    while (b.open.length) await b.answer();
  };
  return b;
}

test('the view subscribes to what it reads by name, a chunk at a time, and again on a new connection', async () => {
  const plant = new Plant('p');
  const put = (k, v) => plant.take(`p/var/${encodeLevel(k)}`, message(v, 0), true, 0);
  const b = steppedBroker();
  b.subscriber.connected();
  b.subscriber.want(plant.topics());
  assert.deepEqual(b.chunks, [['p/status/#', 'p/alarm/#', 'p/var/parameter<.maschinenanzahl>']]);
  put('parameter<.maschinenanzahl>', 250);
  for (let n = 1; n <= 250; n++) put(`parameter<.maschinenbez_${n}>`, `M${n}`);
  b.subscriber.want(plant.topics());
  await b.answerAll();
  const asked = b.chunks.flat();
  assert.equal(asked.length, 3 + 250 + 250 * 11);
  assert.deepEqual(new Set(asked), new Set(plant.topics()));
  assert.ok(b.chunks.every((c) => c.length <= CHUNK));
  assert.ok(asked.indexOf('p/var/parameter<.maschinenbez_250>') < asked.indexOf('p/var/Ch1.M1_T_pressidor<.mM1_druk_ist>'),
    'the designations before the machines they name');
  assert.deepEqual(b.subscriber.refused, ['p/status/#', 'p/alarm/#']);

  // A machine renamed: its old topics go, its new ones come.
  put('parameter<.maschinenbez_7>', 'X');
  b.chunks = [];
  b.subscriber.want(plant.topics());
  await b.answerAll();
  assert.ok(b.unsubscribed.includes('p/var/Ch1.M7_T_pressidor<.mM7_druk_soll>'));
  assert.deepEqual(b.chunks.flat().filter((t) => t.includes('X')).sort(),
    ['p/var/Ch1.X_T_pressidor<.mX_druk_grenz>', 'p/var/Ch1.X_T_pressidor<.mX_druk_ist>', 'p/var/Ch1.X_T_pressidor<.mX_druk_soll>']);

  // A new connection holds nothing: all again, in chunks; an answer from the old one changes nothing.
  b.chunks = [];
  b.subscriber.want(plant.topics());
  put('parameter<.maschinenbez_8>', 'Y');
  b.subscriber.want(plant.topics());
  const late = b.open.shift();
  b.subscriber.connected();
  late?.();
  await b.answerAll();
  assert.equal(new Set(b.chunks.flat()).size, plant.topics().length);
  assert.deepEqual(b.subscriber.refused, ['p/status/#', 'p/alarm/#']);
});
