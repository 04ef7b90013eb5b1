// The conversion check of a folder of style files: every file whose name ends in "." and the
// extension (case ignored; folders left out) is read with the style library's check under its own
// name, in name order, with its text dump beside it and the rule logs "_ErrorCollection.<kind>.log"
// (emptied first); the counters of each style and their totals go to the statistics "_Logfile.log"
// (written anew), the totals also to "_LogHistory.log" (appended).
#pragma once

#include <cstdio>
#include <functional>

#include "platform/base/CString.h"
#include "stylelib/ConversionErrors.h"

struct STYLE_FOLDER_RESULT {
    int Failed = 0;
    int Succeeded = 0;
    bool StatisticsWritten = false;  // false: the statistics file could not be made, nothing was read
};

class CStyleFolderCheck {
public:
    // Told once the statistics file is made (or could not be), before the first style.
    std::function<void()> OnStart;
    // Told before each style is read, with its file name.
    std::function<void(const char* name)> OnStyle;
    // Shows a message (the statistics file cannot be made).
    std::function<void(const char* text)> ShowMessage;

    // folder ends with '/'.
    STYLE_FOLDER_RESULT Run(const CString& folder, const char* extension);

    // The three rows of one style's counters (number 1 and up, its file name and read result) or of
    // the totals (number 0): a row shows its counters only when its total is above 0, each framed
    // by "*" when it is above 0; a failed read shows "ERROR!!!!  (Error n)" on every row.
    static void WriteRows(FILE* out, int number, const char* name, int result, const CONVERSION_ERRORS& errors);
};
