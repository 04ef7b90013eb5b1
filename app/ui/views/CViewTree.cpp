/*
 * Shows a list of nodes as Qt rows and reports through callbacks what the user selects, expands or
 * right-clicks. Fill takes over the nodes and each row keeps the address of its node, so nodes and
 * rows must be replaced together. A row that starts collapsed is only marked as pending; Populate
 * makes its children when Qt signals the expansion or when FindItem walks through it. While
 * m_Filling is set, the signal handlers report nothing. The flag is saved and restored rather than
 * cleared, so that a nested change does not end the silence of the outer one.
 */
#include "app/ui/views/CViewTree.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPersistentModelIndex>

#include "platform/gdi/Text1252.h"

namespace {
constexpr int kWordRole = Qt::UserRole + 1;
constexpr int kNodeRole = Qt::UserRole + 2;     // the VIEW_NODE of the row
constexpr int kPendingRole = Qt::UserRole + 3;  // its children are not made yet

// The pointer holds only while m_Nodes keeps the node; std::list does not move its elements.
const VIEW_NODE* NodeOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<const VIEW_NODE*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

// The path of nodes from a root to the first node with the word (depth first); empty when none.
bool FindPath(const VIEW_NODES& nodes, std::uint64_t word, std::vector<int>* path)
{
    int index = 0;
    for (const VIEW_NODE& node : nodes) {
        path->push_back(index);
        if (node.Word == word || FindPath(node.Children, word, path))
            return true;
        path->pop_back();
        ++index;
    }
    return false;
}
}  // namespace

VIEW_NODE& VIEW_NODE::Add(const CString& text, int image, std::uint64_t word, bool bold)
{
    VIEW_NODE& node = Children.emplace_back();
    node.Text = text;
    node.Image = image;
    node.Word = word;
    node.Bold = bold;
    return node;
}

// The node itself is not counted: two children, one of which has three of its own, give 2 + 3 = 5.
size_t VIEW_NODE::CountRows() const
{
    size_t count = Children.size();
    for (const VIEW_NODE& child : Children)
        count += child.CountRows();
    return count;
}

void AddExpandedWords(const VIEW_NODES& nodes, std::vector<std::uint64_t>* words)
{
    for (const VIEW_NODE& node : nodes) {
        // Skips the whole branch: an open row below a closed one is not entered.
        if (!node.Expanded)
            continue;
        if (std::find(words->begin(), words->end(), node.Word) == words->end())
            words->push_back(node.Word);
        AddExpandedWords(node.Children, words);
    }
}

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_Filling && OnSelectionChanged)
            OnSelectionChanged(SelectedItem());
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The children are made before the report, so the handler finds them in place.
        Populate(item);
        if (!m_Filling && OnExpansionChanged)
            OnExpansionChanged(ItemWord(item), true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_Filling && OnExpansionChanged)
            OnExpansionChanged(ItemWord(item), false);
    });
}

// Rows already made keep their icons; only rows made later use the new images.
void CViewTree::SetImages(std::vector<QIcon> images)
{
    m_Images = std::move(images);
}

void CViewTree::DeleteAllItems()
{
    const bool filling = m_Filling;
    m_Filling = true;
    // The rows go before the nodes they point to.
    clear();
    m_Nodes.clear();
    m_Filling = filling;
}

void CViewTree::Fill(VIEW_NODES&& roots)
{
    const bool filling = m_Filling;
    m_Filling = true;
    setUpdatesEnabled(false);
    clear();
    // Moved before any row is made, because the rows store the addresses of the nodes in m_Nodes.
    m_Nodes = std::move(roots);
    std::vector<QTreeWidgetItem*> expand;
    AddChildren(nullptr, m_Nodes, &expand);
    // Expansion waits until the rows are in the tree, since Qt ignores it on an item without a
    // view.
    for (QTreeWidgetItem* item : expand)
        item->setExpanded(true);
    setUpdatesEnabled(true);
    m_Filling = filling;
}

QTreeWidgetItem* CViewTree::MakeItem(const VIEW_NODE& node) const
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, FromWindows1252(node.Text.GetString()));
    // An index outside the list leaves the row without an icon.
    if (node.Image >= 0 && node.Image < static_cast<int>(m_Images.size()))
        item->setIcon(0, m_Images[node.Image]);
    if (node.Bold) {
        QFont bold = font();
        bold.setBold(true);
        item->setFont(0, bold);
    }
    item->setData(0, kWordRole, QVariant::fromValue<qulonglong>(node.Word));
    item->setData(0, kNodeRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&node)));
    return item;
}

void CViewTree::Populate(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, kPendingRole).toBool())
        return;
    const VIEW_NODE* node = NodeOf(item);
    // Cleared first, so the children are made only once.
    item->setData(0, kPendingRole, QVariant());
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (!node)
        return;
    const bool filling = m_Filling;
    m_Filling = true;
    std::vector<QTreeWidgetItem*> expand;
    AddChildren(item, node->Children, &expand);
    for (QTreeWidgetItem* open : expand)
        open->setExpanded(true);
    m_Filling = filling;
}

void CViewTree::AddChildren(QTreeWidgetItem* parent, const VIEW_NODES& nodes, std::vector<QTreeWidgetItem*>* expand)
{
    // Rows are collected and added in node order, which FindItem relies on for its indexes.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const VIEW_NODE& node : nodes) {
        QTreeWidgetItem* item = MakeItem(node);
        if (node.Expanded && !node.Children.empty()) {
            AddChildren(item, node.Children, expand);
            expand->push_back(item);
        } else if (!node.Children.empty()) {
            // Made when the row opens.
            item->setData(0, kPendingRole, true);
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        items.push_back(item);
    }
    if (parent)
        parent->addChildren(items);
    else
        addTopLevelItems(items);
}

std::uint64_t CViewTree::ItemWord(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kWordRole).toULongLong() : 0;
}

// For the path {0, 2} the loop takes top-level row 0, makes its children if they are pending, then
// takes child 2. Populate(nullptr) in the first round does nothing.
QTreeWidgetItem* CViewTree::FindItem(std::uint64_t word)
{
    std::vector<int> path;
    if (!FindPath(m_Nodes, word, &path))
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    for (int index : path) {
        Populate(item);
        item = item ? item->child(index) : topLevelItem(index);
        if (!item)
            return nullptr;
    }
    return item;
}

QTreeWidgetItem* CViewTree::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void CViewTree::SelectItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Selecting a selected row changes nothing, so Qt sends no signal and the handler is called
    // here.
    if (item->isSelected() && OnSelectionChanged) {
        OnSelectionChanged(item);
        return;
    }
    setCurrentItem(item);
}

void CViewTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (!OnContextMenu) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OnContextMenu(nullptr, QPoint(-1, -1));
        return;
    }
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item && !item->isSelected()) {
        // Selecting may open windows that rebuild the tree: the row is found again by its word.
        const QPersistentModelIndex index(indexFromItem(item));
        const std::uint64_t word = ItemWord(item);
        setCurrentItem(item);
        // The old pointer may dangle here; the handler gets null when the rebuilt tree lacks the
        // word.
        if (!index.isValid())
            item = FindItem(word);
    }
    setFocus();
    OnContextMenu(item, event->globalPos());
}
