// CMiruvoView: the context menus of value displays and what their items do.
#include "app/ui/panel/CMiruvoView.h"

#include <QMenu>

#include "app/instruments/CEffectUnit.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/PanelMenus.h"
#include "platform/base/MessageBox.h"

namespace {

// Configuration bits the menus send with.
constexpr int kSendArrangerType = 0x200000;

constexpr const char* kChorusOutputMessage =
    "The output of the chorus of song or style parts\ncan only be connected to the Main OUT!";
constexpr const char* kMfxDisabledQuestion = "Selected MFX is currently disabled.\nDo you want to enable it?";

// The part filters of CInstrumentPart::AllocateFilters.
constexpr int kFavoriteFilter = 4;

} // namespace

void CMiruvoView::ShowContextMenu(int menuCode, const PARAMETER_MESSAGE_TYPE* message, CPoint windowPoint,
                                  const RECT& first, const RECT* second, const RECT* third)
{
    m_MenuCode = menuCode;
    if (message)
        ParameterMessageCopy(&m_MenuMessage, message);
    else
        ParameterMessageReset(&m_MenuMessage);
    m_MenuRects[0] = first;
    m_MenuRectCount = 1;
    if (second)
        m_MenuRects[m_MenuRectCount++] = *second;
    if (third)
        m_MenuRects[m_MenuRectCount++] = *third;
    int menuId = 0;
    DispatchMenuCommand(0, &menuId);
    if (menuId <= 0)
        return;
    const QPoint screen = viewport()->mapToGlobal(windowPoint.ToQPoint());
    PANEL_MENU menu = PanelBuildMenu(menuId, ArrangerMenuNames(m_pArranger));
    if (menuId == 764) {
        std::string names[5];
        if (!ArrangerMfxSlotNames(m_pArranger, ArrangerEffectType(m_pArranger, &m_MenuMessage), names) ||
            !PanelFillSlotMenu(&menu, names))
            return;
    }
    if (m_pMenu)
        delete m_pMenu.data();
    m_pMenu = PanelMakeQMenu(menu, this, [this](UINT id) { OnCmdMsg(id); });
    m_pMenu->popup(screen);
}

BOOL CMiruvoView::OnCmdMsg(UINT id)
{
    int code = 0;
    if (PanelMenuCodeOfCommand(id, &code)) {
        DispatchMenuCommand(code);
        return TRUE;
    }
    return CScrollView::OnCmdMsg(id);
}

void CMiruvoView::SendMenuValue(int part, int subPart, int code)
{
    if (m_pInstrument)
        m_pInstrument->SendPartParameterFull(part, subPart, -1, code, nullptr, &m_MenuMessage,
                                             m_pWindows ? m_pWindows->GetApplication() : nullptr);
}

void CMiruvoView::CleanUpMenu()
{
    if (m_pTrackedDisplay) {
        m_pTrackedDisplay->SetHighlighted(0);
        InvalidateControlRect(m_pTrackedDisplay->GetRedrawRect());
        m_pTrackedDisplay = nullptr;
    }
    for (int i = 0; i < m_MenuRectCount && i < 3; ++i)
        InvalidateControlRect(m_MenuRects[i]);
    m_MenuRectCount = 0;
    ParameterMessageReset(&m_MenuMessage);
    m_MenuCode = -1;
}

void CMiruvoView::DispatchMenuCommand(int code, int* menuId)
{
    CInstrumentApplication* app = m_pWindows ? m_pWindows->GetApplication() : nullptr;
    CInstrument* instrument = m_pInstrument;
    // The part the display concerns.
    int part = -1;
    int subPart = -1;
    if (m_ViewKind == 2 || m_ViewKind == 3) {
        part = m_Part;
        subPart = m_SubPart;
    } else if (m_ViewKind == 4 && (m_Part == 0 || m_Part == 1 || m_Part == 2 || m_Part == 5)) {
        part = ArrangerStyleListPosition(m_pArranger, m_Part);
        subPart = 0;
    }
    CInstrumentPart* partObject = instrument && part >= 0 && part < instrument->m_PartCount && instrument->m_Parts
                                      ? instrument->m_Parts[part]
                                      : nullptr;
    // A value of the part's table: that sub-part's, else the active one's, else the default one.
    auto partValue = [&](int entry, int content) {
        if (!partObject)
            return false;
        CPanelValue target;
        target.BindPart(instrument, part, subPart >= 0 ? subPart : PANEL_SUBPART_ACTIVE, entry);
        return target.Write(content);
    };
    auto box = [&](const char* text, UINT style) {
        return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
    };
    const int mode = app ? app->GetOperationMode() : 0;
    const bool tonePart = instrument && partObject && instrument->IsTonePart(part, nullptr);

    if (menuId) {
        int id = 0;
        switch (m_MenuCode) {
        case 1:
            id = instrument && instrument->IsPartActiveInMode(part, app) ? 524 : 0;
            break;
        case 2:
            id = mode <= 1 ? 632 : mode == 2 ? 628 : mode <= 5 ? 629 : 524;
            break;
        case 3: id = 775; break;
        case 4: id = 526; break;
        case 5: id = 525; break;
        case 6: id = 527; break;
        case 7: id = 529; break;
        case 8: id = 528; break;
        case 9: id = 530; break;
        case 10: id = 531; break;
        case 11: id = 777; break;
        case 12:
            if (tonePart)
                id = 776;
            else
                box(kChorusOutputMessage, MB_OK | MB_ICONINFORMATION);
            break;
        case 13:
            if (tonePart)
                id = ArrangerHasOneToneMfx(m_pArranger) ? 570 : 572;
            else
                id = ArrangerHasTwoSongMfx(m_pArranger) ? 571 : 563;
            break;
        case 14:
        case 15:
        case 16:
        case 17:
        case 18: id = 565; break;
        case 19: id = 561; break;
        case 20: id = 567; break;
        case 21: id = 575; break;
        case 22: id = 576; break;
        case 23: id = 590; break;
        case 24: id = 592; break;
        case 25: id = 642; break;
        case 26: id = 593; break;
        case 27: id = 594; break;
        case 28: id = 595; break;
        case 29: id = 596; break;
        case 30:
        case 31:
        case 32: id = 524; break;
        case 33: id = 599; break;
        case 34: id = 598; break;
        case 35:
        case 36: id = 524; break;
        case 37:
            // The model keeps no controller mode fixed by the operation mode: the menu is offered.
            id = partObject ? 633 : 0;
            break;
        case 38: id = 640; break;
        case 39: id = 591; break;
        case 40: id = 644; break;
        case 41: id = 643; break;
        case 42: id = 760; break;
        case 43: id = 763; break;
        case 44: id = 765; break;
        case 45: id = 810; break;
        case 46: id = 811; break;
        case 49: id = 532; break;
        case 50: id = 533; break;
        case 51: id = 552; break;
        case 52: id = 764; break;
        case 55: id = 803; break;
        case 56:
            if (m_pWindows && instrument)
                m_pWindows->OpenInstrumentPage(instrument->m_TypeId, 2, m_Part, m_SubPart);
            break;
        case 57: id = 804; break;
        case 60: id = 805; break;
        case 61: id = 527; break;
        case 62: id = 806; break;
        case 63: id = 530; break;
        case 64: id = 807; break;
        case 65: id = 808; break;
        default:
            break;
        }
        *menuId = id;
        return;
    }

    CInstrumentQL* arranger = m_pArranger;
    const int value4 = m_MenuMessage.Value4;
    switch (m_MenuCode) {
    case 1:
        if (partObject) {
            const int old = partObject->GetRxChannel();
            partObject->SetRxChannel(code - 1, 4, true, false, app);
            if (CSubstituteList* owner = app ? app->GetSettingsOwner(partObject->m_SubstitutionCache) : nullptr)
                instrument->SetPartRxChannel(owner, part, old, code - 1, app);
        } else if (m_ViewKind == 4 && (m_Part == 0 || m_Part == 1) && instrument && part == instrument->m_PartCount + 1) {
            ArrangerSetStyleControlChannels(arranger, code - 1, -1);
        } else if (m_ViewKind == 4 && m_Part == 6 && arranger) {
            if (ArrangerSetMenuValue(arranger, 1, 0, code - 1, &m_MenuMessage))
                SendMenuValue(-1, -1, code - 1);
        }
        break;
    case 2:
        if (partObject) {
            if (m_ViewKind == 4)
                ArrangerSetStyleListPosition(arranger, m_Part, code - 1);
            else
                instrument->ShowPartInViews(code - 1, -1, false, this, app);
        }
        break;
    case 3:
        if (partValue(PART_PARAMETER_EQ_ENABLED, code))
            SendMenuValue(part, subPart, code);
        break;
    case 4:
    case 5:
        if (partValue(155, code))
            SendMenuValue(part, subPart, code);
        break;
    case 6:
        if (partValue(157, code))
            SendMenuValue(part, subPart, code);
        break;
    case 7:
    case 8:
        if (partValue(160, code))
            SendMenuValue(part, subPart, code);
        break;
    case 9:
        if (partValue(159, code))
            SendMenuValue(part, subPart, code);
        break;
    case 10:
    case 11:
        if (partValue(PART_PARAMETER_OUTPUT_PORT, code))
            SendMenuValue(part, -1, code);
        break;
    case 12:
        if (ArrangerSetToneChorusOutput(arranger, code))
            SendMenuValue(-1, -1, code);
        break;
    case 13:
        if (!partObject)
            break;
        if (code == 0) {
            partValue(PART_PARAMETER_OUTPUT_PORT, tonePart ? 1 : 3);
        } else if (partValue(PART_PARAMETER_OUTPUT_PORT, 0)) {
            partValue(PART_PARAMETER_EFFECT_MODULE, code);
            ArrangerEnableMfx(arranger, code,
                              [&] { return box(kMfxDisabledQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES; });
            partObject->m_Redraw[PART_REDRAW_EFFECT] = 1;
            ArrangerUpdatePartEffect(arranger, app, this, part, subPart);
        }
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: {
        static constexpr int kKinds[5] = {2, 8, 114, 116, 118};
        ArrangerSelectEffectType(arranger, kKinds[m_MenuCode - 14], subPart, code, this, app);
        break;
    }
    case 19:
        ArrangerSelectEffectType(arranger, 6, subPart, code, this, app);
        break;
    case 20:
        ArrangerSelectEffectType(arranger, 4, subPart, code, this, app);
        break;
    case 21:
        ArrangerSelectEffectType(arranger, 120, subPart, code, this, app);
        break;
    case 22:
        ArrangerSelectEffectType(arranger, 122, subPart, code, this, app);
        break;
    case 23:
        if (partValue(138, code) && arranger)
            ArrangerSendPartStatus(arranger, code, part, app);
        break;
    case 24:
    case 40:
    case 49:
        if (partValue(135, code))
            SendMenuValue(part, -1, code);
        break;
    case 25:
    case 26:
        if (partValue(162, code))
            SendMenuValue(part, -1, code);
        break;
    case 27:
        if (partValue(143, code))
            SendMenuValue(part, -1, code);
        break;
    case 28:
        if (ArrangerSetMenuValue(arranger, 28, 0, code, &m_MenuMessage))
            instrument->SendConfiguration(kSendArrangerType, -1, -1, 0, app, 0, nullptr, 0);
        break;
    case 29:
    case 32:
    case 33:
    case 42:
        ArrangerSetMenuValue(arranger, m_MenuCode, code, code, &m_MenuMessage);
        break;
    case 34:
        // The Harmovia mode: the page shows its notice.
        if (ArrangerSetMenuValue(arranger, 34, code, code, &m_MenuMessage))
            ArrangerPageCommand(arranger, this, PANEL_ACTION_DISPLAY, 0, code, app);
        break;
    case 30:
        ArrangerSetStyleControlChannels(arranger, -1, code - 1);
        break;
    case 31:
        ArrangerSetStyleControlChannels(arranger, code - 1, -1);
        break;
    case 35:
        ArrangerSetPerformanceChannels(arranger, code - 1, -1);
        break;
    case 36:
        ArrangerSetPerformanceChannels(arranger, -1, code - 1);
        break;
    case 37:
        partValue(PART_PARAMETER_CONTROLLER_MODE, code);
        break;
    case 38: {
        if (!partObject || !instrument || code < 1 || code > partObject->m_FilterCounts[kFavoriteFilter])
            break;
        int key = -1;
        if (PART_LUT* lut = partObject->GetPartLut()) {
            CPartLutLock lock(lut);
            if (const SUBPART_LUT* sub = PartLutGetSubPart(lut, subPart))
                key = sub->DefinedKey;
        }
        if (key < 0)
            break;
        SOUND_TYPE* sound = instrument->FindSoundByKey(key, true);
        if (!sound || !SoundSetFavoriteRank(sound, code))
            break;
        if (m_pWindows && m_pWindows->m_WriteFavorites)
            m_pWindows->m_WriteFavorites(instrument->m_TypeId, sound->Index);
        const std::int32_t* favourites = partObject->m_Filters[kFavoriteFilter];
        SoundSetShown(sound, favourites && favourites[code - 1] != 0);
        break;
    }
    case 39:
        partValue(142, code);
        break;
    case 41:
        if (partValue(163, code))
            SendMenuValue(part, -1, code);
        break;
    case 43: {
        const int i = (value4 - 5) / 2;
        if (i >= 0 && i <= 3 && ArrangerSetMenuValue(arranger, 43, i, code, &m_MenuMessage))
            SendMenuValue(-1, -1, code);
        break;
    }
    case 44:
    case 45: {
        const int i = value4 - (m_MenuCode == 44 ? 32 : 74);
        if (i >= 0 && i <= 3 && ArrangerSetMenuValue(arranger, m_MenuCode, i, code, &m_MenuMessage))
            SendMenuValue(-1, -1, code);
        break;
    }
    case 46:
        if (ArrangerSetMenuValue(arranger, 46, 0, code, &m_MenuMessage)) {
            ArrangerPageCommand(arranger, this, PANEL_ACTION_DISPLAY, 18, code, app);
            if (CPanelDisplay* display = GetDisplay(18))
                InvalidateControlRect(display->GetRedrawRect());
            SendMenuValue(-1, -1, code);
        }
        break;
    case 50:
        if (partValue(136, code))
            SendMenuValue(part, -1, code);
        break;
    case 51:
        if (partValue(137, code))
            SendMenuValue(part, -1, code);
        break;
    case 52: {
        const int i = value4 - 13;
        if (i >= 0 && i <= 3 && ArrangerSetMenuValue(arranger, 52, i, code, &m_MenuMessage))
            SendMenuValue(-1, -1, code);
        break;
    }
    case 55:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
        if (ArrangerSetMenuValue(arranger, m_MenuCode, 0, code, &m_MenuMessage))
            SendMenuValue(-1, -1, code);
        break;
    case 57:
        if (ArrangerSetMenuValue(arranger, 57, 0, code, &m_MenuMessage) && m_pTrackedDisplay)
            ArrangerPageCommand(arranger, this, PANEL_ACTION_DISPLAY, m_pTrackedDisplay->GetIndex(),
                                m_pTrackedDisplay->GetValue(), app);
        break;
    default:
        break;
    }
    CleanUpMenu();
}

QMenu* CMiruvoView::GetOpenMenu() const
{
    return m_pMenu && m_pMenu->isVisible() ? m_pMenu.data() : nullptr;
}
