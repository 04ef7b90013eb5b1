/*
 * Turns the id of an application look into a Qt palette or a menu text. Both come from one table
 * indexed by the id's distance from the first look. The two lookups treat a foreign id
 * differently: the palette falls back to the silver look, the name to an empty text.
 */
#include "app/ui/frame/ApplicationLooks.h"

#include "app/ui/frame/MainFrameIds.h"

namespace {

struct LookColours {
    const char* name;
    QColor window;
    QColor button;
    QColor base;
    QColor alternate;
    QColor text;
    QColor highlight;
    QColor highlightedText;
};

// The rows must stay in the order of the look ids, one row for each from 210 to 218: 217 - 210 = 7
// is the silver row. A new look needs its id, its row and the range checks changed together. The
// ampersand in a name marks the menu's access key.
const LookColours kLooks[] = {
    {"Windows &2000", QColor(212, 208, 200), QColor(212, 208, 200), Qt::white, QColor(236, 233, 216), Qt::black, QColor(10, 36, 106), Qt::white},
    {"Office &XP", QColor(246, 245, 243), QColor(238, 237, 230), Qt::white, QColor(246, 245, 243), Qt::black, QColor(182, 189, 210), Qt::black},
    {"&Windows XP", QColor(236, 233, 216), QColor(244, 243, 238), Qt::white, QColor(246, 244, 234), Qt::black, QColor(49, 106, 197), Qt::white},
    {"Office 200&3", QColor(196, 218, 250), QColor(221, 236, 254), Qt::white, QColor(232, 241, 254), Qt::black, QColor(255, 200, 115), Qt::black},
    {"Visual Studio.NET 200&5", QColor(238, 237, 229), QColor(245, 244, 238), Qt::white, QColor(247, 246, 240), Qt::black, QColor(51, 153, 255), Qt::white},
    {"&Blue Style", QColor(191, 219, 255), QColor(214, 232, 255), Qt::white, QColor(227, 239, 255), QColor(21, 66, 139), QColor(255, 213, 110), Qt::black},
    {"B&lack Style", QColor(83, 83, 83), QColor(104, 104, 104), QColor(245, 245, 245), QColor(230, 230, 230), QColor(240, 240, 240), QColor(255, 176, 64), Qt::black},
    {"&Silver Style", QColor(208, 212, 221), QColor(226, 229, 235), Qt::white, QColor(238, 240, 244), QColor(50, 54, 62), QColor(124, 149, 184), Qt::white},
    {"&Aqua Style", QColor(196, 226, 232), QColor(216, 238, 242), Qt::white, QColor(230, 245, 247), QColor(20, 60, 70), QColor(46, 154, 168), Qt::white},
};

const LookColours& LookOf(UINT lookId)
{
    // The range is checked before the subtraction, because the id is unsigned and one below the
    // first would wrap to a huge index.
    if (lookId < ID_VIEW_APPLOOK_WIN_2000 || lookId > ID_VIEW_APPLOOK_OFF_2007_AQUA)
        lookId = ID_VIEW_APPLOOK_OFF_2007_SILVER;
    return kLooks[lookId - ID_VIEW_APPLOOK_WIN_2000];
}

}  // namespace

QPalette ApplicationLookPalette(UINT lookId)
{
    const LookColours& look = LookOf(lookId);
    // This constructor derives the roles not set below, such as the light and dark edges, from the
    // button and window colours.
    QPalette palette(look.button, look.window);
    palette.setColor(QPalette::Window, look.window);
    palette.setColor(QPalette::Button, look.button);
    palette.setColor(QPalette::Base, look.base);
    palette.setColor(QPalette::AlternateBase, look.alternate);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::HighlightedText, look.highlightedText);
    palette.setColor(QPalette::WindowText, look.text);
    palette.setColor(QPalette::ButtonText, look.text);
    // The lists keep dark text on their light base in every look.
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled text moves from the window colour towards the middle: the black look's 83 is below
    // 128 and is lightened to about 141, while the light looks are darkened.
    QColor disabled = look.window.lightness() < 128 ? look.window.lighter(170) : look.window.darker(160);
    // The calls without a group set the colour for all groups, so the disabled colours have to
    // come after them or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return palette;
}

// The text belongs to the static table; the caller must not free it.
const char* ApplicationLookName(UINT lookId)
{
    if (lookId < ID_VIEW_APPLOOK_WIN_2000 || lookId > ID_VIEW_APPLOOK_OFF_2007_AQUA)
        return "";
    return kLooks[lookId - ID_VIEW_APPLOOK_WIN_2000].name;
}
