#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text) {
  return QString::fromStdString(texts.Text(text));
}

QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text, const QString& argument) {
  // A path, a number or a name keeps its order inside a sentence that reads from the right.
  return qt::Sentence(texts, HostText(texts, text).arg(qt::Isolated(texts, argument)));
}

}  // namespace pressidor::panel
