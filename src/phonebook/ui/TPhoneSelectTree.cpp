/*
 * A modal picker over the contact store. RebuildPickerTree fills a one-column tree with contacts
 * and, in numbers mode, their numbers as children. Preselect or the search field then moves the
 * current node, and Choose accepts with that node's text. PickNumber and PickName set the mode,
 * rebuild the tree and run the dialog, so the tree shows the tables as they are at each call. The
 * auto-expand checkbox is loaded from the context each time the dialog is shown and written back
 * on every close.
 */
#include "phonebook/ui/TPhoneSelectTree.h"

#include "phonebook/ui/PhonebookImages.h"
#include "phonebook/ui/UiText.h"
#include "translation/TransTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hd::phonebook::ui {
namespace {

constexpr int kContactImage = 19;

// The image of a number node by its kind; kinds without one have none.
QIcon NumberImage(int kind) {
    switch (kind) {
        case 0: return SmallImage(0);
        case 1: return SmallImage(5);
        case 2: return SmallImage(4);
        case 3: return SmallImage(12);
        default: return {};
    }
}

// Names sort as people read them: letter case does not separate Анна from анатолий.
class PickerItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Case is ignored first, then compared to break ties, so names that differ only in case still
    // get a strict, repeatable order. For example, "anna" and "Anna" are equal when case is
    // ignored, and "Anna" sorts first because 'A' precedes 'a'.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int order = QString::compare(text(0), other.text(0), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text(0) < other.text(0);
    }
};

}  // namespace

TPhoneSelectTree::TPhoneSelectTree(PhonebookContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
    setObjectName("PhoneSelectTree");
    const auto& texts = m_ctx.session.texts;
    setWindowTitle(Res(texts, 138));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    m_edSearch = new QLineEdit(this);
    m_edSearch->setObjectName("edSearch");
    m_edSearch->setMaxLength(100);
    m_pnlSearched = new QLabel(this);
    m_pnlSearched->setObjectName("pnlSearchedText");
    m_pnlSearched->setToolTip(Res(texts, 325));
    m_pnlSearched->setFrameShape(QFrame::Panel);
    m_pnlSearched->setFrameShadow(QFrame::Sunken);
    m_pnlSearched->setMinimumWidth(80);
    searchRow->addWidget(m_edSearch, 1);
    searchRow->addWidget(m_pnlSearched);
    layout->addLayout(searchRow);
    m_cbAutoExpand = new QCheckBox(Res(texts, 317), this);
    m_cbAutoExpand->setObjectName("cbAutoExpand");
    layout->addWidget(m_cbAutoExpand);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnSelect = new QPushButton(Res(texts, 139), this);
    m_btnSelect->setObjectName("btnSelect");
    m_btnSelect->setDefault(true);
    m_btnClose = new QPushButton(Res(texts, 140), this);
    m_btnClose->setObjectName("btnClose");
    buttons->addWidget(m_btnSelect);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    resize(320, 440);

    connect(m_edSearch, &QLineEdit::textChanged, this, &TPhoneSelectTree::SearchName);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TPhoneSelectTree::UpdateButtons);
    // Double clicks on nodes that cannot be chosen are ignored here. A choosable node is made
    // current first because Choose reads the current item, not the clicked one.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!Selectable(item)) return;
        m_tree->setCurrentItem(item);
        Choose();
    });
    connect(m_btnSelect, &QPushButton::clicked, this, &TPhoneSelectTree::Choose);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Select starts disabled because no node is current yet.
    UpdateButtons();
}

void TPhoneSelectTree::RebuildPickerTree() {
    // Each call starts from an empty tree. With the contact table closed, the tree stays empty and
    // Select is disabled.
    m_tree->clear();
    const auto& store = m_ctx.store;
    if (!store.contacts.IsOpen()) {
        UpdateButtons();
        return;
    }
    // Every contact in table order, whatever filter the phonebook view has on.
    QList<QTreeWidgetItem*> items;
    items.reserve(store.contacts.Count());
    for (const Contact& contact : store.contacts.Rows()) {
        auto* node = new PickerItem(QStringList{contact.name});
        node->setIcon(0, SmallImage(kContactImage));
        // Numbers are added as children only in numbers mode and only when the number table is
        // open. Otherwise contacts appear with no children, and in numbers mode nothing can then
        // be chosen.
        if (!m_namesOnly && store.numbers.IsOpen()) {
            for (int row : store.numbers.RowsOf(contact.id)) {
                const NumberRow& number = store.numbers.At(row);
                auto* child = new PickerItem(node, QStringList{number.num});
                child->setIcon(0, NumberImage(number.type));
            }
        }
        items.append(node);
    }
    m_tree->addTopLevelItems(items);
    // Sorting runs after all nodes are added and uses PickerItem's order.
    m_tree->sortItems(0, Qt::AscendingOrder);
    UpdateButtons();
}

void TPhoneSelectTree::Preselect(const QString& text) {
    // PickedText reports the given text, untrimmed, even when the tree is empty or nothing
    // matches, until Choose replaces it.
    m_picked = text;
    if (m_tree->topLevelItemCount() == 0) return;
    const QString t = text.trimmed();
    QString alt = t;
    const QString what = m_ctx.store.searchPrefixWhat.trimmed();
    // Suppose the prefix replacement turns "A" into "B". Then the text "A12" also matches a node
    // reading "B12". An empty prefix leaves only the exact match.
    if (!what.isEmpty() && t.startsWith(what)) alt = m_ctx.store.searchPrefixWith.trimmed() + t.mid(what.size());
    // The iterator walks every node, names and numbers alike, in tree order, and the first node
    // with an equal text wins.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->text(0) == t || (*it)->text(0) == alt) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return;
        }
    }
}

void TPhoneSelectTree::SearchName(const QString& text) {
    // Clearing the field keeps the last selection and the label as they were.
    if (text.isEmpty()) return;
    QString searched = text;
    // For 8-bit models, the text goes to the phone's encoding and back, so the search uses what
    // the handset would have stored. Without a loaded table, an empty one is used.
    if (m_ctx.session.Model().textEncoding == phone::kEncoding8Bit) {
        const translation::TransTable none;
        const translation::TransTable& table = m_ctx.session.transTable ? *m_ctx.session.transTable : none;
        searched = QString::fromStdString(
            translation::TextFromPhone(table, translation::TextToPhone(table, searched.toStdString())));
    }
    m_pnlSearched->setText(searched);
    const QString lower = searched.toLower();
    // Only top-level names are searched, by case-insensitive prefix, and the first one in sorted
    // order wins. For example, typing "an" selects the first name that begins with "an" in any
    // case.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (item->text(0).toLower().startsWith(lower)) {
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
            if (m_cbAutoExpand->isChecked()) item->setExpanded(true);
            return;
        }
    }
}

bool TPhoneSelectTree::Selectable(const QTreeWidgetItem* item) const {
    // In numbers mode, only child nodes (numbers) can be chosen. In names-only mode, any node can.
    return item && (item->parent() || m_namesOnly);
}

void TPhoneSelectTree::UpdateButtons() { m_btnSelect->setEnabled(Selectable(m_tree->currentItem())); }

void TPhoneSelectTree::Choose() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!Selectable(item)) return;
    // The node's own text becomes the result: a number in numbers mode, a name in names-only mode.
    m_picked = item->text(0);
    accept();
}

void TPhoneSelectTree::showEvent(QShowEvent* event) {
    // The checkbox is reloaded from the context on every show, so a value changed elsewhere
    // appears.
    m_cbAutoExpand->setChecked(m_ctx.AutoExpand());
    QDialog::showEvent(event);
}

void TPhoneSelectTree::done(int result) {
    // The checkbox state is written back on accept and reject alike, and only when the context
    // gives a place to store it.
    if (m_ctx.nameSearchAutoExpand) *m_ctx.nameSearchAutoExpand = m_cbAutoExpand->isChecked();
    QDialog::done(result);
}

std::optional<QString> TPhoneSelectTree::PickNumber(const QString& initial) {
    // The tree follows the tables as they are now; after PickName it lists numbers again.
    m_namesOnly = false;
    RebuildPickerTree();
    // Preselect must follow the rebuild because it does nothing on an empty tree.
    Preselect(initial);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return m_picked;
}

std::optional<QString> TPhoneSelectTree::PickName() {
    m_namesOnly = true;
    RebuildPickerTree();
    // Cleared so that PickedText does not keep a number from an earlier pick.
    m_picked.clear();
    if (exec() != QDialog::Accepted) return std::nullopt;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return QStringLiteral("0");
    // If the current node is a child, its contact's name is returned instead of the node's own
    // text.
    return item->parent() ? item->parent()->text(0) : item->text(0);
}

}  // namespace hd::phonebook::ui
