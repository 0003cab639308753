#include "WebApp.h"

#include "app/Settings.h"

namespace webapp {

QString DefaultPackagePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("ZELTAR_PACKAGE_PASSWORD");
    return fromEnvironment.isEmpty() ? Settings().packagePassword : fromEnvironment;
}

Result<std::unique_ptr<WebApp>> WebApp::open(const WebAppOptions& options)
{
    std::unique_ptr<WebApp> app(new WebApp());
    app->options_ = options;
    if (app->options_.packagePassword.isEmpty()) {
        app->options_.packagePassword = DefaultPackagePassword();
    }
    Result<std::unique_ptr<Store>> store = Store::open(options.databaseUrl, options.store);
    if (!store) {
        return store.status();
    }
    app->store_ = std::move(store).value();
    app->storage_ = std::make_unique<PackageStorage>(options.dataFolder);
    if (const Status prepared = app->storage_->prepare(); !prepared) {
        return prepared;
    }
    app->hasher_ = std::make_unique<PasswordHasher>(options.hashStrength);
    app->sessions_ = std::make_unique<SessionService>(*app->store_);
    app->accounts_ = std::make_unique<AccountService>(*app->store_, *app->hasher_, *app->sessions_);
    app->catalogue_ = std::make_unique<CatalogueService>(*app->store_, *app->storage_, app->options_.packagePassword);
    app->scores_ = std::make_unique<ScoreService>(*app->store_);
    return app;
}

} // namespace webapp
