#include "info/InfoUnit.h"

namespace pictoday {

TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Information"));
    setFixedSize(297, 202);
    move(233, 158);
}

} // namespace pictoday
