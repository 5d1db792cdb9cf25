#pragma once
// The message box: the texts shown, in order; every box is confirmed at once.

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/recording/recorder.h"

namespace pressidor {

class RecordingMessages : public MessageBox {
 public:
  explicit RecordingMessages(Recorder& recorder) : recorder_(recorder) {}
  // Injected: "MessageBox.Show" (440); a box that failed is not recorded.
  void Show(const std::string& text) override;

  const std::vector<std::string>& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  Recorder& recorder_;
  std::vector<std::string> texts_;
};

}  // namespace pressidor
