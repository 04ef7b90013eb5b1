// What the panel pages ask of the sound dialogs: the program installs the hooks of the panel
// windows (CPanelWindows) with the filter, sound-mode, MFX and style-filter dialogs.
#pragma once

class CMiruvoApp;
class CPanelWindows;
class CWnd;

void InstallSoundDialogHooks(CPanelWindows* panels, CMiruvoApp* app, CWnd* parent);
