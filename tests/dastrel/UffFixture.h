// Writes UFF dataset-58 text in the published fixed-width layout.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace uff_fixture {

inline std::string Delimiter() { return "    -1" + std::string(74, ' '); }

constexpr int kCountFromValues = -0x7FFFFFFF;

struct Dataset {
    int number = 58;
    int functionType = 1;
    int ordinateType = 2;
    int spacing = 1;
    double dx = 1.0 / 8000;
    int denominatorType = 0;
    int zType = 0;
    int ordinateSpecificType = 12;
    std::string axisLabel = "Accel";
    std::vector<double> values;
    int declaredCount = kCountFromValues;
    int extraLines = 0;
    bool dropLastValue = false;
    // How writers differ: the delimiter line, the digits of the exponents
    // (some C libraries print three) and the precision of the values.
    std::string delimiter = Delimiter();
    int exponentDigits = 2;
    int valuePrecision = -1; // -1: 5 for single, 12 for double precision
};

inline std::string Format(const char* fmt, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// An E field of the given width; with three exponent digits "E+01" becomes
// "E+001".
inline std::string FieldE(double v, int width, int precision, int exponentDigits)
{
    std::string s = Format("%.*E", precision, v);
    if (exponentDigits == 3 && s.size() >= 4 && s[s.size() - 3] != 'E' && s[s.size() - 4] == 'E')
        s.insert(s.size() - 2, "0");
    return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), ' ') + s : s;
}

inline int ValueCount(const Dataset& d)
{
    return d.declaredCount != kCountFromValues ? d.declaredCount : static_cast<int>(d.values.size());
}

// Records 1 to 11: the lines between the dataset-number line and the values.
inline std::string Records(const Dataset& d, const char* eol)
{
    std::string s;
    for (int i = 1; i <= 5; ++i)
        s += Format("ID line %d", i) + eol;
    s += Format("%5d%10d%5d%10d %-10s%10s%4d %-10s%10s%4d", d.functionType, 1, 0, 0, "Record", "1", 3, "Record", "2",
                3) +
         eol;
    const int e = d.exponentDigits;
    s += Format("%10d%10d%10d", d.ordinateType, ValueCount(d), d.spacing) + FieldE(0.0, 13, 5, e) +
         FieldE(d.dx, 13, 5, e) + FieldE(0.0, 13, 5, e) + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", 17, 0, 0, 0, "Time", "s") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.ordinateSpecificType, 1, 0, 0, d.axisLabel.c_str(), "m/s^2") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.denominatorType, 0, 0, 0, "NONE", "NONE") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.zType, 0, 0, 0, "NONE", "NONE") + eol;
    return s;
}

inline std::string Render(const Dataset& d, const char* eol = "\n")
{
    std::string s = d.delimiter + eol;
    s += Format("%6d", d.number) + eol;
    s += Records(d, eol);
    std::vector<double> v = d.values;
    if (d.dropLastValue && !v.empty())
        v.pop_back();
    const bool dbl = d.ordinateType == 4;
    const std::size_t k = dbl ? 4 : 6;
    const int precision = d.valuePrecision >= 0 ? d.valuePrecision : (dbl ? 12 : 5);
    std::string line;
    for (std::size_t i = 0; i < v.size(); ++i) {
        line += FieldE(v[i], dbl ? 20 : 13, precision, d.exponentDigits);
        if ((i + 1) % k == 0 || i + 1 == v.size()) {
            s += line + eol;
            line.clear();
        }
    }
    for (int i = 0; i < d.extraLines; ++i)
        s += Format("%13.5E", 0.0) + eol;
    s += d.delimiter + eol;
    return s;
}

// Dataset 58b: the header line counts the 11 text lines of records 1 to 11
// and the bytes of the binary values that follow them.
inline std::string RenderBinary(const Dataset& d, const std::string& bytes)
{
    std::string s = d.delimiter + "\n";
    s += Format("%6db%6d%6d%12d%12zu%6d%6d%12d%12d", d.number, 1, 2, 11, bytes.size(), 0, 0, 0, 0) + "\n";
    s += Records(d, "\n") + bytes + "\n" + d.delimiter + "\n";
    return s;
}

} // namespace uff_fixture
