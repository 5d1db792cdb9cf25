#include "platform/qt/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <optional>

namespace pressidor::qt {

namespace {

// A picture file larger than this is no key or background picture (a 1280 x 1024 BMP of 32 bits is 5 MB).
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
constexpr int kGreyscale = 0, kTruecolour = 2;

// The transparent colour of a 16-bit grey or RGB PNG, as 16-bit samples (grey in all three).
struct ColourKey {
  quint16 red, green, blue;
};

// The bytes without the tRNS chunk and its colour when the file is a 16-bit grey or RGB PNG with one;
// nullopt for every other file, a damaged one included (Qt then reports it).
std::optional<std::pair<QByteArray, ColourKey>> SplitSixteenBitKey(const QByteArray& bytes) {
  if (!bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes))) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype size = bytes.size();
  int depth = 0, colour_type = -1;
  for (qsizetype at = kPngSignatureBytes; at + 12 <= size;) {
    const quint32 length = qFromBigEndian<quint32>(data + at);
    const QByteArray type = bytes.mid(at + 4, 4);
    const qsizetype next = at + 12 + static_cast<qsizetype>(length);
    if (length > static_cast<quint32>(size) || next > size) return std::nullopt;
    const uchar* body = data + at + 8;
    if (type == "IHDR" && length >= 10) {
      depth = body[8];
      colour_type = body[9];
    } else if (type == "tRNS") {
      if (depth != 16 || (colour_type != kGreyscale && colour_type != kTruecolour)) return std::nullopt;
      ColourKey key{};
      if (colour_type == kGreyscale && length == 2) {
        key.red = key.green = key.blue = qFromBigEndian<quint16>(body);
      } else if (colour_type == kTruecolour && length == 6) {
        key = {qFromBigEndian<quint16>(body), qFromBigEndian<quint16>(body + 2), qFromBigEndian<quint16>(body + 4)};
      } else {
        return std::nullopt;
      }
      QByteArray without = bytes.left(at);
      without += bytes.mid(next);
      return std::make_pair(without, key);
    } else if (type == "IDAT" || type == "IEND") {
      return std::nullopt;  // a tRNS chunk comes before the image data or not at all
    }
    at = next;
  }
  return std::nullopt;
}

QImage Decoded(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.read();
}

// Painting wants 32 bits, alpha only where the picture has transparent parts; or an opaque palette.
QImage ForPainting(const QImage& image, PaletteFormat palette) {
  if (image.isNull()) return image;
  if (palette == PaletteFormat::Kept && image.format() == QImage::Format_Indexed8 && !image.hasAlphaChannel())
    return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes, PaletteFormat palette) {
  const auto split = SplitSixteenBitKey(bytes);
  if (!split) return ForPainting(Decoded(bytes), palette);
  QImage image = Decoded(split->first).convertToFormat(QImage::Format_RGBA64);
  if (image.isNull()) return image;
  const ColourKey key = split->second;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (line[x].red() == key.red && line[x].green() == key.green && line[x].blue() == key.blue)
        line[x] = QRgba64::fromRgba64(0, 0, 0, 0);
  }
  return ForPainting(image, palette);
}

QImage ReadPictureFile(const QString& path, PaletteFormat palette) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return {};
  return DecodePicture(file.readAll(), palette);
}

}  // namespace pressidor::qt
