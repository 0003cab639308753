// Times how long a student waits for pages in the real main window: from "open package" to the
// first page painted, and from a page-turn click to the next page painted. A package of ten A4
// scans at 300 dpi (2480 x 3508 JPEG) is made once with the package writer. Beside it the bench
// times libjpeg-turbo's djpeg decoding the first page alone, the unpacking alone and one decode at
// the size the view shows, so that load ~ unpack + one screen-size decode can be read off.
//
//   bench_page_load [runs=5] [width=1920] [height=1080]
//
// djpeg comes from Debian's libjpeg-turbo-progs; without it the peer ratio is skipped.
#include "app/ClientGlobals.h"
#include "app/ExamClient.h"
#include "app/FileAssociation.h"
#include "app/MessageBoxes.h"
#include "app/TfOstrelTestMain.h"
#include "authoring/TestInfoWriter.h"
#include "exam/PagePictureFiles.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"
#include "package/ExamPackageLoader.h"
#include "package/PackageArchive.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("7301@2646@0915");
constexpr int kPages = 10;
const QSize kA4At300Dpi(2480, 3508);
constexpr int kWaitMs = 60000;

QString pageName(int page)
{
    return QStringLiteral("page%1.jpg").arg(page, 2, 10, QLatin1Char('0'));
}

QString randomWord(QRandomGenerator& random)
{
    static const QStringList words{
        QStringLiteral("다음"),     QStringLiteral("글을"),   QStringLiteral("읽고"),   QStringLiteral("물음에"),
        QStringLiteral("답하시오"), QStringLiteral("밑줄"),   QStringLiteral("친"),     QStringLiteral("부분의"),
        QStringLiteral("의미로"),   QStringLiteral("가장"),   QStringLiteral("적절한"), QStringLiteral("것은?"),
        QStringLiteral("the"),      QStringLiteral("answer"), QStringLiteral("(x+1)²"), QStringLiteral("① ② ③ ④")};
    return words.at(static_cast<int>(random.bounded(words.size())));
}

// A scanned exam page: lines of text, a few figures, and the grain and uneven paper of a scanner,
// so the JPEG is as large and as hard to decode as a real scan.
QImage scannedPage(int page)
{
    QRandomGenerator random(949 + page);
    QImage image(kA4At300Dpi, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(80);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QRect(0, 150, image.width(), 120), Qt::AlignCenter,
                     QStringLiteral("2026학년도 모의고사 %1쪽").arg(page));
    QFont body(QStringLiteral("NanumGothic"));
    body.setPixelSize(42);
    painter.setFont(body);
    int y = 400;
    int question = (page - 1) * 5 + 1;
    while (y < image.height() - 200) {
        if (random.bounded(9) == 0) {
            painter.drawText(200, y, QStringLiteral("%1. ").arg(question++) + randomWord(random));
        } else if (random.bounded(14) == 0) {
            painter.drawRect(260, y - 40, 900 + random.bounded(800), 260);
            painter.drawEllipse(400 + random.bounded(600), y, 200, 150);
            y += 280;
        } else {
            QString line;
            while (line.size() < 48) {
                line += randomWord(random) + u' ';
            }
            painter.drawText(260, y, line);
        }
        y += 62;
    }
    painter.end();
    for (int row = 0; row < image.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        const int shade = (row / 400) % 3;
        for (int column = 0; column < image.width(); ++column) {
            const int grain = static_cast<int>(random.bounded(13)) - 6 - shade;
            const QRgb p = pixels[column];
            pixels[column] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                                  std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

QString makePackage(const QString& folder)
{
    const QString source = folder + QStringLiteral("/source");
    QDir().mkpath(source);
    PackageDraft draft;
    draft.guid = QStringLiteral("BENCHPAGELOAD");
    draft.title = QStringLiteral("모의고사");
    draft.target = QStringLiteral("고3");
    for (int page = 1; page <= kPages; ++page) {
        draft.pages.append(pageName(page));
        if (!scannedPage(page).save(source + u'/' + pageName(page), "JPG", 85)) {
            qFatal("cannot write page %d", page);
        }
    }
    for (int q = 0; q < 50; ++q) {
        draft.questions.append({QStringLiteral("S"), QString::number(q % 4 + 1)});
    }
    if (!WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok()) {
        qFatal("cannot write TestInfo.Inf");
    }
    QString package = folder + QStringLiteral("/bench.QTZ");
    const Status packed = PackageWriter::packFolder(source, package, kPassword);
    if (!packed.ok()) {
        qFatal("cannot pack: %s", qPrintable(packed.error()));
    }
    return package;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millis(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// Runs the event loop until the condition holds; false when it never did.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        runEventLoopFor(1);
    }
    return true;
}

// Lets the event loop run for a while, as a student looks at a page before turning it.
void idle(int ms)
{
    runEventLoopFor(ms);
}

std::optional<double> djpegMillis(const QString& jpeg, const QStringList& options, int runs)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        return std::nullopt;
    }
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(djpeg, options + QStringList{QStringLiteral("-outfile"), QStringLiteral("/dev/null"), jpeg});
        if (!process.waitForFinished(kWaitMs) || process.exitCode() != 0) {
            return std::nullopt;
        }
        if (i > 0) { // the first run only warms the page cache
            times.push_back(millis(timer));
        }
    }
    return median(times);
}

/// One client in a throw-away program folder, signed in so no sign-in window gets in the way.
class BenchClient
{
public:
    BenchClient(const QString& home, QSize windowSize)
    {
        qputenv("ZELTAR_HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/xdg")).toUtf8());
        qputenv("ZELTAR_SERVER_BASE", "http://127.0.0.1:9/webapp/");
        client = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        client->globals().signedInUser.signedIn = true;
        view = client->mainWindow()->findChild<PageView*>(QStringLiteral("ImageShow"));
        QObject::connect(view, &PageView::painted, view, [this] {
            ++paints;
            if (awaitedAt < 0 && awaited && awaited()) {
                awaitedAt = millis(clock);
            }
        });
        clock.start();
        client->mainWindow()->resize(windowSize);
        client->mainWindow()->show();
        if (!waitUntil([this] { return paints > 0; })) {
            qFatal("the main window never painted");
        }
    }

    /// Milliseconds from the action to the first paint after it for which the condition holds.
    double timeUntilPainted(const std::function<void()>& action, const std::function<bool()>& condition)
    {
        awaited = condition;
        awaitedAt = -1;
        const double start = millis(clock);
        action();
        if (!waitUntil([this] { return awaitedAt >= 0; })) {
            qFatal("the page was never painted");
        }
        awaited = nullptr;
        return awaitedAt - start;
    }

    /// Milliseconds from LoadExamPackage to the first page painted.
    double open(const QString& package, const QString& home)
    {
        return timeUntilPainted([&] { client->mainWindow()->LoadExamPackage(package, home + u'/'); },
                                [this] { return view->bitmapSize() == kA4At300Dpi; });
    }

    /// Starts the exam; with prefetch, the view gets the exam's page files to decode ahead from,
    /// as the main window hands them over when it shows the first page.
    void startExam(const QString& home, bool prefetch) const
    {
        TFormGuide* guide = client->guide();
        if (!waitUntil([guide] { return guide->isVisible(); })) {
            qFatal("no guide");
        }
        guide->findChild<QPushButton*>(QStringLiteral("Btn_Start"))->click();
        if (!client->mainWindow()->examRunning()) {
            qFatal("the exam did not start");
        }
        view->setPrefetchEnabled(prefetch);
        view->setPageFiles(PagePictureFiles(client->mainWindow()->session().info(), home + QStringLiteral("/Data")));
    }

    /// Milliseconds from a click on the button to the page painted.
    double turn(const char* button)
    {
        auto* control = client->mainWindow()->findChild<QPushButton*>(QLatin1String(button));
        return timeUntilPainted([control] { control->click(); }, [] { return true; });
    }

    std::unique_ptr<ExamClient> client;
    PageView* view = nullptr;
    QElapsedTimer clock;
    int paints = 0;
    std::function<bool()> awaited;
    double awaitedAt = -1;
};

/// Page turns through the whole exam and back, with a pause on each page as a reader makes.
std::vector<double> turnTimes(BenchClient& bench, int pauseMs)
{
    std::vector<double> times;
    for (int page = 1; page < kPages; ++page) {
        idle(pauseMs);
        times.push_back(bench.turn("Btn_PageNext"));
    }
    for (int page = kPages; page > 1; --page) {
        idle(pauseMs);
        times.push_back(bench.turn("Btn_PagePrev"));
    }
    return times;
}

} // namespace

// The offscreen platform warns about every window it cannot raise; the numbers are what counts.
void quietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietOffscreenWarnings);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = std::max(1, args.size() > 1 ? args[1].toInt() : 5);
    const QSize window(args.size() > 2 ? args[2].toInt() : 1920, args.size() > 3 ? args[3].toInt() : 1080);
    SetDesktopCachePolicy(DesktopCaches::Leave);
    MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);

    QTemporaryDir work;
    const QString package = makePackage(work.path());
    const QString firstPage = work.path() + QStringLiteral("/source/") + pageName(1);
    std::printf("package: %d pages of %dx%d JPEG, %.1f MB; window %dx%d; %d runs\n", kPages, kA4At300Dpi.width(),
                kA4At300Dpi.height(), static_cast<double>(QFileInfo(package).size()) / (1 << 20), window.width(),
                window.height(), runs);

    std::vector<double> unpack;
    for (int i = 0; i <= runs; ++i) {
        const QString home = work.path() + QStringLiteral("/unpack%1/").arg(i);
        QDir().mkpath(home);
        QElapsedTimer timer;
        timer.start();
        const Result<LoadedExamPackage> loaded = LoadExamPackageFiles(package, home, kPassword);
        if (!loaded) {
            qFatal("unpack failed: %s", qPrintable(loaded.error()));
        }
        if (i > 0) {
            unpack.push_back(millis(timer));
        }
    }

    std::vector<double> open;
    std::vector<double> turnsWithout;
    std::vector<double> turnsWith;
    QSize shown;
    for (int i = 0; i <= runs; ++i) {
        const QString home = work.path() + QStringLiteral("/client%1").arg(i);
        QDir().mkpath(home);
        BenchClient bench(home, window);
        const double opened = bench.open(package, home);
        if (i == 0) {
            shown = bench.view->pageRect().size();
            continue; // warm-up: fonts, style, decoder plug-ins
        }
        open.push_back(opened);
        if (i <= 2) {
            const bool prefetch = i == 2;
            bench.startExam(home, prefetch);
            const std::vector<double> turns = turnTimes(bench, 400);
            (prefetch ? turnsWith : turnsWithout)
                .insert((prefetch ? turnsWith : turnsWithout).end(), turns.begin(), turns.end());
        }
    }

    std::vector<double> screenDecode;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(firstPage);
        reader.setScaledSize(shown);
        if (reader.read().isNull()) {
            qFatal("cannot decode the first page");
        }
        if (i > 0) {
            screenDecode.push_back(millis(timer));
        }
    }
    std::vector<double> fullDecode;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (QImageReader(firstPage).read().isNull()) {
            qFatal("cannot decode the first page");
        }
        if (i > 0) {
            fullDecode.push_back(millis(timer));
        }
    }

    const double openMs = median(open);
    const double unpackMs = median(unpack);
    const double screenMs = median(screenDecode);
    std::printf("unpack alone (core extraction):         %8.1f ms\n", unpackMs);
    std::printf("one decode at screen size %4dx%-4d:    %8.1f ms\n", shown.width(), shown.height(), screenMs);
    std::printf("one decode at full size (QImageReader): %8.1f ms\n", median(fullDecode));
    std::printf("open package -> first page painted:     %8.1f ms  (unpack + screen decode = %.1f ms)\n", openMs,
                unpackMs + screenMs);
    if (const std::optional<double> djpeg = djpegMillis(firstPage, {}, runs)) {
        std::printf("djpeg full decode of page 1:            %8.1f ms  ratio open/djpeg %.2f\n", *djpeg,
                    openMs / *djpeg);
    } else {
        std::printf("djpeg not found (Debian libjpeg-turbo-progs): peer ratio skipped\n");
    }
    std::printf("page turn, click -> painted, median of %d turns: without prefetch %.1f ms, with prefetch %.1f ms\n",
                static_cast<int>(turnsWithout.size()), median(turnsWithout), median(turnsWith));
    std::fflush(stdout);
    return 0;
}
