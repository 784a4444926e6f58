#pragma once
// How the INI engine reads its bytes: the lines, and the searches for a
// section's header, with a fast path on processors that have AVX2 and the
// portable loop beside it (SearchTesting.h sends a test through either).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"

namespace pictoday::ini {

inline constexpr std::size_t npos = std::string::npos;

bool HoldsLineBreak(std::string_view text);
bool HoldsLetter(std::string_view text);
bool IsBreak(char c);

struct Line {
    std::size_t end;  // where its text ends
    std::size_t next; // where the next line starts
};

// The line starting at `pos`, split as TIniFile32::SplitLines does.
Line LineAt(std::string_view text, std::size_t pos);

// True when the text is exactly its lines joined with CR LF.
bool IsJoined(std::string_view text);

// Offset of the first line equal to `header`, ignoring ASCII case; npos
// when there is none.
std::size_t FindHeaderLine(std::string_view text, std::string_view header);

// The header looked for while a read brings the file in, each part while it
// is still in the processor's cache. Headers with letters are left to the
// search after the read.
class HeaderSearchOnRead final : public ReadObserver {
public:
    explicit HeaderSearchOnRead(std::string header) : header_(std::move(header)) {}

    void Arrived(std::string_view text) override;

    // The header's offset in the whole file, as FindHeaderLine gives it.
    std::size_t Result(std::string_view text) const;

private:
    std::string header_;
    std::size_t from_ = 0; // no whole-line match starts before this
    bool found_ = false;
};

} // namespace pictoday::ini
