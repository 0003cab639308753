#pragma once

#include "app/Result.h"

#include <QString>

#include <memory>
#include <semaphore>

namespace webapp {

/// Argon2id password hashes through libsodium. Each hash takes tens of megabytes for a moment, so
/// only a few run at once: a burst of logins waits instead of exhausting memory.
class PasswordHasher
{
public:
    enum class Strength
    {
        Interactive, ///< libsodium's interactive limits: the server's setting
        Minimal      ///< the least libsodium allows: for tests and benchmark set-up only
    };

    explicit PasswordHasher(Strength strength = Strength::Interactive, int concurrent = 2);

    /// A self-describing hash ("$argon2id$v=19$m=...") of the password.
    Result<QString> hash(const QString& password);

    /// True when the password matches the stored hash, whatever limits made that hash.
    bool verify(const QString& storedHash, const QString& password);

    /// Spends the time of one verification, so an unknown id cannot be told from a wrong password
    /// by how fast the refusal comes.
    void verifyNothing(const QString& password);

private:
    unsigned long long opsLimit_;
    size_t memLimit_;
    std::unique_ptr<std::counting_semaphore<64>> slots_;
    QString decoyHash_;
};

} // namespace webapp
