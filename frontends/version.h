// The engine's name texts: the version and build date of the console's
// banner, xboard's "myname" feature and UCI's "id name".
#pragma once

namespace frontends {

constexpr const char* VERSION = "5.05 QX";
constexpr const char* BUILD_DATE = "Sept 03, 2011";

}  // namespace frontends
