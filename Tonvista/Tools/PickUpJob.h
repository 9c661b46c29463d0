// The cut-out of sounding stretches: finds the stretches of a recording's
// shown range whose peak level reaches a threshold, sorts them into short and
// long ones and writes each, widened by a margin, as a WAV file. No window:
// the command of the main window drives it.
#pragma once

#include "common/GenericUtility/ProgressListener.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SoundData {
class CRecordData;
}

namespace Dialog {

struct PickUpPiece {
    double firstByte = 0; // from the start of the recording, margin included
    double endByte = 0;   // exclusive, margin included
    std::string path;
};

class PickUpPieceList : public std::vector<PickUpPiece> {
public:
    // The paths in order (with existingOnly just those whose file exists),
    // joined by "\r\n"; at most three, then "\r\n...".
    std::string ListNames(bool existingOnly) const;
    // The first path the system refuses as a name (too long); empty when
    // every one may be made.
    std::string FirstNameTooLong() const;
    // Saves the current recording's piece ranges to their paths, its range
    // and unsaved mark kept; stops at the first failure or cancel. A file
    // that was there before stays as it was when its piece fails.
    bool Write(SoundData::CRecordData& records, GenericUtility::CProgressListener* listener) const;
};

class PickUpJob {
public:
    // False only when the user cancelled. folder ends with "/".
    bool Analyze(double threshold, unsigned intervalMs, unsigned durationMs, unsigned marginMs,
                 const std::string& prefix, const std::string& folder, GenericUtility::CProgressListener* listener);
    // Records the stretch [first, end) of the analysed range.
    void AddPiece(std::uint64_t first, std::uint64_t end, std::uint64_t duration, std::uint64_t margin,
                  const std::string& pathPrefix);

    const WAVEFORMATEX* format = nullptr;
    const unsigned char* bytes = nullptr; // the recording's bytes in time order
    std::uint64_t firstByte = 0;          // the analysed (shown) range
    std::uint64_t endByte = 0;
    PickUpPieceList shortPieces;
    PickUpPieceList longPieces;
};

} // namespace Dialog
