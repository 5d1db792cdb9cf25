/*
 * Turns a URL, an optional settings file and the environment into broker settings and opens the
 * variables with them. OpenVariableService resolves the settings, builds the client and waits for
 * it, then hands it out alone or wrapped together with the local variables. The order in
 * ResolveSettings matters, as later sources overwrite earlier ones.
 */
#include "platform/mqtt/variable_service.h"

#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"

namespace pressidor::mqtt {

MqttSettings ResolveSettings(const std::string& url, const ServiceOptions& options) {
  MqttSettings s;
  std::string file = options.settings_file;
  if (file.empty())
    if (const char* env = std::getenv("PRESSIDOR_MQTT_SETTINGS"); env && *env) file = env;
  // The URL decides TLS and its default port; an explicit tls = true in the file only adds TLS.
  ApplyUrl(s, url);
  if (!file.empty()) {
    const bool url_tls = s.tls;
    ApplySettingsFile(s, file);
    s.tls = s.tls || url_tls;
    struct stat st {};
    // Mode 0640 leaves a group bit and warns; 0600 leaves none. Tested before ApplyEnvironment, so
    // a password from the environment does not raise this warning.
    if (!s.password.empty() && stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
      spdlog::warn("MQTT settings file '{}' holds a password and is open to other users (chmod 600 it)", file);
  }
  ApplyEnvironment(s);
  if (!s.ca_file.empty()) s.tls = true;
  if ((!s.user.empty() || !s.password.empty()) && !s.tls)
    spdlog::warn("MQTT variables: the broker credentials go unencrypted; use mqtts:// or a ca_file");
  return s;
}

VariableService OpenVariableService(const std::string& url, const ServiceOptions& options) {
  MqttSettings settings = ResolveSettings(url, options);
  settings.writes_wait = options.writes_wait;
  auto service = std::make_unique<MqttVariables>(settings);
  // Running out of time is only logged; the service is handed out all the same.
  if (!service->WaitUntilReady(options.wait_for_broker))
    spdlog::warn("MQTT variables: {} not reached yet; reads and writes fail until it is", url);
  VariableService opened;
  // Taken before the move below empties `service`. The object itself stays where it is, so the
  // pointer holds as long as opened.variables does.
  opened.broker = service.get();
  if (options.local)
    opened.variables = std::make_unique<mqtt::PanelVariables>(*options.local, std::move(service), options.also_local);
  else
    opened.variables = std::move(service);
  return opened;
}

std::unique_ptr<HmiVariables> MakeVariableService(const std::string& url, const ServiceOptions& options) {
  return OpenVariableService(url, options).variables;
}

std::string VariablesOptionHelp() {
  return "  --variables mqtt://HOST[:PORT][/PREFIX]\n"
         "                        HMI variables on an MQTT broker (mqtts:// for TLS; port 1883 or 8883,\n"
         "                        prefix \"pressidor\" by default)\n"
         "  --mqtt-settings FILE  broker settings: client_id, user, password, ca_file, tls, keep_alive,\n"
         "                        write_timeout_ms, subscribe_timeout_ms (or PRESSIDOR_MQTT_SETTINGS=FILE)\n"
         "Environment: PRESSIDOR_MQTT_USER, PRESSIDOR_MQTT_PASSWORD, PRESSIDOR_MQTT_CA_FILE and\n"
         "PRESSIDOR_MQTT_CLIENT_ID override the settings file.\n";
}

}  // namespace pressidor::mqtt
