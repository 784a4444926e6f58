/*
 * Keeps a main window and its tray icon together and holds the program's minimised state. A
 * minimise, called for or noticed by the event filter on the main window, hides the visible
 * program windows and lists the others in putAway_, from which ShowMainWindow brings them back.
 * Pointer actions reach MouseAction through the area's OnMouse callback.
 */
#include "widgets/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace pictoday {

namespace {

// The windows a user sees on the taskbar: the program's own frames, not
// popups, tool tips or the embedded tray icon.
bool IsProgramWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::BypassWindowManagerHint) &&
           !w->inherits("QSystemTrayIconSys");
}

} // namespace

// ownArea_ is declared before area_, so it exists when the reference binds to it. A caller's area
// must outlive this object, whose destructor still uses it.
TTrayIcon::TTrayIcon(QWidget* mainWindow, ITrayArea* area)
    : QObject(mainWindow), main_(mainWindow), ownArea_(area ? nullptr : MakeSystemTrayArea()),
      area_(area ? *area : *ownArea_)
{
    area_.OnMouse = [this](TrayMouse action, const QPoint& at) { MouseAction(action, at); };
    main_->installEventFilter(this);
}

TTrayIcon::~TTrayIcon()
{
    area_.SetVisible(false);
    area_.OnMouse = nullptr;
}

void TTrayIcon::SetHint(const QString& hint)
{
    hint_ = hint;
    // Of a 200-character hint the area gets the first 127, while Hint() still returns all 200.
    area_.SetToolTip(hint.left(MaxHintLength));
}

void TTrayIcon::SetIcon(const QIcon& icon)
{
    area_.SetIcon(icon);
}

void TTrayIcon::SetIconVisible(bool visible)
{
    iconVisible_ = visible;
    area_.SetVisible(visible);
}

bool TTrayIcon::TrayInUse() const
{
    return minimizeToTray_ && area_.IsAvailable();
}

void TTrayIcon::ShowMainWindow()
{
    if (minimized_)
        RestoreApplication();
    // A window put away by the filter still carries the minimised flag, and show() alone would
    // bring it up minimised. Other flags, such as maximised, are kept.
    if (main_->windowState() & Qt::WindowMinimized)
        main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
    main_->show();
    BringToFront();
}

void TTrayIcon::HideMainWindow()
{
    main_->hide();
}

void TTrayIcon::MinimizeApplication()
{
    if (minimized_)
        return;
    // An ordinary minimise leaves minimized_ false.
    if (TrayInUse())
        MinimizeToTray();
    else
        main_->showMinimized();
}

void TTrayIcon::MinimizeToTray()
{
    // Set before the hiding, so that a state change arriving meanwhile cannot start this again
    // from the filter.
    minimized_ = true;
    putAway_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != main_ && w->isVisible() && IsProgramWindow(w)) {
            // The pointer turns null if the window is deleted while away, and restoring skips it.
            putAway_.emplace_back(w);
            w->hide();
        }
    }
    HideMainWindow();
    if (iconVisible_)
        area_.SetVisible(true);
}

void TTrayIcon::RestoreApplication()
{
    minimized_ = false;
    for (const QPointer<QWidget>& w : putAway_)
        if (w)
            w->show();
    putAway_.clear();
}

void TTrayIcon::BringToFront()
{
    main_->raise();
    main_->activateWindow();
}

void TTrayIcon::MouseAction(TrayMouse action, const QPoint& at)
{
    switch (action) {
    case TrayMouse::RightPress:
        if (main_->isVisible())
            BringToFront();
        if (menu_)
            area_.PopupMenu(menu_, at);
        break;
    case TrayMouse::LeftDoubleClick:
    case TrayMouse::Activate:
        // Nothing happens without a menu or an enabled default action.
        if (menu_ && menu_->defaultAction() && menu_->defaultAction()->isEnabled())
            menu_->defaultAction()->trigger();
        break;
    case TrayMouse::LeftClick:
    case TrayMouse::MiddleClick:
        break;
    }
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == main_) {
        if (event->type() == QEvent::WindowStateChange && !minimized_ &&
            (main_->windowState() & Qt::WindowMinimized) && TrayInUse() &&
            // Hiding a modal window would end its modal showing; while one
            // is up, the minimise stays an ordinary one.
            !QApplication::activeModalWidget()) {
            MinimizeToTray();
        } else if (event->type() == QEvent::Show) {
            BringToFront();
        }
    }
    // The base returns false, so the main window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace pictoday
