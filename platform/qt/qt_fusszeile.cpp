/*
 * Runs a bar of eleven keys that are numbered from 1 outside and held from 0 in parallel arrays.
 * Each public call turns its key number into an index through Checked, records what was set in
 * State and passes it on to the FooterKey widget. The records let the setters' values be read
 * back, and they let Retranslate build the captions again in another language. Clicks travel the
 * other way: a key's clicked signal becomes a ChildEvent with the key's number, handed to the sink
 * by Raise.
 */
#include "platform/qt/qt_fusszeile.h"

#include <QPainter>
#include <array>

#include "platform/qt/colour.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/footer_pictures.h"
#include "services/names.h"

namespace pressidor::qt {

// The keys are Qt children of the bar, which deletes them; the pointers here own nothing. The
// catalogue is held by reference and must outlive the bar.
struct QtFußzeile::State {
  State(const TextCatalogue& t, ProjectService& project) : texts(t), pictures(project) {}
  const TextCatalogue& texts;
  KeyPictures pictures;
  std::array<FooterKey*, kKeys> keys{};
  std::array<std::string, kKeys> picture_names;
  std::array<std::string, kKeys> picture_sources;
  std::array<int, kKeys> text_numbers{};
  // Tells a key never given a text number from one given 0, so that Retranslate leaves the former
  // alone.
  std::array<bool, kKeys> has_text{};
  std::array<Colour, kKeys> colours{};
};

QtFußzeile::QtFußzeile(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                       ProjectService& project, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts, project)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself grey: the page is not painted beneath the bar
  // Keys start grey, without text or picture, and disabled: none raises a click until
  // SetTasteFreigabe enables it.
  for (int i = 0; i < kKeys; ++i) {
    auto* key = new FooterKey(this);
    s_->keys[static_cast<std::size_t>(i)] = key;
    s_->colours[static_cast<std::size_t>(i)] = kPageGrey;
    key->SetColour(ToQColor(kPageGrey));
    key->setEnabled(false);
    // Captured by value and counted from 1, since the event carries the outside number: index 0
    // raises key 1, index 10 key 11.
    const auto number = static_cast<std::int16_t>(i + 1);
    connect(key, &QAbstractButton::clicked, this, [this, number] {
      ChildEvent e(EventKind::Fußzeile_TasteClick);
      e.key = number;
      Raise(e);
    });
  }
  LayoutKeys();
}

QtFußzeile::~QtFußzeile() = default;

// Index for a key number: 1 gives 0 and 11 gives 10, while 0 and 12 fail before an array is
// touched.
int QtFußzeile::Checked(std::int16_t key) const {
  if (key < 1 || key > kKeys)
    Fail(ErrorNumber::SubscriptOutOfRange, StandardDescription(ErrorNumber::SubscriptOutOfRange), Design().FullName());
  return key - 1;
}

void QtFußzeile::SetTasteFreigabe(std::int16_t key, bool enabled) {
  s_->keys[static_cast<std::size_t>(Checked(key))]->setEnabled(enabled);
}

void QtFußzeile::SetTasteTextNr(std::int16_t key, std::int16_t text_number) {
  const auto i = static_cast<std::size_t>(Checked(key));
  // Recorded before the caption is chosen, so the two special keys also find their number again in
  // Retranslate.
  s_->text_numbers[i] = text_number;
  s_->has_text[i] = true;
  if (text_number == names::kConfirmKeyTextNumber && (key == 10 || key == 11)) {
    s_->keys[i]->SetCaption(
        QString::fromStdString(s_->texts.Text(key == 10 ? texts::kFooterAccept : texts::kFooterDiscard)));
    return;
  }
  const auto text = s_->texts.Find(std::to_string(text_number));
  s_->keys[i]->SetCaption(text ? QString::fromStdString(*text) : QString());
}

void QtFußzeile::SetTasteFarbe(std::int16_t key, Colour colour) {
  const auto i = static_cast<std::size_t>(Checked(key));
  s_->colours[i] = colour;
  s_->keys[i]->SetColour(ToQColor(colour));
}

void QtFußzeile::SetTasteBild(std::int16_t key, const std::string& picture) {
  const auto i = static_cast<std::size_t>(Checked(key));
  // The same picture is not loaded twice. An empty source means nothing was recorded yet, so the
  // first call loads even if its name equals the initial empty one.
  if (picture == s_->picture_names[i] && !s_->picture_sources[i].empty()) return;
  s_->picture_names[i] = picture;
  s_->keys[i]->SetPicture(s_->pictures.Load(picture));
  // Read straight after Load: all the keys share one loader, and the next key's picture would
  // replace its last source.
  s_->picture_sources[i] = s_->pictures.LastSource();
}

Colour QtFußzeile::TasteFarbeLesen(std::int16_t key) { return s_->colours[static_cast<std::size_t>(Checked(key))]; }

void QtFußzeile::Retranslate() {
  for (std::size_t i = 0; i < kKeys; ++i)
    if (s_->has_text[i])
      SetTasteTextNr(static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(s_->text_numbers[i]));
}

FooterKey& QtFußzeile::Key(int key) {
  return *s_->keys[static_cast<std::size_t>(Checked(static_cast<std::int16_t>(key)))];
}

std::string QtFußzeile::TastenBild(int key) const {
  return s_->picture_names[static_cast<std::size_t>(Checked(static_cast<std::int16_t>(key)))];
}

std::string QtFußzeile::PictureSource(int key) const {
  return s_->picture_sources[static_cast<std::size_t>(Checked(static_cast<std::int16_t>(key)))];
}

// Goes through the button's own click, so the event takes the same path as a touch. Visibility is
// asked relative to the bar, so it also works while the bar itself is not on the screen.
void QtFußzeile::Click(int key) {
  FooterKey& k = Key(key);
  if (k.isEnabled() && k.isVisibleTo(this)) k.click();
}

void QtFußzeile::SetIdle(int key, bool idle) { Key(key).SetIdle(idle); }

void QtFußzeile::LayoutKeys() {
  // Eleven equal keys with a gap of a fortieth of the bar's height between and around them.
  const int gap = std::max(1, height() / 40);
  const int w = width() - gap * (kKeys + 1);
  int x = gap;
  for (int i = 0; i < kKeys; ++i) {
    // Computed from the left edge for all keys so far, so rounding never adds up. At 1100 by 80
    // pixels the gap is 2 and w is 1076: the first key ends at 99 (97 wide), the second at 199 (98
    // wide), the last at 1098, which leaves the gap of 2.
    const int right = gap + (w * (i + 1)) / kKeys + gap * i;
    // A bar too narrow or too low for its gaps gives keys of size 0, not a negative one.
    s_->keys[static_cast<std::size_t>(i)]->setGeometry(x, gap, std::max(0, right - x), std::max(0, height() - 2 * gap));
    x = right + gap;
  }
}

void QtFußzeile::resizeEvent(QResizeEvent*) { LayoutKeys(); }

void QtFußzeile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole area must be filled here, because the opaque attribute set in the constructor stops
  // Qt from clearing it.
  p.fillRect(rect(), ToQColor(kPageGrey));
}

}  // namespace pressidor::qt
