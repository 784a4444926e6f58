#pragma once
#include <stdexcept>
#include <string>

namespace pictoday {

// Every error the program reports carries its message; the application's
// error box shows it.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

} // namespace pictoday
