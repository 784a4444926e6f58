#pragma once
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace pictoday {

// A framed set of radio buttons addressed by index; -1 selects none.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int ItemIndex() const;
    // Out-of-range indexes are pulled to -1 or to the last item.
    void SetItemIndex(long long index);
    QRadioButton* Item(int index) const { return buttons_.at(std::size_t(index)); }
    int Count() const { return int(buttons_.size()); }

private:
    std::vector<QRadioButton*> buttons_;
};

} // namespace pictoday
