// What the tools say of a FEN argument that cannot be set up: one text per
// kind of refusal, the same in every tool.
#pragma once

#include "notation/fen.h"

namespace tools {

// The fault of a FEN argument, or nullptr when it was set up.
inline const char* fen_fault(notation::FenRecord r) {
    using notation::FenRecord;
    switch (r) {
        case FenRecord::SET_UP: break;
        case FenRecord::FIELD_COUNT: return "the FEN needs 4 to 6 fields";
        case FenRecord::SIDE: return "the side to move must be w or b";
        case FenRecord::REFUSED: return "cannot read the FEN";
        case FenRecord::NOT_PLAYABLE: return "the FEN is no playable position";
    }
    return nullptr;
}

}  // namespace tools
