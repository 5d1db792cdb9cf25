// Real mosquittos for the web view's tests, its measurements and its screenshots, on free loopback ports: one
// set up as deploy/mosquitto says for a plant (the same configuration and ACL, with a throwaway CA and server
// certificate and passwords made here, serving the built web view over HTTP and MQTT over secure WebSockets),
// and one as the README's recipe for the demo. Beside them the demo plant from pressidor-mqtt and Debian's
// chromium driven by playwright-core.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, cpSync, mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer, connect as tcpConnect } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join, resolve } from 'node:path';
import { randomBytes } from 'node:crypto';

export const source = process.env.PRESSIDOR_SOURCE_DIR ?? new URL('../..', import.meta.url).pathname;

// The npm packages of the web view: the build's, or those of an `npm ci` in web/.
export const webRequire = createRequire(resolve(process.env.PRESSIDOR_WEB_MODULES ?? join(source, 'web/node_modules'), 'x.js'));

// The browser on PATH, as a user's would be; the closed network needs the background services off.
export function launchChromium() {
  const { chromium } = webRequire('playwright-core');
  const executablePath = process.env.PRESSIDOR_CHROMIUM ??
    execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export async function eventually(condition, { within = 10000, every = 25 } = {}) {
  const until = Date.now() + within;
  for (;;) {
    const result = await condition();
    if (result) return result;
    if (Date.now() > until) return result;
    await new Promise((r) => setTimeout(r, every));
  }
}

function openssl(dir, ...args) {
  execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
}

// A CA and a server certificate for 127.0.0.1 and localhost, made for this run only.
export function makeCertificates(dir) {
  openssl(dir, 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca.key', '-out', 'ca.crt', '-days', '2',
    '-subj', '/CN=Pressidor test CA');
  openssl(dir, 'req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost');
  writeFileSync(join(dir, 'san.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\n');
  openssl(dir, 'x509', '-req', '-in', 'server.csr', '-CA', 'ca.crt', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.crt',
    '-days', '2', '-extfile', 'san.ext');
}

export const ACCOUNTS = ['gateway', 'panel-1', 'panel-2', 'web'];

// One mosquitto process on a configuration of its own, up once it takes connections on every port.
class Mosquitto {
  async run(config, ports) {
    writeFileSync(join(this.dir, 'mosquitto.conf'), config);
    this.log = '';
    this.process = spawn('mosquitto', ['-c', join(this.dir, 'mosquitto.conf')], { stdio: ['ignore', 'pipe', 'pipe'] });
    this.process.stdout.on('data', (d) => (this.log += d));
    this.process.stderr.on('data', (d) => (this.log += d));
    const up = await eventually(() => Promise.all(ports.map(accepts)).then((a) => a.every(Boolean)));
    if (!up) throw new Error(`mosquitto did not start:\n${this.log}`);
  }

  async stop() {
    const p = this.process;
    this.process = null;
    if (p) await ended(p);
  }

  async remove() {
    await this.stop();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

export class Broker extends Mosquitto {
  constructor({ site }) {
    super();
    this.dir = mkdtempSync(join(tmpdir(), 'pressidor-web-broker-'));
    this.site = site;
    this.passwords = {};
    makeCertificates(this.dir);
    const file = join(this.dir, 'passwords');
    for (const user of ACCOUNTS) {
      this.passwords[user] = randomBytes(12).toString('hex');
      execFileSync('mosquitto_passwd', [...(user === ACCOUNTS[0] ? ['-c'] : []), '-b', file, user, this.passwords[user]]);
    }
    writeFileSync(join(this.dir, 'pressidor.acl'), readFileSync(join(source, 'deploy/mosquitto/pressidor.acl')));
    writeFileSync(join(this.dir, 'nobody'), '');
  }

  async configure() {
    this.mqttPort = await freePort();
    this.wsPort = await freePort();
    this.httpPort = await freePort();
    const conf = readFileSync(join(source, 'deploy/mosquitto/pressidor.conf'), 'utf8')
      .replaceAll('/etc/mosquitto/pressidor/', this.dir + '/')
      .replace('persistence true', 'persistence false')
      .replace(/^persistence_location .*$/m, '')
      .replace(/^autosave_interval .*$/m, '')
      .replace('listener 8883', `listener ${this.mqttPort} 127.0.0.1`)
      .replace('listener 9443', `listener ${this.wsPort} 127.0.0.1`)
      .replace('listener 9001', `listener ${this.httpPort} 127.0.0.1`)
      .replace('http_dir /usr/share/pressidor/web', `http_dir ${this.site}`);
    // Started as root, mosquitto would switch to its own user and lose access to this directory.
    this.config = `user ${userInfo().username}\n${conf}`;
  }

  async start() {
    if (!this.mqttPort) await this.configure();
    await this.run(this.config, [this.mqttPort, this.wsPort, this.httpPort]);
  }

  get pageUrl() {
    return `http://127.0.0.1:${this.httpPort}/`;
  }
  get wsUrl() {
    return `wss://127.0.0.1:${this.wsPort}/`;
  }
  get ca() {
    return readFileSync(join(this.dir, 'ca.crt'));
  }
}

// The broker of the README's recipe: anyone may connect, MQTT on one port, and on another the page from
// `webDir` with MQTT over WebSockets. Started as root it serves the folder as its own account, as it would
// for a user.
export class OpenBroker extends Mosquitto {
  constructor({ webDir, wsPort }) {
    super();
    this.dir = mkdtempSync(join(tmpdir(), 'pressidor-open-broker-'));
    this.webDir = webDir;
    this.wsPort = wsPort;
  }

  async start() {
    this.mqttPort ??= await freePort();
    this.wsPort ??= await freePort();
    await this.run(`listener ${this.mqttPort} 127.0.0.1\nallow_anonymous true\npersistence false\n` +
      `listener ${this.wsPort} 127.0.0.1\nprotocol websockets\nhttp_dir ${this.webDir}\n`, [this.mqttPort, this.wsPort]);
  }

  get url() {
    return `mqtt://127.0.0.1:${this.mqttPort}`;
  }
  get pageUrl() {
    return `http://localhost:${this.wsPort}/`;
  }
}

// A folder of its own for a run, which a broker running as another account can read from.
export function sharedTemporaryFolder(name) {
  const dir = mkdtempSync(join(tmpdir(), `pressidor-${name}-`));
  chmodSync(dir, 0o755);
  return dir;
}

// A copy of the demo project in `dir`, without what a panel makes at its first start or wrote beside it when run
// on the demo itself: the preset database, the trail's, alarms' and history's files and their journals.
export function demoCopy(dir) {
  cpSync(join(source, 'demo'), dir, { recursive: true });
  const made = join(dir, 'Pressidor');
  for (const name of readdirSync(made))
    if (/^Pressidor\.mdb|\.db$|\.db-/.test(name)) rmSync(join(made, name), { force: true });
  return dir;
}

// The demo plant as the README has it: a project's variables put on the broker by publish-demo (with the web
// view into webDir when given) and its machines run by simulate, every `intervalMs`.
export function startPlant({ tool, broker, variables, webDir, intervalMs = 1000 }) {
  execFileSync(tool, ['publish-demo', '--broker', broker.url, '--variables', variables, ...(webDir ? ['--web-dir', webDir] : [])],
    { stdio: 'pipe' });
  const simulator = spawn(tool, ['simulate', '--broker', broker.url, '--interval-ms', String(intervalMs)], { stdio: 'ignore' });
  return { simulator, stop: () => ended(simulator) };
}

// A child process sent `signal`, once it has gone; at once if it already had.
export function ended(p, signal = 'SIGTERM') {
  return new Promise((resolve) => {
    if (p.exitCode !== null || p.signalCode !== null) return resolve();
    p.once('exit', resolve);
    p.kill(signal);
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const s = tcpConnect(port, '127.0.0.1');
    s.once('connect', () => {
      s.destroy();
      resolve(true);
    });
    s.once('error', () => resolve(false));
  });
}

// The requests a page makes from now on to anywhere but `broker` (data: and blob: stay in the page), as they come.
export function requestsElsewhere(page, broker) {
  const elsewhere = [];
  page.on('request', (r) => {
    if (!/^(data:|blob:)/.test(r.url()) && !r.url().startsWith(broker.pageUrl)) elsewhere.push(r.url());
  });
  return elsewhere;
}

// When a page of the web view first shows `gauges` gauges with their limits, every actual value current (or,
// with `stale`, every one stale), in ms since it was loaded, looked at frame by frame; after `within` ms,
// which are not.
export function shownAll(page, { gauges, stale = false, within = 30000 }) {
  return page.evaluate(([count, stale, within]) => new Promise((resolve, reject) => {
    const until = performance.now() + within;
    const number = (c) => /^-?\d+$/.test(c.textContent);
    const look = () => {
      const cells = [...document.querySelectorAll('td[data-field="actual"], .dial-readout')];
      const limits = [...document.querySelectorAll('[data-field="limit"]')];
      const not = cells.filter((c) => (stale ? c.textContent !== '---' : !number(c)));
      if (cells.length === count && limits.every(number) && !not.length) resolve(performance.now());
      else if (performance.now() > until)
        reject(new Error(`${not.length} of ${cells.length} not ${stale ? 'stale' : 'current'}; ${document.body.innerText.slice(0, 300)}`));
      else requestAnimationFrame(look);
    };
    look();
  }), [gauges, stale, within]);
}
