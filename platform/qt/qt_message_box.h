#pragma once
// The modal message box with only OK, in the panel's style (panel_message_box.h), centred on the page it is
// given. Tests and unattended runs switch on auto-confirm: the box is then not shown, its text is kept, and
// Show returns at once.

#include <string>
#include <vector>

#include "platform/message_box.h"

class QWidget;

namespace pressidor::qt {

class TextCatalogue;

class QtMessageBox : public MessageBox {
 public:
  // Blocks in the box's own event loop until OK; throws 440 when there is no application to show it in.
  void Show(const std::string& text) override;

  // The page to centre on and the texts its button's word comes from; without them the active window and
  // English. Both must outlive this object or be given again.
  void ShowOver(QWidget* page, const TextCatalogue* texts);

  void SetAutoConfirm(bool on) { auto_confirm_ = on; }
  bool AutoConfirm() const { return auto_confirm_; }
  // Every text shown or auto-confirmed, oldest first.
  const std::vector<std::string>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

 private:
  bool auto_confirm_ = false;
  std::vector<std::string> shown_;
  QWidget* page_ = nullptr;
  const TextCatalogue* texts_ = nullptr;
};

}  // namespace pressidor::qt
