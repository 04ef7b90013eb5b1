#include "app/ui/views/CViewTree.h"

#include <QContextMenuEvent>
#include <QHeaderView>

#include "platform/gdi/Text1252.h"

namespace {
constexpr int kWordRole = Qt::UserRole + 1;
}

VIEW_NODE& VIEW_NODE::Add(const CString& text, int image, std::uint64_t word, bool bold)
{
    VIEW_NODE& node = Children.emplace_back();
    node.Text = text;
    node.Image = image;
    node.Word = word;
    node.Bold = bold;
    return node;
}

size_t VIEW_NODE::CountRows() const
{
    size_t count = Children.size();
    for (const VIEW_NODE& child : Children)
        count += child.CountRows();
    return count;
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
        if (!m_Filling && OnExpansionChanged)
            OnExpansionChanged(ItemWord(item), true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_Filling && OnExpansionChanged)
            OnExpansionChanged(ItemWord(item), false);
    });
}

void CViewTree::SetImages(std::vector<QIcon> images)
{
    m_Images = std::move(images);
}

void CViewTree::DeleteAllItems()
{
    const bool filling = m_Filling;
    m_Filling = true;
    clear();
    m_Filling = filling;
}

void CViewTree::Fill(const VIEW_NODES& roots)
{
    const bool filling = m_Filling;
    m_Filling = true;
    setUpdatesEnabled(false);
    clear();
    std::vector<QTreeWidgetItem*> expand;
    AddChildren(nullptr, roots, &expand);
    for (QTreeWidgetItem* item : expand)
        item->setExpanded(true);
    setUpdatesEnabled(true);
    m_Filling = filling;
}

QTreeWidgetItem* CViewTree::MakeItem(const VIEW_NODE& node) const
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, FromWindows1252(node.Text.GetString()));
    if (node.Image >= 0 && node.Image < static_cast<int>(m_Images.size()))
        item->setIcon(0, m_Images[node.Image]);
    if (node.Bold) {
        QFont bold = font();
        bold.setBold(true);
        item->setFont(0, bold);
    }
    item->setData(0, kWordRole, QVariant::fromValue<qulonglong>(node.Word));
    return item;
}

void CViewTree::AddChildren(QTreeWidgetItem* parent, const VIEW_NODES& nodes, std::vector<QTreeWidgetItem*>* expand)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const VIEW_NODE& node : nodes) {
        QTreeWidgetItem* item = MakeItem(node);
        AddChildren(item, node.Children, expand);
        if (node.Expanded && !node.Children.empty())
            expand->push_back(item);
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

QTreeWidgetItem* CViewTree::FindItem(std::uint64_t word) const
{
    for (QTreeWidgetItemIterator it(const_cast<CViewTree*>(this)); *it; ++it) {
        if (ItemWord(*it) == word)
            return *it;
    }
    return nullptr;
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
    if (item && !item->isSelected())
        setCurrentItem(item);
    setFocus();
    OnContextMenu(item, event->globalPos());
}
