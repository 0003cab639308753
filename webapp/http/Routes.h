#pragma once

#include "http/HttpReplies.h"

namespace httplib {
class Server;
}

namespace webapp {

/// "login.php" and the registration page "/Join/join2-2.php".
void AddAccountRoutes(httplib::Server& server, RouteContext& context);
/// "splist.php", package downloads, "catlist.php" and "gradelist.php".
void AddCatalogueRoutes(httplib::Server& server, RouteContext& context);
/// "up.php", read as a stream so a package never sits whole in memory.
void AddUploadRoute(httplib::Server& server, RouteContext& context, size_t maxPackageBytes);
/// "scorewrite.php", "scoreview.php" and "scorelist.php".
void AddScoreRoutes(httplib::Server& server, RouteContext& context);
/// "teacher.php": approvals and the group's results.
void AddTeacherRoutes(httplib::Server& server, RouteContext& context);

/// The "<OK>" login reply: level, school, class, name, academy, user id and group id, joined by commas.
QString LoginReply(const UserRecord& user);

} // namespace webapp
