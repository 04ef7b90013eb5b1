// The settings block: status rules, the registry value MidiInLite, one block for all devices.
#include "tests/driver/DriverWorld.h"

#include <cstring>

using namespace tqmx;

namespace {

// Clears the block before the defaults go in, so bytes that SetDefaultSettings leaves alone are
// zero. The tests compare whole blocks with memcmp, where a single undefined byte would make equal
// settings differ.
DRIVER_SETTINGS Defaults()
{
    DRIVER_SETTINGS block;
    std::memset(&block, 0, sizeof(block));
    SetDefaultSettings(&block);
    return block;
}

// Reads the stored value back past the driver. A value counts as present when it exists, is a
// REG_DWORD and holds exactly 4 bytes; otherwise the result is 0. A stored 0 and a missing value
// therefore differ only in *present, which callers must look at as well.
ULONG RegistryMidiInLite(bool* present)
{
    ULONG type = 0;
    std::vector<UCHAR> data;
    *present = KmRegistryGetValue(kCommonKey, u"MidiInLite", &type, &data) && type == REG_DWORD && data.size() == 4;
    ULONG value = 0;
    if (*present)
        std::memcpy(&value, data.data(), 4);
    return value;
}

// Makes the key first, because a test may store a value before any device has started and created
// it. The ASSERT ends this helper alone, not the test that calls it.
void SetRegistryMidiInLite(ULONG value)
{
    KmRegistryEnsureKey(kCommonKey);
    std::vector<UCHAR> data(4);
    std::memcpy(data.data(), &value, 4);
    ASSERT_TRUE(KmRegistrySetValue(kCommonKey, u"MidiInLite", REG_DWORD, data));
}

} // namespace

// Enabled is compared as a truth value, so 5 and 1 are the same. Value matters only when both
// pairs are enabled: {0, 1} equals {0, 7}, but {1, 1} differs from {1, 7}.
TEST(SettingsRules, PairsCompareByEnabledThenValue)
{
    const struct {
        SETTING_PAIR a, b;
        bool equal;
    } cases[] = {
        {{0, 1}, {0, 7}, true},  {{1, 7}, {1, 7}, true},  {{1, 1}, {1, 7}, false},
        {{1, 7}, {0, 7}, false}, {{5, 7}, {1, 7}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlagValueEqual(c.a, c.b), c.equal) << c.a.Enabled << "/" << c.a.Value << " " << c.b.Enabled << "/"
                                                     << c.b.Value;
}

// The expected status is a sum: 1 for a changed run field while the settings are in use, 2 for a
// changed start field whether in use or not. Both together give 3 with InUseCount 1, but 2 with
// InUseCount 0. Switches compare as booleans, and the spare and reserved words do not count as
// changes.
TEST(SettingsRules, StatusByWhatChangedAndWhetherTheSettingsAreInUse)
{
    const struct {
        const char* what;
        void (*change)(DRIVER_SETTINGS*);
        LONG inUse;
        ULONG status;
    } cases[] = {
        {"nothing", [](DRIVER_SETTINGS*) {}, 0, 0},
        {"run level", [](DRIVER_SETTINGS* b) { b->RunLevel = 9; }, 0, 0},
        {"run level while in use", [](DRIVER_SETTINGS* b) { b->RunLevel = 9; }, 1, 1},
        {"switch as boolean", [](DRIVER_SETTINGS* b) { b->RunSwitchA = 7; }, 1, 0},
        {"spare", [](DRIVER_SETTINGS* b) { b->RunSpare = 3; }, 1, 0},
        {"reserved word", [](DRIVER_SETTINGS* b) { b->Reserved[12] = 3; }, 1, 0},
        {"MidiInLite", [](DRIVER_SETTINGS* b) { b->MidiInLite = 1; }, 0, 2},
        {"start option", [](DRIVER_SETTINGS* b) { b->StartOptionB = 1; }, 0, 2},
        {"both while in use", [](DRIVER_SETTINGS* b) { b->MidiInLite = 1; b->RunPairB = {1, 4}; }, 1, 3},
        {"both", [](DRIVER_SETTINGS* b) { b->MidiInLite = 1; b->RunPairB = {1, 4}; }, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case, with Current and Pending both at the defaults, so the
        // status reflects this one change and nothing left by the case before.
        CSettingsStore store;
        KeInitializeSpinLock(&store.Lock);
        store.Current = Defaults();
        store.Pending = Defaults();
        store.InUseCount = c.inUse;
        DRIVER_SETTINGS_IO io{};
        io.Block = Defaults();
        c.change(&io.Block);
        EXPECT_EQ(StoreSettings(&store, &io), c.status);
        // Pending takes the block byte for byte whatever the status is, including fields that did
        // not count as a change.
        EXPECT_EQ(std::memcmp(&store.Pending, &io.Block, sizeof(DRIVER_SETTINGS)), 0);
        // The start fields of Current are never written.
        EXPECT_EQ(store.Current.MidiInLite, 0u);
        EXPECT_EQ(store.Current.StartOptionB, 0u);
    }
}

// The number is padded to three digits, so 4 gives the suffix 004. Length counts bytes without the
// terminating null: the link name has 12 characters of prefix and 11 of device name, 23 in all,
// which makes 46 bytes.
TEST(SettingsRules, ControlDeviceNamesRunFrom001)
{
    CONTROL_DEVICE_NAMES names;
    FormatControlDeviceNames(&names, 4, DRIVER_NAME);
    EXPECT_EQ(std::u16string(names.DeviceName), u"\\Device\\Tqmx4402004");
    EXPECT_EQ(std::u16string(names.LinkName), u"\\DosDevices\\Tqmx4402004");
    EXPECT_EQ(names.LinkNameString.Length, 2 * 23);
}

using DriverSettings = DriverWorld;

// Starting a device is enough to create the common key; no write is needed. A successful read
// answers with Status 1, unlike a write, whose Status tells what changed.
TEST_F(DriverSettings, ReadingBeforeAnyWriteGivesTheDefaultsAndMakesTheKeys)
{
    PlugNew();
    EXPECT_TRUE(KmRegistryKeyExists(kCommonKey));
    DRIVER_SETTINGS_IO io{};
    ULONG returned = 0;
    ASSERT_EQ(SettingsRequest(1, IOCTL_READ_SETTINGS, &io, &returned), STATUS_SUCCESS);
    EXPECT_EQ(returned, sizeof(DRIVER_SETTINGS_IO));
    EXPECT_EQ(io.Status, 1u);
    DRIVER_SETTINGS defaults = Defaults();
    EXPECT_EQ(std::memcmp(&io.Block, &defaults, sizeof(defaults)), 0);
    EXPECT_EQ(Sim(0).AlternateSetting(), 0u);
}

// Each step changes a copy of the defaults, not the block of the step before. Start fields are
// compared with the value in effect since the device started, so writing MidiInLite 1 twice
// answers 2 both times, and going back to 0 answers 0.
TEST_F(DriverSettings, WriteStatusesThroughTheControlDevice)
{
    PlugNew();
    const struct {
        const char* what;
        void (*change)(DRIVER_SETTINGS*);
        ULONG status;
        ULONG registry;
    } steps[] = {
        {"run fields only", [](DRIVER_SETTINGS* b) { b->RunLevel = 2; b->RunSwitchB = 1; }, 0, 0},
        {"Light Load on", [](DRIVER_SETTINGS* b) { b->MidiInLite = 1; }, 2, 1},
        {"the same again", [](DRIVER_SETTINGS* b) { b->MidiInLite = 1; }, 2, 1},
        {"Light Load back", [](DRIVER_SETTINGS* b) { b->MidiInLite = 0; }, 0, 0},
        {"spare and reserved", [](DRIVER_SETTINGS* b) { b->RunSpare = 8; b->Reserved[0] = 1; }, 0, 0},
        {"high bits of MidiInLite", [](DRIVER_SETTINGS* b) { b->MidiInLite = 0x10001; }, 2, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        DRIVER_SETTINGS_IO io{};
        io.Block = Defaults();
        step.change(&io.Block);
        // A value the driver does not answer with. Without it, a request that left Status
        // untouched would pass in the steps that expect 0.
        io.Status = 77;
        ASSERT_EQ(SettingsRequest(1, IOCTL_WRITE_SETTINGS, &io), STATUS_SUCCESS);
        EXPECT_EQ(io.Status, step.status);
        bool present = false;
        // The registry gets the low 16 bits: 0x10001 is stored as 1, while the read below still
        // returns the full 0x10001 from the block.
        EXPECT_EQ(RegistryMidiInLite(&present), step.registry);
        EXPECT_TRUE(present);
        // A read gives the block written last, not the one in effect.
        DRIVER_SETTINGS_IO back{};
        ASSERT_EQ(SettingsRequest(1, IOCTL_READ_SETTINGS, &back), STATUS_SUCCESS);
        DRIVER_SETTINGS expected = Defaults();
        step.change(&expected);
        EXPECT_EQ(std::memcmp(&back.Block, &expected, sizeof(expected)), 0);
    }
}

// Buffers smaller than DRIVER_SETTINGS_IO are refused with the same status as no buffer at all.
// The handle itself is open and valid here, so STATUS_INVALID_HANDLE tells about the buffer.
TEST_F(DriverSettings, ATooShortBufferCountsAsMissing)
{
    PlugNew();
    HANDLE handle = nullptr;
    ASSERT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), STATUS_SUCCESS);
    UCHAR small[16] = {};
    ULONG returned = 0;
    EXPECT_EQ(KmDeviceIoControl(handle, IOCTL_READ_SETTINGS, small, 16, small, 16, &returned), STATUS_INVALID_HANDLE);
    EXPECT_EQ(KmDeviceIoControl(handle, IOCTL_WRITE_SETTINGS, nullptr, 0, nullptr, 0, &returned),
              STATUS_INVALID_HANDLE);
    KmCloseFile(handle);
}

TEST_F(DriverSettings, LightLoadChoosesTheAlternateSettingAtTheNextStart)
{
    int slot = PlugNew();
    DRIVER_SETTINGS_IO io{};
    io.Block = Defaults();
    io.Block.MidiInLite = 1;
    ASSERT_EQ(SettingsRequest(1, IOCTL_WRITE_SETTINGS, &io), STATUS_SUCCESS);
    // The write changes nothing on the running device; the new alternate setting is chosen when
    // the same simulated device is plugged in again below.
    EXPECT_EQ(Sim(0).AlternateSetting(), 0u);
    m_Host.Unplug(slot, false);
    int again = m_Host.Plug(&Sim(0));
    ASSERT_TRUE(m_Host.Started(again));
    EXPECT_EQ(Sim(0).AlternateSetting(), 1u);
    DRIVER_SETTINGS_IO back{};
    ASSERT_EQ(SettingsRequest(1, IOCTL_READ_SETTINGS, &back), STATUS_SUCCESS);
    EXPECT_EQ(back.Block.MidiInLite, 1u);
    // Now in effect: the same value answers 0.
    ASSERT_EQ(SettingsRequest(1, IOCTL_WRITE_SETTINGS, &io), STATUS_SUCCESS);
    EXPECT_EQ(io.Status, 0u);
}

// 0x10001 selects setting 1 and 0x10000 selects setting 0, because the upper half is cut off. With
// 2 the start fails, so there is no alternate setting to check. Each case uses a new device, which
// carries no setting over from the last one.
TEST_F(DriverSettings, RegistryValuesAreReadAsTheirLow16Bits)
{
    const struct {
        ULONG stored;
        UCHAR alternate;
        bool starts;
    } cases[] = {{0x10001, 1, true}, {0x10000, 0, true}, {2, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetRegistryMidiInLite(c.stored);
        CSimUsbMidiDevice& sim = NewDevice();
        int slot = m_Host.Plug(&sim);
        EXPECT_EQ(m_Host.Started(slot), c.starts);
        if (c.starts) {
            EXPECT_EQ(sim.AlternateSetting(), c.alternate);
        }
        m_Host.Unplug(slot, false);
    }
}

TEST_F(DriverSettings, AStartResetsTheRunFields)
{
    PlugNew();
    DRIVER_SETTINGS_IO io{};
    io.Block = Defaults();
    io.Block.RunLevel = 9;
    io.Block.StartOptionA = 0;
    ASSERT_EQ(SettingsRequest(1, IOCTL_WRITE_SETTINGS, &io), STATUS_SUCCESS);
    // The 2 comes from StartOptionA alone. RunLevel changed too, but with no stream open it adds
    // nothing.
    EXPECT_EQ(io.Status, 2u);
    // The first device stays plugged in. Starting a second one resets the shared block,
    // StartOptionA included: RunLevel goes from 9 back to 5 and StartOptionA from 0 back to 1.
    PlugNew();
    DRIVER_SETTINGS_IO back{};
    ASSERT_EQ(SettingsRequest(2, IOCTL_READ_SETTINGS, &back), STATUS_SUCCESS);
    EXPECT_EQ(back.Block.RunLevel, 5u);
    EXPECT_EQ(back.Block.StartOptionA, 1u);
}

// The block is written through device 3 and read through all four. The last reserved word is set
// as well, to show that the whole block is shared and not just the fields with a meaning.
TEST_F(DriverSettings, FourDevicesShareOneBlock)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_Host.Started(PlugNew()));
    DRIVER_SETTINGS_IO io{};
    io.Block = Defaults();
    io.Block.RunPairA = {1, 42};
    io.Block.Reserved[69] = 0xABCD;
    ASSERT_EQ(SettingsRequest(3, IOCTL_WRITE_SETTINGS, &io), STATUS_SUCCESS);
    for (int number = 1; number <= 4; ++number) {
        DRIVER_SETTINGS_IO back{};
        ASSERT_EQ(SettingsRequest(number, IOCTL_READ_SETTINGS, &back), STATUS_SUCCESS);
        EXPECT_EQ(std::memcmp(&back.Block, &io.Block, sizeof(io.Block)), 0) << number;
    }
}

TEST_F(DriverSettings, PowerDownSavesMidiInLite)
{
    int slot = PlugNew();
    {
        // Changes Pending directly, since a write request would itself store the value and hide
        // whether the power-down does. The inner scope releases the lock before the power-down,
        // which needs the same store.
        CSettingsStore* store = GetSettingsStore();
        CSpinLockGuard guard(&store->Lock);
        store->Pending.MidiInLite = 1;
    }
    m_Host.SetDevicePower(slot, PowerDeviceD3);
    bool present = false;
    EXPECT_EQ(RegistryMidiInLite(&present), 1u);
    m_Host.SetDevicePower(slot, PowerDeviceD0);
}
