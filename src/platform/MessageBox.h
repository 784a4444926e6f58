#pragma once
#include <string>

namespace pictoday {

// Flags and answers keep the values of the classic message box call, so
// each caller states exactly the buttons and icon it shows.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A modal message box. The text may hold "\n\r" line breaks.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

} // namespace pictoday
