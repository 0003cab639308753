/*
 * Paints every picture the client shows with QPainter at run time: toolbar icons, the round
 * emblem, the word-mark banner and the home picture. Every pixmap comes from canvas, which doubles
 * its pixel count and sets the device pixel ratio so the drawing code works in logical units.
 * Icons are drawn on a fixed 24-unit grid, and the emblem scales that same grid to its box, so one
 * drawing serves the window icon, the banner and the home picture.
 */
#include "ClientArtwork.h"

#include "app/ClientStyle.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <iterator>

namespace {

const QColor kNavy(0x1d, 0x2a, 0x4a);
const QColor kBlue(0x2f, 0x6f, 0xca);
const QColor kLightBlue(0x6f, 0xa8, 0xf0);
const QColor kGreen(0x2e, 0x9d, 0x5b);
const QColor kRed(0xd9, 0x4a, 0x45);
const QColor kGrey(0x5b, 0x67, 0x75);

constexpr int kIconSize = 24;
// Must list exactly the indexes paintButtonImage has a case for: buttonImage returns a null icon
// for anything missing here, and an index listed here without a case would give a blank
// transparent icon.
constexpr int kButtonImages[] = {2, 3, 4, 8, 10, 12, 13, 15, 16, 17, 18};
constexpr qreal kIconScale = 2.0;

// Sizes in pixels rather than points, so text keeps the same size relative to the drawn shapes
// whatever the screen's DPI.
QFont koreanFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(KoreanFontFamilies());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The page spans x 4.5 to 17.5 and y 2.5 to 20.5 of the 24-unit grid, leaving the lower right free
// for a badge drawn over it.
void drawPage(QPainter& p, const QColor& border)
{
    p.setPen(roundPen(border, 1.6));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4.5, 2.5, 13, 18), 2, 2);
    p.setPen(roundPen(QColor(0x9a, 0xb0, 0xcc), 1.4));
    for (const qreal y : {7.5, 11.0, 14.5}) {
        p.drawLine(QPointF(7.5, y), QPointF(14.5, y));
    }
}

void drawBadge(QPainter& p, const QColor& color, const QPointF& centre, qreal radius)
{
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

// Forward runs from x 8 to a tip at 19 and backward from 16 to a tip at 5, so the two triangles
// mirror each other about x = 12 (24 - 8 = 16, 24 - 19 = 5).
void drawArrow(QPainter& p, bool forward)
{
    QPainterPath path;
    const qreal tip = forward ? 19.0 : 5.0;
    const qreal back = forward ? 8.0 : 16.0;
    path.moveTo(back, 5);
    path.lineTo(tip, 12);
    path.lineTo(back, 19);
    path.closeSubpath();
    p.setPen(roundPen(kBlue.darker(115), 1.4));
    p.setBrush(kBlue);
    p.drawPath(path);
}

void drawMagnifier(QPainter& p, bool zoomIn)
{
    // The handle is drawn first so the lens's white fill covers its inner end.
    p.setPen(roundPen(kGrey, 2.4));
    p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    p.setPen(roundPen(kBlue, 1.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(roundPen(kBlue, 1.8));
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (zoomIn) {
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
    }
}

void drawCircleGlyph(QPainter& p, const QColor& color)
{
    // The gradient centre sits up and to the left of the circle's centre at (12, 12), so the
    // lighter shade reads as a highlight.
    QRadialGradient shade(QPointF(9, 8), 13);
    shade.setColorAt(0, color.lighter(130));
    shade.setColorAt(1, color);
    p.setPen(roundPen(color.darker(120), 1.0));
    p.setBrush(shade);
    p.drawEllipse(QPointF(12, 12), 10, 10);
}

void paintButtonImage(QPainter& p, int index)
{
    switch (index) {
    case 2: // stop the exam
        p.setPen(roundPen(kRed.darker(120), 1.2));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 2.5, 2.5);
        break;
    case 3:
        drawArrow(p, false);
        break;
    case 4:
        drawArrow(p, true);
        break;
    case 8: // choose an exam
        drawPage(p, kBlue);
        drawBadge(p, kGreen, QPointF(17.5, 17.5), 5.5);
        p.setPen(roundPen(Qt::white, 1.6));
        p.drawLine(QPointF(17.5, 15), QPointF(17.5, 20));
        p.drawLine(QPointF(15, 17.5), QPointF(20, 17.5));
        break;
    case 10: { // report card
        p.setPen(roundPen(kGrey, 1.4));
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        p.setPen(Qt::NoPen);
        const QColor bars[] = {kLightBlue, kBlue, kGreen};
        const qreal heights[] = {7, 12, 16};
        // Bars sit at x 5, 10.5 and 16 with heights 7, 12 and 16, so their tops fall at 12, 7 and
        // 3 and all end at y 19, just above the baseline at 20.5.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            p.drawRoundedRect(QRectF(5 + i * 5.5, 19 - heights[i], 4, heights[i]), 1, 1);
        }
        break;
    }
    case 12: // exit
        p.setPen(roundPen(kRed, 2.4));
        // Angles are in sixteenths of a degree: the arc starts at 125 degrees and runs 290,
        // leaving a 70-degree gap from 55 to 125 centred on the top, where the vertical stroke
        // stands.
        p.drawArc(QRectF(4.5, 5, 15, 15), 125 * 16, 290 * 16);
        p.drawLine(QPointF(12, 3.5), QPointF(12, 11.5));
        break;
    case 13: // submit the answer sheet
        drawPage(p, kGreen);
        drawBadge(p, kGreen, QPointF(17.5, 17.5), 5.5);
        p.setPen(roundPen(Qt::white, 1.6));
        p.drawPolyline(QPolygonF({QPointF(15, 17.5), QPointF(17, 19.5), QPointF(20.2, 15.5)}));
        break;
    case 15:
        drawMagnifier(p, true);
        break;
    case 16:
        drawMagnifier(p, false);
        break;
    case 17: { // start
        drawCircleGlyph(p, kGreen);
        QPainterPath play;
        play.moveTo(9.5, 7);
        play.lineTo(17, 12);
        play.lineTo(9.5, 17);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(play);
        break;
    }
    case 18: // cancel
        drawCircleGlyph(p, kRed);
        p.setPen(roundPen(Qt::white, 2.2));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    default:
        break;
    }
}

void paintEmblem(QPainter& p, const QRectF& box)
{
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, kLightBlue);
    fill.setColorAt(1, kBlue.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    // A check mark through a "Z": marking and scoring, the two things the program does.
    const qreal s = box.width() / 24.0;
    const QPointF o = box.topLeft();
    // Points and pen width are multiplied by s, the box width over 24, so the mark uses the icons'
    // 24-unit grid; the home picture's 64-unit box gives s of about 2.67 and a stroke about 6.9
    // wide.
    p.setPen(roundPen(Qt::white, 2.6 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({o + QPointF(7 * s, 7.5 * s), o + QPointF(16.5 * s, 7.5 * s),
                              o + QPointF(7.5 * s, 16.5 * s), o + QPointF(17 * s, 16.5 * s)}));
}

QPixmap canvas(const QSize& size, qreal scale)
{
    // A 24 by 24 icon at scale 2 becomes a 48 by 48 pixmap that still measures 24 by 24 logical
    // units when painted.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined, so it is cleared to transparent before any painting.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Layout is relative to the card's top-left: the number badge centred at (44, 48) with radius 22,
// the title from x 80 leaving 16 on the right, and the wrapped text from y 88 with 24 on each side
// and 12 at the bottom.
void paintStepCard(QPainter& p, const QRectF& card, int number, const QString& title, const QString& text)
{
    p.setPen(QPen(QColor(0xd3, 0xdd, 0xea), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 14, 14);
    const QPointF badge(card.left() + 44, card.top() + 48);
    drawBadge(p, kBlue, badge, 22);
    p.setPen(Qt::white);
    p.setFont(koreanFont(24, true));
    p.drawText(QRectF(badge.x() - 22, badge.y() - 22, 44, 44), Qt::AlignCenter, QString::number(number));
    p.setPen(kNavy);
    p.setFont(koreanFont(22, true));
    p.drawText(QRectF(card.left() + 80, card.top() + 30, card.width() - 96, 36), Qt::AlignLeft | Qt::AlignVCenter,
               title);
    p.setPen(kGrey);
    p.setFont(koreanFont(16, false));
    p.drawText(QRectF(card.left() + 24, card.top() + 88, card.width() - 48, card.height() - 100),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

namespace ClientArtwork {

QIcon buttonImage(int index)
{
    // Unknown indexes are rejected before any painting, so callers can test the returned icon for
    // null.
    if (std::find(std::begin(kButtonImages), std::end(kButtonImages), index) == std::end(kButtonImages)) {
        return {};
    }
    QPixmap pixmap = canvas(QSize(kIconSize, kIconSize), kIconScale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintButtonImage(painter, index);
    painter.end();
    return QIcon(pixmap);
}

QPixmap emblem(int size)
{
    QPixmap pixmap = canvas(QSize(size, size), kIconScale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-unit margin on every side keeps the circle's antialiased edge inside the pixmap.
    paintEmblem(painter, QRectF(1, 1, size - 2, size - 2));
    painter.end();
    return pixmap;
}

QPixmap banner(bool withEmblem)
{
    // With the emblem the text starts at 56, since the emblem box runs from x 2 to 46 and leaves a
    // 10-unit gap; without it the text starts at 2.
    const int textLeft = withEmblem ? 56 : 2;
    const QSize size(textLeft + 182, 56);
    QPixmap pixmap = canvas(size, kIconScale);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (withEmblem) {
        paintEmblem(p, QRectF(2, 6, 44, 44));
    }
    const QFont strong = koreanFont(26, true);
    p.setPen(kNavy);
    p.setFont(strong);
    p.drawText(QRectF(textLeft, 4, 180, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZELTAR"));
    // The second word starts after the first word plus a space, measured in the bold font, so the
    // regular-weight word follows it without overlap.
    const int zeltarWidth = QFontMetrics(strong).horizontalAdvance(QStringLiteral("ZELTAR "));
    p.setPen(kBlue);
    p.setFont(koreanFont(26, false));
    p.drawText(QRectF(textLeft + zeltarWidth, 4, 180, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EXAM"));
    p.setPen(kGrey);
    p.setFont(koreanFont(12, false));
    p.drawText(QRectF(textLeft + 1, 34, 180, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("온라인 시험 프로그램"));
    p.end();
    return pixmap;
}

QImage homePicture()
{
    const QSize size(1000, 540);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    background.setColorAt(1, QColor(0xe4, 0xec, 0xf7));
    p.fillRect(image.rect(), background);

    paintEmblem(p, QRectF(372, 58, 64, 64));
    p.setPen(kNavy);
    p.setFont(koreanFont(46, true));
    p.drawText(QRectF(448, 52, 400, 76), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZELTAR EXAM"));
    p.setPen(kGrey);
    p.setFont(koreanFont(20, false));
    p.drawText(QRectF(0, 140, size.width(), 34), Qt::AlignCenter,
               QStringLiteral("학교와 학원을 위한 온라인 시험 프로그램"));

    const qreal cardWidth = 270;
    const qreal gap = 35;
    // Centres three cards across the width: (1000 - 3*270 - 2*35) / 2 = 60, so the cards start at
    // 60, 365 and 670 and the last ends at 940, leaving 60 on each side.
    const qreal left = (size.width() - 3 * cardWidth - 2 * gap) / 2;
    const QString titles[] = {QStringLiteral("로그인"), QStringLiteral("시험지 고르기"), QStringLiteral("시험 보기")};
    const QString texts[] = {QStringLiteral("프로그램이 시작되면 아이디와 비밀번호를 넣고 로그인합니다."),
                             QStringLiteral("위쪽의 [시험문제 선택] 버튼을 눌러 서버나 파일에서 시험지를 고릅니다."),
                             QStringLiteral("안내를 읽고 시험을 시작합니다. 문제를 모두 풀면 답안지를 제출합니다.")};
    for (int i = 0; i < 3; ++i) {
        paintStepCard(p, QRectF(left + i * (cardWidth + gap), 214, cardWidth, 190), i + 1, titles[i], texts[i]);
    }

    p.setPen(kBlue.darker(110));
    p.setFont(koreanFont(18, true));
    p.drawText(QRectF(0, 442, size.width(), 40), Qt::AlignCenter,
               QStringLiteral("답안지를 제출하면 바로 채점되고 성적표를 볼 수 있습니다."));
    p.end();
    return image;
}

void ensureHomePictureFile(const QString& programFolder)
{
    // programFolder must already end with a separator, as the file name is appended directly.
    const QString path = programFolder + QStringLiteral("help.jpg");
    if (!QFileInfo::exists(path)) {
        // An unwritable folder only loses the file; the view falls back to the drawn picture.
        (void)homePicture().save(path, "JPG", 92);
    }
}

} // namespace ClientArtwork
