#include "widgets/Text.h"

#include <QByteArray>

#include "core/ByteText.h"

namespace pictoday {

namespace {

// UTF-8 on Linux; on Windows the ANSI code page, unless it is UTF-8 too.
bool SystemIsUtf8()
{
    static const bool utf8 = QString::fromLocal8Bit("\xc3\xa9") == QString(QChar(0xE9));
    return utf8;
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// A code page text: decoded whole when that is exact; otherwise character
// by character (one or two bytes each), escaping what has no character.
QString FromCodePage(std::string_view bytes)
{
    const QString whole = QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
    if (View(whole.toLocal8Bit()) == bytes)
        return whole;
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= 2 && !taken && i + length <= bytes.size();
             ++length) {
            const std::string_view piece = bytes.substr(i, length);
            const QString one = QString::fromLocal8Bit(piece.data(), qsizetype(length));
            if (one.size() == 1 && !one.front().isSurrogate() && View(one.toLocal8Bit()) == piece) {
                text += one;
                taken = length;
            }
        }
        if (!taken) {
            text += QChar(char16_t(kByteEscape + static_cast<unsigned char>(bytes[i])));
            taken = 1;
        }
        i += taken;
    }
    return text;
}

std::string ToCodePage(const QString& text)
{
    std::string bytes;
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            bytes += View(QStringView(text).sliced(run, end - run).toLocal8Bit());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const int byte = EscapedByte(text[i].unicode()); byte >= 0) {
            flush(i);
            bytes += char(byte);
            run = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

} // namespace

QString FromSystem(std::string_view bytes)
{
    if (!SystemIsUtf8())
        return FromCodePage(bytes);
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    text.resize(qsizetype(DecodeBytes(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

std::string ToSystem(const QString& text)
{
    if (!SystemIsUtf8())
        return ToCodePage(text);
    return EncodeText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          std::size_t(text.size())));
}

} // namespace pictoday
