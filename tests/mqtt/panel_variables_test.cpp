// The router that keeps a panel's own variables with the panel.

#include "platform/mqtt/panel_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/memory/memory_variables.h"

namespace pressidor::mqtt {
namespace {

// Each side in a plain map, so that a test sees where a name went.
class MapVariables : public HmiVariables {
 public:
  // Public, so that the tests look at each side directly and not through the router.
  std::map<std::string, Value> values;
  Value Read(const std::string& name) override {
    const auto it = values.find(name);
    // A name that this side never took is an error, not an empty value, so a read sent to the
    // wrong side shows up.
    if (it == values.end()) Fail(ErrorNumber::NotAvailable, "not available");
    return it->second;
  }
  void Write(const std::string& name, const Value& value, std::int16_t&) override { values[name] = value; }
};

TEST(PanelVariables, ThePanelsOwnVariablesStayLocal) {
  MapVariables local;
  auto shared_store = std::make_unique<MapVariables>();
  // Taken before the move: the router then owns the store, and the object stays where it is while
  // v lives.
  MapVariables& shared = *shared_store;
  PanelVariables v(local, std::move(shared_store), {"parameter<.aufloesung>"});
  std::int16_t status = 0;
  // The first three carry the prefix Ch-1. and the last is local only because the constructor's
  // list names it.
  for (const std::string name : {"Ch-1.intern<.passwort>", "Ch-1.intern<.aktuelle_maschine>",
                                 "Ch-1.param_client<.arabisch>", "parameter<.aufloesung>"}) {
    v.Write(name, Value::Integer(5), status);
    EXPECT_TRUE(local.values.count(name) && !shared.values.count(name)) << name;
    EXPECT_EQ(v.Read(name), Value::Integer(5));
  }
  // Near misses: Ch1 has no minus, maschinenanzahl is not in the list, and Ch-10.x and Ch-1 lack
  // the dot right after Ch-1.
  for (const std::string name :
       {"Ch1.A_T_pressidor<.mA_druk_soll>", "parameter<.maschinenanzahl>", "Ch-10.x", "Ch-1"}) {
    v.Write(name, Value::Integer(7), status);
    EXPECT_TRUE(shared.values.count(name) && !local.values.count(name)) << name;
    EXPECT_EQ(v.Read(name), Value::Integer(7));
  }
}

// Both sides hand out tickets from 1: each ticket goes back to the side that gave it.
TEST(PanelVariables, AChangesOutcomeIsAskedOfTheSideThatTookIt) {
  MemoryVariables local({{"parameter<.aufloesung>", Value::Array({Value::Integer(1)})}});
  auto shared_store = std::make_unique<MemoryVariables>(
      std::map<std::string, Value>{{"Ch1.A_T_pressidor<.mA_druk_soll>", Value::Array({Value::Integer(1)})}});
  PanelVariables v(local, std::move(shared_store), {"parameter<.aufloesung>"});
  // Each element change gives index, expected value and new value: the local array holds 1 as
  // expected and becomes 2, the shared one holds 1 where 9 is expected and so conflicts.
  const WriteTicket mine = v.ChangeElements("parameter<.aufloesung>", {{0, Value::Integer(1), Value::Integer(2)}});
  const WriteTicket shared =
      v.ChangeElements("Ch1.A_T_pressidor<.mA_druk_soll>", {{0, Value::Integer(9), Value::Integer(3)}});
  EXPECT_NE(mine, shared);
  EXPECT_EQ(v.Outcome(mine).state, WriteOutcome::State::Done);
  EXPECT_EQ(v.Outcome(shared).state, WriteOutcome::State::Conflict);
  EXPECT_EQ(v.Read("parameter<.aufloesung>"), Value::Array({Value::Integer(2)}));
}

}  // namespace
}  // namespace pressidor::mqtt
