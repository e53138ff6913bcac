// The xboard/WinBoard protocol (CECP) loop. Entered from the console's
// "xboard" word; never returns: "quit" or the end of input ends the process.
#pragma once

namespace frontends {

extern bool depth_is_fixed;  // set by "sd", never cleared

[[noreturn]] void run_xboard_protocol();

}  // namespace frontends
