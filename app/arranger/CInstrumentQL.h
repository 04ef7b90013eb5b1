// A QL arranger: an instrument plus the arranger's own data. This holds the entry points that the
// generic instrument code calls; the arranger issues fill them in (model set-up, configuration,
// parameter messages, pages, processing thread).
#pragma once

#include <cstdio>

#include "app/instruments/CInstrument.h"

class CInstrumentQL : public CInstrument {
public:
    CInstrumentQL();
    ~CInstrumentQL();

    // The part rules of all three models: song parts 0 to 15; style parts 0, 1, 2, 4, 6, 7, 8, 9;
    // tone parts 16 up to the part count, playing on the channels of parts 3, 5, 10 to 15.
    static bool IsSongPart(int part);
    static bool IsStylePart(int part);
    static bool IsTonePart(int part, int partCount, int* channelPart);
    static int MapTonePartToChannelPart(int part);
    using CInstrument::IsTonePart;

    // Model set-up (per model); 0 success.
    int InitModel(CInstrumentApplication* app, int argument);  // the arranger's model issue fills it in
    void InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app);  // model issue
    void InitPartMapRecord(CInstrumentPart* part, PART_LUT* lut, int a, int b, int c,
                           CInstrumentApplication* app);  // model issue
    // Whether the part's sound filter lets the sound through: filter mode 1 one category (the
    // first entry of the one-entry category filter), 2 a set of categories (a category beyond the
    // filter passes), 3 and 4 one program (the first entry of the sixth and of the seventh filter);
    // any other mode lets every sound through.
    bool IsSoundAllowedForPart(const SOUND_TYPE* sound, const CInstrumentPart* part) const;
    // Part names and labels.
    void GetPartName(int part, int variant, CString* text);  // model issue
    void FormatPartName(int labelKind, CString* text, bool shortForm, int number, int subPart,
                        const CWorkspaceSettings* settings);  // model issue
    int MapPartForOperationMode(int argument, int part);      // configuration-per-mode issue
    // Change marking.
    void MarkAllPartsModified();            // model issue
    void MarkPartModified(int part);        // model issue
    void MarkPartGroupModified(int part);   // model issue
    void MarkEffectPagesChanged();          // effects issue
    int GetEffectTypeParameterCount(int effectKind, int type);  // effects issue
    // Pages of the panel views.
    bool IsPageAvailable(const PANEL_PAGE_TYPE* page, int argument, CInstrumentApplication* app);  // page issue
    int DispatchPageCommand(CMiruvoView* view, int x, int y, UINT flags, int control);  // page issue
    int DrawPage(CMiruvoView* view);                                                     // page issue
    int GetPageLayout(CMiruvoView* view);                                                // page issue
    int RefreshPartStrip(CMiruvoView* view);  // page issue: ArrangerRefreshPartStrip
    int MixerControlHitTest(CMiruvoView* view, int x, int y, UINT flags, int control);  // page issue
    // MIDI.
    void RunMidiCheckWizard(CInstrumentApplication* app);  // configuration-per-mode issue
    void StartProcessThread(CInstrumentApplication* app);  // processing-thread issue
    void StopProcessThread();                              // processing-thread issue
    void NameProcessThread();                              // processing-thread issue
    // Asks the arranger for its operating-system version and identity.
    void RequestVersion(CInstrumentApplication* app);
    // Sends.
    int SendConfiguration(int selector1, int selector2, int selector3, int selector4, int reportMode, FILE* report,
                          int option, CInstrumentApplication* app);  // configuration-send issue
    int SendSinglePartParameter(CInstrumentPart* part, int subPart, int entry, int mode, FILE* report,
                                CInstrumentApplication* app);  // configuration-send issue
    int SendParameterGroup(int part, int subPart, int entry, int value, const int* bytes,
                           PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);  // parameter-message issue
    void SetPartSound(CInstrumentPart* part, int key, CInstrumentApplication* app);  // configuration-send issue
    void UpdatePartEffect(CInstrumentPart* part, CInstrumentApplication* app);      // effects issue
};
