/*
 * Builds JSON text by hand. Each add method turns its value into JSON text and stores it with its
 * key through addRaw. toJson then joins the stored members in insertion order. JsonQuote and
 * JsonArray are the shared pieces for strings and arrays.
 */
#include "JsonWriter.h"

JsonObjectWriter& JsonObjectWriter::addString(const QString& key, const QString& value)
{
    return addRaw(key, JsonQuote(value));
}

JsonObjectWriter& JsonObjectWriter::addInteger(const QString& key, qint64 value)
{
    return addRaw(key, QString::number(value));
}

JsonObjectWriter& JsonObjectWriter::addStrings(const QString& key, const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values) {
        items.append(JsonQuote(value));
    }
    return addRaw(key, JsonArray(items));
}

JsonObjectWriter& JsonObjectWriter::addRaw(const QString& key, const QString& json)
{
    // Keys are not checked for duplicates, so adding a key twice writes it twice.
    members_.append({key, json});
    return *this;
}

QString JsonObjectWriter::toJson() const
{
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (i > 0) {
            text += u',';
        }
        // Keys are always quoted; values are written exactly as stored, which is why addRaw must
        // be given valid JSON.
        text += JsonQuote(members_.at(i).first);
        text += u':';
        text += members_.at(i).second;
    }
    text += u'}';
    return text;
}

QString JsonQuote(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted += QStringLiteral("\\\"");
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    quoted += u'"';
    return quoted;
}

QString JsonArray(const QStringList& jsonItems)
{
    // An empty list gives "[]".
    return u'[' + jsonItems.join(u',') + u']';
}
