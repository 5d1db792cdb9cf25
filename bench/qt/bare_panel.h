#pragma once
// The floor of the panel's figures: a bare Qt program of our own with the page's visual elements, written the
// way the best bare Qt code would be. Four dials (gradient face, 40 minor and 11 major ticks, 11 labels, unit,
// limit zone and mark, setpoint marker, read-out box, needle and hub) and a clock strip, over a background
// picture, kept in its file's format. Each dial's face holds the background beneath it and is drawn once per
// page into an opaque pixmap, both pages' faces kept; a tick repaints the read-out and the needle, old and new, and the
// clock's text; every widget is opaque, so the window beneath paints nothing on a tick. A page change reads the
// machine's eight preset rows from the SQLite file, as a page change must, and shows the other page's faces.
//
// It stands where the page's pieces stand (BareLayout), so that both send the same rectangles to the screen.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

namespace pressidor::bench {

struct BareLayout {
  QSize window;
  QRect clock;  // the clock strip: where the page's header shows its clock
  std::array<QRect, 4> dials;
  QRect key;  // the key that changes the page

  // "W,H;x,y,w,h;..." with the clock, the four dials and the key; the text ToText gives.
  static BareLayout FromText(const std::string& text);
  std::string ToText() const;
};

class BareDial;
class BareClock;

class BarePanel : public QWidget {
 public:
  // The background has the window's size; the database is the page's preset file, read at the start and on a
  // page change.
  BarePanel(const BareLayout& layout, const QImage& background, std::string database, std::string machine);
  ~BarePanel() override;

  // New actual values on the four dials and the clock a second on, as one refresh of the page: each a step of
  // 7 on from the last, or the values given (on a scale of 0 to 1000).
  void Tick();
  void Tick(const std::array<int, 4>& values);
  // What a press of the key does: the machine's preset rows read from the file, the other page shown, with
  // its gauges' values when SetPageValues gave them.
  void ChangePage();
  // The needles' positions on a scale of 0 to 1000 that a page's four dials show once it is paged to, so that
  // both programs draw the same needles.
  void SetPageValues(int page, const std::array<int, 4>& values);
  QWidget& Key();
  QWidget& Dial(int slot);  // 1 to 4
  int PresetRowsRead() const { return rows_read_; }
  // True once a dial has painted a value.
  bool ShowsValues() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ReadPresets();
  QImage background_;  // as its file has it
  std::string database_, machine_;
  std::array<BareDial*, 4> dials_{};
  std::array<std::optional<std::array<int, 4>>, 2> page_values_;
  BareClock* clock_ = nullptr;
  QWidget* key_ = nullptr;
  int page_ = 0, tick_ = 0, rows_read_ = 0;
};

}  // namespace pressidor::bench
