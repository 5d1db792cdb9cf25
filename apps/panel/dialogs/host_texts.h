#pragma once
// The texts of the panel's own dialogs, by key from the project's text catalogue ("Host.Login.Title", ...);
// the English words stand in for a key the catalogue lacks. "%1" in a text takes the argument.

#include <QString>
#include <string>

#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

QString HostText(const qt::TextCatalogue& texts, const std::string& key);
QString HostText(const qt::TextCatalogue& texts, const std::string& key, const QString& argument);

// Every key with its English text, for the demo's catalogues and their test.
const std::vector<std::pair<std::string, std::string>>& HostTextDefaults();

}  // namespace pressidor::panel
