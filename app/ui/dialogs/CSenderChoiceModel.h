// The entries of the message sender's six choice boxes in mode 1, shared by all six and made when
// a box asks for them: "Disabled" (choice 0), the description of every loaded message whose file is
// selected (choice = its index + 2), and, when any message is loaded, "All messages in selected
// file" (choice 1). The boxes hold nothing per message, however many the files bring; each entry
// answers the roles of a CComboBox entry (its text and its item data, the choice).
#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QFontMetrics>

#include "platform/base/Types.h"

class CMessageFileStore;

class CSenderChoiceModel : public QAbstractListModel {
public:
    CSenderChoiceModel(const CMessageFileStore* store, const std::vector<BYTE>* fileSelected, QObject* parent);

    // The store or the selection of files changed: the boxes show the entries as they are now.
    void Refresh();
    // The row of a choice; -1 when no row has it.
    int RowOf(int choice) const;
    // The choice of a row; -1 for no row.
    int ChoiceAt(int row) const;
    // The width of the widest entry in these metrics: the longest entries measured, not all of them.
    int WidestText(const QFontMetrics& metrics) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // The messages of the selected files: a run of the store from first, count messages, shown
    // from row on.
    struct SHOWN_RUN {
        int first;
        int count;
        int row;
    };
    int MessageRows() const;

    const CMessageFileStore* m_pStore;
    const std::vector<BYTE>* m_pFileSelected;
    std::vector<SHOWN_RUN> m_Shown;
    bool m_AnyMessage = false;
};
