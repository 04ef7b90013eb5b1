// Per-thread data: each thread gets its own zero-initialised block on first use. The block lives
// in the thread's own storage: using it allocates nothing and registers nothing to run when the
// thread ends, so a thread may touch it for the first time when memory has run out.
#pragma once

#include <type_traits>

template <class TAG, class T>
class CThreadGlobal {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_default_constructible_v<T>,
                  "a per-thread block is a plain record");

public:
    // The calling thread's block; zeroed when the thread has none yet.
    static T* Get()
    {
        Slot& slot = TheSlot();
        if (!slot.made) {
            slot.block = T{};
            slot.made = true;
        }
        return &slot.block;
    }
    // The calling thread's block without making it; null when the thread has none.
    static T* Peek()
    {
        Slot& slot = TheSlot();
        return slot.made ? &slot.block : nullptr;
    }
    // Forgets the calling thread's block now (the next Get makes it zeroed again).
    static void Detach() { TheSlot().made = false; }

private:
    struct Slot {
        T block;
        bool made;
    };
    static Slot& TheSlot()
    {
        thread_local Slot slot{};
        return slot;
    }
};
