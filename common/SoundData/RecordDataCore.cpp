/*
 * Holds the bytes of one recording and the operations on them, built as layers that call down to
 * the one below. The lowest layer is a linear buffer whose oldest bytes are skipped by advancing
 * head; above it a non-zero ringCapacity turns the same buffer into a fixed ring. Range, file and
 * spectrum functions count offsets from the oldest byte and reach the memory through GetSegments,
 * which moves nothing, or GetData, which may rearrange a ring. The format is taken by SetData or
 * by an append to an empty store, and this also resets the frequency limits.
 */
#include "common/SoundData/RecordDataCore.h"

#include "common/DSP/Spectrum.h"
#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Memory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace SoundData {

// --- CRecordDataCoreBase --------------------------------------------------

CRecordDataCoreBase::CRecordDataCoreBase(const CRecordDataCoreBase& other)
    : format(other.format), data(other.data.data() + other.head, other.data.data() + other.data.size())
{
}

CRecordDataCoreBase& CRecordDataCoreBase::operator=(const CRecordDataCoreBase& other)
{
    if (this != &other) {
        // The copy holds the live bytes from head on, so no unfinished drop is carried over. If
        // its allocation throws, this object is still unchanged.
        CRecordDataCoreBase copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CRecordDataCoreBase::Clear()
{
    AbandonDrop();
    data.clear();
}

bool CRecordDataCoreBase::HasData() const { return data.size() > head; }

std::uint64_t CRecordDataCoreBase::GetDataSize() const { return data.size() - head; }

unsigned char* CRecordDataCoreBase::GetData() { return data.data() + head; }

void CRecordDataCoreBase::GetSegments(const unsigned char*& first, std::uint64_t& firstSize,
                                      const unsigned char*& second, std::uint64_t& secondSize) const
{
    first = data.size() > head ? data.data() + head : nullptr;
    firstSize = data.size() - head;
    second = nullptr;
    secondSize = 0;
}

void CRecordDataCoreBase::TakeFormat(const WAVEFORMATEX& newFormat)
{
    // The 16 bytes are the fields ahead of cbSize. With cbSize 0 no format extension is claimed.
    std::memcpy(&format, &newFormat, 16);
    format.cbSize = 0;
    OnFormatChanged();
}

bool CRecordDataCoreBase::AppendData(const WAVEFORMATEX& newFormat, ByteView bytes)
{
    if (!HasData())
        TakeFormat(newFormat);
    if (bytes.empty())
        return true;
    // The size is tested before the insertion, so one append may go past the limit and the
    // following one drops.
    if (data.size() - head > kLinearLimitBytes)
        BeginDrop();
    // The buffer grows to exactly the new size; for large recordings the
    // allocator extends the block in place instead of copying it.
    data.insert(data.end(), bytes.begin(), bytes.end());
    if (head || !retired.empty())
        DropStep(bytes.size());
    OnDataChanged();
    return true;
}

void CRecordDataCoreBase::BeginDrop()
{
    if (compacting || !retired.empty())
        SettleDrop(); // still busy with an earlier drop: only after huge appends
    // Dropping is just this step forward; no bytes move. A compaction starts once head has reached
    // kCompactAtBytes.
    head += kLinearDropBytes;
    if (head < kCompactAtBytes)
        return;
    const std::uint64_t live = data.size() - head;
    try {
        ByteVector fresh;
        fresh.reserve(static_cast<std::size_t>(live));
        moved.swap(fresh);
        compacting = true;
    } catch (const std::bad_alloc&) {
        CompactInPlace(); // no room for a second buffer
    }
}

// Spreads the cost of a drop over the appends: it copies live bytes into moved and hands the pages
// of dropped memory back. AppendData calls it after inserting, so the live size includes the new
// bytes.
void CRecordDataCoreBase::DropStep(std::uint64_t appended)
{
    if (compacting) {
        const std::uint64_t live = data.size() - head;
        // Copying at least twice what was appended lets the copy catch up with the growing data:
        // with 100 bytes added and at least 200 copied, the gap shrinks by 100 or more until it
        // closes. The second bound stops at the end of the live bytes.
        const std::uint64_t step = std::min(std::max(kCompactStepBytes, 2 * appended), live - moved.size());
        const unsigned char* from = data.data() + head + moved.size();
        try {
            moved.insert(moved.end(), from, from + step);
        } catch (const std::bad_alloc&) {
            CompactInPlace();
            return;
        }
        // retired is empty during a compaction, as BeginDrop settles an earlier one first. The
        // swaps below therefore leave the old buffer in retired, the copy in data and moved empty.
        // released is kept, because it counts bytes of that same old buffer.
        if (moved.size() == live) {
            // The copy becomes the data; the old buffer is given back over
            // the next appends.
            retired.swap(data);
            data.swap(moved);
            head = 0;
            compacting = false;
        }
    }
    unsigned char* old = retired.empty() ? data.data() : retired.data();
    // While the old buffer is still in use, the part before head may go; after retirement the
    // whole of it may. released marks how far this has come.
    const std::uint64_t limit = retired.empty() ? head : retired.size();
    if (released < limit) {
        const std::uint64_t n = std::min(std::max(kDropReleaseStepBytes, 4 * appended), limit - released);
        platform::ReleasePages(old + released, static_cast<std::size_t>(n));
        released += n;
    }
    if (!retired.empty() && released >= retired.size()) {
        ByteVector().swap(retired); // its pages are gone already
        released = 0;
    }
}

void CRecordDataCoreBase::CompactInPlace()
{
    const std::uint64_t live = data.size() - head;
    // The stretches overlap when more is live than was dropped, hence memmove. This path needs no
    // second buffer, which is why failed allocations end here.
    std::memmove(data.data(), data.data() + head, static_cast<std::size_t>(live));
    data.resize(static_cast<std::size_t>(live));
    head = 0;
    compacting = false;
    ByteVector().swap(moved);
    ByteVector().swap(retired);
    released = 0;
}

void CRecordDataCoreBase::SettleDrop()
{
    if (head) {
        // moved already has the first part of the live bytes, or none when no compaction was under
        // way; just the rest is added.
        const unsigned char* from = data.data() + head + moved.size();
        try {
            moved.insert(moved.end(), from, data.data() + data.size());
            data.swap(moved);
            head = 0;
        } catch (const std::bad_alloc&) {
            CompactInPlace();
        }
    }
    compacting = false;
    ByteVector().swap(moved);
    ByteVector().swap(retired);
    released = 0;
}

void CRecordDataCoreBase::AbandonDrop()
{
    if (head) {
        data.clear();
        head = 0;
    }
    compacting = false;
    ByteVector().swap(moved);
    ByteVector().swap(retired);
    released = 0;
}

bool CRecordDataCoreBase::AppendBytes(const WAVEFORMATEX& newFormat, const void* bytes, std::uint64_t size)
{
    auto* p = static_cast<unsigned char*>(const_cast<void*>(bytes)); // only read
    return AppendData(newFormat, ByteView(p, size ? p + size : p));
}

void CRecordDataCoreBase::SetData(const WAVEFORMATEX& newFormat, ByteVector& bytes)
{
    SettleDrop(); // the caller receives exactly the old bytes
    TakeFormat(newFormat);
    data.swap(bytes);
    if (!data.empty())
        OnDataChanged();
}

// --- CRecordDataCoreRingBuffer --------------------------------------------

void CRecordDataCoreRingBuffer::Clear()
{
    CRecordDataCoreBase::Clear();
    ringCapacity = 0;
    overwrite = true;
    readPosition = writePosition = 0;
    empty = true;
}

// Read and write position are equal both in an empty and in a full ring, so the empty flag tells
// the two apart.
bool CRecordDataCoreRingBuffer::HasData() const { return ringCapacity ? !empty : CRecordDataCoreBase::HasData(); }

std::uint64_t CRecordDataCoreRingBuffer::GetDataSize() const
{
    if (!ringCapacity)
        return CRecordDataCoreBase::GetDataSize();
    if (empty)
        return 0;
    return IsFull() ? ringCapacity : writePosition;
}

// Gives one contiguous block, oldest byte first, by rotating a wrapped ring in place. With
// capacity 10 and the oldest byte at 7, the 3 older bytes are set aside, the 7 newer ones move to
// offset 3 and the 3 go to the front. Pointers from an earlier GetSegments then show other bytes.
unsigned char* CRecordDataCoreRingBuffer::GetData()
{
    if (!ringCapacity)
        return CRecordDataCoreBase::GetData();
    if (readPosition == 0)
        return data.data();
    // Full with the oldest byte at r: [r, c) then [0, r). The shorter stretch
    // goes aside, the longer one moves to its place.
    unsigned char* p = data.data();
    const std::uint64_t c = ringCapacity, r = readPosition;
    const std::uint64_t older = c - r, newer = r;
    if (older <= newer) {
        ByteVector aside(p + r, p + c);
        std::memmove(p + older, p, newer);
        std::memcpy(p, aside.data(), older);
    } else {
        ByteVector aside(p, p + r);
        std::memmove(p, p + r, older);
        std::memcpy(p + older, aside.data(), newer);
    }
    // Equal positions with empty still false keep the ring full, now with the oldest byte at 0,
    // where the next overwriting append goes on.
    readPosition = writePosition = 0;
    return p;
}

void CRecordDataCoreRingBuffer::GetSegments(const unsigned char*& first, std::uint64_t& firstSize,
                                            const unsigned char*& second, std::uint64_t& secondSize) const
{
    if (!ringCapacity) {
        CRecordDataCoreBase::GetSegments(first, firstSize, second, secondSize);
        return;
    }
    first = second = nullptr;
    firstSize = secondSize = 0;
    if (empty)
        return;
    const unsigned char* p = data.data();
    if (!IsFull()) {
        first = p;
        firstSize = writePosition;
        return;
    }
    first = p + readPosition;
    firstSize = ringCapacity - readPosition;
    if (readPosition) {
        second = p;
        secondSize = readPosition;
    }
}

// Returns false when some bytes found no room, which happens only in a ring that does not
// overwrite. What did fit is kept.
bool CRecordDataCoreRingBuffer::AppendData(const WAVEFORMATEX& newFormat, ByteView bytes)
{
    if (!ringCapacity)
        return CRecordDataCoreBase::AppendData(newFormat, bytes);
    if (empty)
        TakeFormat(newFormat);
    if (bytes.empty())
        return true;

    const std::uint64_t c = ringCapacity, w = writePosition, n = bytes.size();
    unsigned char* p = data.data();
    const unsigned char* in = bytes.data();
    bool stored = true, all = true;
    if (overwrite) {
        const bool wasFull = IsFull();
        if (n >= c) {
            std::memcpy(p, in + (n - c), c);
            readPosition = writePosition = 0;
        } else if (w + n > c) {
            // Wraps: with c 10, w 8 and n 5, two bytes go to 8 and 9 and three to 0 to 2. Both
            // positions become 3, where the oldest byte now is.
            std::memcpy(p + w, in, c - w);
            std::memcpy(p, in + (c - w), n - (c - w));
            readPosition = writePosition = w + n - c;
        } else {
            std::memcpy(p + w, in, n);
            // Landing exactly on the end sets the write position to 0 and leaves the ring full.
            // The read position moves along only if the ring was full before, as otherwise nothing
            // old was overwritten.
            writePosition = w + n == c ? 0 : w + n;
            if (wasFull)
                readPosition = writePosition;
        }
    } else if (IsFull()) {
        stored = all = false;
    } else if (w + n > c) {
        // Just the bytes that fit are stored: with c 10, w 8 and n 5, two go in and three are
        // refused. The ring is then full and later appends store nothing.
        std::memcpy(p + w, in, c - w);
        writePosition = 0;
        all = false;
    } else {
        std::memcpy(p + w, in, n);
        writePosition = w + n == c ? 0 : w + n;
    }
    if (stored) {
        empty = false;
        OnDataChanged();
    }
    return all;
}

void CRecordDataCoreRingBuffer::SetData(const WAVEFORMATEX& newFormat, ByteVector& bytes)
{
    if (!ringCapacity) {
        CRecordDataCoreBase::SetData(newFormat, bytes);
        return;
    }
    // Setting the same capacity empties the ring, so the append takes the new format. Unlike in
    // the linear case, the caller's vector is not swapped.
    SetRingCapacity(ringCapacity, overwrite);
    AppendData(newFormat, bytes);
}

void CRecordDataCoreRingBuffer::SetRingCapacity(std::uint64_t bytes, bool overwriteWhenFull)
{
    AbandonDrop();
    const std::uint64_t align = format.nBlockAlign ? format.nBlockAlign : 1;
    // The end of the ring falls on a frame boundary this way: 1001 bytes at 4 per frame become
    // 1000. Less than one frame becomes 0, the linear form.
    bytes -= bytes % align;
    readPosition = writePosition = 0;
    empty = true;
    ringCapacity = bytes;
    if (bytes == 0) {
        data.clear();
        return;
    }
    overwrite = overwriteWhenFull;
    if (data.capacity() != bytes) {
        ByteVector ring(static_cast<std::size_t>(bytes)); // exactly the capacity, nothing more
        data.swap(ring);
    } else {
        data.resize(static_cast<std::size_t>(bytes));
    }
}

// --- CRecordDataCoreDataRange ---------------------------------------------

void CRecordDataCoreDataRange::Clear()
{
    CRecordDataCoreRingBuffer::Clear();
    rangeStart = 0.0;
    rangeEnd = 1.0;
    position = -1.0;
}

double CRecordDataCoreDataRange::GetDurationSeconds() const
{
    if (!format.nBlockAlign || !format.nSamplesPerSec)
        return 0.0;
    const std::uint64_t frames = (GetDataSize() + format.nBlockAlign - 1) / format.nBlockAlign;
    return static_cast<double>(frames) / format.nSamplesPerSec;
}

// Turns the two fractions into whole-frame byte offsets that span at least one frame, provided a
// frame is stored; otherwise both are 0. For 1000 bytes at 4 per frame, 0.25 to 0.5 gives 250 and
// 500, and so 248 and 500.
void CRecordDataCoreDataRange::GetRangeBytes(std::uint64_t& first, std::uint64_t& end) const
{
    first = end = 0;
    const std::uint64_t s = GetDataSize(), a = format.nBlockAlign;
    if (a == 0 || s < a)
        return;
    const double size = static_cast<double>(s);
    auto roundClamp = [&](double fraction) {
        const double v = std::round(size * fraction); // half away from zero
        return v <= 0 ? std::uint64_t{0} : v >= size ? s : static_cast<std::uint64_t>(v);
    };
    std::uint64_t f = std::min(roundClamp(rangeStart), s - a);
    f -= f % a;
    std::uint64_t e = std::min(roundClamp(rangeEnd), s);
    // A coinciding start and end, such as 800 and 800, become 800 and 804. This stays inside the
    // data because the start was held to s - a.
    e = std::max(e, f + a);
    e -= e % a;
    first = f;
    end = e;
}

// Offsets count from the oldest byte. With a first stretch of 3 bytes and a second of 7, the range
// 2 to 6 gives 1 byte from the first and 3 from the second. An empty range succeeds with null
// pointers.
bool CRecordDataCoreDataRange::MapRangeToSegments(std::uint64_t first, std::uint64_t end, const unsigned char*& p1,
                                                  std::uint64_t& n1, const unsigned char*& p2, std::uint64_t& n2) const
{
    p1 = p2 = nullptr;
    n1 = n2 = 0;
    const unsigned char *s1, *s2;
    std::uint64_t l1, l2;
    GetSegments(s1, l1, s2, l2);
    if (first > end || end > l1 + l2)
        return false;
    if (first == end)
        return true;
    if (end <= l1) {
        p1 = s1 + first;
        n1 = end - first;
    } else if (first >= l1) {
        p1 = s2 + (first - l1);
        n1 = end - first;
    } else {
        p1 = s1 + first;
        n1 = l1 - first;
        p2 = s2;
        n2 = end - l1;
    }
    return true;
}

bool CRecordDataCoreDataRange::GetRangeSegments(const unsigned char*& p1, std::uint64_t& n1, const unsigned char*& p2,
                                                std::uint64_t& n2) const
{
    std::uint64_t first, end;
    GetRangeBytes(first, end);
    return MapRangeToSegments(first, end, p1, n1, p2, n2);
}

// --- CRecordDataCoreFileIo ------------------------------------------------

void CRecordDataCoreFileIo::Clear()
{
    CRecordDataCoreDataRange::Clear();
    name.clear();
    modified = false;
}

bool CRecordDataCoreFileIo::ReadWaveFile(const std::string& path, GenericUtility::CProgressListener* listener)
{
    DSP::CWaveFile file;
    if (FAILED(file.Open(path, nullptr, DSP::WAVEFILE_READ)) || !file.GetFormat())
        return false;
    WAVEFORMATEX fileFormat{};
    std::memcpy(&fileFormat, file.GetFormat(), 16);
    // A rate of 0 from a file would divide by zero later.
    if (!DSP::IsSupportedExternalWaveFormat(fileFormat))
        return false;

    const std::uint64_t size = file.GetSize();
    const std::uint64_t align = fileFormat.nBlockAlign;
    const std::uint64_t block = align * 1024;
    // The file goes into a buffer of its own, so a failed or cancelled read leaves the recording
    // as it was.
    ByteVector bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (listener)
        listener->BeginStep(static_cast<std::int64_t>((size + block - 1) / block));
    std::uint64_t total = 0, fullBlocks = 0;
    while (total < size) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(block, size - total));
        if (FAILED(file.Read(bytes.data() + total, want, &got)))
            return false;
        total += got;
        if (total == size)
            break;
        if (got == block) {
            if (listener && !listener->Progress(static_cast<std::int64_t>(++fullBlocks)))
                return false;
            continue;
        }
        if (got % align == 0)
            break; // a short read of whole frames: keep what came
        return false;
    }
    file.Close();
    bytes.resize(static_cast<std::size_t>(total));
    if (listener)
        listener->EndStep();
    // Clear ends a ring mode, so SetData can swap the buffer in. It also wipes the name, hence the
    // assignment afterwards.
    Clear();
    SetData(fileFormat, bytes);
    modified = false;
    name = path;
    return true;
}

bool CRecordDataCoreFileIo::WriteWaveFile(const std::string& path, GenericUtility::CProgressListener* listener)
{
    if (!HasData())
        return false;
    const WAVEFORMATEX fileFormat = format;
    DSP::CWaveFile file;
    if (FAILED(file.Open(path, &fileFormat, DSP::WAVEFILE_WRITE)))
        return false;
    const unsigned char* bytes = GetData();
    std::uint64_t first, end;
    GetRangeBytes(first, end);

    // Without a listener the range goes in as few calls as the 32-bit sizes
    // allow.
    const std::uint64_t block = listener ? std::uint64_t{format.nBlockAlign} * 1024 : 0x40000000;
    const std::uint64_t total = end - first;
    const std::uint64_t blocks = (total + block - 1) / block;
    if (listener)
        listener->BeginStep(static_cast<std::int64_t>(blocks));
    bool ok = true;
    for (std::uint64_t i = 0; i < blocks && ok; ++i) {
        const std::uint64_t at = first + i * block;
        const DWORD n = static_cast<DWORD>(std::min(block, end - at));
        DWORD written = 0;
        ok = SUCCEEDED(file.Write(n, bytes + at, &written)) && written == n;
        if (ok && listener && !listener->Progress(static_cast<std::int64_t>(i)))
            ok = false;
    }
    if (!ok) {
        file.Abort(); // nothing reaches the path
        return false;
    }
    if (listener)
        listener->EndStep();
    if (FAILED(file.Close()))
        return false;
    modified = false;
    return true;
}

// --- CRecordDataCoreFreqRange ---------------------------------------------

void CRecordDataCoreFreqRange::OnFormatChanged()
{
    // A new format opens the band up to half the sample rate, so other limits have to be set after
    // the data.
    MinFrequency = defaultMinFrequency;
    MaxFrequency = static_cast<int>(format.nSamplesPerSec / 2);
}

void CRecordDataCoreFreqRange::Reset(int minFrequency, bool resetProfile)
{
    Clear();
    // This is only noted here and reaches MinFrequency when the next format is taken.
    defaultMinFrequency = minFrequency;
    if (resetProfile)
        ResetProfile();
}

// Finds the bins first to end - 1 that cover a frequency range, with K bins spread evenly from 0
// to half the sample rate. A limit between two bins widens the range to the outer one. For rate
// 8000 and K 5 the bins are 1000 Hz apart: 1500 to 2500 Hz gives g 1.5 and o 2.5, and so bins 1 to
// 3, while 1000 to 3000 Hz gives the same bins without widening.
void FrequencyBinRange(int minFrequency, int maxFrequency, std::uint32_t samplesPerSec, std::uint64_t K,
                       std::uint64_t& first, std::uint64_t& end)
{
    first = end = 0;
    const std::uint32_t nyquist = samplesPerSec / 2;
    if (K == 0 || nyquist == 0)
        return;
    const double f0 = minFrequency == 1 ? 0.0 : minFrequency;
    const double g = f0 * static_cast<double>(K - 1) / nyquist;
    const double o = maxFrequency * static_cast<double>(K - 1) / nyquist;
    const double kd = static_cast<double>(K);
    // Bounding by K handles limits above half the sample rate: for 5000 to 6000 Hz in that example
    // first and end are both 4, an empty range.
    const double a = std::min(std::ceil(g), kd);
    const double b = std::min(std::floor(o) + 1, kd);
    const double s = std::min(a, kd - 1);
    const double m = a < b ? b - a : 0;
    // A negative frequency counts from bin 0.
    const double from = std::max(0.0, s > 0 && s > g ? s - 1 : s);
    double to = s + m;
    if (to < kd - 1 && o != std::floor(o))
        to += 1;
    first = static_cast<std::uint64_t>(from);
    end = static_cast<std::uint64_t>(std::clamp(to, from, kd));
}

namespace {

// Text with every "\n" written as CR LF.
void AppendCrLfText(std::string& out, const std::string& text)
{
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}

// "%.6g" in the "C" locale, whatever the process locale is.
void AppendNumber(std::string& line, double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    line.append(buffer, r.ptr);
}

} // namespace

bool CRecordDataCoreFreqRange::SaveFrequencyData(const std::string& path, const std::string& header,
                                                 const DSP::AnalysisOptions& options,
                                                 GenericUtility::CProgressListener* listener)
{
    if (!HasData())
        return false;
    const unsigned char *p1, *p2;
    std::uint64_t n1, n2;
    GetRangeSegments(p1, n1, p2, n2);
    fast_stl::fast_vector<double> amplitude, phase, real, imaginary;
    DSP::DecodeTwoSegments(format, p1, static_cast<std::size_t>(n1), p2, static_cast<std::size_t>(n2), amplitude,
                           options.stereoOperation);
    // n counts the samples before the transform and N the values after it; the spectra are
    // computed with n, the bin frequencies with N.
    const std::size_t n = amplitude.size();
    DSP::ApplyWindowAndFFT(options, amplitude);
    const std::size_t N = amplitude.size();
    std::uint64_t first = 0, end = 0;
    if (N >= 2) {
        // amplitude is about to be replaced by the amplitude spectrum, so the raw transform is
        // copied first for the real and imaginary parts.
        real = amplitude;
        DSP::AmplitudePhaseSpectrum(n, amplitude, phase);
        DSP::RealImagSpectrum(n, real, imaginary);
        // N values give N / 2 + 1 bins from 0 Hz to half the sample rate. With fewer than 2 values
        // the range stays empty and the file holds just the header text.
        FrequencyBinRange(MinFrequency, MaxFrequency, format.nSamplesPerSec, N / 2 + 1, first, end);
    }

    // Through a temporary file renamed over the target when complete: a
    // failed or cancelled export leaves an existing file as it was.
    platform::CAtomicFile file;
    if (!file.Begin(path))
        return false;
    if (listener)
        listener->BeginStep(static_cast<std::int64_t>(end - first));
    std::string text;
    AppendCrLfText(text, header);
    constexpr std::size_t kFlushSize = 1 << 16;
    for (std::uint64_t k = first; k < end; ++k) {
        // Bin k lies at k × rate / N: bin 3 at a rate of 8000 and N 8 is 3000 Hz.
        AppendNumber(text, static_cast<double>(k) * format.nSamplesPerSec / static_cast<double>(N));
        for (double v : {amplitude[k], phase[k], real[k], imaginary[k]}) {
            text += ", ";
            AppendNumber(text, v);
        }
        text += "\r\n";
        if (text.size() >= kFlushSize) {
            if (!file.Write(text.data(), text.size()))
                return false;
            text.clear();
        }
        if (listener && !listener->Progress(static_cast<std::int64_t>(k - first)))
            return false;
    }
    if (!file.Write(text.data(), text.size()) || !file.Commit())
        return false;
    if (listener)
        listener->EndStep();
    return true;
}

} // namespace SoundData
