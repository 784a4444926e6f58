#pragma once
#include <QIcon>
#include <vector>

namespace pictoday {

// The toolbar's pictures, 16x16, by index: 0 exit, 1 wallpaper selection,
// 2 schedule, 3 trash, 4 help, 5 about, 6 apply, 7 auto-run.
std::vector<QIcon> MakeImageList1();

} // namespace pictoday
