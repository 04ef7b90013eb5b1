// The calls of start-up, shutdown and the application's services into the operation-mode changes,
// the transport and the arrangers (their replies, styles and lists). Those that do nothing in this
// program say so.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CMiruvoApp;
class CInstrumentQL;

// Enters the mode (the configuration sent to every enabled arranger when sendConfiguration, the
// loop probes, internal THRU restarted, the threads' priority requests, the panes and toolbars of
// the mode). Problems of single instruments are reported and the change goes on: always true.
bool ChangeOperationMode(CMiruvoApp* app, int mode, bool sendConfiguration, bool openEditorFile, bool updateDisplays,
                         bool offerSettingsCheck);
// The check of the MIDI settings offered for each enabled QL arranger whose ports are open (notice
// 2); "Start now" runs its check.
void OfferMidiCheck(CMiruvoApp* app);
// Leaves the operation mode: refused (false, with its box) unless the task state is 1 or 11, or
// when the user keeps unsaved changes.
bool ExitOperationMode(CMiruvoApp* app);

// The transport: the playback thread ("Play Song") and what is loaded in it.
bool TransportStartPlayThread(CMiruvoApp* app);
void TransportEndPlayThread(CMiruvoApp* app);
// Whether unsaved song or style changes may be dropped (true: nothing is loaded).
bool TransportQueryClose(CMiruvoApp* app);
void TransportDetachDocuments(CMiruvoApp* app);
void TransportSetModified(CMiruvoApp* app, int mode);
// Loads a style or a song of the recent-file list; false when nothing was loaded.
bool TransportLoadStyle(CMiruvoApp* app, const char* path);
bool TransportCreateSong(CMiruvoApp* app, const char* path);

// The arranger.
BYTE ArrangerSysExRequests(CInstrumentQL* arranger);
void ArrangerSetSysExRequests(CInstrumentQL* arranger, BYTE value);
void ArrangerRequestStatus(CInstrumentQL* arranger, CMiruvoApp* app, int argument);
void ArrangerSendConnectionCheck(CInstrumentQL* arranger, bool repeat);
// The arranger's own performance lists: modified, and clearing that flag.
bool ArrangerListsModified(CInstrumentQL* arranger);
void ArrangerClearListsModified(CInstrumentQL* arranger);
// External styles: loading a root folder and its subfolders as the external styles, the count by
// kind (0 internal, 1 external, 2 performance based), the performances relying on external styles
// (the performance-based styles), the style page's switch of external styles, freeing a kind, the
// style page laid out again, the patch-name script.
void ArrangerLoadStylesFromDirectory(CInstrumentQL* arranger, CMiruvoApp* app, const CString& folder, CString* message);
int ArrangerGetStyleCount(CInstrumentQL* arranger, int kind);
int ArrangerExternalStylePerformances(CInstrumentQL* arranger);
void ArrangerSetHasExternalStyles(CInstrumentQL* arranger, bool has);
void ArrangerResizeStyleArray(CInstrumentQL* arranger, int kind);
void ArrangerLayoutStylePage(CInstrumentQL* arranger, CMiruvoApp* app);
bool ArrangerExportCubaseScript(CInstrumentQL* arranger, const char* path);
