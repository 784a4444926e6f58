#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace pictoday {

// The core keeps texts as bytes in the system's encoding; widgets hold
// QStrings. These are the only crossings, and every byte string comes back
// from a widget as it went in (see core/ByteText.h).
QString FromSystem(std::string_view bytes);
std::string ToSystem(const QString& text);

} // namespace pictoday
