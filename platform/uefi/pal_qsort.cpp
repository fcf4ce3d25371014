// Sorting without a C runtime: a quicksort around the middle element.
// Elements that compare equal may change places, as with any qsort.
#include "platform/pal.h"

namespace {

void Swap(uint8_t* a, uint8_t* b, size_t size) {
    if (a == b) return;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

}  // namespace

void PalQSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    auto* items = static_cast<uint8_t*>(base);
    // The smaller side recurses and the larger one loops, so the depth
    // stays logarithmic whatever the order.
    while (count > 1) {
        uint8_t* last = items + (count - 1) * size;
        Swap(items + (count / 2) * size, last, size);
        size_t low = 0;
        for (size_t i = 0; i + 1 < count; ++i) {
            if (compare(items + i * size, last) <= 0) Swap(items + i * size, items + low++ * size, size);
        }
        Swap(items + low * size, last, size);
        const size_t right = count - low - 1;
        if (low < right) {
            PalQSort(items, low, size, compare);
            items += (low + 1) * size;
            count = right;
        } else {
            PalQSort(items + (low + 1) * size, right, size, compare);
            count = low;
        }
    }
}
