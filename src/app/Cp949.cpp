#include "Cp949.h"

#include <QTextCodec>

namespace {

QTextCodec* codec()
{
    // ICU names the Korean Windows code page "windows-949"; Qt accepts "CP949" as an alias.
    static QTextCodec* const instance = [] {
        QTextCodec* c = QTextCodec::codecForName("CP949");
        if (c == nullptr) {
            c = QTextCodec::codecForName("windows-949");
        }
        Q_ASSERT_X(c != nullptr, "Cp949", "code page 949 codec missing (Qt built without ICU?)");
        return c;
    }();
    return instance;
}

} // namespace

namespace Cp949 {

QString decode(const QByteArray& bytes)
{
    return codec()->toUnicode(bytes);
}

QByteArray encode(const QString& text)
{
    return codec()->fromUnicode(text);
}

bool canEncode(const QString& text)
{
    return codec()->canEncode(text);
}

} // namespace Cp949
