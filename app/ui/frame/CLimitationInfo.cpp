/*
 * Fills one dialog layout with the texts, buttons and result values of a chosen case.
 * DoDataExchange calls BuildInfoText, which also sets the member result values, and then puts the
 * texts into the controls and hides the buttons without text. A click hands the stored value of
 * its button to ApplyResult, which turns it into m_Result and ends the dialog. BuildInfoText
 * therefore has to run before a button can give a meaningful result.
 */
#include "app/ui/frame/CLimitationInfo.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CListBox.h"

BEGIN_MESSAGE_MAP(CLimitationInfo, CDialog)
    ON_BN_CLICKED(IDC_BUTTON_LEFT, OnButtonLeft)
    ON_BN_CLICKED(IDC_BUTTON_CENTRE, OnButtonCentre)
    ON_BN_CLICKED(IDC_BUTTON_RIGHT, OnButtonRight)
END_MESSAGE_MAP()

CLimitationInfo::CLimitationInfo(CFrameApplication* application, int caseNumber, short instrumentId)
    : CDialog(IDD_LIMITATION_INFO), m_Case(caseNumber), m_pApplication(application)
{
    // Without an application the instrument stays null, and BuildInfoText then leaves both
    // instrument names empty.
    if (m_pApplication)
        m_pInstrument = m_pApplication->FindInstrument(instrumentId);
}

// Clears all outputs first, so a case only sets what it uses. Buttons left empty are hidden by
// DoDataExchange, so their result values need no setting.
void CLimitationInfo::BuildInfoText(const char* product, CString& title, CString lines[kMaxLines], int& lineCount,
                                    CString buttons[3])
{
    title.Empty();
    for (int i = 0; i < kMaxLines; ++i)
        lines[i].Empty();
    for (int i = 0; i < 3; ++i)
        buttons[i].Empty();
    lineCount = 0;
    // Keeps lineCount one above the highest index written. The index is not checked and has to
    // stay below kMaxLines; the cases here go up to 6.
    auto line = [&](int index, const CString& text) {
        lines[index] = text;
        lineCount = std::max(lineCount, index + 1);
    };
    // The arguments go on to a printf-style Format, so strings have to be passed as const char*,
    // as product, longText and modelText are.
    auto format = [](const char* pattern, auto... args) {
        CString text;
        text.Format(pattern, args...);
        return text;
    };
    CString longName, modelName;
    if (m_pApplication && m_pInstrument)
        m_pApplication->GetInstrumentNames(m_pInstrument, &longName, &modelName);
    // These pointers look into the two strings above, which must stay alive and unchanged while
    // the titles and lines are formatted.
    const char* longText = longName;
    const char* modelText = modelName;

    switch (m_Case) {
    case 0:
    case 1: {
        const char* x = m_Case == 0 ? "equalizer" : "MFX assignment";
        title = "Limitation of the MIDI Implementation of the QL series";
        line(0, format("%s should send the modified %s settings with MIDI messages to", product, x));
        line(1, "the QL. While the MIDI Implementation of the QL supports MIDI messages");
        // The pattern adds the plural s itself, so x gives "equalizers" or "MFX assignments".
        line(2, format("for the %ss of the song and the style parts, it is not possible to", x));
        line(3, format("send MIDI messages for the %ss of the tone parts (UP1, LWR, etc.). ", x));
        line(4, "");
        line(5, "For your information: Despite this limitation in the MIDI implementation, the");
        line(6, format("settings of the %s will be saved in performances generated with %s", x, product));
        buttons[0] = "Send anyway";
        m_LeftResult = 1;
        buttons[2] = "Do not send";
        m_RightResult = 0;
        m_bCheckShown = 1;
        break;
    }
    case 2: {
        title = "Check the MIDI settings of the instrument(s)";
        CString mode = m_pApplication ? m_pApplication->GetOperationModeName(m_pApplication->GetOperationMode())
                                      : CString();
        line(0, format("Current mode of %s: ", product) + "\"" + mode + "\"");
        line(1, "");
        line(2, "Do you want to start with a check of the MIDI settings in your instrument(s)?");
        line(3, format("(to be sure that the MIDI settings in your instrument support the mode of %s)", product));
        buttons[0] = "Start now";
        m_LeftResult = 1;
        buttons[1] = "Start later";
        m_CentreResult = 0;
        buttons[2] = "Start never";
        // The value -1 makes ApplyResult set m_DoNotShow itself, so this case needs no check box.
        m_RightResult = -1;
        m_bCheckShown = 0;
        break;
    }
    case 3:
        title = format("Please Check if there is a MIDI Feedback (Loop) in instrument %s %s", longText, modelText);
        line(0, "Check if the MIDI THRU in the MIDI settings of the instrument is enabled");
        line(1, "and if it is enabled, please disable the MIDI THRU in the MIDI settings.");
        buttons[1] = "Ok";
        m_CentreResult = 1;
        m_bCheckShown = 0;
        break;
    case 4:
    case 5: {
        // The text carries its own trailing space because the patterns have none after %s: case 4
        // reads "performance list into the QL", case 5 "performance list (with the external
        // styles) into the QL".
        const char* y = m_Case == 4 ? "" : "(with the external styles) ";
        title = "Comparison of Performance Lists";
        line(0, format("%s expects that in the meantime the user loaded [manually] the selected", product));
        line(1, format("performance list %sinto the QL.", y));
        line(2, format("Now %s will read the content of the performance list in the QL and compare its", product));
        line(3, format("content with the performance list %scurrently loaded in %s", y, product));
        line(4, "");
        line(5, "Obviuously you can only continue with your work if the performance lists");
        line(6, format("in the QL and in %s are identical!", product));
        buttons[0] = "Start Check";
        m_LeftResult = 1;
        buttons[2] = "Cancel";
        m_RightResult = 0;
        m_bCheckShown = 1;
        break;
    }
    case 6:
        title = format("Harmovia in %s %s", longText, modelText);
        line(0, "The status of the Harmovia cannot be sent with MIDI messages to the QL.");
        line(1, "The status can only be received. So please enable/disable the Harmovia");
        line(2, format(" in the instrument and after you have done it, %s will sync automatically to", product));
        line(3, "the new settings in the instrument. ");
        line(4, format("If you enable/disable the Harmovia only in %s, your selection will be ", product));
        line(5, "overwritten a few seconds later with the current settings of the instrument.");
        buttons[1] = "Ok";
        m_CentreResult = 1;
        m_bCheckShown = 1;
        break;
    case 7:
        title = format("Type of Harmovia in %s %s", longText, modelText);
        line(0, "The type of the Harmovia cannot be sent/received with MIDI messages");
        line(1, "Please select the type of the Harmovia in the instrument and select");
        line(2, format("the same type here in %s as well as the settings of %s will be ", product, product));
        line(3, format("used in performances and performance lists created with %s.", product));
        buttons[1] = "Ok";
        m_CentreResult = 1;
        m_bCheckShown = 1;
        break;
    case 8:
        title = format("File Format of Performance Lists in %s %s", longText, modelText);
        line(0, "The file format of the performance lists of the Zorvan QL 3 and the ");
        line(1, "Zorvan QL - 4m are identical.");
        line(2, format("%s will use the Algorithms of the QL-4m to read/write the performance", product));
        line(3, "lists of the Zorvan QL 3.");
        line(4, "If you detect any problems with the file format, please send the performance");
        line(5, CString("list to ") + kMakerSupportMail + " to get the problem analyzed and solved!");
        buttons[1] = "Ok";
        m_CentreResult = 1;
        m_bCheckShown = 1;
        break;
    case 11:
        title = "Software Configuration";
        line(0, "The toolbars seem to be responsible for the last crash ");
        line(1, "during the start of the application.");
        line(2, "");
        line(3, "Therefore the toolbars will be disabled now and");
        line(4, "the application will be started without toolbars!");
        buttons[1] = "Ok";
        m_CentreResult = 1;
        m_bCheckShown = 1;
        break;
    case 12:
        title = "Connection between instrument and PC";
        line(0, "There are two different connection modes for the communication");
        line(1, format("between %s and the %s %s:", product, longText, modelText));
        line(2, " - external MIDI/USB interface (connected to the MIDI ports of the instrument)");
        line(3, " - direct connection with USB (connected to the USB port of the instrument)");
        line(4, " ");
        line(5, "Please select with the buttons below how you connected your instrument to the PC.");
        buttons[0] = "MIDI / USB";
        // The three buttons return 2, 3 and 4 as m_Result, so here 2 is a choice and not the
        // refusal that it means in the cases with a Cancel button.
        m_LeftResult = 2;
        buttons[1] = "USB only";
        m_CentreResult = 3;
        buttons[2] = "not connected";
        m_RightResult = 4;
        m_bCheckShown = 0;
        break;
    // Cases 9 and 10 have no label of their own and come here too, with an empty title and no
    // lines.
    default:
        // A case without texts still needs a way out: OK ends it like a refusal (result 2).
        buttons[1] = "OK";
        m_CentreResult = 0;
        m_bCheckShown = 0;
        break;
    }
}

void CLimitationInfo::BuildDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* list = AddControl<CListBox>(IDC_INFO_LINES);
    list->setMinimumSize(620, 150);
    // The list only shows text, so it takes neither a selection nor the keyboard focus.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list);
    layout->addWidget(AddControl<QCheckBox>(IDC_DO_NOT_SHOW, "Do not show this message again"));
    auto* buttons = new QHBoxLayout;
    const int ids[3] = {IDC_BUTTON_LEFT, IDC_BUTTON_CENTRE, IDC_BUTTON_RIGHT};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            buttons->addStretch(1);
        CButton* button = AddButton(ids[i], "");
        button->setMinimumWidth(130);
        QSizePolicy policy = button->sizePolicy();
        // A hidden button keeps its place in the row, so a lone centre button stays in the middle
        // instead of sliding to an edge.
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

void CLimitationInfo::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // This tests the flag as the previous pass left it, since BuildInfoText sets it further down.
    // On the first pass it is still 0 and the check box is not exchanged.
    if (m_bCheckShown)
        DDX_Check(dx, IDC_DO_NOT_SHOW, m_DoNotShow);

    CString title, lines[kMaxLines], buttons[3];
    int lineCount = 0;
    // Runs on every exchange, in both directions, and so sets the result values and refills the
    // controls each time.
    BuildInfoText("VEXA", title, lines, lineCount, buttons);
    const int ids[3] = {IDC_BUTTON_LEFT, IDC_BUTTON_CENTRE, IDC_BUTTON_RIGHT};
    for (int i = 0; i < 3; ++i) {
        QWidget* button = GetDlgItem(ids[i]);
        if (!button)
            continue;
        // An empty text means that the case does not use the button.
        button->setVisible(!buttons[i].IsEmpty());
        SetWidgetText(button, buttons[i]);
    }
    if (QWidget* check = GetDlgItem(IDC_DO_NOT_SHOW))
        check->setVisible(m_bCheckShown != 0);
    SetWindowText(title);
    if (auto* list = GetDlgItemAs<CListBox>(IDC_INFO_LINES)) {
        list->ResetContent();
        for (int i = 0; i < lineCount; ++i) {
            int index = list->AddString(lines[i]);
            list->SetItemData(index, static_cast<DWORD_PTR>(i));
        }
    }
}

// Maps a button's value to m_Result: 1 stays 1, 0 becomes 2, 2 to 4 pass through, and -1 stays -1.
// A value outside these leaves the dialog open.
void CLimitationInfo::ApplyResult(int value)
{
    switch (value) {
    case 1:
        m_Result = 1;
        // The base class is named explicitly because this class's own OnOK and OnCancel are empty;
        // calling those would leave the dialog open.
        CDialog::OnOK();
        break;
    case 0:
        m_Result = 2;
        CDialog::OnCancel();
        break;
    case 2:
    case 3:
    case 4:
        m_Result = value;
        CDialog::OnOK();
        break;
    case -1:
        m_Result = -1;
        // "Start never" counts as a ticked "Do not show" box, although case 2 hides that box.
        m_DoNotShow = 1;
        CDialog::OnCancel();
        break;
    default:
        break;
    }
}

void CLimitationInfo::OnButtonLeft()
{
    // Only a provisional value: ApplyResult overwrites it for each value it handles. In case 0,
    // "Send anyway" has m_LeftResult 1 and ends with m_Result 1.
    m_Result = 0;
    ApplyResult(m_LeftResult);
}

void CLimitationInfo::OnButtonCentre()
{
    m_Result = 1;
    ApplyResult(m_CentreResult);
}

void CLimitationInfo::OnButtonRight()
{
    // In case 0, "Do not send" has m_RightResult 0, which ApplyResult turns back into m_Result 2
    // and a cancel.
    m_Result = 2;
    ApplyResult(m_RightResult);
}
