// The change from one operation mode to another: leaving the old mode and entering the new one,
// with the check of the MIDI settings the entered mode offers.
#pragma once

class CMiruvoApp;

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
