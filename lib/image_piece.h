// The piece a firmware upload or download frame moves, placed as the
// adapter's generation has it.
#pragma once

#include <stdint.h>

#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"

// Writes the piece's offset and length into a zeroed frame of at least
// svc::image::kPreviousSize bytes; returns the frame's size, which is also
// where its data element belongs.
inline uint32_t PlaceImagePiece(uint8_t* frame, bool currentGeneration, uint32_t offset, uint32_t length) {
    namespace piece = svc::image;
    if (currentGeneration) {
        wire::Put32(frame, piece::kCurrentOffset, offset);
        wire::Put32(frame, piece::kCurrentLength, length);
        return piece::kCurrentSize;
    }
    wire::Put8(frame, piece::kPreviousDetailsLength, piece::kDetailsLength);
    wire::Put32(frame, piece::kPreviousOffset, offset);
    wire::Put32(frame, piece::kPreviousLength, length);
    return piece::kPreviousSize;
}
