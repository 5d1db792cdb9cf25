// The checker's reading of one language's texts file on any bytes, against a reading that builds nothing: one
// JSON object of strings gives a finding for each key it lacks and no other, anything else at least one, and
// every finding names the file on one line.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "apps/check/texts_document.h"
#include "fuzz/fuzz_check.h"

namespace {

using nlohmann::json;

const char* const kFile = "texts/de.json";

// A caption key, a footer key's number and the message key the page shows by its number when it lacks it.
const std::vector<pressidor::check::TextKey> kKeys = {
    {"@Pressidor.A.1", "caption of gauge 1 of machine 1 (A)"},
    {"1101", "caption of footer key F1 of machine 1 (A)"},
    {"15000", "message when setpoint entry is not permitted"},
};

// Whether a text is one JSON object of strings, and the keys it holds. It stops at the first value that is no
// string, so it never goes deeper than the object itself.
class ObjectOfStrings : public json::json_sax_t {
 public:
  std::set<std::string> keys;
  bool object = false;

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t&) override { return depth_ == 1; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    if (depth_ != 0) return false;
    object = true;
    return ++depth_ == 1;
  }
  bool key(string_t& k) override {
    keys.insert(k);
    return true;
  }
  bool end_object() override { return --depth_ == 0; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const json::exception&) override { return false; }

 private:
  int depth_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor::check;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Findings findings;
  CheckTextsDocument(kFile, text, kKeys, findings);

  ObjectOfStrings plain;
  const bool strings = json::sax_parse(text, &plain) && plain.object;
  std::set<std::string> missing;
  for (const TextKey& k : kKeys)
    if (!plain.keys.count(k.key)) missing.insert(k.key);

  if (strings) {
    std::set<std::string> found;
    for (const Finding& f : findings.All()) found.insert(f.where);
    std::set<std::string> expected;
    for (const std::string& k : missing) expected.insert("\"" + k + "\"");
    FUZZ_CHECK(found == expected && findings.All().size() == missing.size(),
               "an object of strings gave findings other than its missing keys");
  } else {
    FUZZ_CHECK(!findings.All().empty(), "no finding on a text that is no object of strings");
  }
  for (const Finding& f : findings.All()) {
    const std::string line = Format(f);
    FUZZ_CHECK(f.file == kFile && line.find(kFile) != std::string::npos, line.substr(0, 200));
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, line.substr(0, 200));
  }
  return 0;
}
