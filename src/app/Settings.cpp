/*
 * Loads the installation settings from the INI file in the program folder, and writes that file
 * with the defaults when it does not exist yet. Each value is taken from the defaults, then from
 * the file, then from the two environment variables. The server base is normalised last.
 * packagePasswordFor follows the same order for the password alone and never writes the file.
 */
#include "Settings.h"

#include "app/IniProfile.h"

#include <QFileInfo>

namespace {

// Built once from the header's constant, so every read and write uses the same section name.
const QString kSectionName = QLatin1String(Settings::kSection);

void writeDefaults(IniProfile& ini, const Settings& defaults)
{
    ini.writeString(kSectionName, QStringLiteral("ServerBase"), defaults.serverBase);
    ini.writeString(kSectionName, QStringLiteral("RegistrationUrl"), defaults.registrationUrl);
    ini.writeString(kSectionName, QStringLiteral("PackagePassword"), defaults.packagePassword);
    ini.writeString(kSectionName, QStringLiteral("RequestTimeoutSeconds"),
                    QString::number(defaults.requestTimeoutSeconds));
}

QString withTrailingSlash(QString url)
{
    if (!url.isEmpty() && !url.endsWith(u'/')) {
        url += u'/';
    }
    return url;
}

void applyEnvironment(Settings& settings)
{
    // Only a non-empty variable overrides the file. A variable set to an empty string leaves the
    // file's value in place.
    const QString server = qEnvironmentVariable("ZELTAR_SERVER_BASE");
    if (!server.isEmpty()) {
        settings.serverBase = server;
    }
    const QString password = qEnvironmentVariable("ZELTAR_PACKAGE_PASSWORD");
    if (!password.isEmpty()) {
        settings.packagePassword = password;
    }
}

} // namespace

Result<Settings> Settings::load(const QString& programFolder)
{
    const QString path = programFolder + QLatin1String(kFileName);
    // A failed load is passed to the caller as its status. No defaults are returned in that case.
    Result<IniProfile> ini = IniProfile::load(path, IniProfile::Encoding::Utf8);
    if (!ini) {
        return ini.status();
    }
    Settings settings;
    // The file is written only when it is missing. An existing file with some keys absent is not
    // completed; those keys fall back to the defaults in the reads below.
    if (!QFileInfo::exists(path)) {
        writeDefaults(ini.value(), settings);
        // A read-only install still runs on the defaults.
        (void)ini->save(path);
    }
    settings.serverBase = ini->readString(kSectionName, QStringLiteral("ServerBase"), settings.serverBase);
    settings.registrationUrl =
        ini->readString(kSectionName, QStringLiteral("RegistrationUrl"), settings.registrationUrl);
    settings.packagePassword =
        ini->readString(kSectionName, QStringLiteral("PackagePassword"), settings.packagePassword);
    // Zero or a negative timeout falls back to 30 seconds; for example, RequestTimeoutSeconds=0
    // gives 30.
    const int timeout = ini->readInteger(kSectionName, QStringLiteral("RequestTimeoutSeconds"), 30);
    settings.requestTimeoutSeconds = timeout > 0 ? timeout : 30;
    applyEnvironment(settings);
    // This runs after the environment override, so an overridden base is normalised too:
    // "host/webapp" becomes "host/webapp/", and an empty base stays empty.
    settings.serverBase = withTrailingSlash(settings.serverBase);
    return settings;
}

QString Settings::packagePasswordFor(const QString& programFolder)
{
    QString fromEnvironment = qEnvironmentVariable("ZELTAR_PACKAGE_PASSWORD");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString path = programFolder + QLatin1String(kFileName);
    const Result<IniProfile> ini = IniProfile::load(path, IniProfile::Encoding::Utf8);
    // A default-constructed Settings supplies the fallback password. It is used both when the key
    // is missing and when the file cannot be loaded.
    const Settings defaults;
    return ini ? ini->readString(kSectionName, QStringLiteral("PackagePassword"), defaults.packagePassword)
               : defaults.packagePassword;
}
