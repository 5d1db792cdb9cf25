#pragma once
// JSON text parsed with a bound on its nesting. Every reader of the project's JSON files, of scenarios and of
// messages parses through here: a document nested deeper than any of them needs is refused while it is read,
// before anything walks it recursively (a value reader, a printer of an error), so a hostile file cannot
// exhaust the stack.

#include <nlohmann/json.hpp>
#include <string>

namespace pressidor {

// Arrays and objects nested deeper than this are refused.
inline constexpr int kMaxJsonDepth = 64;

// The refusal. It is one of the parser's own exceptions, so a reader that takes those takes this one too.
class JsonTooDeep : public nlohmann::json::exception {
 public:
  JsonTooDeep() : exception(kId, Message()) {}
  static constexpr int kId = 901;

 private:
  static const char* Message() {
    static const std::string text = "nested more than " + std::to_string(kMaxJsonDepth) + " arrays or objects deep";
    return text.c_str();
  }
};

// Parses as nlohmann::json::parse does and throws what it throws; a document nested deeper than kMaxJsonDepth
// throws JsonTooDeep as soon as the parser reaches the level beyond it.
inline nlohmann::json ParseJson(const std::string& text) {
  // The parser calls back before it opens each array or object, with the number already open around it.
  auto bound = [](int depth, nlohmann::json::parse_event_t event, const nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) throw JsonTooDeep();
    return true;
  };
  return nlohmann::json::parse(text, bound);
}

}  // namespace pressidor
