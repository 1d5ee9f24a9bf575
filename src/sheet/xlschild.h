// The .xls reader's child work: FreeXL reads the first sheet of the
// workbook at `path` (as the C library opens it) and writes its cells to
// `out`; the child ends with its exit code (see xlsreader.cpp).
#pragma once

#include "core/db/platform.h"

namespace jxc::sheet::detail {

[[noreturn]] void readXlsInChild(const char *path, const platform::ChildOutput &out);

} // namespace jxc::sheet::detail
