/*
 * Keeps the open recordings in a linked list together with an iterator to the current one, on
 * which the range, position and save calls work. The add functions share one course: append a
 * reset element, fill it, and on failure erase it again and return 0. That value cannot be
 * mistaken for a new index, because element 0 is the target. Adding leaves the current iterator
 * valid and unmoved, so selecting the new element is up to the caller.
 */
#include "common/SoundData/RecordData.h"

#include "common/DSP/WaveFormat.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/SharedMemory.h"
#include "common/WaveUtil/WaveFileEx.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

namespace SoundData {

// list is declared before current, so its first element exists when begin() is taken and current
// can be dereferenced from the start.
CRecordData::CRecordData() : list(1), current(list.begin()) {}

std::size_t CRecordData::GetCurrentIndex() const
{
    return static_cast<std::size_t>(std::distance(list.begin(), RecordList::const_iterator(current)));
}

CRecordDataCore* CRecordData::GetAt(std::size_t index)
{
    if (index >= list.size())
        return nullptr;
    return &*std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
}

void CRecordData::Select(std::size_t index)
{
    if (index < list.size())
        current = std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
}

void CRecordData::SetRange(double from, double to)
{
    current->rangeStart = std::clamp(from, 0.0, 1.0);
    // A to below from makes start and end coincide: 0.8 and 0.3 store 0.8 twice. GetRangeBytes
    // later widens this to one frame.
    current->rangeEnd = std::max(from, std::min(to, 1.0));
}

void CRecordData::GetRangeFrames(std::uint64_t& first, std::uint64_t& end) const
{
    current->GetRangeBytes(first, end);
    const std::uint64_t a = current->GetFormat().nBlockAlign;
    if (a) {
        first = (first + a - 1) / a;
        end = (end + a - 1) / a;
    }
}

void CRecordData::GetRangeSeconds(double& first, double& end) const
{
    std::uint64_t f, e;
    GetRangeFrames(f, e);
    const double rate = current->GetFormat().nSamplesPerSec;
    first = rate ? static_cast<double>(f) / rate : 0.0;
    end = rate ? static_cast<double>(e) / rate : 0.0;
}

void CRecordData::SetPosition(double seconds)
{
    if (seconds < 0) {
        current->position = -1.0;
        return;
    }
    current->position = std::min(seconds, current->GetDurationSeconds());
}

std::uint64_t CRecordData::SecondsToFrame(double seconds) const
{
    const std::uint64_t a = current->GetFormat().nBlockAlign;
    const double duration = current->GetDurationSeconds();
    if (!current->HasData() || !a || !(duration > 0))
        return 0;
    const double frames = static_cast<double>((current->GetDataSize() + a - 1) / a);
    // With 1000 frames over 2 s, 0.5 s gives 500 / 2 = 250. Negative times end as frame 0; times
    // past the duration are not limited here.
    const double v = std::round(seconds * frames / duration);
    return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

bool CRecordData::SaveCurrent(const std::string& path, bool keepModifiedMark,
                              GenericUtility::CProgressListener* listener)
{
    // WriteWaveFile clears the mark on success, so the old value is noted first.
    const bool was = current->modified;
    const bool ok = current->WriteWaveFile(path, listener);
    if (keepModifiedMark)
        current->modified = was;
    return ok;
}

// --- CRecordDataEx --------------------------------------------------------

void CRecordDataEx::PrepareRecording(const WAVEFORMATEX& format, bool flag)
{
    CRecordDataCore& target = list.front();
    target.Reset(flag ? 1 : 0);
    // An append of no bytes to an empty element takes over the format. It must come before
    // SetRingCapacity, which rounds the size down to whole frames of the format it finds.
    target.AppendBytes(format, nullptr, 0);
    // The sign carries the mode and the magnitude the length: -5000 asks for a 5 s ring that stops
    // when full.
    target.SetRingCapacity(DSP::SecondsToBytes(format, std::fabs(recordLength) * 0.001), recordLength >= 0);
}

void CRecordDataEx::PrepareHistory(const WAVEFORMATEX& format)
{
    history.Reset(defaultMinFrequency);
    history.AppendBytes(format, nullptr, 0);
    history.SetRingCapacity(historyBytes, true);
}

RecordList::iterator CRecordDataEx::AppendElement()
{
    list.emplace_back();
    auto element = std::prev(list.end());
    element->Reset(defaultMinFrequency);
    return element;
}

std::int64_t CRecordDataEx::IndexOf(RecordList::const_iterator element) const
{
    return std::distance(list.cbegin(), element);
}

std::int64_t CRecordDataEx::AddFromWaveFile(const std::string& path, bool unsaved,
                                            GenericUtility::CProgressListener* listener)
{
    // The search starts at element 1, so a match returns -1 or less and differs from the 0 of a
    // failure. Elements without a name do not match, so a file added as unsaved can be added
    // again.
    for (auto it = std::next(list.begin()); it != list.end(); ++it) {
        if (!it->name.empty() && it->name == path)
            return -IndexOf(it);
    }
    auto element = AppendElement();
    if (!element->ReadWaveFile(path, listener)) {
        list.erase(element);
        return 0;
    }
    if (unsaved) {
        element->name.clear();
        element->modified = true;
    }
    return IndexOf(element);
}

std::int64_t CRecordDataEx::AddFromWave(const WaveUtil::CWaveFileEx& wave)
{
    auto element = AppendElement();
    ByteVector bytes;
    bool ok = false;
    try {
        ok = DSP::IsSupportedExternalWaveFormat(wave.format) && wave.ToPCMBytes(bytes);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        list.erase(element);
        return 0;
    }
    element->Clear();
    element->SetData(wave.format, bytes);
    element->modified = true;
    return IndexOf(element);
}

std::int64_t CRecordDataEx::AddFromSharedMemory(Utils::CSharedMemory& block)
{
    auto element = AppendElement();
    bool ok = false;
    {
        // pcm points into the shared block, so the copy is made before the lock goes. A failed
        // allocation is handled like an unusable block.
        Utils::CSharedMemory::Lock lock(block);
        Utils::PcmBlockHeader header{};
        const unsigned char* pcm = nullptr;
        std::uint32_t size = 0;
        if (Utils::PcmBlock::Read(block, header, pcm, size)) {
            const WAVEFORMATEX format =
                DSP::MakeWaveFormat(header.channels, header.samplesPerSec, header.bitsPerSample);
            if (DSP::IsSupportedExternalWaveFormat(format)) {
                try {
                    ByteVector bytes;
                    Utils::PcmBlock::CopyPcm(pcm, size, bytes);
                    element->Clear();
                    element->SetData(format, bytes);
                    ok = true;
                } catch (const std::bad_alloc&) {
                }
            }
        }
    }
    if (!ok) {
        list.erase(element);
        return 0;
    }
    element->modified = true;
    return IndexOf(element);
}

bool CRecordDataEx::DuplicateRecordingTarget()
{
    if (list.empty())
        return false;
    const CRecordDataCore& target = list.front();
    const unsigned char *p1, *p2;
    std::uint64_t n1, n2;
    // A wrapped ring comes as two stretches with the oldest first; joined in this order they form
    // the linear copy.
    target.GetSegments(p1, n1, p2, n2);
    ByteVector bytes;
    bytes.reserve(static_cast<std::size_t>(n1 + n2));
    if (n1)
        bytes.insert(bytes.end(), p1, p1 + n1);
    if (n2)
        bytes.insert(bytes.end(), p2, p2 + n2);

    auto copy = AppendElement();
    // SetData takes the format, which resets MinFrequency and MaxFrequency, so the target's values
    // have to be copied after it. Appending to the list has left the target reference valid.
    copy->SetData(target.GetFormat(), bytes);
    copy->rangeStart = std::clamp(target.rangeStart, 0.0, 1.0);
    copy->rangeEnd = std::max(target.rangeStart, std::min(target.rangeEnd, 1.0));
    copy->SetOverwriteFlag(target.IsOverwriting());
    copy->MinFrequency = target.MinFrequency;
    copy->MaxFrequency = target.MaxFrequency;
    copy->TimeGraphMaxValue = target.TimeGraphMaxValue;
    copy->FrequencyGraphMinValue = target.FrequencyGraphMinValue;
    copy->FrequencyGraphMaxValue = target.FrequencyGraphMaxValue;
    copy->SonographMinValue = target.SonographMinValue;
    copy->SonographMaxValue = target.SonographMaxValue;
    copy->modified = true;
    return true;
}

bool ReorderRecordList(const std::vector<std::size_t>& order, RecordList& list)
{
    std::vector<RecordList::iterator> at;
    at.reserve(list.size());
    for (auto it = list.begin(); it != list.end(); ++it)
        at.push_back(it);
    std::vector<bool> used(list.size(), false);
    // The whole order is checked before an element moves, so a refusal leaves the list untouched.
    for (std::size_t index : order) {
        if (index >= at.size() || used[index])
            return false;
        used[index] = true;
    }
    RecordList rebuilt;
    // Splicing relinks the nodes without copying sound data, and the iterators in at remain valid.
    // Order 2, 0 on A, B, C gives C, A, and B is destroyed at the end.
    for (std::size_t index : order)
        rebuilt.splice(rebuilt.end(), list, at[index]);
    list.swap(rebuilt); // the elements not named go with `rebuilt`
    return true;
}

} // namespace SoundData
