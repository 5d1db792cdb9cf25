// Pictures come out as an image viewer shows them, whatever kind of file they are, and a key shows its
// picture as the file holds it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <array>
#include <optional>

#include "platform/files/project_directory.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/footer_pictures.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/qt_picture.h"
#include "tests/qt/child_fixture.h"
#include "tests/qt/page_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// --- A PNG writer for the file kinds Qt cannot write itself (16-bit grey or RGB with a transparent colour).

quint32 Crc32(const QByteArray& bytes) {
  // Built once, on the first call. Each entry is the byte n after eight steps of the reflected
  // CRC-32 polynomial: 128 is shifted down to 1 in seven steps, and the eighth turns it into
  // 0xEDB88320.
  static const auto table = [] {
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // PNG starts the CRC with all bits set and inverts it at the end, so empty input gives 0.
  quint32 c = 0xFFFFFFFFu;
  for (char b : bytes) c = table[(c ^ static_cast<uchar>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// PNG stores its numbers high byte first: 0x1234 becomes 00 00 12 34.
QByteArray BigEndian(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

// The length counts the body alone, while the CRC covers type and body. type must have four
// characters. An empty body, as in IEND, still makes a chunk of 12 bytes.
QByteArray Chunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type) + body;
  return BigEndian(static_cast<quint32>(body.size())) + typed + BigEndian(Crc32(typed));
}

// samples: one row after the other, each sample of `depth` bits big-endian, no filter bytes.
QByteArray Png(int width, int height, int depth, int colour_type, const std::vector<quint16>& samples,
               std::optional<QByteArray> trns = {}, std::optional<QByteArray> palette = {}) {
  QByteArray header = BigEndian(static_cast<quint32>(width)) + BigEndian(static_cast<quint32>(height));
  header += static_cast<char>(depth);
  header += static_cast<char>(colour_type);
  // Compression, filter and interlace method, all 0; this brings the header to the 13 bytes IHDR
  // needs.
  header += QByteArray(3, '\0');
  // Derived from the total, so it fits any number of channels: 12 samples in 2 rows make 6 a row,
  // three for each of two RGB pixels. height must not be 0.
  const std::size_t per_row = samples.size() / static_cast<std::size_t>(height);
  QByteArray raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (std::size_t i = 0; i < per_row; ++i) {
      const quint16 s = samples[static_cast<std::size_t>(y) * per_row + i];
      // At 8 bits just the low byte is written, so samples must stay within 0..255. Depths below 8
      // would need packing, which is not done here.
      if (depth == 16) raw += static_cast<char>(s >> 8);
      raw += static_cast<char>(s & 0xFF);
    }
  }
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png += Chunk("IHDR", header);
  // PNG fixes this order: the palette comes before tRNS, and both before the image data.
  if (palette) png += Chunk("PLTE", *palette);
  if (trns) png += Chunk("tRNS", *trns);
  png += Chunk("IDAT", qCompress(raw).mid(4));  // qCompress puts the length before the zlib stream
  png += Chunk("IEND", {});
  return png;
}

// Also used for 8-bit images, because a tRNS colour takes two bytes per sample at any depth: 0x12
// is stored as 00 12.
QByteArray Samples16(std::initializer_list<quint16> values) {
  QByteArray b;
  for (quint16 v : values) b += QByteArray(1, static_cast<char>(v >> 8)) + QByteArray(1, static_cast<char>(v & 0xFF));
  return b;
}

QByteArray Bmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// Stands for "transparent" in the expected pixels; the comparison below looks at its alpha and
// ignores the colour.
const QColor kClear(0, 0, 0, 0);

// A 16-bit sample is shown by its high byte, 0x8000 as 128. The transparent colour, however, has
// to be matched at full width: 0x9ABC and 0x9ABD both show as 0x9A, yet a tRNS colour with the
// second must leave a pixel with the first opaque. A decoder that reduces to 8 bits before
// matching fails the second case.
TEST(PictureFileTest, EveryKindComesOutAsAViewerShowsIt) {
  // Two by two pixels: red and dark green above, the transparent colour and blue below, where there is one.
  const quint16 kr = 0x1234, kg = 0x5678, kb = 0x9ABC;
  // The same four colours as in the RGB cases, with the high bytes of kr, kg and kb at (0,1), so
  // the BMP cases can expect the same pixels.
  QImage rgb(2, 2, QImage::Format_RGB32);
  rgb.setPixelColor(0, 0, Qt::red);
  rgb.setPixelColor(1, 0, QColor(0, 128, 0));
  rgb.setPixelColor(0, 1, QColor(0x12, 0x56, 0x9A));
  rgb.setPixelColor(1, 1, Qt::blue);
  struct Case {
    const char* name;
    QByteArray file;
    std::array<QColor, 4> pixels;  // (0,0) (1,0) (0,1) (1,1)
  } cases[] = {
      {"16-bit RGB with a transparent colour",
       Png(2, 2, 16, 2, {0xFFFF, 0, 0, 0, 0x8000, 0, kr, kg, kb, 0, 0, 0xFFFF}, Samples16({kr, kg, kb})),
       {QColor(255, 0, 0), QColor(0, 128, 0), kClear, QColor(0, 0, 255)}},
      {"16-bit RGB whose transparent colour differs in a low byte only",
       Png(2, 2, 16, 2, {0xFFFF, 0, 0, 0, 0x8000, 0, kr, kg, kb, 0, 0, 0xFFFF}, Samples16({kr, kg, kb + 1})),
       {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0x12, 0x56, 0x9A), QColor(0, 0, 255)}},
      {"16-bit RGB",
       Png(2, 2, 16, 2, {0xFFFF, 0, 0, 0, 0x8000, 0, kr, kg, kb, 0, 0, 0xFFFF}),
       {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0x12, 0x56, 0x9A), QColor(0, 0, 255)}},
      {"8-bit RGB with a transparent colour",
       Png(2, 2, 8, 2, {255, 0, 0, 0, 128, 0, 0x12, 0x56, 0x9A, 0, 0, 255}, Samples16({0x12, 0x56, 0x9A})),
       {QColor(255, 0, 0), QColor(0, 128, 0), kClear, QColor(0, 0, 255)}},
      {"16-bit grey with a transparent grey",
       Png(2, 2, 16, 0, {0x4040, 0x8080, 0xFFFF, 0}, Samples16({0x8080})),
       {QColor(64, 64, 64), kClear, QColor(255, 255, 255), QColor(0, 0, 0)}},
      {"8-bit grey with a transparent grey",
       Png(2, 2, 8, 0, {0x40, 0x80, 0xFF, 0}, Samples16({0x80})),
       {QColor(64, 64, 64), kClear, QColor(255, 255, 255), QColor(0, 0, 0)}},
      {"16-bit RGBA",
       Png(2, 2, 16, 6, {0xFFFF, 0, 0, 0xFFFF, 0, 0x8000, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF}),
       {QColor(255, 0, 0), QColor(0, 128, 0), kClear, QColor(0, 0, 255)}},
      {"palette with a transparent entry",
       Png(2, 2, 8, 3, {0, 1, 2, 3}, QByteArray("\xFF\xFF\x00", 3),
           QByteArray("\xFF\x00\x00\x00\x80\x00\x12\x56\x9A\x00\x00\xFF", 12)),
       {QColor(255, 0, 0), QColor(0, 128, 0), kClear, QColor(0, 0, 255)}},
      {"opaque palette",
       Png(2, 2, 8, 3, {0, 1, 2, 3}, std::nullopt, QByteArray("\xFF\x00\x00\x00\x80\x00\x12\x56\x9A\x00\x00\xFF", 12)),
       {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0x12, 0x56, 0x9A), QColor(0, 0, 255)}},
      {"BMP", Bmp(rgb), {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0x12, 0x56, 0x9A), QColor(0, 0, 255)}},
      {"BMP with a palette",
       Bmp(rgb.convertToFormat(QImage::Format_Indexed8)),
       {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0x12, 0x56, 0x9A), QColor(0, 0, 255)}},
  };
  // Kept in its palette or not, a picture shows the same pixels; only an opaque palette is kept.
  for (const auto& c : cases) {
    for (const PaletteFormat palette : {PaletteFormat::Expanded, PaletteFormat::Kept}) {
      SCOPED_TRACE(std::string(c.name) + (palette == PaletteFormat::Kept ? ", palette kept" : ""));
      const QImage image = DecodePicture(c.file, palette);
      ASSERT_EQ(image.size(), QSize(2, 2));
      // Recognised by name, so renaming one of these two cases means changing it here too.
      const bool opaque_palette =
          c.name == std::string_view("opaque palette") || c.name == std::string_view("BMP with a palette");
      // Asked to keep palettes, the decoder must still expand the one with a transparent entry;
      // asked to expand, it must expand them all.
      EXPECT_EQ(image.format() == QImage::Format_Indexed8, palette == PaletteFormat::Kept && opaque_palette);
      for (int i = 0; i < 4; ++i) {
        // Index 2 is x 0, y 1: the order in which Case lists its pixels.
        const QColor got = image.pixelColor(i % 2, i / 2);
        // A clear pixel may carry any colour beneath its alpha, so the colour is not compared.
        if (c.pixels[i].alpha() == 0) {
          EXPECT_EQ(got.alpha(), 0) << " pixel " << i;
        } else {
          EXPECT_EQ(got, c.pixels[i]) << " pixel " << i << ": " << got.name(QColor::HexArgb).toStdString();
        }
      }
    }
  }
}

// Four inputs: nothing, a bare GIF signature, and a PNG cut at two places. Signature and IHDR take
// 33 bytes, so 40 ends inside the tRNS chunk; dropping the last 30 bytes removes the 12 of IEND
// and cuts into IDAT.
TEST(PictureFileTest, WhatIsNoPictureGivesNone) {
  const QByteArray png = Png(1, 1, 16, 2, {1, 2, 3}, Samples16({1, 2, 3}));
  for (const QByteArray& bytes : {QByteArray(), QByteArray("GIF89a"), png.left(40), png.left(png.size() - 30)})
    EXPECT_TRUE(DecodePicture(bytes).isNull()) << bytes.size() << " bytes";
}

// The pixels of a non-interlaced 8- or 16-bit RGB PNG, as an image viewer shows them: 16-bit samples by their
// high byte, the tRNS colour transparent. Written here so that the key is compared with the file itself.
QImage ViewerPixels(const QString& path) {
  // A file that cannot be opened, or is of another kind, gives a null image, which the caller must
  // check before comparing.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray png = file.readAll();
  int width = 0, height = 0, depth = 0, type = 0;
  QByteArray idat, trns;
  // Starts behind the 8-byte signature. A chunk takes 12 bytes besides its body for length, type
  // and CRC, and the condition makes sure these are there before they are read.
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
    const QByteArray kind = png.mid(at + 4, 4), body = png.mid(at + 8, length);
    if (kind == "IHDR") {
      width = static_cast<int>(qFromBigEndian<quint32>(body.constData()));
      height = static_cast<int>(qFromBigEndian<quint32>(body.constData() + 4));
      depth = static_cast<uchar>(body[8]);
      type = static_cast<uchar>(body[9]);
    }
    // One zlib stream may be spread over several IDAT chunks, so the bodies are joined before
    // unpacking.
    if (kind == "IDAT") idat += body;
    if (kind == "tRNS") trns = body;
    at += 12 + length;
  }
  if (type != 2 || (depth != 8 && depth != 16)) return {};
  // Bytes, not samples: a 16-bit RGB pixel has 6, so a row of two pixels has 12.
  const int bpp = 3 * depth / 8, stride = width * bpp;
  // qUncompress wants the unpacked size as four big-endian bytes in front, the part Png() strips
  // off. The 1 added to the stride is the filter byte that begins each row.
  const QByteArray raw = qUncompress(BigEndian(static_cast<quint32>(height * (stride + 1))) + idat);
  QImage out(width, height, QImage::Format_ARGB32);
  // The first row has none above it; the PNG filters take zeros in its place.
  QByteArray prev(stride, '\0');
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uchar*>(raw.constData()) + y * (stride + 1);
    QByteArray line(stride, '\0');
    auto* cur = reinterpret_cast<uchar*>(line.data());
    const auto* up = reinterpret_cast<const uchar*>(prev.constData());
    for (int x = 0; x < stride; ++x) {
      // Left, above and above left, each a whole pixel away so that a byte is predicted from the
      // same channel. Neighbours outside the picture count as 0.
      const int a = x >= bpp ? cur[x - bpp] : 0, b = up[x], c = x >= bpp ? up[x - bpp] : 0;
      int predictor = 0;
      switch (in[0]) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          // The Paeth filter takes the neighbour nearest to a + b - c, ties going to a, then b.
          // With a 10, b 20 and c 12, p is 18 and the distances are 8, 2 and 6, so b is chosen.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: break;
      }
      // The sum wraps at 256, as the filter demands: 200 + 100 gives 44. Bytes must be restored
      // from left to right, because later ones read earlier ones through a.
      cur[x] = static_cast<uchar>(in[1 + x] + predictor);
    }
    for (int x = 0; x < width; ++x) {
      const uchar* px = cur + x * bpp;
      const QByteArray sample(reinterpret_cast<const char*>(px), bpp);
      const bool clear = sample == trns;
      const int step = depth / 8;
      // The first byte of each sample is its high byte: offsets 0, 2 and 4 at 16 bits, 0, 1 and 2
      // at 8.
      out.setPixelColor(x, y, QColor(px[0], px[step], px[2 * step], clear ? 0 : 255));
    }
    // Filters refer to the restored row above, not to its filtered bytes.
    prev = line;
  }
  return out;
}

// Each picture is requested by its .wmf name and compared with the PNG of the same base name. The
// key must show it unscaled, since the pixels are compared one to one.
TEST(PictureFileTest, AcceptAndDiscardKeysShowTheirPictures) {
  const std::filesystem::path demo = PRESSIDOR_SOURCE_DEMO_DIR;
  files::ProjectDirectory project{demo};
  KeyPictures pictures{project};
  Surface surface;
  for (const char* name : {"OK", "ESC"}) {
    const QImage file =
        ViewerPixels(QString::fromStdString((demo / "Standard" / (std::string(name) + ".png")).string()));
    ASSERT_FALSE(file.isNull()) << name;
    FooterKey key(&surface.page);
    key.setGeometry(0, 0, 113, 104);  // a key of the 1280 footer
    // The same grey is expected below wherever the file is transparent and the key shows through.
    key.SetColour(QColor(192, 192, 192));
    key.SetCaption("Sollwerte");
    key.SetPicture(pictures.Load(std::string("Standard\\") + name + ".wmf"));
    key.show();
    const QRect at = key.PictureRect();
    ASSERT_EQ(at.size(), file.size()) << name << ": " << pictures.LastSource();
    const QImage shown = key.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < file.height(); ++y) {
      for (int x = 0; x < file.width(); ++x) {
        const QColor want = file.pixelColor(x, y).alpha() == 0 ? QColor(192, 192, 192) : file.pixelColor(x, y);
        const QColor got = shown.pixelColor(at.topLeft() + QPoint(x, y));
        // Up to 2 steps of difference per channel are accepted: 190 passes for 192, 189 does not.
        const bool same = std::abs(want.red() - got.red()) <= 2 && std::abs(want.green() - got.green()) <= 2 &&
                          std::abs(want.blue() - got.blue()) <= 2;
        // Every differing pixel is counted, but just the first three are printed, so a wrong
        // picture does not flood the log.
        if (!same && ++differing <= 3)
          ADD_FAILURE() << name << " at " << x << "," << y << ": " << got.name().toStdString() << " instead of "
                        << want.name().toStdString();
      }
    }
    EXPECT_EQ(differing, 0) << name;
  }
}

TEST(PictureFileTest, BackgroundLoaderTakesTheSameCare) {
  QTemporaryDir dir;
  const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "service_1280.png";
  QFile out(QString::fromStdString(path.string()));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(Png(2, 1, 16, 2, {0xFFFF, 0, 0, 1, 2, 3}, Samples16({1, 2, 3})));
  // Closing flushes the bytes to disk before the loader opens the file by its path.
  out.close();
  const QImage image = ImageOf(QtPictureLoader().Load(path.string()));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);

  // A background with a palette is held in it, as the page holds it for as long as it shows.
  const std::filesystem::path bmp = std::filesystem::path(dir.path().toStdString()) / "service_800.bmp";
  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixelColor(0, 0, QColor(10, 20, 30));
  two.setPixelColor(1, 0, QColor(200, 100, 0));
  // Converted first so that the BMP is written with a palette; saved from RGB32 it would have none
  // to keep.
  ASSERT_TRUE(two.convertToFormat(QImage::Format_Indexed8).save(QString::fromStdString(bmp.string()), "BMP"));
  const QImage background = ImageOf(QtPictureLoader().Load(bmp.string()));
  EXPECT_EQ(background.format(), QImage::Format_Indexed8);
  // Expanded to the format of two, so that colours are compared and not palette indices.
  EXPECT_EQ(background.convertToFormat(QImage::Format_RGB32), two);
}

}  // namespace
}  // namespace pressidor::qt
