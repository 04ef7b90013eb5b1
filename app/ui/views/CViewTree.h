// The tree of the Part, Track and Table View panes, and the rows a pane builds for it. A pane builds
// its rows as VIEW_NODEs (testable without a window) and hands them to the tree, which shows them
// with the pane's images. Every row carries its item word.
//
// Qt reports expansion that code does and moves the current item when the tree is cleared or gets
// the focus: the tree reports only what the user does (expanding, collapsing, selecting a row), so
// that a rebuild neither enters rows into the expanded list nor opens a window.
//
// The tree keeps the nodes it shows and makes the rows below a collapsed row when that row is
// first expanded (or searched for): a table of thousands of controller rows costs only the rows
// that are open.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include <QIcon>
#include <QTreeWidget>

#include "platform/base/CString.h"

struct VIEW_NODE {
    CString Text;
    int Image = 0;
    bool Bold = false;
    std::uint64_t Word = 0;
    bool Expanded = false;
    std::list<VIEW_NODE> Children;

    // Appends a child; the reference stays valid while more children are added.
    VIEW_NODE& Add(const CString& text, int image, std::uint64_t word, bool bold = false);
    // The rows below this one, all levels.
    size_t CountRows() const;
};
using VIEW_NODES = std::list<VIEW_NODE>;
// Appends the words of the open rows (all levels) that the list does not hold yet: the rows a pane
// opens for a new song or workspace stay open across redraws until the user closes them.
void AddExpandedWords(const VIEW_NODES& nodes, std::vector<std::uint64_t>* words);

class CViewTree : public QTreeWidget {
public:
    explicit CViewTree(QWidget* parent = nullptr);

    // The images of the rows (index = VIEW_NODE::Image).
    void SetImages(std::vector<QIcon> images);
    // Deletes every row and shows the nodes (kept by the tree until the next fill).
    void Fill(VIEW_NODES&& roots);
    void DeleteAllItems();
    bool IsFilling() const { return m_Filling; }

    static std::uint64_t ItemWord(const QTreeWidgetItem* item);
    // The first row with the word (made when it lies below a collapsed row), or null.
    QTreeWidgetItem* FindItem(std::uint64_t word);
    // The selected row, or null.
    QTreeWidgetItem* SelectedItem() const;
    // Selects the row as a user's click would (the selection handler runs).
    void SelectItem(QTreeWidgetItem* item);

    // What the user did. A context menu from the keyboard comes with a null row and an invalid
    // point; a click selects the row under the point first.
    std::function<void(QTreeWidgetItem*)> OnSelectionChanged;
    std::function<void(std::uint64_t word, bool expanded)> OnExpansionChanged;
    std::function<void(QTreeWidgetItem*, QPoint global)> OnContextMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AddChildren(QTreeWidgetItem* parent, const VIEW_NODES& nodes, std::vector<QTreeWidgetItem*>* expand);
    QTreeWidgetItem* MakeItem(const VIEW_NODE& node) const;
    // Makes the rows below a row whose children wait.
    void Populate(QTreeWidgetItem* item);

    std::vector<QIcon> m_Images;
    VIEW_NODES m_Nodes;
    bool m_Filling = false;
};
