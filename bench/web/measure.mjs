#!/usr/bin/env node
// The web view's cost, measured by hand (not in CI) in Debian's chromium driven headless by playwright-core,
// against real mosquittos set up as the README's recipe, each with the plant of pressidor-mqtt on it
// (publish-demo --web-dir, then simulate):
//   - on the demo plant: first paint and first values after load, each load in a fresh browser context, so
//     nothing is cached, and how soon a value sent to the broker shows;
//   - on a plant of 100 machines whose actual values the simulator changes every second: frames a second and
//     the CPU of the tab (its renderer process) on the overview and on a machine page, and the overview
//     again with the simulator stopped, which is what the changes cost beside.
// Usage: node bench/web/measure.mjs [BUILD_DIR] [--loads N] [--seconds N] [--machines N]
//   BUILD_DIR defaults to build/; pin it with `taskset -c CPUS` on a busy machine (its children follow). Prints
//   the figures as JSON: times in ms from the start of the navigation, CPU as shares of one core.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, totalmem } from 'node:os';
import { join, resolve } from 'node:path';
import { encodeLevel } from '../../web/src/topics.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? Number(args.splice(at, 2)[1]) : fallback;
};
const loads = option('loads', 10), seconds = option('seconds', 30), machineCount = option('machines', 100);
const source = resolve(new URL('../..', import.meta.url).pathname);
const build = resolve(args[0] ?? join(source, 'build'));
process.env.PRESSIDOR_WEB_MODULES ??= join(build, 'web-build/npm/node_modules');
const tool = join(build, 'apps/mqtt/pressidor-mqtt');
const { OpenBroker, eventually, launchChromium, requestsElsewhere, sharedTemporaryFolder, shownAll, startPlant, webRequire } =
  await import('../../tests/web/broker.mjs');
const mqtt = webRequire('mqtt');

const dir = sharedTemporaryFolder('web-bench');
const running = [];
process.on('exit', () => rmSync(dir, { recursive: true, force: true }));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A project of `count` machines M001, M002, … with the demo's values, limits, setpoints and captions.
function plantOf(count) {
  const p = join(dir, `plant-${count}`);
  mkdirSync(join(p, 'texts'), { recursive: true });
  const demo = JSON.parse(readFileSync(join(source, 'demo/variables.json'), 'utf8'));
  const texts = JSON.parse(readFileSync(join(source, 'demo/texts/de.json'), 'utf8'));
  const vars = { 'parameter<.maschinenanzahl>': count };
  for (let n = 1; n <= count; n++) {
    const m = `M${String(n).padStart(3, '0')}`;
    vars[`parameter<.maschinenbez_${n}>`] = m;
    for (let g = 1; g <= 8; g++) vars[`parameter<.druk_${n}_${g}>`] = demo[`parameter<.druk_1_${g}>`];
    for (const kind of ['ist', 'grenz', 'soll']) vars[`Ch1.${m}_T_pressidor<.m${m}_druk_${kind}>`] = demo[`Ch1.A_T_pressidor<.mA_druk_${kind}>`];
    texts[`@Pressidor.${m}.0`] = `Presse ${m}`;
    for (let g = 11; g <= 18; g++) texts[`@Pressidor.${m}.${g}`] = texts[`@Pressidor.A.${g}`];
  }
  writeFileSync(join(p, 'variables.json'), JSON.stringify(vars));
  writeFileSync(join(p, 'texts/de.json'), JSON.stringify(texts));
  return join(p, 'variables.json');
}

// A broker of the README's recipe with a plant on it; the simulator steps every second.
async function brokerWith(name, variables) {
  const webDir = join(dir, `web-${name}`);
  mkdirSync(webDir);
  const broker = new OpenBroker({ webDir });
  await broker.start();
  const plant = startPlant({ tool, broker, variables, webDir });
  running.push(plant, broker);
  return { broker, plant };
}

// A page in a fresh context (nothing cached) opened on `hash`, failing on any request outside the broker.
async function open(browser, broker, hash = '') {
  const context = await browser.newContext({ locale: 'de-DE', viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const outside = requestsElsewhere(page, broker);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(broker.pageUrl + hash);
  if (outside.length) throw new Error(`requests outside the broker: ${outside.join(', ')}`);
  return page;
}

async function firstLoads(browser, broker, machines, n) {
  const rows = [];
  for (let i = 0; i <= n; i++) {
    const page = await open(browser, broker);
    const all = await shownAll(page, { gauges: machines * 8 });
    console.error(`load ${i}: all values after ${all.toFixed(0)} ms`);
    const t = await page.evaluate(() => {
      const paint = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
      const nav = performance.getEntriesByType('navigation')[0];
      return { paint: paint['first-contentful-paint'], load: nav.loadEventEnd, first: window.pressidorTiming.firstValues };
    });
    if (i > 0) rows.push({ ...t, all }); // the first load warms the browser's own files
    await page.context().close();
  }
  const figure = (key) => ({ median: median(rows.map((r) => r[key])), min: Math.min(...rows.map((r) => r[key])), max: Math.max(...rows.map((r) => r[key])) });
  return { paint: figure('paint'), load: figure('load'), first: figure('first'), all: figure('all') };
}

// How long a value sent to the broker takes to show on the overview: machine A's first actual value set, in
// a message as the simulator sends it, to a number the simulator does not give, and timed from just before the
// publish to the frame that draws the cell's new text (one clock: browser and bench on one machine).
async function changesFollowed(browser, broker, n) {
  const topic = `pressidor/var/${encodeLevel('Ch1.A_T_pressidor<.mA_druk_ist>')}`;
  const c = mqtt.connect(broker.url, { protocolVersion: 5 });
  await new Promise((r) => c.once('connect', r));
  let latest = null;
  c.on('message', (_, payload) => (latest = JSON.parse(payload).v));
  await c.subscribeAsync(topic);
  const page = await open(browser, broker);
  await shownAll(page, { gauges: 16 });
  if (!(await eventually(() => latest))) throw new Error('machine A has no actual values on the broker');
  await page.evaluate(() => {
    window.benchSeen = {};
    const cell = document.querySelector('article[data-machine="1"] tr[data-gauge="1"] td[data-field="actual"]');
    // At the frame that draws it, not only when the text is set.
    new MutationObserver(() => {
      const text = cell.textContent;
      requestAnimationFrame(() => (window.benchSeen[text] ??= Date.now()));
    }).observe(cell, { subtree: true, childList: true, characterData: true });
  });
  const delays = [];
  for (let i = 0; i < n; i++) {
    const value = 100 + i, v = [...latest];
    v[0] = value;
    const sent = Date.now();
    c.publish(topic, JSON.stringify({ v, ts: sent }), { qos: 0, retain: true });
    const seen = await eventually(() => page.evaluate((k) => window.benchSeen[k], String(value)), { within: 5000 });
    if (!seen) throw new Error(`the change to ${value} did not show`);
    delays.push(seen - sent);
    await sleep(1100); // the simulator's next step puts its own value back
  }
  await page.context().close();
  c.end(true);
  return { median: median(delays), min: Math.min(...delays), max: Math.max(...delays) };
}

// Counts the actual-value messages the broker hands a subscriber while `during` runs.
async function countActualMessages(broker, during) {
  const c = mqtt.connect(broker.url, { protocolVersion: 5 });
  await new Promise((r) => c.once('connect', r));
  let n = 0;
  c.on('message', (topic, _, packet) => !packet.retain && topic.endsWith('_druk_ist>') && n++);
  await c.subscribeAsync('pressidor/var/+');
  const result = await during();
  c.end(true);
  return { ...result, messages: n };
}

// Frames a second (requestAnimationFrame callbacks, and the longest gap between two), the tab's CPU (its
// renderer process, and its main thread alone) and the whole browser's, over `s` seconds of a page once it
// shows every value current (or, with `stale`, every one stale).
async function steady(browser, broker, hash, cells, s, stale = false) {
  const page = await open(browser, broker, hash);
  await shownAll(page, { gauges: cells, stale });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const browserCdp = await browser.newBrowserCDPSession();
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const processes = async () => (await browserCdp.send('SystemInfo.getProcessInfo')).processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
  await page.evaluate(() => {
    window.benchFrames = [];
    window.benchChanges = 0;
    new MutationObserver((list) => (window.benchChanges += list.length))
      .observe(document.querySelector('main'), { subtree: true, childList: true, characterData: true, attributes: true });
    const frame = (t) => (window.benchFrames.push(t), requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  });
  const [m0, p0, t0] = [await metric(), await processes(), Date.now()];
  return countActualMessages(broker, async () => {
    await sleep(s * 1000);
    const [m1, p1, wall] = [await metric(), await processes(), (Date.now() - t0) / 1000];
    const { frames, changes } = await page.evaluate(() => ({ frames: window.benchFrames, changes: window.benchChanges }));
    await page.context().close();
    const gaps = frames.slice(1).map((t, i) => t - frames[i]);
    return {
      fps: frames.length / wall,
      longestFrameMs: Math.max(...gaps),
      tabCpu: (m1.ProcessTime - m0.ProcessTime) / wall,
      mainThreadCpu: (m1.ThreadTime - m0.ThreadTime) / wall,
      browserCpu: (p1 - p0) / wall,
      changesPerSecond: changes / wall,
      wall,
    };
  }).then((r) => ({ ...r, messagesPerSecond: r.messages / r.wall }));
}

const version = (cmd, ...a) => spawnSync(cmd, a, { encoding: 'utf8' }).stdout.split('\n')[0].trim();
const machine = {
  cpu: `${cpus()[0].model}, ${cpus().length} cores`, memoryGiB: Math.round(totalmem() / 2 ** 30),
  loadBefore: loadavg().map((l) => l.toFixed(1)).join(' '),
  node: process.version, mosquitto: version('mosquitto', '-h'),
};
const browser = await launchChromium();
machine.chromium = browser.version();
try {
  const demo = await brokerWith('demo', join(source, 'demo/variables.json'));
  await sleep(1500); // the simulator's first step
  const demoLoads = await firstLoads(browser, demo.broker, 2, loads);
  const demoChange = await changesFollowed(browser, demo.broker, loads);

  const big = await brokerWith('plant', plantOf(machineCount));
  await sleep(1500);
  const bigLoads = await firstLoads(browser, big.broker, machineCount, Math.min(loads, 5));
  const overview = await steady(browser, big.broker, '', machineCount * 8, seconds);
  const machinePage = await steady(browser, big.broker, '#/machine/1', 8, seconds);
  // Stopped, the simulator's values are stale once 3 s old and stay so: the overview at rest.
  await big.plant.stop();
  await sleep(3500);
  const still = await steady(browser, big.broker, '', machineCount * 8, seconds, true);
  machine.loadAfter = loadavg().map((l) => l.toFixed(1)).join(' ');
  console.log(JSON.stringify({ machine, loads, seconds, machineCount, demoLoads, demoChange, bigLoads, overview, machinePage, still }, null, 2));
} finally {
  await browser.close();
  for (const r of running.reverse()) await (r.remove ?? r.stop).call(r);
}
