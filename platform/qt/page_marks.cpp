#include "platform/qt/page_marks.h"

#include "control/page_steps.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/qt/service_banner.h"

namespace pressidor::qt {

std::optional<std::int16_t> HeldMarkerCode(const State& st, int slot, const pressidor::Value& field) {
  if (!st.ValuesChanged || slot < 1 || slot > kSlots) return std::nullopt;
  const auto k = static_cast<std::size_t>(slot - 1);
  const std::size_t gauge = static_cast<std::size_t>(st.PageOffset) + k;
  if (gauge >= st.NegativeRange.size()) return std::nullopt;
  // What the HMI holds: what the page showed, or what another writer has set since.
  const Value& held = st.ChangedElsewhere.at(k).IsEmpty() ? st.ShownSetpoints.at(k) : st.ChangedElsewhere.at(k);
  try {
    const double value = ToDouble(held);
    if (ToDouble(field) == ToDouble(st.ShownSetpoints.at(k)) && st.ChangedElsewhere.at(k).IsEmpty())
      return std::nullopt;
    return MarkerCode(value, st.NegativeRange[gauge]);
  } catch (const Failure&) {
    return std::nullopt;  // no number has no place on the dial
  }
}

struct PageMarks::Parts {
  Parts(PressidorWidget& p, const TextCatalogue& t) : page(p), texts(t), banner(new ServiceBanner(&p)) {}
  PressidorWidget& page;
  const TextCatalogue& texts;
  ServiceBanner* banner;  // a Qt child of the page
};

PageMarks::PageMarks(PressidorWidget& page, const TextCatalogue& texts) : s_(new Parts(page, texts)) {}
PageMarks::~PageMarks() = default;

void PageMarks::Follow(const State& st) {
  PressidorWidget& page = s_->page;
  for (int k = 1; k <= kSlots; ++k) {
    auto* field = page.Find<QtSollwert>("Sollwert", k);
    auto* dial = page.Find<QtTacho>("Tacho", k);
    if (dial) dial->SetHeldMarke(field ? HeldMarkerCode(st, k, field->Value()) : std::nullopt);
  }
  // Key 10 only clears the wait without a change: it looks as it does while disabled.
  if (auto* footer = page.Find<QtFußzeile>("Fußzeile")) footer->SetIdle(10, !st.ValuesChanged && !st.ConfirmPending);
  // This runs on every tick: outside service mode the banner only goes, and needs no font looked up.
  if (!st.ServiceMode) {
    s_->banner->Show({}, {}, false, {});
  } else if (auto* heading = page.Find<QtLanguageLabel>("Überschrift")) {
    // A heading that stands at the right (Arabic) has its free end on the left.
    s_->banner->Show(QString::fromStdString(s_->texts.Text(texts::kServiceBanner)), heading->geometry(),
                     (LabelAlignment(heading->Alignment()) & Qt::AlignRight) != 0, PageTextFont(&page));
  }
}

QString PageMarks::Banner() const { return s_->banner->Text(); }

}  // namespace pressidor::qt
