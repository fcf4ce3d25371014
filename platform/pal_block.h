// A block from PalMalloc owned by one scope: PalFree releases it when the
// scope ends, on whichever path it ends, so a function with several ways out
// frees in none of them. Like every PalMalloc block it starts zero-filled;
// when memory runs out it holds null, which the caller tests before use.
#pragma once

#include <stddef.h>

#include "platform/pal.h"

template <typename T>
class PalBlock {
public:
    // Room for count elements.
    explicit PalBlock(size_t count = 1) : block_(static_cast<T*>(PalMalloc(count * sizeof(T)))) {}
    // Holds nothing.
    PalBlock(decltype(nullptr)) : block_(nullptr) {}
    // Room for a record that runs past its declared size.
    static PalBlock Bytes(size_t bytes) { return PalBlock(static_cast<T*>(PalMalloc(bytes))); }

    ~PalBlock() { PalFree(block_); }
    PalBlock(const PalBlock&) = delete;
    PalBlock& operator=(const PalBlock&) = delete;
    PalBlock(PalBlock&& other) : block_(other.block_) { other.block_ = nullptr; }
    PalBlock& operator=(PalBlock&& other) {
        if (this != &other) {
            PalFree(block_);
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }

    T* get() const { return block_; }
    T* operator->() const { return block_; }
    T& operator*() const { return *block_; }
    T& operator[](size_t index) const { return block_[index]; }
    explicit operator bool() const { return block_ != nullptr; }
    // Hands the block to a new owner, who frees it with PalFree.
    T* Release() {
        T* block = block_;
        block_ = nullptr;
        return block;
    }

private:
    explicit PalBlock(T* block) : block_(block) {}
    T* block_;
};
