// The public header of app/ui/frame: the main window's small windows, list controls and the folder
// chooser.
#pragma once

#include "app/ui/frame/CAboutDlg.h"
#include "app/ui/frame/CDialogBusyDisplay.h"
#include "app/ui/frame/CDialogEditName.h"
#include "app/ui/frame/CDialogLogfileText.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/CIconComboBox.h"
#include "app/ui/frame/CIconListBox.h"
#include "app/ui/frame/CInfoDisplay.h"
#include "app/ui/frame/CLimitationInfo.h"
#include "app/ui/frame/CMessageBox.h"
#include "app/ui/frame/CSplashWnd.h"
#include "app/ui/frame/CStaticLink.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/frame/MiruvoCallbacks.h"
#include "app/ui/frame/ProgressDialogUpdate.h"
#include "app/ui/frame/ShellRoutines.h"
