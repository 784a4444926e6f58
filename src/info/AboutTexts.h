#pragma once

namespace pictoday {

// The maker's lines in the Information window. Placeholders under the
// reserved ".example" domain until the product has a real home page and
// mail address; change them here only.
inline constexpr const char* kMakerNotice = "Made by the Pictoday authors";
inline constexpr const char* kProductPage = "www.pictoday.example";
inline constexpr const char* kMakerMail = "support@pictoday.example";

} // namespace pictoday
