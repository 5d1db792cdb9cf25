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

// The picture in the file, in a 32-bit format with alpha only when it has transparent parts; a null image
// when the file cannot be read or decoded. Never throws.
QImage ReadPictureFile(const QString& path);
// The same for the bytes of a file.
QImage DecodePicture(const QByteArray& bytes);

}  // namespace pressidor::qt
