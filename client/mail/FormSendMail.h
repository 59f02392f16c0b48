#pragma once
// TFormSendMail: the Select Recipients dialog. A source list of every group and of every employee with an
// e-mail address, from which entries are copied into a To and a CC list; group entries are expanded into
// their members when the mail is sent. The dialog keeps its size and the Use Default Profile choice in the
// settings store.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TFormSendMail : public zt::ui::TForm {
    Q_OBJECT
public:
    // What an entry of the three lists stands for. A member type: the Logon dialog has an entry type of
    // the same name.
    struct TEmpInfo {
        int GroupFlag = 0;  // 1 for a group entry, 0 for an employee entry
        QString GroupName;
        int GroupKey = 0;   // 0 for the All entry
        QString FirstName, LastName;
        QString EMail;      // never empty
        bool Selected = false;
    };

    // A list entry that carries its TEmpInfo (freed with the entry).
    class TEntryItem : public QListWidgetItem {
    public:
        TEntryItem(const QString &text, TEmpInfo info) : QListWidgetItem(text), Info(std::move(info)) {}
        TEmpInfo Info;
    };

    static constexpr int kDesignWidth = 380, kDesignHeight = 344;

    explicit TFormSendMail(QObject *owner);
    ~TFormSendMail() override;

    QLabel *Label1;
    QLineEdit *EditGoTo;
    QPushButton *PanelView;
    QListWidget *ListBoxSource, *ListBoxTo, *ListBoxCC;
    zt::ui::TButton *ButtonTo, *ButtonCC, *ButtonOK, *ButtonCancel;
    QCheckBox *CheckBoxDefault;
    QMenu *PopupMenuView;
    QAction *MenuItemFirstLast, *MenuItemLastFirst;

    bool FirstLast() const { return FFirstLast; }

    // The groups (All first) and the employees with an address, in the order of the index name.
    void FillSourceList(const QString &indexName);
    void ShowViewCaption();
    // Opens the view menu just below the view panel (its click, and Alt+V).
    void PopupView();

    // Turns the To or the CC list into recipient strings appended to dest, the groups expanded into their
    // members; employees whose name or address cannot be sent to go to refusals instead.
    void ExpandRecipients(QListWidget *list, QStringList &dest, QStringList &refusals);

    static void AddEmployeeEntry(QListWidget *list, const QString &firstName, const QString &lastName,
                                 bool firstLastOrder, const QString &eMail);
    static void AddGroupEntry(QListWidget *list, const QString &groupName, int groupKey);
    static void CopyEntry(QListWidget *list, const TEmpInfo &info);
    static const TEmpInfo &InfoOf(const QListWidgetItem *item);

    void OnChange(QObject *sender);
    void OnClick(QObject *sender);
    void OnDblClick(QObject *sender);
    void OnPopup(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnCreate();
    void OnDestroy();
    void setNameOrder(bool firstLast);

    bool FFirstLast = true;
};

// The dialog while it exists, else null.
extern TFormSendMail *FormSendMail;
