#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace webapp {

/// Text made safe inside HTML elements and double-quoted attributes.
QString HtmlEscape(const QString& text);

/// Percent-encodes the code page 949 bytes of a query value; only unreserved ASCII stays as is.
QString UrlEncodeCp949(const QString& text);

/// The page as code page 949 bytes; a character the code page lacks becomes a numeric character
/// reference, so nothing turns into "?".
QByteArray HtmlBytesCp949(const QString& html);

/// Builds HTML where every value is escaped: markup() takes our own fixed markup, text() a value.
class Html
{
public:
    Html& markup(const QString& fixedMarkup)
    {
        out_ += fixedMarkup;
        return *this;
    }
    Html& text(const QString& value)
    {
        out_ += HtmlEscape(value);
        return *this;
    }
    Html& number(qint64 value)
    {
        out_ += QString::number(value);
        return *this;
    }
    /// One table cell for each value, escaped: <td>value</td>...
    Html& textCells(std::initializer_list<QString> values)
    {
        for (const QString& value : values) {
            out_ += QLatin1String("<td>") + HtmlEscape(value) + QLatin1String("</td>");
        }
        return *this;
    }
    /// An already built fragment.
    Html& append(const Html& fragment)
    {
        out_ += fragment.out_;
        return *this;
    }
    const QString& str() const { return out_; }

private:
    QString out_;
};

} // namespace webapp
