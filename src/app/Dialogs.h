#pragma once
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/ScreenCursor.h"

namespace pictoday {

class QtMessageBox final : public IMessageBox {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

// A non-native open dialog with a preview of the picture under selection.
class QtFileChooser final : public IFileChooser {
public:
    std::optional<std::string> Execute(const OpenDialogOptions& options) override;
};

class QtScreenCursor final : public IScreenCursor {
public:
    TCursor Cursor() const override { return current_; }
    void SetCursor(TCursor cursor) override;

private:
    TCursor current_ = crDefault;
};

} // namespace pictoday
