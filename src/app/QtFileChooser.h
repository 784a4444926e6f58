#pragma once
#include "platform/FileChooser.h"

namespace pictoday {

// A non-native open dialog with a preview of the picture under selection.
class QtFileChooser final : public IFileChooser {
public:
    std::optional<std::string> Execute(const OpenDialogOptions& options) override;
};

} // namespace pictoday
