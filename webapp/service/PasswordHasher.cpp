/*
 * Hashes and verifies passwords with libsodium's Argon2id. Each call holds one slot of a counting
 * semaphore while libsodium works, which caps how many run at once. The constructor starts
 * libsodium, picks the limits from the strength, and hashes a fixed decoy password for
 * verifyNothing to check against.
 */
#include "PasswordHasher.h"

#include <sodium.h>

#include <algorithm>

namespace webapp {

namespace {

/// Holds one of the hashing slots for a scope.
class SlotGuard
{
public:
    explicit SlotGuard(std::counting_semaphore<64>& pool) : pool_(pool) { pool_.acquire(); }
    ~SlotGuard() { pool_.release(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    std::counting_semaphore<64>& pool_;
};

} // namespace

PasswordHasher::PasswordHasher(Strength strength, int concurrent)
    : opsLimit_(strength == Strength::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN),
      memLimit_(strength == Strength::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN),
      slots_(std::make_unique<std::counting_semaphore<64>>(std::clamp(concurrent, 1, 64)))
{
    if (sodium_init() < 0) {
        qFatal("libsodium cannot start");
    }
    // If hashing the decoy fails, decoyHash_ stays empty and verifyNothing returns at once through
    // verify's empty check.
    if (Result<QString> decoy = hash(QStringLiteral("decoy password that no account has")); decoy) {
        decoyHash_ = decoy.value();
    }
}

Result<QString> PasswordHasher::hash(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const SlotGuard slot(*slots_);
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), opsLimit_,
                              memLimit_, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return Result<QString>::failure(QStringLiteral("out of memory while hashing a password"));
    }
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString& storedHash, const QString& password)
{
    const QByteArray stored = storedHash.toLatin1();
    // A stored hash must fit libsodium's buffer with its terminating zero. An empty hash, or one
    // of STRBYTES bytes or more, is refused before any slot is taken.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    const QByteArray bytes = password.toUtf8();
    const SlotGuard slot(*slots_);
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

void PasswordHasher::verifyNothing(const QString& password)
{
    verify(decoyHash_, password);
}

} // namespace webapp
