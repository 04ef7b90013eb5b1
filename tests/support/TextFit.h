// Whether the texts of a window show whole: the entries of its choice boxes in the box's text area,
// the captions of its labels, buttons and groups, the texts of its fields, and the cells of its
// lists with columns in their columns. CutTexts names each text that does not fit, with its room.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTreeView>

#include "platform/ui/COwnerDrawDelegate.h"

namespace text_fit {

inline std::string Describe(const QWidget* control, const QString& text, int needed, int room)
{
    std::string name = control->metaObject()->className();
    if (!control->objectName().isEmpty())
        name += " " + control->objectName().toStdString();
    return name + ": \"" + text.toStdString() + "\" needs " + std::to_string(needed) + " pixels, has " +
           std::to_string(room);
}

// The text as drawn: without the mnemonic marks.
inline QString Plain(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The room of a box's text area, and what each entry needs there (owner-drawn entries as their
// drawing measures them).
inline void CheckComboBox(QComboBox* box, std::vector<std::string>* cut)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    auto* ownerDraw = dynamic_cast<COwnerDrawDelegate*>(box->itemDelegate());
    for (int i = 0; i < box->count(); ++i) {
        int needed = box->fontMetrics().horizontalAdvance(box->itemText(i));
        if (ownerDraw) {
            QStyleOptionViewItem item;
            item.initFrom(box->view());
            needed = ownerDraw->sizeHint(item, box->model()->index(i, box->modelColumn())).width();
        }
        if (needed > room) {
            cut->push_back(Describe(box, box->itemText(i), needed, room));
            return;
        }
    }
}

// A field shows its text from the start; a text longer than the field hides its start or its end.
inline void CheckLineEdit(QLineEdit* edit, std::vector<std::string>* cut)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The line edit's own inner margin of two pixels on each side.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                     margins.left() - margins.right() - 4;
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > room)
        cut->push_back(Describe(edit, edit->text(), needed, room));
}

// The titles of the columns, and the cells of the rows in sight in their columns (each as the list's
// delegate sizes it).
inline void CheckColumns(QTreeView* list, std::vector<std::string>* cut)
{
    QAbstractItemModel* model = list->model();
    if (!model)
        return;
    const QModelIndex top = list->indexAt(QPoint(0, 0));
    const QModelIndex bottom = list->indexAt(QPoint(0, list->viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : model->rowCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    // The header's margin around a title.
    const int titleMargin = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
    for (int column = 0; column < model->columnCount(); ++column) {
        if (list->isColumnHidden(column))
            continue;
        const int room = list->header()->sectionSize(column);
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int titleNeeded = list->header()->fontMetrics().horizontalAdvance(title) + titleMargin;
        if (titleNeeded > room) {
            cut->push_back(Describe(list, title, titleNeeded, room));
            continue;
        }
        for (int row = first; row <= last; ++row) {
            const QModelIndex cell = model->index(row, column);
            const int needed = list->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
            if (needed > room) {
                cut->push_back(Describe(list, cell.data(Qt::DisplayRole).toString(), needed, room));
                break;
            }
        }
    }
}

} // namespace text_fit

// The texts of the window's visible controls that do not show whole; empty when all do.
inline std::vector<std::string> CutTexts(QWidget* window)
{
    std::vector<std::string> cut;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->width() <= 0)
            continue;
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            text_fit::CheckComboBox(box, &cut);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // The edit field of a choice box is the box's.
            if (!qobject_cast<QComboBox*>(edit->parentWidget()))
                text_fit::CheckLineEdit(edit, &cut);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            if (!label->wordWrap() && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                cut.push_back(text_fit::Describe(label, label->text(), label->sizeHint().width(), label->width()));
        } else if (auto* push = qobject_cast<QPushButton*>(control)) {
            const QString text = text_fit::Plain(push->text());
            // The longest of its lines.
            const int needed = push->fontMetrics().boundingRect(QRect(), 0, text).width() + 6;
            if (!text.isEmpty() && push->width() < needed)
                cut.push_back(text_fit::Describe(push, text, needed, push->width()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                cut.push_back(text_fit::Describe(button, button->text(), button->sizeHint().width(), button->width()));
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            const QString title = text_fit::Plain(group->title());
            const int needed = group->fontMetrics().horizontalAdvance(title) + 16;
            if (!title.isEmpty() && group->width() < needed)
                cut.push_back(text_fit::Describe(group, title, needed, group->width()));
        } else if (auto* list = qobject_cast<QTreeView*>(control)) {
            if (!list->isHeaderHidden())
                text_fit::CheckColumns(list, &cut);
        }
    }
    return cut;
}
