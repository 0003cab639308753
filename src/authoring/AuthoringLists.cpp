/*
 * Supplies the fixed item lists of the authoring window's boxes, cleans category and grade list
 * replies, and reads and writes "type.dat", whose lines are the choices of the grid's type editor.
 * TypeFileBytes encodes TypeCells in code page 949 with CR LF line ends. EnsureTypeFile writes
 * those bytes only when the file is absent, and ReadTypeChoices reads the file back through
 * ParseTypeFile, which also takes UTF-8.
 */
#include "AuthoringLists.h"

#include "app/Cp949.h"
#include "server/LoginReply.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Valid UTF-8 wins. Any invalid sequence sends the whole buffer to code page 949, so a file that
// is partly UTF-8 is read entirely in the older encoding.
QString decodeTypeFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return Cp949::decode(bytes);
    }
    // Drops a leading U+FEFF so the first choice does not carry it and still equals its type cell.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

QString TrimListReply(const QString& reply)
{
    return TrimBlanksAndControls(reply);
}

QStringList SplitListReply(const QString& reply)
{
    QStringList items;
    // Trimming the whole reply first removes its trailing line end, so "a|b\r\n" gives "a" and
    // "b".
    const QStringList fields = TrimListReply(reply).split(u'|');
    for (const QString& field : fields) {
        const QString item = TrimBlanksAndControls(field);
        // When 999 items are already taken, the next field ends the loop even if it is not empty.
        if (item.isEmpty() || items.size() == kMaxListItems) {
            break;
        }
        items.append(item);
    }
    return items;
}

QStringList DefaultGradeItems()
{
    return {QStringLiteral("수능"), QStringLiteral("고3"), QStringLiteral("고2"), QStringLiteral("고1"),
            QStringLiteral("중3"),  QStringLiteral("중2"), QStringLiteral("중1"), QStringLiteral("초6"),
            QStringLiteral("초5"),  QStringLiteral("초4"), QStringLiteral("초3")};
}

QStringList QuestionCountItems()
{
    return {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
            QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60")};
}

QStringList TestTimeItems()
{
    return {QStringLiteral("무제한"), QStringLiteral("10분"), QStringLiteral("20분"),
            QStringLiteral("30분"),   QStringLiteral("50분"), QStringLiteral("60분")};
}

QStringList ChoiceCountItems()
{
    return {QStringLiteral("4지선다형"), QStringLiteral("5지선다형")};
}

QStringList TypeCells()
{
    return {QStringLiteral("객관식,S"), QStringLiteral("주관식,J"), QStringLiteral("객관식(복수정답),M"),
            QStringLiteral("객관식(모두선택),A")};
}

QByteArray TypeFileBytes()
{
    QByteArray bytes;
    const QStringList cells = TypeCells();
    for (const QString& cell : cells) {
        // Every cell ends with CR LF, the last one too. ParseTypeFile splits at LF and trims away
        // the CR.
        bytes += Cp949::encode(cell) + "\r\n";
    }
    return bytes;
}

QStringList ParseTypeFile(const QByteArray& bytes)
{
    QStringList choices;
    const QStringList lines = decodeTypeFile(bytes).split(u'\n');
    for (const QString& line : lines) {
        // Trimming strips the CR left by CR LF, and blank lines drop out, so "a\r\n\r\nb" gives
        // two choices.
        const QString choice = TrimBlanksAndControls(line);
        if (!choice.isEmpty()) {
            choices.append(choice);
        }
    }
    return choices;
}

QStringList ReadTypeChoices(const QString& programFolder)
{
    QFile file(QDir(programFolder).filePath(QLatin1String(kTypeFileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return ParseTypeFile(file.readAll());
}

Status EnsureTypeFile(const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(QLatin1String(kTypeFileName));
    if (QFile::exists(path)) {
        return {};
    }
    QSaveFile file(path);
    const QByteArray bytes = TypeFileBytes();
    // The checks short-circuit in order. QSaveFile writes to a temporary file that commit renames
    // into place, so a failed write leaves no partial "type.dat".
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return {};
}

int IndexOfExactItem(const QStringList& items, const QString& text)
{
    // indexOf compares case-sensitively here, and the qsizetype result is narrowed to int.
    return static_cast<int>(items.indexOf(text));
}
