#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

// The keys acted on here are the ones control/page_keys.h names; the site leaves the others to the host.
void Pressidor::Fußzeile_TasteClick(std::int16_t Taste) noexcept {
  Procedure p{"Fußzeile_TasteClick", errors()};
  State& st = state_;
  Children& c = children_;
  switch (Taste) {
    case 4:
      if (p.test([&] {
            // Both flags are read, as a classic And does (procedure.h).
            const bool ini = c.iniEingabe().Aktiv();
            const bool mask = c.eingabemaske().Aktiv();
            return !ini && !mask && !st.ConfirmPending && st.Write.Outcome != WriteState::Sending;
          })) {
        // The colour is also the one every later unlock of the footer restores, so the key keeps showing the
        // mode as it is.
        if (st.PasswordLevel == kHighestAccessLevel && !st.ServiceMode) {
          st.ServiceMode = true;
          st.KeyColours.at(3) = kServiceGreen;
          p([&] { c.fußzeile().SetTasteFarbe(4, kServiceGreen); });
        } else if (st.PasswordLevel == kHighestAccessLevel && st.ServiceMode) {
          st.ServiceMode = false;
          st.KeyColours.at(3) = kPageGrey;
          p([&] { c.fußzeile().SetTasteFarbe(4, kPageGrey); });
        }
      }
      break;
    case 5:
      st.PageOffset = 0;
      SeiteWechseln();
      break;
    case 6:
      st.PageOffset = 4;
      SeiteWechseln();
      break;
    case 10:
      st.ConfirmPending = false;
      // The change signal goes out only once the setpoints are confirmed where the page reads them: here when
      // that was at once, else from the follow-up that sees it.
      if (st.ValuesChanged && WriteValues(true)) WriteChangeSignal(p, hmi(), st);
      break;
    case 11:
      if (st.ConfirmPending) {
        st.ConfirmPending = false;
        if (st.ValuesChanged) WerteLesen();
      }
      break;
    default: break;  // the other keys belong to the footer bar and the host
  }
}

}  // namespace pressidor
