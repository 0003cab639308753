/*
 * Parses the zeltar-pack command line and runs one command. Before the command name, only help and
 * --password are accepted. The command's kCommands entry fixes its exact positional count and at
 * most one required option with a value. Later arguments are split into positional arguments and
 * options, and "--" ends option parsing. The counts and required option are checked before a
 * CommandContext is built. Usage errors print the message followed by the usage text and return
 * exit status 2.
 */
#include "PackTool.h"

#include "CommandSupport.h"
#include "CreateCommand.h"
#include "ExtractCommand.h"
#include "InspectCommand.h"
#include "PackCommand.h"
#include "ScoreCommand.h"
#include "VerifyCommand.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"

#include <array>
#include <optional>

namespace {

struct CommandEntry
{
    const char* name;
    // The exact number of positional arguments required; any other count is a usage error.
    qsizetype argumentCount;
    const char* requiredOption; ///< an option taking a value that the command needs; nullptr for none
    // Called only after parsing succeeds; its return value becomes the exit status.
    int (*run)(const CommandContext&);
};

constexpr std::array<CommandEntry, 6> kCommands = {{
    {"inspect", 1, nullptr, RunInspectCommand},
    {"extract", 2, nullptr, RunExtractCommand},
    {"pack", 2, nullptr, RunPackCommand},
    {"create", 1, "--from", RunCreateCommand},
    {"verify", 1, nullptr, RunVerifyCommand},
    {"score", 2, nullptr, RunScoreCommand},
}};

const QString kPasswordOption = QStringLiteral("--password");

const CommandEntry* findCommand(const QString& name)
{
    for (const CommandEntry& command : kCommands) {
        // The match is exact and case-sensitive, so "Inspect" is reported as an unknown command.
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

int usageError(QTextStream& err, const QString& message)
{
    err << "zeltar-pack: " << message << "\n\n" << PackToolUsage();
    return kExitUsage;
}

bool isHelp(const QString& arg)
{
    return arg == u"-h" || arg == u"--help";
}

bool looksLikeOption(const QString& arg)
{
    // A lone "-" is not an option, so it passes through as a positional argument.
    return arg.size() > 1 && arg.startsWith(u'-');
}

QString configuredPassword()
{
    // A command-line run must not leave a zeltar.ini beside the binary, so the settings file is
    // consulted only where ZELTAR_HOME points.
    if (!qEnvironmentVariableIsEmpty("ZELTAR_HOME")) {
        // With ZELTAR_HOME set, the password comes only from Settings::packagePasswordFor for the
        // program folder; ZELTAR_PACKAGE_PASSWORD is not read here.
        return Settings::packagePasswordFor(ProgramFolder());
    }
    const QString fromEnvironment = qEnvironmentVariable("ZELTAR_PACKAGE_PASSWORD");
    // Without ZELTAR_HOME, a non-empty ZELTAR_PACKAGE_PASSWORD wins over
    // Settings().packagePassword.
    return fromEnvironment.isEmpty() ? Settings().packagePassword : fromEnvironment;
}

int runTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty()) {
        err << PackToolUsage();
        return kExitUsage;
    }
    std::optional<QString> password;
    const auto takeValue = [&args](qsizetype& i) -> std::optional<QString> {
        // An empty next argument counts as missing. A value starting with "-" is accepted, so
        // "--password -x" sets "-x". i moves past the value only on success.
        if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
            return std::nullopt;
        }
        return args.at(++i);
    };

    qsizetype i = 0;
    for (; i < args.size() && looksLikeOption(args.at(i)); ++i) {
        if (isHelp(args.at(i))) {
            out << PackToolUsage();
            return kExitSuccess;
        }
        if (args.at(i) != kPasswordOption) {
            return usageError(err, QStringLiteral("unknown option %1").arg(args.at(i)));
        }
        // A repeated --password, here or after the command, overrides the earlier one, so the last
        // one wins.
        password = takeValue(i);
        if (!password) {
            return usageError(err, QStringLiteral("--password needs a value"));
        }
    }
    if (i == args.size()) {
        return usageError(err, QStringLiteral("no command given"));
    }
    const CommandEntry* command = findCommand(args.at(i));
    if (command == nullptr) {
        return usageError(err, QStringLiteral("unknown command %1").arg(args.at(i)));
    }

    QStringList positional;
    QHash<QString, QString> options;
    bool optionsEnded = false;
    for (++i; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Once "--" is seen, everything is positional. For example, "extract pkg -- -out" gives
        // the positional arguments pkg and -out.
        if (optionsEnded || !looksLikeOption(arg)) {
            positional.append(arg);
        } else if (arg == u"--") {
            optionsEnded = true;
        } else if (isHelp(arg)) {
            out << PackToolUsage();
            return kExitSuccess;
        } else if (arg == kPasswordOption) {
            password = takeValue(i);
            if (!password) {
                return usageError(err, QStringLiteral("--password needs a value"));
            }
        } else if (command->requiredOption != nullptr && arg == QLatin1String(command->requiredOption)) {
            // The option is recognised only for the command that needs it, so "--from" after pack
            // is reported as an unknown option.
            const std::optional<QString> value = takeValue(i);
            if (!value) {
                return usageError(err, QStringLiteral("%1 needs a value").arg(arg));
            }
            // insert replaces any earlier value, so a repeated --from keeps the last one.
            options.insert(arg, *value);
        } else {
            return usageError(err, QStringLiteral("unknown option %1 for %2").arg(arg, QLatin1String(command->name)));
        }
    }
    // For example, "extract pkg" fails with "extract takes 2 argument(s), 1 given".
    if (positional.size() != command->argumentCount) {
        return usageError(err, QStringLiteral("%1 takes %2 argument(s), %3 given")
                                   .arg(QLatin1String(command->name), QString::number(command->argumentCount),
                                        QString::number(positional.size())));
    }
    if (command->requiredOption != nullptr && !options.contains(QLatin1String(command->requiredOption))) {
        return usageError(
            err,
            QStringLiteral("%1 needs %2").arg(QLatin1String(command->name), QLatin1String(command->requiredOption)));
    }
    // configuredPassword runs only when no --password was given, so the environment and settings
    // are not read otherwise.
    const CommandContext context{positional, options, password ? *password : configuredPassword(), out, err};
    // The count check above makes positional.at() within argumentCount valid inside each command.
    return command->run(context);
}

} // namespace

QString PackToolUsage()
{
    return QStringLiteral(
        "Usage: zeltar-pack [--password PASSWORD] COMMAND ARGUMENTS\n"
        "\n"
        "Commands:\n"
        "  inspect PACKAGE          print the exam information, answer key and entry names as JSON\n"
        "  extract PACKAGE DIR      unpack every file into DIR the way the exam loader does\n"
        "  pack DIR OUT             pack every file directly inside DIR into the package OUT\n"
        "  create OUT --from DIR    build the package OUT from the pages, audio and exam.ini in DIR\n"
        "  verify PACKAGE           check every entry and that every page and the audio are present;\n"
        "                           prints each problem, or OK\n"
        "  score PACKAGE ANSWERS    mark a UTF-8 answers file (line N answers question N), as JSON\n"
        "\n"
        "Options:\n"
        "  --password PASSWORD      the package password; otherwise ZELTAR_PACKAGE_PASSWORD, then the\n"
        "                           PackagePassword of $ZELTAR_HOME/zeltar.ini when ZELTAR_HOME is set,\n"
        "                           then the built-in default\n"
        "  -h, --help               print this help\n"
        "\n"
        "exam.ini (UTF-8) for create:\n"
        "  [exam]  title, subject, target, time, message (\\n for a line break), choices (1-10, default 4),\n"
        "          pages (comma separated; default every .jpg .jpeg .png .pdf by name), audio\n"
        "  [key]   1=S:3  2=M:2,4  3=J:text  4=A:1,3  (numbered 1, 2, 3 ... without gaps; \"3\" means S:3)\n"
        "\n"
        "Exit status: 0 success, 1 bad input or a failed check, 2 usage error.\n");
}

int RunPackTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Both streams are flushed on every path, including usage errors and command failures, before
    // the exit status is returned.
    const int code = runTool(args, out, err);
    out.flush();
    err.flush();
    return code;
}
