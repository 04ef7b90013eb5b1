// "Original Instrument" (dialog 662): for which instrument a loaded song or style was made. Shows
// the songs' patch statistics and lists GM, GM2, the instruments and the user-defined instruments
// (in OPERATION_MODE_CONTROLLERS the enabled instruments and controllers). The caller runs DoModal and, on
// IDOK, takes GetInstrumentId.
#pragma once

#include <cstdint>

#include "app/ui/frame/CIconComboBox.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/CDialog.h"

class CEditorSong;
class CSongApplication;
class CWorkspaceSettings;

// Item data of the rows: the id + 15000 in the low 16 bits.
constexpr int ORIGINAL_ITEM_OFFSET = 15000;
constexpr int ORIGINAL_ITEM_NONE = 14880;          // an instrument with id INSTRUMENT_NONE
constexpr int ORIGINAL_ITEM_ADD_INSTRUMENTS = 14882;

class CInstrumentOriginal : public CDialog {
public:
    // Sums the patch statistics of the songs given (either may be null).
    CInstrumentOriginal(CSongApplication* app, CEditorSong* song, CEditorSong* second, int currentId,
                        CWnd* parent = nullptr);

    // The dialog as the song workspace asks for it (CSongApplication::ChooseOriginalInstrument):
    // opened with *id; IDOK with the chosen id in *id, or IDCANCEL.
    static int Choose(CSongApplication* app, CEditorSong* song, CEditorSong* second, int* id, CWnd* parent = nullptr);

    // The chosen id as an unsigned 16-bit value (none, INSTRUMENT_NONE, is 0xFF88).
    std::uint16_t GetInstrumentId() const { return static_cast<std::uint16_t>(m_InstrumentId); }
    const CString& GetText() const { return m_Text; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void Fill();
    void TakeSelection();
    bool InControllersMode() const;

    CSongApplication* m_pApp;
    CWorkspaceSettings* m_pSettings;
    std::int16_t m_InstrumentId;
    int m_TrackCount = 0;
    int m_FullPatches = 0;     // bank MSB and LSB
    int m_PartialPatches = 0;  // one of them
    int m_ProgramPatches = 0;  // program only
    CString m_Text;
    bool m_Filled = false;
    CIconComboBox m_Instruments;
    CImageList m_Images;
    QMetaObject::Connection m_SelectionChanged;
};
