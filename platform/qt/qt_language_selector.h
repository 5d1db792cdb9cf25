#pragma once
// Language selector (VWSLangSelect): the catalogue's texts; it shows nothing on the page.

#include <QWidget>

#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class QtLanguageSelector : public QWidget, public LanguageSelector, public ChildCore {
 public:
  QtLanguageSelector(const ChildDesign& design, TwipsScale scale, const TextCatalogue& texts, QWidget* parent);

  // The text of the key, or the key itself when the catalogue has none; never fails.
  std::string TextByKey(const std::string& key) override;

 private:
  const TextCatalogue& texts_;
};

}  // namespace pressidor::qt
