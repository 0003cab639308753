/*
 * Builds server addresses by joining the base address and an endpoint name, then appending query
 * parameters whose values pass through QueryValue.
 */
#include "ServerEndpoints.h"

#include "app/Cp949.h"

QString EndpointAddress(const QString& serverBase, const char* endpoint)
{
    // Plain concatenation with no separator added: a base without its trailing "/" runs straight
    // into the name.
    return serverBase + QLatin1String(endpoint);
}

QString QueryValue(const QString& value)
{
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion is exact; for example "a&b"
    // becomes "a%26b".
    return QString::fromLatin1(Cp949::encode(value).toPercentEncoding());
}

QString CatalogueAddress(const QString& catalogueUrl, const QString& userId)
{
    return catalogueUrl + QStringLiteral("?UIDKEY=") + QueryValue(userId);
}

QString ScoreViewAddress(const QString& serverBase, const QString& userId, const QString& recordId)
{
    return EndpointAddress(serverBase, Endpoints::kScoreView) + QStringLiteral("?uid=") + QueryValue(userId) +
           QStringLiteral("&id=") + QueryValue(recordId);
}

QString ScoreListAddress(const QString& serverBase, const QString& userId)
{
    return EndpointAddress(serverBase, Endpoints::kScoreList) + QStringLiteral("?userid=") + QueryValue(userId);
}

QString CategoryListAddress(const QString& serverBase, const QString& groupId)
{
    return EndpointAddress(serverBase, Endpoints::kCategoryList) + QStringLiteral("?GID=") + QueryValue(groupId);
}
