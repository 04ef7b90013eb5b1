/*
 * Exercises the frame's secondary windows (about box, busy window, progress window, information
 * screen and splash window) and the callbacks that answer through the application. Modal windows
 * are driven by a script queued before DoModal, and the others are opened, changed and destroyed
 * directly. Backgrounds are drawn into images and compared pixel by pixel with the bitmap
 * resources. Some tests set state that outlives their windows, such as the application's main
 * window pointer or the message hook, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

#include "app/ui/frame/Frame.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

// Exposes the background drawing, so that it can be drawn into a picture of any size.
template <class Window>
class Exposed : public Window {
public:
    using Window::OnEraseBkgnd;

    // Resizes the window to the picture's size first, because OnEraseBkgnd gets a device context
    // but no size. The near-black fill gives pixels the drawing leaves out a known colour.
    QImage Background(int width, int height)
    {
        this->resize(width, height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(1, 1, 1));
        QPainter painter(&image);
        CDC dc(&painter);
        OnEraseBkgnd(&dc);
        return image;
    }
};

// Converts to the format Background() uses, so that pixel values of both can be compared directly.
// The id must name an existing bitmap, as the result of the lookup is not tested.
QImage Picture(UINT id)
{
    return FindBitmapResource(id)->Image().convertToFormat(QImage::Format_RGB32);
}

// Without such a list box the text stays empty, so the caller's comparison fails instead of the
// test crashing.
CString ListLine(CWnd& window, int id, int index)
{
    CString text;
    if (auto* list = window.GetDlgItemAs<CListBox>(id))
        list->GetText(index, text);
    return text;
}

}  // namespace

TEST(AboutBox, ShowsVersionProductAndLink)
{
    FakeFrameApplication app;
    CAboutDlg about;
    ModalScript script;
    CString version, build, product;
    bool linkIsMember = false;
    int productPixels = 0;
    // The script has to be queued before DoModal, which does not return until the window closes.
    // Texts and sizes are copied out while the controls exist and are compared afterwards.
    script.Push([&](QDialog* window) {
        about.GetDlgItemText(IDC_VERSION, version);
        about.GetDlgItemText(IDC_BUILD, build);
        SaveScreenshot(window, "about");
        about.GetDlgItemText(IDC_PRODUCT_NAME, product);
        productPixels = about.m_Static.font().pixelSize();
        // Compares addresses: the dialog's control must be the member object itself, not a second
        // widget with the same id.
        linkIsMember = about.GetDlgItem(IDC_LINK) == static_cast<QWidget*>(&about.m_Link);
        // Ends the modal loop; without this click DoModal would keep waiting.
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_STREQ(version, "V 2.7");
    EXPECT_STREQ(build, "Build 113");
    EXPECT_STREQ(product, "VEXA");
    EXPECT_EQ(productPixels, about.m_Font.GetQFont().pixelSize());
    EXPECT_TRUE(linkIsMember);
    EXPECT_STREQ(about.m_Link.m_Link, "");  // the link is its text
    EXPECT_EQ(about.m_Link.text(), QString::fromLatin1(kMakerWebAddress));
    // Once the dialog has closed, the member object is still there but has no window any more.
    EXPECT_EQ(about.m_Link.GetSafeHwnd(), nullptr);
}

namespace {

// Counts the paint events of a window and its controls.
class PaintCounter : public QObject {
public:
    // Filters at the application, because a filter on the window alone would not see the paint
    // events of its controls. The destructor takes the filter out again before the object goes
    // away.
    explicit PaintCounter(QWidget* window) : m_Window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    // Returns false for each event, so counting does not change how the widgets are painted.
    // Objects that are no widgets give a null cast and are not counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == m_Window || m_Window->isAncestorOf(widget)))
            ++m_Paints;
        return false;
    }

    QWidget* m_Window;
    int m_Paints = 0;
};

}  // namespace

TEST(AboutBox, PaintsOnlyWhenSomethingChanged)
{
    FakeFrameApplication app;
    CAboutDlg about;
    ModalScript script;
    // Starts at -1 so that a script that did not run fails the check for a positive count.
    int settled = -1;
    int idle = -1;
    int productPixels = 0;
    script.Push([&](QDialog* window) {
        PaintCounter counter(window);
        // Shown and painted: the first paint; then every event the window has posted is handled
        // until nothing is left, and further rounds of the event loop paint nothing. A window
        // whose paint asks for the next one paints in every round.
        ProcessUntil([&counter] { return counter.m_Paints > 0; }, 5000);
        auto drain = [] {
            for (int round = 0; round < 10; ++round) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        drain();
        settled = counter.m_Paints;
        drain();
        // The difference counts the paints of the second drain alone: with 3 paints settled and
        // still 3 afterwards, idle is 0.
        idle = counter.m_Paints - settled;
        productPixels = about.m_Static.font().pixelSize();
        // The same font again: nothing to redraw.
        about.m_Static.SetFont(&about.m_Font, TRUE);
        int before = counter.m_Paints;
        // A repaint that SetFont had asked for would be handled in these rounds and raise the
        // count.
        drain();
        EXPECT_EQ(counter.m_Paints, before);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_GT(settled, 0);
    EXPECT_EQ(idle, 0);  // a paint never asks for the next one
    EXPECT_EQ(productPixels, about.m_Font.GetQFont().pixelSize());
}

namespace {

// Invalidates itself (also at once) in every paint.
class SelfInvalidating : public CWndT<QWidget> {
public:
    int m_Paints = 0;

protected:
    // Asks for a repaint in three ways while painting: later through Invalidate, at once through
    // RedrawWindow and UpdateWindow. If one of them got through, the paint would call itself or
    // the count would grow without end.
    void OnPaint() override
    {
        ++m_Paints;
        Invalidate();
        RedrawWindow();
        UpdateWindow();
        DefaultPaint();
    }
};

}  // namespace

TEST(Painting, AWindowsOwnInvalidationInItsPaintIsDropped)
{
    SelfInvalidating window;
    window.resize(50, 50);
    window.MarkCreated(false);
    window.show();
    ProcessUntil([&] { return window.m_Paints > 0; });
    // The condition is never true, so this runs the event loop for the whole 200 ms. The first
    // wait lets the paints of showing the window settle; the second must add none.
    ProcessUntil([] { return false; }, 200);
    int painted = window.m_Paints;
    ProcessUntil([] { return false; }, 200);
    EXPECT_EQ(window.m_Paints, painted);
    window.Invalidate();  // outside a paint it still asks for one
    EXPECT_TRUE(ProcessUntil([&] { return window.m_Paints > painted; }));
    window.DestroyWindow();
}

// The logo is drawn at its own size for a client width of 500 and scaled in proportion to other
// widths, 10 pixels below the top and centred. Its corner colour marks where the drawing starts
// and ends.
TEST(AboutBox, LogoScalesWithTheClientWidth)
{
    Exposed<CAboutDlg> about;
    QImage logo = Picture(IDB_VEXA_LOGO);
    const QRgb border = logo.pixel(0, 0);
    for (int width : {500, 1000, 460}) {
        SCOPED_TRACE(width);
        QImage image = about.Background(width, 400);
        // Width 1000 gives scale 2 and width 460 gives 0.92; the sizes below are cut to whole
        // pixels, not rounded.
        double scale = width / 500.0;
        int w = static_cast<int>(logo.width() * scale);
        int h = static_cast<int>(logo.height() * scale);
        // Centres a logo narrower than the window: at width 500 a 300-pixel logo would start at x
        // = 100. A logo at least as wide as the window starts at 0.
        int x = w < width ? (width - w) / 2 : 0;
        EXPECT_EQ(image.pixel(x, 10), border);
        EXPECT_EQ(image.pixel(x + w - 1, 10 + h - 1), border);
        EXPECT_NE(image.pixel(x + w, 10), border);
        EXPECT_NE(image.pixel(x, 9), border);
        EXPECT_NE(image.pixel(x, 10 + h), border);
        if (x > 0)
            EXPECT_NE(image.pixel(x - 1, 10), border);
        else
            EXPECT_EQ(w, width);  // as wide as the window: drawn from the left edge
    }
}

TEST(BusyWindow, ShowsTheTextAndTheBackgroundAndHidesThePictures)
{
    Exposed<CDialogBusyDisplay> busy;
    EXPECT_EQ(busy.m_BitmapId, 651);
    ASSERT_TRUE(busy.Open("Reconnecting MIDI devices", IDB_VEXA_LOGO));
    EXPECT_STREQ(ListLine(busy, IDC_STATUS_LIST, 0), "Reconnecting MIDI devices");
    EXPECT_EQ(busy.GetDlgItemAs<CListBox>(IDC_STATUS_LIST)->GetCount(), 1);
    // isHidden asks whether the control itself was hidden, so the answer does not depend on the
    // parent window being visible.
    EXPECT_TRUE(busy.GetDlgItem(IDC_BUSY_PICTURE)->isHidden());
    EXPECT_TRUE(busy.GetDlgItem(IDC_BUSY_LOGO)->isHidden());
    EXPECT_EQ(busy.m_Background.GetSafeHandle(), FindBitmapResource(IDB_VEXA_LOGO).get());
    SaveScreenshot(&busy, "busy");

    // A negative picture number changes the text and leaves the picture as it was; both -1 and -2
    // are tried before a real id replaces the background.
    busy.SetText("Exit mode \"Live\"", -1);
    EXPECT_STREQ(ListLine(busy, IDC_STATUS_LIST, 0), "Exit mode \"Live\"");
    EXPECT_EQ(busy.m_BitmapId, static_cast<int>(IDB_VEXA_LOGO));
    busy.SetText("Next", -2);
    EXPECT_EQ(busy.m_BitmapId, static_cast<int>(IDB_VEXA_LOGO));
    busy.SetText("Background", IDB_BUSY_BACKGROUND);
    EXPECT_EQ(busy.m_Background.GetSafeHandle(), FindBitmapResource(IDB_BUSY_BACKGROUND).get());
    SaveScreenshot(&busy, "busy-background");

    // The background is stretched over the whole window.
    QImage background = Picture(IDB_BUSY_BACKGROUND);
    QImage image = busy.Background(busy.width(), busy.height());
    EXPECT_EQ(image.pixel(0, 0), background.pixel(0, 0));
    // The opposite corner is compared as well, since the first corner would also match a picture
    // drawn unscaled.
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1),
              background.pixel(background.width() - 1, background.height() - 1));
    busy.DestroyWindow();
    EXPECT_EQ(busy.GetDlgItem(IDC_STATUS_LIST), nullptr);
}

TEST(BusyWindow, WithoutAPictureTheTextStillShows)
{
    CDialogBusyDisplay busy;
    // No bitmap has this id: opening must still succeed, with no background picture but with the
    // text in its list.
    ASSERT_TRUE(busy.Open("Working", 9999));
    EXPECT_EQ(busy.m_Background.GetSafeHandle(), nullptr);
    EXPECT_STREQ(ListLine(busy, IDC_STATUS_LIST, 0), "Working");
    busy.DestroyWindow();

    CDialogBusyDisplay fresh;
    // With -1 on a new window the number set at construction stays, and the picture control is
    // still hidden.
    ASSERT_TRUE(fresh.Open("Start", -1));
    EXPECT_EQ(fresh.m_BitmapId, 651);
    EXPECT_FALSE(fresh.GetDlgItem(IDC_BUSY_PICTURE)->isVisible());
    fresh.DestroyWindow();

    // Step -2 (open and close at once) sets no background: the pictures show.
    CDialogBusyDisplay closing;
    ASSERT_TRUE(closing.Open("Closing", -2));
    EXPECT_EQ(closing.m_Background.GetSafeHandle(), nullptr);
    EXPECT_TRUE(closing.GetDlgItem(IDC_BUSY_PICTURE)->isVisible());
    EXPECT_TRUE(closing.GetDlgItem(IDC_BUSY_LOGO)->isVisible());
    SaveScreenshot(&closing, "busy-pictures");
    closing.DestroyWindow();
}

TEST(ProgressWindow, SendsEachNewPercentageOnce)
{
    CDialogProgress progress;
    ASSERT_TRUE(progress.Open());
    EXPECT_EQ(progress.m_LastPosition, 0);
    EXPECT_TRUE(progress.m_Bar.isVisible());
    // Positions set while opening are already counted, so the check below works with the
    // difference.
    int before = progress.m_Bar.PositionsSet();
    progress.SetProgress(40, 0);
    // The repeated 40 equals the last position and must not reach the bar a second time.
    progress.SetProgress(40, 0);
    EXPECT_EQ(progress.m_Bar.PositionsSet(), before + 1);
    EXPECT_EQ(progress.m_Bar.GetPos(), 40);
    progress.SetProgress(60, 0);
    EXPECT_EQ(progress.m_Bar.GetPos(), 60);
    EXPECT_TRUE(progress.m_Bar.styleSheet().contains(QStringLiteral("#ff6400")));
    EXPECT_TRUE(progress.m_Bar.styleSheet().contains(QStringLiteral("#ffffff")));
    SaveScreenshot(&progress, "progress");
    progress.DestroyWindow();
    EXPECT_EQ(progress.m_Bar.GetSafeHwnd(), nullptr);
}

TEST(ProgressWindow, PictureOnlyFlagTakesEffectAtTheNextOpening)
{
    CDialogProgress progress;
    // The second argument is the picture-only flag. Set before the window exists, it is kept and
    // decides at Open whether the bar shows and which picture is loaded.
    progress.SetProgress(0, 1);
    ASSERT_TRUE(progress.Open());
    EXPECT_FALSE(progress.m_Bar.isVisible());
    EXPECT_EQ(progress.m_Picture.GetSafeHandle(), FindBitmapResource(IDB_PROGRESS_PICTURE_ONLY).get());
    SaveScreenshot(&progress, "progress-picture-only");
    progress.SetProgress(30, 0);  // stored for the next opening
    EXPECT_FALSE(progress.m_Bar.isVisible());
    progress.DestroyWindow();

    // Opening the same object again applies the flag stored by the last SetProgress and starts the
    // position at 0, although 30 was set before.
    ASSERT_TRUE(progress.Open());
    EXPECT_TRUE(progress.m_Bar.isVisible());
    EXPECT_EQ(progress.m_Picture.GetSafeHandle(), FindBitmapResource(IDB_PROGRESS_PICTURE).get());
    EXPECT_EQ(progress.m_LastPosition, 0);
    progress.DestroyWindow();
}

TEST(ProgressWindow, IsPlacedByTheMainWindowsSize)
{
    CWndT<QWidget> main;
    main.resize(800, 600);
    main.MarkCreated(false);
    TestApp()->m_pMainWnd = &main;
    CDialogProgress progress;
    ASSERT_TRUE(progress.Open());
    CRect mainRect, own;
    main.GetWindowRect(&mainRect);
    progress.GetWindowRect(&own);
    // The expected place uses just the sizes: an 800-wide main window and a 400-wide progress
    // window give left = 200. The main window's own left and top are not added.
    EXPECT_EQ(own.left, (mainRect.Width() - own.Width()) / 2);
    EXPECT_EQ(own.top, (mainRect.Height() - own.Height()) / 2);
    progress.DestroyWindow();
    // The application outlives this test, so its pointer to the local window must be cleared.
    TestApp()->m_pMainWnd = nullptr;
}

TEST(ProgressWindow, PictureKeepsItsAspectRatioOverTheBackground)
{
    Exposed<CDialogProgress> progress;
    ASSERT_TRUE(progress.Open());
    QImage frame = Picture(IDB_PROGRESS_FRAME);
    QImage background = Picture(IDB_PROGRESS_BACKGROUND);
    QImage picture = Picture(IDB_PROGRESS_PICTURE);
    // A tall window: the picture fills the inset's width, the background shows below it.
    QImage tall = progress.Background(404, 304);
    EXPECT_EQ(tall.pixel(0, 0), frame.pixel(0, 0));
    EXPECT_EQ(tall.pixel(2, 2), picture.pixel(0, 0));
    // The height follows the width: a 200 x 100 picture would be drawn 400 x 200. The check reads
    // 4 pixels below that edge, clear of any blending from scaling.
    int drawnHeight = static_cast<int>(picture.height() * 400.0 / picture.width());
    EXPECT_EQ(tall.pixel(200, 2 + drawnHeight + 4), background.pixel(0, 0));
    EXPECT_EQ(tall.pixel(401, 299), background.pixel(0, 0));
    EXPECT_NE(tall.pixel(402, 150), background.pixel(0, 0));  // the frame's edge
    // A wide window: the picture fills the inset's height, the background shows to its right.
    QImage wide = progress.Background(1004, 174);
    int drawnWidth = static_cast<int>(picture.width() * 170.0 / picture.height());
    EXPECT_EQ(wide.pixel(2, 2), picture.pixel(0, 0));
    EXPECT_EQ(wide.pixel(2 + drawnWidth + 4, 50), background.pixel(0, 0));
    progress.DestroyWindow();
}

TEST(ProgressWindow, ApplicationDrivesItByPositionAndTotal)
{
    CDialogProgress progress;
    // Position 0 opens the window if the total is positive; 0 of 0 does not. A negative position
    // closes it, and other positions just move the bar of an open window: 50 of 200 gives 25.
    ProgressDialogUpdate(progress, 0, 0, 0);
    EXPECT_EQ(progress.GetSafeHwnd(), nullptr);
    ProgressDialogUpdate(progress, 5, 10, 0);  // not open: nothing
    EXPECT_EQ(progress.GetSafeHwnd(), nullptr);
    ProgressDialogUpdate(progress, 0, 200, 0);
    ASSERT_NE(progress.GetSafeHwnd(), nullptr);
    ProgressDialogUpdate(progress, 50, 200, 0);
    EXPECT_EQ(progress.m_Bar.GetPos(), 25);
    // Positions whose product with 100 leaves 32 bits.
    ProgressDialogUpdate(progress, 30000000, 40000000, 0);
    EXPECT_EQ(progress.m_Bar.GetPos(), 75);
    ProgressDialogUpdate(progress, 2147483647, 2147483647, 0);
    EXPECT_EQ(progress.m_Bar.GetPos(), 100);
    ProgressDialogUpdate(progress, -1, 200, 0);
    EXPECT_EQ(progress.GetSafeHwnd(), nullptr);

    ProgressDialogUpdate(progress, 0, 10, 1);  // picture only
    EXPECT_FALSE(progress.m_Bar.isVisible());
    progress.DestroyWindow();

    // The quotient is cut towards zero (33.3 becomes 33), negative positions keep their sign, a
    // total of 0 gives 0 instead of a division, and a result above the int range stops at its
    // largest value.
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(-50, 200), -25);
    EXPECT_EQ(ProgressPercent(7, 0), 0);
    EXPECT_EQ(ProgressPercent(2147483647, 1), 2147483647);
}

TEST(InformationScreen, CannotBeClosedByTheUser)
{
    CInfoDisplay info;
    ASSERT_TRUE(info.Create(IDD_INFO_DISPLAY));
    CString title;
    info.GetWindowText(title);
    EXPECT_STREQ(title, "MIRUVO Information Screen");
    ScriptedMessageBoxes boxes;
    // Escape, Return and close() are each answered by one message box, which makes the three
    // counted below, and the window stays open after them.
    SendKey(&info, Qt::Key_Escape);
    SendKey(&info, Qt::Key_Return);
    info.close();
    EXPECT_TRUE(info.isVisible());
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.LastText(), "This information screen will be closed automatically\nif the task is completed.\n"
                                "You must not close it manually!");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
    // The program itself can still take the window down; the refusal applies to the user's ways of
    // closing it.
    EXPECT_TRUE(info.DestroyWindow());
    EXPECT_FALSE(info.isVisible());
}

namespace {

// A window that counts the input it gets.
class CInputCounter : public CWndT<QWidget> {
public:
    int m_Keys = 0;
    int m_Moves = 0;

protected:
    // The handlers just count, so a count of 0 means that the event did not arrive at all.
    void keyPressEvent(QKeyEvent*) override { ++m_Keys; }
    void mouseMoveEvent(QMouseEvent*) override { ++m_Moves; }
};

}  // namespace

TEST(SplashWindow, InputClosesItAndIsNotPassedOn)
{
    // Routes the application's messages through the splash window's filter, as the input sent
    // below goes to another window. The hook is taken out at the end so that later tests get their
    // input unfiltered.
    SetTestPreTranslate([](MSG* msg) { return CSplashWnd::PreTranslateAppMessage(msg); });
    CSplashWnd splash;
    ASSERT_TRUE(splash.Create());
    // A second Create on an object whose window is open is refused.
    EXPECT_FALSE(splash.Create());
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, &splash);
    EXPECT_EQ(splash.size(), QSize(480, 280));
    QRect screen = splash.screen()->availableGeometry();
    // One pixel of tolerance covers the halving of odd sizes.
    EXPECT_NEAR(splash.geometry().center().x(), screen.center().x(), 1);
    QImage shown = SaveScreenshot(&splash, "splash");
    EXPECT_EQ(shown.pixel(0, 0), Picture(IDB_SPLASH).pixel(0, 0));

    CInputCounter target;
    target.resize(50, 50);
    target.setMouseTracking(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A mouse move reaches its target and leaves the splash window open; a key press closes it.
    QApplication::sendEvent(&target, &move);
    EXPECT_EQ(target.m_Moves, 1);
    EXPECT_NE(splash.GetSafeHwnd(), nullptr);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The key that closes the splash window is consumed: the target counts no key until the same
    // event is sent again below.
    QApplication::sendEvent(&target, &key);
    EXPECT_EQ(target.m_Keys, 0);
    EXPECT_EQ(splash.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(splash.isVisible());

    // Without a splash window shown, input passes.
    QApplication::sendEvent(&target, &key);
    EXPECT_EQ(target.m_Keys, 1);
    SetTestPreTranslate(nullptr);
}

TEST(SplashWindow, ClosesItselfAfterOneSecond)
{
    CSplashWnd splash;
    ASSERT_TRUE(splash.Create());
    // The limit is well above the one second so that a slow machine does not fail the test.
    EXPECT_TRUE(ProcessUntil([&] { return splash.GetSafeHwnd() == nullptr; }, 3000));
    EXPECT_FALSE(splash.isVisible());
    // The object lives on and can show the window again.
    ASSERT_TRUE(splash.Create());
    splash.DestroyWindow();
}

TEST(SplashWindow, DestructorClearsTheClassPointer)
{
    {
        // The inner scope destroys the object while its window is still open. Were the class
        // pointer left set, the message filter called below would use a dead object.
        CSplashWnd splash;
        ASSERT_TRUE(splash.Create());
    }
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    MSG msg;
    msg.message = WM_KEYDOWN;
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&msg));
}

TEST(MiruvoCallbacks, AnswerThroughTheApplication)
{
    // With no application object both callbacks answer 1; the progress callback's answer turns to
    // 0 once there is one.
    EXPECT_EQ(OnProgressBarUpdate(5, 10), 1);  // no application yet
    EXPECT_EQ(OnConnectDevice(0, 1), 1);
    FakeFrameApplication app;
    EXPECT_EQ(OnProgressBarUpdate(5, 10), 0);
    EXPECT_EQ(OnConnectDevice(0, 1), 1);
    app.m_PortsPresent = false;
    EXPECT_EQ(OnConnectDevice(0, 2), 0);
    // The first argument chooses the question: 0 asks whether the ports are present, 1 asks the
    // user to edit them, and another value gives -1 and leaves no entry in the call log.
    EXPECT_EQ(OnConnectDevice(1, 3), 0);
    app.m_PortsConfirmed = true;
    EXPECT_EQ(OnConnectDevice(1, 3), 1);
    EXPECT_EQ(OnConnectDevice(2, 1), -1);
    EXPECT_EQ(app.m_Calls, (std::vector<std::string>{"progress 5 10 bar", "present 1", "present 2", "edit 3", "edit 3"}));
}
