// Helpers of the frame tests: a stand-in application object, screenshots, event processing.
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "app/ui/frame/CFrameApplication.h"

class QWidget;

// An application with two instruments (1 "Zorvan" "QL-4m", 3 "Zorvan" "QL-6"), operation mode 4
// named "Live with Arranger", version 2.7 build 113; it records the calls it gets.
class FakeFrameApplication : public CFrameApplication {
public:
    FakeFrameApplication() { SetFrameApplication(this); }
    ~FakeFrameApplication() override { SetFrameApplication(nullptr); }

    void UpdateProgressDialog(int position, int total, bool pictureOnly) override;
    bool IsModelPortPresent(int instrumentId) override;
    bool EditInstrumentPorts(int instrumentId) override;
    CInstrument* FindInstrument(int instrumentId) override;
    void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) override;
    int GetOperationMode() override { return 4; }
    CString GetOperationModeName(int mode) override;
    void GetVersion(int* major, int* minor, int* build) override;

    std::vector<std::string> m_Calls;
    bool m_PortsPresent = true;
    bool m_PortsConfirmed = false;

private:
    int m_Instruments[2] = {1, 3};
};

// Writes the widget as it looks to screenshots/<name>.png under the test's build folder; returns
// the picture.
QImage SaveScreenshot(QWidget* widget, const char* name);

// Processes events until the condition holds or the time has passed.
template <class Condition>
bool ProcessUntil(Condition condition, int milliseconds = 1000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Counts pixels of exactly the colour inside the area, or (tolerance) of a colour whose channels
// differ from it by at most tolerance: the cores of antialiased text.
int CountPixels(const QImage& image, QRgb colour, const QRect& area, int tolerance = 0);
