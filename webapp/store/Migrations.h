#pragma once

#include "app/Result.h"
#include "store/SqlConnection.h"

#include <QList>
#include <QString>

namespace webapp {

/// One numbered schema step, "NNN_name.sql", shipped inside the program.
struct Migration
{
    int version = 0;
    QString name;
    QString sql;
};

/// The migrations in version order.
QList<Migration> BuiltInMigrations();

/// The statements of a migration for a dialect: comments dropped, split at ";" line ends, and
/// {{ID}} replaced by the dialect's auto-numbered primary key.
QStringList MigrationStatements(const QString& sql, SqlDialect dialect);

/// Brings the schema up to date in one transaction. Several servers starting together on one
/// PostgreSQL database take turns through an advisory lock.
Status Migrate(SqlConnection& connection);

} // namespace webapp
