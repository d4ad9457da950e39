#pragma once

#include <sys/types.h>

// This process's umask, read from /proc without changing it: umask() cannot be read without
// setting it, which races with other threads creating files. 022 where the kernel lacks the line.
mode_t ProcessUmask();
