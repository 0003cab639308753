// A running exam as the student sees it, with pages drawn like a printed Korean exam. On request
// (ZELTAR_SCREENSHOTS names a folder) the windows are saved there for the documentation.
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../server/LocalHttpServer.h"

#include "app/ClientStyle.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/TfOstrelTestMain.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"
#include "server/TFrm_LOGIN.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <memory>

namespace {

// Upper limit, in milliseconds, for waiting on windows, signals and document loading.
constexpr int kWaitMs = 15000;
// A4 at 150 dpi: sharp enough to read on screen, small enough for a quick test.
const QSize kPageSize(1240, 1754);
// Question numbers continue across pages, so page 2 starts at question 4.
constexpr int kQuestionsPerPage = 3;

// A stem is picked by question number modulo four; question 5, for example, takes the second stem.
const QStringList kStems{
    QStringLiteral("다음 글의 중심 내용으로 가장 적절한 것은?"),
    QStringLiteral("밑줄 친 ㉠의 의미와 가장 가까운 것은?"),
    QStringLiteral("윗글의 내용과 일치하지 않는 것은?"),
    QStringLiteral("빈칸에 들어갈 말로 알맞은 것을 모두 고르시오."),
};
// Choice c of question n shows entry (n + c) modulo five, so each question's list starts one entry
// later than the one before.
const QStringList kChoices{
    QStringLiteral("글쓴이는 자연과 인간의 조화를 강조한다."),
    QStringLiteral("계절의 변화를 시간의 흐름으로 표현한다."),
    QStringLiteral("대조적인 두 인물의 삶을 비교한다."),
    QStringLiteral("옛 풍습이 사라지는 것을 안타까워한다."),
    QStringLiteral("자신의 경험을 바탕으로 교훈을 전한다."),
};

QFont pageFont(int pixelSize, bool bold = false)
{
    // The first Korean family is the primary font, or NanumGothic when the list is empty. The
    // whole list is then set as fallbacks.
    QFont font(KoreanFontFamilies().value(0, QStringLiteral("NanumGothic")));
    font.setFamilies(KoreanFontFamilies());
    // Pixel sizes keep text in proportion to the page width on both image and PDF pages.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

/// One page of a printed exam on a page of `size` pixels: a header on the first page, then
/// numbered questions with their four choices.
void drawExamPage(QPainter& painter, const QSize& size, int page)
{
    // Every size derives from the width, so one layout serves the JPEG and the PDF page. At 1240
    // px the margin is 103 and the text width 1034.
    const int margin = size.width() / 12;
    const int width = size.width() - 2 * margin;
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setPen(Qt::black);
    int y = margin;
    // Only page 1 has the header. It moves y past the title, the subject and a 3 px rule, from 103
    // to about 298 at 1240 px.
    if (page == 1) {
        painter.setFont(pageFont(size.width() / 38));
        painter.drawText(QRect(margin, y, width, size.width() / 30), Qt::AlignCenter,
                         QStringLiteral("2026학년도 1학기 중간고사"));
        y += size.width() / 24;
        painter.setFont(pageFont(size.width() / 20, true));
        painter.drawText(QRect(margin, y, width, size.width() / 16), Qt::AlignCenter, QStringLiteral("국어 영역"));
        y += size.width() / 12;
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(margin, y, margin + width, y);
        y += size.width() / 30;
    }
    painter.setFont(pageFont(size.width() / 70));
    // The page number sits at a fixed place near the bottom edge and does not depend on y.
    painter.drawText(QRect(margin, size.height() - margin / 2, width, margin / 3), Qt::AlignCenter,
                     QStringLiteral("- %1 -").arg(page));
    // One line unit is 31 px at 1240 px width. A question takes 2 units of stem, 5 of passage box
    // and gap, 6 of choices and 1 of gap, about 432 px, so three fit above the footer.
    const int line = size.width() / 40;
    for (int q = 0; q < kQuestionsPerPage; ++q) {
        // For example, question 1 of page 2 is numbered (2 - 1) * 3 + 0 + 1 = 4.
        const int number = (page - 1) * kQuestionsPerPage + q + 1;
        painter.setPen(Qt::black);
        painter.setFont(pageFont(size.width() / 48, true));
        painter.drawText(QRect(margin, y, width, line * 2), Qt::AlignLeft | Qt::TextWordWrap,
                         QStringLiteral("%1. %2").arg(number).arg(kStems.at(number % kStems.size())));
        y += line * 2;
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.drawRect(margin + line, y, width - 2 * line, line * 4);
        painter.setFont(pageFont(size.width() / 56));
        painter.drawText(QRect(margin + 2 * line, y + line / 2, width - 4 * line, line * 3),
                         Qt::AlignLeft | Qt::TextWordWrap,
                         QStringLiteral("봄이 오면 산과 들에 꽃이 피고, 사람들은 겨우내 닫아 두었던 창을 연다. "
                                        "아이들은 들판으로 달려 나가고 노인들은 지난해의 농사를 떠올린다."));
        y += line * 5;
        painter.setPen(Qt::black);
        const QStringList marks{QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"), QStringLiteral("④")};
        for (int choice = 0; choice < 4; ++choice) {
            painter.drawText(QRect(margin + line, y, width - line, line + line / 2), Qt::AlignLeft,
                             marks.at(choice) + u' ' + kChoices.at((number + choice) % kChoices.size()));
            y += line + line / 2;
        }
        y += line;
    }
}

QByteArray jpegPage(int page)
{
    QImage image(kPageSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawExamPage(painter, kPageSize, page);
    // The painter must end before the image is saved, or the drawing may not be complete.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is encoded in memory at quality 90 and never touches the disk.
    image.save(&buffer, "JPG", 90);
    return bytes;
}

QByteArray pdfPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // A4 with no margins at 150 dpi gives a page close to kPageSize, so both formats look alike.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(150);
    QPainter painter(&writer);
    // The drawable size comes from the page layout at the writer's resolution rather than from
    // kPageSize.
    const QSize size = writer.pageLayout().fullRectPixels(writer.resolution()).size();
    for (int page = 1; page <= pages; ++page) {
        // newPage goes between pages only; calling it before the first would leave a blank page.
        if (page > 1) {
            writer.newPage();
        }
        drawExamPage(painter, size, page);
    }
    painter.end();
    return bytes;
}

QString packExam(const QString& folder, const PackageDraft& draft, const QMap<QString, QByteArray>& files)
{
    // The files are staged in "src-<guid>" and then packed into "<guid>.QTZ" next to it with the
    // test password.
    const QString source = folder + QStringLiteral("/src-") + draft.guid;
    QDir().mkpath(source);
    // Any failure to write or pack returns an empty path, which callers check.
    if (!WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok()) {
        return {};
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!WriteTestFile(source + u'/' + it.key(), it.value())) {
            return {};
        }
    }
    const QString package = folder + u'/' + draft.guid + QStringLiteral(".QTZ");
    return PackageWriter::packFolder(source, package, kTestPackagePassword).ok() ? package : QString();
}

PackageDraft examDraft(const QString& guid, const QString& title, const QString& subject)
{
    PackageDraft draft;
    draft.guid = guid;
    draft.title = title;
    draft.subject = subject;
    draft.target = QStringLiteral("고1");
    draft.message = QStringLiteral("시험 시간은 50분입니다.\n문제를 끝까지 잘 읽고 답안지에 표시하세요.\n"
                                   "주관식 답은 칸을 눌러 입력합니다.");
    // Eight questions of mixed letters, with question 3 as "J" and question 6 as "A"; the picture
    // test marks several choices on question 6.
    const QStringList letters{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("J"), QStringLiteral("M"),
                              QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("S")};
    for (const QString& letter : letters) {
        // A "J" question gets a text answer and every other question gets "2".
        draft.questions.append({letter, letter == QLatin1String("J") ? QStringLiteral("봄") : QStringLiteral("2")});
    }
    return draft;
}

} // namespace

class TestGuiExamScreenshots : public QObject
{
    Q_OBJECT

private:
    LocalHttpServer server_;
    std::unique_ptr<ClientFixture> fixture_;
    QTemporaryDir packages_;
    std::unique_ptr<ExamClient> client_;

    // The main window belongs to the client and lives only as long as client_.
    TfOstrelTestMain* main() const { return client_->mainWindow(); }

    static QString screenshotFolder() { return qEnvironmentVariable("ZELTAR_SCREENSHOTS"); }

    // Saves the window under name when screenshots were asked for.
    static bool save(QWidget* window, const QString& name)
    {
        // With the variable unset, save does nothing and reports success, so QVERIFY around it
        // still passes.
        const QString folder = screenshotFolder();
        if (folder.isEmpty()) {
            return true;
        }
        QDir().mkpath(folder);
        return window->grab().save(folder + u'/' + name);
    }

    bool signIn()
    {
        TFrm_LOGIN* login = client_->login();
        // Returns false when the login window never appears within the wait.
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("secret"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        // Sign-in counts only once the login window has closed and the globals mark the user as
        // signed in.
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    bool loadToGuide(const QString& package)
    {
        // The package is loaded against the fixture's folder, and the test waits up to kWaitMs for
        // the guide to show.
        main()->LoadExamPackage(package, fixture_->folder());
        TFormGuide* guide = client_->guide();
        return QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs);
    }

    // The circles of question q, in choice order.
    QList<QLabel*> circles(int q) const
    {
        QList<QLabel*> row;
        // Circles are labels in the sheet's scroll widget that carry a "hint" property and a tag
        // of ten times the question; question 3 uses tag 30.
        for (QLabel* label : control<QScrollArea>(main(), "ScrollBox1")->widget()->findChildren<QLabel*>()) {
            if (label->property("hint").isValid() && label->property("tag").toInt() == 10 * q) {
                row.append(label);
            }
        }
        // Sorting by "hint" puts the circles in choice order, so at(0) is choice 1.
        std::sort(row.begin(), row.end(),
                  [](QLabel* a, QLabel* b) { return a->property("hint").toInt() < b->property("hint").toInt(); });
        return row;
    }

    QLineEdit* subjectiveEdit(int q) const
    {
        for (QLineEdit* edit : control<QScrollArea>(main(), "ScrollBox1")->widget()->findChildren<QLineEdit*>()) {
            // Returns the first answer box tagged for question q, or null when the row has none.
            if (edit->property("tag").toInt() == 10 * q) {
                return edit;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The look the program gives every window.
        ApplyClientStyle(*qApp);
    }

    void init()
    {
        // Every request gets the same CP949-encoded reply, so sign-in and any other server call
        // succeed.
        server_.answerAlways(
            CannedResponse::text(Cp949::encode(QStringLiteral("<OK>A,서울고,2,김철수,하늘학원, u01 ,G7"))));
        fixture_ = std::make_unique<ClientFixture>(server_.url(QStringLiteral("/webapp/")));
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        // A fixed window size keeps every saved screenshot the same size.
        main()->resize(1191, 861);
        main()->show();
        QVERIFY(signIn());
    }

    void cleanup()
    {
        // The client goes first, then the fixture, and init builds a fresh pair for each test.
        client_.reset();
        fixture_.reset();
    }

    void pictureExamWithMarkedAnswers()
    {
        PackageDraft draft = examDraft(QStringLiteral("SHOT-IMG"), QStringLiteral("국어"), QStringLiteral("문학"));
        QMap<QString, QByteArray> files;
        for (int page = 1; page <= 2; ++page) {
            const QString name = QStringLiteral("page%1.jpg").arg(page);
            draft.pages.append(name);
            files.insert(name, jpegPage(page));
        }
        const QString package = packExam(packages_.path(), draft, files);
        QVERIFY(!package.isEmpty());
        QVERIFY(loadToGuide(package));
        TFormGuide* guide = client_->guide();
        // The guide shows the draft's message text.
        QVERIFY(control<QPlainTextEdit>(guide, "MemoMSG")->toPlainText().startsWith(QStringLiteral("시험 시간은")));
        QVERIFY(save(guide, QStringLiteral("guide-window.png")));

        control<QPushButton>(guide, "Btn_Start")->click();
        QVERIFY(main()->examRunning());
        // at(1) is choice 2 of question 1.
        QTest::mouseClick(circles(1).at(1), Qt::LeftButton);
        QTest::mouseClick(circles(2).at(3), Qt::LeftButton);
        subjectiveEdit(3)->setText(QStringLiteral("봄"));
        QTest::mouseClick(circles(4).at(2), Qt::LeftButton);
        QTest::mouseClick(circles(6).at(0), Qt::LeftButton);
        QTest::mouseClick(circles(6).at(2), Qt::LeftButton);
        // Question 6 is an "A" question, so marking choices 1 and 3 stores "1,3".
        QCOMPARE(main()->session().answers().studentAnswer(6), QStringLiteral("1,3"));

        auto* view = control<PageView>(main(), "ImageShow");
        // The view holds the page at its full rendered size.
        QCOMPARE(view->bitmapSize(), kPageSize);
        // The spy is set up before the update so it catches the paint that follows, and the grab
        // waits until that paint has happened.
        QSignalSpy painted(view, &PageView::painted);
        view->viewport()->update();
        QVERIFY(painted.wait(kWaitMs));
        QVERIFY(save(main(), QStringLiteral("exam-picture.png")));
    }

    void pdfExamRunning()
    {
        PackageDraft draft = examDraft(QStringLiteral("SHOT-PDF"), QStringLiteral("국어"), QStringLiteral("비문학"));
        draft.pages = {QStringLiteral("exam.pdf")};
        // One PDF file holds both pages.
        const QString package = packExam(packages_.path(), draft, {{QStringLiteral("exam.pdf"), pdfPages(2)}});
        QVERIFY(!package.isEmpty());
        QVERIFY(loadToGuide(package));
        control<QPushButton>(client_->guide(), "Btn_Start")->click();
        QVERIFY(main()->examRunning());
        auto* pdf = control<QPdfView>(main(), "PdfView");
        QVERIFY(pdf != nullptr);
        // A QPdfDocument loads on its own and passes through Loading first, so the test polls
        // until it is Ready.
        QTRY_COMPARE_WITH_TIMEOUT(pdf->document()->status(), QPdfDocument::Status::Ready, kWaitMs);
        QCOMPARE(pdf->document()->pageCount(), 2);
        QTest::mouseClick(circles(1).at(0), Qt::LeftButton);
        QTest::mouseClick(circles(2).at(2), Qt::LeftButton);
        if (!screenshotFolder().isEmpty()) {
            // The PDF view renders its pages on a worker and paints them when they arrive.
            QTest::qWait(1500);
        }
        QVERIFY(save(main(), QStringLiteral("exam-pdf.png")));
    }
};

QTEST_MAIN(TestGuiExamScreenshots)
#include "TestGuiExamScreenshots.moc"
