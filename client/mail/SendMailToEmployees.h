#pragma once
// The board's Send Mail command: the Select Recipients dialog, then the mail system's own compose window
// with the To and CC recipients filled in. A composer that cannot be started or fails, and recipients
// whose name or address cannot be sent to, are told in a warning box; then nothing counts as sent.

#include "mapi/SimpleMapi.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Gives the mail system for one sending; unset: xdg-email on PATH.
using MailSystemFactory = std::function<std::unique_ptr<zt::mapi::MailSystem>()>;

// owner: the main window; indexName: the board table's current index ("FirstName" or "LastName").
void SendMailToEmployees(QObject *owner, const QString &indexName, const MailSystemFactory &mailSystem = {});
