#pragma once
#include <QIcon>

namespace pictoday {

// The program's icon, as packaging/pictoday.svg draws it.
QIcon ProgramIcon();

} // namespace pictoday
