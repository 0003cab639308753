#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

/// The client's pictures, drawn rather than shipped, so they stay sharp at any screen scale and
/// need no files beside the program.
namespace ClientArtwork {

/// The button image at an index of the shared image list: 2 stop, 3 previous page, 4 next page,
/// 8 choose exam, 10 report, 12 exit, 13 submit, 15 zoom in, 16 zoom out, 17 start, 18 cancel.
/// A null icon for any other index.
QIcon buttonImage(int index);

/// The word mark "ZELTAR EXAM" with its subtitle, led by the emblem unless withEmblem is false.
QPixmap banner(bool withEmblem = true);

/// The round emblem, for the logo spot and the window icon.
QPixmap emblem(int size);

/// The home picture shown while no exam is open: how to start, in Korean.
QImage homePicture();

/// Writes the home picture as "help.jpg" into the folder unless one is there, so an installation
/// always carries it and a school can replace it with its own.
void ensureHomePictureFile(const QString& programFolder);

} // namespace ClientArtwork
