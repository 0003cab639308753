/*
 * Tests that a shown PageView decodes the pages next to the current one in the background, so
 * turning to them needs no decode on the spot. Each test writes solid-coloured JPEG pages to a
 * temporary folder and hands their paths to the view with setPageFiles. It then checks pageCache()
 * for which pages are held, at what size and which failed, and counts synchronousDecodes() to show
 * a page came from the cache. The centre pixel's colour tells which page the view shows. The last
 * test drives the same path through the exam client's main window and its page buttons.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"

#include "app/ExamClient.h"
#include "app/TfOstrelTestMain.h"
#include "exam/PageImageCache.h"
#include "exam/PagePictureFiles.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Background decodes finish at their own pace, so each QTRY check polls for up to this long before
// failing.
constexpr int kWaitMs = 20000;
// Larger than the 600 by 800 view, so a decode sized to the viewport differs from the full scan
// size, which the zoom test relies on.
const QSize kPageSize(1200, 1700);

// Pages told apart by colour; JPEG so the view can decode them reduced.
QString writePage(const QString& folder, int page, const QColor& colour, const QSize& size = kPageSize)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + QStringLiteral("/page%1.jpg").arg(page);
    // Returns an empty path if the save fails.
    return image.save(path, "JPG", 90) ? path : QString();
}

QStringList writePages(const QString& folder, const QList<QColor>& colours)
{
    QStringList files;
    // Colour at list index i goes to page{i+1}.jpg, so a page's index in the returned list matches
    // its colour's index.
    for (int page = 0; page < colours.size(); ++page) {
        files.append(writePage(folder, page + 1, colours.at(page)));
    }
    return files;
}

bool looksLike(const QImage& image, const QColor& colour)
{
    if (image.isNull()) {
        return false;
    }
    // Samples only the centre pixel, with a tolerance of 12 per channel to allow for JPEG's lossy
    // coding.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(centre.red() - colour.red()) < 12 && qAbs(centre.green() - colour.green()) < 12 &&
           qAbs(centre.blue() - colour.blue()) < 12;
}

// Five pages, each a distinct colour, so indices 0 to 4 can be told apart.
const QList<QColor> kColours{Qt::white, Qt::yellow, Qt::cyan, Qt::magenta, Qt::green};

// Sized and shown so the viewport has a real height, which sets the size of prefetched decodes.
std::unique_ptr<PageView> shownView()
{
    auto view = std::make_unique<PageView>();
    view->resize(600, 800);
    view->show();
    return view;
}

} // namespace

class TestGuiPagePrefetch : public QObject
{
    Q_OBJECT

private slots:
    void turningShowsAPageDecodedAhead()
    {
        QTemporaryDir folder;
        const QStringList files = writePages(folder.path(), kColours);
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(0)));
        // Only the first page is decoded on the spot; its neighbour follows in the background.
        QCOMPARE(view->synchronousDecodes(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1), kWaitMs);
        // Decoded at the size the view shows it, not at the scan's size.
        QCOMPARE(view->pageCache().page(1)->image.height(), view->viewport()->height());

        QVERIFY(view->loadPicture(files.at(1)));
        // Turning to the prefetched page leaves the count at 1, yet bitmapSize still reports the
        // scan's full size.
        QCOMPARE(view->synchronousDecodes(), 1);
        QVERIFY(looksLike(view->image(), kColours.at(1)));
        QCOMPARE(view->bitmapSize(), kPageSize);
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(2), kWaitMs);
        // With index 1 shown, the cache holds it and one neighbour on each side.
        QCOMPARE(view->pageCache().plan().held(), (QList<int>{0, 1, 2}));

        QVERIFY(view->loadPicture(files.at(2)));
        // Going forward and back again still costs no synchronous decode.
        QVERIFY(view->loadPicture(files.at(1)));
        QCOMPARE(view->synchronousDecodes(), 1);
        QVERIFY(looksLike(view->image(), kColours.at(1)));
    }

    // Jumping from index 1 to index 4 drops 0 and 1; the last page has only a previous neighbour,
    // so the plan becomes {3, 4}.
    void onlyTheNeighboursAreKept()
    {
        QTemporaryDir folder;
        const QStringList files = writePages(folder.path(), kColours);
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(1)));
        QTRY_COMPARE_WITH_TIMEOUT(view->pageCache().plan().held(), (QList<int>{0, 1, 2}), kWaitMs);
        QVERIFY(view->loadPicture(files.at(4)));
        QTRY_COMPARE_WITH_TIMEOUT(view->pageCache().plan().held(), (QList<int>{3, 4}), kWaitMs);
        QVERIFY(!view->pageCache().holds(0));
        QVERIFY(!view->pageCache().holds(1));
    }

    void aNewExamNeverShowsTheEarlierPictures()
    {
        QTemporaryDir folder;
        const QStringList files = writePages(folder.path(), kColours);
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(0)));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1), kWaitMs);

        // The next exam is unpacked under the same file names, and the view learns it at once,
        // perhaps while a decode of the earlier exam is still under way.
        const QList<QColor> next{Qt::red, Qt::blue, Qt::darkGreen};
        // Same paths, new colours: a cache keyed only by path would show the earlier exam's
        // pictures.
        writePages(folder.path(), next);
        view->setPageFiles(files.mid(0, 3));
        // setPageFiles must drop the earlier pages at once, not after a pending decode finishes.
        QVERIFY(!view->pageCache().holds(1));
        const int decodes = view->synchronousDecodes();
        QVERIFY(view->loadPicture(files.at(0)));
        // The new first page is decoded on the spot exactly once.
        QCOMPARE(view->synchronousDecodes(), decodes + 1);
        QVERIFY(looksLike(view->image(), next.at(0)));
        // Waits until no decode is under way, so a late result from the earlier exam cannot land
        // after the check below.
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1) && view->pageCache().decodesUnderWay() == 0, kWaitMs);
        QVERIFY(looksLike(view->pageCache().page(1)->image, next.at(1)));

        // A picture that is no page ends the set.
        view->setImage(QImage(10, 10, QImage::Format_RGB32));
        QVERIFY(view->pageCache().pageFiles().isEmpty());
        QVERIFY(!view->pageCache().holds(1));
    }

    void aZoomThatNeedsMoreDecodesTheNeighboursAgain()
    {
        QTemporaryDir folder;
        const QStringList files = writePages(folder.path(), kColours);
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(0)));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1), kWaitMs);
        // The prefetched copy was reduced to the view's size.
        QVERIFY(view->pageCache().page(1)->image.size() != kPageSize);

        view->setScaleMode(PageView::ScaleMode::Scale);
        view->setScale(1.0);
        // At scale 1.0 the reduced copy no longer suffices, so it is dropped at once and index 1
        // is decoded again at full size.
        QVERIFY(!view->pageCache().holds(1));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1), kWaitMs);
        QCOMPARE(view->pageCache().page(1)->image.size(), kPageSize);

        // Zooming out again needs nothing new: the larger decode still serves.
        view->setScale(0.5);
        QVERIFY(view->pageCache().holds(1));
        const int decodes = view->synchronousDecodes();
        QVERIFY(view->loadPicture(files.at(1)));
        // Turning to index 1 uses the larger cached copy, so the count is unchanged.
        QCOMPARE(view->synchronousDecodes(), decodes);
    }

    void aPageThatCannotBeDecodedLeavesThePictureBefore()
    {
        QTemporaryDir folder;
        QStringList files = writePages(folder.path(), {Qt::white, Qt::yellow, Qt::cyan});
        QVERIFY(WriteTestFile(files.at(1), "not really a jpeg"));
        // Index 1 holds text, not a JPEG, and index 3 names a file that does not exist.
        files.append(folder.filePath(QStringLiteral("missing.jpg")));
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(0)));
        // Prefetching index 1 fails and the plan records it as failed.
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().plan().isFailed(1), kWaitMs);

        QVERIFY(!view->loadPicture(files.at(1)));
        // The failed load returns false and the white first page stays shown.
        QVERIFY(looksLike(view->image(), Qt::white));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(2), kWaitMs);
        const int decodes = view->synchronousDecodes();
        QVERIFY(view->loadPicture(files.at(2)));
        // Index 2 was still decoded ahead, so showing it costs no synchronous decode.
        QCOMPARE(view->synchronousDecodes(), decodes);
        QVERIFY(looksLike(view->image(), Qt::cyan));
        // Once index 2 is shown, prefetching the missing index 3 fails too, and loading it leaves
        // cyan in place.
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().plan().isFailed(3), kWaitMs);
        QVERIFY(!view->loadPicture(files.at(3)));
        QVERIFY(looksLike(view->image(), Qt::cyan));
    }

    void prefetchOffDecodesEveryPageWhenShown()
    {
        QTemporaryDir folder;
        const QStringList files = writePages(folder.path(), kColours);
        auto view = shownView();
        view->setPrefetchEnabled(false);
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(0)));
        QVERIFY(view->loadPicture(files.at(1)));
        // With prefetch off, each page shown is decoded on the spot and nothing runs in the
        // background.
        QCOMPARE(view->synchronousDecodes(), 2);
        QCOMPARE(view->pageCache().decodesUnderWay(), 0);
        view->setPrefetchEnabled(true);
        // Turning prefetch back on starts decoding the neighbours of the shown index 1.
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(2), kWaitMs);
    }

    void aViewGoneWhileDecodingIsSafe()
    {
        QTemporaryDir folder;
        QStringList files;
        for (int page = 1; page <= 3; ++page) {
            // Large pages keep the background decodes running long enough for the view to be
            // destroyed mid-decode.
            files.append(writePage(folder.path(), page, Qt::white, QSize(2480, 3508)));
        }
        auto view = shownView();
        view->setPageFiles(files);
        QVERIFY(view->loadPicture(files.at(1)));
        QVERIFY(view->pageCache().decodesUnderWay() > 0);
        // Destroys the view while decodes are under way; the wait lets the event loop deliver any
        // finished decode, and the test passes if nothing crashes.
        view.reset();
        QTest::qWait(50);
    }

    void theMainWindowTurnsToAPageDecodedAhead()
    {
        ClientFixture fixture(QStringLiteral("http://127.0.0.1:9/webapp/"));
        QTemporaryDir packages;
        const QString source = packages.filePath(QStringLiteral("src"));
        QDir().mkpath(source);
        PackageDraft draft;
        draft.guid = QStringLiteral("GUID-PREFETCH");
        draft.title = QStringLiteral("국어");
        for (int page = 1; page <= 3; ++page) {
            // Package pages get the first three colours, so index i in the exam shows
            // kColours.at(i).
            draft.pages.append(QFileInfo(writePage(source, page, kColours.at(page - 1))).fileName());
        }
        draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
        QVERIFY(WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok());
        const QString package = packages.filePath(QStringLiteral("p.QTZ"));
        QVERIFY(PackageWriter::packFolder(source, package, kTestPackagePassword).ok());

        ExamClient client({QStringLiteral("zeltar-exam")});
        client.globals().signedInUser.signedIn = true;
        TfOstrelTestMain* main = client.mainWindow();
        main->resize(1191, 861);
        main->show();
        main->LoadExamPackage(package, fixture.folder());
        QTRY_VERIFY_WITH_TIMEOUT(client.guide()->isVisible(), kWaitMs);
        // Starting from the guide begins the exam and shows the first page in the ImageShow view.
        control<QPushButton>(client.guide(), "Btn_Start")->click();
        QVERIFY(main->examRunning());

        auto* view = control<PageView>(main, "ImageShow");
        // The main window hands the exam's page files to the view when it shows the first page;
        // said here too, so the view decodes ahead whichever way it learned them.
        view->setPageFiles(PagePictureFiles(main->session().info(), fixture.folder() + QStringLiteral("Data")));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(1), kWaitMs);
        const int decodes = view->synchronousDecodes();
        control<QPushButton>(main, "Btn_PageNext")->click();
        // The Next button shows the prefetched second page without a synchronous decode.
        QCOMPARE(view->synchronousDecodes(), decodes);
        QVERIFY(looksLike(view->image(), kColours.at(1)));
        QTRY_VERIFY_WITH_TIMEOUT(view->pageCache().holds(2), kWaitMs);
        control<QPushButton>(main, "Btn_PageNext")->click();
        // Forward and back again returns to index 1, still served from the cache.
        control<QPushButton>(main, "Btn_PagePrev")->click();
        QCOMPARE(view->synchronousDecodes(), decodes);
        QVERIFY(looksLike(view->image(), kColours.at(1)));
    }
};

// The class is declared in this file, so its moc output is included below.
QTEST_MAIN(TestGuiPagePrefetch)
#include "TestGuiPagePrefetch.moc"
