#pragma once
// One language's texts file as the panel reads it, on its text alone: whatever the panel would refuse in it
// and every key it would miss. Needs neither the project nor Qt, so it runs on any bytes.

#include <string>
#include <vector>

#include "apps/check/finding.h"

namespace pressidor::check {

struct TextKey {
  std::string key;
  std::string use;  // what shows the text: "caption of gauge 1 of machine 1 (A)"
};

// file: the name the findings give, relative to the project.
void CheckTextsDocument(const std::string& file, const std::string& text, const std::vector<TextKey>& keys,
                        Findings& findings);

}  // namespace pressidor::check
