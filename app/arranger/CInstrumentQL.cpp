#include "app/arranger/CInstrumentQL.h"

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/SoundRecord.h"

CInstrumentQL::CInstrumentQL()
{
    m_ArrangerObject = true;
}

CInstrumentQL::~CInstrumentQL() = default;

bool CInstrumentQL::IsSongPart(int part)
{
    return part >= 0 && part < 16;
}

bool CInstrumentQL::IsStylePart(int part)
{
    switch (part) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

bool CInstrumentQL::IsTonePart(int part, int partCount, int* channelPart)
{
    if (part < 16 || part >= partCount)
        return false;
    if (channelPart)
        *channelPart = MapTonePartToChannelPart(part);
    return true;
}

int CInstrumentQL::MapTonePartToChannelPart(int part)
{
    static constexpr int kChannelParts[8] = {3, 5, 10, 11, 12, 13, 14, 15};
    if (part >= 16 && part < 24)
        return kChannelParts[part - 16];
    return part;
}

bool CInstrumentQL::IsSoundAllowedForPart(const SOUND_TYPE* sound, const CInstrumentPart* part) const
{
    // The filters of CInstrumentPart::AllocateFilters: 0 the categories, 1 one category, 5 and 6 one
    // program each.
    constexpr int kCategories = 0, kOneCategory = 1, kProgramA = 5, kProgramB = 6;
    if (!sound || !part)
        return true;
    auto first = [part](int filter, std::int32_t* value) {
        if (part->m_FilterCounts[filter] < 1 || !part->m_Filters[filter])
            return false;
        *value = part->m_Filters[filter][0];
        return true;
    };
    std::int32_t value = 0;
    switch (part->m_SoundFilterMode) {
    case 1:
        return !first(kOneCategory, &value) || sound->Category == value;
    case 2:
        return sound->Category >= part->m_FilterCounts[kCategories] || !part->m_Filters[kCategories] ||
               part->m_Filters[kCategories][sound->Category] != 0;
    case 3:
        return !first(kProgramA, &value) || sound->Patch.Program == value;
    case 4:
        return !first(kProgramB, &value) || sound->Patch.Program == value;
    default:
        return true;
    }
}

int CInstrumentQL::InitModel(CInstrumentApplication*, int)
{
    return 1;
}

void CInstrumentQL::InitPart(CInstrumentPart*, int, CInstrumentApplication*) {}

void CInstrumentQL::InitPartMapRecord(CInstrumentPart*, PART_LUT*, int, int, int, CInstrumentApplication*) {}

void CInstrumentQL::GetPartName(int part, int, CString* text)
{
    if (text)
        text->Format("Part %d", part + 1);
}

void CInstrumentQL::FormatPartName(int, CString* text, bool, int number, int, const CWorkspaceSettings*)
{
    if (text)
        text->Format("%02d", number);
}

int CInstrumentQL::MapPartForOperationMode(int, int part)
{
    return part;
}

void CInstrumentQL::MarkAllPartsModified() {}
void CInstrumentQL::MarkPartModified(int) {}
void CInstrumentQL::MarkPartGroupModified(int) {}
void CInstrumentQL::MarkEffectPagesChanged() {}

int CInstrumentQL::GetEffectTypeParameterCount(int, int)
{
    return 0;
}

bool CInstrumentQL::IsPageAvailable(const PANEL_PAGE_TYPE*, int, CInstrumentApplication*)
{
    return false;
}

int CInstrumentQL::DispatchPageCommand(CMiruvoView*, int, int, UINT, int)
{
    return 0;
}

int CInstrumentQL::DrawPage(CMiruvoView*)
{
    return 0;
}

int CInstrumentQL::GetPageLayout(CMiruvoView*)
{
    return 0;
}

int CInstrumentQL::RefreshPartStrip(CMiruvoView*)
{
    return 0;
}

int CInstrumentQL::MixerControlHitTest(CMiruvoView*, int, int, UINT, int)
{
    return 0;
}

void CInstrumentQL::RunMidiCheckWizard(CInstrumentApplication*) {}
void CInstrumentQL::StartProcessThread(CInstrumentApplication*) {}
void CInstrumentQL::StopProcessThread() {}
void CInstrumentQL::NameProcessThread() {}

void CInstrumentQL::RequestVersion(CInstrumentApplication*)
{
    SendPredefinedMessage(REQUEST_VERSION_OPERATING_SYSTEM);
    SendPredefinedMessage(UNIVERSAL_IDENTITY_REQUEST);
}

int CInstrumentQL::SendConfiguration(int, int, int, int, int, FILE*, int, CInstrumentApplication*)
{
    return 0;
}

int CInstrumentQL::SendSinglePartParameter(CInstrumentPart*, int, int, int, FILE*, CInstrumentApplication*)
{
    return 0;
}

int CInstrumentQL::SendParameterGroup(int, int, int, int, const int*, PARAMETER_MESSAGE_TYPE*,
                                      CInstrumentApplication*)
{
    return 0;
}

void CInstrumentQL::SetPartSound(CInstrumentPart*, int, CInstrumentApplication*) {}
void CInstrumentQL::UpdatePartEffect(CInstrumentPart*, CInstrumentApplication*) {}
