// Owned payloads of thread messages and calls posted to a thread.
//
// A text or a record travels to another thread as an owned object: PostThreadPayload hands it to
// the message, the receiver's handler takes it with TakeThreadPayload, and whoever ends up holding
// it frees it. A message that is dropped frees its payload: a failed post (no such thread, or it
// has ended), a queue that closes with the message in it (the thread ended, AfxEndThread), or a
// handler that does not take it. Plain messages (PostThreadMessage) carry no payload and cost no
// allocation.
#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/base/CString.h"
#include "platform/thread/ThreadTypes.h"

// The owned object of one message: its address, how to free it and its type.
class ThreadPayload {
public:
    ThreadPayload() = default;
    template <class T>
    explicit ThreadPayload(std::unique_ptr<T> object)
        : m_Object(object.release()), m_Delete(&Delete<T>), m_Type(&typeid(T))
    {
        if (!m_Object)
            m_Delete = nullptr, m_Type = nullptr;
    }
    ThreadPayload(ThreadPayload&& other) noexcept { Swap(other); }
    ThreadPayload& operator=(ThreadPayload&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Swap(other);
        }
        return *this;
    }
    ThreadPayload(const ThreadPayload&) = delete;
    ThreadPayload& operator=(const ThreadPayload&) = delete;
    ~ThreadPayload() { Reset(); }

    explicit operator bool() const { return m_Object != nullptr; }
    void* Get() const { return m_Object; }
    // Frees the object.
    void Reset()
    {
        if (m_Object)
            m_Delete(m_Object);
        m_Object = nullptr;
        m_Delete = nullptr;
        m_Type = nullptr;
    }
    // Gives the object up when it is of that type; null otherwise (the payload keeps it).
    void* Release(const std::type_info& type)
    {
        if (!m_Object || *m_Type != type)
            return nullptr;
        void* object = m_Object;
        m_Object = nullptr;
        m_Delete = nullptr;
        m_Type = nullptr;
        return object;
    }
    template <class T>
    std::unique_ptr<T> Release()
    {
        return std::unique_ptr<T>(static_cast<T*>(Release(typeid(T))));
    }

private:
    template <class T>
    static void Delete(void* object)
    {
        delete static_cast<T*>(object);
    }
    void Swap(ThreadPayload& other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        std::swap(m_Delete, other.m_Delete);
        std::swap(m_Type, other.m_Type);
    }

    void* m_Object = nullptr;
    void (*m_Delete)(void*) = nullptr;
    const std::type_info* m_Type = nullptr;
};

// Posts message to the thread with an owned payload; the message's lParam is the payload's address.
// False when there is no such thread (never was, or ended): the payload is freed then.
bool PostThreadPayload(DWORD threadId, UINT message, WPARAM wParam, ThreadPayload payload);
template <class T>
bool PostThreadPayload(DWORD threadId, UINT message, WPARAM wParam, std::unique_ptr<T> payload)
{
    return PostThreadPayload(threadId, message, wParam, ThreadPayload(std::move(payload)));
}
// A text as an owned copy; the handler takes it with TakeThreadPayload<CString>.
bool PostThreadText(DWORD threadId, UINT message, WPARAM wParam, const CString& text);

// In the handler of a message, on the receiving thread: takes the message's payload. Null when
// lParam is not the payload of the message being handled, it is not a T, or it was taken already.
// What the handler does not take is freed when it returns.
void* TakeThreadPayload(LPARAM lParam, const std::type_info& type);
template <class T>
std::unique_ptr<T> TakeThreadPayload(LPARAM lParam)
{
    return std::unique_ptr<T>(static_cast<T*>(TakeThreadPayload(lParam, typeid(T))));
}

// Runs call on the thread with that id, in order with the messages posted to it, when its loop
// dispatches it (CWinThread's loop and PumpMessages, or DispatchMessage). The caller does not wait.
// False when there is no such thread; a call that never runs is freed unrun.
bool PostThreadCall(DWORD threadId, std::function<void()> call);
