/*
 * Keeps a record for each file opened on the control device and returns what that file still holds
 * when it goes. The record hangs on the file's FsContext and on the context's client list, which
 * ClientLock guards. OUT opens are counted in the record, while IN readers are found by their
 * Owner in the engine's list. Where both locks are needed, ClientLock is taken first and the IN
 * lock inside it.
 */
#include "driver/control/ControlClients.h"

#include "driver/CDeviceContext.h"
#include "driver/PoolNew.h"
#include "driver/control/ControlDevice.h"

namespace tqmx {

namespace {

constexpr ULONG TAG_CLIENT = PoolTag("TqCl");

// What the client holds goes back: its OUT opens and its readers. ClientLock held.
void ReleaseHoldingsLocked(CDeviceContext* context, CControlClient* client)
{
    CBulkOut& out = context->Usb.Out();
    for (; client->OutOpens > 0; --client->OutOpens)
        out.Slot.Close();
    CBulkIn& in = context->Usb.In();
    CByteRing* taken = nullptr;
    {
        CSpinLockGuard guard(&in.Lock);
        // The link points at the pointer to the current reader, so the head needs no special case.
        // With A, B, C listed and A and C owned, the list keeps B and taken becomes C, A.
        for (CByteRing** link = &in.List.Head; *link;) {
            CByteRing* reader = *link;
            if (reader->Owner == client) {
                *link = reader->Next;
                reader->Next = taken;
                taken = reader;
            } else {
                link = &reader->Next;
            }
        }
    }
    while (taken) {
        CByteRing* reader = taken;
        taken = reader->Next;
        FreeClientReader(reader);
        // Each reader was paid for with one List.Open, so one Close is due for each. Both this and
        // the freeing happen after the IN lock is left.
        in.List.Close();
    }
}

} // namespace

CControlClient* ControlClientOf(IO_STACK_LOCATION* stack)
{
    if (!stack || !stack->FileObject)
        return nullptr;
    return static_cast<CControlClient*>(stack->FileObject->FsContext);
}

bool AttachControlClient(CDeviceContext* context, FILE_OBJECT* file)
{
    // Without a file object the create succeeds but has no record, and ControlClientOf later
    // yields null for it.
    if (!file)
        return true;
    auto* client = PoolNew<CControlClient>(NonPagedPool, TAG_CLIENT, true);
    if (!client)
        return false;
    client->File = file;
    {
        CSpinLockGuard guard(&context->ClientLock);
        client->Next = context->Clients;
        context->Clients = client;
    }
    file->FsContext = client;
    return true;
}

void DetachControlClient(CDeviceContext* context, FILE_OBJECT* file)
{
    // A cleared FsContext makes a second call for the same file do nothing.
    if (!file || !file->FsContext)
        return;
    auto* client = static_cast<CControlClient*>(file->FsContext);
    {
        CSpinLockGuard guard(&context->ClientLock);
        ReleaseHoldingsLocked(context, client);
        for (CControlClient** link = &context->Clients; *link; link = &(*link)->Next)
            if (*link == client) {
                *link = client->Next;
                break;
            }
    }
    file->FsContext = nullptr;
    PoolDelete(client);
}

void ReleaseAllControlClients(CDeviceContext* context)
{
    CSpinLockGuard guard(&context->ClientLock);
    // The records stay linked. A later detach finds a count of 0 and no readers, so nothing is
    // given back twice.
    for (CControlClient* client = context->Clients; client; client = client->Next)
        ReleaseHoldingsLocked(context, client);
}

void FreeControlClients(CDeviceContext* context)
{
    CControlClient* clients;
    {
        CSpinLockGuard guard(&context->ClientLock);
        for (CControlClient* client = context->Clients; client; client = client->Next)
            ReleaseHoldingsLocked(context, client);
        clients = context->Clients;
        context->Clients = nullptr;
    }
    while (clients) {
        CControlClient* client = clients;
        clients = client->Next;
        // The file can outlive the record, so its pointer is cleared before the record is freed.
        if (client->File)
            client->File->FsContext = nullptr;
        PoolDelete(client);
    }
}

void AddClientOutOpen(CDeviceContext* context, CControlClient* client)
{
    CSpinLockGuard guard(&context->ClientLock);
    ++client->OutOpens;
}

bool TakeClientOutOpen(CDeviceContext* context, CControlClient* client)
{
    CSpinLockGuard guard(&context->ClientLock);
    // Test and decrement share one lock hold, so two closes cannot both use up the same open.
    if (client->OutOpens <= 0)
        return false;
    --client->OutOpens;
    return true;
}

} // namespace tqmx
