/*
 * Small rules for the main window: caption year, author button, status line, drag zone and home
 * picture.
 */
#include "MainWindowRules.h"

#include <QFileInfo>

QString CaptionWithYear(const QString& caption, int year)
{
    QString result = caption;
    // The year is padded to four digits: 987 gives "0987".
    return result.replace(QStringLiteral("2018"), QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
}

bool ShowsMakeTestButton(const QString& level)
{
    return level == QLatin1String("T") || level == QLatin1String("W") || level == QLatin1String("S");
}

QString UserStatusLine(const SignedInUser& user)
{
    return QStringLiteral("  ::: User : [") + user.academy + QStringLiteral("] ") + user.userId + u'(' + user.name +
           u')';
}

bool IsInDragZone(int pressScreenY, int windowTop)
{
    // With the top at 100, a press at 129 gives 29 and is inside; 130 is not. A press above the
    // top gives a negative difference and also counts.
    return pressScreenY - windowTop < kDragZoneHeight;
}

QString HomePictureFile(const QString& programFolder)
{
    // The names are tried in order, and the first one that is a regular file wins.
    for (const char* name : {"zeltar_back.jpg", "zeltar_back.png", "help.jpg"}) {
        const QString path = programFolder + QLatin1String(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}
