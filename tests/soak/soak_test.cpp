// A long shift on the recording platform: 100,000 timer ticks with moving actual values, and every few hundred
// ticks an operator action (paging, a setpoint accepted or discarded, bounds edited in service mode). Nothing
// may be reported, and nothing the page or its platform holds may grow: the heap in use, the drawing, the
// messages and the children's properties stay as they were once every action had happened once.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "services/names.h"
#include "tests/sweep/page_world.h"

#if defined(__SANITIZE_ADDRESS__)
#define PRESSIDOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRESSIDOR_ASAN 1
#endif
#endif
#ifdef PRESSIDOR_ASAN
// The sanitizer runtime's count of bytes handed out and not freed (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pressidor::sweep {
namespace {

constexpr int kTicks = 100000;
constexpr int kActionEvery = 250;

// Bytes of heap in use, from whichever allocator runs.
std::size_t HeapInUse() {
#ifdef PRESSIDOR_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// How much the page's platform holds, apart from the heap.
std::size_t Held(PageWorld& w) {
  std::size_t n = w.rec.recorder().Calls().size() + w.rec.container().Drawing().size() +
                  w.rec.messages().Texts().size() + w.rec.reporters().Reports().size() +
                  w.rec.variables().Values().size();
  for (RecordingChild* c : w.rec.factory().children().All()) n += c->Properties().size() + c->Keys().size();
  return n;
}

Value Numbers(std::vector<double> values) {
  std::vector<Value> elements;
  for (double v : values) elements.push_back(Value::Double(v));
  return Value::Array(std::move(elements));
}

// The operator's actions in turn, one every few hundred ticks.
void Act(PageWorld& w, int action) {
  Pressidor& c = *w.page;
  switch (action % 6) {
    case 0: c.Fußzeile_TasteClick(6); break;
    case 1: c.Fußzeile_TasteClick(5); break;
    case 2:
    case 3:  // a new setpoint in slot 1, accepted or discarded
      c.Sollwert_MouseDown(1);
      w.rec.child("Sollwert(1)")->SetProperty("Value", Value::Double(100 + action % 50));
      c.Eingabemaske_EingabeAenderung();
      c.Eingabemaske_Eingabefertig();
      c.Fußzeile_TasteClick(action % 6 == 2 ? 10 : 11);
      break;
    case 4:  // new bounds for slot 2 in service mode
      c.Fußzeile_TasteClick(4);
      c.Sollwert_MouseDown(2);
      w.rec.child("IniEingabe")->SetProperty("MinWert", Value::Double(-90 + action % 7));
      w.rec.child("IniEingabe")->SetProperty("MaxWert", Value::Double(-10));
      w.rec.child("IniEingabe")->SetProperty("PassWert", Value::Integer(static_cast<std::int16_t>(action % 3)));
      c.IniEingabe_EingabeFertig();
      c.Fußzeile_TasteClick(4);
      break;
    default: c.SeiteWechseln(); break;
  }
}

TEST(Soak, HundredThousandTicksReportNothingAndHoldNoMore) {
  SweepProject project;
  PageWorld w(project, PageStates()[1]);
  ASSERT_TRUE(w.failure.empty()) << w.failure;
  w.rec.recorder().SetLogging(false);
  Pressidor& c = *w.page;

  std::vector<std::size_t> heap, held;
  for (int tick = 1; tick <= kTicks; ++tick) {
    const double t = tick % 1000;
    w.rec.variables().Set(names::ActualArray("A"), Numbers({t, -t / 10, 900 - t / 2, t / 3, 500, 600, 700, 800}));
    c.Timer_Timer();
    if (tick % kActionEvery == 0) Act(w, tick / kActionEvery);
    // Once every action has run a few times, what is held is what it stays.
    if (tick % 10000 == 0 && tick >= 20000) {
      heap.push_back(HeapInUse());
      held.push_back(Held(w));
    }
    if (!w.rec.reporters().Reports().empty()) break;
  }
  for (const ReportRecord& r : w.rec.reporters().Reports())
    ADD_FAILURE() << "reported " << r.procedure << ": " << r.number << " " << r.description;
  ASSERT_FALSE(heap.empty());
  const auto [least, most] = std::minmax_element(heap.begin(), heap.end());
  std::printf("[soak] %d ticks, %d actions: heap in use %zu to %zu bytes, %zu held items at every checkpoint\n", kTicks,
              kTicks / kActionEvery, *least, *most, held.front());
  EXPECT_LE(*most - *least, 64u * 1024) << "the heap grew during the shift";
  for (std::size_t h : held) EXPECT_EQ(held.front(), h) << "what the page's platform holds grew";
  EXPECT_EQ(Value::Integer(1), w.rec.variables().Values().at(names::ChangeSignal("A")));
}

}  // namespace
}  // namespace pressidor::sweep
