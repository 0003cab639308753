/*
 * Keeps an INI file as its raw lines, so saving rewrites only what writeString touched. Reads go
 * through a lazily built index of the first value of each lower-cased section and key; writes
 * search the lines with locate and drop the index, so the next read rebuilds it. Bytes are decoded
 * and encoded as CP949 or UTF-8 according to the profile's encoding, with a leading BOM dropped
 * and CR LF written on save.
 */
#include "IniProfile.h"

#include "app/Cp949.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isSectionHeader(const QString& trimmed)
{
    // Only the opening bracket is checked, so "[Main" without its close still starts a section.
    return trimmed.startsWith(u'[');
}

QString sectionNameOf(const QString& trimmed)
{
    const qsizetype close = trimmed.indexOf(u']');
    // "[ Main ]" gives "Main"; with no "]" the rest of the line is taken.
    const QString inner = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    return inner.trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString stripMatchingQuotes(const QString& value)
{
    // "\"abc\"" gives abc; a mismatched pair such as a double quote closed by a single one, or a
    // lone quote character, is returned unchanged.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

} // namespace

std::optional<int> ParseProfileInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // The digits are checked by hand and toInt is left to catch overflow: "+42" gives 42, "-" and
    // "1.5" give nothing, and "2147483648" fails in toInt.
    const qsizetype digitsFrom = (t.front() == u'-' || t.front() == u'+') ? 1 : 0;
    if (digitsFrom == t.size()) {
        return std::nullopt;
    }
    for (qsizetype i = digitsFrom; i < t.size(); ++i) {
        if (t.at(i) < u'0' || t.at(i) > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

IniProfile::IniProfile(Encoding encoding) : encoding_(encoding) {}

IniProfile IniProfile::fromBytes(const QByteArray& bytes, Encoding encoding)
{
    IniProfile profile(encoding);
    QString text = encoding == Encoding::Cp949 ? Cp949::decode(bytes) : QString::fromUtf8(bytes);
    // The BOM is dropped so that the first line's "[" is seen as a section header.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    profile.lines_ = text.split(u'\n');
    // Text ending in a newline splits with an empty last line; dropping it lets "a\n" round-trip
    // to "a\r\n" instead of gaining a blank line.
    if (!profile.lines_.isEmpty() && profile.lines_.back().isEmpty()) {
        profile.lines_.removeLast();
    }
    return profile;
}

Result<IniProfile> IniProfile::load(const QString& path, Encoding encoding)
{
    QFile file(path);
    // Only a missing file gives an empty profile; a file that exists but cannot be opened is a
    // failure.
    if (!file.exists()) {
        return IniProfile(encoding);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<IniProfile>::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    return fromBytes(file.readAll(), encoding);
}

// Scans up to the header after the first matching section. For lines "[A]", "x=1", "", "[B]" and
// key x in section A, sectionLine is 0, keyLine is 1 and sectionEnd is 2, so an insert lands
// before the blank line.
IniProfile::Location IniProfile::locate(const QString& section, const QString& key) const
{
    Location where;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString trimmed = lines_.at(i).trimmed();
        if (isSectionHeader(trimmed)) {
            if (where.sectionLine >= 0) {
                break; // the first matching section has ended
            }
            if (sameName(sectionNameOf(trimmed), section)) {
                where.sectionLine = i;
                where.sectionEnd = i + 1;
            }
            continue;
        }
        // Blank lines never move sectionEnd, and lines before the matching header are skipped.
        if (where.sectionLine < 0 || trimmed.isEmpty()) {
            continue;
        }
        where.sectionEnd = i + 1;
        const qsizetype eq = trimmed.indexOf(u'=');
        // Lines without "=" still extend the section but never match; only the first matching key
        // is kept.
        if (eq >= 0 && where.keyLine < 0 && sameName(trimmed.left(eq).trimmed(), key)) {
            where.keyLine = i;
        }
    }
    return where;
}

const QHash<QString, QString>* IniProfile::sectionValues(const QString& section) const
{
    // The index is built once and cached in the mutable index_; writeString resets it.
    if (!index_) {
        QHash<QString, QHash<QString, QString>> index;
        QHash<QString, QString>* current = nullptr;
        for (const QString& line : lines_) {
            const QString trimmed = line.trimmed();
            if (isSectionHeader(trimmed)) {
                const QString name = sectionNameOf(trimmed).toLower();
                // A repeated section is never looked at: the first one wins.
                current = index.contains(name) ? nullptr : &index[name];
                continue;
            }
            const qsizetype eq = trimmed.indexOf(u'=');
            // Lines before any header, or inside a repeated section (current is null), are
            // ignored.
            if (current == nullptr || eq < 0) {
                continue;
            }
            const QString key = trimmed.left(eq).trimmed().toLower();
            // A later duplicate key never replaces the first value.
            if (!current->contains(key)) {
                current->insert(key, stripMatchingQuotes(trimmed.mid(eq + 1).trimmed()));
            }
        }
        index_ = std::move(index);
    }
    const auto found = index_->constFind(section.toLower());
    // The pointer points into the cache and stays valid only until the next writeString resets it.
    return found == index_->constEnd() ? nullptr : &found.value();
}

bool IniProfile::contains(const QString& section, const QString& key) const
{
    const QHash<QString, QString>* values = sectionValues(section);
    return values != nullptr && values->contains(key.toLower());
}

QString IniProfile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QHash<QString, QString>* values = sectionValues(section);
    if (values == nullptr) {
        return defaultValue;
    }
    const auto found = values->constFind(key.toLower());
    return found == values->constEnd() ? defaultValue : found.value();
}

int IniProfile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    return ParseProfileInteger(readString(section, key)).value_or(defaultValue);
}

void IniProfile::writeString(const QString& section, const QString& key, const QString& value)
{
    // The cache is dropped before the lines change, so no read sees stale values.
    index_.reset();
    // The key is written as the caller spelled it; the value is neither trimmed nor quoted.
    const QString line = key + u'=' + value;
    const Location where = locate(section, key);
    if (where.keyLine >= 0) {
        // The stored key keeps its own spelling; only the value changes.
        const QString existing = lines_.at(where.keyLine).trimmed();
        lines_[where.keyLine] = existing.left(existing.indexOf(u'=')).trimmed() + u'=' + value;
    } else if (where.sectionLine >= 0) {
        // New keys go after the section's last non-blank line, keeping the blank lines that follow
        // it after it.
        lines_.insert(where.sectionEnd, line);
    } else {
        // With no matching section, a new header and the key are appended at the end.
        lines_.append(u'[' + section + u']');
        lines_.append(line);
    }
}

QByteArray IniProfile::toBytes() const
{
    QString text;
    for (const QString& line : lines_) {
        text += line;
        // Every line, the last included, ends with CR LF.
        text += QStringLiteral("\r\n");
    }
    return encoding_ == Encoding::Cp949 ? Cp949::encode(text) : text.toUtf8();
}

Status IniProfile::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = toBytes();
    // A short write or a failed commit leaves the target file as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return {};
}
