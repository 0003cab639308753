/*
 * Paints each choice circle into a new pixmap; unmarked and marked differ only in the three
 * colours they pass to one shared drawing routine.
 */
#include "ChoiceCircles.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

QPixmap drawCircle(int choice, const QColor& light, const QColor& dark, const QColor& digit)
{
    const qreal ratio = 2.0; // drawn at twice the size so the circle stays crisp on dense screens
    QPixmap picture(QSize(ChoiceCircles::kSize, ChoiceCircles::kSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 so the 1-pixel outline stays inside the 24 x 24 picture: the circle spans 1.5
    // to 22.5.
    const QRectF circle(1.5, 1.5, ChoiceCircles::kSize - 3.0, ChoiceCircles::kSize - 3.0);
    // The light spot sits 4 pixels up and left of the centre, and the radius is 0.75 of the
    // 21-pixel width, that is 15.75.
    QRadialGradient shade(circle.center() - QPointF(4, 4), circle.width() * 0.75);
    shade.setColorAt(0, light);
    shade.setColorAt(1, dark);
    painter.setBrush(shade);
    painter.setPen(QPen(dark.darker(140), 1));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(digit);
    // The digit is whatever number is passed; nothing here limits it to 1 to 5.
    painter.drawText(circle, Qt::AlignCenter, QString::number(choice));
    return picture;
}

} // namespace

QPixmap ChoiceCircles::unmarked(int choice)
{
    return drawCircle(choice, Qt::white, QColor(200, 200, 200), Qt::black);
}

QPixmap ChoiceCircles::marked(int choice)
{
    return drawCircle(choice, QColor(255, 120, 120), QColor(200, 0, 0), Qt::white);
}
