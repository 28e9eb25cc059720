#pragma once

// The Windows API for the few calls the framework does not make for us, without the names that
// clash with the framework's and the standard library's (min, max, GDI's).
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define NOGDI
#include <windows.h>
#endif
