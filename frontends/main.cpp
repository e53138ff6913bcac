#include "frontends/console.h"

// The engine takes no arguments.
int main() { return frontends::run_console(); }
