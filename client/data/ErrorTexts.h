#pragma once
// The error box's texts: sentences of the program's own where the database layer reports in its own or
// the server's words (a lost connection, a value that another row holds already).

#include <QString>
#include <exception>

inline const QString kConnectionLostText =
    QStringLiteral("The connection to the database server was lost. Zentary will close.");

// The text the error box shows for an error; connectionLost: the server connection is gone and the
// program closes. When it is not the error's own text, the error's own goes to standard error instead.
QString ErrorBoxText(const std::exception &error, bool connectionLost);
