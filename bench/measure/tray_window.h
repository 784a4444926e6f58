// What the two tray peers share: a window that minimising puts away behind a
// tray icon, whose menu each fills in before the icon is shown.
#pragma once
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

class TrayWindow : public QWidget {
protected:
    void ShowTrayIcon(const QIcon& icon, const QString& toolTip)
    {
        tray_.setIcon(icon);
        tray_.setToolTip(toolTip);
        tray_.setContextMenu(&menu_);
        tray_.show();
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && isMinimized() &&
            QSystemTrayIcon::isSystemTrayAvailable())
            hide();
        QWidget::changeEvent(event);
    }

    QMenu menu_;

private:
    QSystemTrayIcon tray_;
};
