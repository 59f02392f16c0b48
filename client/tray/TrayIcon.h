#pragma once
// The tray icon component: one icon with a tip in the notification area, a popup menu on a right click,
// an event on a left double-click, and the switch that hides the program's task-bar entry.
//
// The component speaks to the notification area through a shell interface with the add, modify and
// delete calls and their flags; the system's shell is QSystemTrayIcon, and a test puts a TTrayRecorder
// in its place. Mouse activity on an icon comes back through the one icon manager, which finds the
// component by the icon's identifier.

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSystemTrayIcon;

enum : unsigned { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : unsigned { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };
enum : unsigned {
    WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203,
    WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205,
};

// The message number that mouse activity on the component's icons arrives with.
inline constexpr unsigned kTrayMessageId = 0xC0DE;
// The longest tip the notification area takes.
inline constexpr int kTrayTipLength = 63;

struct TNotifyIconData {
    std::uint32_t id = 0;  // the component's identifier
    unsigned flags = 0;
    unsigned callbackMessage = 0;
    QIcon icon;
    QString tip;
};

class TTrayShell {
public:
    virtual ~TTrayShell() = default;
    // False when the shell refuses (a second add of one icon, a change or removal of an unknown one).
    virtual bool NotifyIcon(unsigned message, const TNotifyIconData &data) = 0;
    virtual void ShowTaskButton(bool show) = 0;
    // Whether the desktop has a notification area to keep the icon in.
    virtual bool Available() const = 0;
    // The recorder while one exists, else the system's shell.
    static TTrayShell &Current();
};

// The system's notification area: one QSystemTrayIcon per identifier.
class TSystemTrayShell : public TTrayShell {
public:
    TSystemTrayShell();
    ~TSystemTrayShell() override;
    bool NotifyIcon(unsigned message, const TNotifyIconData &data) override;
    void ShowTaskButton(bool show) override;
    bool Available() const override;
    QSystemTrayIcon *IconOf(std::uint32_t id) const;

private:
    std::map<std::uint32_t, std::unique_ptr<QSystemTrayIcon>> icons_;
};

// While one exists, every call of the shell is recorded here instead of reaching the notification area.
class TTrayRecorder : public TTrayShell {
public:
    struct Call {
        unsigned message;
        TNotifyIconData data;
    };
    TTrayRecorder();
    ~TTrayRecorder() override;
    TTrayRecorder(const TTrayRecorder &) = delete;
    TTrayRecorder &operator=(const TTrayRecorder &) = delete;

    bool NotifyIcon(unsigned message, const TNotifyIconData &data) override;
    void ShowTaskButton(bool show) override { taskButton.push_back(show); }
    bool Available() const override { return available; }

    std::vector<Call> calls;
    std::vector<bool> taskButton;
    bool available = true;
    void clear() {
        calls.clear();
        taskButton.clear();
    }
    static TTrayRecorder *current();

private:
    TTrayRecorder *previous_ = nullptr;
};

class TTrayNotifyIcon;

// Hands the mouse messages of every icon to its component.
class TIconManager {
public:
    static TIconManager &Instance();
    std::uint32_t Add(TTrayNotifyIcon *icon);
    void Remove(std::uint32_t id);
    TTrayNotifyIcon *Find(std::uint32_t id) const;
    // A message for the manager: for kTrayMessageId, id names the component and mouseMessage says what
    // happened; any other message is not the manager's.
    void TrayWndProc(unsigned message, std::uint32_t id, unsigned mouseMessage);

private:
    std::map<std::uint32_t, TTrayNotifyIcon *> icons_;
    std::uint32_t next_ = 1;
};

class TTrayNotifyIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayNotifyIcon(QObject *owner);
    ~TTrayNotifyIcon() override;

    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon &value);
    bool HideTask() const { return FHideTask; }
    void SetHideTask(bool value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &value);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool value);
    QMenu *PopupMenu() const { return FPopupMenu; }
    // Not owned; a menu freed meanwhile is forgotten.
    void SetPopupMenu(QMenu *value) { FPopupMenu = value; }
    std::function<void(QObject *sender)> OnDblClick;

    // After the owner has set the properties: adds the icon when it is to be visible.
    virtual void Loaded();
    std::uint32_t Identifier() const { return id_; }
    QIcon ActiveIcon() const;
    void SendTrayMessage(unsigned message, unsigned flags);

    // The manager's mouse message for this icon.
    void MouseMessage(unsigned mouseMessage);

protected:
    // The stock icon shown while Icon is empty.
    virtual void LoadDefaultIcon();
    QIcon FNoShowIcon;

private:
    QIcon FIcon;
    bool FHideTask = false;
    QString FHint;
    bool FIconVisible = false;
    QPointer<QMenu> FPopupMenu;
    std::uint32_t id_ = 0;
};

// The first 63 characters of a hint, never ending in half a character.
QString TrayTipOf(const QString &hint);
