#pragma once
// How to reach the broker. Host, port and prefix come from the service URL; everything else from a settings
// file and the environment. Credentials are taken only from those two and are never written to a log.

#include <chrono>
#include <string>

namespace pressidor::mqtt {

struct MqttSettings {
  std::string host = "localhost";
  int port = 1883;
  std::string prefix = "pressidor";
  std::string client_id;  // empty: the same after every restart, see client_identity.h
  std::string user;
  std::string password;
  bool tls = false;
  std::string ca_file;  // with tls: the CA certificates that sign the broker's; empty: the system's
  std::chrono::seconds keep_alive{5};
  std::chrono::milliseconds write_timeout{2000};      // wait for the broker's acknowledgement of a write
  std::chrono::milliseconds subscribe_timeout{1000};  // a first read waits this long for its retained value
  std::chrono::milliseconds connect_timeout{5000};    // one attempt, from the socket to the first values
  std::chrono::milliseconds reconnect_min{250};       // back-off after a lost connection, doubling ...
  std::chrono::milliseconds reconnect_max{10000};     // ... up to this
  // Not from the file: a program that keeps the values it writes current (a gateway) names itself as their
  // source, so that its heartbeat vouches for them (docs/mqtt.md, "Freshness").
  bool source = false;
  // Not from the file: Write waits for the broker's acknowledgement (a tool, a gateway on a thread of its own),
  // or returns once the message is sent and watches for it after (a page, whose screen must never wait): what
  // became of it then comes as a notice.
  bool writes_wait = true;
};

// Takes host, port and prefix from "mqtt://HOST[:PORT][/PREFIX]" or "mqtts://..." (TLS, port 8883 unless given);
// an IPv6 host goes in brackets. Fails 5 naming what is wrong; a URL with a user or password in it is refused,
// so that credentials never stand on a command line.
void ApplyUrl(MqttSettings& settings, const std::string& url);
bool IsMqttUrl(const std::string& url);

// Reads "key = value" lines ('#' or ';' start a comment, a "[mqtt]" section header is allowed): client_id, user,
// password, ca_file, tls (true/false), keep_alive (seconds), write_timeout_ms, subscribe_timeout_ms,
// connect_timeout_ms, reconnect_min_ms, reconnect_max_ms. Fails 53 when the file cannot be read and 5 for an unknown
// key or a bad value, naming the line but never its value.
void ApplySettingsFile(MqttSettings& settings, const std::string& path);

// PRESSIDOR_MQTT_USER, PRESSIDOR_MQTT_PASSWORD, PRESSIDOR_MQTT_CA_FILE and PRESSIDOR_MQTT_CLIENT_ID override
// the file when set.
void ApplyEnvironment(MqttSettings& settings);

// The settings for a log line: broker, prefix, client id, whether TLS and credentials are used; no secrets.
std::string Describe(const MqttSettings& settings);

}  // namespace pressidor::mqtt
