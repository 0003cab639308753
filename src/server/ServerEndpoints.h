#pragma once

#include <QString>

/// Endpoint names below the server base address.
namespace Endpoints {
inline constexpr const char* kLogin = "login.php";
inline constexpr const char* kCatalogue = "splist.php";
inline constexpr const char* kScoreWrite = "scorewrite.php";
inline constexpr const char* kScoreView = "scoreview.php";
inline constexpr const char* kScoreList = "scorelist.php";
inline constexpr const char* kCategoryList = "catlist.php";
inline constexpr const char* kGradeList = "gradelist.php";
inline constexpr const char* kUpload = "up.php";
} // namespace Endpoints

/// The address of an endpoint: the base address (ending in "/") followed directly by the name.
QString EndpointAddress(const QString& serverBase, const char* endpoint);

/// A value made safe for a query string: its code page 949 bytes, every byte other than an
/// ASCII letter, digit, "-", ".", "_" or "~" written as "%XX". Ids of plain letters and digits
/// stay as they are; anything else can no longer add parameters or cut the query short.
QString QueryValue(const QString& value);

/// The exam catalogue page for a user: catalogueUrl + "?UIDKEY=" + user id.
QString CatalogueAddress(const QString& catalogueUrl, const QString& userId);

/// The report card of one score record.
QString ScoreViewAddress(const QString& serverBase, const QString& userId, const QString& recordId);

/// The score history of a user.
QString ScoreListAddress(const QString& serverBase, const QString& userId);

/// The authoring category list of a group.
QString CategoryListAddress(const QString& serverBase, const QString& groupId);
