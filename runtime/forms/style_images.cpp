// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "style_images.h"

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStyle>

namespace rt {

namespace {
// The frame's border in the default style is drawn from this image.
const char *const FrameImage = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
} // namespace

void preloadStyleImages()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    // The first image the toolkit reads makes it load every image format
    // plugin, and the libraries behind them, only to ask each whether it
    // would rather read PNG itself: a megabyte and some milliseconds for one
    // small image. Read with the plugins out of sight, the image is decoded
    // by the toolkit's own PNG reader and kept in the pixmap cache under its
    // file's name, where the style finds it when it paints the frame. Later
    // images, if any, see the plugins again.
    const QStringList paths = QCoreApplication::libraryPaths();
    // An empty list would stand for the default paths; a resource folder
    // that does not exist holds no plugins.
    QCoreApplication::setLibraryPaths({QStringLiteral(":/no-plugins")});
    const QPixmap frame(QString::fromLatin1(FrameImage));
    QCoreApplication::setLibraryPaths(paths);
}

} // namespace rt
