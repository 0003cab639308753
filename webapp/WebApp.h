#pragma once

#include "app/Result.h"
#include "service/AccountService.h"
#include "service/CatalogueService.h"
#include "service/PackageStorage.h"
#include "service/PasswordHasher.h"
#include "service/ScoreService.h"
#include "service/SessionService.h"
#include "store/Store.h"

#include <QString>

#include <memory>

namespace webapp {

/// How to run the server's rules and storage.
struct WebAppOptions
{
    QString databaseUrl;
    QString dataFolder;
    QString packagePassword; ///< the password of every package of the installation
    PasswordHasher::Strength hashStrength = PasswordHasher::Strength::Interactive;
    Store::Options store;
};

/// The package password when none is given: the environment's ZELTAR_PACKAGE_PASSWORD, else the
/// installation default the client uses too.
QString DefaultPackagePassword();

/// Everything behind the routes, wired together: storage, then the rules on top of it.
class WebApp
{
public:
    static Result<std::unique_ptr<WebApp>> open(const WebAppOptions& options);

    Store& store() { return *store_; }
    PasswordHasher& hasher() { return *hasher_; }
    SessionService& sessions() { return *sessions_; }
    AccountService& accounts() { return *accounts_; }
    CatalogueService& catalogue() { return *catalogue_; }
    ScoreService& scores() { return *scores_; }
    const WebAppOptions& options() const { return options_; }

private:
    WebApp() = default;
    WebAppOptions options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<PackageStorage> storage_;
    std::unique_ptr<PasswordHasher> hasher_;
    std::unique_ptr<SessionService> sessions_;
    std::unique_ptr<AccountService> accounts_;
    std::unique_ptr<CatalogueService> catalogue_;
    std::unique_ptr<ScoreService> scores_;
};

} // namespace webapp
