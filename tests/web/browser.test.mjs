// The web view in Debian's chromium, headless, on a real mosquitto set up as deploy/mosquitto says: a test
// publisher plays the gateway and the panels' alarms, the view logs in with the read-only web account.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Broker, eventually, launchChromium, source, webRequire } from './broker.mjs';
import { encodeLevel } from '../../web/src/topics.js';

const mqtt = webRequire('mqtt');

const site = resolve(process.env.PRESSIDOR_WEB_SITE ?? join(source, 'build/web'));
const demo = JSON.parse(readFileSync(join(source, 'demo/variables.json'), 'utf8'));
const ACTUAL_A = 'Ch1.A_T_pressidor<.mA_druk_ist>';
const ACTUAL_B = 'Ch1.B_T_pressidor<.mB_druk_ist>';
const LIMIT_A = 'Ch1.A_T_pressidor<.mA_druk_grenz>';
const SETPOINT_A = 'Ch1.A_T_pressidor<.mA_druk_soll>';
const topic = (name) => `pressidor/var/${encodeLevel(name)}`;
const payload = (v, src) => JSON.stringify({ v, ts: Date.now(), ...(src ? { src } : {}) });

let broker, browser, gateway, ticker;
let actualA = [...demo[ACTUAL_A]];

function client(user, options = {}) {
  return mqtt.connect(`mqtts://127.0.0.1:${broker.mqttPort}`, {
    protocolVersion: 5, username: user, password: broker.passwords[user], ca: broker.ca, reconnectPeriod: 200,
    clientId: user, ...options,
  });
}

async function publishPlant() {
  for (const [name, v] of Object.entries(demo))
    if (!name.startsWith('Ch-1.')) await gateway.publishAsync(topic(name), payload(v), { qos: 1, retain: true });
}

// The gateway sends machine A's actual values every half second with itself as their source, B's (which do not
// change) once, and its heartbeat every second, as a live plant does, until stopped.
function startTicking() {
  stopTicking();
  let n = 0;
  const tick = () => {
    gateway.publish(topic(ACTUAL_A), payload(actualA, 'gateway'), { qos: 0, retain: true });
    if (n === 0) gateway.publish(topic(ACTUAL_B), payload(demo[ACTUAL_B], 'gateway'), { qos: 1, retain: true });
    if (n++ % 2 === 0)
      gateway.publish('pressidor/status/gateway', JSON.stringify({ state: 'online', ts: Date.now(), every_ms: 1000 }), { qos: 1, retain: true });
  };
  tick();
  ticker = setInterval(tick, 500);
}
function stopTicking() {
  clearInterval(ticker);
}

before(async () => {
  broker = new Broker({ site });
  await broker.start();
  gateway = client('gateway');
  await new Promise((resolve, reject) => (gateway.once('connect', resolve), gateway.once('error', reject)));
  await publishPlant();
  startTicking();
  browser = await launchChromium();
});

after(async () => {
  stopTicking();
  await browser?.close();
  gateway?.end(true);
  await broker?.remove();
});

// A page in a fresh context, logged in with the web account in the given language and width.
async function openView({ lang = 'de', width = 1280, hash = '', password = broker.passwords.web } = {}) {
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width, height: 900 } });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.requests = [];
  page.on('request', (r) => page.requests.push(r.url()));
  await page.addInitScript(([l, url]) => {
    if (!localStorage.getItem('pressidor-web')) localStorage.setItem('pressidor-web', JSON.stringify({ lang: l, url, user: 'web' }));
  }, [lang, broker.wsUrl]);
  await page.goto(broker.pageUrl + hash);
  await page.fill('#login-password', password);
  await page.click('#login-form button[type=submit]');
  return page;
}

const cell = (page, machine, gauge, field) =>
  page.locator(`article[data-machine="${machine}"] tr[data-gauge="${gauge}"] td[data-field="${field}"]`);

// An element's text in the order its characters stand on the screen, from the left.
const drawn = (locator) => locator.evaluate((e) => {
  const text = e.firstChild, at = [];
  for (let i = 0; i < text.length; i++) {
    const r = document.createRange();
    r.setStart(text, i);
    r.setEnd(text, i + 1);
    at.push([text.data[i], r.getBoundingClientRect().x]);
  }
  return at.sort((a, b) => a[1] - b[1]).map(([c]) => c).join('');
});

async function waitForText(locator, expected, within = 10000) {
  const ok = await eventually(async () => (await locator.textContent()) === expected, { within });
  assert.ok(ok, `expected "${expected}", shows "${await locator.textContent()}"`);
}

test('the overview shows every machine with its eight values, limits and setpoints', async () => {
  const page = await openView();
  await waitForText(cell(page, 1, 1, 'actual'), String(actualA[0]));
  assert.equal(await page.locator('article.machine').count(), 2);
  assert.equal(await cell(page, 1, 1, 'limit').textContent(), '850');
  assert.equal(await cell(page, 1, 1, 'setpoint').textContent(), '600');
  assert.equal(await cell(page, 2, 4, 'actual').textContent(), '-55');
  assert.match(await page.locator('article[data-machine="2"] .machine-name').textContent(), /Presse B/);
  assert.equal(await page.locator('article[data-machine="1"] tr[data-gauge="1"] th').textContent(), 'Hauptzylinder ');
  // Nothing but the broker: the page, its script, style and texts, all from its http_dir.
  // (blob: is the client's own keep-alive timer, a worker made from its script.)
  assert.deepEqual(page.requests.filter((u) => !/^(data:|blob:)/.test(u) && !u.startsWith(broker.pageUrl)), []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a change shows at once and a value the gateway stops sending goes stale', async (t) => {
  const page = await openView();
  await waitForText(cell(page, 1, 2, 'actual'), String(actualA[1]));
  actualA = [...actualA];
  actualA[1] = 444;
  const sent = Date.now();
  await waitForText(cell(page, 1, 2, 'actual'), '444', 5000);
  const followed = Date.now() - sent;
  t.diagnostic(`change shown after ${followed} ms`);

  stopTicking();
  await waitForText(cell(page, 1, 2, 'actual'), '---', 10000);
  assert.match(await cell(page, 1, 2, 'actual').getAttribute('class'), /stale/);
  startTicking();
  await waitForText(cell(page, 1, 2, 'actual'), '444', 5000);
  await page.context().close();
});

test('the machine page draws the eight dials with captions, limit zone and setpoint marker', async () => {
  const page = await openView({ hash: '#/machine/1' });
  const slot = (g) => page.locator(`figure.slot[data-gauge="${g}"]`);
  await waitForText(slot(1).locator('.dial-readout'), String(actualA[0]));
  assert.equal(await page.locator('figure.slot').count(), 8);
  assert.equal(await slot(7).locator('figcaption').textContent(), 'Vakuum Werkzeug');
  assert.equal(await slot(1).locator('.dial-limit path').count(), 2, 'zone and mark');
  assert.equal(await slot(1).locator('.dial-marker polygon').count(), 1);
  assert.equal(await slot(1).locator('[data-field="setpoint"]').textContent(), '600');
  // Gauge 7 works from -100 to 0: its scale says so.
  assert.deepEqual(await slot(7).locator('.dial-labels text').allTextContents(),
    ['-100', '-90', '-80', '-70', '-60', '-50', '-40', '-30', '-20', '-10', '0']);
  // A change turns the needle and shows in the read-out, as on the overview.
  const turn = () => slot(1).locator('.dial-needle').evaluate((n) => n.parentNode.getAttribute('transform'));
  const before = await turn();
  actualA = [...actualA];
  actualA[0] = 700;
  await waitForText(slot(1).locator('.dial-readout'), '700', 5000);
  assert.notEqual(await turn(), before);
  stopTicking();
  await eventually(async () => /stale/.test(await slot(1).locator('svg').getAttribute('class')));
  assert.equal(await slot(1).locator('.dial-readout').textContent(), '---');
  startTicking();
  await waitForText(slot(1).locator('.dial-readout'), String(actualA[0]));
  await page.context().close();
});

test('Arabic reads right to left, with the project\'s Arabic captions', async () => {
  for (const hash of ['', '#/machine/1']) {
    const page = await openView({ lang: 'ar', width: 390, hash });
    await page.waitForSelector(hash ? 'figure.slot .dial-readout' : 'article.machine');
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    if (!hash) {
      const row = page.locator('article[data-machine="1"] tr[data-gauge="1"]');
      await waitForText(row.locator('td[data-field="actual"]'), String(actualA[0]));
      const caption = await row.locator('th').boundingBox(), value = await row.locator('td[data-field="actual"]').boundingBox();
      assert.ok(caption.x > value.x, 'the caption stands right of its value');
      assert.match(await row.locator('th').textContent(), /الأسطوانة الرئيسية/);
      // Numbers and the broker's address read left to right, as on the dials.
      await waitForText(cell(page, 1, 7, 'actual'), String(actualA[6]));
      for (const [what, locator] of [['a negative value', cell(page, 1, 7, 'actual')], ['a negative limit', cell(page, 2, 4, 'limit')],
        ['the address', page.locator('#session-who')]])
        assert.equal(await drawn(locator), await locator.textContent(), what);
    } else {
      assert.equal(await page.locator('figure.slot[data-gauge="1"] figcaption').textContent(), 'الأسطوانة الرئيسية');
      const setpoint = page.locator('figure.slot[data-gauge="7"] [data-field="setpoint"]');
      assert.equal(await drawn(setpoint), '-40', 'a negative setpoint among Arabic words');
      assert.ok((await page.locator('figure.slot[data-gauge="1"]').boundingBox()).width <= 390);
    }
    await page.context().close();
  }
});

test('alarms the panels publish show on both pages until they are back to normal', async (t) => {
  const panel = client('panel-1');
  t.after(() => panel.end(true));
  const page = await openView();
  await waitForText(cell(page, 1, 1, 'actual'), String(actualA[0]));
  const alarmTopic = 'pressidor/alarm/A/3';
  const alarm = { state: 'active', acked: false, since: Date.now(), until: null, value: 930, peak: 950, limit: 900,
    by: null, acked_at: null, panel: 'panel-1', ts: Date.now() };
  await panel.publishAsync(alarmTopic, JSON.stringify(alarm), { qos: 1, retain: true });
  const badge = page.locator('article[data-machine="1"] .badge');
  await waitForText(badge, 'Alarm 1');
  await waitForText(page.locator('article[data-machine="1"] tr[data-gauge="3"] th [data-field="alarm"]'), 'Alarm');
  await panel.publishAsync(alarmTopic, JSON.stringify({ ...alarm, acked: true, by: 'operator', acked_at: Date.now() }), { qos: 1, retain: true });
  await waitForText(page.locator('article[data-machine="1"] tr[data-gauge="3"] th [data-field="alarm"]'), 'Alarm, quittiert von operator');
  await page.context().close();

  const machine = await openView({ hash: '#/machine/1' });
  await waitForText(machine.locator('figure.slot[data-gauge="3"] [data-field="alarm"]'), 'Alarm, quittiert von operator');
  await panel.publishAsync(alarmTopic, '', { qos: 1, retain: true });
  await waitForText(machine.locator('figure.slot[data-gauge="3"] [data-field="alarm"]'), '');
  await machine.context().close();
});

test('a payload that does not parse is named in the banner and its gauges are greyed', async () => {
  const page = await openView();
  await waitForText(cell(page, 1, 1, 'limit'), '850');
  await gateway.publishAsync(topic(LIMIT_A), '{"v": [850, oops', { qos: 1, retain: true });
  await eventually(async () => /nicht lesbar/.test(await page.locator('#banner').textContent()));
  assert.match(await page.locator('#banner').textContent(), /druk_grenz/);
  await waitForText(cell(page, 1, 1, 'actual'), '---');
  assert.match(await cell(page, 1, 1, 'limit').getAttribute('class'), /bad/);
  await gateway.publishAsync(topic(LIMIT_A), payload(demo[LIMIT_A]), { qos: 1, retain: true });
  await waitForText(cell(page, 1, 1, 'actual'), String(actualA[0]));
  assert.equal(await page.locator('#banner').isHidden(), true);
  await page.context().close();
});

test('the broker refuses a wrong password and anonymous clients, and the view says so', async () => {
  const page = await openView({ password: 'wrong' });
  await eventually(async () => await page.locator('#login').isVisible() && /abgelehnt/.test(await page.locator('#login-message').textContent()));
  assert.match(await page.locator('#banner').textContent(), /abgelehnt/);
  assert.equal(await page.locator('article.machine').count(), 0);
  await page.context().close();

  const anonymous = mqtt.connect(broker.wsUrl, { protocolVersion: 5, ca: broker.ca, reconnectPeriod: 0 });
  const refused = await new Promise((resolve) => anonymous.once('error', resolve));
  anonymous.end(true);
  assert.equal(refused.code, 135, 'not authorized');
});

test('the web account may read but the broker refuses every write of it', async (t) => {
  const web = mqtt.connect(broker.wsUrl, {
    protocolVersion: 5, username: 'web', password: broker.passwords.web, ca: broker.ca, reconnectPeriod: 0,
  });
  t.after(() => web.end(true));
  await new Promise((resolve, reject) => (web.once('connect', resolve), web.once('error', reject)));
  for (const target of [topic(SETPOINT_A), topic(ACTUAL_A), 'pressidor/status/panel-1', 'pressidor/alarm/A/1', 'other/topic']) {
    const ack = await new Promise((resolve) =>
      web.publish(target, payload([1, 1, 1, 1, 1, 1, 1, 1]), { qos: 1, retain: true }, (err, packet) => resolve({ err, packet })));
    assert.equal(ack.packet?.reasonCode ?? ack.err?.code, 135, `${target} refused as not authorized`);
  }
  web.end(true);
  // What the broker holds is still the gateway's.
  const reader = client('panel-2');
  t.after(() => reader.end(true));
  const held = await new Promise((resolve) => {
    reader.on('message', (_, p) => resolve(JSON.parse(p.toString()).v));
    reader.subscribe(topic(SETPOINT_A));
  });
  reader.end(true);
  assert.deepEqual(held, demo[SETPOINT_A]);
});

test('a plant of more retained values than the broker queues for a browser shows every machine', async (t) => {
  // 150 machines of 12 retained values each, where mosquitto queues 1,000 for a client and drops the rest.
  const count = 150, machines = [];
  for (let n = 1; n <= count; n++) machines.push({ n, name: `M${n}` });
  const put = (name, v) => gateway.publishAsync(topic(name), payload(v, 'gateway'), { qos: 1, retain: true });
  for (const { n, name } of machines) {
    await put(`parameter<.maschinenbez_${n}>`, name);
    for (let g = 1; g <= 8; g++) await put(`parameter<.druk_${n}_${g}>`, g === 8);
    await put(`Ch1.${name}_T_pressidor<.m${name}_druk_ist>`, [n, 2, 3, 4, 5, 6, 7, -n % 100]);
    await put(`Ch1.${name}_T_pressidor<.m${name}_druk_grenz>`, [900, 900, 900, 900, 900, 900, 900, -5]);
    await put(`Ch1.${name}_T_pressidor<.m${name}_druk_soll>`, [n, 2, 3, 4, 5, 6, 7, -50]);
  }
  await put('parameter<.maschinenanzahl>', count);
  t.after(publishPlant);
  const page = await openView();
  await waitForText(cell(page, count, 1, 'actual'), String(count), 20000);
  assert.equal(await page.locator('article.machine').count(), count);
  for (const n of [1, 77, count]) assert.equal(await cell(page, n, 8, 'actual').textContent(), String(-n % 100), `machine ${n}`);
  await page.context().close();
});

// Last: it takes the broker away.
test('when the broker goes away the banner says so and no value is shown as current', async () => {
  const page = await openView();
  await waitForText(cell(page, 1, 1, 'actual'), String(actualA[0]));
  await broker.stop();
  await eventually(async () => /nicht verbunden/.test(await page.locator('#banner').textContent()));
  await waitForText(cell(page, 1, 1, 'actual'), '---');
  assert.equal(await page.evaluate(() => document.body.classList.contains('unvouched')), true);
  await broker.start();
  await publishPlant();
  await waitForText(cell(page, 1, 1, 'actual'), String(actualA[0]), 20000);
  assert.equal(await page.locator('#banner').isHidden(), true);
  await page.context().close();
});
