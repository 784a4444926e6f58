#include "app/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "widgets/Text.h"

namespace pictoday {

int QtMessageBox::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(FromSystem(caption));
    // Messages break lines with LF CR; a label wants a plain LF.
    QString body = FromSystem(text);
    body.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    body.remove(QLatin1Char('\r'));
    box.setText(body);
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & 0x0F) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
    }
}

} // namespace pictoday
