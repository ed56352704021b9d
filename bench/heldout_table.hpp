#pragma once
// The held-out check's tables, in Markdown: per group of cases, then per
// picture and group, then every case the command failed on.

#include <ostream>
#include <vector>

#include "heldout_cases.hpp"

namespace bench::heldout {

void print_tables(const std::vector<Case>& cases, const std::vector<Score>& scores,
                  std::ostream& out);

}  // namespace bench::heldout
