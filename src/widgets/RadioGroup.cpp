#include "widgets/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace pictoday {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent)
{
    // Named by its own caption: inside another group a screen reader would
    // otherwise take that group's caption.
    setAccessibleName(caption);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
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
    // The buttons stay exclusive (that makes them radio buttons to a screen
    // reader, and the arrow keys move between them); "none selected" needs
    // the exclusivity lifted for a moment.
    for (QRadioButton* button : buttons_)
        button->setAutoExclusive(false);
    for (int i = 0; i < Count(); ++i)
        buttons_[std::size_t(i)]->setChecked(i == index);
    for (QRadioButton* button : buttons_)
        button->setAutoExclusive(true);
    // Tab enters the group at the chosen item, or at the first when none
    // is, as it does when the user chooses.
    const int stop = std::max<int>(int(index), 0);
    for (int i = 0; i < Count(); ++i)
        buttons_[std::size_t(i)]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace pictoday
