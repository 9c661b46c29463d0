/*
 * Scans a byte range window by window, joins neighbouring windows that reach the threshold into
 * stretches, and later saves each stretch to its own path. Analyze empties both lists, walks the
 * range and hands each finished stretch to AddPiece, which widens it, names it and puts it into
 * the short or the long list. The format, the bytes and the range must be set before Analyze runs.
 * Write relies on the stored byte offsets, so the current recording must still be the one that was
 * analysed.
 */
#include "Tools/PickUpJob.h"

#include "common/DSP/WaveFormat.h"
#include "common/SoundData/RecordData.h"
#include "platform/core/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Dialog {

namespace {

// A file is there for a write to replace: a name the system refuses, or
// one it may not look at, holds none.
bool Exists(const std::string& path)
{
    const platform::FileKind kind = platform::GetLinkStatus(path).kind;
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Unknown;
}

} // namespace

std::string PickUpPieceList::ListNames(bool existingOnly) const
{
    std::string text;
    int listed = 0;
    for (const PickUpPiece& piece : *this) {
        if (existingOnly && !Exists(piece.path))
            continue;
        // Tested after the filter and before the append, so the dots appear only when a fourth
        // name qualifies; exactly three names end without them.
        if (listed == 3)
            return text + "\r\n...";
        if (listed++)
            text += "\r\n";
        text += piece.path;
    }
    return text;
}

std::string PickUpPieceList::FirstNameTooLong() const
{
    for (const PickUpPiece& piece : *this)
        if (platform::IsNameTooLong(piece.path))
            return piece.path;
    return {};
}

bool PickUpPieceList::Write(SoundData::CRecordData& records, GenericUtility::CProgressListener* listener) const
{
    SoundData::CRecordDataCore& current = records.GetCurrent();
    // The range is kept as fractions of the data size. It is remembered here because the loop
    // moves it for every piece.
    const double from = current.rangeStart, to = current.rangeEnd;
    const double size = static_cast<double>(current.GetDataSize());
    // An empty recording fails at once, which also keeps the loop from dividing by zero.
    bool ok = size > 0;
    for (const PickUpPiece& piece : *this) {
        if (!ok)
            break;
        // Bytes 44100 to 88200 of 176400, for example, become the range 0.25 to 0.5.
        records.SetRange(piece.firstByte / size, piece.endByte / size);
        // The file goes through a temporary file: a cancel or a failure
        // leaves a file that was there before untouched.
        ok = records.SaveCurrent(piece.path, true, listener);
    }
    // Reached after success, failure and cancel alike, because the loop is left by break and not
    // by return.
    records.SetRange(from, to);
    return ok;
}

bool PickUpJob::Analyze(double threshold, unsigned intervalMs, unsigned durationMs, unsigned marginMs,
                        const std::string& prefix, const std::string& folder,
                        GenericUtility::CProgressListener* listener)
{
    shortPieces.clear();
    longPieces.clear();
    const std::uint64_t w = DSP::SecondsToBytes(*format, intervalMs * 0.001);
    const std::uint64_t d = DSP::SecondsToBytes(*format, durationMs * 0.001);
    const std::uint64_t m = DSP::SecondsToBytes(*format, marginMs * 0.001);
    const std::string pathPrefix = folder + prefix;
    // A window of zero bytes would never move p forward. The lists are already empty here, so the
    // result is "nothing found", not a cancel.
    if (w == 0 || endByte <= firstByte)
        return true;

    // Counts the whole windows; the extra step leaves room for a shorter last one.
    const std::uint64_t n = (endByte - firstByte) / w;
    if (listener)
        listener->BeginStep(static_cast<std::int64_t>(n + 1));
    // Start of the open loud stretch; run equal to p means none is open. With 100-byte windows
    // that are quiet, loud, loud, quiet, run becomes 100, stays there, and the fourth window adds
    // [100, 300) and sets run to 400.
    std::uint64_t run = firstByte;
    for (std::uint64_t p = firstByte, done = 1;; ++done) {
        const std::uint64_t q = std::min(p + w, endByte);
        double left = 0, right = 0;
        DSP::GetPeakLevels(*format, bytes + p, static_cast<std::size_t>(q - p), left, right);
        if (std::max(left, right) < threshold) {
            if (run < p)
                AddPiece(run, p, d, m, pathPrefix);
            run = q;
        } else if (q >= endByte) {
            // Sound that lasts to the end has no quiet window to close it, so the last window
            // does.
            AddPiece(run, q, d, m, pathPrefix);
        }
        if (q >= endByte) {
            if (listener) {
                listener->Progress(static_cast<std::int64_t>(n + 1));
                listener->EndStep();
            }
            return true;
        }
        if (listener && !listener->Progress(static_cast<std::int64_t>(done))) {
            listener->EndStep();
            return false;
        }
        p = q;
    }
}

void PickUpJob::AddPiece(std::uint64_t first, std::uint64_t end, std::uint64_t duration, std::uint64_t margin,
                         const std::string& pathPrefix)
{
    PickUpPiece piece;
    // The min keeps the unsigned subtraction from wrapping when the margin is larger than the
    // offset.
    piece.firstByte = static_cast<double>(first - std::min(first, margin));
    piece.endByte = static_cast<double>(std::min(end + margin, endByte));
    // Measured without the margin; a stretch of exactly the duration threshold counts as long.
    const bool isShort = end - first < duration;
    PickUpPieceList& list = isShort ? shortPieces : longPieces;

    const std::uint64_t align = format->nBlockAlign ? format->nBlockAlign : 1;
    // The time in the name is that of the sound itself, before widening. With 4-byte frames at
    // 44100 Hz, byte 176400 is frame 44100, so the first long piece ends in "_L0000_1000.wav".
    // Each list numbers its own pieces from 0.
    const double frame = static_cast<double>((first + align - 1) / align);
    const double ms = format->nSamplesPerSec ? std::round(frame / format->nSamplesPerSec * 1000.0) : 0.0;
    char name[64];
    std::snprintf(name, sizeof name, "_%c%04u_%u.wav", isShort ? 'S' : 'L', static_cast<unsigned>(list.size()),
                  static_cast<unsigned>(ms));
    piece.path = pathPrefix + name;
    list.push_back(std::move(piece));
}

} // namespace Dialog
