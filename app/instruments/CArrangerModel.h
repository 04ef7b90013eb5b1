// What the instrument base and the MIDI threads ask of the QL arranger, which derives from
// CInstrument and implements this interface: the layout of its parts, the set-up of its model and
// parts, the names and roles of its parts, its part-parameter and configuration sends, its change
// marks, its panel pages and its processing thread. CInstrument::GetArrangerModel gives it for a QL
// arranger object, null for every other instrument.
#pragma once

#include <cstdio>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CDC;
class CInstrumentApplication;
class CInstrumentPart;
class CMiruvoView;
class CWorkspaceSettings;
struct PANEL_PAGE_TYPE;
struct PANEL_RECT;
struct PARAMETER_MESSAGE_TYPE;
struct PART_LUT;
struct SOUND_TYPE;

class CArrangerModel {
public:
    // The parts of all three models: song parts 0 to 15; style parts 0, 1, 2, 4, 6, 7, 8, 9; tone
    // parts 16 up to the part count, playing on the channels of parts 3, 5, 10 to 15.
    static bool IsSongPart(int part);
    static bool IsStylePart(int part);
    static bool IsTonePart(int part, int partCount, int* channelPart);
    static int MapTonePartToChannelPart(int part);

    // Model and parts (CInstrument::InitByType, InitPart, ResetPartLut).
    virtual int InitModel(int type, CInstrumentApplication* app) = 0;
    virtual void InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app) = 0;
    virtual void InitPartMapRecord(CInstrumentPart* part, PART_LUT* lut, int keep, int drumFlag, int unused,
                                   CInstrumentApplication* app) = 0;
    virtual bool IsSoundAllowedForPart(const SOUND_TYPE* sound, const CInstrumentPart* part) const = 0;

    // Names and roles.
    virtual void GetPartName(int part, int mode, CString* longName, CString* shortName) = 0;
    virtual void FormatPartName(int labelKind, CString* text, bool shortForm, int number, int subPart,
                                const CWorkspaceSettings* settings) = 0;
    virtual int MapPartForOperationMode(int mode, int position) = 0;

    // Change marks.
    virtual void MarkAllPartsModified() = 0;
    virtual void MarkPartModified(int part) = 0;
    virtual void MarkPartGroupModified(int part) = 0;
    virtual void MarkEffectPagesChanged() = 0;

    // Messages: part parameters, the configuration, a part's settings, effects, requests.
    virtual int SendParameterGroup(int part, int subPart, int value, int data, const int* values,
                                   PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app) = 0;
    virtual int SendConfiguration(int mask, int part, int effectType, int styleMode, int outputKind, FILE* file,
                                  int option, CInstrumentApplication* app) = 0;
    virtual int SendSinglePartParameter(CInstrumentPart* part, int subPart, int entry, int mode, FILE* report,
                                        DWORD groupMask, CInstrumentApplication* app) = 0;
    virtual void SetPartSound(CInstrumentPart* part, int key, CInstrumentApplication* app) = 0;
    virtual void UpdatePartEffect(CInstrumentPart* part, CInstrumentApplication* app) = 0;
    virtual int GetEffectTypeParameterCount(int code, int type) = 0;
    virtual CString GetMfxTypeName(int index) const = 0;
    virtual bool FormatParameterValue(int type, int value, int extra, CString* text) = 0;
    virtual bool RequestVersion(CInstrumentApplication* app) = 0;
    virtual int RunMidiCheckWizard(CInstrumentApplication* app) = 0;

    // Panel pages.
    virtual bool IsPageAvailable(const PANEL_PAGE_TYPE* page, int argument, CInstrumentApplication* app) = 0;
    virtual int GetPageLayout(CMiruvoView* view, CInstrumentApplication* app) = 0;
    virtual int DrawPage(CDC* dc, CMiruvoView* view, CInstrumentApplication* app) = 0;
    virtual int DispatchPageCommand(CMiruvoView* view, int x, int y, UINT flags, int control,
                                    CInstrumentApplication* app) = 0;
    virtual int RefreshPartStrip(CMiruvoView* view) = 0;
    // A press at a panel point of the view: a mixer page selects the strip under it (its entry, or
    // -1) and gives the panel rectangle to repaint (left -1: none); -1 for every other page.
    virtual int MixerControlHitTest(CMiruvoView* view, int x, int y, PANEL_RECT* redraw) = 0;

    // Ends the worker of the long sends after the send it runs, which leaves out what it has not
    // sent yet (bounded); later sends start it again.
    virtual void StopJobs() = 0;

    // The processing thread.
    virtual void StartProcessThread(CInstrumentApplication* app) = 0;
    virtual void StopProcessThread() = 0;
    virtual void NameProcessThread() = 0;

protected:
    ~CArrangerModel() = default;
};
