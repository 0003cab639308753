/*
 * Gives the whole application one look: Fusion style, a light palette, a base font that falls back
 * through Korean-capable families, then the style sheet from the resources when it can be opened.
 */
#include "ClientStyle.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>

QStringList KoreanFontFamilies()
{
    // Order is preference: the first installed family is used, and the generic sans-serif name
    // comes last as a catch-all.
    return {QStringLiteral("Malgun Gothic"), QStringLiteral("NanumBarunGothic"), QStringLiteral("NanumGothic"),
            QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Sans Serif")};
}

namespace {

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xf9));
    palette.setColor(QPalette::WindowText, QColor(0x1d, 0x2a, 0x3a));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf4, 0xf9));
    palette.setColor(QPalette::Text, QColor(0x1d, 0x2a, 0x3a));
    palette.setColor(QPalette::Button, QColor(0xf7, 0xf9, 0xfc));
    palette.setColor(QPalette::ButtonText, QColor(0x1d, 0x2a, 0x3a));
    palette.setColor(QPalette::Highlight, QColor(0x3b, 0x7d, 0xd8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfd, 0xe8));
    palette.setColor(QPalette::ToolTipText, QColor(0x1d, 0x2a, 0x3a));
    // These disabled colours must follow the calls above: setColor without a group sets every
    // group, so a later such call would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0xa5, 0xb1));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9a, 0xa5, 0xb1));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0xa5, 0xb1));
    return palette;
}

} // namespace

void ApplyClientStyle(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lightPalette());
    // Starts from the application's current font so only the families and the size change.
    QFont font = app.font();
    font.setFamilies(KoreanFontFamilies());
    font.setPointSize(10);
    app.setFont(font);
    QFile sheet(QStringLiteral(":/style/zeltar.qss"));
    // A missing or unreadable style sheet leaves the style, palette and font in place rather than
    // failing.
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}
