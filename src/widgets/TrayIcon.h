#pragma once
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "widgets/TrayArea.h"

class QMenu;
class QWidget;

namespace pictoday {

// The main window's icon in the notification area, and the program's
// minimised state: minimising puts every window of the program away behind
// the icon, and showing brings them back together.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxHintLength = 127;

    // Without an area of its own, the icon uses the system's.
    explicit TTrayIcon(QWidget* mainWindow, ITrayArea* area = nullptr);
    ~TTrayIcon() override;

    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    void SetIcon(const QIcon& icon);
    void SetIconVisible(bool visible);
    bool IconVisible() const { return iconVisible_; }
    void SetPopupMenu(QMenu* menu) { menu_ = menu; }
    QMenu* PopupMenu() const { return menu_; }
    void SetMinimizeToTray(bool on) { minimizeToTray_ = on; }

    // Restores the program if it is minimised, then shows the main window
    // and brings it to the front.
    void ShowMainWindow();
    // Hides the main window; the icon stays.
    void HideMainWindow();

    // The program-wide minimise: into the tray where there is one, an
    // ordinary minimise of the main window where there is none.
    void MinimizeApplication();
    bool ApplicationMinimized() const { return minimized_; }

    void MouseAction(TrayMouse action, const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TrayInUse() const;
    void MinimizeToTray();
    void RestoreApplication();
    void BringToFront();

    QWidget* main_;
    std::unique_ptr<ITrayArea> ownArea_;
    ITrayArea& area_;
    QMenu* menu_ = nullptr;
    QString hint_;
    bool iconVisible_ = false;
    bool minimizeToTray_ = true;
    bool minimized_ = false;
    std::vector<QPointer<QWidget>> putAway_;
};

} // namespace pictoday
