#pragma once
#include "platform/ScreenCursor.h"

namespace pictoday {

class QtScreenCursor final : public IScreenCursor {
public:
    TCursor Cursor() const override { return current_; }
    void SetCursor(TCursor cursor) override;

private:
    TCursor current_ = crDefault;
};

} // namespace pictoday
