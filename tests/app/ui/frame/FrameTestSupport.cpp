#include "tests/app/ui/frame/FrameTestSupport.h"

#include <cstdlib>

#include <QDir>
#include <QWidget>

void FakeFrameApplication::UpdateProgressDialog(int position, int total, bool pictureOnly)
{
    m_Calls.push_back("progress " + std::to_string(position) + " " + std::to_string(total) + " " +
                      (pictureOnly ? "picture" : "bar"));
}

bool FakeFrameApplication::IsModelPortPresent(int instrumentId)
{
    m_Calls.push_back("present " + std::to_string(instrumentId));
    return m_PortsPresent;
}

bool FakeFrameApplication::EditInstrumentPorts(int instrumentId)
{
    m_Calls.push_back("edit " + std::to_string(instrumentId));
    return m_PortsConfirmed;
}

CInstrument* FakeFrameApplication::FindInstrument(int instrumentId)
{
    for (int& id : m_Instruments) {
        if (id == instrumentId)
            return reinterpret_cast<CInstrument*>(&id);
    }
    return nullptr;
}

void FakeFrameApplication::GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName)
{
    int id = *reinterpret_cast<const int*>(instrument);
    *longName = "Zorvan";
    *modelName = id == 1 ? "QL-4m" : "QL-6";
}

CString FakeFrameApplication::GetOperationModeName(int mode)
{
    return mode == 4 ? "Live with Arranger" : "Other";
}

void FakeFrameApplication::GetVersion(int* major, int* minor, int* build)
{
    *major = 2;
    *minor = 7;
    *build = 113;
}

QImage SaveScreenshot(QWidget* widget, const char* name)
{
    QApplication::processEvents();
    QImage image = widget->grab().toImage();
    QDir().mkpath(QStringLiteral("screenshots"));
    image.save(QStringLiteral("screenshots/%1.png").arg(QString::fromLatin1(name)));
    return image;
}

int CountPixels(const QImage& image, QRgb colour, const QRect& area, int tolerance)
{
    int count = 0;
    QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    }
    return count;
}
