#pragma once
// Opens the variable service on a broker from a URL and the settings, as a program's --variables option names it.

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "platform/hmi_variables.h"
#include "platform/mqtt/mqtt_settings.h"

namespace pressidor::mqtt {

struct ServiceOptions {
  // A settings file (mqtt_settings.h); empty: the one named by PRESSIDOR_MQTT_SETTINGS, if any.
  std::string settings_file;
  // How long to wait for the first connection and the retained values; the service is returned either way
  // and goes on connecting, failing reads and writes with "not connected" until it has.
  std::chrono::milliseconds wait_for_broker{3000};
  // When given, the panel's own variables ("Ch-1.", panel_variables.h) are read from and written to it and never
  // reach the broker. It must outlive the service.
  HmiVariables* local = nullptr;
  // Further names served by `local` (with it only).
  std::set<std::string> also_local;
  // With OpenVariableService: writes wait for the broker's acknowledgement (MqttSettings::writes_wait), or
  // return once sent, as a page's must.
  bool writes_wait = false;
};

// The settings from URL, settings file and environment, in that order of precedence: URL for host, port and
// prefix, environment over file for the rest. Fails 5 for a bad URL or settings, 53 for an unreadable file.
MqttSettings ResolveSettings(const std::string& url, const ServiceOptions& options = {});

class MqttVariables;

// The variables for the page, and their broker side for a host that shows the connection's state.
struct VariableService {
  std::unique_ptr<HmiVariables> variables;
  MqttVariables* broker = nullptr;  // owned by `variables`
};

// "mqtt://HOST[:PORT][/PREFIX]" or "mqtts://...": the service on that broker. Fails like ResolveSettings;
// never for an unreachable broker.
VariableService OpenVariableService(const std::string& url, const ServiceOptions& options = {});
// OpenVariableService's variables alone.
std::unique_ptr<HmiVariables> MakeVariableService(const std::string& url, const ServiceOptions& options = {});

// The lines a program's --help shows for the option and the environment; no value of a setting appears in them.
std::string VariablesOptionHelp();

}  // namespace pressidor::mqtt
