/*
 * Installs the scripted modal, file dialog and shell objects between two clearings of the resource
 * registries, and drops them in reverse order of their making.
 */
#include "tests/support/UiTestWorld.h"

#include "platform/gdi/BitmapResources.h"
#include "platform/ui/CursorResources.h"

void ResetWindowRegistries()
{
    ResetBitmapResources();
    ResetCursorResources();
}

UiTestWorld::UiTestWorld()
{
    ResetWindowRegistries();
    m_Modals = std::make_unique<ModalScript>();
    m_FileDialogs = std::make_unique<ScriptedFileDialogs>();
    m_Shell = std::make_unique<ScriptedShell>();
}

UiTestWorld::~UiTestWorld()
{
    m_Shell.reset();
    m_FileDialogs.reset();
    m_Modals.reset();
    ResetWindowRegistries();
}
