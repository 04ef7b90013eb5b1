/*
 * Finds the settings field that remembers the last folder of a kind, by searching a table of
 * member pointers. The caller gets the field's own address, so writing through it changes the
 * settings.
 */
#include "app/shared/FolderKinds.h"

#include "app/shared/CWorkspaceSettings.h"

namespace {

// Kind 6 has no row and kind 7 stands at index 6, so rows are matched by Kind, not position.
constexpr struct {
    int Kind;
    CString WORKSPACE_VALUES::*Folder;
} Folders[] = {
    {FOLDER_KIND_CONFIGURATION, &WORKSPACE_VALUES::m_FolderConfigurations},
    {FOLDER_KIND_SUITE_SONG, &WORKSPACE_VALUES::m_FolderSongsMiruvo},
    {FOLDER_KIND_MIDI_FILE, &WORKSPACE_VALUES::m_FolderSongsSMF},
    {FOLDER_KIND_STYLE_FILE, &WORKSPACE_VALUES::m_FolderStylesZorvan},
    {FOLDER_KIND_PERFORMANCE_LIST, &WORKSPACE_VALUES::m_FolderPerformanceLists},
    {FOLDER_KIND_YAMAHA_STYLE, &WORKSPACE_VALUES::m_FolderStylesYamaha},
    {FOLDER_KIND_USER_INSTRUMENT, &WORKSPACE_VALUES::m_FolderUserInstruments},
};

} // namespace

CString* LastFolder(WORKSPACE_VALUES* settings, int kind)
{
    if (!settings)
        return nullptr;
    for (const auto& f : Folders)
        if (f.Kind == kind)
            return &(settings->*f.Folder);
    return nullptr;
}
