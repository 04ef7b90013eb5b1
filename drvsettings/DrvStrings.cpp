/*
 * Looks up the program's texts in a constant table with one row per id and one column per
 * language. DrvLanguageOf turns a locale into a column, the two LoadDrvString forms fetch the
 * UTF-16 text, and DrvString wraps it as a QString. The placeholders __MODEL__ and __VERSION__
 * come back unreplaced; ReplaceAll is the plain substitution that can fill them. A lookup that
 * names no language works it out afresh, so a changed default locale shows in the next text
 * fetched.
 */
#include "drvsettings/DrvStrings.h"

#include <QStringList>

#include "drvsettings/DrvSettingsIds.h"

namespace {

// Must match the number of DrvLanguage values, since the enum value is the column index. A row
// with too few texts still compiles and leaves null pointers at its end, which LoadDrvString would
// then assign to a string.
constexpr int kLanguages = 8;

// The columns stand in the order of DrvLanguage: French has the value 4, so text[4] must be the
// French text. Reordering one side alone would show the wrong language.
struct DrvStringEntry {
    UINT id;
    // English, Japanese, German, Spanish, French, Italian, Dutch, Portuguese.
    const char16_t* text[kLanguages];
};

// Rows are found by id, so their order is free; of two rows with the same id only the first would
// be used.
const DrvStringEntry kStrings[] = {
    {IDS_TITLE,
     {u"__MODEL__ Driver Settings", u"__MODEL__ ドライバー設定", u"__MODEL__ Treibereinstellungen",
      u"Configuración del controlador __MODEL__", u"Paramètres du pilote __MODEL__",
      u"Impostazioni driver __MODEL__", u"__MODEL__ Stuurprogramma-instellingen",
      u"Configurações do driver __MODEL__"}},
    {IDS_DEVICE_BUSY,
     {u"Device currently used by another application.\nTo have settings take effect, quit all such "
      u"applications, then restart the application.",
      u"デバイスは他のアプリケーションで使用中です。\n設定を有効にするには、それらのアプリケーションを"
      u"すべて終了してから、アプリケーションを再起動してください。",
      u"Das Gerät wird zurzeit von einer anderen Anwendung verwendet.\nDamit die Einstellungen wirksam "
      u"werden, beenden Sie alle diese Anwendungen und starten Sie die Anwendung dann neu.",
      u"Otra aplicación está usando el dispositivo.\nPara que la configuración surta efecto, cierre "
      u"todas esas aplicaciones y vuelva a iniciar la aplicación.",
      u"L'appareil est actuellement utilisé par une autre application.\nPour que les paramètres "
      u"prennent effet, quittez toutes ces applications, puis redémarrez l'application.",
      u"Il dispositivo è attualmente utilizzato da un'altra applicazione.\nPer rendere effettive le "
      u"impostazioni, chiudere tutte queste applicazioni, quindi riavviare l'applicazione.",
      u"Het apparaat wordt momenteel door een andere toepassing gebruikt.\nSluit al deze toepassingen "
      u"af en start de toepassing daarna opnieuw om de instellingen te laten werken.",
      u"O dispositivo está sendo usado por outro aplicativo.\nPara que as configurações entrem em "
      u"vigor, feche todos esses aplicativos e reinicie o aplicativo."}},
    {IDS_SWITCH_POWER,
     {u"To have settings changes take effect, switch the power off, then on again.",
      u"設定の変更を有効にするには、電源をいったん切ってから、もう一度入れてください。",
      u"Damit die geänderten Einstellungen wirksam werden, schalten Sie das Gerät aus und wieder ein.",
      u"Para que los cambios surtan efecto, apague el dispositivo y vuelva a encenderlo.",
      u"Pour que les modifications prennent effet, éteignez l'appareil, puis rallumez-le.",
      u"Per rendere effettive le modifiche, spegnere il dispositivo e riaccenderlo.",
      u"Zet het apparaat uit en weer aan om de gewijzigde instellingen te laten werken.",
      u"Para que as alterações entrem em vigor, desligue o dispositivo e ligue-o novamente."}},
    {IDS_VERSION_LINE,
     {u"__MODEL__ Driver __VERSION__", u"__MODEL__ ドライバー __VERSION__", u"__MODEL__ Treiber __VERSION__",
      u"Controlador __MODEL__ __VERSION__", u"Pilote __MODEL__ __VERSION__", u"Driver __MODEL__ __VERSION__",
      u"__MODEL__ Stuurprogramma __VERSION__", u"Driver __MODEL__ __VERSION__"}},
    {IDS_NOTICE,
     {u"© Zorvan Musical Instruments. All rights reserved.",
      u"© Zorvan Musical Instruments. All rights reserved.",
      u"© Zorvan Musical Instruments. Alle Rechte vorbehalten.",
      u"© Zorvan Musical Instruments. Todos los derechos reservados.",
      u"© Zorvan Musical Instruments. Tous droits réservés.",
      u"© Zorvan Musical Instruments. Tutti i diritti riservati.",
      u"© Zorvan Musical Instruments. Alle rechten voorbehouden.",
      u"© Zorvan Musical Instruments. Todos os direitos reservados."}},
    {IDS_README_FILE,
     {u"Readme\\Readme_EN.htm", u"Readme\\Readme_JP.htm", u"Readme\\Readme_DE.htm", u"Readme\\Readme_ES.htm",
      u"Readme\\Readme_FR.htm", u"Readme\\Readme_IT.htm", u"Readme\\Readme_NL.htm", u"Readme\\Readme_PT.htm"}},
    {IDS_NO_DEVICE,
     {u"To make settings, connect the device and then execute once again.",
      u"設定を行うには、デバイスを接続してから、もう一度実行してください。",
      u"Um Einstellungen vorzunehmen, schließen Sie das Gerät an und starten Sie das Programm erneut.",
      u"Para realizar ajustes, conecte el dispositivo y vuelva a ejecutar el programa.",
      u"Pour effectuer les réglages, connectez l'appareil, puis relancez le programme.",
      u"Per effettuare le impostazioni, collegare il dispositivo e avviare di nuovo il programma.",
      u"Sluit het apparaat aan en start het programma opnieuw om instellingen te maken.",
      u"Para fazer as configurações, conecte o dispositivo e execute o programa novamente."}},
    {IDS_MIDI_IN_SETTING,
     {u"MIDI IN Setting", u"MIDI IN 設定", u"MIDI-IN-Einstellung", u"Ajuste de MIDI IN", u"Réglage MIDI IN",
      u"Impostazione MIDI IN", u"MIDI IN-instelling", u"Configuração de MIDI IN"}},
    {IDS_LIGHT_LOAD,
     {u"Light Load", u"ライト ロード", u"Geringe Last", u"Carga ligera", u"Charge légère", u"Carico leggero",
      u"Lichte belasting", u"Carga leve"}},
    {IDS_OK, {u"OK", u"OK", u"OK", u"Aceptar", u"OK", u"OK", u"OK", u"OK"}},
    {IDS_CANCEL,
     {u"Cancel", u"キャンセル", u"Abbrechen", u"Cancelar", u"Annuler", u"Annulla", u"Annuleren", u"Cancelar"}},
    {IDS_SHOW_README,
     {u"Show \"README\"", u"\"README\" を表示", u"\"README\" anzeigen", u"Mostrar \"README\"",
      u"Afficher \"README\"", u"Mostra \"README\"", u"\"README\" weergeven", u"Mostrar \"README\""}},
    {AFX_IDS_APP_TITLE, {u" ", u" ", u" ", u" ", u" ", u" ", u" ", u" "}},
};

}  // namespace

// Tries the locale's languages in their order of preference, and the whole code list for each, so
// the user's ranking decides and not the order of kCodes. With "sv-SE", "sv", "de-DE", "en-US" the
// first two match nothing and "de-DE" gives German, although English stands first in the list.
DrvLanguage DrvLanguageOf(const QLocale& locale)
{
    struct Code {
        const char* prefix;
        DrvLanguage language;
    };
    static const Code kCodes[] = {
        {"en", DrvLanguage::English}, {"ja", DrvLanguage::Japanese},   {"de", DrvLanguage::German},
        {"es", DrvLanguage::Spanish}, {"fr", DrvLanguage::French},     {"it", DrvLanguage::Italian},
        {"nl", DrvLanguage::Dutch},   {"pt", DrvLanguage::Portuguese},
    };
    const QStringList languages = locale.uiLanguages();
    for (const QString& name : languages) {
        // The codes in the table are lower case, so a name such as "DE-de" must be lowered before
        // it is compared.
        const QString lower = name.toLower();
        for (const Code& code : kCodes) {
            const QString prefix = QString::fromLatin1(code.prefix);
            // The code must be the whole name or end at a separator: "pt" and "pt-br" are
            // Portuguese, but "frr" is not French although it begins with "fr".
            if (lower == prefix || lower.startsWith(prefix + u'-') || lower.startsWith(prefix + u'_'))
                return code.language;
        }
    }
    // Also the result for an empty language list.
    return DrvLanguage::English;
}

DrvLanguage DrvCurrentLanguage()
{
    return DrvLanguageOf(QLocale());
}

// Leaves text untouched when the id is unknown. The language is used as the array index as it
// stands, so it must be one of the named enum values.
bool LoadDrvString(UINT id, std::u16string* text, DrvLanguage language)
{
    for (const DrvStringEntry& entry : kStrings) {
        if (entry.id == id) {
            *text = entry.text[static_cast<int>(language)];
            return true;
        }
    }
    return false;
}

bool LoadDrvString(UINT id, std::u16string* text)
{
    return LoadDrvString(id, text, DrvCurrentLanguage());
}

// The null QString of a missing id can be told by isNull() from a row that merely looks empty,
// such as the blank of AFX_IDS_APP_TITLE.
QString DrvString(UINT id)
{
    std::u16string text;
    if (!LoadDrvString(id, &text))
        return QString();
    return QString::fromStdU16String(text);
}

// Changes its own copy of the text, from left to right, so the caller's string stays as it was.
std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty())
        return text;
    size_t at = 0;
    while ((at = text.find(what, at)) != std::u16string::npos) {
        text.replace(at, what.size(), with);
        // Goes on behind the inserted text. Replacing "a" by "aa" in "ba" gives "baa" and
        // continues at 3, the end; staying at 1 would find the inserted "a" again and again.
        at += with.size();
    }
    return text;
}
