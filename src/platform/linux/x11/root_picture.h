#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopWallpaper.h"
#include "platform/linux/x11/picture_file.h"

namespace pictoday::wallpaper {

// A picture made ready for the root window of plain X11 on a connection of
// its own: read, placed and uploaded into a root-sized pixmap that nothing
// shows yet. Dropped before it is shown, it goes with its connection.
class RootPicture {
public:
    // Nothing when it cannot be made: no display, an unreadable picture, or,
    // with bitmapsOnly, a picture that only the toolkit's image readers
    // decode (which are loaded by a running application alone). No path:
    // the desktop colour alone. Every call into the file system is marked
    // on pending, when given.
    static std::unique_ptr<RootPicture> Make(const std::optional<std::string>& path,
                                             WallpaperStyle style, PendingFileCall* pending,
                                             bool bitmapsOnly = false);
    ~RootPicture();
    RootPicture(const RootPicture&) = delete;
    RootPicture& operator=(const RootPicture&) = delete;

    // Whether path still names the picture's file, unchanged since it was read.
    bool StillTheFile(const std::string& path) const;

    // Sets it as the root's background and publishes it (_XROOTPMAP_ID),
    // unless latest(), asked with no other setter of ours under way, says
    // that a later apply has begun. True when shown.
    bool Show(const std::function<bool()>& latest);

private:
    RootPicture();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace pictoday::wallpaper
