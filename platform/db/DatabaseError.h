#pragma once
// The exception of the database layer. Every failure (no connection, a locked record, a required field
// left empty, a statement the server refused) arrives as this, with a message a user can read. A record
// locked by another client comes as RecordLockedError, so that a caller may drop that one alone.

#include <QString>
#include <QByteArray>
#include <QStringList>
#include <exception>

namespace zt::db {

class DatabaseError : public std::exception {
public:
    enum class Kind {
        General,         // anything else: bad use of a table, a refused statement
        Connection,      // the server cannot be reached, or the connection was lost
        RecordLocked,    // another client holds the record
        RecordDeleted,   // another client deleted the row this one still shows
        RequiredField,   // a required field has no value at Post
        NotEditing,      // a field was written outside edit or insert state
        Duplicate,       // a unique field's value is held by another row: DuplicateError
        Integrity,       // rows already stored break a rule the tables need; nothing was changed
    };

    explicit DatabaseError(const QString &message, Kind kind = Kind::General);

    const char *what() const noexcept override { return utf8_.constData(); }
    const QString &message() const noexcept { return message_; }
    Kind kind() const noexcept { return kind_; }
    bool connectionLost() const noexcept { return kind_ == Kind::Connection; }
    // A duplicate's table and the fields whose values another row holds.
    const QString &table() const noexcept { return table_; }
    const QStringList &fields() const noexcept { return fields_; }

protected:
    QString table_;
    QStringList fields_;

private:
    QString message_;
    QByteArray utf8_;
    Kind kind_;
};

// Another client (or another table of this program) holds the record: Kind::RecordLocked.
class RecordLockedError : public DatabaseError {
public:
    RecordLockedError();
};

// A row refused because another row holds the same value of a unique field: Kind::Duplicate.
class DuplicateError : public DatabaseError {
public:
    DuplicateError(const QString &table, const QStringList &fields);
};

}  // namespace zt::db
