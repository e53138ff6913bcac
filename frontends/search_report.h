// The console's report of a search: the book probe's time, the table of
// iterations ("ply  time    nodes   qnodes    total    score  pv") and the
// statistics of a search that ran to its last iteration. The console's
// turn prints it, and so does xboard's "hint".
#pragma once

#include "search/driver.h"

namespace frontends {

extern const search::SearchOutput CONSOLE_OUTPUT;

}  // namespace frontends
