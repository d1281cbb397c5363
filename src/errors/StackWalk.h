#pragma once
#include <QString>

#include <cstddef>

// Stack traces of the running thread, one line per frame: "#3 0x00005581c2a4f1d0 _ZN9Something3runEv+0x1c".
// Function names come from the ELF symbol tables of the running program and its libraries, still mangled
// (ReadableTrace() demangles them); a frame without a symbol shows "??". No path of any file appears.

// Receives the trace piece by piece.
using TraceSink = void (*)(void *context, const char *text, std::size_t length);

// Async-signal-safe: no allocation, no lock, output through sink only. belowSignalFrame: called from a
// signal handler, the trace starts at the interrupted function instead of the handler.
void WalkStack(TraceSink sink, void *context, bool belowSignalFrame);

// The current thread's trace, demangled, from the caller on.
QString CurrentStackTrace();

// Demangles the function names of a trace written by WalkStack.
QString ReadableTrace(const QString &trace);

// Runs the unwinder once so that its lazy set-up (which may allocate) is done before a signal needs it.
void PrepareStackWalk();
