// The world of the DriverSettings tests: the fake control with its devices installed, private
// folders for the sockets and the driver's registry file, English unless a test asks for another
// language, scripted message boxes, modal windows and desktop opens.
#pragma once

#include <cstdlib>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "drvsettings/DriverControl.h"
#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ScriptedShell.h"
#include "tests/drvsettings/FakeDriverControl.h"

// An environment variable set for the life of the object, then put back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};

// A text of the English string table.
inline std::string English(UINT id)
{
    std::u16string text;
    LoadDrvString(id, &text, DrvLanguage::English);
    return QString::fromStdU16String(text).toStdString();
}

// The text of a dialog's label or button.
inline QString TextOf(QDialog* dialog, int id)
{
    QWidget* control = FindDlgItem(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    return QString();
}

// The "light load" check box: its state, and a click on it.
inline bool IsChecked(QDialog* dialog)
{
    auto* box = qobject_cast<QCheckBox*>(FindDlgItem(dialog, IDC_LIGHT_LOAD));
    return box && box->isChecked();
}

inline void Toggle(QDialog* dialog)
{
    if (auto* box = qobject_cast<QCheckBox*>(FindDlgItem(dialog, IDC_LIGHT_LOAD)))
        box->click();
}

class DrvSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_Runtime = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", Path("run"));
        m_Registry = std::make_unique<ScopedEnv>("VEXA_KERNEL_REGISTRY_DIR", Path("registry"));
        SetLanguage(QLocale::English, QLocale::UnitedStates);
        m_PreviousControl = SetDriverControl(&m_Control);
    }

    void TearDown() override
    {
        SetDriverControl(m_PreviousControl);
        QLocale::setDefault(QLocale::c());
    }

    static void SetLanguage(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }

    std::string Path(const std::string& name) const { return m_Folder.filePath(QString::fromStdString(name)).toStdString(); }

    // Pumps the event loop until the condition holds or a generous bound passes.
    template <class Condition>
    static bool PumpUntil(Condition condition, int boundMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > boundMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }

    QTemporaryDir m_Folder;
    FakeDriverControl m_Control;
    ScriptedMessageBoxes m_Boxes;
    ScriptedShell m_Shell;

private:
    std::unique_ptr<ScopedEnv> m_Runtime;
    std::unique_ptr<ScopedEnv> m_Registry;
    CDriverControl* m_PreviousControl = nullptr;
};
