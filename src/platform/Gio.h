#pragma once

// GIO for the platform modules. GLib names a struct member "signals", which Qt defines as a
// keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")
