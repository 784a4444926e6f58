#pragma once
#include <QProxyStyle>

namespace pictoday {

// The application's style: the desktop's, with the calendar's month arrows
// drawn here rather than looked up in the icon theme. That lookup reads the
// theme's folders and loads every image plugin, most of what building the
// calendar costs.
class TApplicationStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TApplicationStyle(const QString& baseStyle);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace pictoday
