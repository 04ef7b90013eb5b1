// Per-thread data: each thread gets its own zero-initialised block on first use; the block is
// freed when the thread ends (its detach).
#pragma once

#include <memory>

template <class TAG, class T>
class CThreadGlobal {
public:
    // The calling thread's block, created (zeroed) when the thread has none.
    static T* Get()
    {
        std::unique_ptr<T>& slot = Slot();
        if (!slot)
            slot = std::make_unique<T>();
        return slot.get();
    }
    // The calling thread's block without creating it; null when the thread has none.
    static T* Peek() { return Slot().get(); }
    // Frees the calling thread's block now.
    static void Detach() { Slot().reset(); }

private:
    static std::unique_ptr<T>& Slot()
    {
        thread_local std::unique_ptr<T> slot;
        return slot;
    }
};
