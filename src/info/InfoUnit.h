#pragma once
#include <QDialog>
#include <QIcon>

#include "platform/ShellOpen.h"

class QFrame;
class QLabel;
class QTabWidget;

namespace pictoday {

class TOvalButton;
class TURLLabel;

// The modal result "Close" ends the window with.
inline constexpr int mrAbort = 3;

// The Information window, shown modally by "About"; created once, then only
// shown and hidden.
class TInfoForm : public QDialog {
    Q_OBJECT
public:
    // The icon stands beside the program's name.
    explicit TInfoForm(IShellOpen& shell, QWidget* parent = nullptr, const QIcon& icon = QIcon());

    void OvalButton1Click();

    // Escape and a close asked by the window manager end the window as
    // "Close" does: no keyboard is left stuck in it.
    void reject() override { OvalButton1Click(); }

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label4;
    TURLLabel* URLLabel1;
    TURLLabel* URLLabel2;
    QLabel* Image1;
    TOvalButton* OvalButton1;
};

} // namespace pictoday
