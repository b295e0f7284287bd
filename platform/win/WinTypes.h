#pragma once
// The Windows handle types the system's code passes around, in Linux form.

// A loaded module: the handle dlopen answers.
using HMODULE = void*;

// An exported entry point as GetProcAddress answers it; callers cast it to the
// function type they expect.
using FARPROC = void*;
