#pragma once
// TMainForm: the board. On the left the employee grid under the group tabs, the view line and the Go-to
// box; on the right the current employee's record in a notebook; toolbar, status bar, main menu, view
// menu and the tray icon with its menu. The view (group, presence, sort order) changes only in SetView.

#include "controls/DBTimeEdit.h"
#include "datetime/DateTime.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

#include <QString>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolButton;
class TBoardPrinting;
class TClipboardWatch;
class TTrayNotifyIcon;
enum class IdleMarking;
namespace zt::activity {
class TActivityLibrary;
}
namespace zt::hotkeys {
class THotKeys;
}
namespace zt::ui {
class TWindowTimers;
}

class TMainForm : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TMainForm(QObject *owner);
    ~TMainForm() override;

    // Toolbar
    QFrame *SpeedPanel;
    QToolButton *CutBtn, *CopyBtn, *PasteBtn;
    zt::ui::TButton *BitBtnSendMail, *BitBtnEmpInsert, *BitBtnEmpDelete, *BitBtnEmpEdit, *BitBtnEmpRefresh,
        *BitBtnHome;
    QComboBox *ComboBoxStatus;
    // Left pane
    QFrame *Panel15;
    QLineEdit *EditGoTo;
    QLabel *LabelGoTo;
    QTabBar *TabControlEmpList;
    QFrame *PanelView;
    QLabel *LabelView;
    zt::ui::TDBGrid *DBGridEmp;
    // Record pane
    QFrame *Panel1;
    QGroupBox *GroupBoxName;
    zt::ui::TDBEdit *DBEditFirstName, *DBEditLastName;
    zt::ui::TButton *BitBtnEmpPost, *BitBtnEmpCancel;
    QTabWidget *TabbedNotebookEmp;
    zt::ui::TDBComboBox *DBComboBoxStatus;
    zt::ui::TDBText *DBTextReturn, *DBTextLastChanged;
    zt::ui::TButton *BitBtnCalendar;
    zt::ui::TDBEdit *DBEditRemark;
    zt::ui::TDBMemo *DBMemo1;
    zt::ui::TButton *BitBtnPhoneInsert, *BitBtnPhoneDelete, *BitBtnPhoneEdit, *BitBtnPhoneRefresh,
        *BitBtnPhonePost, *BitBtnPhoneCancel;
    zt::ui::TDBComboBox *DBComboBoxType;
    zt::ui::TDBEdit *DBEditNumber;
    zt::ui::TDBGrid *DBGridPhone;
    zt::ui::TDBEdit *DBEditEMail;
    zt::ui::TButton *BitBtnEmpGroupInsert, *BitBtnEmpGroupDelete, *BitBtnEmpGroupRefresh, *BitBtnEmpGroupPost,
        *BitBtnEmpGroupCancel;
    zt::ui::TDBLookupComboBox *DBLookupComboBoxGroup;
    zt::ui::TDBGrid *DBGridEmpGroup;
    zt::controls::TDBTimeEdit *DBEditArrivalTime;
    QLineEdit *EditLunchDuration, *EditIdleTime, *EditBreakDuration;
    zt::ui::TUpDown *UpDownLunchDuration, *UpDownIdleTime, *UpDownBreakDuration;
    zt::ui::TDBCheckBox *DBCheckBoxMarkIdle, *DBCheckBoxPrivileged, *DBCheckBoxAutoDesk, *DBCheckBoxShowTime,
        *DBCheckBoxStartMin;
    zt::ui::TButton *ButtonWorkWeek, *ButtonHotKeys, *ButtonSetPassword;
    QStatusBar *StatusBar;
    // Menus
    QMenuBar *MainMenu1;
    QMenu *File1, *Edit1, *Lists1, *Help1;
    QAction *MenuItemLogon, *MenuItemChangePassword, *MenuItemLogoff, *MenuItemBreak2, *MenuItemPrint,
        *MenuItemPrinterFont, *MenuItemBreak, *FileExitItem;
    QAction *CutItem, *CopyItem, *PasteItem;
    QAction *MenuItemHoliday, *MenuItemGroup, *MenuItemDefaults, *MenuItemEMail, *MenuItemConnectionSettings;
    QAction *HelpContentsItem, *N4, *HelpZentaryHome, *N1, *HelpAboutItem;
    QMenu *PopupMenuView;
    QAction *MenuItemAll, *MenuItemHere, *MenuItemNotHere, *MenuItemFirstLast, *MenuItemLastFirst;
    QMenu *PopupMenuTray, *MenuItemTrayStatusMenu;
    QAction *MenuItemTrayStatus, *MenuItemTrayIn, *MenuItemTrayHome, *MenuItemTrayLunch, *MenuItemTrayBreak,
        *MenuItemTrayOut, *MenuItemTrayDesk, *MenuItemTrayBar, *MenuItemTrayRestore, *N3, *MenuItemTrayClose;
    TTrayNotifyIcon *TrayNotifyIcon = nullptr;

    // Fields
    int FTimerID = 0;
    bool FForcedClose = false;
    int FUpdating = 0;
    QString FSortOrder;
    QString FGroup;

    void FormCreate(QObject *sender);
    void UpdateCaption();
    void UpdateViewLabel();
    void SetView(const QString &group, const QString &presence, const QString &sortOrder, bool forcedRefresh);
    void BuildGroupTabs(bool keepPosition, bool forcedRefresh);
    zt::datetime::TDateTime UpdateStatusBar(bool wantTime);
    void ShowHint(QObject *sender);
    void FocusNotebookPage();
    void OnChangeNotebook(QObject *sender, int newPage, bool &allowChange);
    void OnDropDown(QObject *sender);
    void OnPopup(QObject *sender);
    void OnClickPopupView(QObject *sender);
    void AppMessage(QObject *receiver, QEvent *event, bool &handled);
    void OnEnter(QObject *sender);
    void OnChange(QObject *sender);
    // Opens the view menu just below the view line.
    void PopupView();
    // Cut, Copy and Paste on the window's focused control: the handler of the three items and buttons.
    void OnClickClipboardEvent(QObject *sender);
    // The three items and buttons enabled for the focused control, the clipboard and the open windows;
    // run whenever one of those may have changed, from the window's first show on.
    void UpdateClipboardCommands();

    // The own status mirrors and their controls after the own record changed.
    void RefreshMyStatus();
    // Stores a status on the own record (current) at once. A failed edit or post leaves the row in
    // browse state with its lock released and the mirrors on the stored status, then travels on.
    void SetOwnStatus(const QString &status);
    // The user picked a status in the toolbar box.
    void StatusComboChange();
    // A hot key or tray status item (index 0 to 5): refused with a beep when it cannot run now.
    void ExtStatusChg(int index);
    void WMHotKey(int id);
    // The window's timers: id 1 is the minute tick, any other id an activity notice.
    void WMTimer(unsigned id);
    void MinuteTick();
    void ActivityNotice();
    // Arms the minute tick for one second after the next full minute from this time.
    void ArmMinuteTimer(zt::datetime::TDateTime now);
    zt::ui::TWindowTimers *Timers = nullptr;
    // The tray's In and Out, which ask through the Your Status dialog, are enabled only while it is there.
    // Run after everything that enables controls.
    void UpdateTrayStatusItems();

    // The logged-on employee's six own hot keys (ids 0 to 5, in the status box's order), from the
    // current record. A refused key gets its message; all six are tried, and the keys a previous
    // attempt registered are released first.
    bool RegisterHotKeys();
    void UnregisterHotKeys();
    bool RegisterHotKeyFor(const QString &name, int id, int value);
    // The activity library: false, with nothing loaded, when it cannot be loaded and started.
    bool LoadIdleHooks();
    void UnloadIdleHooks();
    bool IdleHooksLoaded() const;
    void ShowTrayStatusMenu();
    void HideTrayStatusMenu();
    // Tells who last changed the own status, when it was not the user.
    void ShowStatusChangedBy();
    // The hot keys of this session (made at first use) and the activity library of the program's own
    // library folder, unless tests put theirs in place first.
    zt::hotkeys::THotKeys *HotKeys();
    void SetHotKeys(std::unique_ptr<zt::hotkeys::THotKeys> keys);
    zt::activity::TActivityLibrary *ActivityLibrary();
    void SetActivityLibrary(std::unique_ptr<zt::activity::TActivityLibrary> library);
    void OnAppActivate(QObject *sender);
    // Whether the first activation logs on (the saved logon, else the Logon dialog); tests that log on by
    // themselves turn it off.
    bool LogonAtFirstActivation = true;

    // Commands, keys, closing and the tray: bound here, their work comes with the commands.
    void OnClick(QObject *sender);
    void OnClickEmp(QObject *sender);
    void OnClickEmpPhone(QObject *sender);
    void OnClickEmpGroup(QObject *sender);
    void OnKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void OnKeyPress(QObject *sender, QChar &key);
    void AppException(QObject *sender, const std::exception &error);
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormClose(QObject *sender, zt::ui::TCloseAction &action);
    void OnAppMinimize(QObject *sender);
    void OnDblClick(QObject *sender);
    // The Hotkeys and Work Week buttons may change the record: it is being edited, by the administrator or
    // by the employee whose record it is.
    bool HasRecordEditRight() const;
    // The Hotkeys dialog on the current row's six hot-key fields (written back, not posted, after OK).
    void EditHotKeys(bool editable);
    // The return button: the Return dialog on the row being edited.
    void EditReturnTime();
    // Print and Printer Font: the printed board, with the printer and font of this run.
    TBoardPrinting *Printing();
    // Send Enabled: the office-wide mail switch, for every client.
    void ToggleMailEnabled();
    // The columns' widths, the sort order and the window's bounds, in one write.
    void SaveSettings();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    void createMenus();
    QWidget *createLeftPane();
    QWidget *createRecordPane();
    QWidget *createStatusPage();
    QWidget *createPhonePage();
    QWidget *createEMailPage();
    QWidget *createGroupsPage();
    QWidget *createConfigPage();
    void bindHandlers();
    void bindDataModule();
    // A change of the own row (its edit, its post or its giving up); any failure cancels the row before the
    // error travels on, and either way the own-status mirrors then show what is stored.
    void changeOwnRow(const std::function<void()> &change);
    void showEmployeeDurations();
    void bindClipboardCommands();
    bool ClipboardHoldsText() const;

    void applyStartShow();
    // The tick's attempt to store Idle on the own record.
    IdleMarking markIdle();
    // The activity notice's work, whose errors are shown while no other notice may run.
    void carryOutNotice();
    // The own (current) row into edit state. A record another workstation deleted ends the employee's
    // logon here, before the error travels on to its one box.
    void editOwnRow();
    void leaveDeletedOwnRecord();
    // Who last changed the own status (current record), when not the user; empty otherwise.
    QString statusChangedByText() const;
    void tellStatusChangedBy(const QString &text);
    // The status box back on the own status stored last, after a pick that stored nothing.
    void showMyStatusInBox();

    bool started_ = false;
    // A notice found the own record locked by another client, and none has got the lock since: the user
    // has been told, and noticeRefusedAt_ is the last refusal.
    bool noticeRefused_ = false;
    // A notice was dropped (lock refused, or too soon after a refusal) and not yet carried out.
    bool noticePending_ = false;
    std::uint32_t noticeRefusedAt_ = 0;
    // The group table's change count when the group tabs were last merged.
    std::optional<std::int64_t> groupTabsAt_;
    // A tick's refresh: the tabs merged again when the group table has changed at the server.
    void refreshGroupTabs();
    // A notice is being carried out: one that arrives meanwhile (inside its box) is dropped.
    bool noticeBusy_ = false;
    std::unique_ptr<zt::hotkeys::THotKeys> hotKeys_;
    std::unique_ptr<zt::activity::TActivityLibrary> hookLib_;
    TBoardPrinting *printing_ = nullptr;
    int notebookPage_ = 0;
    bool revertingPage_ = false;
    struct ClipboardWatchDeleter {
        void operator()(TClipboardWatch *watch) const;
    };
    // Goes before the window's controls do, so that no late notice reaches a half-destroyed window.
    std::unique_ptr<TClipboardWatch, ClipboardWatchDeleter> clipboardWatch_;
};

// Raises the window's change guard for a scope, also when the scope throws.
class ChangeGuard {
public:
    explicit ChangeGuard(TMainForm *form) : form_(form) {
        if (form_) ++form_->FUpdating;
    }
    ~ChangeGuard() {
        if (form_) --form_->FUpdating;
    }
    ChangeGuard(const ChangeGuard &) = delete;
    ChangeGuard &operator=(const ChangeGuard &) = delete;

private:
    TMainForm *form_;
};

// The application's main window once it is created.
extern TMainForm *MainForm;
