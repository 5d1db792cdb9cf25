/*
 * Turns catalogue texts into QStrings for the dialogs and notices.
 */
#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text) {
  return QString::fromStdString(texts.Text(text));
}

// arg() replaces the placeholder: "%1 rows" with "12" gives "12 rows".
QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text, const QString& argument) {
  return HostText(texts, text).arg(argument);
}

}  // namespace pressidor::panel
