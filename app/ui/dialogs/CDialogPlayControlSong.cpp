/*
 * Shows the play control panel: a stretched picture with clickable areas and four number fields
 * for bar, beat, tick and tempo. Positions come in through UpdatePosition, which rewrites the
 * fields that changed and redraws the picture when the playback state calls for another one.
 * Clicks are matched against m_Areas and become commands to the application's editor player. The
 * song supplies the resolution and numerator for converting a position, so SetSong has to follow
 * Create, which clears them.
 */
#include "app/ui/dialogs/CDialogPlayControlSong.h"

#include <algorithm>

#include <QMouseEvent>

#include "app/application/CMiruvoApp.h"
#include "app/shared/SongPosition.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/PlayControlPanel.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/PlayPanelBitmaps.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CStatic.h"

namespace {

// In the order of the field numbers that PlayPanelFieldRect takes.
constexpr int kFieldIds[4] = {IDC_PANEL_BAR, IDC_PANEL_BEAT, IDC_PANEL_TICK, IDC_PANEL_TEMPO};

} // namespace

CDialogPlayControlSong::CDialogPlayControlSong(CMiruvoApp* app, CWnd* parent)
    : CDialog(IDD_PLAY_CONTROL_SONG, parent), m_pApp(app)
{
    // Must come before OnInitDialog, which loads these bitmaps by their ids.
    RegisterPlayPanelBitmaps();
    Reset();
}

CDialogPlayControlSong::~CDialogPlayControlSong() = default;

// Forgets the song and what is shown, but not the play thread or the computed areas.
void CDialogPlayControlSong::Reset()
{
    m_Bar = 0;
    m_Beat = 0;
    m_Tick = 0;
    m_Resolution = 0;
    m_Numerator = 0;
    m_Refresh = 0;
    m_Title = "Play Control";
    m_pSong = nullptr;
}

BOOL CDialogPlayControlSong::Create(CWnd* owner)
{
    Reset();
    // The areas belong to the controls of the former window and are computed again on the first
    // drawing or click.
    m_AreasComputed = 0;
    if (!CDialog::Create(IDD_PLAY_CONTROL_SONG, owner))
        return FALSE;
    // Fetched after the window was made; without a play thread, clicks and ShowTempo do nothing.
    if (m_pApp)
        m_pPlayThread = m_pApp->m_EditorPlayer.GetPlayThread();
    return TRUE;
}

BOOL CDialogPlayControlSong::DestroyWindow()
{
    Reset();
    return CDialog::DestroyWindow();
}

void CDialogPlayControlSong::BuildDialog()
{
    SetWindowText(m_Title);
    setFixedSize(PLAY_PANEL_WIDTH, PLAY_PANEL_HEIGHT);
    for (int area = 0; area < PANEL_AREAS; ++area) {
        CStatic* picture = AddControl<CStatic>(IDC_PANEL_AREAS[area]);
        picture->setGeometry(PlayPanelAreaRect(area));
        // Lets presses pass through to the dialog, whose mousePressEvent does the hit test. The
        // controls serve to give ComputeAreas their geometry.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setAttribute(Qt::WA_NoSystemBackground);
    }
    for (int field = 0; field < 4; ++field) {
        CEdit* edit = AddControl<CEdit>(kFieldIds[field]);
        edit->setGeometry(PlayPanelFieldRect(field).adjusted(1, 1, -1, -1));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(8, 18, 12); color: rgb(120, 255, 160); "
                                           "font: bold 16px 'Liberation Mono'; }"));
    }
}

BOOL CDialogPlayControlSong::OnInitDialog()
{
    static constexpr UINT kPictures[3] = {IDB_PLAY_PANEL_IDLE, IDB_PLAY_PANEL_PLAYING, IDB_PLAY_PANEL_RECORDING};
    for (int i = 0; i < 3; ++i) {
        // The window can be created more than once, so a bitmap from the last time is released
        // first. The index (0 idle, 1 playing, 2 recording) is what GetPicture has to return.
        m_Bitmaps[i].DeleteObject();
        m_Bitmaps[i].LoadBitmap(kPictures[i]);
    }
    return CDialog::OnInitDialog();
}

void CDialogPlayControlSong::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (m_pSong && !dx->m_bSaveAndValidate)
        SetField(IDC_PANEL_TEMPO, m_pSong->GetTempo());
    // The fields only display; typing into them is not possible.
    for (int id : kFieldIds)
        if (QWidget* field = GetDlgItem(id))
            field->setEnabled(false);
    UpdatePosition(SongPosition.load());
}

void CDialogPlayControlSong::SetField(int id, int value)
{
    CString text;
    text.Format("%d", value);
    SetDlgItemText(id, text);
}

void CDialogPlayControlSong::SetSong(CEditorSong* song)
{
    m_pSong = song;
    if (!song) {
        // The song closed: the panel shows none.
        Reset();
        // The title was just reset to "Play Control", which has no separator and so passes through
        // SetTitle whole.
        SetTitle(m_Title);
        UpdatePosition(0);
        return;
    }
    ShowTempo();
    CSongPara para;
    song->GetParameter(&para);
    // Resolution and numerator have to be set before UpdatePosition, which converts the position
    // with them.
    m_Resolution = para.m_Resolution;
    m_Numerator = para.m_Numerator;
    UpdatePosition(SongPosition.load());
}

void CDialogPlayControlSong::ShowTempo()
{
    if (!m_pPlayThread || !m_pSong || !GetSafeHwnd())
        return;
    SetField(IDC_PANEL_TEMPO, m_pSong->GetTempo());
    // Paints at once instead of waiting for the event loop.
    if (QWidget* field = GetDlgItem(IDC_PANEL_TEMPO))
        field->repaint();
}

// Writes only the fields that differ from the last position, so frequent calls cost little: going
// from beat 2 to beat 3 of the same bar leaves the bar field alone. Returns false only without a
// window.
bool CDialogPlayControlSong::UpdatePosition(int position)
{
    if (!GetSafeHwnd())
        return false;
    const PLAY_PANEL_POSITION shown = PlayPanelPosition(position, m_Resolution, m_Numerator);
    if (shown.Bar == 0 && shown.Beat == 0 && shown.Tick == 0) {
        // Cleared, so that the next position writes every field.
        SetField(IDC_PANEL_BAR, 0);
        SetField(IDC_PANEL_BEAT, 0);
        SetField(IDC_PANEL_TICK, 0);
        m_Bar = -1;
        m_Beat = -1;
        m_Tick = 0;
    } else {
        if (shown.Bar != m_Bar)
            SetField(IDC_PANEL_BAR, shown.Bar);
        if (shown.Beat != m_Beat)
            SetField(IDC_PANEL_BEAT, shown.Beat);
        // A tick of 0 is written even if unchanged, which is why m_Tick can be cleared to 0 above
        // while bar and beat need -1.
        if (shown.Tick != m_Tick || shown.Tick == 0)
            SetField(IDC_PANEL_TICK, shown.Tick);
        m_Bar = shown.Bar;
        m_Beat = shown.Beat;
        m_Tick = shown.Tick;
    }
    if (m_Refresh == 1)
        m_Refresh = 0;
    // The picture follows the playback thread's state: the whole window is drawn again (a field's
    // repaint draws only the part of the picture under it).
    const int picture = GetPicture();
    if (picture != m_ShownPicture) {
        m_ShownPicture = picture;
        update();
    }
    return true;
}

void CDialogPlayControlSong::SetTitle(const char* path)
{
    const CString full = path ? path : "";
    // Takes the later of the two separators, or -1 when there is neither: "songs/demo.mid" gives
    // 5, and Mid(6) leaves "demo.mid". A null path gives an empty title.
    const int cut = std::max(full.ReverseFind('/'), full.ReverseFind('\\'));
    m_Title = cut >= 0 ? full.Mid(cut + 1) : full;
    if (GetSafeHwnd())
        SetWindowText(m_Title);
}

void CDialogPlayControlSong::SendAllSoundOff()
{
    PlayPanelSoundOff(m_pApp);
}

int CDialogPlayControlSong::GetPicture() const
{
    const int state = m_pPlayThread ? m_pPlayThread->GetPlayState() : PLAY_STATE_IDLE;
    const int capture = m_pApp ? m_pApp->GetCaptureKind() : 0;
    return PlayPanelPicture(m_pPlayThread != nullptr, m_AreasComputed != 0, state, capture);
}

// Without a usable picture it returns early and m_AreasComputed stays 0, so the next drawing or
// click tries again.
void CDialogPlayControlSong::ComputeAreas()
{
    BITMAP picture;
    if (!m_Bitmaps[0].GetBitmap(&picture) || picture.bmWidth <= 0 || picture.bmHeight <= 0)
        return;
    CRect client;
    GetClientRect(&client);
    m_DrawnWidth = client.Width();
    // Keeps the picture's proportions at the full client width: 400 by 200 in a client 600 wide is
    // drawn 300 high, with both scales 1.5.
    m_DrawnHeight = picture.bmHeight * m_DrawnWidth / picture.bmWidth;
    m_ScaleX = static_cast<double>(m_DrawnWidth) / picture.bmWidth;
    m_ScaleY = static_cast<double>(m_DrawnHeight) / picture.bmHeight;
    for (int area = 0; area < PANEL_AREAS; ++area) {
        QWidget* control = GetDlgItem(IDC_PANEL_AREAS[area]);
        if (!control)
            continue;
        const QRect r = control->geometry();
        m_Areas[area] = CRect(r.left(), r.top(), r.left() + static_cast<int>(r.width() * m_ScaleX),
                              r.top() + static_cast<int>(r.height() * m_ScaleY));
    }
    m_AreasComputed = 1;
}

BOOL CDialogPlayControlSong::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP picture;
    if (!m_Bitmaps[0].GetBitmap(&picture) || picture.bmWidth <= 0 || picture.bmHeight <= 0)
        return TRUE;
    // Has to come before the drawing, which needs m_DrawnWidth and m_DrawnHeight, and before
    // GetPicture, which looks at m_AreasComputed.
    if (!m_AreasComputed)
        ComputeAreas();
    const CBitmap& bitmap = m_Bitmaps[GetPicture()];
    // The source size is taken from bitmap 0 for whichever picture is drawn, so the three must be
    // of equal size.
    dc->StretchBitmap(bitmap, 0, 0, m_DrawnWidth, m_DrawnHeight, 0, 0, picture.bmWidth, picture.bmHeight);
    return TRUE;
}

void CDialogPlayControlSong::OnLButtonDown(const CPoint& point)
{
    if (!m_pPlayThread || !m_pApp)
        return;
    if (!m_AreasComputed)
        ComputeAreas();
    int area = -1;
    // The first area that contains the point wins, so the order of the areas decides where they
    // overlap.
    for (int a = 0; a < PANEL_AREAS && area < 0; ++a)
        if (m_Areas[a].PtInRect(point))
            area = a;
    if (area < 0)
        return;
    const PLAY_PANEL_CLICK click = PlayPanelClick(area, m_pPlayThread->GetPlayState());
    // Sound off goes ahead of a command; a command of 0 means that the click has no effect in the
    // present play state.
    if (click.SoundOff)
        SendAllSoundOff();
    else if (click.Command != 0)
        m_pApp->m_EditorPlayer.OnPlayCommand(click.Command, click.Value, PLAY_PANEL_SENDER);
}

// The pressed area is not remembered, so both repeat commands go out with 0 on each release of the
// left button, wherever the press was.
void CDialogPlayControlSong::OnLButtonUp()
{
    if (!m_pApp)
        return;
    m_pApp->m_EditorPlayer.OnPlayCommand(PLAY_COMMAND_TEMPO_REPEAT, 0, PLAY_PANEL_SENDER);
    m_pApp->m_EditorPlayer.OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, 0, PLAY_PANEL_SENDER);
}

void CDialogPlayControlSong::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        OnLButtonDown(CPoint(at.x(), at.y()));
    }
    // The base class gets the event as well, after the panel has acted on it.
    CDialog::mousePressEvent(event);
}

void CDialogPlayControlSong::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
    CDialog::mouseReleaseEvent(event);
}
