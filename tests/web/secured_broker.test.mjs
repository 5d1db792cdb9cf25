// The secured broker of deploy/mosquitto with two real panels and the gateway on it: nobody gets in without
// an account, each account writes only its own topics, and a panel killed and started again takes up its own
// status topic again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Broker, demoCopy, ended, eventually, source, webRequire } from './broker.mjs';

const mqtt = webRequire('mqtt');
const PANEL = process.env.PRESSIDOR_PANEL;
const TOOL = process.env.PRESSIDOR_MQTT_TOOL;

let broker, dir, watcher;
const statuses = new Map(); // topic -> state, as the web account sees them

function settings(account) {
  const file = join(dir, `${account}.conf`);
  writeFileSync(file, `client_id = ${account}\nuser = ${account}\npassword = ${broker.passwords[account]}\n` +
    `ca_file = ${join(broker.dir, 'ca.crt')}\nkeep_alive = 5\n`, { mode: 0o600 });
  return file;
}
const url = () => `mqtts://127.0.0.1:${broker.mqttPort}`;
const stateOf = (text) => {
  try {
    return JSON.parse(text).state;
  } catch {
    return text;
  }
};

function startPanel(account) {
  const project = join(dir, `project-${account}`);
  const p = spawn(PANEL, ['--project', project, '--variables', url(), '--mqtt-settings', settings(account)], {
    env: { ...process.env, DISPLAY: ':none', QT_QPA_PLATFORM: 'offscreen', XDG_STATE_HOME: join(dir, `state-${account}`) },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  p.log = '';
  p.stderr.on('data', (d) => (p.log += d));
  return p;
}

const killed = (p) => ended(p, 'SIGKILL');

function connect(options) {
  const c = mqtt.connect(url(), { protocolVersion: 5, ca: broker.ca, reconnectPeriod: 0, ...options });
  return new Promise((res) => {
    c.once('connect', () => res({ c, code: 0 }));
    c.once('error', (e) => res({ c, code: e.code }));
  });
}

before(async () => {
  broker = new Broker({ site: resolve(process.env.PRESSIDOR_WEB_SITE ?? join(source, 'build/web')) });
  await broker.start();
  dir = mkdtempSync(join(tmpdir(), 'pressidor-secured-'));
  for (const account of ['panel-1', 'panel-2']) {
    const project = demoCopy(join(dir, `project-${account}`));
    // Each panel keeps its trail's head under its own name, the one the ACL lets it write.
    const settingsFile = join(project, 'project.json');
    writeFileSync(settingsFile, JSON.stringify({ ...JSON.parse(readFileSync(settingsFile, 'utf8')), panel_id: account }));
  }
  execFileSync(TOOL, ['publish-demo', '--broker', url(), '--variables', join(source, 'demo/variables.json'),
    '--mqtt-settings', settings('gateway')], { stdio: 'pipe' });
  ({ c: watcher } = await connect({ username: 'web', password: broker.passwords.web }));
  watcher.on('message', (topic, payload) => statuses.set(topic, payload.length ? stateOf(payload.toString()) : undefined));
  watcher.subscribe('pressidor/status/#');
});

after(async () => {
  watcher?.end(true);
  await broker?.remove();
  rmSync(dir, { recursive: true, force: true });
});

test('an anonymous client and a wrong password are refused', async () => {
  for (const [name, options] of [['anonymous', {}], ['wrong password', { username: 'panel-1', password: 'x' }]]) {
    const { c, code } = await connect(options);
    c.end(true);
    assert.ok([0x86, 0x87].includes(code), `${name}: refused with ${code}`);
  }
});

test('each account writes only its own topics', async () => {
  const rows = [
    ['panel asks for a setpoint change', 'panel-1', 'pressidor/set/Ch1.A_T_pressidor<.mA_druk_soll>', 0],
    ['panel sets the change signal', 'panel-1', 'pressidor/var/Ch1.A_T_pressidor<.mA_druk_aender>', 0],
    ['panel writes an actual value', 'panel-1', 'pressidor/var/Ch1.A_T_pressidor<.mA_druk_ist>', 0x87],
    ['panel writes a setpoint past the owner', 'panel-1', 'pressidor/var/Ch1.A_T_pressidor<.mA_druk_soll>', 0x87],
    ['panel writes a parameter', 'panel-1', 'pressidor/var/parameter<.maschinenanzahl>', 0x87],
    ['panel writes another panel\'s status', 'panel-1', 'pressidor/status/panel-2', 0x87],
    ['panel raises an alarm', 'panel-1', 'pressidor/alarm/A/2', 0],
    ['panel keeps its audit trail\'s head', 'panel-1', 'pressidor/var/audit.head.panel-1', 0],
    ['panel writes another panel\'s head', 'panel-1', 'pressidor/var/audit.head.panel-2', 0x87],
    ['web acknowledges an alarm', 'web', 'pressidor/alarm/A/2', 0x87],
    ['gateway writes an actual value', 'gateway', 'pressidor/var/Ch1.A_T_pressidor<.mA_druk_ist>', 0],
    ['gateway answers a panel', 'gateway', 'pressidor/reply/panel-1', 0],
    ['web writes a change request', 'web', 'pressidor/set/Ch1.A_T_pressidor<.mA_druk_soll>', 0x87],
  ];
  for (const [name, account, topic, expected] of rows) {
    // Another client id than the account's own, so as not to take over a running panel's connection.
    const { c, code } = await connect({ username: account, password: broker.passwords[account], clientId: `${account}-test` });
    assert.equal(code, 0, name);
    const reason = await new Promise((res) =>
      c.publish(topic, JSON.stringify({ v: 1, ts: Date.now() }), { qos: 1 }, (err, packet) => res(packet?.reasonCode ?? err?.code ?? 0)));
    c.end(true);
    assert.equal(reason, expected, name);
  }
});

test('two panels run on it, and a killed panel takes up its own status topic again', async () => {
  const panels = { 'panel-1': startPanel('panel-1'), 'panel-2': startPanel('panel-2') };
  try {
    const online = (account) => statuses.get(`pressidor/status/${account}`) === 'online';
    assert.ok(await eventually(() => online('panel-1') && online('panel-2'), { within: 30000 }),
      `${JSON.stringify([...statuses])}\n${panels['panel-1'].log}\n${panels['panel-2'].log}`);
    for (const p of Object.values(panels)) assert.doesNotMatch(p.log, /refused/i);

    await killed(panels['panel-1']);
    assert.ok(await eventually(() => statuses.get('pressidor/status/panel-1') === 'offline', { within: 30000 }));
    panels['panel-1'] = startPanel('panel-1');
    assert.ok(await eventually(() => online('panel-1'), { within: 30000 }), panels['panel-1'].log);
    const topics = [...statuses].filter(([, state]) => state !== undefined).map(([t]) => t).sort();
    assert.deepEqual(topics, ['pressidor/status/gateway', 'pressidor/status/panel-1', 'pressidor/status/panel-2']);
  } finally {
    await Promise.all(Object.values(panels).map(killed));
  }
});
