#pragma once
#include <QString>
#include <string>

namespace pictoday {

// The core keeps texts as bytes in the system's encoding; widgets hold
// QStrings. These are the only crossings.
inline QString FromSystem(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
}

inline std::string ToSystem(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace pictoday
