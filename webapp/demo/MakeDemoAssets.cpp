// Draws the demo exams' question pages at build time: two PNG pages of a picture exam and a
// two-page PDF exam. Running here keeps QtGui out of the server itself.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <cstdio>

namespace {

struct Question
{
    QString text;
    QStringList choices; ///< empty for a written answer
};

void drawPage(QPainter& painter, const QRect& area, const QString& heading, int firstNumber,
              const QList<Question>& questions)
{
    const int unit = area.height() / 60;
    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(unit * 2);
    title.setBold(true);
    QFont body(QStringLiteral("NanumGothic"));
    body.setPixelSize(unit * 3 / 2);

    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(title);
    int y = area.top() + unit * 4;
    painter.drawText(QRect(area.left(), y, area.width(), unit * 3), Qt::AlignHCenter, heading);
    y += unit * 4;
    painter.drawLine(area.left() + unit * 3, y, area.right() - unit * 3, y);
    y += unit * 3;
    painter.setFont(body);
    const QString circled = QStringLiteral("①②③④⑤");
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question& q = questions.at(i);
        painter.drawText(QRect(area.left() + unit * 3, y, area.width() - unit * 6, unit * 4),
                         Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("%1. %2").arg(firstNumber + i).arg(q.text));
        y += unit * 4;
        if (q.choices.isEmpty()) {
            painter.drawRect(area.left() + unit * 5, y, area.width() / 2, unit * 3);
            y += unit * 6;
            continue;
        }
        QString line;
        for (qsizetype c = 0; c < q.choices.size(); ++c) {
            line += circled.at(c) + QStringLiteral(" ") + q.choices.at(c) + QStringLiteral("      ");
        }
        painter.drawText(QRect(area.left() + unit * 5, y, area.width() - unit * 8, unit * 3), Qt::AlignLeft, line);
        y += unit * 6;
    }
    painter.setFont(title);
    painter.drawText(QRect(area.left(), area.bottom() - unit * 5, area.width(), unit * 3), Qt::AlignHCenter,
                     QStringLiteral("- %1 -").arg(firstNumber == 1 ? 1 : 2));
}

bool writePicture(const QString& path, const QString& heading, int firstNumber, const QList<Question>& questions)
{
    QImage page(1240, 1754, QImage::Format_RGB32);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, page.rect(), heading, firstNumber, questions);
    painter.end();
    return page.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeltar-demo-assets OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const QString english = QStringLiteral("데모 영어 듣기 평가");
    const QList<Question> englishPage1 = {
        {QStringLiteral("대화를 듣고, 남자가 가장 좋아하는 색을 고르시오."),
         {QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("green"), QStringLiteral("yellow")}},
        {QStringLiteral("대화를 듣고, 여자가 학교에 가는 방법을 고르시오."),
         {QStringLiteral("bus"), QStringLiteral("subway"), QStringLiteral("bike"), QStringLiteral("walk")}},
        {QStringLiteral("다음 중 과일을 하나 고르시오. (정답이 여러 개)"),
         {QStringLiteral("desk"), QStringLiteral("apple"), QStringLiteral("chair"), QStringLiteral("banana")}}};
    const QList<Question> englishPage2 = {
        {QStringLiteral("'사과'를 영어로 쓰시오. (소문자)"), {}},
        {QStringLiteral("다음 중 동물을 모두 고르시오."),
         {QStringLiteral("cat"), QStringLiteral("book"), QStringLiteral("dog"), QStringLiteral("pen")}}};
    if (!writePicture(out.filePath(QStringLiteral("picture-page1.png")), english, 1, englishPage1) ||
        !writePicture(out.filePath(QStringLiteral("picture-page2.png")), english, 4, englishPage2)) {
        std::fprintf(stderr, "cannot write the picture pages\n");
        return 1;
    }

    const QString math = QStringLiteral("데모 수학 평가");
    const QList<Question> mathPage1 = {
        {QStringLiteral("2 + 3 의 값은?"),
         {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}},
        {QStringLiteral("7 × 8 의 값은?"),
         {QStringLiteral("54"), QStringLiteral("56"), QStringLiteral("63"), QStringLiteral("64")}},
        {QStringLiteral("x + 4 = 10 일 때 x 의 값을 쓰시오."), {}}};
    const QList<Question> mathPage2 = {
        {QStringLiteral("다음 중 소수를 모두 고르시오."),
         {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("9")}},
        {QStringLiteral("12 의 약수가 아닌 것은?"),
         {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}}};
    QPdfWriter pdf(out.filePath(QStringLiteral("exam.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle(math);
    QPainter painter(&pdf);
    const QRect area(0, 0, pdf.width(), pdf.height());
    drawPage(painter, area, math, 1, mathPage1);
    pdf.newPage();
    drawPage(painter, area, math, 4, mathPage2);
    if (!painter.end()) {
        std::fprintf(stderr, "cannot write the PDF\n");
        return 1;
    }
    return 0;
}
