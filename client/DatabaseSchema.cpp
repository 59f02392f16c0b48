/*
 * The table list is one static empty vector, the master record an empty map, and table creation
 * does nothing.
 */
#include "DatabaseSchema.h"

const std::vector<zt::db::TableDef> &ClientTableDefs() {
    static const std::vector<zt::db::TableDef> defs;
    return defs;
}

QVariantMap NewOfficeMasterRecord() { return {}; }

void CreateClientTables(zt::db::TDatabase &) {}
