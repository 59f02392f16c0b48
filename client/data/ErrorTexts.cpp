/*
 * Turns an error into the sentence the error box shows. A lost connection always gets the fixed
 * closing sentence, and a duplicate-key database error gets a sentence built from the data
 * module's current rows. Any other error keeps its own text. When the program's own sentence
 * replaces that text, the error's words go to standard error so they are still recorded.
 */
#include "data/ErrorTexts.h"

#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "db/DatabaseError.h"
#include "db/Table.h"
#include "status/BoardTexts.h"

#include <iostream>

namespace {

// The value another row holds, as the dialog that posts the row shows it.
QString duplicateText(const zt::db::DatabaseError &error) {
    const QStringList &fields = error.fields();
    // The group and holiday cases need the error to name exactly one field. The membership case
    // accepts any field list that holds both keys.
    if (DataMod && error.table() == kGroupTable && fields == QStringList{QStringLiteral("GroupName")})
        return QStringLiteral("A group named \"%1\" already exists.").arg(DataMod->TableGroupNameGroupName->AsString());
    if (DataMod && error.table() == kHolidayTable && fields == QStringList{QStringLiteral("Day")})
        return QStringLiteral("There is already a holiday on %1.").arg(DateAloneText(DataMod->TableHolidayDay->AsDateTime()));
    if (DataMod && error.table() == kEmpGroupTable && fields.contains(QStringLiteral("EmpKey")) &&
        fields.contains(QStringLiteral("GroupKey"))) {
        // The group name and the person's name come from the current rows of the membership and
        // employee tables, not from the error.
        const QString group = DataMod->TableEmpGroupGroupName->AsString();
        // An employee being added may have no name yet.
        const QString name =
            PersonName(DataMod->TableEmpEmpFirstName->AsString(), DataMod->TableEmpEmpLastName->AsString()).trimmed();
        if (name.isEmpty()) return QStringLiteral("This employee is already a member of %1.").arg(group);
        return QStringLiteral("%1 is already a member of %2.").arg(name, group);
    }
    // Keys the program gives out itself: another workstation got there at the same moment.
    return QStringLiteral("The record could not be saved: another workstation has just saved the same one. "
                          "Refresh and try again.");
}

}  // namespace

QString ErrorBoxText(const std::exception &error, bool connectionLost) {
    QString text;
    const auto *db = dynamic_cast<const zt::db::DatabaseError *>(&error);
    if (connectionLost) text = kConnectionLostText;
    else if (db && db->kind() == zt::db::DatabaseError::Kind::Duplicate) text = duplicateText(*db);
    // Text stays empty only when the connection holds and the error is not a duplicate, because
    // duplicateText never returns empty. Then nothing is logged.
    if (text.isEmpty()) return QString::fromUtf8(error.what());
    std::cerr << "zentary: " << QString::fromUtf8(error.what()).simplified().toStdString() << std::endl;
    return text;
}
