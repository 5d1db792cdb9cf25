// What the view has asked the broker for, asked in steps. A broker hands over a new subscription's retained
// messages at once, and mosquitto queues only about 1,000 of them per browser (max_queued_messages, over
// WebSockets even at QoS 0) and drops the rest without a word, where a plant keeps 12 per machine. So the view
// subscribes to each topic it reads by name, at most CHUNK at a time, and to the next ones only once the
// broker has answered: it answers in order, so by then the retained messages before its answer are on their
// way and the queue never holds much more than two chunks' worth. Each answer to a browser takes mosquitto
// some 50 to 100 ms, hence chunks no smaller.

export const CHUNK = 250;

export class Subscriber {
  // subscribe(topics) resolves to the broker's answer per topic ({topic, qos}, qos 0x80 and above refused);
  // unsubscribe(topics) needs no answer.
  constructor({ subscribe, unsubscribe }) {
    this.subscribe = subscribe;
    this.unsubscribe = unsubscribe;
    this.wanted = new Set();
    this.asked = new Set(); // subscribed on this connection, or on the way
    this.refused = []; // topics the broker refused on this connection
    this.busy = false;
    this.connection = 0;
  }

  // The whole set of topics wanted now, in the order they are to be asked for.
  want(topics) {
    this.wanted = new Set(topics);
    const gone = [...this.asked].filter((t) => !this.wanted.has(t));
    for (const t of gone) this.asked.delete(t);
    for (let i = 0; i < gone.length; i += CHUNK) this.unsubscribe(gone.slice(i, i + CHUNK));
    this.next();
  }

  // A new connection: it holds no subscription yet.
  connected() {
    this.connection++;
    this.asked.clear();
    this.refused = [];
    this.busy = false;
    this.next();
  }

  next() {
    if (this.busy) return;
    const chunk = [];
    for (const t of this.wanted) {
      if (chunk.length === CHUNK) break;
      if (!this.asked.has(t)) chunk.push(t);
    }
    if (chunk.length === 0) return;
    this.busy = true;
    for (const t of chunk) this.asked.add(t);
    const connection = this.connection;
    const answered = (granted) => {
      if (connection !== this.connection) return; // the connection it went on is gone
      for (const g of granted ?? []) if (g.qos >= 0x80) this.refused.push(g.topic);
      this.busy = false;
      this.next();
    };
    // Not sent (the connection went meanwhile): the next connection asks again.
    this.subscribe(chunk).then(answered, () => {});
  }
}
