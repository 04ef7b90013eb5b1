// Pictures of both dialogs in English and German, for a person to look at: written only when
// DRVSETTINGS_SHOTS names a folder. Without it the dialogs still render, and must not be empty.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include "drvsettings/CDrvPropDlg.h"
#include "drvsettings/DrvSettingsIds.h"
#include "tests/drvsettings/DrvTestSupport.h"

namespace {

// Renders the settings dialog and the dialog that appears without a device, once per language, and
// checks that each picture exists and is wider than 200 pixels. Install first lays down the readme
// files and the registry text below the test's own folder. Each language pass then sets one fake
// device present and later absent, and a queued script step grabs and closes whatever dialog
// DoModal brings up.
class ShotsTest : public DrvSettingsTest {
protected:
    void Shoot(QDialog* dialog, const std::string& name)
    {
        QPixmap picture = dialog->grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 200);
        const char* folder = std::getenv("DRVSETTINGS_SHOTS");
        if (folder && *folder) {
            // The folder is not created here: if it does not exist, save returns false and the
            // test fails.
            EXPECT_TRUE(picture.save(QString::fromStdString(std::string(folder) + "/" + name + ".png")));
        }
    }

    void Install()
    {
        QDir().mkpath(QString::fromStdString(Path("install/Readme")));
        for (const char* code : {"EN", "DE"}) {
            QFile readme(QString::fromStdString(Path("install/Readme/Readme_") + code + ".htm"));
            ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(QString::fromStdString(Path("registry")));
        QFile file(QString::fromStdString(Path("registry/KernelRegistry.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The default value, written as @, must name the folder that holds Readme, because the
        // readme path is built from it: install plus /Readme/Readme_EN.htm.
        std::string text =
            "[\\Registry\\Machine\\Software\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\\TQDV4402]\n"
            "@=sz:" + Path("install") + "\nversion=sz:1.0.2\n";
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
};

TEST_F(ShotsTest, BothDialogsInEnglishAndGerman)
{
    Install();
    struct Language {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* suffix;
    };
    for (const Language& l : {Language{QLocale::English, QLocale::UnitedStates, "en"},
                              Language{QLocale::German, QLocale::Germany, "de"}}) {
        SetLanguage(l.language, l.territory);
        m_Control.At(1).present = true;
        m_Control.m_Pending.MidiInLite = 1;
        {
            // The step has to be queued before DoModal, which returns only after something has
            // closed the dialog.
            ModalScript script;
            script.Push([&](QDialog* dialog) {
                Shoot(dialog, std::string("settings-") + l.suffix);
                ClickDlgItem(dialog, IDCANCEL);
            });
            CDrvPropDlg dialog;
            dialog.SetDefaultDevices();
            dialog.DoModal();
        }
        // Taking the device away makes the same dialog class show its other form, which is closed
        // with OK instead of Cancel.
        m_Control.At(1).present = false;
        {
            ModalScript script;
            script.Push([&](QDialog* dialog) {
                Shoot(dialog, std::string("nodevice-") + l.suffix);
                ClickDlgItem(dialog, IDOK);
            });
            CDrvPropDlg dialog;
            dialog.SetDefaultDevices();
            dialog.DoModal();
        }
    }
}

}  // namespace
