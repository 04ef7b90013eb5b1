/*
 * Lets the user pick a key and an operation for it, and hands both back as numbers. BuildDialog
 * creates the two boxes, DoDataExchange fills them from the members, and TakeSelections copies
 * each new choice back into the members. Digit presses are caught by the event filter and turned
 * into a key selection by TypeKeyDigit. The boxes store the numbers as item data, so the texts are
 * for display only.
 */
#include "app/ui/dialogs/CDialogKeyAssignment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/midi/KeyOperations.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "suite/MidiNames.h"

// Whether the key is fixed is decided once from the argument, because m_Key changes later with the
// box. 60 gives a box with that key alone; -1 gives all 128 keys.
CDialogKeyAssignment::CDialogKeyAssignment(int key, int operation, CWnd* parent)
    : CDialog(IDD_KEY_ASSIGNMENT, parent), m_Key(key), m_Operation(operation), m_KeyFixed(key >= 0 && key <= 127)
{
}

int CDialogKeyAssignment::GetAssignment(int* key) const
{
    if (key)
        *key = m_Key;
    return m_Operation;
}

void CDialogKeyAssignment::BuildDialog()
{
    SetWindowText("Key Assignment");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pKeys = AddControl<CComboBox>(IDC_KEY_KEY);
    m_pOperations = AddControl<CComboBox>(IDC_KEY_OPERATION);
    m_pKeys->setMaxVisibleItems(20);
    // The open list receives key presses itself, so the filter goes on the box and on its view.
    m_pKeys->installEventFilter(this);
    m_pKeys->view()->installEventFilter(this);
    form->addRow(QStringLiteral("Key:"), m_pKeys);
    form->addRow(QStringLiteral("Operation:"), m_pOperations);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    QObject::connect(m_pKeys, &QComboBox::currentIndexChanged, this, [this](int) { TakeSelections(); });
    QObject::connect(m_pOperations, &QComboBox::currentIndexChanged, this, [this](int) { TakeSelections(); });
}

bool CDialogKeyAssignment::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_pKeys && (watched == m_pKeys || watched == m_pKeys->view())) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
            TypeKeyDigit(text[0].toLatin1(), watched != m_pKeys);
            // A digit ends here. The combo box's own search compares item texts, which are padded
            // to three places, as in " 60: ".
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}

// The digits typed within the keyboard interval make one number; the first key whose number begins
// with them is selected, and none leaves the selection as it is.
void CDialogKeyAssignment::TypeKeyDigit(char digit, bool inList)
{
    // Each digit restarts the interval. 6 and then 4 in time select key 6, then 64; after a pause
    // the 4 starts a new number and selects key 4.
    if (!m_TypedTime.isValid() || m_TypedTime.elapsed() > QApplication::keyboardInputInterval())
        m_TypedKey.clear();
    m_TypedTime.start();
    m_TypedKey += digit;
    for (int i = 0; i < m_pKeys->GetCount(); ++i) {
        const std::string number = std::to_string(m_pKeys->GetItemData(i));
        // Keys run upwards, so "12" finds 12 before 120. A number shorter than the typed digits
        // does not match.
        if (number.compare(0, m_TypedKey.size(), m_TypedKey) != 0)
            continue;
        // In the open list just the highlighted row moves; the box takes it over when the user
        // confirms the row.
        if (inList)
            m_pKeys->view()->setCurrentIndex(m_pKeys->model()->index(i, m_pKeys->modelColumn()));
        else
            m_pKeys->SetCurSel(i);
        return;
    }
}

void CDialogKeyAssignment::TakeSelections()
{
    if (m_pKeys && m_pKeys->GetCurSel() >= 0)
        m_Key = static_cast<int>(m_pKeys->GetItemData(m_pKeys->GetCurSel()));
    if (m_pOperations && m_pOperations->GetCurSel() >= 0)
        m_Operation = static_cast<int>(m_pOperations->GetItemData(m_pOperations->GetCurSel()));
}

void CDialogKeyAssignment::DoDataExchange(CDataExchange* dx)
{
    if (!m_pKeys || !m_pOperations)
        return;
    if (!dx->m_bSaveAndValidate) {
        // Without the blockers, emptying and refilling the boxes would run TakeSelections and
        // overwrite m_Key and m_Operation before the loops compare against them.
        QSignalBlocker keys(m_pKeys);
        QSignalBlocker operations(m_pOperations);
        m_pKeys->ResetContent();
        int selected = 0;
        for (int key = m_KeyFixed ? m_Key : 0; key <= (m_KeyFixed ? m_Key : 127); ++key) {
            char note[16] = {};
            const auto byte = static_cast<unsigned char>(key);
            NoteGetName(&byte, note);
            CString text;
            text.Format("%3d: %s", key, note);
            const int index = m_pKeys->AddString(text);
            m_pKeys->SetItemData(index, static_cast<DWORD_PTR>(key));
            if (key == m_Key)
                selected = index;
        }
        m_pKeys->SetCurSel(selected);
        m_pOperations->ResetContent();
        selected = 0;
        for (int op = 0; op < KEY_OPERATION_COUNT; ++op) {
            const int index = m_pOperations->AddString(KeyOperationTable[op].Name);
            m_pOperations->SetItemData(index, static_cast<DWORD_PTR>(op));
            if (op == m_Operation)
                selected = index;
        }
        m_pOperations->SetCurSel(selected);
    }
    // Runs after filling too, so the members match what is shown: a key of -1 becomes 0, the first
    // entry.
    TakeSelections();
}
