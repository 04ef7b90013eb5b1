// The MIDI device dialogs over the application object's device list (virtual back-end), driven
// through their controls: the connection dialog of an instrument and of a controller (choices,
// refusals, vanished and missing devices, Cancel), the connection-problem dialog, the monitor's
// device choices, both kinds without an application, the list of all devices and the part
// initialisation's controls. With VEXA_SHOTS_DIR set, pictures of them are saved.
#include <functional>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "app/application/CMiruvoApp.h"
#include "app/ui/dialogs/CDeviceDialogApplication.h"
#include "app/ui/dialogs/CDialogDeviceMIDI.h"
#include "app/ui/dialogs/CDialogDevicesMIDI.h"
#include "app/ui/dialogs/CDialogDisconnected.h"
#include "app/ui/dialogs/CDialogInputSelectMIDI.h"
#include "app/ui/dialogs/CDialogOutputSelectMIDI.h"
#include "app/ui/dialogs/CDialogPartInit.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestWorld.h"

namespace {

// Gives null both when no control has this id and when the control is no combo box. Rows and
// Current accept that null; Choose does not, so its callers must name a combo that exists in the
// open dialog.
QComboBox* Combo(QDialog* window, int id)
{
    return qobject_cast<QComboBox*>(FindDlgItem(window, id));
}

// Reads the rows in list order, which lets the tests check the sorting too. A null combo gives no
// rows, just as an empty list does, so tests that expect an empty list start their counters at
// another value.
std::vector<std::string> Rows(QComboBox* combo)
{
    std::vector<std::string> rows;
    for (int i = 0; combo && i < combo->count(); ++i)
        rows.push_back(combo->itemText(i).toStdString());
    return rows;
}

std::string Current(QComboBox* combo)
{
    return combo ? combo->currentText().toStdString() : "";
}

// Picks an entry by its text rather than its row, so the tests do not depend on the sort order.
// Setting the index that is already current makes Qt emit no index change.
void Choose(QComboBox* combo, const char* text)
{
    const int index = combo->findText(QString::fromLatin1(text));
    // findText gives -1 for a text that is not in the list. The assertion then leaves this
    // function alone: the calling script goes on, so it still reaches its closing click and the
    // modal dialog can end.
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
}

// isVisibleTo asks whether the control would be seen once the window is, so the answer does not
// depend on the window being on the screen. A control that is missing altogether counts as not
// shown.
bool Shown(QDialog* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

// A group box keeps its caption in title() and a label in text(), hence the two casts. Other kinds
// of control, and a missing one, give the empty string.
std::string Text(QDialog* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    return "";
}

// The application object as the device dialogs see it.
class AppForDeviceDialogs : public CDeviceDialogApplication {
public:
    explicit AppForDeviceDialogs(CMiruvoApp& app) : m_App(app) {}
    CDeviceListMIDI& GetMidiDevices() override { return m_App.m_MidiDevices; }
    CInstrument* FindInstrument(int id) override { return m_App.FindInstrument(id); }
    std::vector<CInstrument*> GetInstrumentList() override
    {
        // The list has more room than entries in use: the count says how many leading slots are
        // valid, and the rest must not be handed out. The vector is a copy, but the instruments it
        // points to still belong to the application.
        return {m_App.m_InstrumentList.begin(), m_App.m_InstrumentList.begin() + m_App.m_InstrumentCount.load()};
    }
    const CWorkspaceSettings& GetSettings() override { return m_App.m_Settings; }
    bool CheckMidiInDeviceFree(int id, const char* name) override { return m_App.CheckMidiInDeviceFree(id, name); }
    bool CheckMidiOutDeviceFree(int id, const char* name) override { return m_App.CheckMidiOutDeviceFree(id, name); }
    int FindInstrumentByDeviceName(const char* name) override { return m_App.FindInstrumentByDeviceName(name); }

private:
    // Held by reference, so the application object has to outlive this adapter.
    CMiruvoApp& m_App;
};

// Sets up four instruments and one controller, of which instruments 0 and 1 and the controller
// -101 are enabled. Each test drives a dialog in the same way: it pushes a script, calls DoModal,
// which runs the script on the open window, and afterwards compares what the script collected in
// local variables.
class DeviceDialogsTest : public UiWorldTest {
protected:
    void SetUp() override
    {
        // The position in this array is the instrument's id: 0 is the Cantara-2 and 1 the QL-4m
        // that most tests open. The QL-3 and QL-6 exist but stay disabled, to show that disabled
        // instruments are left out of the choices.
        const char* models[4] = {"Cantara-2", "QL-4m", "QL-3", "QL-6"};
        for (int id = 0; id < 4; ++id) {
            CInstrument* instrument = m_App.FindInstrument(id);
            instrument->m_TypeId = static_cast<std::int16_t>(id);
            instrument->m_MakerName = "Zorvan";
            instrument->m_ModelName = models[id];
            m_App.m_InstrumentList[static_cast<size_t>(id)] = instrument;
        }
        // Has to match the number of slots filled above, since GetInstrumentList hands out exactly
        // this many pointers.
        m_App.m_InstrumentCount.store(4);
        CController& pad = m_App.m_MidiControllers[0];
        pad.m_TypeId = -101;
        pad.m_MakerName = "Keys";
        pad.m_ModelName = "Pad 49";
        m_App.m_ControllerList[0] = &pad;
        m_App.m_ControllerCount.store(1);
        // Switches every record off first, so that the enabled ones are exactly those named below,
        // whatever the settings start with.
        for (INSTRUMENT_SETTINGS& record : m_App.m_Settings.m_Instruments)
            record.m_Enabled = 0;
        Enable(0, "Cantara-2 OUT", "Cantara-2 IN");
        Enable(1, "QL-4m OUT", "QL-4m IN");
        // A controller has an IN device but no OUT device, hence the empty name.
        Enable(-101, "", "Pad 49 IN");
        // Added out of alphabetical order on purpose of the checks: the dialogs are expected to
        // show them sorted. The two USB devices stand in no record, which makes them the free
        // choices.
        m_World.AddMidiOutputs({"QL-4m OUT", "Cantara-2 OUT", "USB MIDI OUT"});
        m_World.AddMidiInputs({"QL-4m IN", "Cantara-2 IN", "USB MIDI IN", "Pad 49 IN"});
    }
    // Writes through the pointer into the application's own settings. The tests later copy a
    // record from there to hand to a dialog.
    void Enable(int id, const char* out, const char* in)
    {
        INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id);
        record->m_Enabled = 1;
        record->m_MidiOutDeviceName = out;
        record->m_MidiInDeviceName = in;
    }
    // The texts come in the order the boxes were shown, so a comparison checks number, wording and
    // order at once. Boxes add up over a test; a loop has to clear them before each case.
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& request : m_World.Boxes().Shown())
            texts.push_back(request.text);
        return texts;
    }

    // Must stay declared before m_Devices, which takes a reference to it: members are built in
    // this order and destroyed in the reverse one.
    CMiruvoApp m_App;
    AppForDeviceDialogs m_Devices{m_App};
};

} // namespace

// An instrument's dialog lists the devices sorted, selects the stored ones and writes each
// accepted choice into the record; OK hands the names back.
TEST_F(DeviceDialogsTest, AnInstrumentsDevicesAreChosenAndWrittenIntoTheRecord)
{
    // A copy: the dialog gets this record's address and writes into it, while the application's
    // settings keep the stored names.
    INSTRUMENT_SETTINGS record = *m_App.m_Settings.GetInstrumentSettings(1);
    // Separate copies of the names, so that they still hold the old devices after the dialog has
    // written new ones into the record.
    const CString out = record.m_MidiOutDeviceName, in = record.m_MidiInDeviceName;
    CDialogDeviceMIDI dialog(DEVICE_DIALOG_INSTRUMENT, 1, &out, &in, 0, 0, &record, nullptr, &m_Devices);
    std::vector<std::string> outRows, inRows;
    std::string title, outShown, inShown, inFrame;
    // Both start at the opposite of what is expected, so the checks below fail if the script never
    // ran.
    bool second = true, note = false;
    // The script has to be queued before DoModal, which does not return until the dialog is
    // closed. It captures local variables by reference, which works because DoModal runs within
    // this function.
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "device-midi-instrument");
        title = window->windowTitle().toStdString();
        outRows = Rows(Combo(window, IDC_DEVICE_FIRST));
        inRows = Rows(Combo(window, IDC_DEVICE_IN));
        outShown = Current(Combo(window, IDC_DEVICE_FIRST));
        inShown = Current(Combo(window, IDC_DEVICE_IN));
        second = Shown(window, IDC_DEVICE_SECOND);
        note = Shown(window, IDC_DEVICE_ONE_OUT_NOTE);
        inFrame = Text(window, IDC_DEVICE_IN_FRAME);
        Choose(Combo(window, IDC_DEVICE_FIRST), "USB MIDI OUT");
        Choose(Combo(window, IDC_DEVICE_IN), "USB MIDI IN");
        // Checked while the dialog is still open: an accepted choice goes into the record at once,
        // not first at OK. This is why Cancel has something to put back.
        EXPECT_EQ("USB MIDI OUT", std::string(record.m_MidiOutDeviceName.GetString()));
        EXPECT_EQ("USB MIDI IN", std::string(record.m_MidiInDeviceName.GetString()));
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    // An instrument is titled with maker and model, "Zorvan QL-4m"; the controller's dialog
    // further down shows the model alone, "Pad 49".
    EXPECT_EQ("Select MIDI Ports (Devices) for Zorvan QL-4m", title);
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 OUT", "QL-4m OUT", "USB MIDI OUT"}), outRows);
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 IN", "Pad 49 IN", "QL-4m IN", "USB MIDI IN"}), inRows);
    EXPECT_EQ("QL-4m OUT", outShown);
    EXPECT_EQ("QL-4m IN", inShown);
    EXPECT_FALSE(second);
    EXPECT_TRUE(note);
    EXPECT_EQ("Select Device for MIDI IN", inFrame);
    CString name;
    // The result is 0 when a device is selected and 1 when there is none, in which case the name
    // becomes "Not specified". It can be asked after the dialog has closed.
    EXPECT_EQ(0, dialog.GetSelectedOutDevice(&name, 0));
    EXPECT_EQ("USB MIDI OUT", std::string(name.GetString()));
    EXPECT_EQ(0, dialog.GetSelectedInDevice(&name));
    EXPECT_EQ("USB MIDI IN", std::string(name.GetString()));
    EXPECT_EQ(0u, m_World.Boxes().Count());
}

// Refusals, the same device again, a vanished device and Cancel, each over a fresh record.
TEST_F(DeviceDialogsTest, RefusedVanishedAndCancelledChoicesLeaveTheRecordRight)
{
    struct Case {
        const char* what;
        const char* storedOut;
        const char* storedIn;
        const char* chooseOut;  // null: no change
        const char* chooseIn;
        int button;
        const char* box;        // the one box expected, or null
        const char* recordOut;  // the record after the dialog
        const char* recordIn;
        const char* shownIn;    // the IN list's selection at the end
    };
    // A refused choice shows one box, leaves the record alone and sets the list back: picking
    // "Cantara-2 IN", which belongs to instrument 0, ends with "QL-4m IN" selected again. Cancel
    // restores the record but not the list: after "USB MIDI IN" is picked the list still shows it,
    // while the record is back at "Gone IN", a name that is not even in the list.
    const Case cases[] = {
        {"IN of another instrument", "QL-4m OUT", "QL-4m IN", nullptr, "Cantara-2 IN", IDOK,
         "Device \"Cantara-2 IN\"\nalready used by Zorvan Cantara-2.\nSelection not allowed!", "QL-4m OUT",
         "QL-4m IN", "QL-4m IN"},
        {"IN of a controller", "QL-4m OUT", "QL-4m IN", nullptr, "Pad 49 IN", IDOK,
         "Device \"Pad 49 IN\"\nalready used by Keys Pad 49.\nSelection not allowed!", "QL-4m OUT", "QL-4m IN",
         "QL-4m IN"},
        {"OUT of another instrument", "QL-4m OUT", "QL-4m IN", "Cantara-2 OUT", nullptr, IDOK,
         "Device \"Cantara-2 OUT\"\nalready used by Zorvan Cantara-2.\nSelection not allowed!", "QL-4m OUT",
         "QL-4m IN", "QL-4m IN"},
        {"the same device again", "QL-4m OUT", "QL-4m IN", "QL-4m OUT", "QL-4m IN", IDOK, nullptr, "QL-4m OUT",
         "QL-4m IN", "QL-4m IN"},
        {"a vanished IN device, kept", "QL-4m OUT", "Gone IN", nullptr, nullptr, IDOK, nullptr, "QL-4m OUT",
         "Cantara-2 IN", "Cantara-2 IN"},
        {"a vanished IN device, cancelled", "QL-4m OUT", "Gone IN", "USB MIDI OUT", "USB MIDI IN", IDCANCEL, nullptr,
         "QL-4m OUT", "Gone IN", "USB MIDI IN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes of the previous case would otherwise be counted with this one's.
        m_World.Boxes().Clear();
        // The application's own record is rewritten as well as the copy, so each case starts from
        // its own names and not from those an earlier case left there.
        INSTRUMENT_SETTINGS* stored = m_App.m_Settings.GetInstrumentSettings(1);
        stored->m_MidiOutDeviceName = c.storedOut;
        stored->m_MidiInDeviceName = c.storedIn;
        INSTRUMENT_SETTINGS record = *stored;
        const CString out = c.storedOut, in = c.storedIn;
        CDialogDeviceMIDI dialog(DEVICE_DIALOG_INSTRUMENT, 1, &out, &in, 0, 0, &record, nullptr, &m_Devices);
        std::string shownIn;
        m_World.Modals().Push([&](QDialog* window) {
            if (c.chooseOut)
                Choose(Combo(window, IDC_DEVICE_FIRST), c.chooseOut);
            if (c.chooseIn)
                Choose(Combo(window, IDC_DEVICE_IN), c.chooseIn);
            // Read before the button is clicked, since the click ends the dialog and the window is
            // not used after that.
            shownIn = Current(Combo(window, IDC_DEVICE_IN));
            ClickDlgItem(window, c.button);
        });
        EXPECT_EQ(c.button, dialog.DoModal());
        // Compares the whole list, so a second box fails the case just as a missing or unexpected
        // one does.
        EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, BoxTexts());
        EXPECT_EQ(c.recordOut, std::string(record.m_MidiOutDeviceName.GetString()));
        EXPECT_EQ(c.recordIn, std::string(record.m_MidiInDeviceName.GetString()));
        EXPECT_EQ(c.shownIn, shownIn);
    }
}

// With the arranger unplugged the lists are empty: the boxes say so, "Not specified" is no
// device (the record keeps its names) and Cancel keeps the stored names as well.
TEST_F(DeviceDialogsTest, EmptyListsNeitherEraseNorReplaceTheStoredNames)
{
    // The devices vanish after SetUp has stored their names in the records, so the dialog meets
    // names for which no device is left. Each unplugging is asserted, because a device left over
    // would make the lists non-empty.
    ASSERT_TRUE(VirtualMidi::Unplug("QL-4m OUT"));
    for (const char* name : {"Cantara-2 OUT", "USB MIDI OUT"})
        ASSERT_TRUE(VirtualMidi::Unplug(name));
    for (const char* name : {"QL-4m IN", "Cantara-2 IN", "USB MIDI IN", "Pad 49 IN"})
        ASSERT_TRUE(VirtualMidi::Unplug(name));
    // The devices stay unplugged for both rounds. Each round takes a new copy of the record, so
    // what the first did to its copy cannot hide a change in the second.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        m_World.Boxes().Clear();
        INSTRUMENT_SETTINGS record = *m_App.m_Settings.GetInstrumentSettings(1);
        const CString out = record.m_MidiOutDeviceName, in = record.m_MidiInDeviceName;
        CDialogDeviceMIDI dialog(DEVICE_DIALOG_INSTRUMENT, 1, &out, &in, 0, 0, &record, nullptr, &m_Devices);
        // Any value but 0 will do: it shows that the script really ran and counted the rows.
        size_t outRows = 9, inRows = 9;
        m_World.Modals().Push([&](QDialog* window) {
            if (button == IDCANCEL)
                GrabWindow(window, "device-midi-no-devices");
            outRows = Rows(Combo(window, IDC_DEVICE_FIRST)).size();
            inRows = Rows(Combo(window, IDC_DEVICE_IN)).size();
            ClickDlgItem(window, button);
        });
        EXPECT_EQ(button, dialog.DoModal());
        EXPECT_EQ(0u, outRows);
        EXPECT_EQ(0u, inRows);
        // The order matters here. The last two texts also appear when the dialog has no
        // application at all; the first two come in addition when there is one whose device list
        // is empty.
        EXPECT_EQ((std::vector<std::string>{"Cannot find any MIDI OUT devices!", "Cannot find any MIDI IN devices!",
                                            "Cannot find any MIDI IN device!", "Cannot find any MIDI OUT equipment!"}),
                  BoxTexts());
        // Holds for OK too: with nothing to select, the record keeps "QL-4m OUT" and is not
        // overwritten with "Not specified".
        EXPECT_EQ("QL-4m OUT", std::string(record.m_MidiOutDeviceName.GetString()));
        EXPECT_EQ("QL-4m IN", std::string(record.m_MidiInDeviceName.GetString()));
        CString name;
        EXPECT_EQ(1, dialog.GetSelectedInDevice(&name));
        EXPECT_EQ(1, dialog.GetSelectedOutDevice(&name, 0));
        EXPECT_EQ("Not specified", std::string(name.GetString()));
    }
}

// A controller chooses its IN device and the instrument it plays among the enabled ones; a second
// target equal to the first is refused while the dialog opens.
TEST_F(DeviceDialogsTest, AControllerChoosesItsInDeviceAndTarget)
{
    INSTRUMENT_SETTINGS record = *m_App.m_Settings.GetInstrumentSettings(-101);
    const CString out, in = "Pad 49 IN";
    // Both targets are given as instrument 1, which is the conflict to be refused. The dialog
    // keeps the first target and drops the second to -1, so the first list opens on "Zorvan
    // QL-4m".
    CDialogDeviceMIDI dialog(DEVICE_DIALOG_CONTROLLER, -101, &out, &in, 1, 1, &record, nullptr, &m_Devices);
    std::vector<std::string> targets;
    std::string title, first, firstFrame, inFrame, outBefore;
    // All three are expected to be false, so they start as true.
    bool second = true, secondFrame = true, note = true;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "device-midi-controller");
        title = window->windowTitle().toStdString();
        targets = Rows(Combo(window, IDC_DEVICE_FIRST));
        first = Current(Combo(window, IDC_DEVICE_FIRST));
        firstFrame = Text(window, IDC_DEVICE_FIRST_FRAME);
        inFrame = Text(window, IDC_DEVICE_IN_FRAME);
        second = Shown(window, IDC_DEVICE_SECOND);
        secondFrame = Shown(window, IDC_DEVICE_SECOND_FRAME);
        note = Shown(window, IDC_DEVICE_ONE_OUT_NOTE);
        Choose(Combo(window, IDC_DEVICE_FIRST), "Zorvan Cantara-2");
        Choose(Combo(window, IDC_DEVICE_IN), "USB MIDI IN");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    // The one box is that for the equal targets. Choosing the free "USB MIDI IN" adds none.
    EXPECT_EQ((std::vector<std::string>{
                  "You have selected the same instrument for both controller outputs!\nThis is not possible!"}),
              BoxTexts());
    EXPECT_EQ("Select MIDI Ports (Devices) for Pad 49", title);
    // The QL-3 and QL-6 are missing because their records are disabled. For a controller the first
    // list holds instruments, while for an instrument the same control holds OUT devices.
    EXPECT_EQ((std::vector<std::string>{"-- no instrument assigned --", "Zorvan Cantara-2", "Zorvan QL-4m"}), targets);
    EXPECT_EQ("Zorvan QL-4m", first);
    EXPECT_EQ("Select Instrument to be controlled with VEXA", firstFrame);
    EXPECT_EQ("Select Device for MIDI IN (to receive MIDI data from Pad 49)", inFrame);
    EXPECT_FALSE(second);
    EXPECT_FALSE(secondFrame);
    EXPECT_FALSE(note);
    // The row is not the target: "Zorvan Cantara-2" is row 1 but gives instrument 0, because row 0
    // stands for no instrument.
    EXPECT_EQ(0, dialog.m_Target1);
    EXPECT_EQ(-1, dialog.m_Target2);
    CString name;
    EXPECT_EQ(0, dialog.GetSelectedInDevice(&name));
    EXPECT_EQ("USB MIDI IN", std::string(name.GetString()));
    // A controller has no OUT device.
    EXPECT_EQ(1, dialog.GetSelectedOutDevice(&name, 0));
    EXPECT_EQ("Not specified", std::string(name.GetString()));
    EXPECT_EQ("", std::string(record.m_MidiOutDeviceName.GetString()));

    // "-- no instrument assigned --" is no target.
    CDialogDeviceMIDI none(DEVICE_DIALOG_CONTROLLER, -101, &out, &in, 0, -1, &record, nullptr, &m_Devices);
    // This dialog opens with target 0 and no second target, so the -1 checked below can only come
    // from the choice made here.
    m_World.Modals().Push([&](QDialog* window) {
        Choose(Combo(window, IDC_DEVICE_FIRST), "-- no instrument assigned --");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, none.DoModal());
    EXPECT_EQ(-1, none.m_Target1);
}

// The connection-problem dialog: its texts, each button's result, Enter and Escape.
TEST_F(DeviceDialogsTest, TheConnectionProblemAnswersByItsButtons)
{
    struct Case {
        int button;  // 0: Enter, -1: Escape
        int result;
    };
    // Enter acts like the reconnect button (0) and Escape like the one for later (1), so closing
    // the dialog by keyboard still gives a defined answer.
    const Case cases[] = {{IDC_DISCONNECTED_RECONNECT, 0}, {IDC_DISCONNECTED_LATER, 1}, {IDC_DISCONNECTED_SELECT, 2},
                          {IDC_DISCONNECTED_DISABLE, 3},    {0, 0},                      {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CDialogDisconnected dialog;
        const CString message = "MIDI connection of the Zorvan QL-4m with problems!";
        const CString caption = "Zorvan QL-4m: Problem with MIDI Connection";
        dialog.SetTexts(&message, &caption);
        std::string title, text;
        m_World.Modals().Push([&](QDialog* window) {
            // Takes the picture in one case only, as the window looks the same in the others.
            if (c.button == IDC_DISCONNECTED_RECONNECT)
                GrabWindow(window, "disconnected");
            title = window->windowTitle().toStdString();
            text = Text(window, IDC_DISCONNECTED_TEXT);
            if (c.button > 0)
                ClickDlgItem(window, c.button);
            else
                SendKey(window, c.button == 0 ? Qt::Key_Return : Qt::Key_Escape);
        });
        // DoModal gives IDOK even for Escape, so a caller has to read m_Result to learn the
        // answer.
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(c.result, dialog.m_Result);
        EXPECT_EQ("Zorvan QL-4m: Problem with MIDI Connection", title);
        EXPECT_EQ("MIDI connection of the Zorvan QL-4m with problems!", text);
    }
}

// The monitor's IN choice lists only the devices of enabled instruments and controllers; without
// any, the list is empty without a box and OK gives "Not specified". The OUT choice lists all.
TEST_F(DeviceDialogsTest, TheMonitorsChoicesListTheDevicesInUseOrAll)
{
    // With true the list is limited to devices of enabled records: "USB MIDI IN" is plugged in but
    // does not appear.
    CDialogInputSelectMIDI input(true, nullptr, &m_Devices);
    std::vector<std::string> inRows;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "input-select-midi");
        EXPECT_EQ(QStringLiteral("MIDI IN Monitor"), window->windowTitle());
        inRows = Rows(Combo(window, IDC_SELECT_IN));
        // "Pad 49 IN" is in use by the controller. The connection dialog refuses it to an
        // instrument, but the monitor may choose it, as listening takes the device from no one.
        Choose(Combo(window, IDC_SELECT_IN), "Pad 49 IN");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, input.DoModal());
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 IN", "Pad 49 IN", "QL-4m IN"}), inRows);
    CString name;
    EXPECT_EQ(0, input.GetSelectedDevice(&name));
    EXPECT_EQ("Pad 49 IN", std::string(name.GetString()));

    CDialogOutputSelectMIDI output(nullptr, &m_Devices);
    std::vector<std::string> outRows;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "output-select-midi");
        EXPECT_EQ(QStringLiteral("MIDI OUT Monitor"), window->windowTitle());
        outRows = Rows(Combo(window, IDC_SELECT_OUT));
        Choose(Combo(window, IDC_SELECT_OUT), "USB MIDI OUT");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, output.DoModal());
    // "USB MIDI OUT" belongs to no record and is still listed, unlike its IN counterpart above.
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 OUT", "QL-4m OUT", "USB MIDI OUT"}), outRows);
    EXPECT_EQ(0, output.GetSelectedDevice(&name));
    EXPECT_EQ("USB MIDI OUT", std::string(name.GetString()));

    // Must come after the first two dialogs, which need the enabled records. The devices stay
    // plugged in, so the empty list below results from the records alone.
    for (INSTRUMENT_SETTINGS& record : m_App.m_Settings.m_Instruments)
        record.m_Enabled = 0;
    CDialogInputSelectMIDI none(true, nullptr, &m_Devices);
    size_t rows = 9;
    m_World.Modals().Push([&](QDialog* window) {
        rows = Rows(Combo(window, IDC_SELECT_IN)).size();
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, none.DoModal());
    EXPECT_EQ(0u, rows);
    // Nothing clears the boxes in this test, so the zero covers all three dialogs.
    EXPECT_EQ(0u, m_World.Boxes().Count());
    EXPECT_EQ(1, none.GetSelectedDevice(&name));
    EXPECT_EQ("Not specified", std::string(name.GetString()));
}

// Without an application the dialogs list no device (though the system has some), say so and give
// "Not specified"; the record keeps its names.
TEST_F(DeviceDialogsTest, WithoutAnApplicationNoDeviceIsListed)
{
    INSTRUMENT_SETTINGS record = *m_App.m_Settings.GetInstrumentSettings(1);
    const CString out = record.m_MidiOutDeviceName, in = record.m_MidiInDeviceName;
    CDialogDeviceMIDI connection(DEVICE_DIALOG_INSTRUMENT, 1, &out, &in, 0, 0, &record, nullptr, nullptr);
    CDialogInputSelectMIDI input(false, &in, nullptr);
    CDialogOutputSelectMIDI output(&out, nullptr);
    // The dialogs share DoModal through their base class, but ask for the selected device under
    // different method names. The function object hides that difference from the loop.
    struct Case {
        CDialog* dialog;
        std::function<int(CString*)> selected;
        std::vector<int> lists;
        std::vector<std::string> boxes;
    };
    // The functions refer to the dialogs above, which therefore have to live as long as this
    // table. The connection dialog is asked for its IN device only.
    const Case cases[] = {
        {&connection, [&](CString* name) { return connection.GetSelectedInDevice(name); },
         {IDC_DEVICE_FIRST, IDC_DEVICE_IN},
         {"Cannot find any MIDI IN device!", "Cannot find any MIDI OUT equipment!"}},
        {&input, [&](CString* name) { return input.GetSelectedDevice(name); }, {IDC_SELECT_IN},
         {"Cannot find any MIDI IN equipment!"}},
        {&output, [&](CString* name) { return output.GetSelectedDevice(name); }, {IDC_SELECT_OUT},
         {"Cannot find any MIDI OUT equipment!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.front());
        m_World.Boxes().Clear();
        std::vector<size_t> rows;
        m_World.Modals().Push([&](QDialog* window) {
            for (int id : c.lists)
                rows.push_back(Rows(Combo(window, id)).size());
            ClickDlgItem(window, IDOK);
        });
        EXPECT_EQ(IDOK, c.dialog->DoModal());
        // Expects one zero for each list of the dialog: {0, 0} for the connection dialog, {0} for
        // the others. Had the script not run, the vector would be empty and the comparison would
        // fail.
        EXPECT_EQ(std::vector<size_t>(c.lists.size(), 0), rows);
        EXPECT_EQ(c.boxes, BoxTexts());
        CString name;
        EXPECT_EQ(1, c.selected(&name));
        EXPECT_EQ("Not specified", std::string(name.GetString()));
    }
    EXPECT_EQ("QL-4m OUT", std::string(record.m_MidiOutDeviceName.GetString()));
    EXPECT_EQ("QL-4m IN", std::string(record.m_MidiInDeviceName.GetString()));
}

// The plain list of devices shows what is plugged in, sorted and regardless of the records, so the
// USB devices appear too. Return closes it with IDOK.
TEST_F(DeviceDialogsTest, TheDeviceListShowsBothDirections)
{
    // This dialog gets the device list itself and not the application, so the test fills the list
    // before opening it.
    m_App.m_MidiDevices.Enumerate(true);
    CDialogDevicesMIDI dialog(&m_App.m_MidiDevices);
    std::vector<std::string> outs, ins;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "devices-midi");
        EXPECT_EQ(QStringLiteral("MIDI Devices"), window->windowTitle());
        // The pair is copied in each round, but it carries the address of the target vector, so
        // the rows still land in outs and ins.
        for (auto [id, rows] : {std::pair{IDC_DEVICES_OUT, &outs}, std::pair{IDC_DEVICES_IN, &ins}}) {
            auto* list = qobject_cast<QListWidget*>(FindDlgItem(window, id));
            for (int i = 0; list && i < list->count(); ++i)
                rows->push_back(list->item(i)->text().toStdString());
        }
        SendKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 OUT", "QL-4m OUT", "USB MIDI OUT"}), outs);
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 IN", "Pad 49 IN", "QL-4m IN", "USB MIDI IN"}), ins);
}

// The part initialisation's controls: the part choices, the boxes of the two modes, Select All and
// Select None; Apply ends with OK once the (empty) send is done on its worker, Cancel sends nothing.
TEST_F(DeviceDialogsTest, ThePartInitialisationsBoxesFollowTheMode)
{
    // Writes one character for each group, in id order: X is checked and x checked but disabled, a
    // dot is unchecked and _ unchecked and disabled. It relies on the check boxes having
    // consecutive ids from the first one on.
    auto checked = [](QDialog* window) {
        std::string marks;
        for (int g = 0; g < PART_INIT_GROUPS; ++g) {
            auto* box = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_PART_INIT_FIRST_CHECK + g));
            marks += box->isChecked() ? (box->isEnabled() ? 'X' : 'x') : (box->isEnabled() ? '.' : '_');
        }
        return marks;
    };
    CDialogPartInit dialog(&m_App.m_SoundModule, 0, &m_App);
    std::vector<std::string> rows, states;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "part-init-controls");
        rows = Rows(Combo(window, IDC_PART_INIT_PARTS));
        states.push_back(checked(window));
        ClickDlgItem(window, IDC_PART_INIT_SYSEX);
        states.push_back(checked(window));
        ClickDlgItem(window, IDC_PART_INIT_NONE);
        states.push_back(checked(window));
        ClickDlgItem(window, IDC_PART_INIT_ALL);
        states.push_back(checked(window));
        // Back to the other mode and Select All before the state is read, so the last string shows
        // the two steps together.
        ClickDlgItem(window, IDC_PART_INIT_CC);
        ClickDlgItem(window, IDC_PART_INIT_ALL);
        states.push_back(checked(window));
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"All Parts of Instrument", "All Tone Parts", "All Song Parts"}), rows);
    // Positions count from 0. The SysEx mode clears and disables groups 2 to 9 and leaves the rest
    // as they were. Select All and Select None touch the enabled boxes, except that Select All
    // leaves the last one, 15, unchecked; in the CC mode it gives the opening state again.
    EXPECT_EQ((std::vector<std::string>{"XXXXXXXXXXXXXXX.", "XX________XXXXX.", "..________......", "XX________XXXXX.",
                                        "XXXXXXXXXXXXXXX."}),
              states);

    // Apply: the choice taken, the dialog ends with OK after the send.
    CDialogPartInit apply(&m_App.m_SoundModule, 0, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        Choose(Combo(window, IDC_PART_INIT_PARTS), "All Tone Parts");
        // The mode is switched first. Group 10 is still checked and enabled afterwards, so the
        // next click turns it off.
        ClickDlgItem(window, IDC_PART_INIT_SYSEX);
        ClickDlgItem(window, IDC_PART_INIT_FIRST_CHECK + 10);  // CC 91 off
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, apply.DoModal());
    // The choice is read after the dialog has closed. Group 11, which nobody clicked, is checked
    // as well, to show that the click on group 10 changed that group and not its neighbour.
    EXPECT_EQ(PART_INIT_TONE_PARTS, apply.GetChoice().Part);
    EXPECT_EQ(PART_INIT_SYSEX, apply.GetChoice().Mode);
    EXPECT_EQ(0, apply.GetChoice().Groups[10]);
    EXPECT_EQ(1, apply.GetChoice().Groups[11]);
}
