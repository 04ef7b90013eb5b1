// Pictures of windows for looking at by hand: with VEXA_SHOTS_DIR set, each grab is also saved
// there as <name>.png; without it nothing is written.
#pragma once

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>

inline QImage GrabWindow(QWidget* window, const char* name)
{
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    const char* folder = std::getenv("VEXA_SHOTS_DIR");
    if (folder && *folder)
        image.save(QString::fromUtf8(folder) + "/" + QString::fromLatin1(name) + ".png");
    return image;
}
