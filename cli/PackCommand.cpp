/*
 * Implements pack: packs the first argument's folder into the second argument's package with the
 * context password, returning exit status 1 on failure.
 */
#include "PackCommand.h"

#include "package/PackageArchive.h"

int RunPackCommand(const CommandContext& context)
{
    if (const Status packed =
            PackageWriter::packFolder(context.positional.at(0), context.positional.at(1), context.password);
        !packed) {
        return ReportFailure(context.err, packed.error());
    }
    return kExitSuccess;
}
