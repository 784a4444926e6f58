#pragma once
#include "platform/MessageBox.h"

namespace pictoday {

class QtMessageBox final : public IMessageBox {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

} // namespace pictoday
