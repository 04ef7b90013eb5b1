// The string table of DriverSettings: every visible text, in eight languages, wide (UTF-16). The
// language follows the user's locale; anything else than the seven others is English.
#pragma once

#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

#include "platform/base/Types.h"

enum class DrvLanguage { English, Japanese, German, Spanish, French, Italian, Dutch, Portuguese };

// The first of the locale's user-interface languages that the table has; English when none.
DrvLanguage DrvLanguageOf(const QLocale& locale);
// The language of the default locale (the system's unless a test set another).
DrvLanguage DrvCurrentLanguage();

// The string of the id in the language; false when the table has none.
bool LoadDrvString(UINT id, std::u16string* text, DrvLanguage language);
bool LoadDrvString(UINT id, std::u16string* text);
// The string in the current language; a null QString when the table has none.
QString DrvString(UINT id);

// Every occurrence of what replaced by with.
std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with);

// The name that "__MODEL__" stands for.
constexpr std::u16string_view kDrvModelName = u"Zorvan Arranger";
