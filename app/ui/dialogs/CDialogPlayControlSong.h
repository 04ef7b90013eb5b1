// "Play Control Song" (dialog 536): the transport panel of the editors, modeless. One picture in
// three states (idle, playing, playing while recording) stretched to the panel's width, in which
// eight areas act as buttons, and four fields with bar, beat, tick and tempo.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiTypes.h"

class CEditorSong;
class CMiruvoApp;
class CPlayThread;
class QMouseEvent;

class CDialogPlayControlSong : public CDialog {
public:
    explicit CDialogPlayControlSong(CMiruvoApp* app, CWnd* parent = nullptr);
    ~CDialogPlayControlSong() override;

    // Fields to their start, title "Play Control", no song.
    void Reset();
    // Makes the window (a tool window of the owner's window when given) and binds the transport's
    // playback thread.
    using CDialog::Create;
    BOOL Create(CWnd* owner = nullptr);
    BOOL DestroyWindow() override;
    // A song: its tempo, resolution and numerator, and the position shown; null: none, as Reset.
    void SetSong(CEditorSong* song);
    void SetThread(CPlayThread* thread) { m_pPlayThread = thread; }
    void ShowTempo();
    // The position as bar, beat and tick; false without a window.
    bool UpdatePosition(int position);
    // The title: the path after its last '/' or '\\'.
    void SetTitle(const char* path);
    void SendAllSoundOff();

    // The mouse on the panel, in client coordinates.
    void OnLButtonDown(const CPoint& point);
    void OnLButtonUp();

    // What the panel shows now (for tests and the picture).
    int GetShownBar() const { return m_Bar; }
    int GetShownBeat() const { return m_Beat; }
    int GetShownTick() const { return m_Tick; }
    const CString& GetTitle() const { return m_Title; }
    CEditorSong* GetSong() const { return m_pSong; }
    const CRect& GetArea(int area) const { return m_Areas[area]; }
    int GetPicture() const;

    CEditorSong* m_pSong = nullptr;
    CPlayThread* m_pPlayThread = nullptr;
    std::int32_t m_Refresh = 0;
    std::int32_t m_Bar = 0;
    std::int32_t m_Beat = 0;
    std::int32_t m_Tick = 0;
    std::int32_t m_Resolution = 0;
    std::int32_t m_Numerator = 0;
    CString m_Title;
    CMiruvoApp* m_pApp = nullptr;
    CBitmap m_Bitmaps[3];  // idle, playing, recording
    CRect m_Areas[8];
    std::int32_t m_DrawnWidth = 0;
    std::int32_t m_DrawnHeight = 0;
    double m_ScaleX = 1.0;
    double m_ScaleY = 1.0;
    BYTE m_AreasComputed = 0;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetField(int id, int value);
    void ComputeAreas();
    int m_ShownPicture = -1;  // the picture the whole window was last drawn again for
};
