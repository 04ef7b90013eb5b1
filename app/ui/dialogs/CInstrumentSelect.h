// "Select Instrument" (dialog 663): chooses the instrument for the tracks of a song or style among
// the instruments of the instrument list (0 to 3) that are enabled in the settings. The caller runs
// DoModal and, on IDOK, takes GetInstrumentId.
#pragma once

#include <cstdint>

#include "app/shared/InstrumentIds.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CInstrumentApplication;
class CWorkspaceSettings;

class CInstrumentSelect : public CDialog {
public:
    explicit CInstrumentSelect(CInstrumentApplication* app, CWnd* parent = nullptr);

    // The chosen id as an unsigned 16-bit value (none, INSTRUMENT_NONE, is 0xFF88).
    std::uint16_t GetInstrumentId() const { return static_cast<std::uint16_t>(m_InstrumentId); }
    // The id before the dialog runs is the current choice.
    void SetInstrumentId(int id) { m_InstrumentId = static_cast<std::int16_t>(id); }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    // Fills combo box 1022 with the enabled instruments ("%s %s": family, model; item data the id),
    // selects the current choice and takes the selection.
    void DoDataExchange(CDataExchange* dx) override;

private:
    void Fill();
    void TakeSelection();

    CInstrumentApplication* m_pApp;
    CWorkspaceSettings* m_pSettings;
    std::int16_t m_InstrumentId = INSTRUMENT_NONE;
    CComboBox m_Instruments;
    QMetaObject::Connection m_SelectionChanged;
};
