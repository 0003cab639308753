#include "SessionService.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sodium.h>

namespace webapp {

namespace {

QString hex(const unsigned char* bytes, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)).toHex());
}

} // namespace

SessionService::SessionService(Store& store, std::function<qint64()> clock) : store_(store), clock_(std::move(clock)) {}

qint64 SessionService::now() const
{
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

QString SessionService::tokenHash(const QString& token)
{
    const QByteArray bytes = token.toLatin1();
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return hex(digest, sizeof digest);
}

QString SessionService::formToken(const QString& token)
{
    return tokenHash(QStringLiteral("form:") + token).left(32);
}

Result<QString> SessionService::open(const QString& userId)
{
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    const QString token = hex(random, sizeof random);
    const qint64 created = now();
    // Expired sessions go when someone signs in, which keeps the table small without a timer.
    store_.deleteExpiredSessions(created);
    if (const Status stored = store_.insertSession(tokenHash(token), userId, created, created + kLifetimeSeconds);
        !stored) {
        return stored;
    }
    return token;
}

Result<std::optional<UserRecord>> SessionService::resolve(const QString& token)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    if (!shape.match(token).hasMatch()) {
        return std::optional<UserRecord>();
    }
    return store_.userOfSession(tokenHash(token), now());
}

} // namespace webapp
