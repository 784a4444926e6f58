#include "selection/SelUnit.h"

namespace pictoday {

TSelectionForm::TSelectionForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setFixedSize(259, 316);
}

} // namespace pictoday
