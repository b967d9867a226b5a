// Releases the interpreter lock for a scope, so that other Python threads
// run while the Python-free core converts. This module does release it: the
// core touches no Python object, and the Bullet state that conversions on
// different threads share is guarded inside the core. The lock is taken back
// on every way out of the scope, a C++ exception included, before any Python
// object is touched again.
#pragma once

#include "document/py_ref.h"

namespace morvex {

class InterpreterUnlock {
public:
    InterpreterUnlock() : thread_state_(PyEval_SaveThread()) {}
    InterpreterUnlock(const InterpreterUnlock&) = delete;
    InterpreterUnlock& operator=(const InterpreterUnlock&) = delete;
    ~InterpreterUnlock() { PyEval_RestoreThread(thread_state_); }

    // Takes the lock back for a scope inside the unlocked one, to make a
    // Python object the core fills after it.
    class Relock {
    public:
        explicit Relock(InterpreterUnlock& unlock) : unlock_(unlock) { PyEval_RestoreThread(unlock.thread_state_); }
        Relock(const Relock&) = delete;
        Relock& operator=(const Relock&) = delete;
        ~Relock() { unlock_.thread_state_ = PyEval_SaveThread(); }

    private:
        InterpreterUnlock& unlock_;
    };

private:
    PyThreadState* thread_state_;
};

}  // namespace morvex
