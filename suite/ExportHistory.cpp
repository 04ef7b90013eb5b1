/*
 * Counts earlier messages and remembers bank selects in two hash maps, so a lookup needs no walk
 * back through the track. Adding and looking up build the same key through RepeatKey. An event is
 * looked up first and added afterwards, or it would count as its own repetition.
 */
#include "suite/ExportHistory.h"

#include "suite/CEventMIDI.h"

bool ExportHistory::RepeatKey(const CEventMIDI& event, std::string* key)
{
    // The key is a binary string that may hold zero bytes. The status keeps its channel, so the
    // same note on two channels gives two keys.
    key->assign(1, static_cast<char>(event.m_Status));
    if (event.m_Status == 0xF0) {
        if (event.m_DataExtended && event.m_SizeDataExtended > 0)
            key->append(reinterpret_cast<const char*>(event.m_DataExtended), static_cast<size_t>(event.m_SizeDataExtended));
        return true;
    }
    switch (event.m_Status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        if (event.m_Status >= 0xF0)
            return false;
        key->push_back(static_cast<char>(event.m_Data1));
        key->push_back(static_cast<char>(event.m_Data2));
        return true;
    default:
        return false;
    }
}

void ExportHistory::Add(const CEventMIDI& event)
{
    const int mark = event.m_UserData2;
    if (mark == EVENT_MARK_SENT || mark == EVENT_MARK_RECEIVED) {
        std::string key;
        if (RepeatKey(event, &key)) {
            Counts& counts = m_Repeats[key];
            if (mark == EVENT_MARK_SENT)
                ++counts.Sent;
            else
                ++counts.Received;
        }
    }
    if ((event.m_Status & 0xF0) == 0xB0 && (event.m_Data1 == 0 || event.m_Data1 == 32)) {
        // Sent and received traffic have separate banks: channel 3 has the key 0x80 * 16 + 3 =
        // 2051 for sent events and 2067 for received ones.
        BankSelect& bank = m_Banks[BankKey(event.m_Status & 0x0F, mark)];
        (event.m_Data1 == 0 ? bank.Msb : bank.Lsb) = event.m_Data2;
    }
}

void ExportHistory::Repeats(const CEventMIDI& event, int* sent, int* received) const
{
    int s = 0;
    int r = 0;
    std::string key;
    if (RepeatKey(event, &key)) {
        auto it = m_Repeats.find(key);
        if (it != m_Repeats.end()) {
            s = it->second.Sent;
            r = it->second.Received;
        }
    }
    if (sent)
        *sent = s;
    if (received)
        *received = r;
}

void ExportHistory::Bank(int channel, int mark, int* msb, int* lsb) const
{
    BankSelect bank;
    auto it = m_Banks.find(BankKey(channel, mark));
    if (it != m_Banks.end())
        bank = it->second;
    if (msb)
        *msb = bank.Msb;
    if (lsb)
        *lsb = bank.Lsb;
}
