// Draws every panel picture once at 100 % and once at 200 % (as the panel views would over a whole
// session with every page opened) and reports the time and the resident memory it adds, and how
// many drawn pictures the caches hold at the end. Goal: under 40 MiB added.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/ui/panel/PanelDrawing.h"
#include "bench/data/Rss.h"
#include "data/panel/Panel.h"
#include "platform/gdi/CBitmapCache.h"
#include "platform/gdi/CDC.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    std::set<const CBitmap*> pictures;
    std::set<const CBitmapData*> seen;
    auto collect = [&](const CBitmap& bitmap) {
        if (bitmap.GetSafeHandle() && seen.insert(bitmap.GetSafeHandle()).second)
            pictures.insert(&bitmap);
    };
    for (auto& record : PanelBackgrounds)
        for (auto& b : record.Bitmap)
            collect(b);
    for (auto& record : PanelControllers)
        for (auto& b : record.Bitmap)
            collect(b);
    for (auto& record : PanelModules)
        collect(record.Bitmap);
    for (auto& record : PanelSoundBanks)
        for (auto& b : record.Bitmap)
            collect(b);

    // A small target: the view draws its visible part, the scaled copy is made whole.
    QImage target(64, 64, QImage::Format_RGB32);
    double before = ResidentMiB();
    double largest[2] = {0, 0};
    double total[2] = {0, 0};
    double first = 0;  // after the first picture: what drawing at all takes (fonts, Qt's caches)
    for (int zoom = 1; zoom <= 2; ++zoom) {
        for (const CBitmap* picture : pictures) {
            BITMAP info;
            picture->GetBitmap(&info);
            auto t0 = std::chrono::steady_clock::now();
            QPainter painter(&target);
            CDC dc(&painter);
            PanelStretchBitmap(&dc, picture, 0, 0, info.bmWidth * zoom, info.bmHeight * zoom);
            painter.end();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total[zoom - 1] += ms;
            if (first == 0)
                first = ResidentMiB();
            if (ms > largest[zoom - 1])
                largest[zoom - 1] = ms;
        }
    }
    double after = ResidentMiB();
    std::printf("pictures drawn:                      %zu, at 100 %% and at 200 %%\n", pictures.size());
    std::printf("time for all at 100 %% / slowest:     %.1f ms / %.1f ms\n", total[0], largest[0]);
    std::printf("time for all at 200 %% / slowest:     %.1f ms / %.1f ms\n", total[1], largest[1]);
    std::printf("resident memory added:               %.1f MiB (before %.1f MiB, after %.1f MiB)\n",
                after - before, before, after);
    std::printf("of it after the first picture:       %.1f MiB (the rest: %.1f MiB)\n", first - before, after - first);
    std::printf("drawn pictures held / bytes:         %zu / %.1f MiB\n", CBitmapCache::Instance().Count(),
                static_cast<double>(CBitmapCache::Instance().Bytes()) / (1 << 20));
    std::printf("scaled copies held:                  %d\n", PanelScaledPictureCount());
    return 0;
}
