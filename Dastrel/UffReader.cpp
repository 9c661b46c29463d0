#include "Dastrel/UffReader.h"

#include "Dastrel/FieldScanner.h"
#include "common/GenericUtility/ProcessorInfo.h"
#include "common/WaveUtil/BackgroundJob.h"
#include "platform/core/FileReader.h"
#include "platform/core/MappedFile.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Dastrel {

namespace {

int ScanRecord6(std::string_view line, Dataset58& d, int& functionType)
{
    FieldScanner s(line);
    int n = 0;
    if (!s.Int(5, functionType))
        return n;
    ++n;
    if (!s.Int(10, d.functionId))
        return n;
    ++n;
    if (!s.Int(5, d.versionNumber))
        return n;
    ++n;
    if (!s.Int(10, d.loadCaseId))
        return n;
    ++n;
    if (!s.String(10, d.responseEntityName))
        return n;
    ++n;
    if (!s.String(10, d.responseNode))
        return n;
    ++n;
    if (!s.Int(4, d.responseDirection))
        return n;
    ++n;
    if (!s.String(10, d.referenceEntityName))
        return n;
    ++n;
    if (!s.String(10, d.referenceNode))
        return n;
    ++n;
    if (!s.Int(4, d.referenceDirection))
        return n;
    return ++n;
}

int ScanRecord7(std::string_view line, Dataset58& d)
{
    FieldScanner s(line);
    int n = 0;
    for (int* v : {&d.ordinateDataType, &d.numberOfValues, &d.abscissaSpacing}) {
        if (!s.Int(10, *v))
            return n;
        ++n;
    }
    for (double* v : {&d.abscissaMinimum, &d.abscissaIncrement, &d.zAxisValue}) {
        if (!s.Double(13, *v))
            return n;
        ++n;
    }
    return n;
}

ValueLayout LayoutOf(const Dataset58& d)
{
    const std::size_t n = d.numberOfValues > 0 ? static_cast<std::size_t>(d.numberOfValues) : 0;
    const std::size_t k = d.ordinateDataType == 2 ? 6 : 4;
    return ValueLayout{n, k, d.ordinateDataType == 2 ? 13 : 20, (n + k - 1) / k};
}

// The most lines a dataset 58 whose record 7 this is can have and still be
// converted: its 11 records and the data lines of the values it declares.
// One that does not scan, or declares a negative count, allows none past
// the records.
std::size_t LinesAllowed(std::string_view record7)
{
    Dataset58 d;
    if (ScanRecord7(record7, d) < 6 || d.numberOfValues < 0)
        return 11;
    return 11 + LayoutOf(d).lines;
}

int ScanCharacteristics(std::string_view line, DataCharacteristics& c)
{
    FieldScanner s(line);
    int n = 0;
    if (!s.Int(10, c.specificDataType))
        return n;
    ++n;
    for (int* v : {&c.lengthUnitsExponent, &c.forceUnitsExponent, &c.temperatureUnitsExponent}) {
        if (!s.Int(5, *v))
            return n;
        ++n;
    }
    if (!s.String(20, c.axisLabel))
        return n;
    ++n;
    if (!s.String(20, c.axisUnitsLabel))
        return n;
    return ++n;
}

constexpr std::size_t kDropLines = std::size_t{1} << 15;

// What becomes of the text of the data lines once their values are read.
enum class TextAfterScan : std::uint8_t { Keep, Drop };

// Scans data lines [first, last) into values (those of line first at out),
// perLine to a line. False when a line yields another count than its share of
// the values.
bool ScanValueLines(const Lines& lines, const ValueLayout& v, std::size_t first, std::size_t last, double* out,
                    TextAfterScan after)
{
    const std::size_t lastCount = v.count % v.perLine != 0 ? v.count % v.perLine : v.perLine;
    // The text behind is given back as the values grow, so that a long
    // dataset never holds both whole.
    std::size_t kept = first;
    for (std::size_t i = first; i < last; ++i, out += v.perLine) {
        if (after == TextAfterScan::Drop && i - kept == kDropLines) {
            lines.Drop(11 + kept, 11 + i);
            kept = i;
        }
        const std::size_t expected = i + 1 == v.lines ? lastCount : v.perLine;
        FieldScanner s(lines[11 + i]);
        std::size_t got = 0;
        double x = 0;
        while (got < v.perLine && s.Double(v.width, x)) {
            if (got < expected)
                out[got] = x;
            ++got;
        }
        if (got != expected)
            return false;
    }
    if (after == TextAfterScan::Drop)
        lines.Drop(11 + kept, 11 + last);
    return true;
}

// Long datasets are scanned on several threads, a run of lines each: the
// lines are independent, and the scanning costs more than reading the file.
constexpr std::size_t kLinesPerThread = std::size_t{1} << 15;
constexpr std::size_t kMaxScanThreads = 8;

bool ScanValues(const Lines& lines, const ValueLayout& v, double* values)
{
    const std::size_t processors = GenericUtility::GetProcessorInfo().maskBits;
    const std::size_t parts =
        std::clamp<std::size_t>(v.lines / kLinesPerThread, 1, std::clamp<std::size_t>(processors, 1, kMaxScanThreads));
    if (parts == 1)
        return ScanValueLines(lines, v, 0, v.lines, values, TextAfterScan::Drop);
    std::vector<char> ok(parts, 0);
    // After ok: the jobs are waited for before what they write goes away.
    std::vector<std::unique_ptr<WaveUtil::CBackgroundJob>> jobs;
    const std::size_t step = (v.lines + parts - 1) / parts;
    for (std::size_t p = 1; p < parts; ++p) {
        const std::size_t first = std::min(v.lines, p * step);
        const std::size_t last = std::min(v.lines, first + step);
        jobs.push_back(std::make_unique<WaveUtil::CBackgroundJob>());
        jobs.back()->Start([&, p, first, last] {
            ok[p] = ScanValueLines(lines, v, first, last, values + first * v.perLine, TextAfterScan::Drop);
        });
    }
    ok[0] = ScanValueLines(lines, v, 0, std::min(v.lines, step), values, TextAfterScan::Drop);
    for (auto& job : jobs)
        job->Wait();
    return std::all_of(ok.begin(), ok.end(), [](char b) { return b != 0; });
}

} // namespace

// The text of a whole UFF file, and where each dataset line lies in it.
class LineStore {
public:
    std::shared_ptr<const void> owner;              // keeps the text alive
    const platform::CMappedFile* mapping = nullptr; // the owner, when the text is a mapped file
    const char* text = nullptr;
    std::size_t size = 0;
    // Where each line lies, in three bytes a line: lines go in blocks of
    // kBlock, each with the start of its first line, and a line's start is
    // its offset from there. A dataset begins a block of its own, so the
    // lines of a block follow one another, pieces of at most 255 bytes,
    // and their offsets fit 16 bits.
    static constexpr std::size_t kBlock = 64;
    fast_stl::fast_vector<std::uint64_t> blockStarts;
    fast_stl::fast_vector<std::uint16_t> offsets;
    fast_stl::fast_vector<std::uint8_t> lengths; // a piece holds at most 255 characters

    std::size_t Count() const { return lengths.size(); }
    std::uint64_t Start(std::size_t i) const { return blockStarts[i / kBlock] + offsets[i]; }
    std::string_view Line(std::size_t i) const { return {text + Start(i), lengths[i]}; }

    void Reserve(std::size_t lines)
    {
        blockStarts.reserve(lines / kBlock + 16);
        offsets.reserve(lines + kBlock);
        lengths.reserve(lines + kBlock);
    }
    // The index of the next line added, the first of a new block.
    std::size_t BeginBlock()
    {
        while (Count() % kBlock != 0) {
            offsets.push_back(0);
            lengths.push_back(0);
        }
        return Count();
    }
    // The text of the lines from `line` on (the first of a block) has moved
    // `by` bytes towards the start.
    void MoveBack(std::size_t line, std::uint64_t by)
    {
        for (std::size_t b = line / kBlock; b < blockStarts.size(); ++b)
            blockStarts[b] -= by;
    }
    // No line is wanted any more.
    void Clear()
    {
        blockStarts.clear();
        offsets.clear();
        lengths.clear();
    }
    void Add(std::uint64_t start, std::size_t length)
    {
        if (Count() % kBlock == 0)
            blockStarts.push_back(start);
        offsets.push_back(static_cast<std::uint16_t>(start - blockStarts.back()));
        lengths.push_back(static_cast<std::uint8_t>(length));
    }
};

std::string_view Lines::operator[](std::size_t i) const { return store_->Line(first_ + i); }

void Lines::Drop(std::size_t first, std::size_t last) const
{
    if (!store_->mapping || first >= last || last > count_)
        return;
    const std::uint64_t from = store_->Start(first_ + first);
    const std::uint64_t to = store_->Start(first_ + last - 1) + store_->lengths[first_ + last - 1];
    store_->mapping->Drop(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

bool operator==(const Lines& a, const Lines& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool IsDelimiter(std::string_view line)
{
    // -1 in the six columns of the number field, then nothing but blanks:
    // writers pad the line to 80 columns or end it right there. A value
    // field that merely begins with "    -1" ("    -1.00E+00") has more
    // than blanks after it, so data lines never end a dataset early.
    if (line.size() < 6 || line.substr(0, 6) != "    -1")
        return false;
    return line.find_first_not_of(' ', 6) == std::string_view::npos;
}

namespace {

// Bytes from the stream's position to its end; -1 when it cannot tell (a
// pipe).
long long RemainingBytes(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end >= here ? end - here : -1;
}

struct FreeText {
    void operator()(char* p) const { std::free(p); }
};

// A line of a stream longer than this is no line of a UFF file, whose
// records are 80 columns: the text is damaged from there on, and no more of
// it is read. It bounds what a stream that never ends a line (a device, a
// writer gone wrong) makes the reader hold. A mapped file costs nothing to
// hold: its lines are read in pieces however long they run.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// The most text a dataset of a stream may hold, its records and its data
// lines: some 5 million values written 6 to a line. Its text is held until
// it closes, so this bounds the memory of a stream whatever its record 7
// declares; a longer one cannot be converted (see README.md).
constexpr std::size_t kMaxStreamDatasetBytes = std::size_t{64} << 20;

// The most a stream's buffer starts with, whatever size the stream claims.
constexpr std::size_t kFirstBufferBytes = std::size_t{64} << 20;

} // namespace

// Walks the text line by line the way the C library's line reader into a
// buffer of 256 characters would, so that every file splits into the same
// lines as it always did. A stream is read into one buffer only as far as
// the walk needs it, and the buffer keeps only the text of the datasets 58
// still wanted: what lies between them goes as the stream is read on, so
// that an endless stream is read in bounded memory.
class UffTextReader {
public:
    // What of a stream's datasets 58 stays once they are handed on.
    enum class Keeping : std::uint8_t {
        All,  // their text lives as long as the lines handed on
        None, // their text goes once the sink has returned
    };

    // The text there whole, in the store (a mapped file).
    explicit UffTextReader(std::shared_ptr<LineStore> store)
        : store_(std::move(store)), text_(store_->text), size_(store_->size), streamEnded_(true)
    {
    }
    // Read through the C library; what is read goes to the store.
    enum class Source : std::uint8_t {
        Stream,      // a pipe or a device: read in bounded memory
        RegularFile, // a file that could not be mapped: read whole, as a mapped one
    };
    UffTextReader(std::shared_ptr<LineStore> store, std::FILE* stream, Keeping keeping, Source source)
        : store_(std::move(store)), stream_(stream), keeping_(keeping), bounded_(source == Source::Stream)
    {
    }

    // Hands each dataset on as it closes. False when the file ends inside a
    // dataset or cannot be read. On a stream, a line far too long ends the
    // walk (a dataset it is in is handed on as damaged), and so does a
    // dataset 58 with more lines than its record 7 allows or more text than
    // kMaxStreamDatasetBytes: it is handed on as far as that tells it cannot
    // be converted.
    bool Read(const DatasetSink& sink);

private:
    static constexpr std::size_t kPiece = 255;

    void HandOn(const DatasetSink& sink, std::int64_t number, DatasetForm form, const Lines& lines);
    // Whether `count` bytes from the position are there, reading more of
    // the stream when they are not yet.
    bool Have(std::size_t count);
    bool ReadMore();
    void Compact();
    bool ReadLine(std::string_view& line);
    bool IsOverlong();
    bool SkipToDelimiter();
    // Lines up to the closing delimiter; kept in the store only when `keep`.
    bool ReadDatasetLines(Lines& lines, bool keep);
    bool SkipBytes(std::uint64_t count);
    bool SkipBinaryDataset(const char* header);
    bool Walk(const DatasetSink& sink);

    std::shared_ptr<LineStore> store_;
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    // The stream and the buffer it is read into.
    std::FILE* stream_ = nullptr;
    Keeping keeping_ = Keeping::All;
    // The bounds of a stream hold (lines, datasets, what is kept): a regular
    // file ends, and is read as a mapped one is.
    bool bounded_ = false;
    std::unique_ptr<char, FreeText> buffer_;
    std::size_t capacity_ = 0;
    bool streamEnded_ = false;
    bool streamFailed_ = false;
    // Of a stream's buffer: [0, kept_) holds the datasets read so far, and
    // the dataset being read (if any) starts at datasetStart_ with the
    // store's line datasetFirstLine_.
    std::size_t kept_ = 0;
    bool inDataset_ = false;
    std::size_t datasetStart_ = 0;
    std::size_t datasetFirstLine_ = 0;
    bool atLineStart_ = true;
    enum class Stop : std::uint8_t {
        None,
        LongLine, // a line far too long came
        Overrun,  // a dataset ran past the lines its record 7 allows
    };
    Stop stop_ = Stop::None;
};

void UffTextReader::Compact()
{
    // Text nothing needs any more is given up only when that frees a good
    // part of the buffer, so that the text behind it moves seldom.
    const std::size_t cut = inDataset_ ? datasetStart_ : pos_;
    const std::size_t freed = cut - kept_;
    if (freed == 0 || freed < capacity_ / 4)
        return;
    std::memmove(buffer_.get() + kept_, buffer_.get() + cut, size_ - cut);
    size_ -= freed;
    pos_ -= freed;
    if (inDataset_) {
        store_->MoveBack(datasetFirstLine_, freed);
        datasetStart_ -= freed;
    }
}

bool UffTextReader::ReadMore()
{
    if (streamEnded_)
        return false;
    if (size_ == capacity_)
        Compact();
    if (size_ == capacity_) {
        std::size_t grown = capacity_;
        if (grown == 0) {
            const long long remaining = RemainingBytes(stream_);
            // One byte more than the file holds, so that its end is seen
            // without growing the buffer; a stream of unknown size grows by
            // doubling, and so does one past the first bound (the "end" a
            // folder tells is no size at all).
            grown = remaining >= 0 ? std::min(static_cast<std::size_t>(remaining), kFirstBufferBytes) + 1
                                   : std::size_t{1} << 16;
        } else if (grown > SIZE_MAX / 2) {
            streamFailed_ = streamEnded_ = true;
            return false;
        } else {
            grown *= 2;
        }
        char* bigger = static_cast<char*>(std::realloc(buffer_.get(), grown));
        if (!bigger) {
            streamFailed_ = streamEnded_ = true;
            return false;
        }
        (void)buffer_.release();
        buffer_.reset(bigger);
        capacity_ = grown;
        text_ = buffer_.get();
    }
    const std::size_t want = capacity_ - size_;
    const std::size_t got = std::fread(buffer_.get() + size_, 1, want, stream_);
    size_ += got;
    if (got < want) {
        streamEnded_ = true;
        streamFailed_ = std::ferror(stream_) != 0;
    }
    return got > 0;
}

bool UffTextReader::Have(std::size_t count)
{
    while (size_ - pos_ < count)
        if (!ReadMore())
            return false;
    return true;
}

void UffTextReader::HandOn(const DatasetSink& sink, std::int64_t number, DatasetForm form, const Lines& lines)
{
    // The lines of a stream lie in its buffer, which moves as it grows.
    if (stream_) {
        store_->text = text_;
        store_->size = size_;
    }
    sink(number, form, lines);
    if (stream_ && keeping_ == Keeping::None) {
        store_->Clear();
        kept_ = 0;
    }
}

bool UffTextReader::Read(const DatasetSink& sink)
{
    const bool walked = Walk(sink);
    if (stream_) {
        store_->text = buffer_.get();
        store_->size = size_;
        store_->owner = std::shared_ptr<char>(buffer_.release(), FreeText());
    }
    return walked && !streamFailed_;
}

namespace {

// Where in [p, p + n) the first line end or NUL stands; n when neither does.
// Both are looked for in one pass: the lines are short, and a call per
// character class per line costs more than the looking.
std::size_t FirstEndOrNul(const char* p, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i eol = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, eol), _mm_cmpeq_epi8(v, nul))));
        if (hits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    while (i < n && p[i] != '\n' && p[i] != '\0')
        ++i;
    return i;
}

} // namespace

bool UffTextReader::ReadLine(std::string_view& line)
{
    if (stop_ != Stop::None)
        return false;
    Have(kPiece); // fewer at the end of the text
    if (pos_ == size_)
        return false;
    const std::size_t room = std::min(kPiece, size_ - pos_);
    const char* piece = text_ + pos_;
    std::size_t n = FirstEndOrNul(piece, room); // the characters of the line
    std::size_t length = n;                     // the bytes of the piece
    bool ended = false;                         // the piece ends its line
    if (n < room && piece[n] == '\n') {
        length = n + 1;
        ended = true;
    } else if (n < room) {
        // A NUL ends the line, not the piece: that still runs to its line end.
        const void* eol = std::memchr(piece + n, '\n', room - n);
        length = eol ? static_cast<std::size_t>(static_cast<const char*>(eol) - piece) + 1 : room;
        ended = eol != nullptr;
    }
    // Only a line of a stream longer than a piece is measured whole.
    if (!ended && atLineStart_ && bounded_) {
        if (IsOverlong()) {
            stop_ = Stop::LongLine;
            return false;
        }
        piece = text_ + pos_; // the measuring may have moved the text
    }
    atLineStart_ = ended;
    pos_ += length;
    // Files written on Windows end their lines in CR LF.
    if (n > 0 && piece[n - 1] == '\r')
        --n;
    line = std::string_view(piece, n);
    return true;
}

bool UffTextReader::IsOverlong()
{
    // The stream is read up to one byte past the bound, no further.
    Have(kMaxLineBytes + 1);
    const std::size_t look = std::min(size_ - pos_, kMaxLineBytes + 1);
    return look > kMaxLineBytes && !std::memchr(text_ + pos_, '\n', look);
}

bool UffTextReader::SkipToDelimiter()
{
    std::string_view line;
    while (ReadLine(line))
        if (IsDelimiter(line))
            return true;
    return false;
}

bool UffTextReader::ReadDatasetLines(Lines& lines, bool keep)
{
    LineStore& store = *store_;
    const std::size_t first = store.BeginBlock();
    inDataset_ = keep;
    datasetStart_ = pos_;
    datasetFirstLine_ = first;
    // A file is there whole: only a stream's datasets need a bound.
    std::size_t allowed = SIZE_MAX;
    std::string_view line;
    bool closed = false;
    while (ReadLine(line)) {
        if (IsDelimiter(line)) {
            closed = true;
            break;
        }
        if (!keep)
            continue;
        store.Add(static_cast<std::uint64_t>(line.data() - text_), line.size());
        const std::size_t count = store.Count() - first;
        if (count == 7 && bounded_)
            allowed = LinesAllowed(line);
        if (count > allowed || (bounded_ && pos_ - datasetStart_ > kMaxStreamDatasetBytes)) {
            stop_ = Stop::Overrun;
            break;
        }
    }
    inDataset_ = false;
    if (keep && closed)
        kept_ = pos_;
    lines = Lines(store_, first, store.Count() - first);
    return closed;
}

bool UffTextReader::SkipBytes(std::uint64_t count)
{
    // Bytes of binary data are no lines: they may run long without a line
    // end. Nothing of them is kept, so those of a stream are read past.
    const std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - pos_));
    pos_ += buffered;
    count -= buffered;
    atLineStart_ = true;
    char scratch[1 << 16];
    while (count > 0) {
        if (streamEnded_)
            return false;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
        const std::size_t got = std::fread(scratch, 1, want, stream_);
        count -= got;
        if (got < want) {
            streamEnded_ = true;
            streamFailed_ = std::ferror(stream_) != 0;
        }
    }
    return true;
}

bool UffTextReader::SkipBinaryDataset(const char* header)
{
    // The header gives the byte order, the number format, the count of text
    // lines (records 1 to 11) and the count of data bytes that follow them.
    // The bytes are skipped by that count: binary data may hold anything,
    // delimiter lines included. Without the counts, the next delimiter line
    // is the best guess.
    int byteOrder = 0;
    int numberFormat = 0;
    long long textLines = -1;
    long long dataBytes = -1;
    if (std::sscanf(header, "%6d%6d%12lld%12lld", &byteOrder, &numberFormat, &textLines, &dataBytes) == 4 &&
        textLines >= 0 && dataBytes >= 0) {
        std::string_view line;
        for (long long i = 0; i < textLines; ++i)
            if (!ReadLine(line))
                return false;
        if (!SkipBytes(static_cast<std::uint64_t>(dataBytes)))
            return false;
    }
    return SkipToDelimiter();
}

bool UffTextReader::Walk(const DatasetSink& sink)
{
    // A line per 64 bytes of what is there (the whole of a file, the first
    // part of a pipe) is a guess that fits the fixed-width records; the
    // index grows past it when there are more lines.
    Have(1);
    store_->Reserve(size_ / 64);
    // A dataset cut short by a line far too long: handed on as damaged, and
    // the walk ends there.
    const auto cutShort = [&](std::int64_t number) {
        HandOn(sink, number, DatasetForm::Damaged, Lines());
        return true;
    };
    while (SkipToDelimiter()) {
        std::string_view piece;
        if (ReadLine(piece)) {
            // A delimiter right after a delimiter closes nothing: look for the next one.
            if (IsDelimiter(piece))
                continue;
            // NUL-terminated for the scanner; past the number stands a NUL
            // when nothing else does.
            const std::string line(piece);
            // Read in 64 bits: an int would wrap 2^32 + 58 to 58.
            long long number = 0;
            int end = 0;
            if (std::sscanf(line.c_str(), "%lld%n", &number, &end) == 1 && number != 0) {
                if (number == -1)
                    continue;
                // "58b": the same dataset with its values in binary.
                if (line[static_cast<std::size_t>(end)] == 'b') {
                    if (!SkipBinaryDataset(line.c_str() + end + 1))
                        return stop_ == Stop::LongLine && cutShort(number);
                    HandOn(sink, number, DatasetForm::Binary, Lines());
                    continue;
                }
                // Only datasets 58 are converted: a stream keeps no other.
                Lines lines;
                const bool closed = ReadDatasetLines(lines, !bounded_ || number == 58);
                if (!closed && stop_ != Stop::Overrun)
                    return stop_ == Stop::LongLine && cutShort(number);
                HandOn(sink, number, DatasetForm::Text, lines);
                // Past a dataset that overran, the stream is no UFF text
                // to go on with: an endless one would be read for ever.
                if (!closed)
                    return true;
                continue;
            }
        }
        // No dataset number here: skip the block up to its closing delimiter.
        if (!SkipToDelimiter())
            return stop_ == Stop::LongLine;
    }
    return true;
}

namespace {

// Keeps every dataset handed on, in file order.
DatasetSink Collect(UffFile& out)
{
    return [&out](std::int64_t number, DatasetForm form, const Lines& lines) {
        out.numbers.push_back(number);
        out.forms.push_back(form);
        out.datasets.push_back(lines);
    };
}

} // namespace

bool ReadUFFFile(std::FILE* file, UffFile& out)
{
    return UffTextReader(std::make_shared<LineStore>(), file, UffTextReader::Keeping::All,
                         UffTextReader::Source::Stream)
        .Read(Collect(out));
}

bool ReadUFFStream(std::FILE* file, const DatasetSink& sink)
{
    return UffTextReader(std::make_shared<LineStore>(), file, UffTextReader::Keeping::None,
                         UffTextReader::Source::Stream)
        .Read(sink);
}

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads a regular file whole into out: mapped, or where it cannot be mapped
// read into memory, with the same verdicts either way. Nothing when path is
// no regular file: that is read as a stream.
std::optional<bool> ReadRegularFile(const std::string& path, UffFile& out)
{
    auto mapping = std::make_shared<platform::CMappedFile>();
    switch (mapping->Open(path)) {
    case platform::MapFileResult::Mapped: {
        auto store = std::make_shared<LineStore>();
        store->text = mapping->Data();
        store->size = mapping->Size();
        store->mapping = mapping.get();
        store->owner = std::move(mapping);
        return UffTextReader(std::move(store)).Read(Collect(out));
    }
    case platform::MapFileResult::NotMapped: {
        // No room to map it (an address-space limit), or a file system
        // without maps: memory that cannot be had fails the read.
        const FilePtr file(platform::OpenRegularFileStream(path), &std::fclose);
        return file && UffTextReader(std::make_shared<LineStore>(), file.get(), UffTextReader::Keeping::All,
                                     UffTextReader::Source::RegularFile)
                           .Read(Collect(out));
    }
    case platform::MapFileResult::NotRegular:
        return std::nullopt;
    case platform::MapFileResult::Failed:
        break;
    }
    return false;
}

FilePtr OpenStream(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "r"), &std::fclose); }

} // namespace

bool ReadUFFFile(const std::string& path, UffFile& out)
{
    if (const std::optional<bool> read = ReadRegularFile(path, out))
        return *read;
    // Pipes and devices are read as a stream.
    const FilePtr file = OpenStream(path);
    return file && ReadUFFFile(file.get(), out);
}

bool ReadUFFFile(const std::string& path, const DatasetSink& sink)
{
    // A file's datasets are handed on only once all of it has read.
    UffFile uff;
    if (const std::optional<bool> read = ReadRegularFile(path, uff)) {
        if (!*read)
            return false;
        for (std::size_t j = 0; j < uff.numbers.size(); ++j)
            sink(uff.numbers[j], uff.forms[j], uff.datasets[j]);
        return true;
    }
    const FilePtr file = OpenStream(path);
    return file && ReadUFFStream(file.get(), sink);
}

std::int32_t ParseDataset58(const Lines& lines, Dataset58& d, ValueReading reading)
{
    d.functionType = -1;
    d.values.clear();
    if (lines.size() < 12)
        return kTooFewLines;
    int functionType = -1;
    if (ScanRecord6(lines[5], d, functionType) < 10)
        return kBadRecord6;
    if (ScanRecord7(lines[6], d) < 6)
        return kBadRecord7;
    DataCharacteristics* records[] = {&d.abscissa, &d.ordinateNumerator, &d.ordinateDenominator, &d.zAxis};
    for (int i = 0; i < 4; ++i)
        if (ScanCharacteristics(lines[7 + i], *records[i]) < 6)
            return kBadRecord8 + i;
    d.functionType = functionType;

    if (d.ordinateDataType != 2 && d.ordinateDataType != 4)
        return kUnsupportedOrdinateType;
    if (d.abscissaSpacing != 1)
        return kUnsupportedSpacing;
    if (d.ordinateDenominator.specificDataType != 0)
        return kDenominatorInUse;
    if (d.zAxis.specificDataType != 0)
        return kZAxisInUse;

    // A negative count would reserve nonsense: refused like bad values.
    if (d.numberOfValues < 0)
        return kInvalidValues;
    const ValueLayout layout = LayoutOf(d);
    if (lines.size() != 11 + layout.lines)
        return kWrongLineCount;
    if (reading == ValueReading::Defer)
        return kParseOk;

    d.values.resize(layout.count);
    if (!ScanValues(lines, layout, d.values.data())) {
        d.values.clear();
        return kInvalidValues;
    }
    return kParseOk;
}

DatasetValues::DatasetValues(const Lines& lines, const Dataset58& d) : lines_(lines), layout_(LayoutOf(d)) {}

bool DatasetValues::Read(std::size_t first, std::size_t count, double* out) const
{
    const std::size_t k = layout_.perLine;
    // Whole lines only, as a line is checked for its count of values.
    if (first % k != 0 || count > layout_.count - std::min(first, layout_.count) ||
        (first + count != layout_.count && count % k != 0) || lines_.size() != 11 + layout_.lines)
        return false;
    // The text stays until the last pass over it is done with it (see
    // Release): the peak of normalised output takes a pass of its own.
    return ScanValueLines(lines_, layout_, first / k, (first + count + k - 1) / k, out, TextAfterScan::Keep);
}

void DatasetValues::Release(std::size_t first, std::size_t count) const
{
    const std::size_t k = layout_.perLine;
    const std::size_t last = std::min(first + count, layout_.count);
    if (first < last)
        lines_.Drop(11 + first / k, 11 + (last + k - 1) / k);
}

const char* GetSpecificDataTypeName(int code)
{
    switch (code) {
    case 1:
        return "general";
    case 2:
        return "stress";
    case 3:
        return "strain";
    case 5:
        return "temperature";
    case 6:
        return "heat flux";
    case 8:
        return "displacement";
    case 9:
        return "reaction force";
    case 11:
        return "velocity";
    case 12:
        return "acceleration";
    case 13:
        return "excitation force";
    case 15:
        return "pressure";
    case 16:
        return "mass";
    case 17:
        return "time";
    case 18:
        return "frequency";
    case 19:
        return "rpm";
    case 20:
        return "order";
    case 21:
        return "sound pressure";
    case 22:
        return "sound intensity";
    case 23:
        return "sound power";
    default:
        return "unknown";
    }
}

} // namespace Dastrel
