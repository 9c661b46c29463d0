// How the settings record's sections read, write and compare their keys:
// shared by the section sources (SystemProfile*.cpp) and by nothing else.
//
// Each section lists its keys once, in the order they are written, as a
// generic function `(v, s...)` that calls v.Kind("Key", s.Field...) per key.
// A Reader gets one record and reads into it, a Writer one record and writes
// it, a Comparer two records and compares them; so the three can never
// disagree on the keys. Hidden keys stand under `if (v.Hidden())`.
#pragma once

#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace SystemProfileKeys {

using platform::CIniFile;

// ---- clamps -------------------------------------------------------------
// "min(v, hi), then lo when not above lo": written with negated comparisons
// so that a NaN ends at the lower bound.
inline double ClampHighThenLow(double v, double hi, double lo)
{
    if (v > hi)
        v = hi;
    if (!(v > lo))
        v = lo;
    return v;
}
inline int ClampInt(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }

inline int SaturateInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// ---- enumeration names -------------------------------------------------
struct EnumNames {
    std::initializer_list<const char*> names; // for values first, first+1, ...
    int first;
    int fallback; // value written for an unknown value and read for an unknown name
};

// LevelMeter, FrequencyGraph and Sonograph.
inline const EnumNames kValueScaleNames{{"Logarithmic", "Linear"}, 0, 0};

const char* FormatName(const EnumNames& e, int value);
int ParseName(const EnumNames& e, const std::string& text);

// ---- reading, writing and comparing keys -------------------------------

// Hidden keys of every section after System follow the current settings'
// switch, also when a copy is loaded or saved.
inline bool HiddenOn() { return CSystemProfile::GetCurrent().System.EnableHiddenProfile; }

// What Reader and Writer share: the section and the hidden-profile switch.
class SectionKeys {
public:
    // `ownSwitch`: the record's own switch (System), else the current
    // settings' one.
    SectionKeys(const char* section, const bool* ownSwitch) : section_(section), ownSwitch_(ownSwitch) {}
    bool Hidden() const { return ownSwitch_ ? *ownSwitch_ : HiddenOn(); }

protected:
    const char* section_;

private:
    const bool* ownSwitch_;
};

// A key of the FFT group of older files: read, then deleted.
inline constexpr const char* kFFTWindowRatio = "FFTWindowRatio";

// Every key is read with the field's current value as the default, so a
// missing key leaves the field as it was.
class Reader : public SectionKeys {
public:
    Reader(const CIniFile& ini, const char* section, const bool* ownSwitch = nullptr)
        : SectionKeys(section, ownSwitch), ini_(ini)
    {
    }

    void Bool(const char* key, bool& v) const
    {
        v = CSystemProfile::ParseYesNo(ini_.GetString(section_, key, CSystemProfile::FormatYesNo(v)), v);
    }
    void Int(const char* key, int& v) const { v = ini_.GetInt(section_, key, v); }
    void Double(const char* key, double& v) const
    {
        v = CSystemProfile::ParseDouble(ini_.GetString(section_, key, CSystemProfile::FormatDouble(v)));
    }
    void Text(const char* key, std::string& v) const { v = ini_.GetString(section_, key, v); }
    void Rect(const char* key, RECT& v) const
    {
        v = CSystemProfile::ParseRect(ini_.GetString(section_, key, CSystemProfile::FormatRect(v)), v);
    }
    void Guid(const char* key, GUID& v) const
    {
        v = CSystemProfile::ParseGuid(ini_.GetString(section_, key, CSystemProfile::FormatGuid(v)));
    }
    void Name(const char* key, const EnumNames& e, int& v) const
    {
        v = ParseName(e, ini_.GetString(section_, key, FormatName(e, v)));
    }
    // The four older integer keys (left, top, right, bottom) are the defaults
    // of the rectangle key.
    void RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], RECT& v) const;
    // A graph pane: shown, "Scale" and "Grid"; without a Scale key the scale
    // follows the grid.
    void Pane(const char* key, bool& shown, bool& scale, bool& grid) const;
    // An unsupported channel count, rate or sample size falls back to 1, 8000
    // or 8.
    void Format(WAVEFORMATEX& f) const;
    // The older millisecond keys give the defaults of FFTLine and OverlapRatio.
    template <class S>
    void FFT(S& s) const
    {
        Int("Interval", s.Interval);
        double windowRatio = 1;
        Double(kFFTWindowRatio, windowRatio);
        s.FFTBlockSize = static_cast<double>(s.Interval) * windowRatio;
        Double("FFTBlockSize", s.FFTBlockSize);
        CSystemProfile::ConvertOldFFTKeys(s.Interval, s.FFTBlockSize, s.FFTLine, s.OverlapRatio);
        Int("FFTLine", s.FFTLine);
        Double("OverlapRatio", s.OverlapRatio);
    }

private:
    const CIniFile& ini_;
};

class Writer : public SectionKeys {
public:
    Writer(CIniFile& ini, const char* section, const bool* ownSwitch = nullptr)
        : SectionKeys(section, ownSwitch), ini_(ini)
    {
    }

    void Bool(const char* key, bool v) const { ini_.WriteString(section_, key, CSystemProfile::FormatYesNo(v)); }
    void Int(const char* key, int v) const { ini_.WriteInt(section_, key, v); }
    void Double(const char* key, double v) const { ini_.WriteString(section_, key, CSystemProfile::FormatDouble(v)); }
    void Text(const char* key, const std::string& v) const { ini_.WriteString(section_, key, v); }
    void Rect(const char* key, const RECT& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatRect(v)); }
    void Guid(const char* key, const GUID& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatGuid(v)); }
    void Name(const char* key, const EnumNames& e, int v) const { ini_.WriteString(section_, key, FormatName(e, v)); }
    void Delete(const char* key) const { ini_.DeleteKey(section_, key); }
    void RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], const RECT& v) const;
    void Pane(const char* key, bool shown, bool scale, bool grid) const;
    void Format(const WAVEFORMATEX& f) const;
    template <class S>
    void FFT(const S& s) const
    {
        Int("FFTLine", s.FFTLine);
        Double("OverlapRatio", s.OverlapRatio);
        Int("Interval", s.Interval);
        Double("FFTBlockSize", s.FFTBlockSize);
        Delete(kFFTWindowRatio);
    }

private:
    CIniFile& ini_;
};

inline bool OverlapEqual(double a, double b) { return a == b || std::fabs(a - b) < 1e-12; }

// Equal when every key's field is; hidden fields count whatever the switch.
class Comparer {
public:
    bool Hidden() const { return true; }
    bool Equal() const { return equal_; }

    template <class T>
    void Bool(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Int(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Double(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Text(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Guid(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    void Name(const char*, const EnumNames&, int a, int b) { Same(a, b); }
    void Format(const WAVEFORMATEX& a, const WAVEFORMATEX& b) { equal_ = equal_ && DSP::IsSameWaveFormat(a, b); }
    // The overlap ratios match within 1e-12.
    template <class S>
    void FFT(const S& a, const S& b)
    {
        Same(a.FFTLine, b.FFTLine);
        equal_ = equal_ && OverlapEqual(a.OverlapRatio, b.OverlapRatio);
        Same(a.Interval, b.Interval);
        Same(a.FFTBlockSize, b.FFTBlockSize);
    }

private:
    template <class T>
    void Same(const T& a, const T& b)
    {
        equal_ = equal_ && a == b;
    }

    bool equal_ = true;
};

// Passes over a key: see Unwritten and Uncompared.
struct Skip {
    template <class... A>
    void Bool(A&&...) const
    {
    }
    template <class... A>
    void Int(A&&...) const
    {
    }
    template <class... A>
    void Text(A&&...) const
    {
    }
};

// The visitor itself, or a Skip when it is the one that passes over the key.
template <class Skipped, class V>
decltype(auto) Except(V& v)
{
    if constexpr (std::is_same_v<std::remove_cv_t<V>, Skipped>)
        return Skip{};
    else
        return (v);
}

// A key that is read (and compared) but never written.
template <class V>
decltype(auto) Unwritten(V& v)
{
    return Except<Writer>(v);
}

// A key that is read and written but takes no part in equality.
template <class V>
decltype(auto) Uncompared(V& v)
{
    return Except<Comparer>(v);
}

// Load, Save and IsEqual from a section's key list.
template <class S, class Keys>
void LoadSection(int flags, const CIniFile& ini, const char* section, S& record, Keys keys)
{
    if (!(flags & CSystemProfile::kSections))
        return;
    keys(Reader(ini, section), record);
    record.Normalize();
}

template <class S, class Keys>
void SaveSection(int flags, CIniFile& ini, const char* section, const S& record, Keys keys)
{
    if (flags & CSystemProfile::kSections)
        keys(Writer(ini, section), record);
}

template <class S, class Keys>
bool SameKeys(const S& a, const S& b, Keys keys)
{
    Comparer c;
    keys(c, a, b);
    return c.Equal();
}

} // namespace SystemProfileKeys

// Load, Save and IsEqual of a section that is its key list alone; the INI
// section is named after the record.
#define KEYED_SECTION(Type, keys)                                                                                      \
    void CSystemProfile::Type::Load(int flags, const CIniFile& ini) { LoadSection(flags, ini, #Type, *this, keys); }   \
    void CSystemProfile::Type::Save(int flags, CIniFile& ini) const { SaveSection(flags, ini, #Type, *this, keys); }   \
    bool CSystemProfile::Type::IsEqual(const Type& o) const { return SameKeys(*this, o, keys); }
