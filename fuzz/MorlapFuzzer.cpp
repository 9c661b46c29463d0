// Morlap's command line as a parent or a person gives it: options, then one
// command per argument, each split into tokens and run. Arguments are the
// input's lines.
//
// The commands that reach files, shared memory or a loaded library are left
// out (their readers have targets of their own), and the sizes are bounded so
// that one input stays a moment's work: the samples generated times the
// filter degrees, frame sizes and stretch factors at most 2^22, rates in
// 1000..48000, every other integer within a million, at most eight arguments.
#include "FuzzInput.h"

#include "Morlap/FrontEnd.h"
#include "Morlap/WaveFileCalculator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using Calculator = WaveUtil::CWaveFileCalculator;

constexpr std::size_t kMaxArguments = 8;
constexpr double kMaxWork = 1 << 22;

bool IsExcludedCommand(const std::string& name)
{
    static const std::set<std::string> excluded = {
        "Read",
        "Write",
        "WriteRaw",
        "Serialize",
        "SerializeRaw",
        "Deserialize",
        "FrequencyFilterLinear",
        "FrequencyFilterLogarithmic",
        "Dirac",
    };
    return excluded.count(name) != 0;
}

// Token positions of a command that set its amount of work, and of rates.
// A generator's size adds samples; other sizes multiply the work on them. A
// filter also runs its whole delay line: its degree adds samples too.
enum class Size { Multiplies, Adds, AddsAndMultiplies };
struct Bounds {
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> rates;
    Size size = Size::Multiplies;
};

struct Work {
    double samples = 0;
    double factor = 1;
    // Rates differ by 48 times at most: resampling to a common one.
    bool Fits() const { return std::max(samples, 1.0) * factor * 48 <= kMaxWork; }
};

const Bounds* BoundsOf(const std::string& name)
{
    static const std::map<std::string, Bounds> table = {
        {"Generate", {{2}, {3}, Size::Adds}},
        {"GenerateLinear", {{3}, {4}, Size::Adds}},
        {"GenerateExponential", {{3}, {4}, Size::Adds}},
        {"GeneratePulse", {{5}, {6}, Size::Adds}},
        {"GenerateImpulse", {{5}, {6}, Size::Adds}},
        {"GenerateWhiteNoise", {{2}, {3}, Size::Adds}},
        {"FIRFilter", {{3}, {}, Size::AddsAndMultiplies}},
        {"FIRFilterFFT", {{3}, {}, Size::AddsAndMultiplies}},
        {"AverageFilter", {{1}, {}, Size::AddsAndMultiplies}},
        {"ScaleRate", {{1}, {}}},
        {"PitchShift", {{2, 3}, {}}},
        {"SetSamplesPerSec", {{}, {1}}},
        {"ModifySamplesPerSec", {{}, {1}}},
    };
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

bool Contains(const std::vector<std::size_t>& list, std::size_t i)
{
    return std::find(list.begin(), list.end(), i) != list.end();
}

// False for an argument the run must not get; work grows by its sizes.
bool Admit(const std::string& argument, bool& options, Work& work)
{
    if (options && !argument.empty() && argument[0] == '-') {
        // -Progress opens a channel by name, -f reads a file.
        return argument.rfind("-P", 0) != 0 && argument != "-f";
    }
    options = false;
    const Calculator::Tokens tokens = Calculator::SplitCommandString(argument);
    if (tokens.empty())
        return true;
    if (IsExcludedCommand(tokens[0]))
        return false;
    const Bounds* bounds = BoundsOf(tokens[0]);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::int64_t value = Calculator::ToInteger(tokens[i]);
        const double real = Calculator::ToReal(tokens[i]);
        if (std::isinf(real) || std::fabs(real) > 1e7 || value > 1000000 || value < -1000000)
            return false;
        if (bounds && Contains(bounds->rates, i) && (value < 1000 || value > 48000))
            return false;
        if (bounds && Contains(bounds->sizes, i)) {
            const auto size = static_cast<double>(std::max<std::int64_t>(std::abs(value), 1));
            if (bounds->size != Size::Multiplies)
                work.samples += size;
            if (bounds->size != Size::Adds)
                work.factor *= size;
        }
    }
    return work.Fits();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments = {"Morlap"};
    std::string_view rest = fuzz::Text(data, size);
    bool options = true;
    Work work;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string argument(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        if (argument.find('\0') != std::string::npos || arguments.size() > kMaxArguments ||
            !Admit(argument, options, work))
            return 0;
        arguments.push_back(std::move(argument));
    }
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Morlap::Run(static_cast<int>(arguments.size()), argv.data());
    return 0;
}
