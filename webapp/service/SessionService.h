#pragma once

#include "app/Result.h"
#include "store/Records.h"
#include "store/Store.h"

#include <QString>

#include <functional>
#include <optional>

namespace webapp {

/// Signed-in sessions. The cookie holds 32 random bytes; the database holds only their hash.
class SessionService
{
public:
    static constexpr qint64 kLifetimeSeconds = qint64(12) * 60 * 60;

    explicit SessionService(Store& store, std::function<qint64()> clock = {});

    /// Opens a session for the account and returns the cookie value (64 hex digits).
    Result<QString> open(const QString& userId);

    /// The account behind a cookie value, when the session exists and has not expired.
    Result<std::optional<UserRecord>> resolve(const QString& token);

    /// The stored form of a cookie value.
    static QString tokenHash(const QString& token);

    /// A value that forms of the session's pages carry, so a form posted from another site,
    /// which cannot read the page, is recognised and refused.
    static QString formToken(const QString& token);

private:
    qint64 now() const;

    Store& store_;
    std::function<qint64()> clock_;
};

} // namespace webapp
