#pragma once
#include <optional>
#include <string>

namespace pictoday {

enum class WallpaperStyle { Centred, Tiled };

// Applies through the running desktop; no path (or an empty one) restores
// the desktop's default. False when nothing could apply it. Never throws.
bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style);

// For tests: force one back end by name ("gnome", "cinnamon", "mate", "kde",
// "xfce", "sway", "x11") or "" for detection. An unknown name applies nothing.
void ForceWallpaperBackEnd(const std::string& name);

} // namespace pictoday
