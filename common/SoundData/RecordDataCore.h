// One recording held in memory: its format and PCM bytes in a growing linear
// buffer or a ring of fixed capacity, the selected range and position, the
// file name with a modified flag, and the display profile.
//
// Built as a chain of classes, each adding one concern:
//   CRecordDataCoreBase        format and linear buffer
//   CRecordDataCoreRingBuffer  ring mode
//   CRecordDataCoreDataRange   selected range and position
//   CRecordDataCoreFileIo      name, modified flag, WAV files, spectrum export
//   CRecordDataCoreFreqRange   display profile
//   CRecordDataCore
// Objects are held by value and used by the UI thread only. GetData puts a
// ring in order in place, so it must not run while another thread reads the
// segments.
#pragma once

#include "common/DSP/AnalysisOptions.h"
#include "common/GenericUtility/ProgressListener.h"
#include "common/SoundData/DataProfile.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace SoundData {

using ByteVector = fast_stl::fast_vector<unsigned char>;
using ByteView = fast_stl::fast_vector_ref<unsigned char>;

class CRecordDataCoreBase {
public:
    // A linear recording past this size drops its oldest kLinearDropBytes
    // before appending.
    static constexpr std::uint64_t kLinearLimitBytes = 0x1FFFFFFF;
    static constexpr std::uint64_t kLinearDropBytes = 0x10000000;
    // Moving the newest 256 MiB to the front at once would stall the capture
    // for tens of milliseconds. A drop only moves the start of the bytes in
    // use forward and gives the memory of the dropped bytes back in steps of
    // kDropReleaseStepBytes per append (at least four times the appended
    // bytes). Once the dropped bytes reach kCompactAtBytes of address space,
    // the bytes in use are copied to an exact-size buffer of their own in
    // steps of kCompactStepBytes per append (at least twice the appended
    // bytes), and the old buffer is given back in steps as well.
    static constexpr std::uint64_t kDropReleaseStepBytes = 8u << 20;
    static constexpr std::uint64_t kCompactAtBytes = 4 * kLinearDropBytes;
    static constexpr std::uint64_t kCompactStepBytes = 2u << 20;

    CRecordDataCoreBase() = default;
    // A copy holds the bytes in use only, with capacity equal to its size.
    CRecordDataCoreBase(const CRecordDataCoreBase& other);
    CRecordDataCoreBase& operator=(const CRecordDataCoreBase& other);
    CRecordDataCoreBase(CRecordDataCoreBase&&) noexcept = default;
    CRecordDataCoreBase& operator=(CRecordDataCoreBase&&) noexcept = default;

    virtual void Clear();
    virtual bool HasData() const;
    virtual std::uint64_t GetDataSize() const;
    // The bytes in order (a ring is put in order first).
    virtual unsigned char* GetData();
    // The bytes in use as up to two stretches, oldest first; an unused one
    // is (null, 0).
    virtual void GetSegments(const unsigned char*& first, std::uint64_t& firstSize, const unsigned char*& second,
                             std::uint64_t& secondSize) const;
    // An empty recording first takes the format. False only when a stopping
    // ring could not store all bytes.
    virtual bool AppendData(const WAVEFORMATEX& format, ByteView bytes);
    // Linear: takes the format and swaps the bytes with the caller's vector.
    // Ring: empties the ring and appends a copy of the bytes.
    virtual void SetData(const WAVEFORMATEX& format, ByteVector& bytes);
    virtual void OnDataChanged() {}
    virtual void OnFormatChanged() {}

    // AppendData over bytes the caller keeps.
    bool AppendBytes(const WAVEFORMATEX& format, const void* bytes, std::uint64_t size);

    const WAVEFORMATEX& GetFormat() const { return format; }
    // True from the drop that reaches kCompactAtBytes until the bytes in use
    // have their own buffer.
    bool IsCompacting() const { return compacting; }

protected:
    // Takes the first 16 bytes of the format (cbSize 0) and announces it.
    void TakeFormat(const WAVEFORMATEX& newFormat);
    // Ends the work of past drops at once: afterwards the data vector holds
    // exactly the bytes in use.
    void SettleDrop();
    // Forgets the work of past drops together with the bytes (for a new ring
    // or a cleared recording).
    void AbandonDrop();

    WAVEFORMATEX format{};
    // Linear mode: the bytes in use are data[head, size); head is the size
    // of the dropped bytes not yet compacted away (see kCompactAtBytes).
    ByteVector data;

private:
    void BeginDrop();
    void DropStep(std::uint64_t appended);
    void CompactInPlace();

    // Dropped bytes still at the front of the data.
    std::uint64_t head = 0;
    // While compacting: the bytes in use copied so far, from data[head] on;
    // becomes the data when complete.
    bool compacting = false;
    ByteVector moved;
    // The previous buffer after a compaction, waiting to be given back.
    ByteVector retired;
    // Bytes from the start of the data (or of the retired buffer, once there
    // is one) whose memory has been given back.
    std::uint64_t released = 0;
};

class CRecordDataCoreRingBuffer : public CRecordDataCoreBase {
public:
    void Clear() override;
    bool HasData() const override;
    std::uint64_t GetDataSize() const override;
    unsigned char* GetData() override;
    void GetSegments(const unsigned char*& first, std::uint64_t& firstSize, const unsigned char*& second,
                     std::uint64_t& secondSize) const override;
    bool AppendData(const WAVEFORMATEX& format, ByteView bytes) override;
    void SetData(const WAVEFORMATEX& format, ByteVector& bytes) override;

    // bytes rounded down to whole frames; 0 makes the recording linear.
    // Empties the data.
    void SetRingCapacity(std::uint64_t bytes, bool overwrite);

    bool IsRing() const { return ringCapacity != 0; }
    std::uint64_t GetRingCapacity() const { return ringCapacity; }
    bool IsOverwriting() const { return overwrite; }
    // The flag alone, as a copy of a ring keeps it; the mode stays.
    void SetOverwriteFlag(bool value) { overwrite = value; }
    std::uint64_t GetReadPosition() const { return readPosition; }
    std::uint64_t GetWritePosition() const { return writePosition; }

protected:
    bool IsFull() const { return !empty && readPosition == writePosition; }

    bool overwrite = true;
    std::uint64_t ringCapacity = 0;
    std::uint64_t readPosition = 0;
    std::uint64_t writePosition = 0;
    bool empty = true;
};

class CRecordDataCoreDataRange : public CRecordDataCoreRingBuffer {
public:
    void Clear() override;

    // ceil(bytes / nBlockAlign) / nSamplesPerSec.
    double GetDurationSeconds() const;
    // The selected range as byte offsets of the ordered data, whole frames,
    // at least one frame; (0, 0) without a whole frame of data.
    void GetRangeBytes(std::uint64_t& first, std::uint64_t& end) const;
    // A byte range of the ordered data as up to two stretches of the
    // segments; false (and nulls) for a range outside the data.
    bool MapRangeToSegments(std::uint64_t first, std::uint64_t end, const unsigned char*& p1, std::uint64_t& n1,
                            const unsigned char*& p2, std::uint64_t& n2) const;
    bool GetRangeSegments(const unsigned char*& p1, std::uint64_t& n1, const unsigned char*& p2,
                          std::uint64_t& n2) const;

    double rangeStart = 0.0; // fraction of the data, 0 to 1
    double rangeEnd = 1.0;
    double position = -1.0; // seconds; -1 none
};

class CRecordDataCoreFileIo : public CRecordDataCoreDataRange {
public:
    void Clear() override;
    void OnDataChanged() override { modified = true; }

    // Reads a WAV file into the recording; on any failure or cancel the
    // recording is unchanged.
    bool ReadWaveFile(const std::string& path, GenericUtility::CProgressListener* listener);
    // Writes the selected range; on failure or cancel nothing is left at the
    // path (an existing file there stays as it was).
    bool WriteWaveFile(const std::string& path, GenericUtility::CProgressListener* listener);

    std::string name; // UTF-8 path; empty = unnamed
    bool modified = false;
};

class CRecordDataCoreFreqRange : public CRecordDataCoreFileIo, public CDataProfile {
public:
    void OnFormatChanged() override;
    virtual void Reset(int minFrequency, bool resetProfile);
    virtual void Reset(int minFrequency) { Reset(minFrequency, true); }

    // The spectrum of the selected range as text: the header as given, then
    // "%.6g, %.6g, %.6g, %.6g, %.6g" (frequency, amplitude, phase, real,
    // imaginary) per bin of the profile's frequency range; every line end is
    // CR LF, numbers are formatted in the "C" locale.
    bool SaveFrequencyData(const std::string& path, const std::string& header, const DSP::AnalysisOptions& options,
                           GenericUtility::CProgressListener* listener);

    int GetDefaultMinFrequency() const { return defaultMinFrequency; }

protected:
    int defaultMinFrequency = 20;
};

class CRecordDataCore : public CRecordDataCoreFreqRange {};

// The run of bins [first, end) of K = N/2 + 1 that covers the profile's
// frequency range (MinFrequency 1 counting as 0 Hz).
void FrequencyBinRange(int minFrequency, int maxFrequency, std::uint32_t samplesPerSec, std::uint64_t K,
                       std::uint64_t& first, std::uint64_t& end);

} // namespace SoundData
