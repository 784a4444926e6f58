#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace pictoday {

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double WorstRatio(const QColor& colour, std::initializer_list<QColor> backgrounds)
{
    double worst = 21;
    for (const QColor& background : backgrounds)
        worst = std::min(worst, ContrastRatio(colour, background));
    return worst;
}

QColor Mix(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Contrasting(const QColor& wanted, std::initializer_list<QColor> backgrounds, double ratio)
{
    constexpr int kSteps = 64;
    const double aim = ratio * 1.2;
    const QColor black(Qt::black), white(Qt::white);
    for (int step = 0; step <= kSteps; ++step) {
        const double share = double(step) / kSteps;
        for (const QColor& end : {black, white}) {
            const QColor mixed = Mix(wanted.toRgb(), end, share);
            if (WorstRatio(mixed, backgrounds) >= aim)
                return mixed;
        }
    }
    // Backgrounds too far apart for one colour: the better end.
    return WorstRatio(black, backgrounds) >= WorstRatio(white, backgrounds) ? black : white;
}

} // namespace pictoday
