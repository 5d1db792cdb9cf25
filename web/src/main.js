// The plant in a browser: a read-only view of every machine's gauges and alarms, straight from the broker
// over MQTT on WebSockets. It subscribes and never publishes; the broker's access control is what keeps it
// read-only. Broker, user and password come from its own form, never from the page's address.

import mqtt from 'mqtt';
import { Plant } from './plant.js';
import { isValidPrefix } from './topics.js';
import { Subscriber } from './subscriber.js';
import { LANGUAGES, Texts, loadTexts, preferredLanguage } from './texts.js';
import { Overview, MachinePage } from './views.js';

const STORE = 'pressidor-web';
// How often gauges are looked at for turning stale, in ms: a value shows as stale at most this late.
const LOOK_EVERY_MS = 250;

const $ = (id) => document.getElementById(id);
const timing = (window.pressidorTiming = { start: performance.now() });

function defaultBroker() {
  if (location.protocol === 'http:' || location.protocol === 'https:')
    return `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/`;
  return 'ws://localhost:9001/';
}

// What the form remembers: never the password.
function remembered() {
  let saved = {};
  try {
    saved = JSON.parse(localStorage.getItem(STORE) ?? '{}') ?? {};
  } catch {
    saved = {};
  }
  return {
    url: typeof saved.url === 'string' ? saved.url : defaultBroker(),
    prefix: typeof saved.prefix === 'string' ? saved.prefix : 'pressidor',
    user: typeof saved.user === 'string' ? saved.user : '',
    lang: LANGUAGES.some((l) => l.code === saved.lang) ? saved.lang : preferredLanguage(navigator.languages),
  };
}

function remember(s) {
  try {
    localStorage.setItem(STORE, JSON.stringify({ url: s.url, prefix: s.prefix, user: s.user, lang: s.lang }));
  } catch {
    // a browser that keeps nothing asks again next time
  }
}

const app = {
  settings: remembered(),
  texts: null,
  client: null,
  plant: null,
  state: 'idle', // idle, connecting, connected, offline, refused
  reason: '',
  subscriber: null,
  view: null,
  viewKey: '',
};

// Before the language's texts have come, the view's own English words.
function word(key, ...args) {
  return (app.texts ?? new Texts('en', {})).word(key, ...args);
}

async function setLanguage(code) {
  app.settings.lang = code;
  app.texts = await loadTexts(code);
  document.documentElement.lang = code;
  document.documentElement.dir = app.texts.dir;
  document.title = word('Web.Title');
  for (const e of document.querySelectorAll('[data-word]')) e.textContent = word(e.dataset.word);
  $('language').value = code;
  $('login-language').value = code;
  app.viewKey = '';
  render();
}

function showLogin(message = '') {
  const s = app.settings;
  $('login-url').value = s.url;
  $('login-prefix').value = s.prefix;
  $('login-user').value = s.user;
  $('login-password').value = '';
  $('login-message').textContent = message;
  $('login').hidden = false;
  $('session').hidden = true;
  (s.user ? $('login-password') : $('login-url')).focus();
}

function disconnect() {
  if (app.client) {
    app.client.removeAllListeners();
    app.client.on('error', () => {});
    app.client.end(true);
  }
  app.client = null;
}

function connect(password) {
  disconnect();
  const s = app.settings;
  app.plant = new Plant(s.prefix);
  app.state = 'connecting';
  app.reason = '';
  app.viewKey = '';
  $('login').hidden = true;
  $('session').hidden = false;
  $('session-who').textContent = `${s.user ? s.user + ' @ ' : ''}${s.url}`;
  const client = mqtt.connect(s.url, {
    protocolVersion: 5,
    clientId: `pressidor-web-${crypto.getRandomValues(new Uint32Array(2)).join('')}`,
    username: s.user || undefined,
    password: s.user ? password : undefined,
    clean: true,
    reconnectPeriod: 2000,
    connectTimeout: 8000,
    keepalive: 10,
    resubscribe: false, // the subscriber asks again, in its steps
  });
  app.client = client;
  const subscriber = (app.subscriber = new Subscriber({
    // The broker's answer, also where it refused some (then the client reports an error beside it).
    subscribe: (topics) => new Promise((resolve, reject) =>
      client.subscribe(topics, { qos: 0 }, (err, _, suback) => {
        if (!suback?.granted) return reject(err);
        resolve(topics.map((topic, i) => ({ topic, qos: suback.granted[i] })));
        render();
      })),
    unsubscribe: (topics) => client.unsubscribe(topics),
  }));
  let layout = -1;
  const follow = () => {
    if (layout === app.plant.layout) return;
    layout = app.plant.layout;
    subscriber.want(app.plant.topics());
  };
  client.on('connect', () => {
    app.state = 'connected';
    app.plant.version++; // what came before the break is to be looked at again
    subscriber.connected();
    follow();
    render();
  });
  client.on('message', (topic, payload, packet) => {
    if (!app.plant.take(topic, payload, packet.retain, Date.now())) return;
    follow();
    schedule();
  });
  const lost = () => {
    if (app.state === 'refused') return;
    app.state = app.state === 'connected' || app.state === 'offline' ? 'offline' : 'connecting';
    render();
  };
  client.on('close', lost);
  client.on('offline', lost);
  client.on('error', (err) => {
    // A refused login (MQTT 5 reason codes 0x86 to 0x8C, or 4 and 5 of MQTT 3) does not get better by
    // trying again: stop and ask.
    const code = err?.code;
    if ([4, 5, 0x86, 0x87, 0x8a, 0x8c].includes(code)) {
      app.state = 'refused';
      app.reason = err.message || String(code);
      disconnect();
      render();
      showLogin(word('Web.Refused', app.reason));
    }
  });
  render();
}

let scheduled = false;
function schedule() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => {
    scheduled = false;
    render();
  });
}

function banner() {
  const lines = [];
  const url = app.settings.url;
  if (app.state === 'refused') lines.push(['error', word('Web.Refused', app.reason)]);
  else if (app.state === 'offline') lines.push(['error', word('Web.NotConnected', url)]);
  else if (app.state === 'connecting') lines.push(['info', word('Web.Connecting', url)]);
  const refused = app.subscriber?.refused ?? [];
  if (refused.length) lines.push(['error', word('Web.SubscriptionRefused', refused[0] + (refused.length > 1 ? ` (+${refused.length - 1})` : ''))]);
  const bad = app.plant?.badPayloads;
  if (bad?.size) lines.push(['error', word('Web.BadPayload', bad.size, bad.keys().next().value)]);
  if (app.state === 'connected' && app.plant && app.plant.machines().length === 0)
    lines.push(['info', word('Web.NoMachines', app.settings.prefix)]);
  const e = $('banner');
  const text = lines.map(([, t]) => t).join('\n');
  if (e.dataset.text !== text) {
    e.dataset.text = text;
    e.replaceChildren(...lines.map(([kind, t]) => Object.assign(document.createElement('p'), { className: kind, textContent: t })));
    e.hidden = lines.length === 0;
  }
  document.body.classList.toggle('unvouched', app.state !== 'connected');
  const statuses = app.plant ? [...app.plant.statuses.values()] : [];
  const online = statuses.filter((s) => s.state === 'online').length;
  const summary = statuses.length ? word('Web.Panels', online, statuses.length - online) : '';
  if ($('statuses').textContent !== summary) $('statuses').textContent = summary;
}

function route() {
  const m = /^#\/machine\/(\d+)$/.exec(location.hash);
  return m ? { page: 'machine', number: Number(m[1]) } : { page: 'overview' };
}

function render() {
  if (!app.texts) return;
  banner();
  const main = $('main');
  if (!app.plant) return void main.replaceChildren();
  const machines = app.plant.machines();
  const where = route();
  const key = `${app.texts.code}|${where.page}|${where.number ?? ''}|${machines.map((m) => m.number + ':' + m.name).join('\u0000')}`;
  if (key !== app.viewKey) {
    app.viewKey = key;
    const machine = machines.find((m) => m.number === where.number);
    app.view = where.page === 'machine' && machine ? new MachinePage(app.texts, machine) : new Overview(app.texts, machines);
    app.view.machines = where.page === 'machine' && machine ? [machine] : machines;
    main.replaceChildren(app.view.element);
    $('back').hidden = where.page !== 'machine';
  }
  const now = Date.now();
  const connected = app.state === 'connected';
  let current = false;
  for (const machine of app.view.machines) {
    const snapshots = [];
    for (let g = 1; g <= 8; g++) {
      const s = app.plant.gauge(machine, g, now, connected);
      current ||= !s.stale;
      snapshots.push(s);
    }
    if (app.view instanceof MachinePage) app.view.show(snapshots);
    else app.view.show(machine, snapshots);
  }
  if (current && timing.firstValues === undefined) {
    timing.firstValues = performance.now();
    performance.mark('pressidor-first-values');
  }
}

function start() {
  const langs = LANGUAGES.map((l) => Object.assign(document.createElement('option'), { value: l.code, textContent: l.name }));
  $('language').replaceChildren(...langs.map((o) => o.cloneNode(true)));
  $('login-language').replaceChildren(...langs);
  $('language').addEventListener('change', (e) => {
    setLanguage(e.target.value);
    remember(app.settings);
  });
  $('login-language').addEventListener('change', (e) => setLanguage(e.target.value));
  $('login-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const url = $('login-url').value.trim(), prefix = $('login-prefix').value.trim();
    if (!/^wss?:\/\/[^/?#\s]+/.test(url)) return void ($('login-message').textContent = word('Web.Login.BadUrl'));
    if (!isValidPrefix(prefix)) return void ($('login-message').textContent = word('Web.Login.BadPrefix'));
    Object.assign(app.settings, { url, prefix, user: $('login-user').value.trim() });
    remember(app.settings);
    connect($('login-password').value);
    $('login-password').value = '';
  });
  $('logout').addEventListener('click', () => {
    disconnect();
    app.plant = null;
    app.state = 'idle';
    render();
    showLogin();
  });
  window.addEventListener('hashchange', render);
  setInterval(render, LOOK_EVERY_MS);
  const texts = setLanguage(app.settings.lang);
  // An account with a password is asked for it; without one the plant shows at once, connected while the
  // texts are on their way (the page shows once they are).
  if (app.settings.user) texts.then(() => showLogin());
  else connect('');
}

start();
