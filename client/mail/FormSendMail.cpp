/*
 * Lets the user pick mail recipients. The source list holds an "All" entry, every group and every
 * employee with an e-mail address. The To and CC buttons copy the selected entries, and a double
 * click copies one to To. Each list item is a TEntryItem carrying a TEmpInfo, and addEntry keeps
 * every list sorted and free of repeated texts. ExpandRecipients turns a target list's group
 * entries into member entries and collects recipient strings or refusal sentences. The window size
 * and the default-profile check persist in the app settings from OnCreate to OnDestroy.
 */
#include "mail/FormSendMail.h"

#include "data/DataMod.h"
#include "mail/RecipientRules.h"
#include "settings/AppSettings.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zt::ui;

TFormSendMail *FormSendMail = nullptr;

namespace {

// Settings keys, read in OnCreate and written together in OnDestroy.
const QString kHeightValue = QStringLiteral("Mail\\Height");
const QString kWidthValue = QStringLiteral("Mail\\Width");
const QString kDefaultProfileValue = QStringLiteral("Mail\\Default Profile");

// Names the widget and hands it back, so it can be created and named in one expression.
template <class W>
W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Extended selection lets the user pick several entries for the copy buttons and the Delete key.
QListWidget *entryList(QWidget *parent, const char *name) {
    auto *list = named(new QListWidget(parent), name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QStringList textsOf(const QListWidget *list) {
    QStringList texts;
    texts.reserve(list->count());
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// Adds an entry in sorted place unless the list holds one of that text already (letter case aside).
void addEntry(QListWidget *list, const QString &text, TFormSendMail::TEmpInfo info) {
    const QStringList texts = textsOf(list);
    if (HoldsEntry(texts, text)) return;
    // The position comes from the current texts, so a list kept in order stays in order.
    list->insertItem(SortedInsertPosition(texts, text), new TFormSendMail::TEntryItem(text, std::move(info)));
}

}  // namespace

TFormSendMail::TFormSendMail(QObject *owner) : TForm(owner) {
    setObjectName(QStringLiteral("FormSendMail"));
    setProperty("HelpContext", 5);
    setWindowTitle(QStringLiteral("Select Recipients"));
    SetPosition(TPosition::ScreenCenter);

    EditGoTo = named(new QLineEdit(this), "EditGoTo");
    Label1 = named(new QLabel(QStringLiteral("T&ype Name or Select from List:"), this), "Label1");
    Label1->setBuddy(EditGoTo);
    PanelView = named(new QPushButton(this), "PanelView");
    PanelView->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    PanelView->setFocusPolicy(Qt::NoFocus);
    ListBoxSource = entryList(this, "ListBoxSource");
    ButtonTo = named(new TButton(QStringLiteral("T&o ->"), this), "ButtonTo");
    ButtonTo->SetDefault(true);
    ListBoxTo = entryList(this, "ListBoxTo");
    ButtonCC = named(new TButton(QStringLiteral("&CC ->"), this), "ButtonCC");
    ListBoxCC = entryList(this, "ListBoxCC");
    CheckBoxDefault = named(new QCheckBox(QStringLiteral("Use Default Profile"), this), "CheckBoxDefault");
    ButtonOK = named(new TButton(QStringLiteral("OK"), this), "ButtonOK");
    ButtonOK->SetModalResult(mrOk);
    ButtonCancel = named(new TButton(QStringLiteral("Cancel"), this), "ButtonCancel");
    ButtonCancel->SetModalResult(mrCancel);
    ButtonCancel->SetCancel(true);

    PopupMenuView = named(new QMenu(this), "PopupMenuView");
    // A QActionGroup is exclusive by default, so only one order item can be checked at a time.
    auto *order = new QActionGroup(PopupMenuView);
    MenuItemFirstLast = named(PopupMenuView->addAction(QStringLiteral("&First Last")), "MenuItemFirstLast");
    MenuItemLastFirst = named(PopupMenuView->addAction(QStringLiteral("&Last, First")), "MenuItemLastFirst");
    for (QAction *item : {MenuItemFirstLast, MenuItemLastFirst}) {
        item->setCheckable(true);
        order->addAction(item);
        // The item itself is passed on as the sender, which is how OnClick tells the two orders
        // apart.
        QObject::connect(item, &QAction::triggered, this, [this, item] { Fire([this](QObject *s) { OnClick(s); }, item); });
    }
    QObject::connect(PopupMenuView, &QMenu::aboutToShow, this,
                     [this] { Fire([this](QObject *s) { OnPopup(s); }, PopupMenuView); });

    // The source list on the left; the copy buttons beside the To and CC lists on the right.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto *lists = new QGridLayout;
    lists->addWidget(EditGoTo, 0, 0);
    lists->addWidget(PanelView, 1, 0);
    lists->addWidget(ListBoxSource, 2, 0, 3, 1);
    lists->addWidget(ButtonTo, 2, 1, Qt::AlignTop);
    lists->addWidget(ListBoxTo, 1, 2, 2, 1);
    lists->addWidget(ButtonCC, 3, 1, Qt::AlignTop);
    lists->addWidget(ListBoxCC, 3, 2, 2, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    // Rows 2 and 4 take the extra height, so the To and CC lists grow equally.
    lists->setRowStretch(2, 1);
    lists->setRowStretch(4, 1);
    layout->addLayout(lists, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBoxDefault);
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    ButtonTo->OnClick = [this](QObject *s) { OnClick(s); };
    ButtonCC->OnClick = [this](QObject *s) { OnClick(s); };
    QObject::connect(PanelView, &QPushButton::clicked, this,
                     [this] { Fire([this](QObject *s) { OnClick(s); }, PanelView); });
    QObject::connect(EditGoTo, &QLineEdit::textChanged, this,
                     [this] { Fire([this](QObject *s) { OnChange(s); }, EditGoTo); });
    QObject::connect(ListBoxSource, &QListWidget::itemDoubleClicked, this,
                     [this] { Fire([this](QObject *s) { OnDblClick(s); }, ListBoxSource); });
    // The filter gives the To and CC lists their Delete key. See eventFilter.
    ListBoxTo->installEventFilter(this);
    ListBoxCC->installEventFilter(this);
    // OnDestroy writes the size and the check state back through TForm's destroy hook.
    TForm::OnDestroy = [this](QObject *) { OnDestroy(); };

    SetActiveControl(ListBoxSource);
    // The global is set before OnCreate runs.
    FormSendMail = this;
    OnCreate();
}

TFormSendMail::~TFormSendMail() {
    DoDestroy();
    // The global is cleared only if no other instance has taken it since.
    if (FormSendMail == this) FormSendMail = nullptr;
}

void TFormSendMail::OnCreate() {
    // The height first, then the width.
    const int height = ReadAppInteger(kHeightValue, kDesignHeight);
    const int width = ReadAppInteger(kWidthValue, kDesignWidth);
    resize(width, height);
    // The box is checked for any stored value above zero. The default of 1 leaves it checked when
    // no value is stored.
    CheckBoxDefault->setChecked(ReadAppInteger(kDefaultProfileValue, 1) > 0);
}

void TFormSendMail::OnDestroy() {
    RegWriteGroup::App()
        .WriteInteger(kHeightValue, height())
        .WriteInteger(kWidthValue, width())
        .WriteInteger(kDefaultProfileValue, CheckBoxDefault->isChecked() ? 1 : 0)
        .Store();
}

// The cast holds because every item in these lists is created as a TEntryItem by addEntry.
// setNameOrder reinserts those same items.
const TFormSendMail::TEmpInfo &TFormSendMail::InfoOf(const QListWidgetItem *item) { return static_cast<const TEntryItem *>(item)->Info; }

void TFormSendMail::AddEmployeeEntry(QListWidget *list, const QString &firstName, const QString &lastName,
                                     bool firstLastOrder, const QString &eMail) {
    TEmpInfo info;
    info.FirstName = firstName;
    info.LastName = lastName;
    info.EMail = eMail;
    addEntry(list, EmployeeEntryText(firstName, lastName, firstLastOrder), std::move(info));
}

void TFormSendMail::AddGroupEntry(QListWidget *list, const QString &groupName, int groupKey) {
    TEmpInfo info;
    info.GroupFlag = 1;
    info.GroupName = groupName;
    info.GroupKey = groupKey;
    addEntry(list, GroupEntryText(groupName), std::move(info));
}

void TFormSendMail::CopyEntry(QListWidget *list, const TEmpInfo &info) {
    // Groups are copied as groups, not expanded. Employees are added again in first-last order,
    // whatever the source view shows.
    if (info.GroupFlag == 1) AddGroupEntry(list, info.GroupName, info.GroupKey);
    else AddEmployeeEntry(list, info.FirstName, info.LastName, true, info.EMail);
}

void TFormSendMail::FillSourceList(const QString &indexName) {
    TDataMod &d = *DataMod;
    // Group key 0 stands for All, which ExpandRecipients resolves to every employee entry of the
    // source list.
    AddGroupEntry(ListBoxSource, QStringLiteral("All"), 0);
    for (d.TableGroupName->First(); !d.TableGroupName->Eof(); d.TableGroupName->Next())
        AddGroupEntry(ListBoxSource, d.TableGroupNameGroupName->AsString(), d.TableGroupNameGroupKey->AsInteger());
    // An index named FirstName gives the first-last view. Any other name gives last-first.
    FFirstLast = indexName == QStringLiteral("FirstName");
    for (d.TableEmpKey->First(); !d.TableEmpKey->Eof(); d.TableEmpKey->Next()) {
        const QString eMail = d.TableEmpKeyEmpEMail->AsString();
        // Employees without an e-mail address are left out of the source list.
        if (!eMail.isEmpty())
            AddEmployeeEntry(ListBoxSource, d.TableEmpKeyEmpFirstName->AsString(), d.TableEmpKeyEmpLastName->AsString(),
                             FFirstLast, eMail);
    }
}

void TFormSendMail::ShowViewCaption() {
    PanelView->setText(QStringLiteral(" &View: ") +
                       (FFirstLast ? QStringLiteral("First Last") : QStringLiteral("Last, First")));
}

void TFormSendMail::PopupView() {
    // Opens the menu 2 pixels below the panel's lower edge.
    PopupMenuView->popup(PanelView->mapToGlobal(QPoint(0, PanelView->height() + 2)));
}

void TFormSendMail::ExpandRecipients(QListWidget *list, QStringList &dest, QStringList &refusals) {
    TDataMod &d = *DataMod;
    // The expansion adds employee entries only, so the groups present now are all the groups to handle.
    std::vector<TEmpInfo> groups;
    for (int i = 0; i < list->count(); ++i)
        if (InfoOf(list->item(i)).GroupFlag == 1) groups.push_back(InfoOf(list->item(i)));
    for (const TEmpInfo &group : groups) {
        // The All entry adds each employee entry of the source list, and those are exactly the
        // employees with an address.
        if (group.GroupKey == 0) {
            for (int i = 0; i < ListBoxSource->count(); ++i) {
                const TEmpInfo &e = InfoOf(ListBoxSource->item(i));
                if (e.GroupFlag == 0) AddEmployeeEntry(list, e.FirstName, e.LastName, true, e.EMail);
            }
            continue;
        }
        // Starts at the first group-employee row at or after this group's key and walks while the
        // key matches. A member whose employee row is not found, or who has no address, is
        // skipped.
        d.TableGroupEmp->FindNearest({group.GroupKey});
        while (!d.TableGroupEmp->Eof() && d.TableGroupEmpGroupKey->AsInteger() == group.GroupKey) {
            if (d.TableEmpKey->FindKey({d.TableGroupEmpEmpKey->AsInteger()})) {
                const QString eMail = d.TableEmpKeyEmpEMail->AsString();
                if (!eMail.isEmpty())
                    AddEmployeeEntry(list, d.TableEmpKeyEmpFirstName->AsString(), d.TableEmpKeyEmpLastName->AsString(),
                                     true, eMail);
            }
            d.TableGroupEmp->Next();
        }
    }
    // Group entries yield no recipient. Each employee entry becomes a recipient string from its
    // text and address, or a refusal sentence. An employee reached through two groups is listed
    // once, because the second copy has the same text and addEntry drops it.
    for (int i = 0; i < list->count(); ++i) {
        const TEmpInfo &e = InfoOf(list->item(i));
        if (e.GroupFlag == 1) continue;
        const QString refusal = RecipientRefusal(e.FirstName, e.LastName, e.EMail);
        if (refusal.isEmpty()) dest << RecipientString(list->item(i)->text(), e.EMail);
        else refusals << refusal;
    }
}

void TFormSendMail::OnChange(QObject *) {
    // With no match, the selection is only cleared.
    const int found = FindTypedEntry(textsOf(ListBoxSource), EditGoTo->text());
    ListBoxSource->clearSelection();
    if (found >= 0) ListBoxSource->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
}

void TFormSendMail::OnClick(QObject *sender) {
    if (sender == ButtonTo || sender == ButtonCC) {
        // Every selected source entry is copied, in list order.
        QListWidget *target = sender == ButtonTo ? ListBoxTo : ListBoxCC;
        for (int i = 0; i < ListBoxSource->count(); ++i)
            if (ListBoxSource->item(i)->isSelected()) CopyEntry(target, InfoOf(ListBoxSource->item(i)));
    } else if (sender == PanelView) {
        PopupView();
    } else if (sender == MenuItemFirstLast || sender == MenuItemLastFirst) {
        setNameOrder(sender == MenuItemFirstLast);
    }
}

void TFormSendMail::OnDblClick(QObject *) {
    if (QListWidgetItem *item = ListBoxSource->currentItem()) CopyEntry(ListBoxTo, InfoOf(item));
}

void TFormSendMail::OnPopup(QObject *) {
    MenuItemFirstLast->setChecked(FFirstLast);
    MenuItemLastFirst->setChecked(!FFirstLast);
}

void TFormSendMail::setNameOrder(bool firstLast) {
    // Nothing changes when the order is already the requested one.
    if (firstLast == FFirstLast) return;
    FFirstLast = firstLast;
    std::vector<TEntryItem *> items;
    while (ListBoxSource->count() > 0) {
        auto *item = static_cast<TEntryItem *>(ListBoxSource->item(0));
        // Taking an item out loses its selection, so the selection is kept in Info.Selected.
        item->Info.Selected = item->isSelected();
        ListBoxSource->takeItem(0);
        items.push_back(item);
    }
    for (TEntryItem *item : items) {
        // Group texts do not depend on the order. Only employee texts are rewritten before each
        // item goes back in its sorted place.
        if (item->Info.GroupFlag == 0) item->setText(EmployeeEntryText(item->Info.FirstName, item->Info.LastName, FFirstLast));
        ListBoxSource->insertItem(SortedInsertPosition(textsOf(ListBoxSource), item->text()), item);
    }
    // Selection is restored only after all items are back, since each insert can shift rows.
    for (TEntryItem *item : items) item->setSelected(item->Info.Selected);
    ShowViewCaption();
}

bool TFormSendMail::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == ListBoxTo || watched == ListBoxCC) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare Delete removes entries. With Shift, Ctrl or Alt held, the key goes on to the
        // list as usual.
        const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Delete && !held) {
            auto *list = static_cast<QListWidget *>(watched);
            // Deleting a QListWidgetItem takes it out of its list. Returning true keeps the list
            // from handling the key as well.
            for (QListWidgetItem *item : list->selectedItems()) delete item;
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}
