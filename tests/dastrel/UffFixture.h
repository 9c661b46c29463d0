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
};

inline std::string Format(const char* fmt, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

inline std::string Render(const Dataset& d, const char* eol = "\n")
{
    std::string s = Delimiter() + eol;
    s += Format("%6d", d.number) + eol;
    for (int i = 1; i <= 5; ++i)
        s += Format("ID line %d", i) + eol;
    s += Format("%5d%10d%5d%10d %-10s%10s%4d %-10s%10s%4d", d.functionType, 1, 0, 0, "Record", "1", 3, "Record",
                "2", 3) + eol;
    const int n = d.declaredCount != kCountFromValues ? d.declaredCount : static_cast<int>(d.values.size());
    s += Format("%10d%10d%10d%13.5E%13.5E%13.5E", d.ordinateType, n, d.spacing, 0.0, d.dx, 0.0) + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", 17, 0, 0, 0, "Time", "s") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.ordinateSpecificType, 1, 0, 0, d.axisLabel.c_str(), "m/s^2") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.denominatorType, 0, 0, 0, "NONE", "NONE") + eol;
    s += Format("%10d%5d%5d%5d %-20s %-20s", d.zType, 0, 0, 0, "NONE", "NONE") + eol;
    std::vector<double> v = d.values;
    if (d.dropLastValue && !v.empty())
        v.pop_back();
    const std::size_t k = d.ordinateType == 4 ? 4 : 6;
    std::string line;
    for (std::size_t i = 0; i < v.size(); ++i) {
        line += d.ordinateType == 4 ? Format("%20.12E", v[i]) : Format("%13.5E", v[i]);
        if ((i + 1) % k == 0 || i + 1 == v.size()) {
            s += line + eol;
            line.clear();
        }
    }
    for (int i = 0; i < d.extraLines; ++i)
        s += Format("%13.5E", 0.0) + eol;
    s += Delimiter() + eol;
    return s;
}

} // namespace uff_fixture
