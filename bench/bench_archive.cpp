// Times package extraction and packing against Info-ZIP's unzip and zip on a package of about
// 50 MB that is mostly pictures, and prints the median of several runs of each.
//
//   bench_archive [runs=5] [megabytes=50]
#include "package/PackageArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Shared by zip, unzip, the package reader and the package writer, so each side can open packages
// the other side makes.
const QString kPassword = QStringLiteral("7301@2646@0915");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Aborts on an open failure or a short write, so a failed write cannot quietly shrink the
    // package being timed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// JPEG data is close to incompressible, so noise stands in for photographs; a few smoother
// "scans" give the inflater some real work, as PNG screenshots in a package would.
QStringList makePictures(const QString& folder, qint64 totalBytes)
{
    // A fixed seed gives the same bytes and file sizes on every run and every machine, so timings
    // stay comparable.
    QRandomGenerator random(949);
    // Each picture is 2 << 20 = 2 MiB. The default 50 MB gives (50 << 20) / (2 << 20) = 25
    // pictures, and anything below 2 MiB still gives one.
    const qsizetype pictureBytes = 2 << 20;
    const int count = std::max<int>(1, static_cast<int>(totalBytes / pictureBytes));
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(pictureBytes, Qt::Uninitialized);
        // Every fifth picture (i = 4, 9, …) gets a repeating ramp with only two low bits of noise,
        // so it compresses. The others are pure random words.
        if (i % 5 == 4) {
            for (qsizetype j = 0; j < bytes.size(); ++j) {
                bytes[j] = static_cast<char>((j / 97 + j % 13) & 0xff) ^ static_cast<char>(random.bounded(4));
            }
        } else {
            // fillRange writes bytes.size() / 4 quint32 words. Because 2 MiB is a multiple of 4,
            // the whole buffer is covered.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        }
        const QString name =
            QStringLiteral("picture%1.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i % 5 == 4 ? "png" : "jpg");
        writeFile(QDir(folder).filePath(name), bytes);
        names.append(name);
    }
    writeFile(QDir(folder).filePath("TestInfo.Inf"), QByteArray("[TestInfo]\r\nCount=25\r\n").repeated(40));
    names.append("TestInfo.Inf");
    return names;
}

void removeTree(const QString& path)
{
    std::error_code ignored;
    // The error_code overload never throws, so a folder that does not exist yet (the first run) is
    // not an error.
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

void runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // waitForFinished(-1) waits with no time limit. A crash or a nonzero exit aborts the whole
    // bench.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("%s failed", qPrintable(program));
    }
}

// prepare runs before the timer starts, so clearing the previous output is not counted.
double seconds(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// picks the upper middle value, e.g. index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Pair
{
    std::vector<double> ours;
    std::vector<double> theirs;
};

// Alternates the two contenders so drifting disk or CPU state hits both alike; one warm-up each.
Pair race(int runs, const std::function<double()>& ours, const std::function<double()>& theirs)
{
    // The warm-up results are thrown away. They only fill caches and load the tools.
    ours();
    theirs();
    Pair times;
    for (int i = 0; i < runs; ++i) {
        times.ours.push_back(ours());
        times.theirs.push_back(theirs());
    }
    return times;
}

void report(const char* what, const Pair& times)
{
    const double ours = median(times.ours);
    const double theirs = median(times.theirs);
    // A label starting with 'e' ("extract") names unzip, and any other label names zip. A ratio
    // below 1 means our side was faster.
    std::printf("%s: zeltar %.3fs %s %.3fs ratio %.2f\n", what, ours, what[0] == 'e' ? "unzip" : "zip", theirs,
                ours / theirs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // toInt and toLongLong give 0 for text that is not a number.
    const int runs = args.size() > 1 ? args[1].toInt() : 5;
    const qint64 megabytes = args.size() > 2 ? args[2].toLongLong() : 50;

    QTemporaryDir work;
    const QString source = work.filePath("source");
    QDir().mkpath(source);
    const QStringList names = makePictures(source, megabytes << 20);
    QStringList sourceFiles;
    for (const QString& name : names) {
        sourceFiles.append(QDir(source).filePath(name));
    }

    // Both extractors read the same package, made by Info-ZIP as a stranger's package would be.
    const QString package = work.filePath("bench.qtz");
    // -j stores bare file names with no folders, and -P encrypts with the password. The result is
    // the package both extractors read.
    runTool("zip", QStringList{"-q", "-j", "-P", kPassword, package} + sourceFiles);
    std::printf("package: %d files, %.1f MB\n", static_cast<int>(names.size()),
                static_cast<double>(QFileInfo(package).size()) / (1 << 20));

    const QString outFolder = work.filePath("out");
    // Each extraction starts from an empty folder, so neither contender gains from files already
    // on disk.
    const auto freshOut = [&] {
        removeTree(outFolder);
    };
    const Pair extract = race(
        runs,
        [&] {
            return seconds(freshOut, [&] {
                PackageReader reader;
                Status status = reader.open(package, kPassword);
                if (status) {
                    // extractAll runs only when open succeeded. Either failure ends the bench with
                    // its error text.
                    status = reader.extractAll(outFolder);
                }
                if (!status) {
                    qFatal("extract failed: %s", qPrintable(status.error()));
                }
            });
        },
        [&] {
            return seconds(freshOut, [&] {
                runTool("unzip", {"-qq", "-o", "-P", kPassword, package, "-d", outFolder});
            });
        });
    report("extract", extract);

    const QString packed = work.filePath("packed.qtz");
    const auto freshPacked = [&] {
        // Removing the output first makes zip build a new archive each time instead of updating
        // the previous one.
        QFile::remove(packed);
    };
    const Pair pack = race(
        runs,
        [&] {
            return seconds(freshPacked, [&] {
                const Status status = PackageWriter::packFolder(source, packed, kPassword);
                if (!status) {
                    qFatal("pack failed: %s", qPrintable(status.error()));
                }
            });
        },
        [&] {
            return seconds(freshPacked, [&] {
                runTool("zip", QStringList{"-q", "-j", "-P", kPassword, packed} + sourceFiles);
            });
        });
    report("pack", pack);
    return 0;
}
