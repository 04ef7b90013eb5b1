// The song workspace's dialogs, driven through their controls. With VEXA_SHOTS_DIR set, each test
// also saves a picture of its dialog there.
#include <cstdlib>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>

#include "app/ui/dialogs/CDialogMeasure.h"
#include "app/ui/dialogs/CInstrumentSelect.h"
#include "app/ui/dialogs/DialogIds.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/support/UiTestWorld.h"
#include "tests/support/Screenshot.h"

namespace {

void Shoot(QDialog* window, const char* name)
{
    GrabWindow(window, name);
}

// A control that is missing counts as not shown, so an EXPECT_FALSE on this also passes for an id
// the dialog does not have. isVisibleTo asks whether the control would show along with its window,
// which does not need the window itself to be on screen.
bool IsShown(QDialog* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

class DialogsTest : public UiWorldTest {
protected:
    void SetUp() override
    {
        // The index serves as type id, array place and settings key alike. Id 2 (QL-3) is the one
        // not enabled below, so the rows of the choice and the ids part from there on: rows 0, 1,
        // 2 stand for ids 0, 1, 3.
        const char* names[4] = {"Cantara-2", "QL-4m", "QL-3", "QL-6"};
        for (int id = 0; id < 4; ++id) {
            m_Instruments[id].m_TypeId = static_cast<std::int16_t>(id);
            m_Instruments[id].m_MakerName = "Zorvan";
            m_Instruments[id].m_ModelName = names[id];
            m_App.m_Instruments[id] = &m_Instruments[id];
        }
        m_App.m_Settings.GetInstrumentSettings(0)->m_Enabled = 1;
        m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
        m_App.m_Settings.GetInstrumentSettings(3)->m_Enabled = 1;
    }

    FakeInstrumentApplication m_App;
    CInstrument m_Instruments[4];
};

} // namespace

TEST_F(DialogsTest, TheInstrumentChoiceListsTheEnabledInstruments)
{
    CInstrumentSelect dialog(&m_App);
    dialog.SetInstrumentId(1);
    std::vector<std::string> rows;
    int selected = -1;
    QString title;
    // The script is queued before DoModal and works on the open dialog. It fills the locals by
    // reference, and they are compared after DoModal has returned.
    m_World.Modals().Push([&](QDialog* window) {
        Shoot(window, "instrument-select");
        title = window->windowTitle();
        auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_INSTRUMENT_COMBO));
        for (int i = 0; i < combo->count(); ++i)
            rows.push_back(combo->itemText(i).toStdString());
        selected = combo->currentIndex();
        combo->setCurrentIndex(2);  // the QL-6
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Select Instrument"), title);
    EXPECT_EQ((std::vector<std::string>{"Zorvan Cantara-2", "Zorvan QL-4m", "Zorvan QL-6"}), rows);
    EXPECT_EQ(1, selected);
    // Row 2 was chosen, but the id is 3, since the QL-3 with id 2 has no row.
    EXPECT_EQ(3, dialog.GetInstrumentId());

    // A change of the selection takes it at once; Cancel ends without further change.
    m_World.Modals().Push([&](QDialog* window) {
        qobject_cast<QComboBox*>(FindDlgItem(window, IDC_INSTRUMENT_COMBO))->setCurrentIndex(0);
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(0, dialog.GetInstrumentId());
}

TEST_F(DialogsTest, WithoutAChoiceTheInstrumentIsNone)
{
    // Without an application there are no instruments to choose from; 0xFF88 is the id for no
    // choice, and OK leaves it as it is.
    CInstrumentSelect none(nullptr);
    EXPECT_EQ(0xFF88, none.GetInstrumentId());
    m_World.Modals().PushClick(IDOK);
    EXPECT_EQ(IDOK, none.DoModal());
    EXPECT_EQ(0xFF88, none.GetInstrumentId());

    CInstrumentSelect other(&m_App);
    other.SetInstrumentId(2);  // not enabled: the first row is taken
    m_World.Modals().PushClick(IDOK);
    EXPECT_EQ(IDOK, other.DoModal());
    EXPECT_EQ(0, other.GetInstrumentId());
}

TEST_F(DialogsTest, TheSingleMeasureIsChosenWithRadioButtons)
{
    // The single mode takes the chosen measure from the first element, so 4 means that radio
    // button 4 starts checked; the other six elements are zero.
    const int values[7] = {4};
    CDialogMeasure dialog(values, MEASURE_SINGLE);
    QString title;
    // These start as the opposite of what is expected, so the test fails if the script never runs.
    bool checked = false;
    bool radios = false;
    bool boxes = true;
    m_World.Modals().Push([&](QDialog* window) {
        Shoot(window, "measure-single");
        title = window->windowTitle();
        checked = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_MEASURE_RADIO[4]))->isChecked();
        radios = IsShown(window, IDC_MEASURE_RADIO[0]);
        boxes = IsShown(window, IDC_MEASURE_CHECK[0]);
        ClickDlgItem(window, IDC_MEASURE_RADIO[3]);  // 12/8
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Select the Measure"), title);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(radios);
    EXPECT_FALSE(boxes);
    EXPECT_EQ(3, dialog.m_Index);

    m_World.Modals().Push([](QDialog* window) {
        ClickDlgItem(window, IDC_MEASURE_RADIO[6]);
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Unlike the instrument choice, a click followed by Cancel changes nothing here: the 3 of the
    // first run stays, not the 6 just clicked.
    EXPECT_EQ(3, dialog.m_Index);
}

TEST_F(DialogsTest, TheFilterSetIsChosenWithCheckBoxes)
{
    // In the filter mode each element is the state of one check box. Boxes 0 and 3 start ticked;
    // the clicks clear 0 and set 6, which leaves 3 and 6.
    const int flags[7] = {1, 0, 0, 1, 0, 0, 0};
    CDialogMeasure dialog(flags, 0);
    QString title;
    bool radios = true;
    m_World.Modals().Push([&](QDialog* window) {
        Shoot(window, "measure-filter");
        title = window->windowTitle();
        radios = IsShown(window, IDC_MEASURE_RADIO[0]);
        ClickDlgItem(window, IDC_MEASURE_CHECK[0]);  // off
        ClickDlgItem(window, IDC_MEASURE_CHECK[6]);  // on
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Style Filter: Measure"), title);
    EXPECT_FALSE(radios);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 0, 0, 1}), std::vector<int>(dialog.m_Flags, dialog.m_Flags + 7));
}
