#include "platform/qt/qt_language_selector.h"

namespace pressidor::qt {

QtLanguageSelector::QtLanguageSelector(const ChildDesign& d, TwipsScale scale, const TextCatalogue& texts,
                                       QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, {}), texts_(texts) {
  // Nothing to show and nothing to click, whatever Visible says.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QWidget::setVisible(false);
}

std::string QtLanguageSelector::TextByKey(const std::string& key) { return texts_.TextOr(key); }

}  // namespace pressidor::qt
