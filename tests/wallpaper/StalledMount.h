#pragma once
// A file system of one regular file whose reads are not answered, as on a
// network mount whose server has gone: names, attributes and opens are
// served at once, a read waits until its process is killed or the mount
// goes (HungMount).
#include <cstdint>
#include <string>

#include "HungMount.h"

namespace pictoday::testing {

class StalledMount {
public:
    // The file is `name` in folder `at`, `size` bytes on its word.
    StalledMount(const std::string& at, const std::string& name, std::uint64_t size)
        : mount_(at, {{name, false, size}}, {FUSE_READ}), name_(name)
    {
    }

    // Empty when mounted, else why not.
    const std::string& WhyNot() const { return mount_.WhyNot(); }
    std::string Path() const { return mount_.Path(name_); }

private:
    HungMount mount_;
    std::string name_;
};

} // namespace pictoday::testing
