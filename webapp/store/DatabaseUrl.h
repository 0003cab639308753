#pragma once

#include "app/Result.h"

#include <QString>

namespace webapp {

/// Where the server keeps its data: "sqlite:/path/z.db" or
/// "postgresql://user:password@host:port/database?schema=name&sslmode=require".
struct DatabaseUrl
{
    enum class Kind
    {
        Sqlite,
        Postgres
    };

    Kind kind = Kind::Sqlite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString schema;         ///< PostgreSQL schema to work in; empty means the default search path
    QString connectOptions; ///< libpq options the driver passes on ("sslmode=require;connect_timeout=5")

    static Result<DatabaseUrl> parse(const QString& url);

    /// The address without its password, for messages and logs.
    QString redacted() const;
};

} // namespace webapp
