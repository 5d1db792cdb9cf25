// Malformed scenarios are refused with a message naming the place.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "apps/run/scenario.h"

namespace pressidor::run {
namespace {

// Feeds malformed scenario texts to RunScenarioText and expects each to end in a ScenarioError
// whose message contains a given fragment. One parameterized test body serves the table of short
// texts, where a row pairs a scenario with its fragment. Two plain tests follow for inputs that do
// not fit the table: names built at run time to exceed a length limit, and deeply nested seeds
// read from the fuzz corpus. A text that runs through without the exception counts as a failure in
// all three.
struct RefusalCase {
  const char* name;
  const char* scenario;
  const char* message;  // a part of the message that names the place and the fault
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RefusalCase. Without it a failing case would be described by the raw bytes of three pointers
// instead of its name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The instantiation below registers this fixture's cases as the suite Scenarios/Refusal. The plain
// TESTs named Refusal do not use the fixture and form a suite of their own, so a filter of
// Refusal.* selects those and leaves the table out.
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesThePlace) {
  try {
    // The returned result is ignored because reaching the next line is already the failure. An
    // exception of another type is not caught here and GoogleTest reports it as a failure of this
    // case, so a scenario must be refused with ScenarioError itself.
    RunScenarioText(GetParam().scenario);
    FAIL() << "ran";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Row names become test names through the lambda at the end, so they must be unique and made of
// letters and digits. Places count from zero: in UnknownStep "create" is steps[0], hence the bad
// step is steps[1]. A scenario that contains a closing parenthesis directly before a quote needs a
// delimiter such as R"x(...)x", as in FailKeyOnAPlainMember, or the raw string would end there.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Refusal,
    ::testing::Values(
        RefusalCase{"BadJson", "{\"steps\": [\"show\",]}", "line 1"},
        RefusalCase{"NumberBeyondADouble", R"({"twips_per_pixel": 1e400})", "bad JSON"},
        RefusalCase{"NotAnObject", "[]", "scenario: expected a JSON object"},
        RefusalCase{"UnknownTopLevelKey", R"({"step": []})", "unknown key 'step'"},
        RefusalCase{"UnknownStep", R"({"steps": ["create", {"do": "jump"}]})", "steps[1].do: unknown step 'jump'"},
        RefusalCase{"WaitForNothing", R"({"steps": [{"do": "wait"}]})", "steps[0]: a wait names one of"},
        RefusalCase{"WaitForTwoThings", R"({"steps": [{"do": "wait", "ms": 5, "until": "answered"}]})",
                    "steps[0]: a wait names one of"},
        RefusalCase{"WaitForAVariableWithoutAValue", R"({"steps": [{"do": "wait", "variable": "x"}]})",
                    "steps[0]: missing 'value'"},
        RefusalCase{"WaitUntilSomethingElse", R"({"steps": [{"do": "wait", "until": "tomorrow"}]})",
                    "steps[0].until: expected \"answered\""},
        RefusalCase{"BrokerThatIsNoBroker", R"({"broker": "http://plant"})", "broker: "},
        RefusalCase{"BrokerWithPlantVariables",
                    R"({"broker": "mqtt://127.0.0.1:1", "variables": {"parameter<.maschinenanzahl>": 1}})",
                    "variables.parameter<.maschinenanzahl>: on a broker only the panel's own"},
        RefusalCase{"StepArgumentMisspelt", R"({"steps": [{"do": "tick", "cuont": 2}]})",
                    "steps[0]: unknown key 'cuont'"},
        RefusalCase{"MissingArgument", R"({"steps": [{"do": "click", "target": "Sollwert"}]})",
                    "steps[0]: missing 'index'"},
        RefusalCase{"UnknownClickTarget", R"({"steps": [{"do": "click", "target": "Tacho", "index": 1}]})",
                    "steps[0].target: unknown target 'Tacho'"},
        RefusalCase{"KeyOutside16Bits", R"({"steps": [{"do": "key", "number": 40000}]})", "steps[0].number"},
        RefusalCase{"UnknownChild", R"({"steps": [{"do": "set", "property": "Tacho(9).Istwert", "value": 1}]})",
                    "steps[0].property: 'Tacho(9).Istwert': no child 'Tacho(9)'"},
        RefusalCase{"UnknownMember", R"({"steps": [{"do": "set", "property": "Sollwert(2).Valeu", "value": 1}]})",
                    "has no property 'Valeu'"},
        RefusalCase{"KeyedMemberWithoutKey",
                    R"({"steps": [{"do": "set", "property": "Fußzeile.TasteFarbe", "value": 1}]})",
                    "needs a key number"},
        RefusalCase{"UnknownMethod", R"({"steps": [{"do": "call", "method": "Zeichnen"}]})",
                    "unknown method 'Zeichnen'"},
        RefusalCase{"WrongArgumentCount", R"({"steps": [{"do": "call", "method": "Rahmen", "args": [1, 2]}]})",
                    "Rahmen takes 4 arguments, not 2"},
        RefusalCase{"WrongArgumentType", R"({"steps": [{"do": "call", "method": "FußzeileFreigabe", "args": [1]}]})",
                    "steps[0].args[0]: expected true or false"},
        RefusalCase{"LabelTwice", R"({"steps": [{"do": "snapshot", "label": "a"}, {"do": "snapshot", "label": "a"}]})",
                    "steps[1].label"},
        RefusalCase{"FailUnknownMember", R"({"fail": ["Tacho(2).Istwerte"]})",
                    "fail[0]: 'Tacho(2).Istwerte': Tacho(2) has no member"},
        RefusalCase{"FailUnknownChild", R"({"fail": ["Zeiger(1).Istwert"]})", "no child or service 'Zeiger(1)'"},
        RefusalCase{"FailKeyOnAPlainMember", R"x({"fail": ["Tacho(1).Istwert(3)"]})x", "takes no key number"},
        RefusalCase{"FailStepBadDirection", R"({"steps": [{"do": "fail", "what": "Sollwert(1).Enabled:read"}]})",
                    "steps[0].what"},
        RefusalCase{"FileOutsideTheProject", R"({"files": {"..\\etc\\passwd": "x"}})", "files.."},
        RefusalCase{"AbsoluteFile", R"({"files": {"/etc/passwd": "x"}})", "is absolute"},
        RefusalCase{"BadBase64", R"({"files": {"a.ini": {"base64": "*"}}})", "files.a.ini.base64"},
        RefusalCase{"ComponentWithDirectory", R"({"component": "../x"})", "component:"},
        RefusalCase{"UnknownPresetColumn", R"({"presets": [{"machine": "A"}]})",
                    "presets[0]: unknown column 'machine'"},
        RefusalCase{"DatabaseTwice", R"({"presets": [], "files": {"Pressidor\\Pressidor.mdb": "x"}})",
                    "presets: the database file is also given under files"},
        RefusalCase{"FileWhereAnotherNeedsAFolder", R"({"files": {"a\\b.ini": "x", "a": "y"}})",
                    "files: 'a' is a file, and 'a/b.ini' needs it as a folder"},
        RefusalCase{"FileInsideTheDatabase", R"({"presets": [], "files": {"Pressidor\\Pressidor.mdb\\x": "x"}})",
                    "'Pressidor/Pressidor.mdb' is a file, and 'Pressidor/Pressidor.mdb/x' needs it as a folder"},
        RefusalCase{"FileInsideTheProjectSettings", R"({"files": {"project.json\\x": "x"}})",
                    "'project.json' is a file"},
        RefusalCase{"ReadOnlyFileNotWritten", R"({"files": {"a.ini": "x"}, "read_only": ["b.ini"]})",
                    "read_only[0]: 'b.ini' is neither under files nor the preset database"},
        RefusalCase{"ReadOnlyDatabaseWithoutPresets", R"({"read_only": ["Pressidor\\Pressidor.mdb"]})", "read_only[0]"},
        RefusalCase{"ObjectAsVariable", R"({"variables": {"x": {"a": 1}}})", "variables.x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names no file system takes: a part longer than a file name can be, a component whose database name would be,
// and a path longer than any path can be (each of its parts short).
TEST(Refusal, NamesNoFileSystemTakes) {
  // Forty parts of 200 characters and a slash make 40 * 201 = 8,040 characters. Each part stays
  // under the 255 byte limit of the first case, so that check cannot be what refuses this path;
  // its length as a whole is.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += std::string(200, 'd') + "/";
  // The members are std::string because the texts are concatenated here; a const char* into such a
  // temporary would dangle. The sizes sit over the limits: 256 letters plus ".ini" are 260 bytes
  // against 255, and a component of 252 is one more than 251, which is what 255 leaves for a
  // four-character ending such as ".mdb".
  const struct {
    std::string scenario, message;
  } cases[] = {
      {R"({"files": {")" + std::string(256, 'P') + R"(.ini": "x"}})", "a part of more than 255 bytes"},
      {R"({"component": ")" + std::string(252, 'C') + R"("})", "component: a component name of more than 251 bytes"},
      {R"({"files": {")" + deep + R"(a.ini": "x"}})", "the project cannot hold it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      RunScenarioText(c.scenario);
      // ADD_FAILURE records the failure and goes on, where FAIL would return from the test and
      // leave the remaining cases untried.
      ADD_FAILURE() << "ran";
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The fuzz corpus's seeds that once took the runner's stack (arrays 30,000 deep) and one just beyond a value's
// nesting: each is refused, naming what is too deep.
TEST(Refusal, NestingTooDeepFromTheFuzzCorpus) {
  // Two limits are at work: the first two seeds break the one of 64 levels for the scenario as a
  // whole, while the third has to stay within it to reach the tighter limit of 16 nested arrays
  // for a value.
  const struct {
    const char* seed;
    const char* message;
  } cases[] = {
      {"deep-variable.json", "scenario: nested more than 64 arrays or objects deep"},
      {"deep-step.json", "scenario: nested more than 64 arrays or objects deep"},
      {"nested-variable.json", "nests arrays more than 16 deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    // The corpus directory macro must be a string supplied by the build. Binary mode hands the
    // seed over unchanged, without line-end translation.
    std::ifstream in(std::string(PRESSIDOR_FUZZ_CORPUS_DIR) + "/scenario_fuzz/" + c.seed, std::ios::binary);
    // A seed that cannot be opened would leave an empty text, which might be refused for an
    // unrelated reason. The assertion ends the whole test, so later seeds are not tried either.
    ASSERT_TRUE(in) << "no seed";
    // The parentheses around the first iterator matter: without them the line would declare a
    // function named text instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      RunScenarioText(text);
      ADD_FAILURE() << "ran";
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pressidor::run
