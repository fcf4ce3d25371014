/*
 * Copies between this process's memory and caller-given addresses by aiming
 * process_vm_readv/writev at its own pid, so an unmapped or protected address makes the call fail
 * or come up short instead of faulting. Single areas go through Transfer. Batches go through
 * TransferMany, which packs up to eight areas into one system call.
 */
#include "emu/driver/user_memory.h"

#include <sys/uio.h>
#include <unistd.h>

namespace emu {

namespace {

// process_vm_readv/writev on our own process is the copy_from_user and
// copy_to_user of user space: the kernel checks every page.
bool Transfer(uint64_t address, void* local, size_t length, bool toUser) {
    // An empty copy succeeds without looking at the address, even a null one.
    if (length == 0) return true;
    if (address == 0) return false;
    struct iovec mine = {local, length};
    struct iovec theirs = {reinterpret_cast<void*>(static_cast<uintptr_t>(address)), length};
    ssize_t n = toUser ? process_vm_writev(getpid(), &mine, 1, &theirs, 1, 0)
                       : process_vm_readv(getpid(), &mine, 1, &theirs, 1, 0);
    // A short count is a failure, though some bytes may already have been copied.
    return n == static_cast<ssize_t>(length);
}

}  // namespace

bool CopyFromUser(uint64_t address, size_t length, Bytes& out) {
    out.assign(length, 0);
    return Transfer(address, out.data(), length, false);
}

bool CopyToUser(uint64_t address, const Bytes& data) {
    // The copy gives the iovec a non-const buffer to point at.
    Bytes copy = data;
    return Transfer(address, copy.data(), copy.size(), true);
}

namespace {

bool TransferMany(std::initializer_list<UserSpan> spans, bool toUser) {
    struct iovec mine[8], theirs[8];
    int n = 0;
    size_t total = 0;
    for (const UserSpan& s : spans) {
        // Each read buffer is sized before any check, so buffers ahead of a failing area are
        // already zero-filled.
        if (!toUser) s.data->assign(s.length, 0);
        size_t length = toUser ? s.data->size() : s.length;
        if (length == 0) continue;
        // Empty areas are skipped and do not count toward the eight. A null address or a ninth
        // area fails the whole batch.
        if (s.address == 0 || n == 8) return false;
        mine[n] = {s.data->data(), length};
        theirs[n] = {reinterpret_cast<void*>(static_cast<uintptr_t>(s.address)), length};
        total += length;
        ++n;
    }
    if (n == 0) return true;
    ssize_t done = toUser ? process_vm_writev(getpid(), mine, n, theirs, n, 0)
                          : process_vm_readv(getpid(), mine, n, theirs, n, 0);
    return done == static_cast<ssize_t>(total);
}

}  // namespace

bool CopyFromUser(std::initializer_list<UserSpan> spans) { return TransferMany(spans, false); }

bool CopyToUser(std::initializer_list<UserSpan> spans) { return TransferMany(spans, true); }

}  // namespace emu
