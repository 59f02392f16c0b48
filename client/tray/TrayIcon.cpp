/*
 * TTrayNotifyIcon keeps the icon, tip and visibility, and turns changes into add, modify or delete
 * calls on TTrayShell::Current(): the system shell, or the newest live recorder. Each component
 * takes an identifier from the TIconManager singleton. The system shell connects every added
 * QSystemTrayIcon's activation to TrayWndProc, which finds the component by that identifier for
 * its double-click event and popup menu.
 */
#include "tray/TrayIcon.h"

#include "ui/Application.h"
#include "ui/Events.h"

#include <QApplication>
#include <QCursor>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

// The innermost live recorder. Recorders chain through previous_, so they must be destroyed in
// reverse order of creation.
TTrayRecorder *recorder = nullptr;

// Maps Qt's activation reasons to the mouse codes that MouseMessage handles. Any other reason
// gives 0 and is dropped.
unsigned mouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context: return WM_RBUTTONDOWN;
    case QSystemTrayIcon::Trigger: return WM_LBUTTONDOWN;
    default: return 0;
    }
}

}  // namespace

QString TrayTipOf(const QString &hint) {
    qsizetype length = std::min<qsizetype>(hint.size(), kTrayTipLength);
    // Cuts one unit more when the last kept unit is the first half of a surrogate pair. For
    // example, a hint whose 63rd and 64th UTF-16 units form one character keeps only 62.
    if (length < hint.size() && length > 0 && hint.at(length - 1).isHighSurrogate()) --length;
    return hint.left(length);
}

TTrayShell &TTrayShell::Current() {
    if (recorder) return *recorder;
    static TSystemTrayShell system;
    return system;
}

TSystemTrayShell::TSystemTrayShell() = default;
TSystemTrayShell::~TSystemTrayShell() = default;

bool TSystemTrayShell::NotifyIcon(unsigned message, const TNotifyIconData &data) {
    auto it = icons_.find(data.id);
    switch (message) {
    case NIM_ADD: {
        // A second add with the same id is refused, and the existing icon is left as it was.
        if (it != icons_.end()) return false;
        auto icon = std::make_unique<QSystemTrayIcon>();
        if (data.flags & NIF_ICON) icon->setIcon(data.icon);
        if (data.flags & NIF_TIP) icon->setToolTip(data.tip);
        if (data.flags & NIF_MESSAGE) {
            const std::uint32_t id = data.id;
            const unsigned callback = data.callbackMessage;
            // Captures copies of the id and the callback message, since data is out of scope when
            // activated fires later.
            QObject::connect(icon.get(), &QSystemTrayIcon::activated, [id, callback](QSystemTrayIcon::ActivationReason r) {
                if (const unsigned mouse = mouseMessageOf(r)) TIconManager::Instance().TrayWndProc(callback, id, mouse);
            });
        }
        icon->show();
        icons_[data.id] = std::move(icon);
        return true;
    }
    case NIM_MODIFY:
        if (it == icons_.end()) return false;
        // Modify ignores NIF_MESSAGE: the activation connection made at add stays as it is.
        if (data.flags & NIF_ICON) it->second->setIcon(data.icon);
        if (data.flags & NIF_TIP) it->second->setToolTip(data.tip);
        return true;
    case NIM_DELETE:
        if (it == icons_.end()) return false;
        // Erasing destroys the QSystemTrayIcon that the map owns.
        icons_.erase(it);
        return true;
    }
    return false;
}

bool TSystemTrayShell::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TSystemTrayShell::ShowTaskButton(bool show) {
    if (zt::ui::TApplication *app = zt::ui::Application()) app->SetTaskButtonVisible(show);
}

QSystemTrayIcon *TSystemTrayShell::IconOf(std::uint32_t id) const {
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second.get();
}

TTrayRecorder::TTrayRecorder() : previous_(recorder) { recorder = this; }
TTrayRecorder::~TTrayRecorder() { recorder = previous_; }
TTrayRecorder *TTrayRecorder::current() { return recorder; }

bool TTrayRecorder::NotifyIcon(unsigned message, const TNotifyIconData &data) {
    calls.push_back({message, data});
    return true;
}

TIconManager &TIconManager::Instance() {
    static TIconManager manager;
    return manager;
}

std::uint32_t TIconManager::Add(TTrayNotifyIcon *icon) {
    // Identifiers start at 1 and are not handed out again after Remove.
    const std::uint32_t id = next_++;
    icons_[id] = icon;
    return id;
}

void TIconManager::Remove(std::uint32_t id) { icons_.erase(id); }

TTrayNotifyIcon *TIconManager::Find(std::uint32_t id) const {
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second;
}

void TIconManager::TrayWndProc(unsigned message, std::uint32_t id, unsigned mouseMessage) {
    // An identifier removed meanwhile finds no component and is ignored.
    if (message != kTrayMessageId) return;
    if (TTrayNotifyIcon *icon = Find(id)) icon->MouseMessage(mouseMessage);
}

TTrayNotifyIcon::TTrayNotifyIcon(QObject *owner) : QObject(owner) {
    id_ = TIconManager::Instance().Add(this);
    LoadDefaultIcon();
}

TTrayNotifyIcon::~TTrayNotifyIcon() {
    // Deletes the tray icon while the identifier is still registered, then unregisters it so that
    // TrayWndProc no longer reaches this object.
    if (FIconVisible) SetIconVisible(false);
    TIconManager::Instance().Remove(id_);
}

void TTrayNotifyIcon::LoadDefaultIcon() { FNoShowIcon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon); }

QIcon TTrayNotifyIcon::ActiveIcon() const { return FIcon.isNull() ? FNoShowIcon : FIcon; }

void TTrayNotifyIcon::SendTrayMessage(unsigned message, unsigned flags) {
    TNotifyIconData data;
    data.tip = TrayTipOf(FHint);
    data.flags = flags;
    data.id = id_;
    data.callbackMessage = kTrayMessageId;
    data.icon = ActiveIcon();
    TTrayShell::Current().NotifyIcon(message, data);
}

void TTrayNotifyIcon::SetIconVisible(bool value) {
    if (value == FIconVisible) return;
    FIconVisible = value;
    // Only a real change of visibility reaches the shell, as an add carrying message, icon and
    // tip, or as a delete.
    SendTrayMessage(value ? NIM_ADD : NIM_DELETE, NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

void TTrayNotifyIcon::SetHint(const QString &value) {
    if (value == FHint) return;
    FHint = value;
    // While the icon is hidden the hint is only kept, and it reaches the shell with the next add.
    if (FIconVisible) SendTrayMessage(NIM_MODIFY, NIF_TIP);
}

void TTrayNotifyIcon::SetIcon(const QIcon &value) {
    FIcon = value;
    if (FIconVisible) SendTrayMessage(NIM_MODIFY, NIF_ICON);
}

void TTrayNotifyIcon::SetHideTask(bool value) {
    if (value == FHideTask) return;
    FHideTask = value;
    // The task button is shown exactly when HideTask is off, and only a change is sent.
    TTrayShell::Current().ShowTaskButton(!value);
}

void TTrayNotifyIcon::Loaded() {
    if (FIconVisible) SendTrayMessage(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

void TTrayNotifyIcon::MouseMessage(unsigned mouseMessage) {
    switch (mouseMessage) {
    case WM_LBUTTONDBLCLK:
        if (OnDblClick) zt::ui::Guarded(this, [&] { OnDblClick(this); });
        break;
    case WM_RBUTTONDOWN:
        // FPopupMenu is a QPointer, so a menu deleted meanwhile reads as null and nothing pops up.
        if (FPopupMenu) FPopupMenu->popup(QCursor::pos());
        break;
    default: break;
    }
}
