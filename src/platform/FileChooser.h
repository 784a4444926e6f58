#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pictoday {

struct FileFilter {
    std::string Name;    // "Bitmap files (*.bmp)"
    std::string Pattern; // "*.bmp"; "*" matches every file
};

struct OpenDialogOptions {
    std::string Title;
    std::vector<FileFilter> Filters; // the first is selected when it opens
    std::string DefaultExt;          // added to a typed name without one
    bool PicturePreview = false;
};

// An open-file dialog: the chosen file's full path, or nothing on cancel.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    virtual std::optional<std::string> Execute(const OpenDialogOptions& options) = 0;
};

} // namespace pictoday
