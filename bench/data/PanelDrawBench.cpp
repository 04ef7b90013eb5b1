// Draws every panel picture once (as the panel views would over a whole session) and reports the
// time and the resident memory of the drawn pictures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <QGuiApplication>

#include "bench/data/Rss.h"
#include "data/panel/Panel.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    std::set<const CBitmapData*> pictures;
    auto collect = [&](const CBitmap& bitmap) {
        if (bitmap.GetSafeHandle())
            pictures.insert(bitmap.GetSafeHandle());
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

    double before = ResidentMiB();
    auto start = std::chrono::steady_clock::now();
    double largest = 0;
    for (const CBitmapData* picture : pictures) {
        auto t0 = std::chrono::steady_clock::now();
        picture->Image();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > largest)
            largest = ms;
    }
    double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double after = ResidentMiB();
    std::printf("pictures drawn:                  %zu\n", pictures.size());
    std::printf("time for all / slowest picture:  %.1f ms / %.1f ms\n", total, largest);
    std::printf("resident memory of the pictures: %.1f MiB (before %.1f MiB, after %.1f MiB)\n",
                after - before, before, after);
    return 0;
}
