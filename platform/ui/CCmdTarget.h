// The command table: each class binds command ids to handlers (and to update handlers that
// enable, check or re-label the menu items, toolbar buttons and controls of an id) in a static
// table; a class's entries come before its base class's.
//
//   class CMyDialog : public CDialog {
//       void OnStart();
//       void OnUpdateStart(CCmdUI* ui);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDialog, CDialog)
//       ON_BN_CLICKED(1675, OnStart)
//       ON_UPDATE_COMMAND_UI(1675, OnUpdateStart)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/base/Types.h"

class CCmdTarget;
class CCmdUI;

// Handlers are called through small functions that the table macros make, each casting the
// target to its class, so that handlers of classes with several bases are called correctly.
using AFX_PMSG = void (*)(CCmdTarget*);
using AFX_PMSG_UI = void (*)(CCmdTarget*, CCmdUI*);

struct AFX_MSGMAP_ENTRY {
    UINT nID;          // 0 with no handler ends the table
    AFX_PMSG pfn;      // command handler, or null
    AFX_PMSG_UI pfnUI; // update handler, or null
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CCmdTarget
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* GetThisCommandMap();              \
    const AFX_MSGMAP* GetCommandMap() const override;          \
                                                               \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetCommandMap() const { return GetThisCommandMap(); }    \
    const AFX_MSGMAP* theClass::GetThisCommandMap()                                      \
    {                                                                                    \
        using ThisClass = theClass;                                                      \
        using TheBaseClass = baseClass;                                                  \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define ON_COMMAND(id, memberFunction)                                                         \
    {static_cast<UINT>(id), [](CCmdTarget* target) { static_cast<ThisClass*>(target)->memberFunction(); }, \
     nullptr},
#define ON_BN_CLICKED(id, memberFunction) ON_COMMAND(id, memberFunction)
#define ON_UPDATE_COMMAND_UI(id, memberFunction) \
    {static_cast<UINT>(id), nullptr,               \
     [](CCmdTarget* target, CCmdUI* ui) { static_cast<ThisClass*>(target)->memberFunction(ui); }},

#define END_MESSAGE_MAP()                                                                \
    {0, nullptr, nullptr}};                                                              \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisCommandMap, entries};        \
        return &map;                                                                     \
    }

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the command handler of the id; FALSE when the table has none.
    virtual BOOL OnCmdMsg(UINT id);
    // Runs the update handler of the id on the item; FALSE when the table has none.
    virtual BOOL OnUpdateCmdUI(CCmdUI* ui);
    // TRUE when the table has a command handler for the id.
    BOOL HasCommandHandler(UINT id) const;

protected:
    static const AFX_MSGMAP* GetThisCommandMap();
    virtual const AFX_MSGMAP* GetCommandMap() const;

private:
    const AFX_MSGMAP_ENTRY* FindEntry(UINT id, bool update) const;
};
