#pragma once

#include <QStringList>
#include <QTextStream>

namespace webapp {

/// Runs one zeltar-webapp command (the arguments after the program name):
///   serve --listen HOST:PORT --db URL --data DIR [--threads N]
///   user add --db URL --id ID --password PW --level L --name N --school S --class C --academy A --group G
///   user approve ID [--db URL]
///   user list [--db URL]
///   demo --db URL --data DIR
///   copy-db --from URL --to URL
/// Without --db the database is $ZELTAR_WEBAPP_DB, else sqlite:zeltar-webapp.db; without --data the
/// folder is $ZELTAR_WEBAPP_DATA, else zeltar-data. Returns the exit code: 0 done, 1 failed, 2 usage.
int RunWebappCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace webapp
