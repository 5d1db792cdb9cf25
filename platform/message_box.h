#pragma once
#include <string>

namespace pressidor {

// A modal message box with only an OK button, no title, help file or context of its own.
class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the text and returns when the operator confirms it; throws a Failure when it cannot be shown.
  virtual void Show(const std::string& text) = 0;
};

}  // namespace pressidor
