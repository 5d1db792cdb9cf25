#pragma once
// Reads a picture file as an image viewer shows it.
//
// Qt decodes bmp, gif, png and jpeg itself, with one fault: a 16-bit PNG with a transparent colour (a tRNS
// chunk on a grey or RGB image, as ImageMagick writes for "-transparent") comes out with channels out of
// step and a random alpha. Such a file is decoded without its tRNS chunk, which Qt gets right, and the
// transparent colour is then applied to the exact 16-bit samples.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pressidor::qt {

// How an opaque picture of 256 colours or fewer is held: in 32 bits, or in its palette, a quarter of the
// memory (a 1280 x 1024 background: 1.3 MB instead of 5.2 MB), which the raster engine draws directly.
enum class PaletteFormat { Expanded, Kept };

// The picture in the file, in a 32-bit format with alpha only when it has transparent parts (or in its
// palette, as asked); a null image when the file cannot be read or decoded. Never throws.
QImage ReadPictureFile(const QString& path, PaletteFormat palette = PaletteFormat::Expanded);
// The same for the bytes of a file.
QImage DecodePicture(const QByteArray& bytes, PaletteFormat palette = PaletteFormat::Expanded);

}  // namespace pressidor::qt
