#include "ExtractCommand.h"

#include "package/PackageArchive.h"

int RunExtractCommand(const CommandContext& context)
{
    PackageReader reader;
    if (const Status opened = reader.open(context.positional.at(0), context.password); !opened) {
        return ReportFailure(context.err, opened.error());
    }
    // extractAll creates the folder when missing and leaves nothing behind when it fails.
    if (const Status extracted = reader.extractAll(context.positional.at(1)); !extracted) {
        return ReportFailure(context.err, extracted.error());
    }
    return kExitSuccess;
}
