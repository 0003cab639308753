#include "DatabaseUrl.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace webapp {

namespace {

// libpq options worth passing through; anything else in the query is refused, not silently dropped.
const QStringList kPassedOptions = {QStringLiteral("sslmode"), QStringLiteral("connect_timeout"),
                                    QStringLiteral("application_name")};

bool isPlainName(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

Result<DatabaseUrl> DatabaseUrl::parse(const QString& url)
{
    DatabaseUrl parsed;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        QString path = url.mid(7);
        if (path.startsWith(QLatin1String("//"))) {
            path = path.mid(2);
        }
        if (path.isEmpty() || path == QLatin1String(":memory:")) {
            return Result<DatabaseUrl>::failure(
                QStringLiteral("sqlite: needs a file path (several connections share it), e.g. sqlite:/srv/z.db"));
        }
        parsed.kind = Kind::Sqlite;
        parsed.sqlitePath = path;
        return parsed;
    }
    if (!url.startsWith(QLatin1String("postgresql://")) && !url.startsWith(QLatin1String("postgres://"))) {
        return Result<DatabaseUrl>::failure(
            QStringLiteral("unknown database address (use sqlite:PATH or postgresql://USER:PASSWORD@HOST:PORT/DB)"));
    }
    const QUrl qurl(url, QUrl::StrictMode);
    if (!qurl.isValid() || qurl.host().isEmpty()) {
        return Result<DatabaseUrl>::failure(QStringLiteral("malformed PostgreSQL address: %1").arg(qurl.errorString()));
    }
    parsed.kind = Kind::Postgres;
    parsed.host = qurl.host();
    parsed.port = qurl.port(5432);
    parsed.user = qurl.userName(QUrl::FullyDecoded);
    parsed.password = qurl.password(QUrl::FullyDecoded);
    parsed.database = qurl.path(QUrl::FullyDecoded).mid(1);
    if (parsed.database.isEmpty() || parsed.database.contains(u'/')) {
        return Result<DatabaseUrl>::failure(QStringLiteral("the PostgreSQL address names no database"));
    }
    QStringList options;
    const QUrlQuery query(qurl);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("schema")) {
            if (!isPlainName(value)) {
                return Result<DatabaseUrl>::failure(QStringLiteral("schema must be a plain SQL name"));
            }
            parsed.schema = value;
        } else if (kPassedOptions.contains(key)) {
            if (value.contains(u';') || value.contains(u' ') || value.contains(u'\'')) {
                return Result<DatabaseUrl>::failure(QStringLiteral("bad value for %1").arg(key));
            }
            options.append(key + u'=' + value);
        } else {
            return Result<DatabaseUrl>::failure(QStringLiteral("unknown option in the database address: %1").arg(key));
        }
    }
    parsed.connectOptions = options.join(u';');
    return parsed;
}

QString DatabaseUrl::redacted() const
{
    if (kind == Kind::Sqlite) {
        return QStringLiteral("sqlite:") + sqlitePath;
    }
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty()) {
        text += user + (password.isEmpty() ? QStringLiteral("@") : QStringLiteral(":***@"));
    }
    text += host + u':' + QString::number(port) + u'/' + database;
    if (!schema.isEmpty()) {
        text += QStringLiteral("?schema=") + schema;
    }
    return text;
}

} // namespace webapp
