/*
 * Converts enumeration values to names and back, and reads and writes the settings that span
 * several keys: rectangles with older keys, graph panes and the wave format. The reading half
 * offers each field's current value as the default and replaces format values it does not support.
 * The writing half uses the same key names, so what it writes can be read back.
 */
#include "Settings/SystemProfileKeys.h"

#include <iterator>

namespace SystemProfileKeys {

const char* FormatName(const EnumNames& e, int value)
{
    const int count = static_cast<int>(e.names.size());
    if (value < e.first || value >= e.first + count)
        value = e.fallback;
    // The index is relative to first, so the fallback must itself lie within the table's range.
    return e.names.begin()[value - e.first];
}

// The comparison is exact, including case. The position of the match, counted from first, is the
// value, so reordering a table changes what its names mean.
int ParseName(const EnumNames& e, const std::string& text)
{
    int v = e.first;
    for (const char* n : e.names) {
        if (text == n)
            return v;
        ++v;
    }
    return e.fallback;
}

namespace {
// The key names of the wave format (Capture).
constexpr const char* kChannels = "Channels";
constexpr const char* kSamplesPerSec = "SamplesPerSec";
constexpr const char* kBitsPerSample = "BitsPerSample";
} // namespace

void Reader::RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], RECT& v) const
{
    Int(oldKeys[0], v.left);
    Int(oldKeys[1], v.top);
    Int(oldKeys[2], v.right);
    Int(oldKeys[3], v.bottom);
    Rect(key, v);
}

void Reader::Pane(const char* key, bool& shown, bool& scale, bool& grid) const
{
    const std::string k = key;
    Bool(key, shown);
    Bool((k + "Grid").c_str(), grid);
    // Overwrites the scale passed in, so it is not the default here: with the grid on and no Scale
    // key, the scale comes out on.
    scale = grid;
    Bool((k + "Scale").c_str(), scale);
}

void Reader::Format(WAVEFORMATEX& f) const
{
    // Read through an int because the structure's fields are unsigned and of other widths, while
    // Int needs an int to refer to.
    int channels = f.nChannels;
    Int(kChannels, channels);
    if (channels != 1 && channels != 2)
        channels = 1;
    int rate = static_cast<int>(f.nSamplesPerSec);
    Int(kSamplesPerSec, rate);
    static constexpr int kRates[] = {8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                                     48000, 64000, 88200, 96000, 128000, 176400, 192000};
    if (std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates))
        rate = 8000;
    int bits = f.wBitsPerSample;
    Int(kBitsPerSample, bits);
    if (bits != 8 && bits != 16 && bits != 32 && bits != 64)
        bits = 8;
    f = DSP::MakeWaveFormat(static_cast<unsigned>(channels), static_cast<DWORD>(rate), static_cast<unsigned>(bits));
}

void Writer::RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], const RECT& v) const
{
    Rect(key, v);
    for (const char* old : oldKeys)
        Delete(old);
}

void Writer::Pane(const char* key, bool shown, bool scale, bool grid) const
{
    const std::string k = key;
    Bool(key, shown);
    Bool((k + "Scale").c_str(), scale);
    Bool((k + "Grid").c_str(), grid);
}

void Writer::Format(const WAVEFORMATEX& f) const
{
    Int(kChannels, f.nChannels);
    Int(kSamplesPerSec, static_cast<int>(f.nSamplesPerSec));
    Int(kBitsPerSample, f.wBitsPerSample);
}

} // namespace SystemProfileKeys
