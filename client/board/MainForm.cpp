/*
 * Builds and runs the board window: toolbar, menus, a left pane with the go-to box, group tabs and
 * employee grid, and a record notebook, all made in code. The constructor's order matters:
 * createComponents makes every control, bindHandlers connects them, and bindDataModule binds
 * fields and fills the hook sets through which the data module, employee edit, presence, logon and
 * list-dialog code call back into the window. FormCreate then restores the bounds and view.
 * Start-up completes on first activation; after that a minute timer refreshes the board and may
 * mark the own row Idle. Activity notices, hot keys and the status box change the own row through
 * changeOwnRow, which refreshes the shown own status whether the change succeeds or fails.
 */
#include "board/MainForm.h"

#include "accounts/Logon.h"
#include "activity/ActivityLibrary.h"
#include "board/AboutBox.h"
#include "board/BoardPrinting.h"
#include "board/BoardView.h"
#include "board/ControlRules.h"
#include "board/MainWindowAlone.h"
#include "board/WindowPlacement.h"
#include "common/ControlEditable.h"
#include "common/FindItemByFirstChar.h"
#include "common/HelpPages.h"
#include "common/MessageBoxes.h"
#include "common/ProductInfo.h"
#include "connection/FormConnParms.h"
#include "data/DataMod.h"
#include "data/EmployeeEdit.h"
#include "data/ErrorTexts.h"
#include "data/InsertDefaults.h"
#include "data/SortOrder.h"
#include "datetime/DateFormat.h"
#include "db/DatabaseError.h"
#include "hotkeys/HotKeys.h"
#include "mail/FormSendMail.h"
#include "mail/SendMailToEmployees.h"
#include "office/DefaultsDialog.h"
#include "office/FormGroups.h"
#include "office/FormHolidays.h"
#include "office/HotKeysDialog.h"
#include "office/ListDialogHooks.h"
#include "office/WorkWeekDialog.h"
#include "settings/AppSettings.h"
#include "status/FormReturn.h"
#include "status/FormStatus.h"
#include "status/OwnStatus.h"
#include "status/PresenceHooks.h"
#include "status/ReturnTime.h"
#include "status/StatusRules.h"
#include "status/TickRules.h"
#include "tray/TrayIcon.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Timers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using zt::db::dsBrowse;
using zt::db::dsEdit;
using zt::ui::TButton;

// Set in the constructor and reset to null by the destructor only while it still holds that
// window.
TMainForm *MainForm = nullptr;

namespace {

// " &View: ..." shown with its access key underlined; the caption itself is kept in "Caption".
void setMnemonicCaption(QLabel *label, const QString &caption) {
    label->setProperty("Caption", caption);
    QString shown = caption.toHtmlEscaped();
    // The ampersand is searched in the escaped text. For "&View" the escaped text is "&amp;View"
    // and amp is 0, so the six characters "&amp;V" become "<u>V</u>", giving "<u>V</u>iew".
    const int amp = shown.indexOf(u'&');
    // A caption with no ampersand keeps its escaped text unchanged.
    if (amp >= 0 && amp + 1 < caption.size()) {
        // The escaped ampersand is "&amp;"; the key letter follows it.
        shown.replace(amp, 6, QStringLiteral("<u>") + shown.at(amp + 5) + QStringLiteral("</u>"));
    }
    // trimmed() drops the caption's outer spaces, and the leading &nbsp; entity puts back exactly
    // one space, which the rich-text label shows.
    label->setText(QStringLiteral("&nbsp;") + shown.trimmed());
}

TButton *bitButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent) {
    auto *button = new TButton(caption, parent);
    button->setObjectName(name);
    // The button is parented, so Qt deletes it with its parent; an empty hint sets none.
    if (!hint.isEmpty()) zt::ui::SetHint(button, hint);
    return button;
}

// The two-part hints of the record buttons of a list, from the verb and the record's name.
QString listHint(const QString &verb, const QString &record) {
    // The table is built once, on the first call. A verb missing from it finds an empty form, so
    // the hint is just the verb and the bar.
    static const QHash<QString, QString> forms = {
        {"Insert", "Creates an %1 record"},     {"Delete", "Deletes current %1 record"},
        {"Edit", "Edits current %1 record"},    {"Refresh", "Refreshes list of %1 records"},
        {"Post", "Saves changes to %1 record"}, {"Cancel", "Cancels changes to %1 record"},
    };
    // For example, "Insert" and "Employee Phone" give "Insert|Creates an Employee Phone record".
    return verb + u'|' + forms.value(verb).arg(record);
}

// A list's record buttons, "BitBtn<list><verb>", three to a row.
QGridLayout *listButtons(QWidget *page, const QString &list, const QString &record,
                         std::initializer_list<std::pair<TButton **, QString>> buttons) {
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    int i = 0;
    // Each member pointer is written through here, so the caller's TButton members exist once this
    // returns. For list "Phone" and verb "Insert" the object name is "BitBtnPhoneInsert".
    for (const auto &[button, verb] : buttons) {
        *button = bitButton("BitBtn" + list + verb, verb, listHint(verb, record), page);
        // The i-th button goes to row i / 3 and column i % 3. Six buttons fill two rows; the five
        // on the groups page leave the last cell empty.
        grid->addWidget(*button, i / 3, i % 3);
        ++i;
    }
    return grid;
}

// Items carry their object names like the other components; a hint is set only when one is given.
QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, const QString &hint = {}) {
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    if (!hint.isEmpty()) zt::ui::SetHint(item, hint);
    return item;
}

// Separators are named too, so every menu entry has an object name.
QAction *separator(QMenu *menu, const QString &name) {
    QAction *item = menu->addSeparator();
    item->setObjectName(name);
    return item;
}

// A notebook page that scrolls when the window is smaller than the page, down to the design bounds.
QWidget *scrollable(QWidget *page) {
    // The page is widget-resizable with the horizontal bar always off, so it follows the area's
    // width and scrolls only vertically, once the height falls below the page's minimum.
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(page);
    return area;
}

// Returns its argument, so that creating and naming an object fit in one expression.
template <class T>
T *named(T *object, const char *name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace

TMainForm::TMainForm(QObject *owner) : TForm(owner) {
    MainForm = this;
    SetBorderIcons(zt::ui::TBorderIcons::SystemMenuMinMax);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kProductName);
    // Design bounds only: FormCreate replaces them with the saved or first-start geometry.
    move(150, 105);
    resize(622, 418);
    // controls must exist before bindHandlers connects them, and bindDataModule must bind them and
    // fill the hooks before FormCreate reads the data module.
    createComponents();
    bindHandlers();
    bindDataModule();
    FormCreate(this);
}

TMainForm::~TMainForm() {
    // The handlers bound to the window would go only once its base parts are freed, and freeing those
    // still closes the window through the message hook.
    if (zt::ui::TApplication *app = zt::ui::Application()) {
        // Each application event this window set is cleared, so none of them calls into a window
        // being destroyed.
        app->OnActivate = app->OnMinimize = app->OnHint = nullptr;
        app->OnIdle = nullptr;
        app->OnHelp = nullptr;
        app->OnException = nullptr;
        app->OnMessage = nullptr;
    }
    if (DataMod) {
        // The data module outlives the window: it must not call into it any more.
        TDataModHooks &h = DataMod->Hooks;
        h.beginUpdating = h.endUpdating = h.showEmployeeDurations = h.clearGoTo = nullptr;
        h.groupDialogExists = h.holidayDialogExists = nullptr;
        h.updatePhoneRowButtons = h.updatePhoneButtons = h.updateEmpGroupRowButtons = h.updateEmpGroupButtons =
            h.updateGroupRowButtons = h.updateGroupButtons = h.updateHolidayRowButtons = h.updateHolidayButtons =
                nullptr;
    }
    // The shared hook sets are reset only if this window filled them, which bindDataModule marks
    // through ownerForm; a window that did not fill them leaves them in place.
    if (EmployeeEditHooks.ownerForm == this) {
        EmployeeEditHooks = {};
        PresenceHooks = {};
        LogonHooks = {};
        ListDialogHooks = {};
    }
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::createComponents() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    createMenus();
    // The menu bar goes in the layout's menu-bar slot, so it sits above the toolbar and takes no
    // stretch.
    outer->setMenuBar(MainMenu1);

    SpeedPanel = named(new QFrame(this), "SpeedPanel");
    SpeedPanel->setFrameShape(QFrame::StyledPanel);
    // A window narrower than the toolbar cuts its right end off, as a tool bar does, instead of refusing
    // to shrink.
    SpeedPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *tools = new QHBoxLayout(SpeedPanel);
    tools->setContentsMargins(4, 3, 4, 3);
    tools->setSpacing(3);
    // Speed buttons take no focus, so clicking one leaves the focus where it was, and they start
    // disabled.
    auto speedButton = [&](QToolButton *&button, const char *name, const QString &caption) {
        button = named(new QToolButton(SpeedPanel), name);
        button->setText(caption);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setEnabled(false);
        tools->addWidget(button);
    };
    speedButton(CutBtn, "CutBtn", QStringLiteral("Cut"));
    speedButton(CopyBtn, "CopyBtn", QStringLiteral("Copy"));
    speedButton(PasteBtn, "PasteBtn", QStringLiteral("Paste"));
    zt::ui::SetHint(CutBtn, QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard"));
    zt::ui::SetHint(CopyBtn, QStringLiteral("Copy|Copies the selection to the Clipboard"));
    zt::ui::SetHint(PasteBtn, QStringLiteral("Paste|Inserts the Clipboard contents at the insertion point"));
    tools->addSpacing(6);
    BitBtnSendMail = bitButton("BitBtnSendMail", "Send", "Send|Sends an EMail to Employees, Groups and others", SpeedPanel);
    BitBtnEmpInsert = bitButton("BitBtnEmpInsert", "Insert", listHint("Insert", "Employee"), SpeedPanel);
    BitBtnEmpDelete = bitButton("BitBtnEmpDelete", "Delete", listHint("Delete", "Employee"), SpeedPanel);
    BitBtnEmpEdit = bitButton("BitBtnEmpEdit", "Edit", listHint("Edit", "Employee"), SpeedPanel);
    BitBtnEmpRefresh = bitButton("BitBtnEmpRefresh", "Refresh", listHint("Refresh", "Employee"), SpeedPanel);
    BitBtnHome = bitButton("BitBtnHome", "Home", "Home|Goes to Employee record of current logged-on user", SpeedPanel);
    for (TButton *b : {BitBtnSendMail, BitBtnEmpInsert, BitBtnEmpDelete, BitBtnEmpEdit, BitBtnEmpRefresh, BitBtnHome}) {
        b->setFocusPolicy(Qt::NoFocus);
        // As wide as the caption, not the style's dialog-button width, so that the status box fits the
        // toolbar at the window's design width.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 18);
        tools->addWidget(b);
    }
    tools->addSpacing(6);
    ComboBoxStatus = named(new QComboBox(SpeedPanel), "ComboBoxStatus");
    // Only the selectable statuses at first. showMyStatusInBox adds Idle as a seventh item only
    // while it is the own status.
    ComboBoxStatus->addItems(kSelectableStatuses);
    ComboBoxStatus->setMinimumContentsLength(6);
    zt::ui::SetHint(ComboBoxStatus, QStringLiteral("Status|Status of current logged-on user"));
    tools->addWidget(ComboBoxStatus);
    tools->addStretch(1);
    outer->addWidget(SpeedPanel);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(3, 3, 3, 3);
    body->setSpacing(4);
    body->addWidget(createLeftPane(), 1);
    body->addWidget(createRecordPane());
    outer->addLayout(body, 1);

    StatusBar = named(new QStatusBar(this), "StatusBar");
    outer->addWidget(StatusBar);

    TrayNotifyIcon = new TTrayNotifyIcon(this);
    TrayNotifyIcon->setObjectName(QStringLiteral("TrayNotifyIcon"));
    TrayNotifyIcon->SetPopupMenu(PopupMenuTray);
    TrayNotifyIcon->SetIcon(ProductIcon());
    TrayNotifyIcon->SetIconVisible(true);
    TrayNotifyIcon->Loaded();
    setWindowIcon(ProductIcon());
}

void TMainForm::createMenus() {
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    File1 = named(MainMenu1->addMenu(QStringLiteral("&File")), "File1");
    MenuItemLogon = menuItem(File1, "MenuItemLogon", "&Logon...", "Logons to Zentary as a specified user");
    MenuItemChangePassword = menuItem(File1, "MenuItemChangePassword", "&Change Password...",
                                      "Changes password for the current logged-on user");
    MenuItemLogoff = menuItem(File1, "MenuItemLogoff", "Lo&goff", "Logoffs the current logged-on user");
    MenuItemBreak2 = separator(File1, "MenuItemBreak2");
    MenuItemPrint = menuItem(File1, "MenuItemPrint", "&Print...", "Prints list of Employee records");
    MenuItemPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MenuItemPrinterFont = menuItem(File1, "MenuItemPrinterFont", "P&rinter Font...", "Selects font to print with");
    MenuItemBreak = separator(File1, "MenuItemBreak");
    FileExitItem = menuItem(File1, "FileExitItem", "E&xit", "Quits the application");

    Edit1 = named(MainMenu1->addMenu(QStringLiteral("&Edit")), "Edit1");
    CutItem = menuItem(Edit1, "CutItem", "Cu&t", "Cuts the selection and puts it on the Clipboard");
    CutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    CopyItem = menuItem(Edit1, "CopyItem", "&Copy", "Copies the selection to the Clipboard");
    CopyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteItem = menuItem(Edit1, "PasteItem", "&Paste", "Inserts the Clipboard contents at the insertion point");
    PasteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    for (QAction *item : {CutItem, CopyItem, PasteItem}) item->setShortcutContext(Qt::WindowShortcut);

    Lists1 = named(MainMenu1->addMenu(QStringLiteral("&Tools")), "Lists1");
    MenuItemHoliday = menuItem(Lists1, "MenuItemHoliday", "&Holidays...", "View list of Holidays");
    MenuItemGroup = menuItem(Lists1, "MenuItemGroup", "&Groups...", "View list of Groups");
    MenuItemDefaults = menuItem(Lists1, "MenuItemDefaults", "&New Employee Defaults...", "View new employee defaults");
    MenuItemEMail = menuItem(Lists1, "MenuItemEMail", "&Send Enabled", "Allow or disallow employees from sending mail");
    // Its check mirrors the master table's mail flag, which is set in FormCreate and flipped by
    // ToggleMailEnabled.
    MenuItemEMail->setCheckable(true);
    MenuItemConnectionSettings =
        menuItem(Lists1, "MenuItemConnectionSettings", "&Connection Settings...", "View connection settings");

    Help1 = named(MainMenu1->addMenu(QStringLiteral("&Help")), "Help1");
    HelpContentsItem = menuItem(Help1, "HelpContentsItem", "&Contents",
                                "Displays the table of contents for the online documentation");
    N4 = separator(Help1, "N4");
    HelpZentaryHome = menuItem(Help1, "HelpZentaryHome", "&Zentary Home Page", "Visit Zentary's home page");
    N1 = separator(Help1, "N1");
    HelpAboutItem = menuItem(Help1, "HelpAboutItem", "&About Zentary...", "Displays the program information and copyright");

    PopupMenuView = named(new QMenu(this), "PopupMenuView");
    MenuItemAll = menuItem(PopupMenuView, "MenuItemAll", "&All");
    MenuItemHere = menuItem(PopupMenuView, "MenuItemHere", "&Here");
    MenuItemNotHere = menuItem(PopupMenuView, "MenuItemNotHere", "&Not Here");
    PopupMenuView->addSeparator();
    MenuItemFirstLast = menuItem(PopupMenuView, "MenuItemFirstLast", "&First Last");
    MenuItemLastFirst = menuItem(PopupMenuView, "MenuItemLastFirst", "&Last, First");
    auto *presence = new QActionGroup(PopupMenuView);
    auto *sort = new QActionGroup(PopupMenuView);
    // Each action group is exclusive by default, so one presence and one sort item stay checked;
    // OnPopup sets the checks from the current view before showing the menu.
    for (QAction *item : {MenuItemAll, MenuItemHere, MenuItemNotHere}) presence->addAction(item)->setCheckable(true);
    for (QAction *item : {MenuItemFirstLast, MenuItemLastFirst}) sort->addAction(item)->setCheckable(true);

    PopupMenuTray = named(new QMenu(this), "PopupMenuTray");
    MenuItemTrayStatusMenu = named(PopupMenuTray->addMenu(QStringLiteral("&Status")), "MenuItemTrayStatusMenu");
    MenuItemTrayStatus = MenuItemTrayStatusMenu->menuAction();
    MenuItemTrayStatus->setObjectName(QStringLiteral("MenuItemTrayStatus"));
    // The six tray items follow the order of kStatusNames and are tagged 0 to 5 in that order.
    // OnClick passes the tag to ExtStatusChg, which reads that index of ComboBoxStatus (filled
    // from kSelectableStatuses), so the first six kStatusNames must keep that order.
    QAction **trayItems[] = {&MenuItemTrayIn, &MenuItemTrayHome, &MenuItemTrayLunch,
                             &MenuItemTrayBreak, &MenuItemTrayOut, &MenuItemTrayDesk};
    for (int i = 0; i < 6; ++i) {
        *trayItems[i] = menuItem(MenuItemTrayStatusMenu, "MenuItemTray" + kStatusNames[i], "&" + kStatusNames[i]);
        (*trayItems[i])->setCheckable(true);
        // Each caption is "&" plus the status name. RefreshMyStatus drops that first character to
        // compare it with the own status.
        zt::ui::SetTag(*trayItems[i], i);
    }
    MenuItemTrayBar = separator(PopupMenuTray, "MenuItemTrayBar");
    MenuItemTrayRestore = menuItem(PopupMenuTray, "MenuItemTrayRestore", "&Restore");
    N3 = separator(PopupMenuTray, "N3");
    MenuItemTrayClose = menuItem(PopupMenuTray, "MenuItemTrayClose", "&Close");
}

QWidget *TMainForm::createLeftPane() {
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Panel15 = named(new QFrame(pane), "Panel15");
    auto *goTo = new QHBoxLayout(Panel15);
    goTo->setContentsMargins(2, 0, 2, 0);
    auto *goToLabel = new QLabel(QStringLiteral("Go to:"), Panel15);
    EditGoTo = named(new QLineEdit(Panel15), "EditGoTo");
    LabelGoTo = named(new QLabel(Panel15), "LabelGoTo");
    goTo->addWidget(goToLabel);
    goTo->addWidget(EditGoTo, 1);
    goTo->addWidget(LabelGoTo);
    layout->addWidget(Panel15);

    TabControlEmpList = named(new QTabBar(pane), "TabControlEmpList");
    // Tab 0 is always the all-groups tab: SetView looks for a named group from index 1 on, and
    // falls back to 0.
    TabControlEmpList->addTab(kAllGroups);
    // Reached by Tab, as every view control is, but a click on a tab leaves the focus where it was.
    TabControlEmpList->setFocusPolicy(Qt::TabFocus);
    TabControlEmpList->setExpanding(false);
    TabControlEmpList->setDrawBase(false);
    TabControlEmpList->setUsesScrollButtons(true);
    layout->addWidget(TabControlEmpList);

    auto *sheet = new QFrame(pane);
    sheet->setFrameShape(QFrame::StyledPanel);
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(2, 2, 2, 2);
    sheetLayout->setSpacing(2);
    PanelView = named(new QFrame(sheet), "PanelView");
    PanelView->setFrameShape(QFrame::Panel);
    PanelView->setFrameShadow(QFrame::Raised);
    // The hand cursor marks the panel as clickable; eventFilter turns a press on it or on its
    // label into the view menu.
    PanelView->setCursor(Qt::PointingHandCursor);
    auto *viewLayout = new QHBoxLayout(PanelView);
    viewLayout->setContentsMargins(1, 1, 1, 1);
    LabelView = named(new QLabel(PanelView), "LabelView");
    // Rich text is needed for the underlined access key that setMnemonicCaption writes.
    LabelView->setTextFormat(Qt::RichText);
    LabelView->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    viewLayout->addWidget(LabelView, 1);
    sheetLayout->addWidget(PanelView);
    DBGridEmp = named(new zt::ui::TDBGrid(sheet), "DBGridEmp");
    sheetLayout->addWidget(DBGridEmp, 1);
    layout->addWidget(sheet, 1);
    return pane;
}

QWidget *TMainForm::createRecordPane() {
    Panel1 = named(new QFrame(this), "Panel1");
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    GroupBoxName = named(new QGroupBox(QStringLiteral("&Name"), Panel1), "GroupBoxName");
    auto *names = new QHBoxLayout(GroupBoxName);
    names->setContentsMargins(4, 2, 4, 4);
    DBEditFirstName = named(new zt::ui::TDBEdit(GroupBoxName), "DBEditFirstName");
    DBEditLastName = named(new zt::ui::TDBEdit(GroupBoxName), "DBEditLastName");
    names->addWidget(DBEditFirstName);
    names->addWidget(DBEditLastName);
    layout->addWidget(GroupBoxName);

    auto *buttons = new QHBoxLayout;
    BitBtnEmpPost = bitButton("BitBtnEmpPost", "Post", listHint("Post", "Employee"), Panel1);
    BitBtnEmpCancel = bitButton("BitBtnEmpCancel", "Cancel", listHint("Cancel", "Employee"), Panel1);
    BitBtnEmpCancel->SetCancel(true);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnEmpPost);
    buttons->addWidget(BitBtnEmpCancel);
    layout->addLayout(buttons);

    TabbedNotebookEmp = named(new QTabWidget(Panel1), "TabbedNotebookEmp");
    // Neither the notebook nor its tab bar takes focus. A click on a tab moves the focus to the
    // page's first control through eventFilter, OnClick and FocusNotebookPage.
    TabbedNotebookEmp->setFocusPolicy(Qt::NoFocus);
    TabbedNotebookEmp->tabBar()->setFocusPolicy(Qt::NoFocus);
    TabbedNotebookEmp->setUsesScrollButtons(false);
    TabbedNotebookEmp->setDocumentMode(false);
    TabbedNotebookEmp->addTab(scrollable(createStatusPage()), QStringLiteral("&Status"));
    TabbedNotebookEmp->addTab(scrollable(createPhonePage()), QStringLiteral("&Phones"));
    TabbedNotebookEmp->addTab(scrollable(createEMailPage()), QStringLiteral("E&Mail"));
    TabbedNotebookEmp->addTab(scrollable(createGroupsPage()), QStringLiteral("&Groups"));
    TabbedNotebookEmp->addTab(scrollable(createConfigPage()), QStringLiteral("&Config."));
    layout->addWidget(TabbedNotebookEmp, 1);
    // The pane is as wide as the record needs, but never so narrow that a notebook tab is cut off.
    TabbedNotebookEmp->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    // The style sheet is set before the tab bar is measured, because its padding changes the size
    // hint. A bar 300 pixels wide gives a pane of 304; one of 200 keeps the pane at 240.
    Panel1->setFixedWidth(std::max(240, TabbedNotebookEmp->tabBar()->sizeHint().width() + 4));
    return Panel1;
}

QWidget *TMainForm::createStatusPage() {
    auto *page = new QWidget;
    page->setProperty("HelpContext", 1);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    DBComboBoxStatus = named(new zt::ui::TDBComboBox(page), "DBComboBoxStatus");
    // Unlike the toolbar's box, this one starts with every status name.
    DBComboBoxStatus->SetItems(kStatusNames);
    DBTextReturn = named(new zt::ui::TDBText(page), "DBTextReturn");
    BitBtnCalendar = bitButton("BitBtnCalendar", "...", "Return|Sets Return Date/Time for current Employee record", page);
    BitBtnCalendar->setFixedWidth(28);
    DBEditRemark = named(new zt::ui::TDBEdit(page), "DBEditRemark");
    DBTextLastChanged = named(new zt::ui::TDBText(page), "DBTextLastChanged");
    DBTextLastChanged->setWordWrap(true);
    DBMemo1 = named(new zt::ui::TDBMemo(page), "DBMemo1");
    auto label = [page](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("St&atus:", DBComboBoxStatus), 0, 0);
    grid->addWidget(DBComboBoxStatus, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Return:"), page), 1, 0);
    grid->addWidget(DBTextReturn, 1, 1);
    grid->addWidget(BitBtnCalendar, 1, 2);
    grid->addWidget(label("&Remark:", DBEditRemark), 2, 0);
    grid->addWidget(DBEditRemark, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Changed:"), page), 3, 0, Qt::AlignTop);
    grid->addWidget(DBTextLastChanged, 3, 1, 1, 2);
    grid->addWidget(label("N&otes:", DBMemo1), 4, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget *TMainForm::createPhonePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(listButtons(page, "Phone", "Employee Phone",
                                  {{&BitBtnPhoneInsert, "Insert"}, {&BitBtnPhoneDelete, "Delete"},
                                   {&BitBtnPhoneEdit, "Edit"}, {&BitBtnPhoneRefresh, "Refresh"},
                                   {&BitBtnPhonePost, "Post"}, {&BitBtnPhoneCancel, "Cancel"}}));
    auto *fields = new QGridLayout;
    DBComboBoxType = named(new zt::ui::TDBComboBox(page), "DBComboBoxType");
    DBComboBoxType->SetItems(kPhoneTypes);
    // As many visible items as phone types, so the drop-down never scrolls.
    DBComboBoxType->setMaxVisibleItems(kPhoneTypes.size());
    DBEditNumber = named(new zt::ui::TDBEdit(page), "DBEditNumber");
    fields->addWidget(new QLabel(QStringLiteral("Type:"), page), 0, 0);
    fields->addWidget(DBComboBoxType, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Number:"), page), 1, 0);
    fields->addWidget(DBEditNumber, 1, 1);
    layout->addLayout(fields);
    DBGridPhone = named(new zt::ui::TDBGrid(page), "DBGridPhone");
    layout->addWidget(DBGridPhone, 1);
    return page;
}

QWidget *TMainForm::createEMailPage() {
    auto *page = new QWidget;
    page->setProperty("HelpContext", 5);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    DBEditEMail = named(new zt::ui::TDBEdit(page), "DBEditEMail");
    auto *label = new QLabel(QStringLiteral("&Address:"), page);
    label->setBuddy(DBEditEMail);
    layout->addWidget(label);
    layout->addWidget(DBEditEMail);
    layout->addStretch(1);
    return page;
}

QWidget *TMainForm::createGroupsPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(listButtons(page, "EmpGroup", "Employee Group",
                                  {{&BitBtnEmpGroupInsert, "Insert"}, {&BitBtnEmpGroupDelete, "Delete"},
                                   {&BitBtnEmpGroupRefresh, "Refresh"}, {&BitBtnEmpGroupPost, "Post"},
                                   {&BitBtnEmpGroupCancel, "Cancel"}}));
    DBLookupComboBoxGroup = named(new zt::ui::TDBLookupComboBox(page), "DBLookupComboBoxGroup");
    layout->addWidget(DBLookupComboBoxGroup);
    DBGridEmpGroup = named(new zt::ui::TDBGrid(page), "DBGridEmpGroup");
    layout->addWidget(DBGridEmpGroup, 1);
    return page;
}

QWidget *TMainForm::createConfigPage() {
    auto *page = new QWidget;
    page->setProperty("HelpContext", 2);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    DBEditArrivalTime = named(new zt::controls::TDBTimeEdit(page), "DBEditArrivalTime");
    // Each duration is a read-only edit driven by an up-down with its own range and step, for
    // example lunch from 5 to 90 in steps of 5. The value changes only through the arrows, and
    // storeDurations reads it from Position.
    auto number = [page](QLineEdit *&edit, zt::ui::TUpDown *&upDown, const char *editName, const char *upDownName,
                         int min, int max, int step) {
        edit = named(new QLineEdit(page), editName);
        edit->setReadOnly(true);
        edit->setMaximumWidth(40);
        upDown = named(new zt::ui::TUpDown(page), upDownName);
        upDown->SetRange(min, max);
        upDown->SetIncrement(step);
        upDown->SetAssociate(edit);
    };
    number(EditLunchDuration, UpDownLunchDuration, "EditLunchDuration", "UpDownLunchDuration", 5, 90, 5);
    number(EditIdleTime, UpDownIdleTime, "EditIdleTime", "UpDownIdleTime", 1, 59, 1);
    number(EditBreakDuration, UpDownBreakDuration, "EditBreakDuration", "UpDownBreakDuration", 5, 45, 5);
    zt::ui::SetTag(EditLunchDuration, 1);
    zt::ui::SetTag(EditIdleTime, 1);
    int row = 0;
    // An up-down sits inside its edit.
    auto addRow = [&](const QString &caption, QWidget *edit, QWidget *) {
        auto *label = new QLabel(caption, page);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(edit);
        pair->addStretch(1);
        grid->addLayout(pair, row, 1);
        ++row;
    };
    addRow(QStringLiteral("&Arrival:"), DBEditArrivalTime, nullptr);
    addRow(QStringLiteral("&Lunch (min):"), EditLunchDuration, UpDownLunchDuration);
    addRow(QStringLiteral("&Break (min):"), EditBreakDuration, UpDownBreakDuration);
    addRow(QStringLiteral("&Idle (min):"), EditIdleTime, UpDownIdleTime);
    DBCheckBoxMarkIdle = named(new zt::ui::TDBCheckBox(QStringLiteral("Mar&k Idle"), page), "DBCheckBoxMarkIdle");
    DBCheckBoxPrivileged = named(new zt::ui::TDBCheckBox(QStringLiteral("Privileged"), page), "DBCheckBoxPrivileged");
    DBCheckBoxAutoDesk = named(new zt::ui::TDBCheckBox(QStringLiteral("A&uto Desk"), page), "DBCheckBoxAutoDesk");
    DBCheckBoxShowTime = named(new zt::ui::TDBCheckBox(QStringLiteral("Save Changed Time"), page), "DBCheckBoxShowTime");
    DBCheckBoxStartMin = named(new zt::ui::TDBCheckBox(QStringLiteral("Start Minimi&zed"), page), "DBCheckBoxStartMin");
    // One check box per row, each spanning both columns below the duration rows.
    for (QWidget *box : {static_cast<QWidget *>(DBCheckBoxMarkIdle), static_cast<QWidget *>(DBCheckBoxPrivileged),
                         static_cast<QWidget *>(DBCheckBoxAutoDesk), static_cast<QWidget *>(DBCheckBoxShowTime),
                         static_cast<QWidget *>(DBCheckBoxStartMin)})
        grid->addWidget(box, row++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    ButtonWorkWeek = bitButton("ButtonWorkWeek", "W&ork Week...", {}, page);
    ButtonHotKeys = bitButton("ButtonHotKeys", "Hotke&ys...", {}, page);
    ButtonSetPassword = bitButton("ButtonSetPassword", "Set Pass&word...", {}, page);
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(2);
    buttonColumn->addWidget(ButtonWorkWeek);
    buttonColumn->addWidget(ButtonHotKeys);
    buttonColumn->addWidget(ButtonSetPassword);
    buttons->addLayout(buttonColumn);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // The stretch row under the buttons keeps the page's controls at its top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

void TMainForm::bindHandlers() {
    OnCloseQuery = [this](QObject *sender, bool &canClose) { FormCloseQuery(sender, canClose); };
    // A display without a window manager never activates the window: start-up then completes as soon as
    // the message loop runs with the window on screen.
    OnShow = [this](QObject *) {
        QTimer::singleShot(0, this, [this] {
            // started_ is set by OnAppActivate, so if a real activation already ran the start-up,
            // this deferred call does nothing.
            if (!started_) zt::ui::Guarded(this, [&] { OnAppActivate(this); });
        });
    };
    OnClose = [this](QObject *sender, zt::ui::TCloseAction &action) { FormClose(sender, action); };

    auto click = [this](QAction *item, void (TMainForm::*handler)(QObject *)) {
        // Every menu item's triggered signal goes through Guarded to one shared handler, which
        // tells the items apart by sender.
        connect(item, &QAction::triggered, this, [this, item, handler] { zt::ui::Guarded(item, [&] { (this->*handler)(item); }); });
    };
    for (QAction *item : {MenuItemLogon, MenuItemChangePassword, MenuItemLogoff, MenuItemPrint, MenuItemPrinterFont,
                          FileExitItem, MenuItemHoliday, MenuItemGroup, MenuItemDefaults,
                          MenuItemEMail, MenuItemConnectionSettings, HelpContentsItem, HelpZentaryHome, HelpAboutItem,
                          MenuItemTrayIn, MenuItemTrayHome, MenuItemTrayLunch, MenuItemTrayBreak, MenuItemTrayOut,
                          MenuItemTrayDesk, MenuItemTrayRestore, MenuItemTrayClose})
        click(item, &TMainForm::OnClick);
    for (QAction *item : {MenuItemAll, MenuItemHere, MenuItemNotHere, MenuItemFirstLast, MenuItemLastFirst})
        click(item, &TMainForm::OnClickPopupView);
    bindClipboardCommands();
    connect(PopupMenuView, &QMenu::aboutToShow, this, [this] { zt::ui::Guarded(PopupMenuView, [&] { OnPopup(PopupMenuView); }); });

    auto buttonClick = [this](TButton *button, void (TMainForm::*handler)(QObject *)) {
        button->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
    };
    for (TButton *b : {BitBtnHome, BitBtnCalendar, BitBtnSendMail, ButtonSetPassword, ButtonHotKeys, ButtonWorkWeek})
        buttonClick(b, &TMainForm::OnClick);
    for (TButton *b : {BitBtnEmpInsert, BitBtnEmpDelete, BitBtnEmpEdit, BitBtnEmpRefresh, BitBtnEmpPost, BitBtnEmpCancel})
        buttonClick(b, &TMainForm::OnClickEmp);
    for (TButton *b : {BitBtnPhoneInsert, BitBtnPhoneDelete, BitBtnPhoneEdit, BitBtnPhoneRefresh, BitBtnPhonePost,
                       BitBtnPhoneCancel})
        buttonClick(b, &TMainForm::OnClickEmpPhone);
    for (TButton *b : {BitBtnEmpGroupInsert, BitBtnEmpGroupDelete, BitBtnEmpGroupRefresh, BitBtnEmpGroupPost,
                       BitBtnEmpGroupCancel})
        buttonClick(b, &TMainForm::OnClickEmpGroup);

    // Each change goes through Guarded to OnChange, with the control that changed as its sender.
    auto change = [this](QObject *sender) { zt::ui::Guarded(sender, [&] { OnChange(sender); }); };
    connect(TabControlEmpList, &QTabBar::currentChanged, this, [change, this] { change(TabControlEmpList); });
    connect(EditGoTo, &QLineEdit::textChanged, this, [change, this] { change(EditGoTo); });
    // Only a user's pick: a selection made in code is no status change.
    connect(ComboBoxStatus, &QComboBox::activated, this, [change, this] { change(ComboBoxStatus); });
    // The data-aware boxes report their changes straight to OnChange.
    DBComboBoxStatus->OnChange = [this](QObject *sender) { OnChange(sender); };
    DBComboBoxType->OnChange = [this](QObject *sender) { OnChange(sender); };
    // textEdited, not textChanged: only typing in the remark stamps the record, not a value loaded
    // from the row.
    connect(DBEditRemark, &QLineEdit::textEdited, this, [change, this] { change(DBEditRemark); });

    connect(TabbedNotebookEmp, &QTabWidget::currentChanged, this, [this](int page) {
        // revertingPage_ stops the tab widget's own put-back from being checked again and recorded
        // as the new page.
        if (revertingPage_) return;
        bool allow = true;
        zt::ui::Guarded(TabbedNotebookEmp, [&] { OnChangeNotebook(TabbedNotebookEmp, page, allow); });
        if (allow) {
            // notebookPage_ keeps the last allowed page, which is the one restored when a change
            // is refused.
            notebookPage_ = page;
            return;
        }
        // The tab widget has already moved: put it back where it was.
        revertingPage_ = true;
        TabbedNotebookEmp->setCurrentIndex(notebookPage_);
        revertingPage_ = false;
    });
    DBLookupComboBoxGroup->OnDropDown = [this](QObject *sender) { OnDropDown(sender); };
    DBGridEmp->OnEnter = [this](QObject *sender) { OnEnter(sender); };
    // All three grids share one key handler, which maps keys to their list's buttons.
    for (zt::ui::TDBGrid *grid : {DBGridEmp, DBGridPhone, DBGridEmpGroup})
        grid->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) { OnKeyDown(sender, key, shift); };
    TrayNotifyIcon->OnDblClick = [this](QObject *sender) { OnDblClick(sender); };
    Timers = new zt::ui::TWindowTimers(this);
    // Timer id 1 is the minute tick; WMTimer sends every other id to ActivityNotice.
    Timers->OnTimer = [this](unsigned id) { WMTimer(id); };

    // Filtered: the view panel and its label for clicks, the three combo boxes for typed keys, and
    // the notebook's tab bar for click releases.
    for (QObject *watched : {static_cast<QObject *>(PanelView), static_cast<QObject *>(LabelView),
                             static_cast<QObject *>(ComboBoxStatus),
                             static_cast<QObject *>(DBComboBoxStatus), static_cast<QObject *>(DBComboBoxType),
                             static_cast<QObject *>(TabbedNotebookEmp->tabBar())})
        watched->installEventFilter(this);
}

void TMainForm::bindDataModule() {
    TDataMod &d = *DataMod;
    auto bind = [](auto *control, zt::db::TDataSource *source, const QString &field) {
        control->SetDataSource(source);
        control->SetDataField(field);
    };
    // The grids get only a data source; the other controls each get a source and a field.
    DBGridEmp->SetDataSource(d.DataSourceEmp);
    bind(DBEditFirstName, d.DataSourceEmp, QStringLiteral("EmpFirstName"));
    bind(DBEditLastName, d.DataSourceEmp, QStringLiteral("EmpLastName"));
    bind(DBComboBoxStatus, d.DataSourceEmp, QStringLiteral("EmpStatus"));
    bind(DBTextReturn, d.DataSourceEmp, QStringLiteral("CalcReturn"));
    bind(DBEditRemark, d.DataSourceEmp, QStringLiteral("EmpRemark"));
    bind(DBTextLastChanged, d.DataSourceEmp, QStringLiteral("LastChanged"));
    bind(DBMemo1, d.DataSourceEmp, QStringLiteral("EmpNotes"));
    bind(DBComboBoxType, d.DataSourcePhone, QStringLiteral("PhoneType"));
    bind(DBEditNumber, d.DataSourcePhone, QStringLiteral("PhoneNum"));
    DBGridPhone->SetDataSource(d.DataSourcePhone);
    bind(DBEditEMail, d.DataSourceEmp, QStringLiteral("EmpEMail"));
    bind(DBLookupComboBoxGroup, d.DataSourceEmpGroup, QStringLiteral("GroupName"));
    DBGridEmpGroup->SetDataSource(d.DataSourceEmpGroup);
    bind(DBEditArrivalTime, d.DataSourceEmp, QStringLiteral("EmpArrivalTime"));
    bind(DBCheckBoxMarkIdle, d.DataSourceEmp, QStringLiteral("EmpMarkIdle"));
    bind(DBCheckBoxPrivileged, d.DataSourceEmp, QStringLiteral("EmpCanChangeStatus"));
    bind(DBCheckBoxAutoDesk, d.DataSourceEmp, QStringLiteral("EmpAutoDesk"));
    bind(DBCheckBoxShowTime, d.DataSourceEmp, QStringLiteral("EmpShowTime"));
    bind(DBCheckBoxStartMin, d.DataSourceEmp, QStringLiteral("EmpStartMin"));

    // FUpdating counts the data module's nested begin and end calls, and OnChange does nothing
    // while it is above zero.
    d.Hooks.beginUpdating = [this] { ++FUpdating; };
    d.Hooks.endUpdating = [this] { --FUpdating; };
    d.Hooks.showEmployeeDurations = [this] { showEmployeeDurations(); };
    d.Hooks.clearGoTo = [this] {
        // The go-to box is left alone while it has the focus, so text being typed there is not
        // wiped.
        if (zt::ui::ActiveControl() == EditGoTo) return;
        ChangeGuard guard(this);
        EditGoTo->clear();
    };
    // QPointer turns null when the dialog is destroyed, so the data module can learn whether it
    // still exists without a separate flag.
    d.Hooks.groupDialogExists = [] { return !FormGroup.form.isNull(); };
    d.Hooks.holidayDialogExists = [] { return !FormHoliday.form.isNull(); };
    d.Hooks.updatePhoneRowButtons = UpdatePhoneRowButtons;
    d.Hooks.updatePhoneButtons = UpdatePhoneButtons;
    d.Hooks.updateEmpGroupRowButtons = UpdateEmpGroupRowButtons;
    d.Hooks.updateEmpGroupButtons = UpdateEmpGroupButtons;
    d.Hooks.updateGroupRowButtons = UpdateGroupRowButtons;
    d.Hooks.updateGroupButtons = UpdateGroupButtons;
    d.Hooks.updateHolidayRowButtons = UpdateHolidayRowButtons;
    d.Hooks.updateHolidayButtons = UpdateHolidayButtons;

    EmployeeEditHooks.showAllEmployees = [this] { SetView(kAllGroups, kViewAll, FSortOrder, false); };
    EmployeeEditHooks.buildGroupTabs = [this] { BuildGroupTabs(false, false); };
    EmployeeEditHooks.updateMainControls = UpdateMainControls;
    // Index 1 is the Phones page, in the order createRecordPane adds the pages.
    EmployeeEditHooks.showPhonePage = [this] { TabbedNotebookEmp->setCurrentIndex(1); };
    // The duration edits are not data-bound: their values reach the row only here, and
    // showEmployeeDurations loads them back.
    EmployeeEditHooks.storeDurations = [this] {
        TDataMod &dm = *DataMod;
        dm.TableEmpEmpLunchDuration->SetAsInteger(UpDownLunchDuration->Position());
        dm.TableEmpEmpBreakDuration->SetAsInteger(UpDownBreakDuration->Position());
        dm.TableEmpEmpIdleTime->SetAsInteger(UpDownIdleTime->Position());
    };
    // Marks this window as the one that filled the hook sets; the destructor checks it before
    // resetting them.
    EmployeeEditHooks.ownerForm = this;
    PresenceHooks.loadIdleHooks = [this] { return LoadIdleHooks(); };
    PresenceHooks.unloadIdleHooks = [this] { UnloadIdleHooks(); };
    PresenceHooks.registerHotKeys = [this] { return RegisterHotKeys(); };
    PresenceHooks.unregisterHotKeys = [this] { UnregisterHotKeys(); };
    PresenceHooks.showTrayStatusMenu = [this] { ShowTrayStatusMenu(); };
    PresenceHooks.hideTrayStatusMenu = [this] { HideTrayStatusMenu(); };
    PresenceHooks.editHotKeys = [this](QObject *, bool editable) { EditHotKeys(editable); };
    LogonHooks.updateCaption = [this] { UpdateCaption(); };
    LogonHooks.showStatusChangedBy = [this] { ShowStatusChangedBy(); };
    LogonHooks.refreshMyStatus = [this] { RefreshMyStatus(); };
    ListDialogHooks.holidayDialog = [](TFormHoliday *f) {
        // The braces follow ListControls' field order: insert, delete, edit, refresh, post,
        // cancel, then the editors in focus order and the grid. A null form clears the entry, so
        // the rules see no dialog.
        FormHoliday = f ? ListDialog{f,
                                     {f->BitBtnHolidayInsert, f->BitBtnHolidayDelete, f->BitBtnHolidayEdit,
                                      f->BitBtnHolidayRefresh, f->BitBtnHolidayPost, f->BitBtnHolidayCancel,
                                      {f->DBEditDate, f->DBEditName}, f->DBGridHoliday}}
                        : ListDialog{};
    };
    ListDialogHooks.groupDialog = [](TFormGroup *f) {
        FormGroup = f ? ListDialog{f,
                                   {f->BitBtnGroupInsert, f->BitBtnGroupDelete, f->BitBtnGroupEdit,
                                    f->BitBtnGroupRefresh, f->BitBtnGroupPost, f->BitBtnGroupCancel,
                                    {f->DBEditGroup}, f->DBGridGroup}}
                      : ListDialog{};
    };
    ListDialogHooks.buildGroupTabs = [this](bool keepPosition, bool forcedRefresh) {
        BuildGroupTabs(keepPosition, forcedRefresh);
    };
}

void TMainForm::FormCreate(QObject *) {
    TDataMod &d = *DataMod;
    // The sort order comes from the data module, and the view label is drawn from it at once.
    FSortOrder = d.SortOrder();
    UpdateViewLabel();
    FGroup = kAllGroups;
    // The designed size is too small for the grid's columns and the record's pages on most fonts: the first
    // start opens larger. Bounds saved on another screen are brought within reach of this one.
    const QRect first = FirstStartGeometry(this, DBGridEmp);
    // Each bound falls back to the first-start value on its own when no saved value is read.
    const int left = ReadAppInteger(QStringLiteral("Main\\Left"), first.x());
    const int top = ReadAppInteger(QStringLiteral("Main\\Top"), first.y());
    const int width = ReadAppInteger(QStringLiteral("Main\\Width"), first.width());
    const int height = ReadAppInteger(QStringLiteral("Main\\Height"), first.height());
    PlaceOnScreen(this, QRect(left, top, width, height));
    FUpdating = 0;
    FTimerID = 0;
    // The master mail flag sets both the menu check and whether Send is enabled.
    const bool mail = d.TableMasterMailEnabled->AsBoolean();
    MenuItemEMail->setChecked(mail);
    BitBtnSendMail->setEnabled(mail);
    if (zt::ui::TApplication *app = zt::ui::Application()) {
        // Each application hook is bound with this window as its context object.
        app->OnActivate = {this, [this](QObject *sender) { OnAppActivate(sender); }};
        app->OnMinimize = {this, [this](QObject *sender) { OnAppMinimize(sender); }};
        app->OnHelp = {this, [](QObject *, int context) { OpenHelpContext(context); }};
    }
    InstallStatusDialogs();
    // In and Out in the tray depend on the Your Status dialog being installed, so they are set
    // after InstallStatusDialogs.
    UpdateTrayStatusItems();
}

void TMainForm::UpdateCaption() {
    TDataMod &d = *DataMod;
    // Names and status go into the caption only for a logged-on employee with rows; the
    // administrator and nobody get empty ones.
    const bool row = d.FUserKey > 0 && !d.TableEmp->IsEmpty();
    const QString caption = MainCaption(d.FUserKey, row ? d.TableEmpEmpFirstName->AsString() : QString(),
                                        row ? d.TableEmpEmpLastName->AsString() : QString(),
                                        row ? d.TableEmpEmpStatus->AsString() : QString());
    // One caption for the window, the tray hint and the application title.
    setWindowTitle(caption);
    TrayNotifyIcon->SetHint(caption);
    if (zt::ui::TApplication *app = zt::ui::Application()) app->SetTitle(caption);
}

void TMainForm::UpdateViewLabel() {
    setMnemonicCaption(LabelView, ViewLabelText(DataMod->FStatusFilter, FSortOrder));
    LabelGoTo->setText(GoToLabelText(FSortOrder));
}

void TMainForm::SetView(const QString &group, const QString &presence, const QString &sortOrder, bool forcedRefresh) {
    TDataMod &d = *DataMod;
    // PlanViewChange compares the current group, presence and sort with the wanted ones. When
    // nothing differs, only a forced refresh does anything.
    const ViewChange change = PlanViewChange({FGroup, d.FStatusFilter, FSortOrder}, {group, presence, sortOrder},
                                             forcedRefresh);
    if (change.unchanged) {
        if (change.refresh) d.TableEmp->Refresh();
        return;
    }
    {
        // Filter, sort, label and tab are all changed within the guard, and the single refresh
        // comes after the guard ends.
        ChangeGuard guard(this);
        if (change.presenceChanged) d.FStatusFilter = presence;
        if (change.sortChanged) {
            FSortOrder = sortOrder;
            d.SetSortOrder(sortOrder);
            // The go-to text belonged to the old sort order, whose key LabelGoTo named, so it is
            // cleared.
            EditGoTo->clear();
        }
        UpdateViewLabel();
        if (change.groupChanged) {
            FGroup = group;
            int tab = 0;
            if (group == kAllGroups) {
                d.FGroupFilter = 0;
            } else {
                // The search starts after the all-groups tab; a group name with no tab leaves tab
                // 0 selected.
                for (int i = 1; i < TabControlEmpList->count(); ++i)
                    if (TabControlEmpList->tabText(i) == group) {
                        tab = i;
                        break;
                    }
                // A group missing from the group table filters as 0, the same value the all-groups
                // view uses.
                d.FGroupFilter = d.TableGroupName->FindKey({group}) ? d.TableGroupNameGroupKey->AsInteger() : 0;
            }
            TabControlEmpList->setCurrentIndex(tab);
        }
    }
    if (change.refresh) d.TableEmp->Refresh();
}

void TMainForm::BuildGroupTabs(bool keepPosition, bool forcedRefresh) {
    zt::db::TTable *groups = DataMod->TableGroupName;
    zt::db::TBookmark position;
    // The name loop below moves the group table's cursor, so keepPosition first freezes its
    // controls and bookmarks the row.
    if (keepPosition) {
        groups->DisableControls();
        position = groups->GetBookmark();
    }
    // The bookmark is reapplied only if still valid but always freed, and the controls are enabled
    // again, on success and on error alike.
    auto restore = [&] {
        if (!keepPosition) return;
        if (groups->BookmarkValid(position)) groups->GotoBookmark(position);
        groups->FreeBookmark(position);
        groups->EnableControls();
    };
    try {
        QStringList names;
        // Group names are read in the table's current order.
        for (groups->First(); !groups->Eof(); groups->Next()) names << DataMod->TableGroupNameGroupName->AsString();
        QStringList tabs;
        for (int i = 0; i < TabControlEmpList->count(); ++i) tabs << TabControlEmpList->tabText(i);
        // MergeGroupTabs turns the tab captions, the table's names and the current group into tab
        // edits and the group to show next, for example after the current group was deleted.
        const TabMerge merge = MergeGroupTabs(tabs, names, FGroup);
        {
            ChangeGuard guard(this);
            for (const TabEdit &edit : merge.edits) {
                switch (edit.kind) {
                case TabEdit::Delete: TabControlEmpList->removeTab(edit.index); break;
                case TabEdit::Insert: TabControlEmpList->insertTab(edit.index, edit.name); break;
                case TabEdit::Append: TabControlEmpList->addTab(edit.name); break;
                }
            }
        }
        // Records the group table's change count; refreshGroupTabs rebuilds only when that count
        // has moved since.
        groupTabsAt_ = groups->ReadAtChangeCount();
        // Called even if the group is unchanged, so a forced refresh still reaches SetView.
        SetView(merge.newGroup, DataMod->FStatusFilter, FSortOrder, forcedRefresh);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

zt::datetime::TDateTime TMainForm::UpdateStatusBar(bool wantTime) {
    const QString hint = zt::ui::Application() ? zt::ui::Application()->Hint() : QString();
    // The clock is read when asked for or when there is no hint to show. A hint with wantTime
    // false returns 0, while ArmMinuteTimer's callers pass true and always get the real time.
    const zt::datetime::TDateTime t = wantTime || hint.isEmpty() ? zt::datetime::Now() : 0;
    StatusBar->showMessage(hint.isEmpty() ? zt::datetime::FormatDateTime(QStringLiteral("t dddddd"), t) : hint);
    return t;
}

void TMainForm::ShowHint(QObject *) { UpdateStatusBar(false); }

void TMainForm::FocusNotebookPage() {
    QWidget *first = nullptr;
    // Cases follow the page order of createRecordPane; any later page, the Config page included,
    // starts at the arrival time.
    switch (TabbedNotebookEmp->currentIndex()) {
    case 0: first = DBComboBoxStatus; break;
    case 1: first = DBGridPhone; break;
    case 2: first = DBEditEMail; break;
    case 3: first = DBGridEmpGroup; break;
    default: first = DBEditArrivalTime; break;
    }
    SetActiveControl(first);
}

void TMainForm::OnChangeNotebook(QObject *, int, bool &allowChange) {
    // The page may not change while a phone or membership row is in insert or edit state.
    allowChange = DataMod->TablePhone->State() == dsBrowse && DataMod->TableEmpGroup->State() == dsBrowse;
}

void TMainForm::OnDropDown(QObject *) {
    const int groups = DataMod->TableGroupName->RecordCount();
    // Rows shown: 0 groups give 1, 3 give 3, and 5 or more give 4.
    DBLookupComboBoxGroup->SetDropDownRows(groups < 5 ? std::max(groups, 1) : 4);
}

void TMainForm::OnPopup(QObject *) {
    const QString &presence = DataMod->FStatusFilter;
    MenuItemAll->setChecked(presence == kViewAll);
    MenuItemHere->setChecked(presence == kViewHere);
    MenuItemNotHere->setChecked(presence == kViewNotHere);
    // Exactly one presence item and one sort item match, as the view holds one of each.
    MenuItemFirstLast->setChecked(FSortOrder == kSortFirstLast);
    MenuItemLastFirst->setChecked(FSortOrder == kSortLastFirst);
}

void TMainForm::OnClickPopupView(QObject *sender) {
    QString presence = DataMod->FStatusFilter;
    QString sort = FSortOrder;
    // A sort item changes only the sort and a presence item only the presence; the other value is
    // passed on unchanged.
    if (sender == MenuItemFirstLast) sort = kSortFirstLast;
    else if (sender == MenuItemLastFirst) sort = kSortLastFirst;
    else if (sender == MenuItemAll) presence = kViewAll;
    else if (sender == MenuItemHere) presence = kViewHere;
    else if (sender == MenuItemNotHere) presence = kViewNotHere;
    SetView(FGroup, presence, sort, false);
}

void TMainForm::PopupView() {
    // Opens 2 pixels below the view panel's left edge.
    const QPoint at = PanelView->mapToGlobal(QPoint(0, PanelView->height() + 2));
    PopupMenuView->popup(at);
}

void TMainForm::AppMessage(QObject *, QEvent *event, bool &handled) {
    if (event->type() != QEvent::KeyPress) return;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Alt+V opens the view menu only while the board window is the active form. ShowTrayStatusMenu
    // installs this handler and HideTrayStatusMenu removes it.
    if (key->key() != Qt::Key_V || !(key->modifiers() & Qt::AltModifier)) return;
    if (zt::ui::ActiveForm() != this) return;
    PopupView();
    handled = true;
}

void TMainForm::OnEnter(QObject *) {
    ChangeGuard guard(this);
    // Entering the grid starts a new search, so the old go-to text is dropped.
    EditGoTo->clear();
}

void TMainForm::OnChange(QObject *sender) {
    // Changes made while the data module is updating or a control is being filled are not user
    // changes.
    if (FUpdating > 0) return;
    TDataMod &d = *DataMod;
    // While the employee row is in edit state the controls act as record editors, and the view
    // controls are ignored.
    if (d.TableEmp->State() == dsEdit) {
        if (sender == DBComboBoxStatus) StatusChanged(this, DBComboBoxStatus->currentText(), BitBtnCalendar, DBEditRemark);
        else if (sender == DBComboBoxType) SetActiveControl(DBEditNumber);
        else if (sender == DBEditRemark) d.StampLastUpdated();
        return;
    }
    if (sender == TabControlEmpList) {
        SetView(TabControlEmpList->tabText(TabControlEmpList->currentIndex()), d.FStatusFilter, FSortOrder, false);
        SetActiveControl(DBGridEmp);
    } else if (sender == EditGoTo) {
        // FindNearest positions the grid on the first row at or after the typed text in the
        // current sort order.
        d.TableEmp->FindNearest({EditGoTo->text()});
    } else if (sender == ComboBoxStatus) {
        StatusComboChange();
    }
}

void TMainForm::showEmployeeDurations() {
    TDataMod &d = *DataMod;
    UpDownLunchDuration->SetPosition(d.TableEmpEmpLunchDuration->AsInteger());
    UpDownBreakDuration->SetPosition(d.TableEmpEmpBreakDuration->AsInteger());
    UpDownIdleTime->SetPosition(d.TableEmpEmpIdleTime->AsInteger());
    // Hot keys and work week need a current row, so both are off on an empty board.
    const bool rows = d.TableEmp->RecordCount() > 0;
    ButtonHotKeys->setEnabled(rows);
    ButtonWorkWeek->setEnabled(rows);
    UpdateEmpEditButtons();
    UpdateTrayStatusItems();
}

void TMainForm::UpdateTrayStatusItems() {
    // In and Out ask through the Your Status dialog: without it they could not run.
    for (QAction *item : {MenuItemTrayIn, MenuItemTrayOut}) item->setEnabled(HasOwnStatusDialog());
}

void TMainForm::RefreshMyStatus() {
    TDataMod &d = *DataMod;
    ChangeGuard guard(this);
    // The current employee row is read as the own record. Callers position it first, for example
    // through FindEmployeeByName.
    d.FMyStatus = d.TableEmpEmpStatus->AsString();
    d.FMyMarkIdle = d.TableEmpEmpMarkIdle->AsBoolean();
    // The idle time is stored in minutes: 5 gives 300000 ms.
    d.FMyIdleMs = d.TableEmpEmpIdleTime->AsInteger() * 60000;
    d.FMyCanChangeStatus = d.TableEmpEmpCanChangeStatus->AsBoolean();
    showMyStatusInBox();
    if (IdleHooksLoaded()) {
        const std::uint32_t now = zt::ui::GetTickCount();
        // Desk passes true and 0, Idle passes the current tick, and any other status the tick plus
        // the idle time, e.g. now + 300000 for 5 minutes.
        if (d.FMyStatus == status::kDesk) hookLib_->SetStatus(true, 0);
        else if (d.FMyStatus == status::kIdle) hookLib_->SetStatus(false, now);
        else hookLib_->SetStatus(false, now + std::uint32_t(d.FMyIdleMs));
    }
    // Captions are "&" plus the name, so mid(1) gives the status. One item is checked for a
    // selectable status and none for Idle or New.
    for (QAction *item : MenuItemTrayStatusMenu->actions()) item->setChecked(item->text().mid(1) == d.FMyStatus);
    UpdateCaption();
}

void TMainForm::showMyStatusInBox() {
    const QString &myStatus = DataMod->FMyStatus;
    ChangeGuard guard(this);
    if (myStatus == status::kIdle) {
        // Idle is appended only to the six-item list and then selected at index 6. Any other
        // status first removes that seventh item again.
        if (ComboBoxStatus->count() == 6) ComboBoxStatus->addItem(status::kIdle);
        ComboBoxStatus->setCurrentIndex(6);
    } else {
        if (ComboBoxStatus->count() == 7) ComboBoxStatus->removeItem(6);
        // A status outside the list leaves the selection as it was.
        const int i = ComboBoxStatus->findText(myStatus, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) ComboBoxStatus->setCurrentIndex(i);
    }
}

bool TMainForm::HasRecordEditRight() const {
    const TDataMod &d = *DataMod;
    // Editing rights mean the row is in edit state and the user is the administrator or the row's
    // own employee.
    return d.TableEmp->State() == dsEdit && (d.FUserKey == 0 || d.FUserKey == d.TableEmpEmpKey->AsInteger());
}

void TMainForm::EditHotKeys(bool editable) {
    TDataMod &d = *DataMod;
    // The dialog's six key parameters take these fields in this order, which differs from the
    // selectable-status order used for registration.
    zt::db::TField *fields[] = {d.TableEmpEmpHotKeyIn,  d.TableEmpEmpHotKeyHome, d.TableEmpEmpHotKeyLunch,
                                d.TableEmpEmpHotKeyOut, d.TableEmpEmpHotKeyDesk, d.TableEmpEmpHotKeyBreak};
    int keys[6];
    for (int i = 0; i < 6; ++i) keys[i] = fields[i]->AsInteger();
    // A cancelled dialog writes nothing back.
    if (!RunHotKeysDialog(this, editable, keys[0], keys[1], keys[2], keys[3], keys[4], keys[5])) return;
    for (int i = 0; i < 6; ++i) fields[i]->SetAsInteger(keys[i]);
}

void TMainForm::EditReturnTime() {
    TDataMod &d = *DataMod;
    const zt::datetime::TDateTime current = d.TableEmpEmpReturn->AsDateTime();
    const zt::datetime::TDateTime chosen = ShowReturnDialog(this, false, current);
    // Only a different time is written, along with the return text and the update stamp; either
    // way the focus moves to the remark.
    if (chosen != current) {
        d.TableEmpEmpReturn->SetAsDateTime(chosen);
        d.UpdateReturnText();
        d.StampLastUpdated();
    }
    SetActiveControl(DBEditRemark);
}

TBoardPrinting *TMainForm::Printing() {
    if (!printing_) printing_ = new TBoardPrinting(this);  // the window owns it
    return printing_;
}

zt::hotkeys::THotKeys *TMainForm::HotKeys() {
    // Created on first use; SetHotKeys also accepts a set made elsewhere and binds its handler.
    if (!hotKeys_) SetHotKeys(zt::hotkeys::CreateSystemHotKeys());
    return hotKeys_.get();
}

void TMainForm::SetHotKeys(std::unique_ptr<zt::hotkeys::THotKeys> keys) {
    hotKeys_ = std::move(keys);
    hotKeys_->OnHotKey = [this](int id) { WMHotKey(id); };
}

zt::activity::TActivityLibrary *TMainForm::ActivityLibrary() {
    if (!hookLib_) SetActivityLibrary(std::make_unique<zt::activity::TActivityLibrary>());
    return hookLib_.get();
}

void TMainForm::SetActivityLibrary(std::unique_ptr<zt::activity::TActivityLibrary> library) {
    // The old library is unloaded before it is replaced.
    if (hookLib_) hookLib_->Unload();
    hookLib_ = std::move(library);
    hookLib_->OnActivity = [this] { ActivityNotice(); };
}

bool TMainForm::RegisterHotKeyFor(const QString &name, int id, int value) {
    // The stored value is cut to 16 bits for registration; a refused key is reported by a box and
    // gives false.
    if (HotKeys()->Register(id, std::uint16_t(value))) return true;
    ProductMessageBox(QStringLiteral("Hotkey for %1 could not be set.").arg(name), zt::ui::MB_ICONEXCLAMATION);
    return false;
}

bool TMainForm::RegisterHotKeys() {
    // A retry starts clean: keys an earlier attempt got are not left held beside the new ones.
    UnregisterHotKeys();
    TDataMod &d = *DataMod;
    bool result = true;
    for (int i = 0; i < kSelectableStatuses.size(); ++i) {
        const QString &name = kSelectableStatuses[i];
        // The field name is "EmpHotKey" plus the status, e.g. "EmpHotKeyLunch"; the status's index
        // is the hot-key id that WMHotKey gets back.
        const int value = d.TableEmp->FieldByName(QStringLiteral("EmpHotKey") + name)->AsInteger();
        // A value of 0 or less means no key. The call comes before "&& result", so every key is
        // tried even after one has failed.
        if (value > 0) result = RegisterHotKeyFor(name, i, value) && result;
    }
    return result;
}

void TMainForm::UnregisterHotKeys() {
    // Nothing was registered if the key set was never made. Otherwise all six ids are
    // unregistered, whether held or not.
    if (!hotKeys_) return;
    for (int i = 0; i < kSelectableStatuses.size(); ++i) hotKeys_->Unregister(i);
}

bool TMainForm::LoadIdleHooks() {
    // A new watch: a lock met under an earlier one is told again.
    noticeRefused_ = noticePending_ = false;
    return ActivityLibrary()->Load();
}

void TMainForm::UnloadIdleHooks() {
    if (hookLib_) hookLib_->Unload();
}

bool TMainForm::IdleHooksLoaded() const { return hookLib_ && hookLib_->Loaded(); }

void TMainForm::ShowTrayStatusMenu() {
    // The tray's Status menu and its separator are shown together with the Alt+V handler, and
    // hidden together with it.
    MenuItemTrayStatus->setVisible(true);
    MenuItemTrayBar->setVisible(true);
    if (zt::ui::TApplication *app = zt::ui::Application())
        app->OnMessage = {this, [this](QObject *receiver, QEvent *event, bool &handled) {
            AppMessage(receiver, event, handled);
        }};
}

void TMainForm::HideTrayStatusMenu() {
    MenuItemTrayStatus->setVisible(false);
    MenuItemTrayBar->setVisible(false);
    if (zt::ui::TApplication *app = zt::ui::Application()) app->OnMessage = nullptr;
}

QString TMainForm::statusChangedByText() const {
    TDataMod &d = *DataMod;
    // Nothing to tell when the user made the last change.
    if (d.TableEmpEmpLastUpdatedBy->AsInteger() == d.FUserKey) return QString();
    return QStringLiteral("Status last changed by %1 to %2.").arg(d.GetUpdaterName(), d.TableEmpEmpStatus->AsString());
}

void TMainForm::tellStatusChangedBy(const QString &text) {
    if (text.isEmpty()) return;
    // The Status page is shown before the box, so the status named in it is on screen.
    TabbedNotebookEmp->setCurrentIndex(0);
    ProductMessageBox(text, zt::ui::MB_ICONINFORMATION);
}

void TMainForm::ShowStatusChangedBy() { tellStatusChangedBy(statusChangedByText()); }

void TMainForm::OnAppActivate(QObject *) {
    TDataMod &d = *DataMod;
    if (!started_) {
        started_ = true;
        // Tabs are built before the clock is armed and the exception and hint hooks are installed,
        // and FReady is set after them.
        BuildGroupTabs(false, false);
        ArmMinuteTimer(UpdateStatusBar(true));
        if (zt::ui::TApplication *app = zt::ui::Application()) {
            app->OnException = {this, [this](QObject *sender, const std::exception &error) { AppException(sender, error); }};
            app->OnHint = {this, [this](QObject *sender) { ShowHint(sender); }};
        }
        d.FReady = true;
        // Nobody is logged on yet: the controls are those of the Guest until a logon.
        UpdateMainControls(false);
        UpdateCaption();
        QString name, stored;
        // Without a logon at first activation, only the current row's durations are shown.
        if (!LogonAtFirstActivation) {
            d.ShowEmployeeDurations();
        } else if (ReadSavedLogon(name, stored) && CheckSavedLogon(name, stored)) {
            PerformLogon(name);
            // The start-up show applies only when the saved logon found an employee.
            if (d.FUserKey > 0) applyStartShow();
            else d.ShowEmployeeDurations();
        } else {
            d.ShowEmployeeDurations();
            DoLogon(TLogonOccasion::StartUp);
        }
        return;
    }
    // Later activations refresh the board only while it is browsing and not minimised, so an open
    // edit is left as it is.
    if (d.TableEmp->State() == dsBrowse && !(windowState() & Qt::WindowMinimized)) d.TableEmp->Refresh();
}

void TMainForm::applyStartShow() {
    const TDataMod &d = *DataMod;
    // Minimising to the tray also hides the task-bar button, and only where a system tray exists.
    switch (DecideStartShow(d.FUserKey > 0, d.TableEmpEmpStartMin->AsBoolean(), QSystemTrayIcon::isSystemTrayAvailable())) {
    case StartShow::AsItIs: break;
    case StartShow::ToTray:
        showMinimized();
        TrayNotifyIcon->SetHideTask(true);
        break;
    case StartShow::Minimised: showMinimized(); break;
    }
}

void TMainForm::ArmMinuteTimer(zt::datetime::TDateTime now) {
    const zt::datetime::TimeParts t = zt::datetime::DecodeTime(now);
    // The interval comes from the seconds and milliseconds of now. Because MinuteTick kills and
    // re-arms id 1 on each tick, it is worked out afresh every minute.
    FTimerID = int(Timers->SetTimer(1, MinuteTimerInterval(t.second, t.msec)));
}

void TMainForm::WMTimer(unsigned id) {
    // Id 1 is the minute tick; any other id is taken as activity.
    if (id == 1) MinuteTick();
    else ActivityNotice();
}

namespace {

// A failed own-status change gives the row back: browse state, lock released. A cancel that fails too
// (the connection is gone) must not hide the first error.
void cancelOwnEdit() {
    zt::db::TTable &emp = *DataMod->TableEmp;
    // A row already browsing has no edit to cancel.
    if (emp.State() == dsBrowse) return;
    try {
        emp.Cancel();
    } catch (...) {
    }
}

bool lockRefused(const zt::db::DatabaseError &error) { return error.kind() == zt::db::DatabaseError::Kind::RecordLocked; }

bool applicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

}  // namespace

void TMainForm::MinuteTick() {
    // Killed first, so that a long tick, or a box opened within it, cannot start another tick
    // before this one ends.
    Timers->KillTimer(1);
    TDataMod &d = *DataMod;
    // Re-armed whatever the refresh or the post raised: a tick that stopped would freeze the board for
    // good. A lost connection still closes the window through the exception handler.
    auto finish = [this] {
        if (!FForcedClose) ArmMinuteTimer(UpdateStatusBar(true));  // a window closing for a lost connection has none
    };
    try {
        if (d.TableEmp->State() == dsBrowse) {
            TickInputs in{d.FUserKey, d.FMyStatus, d.FMyMarkIdle, IdleHooksLoaded(), false};
            // Idle time is checked only for a logged-on employee at Desk with Mark Idle set and
            // the library loaded; otherwise idlePassed stays false.
            if (in.userKey > 0 && in.myStatus == status::kDesk && in.markIdle && in.libraryLoaded) {
                const std::uint32_t last = hookLib_->GetLastTime();  // the library first, then the counter
                in.idlePassed = IdleTimePassed(zt::ui::GetTickCount(), last, d.FMyIdleMs);
            }
            const TickDecision decision = DecideTick(in);
            bool refresh = decision.refresh;
            if (decision.tryMarkIdle) refresh = RefreshAfterIdleMarking(markIdle());
            // Refreshing happens only while the application is active; the group tabs are
            // refreshed before the employee table.
            if (refresh && applicationActive()) {
                refreshGroupTabs();
                d.TableEmp->Refresh();
            }
            // A return to the Desk that a lock held off is tried again here when no input follows it.
            if (noticePending_) ActivityNotice();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TMainForm::refreshGroupTabs() {
    zt::db::TTable &groups = *DataMod->TableGroupName;
    // A group being edited (in the Groups dialog) is left as it is; the dialog merges the tabs itself.
    if (groups.State() != dsBrowse) return;
    groups.Refresh();
    // The tabs are rebuilt only if the group table changed since the last build, keeping the
    // table's position.
    if (groups.ReadAtChangeCount() != groupTabsAt_) BuildGroupTabs(true, false);
}

IdleMarking TMainForm::markIdle() {
    TDataMod &d = *DataMod;
    // Without the own record there is nothing to mark.
    if (FindEmployeeByName(d.FUserName) < 1) return IdleMarking::OwnRecordNotFound;
    try {
        editOwnRow();
    } catch (const zt::db::DatabaseError &error) {
        // Only a refused lock becomes a result; any other database error propagates.
        if (!lockRefused(error)) throw;
        return IdleMarking::LockRefused;
    }
    IdleMarking result = IdleMarking::Marked;
    changeOwnRow([&] {
        // Checked again under the lock: the stored status may have left Desk since the tick read
        // FMyStatus.
        if (d.TableEmpEmpStatus->AsString() != status::kDesk) {
            d.TableEmp->Cancel();
            result = IdleMarking::ChangedElsewhere;
            return;
        }
        d.TableEmpEmpStatus->SetAsString(status::kIdle);
        d.ApplyStatusDefaults(status::kIdle, false, false);
        PostEmployeeRow();
    });
    return result;
}

void TMainForm::ActivityNotice() {
    TDataMod &d = *DataMod;
    // noticeBusy_ keeps one notice at a time; a notice needs a browsing table and a logged-on
    // employee.
    if (noticeBusy_ || d.TableEmp->State() != dsBrowse || d.FUserKey < 1) return;
    const QScopedValueRollback<bool> busy(noticeBusy_, true);
    // An error's box opens here, within the notice, so that input while it is open brings no other.
    zt::ui::Guarded(this, [this] { carryOutNotice(); });
}

void TMainForm::carryOutNotice() {
    TDataMod &d = *DataMod;
    const std::uint32_t now = zt::ui::GetTickCount();
    // Set before any early return, so that the minute tick tries again while the notice waits or
    // is refused.
    noticePending_ = true;
    if (NoticeWaits(noticeRefused_, noticeRefusedAt_, now)) return;
    // The own record is gone, so nothing is left pending.
    if (FindEmployeeByName(d.FUserName) < 1) {
        noticePending_ = false;
        return;
    }
    // Any failure but a refused lock is told once: not retried by the tick, and the library set again before
    // the box opens, so that only input after the idle time brings the next notice.
    const auto failed = [&] {
        noticePending_ = false;
        if (d.FUserKey > 0) RefreshMyStatus();
    };
    try {
        editOwnRow();
    } catch (const zt::db::DatabaseError &error) {
        if (!lockRefused(error)) {
            failed();
            throw;
        }
        // Someone edits the record: the user is told once, later refusals wait quietly for the lock, and a
        // later notice or tick tries again.
        const bool told = noticeRefused_;
        noticeRefused_ = true;
        noticeRefusedAt_ = now;
        if (told) return;
        RefreshMyStatus();  // the library set again before the box opens
        throw;
    } catch (...) {
        failed();
        throw;
    }
    // Once the lock is held, both refusal and pending are cleared.
    noticeRefused_ = noticePending_ = false;
    QString changedBy;
    changeOwnRow([&] {
        // DecideNotice chooses from the stored status and Auto Desk whether to return to Desk and
        // whether to clear the remark.
        const NoticeDecision decision = DecideNotice(d.TableEmpEmpStatus->AsString(), d.TableEmpEmpAutoDesk->AsBoolean());
        // Read while the record is unchanged, so that the box names the status being left.
        changedBy = statusChangedByText();
        if (!decision.backToDesk) {
            d.TableEmp->Cancel();
            return;
        }
        d.ApplyStatusDefaults(status::kDesk, false, decision.clearRemark);
        d.TableEmpEmpStatus->SetAsString(status::kDesk);
        PostEmployeeRow();
    });
    // Only now, with the library told the stored status: input while the box is open brings no notice
    // of the same change.
    tellStatusChangedBy(changedBy);
}

void TMainForm::editOwnRow() {
    try {
        EditEmployeeRow();
    } catch (const zt::db::DatabaseError &error) {
        // Only a deleted record triggers the leaving steps, and the error still propagates
        // afterwards.
        if (error.kind() == zt::db::DatabaseError::Kind::RecordDeleted) leaveDeletedOwnRecord();
        throw;
    }
}

void TMainForm::leaveDeletedOwnRecord() {
    TDataMod &d = *DataMod;
    // Clears the retry state so no tick or notice retries a record that is gone.
    noticeRefused_ = noticePending_ = false;
    d.TableEmp->Refresh();
    // Gone at the server too: the logoff asks for no status and lets go of the library, the hot keys and
    // the tray's Status menu, before the error's box opens.
    if (FindEmployeeByName(d.FUserName) < 1 && ConfirmLeaveStatus(false)) PerformLogon(QString());
}

void TMainForm::SetOwnStatus(const QString &status) {
    TDataMod &d = *DataMod;
    changeOwnRow([&] {
        // The edit itself runs inside changeOwnRow, so a failed edit also puts the shown own
        // status back.
        editOwnRow();
        d.TableEmpEmpStatus->SetAsString(status);
        d.ApplyStatusDefaults(status, false, true);
        PostEmployeeRow();
    });
}

void TMainForm::changeOwnRow(const std::function<void()> &change) {
    try {
        change();
    } catch (...) {
        // Neither a row left in edit state with its lock held, nor controls that show what was not stored;
        // after a logon that ended with its deleted record there is no own status to show.
        cancelOwnEdit();
        if (DataMod->FUserKey > 0) RefreshMyStatus();
        throw;
    }
    // On success the shown own status, tray checks and caption follow the stored row.
    RefreshMyStatus();
}

void TMainForm::StatusComboChange() {
    TDataMod &d = *DataMod;
    if (FindEmployeeByName(d.FUserName) < 1) {
        // The own record is gone: nothing was stored, so nothing else is shown.
        showMyStatusInBox();
        zt::ui::MessageBeep();
        return;
    }
    const QString s = ComboBoxStatus->currentText();
    // Idle is in the box only to show it; choosing it just restores the own status.
    if (s == status::kIdle) {
        RefreshMyStatus();  // Idle is shown, never chosen
        return;
    }
    // Statuses other than In and Out are stored at once. In and Out open an employee edit for the
    // return time and the remark.
    if (s != status::kIn && s != status::kOut) {
        SetOwnStatus(s);
        return;
    }
    try {
        BeginEmployeeEdit(false);
    } catch (...) {
        // A failed edit puts the box back to the stored status.
        RefreshMyStatus();
        throw;
    }
    d.TableEmpEmpStatus->SetAsString(s);
    d.ApplyStatusDefaults(s, true, true);
    BitBtnCalendar->setEnabled(true);
    AskReturnTime(this, s == status::kIn);
    TabbedNotebookEmp->setCurrentIndex(0);
    SetActiveControl(DBEditRemark);
}

void TMainForm::ExtStatusChg(int index) {
    TDataMod &d = *DataMod;
    // The index comes from a hot-key id or a tray tag. Beeps when it is outside the selectable
    // statuses or the table is not browsing.
    if (index < 0 || index >= kSelectableStatuses.size() || d.TableEmp->State() != dsBrowse) {
        zt::ui::MessageBeep();
        return;
    }
    const QString status = ComboBoxStatus->itemText(index);
    if (status != status::kIn && status != status::kOut) {
        if (FindEmployeeByName(d.FUserName) > 0) SetOwnStatus(status);
        else zt::ui::MessageBeep();
        return;
    }
    // In and Out need the Your Status dialog, MainWindowAlone holding for this window, and the own
    // record.
    if (!HasOwnStatusDialog() || !MainWindowAlone(this) || FindEmployeeByName(d.FUserName) < 1) {
        zt::ui::MessageBeep();
        return;
    }
    RunOwnStatusDialog(status);
}

void TMainForm::WMHotKey(int id) {
    if (id >= 0 && id < kSelectableStatuses.size()) ExtStatusChg(id);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == PanelView || watched == LabelView) && event->type() == QEvent::MouseButtonPress) {
        // Consumed even while the panel is disabled; only an enabled panel opens the view menu.
        if (PanelView->isEnabled()) zt::ui::Guarded(watched, [&] { OnClick(watched); });
        return true;
    }
    // The tab bar switches on press, so on release the current index is already the new page. The
    // release is not consumed.
    if (watched == TabbedNotebookEmp->tabBar() && event->type() == QEvent::MouseButtonRelease)
        zt::ui::Guarded(TabbedNotebookEmp, [&] { OnClick(TabbedNotebookEmp); });
    if (event->type() == QEvent::KeyPress &&
        (watched == ComboBoxStatus || watched == DBComboBoxStatus || watched == DBComboBoxType)) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Only a single printable character selects an item; other keys pass through.
        if (text.size() == 1 && text.at(0).isPrint()) {
            QChar key = text.at(0);
            zt::ui::Guarded(watched, [&] { OnKeyPress(watched, key); });
            return true;  // typing never edits the boxes' text
        }
    }
    return TForm::eventFilter(watched, event);
}

void TMainForm::OnClick(QObject *sender) {
    if (sender == FileExitItem || sender == MenuItemTrayClose) {
        Close();
    } else if (sender == MenuItemTrayIn || sender == MenuItemTrayHome || sender == MenuItemTrayLunch ||
               sender == MenuItemTrayBreak || sender == MenuItemTrayOut || sender == MenuItemTrayDesk) {
        // The tag is the status index set in createMenus.
        ExtStatusChg(zt::ui::Tag(sender));
    } else if (sender == BitBtnHome) {
        FindEmployeeByName(DataMod->FUserName);
    } else if (sender == MenuItemLogon) {
        // Logon and logoff go ahead only if ConfirmLeaveStatus allows leaving the current status.
        if (ConfirmLeaveStatus(false)) DoLogon(TLogonOccasion::UserAsked);
    } else if (sender == MenuItemLogoff) {
        if (ConfirmLeaveStatus(false)) PerformLogon(QString());
    } else if (sender == MenuItemChangePassword) {
        ChangeOwnPassword(this);
    } else if (sender == MenuItemPrint) {
        Printing()->Print();
    } else if (sender == MenuItemPrinterFont) {
        Printing()->PrinterFont();
    } else if (sender == BitBtnSendMail) {
        SendMailToEmployees(this, DataMod->TableEmp->IndexName());
    } else if (sender == MenuItemEMail) {
        ToggleMailEnabled();
    } else if (sender == MenuItemConnectionSettings) {
        RunConnectionSettings(this);
    } else if (sender == HelpAboutItem) {
        ShowAbout(this);
    } else if (sender == HelpContentsItem) {
        OpenHelpContents();
    } else if (sender == HelpZentaryHome) {
        OpenHomePage();
    } else if (sender == MenuItemHoliday) {
        ShowHolidayForm(this);
    } else if (sender == MenuItemGroup) {
        ShowGroupForm(this);
    } else if (sender == MenuItemDefaults) {
        // Only the administrator may edit the defaults.
        RunDefaultsDialog(this, DataMod->FUserKey == 0);
    } else if (sender == BitBtnCalendar) {
        EditReturnTime();
    } else if (sender == ButtonHotKeys) {
        EditHotKeys(HasRecordEditRight());
        SetActiveControl(DBEditArrivalTime);
    } else if (sender == ButtonWorkWeek) {
        zt::db::TField *days = DataMod->TableEmpEmpWorkDaysMask;
        int mask = days->AsInteger();
        // The mask is written back only if the dialog returns true; the focus then returns to the
        // Config page.
        if (RunWorkWeekDialog(this, HasRecordEditRight(), mask)) days->SetAsInteger(mask);
        SetActiveControl(DBEditArrivalTime);
    } else if (sender == MenuItemTrayRestore) {
        OnDblClick(sender);
    } else if (sender == ButtonSetPassword) {
        SetEmployeePassword(this);
        SetActiveControl(DBEditArrivalTime);
    } else if (sender == PanelView || sender == LabelView) {
        PopupView();
    } else if (sender == TabbedNotebookEmp) {
        // The page's first control gets the focus only when no phone or membership row is open.
        if (DataMod->TablePhone->State() == dsBrowse && DataMod->TableEmpGroup->State() == dsBrowse)
            FocusNotebookPage();
    }
}

void TMainForm::OnClickEmp(QObject *sender) {
    if (sender == BitBtnEmpInsert) AddEmployee();
    else if (sender == BitBtnEmpDelete) DeleteEmployee();
    else if (sender == BitBtnEmpEdit) BeginEmployeeEdit(true);
    else if (sender == BitBtnEmpRefresh) DataMod->TableEmp->Refresh();
    else if (sender == BitBtnEmpPost) SaveEmployeeEdit();
    else if (sender == BitBtnEmpCancel) CancelEmployeeEdit();
}

void TMainForm::OnClickEmpPhone(QObject *sender) {
    zt::db::TTable &phones = *DataMod->TablePhone;
    if (sender == BitBtnPhoneInsert) phones.Insert();
    else if (sender == BitBtnPhoneDelete) phones.Delete();
    else if (sender == BitBtnPhoneEdit) phones.Edit();
    else if (sender == BitBtnPhoneRefresh) phones.Refresh();
    else if (sender == BitBtnPhonePost) phones.Post();
    else if (sender == BitBtnPhoneCancel) phones.Cancel();
}

void TMainForm::OnClickEmpGroup(QObject *sender) {
    TDataMod &d = *DataMod;
    if (sender == BitBtnEmpGroupInsert) {
        d.TableEmpGroup->Insert();
    } else if (sender == BitBtnEmpGroupDelete) {
        d.TableEmpGroup->Delete();
    } else if (sender == BitBtnEmpGroupRefresh) {
        // Refreshes only while the employee row is browsing, then rebuilds the tabs with a forced
        // refresh of the board.
        if (d.TableEmp->State() != dsBrowse) return;
        d.TableGroupName->Refresh();
        d.TableEmpGroup->Refresh();
        BuildGroupTabs(false, true);
    } else if (sender == BitBtnEmpGroupPost) {
        d.TableEmpGroup->Post();
    } else if (sender == BitBtnEmpGroupCancel) {
        d.TableEmpGroup->Cancel();
    }
}

// Grid keys act only while the button they stand for is enabled, so that no key bypasses the control rules.
void TMainForm::OnKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers) {
    struct GridKey {
        QObject *grid;
        int key;
        TButton *button;
    };
    // The membership grid has no F2 entry, since its page has no Edit button.
    const GridKey keys[] = {
        {DBGridEmp, Qt::Key_Insert, BitBtnEmpInsert},       {DBGridEmp, Qt::Key_Delete, BitBtnEmpDelete},
        {DBGridEmp, Qt::Key_F2, BitBtnEmpEdit},             {DBGridPhone, Qt::Key_Insert, BitBtnPhoneInsert},
        {DBGridPhone, Qt::Key_Delete, BitBtnPhoneDelete},   {DBGridPhone, Qt::Key_F2, BitBtnPhoneEdit},
        {DBGridEmpGroup, Qt::Key_Insert, BitBtnEmpGroupInsert}, {DBGridEmpGroup, Qt::Key_Delete, BitBtnEmpGroupDelete},
    };
    for (const GridKey &k : keys) {
        if (k.grid != sender || k.key != key || !k.button->isEnabled()) continue;
        if (sender == DBGridEmp) OnClickEmp(k.button);
        else if (sender == DBGridPhone) OnClickEmpPhone(k.button);
        else OnClickEmpGroup(k.button);
        // The first matching entry ends the search.
        return;
    }
}
// The first letter picks the box's item; the key itself never reaches the box.
void TMainForm::OnKeyPress(QObject *sender, QChar &key) {
    const QChar typed = key;
    // Cleared so that the typed key never reaches the box.
    key = QChar();
    TDataMod &d = *DataMod;
    if (sender == ComboBoxStatus) {
        if (!ComboBoxStatus->isEnabled()) return;
        const int i = FindItemByFirstChar(ComboBoxStatus, typed);
        // A letter that matches nothing, or matches the current item, changes nothing.
        if (i < 0 || i == ComboBoxStatus->currentIndex()) return;
        ComboBoxStatus->setCurrentIndex(i);
        StatusComboChange();
        return;
    }
    auto *box = sender == DBComboBoxStatus ? DBComboBoxStatus : sender == DBComboBoxType ? DBComboBoxType : nullptr;
    // A read-only box, or any other sender, ignores the key.
    if (!box || box->ReadOnly()) return;
    const int i = FindItemByFirstChar(box, typed);
    if (i < 0 || i == box->currentIndex()) return;
    zt::db::TField *field = box == DBComboBoxStatus ? d.TableEmpEmpStatus : d.TablePhone->FieldByName(QStringLiteral("PhoneType"));
    // The field is written first, then OnChange runs as if the box had changed itself.
    field->SetAsString(box->itemText(i));
    OnChange(box);
}

void TMainForm::ToggleMailEnabled() {
    TDataMod &d = *DataMod;
    // The flag is flipped inside ChangeMaster; menu and button then follow the stored value.
    d.ChangeMaster([&] { d.TableMasterMailEnabled->SetAsBoolean(!d.TableMasterMailEnabled->AsBoolean()); });
    const bool mail = d.TableMasterMailEnabled->AsBoolean();
    MenuItemEMail->setChecked(mail);
    BitBtnSendMail->setEnabled(mail);
    UpdateTrayStatusItems();
}

void TMainForm::AppException(QObject *, const std::exception &error) {
    // The window is on its way out after a lost connection: its first error was the one box.
    if (FForcedClose) return;
    zt::db::TDatabase *db = zt::db::TDatabase::Default();
    // The connection counts as lost only if a default database exists and its server is down.
    const bool lost = db && !db->ServerUp();
    if (lost) {
        // Before the box, whose loop would otherwise run ticks, notices and hot keys into the dead
        // connection, each with a box of its own.
        FForcedClose = true;
        if (FTimerID != 0) {
            Timers->KillTimer(unsigned(FTimerID));
            FTimerID = 0;
        }
        if (IdleHooksLoaded()) UnloadIdleHooks();
        UnregisterHotKeys();
    }
    if (zt::ui::TApplication *app = zt::ui::Application())
        app->ShowException(std::runtime_error(ErrorBoxText(error, lost).toStdString()));
    if (!lost) return;
    // A modal run the loss broke into (a countdown, the Return dialog, a message box) is ended, and the
    // window closes once every nested loop has returned.
    zt::ui::EndModalDialogs();
    // Queued, so the close runs after the current handler and the box's loop have returned.
    QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
}

void TMainForm::FormCloseQuery(QObject *, bool &canClose) {
    // A forced close asks nothing and logs nobody off.
    if (FForcedClose) return;
    TDataMod &d = *DataMod;
    // A phone or membership row still open is asked about as the record it belongs to; the employee's
    // question covers the rows of the employee's edit.
    const zt::db::TTable *detail = PendingDetail();
    if (d.TableEmp->State() == dsEdit || detail) {
        const QString record = d.TableEmp->State() == dsEdit ? QStringLiteral("Employee")
                               : detail == d.TablePhone      ? QStringLiteral("Employee Phone")
                                                             : QStringLiteral("Employee Group");
        // "New" when adding and "Changes to" otherwise. An open employee edit is judged by
        // FAddingNew, and a detail row by its insert state.
        const bool adding = d.TableEmp->State() == dsEdit ? d.FAddingNew : detail->State() == zt::db::dsInsert;
        const QString text = adding ? QStringLiteral("New %1 record will be lost.").arg(record)
                                    : QStringLiteral("Changes to %1 record will be lost.").arg(record);
        // The second button is the default, so Enter keeps the window open.
        if (ProductMessageBox(text, zt::ui::MB_OKCANCEL | zt::ui::MB_ICONEXCLAMATION | zt::ui::MB_DEFBUTTON2) !=
            zt::ui::IDOK) {
            canClose = false;
            return;
        }
        if (d.TableEmp->State() == dsEdit) CancelEmployeeEdit();
        else CancelPendingDetails();
    }
    canClose = ConfirmLeaveStatus(true);
    // Closing logs off through PerformLogon with an empty name.
    if (canClose) PerformLogon(QString());
}

void TMainForm::FormClose(QObject *, zt::ui::TCloseAction &) {
    // The minute timer is stopped on every close, and FReady cleared, before the forced-close
    // exit.
    if (FTimerID != 0) {
        Timers->KillTimer(unsigned(FTimerID));
        FTimerID = 0;
    }
    TDataMod &d = *DataMod;
    d.FReady = false;
    // After a lost connection nothing is saved and the application hooks stay as they are.
    if (FForcedClose) return;
    SaveSettings();
    if (zt::ui::TApplication *app = zt::ui::Application()) {
        app->OnActivate = nullptr;
        app->OnIdle = nullptr;
    }
}

void TMainForm::SaveSettings() {
    TDataMod &d = *DataMod;
    RegWriteGroup settings = RegWriteGroup::App();
    // Each visible employee field stores its display width under "Employee\" plus its label.
    for (int i = 0; i < d.TableEmp->FieldCount(); ++i)
        if (zt::db::TField *field = d.TableEmp->Fields(i); field->Visible())
            settings.WriteInteger(QStringLiteral("Employee\\") + field->DisplayLabel(), field->DisplayWidth());
    settings.WriteString(QStringLiteral("Main\\Sort Order"), FSortOrder);
    // The normal bounds without the frame: restored by setGeometry, the window comes back where it was.
    const QRect bounds = (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
                             ? normalGeometry()
                             : geometry();
    settings.WriteInteger(QStringLiteral("Main\\Left"), bounds.x())
        .WriteInteger(QStringLiteral("Main\\Top"), bounds.y())
        .WriteInteger(QStringLiteral("Main\\Width"), bounds.width())
        .WriteInteger(QStringLiteral("Main\\Height"), bounds.height());
    settings.Store();
}

// Without a system tray a window hidden from the task bar could not be reached again: it stays minimised.
void TMainForm::OnAppMinimize(QObject *) {
    // The task-bar button is hidden only if the tray shell reports itself available.
    if (TTrayShell::Current().Available()) TrayNotifyIcon->SetHideTask(true);
}

void TMainForm::OnDblClick(QObject *) {
    // Restores the application and shows its task-bar button again; the tray's Restore item comes
    // here too.
    if (zt::ui::TApplication *app = zt::ui::Application()) app->Restore();
    TrayNotifyIcon->SetHideTask(false);
}
