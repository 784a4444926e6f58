#include "info/InfoUnit.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "info/AboutTexts.h"
#include "widgets/OvalButton.h"
#include "widgets/URLLabel.h"

namespace pictoday {

namespace {

// A link label keeps the middle of its laid-out place but takes the width
// its caption needs, so no address is cut off whatever the font.
void PlaceLink(TURLLabel* label, const QRect& place)
{
    const QSize needed = label->sizeHint();
    const int width = std::max(needed.width(), place.width());
    const int height = std::max(needed.height(), place.height());
    label->setGeometry(place.center().x() + 1 - width / 2, place.top(), width, height);
}

} // namespace

TInfoForm::TInfoForm(IShellOpen& shell, QWidget* parent, const QIcon& icon) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Information"));
    // A dialog frame with a title only: no system menu, no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(297, 202);
    move(233, 158);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 297, 169);
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("About..."));

    Panel1 = new QFrame(TabSheet1);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    // The palette's base (white on a light desktop), also after the desktop
    // changes its palette.
    Panel1->setBackgroundRole(QPalette::Base);
    auto* fill = new QVBoxLayout(TabSheet1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);

    Label1 = new QLabel(QStringLiteral("Pictoday"), Panel1);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont title = Label1->font();
    title.setBold(true);
    title.setPixelSize(17);
    Label1->setFont(title);
    Label1->setGeometry(16, 11, 209, 24);

    Label4 = new QLabel(QString::fromUtf8(kMakerNotice), Panel1);
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4->setGeometry(10, 40, 217, std::max(13, Label4->sizeHint().height()));

    URLLabel1 = new TURLLabel(QString::fromUtf8(kProductPage), TURLType::utHTTP, shell, Panel1);
    URLLabel1->setCursor(Qt::PointingHandCursor);
    PlaceLink(URLLabel1, QRect(59, 76, 170, 13));
    URLLabel2 = new TURLLabel(QString::fromUtf8(kMakerMail), TURLType::utMailTo, shell, Panel1);
    URLLabel2->setCursor(Qt::PointingHandCursor);
    PlaceLink(URLLabel2, QRect(95, 92, 98, 13));
    for (TURLLabel* link : {URLLabel1, URLLabel2})
        link->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Image1 = new QLabel(Panel1);
    Image1->setPixmap(icon.pixmap(32, 32));
    Image1->setGeometry(243, 12, 32, 32);
    Image1->setAccessibleName(QStringLiteral("Pictoday icon"));

    OvalButton1 = new TOvalButton(QStringLiteral("Close"), this);
    OvalButton1->SetBevelWidth(2);
    OvalButton1->setGeometry(116, 174, 65, 25);
    connect(OvalButton1, &TOvalButton::clicked, this, [this] { OvalButton1Click(); });
    setTabOrder(PageControl1, URLLabel1);
    setTabOrder(URLLabel1, URLLabel2);
    setTabOrder(URLLabel2, OvalButton1);
}

// Hidden, not destroyed: the next "About" shows the same window again.
void TInfoForm::OvalButton1Click()
{
    done(mrAbort);
}

} // namespace pictoday
