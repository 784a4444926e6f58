#include "widgets/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

namespace pictoday {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Exclusivity is kept by hand so that "none selected" stays possible.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, i] { SetItemIndex(i); });
        grid->addWidget(button, i % rows, i / rows);
        buttons_.push_back(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(long long index)
{
    if (index < -1)
        index = -1;
    if (index >= Count())
        index = Count() - 1;
    for (int i = 0; i < Count(); ++i)
        buttons_[std::size_t(i)]->setChecked(i == index);
}

} // namespace pictoday
