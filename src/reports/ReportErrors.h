#pragma once

#include "db/Errors.h"

namespace reports {

// A report could not be produced or written (file, printer).
class OutputError : public db::Error {
public:
    using db::Error::Error;
};

} // namespace reports
