#pragma once
// The last few things drawn and what each was drawn for: a child that shows one look on page 1 and another on
// page 2 finds both again when the operator pages to and fro, and draws neither anew.

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace pressidor::qt {

template <class Key, class Made, std::size_t N = 2>
class LastFew {
 public:
  // The one made for `key`, else the result of make(), which then takes the place of the one used longest ago.
  template <class Make>
  const Made& Get(const Key& key, Make make) {
    std::size_t at = 0;
    while (at < N && !(entries_[at] && entries_[at]->first == key)) ++at;
    if (at == N) {
      at = N - 1;
      entries_[at].emplace(key, make());
    }
    std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(at),
                entries_.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    return entries_[0]->second;
  }

 private:
  std::array<std::optional<std::pair<Key, Made>>, N> entries_;
};

// What draw() paints, as a 32-bit pixmap without alpha of the widget's size: drawing it is a plain copy on the
// calling thread. For a child that covers every pixel of itself.
template <class Draw>
QPixmap OpaqueLook(const QWidget& w, Draw draw) {
  const qreal dpr = w.devicePixelRatioF();
  QImage image(w.size() * dpr, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  QPainter p(&image);
  draw(p);
  p.end();
  return QPixmap::fromImage(std::move(image));
}

}  // namespace pressidor::qt
