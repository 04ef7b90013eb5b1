/*
 * Passes calls on to the application's m_EditorPlayer or to an arranger, so that callers need not
 * know those classes. Each function tests the object it is about to call first: with null a
 * command does nothing and a query answers false or 0, except TransportQueryClose, which answers
 * true. Little is added on the way: result codes become bool, a style scan gets its message text,
 * and the switch of external styles is written under the arranger's data lock.
 */
#include "app/application/ApplicationLinks.h"

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/songs/CEditorStyle.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

bool TransportStartPlayThread(CMiruvoApp* app)
{
    return app && app->m_EditorPlayer.StartPlayThread(app);
}

void TransportEndPlayThread(CMiruvoApp* app)
{
    if (app)
        app->m_EditorPlayer.EndPlayThread();
}

bool TransportQueryClose(CMiruvoApp* app)
{
    // Without an application there is nothing unsaved that could hold up closing, so null answers
    // true here, unlike the other queries.
    return !app || app->m_EditorPlayer.QueryClose();
}

void TransportDetachDocuments(CMiruvoApp* app)
{
    if (app)
        app->m_EditorPlayer.DetachDocuments();
}

void TransportSetModified(CMiruvoApp* app, int mode)
{
    // Marks the loaded song (song editor) or the loaded style (style editor); other modes mark nothing.
    if (!app)
        return;
    if (mode == OPERATION_MODE_SONG_EDITOR) {
        // The player may have no song loaded in this mode; then nothing is marked.
        if (CEditorSong* song = app->m_EditorPlayer.GetSong())
            song->SetModifiedFlag();
    } else if (mode == OPERATION_MODE_STYLE_EDITOR) {
        if (CEditorStyle* style = app->m_EditorPlayer.GetStyle())
            style->SetModifiedFlag();
    }
}

bool TransportLoadStyle(CMiruvoApp* app, const char* path)
{
    // LoadStyle answers with a code in which 0 means loaded; the comparison turns it into the bool
    // promised by the header.
    return app && app->m_EditorPlayer.LoadStyle(path, false, false) == 0;
}

bool TransportCreateSong(CMiruvoApp* app, const char* path)
{
    return app && app->m_EditorPlayer.CreateSong(path) == 0;
}

BYTE ArrangerSysExRequests(CInstrumentQL* arranger)
{
    // The same m_ConnectionCheck that ArrangerSetSysExRequests writes.
    return arranger ? arranger->m_ConnectionCheck : 0;
}

void ArrangerSetSysExRequests(CInstrumentQL* arranger, BYTE value)
{
    if (arranger)
        arranger->m_ConnectionCheck = value;
}

void ArrangerRequestStatus(CInstrumentQL* arranger, CMiruvoApp* app, int argument)
{
    if (arranger)
        arranger->RequestStatus(app, argument);
}

void ArrangerSendConnectionCheck(CInstrumentQL* arranger, bool repeat)
{
    if (arranger)
        arranger->SendConnectionCheck(repeat);
}

bool ArrangerListsModified(CInstrumentQL* arranger)
{
    return arranger && arranger->m_PerformanceLists.IsModified();
}

void ArrangerClearListsModified(CInstrumentQL* arranger)
{
    if (!arranger)
        return;
    // Both lists: the question is asked once for the arranger's lists, whichever of them changed.
    arranger->m_PerformanceLists.List().SetModified(false);
    arranger->m_PerformanceLists.Names().SetModified(false);
}

void ArrangerLoadStylesFromDirectory(CInstrumentQL* arranger, CMiruvoApp* app, const CString& folder, CString* message)
{
    // Emptied before the checks, so a caller whose arranger is null or whose folder is empty gets
    // an empty text and not an old one.
    if (message)
        message->Empty();
    if (!arranger || folder.IsEmpty())
        return;
    // The last two arguments are generate off and add on: the styles go into the external-style
    // list, and no performance list, output or counters are needed, hence the null pointers.
    const int found = arranger->LoadStylesFromDirectory(app, nullptr, nullptr, 0, nullptr, folder, "",
                                                        STYLE_CATEGORY_USER, false, true);
    if (message)
        message->Format("%d external styles found in \"%s\"", found, folder.GetString());
}

int ArrangerGetStyleCount(CInstrumentQL* arranger, int kind)
{
    return arranger ? arranger->GetStyleCount(kind) : 0;
}

int ArrangerExternalStylePerformances(CInstrumentQL* arranger)
{
    return arranger ? arranger->GetStyleCount(STYLE_KIND_PERFORMANCE) : 0;
}

void ArrangerSetHasExternalStyles(CInstrumentQL* arranger, bool has)
{
    if (!arranger)
        return;
    // The result of LockData is held in a local until the function returns, so the flag is written
    // while it is still alive. Don't shorten this to a bare call, which would drop the result
    // before the write.
    auto data = arranger->LockData();
    arranger->m_Control.m_ExternalStylesShown = has ? 1 : 0;
}

void ArrangerResizeStyleArray(CInstrumentQL* arranger, int kind)
{
    // A new size of 0 is what frees the styles of this kind.
    if (arranger)
        arranger->ResizeStyleArray(0, kind);
}

void ArrangerLayoutStylePage(CInstrumentQL* arranger, CMiruvoApp* app)
{
    if (arranger)
        arranger->LayoutStylePage(app);
}

bool ArrangerExportCubaseScript(CInstrumentQL* arranger, const char* path)
{
    return arranger && arranger->ExportCubaseScript(path);
}

